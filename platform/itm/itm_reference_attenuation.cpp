// The reference attenuation A_ref (Hufford's lrprop): the range checks, the diffraction line
// through two points beyond the horizons, the line-of-sight fit A = ael + ak1 d + ak2 ln d, the
// scatter line, then A_ref at the path distance from whichever range holds it.
#include "platform/itm/itm_model.h"

#include <cmath>

namespace itm::model {

void ReferenceAttenuation(Path& p)
{
    const double wn = p.wave_number_per_m, gme = p.curvature_per_m;
    const double* hg_m = p.antenna_height_m;
    const double* he_m = p.effective_height_m;
    for (int j = 0; j < 2; ++j) p.smooth_horizon_m[j] = std::sqrt(2.0 * he_m[j] / gme);
    p.smooth_horizons_m = p.smooth_horizon_m[0] + p.smooth_horizon_m[1];
    p.horizons_m = p.horizon_distance_m[0] + p.horizon_distance_m[1];
    p.angle_rad = std::max(p.horizon_angle_rad[0] + p.horizon_angle_rad[1], -p.horizons_m * gme);

    if (wn < 0.838 || wn > 210.0) Warn(p, kNearLimits);
    for (int j = 0; j < 2; ++j)
        if (hg_m[j] < 1.0 || hg_m[j] > 1000.0) Warn(p, kNearLimits);
    for (int j = 0; j < 2; ++j)
        if (std::abs(p.horizon_angle_rad[j]) > 200e-3 || p.horizon_distance_m[j] < 0.1 * p.smooth_horizon_m[j] ||
            p.horizon_distance_m[j] > 3.0 * p.smooth_horizon_m[j])
            Warn(p, kOutOfRange);
    // The refractivity graded here is the one at the system elevation, which a high path takes
    // below the surface value the model was given; the range is the same.
    if (!kRefractivity_N.Holds(p.refractivity_n) || gme < 75e-9 || gme > 250e-9 ||
        p.ground_impedance.real() <= std::abs(p.ground_impedance.imag()) || wn < 0.419 || wn > 420.0)
        Warn(p, kImpossible);
    for (int j = 0; j < 2; ++j)
        if (!kTerminalHeight_m.Holds(hg_m[j])) Warn(p, kImpossible);

    p.min_distance_m = std::abs(he_m[0] - he_m[1]) / 200e-3;
    PrepareDiffraction(p);
    p.xae_m = 1.0 / std::cbrt(wn * gme * gme);
    const double d3_m = std::max(p.smooth_horizons_m, 1.3787 * p.xae_m + p.horizons_m);
    const double d4_m = d3_m + 2.7574 * p.xae_m;
    const double a3_db = Diffraction(p, d3_m);
    const double a4_db = Diffraction(p, d4_m);
    p.emd_db_per_m = (a4_db - a3_db) / (d4_m - d3_m);
    p.aed_db = a3_db - p.emd_db_per_m * d3_m;

    const double d_m = p.distance_m;
    if (d_m > 0.0) {
        if (d_m > 1000e3) Warn(p, kNearLimits);
        if (d_m < p.min_distance_m) Warn(p, kOutOfRange);
        if (d_m < 1e3 || d_m > 2000e3) Warn(p, kImpossible);
    }

    double aref_db = 0.0;
    if (d_m < p.smooth_horizons_m) {
        PrepareLineOfSight(p);
        const double d2_m = p.smooth_horizons_m;
        const double a2_db = p.aed_db + d2_m * p.emd_db_per_m;
        double d0_m = 1.908 * wn * he_m[0] * he_m[1];
        double d1_m;
        if (p.aed_db >= 0.0) {
            d0_m = std::min(d0_m, 0.5 * p.horizons_m);
            d1_m = d0_m + 0.25 * (p.horizons_m - d0_m);
        } else {
            d1_m = std::max(-p.aed_db / p.emd_db_per_m, 0.25 * p.horizons_m);
        }
        const double a1_db = LineOfSight(p, d1_m);
        bool fitted = false;
        if (d0_m < d1_m) {
            const double a0_db = LineOfSight(p, d0_m);
            const double q = std::log(d2_m / d0_m);
            p.ak2_db = std::max(0.0, ((d2_m - d0_m) * (a1_db - a0_db) - (d1_m - d0_m) * (a2_db - a0_db)) /
                                         ((d2_m - d0_m) * std::log(d1_m / d0_m) - (d1_m - d0_m) * q));
            fitted = p.aed_db >= 0.0 || p.ak2_db > 0.0;
            if (fitted) {
                p.ak1_db_per_m = (a2_db - a0_db - p.ak2_db * q) / (d2_m - d0_m);
                if (p.ak1_db_per_m < 0.0) {
                    p.ak1_db_per_m = 0.0;
                    p.ak2_db = Dim(a2_db, a0_db) / q;
                    if (p.ak2_db == 0.0) p.ak1_db_per_m = p.emd_db_per_m;
                }
            }
        }
        if (!fitted) {
            p.ak1_db_per_m = Dim(a2_db, a1_db) / (d2_m - d1_m);
            p.ak2_db = 0.0;
            if (p.ak1_db_per_m == 0.0) p.ak1_db_per_m = p.emd_db_per_m;
        }
        p.ael_db = a2_db - p.ak1_db_per_m * d2_m - p.ak2_db * std::log(d2_m);
        if (d_m > 0.0) aref_db = p.ael_db + p.ak1_db_per_m * d_m + p.ak2_db * std::log(d_m);
    }
    if (d_m <= 0.0 || d_m >= p.smooth_horizons_m) {
        PrepareScatter(p);
        const double d5_m = p.horizons_m + 200e3;
        const double d6_m = d5_m + 200e3;
        const double a6_db = Scatter(p, d6_m);
        const double a5_db = Scatter(p, d5_m);
        if (a5_db < 1000.0) {
            p.ems_db_per_m = (a6_db - a5_db) / 200e3;
            p.dx_m = std::max(p.smooth_horizons_m,
                              std::max(p.horizons_m + 0.3 * p.xae_m * p.log_frequency_mhz,
                                       (a5_db - p.aed_db - p.ems_db_per_m * d5_m) / (p.emd_db_per_m - p.ems_db_per_m)));
            p.aes_db = (p.emd_db_per_m - p.ems_db_per_m) * p.dx_m + p.aed_db;
        } else {
            p.ems_db_per_m = p.emd_db_per_m;
            p.aes_db = p.aed_db;
            p.dx_m = 10e6;
        }
        if (d_m > p.dx_m) {
            aref_db = p.aes_db + p.ems_db_per_m * d_m;
        } else {
            aref_db = p.aed_db + p.emd_db_per_m * d_m;
        }
    }
    // The larger of the attenuation and 0, written so that an attenuation the formulas cannot
    // give is taken as 0 too (free space). Terrain rising steeply within metres of a terminal on
    // a path of a few hundred metres, a path the warning code already marks impossible, puts a
    // negative argument into the logarithm of the smooth-earth diffraction term.
    p.aref_db = aref_db > 0.0 ? aref_db : 0.0;
    // The range whose formula gave the attenuation: the line-of-sight fit short of the smooth-earth
    // horizon distances together, the diffraction line from there to dx, scatter beyond.
    if (d_m < p.smooth_horizons_m) p.mode = PropMode::LineOfSight;
    else if (d_m > p.dx_m) p.mode = PropMode::Troposcatter;
    else p.mode = PropMode::Diffraction;
}

}  // namespace itm::model
