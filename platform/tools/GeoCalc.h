#pragma once
// GeoCalc: the program's geodesy helper. Distance and bearing between two
// points, the point at a distance and bearing, the local kilometre plane about
// an origin (the map's plane and the plane of every Polygon and Contour),
// kilometres per degree, and text forms of coordinates.
//
// Units and signs, everywhere in this class:
//   - latitudes and longitudes in decimal degrees, north and EAST positive
//     (US longitudes are negative);
//   - distances and offsets in kilometres;
//   - bearings in degrees clockwise from true north, 0 <= bearing < 360
//     (radial k of a contour lies on bearing k; due north 0, due east 90).
//
// The local plane: a point's offsets about an origin are given as
//   north_km  (y, positive north of the origin, negative south) and
//   west_km   (x, positive WEST of the origin, negative east).
// West-positive x is the map's x direction (its user scale runs from +W/2 at
// the left edge to -W/2 at the right). The inverse, LocalToLatLon, takes an
// EASTWARD offset: its callers pass -x.
//
// Earth model, chosen by SphericalEarth():
//   false (the default, FM and TV): the flat-earth method of 47 CFR 73.208(c).
//       ML = mean latitude of the two points,
//       KPD_lat = 111.13209 - 0.56605 cos 2ML + 0.00120 cos 4ML   (km/degree)
//       KPD_lon = 111.41513 cos ML - 0.09455 cos 3ML + 0.00012 cos 5ML
//       NS = KPD_lat * dLat, EW = KPD_lon * dLon, D = sqrt(NS^2 + EW^2).
//     Offsets in the local plane are exactly NS and EW of that rule (with the
//     origin as the first point), so the plane distance from the origin is the
//     73.208 distance. Bearings are taken in the same plane,
//     atan2(EW_east, NS), which makes distance, bearing, destination point and
//     local plane one consistent set. The rule is valid to 475 km only;
//     callers give the warnings for longer paths.
//     73.208(c)(8) rounds the distance to the nearest kilometre: that is done
//     by Fcc73208Distance() only. The other members return the unrounded
//     distance, because contours, maps and round trips need it.
//   true (the AM default): a sphere of radius EarthRadiusKm (the IUGG mean
//     earth radius R1 = 6371.0088 km). Distance by the haversine formula,
//     bearing as the initial great-circle course, destination point along the
//     great circle; the local plane is the azimuthal equidistant projection
//     about the origin (north = D cos az, west = -D sin az), so distance and
//     bearing from the origin are kept exactly.
//
// Longitude differences are taken across the shorter way round (wrapped into
// -180..180 degrees), so the antimeridian does not produce a 360-degree error;
// for points less than 180 degrees of longitude apart this is the literal
// 73.208 difference.
//
// One program-wide instance is reached through GeoCalc::Instance(); its switch
// is set by the mode change and the option dialogs. Every member is safe to
// call from worker threads.

#include "platform/tools/Range.h"

#include <atomic>
#include <string>
#include <utility>
#include <vector>

// A site on the earth in the signs above: a latitude from the south pole to
// the north, a longitude from 180 west to 180 east. The windows' site boxes
// are declared with them and the engines that take a typed site refuse another.
inline constexpr valuerange::Range kLatitude_deg{-90, 90};
inline constexpr valuerange::Range kLongitude_deg{-180, 180};

class GeoCalc {
public:
    // Mean earth radius R1 of the IUGG (GRS 80), used by the spherical model.
    static constexpr double EarthRadiusKm = 6371.0088;

    GeoCalc() = default;
    explicit GeoCalc(bool spherical_earth) : spherical_(spherical_earth) {}
    GeoCalc(const GeoCalc& other) : spherical_(other.SphericalEarth()) {}
    GeoCalc& operator=(const GeoCalc& other)
    {
        SetSphericalEarth(other.SphericalEarth());
        return *this;
    }

    // The program-wide instance (created on first use, flat earth).
    static GeoCalc& Instance();

    // --- constants ---------------------------------------------------------
    static constexpr double Pi() noexcept { return 3.14159265358979323846; }
    static constexpr double HalfPi() noexcept { return Pi() / 2.0; }
    // Radians per degree (multiply degrees by it; divide radians by it).
    static constexpr double DegToRad() noexcept { return Pi() / 180.0; }

    // --- earth model switch ------------------------------------------------
    // True: spherical earth (great circle). False: 47 CFR 73.208(c) flat earth.
    bool SphericalEarth() const noexcept { return spherical_.load(std::memory_order_relaxed); }
    void SetSphericalEarth(bool on) noexcept { spherical_.store(on, std::memory_order_relaxed); }

    // --- distance and bearing ----------------------------------------------
    // Range and bearing from point A to point B. NOTE the argument order, which
    // every caller uses: A's latitude, B's longitude, B's latitude, A's
    // longitude. Gives the distance A->B in km and the bearing from A towards
    // B in degrees clockwise from north, 0 <= bearing < 360 (0 for A == B).
    void RangeBearing(double latA_deg, double lonB_deg, double latB_deg, double lonA_deg,
                      double& dist_km, double& bearing_deg) const;

    // The sphere's range and bearing in parts, for many points about one site: a grid repeats
    // its latitudes along its rows and its longitude differences down its columns, so their
    // sines and cosines can be taken once each. SphereLatitudeTerms(site, point) and
    // SphereLongitudeTerms(site, point) give them, SphereRangeBearingOfTerms the distance and
    // bearing from the site: the very values RangeBearing gives on the spherical earth.
    struct SphereLatitudes {
        double half_dp_sin, sin1, cos1, sin2, cos2;
    };
    struct SphereLongitude {
        double half_dl_sin, sin_dl, cos_dl;
    };
    static SphereLatitudes SphereLatitudeTerms(double lat1_deg, double lat2_deg);
    static SphereLongitude SphereLongitudeTerms(double lon1_deg, double lon2_deg);
    static void SphereRangeBearingOfTerms(const SphereLatitudes& lats, const SphereLongitude& lon,
                                          double& dist_km, double& bearing_deg);
    // The same, with the bearing's cosine and sine (from the same terms, without a library call:
    // within a few units in the last place of those of the bearing; 1 and 0 for no distance).
    static void SphereRangeBearingOfTerms(const SphereLatitudes& lats, const SphereLongitude& lon,
                                          double& dist_km, double& bearing_deg, double& cos_bearing,
                                          double& sin_bearing);

    // Distance in km between two points (either order). The six-argument
    // form also gives point 2's offsets from point 1 (north, west), as
    // LatLonToKm does.
    double Distance(double lat1_deg, double lon1_deg, double lat2_deg, double lon2_deg) const;
    double Distance(double lat1_deg, double lon1_deg, double lat2_deg, double lon2_deg,
                    double& north_km, double& west_km) const
    {
        return LatLonToKm(lat1_deg, lon1_deg, lat2_deg, lon2_deg, north_km, west_km);
    }

    // The distance of 47 CFR 73.208(c) to the letter, step (8) included:
    // the flat-earth distance rounded to the nearest whole kilometre (halves
    // away from zero), whatever the switch.
    static double Fcc73208Distance(double lat1_deg, double lon1_deg, double lat2_deg,
                                   double lon2_deg);

    // The point at dist_km and bearing_deg (clockwise from north) from the
    // start; longitude east-positive like the start, latitude held within
    // -90..90 and longitude wrapped into -180..180. Destination then
    // RangeBearing returns the distance and bearing given.
    void DestinationPoint(double lat_deg, double lon_deg, double& dest_lat_deg,
                          double& dest_lon_deg, double dist_km, double bearing_deg) const;

    // Range (km) and bearing (degrees clockwise from north) of a plane offset
    // given as km north and km EAST (callers pass y and -x of a map point).
    // Pure plane geometry, the same in both earth models.
    static void OffsetToRangeBearing(double north_km, double east_km, double& range_km,
                                     double& bearing_deg);

    // --- local plane -------------------------------------------------------
    // Projects the point into the kilometre plane about the origin: north_km
    // (negative south) and west_km (negative east). Returns the distance in km
    // between origin and point. The seven-argument forms give as their third
    // output the bearing from the origin to the point (degrees). The float
    // form is the single-precision twin of the double form.
    double LatLonToKm(double origin_lat_deg, double origin_lon_deg, double lat_deg,
                      double lon_deg, double& north_km, double& west_km) const;
    double LatLonToKm(double origin_lat_deg, double origin_lon_deg, double lat_deg,
                      double lon_deg, double& north_km, double& west_km,
                      double& bearing_deg) const;
    float LatLonToKm(float origin_lat_deg, float origin_lon_deg, float lat_deg, float lon_deg,
                     float& north_km, float& west_km, float& bearing_deg) const;

    // The same projection under the name the offset callers use: the second
    // point's offsets from the first, north first, then west; returns the
    // distance in km.
    double LocalOffsets(double lat1_deg, double lon1_deg, double lat2_deg, double lon2_deg,
                        double& north_km, double& west_km) const
    {
        return LatLonToKm(lat1_deg, lon1_deg, lat2_deg, lon2_deg, north_km, west_km);
    }
    float LocalOffsets(float lat1_deg, float lon1_deg, float lat2_deg, float lon2_deg,
                       float& north_km, float& west_km) const
    {
        float bearing = 0.0f;
        return LatLonToKm(lat1_deg, lon1_deg, lat2_deg, lon2_deg, north_km, west_km, bearing);
    }

    // Inverse of LatLonToKm: the latitude and longitude of the point north_km
    // north and east_km EAST of the origin (note: east, not west; pass -x).
    void LocalToLatLon(double origin_lat_deg, double origin_lon_deg, double north_km,
                       double east_km, double& lat_deg, double& lon_deg) const;

    // --- kilometres per degree ---------------------------------------------
    // Length in km of one degree of latitude / of longitude at a latitude:
    // the 73.208(c) KPD_lat and KPD_lon with ML = lat on the flat earth, the
    // sphere's values (R pi/180, R pi/180 cos lat) on the spherical earth.
    float KmPerDegLat(double lat_deg) const;
    float KmPerDegLon(double lat_deg) const;
    float KmPerDegreeLat(double lat_deg) const { return KmPerDegLat(lat_deg); }
    float KmPerDegreeLon(double lat_deg) const { return KmPerDegLon(lat_deg); }

    // The 73.208(c) formulas themselves, in double precision, at a middle
    // latitude ML in degrees.
    static double Fcc73208KmPerDegLat(double ml_deg);
    static double Fcc73208KmPerDegLon(double ml_deg);

    // --- areas ------------------------------------------------------------
    // The WGS-84 ellipsoid, the earth of the flat-earth model's points (its
    // 73.208 offsets are an ellipsoid's local scales, within a few parts in
    // 10^5 of WGS-84's): semi-major axis and flattening.
    static constexpr double Wgs84A_km = 6378.137;
    static constexpr double Wgs84F = 1.0 / 298.257223563;
    // The area in km² of a closed outline of (latitude, longitude) vertices
    // in degrees, on the earth its points were placed on: the sphere of
    // EarthRadiusKm when spherical, else the WGS-84 ellipsoid. Every area the
    // program shows is measured here, so that a figure and its points share
    // one earth.
    static double OutlineArea_km2(const std::vector<std::pair<double, double>>& latLon_deg, bool spherical);

    // --- comparisons and grids ---------------------------------------------
    // True when longitude a lies east of b (east positive, compared the short
    // way round the globe); false when equal.
    static bool IsEastOf(double lon_a_deg, double lon_b_deg);
    // True when latitude a lies north of b; false when equal.
    static bool IsNorthOf(double lat_a_deg, double lat_b_deg);

    // The whole multiple of step nearest to value (halves away from zero), so
    // a value already on the grid stays where it is. A step that is zero,
    // negative or not finite returns the value unchanged.
    static double SnapToStep(double value, double step);
    static double SnapToGrid(double value, double step) { return SnapToStep(value, step); }

    // --- degrees, minutes, seconds and text ---------------------------------
    // Splits decimal degrees into unsigned whole degrees, minutes and seconds
    // (seconds rounded to the nearest whole second, halves up; a rounded 60
    // is carried into the minutes and degrees) and a hemisphere flag: 1 for a
    // value >= 0 (north or east, 0 counts as north/east), 0 for a negative one.
    static void DegreesToDMS(double deg, int& hemisphere, int& whole_deg, int& minutes,
                             int& seconds);
    // Degrees-minutes-seconds text without hemisphere letter, for reports:
    // "DD-MM-SS" with a leading "-" for negative values, e.g. "38-53-52",
    // "-77-02-12".
    static std::string DegreesToDMS(double deg);
    // A coordinate in decimal degrees as report text: six decimals, e.g.
    // "38.897700", "-77.036500".
    static std::string CoordText(double deg);
    // An angle (degrees) as report text: one decimal, e.g. "123.4".
    static std::string AngleText(double deg);

private:
    std::atomic<bool> spherical_{false};
};
