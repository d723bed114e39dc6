#include "components/am/skywave/modSWField.h"

#include "components/am/skywave/modErrorTrap.h"
#include "components/am/skywave/modZenTool.h"

#include <algorithm>
#include <cmath>

namespace qvxAMSWave {

namespace {

constexpr double kDeg = 57.2957795130823;  // degrees per radian

// Arc sine and cosine that tolerate rounding just past +-1 and refuse
// anything further.
double Clamped(double x, const char* what)
{
    if (!std::isfinite(x) || std::fabs(x) > 1 + 1e-9)
        throw ComponentError(5, std::string("Invalid procedure call (") + what + ")");
    return std::clamp(x, -1.0, 1.0);
}

// Longitude b - a taken the short way round, in (-180, 180]: a path across
// the 180th meridian (Guam to Hawaii, the Aleutians) runs east or west by
// where it goes, not by which longitude is the larger number.
double LonDifference(double a, double b)
{
    double d = std::remainder(b - a, 360.0);
    if (d <= -180)
        d += 360;
    return d;
}

} // namespace

PathField Fc5010(double tLat, double tLon, double rLat, double rLon)
{
    for (const double v : {tLat, tLon, rLat, rLon})
        if (!std::isfinite(v))
            throw ComponentError(13, "A path end point is not a number.");
    if (std::fabs(tLat) > 90 || std::fabs(rLat) > 90 || std::fabs(tLon) > 360 || std::fabs(rLon) > 360)
        throw ComponentError(5, "A path end point lies outside the globe.");
    PathField r;
    const double dLon = LonDifference(tLon, rLon);
    if (std::fabs(tLat - rLat) < 0.1 && std::fabs(dLon) < 1.0) {
        r.f50_dBu = 30;
        r.f10_dBu = 43;
        return r;
    }
    const double pt = tLat / kDeg, lt = tLon / kDeg, pr = rLat / kDeg, lr = rLon / kDeg;
    const double c = std::acos(Clamped(std::sin(pt) * std::sin(pr) + std::cos(pt) * std::cos(pr) * std::cos(lr - lt), "arccos"));
    const double D = 111.18 * c * kDeg;
    if (D > kMaxPathKm)
        throw ComponentError(5, "The path is longer than 20,000 km.");
    const double p = std::sqrt(D * D + 40000);
    const double den = std::cos(pr) * std::sin(c);
    if (den == 0)
        throw ComponentError(11, "The path midpoint cannot be found from a receiver at a pole.");
    const double s = std::sin(pr) * std::cos(c / 2) + std::cos(pr) * std::sin(c / 2) * (std::sin(pt) - std::sin(pr) * std::cos(c)) / den;
    const double mpl = 90 / kDeg - std::acos(Clamped(s, "arccos"));
    // West to east (the receiver east of the transmitter) the midpoint lies
    // west of the receiver.
    const double sign = dLon <= 0 ? 1.0 : -1.0;
    const double dl = std::acos(Clamped((std::cos(c / 2) - std::sin(pr) * std::sin(mpl)) / (std::cos(pr) * std::cos(mpl)), "arccos"));
    const double lm = lr + sign * dl;
    const double gm = std::asin(Clamped(std::sin(mpl) * std::sin(78.5 / kDeg) + std::cos(mpl) * std::cos(78.5 / kDeg) * std::cos(69 / kDeg + lm), "arcsin"));
    const double gmDeg = gm * kDeg;
    const double phi = std::fabs(gmDeg) > 60 ? std::copysign(60.0, gmDeg) / kDeg : gm;
    // 73.190(d) Formula 1
    const double t = std::tan(phi);
    const double f50 = 97.5 - 20 * std::log10(p) - (2 * 3.14159265358979 + 4.95 * t * t) * std::sqrt(p / 1000);
    // Formula 2: the 10 % value by geomagnetic latitude
    const double g = std::fabs(gmDeg);
    const double f10 = g < 40 ? f50 + 6 : (g <= 60 ? f50 + 0.2 * g - 2 : f50 + 10);
    r.distance_km = D;
    r.f50_dBu = f50;
    r.f10_dBu = f10;
    r.midLat_deg = mpl * kDeg;
    r.geoMidLat_deg = phi * kDeg;
    return r;
}

const PathField& SkyPathLoss::Path()
{
    if (!computed_) {
        computed_ = true;
        try {
            result_ = Fc5010(tLat_, tLon_, rLat_, rLon_);
            valid_ = true;
            reason_.clear();
        } catch (const std::exception& e) {
            result_ = PathField{};
            valid_ = false;
            reason_ = e.what();
            ErrTrap("Module; modSWField: Fc5010 Line:0", e);
        }
    }
    return result_;
}

} // namespace qvxAMSWave
