// Diffraction attenuation (Hufford's adiff): a blend of double knife-edge and smooth-earth
// diffraction, weighted by the terrain's roughness, plus the clutter term.
#include "platform/itm/itm_model.h"

#include <cmath>

namespace itm::model {
namespace {

// Knife-edge attenuation for v^2 (Fresnel-Kirchhoff parameter squared), dB.
double KnifeEdge(double v2)
{
    if (v2 < 5.76) return 6.02 + 9.11 * std::sqrt(v2) - 1.27 * v2;
    return 12.953 + 4.343 * std::log(v2);
}

// Height-gain function of smooth-earth diffraction for the normalized distance x and the
// ground parameter pk, dB.
double HeightGain(double x, double pk)
{
    double a;
    if (x < 200.0) {
        const double w = -std::log(pk);
        if (pk < 1e-5 || x * w * w * w > 5495.0) {
            a = -117.0;
            if (x > 1.0) a += 17.372 * std::log(x);
        } else {
            a = 2.5e-5 * x * x / pk - 8.686 * w - 15.0;
        }
    } else {
        // Both terms take the logarithm of x: one call gives it to both.
        const double log_x = std::log(x);
        a = 0.05751 * x - 4.343 * log_x;
        if (x < 2000.0) {
            const double w = 0.0134 * x * std::exp(-0.005 * x);
            a = (1.0 - w) * a + w * (17.372 * log_x - 117.0);
        }
    }
    return a;
}

}  // namespace

// The terms of the path that do not depend on the distance.
void PrepareDiffraction(Path& p)
{
    const double* hg_m = p.antenna_height_m;
    const double* he_m = p.effective_height_m;
    double q = hg_m[0] * hg_m[1];
    const double qk = he_m[0] * he_m[1] - q;
    if (p.point_to_point) q += 10.0;
    p.wd1 = std::sqrt(1.0 + qk / q);
    p.xd1_m = p.horizons_m + p.angle_rad / p.curvature_per_m;
    q = (1.0 - 0.8 * std::exp(-p.smooth_horizons_m / 50e3)) * p.delta_h_m;
    q *= 0.78 * std::exp(-std::sqrt(std::sqrt(q / 16.0)));
    p.afo_db = std::min(15.0, 2.171 * std::log(1.0 + 4.77e-4 * hg_m[0] * hg_m[1] * p.wave_number_per_m * q));
    p.aht_db = 20.0;
    p.xht = 0.0;
    for (int j = 0; j < 2; ++j) {
        const double dl_m = p.horizon_distance_m[j];
        const double a_m = 0.5 * dl_m * dl_m / he_m[j];
        const double wa = std::cbrt(a_m * p.wave_number_per_m);
        const double pk = p.qk / wa;
        const double x = (1.607 - pk) * 151.0 * wa * dl_m / a_m;
        p.xht += x;
        p.aht_db += HeightGain(x, pk);
    }
}

double Diffraction(const Path& p, double d_m)
{
    const double wn = p.wave_number_per_m;
    const double* dl_m = p.horizon_distance_m;
    const double th = p.angle_rad + d_m * p.curvature_per_m;
    const double ds_m = d_m - p.horizons_m;
    double q = 0.0795775 * wn * ds_m * th * th;
    const double knife_db = KnifeEdge(q * dl_m[0] / (ds_m + dl_m[0])) + KnifeEdge(q * dl_m[1] / (ds_m + dl_m[1]));
    const double a_m = ds_m / th;
    const double wa = std::pow(a_m * wn, kThird);
    const double pk = p.qk / wa;
    q = (1.607 - pk) * 151.0 * wa * th + p.xht;
    const double smooth_db = 0.05751 * q - 4.343 * std::log(q) - p.aht_db;
    q = (p.wd1 + p.xd1_m / d_m) * std::min((1.0 - 0.8 * std::exp(-d_m / 50e3)) * p.delta_h_m * wn, 6283.2);
    const double wd = 25.1 / (25.1 + std::sqrt(q));
    return smooth_db * wd + (1.0 - wd) * knife_db + p.afo_db;
}

}  // namespace itm::model
