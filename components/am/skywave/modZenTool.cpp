/*
 * Turns a path length in km into departure angles and skywave multipliers. Zenith::Distance checks
 * the length and calls CalcZen, which converts the radians of FCCzen to degrees and takes both
 * multipliers from Bounce, an interpolation in kTable. The table's spacing is written out in both
 * SkyMultDistance and Bounce, so a change to it must be made in both.
 */
#include "components/am/skywave/modZenTool.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace qvxAMSWave {

namespace {

// 50 % skywave multiplier times 100000 at 100 km to 2000 km by 50 km, to
// 6000 km by 100 km and to 10000 km by 200 km (47 CFR 73.190 Figure 2, read
// as field ratio to the 1 km field).
constexpr std::array<double, 100> kTable = {
    0,     179.11, 117.18, 92.06, 77.54, 68.82, 62.06, 57.08, 52.86, 49.45, 46.78, 44.36, 41.95, 39.54, 36.81, 34.4,
    32.3,  29.39,  27.63,  25.54, 23.56, 21.84, 19.91, 18.3,  16.78, 15.32, 13.97, 12.71, 11.55, 10.5,  9.53,  8.57,
    7.72,  6.98,   6.34,   5.8,   5.32,  4.89,  4.49,  4.14,  3.61,  3.18,  2.79,  2.45,  2.26,  2.03,  1.85,  1.69,
    1.55,  1.43,   1.33,   1.23,  1.15,  1.07,  1.0,   0.94,  0.88,  0.83,  0.79,  0.75,  0.71,  0.67,  0.64,  0.61,
    0.58,  0.55,   0.53,   0.51,  0.48,  0.46,  0.45,  0.43,  0.41,  0.4,   0.38,  0.37,  0.36,  0.34,  0.33,  0.32,
    0.3,   0.28,   0.27,   0.25,  0.24,  0.23,  0.22,  0.21,  0.2,   0.19,  0.18,  0.17,  0.17,  0.16,  0.15,  0.15,
    0.14,  0.14,   0.13,   0.13};

} // namespace

// Entry 0 would stand for 50 km, below the 100 km where Bounce begins, so it is refused like any
// entry outside the table.
double SkyMultTable(int entry) { return entry >= 1 && entry <= 99 ? kTable[static_cast<std::size_t>(entry)] : 0.0; }

// The three steps join without a gap: entry 39 is 2000 km and 40 is 2100 km, entry 79 is 6000 km
// and 80 is 6200 km, and entry 99 is 10000 km.
double SkyMultDistance(int e)
{
    if (e <= 39)
        return 50.0 * (e + 1);
    if (e <= 79)
        return 100.0 * (e - 19);
    return 200.0 * (e - 49);
}

void FCCzen(double d, double& a1, double& a2, double& a3)
{
    a1 = a2 = a3 = 0;
    // Written as a negation so that a NaN also leaves the angles at 0.
    if (!(d > 0))
        return;
    const double x = d / 444.54 / 57.29578;  // half the central angle, radians
    const double c = 1 / std::tan(x);
    // On a long path the difference turns negative, a ray below the horizon, and is held at 0.
    a1 = std::max(0.0, std::atan(0.00565 * c) - x);
    a2 = std::max(0.0, std::atan(0.00752 * c) - x);
    a3 = std::max(0.0, std::atan(0.00938 * c) - x);
}

double Bounce(int selector, double d)
{
    // Beyond the curve's last distance the last value holds.
    d = std::clamp(d, 100.0, 10000.0);
    double s;
    int e;
    if (d <= 2000) {
        s = 50;
        e = static_cast<int>(d / 50) - 1;
    } else if (d <= 6000) {
        s = 100;
        e = static_cast<int>(d / 100) + 19;
    } else {
        s = 200;
        e = static_cast<int>(d / 200) + 49;
    }
    // At 10000 km e is already 99, so its upper neighbour is capped to stay inside the table.
    const int e0 = std::min(e, 99), e1 = std::min(e + 1, 99);
    const double D = s * std::floor(d / s);
    // D is the table distance at or below d. For 130 km, e is 1 and D is 100, so v is 179.11 + 0.6
    // * (117.18 - 179.11) = 141.95, or 0.0014195 after the division.
    double v = kTable[static_cast<std::size_t>(e0)] + (d - D) / s * (kTable[static_cast<std::size_t>(e1)] - kTable[static_cast<std::size_t>(e0)]);
    v /= 100000;
    if (selector != 2)
        v *= 2.5118;  // 10 % of the time: 8 dB above the 50 % value
    return v;
}

void CalcZen(double d, double& ZenInt1, double& ZenSvc, double& ZenInt2, double& Eff10pct, double& Eff50pct)
{
    double a1 = 0, a2 = 0, a3 = 0;
    FCCzen(d, a1, a2, a3);
    Eff50pct = Bounce(2, d);
    Eff10pct = Bounce(1, d);
    ZenInt1 = a1 * 57.29578;
    ZenSvc = a2 * 57.29578;
    ZenInt2 = a3 * 57.29578;
}

void Zenith::Distance(double km)
{
    distance_ = km;
    // Cleared before the checks, so a refused length cannot leave the results of the path before
    // it; distance_ still keeps the refused value.
    zenInt1_ = zenSvc_ = zenInt2_ = eff10_ = eff50_ = 0;
    valid_ = false;
    if (!std::isfinite(km) || !(km > 0)) {
        reason_ = "The path has no length.";
        return;
    }
    if (km > kMaxPathKm) {
        reason_ = "The path is longer than 20,000 km.";
        return;
    }
    CalcZen(km, zenInt1_, zenSvc_, zenInt2_, eff10_, eff50_);
    valid_ = true;
    reason_.clear();
}

} // namespace qvxAMSWave
