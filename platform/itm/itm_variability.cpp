// The variability statistics (Hufford's avar): the climate's median shift and the spreads of
// time, location and situation variability for the path, and the attenuation they give for the
// wanted deviates.
#include "platform/itm/itm_model.h"

#include <cmath>
#include <cstring>

namespace itm::model {
namespace {

// Climate constants of the variability curves, one column per climate 1 to 7. The last six rows
// are the frequency factors of the two time spreads: sigma_T- (bfm, used for fractions of time
// above 50 %) depends on frequency in the continental temperate climate only, sigma_T+ (bfp) in
// the continental subtropical, desert and continental temperate climates.
struct ClimateCurves {
    double bv1[7], bv2[7], xv1[7], xv2[7], xv3[7];
    double bsm1[7], bsm2[7], xsm1[7], xsm2[7], xsm3[7];
    double bsp1[7], bsp2[7], xsp1[7], xsp2[7], xsp3[7];
    double bsd1[7], bzd1[7];
    double bfm1[7], bfm2[7], bfm3[7], bfp1[7], bfp2[7], bfp3[7];
};

constexpr ClimateCurves kCurves = {
    {-9.67, -0.62, 1.26, -9.21, -0.62, -0.39, 3.15},
    {12.7, 9.19, 15.5, 9.05, 9.19, 2.86, 857.9},
    {144.9e3, 228.9e3, 262.6e3, 84.1e3, 228.9e3, 141.7e3, 2222.e3},
    {190.3e3, 205.2e3, 185.2e3, 101.1e3, 205.2e3, 315.9e3, 164.8e3},
    {133.8e3, 143.6e3, 99.8e3, 98.6e3, 143.6e3, 167.4e3, 116.3e3},
    {2.13, 2.66, 6.11, 1.98, 2.68, 6.86, 8.51},
    {159.5, 7.67, 6.65, 13.11, 7.16, 10.38, 169.8},
    {762.2e3, 100.4e3, 138.2e3, 139.1e3, 93.7e3, 187.8e3, 609.8e3},
    {123.6e3, 172.5e3, 242.2e3, 132.7e3, 186.8e3, 169.6e3, 119.9e3},
    {94.5e3, 136.4e3, 178.6e3, 193.5e3, 133.5e3, 108.9e3, 106.6e3},
    {2.11, 6.87, 10.08, 3.68, 4.75, 8.58, 8.43},
    {102.3, 15.53, 9.60, 159.3, 8.12, 13.97, 8.19},
    {636.9e3, 138.7e3, 165.3e3, 464.4e3, 93.2e3, 216.0e3, 136.2e3},
    {134.8e3, 143.7e3, 225.7e3, 93.1e3, 135.9e3, 152.0e3, 188.5e3},
    {95.6e3, 98.6e3, 129.7e3, 94.2e3, 113.4e3, 122.7e3, 122.9e3},
    {1.224, 0.801, 1.380, 1.000, 1.224, 1.518, 1.518},
    {1.282, 2.161, 1.282, 20., 1.282, 1.282, 1.282},
    {1., 1., 1., 1., 0.92, 1., 1.},
    {0., 0., 0., 0., 0.25, 0., 0.},
    {0., 0., 0., 0., 1.77, 0., 0.},
    {1., 0.93, 1., 0.93, 0.93, 1., 1.},
    {0., 0.31, 0., 0.19, 0.31, 0., 0.},
    {0., 2.00, 0., 1.79, 2.00, 0., 0.},
};

// The shape of the climate curves: (c1 + c2 / (1 + ((de - x2) / x3)^2)) (de/x1)^2 / (1 + (de/x1)^2).
double Curve(double c1, double c2, double x1, double x2, double x3, double de)
{
    const double r = (de - x2) / x3;
    const double s = de / x1;
    return (c1 + c2 / (1.0 + r * r)) * s * s / (1.0 + s * s);
}

constexpr double kRt = 7.8, kRl = 24.0;

}  // namespace

Spread PrepareSpread(Path& p, int climate, int variability_mode)
{
    Spread v;
    if (climate <= 0 || climate > 7) {
        climate = static_cast<int>(Climate::ContinentalTemperate);
        Warn(p, kDefaultSubstituted);
    }
    const int k = climate - 1;
    int kdv = variability_mode;
    const bool no_situation = kdv >= 20;
    if (no_situation) kdv -= 20;
    const bool no_location = kdv >= 10;
    if (no_location) kdv -= 10;
    if (kdv < 0 || kdv > 3) {
        kdv = 0;
        Warn(p, kDefaultSubstituted);
    }
    v.kdv = kdv;
    // The frequency factors of the spreads and the scatter distance term depend on the
    // frequency and climate alone: each thread keeps those of its last pair.
    struct FrequencyTerms {
        double wn = NAN;
        int k = -1;
        double gm = 0, gp = 0, dlx = 0;
    };
    thread_local FrequencyTerms last;
    if (std::memcmp(&p.wave_number_per_m, &last.wn, sizeof p.wave_number_per_m) != 0 || k != last.k) {
        const double q = std::log(0.133 * p.wave_number_per_m);
        last.gm = kCurves.bfm1[k] + kCurves.bfm2[k] / (std::pow(kCurves.bfm3[k] * q, 2.0) + 1.0);
        last.gp = kCurves.bfp1[k] + kCurves.bfp2[k] / (std::pow(kCurves.bfp3[k] * q, 2.0) + 1.0);
        last.dlx = std::cbrt(575.7e12 / p.wave_number_per_m);
        last.wn = p.wave_number_per_m;
        last.k = k;
    }
    const double gm = last.gm, gp = last.gp;
    const double* he_m = p.effective_height_m;
    const double dexa_m = std::sqrt(18e6 * he_m[0]) + std::sqrt(18e6 * he_m[1]) + last.dlx;
    const double de = p.distance_m < dexa_m ? 130e3 * p.distance_m / dexa_m : 130e3 + p.distance_m - dexa_m;
    v.vmd_db = Curve(kCurves.bv1[k], kCurves.bv2[k], kCurves.xv1[k], kCurves.xv2[k], kCurves.xv3[k], de);
    v.sgtm_db = Curve(kCurves.bsm1[k], kCurves.bsm2[k], kCurves.xsm1[k], kCurves.xsm2[k], kCurves.xsm3[k], de) * gm;
    v.sgtp_db = Curve(kCurves.bsp1[k], kCurves.bsp2[k], kCurves.xsp1[k], kCurves.xsp2[k], kCurves.xsp3[k], de) * gp;
    v.sgtd_db = v.sgtp_db * kCurves.bsd1[k];
    v.zd = kCurves.bzd1[k];
    v.tgtd_db = (v.sgtp_db - v.sgtd_db) * v.zd;
    if (no_location) {
        v.sgl_db = 0.0;
    } else {
        const double ql = (1.0 - 0.8 * std::exp(-p.distance_m / 50e3)) * p.delta_h_m * p.wave_number_per_m;
        v.sgl_db = 10.0 * ql / (ql + 13.0);
    }
    v.vs0_db2 = no_situation ? 0.0 : std::pow(5.0 + 3.0 * std::exp(-de / 100e3), 2.0);
    return v;
}

// The attenuation not exceeded with the given time, location and confidence deviates, dB.
double Variability(const Path& p, const Spread& v, double zt, double zl, double zc, int& warning)
{
    switch (v.kdv) {
    case 0: zt = zc; zl = zc; break;   // single message: one combined deviate
    case 1: zl = zc; break;            // individual
    case 2: zl = zt; break;            // mobile
    default: break;                    // broadcast
    }
    if (std::abs(zt) > 3.1 || std::abs(zl) > 3.1 || std::abs(zc) > 3.1) warning = std::max(warning, int(kNearLimits));
    double sgt;
    if (zt < 0.0) sgt = v.sgtm_db;
    else if (zt <= v.zd) sgt = v.sgtp_db;
    else sgt = v.sgtd_db + v.tgtd_db / zt;
    const double vs =
        v.vs0_db2 + std::pow(sgt * zt, 2.0) / (kRt + zc * zc) + std::pow(v.sgl_db * zl, 2.0) / (kRl + zc * zc);
    double yr, sgc;
    switch (v.kdv) {
    case 0: yr = 0.0; sgc = std::sqrt(sgt * sgt + v.sgl_db * v.sgl_db + vs); break;
    case 1: yr = sgt * zt; sgc = std::sqrt(v.sgl_db * v.sgl_db + vs); break;
    case 2: yr = std::sqrt(sgt * sgt + v.sgl_db * v.sgl_db) * zt; sgc = std::sqrt(vs); break;
    default: yr = sgt * zt + v.sgl_db * zl; sgc = std::sqrt(vs); break;
    }
    double a = p.aref_db - v.vmd_db - yr - sgc * zc;
    // Large gains are compressed so that the loss never falls far below free space.
    if (a < 0.0) a = a * (29.0 - a) / (29.0 - 10.0 * a);
    return a;
}

}  // namespace itm::model
