/*
 * Does great-circle geometry: distance and bearing between points, the point reached from a start,
 * and whether two arcs cross. Callers pass degrees and kilometres, while the trigonometry runs in
 * radians. DistBear and dSprong_Again share a sphere of 111.18 km per degree, whereas the crossing
 * tests measure with ApproxDistance, which adds a flattening correction. No state is kept between
 * calls, and geometry without a definite answer can end in std::domain_error, which callers must
 * expect.
 */
#include "components/am/groundwave/modSphere.h"

#include "components/am/groundwave/modAMMain.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace qvxAMGWave::modSphere {

namespace {

constexpr double k = 0.017453292519943;
constexpr double g = 57.2957795130823;
constexpr double kRight = 1.5707963267949;
constexpr double kPi = 3.14159265358979;
constexpr double kTwoPi = 6.28318530718;
constexpr double kKmPerDegree = 111.18;

struct Vec { double x, y, z; };

// The y axis points to the north pole and x and z span the equator, so latitude 0, longitude 90
// gives (0, 0, 1). ToLatLon relies on this layout.
Vec ToVec(double latDeg, double lonDeg)
{
    const double p = latDeg * k;
    const double q = lonDeg * k;
    return {std::cos(p) * std::cos(q), std::sin(p), std::cos(p) * std::sin(q)};
}

Vec Cross(const Vec& a, const Vec& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Vec Unit(const Vec& v)
{
    const double n = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Zero length comes from parallel inputs to Cross, as with two arcs on one great circle; the
    // negated test stops NaN as well.
    if (!(n > 0))
        throw std::domain_error("Great circle has no direction");
    return {v.x / n, v.y / n, v.z / n};
}

LatLon ToLatLon(const Vec& v)
{
    const double lat = Asin(v.y);
    double lon = 0;
    if (std::fabs(lat) > 5e-12) {
        const double a = Asin(v.z / std::cos(lat));
        // Asin reaches only -90 to 90 degrees, so a negative x mirrors the angle: longitude -150
        // has sine -0.5, a = -30 and 180 + 30 = 210, which the wrap below turns back into -150.
        lon = v.x >= 0 ? a : kPi - a;
    } else {
        lon = std::atan2(v.z, v.x);
    }
    LatLon r{lat * g, lon * g};
    if (r.lon > 180)
        r.lon -= 360;
    return r;
}

double Clamp1(double x) { return std::clamp(x, -1.0, 1.0); }

}  // namespace

double Asin(double x)
{
    if (x >= 1) return 1.570796326794895;
    if (x <= -1) return -1.570796326794895;
    return std::atan(x / std::sqrt(1 - x * x));
}

double ACos(double x)
{
    if (x >= 1) return 0;
    if (x <= -1) return kPi;
    return std::atan(-x / std::sqrt(1 - x * x)) + 2 * std::atan(1.0);
}

DistBearing DistBear(double lat1, double lon1, double lat2, double lon2)
{
    const double c1 = kRight - lat1 * k;
    const double c2 = kRight - lat2 * k;
    double D = (lon2 - lon1) * k;
    DistBearing r;
    if (std::fabs(D) >= 4e-6) {
        int w = 0;
        // w marks a negative longitude difference, a one of 180 degrees or more. From 170 to -170,
        // D is -340 degrees: both are set, D becomes 20, and since w equals a the bearing stays
        // eastward.
        if (D <= 0) { w = 1; D = std::fabs(D); }
        int a = 0;
        if (D >= kPi) { a = 1; D = 2 * kPi - D; }
        const double x = Clamp1(std::cos(c2) * std::cos(c1) + std::sin(c2) * std::sin(c1) * std::cos(D));
        const double d = ACos(x);
        r.dist_km = d * g * kKmPerDegree;
        const double s = std::sin(c1) * std::sin(d);
        const double rr = std::cos(c2) - std::cos(c1) * x;
        double cb = 1;
        if (s != 0) cb = rr / s;
        else if (rr != 0) cb = rr / std::fabs(rr);
        const double B = ACos(Clamp1(cb)) * g;
        r.bearing_deg = (w == a) ? B : 360 - B;
    } else if (std::fabs(lat1 - lat2) >= 4e-6) {
        r.dist_km = std::fabs(c2 - c1) * g * kKmPerDegree;
        r.bearing_deg = c2 > c1 ? 180 : 0;
    }
    return r;
}

LatLon dSprong_Again(double lat, double lon, double dist_km, double bearing_deg)
{
    const double p = lat * k;
    const double q = -lon * k;
    if (dist_km < 0.08)
        return {p * g, q * -g};
    // Bearings act in whole degrees, so 44.7 counts as 45. The remainder keeps its sign, hence -10
    // needs 360 added to become 350.
    long A = static_cast<long>(std::nearbyint(bearing_deg)) % 360;
    if (A < 0)
        A += 360;
    int w = 0;
    double Ad = static_cast<double>(A);
    // Bearing 270 becomes 90 with w = 1. As q counts west as positive, L is then added for a
    // westward move and subtracted for an eastward one.
    if (Ad > 180) { Ad = 360 - Ad; w = 1; }
    Ad *= k;
    const double c = kRight - p;
    const double e = dist_km * k / kKmPerDegree;
    const double x = Clamp1(std::cos(c) * std::cos(e) + std::sin(c) * std::sin(e) * std::cos(Ad));
    const double c2 = ACos(x);
    const double den = std::sin(c2) * std::sin(c);
    if (den == 0)
        throw std::domain_error("Division by zero");
    const double y = Clamp1((std::cos(e) - x * std::cos(c)) / den);
    const double L = ACos(y);
    LatLon r;
    r.lat = (kRight - c2) * g;
    double q2 = w == 0 ? q - L : q + L;
    // Going 20 degrees east from longitude 170, q2 is -170 - 20 = -190, wrapped to 170 and
    // returned as -170.
    if (q2 > kPi) q2 -= kTwoPi;
    if (q2 < -kPi) q2 += kTwoPi;
    r.lon = q2 * -g;
    return r;
}

double ApproxDistance(double lat1, double lon1, double lat2, double lon2)
{
    // Equal points must leave early: S and w would be 0, and both are divisors below.
    if (lat1 == lat2 && lon1 == lon2)
        return 0;
    const double F = (lat1 * k + lat2 * k) / 2;
    const double G = (lat1 * k - lat2 * k) / 2;
    const double L = (lon1 * k - lon2 * k) / 2;
    auto sq = [](double v) { return v * v; };
    const double S = sq(std::sin(G)) * sq(std::cos(L)) + sq(std::cos(F)) * sq(std::sin(L));
    const double C = sq(std::cos(G)) * sq(std::cos(L)) + sq(std::sin(F)) * sq(std::sin(L));
    const double w = modAMMain::ATan2(std::sqrt(S), std::sqrt(C));
    const double R = std::sqrt(S * C) / w;
    const double D = 2 * w * 6378.135;
    const double H1 = (3 * R - 1) / (2 * C);
    const double H2 = (3 * R + 1) / (2 * S);
    const double f = 0.0033528106647474805;
    const double v = D * (1 + f * H1 * sq(std::sin(F)) * sq(std::cos(G)) - f * H2 * sq(std::cos(F)) * sq(std::sin(G)));
    if (!std::isfinite(v))
        throw std::domain_error("Antipodal points");
    return v;
}

bool GCPointOnSegment(double latA, double lonA, double latB, double lonB, double lat, double lon)
{
    const Vec A = ToVec(latA, lonA), B = ToVec(latB, lonB), P = ToVec(lat, lon);
    const Vec N1 = Unit(Cross(A, P));
    const Vec N2 = Unit(Cross(P, B));
    // Between A and B the two normals point the same way; past an end one of them flips. The match
    // is loose, 0.1 per component, so the distances to both ends are checked too.
    if (std::fabs(N1.x - N2.x) < 0.1 && std::fabs(N1.y - N2.y) < 0.1 && std::fabs(N1.z - N2.z) < 0.1) {
        const double ab = ApproxDistance(latA, lonA, latB, lonB);
        return ApproxDistance(latB, lonB, lat, lon) <= ab && ApproxDistance(latA, lonA, lat, lon) <= ab;
    }
    return false;
}

bool GCIntersectSegment(double lat1, double lon1, double lat2, double lon2, double lat3, double lon3, double lat4,
                        double lon4, LatLon& at)
{
    const double len12 = ApproxDistance(lat1, lon1, lat2, lon2);
    const double len34 = ApproxDistance(lat3, lon3, lat4, lon4);
    if (len34 < 0.01) {
        at = {lat3, lon3};
        return GCPointOnSegment(lat1, lon1, lat2, lon2, lat3, lon3);
    }
    const Vec N1 = Cross(ToVec(lat1, lon1), ToVec(lat2, lon2));
    const Vec N2 = Cross(ToVec(lat3, lon3), ToVec(lat4, lon4));
    // Two distinct great circles meet at two opposite points, so both orders of the product are
    // needed to get each candidate.
    const LatLon U = ToLatLon(Unit(Cross(N1, N2)));
    const LatLon V = ToLatLon(Unit(Cross(N2, N1)));
    double sums[2] = {0, 0};
    const LatLon cand[2] = {U, V};
    for (int i = 0; i < 2; ++i) {
        const LatLon& c = cand[i];
        const double d1 = ApproxDistance(c.lat, c.lon, lat1, lon1);
        const double d2 = ApproxDistance(c.lat, c.lon, lat2, lon2);
        const double d3 = ApproxDistance(c.lat, c.lon, lat3, lon3);
        const double d4 = ApproxDistance(c.lat, c.lon, lat4, lon4);
        // The candidate must be nearer to both ends of an arc than those ends are to each other,
        // and this for both arcs.
        if (d1 < len12 && d2 < len12 && d3 < len34 && d4 < len34) {
            at = c;
            return true;
        }
        sums[i] = d1 + d2 + d3 + d4;
    }
    // Without a crossing, `at` still receives the candidate with the smaller total distance to the
    // four ends, U on a tie.
    at = sums[1] < sums[0] ? V : U;
    return false;
}

}  // namespace qvxAMGWave::modSphere
