// The FCC FM/TV curve routine: field strength at a distance, or the distance to a field
// strength, on the F(50,50) and F(50,10) curves (47 CFR 73.333 Figures 1 and 1a, 47 CFR
// 73.699 Figures 9-10c), in metric units. A pure computation: no state between calls, no
// user interface; the Model class around it turns its flag into results and reports.
//
// Units: ERP in kW, HAAT in metres, distance in km, field in dBu (dB above 1 uV/m).
#pragma once

#include <cstdint>
#include <string>

namespace qvxFCCCurves02 {

// log10(x), and -999 for x <= 0 (the curve routine never asks for one).
double LOG10(double x);

// Builds the interpolation surfaces of the six curve tables now rather than on the first
// request (they are built once per process either way).
void PrepareCurveSurfaces();

// Curve routine modes.
inline constexpr std::int16_t kModeField = 1;    // field from distance
inline constexpr std::int16_t kModeDistance = 2; // distance from field

// Mode 1 reads the F(50,10) table from this distance (km) on; nearer, F(50,10) has no data
// and the F(50,50) table serves.
inline constexpr float kF5010FromKm = 15.0f;

// What the routine could do beyond its flag.
enum class TvfmfsOutcome {
    Done,
    // Mode 2 found the field inside a search window but no bracketing pair of samples
    // (only possible for a field that is not a number). Outputs untouched.
    NoCrossing,
};

// Flags written to `Flag` (two blanks when nothing is to be said):
//   "A1" free-space formula used        "A2" beyond the curve's distance limit
//   "A3" channel not 2-83 or 200-300    "A4" curve not 0 (F(50,50)) or 1 (F(50,10))
//   "A5" mode not 1 or 2                "A6" ERP not above 0 kW
//   "A7" HAAT below 30 m, 30 m used     "A8" HAAT above 1600 m, 1600 m used
//   "A9" mode 1 with a distance not above 0
// A3-A6 and A9 return at once with dBu and km_Distance untouched. Mode 1 writes dBu from
// km_Distance, mode 2 km_Distance from dBu.
TvfmfsOutcome TVFMFS_METRIC(float kW_erp, float mtr_haat, std::int16_t Channel, double& dBu,
                            float& km_Distance, std::int16_t Mode, std::int16_t Curve,
                            std::string& Flag);

} // namespace qvxFCCCurves02
