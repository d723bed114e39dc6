// The Irregular Terrain Model (Longley-Rice), version 1.2.2, written here from its published
// description: A. G. Longley and P. L. Rice, "Prediction of tropospheric radio transmission loss
// over irregular terrain: a computer method", ESSA Tech. Rep. ERL 79-ITS 67 (1968); G. A. Hufford,
// A. G. Longley and W. A. Kissick, "A guide to the use of the ITS Irregular Terrain Model in the
// area prediction mode", NTIA Report 82-100 (1982); and G. A. Hufford, "The ITS Irregular Terrain
// Model, version 1.2.2: the algorithm" (ITS, 1995).
//
// Both modes give the basic transmission loss in dB: free-space loss plus the model's reference
// attenuation (line of sight, diffraction or forward scatter, whichever governs the distance),
// adjusted by the variability statistics for the wanted time, location and confidence.
//
// Every call works on its own stack state, besides each thread's copy of the terms of its last
// radio settings: the functions may be called from many threads at once and allocate nothing.
#pragma once

#include "platform/tools/Range.h"

#include <cstdint>
#include <limits>
#include <span>

namespace itm {

// The frequencies the model takes, 20 to 20,000 MHz, as NTIA's reference code checks its inputs
// (ValidateInputs): outside them it gives an error and no loss, not a warning. Every box, file
// and conversion that feeds the model a frequency reads the range here.
#ifndef ORBALYX_MOVED_MODEL_RANGES
inline constexpr valuerange::Range kFrequency_MHz{20, 20000};
#else
// A test build of the model's readers moves the ranges, so that a reader holding a copy of its
// own is seen (tests/server/pathloss/movedranges).
inline constexpr valuerange::Range kFrequency_MHz{25, 19000};
#endif
// The rest of the inputs that reference code refuses the same way: a surface refractivity N_0
// outside 250 to 400 N-units, a relative permittivity of the ground below 1 (nothing is less
// polarizable than free space), a conductivity not above 0. Neither ground constant has a
// greatest value there. The model gives no loss for them; a box or file with a narrower range of
// its own starts from these.
#ifndef ORBALYX_MOVED_MODEL_RANGES
inline constexpr valuerange::Range kRefractivity_N{250, 400};
inline constexpr valuerange::Range kPermittivity{1, std::numeric_limits<double>::infinity()};
#else
inline constexpr valuerange::Range kRefractivity_N{250, 410};
inline constexpr valuerange::Range kPermittivity{1.5, std::numeric_limits<double>::infinity()};
#endif
inline constexpr valuerange::Range kConductivity_S_m{0, std::numeric_limits<double>::infinity(), true};
// The antenna heights above the ground under them the reference code takes, 0.5 to 3000 m. Here
// a height outside them still gives a loss, graded kImpossible (as the published 1.2.2
// algorithm grades it), so that a caller that holds a terminal at ground level keeps a value.
inline constexpr valuerange::Range kTerminalHeight_m{0.5, 3000};

// Warning codes of the model (the published "kwx" scale).
enum Warning : int {
    kNoWarning = 0,         // all inputs inside the model's range
    kNearLimits = 1,        // some input close to the limits: results may be less reliable
    kDefaultSubstituted = 2, // an impossible climate or variability mode was replaced by a default
    kOutOfRange = 3,        // inputs outside the range of the model's data: results dubious
    kImpossible = 4,        // inputs impossible for the model: the loss is not to be used
};

enum class Polarization : int { Horizontal = 0, Vertical = 1 };

// Radio climates of the model, numbered as published.
enum class Climate : int {
    Equatorial = 1,
    ContinentalSubtropical = 2,
    MaritimeSubtropical = 3,
    Desert = 4,
    ContinentalTemperate = 5,
    MaritimeTemperateOverLand = 6,
    MaritimeTemperateOverSea = 7,
};

// Which of the model's three distance ranges the path length falls in, and so which formula set
// the reference attenuation: line of sight when the path is shorter than the smooth-earth horizon
// distances of the two effective antenna heights together (sqrt(2 h_e1 / gamma_e) +
// sqrt(2 h_e2 / gamma_e)); diffraction from there to the distance where the forward-scatter
// line takes over; troposcatter beyond. A path in the first range may still be obstructed by
// the terrain: the range is the model's, not a clearance test.
enum class PropMode : int { LineOfSight = 1, Diffraction = 2, Troposcatter = 3 };

struct Environment {
    double frequency_mhz = 100.0;     // MHz, within kFrequency_MHz
    double refractivity_n = 301.0;    // surface refractivity N_0, N-units, within kRefractivity_N
    double permittivity = 15.0;       // relative dielectric constant of the ground, kPermittivity
    double conductivity_s_m = 0.005;  // ground conductivity, S/m, within kConductivity_S_m
    Polarization polarization = Polarization::Horizontal;
    Climate climate = Climate::ContinentalTemperate;
};

struct Result {
    double loss_db = 0.0;            // basic transmission loss with variability
    double free_space_db = 0.0;      // free-space loss at the path distance
    double reference_atten_db = 0.0; // the model's median attenuation relative to free space
    int warning = kNoWarning;        // the largest Warning raised
    PropMode mode = PropMode::LineOfSight;
};

// Point-to-point mode over a terrain profile.
// heights_m: terrain heights above sea level at equally spaced points from the transmitter
// (first) to the receiver (last), at least 2 points; spacing_m: the distance between points;
// tx_height_m, rx_height_m: antenna heights above the ground under them;
// time_deviate, confidence_deviate: standard normal deviates of the reliability (fraction of
// time) and the confidence, as UpperTailDeviate gives them (0 for the median; a deviate below 0
// asks for a loss that is exceeded less often, so it is larger).
// Uses the mobile variability mode with location variability left out (one path is known; mode
// 12 of the published numbering). With location variability out it gives the same loss as the
// broadcast mode would.
// Inputs for which the formulas give no number or the model gives none (fewer than 2 points or
// non-finite heights, a spacing not above 0, a frequency outside kFrequency_MHz, a negative
// antenna height, a refractivity or ground constant outside kRefractivity_N, kPermittivity or
// kConductivity_S_m) give kImpossible with no loss (0).
// Every other input gives a finite loss, however far its warning code says it lies outside the
// model's range.
Result PointToPoint(std::span<const float> heights_m, double spacing_m, double tx_height_m,
                    double rx_height_m, const Environment& env, double time_deviate,
                    double confidence_deviate);

// How carefully a terminal's site was chosen (area mode).
enum class Siting : int { Random = 0, Careful = 1, VeryCareful = 2 };

// Modes of variability (area mode); add 10 to leave location variability out, 20 to leave
// situation variability out.
enum VariabilityMode : int {
    kSingleMessage = 0, kIndividual = 1, kMobile = 2, kBroadcast = 3,
};

// Area mode: median terrain described by its irregularity Delta h.
// distance_m: path length (1 km to 2000 km in range); terrain_irregularity_m: Delta h;
// time_deviate, location_deviate, confidence_deviate: standard normal deviates as above.
// As in point-to-point mode, inputs the formulas cannot take (and a distance not above 0 or a
// negative Delta h) give kImpossible with no loss.
Result Area(double distance_m, double tx_height_m, double rx_height_m,
            double terrain_irregularity_m, Siting tx_siting, Siting rx_siting,
            const Environment& env, int variability_mode, double time_deviate,
            double location_deviate, double confidence_deviate);

// The standard normal deviate z exceeded with probability q (0 < q < 1): the upper-tail
// quantile, z(0.5) = 0, z(0.1) = 1.2816, z(0.9) = -1.2816. Accurate to about 1e-12; q outside
// (0, 1) is clamped to [1e-12, 1 - 1e-12].
double UpperTailDeviate(double q);

// The call shape that the path-loss server uses for one grid cell.
// n_points profile points (>= 2) of spacing_m metres from transmitter to receiver, heights in
// heights_m[0..n_points-1]; the loss for each (confidence, reliability) pair is written to
// loss_db[i * n_rel + j] (n_conf x n_rel values). Polarization 0 horizontal, 1 vertical; climate
// 1 to 7. Returns the Warning code; on bad arguments (n_points < 2, null arrays, a spacing that
// is not positive and finite, non-finite heights, and the inputs PointToPoint gives no loss for)
// writes nothing and returns -1.
int CalcITM(std::int16_t n_points, float spacing_m, const float* heights_m, double tx_height_m,
            double rx_height_m, std::int16_t polarization, std::int16_t climate,
            double permittivity, double conductivity_s_m, double frequency_mhz,
            double refractivity_n, const double* confidence_deviates, std::int32_t n_conf,
            const double* reliability_deviates, std::int32_t n_rel, double* loss_db);

}  // namespace itm
