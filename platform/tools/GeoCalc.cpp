#include "platform/tools/GeoCalc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr double kDeg = GeoCalc::DegToRad();

// Longitude difference b - a taken the short way round, in -180..180 degrees.
double LonDelta(double lon_a_deg, double lon_b_deg)
{
    return std::remainder(lon_b_deg - lon_a_deg, 360.0);
}

double WrapLon(double lon_deg)
{
    return std::remainder(lon_deg, 360.0);
}

// atan2 result (radians) as a bearing in 0 <= b < 360 degrees.
double BearingFromAtan2(double east, double north)
{
    if (east == 0.0 && north == 0.0)
        return 0.0;
    double b = std::atan2(east, north) / kDeg;
    if (b < 0.0)
        b += 360.0;
    if (b >= 360.0)
        b -= 360.0;
    return b;
}

// The two terms a sphere's initial bearing is the arc tangent of (east, then north).
void SphereBearingTerms(const GeoCalc::SphereLatitudes& lats, const GeoCalc::SphereLongitude& lon, double& east,
                        double& north)
{
    east = lon.sin_dl * lats.cos2;
    north = lats.cos1 * lats.sin2 - lats.sin1 * lats.cos2 * lon.cos_dl;
}

// 47 CFR 73.208(c) steps (2) to (6) with the origin as the first point:
// offsets of the point from the origin, north and EAST, in km.
void FlatOffsets(double lat0_deg, double lon0_deg, double lat_deg, double lon_deg,
                 double& north_km, double& east_km)
{
    const double ml = (lat0_deg + lat_deg) / 2.0;
    north_km = GeoCalc::Fcc73208KmPerDegLat(ml) * (lat_deg - lat0_deg);
    east_km = GeoCalc::Fcc73208KmPerDegLon(ml) * LonDelta(lon0_deg, lon_deg);
}

// Great-circle distance (km) and initial bearing (degrees) on the sphere.
void SphereRangeBearing(double lat1_deg, double lon1_deg, double lat2_deg, double lon2_deg,
                        double& dist_km, double& bearing_deg)
{
    GeoCalc::SphereRangeBearingOfTerms(GeoCalc::SphereLatitudeTerms(lat1_deg, lat2_deg),
                                       GeoCalc::SphereLongitudeTerms(lon1_deg, lon2_deg), dist_km,
                                       bearing_deg);
}

void SphereDestination(double lat_deg, double lon_deg, double dist_km, double bearing_deg,
                       double& dest_lat_deg, double& dest_lon_deg)
{
    const double p1 = lat_deg * kDeg;
    const double t = bearing_deg * kDeg;
    const double delta = dist_km / GeoCalc::EarthRadiusKm;
    const double sp2 = std::clamp(
        std::sin(p1) * std::cos(delta) + std::cos(p1) * std::sin(delta) * std::cos(t), -1.0, 1.0);
    const double p2 = std::asin(sp2);
    const double dl = std::atan2(std::sin(t) * std::sin(delta) * std::cos(p1),
                                 std::cos(delta) - std::sin(p1) * sp2);
    dest_lat_deg = p2 / kDeg;
    dest_lon_deg = WrapLon(lon_deg + dl / kDeg);
}

} // namespace

GeoCalc::SphereLatitudes GeoCalc::SphereLatitudeTerms(double lat1_deg, double lat2_deg)
{
    const double p1 = lat1_deg * kDeg;
    const double p2 = lat2_deg * kDeg;
    return {std::sin((p2 - p1) / 2.0), std::sin(p1), std::cos(p1), std::sin(p2), std::cos(p2)};
}

GeoCalc::SphereLongitude GeoCalc::SphereLongitudeTerms(double lon1_deg, double lon2_deg)
{
    const double dl = LonDelta(lon1_deg, lon2_deg) * kDeg;
    return {std::sin(dl / 2.0), std::sin(dl), std::cos(dl)};
}

namespace {

// The haversine distance (well conditioned for short paths) and, for any but none, the two terms
// the initial bearing is the arc tangent of; false for no distance.
bool SphereRangeAndBearingTerms(const GeoCalc::SphereLatitudes& lats, const GeoCalc::SphereLongitude& lon,
                                double& dist_km, double& east, double& north)
{
    const double sdp = lats.half_dp_sin;
    const double sdl = lon.half_dl_sin;
    double a = sdp * sdp + lats.cos1 * lats.cos2 * sdl * sdl;
    a = std::clamp(a, 0.0, 1.0);
    dist_km = GeoCalc::EarthRadiusKm * 2.0 * std::atan2(std::sqrt(a), std::sqrt(1.0 - a));
    if (dist_km == 0.0) return false;
    SphereBearingTerms(lats, lon, east, north);
    return true;
}

}  // namespace

void GeoCalc::SphereRangeBearingOfTerms(const SphereLatitudes& lats, const SphereLongitude& lon,
                                        double& dist_km, double& bearing_deg)
{
    double y = 0, x = 0;
    bearing_deg = SphereRangeAndBearingTerms(lats, lon, dist_km, y, x) ? BearingFromAtan2(y, x) : 0.0;
}

void GeoCalc::SphereRangeBearingOfTerms(const SphereLatitudes& lats, const SphereLongitude& lon,
                                        double& dist_km, double& bearing_deg, double& cos_bearing,
                                        double& sin_bearing)
{
    cos_bearing = 1.0;
    sin_bearing = 0.0;
    double y = 0, x = 0;
    if (!SphereRangeAndBearingTerms(lats, lon, dist_km, y, x)) {
        bearing_deg = 0.0;
        return;
    }
    bearing_deg = BearingFromAtan2(y, x);
    const double length = std::sqrt(x * x + y * y);
    if (!(length > 0.0)) return;
    cos_bearing = x / length;
    sin_bearing = y / length;
}

GeoCalc& GeoCalc::Instance()
{
    static GeoCalc instance;
    return instance;
}

namespace {

// The area between the equator and latitude phi per radian of longitude, km²:
// R² sin phi on the sphere; on the ellipsoid (a, e²) a² q / 2 with
// q = (1 - e²) [sin phi / (1 - e² sin² phi) + atanh(e sin phi) / e], the
// authalic function of Snyder, "Map Projections: A Working Manual" (USGS
// Professional Paper 1395, 1987), eq. 3-12.
double ZoneArea_km2(double phi_rad, bool spherical)
{
    const double s = std::sin(phi_rad);
    if (spherical)
        return GeoCalc::EarthRadiusKm * GeoCalc::EarthRadiusKm * s;
    constexpr double a = GeoCalc::Wgs84A_km, f = GeoCalc::Wgs84F;
    constexpr double e2 = f * (2 - f);
    const double e = std::sqrt(e2);
    const double q = (1 - e2) * (s / (1 - e2 * s * s) + std::atanh(e * s) / e);
    return a * a * q / 2;
}

}  // namespace

double GeoCalc::OutlineArea_km2(const std::vector<std::pair<double, double>>& latLon_deg, bool spherical)
{
    // A = |sum over edges of the integral of Z(phi) dlambda|, Z the zone area
    // above, each edge straight in latitude and longitude and integrated by
    // Simpson's rule (its error goes with the fourth power of the edge's
    // latitude span: below a millionth of the area for edges of a degree);
    // exact for edges along parallels and meridians, so a latitude/longitude
    // box is dlambda (Z(phi2) - Z(phi1)). Each edge's dlambda is taken the
    // short way round, so an outline across the 180th meridian is measured
    // where it lies.
    const std::size_t n = latLon_deg.size();
    if (n < 3)
        return 0.0;
    std::vector<double> zone(n);
    for (std::size_t i = 0; i < n; ++i)
        zone[i] = ZoneArea_km2(latLon_deg[i].first * DegToRad(), spherical);
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        const double dlon = std::remainder(latLon_deg[j].second - latLon_deg[i].second, 360.0);
        const double mid = ZoneArea_km2((latLon_deg[i].first + latLon_deg[j].first) / 2 * DegToRad(), spherical);
        sum += dlon * DegToRad() * (zone[i] + 4 * mid + zone[j]) / 6.0;
    }
    return std::fabs(sum);
}

double GeoCalc::Fcc73208KmPerDegLat(double ml_deg)
{
    const double ml = ml_deg * kDeg;
    return 111.13209 - 0.56605 * std::cos(2.0 * ml) + 0.00120 * std::cos(4.0 * ml);
}

double GeoCalc::Fcc73208KmPerDegLon(double ml_deg)
{
    const double ml = ml_deg * kDeg;
    return 111.41513 * std::cos(ml) - 0.09455 * std::cos(3.0 * ml) + 0.00012 * std::cos(5.0 * ml);
}

float GeoCalc::KmPerDegLat(double lat_deg) const
{
    if (SphericalEarth())
        return static_cast<float>(EarthRadiusKm * kDeg);
    return static_cast<float>(Fcc73208KmPerDegLat(lat_deg));
}

float GeoCalc::KmPerDegLon(double lat_deg) const
{
    if (SphericalEarth())
        return static_cast<float>(EarthRadiusKm * kDeg * std::cos(lat_deg * kDeg));
    return static_cast<float>(Fcc73208KmPerDegLon(lat_deg));
}

double GeoCalc::LatLonToKm(double origin_lat_deg, double origin_lon_deg, double lat_deg,
                           double lon_deg, double& north_km, double& west_km,
                           double& bearing_deg) const
{
    double dist = 0.0;
    if (SphericalEarth()) {
        // Azimuthal equidistant about the origin.
        SphereRangeBearing(origin_lat_deg, origin_lon_deg, lat_deg, lon_deg, dist, bearing_deg);
        const double b = bearing_deg * kDeg;
        north_km = dist * std::cos(b);
        west_km = -dist * std::sin(b);
        return dist;
    }
    double east = 0.0;
    FlatOffsets(origin_lat_deg, origin_lon_deg, lat_deg, lon_deg, north_km, east);
    west_km = -east;
    dist = std::hypot(north_km, east);  // 73.208(c)(7)
    bearing_deg = BearingFromAtan2(east, north_km);
    return dist;
}

double GeoCalc::LatLonToKm(double origin_lat_deg, double origin_lon_deg, double lat_deg,
                           double lon_deg, double& north_km, double& west_km) const
{
    double bearing = 0.0;
    return LatLonToKm(origin_lat_deg, origin_lon_deg, lat_deg, lon_deg, north_km, west_km,
                      bearing);
}

float GeoCalc::LatLonToKm(float origin_lat_deg, float origin_lon_deg, float lat_deg,
                          float lon_deg, float& north_km, float& west_km,
                          float& bearing_deg) const
{
    double n = 0.0, w = 0.0, b = 0.0;
    const double d = LatLonToKm(double(origin_lat_deg), double(origin_lon_deg), double(lat_deg),
                                double(lon_deg), n, w, b);
    north_km = static_cast<float>(n);
    west_km = static_cast<float>(w);
    bearing_deg = static_cast<float>(b);
    return static_cast<float>(d);
}

void GeoCalc::LocalToLatLon(double origin_lat_deg, double origin_lon_deg, double north_km,
                            double east_km, double& lat_deg, double& lon_deg) const
{
    if (SphericalEarth()) {
        const double dist = std::hypot(north_km, east_km);
        const double bearing = BearingFromAtan2(east_km, north_km);
        SphereDestination(origin_lat_deg, origin_lon_deg, dist, bearing, lat_deg, lon_deg);
        return;
    }
    // Inverse of 73.208(c): KPD_lat depends on the middle latitude, which
    // depends on the answer; the fixed point converges fast because KPD_lat
    // changes by under 1 % over the whole globe.
    double dlat = north_km / Fcc73208KmPerDegLat(origin_lat_deg);
    for (int i = 0; i < 60; ++i) {
        const double next = north_km / Fcc73208KmPerDegLat(origin_lat_deg + dlat / 2.0);
        const bool done = std::fabs(next - dlat) < 1e-14;
        dlat = next;
        if (done)
            break;
    }
    const double ml = origin_lat_deg + dlat / 2.0;
    const double kpd_lon = Fcc73208KmPerDegLon(ml);
    // At the pole a degree of longitude has no length: any longitude is right.
    const double dlon = std::fabs(kpd_lon) > 1e-9 ? east_km / kpd_lon : 0.0;
    lat_deg = std::clamp(origin_lat_deg + dlat, -90.0, 90.0);
    lon_deg = WrapLon(origin_lon_deg + dlon);
}

void GeoCalc::RangeBearing(double latA_deg, double lonB_deg, double latB_deg, double lonA_deg,
                           double& dist_km, double& bearing_deg) const
{
    if (SphericalEarth()) {
        // LatLonToKm's distance and bearing, without the plane offsets it would go on to.
        SphereRangeBearing(latA_deg, lonA_deg, latB_deg, lonB_deg, dist_km, bearing_deg);
        return;
    }
    double north = 0.0, west = 0.0, bearing = 0.0;
    const double dist = LatLonToKm(latA_deg, lonA_deg, latB_deg, lonB_deg, north, west, bearing);
    dist_km = dist;
    bearing_deg = bearing;
}

double GeoCalc::Distance(double lat1_deg, double lon1_deg, double lat2_deg,
                         double lon2_deg) const
{
    double north = 0.0, west = 0.0;
    return LatLonToKm(lat1_deg, lon1_deg, lat2_deg, lon2_deg, north, west);
}

double GeoCalc::Fcc73208Distance(double lat1_deg, double lon1_deg, double lat2_deg,
                                 double lon2_deg)
{
    double north = 0.0, east = 0.0;
    FlatOffsets(lat1_deg, lon1_deg, lat2_deg, lon2_deg, north, east);
    return std::round(std::hypot(north, east));  // 73.208(c)(8)
}

void GeoCalc::DestinationPoint(double lat_deg, double lon_deg, double& dest_lat_deg,
                               double& dest_lon_deg, double dist_km, double bearing_deg) const
{
    // Inputs are copied first, so the caller may pass the same variables for
    // start and result.
    const double lat0 = lat_deg;
    const double lon0 = lon_deg;
    if (SphericalEarth()) {
        SphereDestination(lat0, lon0, dist_km, bearing_deg, dest_lat_deg, dest_lon_deg);
        return;
    }
    const double b = bearing_deg * kDeg;
    LocalToLatLon(lat0, lon0, dist_km * std::cos(b), dist_km * std::sin(b), dest_lat_deg,
                  dest_lon_deg);
}

void GeoCalc::OffsetToRangeBearing(double north_km, double east_km, double& range_km,
                                   double& bearing_deg)
{
    range_km = std::hypot(north_km, east_km);
    bearing_deg = BearingFromAtan2(east_km, north_km);
}

bool GeoCalc::IsEastOf(double lon_a_deg, double lon_b_deg)
{
    return LonDelta(lon_b_deg, lon_a_deg) > 0.0;
}

bool GeoCalc::IsNorthOf(double lat_a_deg, double lat_b_deg)
{
    return lat_a_deg > lat_b_deg;
}

double GeoCalc::SnapToStep(double value, double step)
{
    if (!(step > 0.0) || !std::isfinite(step) || !std::isfinite(value))
        return value;
    return std::round(value / step) * step;
}

void GeoCalc::DegreesToDMS(double deg, int& hemisphere, int& whole_deg, int& minutes,
                           int& seconds)
{
    hemisphere = deg < 0.0 ? 0 : 1;
    if (!std::isfinite(deg)) {
        whole_deg = minutes = seconds = 0;
        return;
    }
    // Work in whole seconds so a rounded 60 carries by itself.
    const long long total = std::llround(std::fabs(deg) * 3600.0);
    whole_deg = static_cast<int>(total / 3600);
    minutes = static_cast<int>((total % 3600) / 60);
    seconds = static_cast<int>(total % 60);
}

std::string GeoCalc::DegreesToDMS(double deg)
{
    int hemi = 1, d = 0, m = 0, s = 0;
    DegreesToDMS(deg, hemi, d, m, s);
    const bool negative = hemi == 0 && (d != 0 || m != 0 || s != 0);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%s%02d-%02d-%02d", negative ? "-" : "", d, m, s);
    return buf;
}

std::string GeoCalc::CoordText(double deg)
{
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.6f", deg);
    return buf;
}

std::string GeoCalc::AngleText(double deg)
{
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.1f", deg);
    return buf;
}
