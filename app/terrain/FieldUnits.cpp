// Field-strength and power conversions.
#include "app/core/modErrorTrap.h"
#include "app/terrain/modPropagation.h"

#include <QLocale>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace modPropagation {

// Zero, negative and NaN arguments all fail the test and give -999, a mark that mV_to_dB compares
// for exactly.
double LOG10(double x) { return x > 0 ? std::log(x) / std::log(10.0) : -999.0; }

float mV_to_dB(float mV)
{
    const double L = LOG10(1000.0 * static_cast<double>(mV));
    // The mark passes through unscaled instead of becoming -19980. For 1 mV, L is about 3 and the
    // result 60.
    return L == -999.0 ? -999.0f : static_cast<float>(20.0 * L);
}

float dB_to_mV(float dBu)
{
    try {
        const double v = std::pow(10.0, static_cast<double>(dBu) / 20.0) / 1000.0;
        // Tested while still a double, because a cast beyond float's range is undefined. Infinity,
        // NaN and overflow all end in the handler and return 0.
        if (!std::isfinite(v) || v > std::numeric_limits<float>::max())
            throw std::overflow_error("Overflow");
        return static_cast<float>(v);
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("modPropagation:dB_to_mV:1", show, std::current_exception());
        return 0.0f;
    }
}

namespace {

// "0" digits always shown, "#" only when significant, "." the locale's
// decimal separator.
QString FormatPattern(double v, const char* pattern)
{
    const QString p = QString::fromLatin1(pattern);
    // The digits after the dot set the precision: "0.000" has size 5 and its dot at 1, so 5 - 1 -
    // 1 = 3 decimals.
    const int dot = static_cast<int>(p.indexOf(QLatin1Char('.')));
    const int decimals = dot < 0 ? 0 : static_cast<int>(p.size()) - dot - 1;
    const QString intPart = dot < 0 ? p : p.left(dot);
    const bool leadingZero = intPart.endsWith(QLatin1Char('0'));
    const QLocale loc;
    QString s = loc.toString(v, 'f', decimals);
    s.remove(loc.groupSeparator());
    if (!leadingZero) {
        // "###" shows nothing for a zero integer part.
        const QString zero = QStringLiteral("0");
        if (decimals == 0 && s == zero)
            return QString();
        if (decimals > 0 && s.startsWith(zero + loc.decimalPoint()))
            s.remove(0, 1);
    }
    return s;
}

}  // namespace

// Rounds to a step that grows with the power. Above 1000 kW, for NaN or after an error the text is
// empty.
QString RoundPower(float kW)
{
    try {
        struct Band {
            float upTo;
            double k;
            const char* pattern;
        };
        static const Band bands[] = {
            {0.003f, 20000, "0.00000"}, {0.01f, 10000, "0.0000"}, {0.03f, 2000, "0.0000"},
            {0.1f, 1000, "0.000"},      {0.3f, 200, "0.000"},     {1.0f, 100, "0.000"},
            {3.0f, 20, "0.00"},         {10.0f, 10, "#0.0"},      {30.0f, 2, "#0.0"},
            {100.0f, 1, "###"},         {300.0f, 0.2, "##0"},
        };
        // The bands ascend, so the first match is the narrowest. k is the reciprocal of the step:
        // 25.3 kW falls under 30, 25.3 * 2 rounds to 51, and 51 / 2 shows as 25.5.
        for (const Band& b : bands) {
            if (kW <= b.upTo) {
                const double n = std::nearbyint(static_cast<double>(kW) * b.k);
                if (n < -32768 || n > 32767)
                    throw std::overflow_error("Overflow");
                const float shown = static_cast<float>(n / b.k);
                return FormatPattern(shown, b.pattern);
            }
        }
        if (kW <= 1000.0f) {
            // Steps of 10 kW: 456 becomes 45.6, then 46, then 460.
            const double v = std::nearbyint(static_cast<double>(kW) / 10.0) * 10.0;
            return FormatPattern(v, "###0");
        }
        return QString();
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("modPropagation:RoundPower:1", show, std::current_exception());
        return QString();
    }
}

}  // namespace modPropagation
