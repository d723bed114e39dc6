// Horizon distances and elevation angles of both terminals over the profile (Hufford's hzns),
// seen over the curved earth of the path.
#include "platform/itm/itm_avx2.h"
#include "platform/itm/itm_model.h"

#include <algorithm>

namespace itm::model {

// One terminal's horizon: the posts begin..end-1 are taken from the terminal outwards (the
// transmitter's at distances i spacing, from begin up; the receiver's at distance - i spacing,
// from end - 1 down), and each whose elevation angle over the curved earth (RayAngle) is above
// the terminal's ray so far (slope slope_rad) becomes its horizon: the ray takes its angle and
// horizon_m its distance. The ray ends at the largest angle, the horizon at the post nearest the
// terminal that has it. Gives the post nearest the transmitter that became a horizon, or end
// when none did.
//
// Hufford's loop raises the ray by each post's height above it, th += (z - (qc s + th) s - zt)
// / s, the same angle in exact arithmetic; taking the angle itself leaves no post waiting on the
// one before, so that the vector forms need only look for the largest angle (itm_horizons_avx2.cpp).
template <bool kFromTransmitter>
int SearchRay(const float* z_m, int begin, int end, double spacing_m, double distance_m, double half_curvature_per_m,
              double terminal_m, double& slope_rad, double& horizon_m)
{
    int nearest = end;
    for (int k = 0; k < end - begin; ++k) {
        const int i = kFromTransmitter ? begin + k : end - 1 - k;
        const double s_m = kFromTransmitter ? i * spacing_m : distance_m - i * spacing_m;
        const double angle = RayAngle(z_m[i], s_m, half_curvature_per_m, terminal_m);
        if (angle > slope_rad) {
            slope_rad = angle;
            horizon_m = s_m;
            nearest = std::min(nearest, i);
        }
    }
    return nearest;
}

template int SearchRay<true>(const float*, int, int, double, double, double, double, double&, double&);
template int SearchRay<false>(const float*, int, int, double, double, double, double, double&, double&);

namespace {

template <bool kFromTransmitter>
int Search(const Profile& pf, int begin, int end, double distance_m, double half_curvature_per_m, double terminal_m,
           double& slope_rad, double& horizon_m)
{
#if defined(__x86_64__)
    // The wider registers would gain little here: the search is one pass of eight posts a step.
    if (pf.loops != Loops::Plain)
        return SearchRayAvx2<kFromTransmitter>(pf.z_m, begin, end, pf.spacing_m, distance_m, half_curvature_per_m,
                                               terminal_m, slope_rad, horizon_m);
#endif
    return SearchRay<kFromTransmitter>(pf.z_m, begin, end, pf.spacing_m, distance_m, half_curvature_per_m, terminal_m,
                                       slope_rad, horizon_m);
}

}  // namespace

// Of the posts between the terminals, the transmitter's horizon is the one that rises highest
// above its rays, and the receiver's the one that rises highest above the receiver's among the
// posts from the transmitter's first horizon on (with none, the path is clear and the receiver's
// horizon is the transmitter). Each is searched from its own terminal outwards, where the near
// posts soon set a ray that the far ones seldom top.
void FindHorizons(const Profile& pf, Path& p)
{
    const int np = pf.intervals;
    const double distance_m = p.distance_m;
    const double tx_m = pf.z_m[0] + p.antenna_height_m[0];
    const double rx_m = pf.z_m[np] + p.antenna_height_m[1];
    const double half_curvature_per_m = 0.5 * p.curvature_per_m;
    const double q = half_curvature_per_m * distance_m;
    double rx_slope = (rx_m - tx_m) / distance_m;
    double tx_slope = rx_slope - q;
    rx_slope = -rx_slope - q;
    double tx_horizon_m = distance_m, rx_horizon_m = distance_m;
    const int first = Search<true>(pf, 1, np, distance_m, half_curvature_per_m, tx_m, tx_slope, tx_horizon_m);
    Search<false>(pf, first, np, distance_m, half_curvature_per_m, rx_m, rx_slope, rx_horizon_m);
    p.horizon_angle_rad[0] = tx_slope;
    p.horizon_angle_rad[1] = rx_slope;
    p.horizon_distance_m[0] = tx_horizon_m;
    p.horizon_distance_m[1] = rx_horizon_m;
}

}  // namespace itm::model
