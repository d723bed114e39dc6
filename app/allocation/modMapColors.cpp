/*
 * Turns a relation or clearance code into a map colour by reading that code's entry in the
 * settings section "Colors", with a built-in default when none is stored. The text passes through
 * ColorValue, whose overflow error is caught in Lookup, so a bad setting draws black instead of
 * stopping a redraw.
 */
#include "app/allocation/modMapColors.h"

#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "platform/tools/SettingsStore.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace modMapColors {

namespace {
// Any exception, from the settings store or from ColorValue, is reported under the caller's
// procedure name and gives 0.
std::int32_t Lookup(const char* key, const char* def, const char* procedure)
{
    try {
        return ColorValue(Settings().GetSetting(Globals().AppTitle, QStringLiteral("Colors"), QString::fromLatin1(key),
                                                QString::fromLatin1(def)));
    } catch (...) {
        bool ask = true;
        modErrorTrap::ErrTrap(std::string("frmDispJobControl:") + procedure + ":1", ask, std::current_exception());
        return 0;
    }
}
}  // namespace

std::int32_t ColorValue(const QString& text)
{
    const QString t = QString(text).remove(QLatin1Char(' '));
    double v = 0;
    static const QRegularExpression hex(QStringLiteral("^&[Hh]([0-9A-Fa-f]+)"));
    static const QRegularExpression dec(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"));
    if (const auto m = hex.match(t); m.hasMatch()) {
        bool ok = false;
        // More than 64 bits of hex digits fail to parse and give 0; up to there only the low 32
        // bits count, so &H1000000FF gives 255.
        const qulonglong u = m.captured(1).toULongLong(&ok, 16);
        // &H values are 32-bit patterns: &HFFFFFFFF is -1.
        v = ok ? static_cast<double>(static_cast<std::int32_t>(static_cast<std::uint32_t>(u))) : 0;
    } else if (const auto d = dec.match(t); d.hasMatch()) {
        v = d.captured(0).toDouble();
    }
    // With the default rounding mode 2.5 gives 2 and 3.5 gives 4. The range test must come before
    // the cast, because converting an out-of-range double to an integer is undefined.
    const double r = std::nearbyint(v);
    if (r > std::numeric_limits<std::int32_t>::max() || r < std::numeric_limits<std::int32_t>::min())
        throw ErrObject(6, "Overflow", "ColorValue");
    return static_cast<std::int32_t>(r);
}

std::int32_t ColorForAdjacency(std::int16_t a)
{
    switch (a) {
    case 0: return Lookup("coChan", "255", "ColorForAdjacency");
    case 1: return Lookup("c1Adj", "65535", "ColorForAdjacency");
    case 2: return Lookup("c2Adj", "65280", "ColorForAdjacency");
    case 3: return Lookup("c34Adj", "16776960", "ColorForAdjacency");
    case 4: return Lookup("cIF", "16711680", "ColorForAdjacency");
    case 5: return Lookup("cTV6", "16711935", "ColorForAdjacency");
    default: return 0;
    }
}

std::int32_t ColorForClearance(std::int16_t c)
{
    switch (c) {
    case 0: return Lookup("cClear", "65280", "ColorForClearance");
    case 1: return Lookup("cClose", "65535", "ColorForClearance");
    case 2: return Lookup("cShort", "255", "ColorForClearance");
    default: return 0;
    }
}

}  // namespace modMapColors
