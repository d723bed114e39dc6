/*
 * Answers lookups from constant tables and a few numeric rules, with no state kept between calls.
 * The two diurnal lookups share one path: QuarterHourRow turns the time into a row, then Column
 * picks the coefficient. Inputs outside a table give kNoValue, while a bad column or a frequency
 * too large for 16 bits throws.
 */
#include "components/am/groundwave/modAMMain.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace qvxAMGWave::modAMMain {

namespace {

// 47 CFR 73.190 Figure 8, read at every 0.01 wavelength from 0.05 to 0.67.
constexpr std::array<double, kEffFieldEntries> kEffField = {
    214, 230, 243, 253, 260, 266, 271, 274, 277, 279, 282, 284, 287, 289, 291, 294,      // 0.05 - 0.20
    296, 299, 301, 303, 305.5, 308, 310, 313, 315, 317, 319, 322, 324, 326, 329, 332,    // 0.21 - 0.36
    334.5, 337, 340, 342, 345, 348, 351, 355, 358.5, 363, 366, 371, 375, 380, 385, 390,  // 0.37 - 0.52
    395, 401, 406, 412, 418, 424, 430, 435, 439, 441, 441, 440, 437, 433, 426};         // 0.53 - 0.67

// 47 CFR 73.185(f)(2)(i): -2.0 h to +1.0 h from sunrise.
constexpr std::array<DiurnalRow, 13> kPreSunrise = {{
    {1.3084, 0.0083, -0.0155, 0.0144},
    {1.3165, -0.4919, 0.6011, -0.1884},
    {1.0079, 0.0296, 0.1488, -0.0452},
    {0.7773, 0.3751, -0.1911, 0.0736},
    {0.623, 0.1547, 0.2654, -0.1006},
    {0.3718, 0.1178, 0.3632, -0.1172},
    {0.2151, 0.0737, 0.4167, -0.1413},
    {0.2027, -0.256, 0.7269, -0.2577},
    {0.1504, -0.2325, 0.5374, -0.1729},
    {0.1057, -0.2092, 0.4148, -0.1239},
    {0.0642, -0.1295, 0.2583, -0.0699},
    {0.0446, -0.1002, 0.1754, -0.0405},
    {0.0148, 0.0135, 0.0462, 0.001},
}};

// 47 CFR 73.185(f)(2)(ii): +1.75 h down to -2.0 h from sunset.
constexpr std::array<DiurnalRow, 16> kPostSunset = {{
    {0.9495, -0.0187, 0.072, -0.029},
    {0.7196, 0.3583, -0.228, 0.0611},
    {0.6756, 0.1518, 0.0279, -0.0163},
    {0.5486, 0.1401, 0.0952, -0.0288},
    {0.3003, 0.405, -0.0961, 0.0256},
    {0.1186, 0.4281, -0.0799, 0.0197},
    {0.0382, 0.3706, -0.0673, 0.0171},
    {0.0002, 0.3024, -0.054, 0.0086},
    {0.0278, 0.0458, 0.1473, -0.0486},
    {0.0203, 0.0132, 0.1166, -0.034},
    {0.0152, -0.0002, 0.0786, -0.0185},
    {-0.0043, 0.0452, -0.004, 0.0103},
    {0.001, 0.0135, 0.0103, 0.0047},
    {0.0018, 0.0052, 0.0069, 0.0042},
    {-0.0012, 0.0122, -0.0076, 0.0076},
    {-0.0024, 0.0141, -0.0141, 0.0091},
}};

// Runs only after a row has matched, so a bad column with an unmatched time gives kNoValue rather
// than a throw.
double Column(const DiurnalRow& row, int column)
{
    if (column < 0 || column > 3)
        throw std::out_of_range("Subscript out of range");
    return row[static_cast<std::size_t>(column)];
}

// The row whose quarter hour equals t exactly (single precision), or -1.
int QuarterHourRow(float t, float first, float step, int rows)
{
    // Exact comparison works because multiples of 0.25 this small have no rounding error in a
    // float: from -2.0 in steps of 0.25, -1.25 is row 3, while 0.1 matches nothing.
    for (int r = 0; r < rows; ++r) {
        if (t == first + step * static_cast<float>(r))
            return r;
    }
    return -1;
}

}  // namespace

const std::array<double, kEffFieldEntries>& EffFieldTable() { return kEffField; }
const std::array<DiurnalRow, 13>& PreSunriseTable() { return kPreSunrise; }
const std::array<DiurnalRow, 16>& PostSunsetTable() { return kPostSunset; }

double EEF(double height_wavelengths)
{
    // Written as a negation so that NaN is turned away too.
    if (!(height_wavelengths >= 0.05 && height_wavelengths <= 0.67))
        return kNoValue;
    // Height 0.255 gives u = 20.5, halfway between 305.5 at 0.25 and 308 at 0.26, so the answer is
    // 306.75.
    const double u = (height_wavelengths - 0.05) * 100.0;
    const int i = static_cast<int>(u);
    // The last height has no entry after it to interpolate towards.
    if (i >= kEffFieldEntries - 1)
        return kEffField.back();
    const auto k = static_cast<std::size_t>(i);
    return kEffField[k] + (kEffField[k + 1] - kEffField[k]) * (u - i);
}

float LT120RadialCorr(int radial_count)
{
    // Figure 8 of 47 CFR 73.190 assumes 120 quarter-wave radials (73.182(m)).
    if (radial_count >= 120) return 0.0f;
    // The thresholds fall, so the first one reached decides: 115 radials give -3.2, with no
    // interpolation.
    if (radial_count >= 110) return -3.2f;
    if (radial_count >= 100) return -6.4f;
    if (radial_count >= 90) return -9.7f;
    return static_cast<float>(kNoValue);
}

float ShortRadialCorr(float radial_length_wavelengths)
{
    struct Step { float from; float corr; };
    static constexpr Step kSteps[] = {
        {0.2401f, 0.0f},   {0.2301f, -3.2f},  {0.2201f, -6.4f},  {0.2101f, -9.7f},  {0.2001f, -12.9f},
        {0.1901f, -16.1f}, {0.1801f, -19.3f}, {0.1701f, -22.5f}, {0.1601f, -25.7f}, {0.1501f, -29.0f}};
    // Steps run from longest to shortest and the first one reached wins: 0.235 misses 0.2401 but
    // passes 0.2301, giving -3.2.
    for (const Step& s : kSteps) {
        if (radial_length_wavelengths >= s.from)
            return s.corr;
    }
    return static_cast<float>(kNoValue);
}

double PreSunriseConst(float hours, int column)
{
    const int r = QuarterHourRow(hours, -2.0f, 0.25f, 13);
    if (r < 0)
        return kNoValue;
    return Column(kPreSunrise[static_cast<std::size_t>(r)], column);
}

double PostSunsetConst(float hours, int column)
{
    // The step is negative because this table runs backwards in time: 1.75 is row 0, sunset itself
    // row 7 and -2.0 row 15.
    const int r = QuarterHourRow(hours, 1.75f, -0.25f, 16);
    if (r < 0)
        return kNoValue;
    return Column(kPostSunset[static_cast<std::size_t>(r)], column);
}

double ShiftToGraphFreq(double station_mhz)
{
    // The range test comes before the cast to int and also rejects NaN. A station at 0.78 MHz
    // gives n = 78, which falls in the band 77 to 81 and maps to 0.79.
    const double n_real = std::nearbyint(station_mhz * 1000.0 / 10.0);
    if (!(n_real >= -32768.0 && n_real <= 32767.0))
        throw std::overflow_error("Overflow");
    const int n = static_cast<int>(n_real);
    // Graphs 1 to 20 of 47 CFR 73.184 and the range of station frequencies
    // each serves (tens of kHz).
    struct Band { int lo, hi; double mhz; };
    // The bands adjoin without gaps or overlaps from 54 to 170, so their order does not affect the
    // result.
    static constexpr Band kBands[] = {
        {54, 56, 0.55},   {57, 59, 0.58},   {60, 62, 0.61},   {63, 65, 0.64},   {66, 68, 0.67},
        {69, 71, 0.70},   {72, 76, 0.74},   {77, 81, 0.79},   {82, 86, 0.84},   {87, 91, 0.89},
        {92, 96, 0.94},   {97, 103, 1.00},  {104, 110, 1.07}, {111, 117, 1.14}, {118, 124, 1.21},
        {125, 133, 1.29}, {134, 142, 1.38}, {143, 151, 1.47}, {152, 160, 1.56}, {161, 170, 1.655}};
    for (const Band& b : kBands) {
        if (n >= b.lo && n <= b.hi)
            return b.mhz;
    }
    return station_mhz;
}

std::string GeoCodedName(double lon_deg, double lat_deg)
{
    // Signs are dropped here and come back only as letters, with 0 counted as E and N. A longitude
    // of -80.26 splits into 80 degrees, 15 minutes and 36 seconds, giving W0801536.
    double l = std::fabs(lon_deg);
    double b = std::fabs(lat_deg);
    const int lonDeg = static_cast<int>(l);
    const int latDeg = static_cast<int>(b);
    l = (l - lonDeg) * 60.0;
    b = (b - latDeg) * 60.0;
    const int lonMin = static_cast<int>(l);
    const int latMin = static_cast<int>(b);
    l = (l - lonMin) * 60.0;
    b = (b - latMin) * 60.0;
    // Degrees and minutes are cut off and only seconds are rounded, with no carry into the
    // minutes.
    const int lonSec = static_cast<int>(std::nearbyint(l));
    const int latSec = static_cast<int>(std::nearbyint(b));
    char buf[64];
    std::snprintf(buf, sizeof buf, "Geo%c%03d%02d%02d%c%02d%02d%02d", lon_deg >= 0 ? 'E' : 'W', lonDeg, lonMin,
                  lonSec, lat_deg >= 0 ? 'N' : 'S', latDeg, latMin, latSec);
    return buf;
}

double ATan2(double y, double x)
{
    constexpr double kPi = 3.14159265358979;
    // Finds the angle as if both signs were positive, then mirrors it: y = -1, x = -1 goes from
    // pi/4 to 3 pi/4 to -3 pi/4. An x near zero gives pi/2 even when y is 0.
    double t = std::fabs(x) >= 1e-7 ? std::fabs(std::atan(y / x)) : 1.570796326794895;
    if (x < 0)
        t = kPi - t;
    if (y < 0)
        t = -t;
    return t;
}

}  // namespace qvxAMGWave::modAMMain
