#include "platform/tools/GeoCalc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr double kKm = 0.01;  // distances to 0.01 km

// Expected values below are worked out from the text of 47 CFR 73.208(c):
//   ML = (LAT1 + LAT2) / 2
//   KPDlat = 111.13209 - 0.56605 cos(2ML) + 0.00120 cos(4ML)
//   KPDlon = 111.41513 cos(ML) - 0.09455 cos(3ML) + 0.00012 cos(5ML)
//   NS = KPDlat (LAT1 - LAT2), EW = KPDlon (LON1 - LON2), DIST = sqrt(NS^2 + EW^2)
struct FlatCase {
    const char* what;
    double lat1, lon1, lat2, lon2;
    double dist_km;
    double bearing_deg;  // from point 1 towards point 2
};

// North-south pair, 40 N -> 41 N on 75 W:
//   ML = 40.5; cos 81 = 0.156434, cos 162 = -0.951057
//   KPDlat = 111.13209 - 0.56605*0.156434 + 0.00120*(-0.951057)
//          = 111.13209 - 0.088549 - 0.001141 = 111.042400
//   NS = 111.0424 * 1.0 = 111.0424 km, EW = 0 -> DIST 111.04 km, due north.
// East-west pair, 75 W -> 74 W on 40 N:
//   ML = 40; cos 40 = 0.766044, cos 120 = -0.5, cos 200 = -0.939693
//   KPDlon = 111.41513*0.766044 - 0.09455*(-0.5) + 0.00012*(-0.939693)
//          = 85.348940 + 0.047275 - 0.000113 = 85.396102
//   DIST = 85.40 km, due east.
// Diagonal pair, (40 N, 75 W) -> (40.5 N, 74.5 W):
//   ML = 40.25; cos 80.5 = 0.165048, cos 161 = -0.945519,
//   cos 40.25 = 0.763232, cos 120.75 = -0.511293, cos 201.25 = -0.932008
//   KPDlat = 111.13209 - 0.093425 - 0.001135 = 111.037530 -> NS = 55.5188 km
//   KPDlon = 111.41513*0.763232 + 0.09455*0.511293 - 0.00012*0.932008
//          = 85.035593 + 0.048343 - 0.000112 = 85.0838 -> EW = 0.5 * 85.0838 = 42.5419 km
//   DIST = sqrt(55.5188^2 + 42.5419^2) = 69.944 km,
//   bearing = atan2(EW, NS) = atan(42.5419 / 55.5188) = 37.46 degrees.
// South-west pair, (38.9 N, 77.0 W) -> (38.0 N, 78.5 W):
//   ML = 38.45; cos 38.45 = 0.783151, cos 76.9 = 0.226651, cos 115.35 = -0.428147,
//   cos 153.8 = -0.897258, cos 192.25 = -0.977231
//   KPDlat = 111.13209 - 0.128296 - 0.001077 = 111.002717 -> NS = -0.9 * 111.0027 = -99.9024 km
//   KPDlon = 87.254870 + 0.040481 - 0.000117 = 87.295234 -> EW = -1.5 * 87.2952 = -130.9428 km
//   DIST = sqrt(99.9024^2 + 130.9428^2) = 164.70 km,
//   bearing = 180 + atan(130.9428 / 99.9024) = 232.66 degrees.
const FlatCase kFlatCases[] = {
    {"north-south", 40.0, -75.0, 41.0, -75.0, 111.0424, 0.0},
    {"south-north", 41.0, -75.0, 40.0, -75.0, 111.0424, 180.0},
    {"east-west", 40.0, -75.0, 40.0, -74.0, 85.3961, 90.0},
    {"west-east", 40.0, -74.0, 40.0, -75.0, 85.3961, 270.0},
    {"diagonal", 40.0, -75.0, 40.5, -74.5, 69.944, 37.46},
    {"south-west", 38.9, -77.0, 38.0, -78.5, 164.70, 232.66},
};

TEST(GeoCalc, FlatEarthRangeBearingMatches73208)
{
    const GeoCalc geo(false);
    for (const auto& c : kFlatCases) {
        SCOPED_TRACE(c.what);
        double dist = -1.0, bearing = -1.0;
        // Argument order: A's latitude, B's longitude, B's latitude, A's longitude.
        geo.RangeBearing(c.lat1, c.lon2, c.lat2, c.lon1, dist, bearing);
        EXPECT_NEAR(dist, c.dist_km, kKm);
        EXPECT_NEAR(bearing, c.bearing_deg, 0.01);
        EXPECT_NEAR(geo.Distance(c.lat1, c.lon1, c.lat2, c.lon2), c.dist_km, kKm);
        EXPECT_NEAR(geo.Distance(c.lat2, c.lon2, c.lat1, c.lon1), c.dist_km, kKm);
    }
}

TEST(GeoCalc, Fcc73208DistanceRoundsToWholeKilometres)
{
    // 73.208(c)(8): 69.944 km -> 70 km, 164.70 km -> 165 km, 111.04 km -> 111 km.
    EXPECT_EQ(GeoCalc::Fcc73208Distance(40.0, -75.0, 40.5, -74.5), 70.0);
    EXPECT_EQ(GeoCalc::Fcc73208Distance(38.9, -77.0, 38.0, -78.5), 165.0);
    EXPECT_EQ(GeoCalc::Fcc73208Distance(40.0, -75.0, 41.0, -75.0), 111.0);
    // The rule is the rule whatever the earth switch says.
    GeoCalc::Instance().SetSphericalEarth(true);
    EXPECT_EQ(GeoCalc::Fcc73208Distance(40.0, -75.0, 40.5, -74.5), 70.0);
    GeoCalc::Instance().SetSphericalEarth(false);
}

TEST(GeoCalc, KmPerDegreeFollows73208Formula)
{
    const GeoCalc geo(false);
    // At ML = 0 every cosine is 1:
    //   KPDlat = 111.13209 - 0.56605 + 0.00120 = 110.56724
    //   KPDlon = 111.41513 - 0.09455 + 0.00012 = 111.32070
    // At ML = 60: cos 60 = 0.5, cos 120 = -0.5, cos 180 = -1, cos 240 = -0.5, cos 300 = 0.5
    //   KPDlat = 111.13209 + 0.283025 - 0.00060 = 111.414515
    //   KPDlon = 55.707565 + 0.09455 + 0.00006 = 55.802175
    struct Case { double lat, per_lat, per_lon; };
    const Case cases[] = {{0.0, 110.56724, 111.32070}, {60.0, 111.414515, 55.802175},
                          {-60.0, 111.414515, 55.802175}, {40.0, 111.032669, 85.396102}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lat);
        EXPECT_NEAR(geo.KmPerDegLat(c.lat), c.per_lat, 1e-4);
        EXPECT_NEAR(geo.KmPerDegLon(c.lat), c.per_lon, 1e-4);
        EXPECT_NEAR(geo.KmPerDegreeLat(c.lat), c.per_lat, 1e-4);
        EXPECT_NEAR(geo.KmPerDegreeLon(c.lat), c.per_lon, 1e-4);
        // Worked with six-digit cosines: good to 1e-5 km.
        EXPECT_NEAR(GeoCalc::Fcc73208KmPerDegLat(c.lat), c.per_lat, 1e-5);
        EXPECT_NEAR(GeoCalc::Fcc73208KmPerDegLon(c.lat), c.per_lon, 1e-5);
    }
}

TEST(GeoCalc, SphericalEarthUsesMeanRadius)
{
    const GeoCalc geo(true);
    // One degree of arc on a sphere of R = 6371.0088 km: R * pi / 180 = 111.19508 km.
    const double arc = 6371.0088 * 3.14159265358979 / 180.0;
    double dist = 0.0, bearing = -1.0;
    geo.RangeBearing(40.0, -75.0, 41.0, -75.0, dist, bearing);
    EXPECT_NEAR(dist, arc, kKm);
    EXPECT_NEAR(bearing, 0.0, 1e-9);
    // Along the equator a degree of longitude is the same arc, due east.
    geo.RangeBearing(0.0, 11.0, 0.0, 10.0, dist, bearing);
    EXPECT_NEAR(dist, arc, kKm);
    EXPECT_NEAR(bearing, 90.0, 1e-9);
    EXPECT_NEAR(geo.KmPerDegLat(40.0), arc, 1e-3);
    EXPECT_NEAR(geo.KmPerDegLon(60.0), arc / 2.0, 1e-3);
    // A quarter of the globe, pole to equator.
    EXPECT_NEAR(geo.Distance(0.0, 0.0, 90.0, 0.0), arc * 90.0, kKm);
}

// The sphere's distance and bearing as haversine and initial course put them, step by step: the
// reference the parts (taken once a row and once a column by the path-loss server) must give
// bit for bit.
void ReferenceSphereRangeBearing(double lat1, double lon1, double lat2, double lon2, double& dist_km,
                                 double& bearing_deg)
{
    const double rad = GeoCalc::DegToRad();
    const double p1 = lat1 * rad, p2 = lat2 * rad;
    const double dl = std::remainder(lon2 - lon1, 360.0) * rad;
    const double sdp = std::sin((p2 - p1) / 2.0);
    const double sdl = std::sin(dl / 2.0);
    double a = sdp * sdp + std::cos(p1) * std::cos(p2) * sdl * sdl;
    a = std::clamp(a, 0.0, 1.0);
    dist_km = GeoCalc::EarthRadiusKm * 2.0 * std::atan2(std::sqrt(a), std::sqrt(1.0 - a));
    bearing_deg = 0.0;
    if (dist_km == 0.0) return;
    const double y = std::sin(dl) * std::cos(p2);
    const double x = std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl);
    if (y == 0.0 && x == 0.0) return;
    bearing_deg = std::atan2(y, x) / rad;
    if (bearing_deg < 0.0) bearing_deg += 360.0;
    if (bearing_deg >= 360.0) bearing_deg -= 360.0;
}

TEST(GeoCalc, SphereRangeBearingOfTermsGivesRangeBearingsBits)
{
    const GeoCalc geo(true);
    struct Pair {
        double lat1, lon1, lat2, lon2;
    };
    std::vector<Pair> pairs = {
        {46.5, -121.5, 46.5, -121.5},        // the site itself
        {46.5, -121.5, 46.5, -121.2},        // due east
        {46.5, -121.5, 46.3, -121.5},        // due south
        {-33.9, 18.4, -34.2, 18.1},          // south and west
        {0.0, 179.9, 0.1, -179.8},           // across the antimeridian
        {89.95, 10.0, 89.9, -170.0},         // over the pole
        {12.0, -60.0, -20.0, 100.0},         // far apart
    };
    // A 3" grid's worth of points about an off-centre site, on a step that meets few round values.
    for (int i = -40; i <= 40; ++i)
        for (int j = -30; j <= 50; ++j)
            pairs.push_back({46.51234, -121.48765, 46.51234 + i * 0.0057123, -121.48765 + j * 0.0083917});
    for (const Pair& p : pairs) {
        double want_d = 0, want_b = 0, d = 0, b = 0, range_d = 0, range_b = 0, plane_b = 0, north = 0, west = 0;
        ReferenceSphereRangeBearing(p.lat1, p.lon1, p.lat2, p.lon2, want_d, want_b);
        GeoCalc::SphereRangeBearingOfTerms(GeoCalc::SphereLatitudeTerms(p.lat1, p.lat2),
                                           GeoCalc::SphereLongitudeTerms(p.lon1, p.lon2), d, b);
        geo.RangeBearing(p.lat1, p.lon2, p.lat2, p.lon1, range_d, range_b);
        const double plane_d = geo.LatLonToKm(p.lat1, p.lon1, p.lat2, p.lon2, north, west, plane_b);
        for (const double got_d : {d, range_d, plane_d})
            ASSERT_EQ(std::bit_cast<std::uint64_t>(got_d), std::bit_cast<std::uint64_t>(want_d))
                << p.lat1 << " " << p.lon1 << " to " << p.lat2 << " " << p.lon2;
        for (const double got_b : {b, range_b, plane_b})
            ASSERT_EQ(std::bit_cast<std::uint64_t>(got_b), std::bit_cast<std::uint64_t>(want_b))
                << p.lat1 << " " << p.lon1 << " to " << p.lat2 << " " << p.lon2;
    }
}

TEST(GeoCalc, DueNorthIsZeroAndDueEastIsNinety)
{
    for (const bool spherical : {false, true}) {
        SCOPED_TRACE(spherical);
        const GeoCalc geo(spherical);
        double dist = 0.0, bearing = -1.0;
        geo.RangeBearing(35.0, -100.0, 35.5, -100.0, dist, bearing);
        EXPECT_NEAR(bearing, 0.0, 1e-9);
        geo.RangeBearing(35.0, -100.0, 34.5, -100.0, dist, bearing);
        EXPECT_NEAR(bearing, 180.0, 1e-9);
        geo.RangeBearing(0.0, -99.5, 0.0, -100.0, dist, bearing);
        EXPECT_NEAR(bearing, 90.0, 1e-9);
        geo.RangeBearing(0.0, -100.5, 0.0, -100.0, dist, bearing);
        EXPECT_NEAR(bearing, 270.0, 1e-9);
        // Same point: distance 0 and a bearing inside 0..360.
        geo.RangeBearing(35.0, -100.0, 35.0, -100.0, dist, bearing);
        EXPECT_EQ(dist, 0.0);
        EXPECT_EQ(bearing, 0.0);
    }
    // On the flat earth a station on the same parallel is due east.
    const GeoCalc flat(false);
    double dist = 0.0, bearing = -1.0;
    flat.RangeBearing(40.0, -74.0, 40.0, -75.0, dist, bearing);
    EXPECT_NEAR(bearing, 90.0, 1e-9);
}

TEST(GeoCalc, DestinationRoundTrips)
{
    struct Case { double lat, lon, dist_km, bearing_deg; };
    const Case cases[] = {
        {40.0, -75.0, 0.0, 0.0},      {40.0, -75.0, 50.0, 0.0},     {40.0, -75.0, 50.0, 45.0},
        {40.0, -75.0, 120.0, 90.0},   {40.0, -75.0, 300.0, 225.0},  {40.0, -75.0, 474.0, 359.0},
        {25.8, -80.2, 80.0, 135.0},   {61.2, -149.9, 200.0, 300.0}, {18.4, -66.1, 30.0, 200.0},
        {-33.9, 151.2, 150.0, 10.0},  {0.0, 179.9, 100.0, 90.0},    {47.6, -122.3, 1.0, 271.0},
    };
    for (const bool spherical : {false, true}) {
        const GeoCalc geo(spherical);
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << (spherical ? "sphere " : "flat ") << c.lat << ","
                                            << c.lon << " " << c.dist_km << "km @" << c.bearing_deg);
            double lat = 0.0, lon = 0.0;
            geo.DestinationPoint(c.lat, c.lon, lat, lon, c.dist_km, c.bearing_deg);
            double dist = 0.0, bearing = 0.0;
            geo.RangeBearing(c.lat, lon, lat, c.lon, dist, bearing);
            EXPECT_NEAR(dist, c.dist_km, kKm);
            if (c.dist_km > 0.0) {
                EXPECT_NEAR(bearing, c.bearing_deg, 1e-6);
            }
        }
    }
}

TEST(GeoCalc, DestinationCornersAndAliasing)
{
    const GeoCalc geo(false);
    double lat = 0.0, lon = 0.0;
    geo.DestinationPoint(40.0, -75.0, lat, lon, 10.0, 45.0);
    EXPECT_GT(lat, 40.0);
    EXPECT_GT(lon, -75.0);  // north-east
    geo.DestinationPoint(40.0, -75.0, lat, lon, 10.0, 225.0);
    EXPECT_LT(lat, 40.0);
    EXPECT_LT(lon, -75.0);  // south-west
    // The same variables for start and result.
    double a = 40.0, b = -75.0;
    geo.DestinationPoint(a, b, a, b, 111.0424, 0.0);
    EXPECT_NEAR(a, 41.0, 1e-6);
    EXPECT_NEAR(b, -75.0, 1e-9);
}

TEST(GeoCalc, LocalPlaneIsNorthAndWest)
{
    for (const bool spherical : {false, true}) {
        SCOPED_TRACE(spherical);
        const GeoCalc geo(spherical);
        double north = 0.0, west = 0.0;
        // A point north-west of the origin: both offsets positive.
        double d = geo.LatLonToKm(40.0, -75.0, 40.2, -75.3, north, west);
        EXPECT_GT(north, 0.0);
        EXPECT_GT(west, 0.0);
        EXPECT_NEAR(d, std::hypot(north, west), 1e-9);
        EXPECT_NEAR(d, geo.Distance(40.0, -75.0, 40.2, -75.3), 1e-9);
        // South-east: both negative.
        geo.LatLonToKm(40.0, -75.0, 39.8, -74.7, north, west);
        EXPECT_LT(north, 0.0);
        EXPECT_LT(west, 0.0);
        // The inverse takes an EAST offset: pass -west.
        double lat = 0.0, lon = 0.0;
        geo.LocalToLatLon(40.0, -75.0, north, -west, lat, lon);
        EXPECT_NEAR(lat, 39.8, 1e-9);
        EXPECT_NEAR(lon, -74.7, 1e-9);
        // LocalOffsets is the same projection.
        double n2 = 0.0, w2 = 0.0;
        EXPECT_NEAR(geo.LocalOffsets(40.0, -75.0, 39.8, -74.7, n2, w2), std::hypot(north, west), 1e-9);
        EXPECT_EQ(n2, north);
        EXPECT_EQ(w2, west);
        double n3 = 0.0, w3 = 0.0;
        geo.Distance(40.0, -75.0, 39.8, -74.7, n3, w3);
        EXPECT_EQ(n3, north);
        EXPECT_EQ(w3, west);
        // Third output: bearing from the origin.
        double bearing = -1.0;
        geo.LatLonToKm(40.0, -75.0, 39.8, -74.7, north, west, bearing);
        EXPECT_GT(bearing, 90.0);
        EXPECT_LT(bearing, 180.0);
        // Single-precision twin.
        float nf = 0, wf = 0, bf = 0;
        const float df = geo.LatLonToKm(40.0f, -75.0f, 39.8f, -74.7f, nf, wf, bf);
        EXPECT_NEAR(df, std::hypot(north, west), 0.01);
        EXPECT_NEAR(nf, north, 0.01);
        EXPECT_NEAR(wf, west, 0.01);
    }
    // Flat earth: the offsets are NS and EW of 73.208(c) (east-west pair above).
    const GeoCalc flat(false);
    double north = 0.0, west = 0.0;
    flat.LatLonToKm(40.0, -75.0, 40.0, -74.0, north, west);
    EXPECT_NEAR(north, 0.0, 1e-12);
    EXPECT_NEAR(west, -85.3961, kKm);
}

TEST(GeoCalc, AntimeridianIsCrossedTheShortWay)
{
    for (const bool spherical : {false, true}) {
        const GeoCalc geo(spherical);
        // 179.5 E to 179.5 W on the equator: one degree, going east.
        double dist = 0.0, bearing = 0.0;
        geo.RangeBearing(0.0, -179.5, 0.0, 179.5, dist, bearing);
        EXPECT_NEAR(dist, geo.KmPerDegLon(0.0), 0.01);
        EXPECT_NEAR(bearing, 90.0, 1e-9);
    }
    EXPECT_TRUE(GeoCalc::IsEastOf(-179.5, 179.5));
    EXPECT_FALSE(GeoCalc::IsEastOf(179.5, -179.5));
}

TEST(GeoCalc, OffsetToRangeBearing)
{
    struct Case { double north, east, range, bearing; };
    const Case cases[] = {{10, 0, 10, 0}, {0, 10, 10, 90}, {-10, 0, 10, 180}, {0, -10, 10, 270},
                          {3, 4, 5, 53.130102}, {-3, -4, 5, 233.130102}, {0, 0, 0, 0}};
    for (const auto& c : cases) {
        double range = -1, bearing = -1;
        GeoCalc::OffsetToRangeBearing(c.north, c.east, range, bearing);
        EXPECT_NEAR(range, c.range, 1e-9);
        EXPECT_NEAR(bearing, c.bearing, 1e-6);
    }
}

TEST(GeoCalc, ComparisonsAndSnapping)
{
    EXPECT_TRUE(GeoCalc::IsEastOf(-74.0, -75.0));
    EXPECT_FALSE(GeoCalc::IsEastOf(-75.0, -74.0));
    EXPECT_FALSE(GeoCalc::IsEastOf(-75.0, -75.0));
    EXPECT_TRUE(GeoCalc::IsNorthOf(40.1, 40.0));
    EXPECT_FALSE(GeoCalc::IsNorthOf(40.0, 40.1));

    struct Case { double value, step, want; };
    const Case cases[] = {
        {0.123, 0.05, 0.10}, {0.126, 0.05, 0.15}, {-0.124, 0.05, -0.10}, {40.25, 0.25, 40.25},
        {-75.0 + 7 * (1.0 / 120.0), 1.0 / 120.0, -75.0 + 7 * (1.0 / 120.0)},
        {3.7, 0.0, 3.7},     {3.7, -1.0, 3.7},
    };
    for (const auto& c : cases) {
        const double got = GeoCalc::SnapToStep(c.value, c.step);
        EXPECT_NEAR(got, c.want, 1e-12);
        if (c.step > 0.0) {
            EXPECT_LE(std::fabs(got - c.value), c.step);
            EXPECT_NEAR(std::remainder(got / c.step, 1.0), 0.0, 1e-9);
            EXPECT_EQ(GeoCalc::SnapToGrid(got, c.step), got);  // on-grid stays put
        }
    }
}

TEST(GeoCalc, DegreesToDmsSplitAndText)
{
    struct Case { double deg; int hemi, d, m, s; const char* text; };
    const Case cases[] = {
        {38.8977, 1, 38, 53, 52, "38-53-52"},     // 0.8977*60 = 53.862', 0.862*60 = 51.72"
        {-77.0365, 0, 77, 2, 11, "-77-02-11"},    // 0.0365*60 = 2.19', 0.19*60 = 11.4"
        {10.999999, 1, 11, 0, 0, "11-00-00"},     // 59.9964" rounds up and carries
        {0.0, 1, 0, 0, 0, "00-00-00"},
        {-0.5, 0, 0, 30, 0, "-00-30-00"},
        {-122.5, 0, 122, 30, 0, "-122-30-00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.deg);
        int hemi = -1, d = -1, m = -1, s = -1;
        GeoCalc::DegreesToDMS(c.deg, hemi, d, m, s);
        EXPECT_EQ(hemi, c.hemi);
        EXPECT_EQ(d, c.d);
        EXPECT_EQ(m, c.m);
        EXPECT_EQ(s, c.s);
        EXPECT_EQ(GeoCalc::DegreesToDMS(c.deg), c.text);
    }
    EXPECT_EQ(GeoCalc::CoordText(38.8977), "38.897700");
    EXPECT_EQ(GeoCalc::CoordText(-77.0365), "-77.036500");
    EXPECT_EQ(GeoCalc::AngleText(123.44), "123.4");
}

TEST(GeoCalc, ConstantsAndSwitch)
{
    EXPECT_DOUBLE_EQ(GeoCalc::Pi(), std::acos(-1.0));
    EXPECT_DOUBLE_EQ(GeoCalc::HalfPi(), std::acos(-1.0) / 2.0);
    EXPECT_DOUBLE_EQ(GeoCalc::DegToRad() * 180.0, std::acos(-1.0));
    GeoCalc& geo = GeoCalc::Instance();
    EXPECT_FALSE(geo.SphericalEarth());  // flat earth until a mode says otherwise
    geo.SetSphericalEarth(true);
    EXPECT_TRUE(GeoCalc::Instance().SphericalEarth());
    geo.SetSphericalEarth(false);
}

} // namespace
