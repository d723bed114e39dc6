/*
 * Prints numbers with snprintf and then edits the text. Fixed rounds and drops the sign of a zero,
 * Group puts in the commas, and the grouped layouts run the first and then the second.
 */
#include "components/am/skywave/windows/SkyToolFormat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace amengines {

namespace {

QString Fixed(double v, int decimals)
{
    // The largest double has 309 digits before the point, so a sign and a few decimals still fit.
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    QString s = QString::fromLatin1(buf);
    // A value that rounds to zero shows without a sign.
    if (s.startsWith(QLatin1Char('-')) && s.mid(1).toDouble() == 0.0)
        s.remove(0, 1);
    return s;
}

QString Group(const QString& fixed)
{
    QString sign, body = fixed;
    if (body.startsWith(QLatin1Char('-'))) {
        sign = QStringLiteral("-");
        body.remove(0, 1);
    }
    const qsizetype point = body.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? body : body.left(point);
    const QString frac = point < 0 ? QString() : body.mid(point);
    // Working from the right keeps the positions still to come valid: 1234567 becomes 1234,567 and
    // then 1,234,567. Stopping above 0 avoids a leading comma.
    for (qsizetype k = whole.size() - 3; k > 0; k -= 3)
        whole.insert(k, QLatin1Char(','));
    return sign + whole + frac;
}

} // namespace

QString FormatFixed(double v, int decimals) { return Fixed(v, decimals); }

QString FormatGrouped1(double v) { return Group(Fixed(v, 1)); }

QString FormatGroupedUpTo4(double v)
{
    QString s = Fixed(v, 4);
    // The point stops the stripping, so zeros of the whole part stay: 1500.0000 becomes 1500. and
    // then 1500.
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return Group(s);
}

QString FormatScientific4(double v)
{
    if (!std::isfinite(v))
        return QString();
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4E", v);
    QString s = QString::fromLatin1(buf);
    const qsizetype e = s.indexOf(QLatin1Char('E'));
    const QString mant = s.left(e);
    // Reading the exponent as a number drops its plus sign and leading zeros; the padding below
    // restores two digits.
    const int exponent = s.mid(e + 1).toInt();
    QString expText = QString::number(std::abs(exponent)).rightJustified(2, QLatin1Char('0'));
    return mant + QLatin1Char('E') + (exponent < 0 ? QStringLiteral("-") : QString()) + expText;
}

} // namespace amengines
