// Forward-scatter attenuation (Hufford's ascat), from the frequency-gain function H_0 of the
// scatter volume's height and the attenuation function F(theta d).
#include "platform/itm/itm_model.h"

#include <cmath>

namespace itm::model {
namespace {

// Frequency-gain function H_0 for the normalized height r and scatter efficiency et, dB.
double FrequencyGain(double r, double et)
{
    static constexpr double a[5] = {25.0, 80.0, 177.0, 395.0, 705.0};
    static constexpr double b[5] = {24.0, 45.0, 68.0, 80.0, 105.0};
    int it = static_cast<int>(et);
    double q;
    if (it <= 0) {
        it = 1;
        q = 0.0;
    } else if (it >= 5) {
        it = 5;
        q = 0.0;
    } else {
        q = et - it;
    }
    const double x = std::pow(1.0 / r, 2.0);
    double h = 4.343 * std::log((a[it - 1] * x + b[it - 1]) * x + 1.0);
    if (q != 0.0) h = (1.0 - q) * h + q * 4.343 * std::log((a[it] * x + b[it]) * x + 1.0);
    return h;
}

// The attenuation function F(theta d) of scatter, dB, for the product td_m of angle and distance.
double ScatterF(double td_m)
{
    static constexpr double a[3] = {133.4, 104.6, 71.8};
    static constexpr double b[3] = {0.332e-3, 0.212e-3, 0.157e-3};
    static constexpr double c[3] = {-4.343, -1.086, 2.171};
    const int i = td_m <= 10e3 ? 0 : (td_m <= 70e3 ? 1 : 2);
    return a[i] + b[i] * td_m + c[i] * std::log(td_m);
}

}  // namespace

void PrepareScatter(Path& p)
{
    p.ad_m = p.horizon_distance_m[0] - p.horizon_distance_m[1];
    p.rr = p.effective_height_m[1] / p.effective_height_m[0];
    if (p.ad_m < 0.0) {
        p.ad_m = -p.ad_m;
        p.rr = 1.0 / p.rr;
    }
    p.etq = (5.67e-6 * p.refractivity_n - 2.32e-3) * p.refractivity_n + 0.031;
    p.h0s_db = -15.0;
}

// 1001 when the geometry gives no usable scatter volume. Keeps H_0 of the last distance, which
// the next call may take again.
double Scatter(Path& p, double d_m)
{
    const double wn = p.wave_number_per_m;
    double h0_db;
    if (p.h0s_db > 15.0) {
        h0_db = p.h0s_db;
    } else {
        const double th = p.horizon_angle_rad[0] + p.horizon_angle_rad[1] + d_m * p.curvature_per_m;
        double r2 = 2.0 * wn * th;
        const double r1 = r2 * p.effective_height_m[0];
        r2 *= p.effective_height_m[1];
        if (r1 < 0.2 && r2 < 0.2) return 1001.0;
        double ss = (d_m - p.ad_m) / (d_m + p.ad_m);
        double q = p.rr / ss;
        ss = std::max(0.1, ss);
        q = std::min(std::max(0.1, q), 10.0);
        const double z0_m = (d_m - p.ad_m) * (d_m + p.ad_m) * th * 0.25 / d_m;
        const double z2 = std::min(1.7, z0_m / 8.0e3) * std::min(1.7, z0_m / 8.0e3);
        const double et = (p.etq * std::exp(-(z2 * z2 * z2)) + 1.0) * z0_m / 1.7556e3;
        const double ett = std::max(et, 1.0);
        h0_db = (FrequencyGain(r1, ett) + FrequencyGain(r2, ett)) * 0.5;
        h0_db += std::min(h0_db, (1.38 - std::log(ett)) * std::log(ss) * std::log(q) * 0.49);
        h0_db = Dim(h0_db, 0.0);
        if (et < 1.0) {
            h0_db = et * h0_db + (1.0 - et) * 4.343 *
                    std::log(std::pow((1.0 + 1.4142 / r1) * (1.0 + 1.4142 / r2), 2.0) * (r1 + r2) / (r1 + r2 + 2.8284));
        }
        if (h0_db > 15.0 && p.h0s_db >= 0.0) h0_db = p.h0s_db;
    }
    p.h0s_db = h0_db;
    const double th = p.angle_rad + d_m * p.curvature_per_m;
    return ScatterF(th * d_m) + 4.343 * std::log(47.7 * wn * ((th * th) * (th * th))) -
           0.1 * (p.refractivity_n - 301.0) * std::exp(-th * d_m / 40e3) + h0_db;
}

}  // namespace itm::model
