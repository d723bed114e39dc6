#pragma once
// Terrain diffraction loss along a profile of equally spaced points (0.1 km),
// for the field program. The loss comes from the path's dominant obstacle:
// its clearance ratio q = clearance / first Fresnel zone radius sets a
// knife-edge term K(q) and a rounded-obstacle term R(q), blended by a
// roughness weight taken from the terrain about the obstacle; secondary
// obstacles shift the blend, a further loss applies beyond the transmitter's
// radio horizon, and long paths are blended with an empirical tropospheric
// field. A clutter term depends on q, the frequency and the roughness.
//
// Geometry: profile point m stands m x 0.1 km from the transmitter (the
// transmitter one spacing before point 1); the path to point i is i x 0.1 km.
// Earth curvature by the effective radius factor k = 1.333. Single precision
// throughout, as the method was tuned.
//
// The knife-edge term follows ITU-R P.526's single knife edge J(v) with
// v = -sqrt(2) q to within 0.4 dB for q in -3..0.5; the Fresnel radius uses
// 548 in place of P.526's 550 (0.36 % smaller).

#include <ostream>
#include <vector>

namespace ptpfield {

inline constexpr float kSpacing_km = 0.1f;
inline constexpr float kEarthFactor = 1.333f;

// Loss terms in dB (a loss is negative).
float KnifeEdge(float q);
float RoundedObstacle(float q);
// The blend shift of the secondary obstacles.
float Sigma(float s);
// Distance (km) within which a negative clearance is bounded by the roughness H (m).
float DistanceLimit_km(float roughness_m);
// The frequency term of the tropospheric field, dB.
float TropoG(float f_mhz);
// Earth bulge (m) at x_km on a path of d_km.
float EarthBulge_m(float x_km, float d_km);
// First Fresnel zone radius (m) at x_km along a path of d_km.
float FresnelRadius_m(float x_km, float d_km, float f_mhz);
// The step-16 addition of the tropospheric blend for t = T - E0 - Ld (dB).
float TropoBlend(float t_db);

// Least-squares line through (m, z(m)) for m1..m2, shifted by the offset that
// splits the residuals about in half; statistics of the residuals about it.
struct LineFit {
    float sum = 0, sumSquares = 0;   // S1, S2 (m, m^2)
    float spread_m = 0;              // 2.564 x standard deviation
    float maxResidual_m = 0;         // largest positive residual (0 when none)
    float sumSquaresNegative = 0;    // S2 of the negative residuals
};
// z is indexed from 1 (z[0] unused).
LineFit OffsetLineFit(const std::vector<float>& z, int m1, int m2);

struct DiffractResult {
    float loss_db = 0;     // L_d
    float clutter_db = 0;  // L_c, never above 0
    float tropo_db = 0;    // T, the tropospheric field of step 16
};

// The loss at profile point i (3 <= i < z.size()); heights in m (h_t above
// mean sea level, h_r above the ground at i); w the clutter weight. When out
// is given the "TropoFd=" line is written to it.
DiffractResult diffract(const std::vector<float>& z, int i, float f_mhz, float ht_m, float hr_m, float w,
                        std::ostream* out = nullptr);

}  // namespace ptpfield
