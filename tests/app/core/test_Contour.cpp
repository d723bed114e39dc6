#include "app/core/Contour.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

#include "app/core/modErrorTrap.h"

namespace {

constexpr double kLat0 = 40.0;
constexpr double kLon0 = -100.0;

std::array<float, 360> Constant(float r)
{
    std::array<float, 360> a{};
    a.fill(r);
    return a;
}

// A contour of constant radius about a centre offset from the origin by the
// given km north and east.
Contour Circle(const GeoCalc& geo, float r_km, double north_km = 0, double east_km = 0)
{
    double lat = kLat0, lon = kLon0;
    geo.LocalToLatLon(kLat0, kLon0, north_km, east_km, lat, lon);
    Contour c;
    c.Create(360, Constant(r_km), lon, lat, kLon0, kLat0, geo);
    return c;
}

// Area of the overlap of two circles of radius r whose centres are d apart.
double LensArea(double r, double d)
{
    return 2 * r * r * std::acos(d / (2 * r)) - (d / 2) * std::sqrt(4 * r * r - d * d);
}

}  // namespace

// The area is measured on the earth of the points: the sphere (R = 6371.0088
// km) for the spherical plane, where a circle of radius r is pi r² to within
// r²/12R² (5e-5 at 150 km); the WGS-84 ellipsoid for the flat earth, where a
// circle of 73.208 radius r (an ellipse of r / KPD_lat by r / KPD_lon
// degrees) measures pi r² M N cos 40° (pi/180)² / (KPD_lat KPD_lon): at 40 N
// KPD_lat = 111.03267 and KPD_lon = 85.39610 km/degree against the
// ellipsoid's 111.03463 and 85.39386, 0.999991 pi r². Both within the
// 360-sided outline's 0.999949 of pi r².
TEST(Contour, ConstantRadiusAreaIsPiRSquared)
{
    for (const bool spherical : {false, true}) {
        const GeoCalc geo(spherical);
        const double scale = spherical ? 1.0 : 0.999991;
        for (const float r : {5.0f, 50.0f, 150.0f}) {
            const Contour c = Circle(geo, r);
            ASSERT_EQ(c.pointcount(), 360);
            const double want = std::numbers::pi * r * r * scale;
            EXPECT_NEAR(c.Area(), want, want * 0.0005) << "r = " << r << " spherical " << spherical;
        }
    }
}

TEST(Contour, RadialsLieOnTheirBearings)
{
    const GeoCalc geo(false);
    const Contour c = Circle(geo, 20.0f, 10.0, 0.0);
    EXPECT_NEAR(c.MyCenterLat, kLat0 + 10.0 / GeoCalc::Fcc73208KmPerDegLat(kLat0 + 5.0 / 111.0), 1e-3);
    EXPECT_EQ(c.MyPolygon.ZeroLat(), kLat0);
    EXPECT_EQ(c.MyPolygon.ZeroLon(), kLon0);
    EXPECT_NEAR(c.CenterXY().y, 10.0, 1e-6);
    // Point k is radial k: 0 north, 90 east (x grows westward, so x < 0).
    // The east-west points are placed from the centre but projected about the
    // origin, 10 km further south; the 73.208 km per degree of longitude
    // differs between the two mean latitudes by about 0.07%, hence 0.02 km.
    EXPECT_NEAR(c.Point(1, 1), 0.0, 0.002);
    EXPECT_NEAR(c.Point(2, 1), 30.0, 0.002);
    EXPECT_NEAR(c.Point(1, 91), -20.0, 0.02);
    EXPECT_NEAR(c.Point(2, 91), 10.0, 0.05);
    EXPECT_NEAR(c.Point(2, 181), -10.0, 0.002);
    EXPECT_NEAR(c.Point(1, 271), 20.0, 0.02);
    EXPECT_TRUE(c.ContainsPoint(0, 10));
    EXPECT_FALSE(c.ContainsPoint(0, -11));

    float n = 0, e = 0, s = 0, w = 0;
    c.BoundingRect(n, e, s, w);
    EXPECT_NEAR(n, 31.0, 0.01);
    EXPECT_NEAR(e, -21.0, 0.02);
}

TEST(Contour, CreateNeeds360DistancesAndReplacesTheOldOutline)
{
    Contour c;
    const std::array<float, 359> few{};
    EXPECT_THROW(c.Create(359, few, kLon0, kLat0, kLon0, kLat0), ErrObject);
    const GeoCalc geo(false);
    c = Circle(geo, 10.0f);
    c.Create(360, Constant(5.0f), kLon0, kLat0, kLon0, kLat0, geo);
    EXPECT_EQ(c.pointcount(), 360);
    EXPECT_NEAR(c.Area(), std::numbers::pi * 25.0, 0.1);
}

TEST(Contour, IntersectionWithContour)
{
    const GeoCalc geo(false);
    const Contour a = Circle(geo, 50.0f);
    struct Case {
        Contour other;
        int count;
        double area;  // of the single piece
        const char* what;
    };
    const Contour small = Circle(geo, 10.0f, 5.0, 5.0);
    const Contour big = Circle(geo, 120.0f, 0.0, 10.0);
    const Case cases[] = {
        {Circle(geo, 50.0f, 0.0, 60.0), 1, LensArea(50, 60), "lens"},
        {Circle(geo, 50.0f, 80.0, 0.0), 1, LensArea(50, 80), "small lens"},
        {Circle(geo, 50.0f, 0.0, 300.0), 0, 0, "far apart"},
        {small, 1, small.Area(), "other inside this"},
        {big, 1, a.Area(), "this inside other"},
    };
    for (const auto& c : cases) {
        std::vector<Polygon> pieces;
        EXPECT_EQ(a.IntersectionWithContour(c.other, pieces), c.count) << c.what;
        ASSERT_EQ(pieces.size(), static_cast<std::size_t>(c.count)) << c.what;
        if (c.count == 1) {
            EXPECT_NEAR(pieces[0].Area(), c.area, c.area * 0.005) << c.what;
            EXPECT_EQ(pieces[0].ZeroLat(), kLat0);
        }
    }
    std::vector<Polygon> pieces;
    a.IntersectionWithContour(small, pieces);
    EXPECT_EQ(pieces[0].RawPoints(), small.MyPolygon.RawPoints());  // the other's own outline
    a.IntersectionWithContour(big, pieces);
    EXPECT_EQ(pieces[0].RawPoints(), a.MyPolygon.RawPoints());

    // Different origins cannot be compared.
    Contour elsewhere;
    elsewhere.Create(360, Constant(50.0f), kLon0, kLat0, kLon0 + 1.0, kLat0, geo);
    EXPECT_THROW(a.IntersectionWithContour(elsewhere, pieces), ErrObject);
}

TEST(Contour, IntersectionWithNonConvexPolygonGivesTwoPieces)
{
    const GeoCalc geo(false);
    const Contour a = Circle(geo, 20.0f);
    // A U opening north whose arms reach into the circle from below: the
    // overlap is the two arm tips, not one piece.
    Polygon u;
    u.SetZeroLat(kLat0);
    u.SetZeroLon(kLon0);
    for (const auto& [x, y] : std::initializer_list<std::pair<float, float>>{
             {-30, -40}, {30, -40}, {30, 0}, {10, 0}, {10, -30}, {-10, -30}, {-10, 0}, {-30, 0}})
        u.AddPoint(x, y);
    std::vector<Polygon> pieces;
    EXPECT_EQ(a.IntersectionWithPoly(u, pieces), 2);
    // Whole overlap: the half disc below y = 0 minus the notch |x| < 10.
    double total = 0;
    for (const auto& p : pieces)
        total += p.Area();
    const double halfDisc = std::numbers::pi * 400 / 2;
    const double notch = 2 * (10 * std::sqrt(400.0 - 100) / 2 + 200 * std::asin(0.5));  // |x|<10, y<0 part of disc
    EXPECT_NEAR(total, halfDisc - notch, (halfDisc - notch) * 0.005);
    EXPECT_EQ(a.IntersectionWithPoly(Polygon(), pieces), 0);
}

TEST(Contour, CrossingPoints)
{
    const GeoCalc geo(false);
    const Contour a = Circle(geo, 50.0f);
    std::vector<double> lats, lons;

    // Two crossing points, each 50 km from both centres.
    const Contour b = Circle(geo, 50.0f, 0.0, 60.0);
    ASSERT_EQ(a.ContourCrossingPoints(b, lats, lons, geo), 2);
    ASSERT_EQ(lats.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(geo.Distance(a.MyCenterLat, a.MyCenterLon, lats[i], lons[i]), 50.0, 0.01);
        EXPECT_NEAR(geo.Distance(b.MyCenterLat, b.MyCenterLon, lats[i], lons[i]), 50.0, 0.01);
    }
    EXPECT_GT(std::fabs(lats[0] - lats[1]), 0.7);  // one north, one south of the axis

    EXPECT_EQ(a.ContourCrossingPoints(Circle(geo, 10.0f, 5.0, 5.0), lats, lons, geo), -1);
    EXPECT_TRUE(lats.empty());
    EXPECT_EQ(a.ContourCrossingPoints(Circle(geo, 120.0f), lats, lons, geo), -2);
    EXPECT_EQ(a.ContourCrossingPoints(Circle(geo, 50.0f, 0.0, 400.0), lats, lons, geo), 0);
}

TEST(Contour, NotchedContourDoesNotContainACircleAcrossTheNotch)
{
    // A 50 km contour with a deep notch: radials 80..100 pulled in to 5 km. A
    // 10 km circle 30 km east of the centre straddles the notch: some of its
    // points lie in the notch, so it is neither contained nor containing.
    const GeoCalc geo(false);
    auto radials = Constant(50.0f);
    for (int k = 80; k <= 100; ++k)
        radials[static_cast<std::size_t>(k)] = 5.0f;
    Contour notched;
    notched.Create(360, radials, kLon0, kLat0, kLon0, kLat0, geo);
    const Contour c = Circle(geo, 10.0f, 0.0, 30.0);
    std::vector<double> lats, lons;
    EXPECT_GT(notched.ContourCrossingPoints(c, lats, lons, geo), 0);
    std::vector<Polygon> pieces;
    const int n = notched.IntersectionWithContour(c, pieces);
    ASSERT_GE(n, 1);
    double total = 0;
    for (const auto& p : pieces)
        total += p.Area();
    EXPECT_LT(total, c.Area() * 0.9);
}
