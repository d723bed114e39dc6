// Groundwave field over a smooth spherical earth of uniform ground, for a
// vertical antenna whose unattenuated field is 100 mV/m at 1 km (the scale of
// the graphs of 47 CFR 73.184): flat-earth surface wave up to the switch
// distance 80 k^(2/3) / f^(1/3) km, residue series beyond it; and the
// searches for the distance to a field and for the conductivity that gives a
// field at a distance.
//
// Units: sigma in mS/m, epsilon relative, frequency in MHz, distance in km,
// field in mV/m. Functions throw on failure (ComponentError or a standard
// exception); class AM turns that into a logged failure.
#pragma once

#include "components/am/groundwave/modResidues.h"

namespace qvxAMGWave::modGWave {

// Effective earth-radius factor and earth radius of the FCC computation.
inline constexpr double kEarthFactor = 1.3333333;
inline constexpr double kEarthRadius_km = 6370.0;

struct SeriesParams {
    double p = 0;  // numerical distance
    double b = 0;  // phase angle of the numerical distance, radians
    double q = 0;  // curvature parameter (does not depend on distance)
    double x = 0;  // normalised distance of the residue series
};

SeriesParams gwconst(double sigma_mS, double epsilon, double freq_MHz, double k, double dist_km);

// 80 k^0.6667 / f^0.3333 km: 96.914 km at 1 MHz.
double SwitchDistance_km(double freq_MHz);

struct FieldResult {
    double attenuation = 0;  // magnitude, 1 = none
    double field_mVm = 0;    // 100 x attenuation / distance
};
FieldResult gwfield(modResidues::ResidueSeries& series, double sigma_mS, double epsilon, double freq_MHz,
                    double dist_km);

// The distance (km) at which gwfield gives the field: 5000 for a field of 0
// or less. The bisection ends when the field is within 1e-5 mV/m (field /
// 1e5 below 1 mV/m) and returns the distance of that field; throws
// ComponentError when it has not settled after kMaxSearchSteps fields.
inline constexpr int kMaxSearchSteps = 2000;
double distToField(modResidues::ResidueSeries& series, double sigma_mS, double epsilon, double freq_MHz,
                   double field_mVm);

// The conductivity (mS/m) at which gwfield gives the field at the distance,
// searched from 64 mS/m; a result above 5000 or below 0.001 means the search
// left the range (no conductivity gives that field).
double SigmaAtDist(modResidues::ResidueSeries& series, double dist_km, double epsilon, double freq_MHz,
                   double field_mVm);

}  // namespace qvxAMGWave::modGWave
