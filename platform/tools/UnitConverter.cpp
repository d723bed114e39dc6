/*
 * Converts a value between units of one quantity in two steps, into the quantity's base unit and
 * from there into the wanted one, so each unit needs only its own pair of functions. Quantities
 * and units are picked by their index in one shared table, which also supplies the unit names. An
 * input without an answer ends as nullopt.
 */
#include "platform/tools/UnitConverter.h"

#include <cmath>
#include <functional>
#include <vector>

namespace unitconverter {

namespace {

// Only the way to the base can refuse a value, as a field strength of 0 has no logarithm; the way
// back gives a plain double that Convert checks.
struct Unit {
    const char* name;
    std::function<std::optional<double>(double)> toBase;
    std::function<double(double)> fromBase;
};

std::function<std::optional<double>(double)> Times(double f)
{
    return [f](double v) { return std::optional<double>(v * f); };
}
std::function<double(double)> Over(double f)
{
    return [f](double v) { return v / f; };
}

const std::vector<std::vector<Unit>>& Table()
{
    // Built once, at the first call. The order matters: the rows match the names in Quantities(),
    // and Convert knows the power row and its dB units by position.
    static const std::vector<std::vector<Unit>> table{
        {{"km", Times(1), Over(1)},
         {"mi", Times(1.609344), Over(1.609344)},
         {"nmi", Times(1.852), Over(1.852)},
         {"m", Times(0.001), Over(0.001)},
         {"ft", Times(0.0003048), Over(0.0003048)}},
        {{"kW", Times(1), Over(1)},
         {"W", Times(0.001), Over(0.001)},
         {"dBk", [](double v) -> std::optional<double> { return std::pow(10.0, v / 10.0); },
          [](double kw) { return 10.0 * std::log10(kw); }},
         {"dBW", [](double v) -> std::optional<double> { return std::pow(10.0, v / 10.0) / 1000.0; },
          [](double kw) { return 10.0 * std::log10(kw * 1000.0); }}},
        {{"dBu", Times(1), Over(1)},
         {"mV/m", [](double v) -> std::optional<double> { return v > 0 ? std::optional<double>(20.0 * std::log10(v * 1000.0)) : std::nullopt; },
          [](double dbu) { return std::pow(10.0, dbu / 20.0) / 1000.0; }},
         {"uV/m", [](double v) -> std::optional<double> { return v > 0 ? std::optional<double>(20.0 * std::log10(v)) : std::nullopt; },
          [](double dbu) { return std::pow(10.0, dbu / 20.0); }}},
    };
    return table;
}

}  // namespace

QStringList Quantities() { return {QStringLiteral("Distance"), QStringLiteral("Power"), QStringLiteral("Field strength")}; }

QStringList Units(int quantity)
{
    QStringList out;
    if (quantity < 0 || quantity >= static_cast<int>(Table().size()))
        return out;
    for (const Unit& u : Table()[static_cast<std::size_t>(quantity)])
        out << QString::fromLatin1(u.name);
    return out;
}

std::optional<double> Convert(int quantity, int from, int to, double value)
{
    if (quantity < 0 || quantity >= static_cast<int>(Table().size()) || !std::isfinite(value))
        return std::nullopt;
    const auto& units = Table()[static_cast<std::size_t>(quantity)];
    const int n = static_cast<int>(units.size());
    if (from < 0 || from >= n || to < 0 || to >= n)
        return std::nullopt;
    const auto base = units[static_cast<std::size_t>(from)].toBase(value);
    if (!base)
        return std::nullopt;
    // Row 1 is power, with dBk and dBW at 2 and 3: 0 W or less has no finite logarithm.
    if (quantity == 1 && !(*base > 0) && (to == 2 || to == 3))
        return std::nullopt;
    // 1 mi to ft: 1 * 1.609344 = 1.609344 km, then 1.609344 / 0.0003048 = 5280. 100 W to dBk: 0.1
    // kW, then -10.
    const double out = units[static_cast<std::size_t>(to)].fromBase(*base);
    // A finite input can still overflow: 10000 dBk is 10^1000 kW, which becomes infinity and so
    // nullopt.
    return std::isfinite(out) ? std::optional<double>(out) : std::nullopt;
}

}  // namespace unitconverter
