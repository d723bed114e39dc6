/*
 * Tests a number against a Range and words the range for people, so that Require's exception
 * carries the value and the accepted range in one sentence.
 */
#include "app/core/ValueRange.h"

#include <cmath>
#include <stdexcept>

namespace valuerange {
namespace {

// Ten significant digits keep binary rounding out of the message: 0.1 shows as "0.1".
QString Shown(double v) { return QString::number(v, 'g', 10); }

}  // namespace

bool Holds(const Range& r, double v) { return r.Holds(v); }

QString Wanted(const Range& r)
{
    const QString kind = r.whole ? QStringLiteral("a whole number") : QStringLiteral("a number");
    if (r.aboveLeast)
        return QStringLiteral("%1 above %2 and at most %3").arg(kind, Shown(r.least), Shown(r.most));
    return QStringLiteral("%1 from %2 to %3").arg(kind, Shown(r.least), Shown(r.most));
}

void Require(const Range& r, double v, const QString& what)
{
    if (!Holds(r, v))
        throw std::out_of_range(
            QStringLiteral("%1 %2 is not %3.").arg(what, Shown(v), Wanted(r)).toStdString());
}

}  // namespace valuerange
