/*
 * Turns setting texts into whole numbers and throws an ErrObject for a value it cannot use.
 * StrictWhole refuses text that is no number, while ColourSetting falls back to its default for
 * it; both throw on a number outside their range.
 */
#include "app/underlays/UnderlaySettings.h"

#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "platform/tools/SettingsStore.h"

#include <cmath>
#include <limits>

namespace underlays {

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
    // Not one number: the default, logged once; a number no colour holds is an overflow as before.
    const double r = std::nearbyint(NumberInRange(text, def, -std::numeric_limits<double>::max(),
                                                  std::numeric_limits<double>::max(),
                                                  Globals().AppTitle + QStringLiteral(" [Colors] ") + key));
    // Tested on the double, after rounding and before the cast, because casting a value beyond 32
    // bits is undefined; 40000 passes.
    if (r < std::numeric_limits<std::int32_t>::min() || r > std::numeric_limits<std::int32_t>::max())
        throw ErrObject(6, "Overflow: Colors/" + key.toStdString() + " = " + text.toStdString());
    return static_cast<std::int32_t>(r);
}

}  // namespace underlays
