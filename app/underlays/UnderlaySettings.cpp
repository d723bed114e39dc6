#include "app/underlays/UnderlaySettings.h"

#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "platform/tools/SettingsStore.h"

#include <cmath>
#include <limits>

namespace underlays {

namespace {

// The leading number of a text (0 when there is none).
double LeadingNumber(const QString& text)
{
    const QString t = text.trimmed();
    int end = 0;
    bool seenDigit = false;
    if (end < t.size() && (t[end] == QLatin1Char('-') || t[end] == QLatin1Char('+')))
        ++end;
    while (end < t.size() && t[end].isDigit()) {
        ++end;
        seenDigit = true;
    }
    if (end < t.size() && t[end] == QLatin1Char('.')) {
        ++end;
        while (end < t.size() && t[end].isDigit()) {
            ++end;
            seenDigit = true;
        }
    }
    return seenDigit ? t.left(end).toDouble() : 0.0;
}

}  // namespace

std::int64_t StrictWhole(const QString& text, std::int64_t lo, std::int64_t hi)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        throw ErrObject(13, "Type mismatch: \"" + text.toStdString() + "\" is no number");
    const double r = std::nearbyint(v);
    if (r < static_cast<double>(lo) || r > static_cast<double>(hi))
        throw ErrObject(6, "Overflow: " + text.toStdString());
    return static_cast<std::int64_t>(r);
}

std::int32_t ColourSetting(const QString& key, std::int32_t def)
{
    const QString text =
        Settings().GetSetting(Globals().AppTitle, QStringLiteral("Colors"), key, QString::number(def));
    const double r = std::nearbyint(LeadingNumber(text));
    if (r < std::numeric_limits<std::int32_t>::min() || r > std::numeric_limits<std::int32_t>::max())
        throw ErrObject(6, "Overflow: Colors/" + key.toStdString() + " = " + text.toStdString());
    return static_cast<std::int32_t>(r);
}

}  // namespace underlays
