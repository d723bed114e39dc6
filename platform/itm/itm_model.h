// The steps of the Irregular Terrain Model shared by its files, in the order of Hufford's algorithm
// description: the general parameters and the path's preparation (itm.cpp), the profile's system
// elevation (itm_elevation.cpp), its least-squares lines (itm_line_fit.cpp), horizons
// (itm_horizons.cpp) and terrain irregularity (itm_terrain_irregularity.cpp); the reference
// attenuation (itm_reference_attenuation.cpp) from its three ranges (itm_line_of_sight.cpp,
// itm_diffraction.cpp, itm_scatter.cpp); and the variability statistics (itm_variability.cpp).
// The profile loops that have an AVX2 form keep it in a file beside their own, named for the
// same step (itm_avx2.h), and so do those with an AVX-512 form (itm_avx512.h).
#pragma once

#include "platform/itm/itm.h"

#include <algorithm>
#include <complex>

namespace itm::model {

constexpr double kThird = 1.0 / 3.0;

// Positive difference (Fortran DIM): x - y when x > y, else 0.
inline double Dim(double x, double y) { return x > y ? x - y : 0.0; }

// Which form of the profile loops a call runs: the plain loops, or the AVX2 kernels, or the
// AVX-512 kernels (with the AVX2 ones for the loops that have no AVX-512 form), all giving the
// same bits. Chosen once per model call (itm_loops.h).
enum class Loops { Plain, Avx2, Avx512 };

// The heights of a profile: z_m[0] at the transmitter, z_m[intervals] at the receiver, spacing_m apart.
struct Profile {
    const float* z_m;
    int intervals;
    double spacing_m;
    Loops loops;
};

// Everything the reference attenuation needs for one path; set up once per call. Terminal 0 is
// the transmitter, 1 the receiver. The model's own symbols are kept, with their units, for the
// coefficients of its lines.
struct Path {
    // General parameters
    double wave_number_per_m = 0;     // f_MHz / 47.7
    double refractivity_n = 0;        // surface refractivity at the system elevation, N-units
    double curvature_per_m = 0;       // effective earth curvature
    std::complex<double> ground_impedance;  // surface transfer impedance of the ground
    double log_frequency_mhz = 0;     // ln f_MHz, where the scatter line may start
    // Path geometry
    double antenna_height_m[2] = {0, 0};    // structural heights above the ground
    double effective_height_m[2] = {0, 0};
    double horizon_distance_m[2] = {0, 0};
    double horizon_angle_rad[2] = {0, 0};   // elevation angles of the horizons
    double delta_h_m = 0;             // terrain irregularity Delta h
    double distance_m = 0;
    bool point_to_point = false;
    int warning = kNoWarning;
    // Derived once per path
    double smooth_horizon_m[2] = {0, 0};    // smooth-earth horizon distances of the effective heights
    double smooth_horizons_m = 0;     // their sum
    double horizons_m = 0;            // the sum of the horizon distances
    double angle_rad = 0;             // the total angle of the horizons
    double min_distance_m = 0;
    double xae_m = 0;                 // the diffraction line's distance scale
    double aed_db = 0, emd_db_per_m = 0;  // diffraction line: A = aed + emd d
    double ael_db = 0, ak1_db_per_m = 0, ak2_db = 0;  // line-of-sight fit: A = ael + ak1 d + ak2 ln d
    double aes_db = 0, ems_db_per_m = 0, dx_m = 0;    // scatter line and where it takes over
    // Diffraction constants
    double wd1 = 0, xd1_m = 0, afo_db = 0, qk = 0, aht_db = 0, xht = 0;
    // Line-of-sight weight of the two-ray term
    double wls = 0;
    // Scatter constants
    double ad_m = 0, rr = 0, etq = 0, h0s_db = 0;
    double aref_db = 0;
    PropMode mode = PropMode::LineOfSight;
};

inline void Warn(Path& p, int code) { p.warning = std::max(p.warning, code); }

// ---- General parameters and the path (itm.cpp) ----
void PrepareGeneral(Path& p, const Environment& env, double system_elevation_m);

// ---- Profile ----
// The system elevation, the mean terrain height with a tenth of the profile left off each end;
// false when any height of the whole profile is infinite or NaN.
bool SystemElevation(const Profile& pf, double& elevation_m);
// Least-squares straight line through the profile between distances x1_m and x2_m; gives its
// heights at the two ends of the whole profile.
void FitLine(const Profile& pf, double x1_m, double x2_m, double& z0_m, double& zn_m);
// Horizon distances and elevation angles of both terminals (needs the antenna heights, the
// path distance and the earth's curvature set).
void FindHorizons(const Profile& pf, Path& p);
// Terrain irregularity Delta h between x1_m and x2_m.
double TerrainIrregularity(const Profile& pf, double x1_m, double x2_m);

// A post's elevation angle from a terminal of height terminal_m (m), s_m away over an earth of
// half curvature qc (1/m): the slope of the straight line to it less half the curvature times
// the distance. Inline in every form of the search, each built without fused multiply-add, so
// that each gives these bits.
inline double RayAngle(float z_m, double s_m, double qc, double terminal_m)
{
    return (z_m - qc * s_m * s_m - terminal_m) / s_m;
}

// One terminal's horizon search over posts begin..end-1 (itm_horizons.cpp), the form the vector
// kernel falls back on.
template <bool kFromTransmitter>
int SearchRay(const float* z_m, int begin, int end, double spacing_m, double distance_m, double half_curvature_per_m,
              double terminal_m, double& slope_rad, double& horizon_m);
extern template int SearchRay<true>(const float*, int, int, double, double, double, double, double&, double&);
extern template int SearchRay<false>(const float*, int, int, double, double, double, double, double&, double&);

// ---- Reference attenuation ----
void PrepareDiffraction(Path& p);
double Diffraction(const Path& p, double d_m);
void PrepareScatter(Path& p);
double Scatter(Path& p, double d_m);
void PrepareLineOfSight(Path& p);
double LineOfSight(const Path& p, double d_m);
void ReferenceAttenuation(Path& p);

// ---- Variability ----
// The statistics of one path that do not depend on the deviates.
struct Spread {
    int kdv = 0;             // variability mode without the 10 / 20 flags
    double vmd_db = 0;       // median adjustment for the climate
    double sgtm_db = 0, sgtp_db = 0, sgtd_db = 0, tgtd_db = 0;  // time variability
    double sgl_db = 0;       // location variability
    double vs0_db2 = 0;      // situation variability
    double zd = 0;           // the deviate beyond which sigma_TD takes over
};
Spread PrepareSpread(Path& p, int climate, int variability_mode);
// The attenuation not exceeded with the given time, location and confidence deviates, dB.
double Variability(const Path& p, const Spread& v, double zt, double zl, double zc, int& warning);

}  // namespace itm::model
