#include "server/pathloss/PathLossHead.h"

#include "platform/itm/itm.h"

#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <random>

namespace pathloss {
namespace {

// Rounds halves to even (the default floating-point rounding mode).
double RoundEven(double v) { return std::nearbyint(v); }

// The digit text of a whole number with at least `digits` digits; a fraction rounds halves
// away from zero. Empty for a negative number and for one of more than 15 digits, which no
// sound job holds (the integer conversion would overflow).
std::string DigitPart(double v, int digits)
{
    const double r = std::round(v);
    if (!(r >= 0.0) || !(r < 1e15)) return {};
    std::string s = std::to_string(static_cast<long long>(r));
    if (static_cast<int>(s.size()) < digits) s.insert(0, digits - s.size(), '0');
    return s;
}

// Right-aligned in at least min_width, then left-aligned and cut in stored_width.
std::string Field(const std::string& code, std::size_t min_width, std::size_t stored_width)
{
    std::string s = code;
    if (s.size() < min_width) s.insert(0, min_width - s.size(), ' ');
    if (s.size() < stored_width) s.append(stored_width - s.size(), ' ');
    return s.substr(0, stored_width);
}

}  // namespace

BinHead_Type MakeBinHead(const std::string& path)
{
    BinHead_Type b;
    b.CoName = "Zorvane,Inc.";
    b.Key1 = "(c) Zorvane Inc.";
    b.numRecs = 0;
    b.Key2 = "All Rights Reserved.";
    std::mt19937 rng(static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (std::size_t i = 3; i < b.Block.size(); ++i) b.Block[i] = static_cast<std::uint8_t>(RoundEven(255.0 * u(rng)));
    b.Filename = path;
    b.Memo = "Zorvane Propagation Queue File";
    return b;
}

std::string TenToX57(double base_ten)
{
    static constexpr char kSymbols[] = "!#$%&()+,-0123456789;=@ABCDEFGHIJKLMNOPQRSTUVWXYZ[]^_`{}~'";
    if (!(base_ten >= 0.0) || !std::isfinite(base_ten)) return {};
    double b = base_ten;
    std::string digits;
    while (b >= 57.0) {
        const double whole = std::floor(b / 57.0);
        const int d = static_cast<int>(RoundEven((b / 57.0 - whole) * 57.0));
        b = whole;
        digits.insert(digits.begin(), kSymbols[d]);
    }
    digits.insert(digits.begin(), kSymbols[static_cast<int>(RoundEven(b))]);
    return digits;
}

std::string EncodePathLossFileName(const PathLossHead_Type& h)
{
    const auto& itm = h.ITM;
    const auto& site = h.Site;
    // A negative part has no digits: no number, no name.
    const std::string parts[] = {
        DigitPart(site.TerrainCode, 1), DigitPart(itm.RadioClimate, 1), DigitPart(itm.SurfRef, 3),
        DigitPart(itm.Confidence, 2), DigitPart(itm.Reliability, 2),
        DigitPart(itm.Polarization, 1), DigitPart(itm.Conductivity * 10000.0, 5), DigitPart(itm.Dielectric, 2),
        DigitPart(RoundEven(site.TxHeightAMSL), 3), DigitPart(RoundEven(site.RxHeightAGL), 3),
        DigitPart(RoundEven(site.BinSize * 3600.0), 3)};
    for (const std::string& part : parts)
        if (part.empty()) return {};
    const double n1 = std::stod(parts[0] + parts[1] + parts[2] + parts[3] + parts[4]);
    const double n2 = std::stod(parts[5] + parts[6] + parts[7]);
    const double n6 = std::stod(parts[8] + parts[9] + parts[10]);
    const double lonCode = site.Lon * 3600.0 + 648000.0;
    const double latCode = site.Lat * 3600.0 + 324000.0;
    const std::string codes[10] = {
        Field(TenToX57(n1), 5, 5),
        Field(TenToX57(n2), 5, 5),
        Field(TenToX57(lonCode), 4, 4),
        Field(TenToX57(latCode), 4, 4),
        Field(TenToX57(site.Frequency), 3, 3),
        Field(TenToX57(n6), 4, 6),
        Field(TenToX57(h.East * 3600.0 + 648000.0), 4, 4),
        Field(TenToX57(h.North * 3600.0 + 324000.0), 4, 4),
        Field(TenToX57(h.West * 3600.0 + 648000.0), 4, 4),
        Field(TenToX57(h.South * 3600.0 + 324000.0), 4, 4),
    };
    std::string name = "_";
    for (const std::string& c : codes) {
        if (c.find_first_not_of(' ') == std::string::npos) return {};
        name += c;
    }
    return name + ".";
}

std::string SafeFileName(std::string_view name)
{
    std::string out;
    out.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '_' || c == '.';
        if (keep) {
            out += static_cast<char>(c);
            continue;
        }
        out += '_';
        // The continuation bytes of a UTF-8 sequence belong to the character just replaced.
        if (c >= 0xC0)
            while (i + 1 < name.size() && (static_cast<unsigned char>(name[i + 1]) & 0xC0) == 0x80) ++i;
    }
    if (out.empty()) return "_";
    if (out[0] == '.' || out[0] == '-') out[0] = '_';
    return out;
}

const std::array<double, 100>& NormalDeviate()
{
    static const std::array<double, 100> table = [] {
        std::array<double, 100> t{};
        for (int p = 1; p < 100; ++p) {
            const double z = itm::UpperTailDeviate(p / 100.0);
            const double three = std::round(z * 1000.0) / 1000.0;
            // Rounded to three decimals, then to two, halves away from zero each time.
            t[p] = std::round(three * 100.0 + (three >= 0 ? 1e-9 : -1e-9)) / 100.0;
        }
        return t;
    }();
    return table;
}

}  // namespace pathloss
