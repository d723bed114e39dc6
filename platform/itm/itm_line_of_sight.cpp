// Line-of-sight attenuation (Hufford's alos): the two-ray sum with a rough-ground reflection
// coefficient, blended with the diffraction line extended into the line-of-sight range.
#include "platform/itm/itm_model.h"

#include <cmath>
#include <complex>

namespace itm::model {

void PrepareLineOfSight(Path& p)
{
    // Over flat ground (delta_h_m 0) the weight is 1 and LineOfSight gives the two-ray term alone;
    // roughness moves it toward the diffraction line. The 10 km floor keeps the divisor from
    // reaching zero.
    p.wls = 0.021 / (0.021 + p.wave_number_per_m * p.delta_h_m / std::max(10e3, p.smooth_horizons_m));
}

double LineOfSight(const Path& p, double d_m)
{
    const double wn = p.wave_number_per_m;
    const double* he_m = p.effective_height_m;
    double q = (1.0 - 0.8 * std::exp(-d_m / 50e3)) * p.delta_h_m;
    const double s_m = 0.78 * q * std::exp(-std::sqrt(std::sqrt(q / 16.0)));
    q = he_m[0] + he_m[1];
    const double sps = q / std::sqrt(d_m * d_m + q * q);
    std::complex<double> r =
        (sps - p.ground_impedance) / (sps + p.ground_impedance) * std::exp(-std::min(10.0, wn * s_m * sps));
    q = std::norm(r);
    // Sets the squared size of r to sps, up or down: with q = 0.16 and sps = 0.04, r is halved.
    if (q < 0.25 || q < sps) r *= std::sqrt(sps / q);
    const double diffraction_line_db = p.emd_db_per_m * d_m + p.aed_db;
    q = wn * he_m[0] * he_m[1] * 2.0 / d_m;
    // Bends larger phases to stay below 3.14 without a jump: 2.4649 is 1.57 squared, so 1.57 maps
    // to itself and 3.14 to 2.355.
    if (q > 1.57) q = 3.14 - 2.4649 / q;
    const double two_ray_db = -4.343 * std::log(std::norm(std::complex<double>(std::cos(q), -std::sin(q)) + r));
    return (two_ray_db - diffraction_line_db) * p.wls + diffraction_line_db;
}

}  // namespace itm::model
