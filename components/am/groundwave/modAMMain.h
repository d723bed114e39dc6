// Tables and small rules of the AM groundwave component: the effective field
// of a single vertical tower, the reductions for a short or thin ground-radial
// system, the diurnal-factor constants, and the mapping of a station frequency
// to the frequency of its groundwave graph.
//
// Every lookup answers kNoValue (-9999) outside its table; nothing here throws.
#pragma once

#include <array>
#include <string>

namespace qvxAMGWave {

// "No value": the input lies outside the table or the range of the method.
inline constexpr double kNoValue = -9999.0;

// The four coefficient columns of the diurnal tables, 47 CFR 73.185(f)(2).
enum DiurnalColumn { a = 0, B = 1, c = 2, D = 3 };

namespace modAMMain {

// The effective (inverse-distance) field of one vertical tower over perfect
// ground, mV/m at 1 km for 1 kW, at electrical heights 0.05 + 0.01 i
// wavelengths (i = 0..62); the curve of 47 CFR 73.190 Figure 8.
inline constexpr int kEffFieldEntries = 63;
const std::array<double, kEffFieldEntries>& EffFieldTable();

// Presunrise (13 rows, -2.0 to +1.0 h) and postsunset (16 rows, +1.75 down to
// -2.0 h) diurnal-factor constants a, b, c, d of 47 CFR 73.185(f)(2)(i), (ii),
// one row per quarter hour.
using DiurnalRow = std::array<double, 4>;
const std::array<DiurnalRow, 13>& PreSunriseTable();
const std::array<DiurnalRow, 16>& PostSunsetTable();

// Effective field (mV/m at 1 km, 1 kW) of a tower of the given electrical
// height, linear between the table's heights; kNoValue below 0.05 or above
// 0.67 wavelengths.
double EEF(double height_wavelengths);

// Reduction of the effective field (mV/m) for a ground system of fewer than
// 120 radials: 0 at 120 or more; -3.2, -6.4, -9.7 for 110, 100, 90 and up;
// kNoValue below 90.
float LT120RadialCorr(int radial_count);

// Reduction of the effective field (mV/m) for radials shorter than a quarter
// wave, in steps of 0.01 wavelength from 0.2401 down to 0.1501; kNoValue
// below 0.1501 wavelengths.
float ShortRadialCorr(float radial_length_wavelengths);

// The diurnal constant of the row whose time (hours from sunrise or sunset at
// the path midpoint) equals the given quarter hour exactly; kNoValue when no
// row matches. Throws std::out_of_range for a column outside 0..3.
double PreSunriseConst(float hours, int column);
double PostSunsetConst(float hours, int column);

// The frequency (MHz) of the groundwave graph of 47 CFR 73.184 that serves a
// station frequency (MHz): the band of n = round-half-even(f kHz / 10); a
// frequency outside 540..1700 kHz comes back unchanged. Throws
// std::overflow_error when n does not fit 16 bits (327.675 MHz or more).
double ShiftToGraphFreq(double station_mhz);

// "Geo" + E/W + ddd mm ss + N/S + dd mm ss of a site (east and north
// positive), seconds rounded half to even (they can read 60):
// (-80.5, 25.25) gives "GeoW0803000N251500".
std::string GeoCodedName(double lon_deg, double lat_deg);

// atan2 as the component's numeric routines use it (radians): x counts as
// zero below 1e-7 in magnitude.
double ATan2(double y, double x);

}  // namespace modAMMain
}  // namespace qvxAMGWave
