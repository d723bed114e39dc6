/*
 * Checks distances, bearings, destination points and segment crossings on the globe, mostly near
 * 40 N 100 W. DistBear and dSprong_Again work on a sphere and are also tested as inverses of each
 * other; ApproxDistance works on an ellipsoid, so its results differ slightly for the same points.
 */
#include "components/am/groundwave/modSphere.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace qvxAMGWave::modSphere;

TEST(modSphere, DistanceAndBearingOnTheSphere)
{
    struct Case { double lat1, lon1, lat2, lon2, dist, bearing; };
    // A great circle going east at 40 N starts a little north of east: 90 - 0.5 x sin 40 = 89.679.
    // The way back is therefore 270.321, not 269.679. Coincident points have bearing 0.
    const Case cases[] = {
        {40, -100, 40, -99, 85.168, 89.679},
        {40, -99, 40, -100, 85.168, 270.321},
        {40, -100, 41, -100, 111.18, 0},
        {40, -100, 39, -100, 111.18, 180},
        {40, -100, 40, -100, 0, 0},
    };
    for (const Case& c : cases) {
        const DistBearing r = DistBear(c.lat1, c.lon1, c.lat2, c.lon2);
        EXPECT_NEAR(r.dist_km, c.dist, 2e-3) << c.lat2 << " " << c.lon2;
        EXPECT_NEAR(r.bearing_deg, c.bearing, 2e-3) << c.lat2 << " " << c.lon2;
    }
}

TEST(modSphere, DestinationPointRoundsTheBearing)
{
    struct Case { double bearing, lat, lon; };
    // Halves round to the even degree: 89.5 goes up to 90 and 90.5 goes down to 90, so the first
    // three cases share one destination.
    const Case cases[] = {{90, 39.99408, -98.82593}, {89.5, 39.99408, -98.82593}, {90.5, 39.99408, -98.82593},
                          {270, 39.99408, -101.17407}};
    for (const Case& c : cases) {
        const LatLon p = dSprong_Again(40, -100, 100, c.bearing);
        EXPECT_NEAR(p.lat, c.lat, 1e-5) << c.bearing;
        EXPECT_NEAR(p.lon, c.lon, 1e-5) << c.bearing;
    }
    const LatLon a = dSprong_Again(40, -100, 100, -45);
    const LatLon b = dSprong_Again(40, -100, 100, 315);
    EXPECT_EQ(a.lat, b.lat);
    EXPECT_EQ(a.lon, b.lon);
    const LatLon same = dSprong_Again(40, -100, 0.05, 10);
    EXPECT_NEAR(same.lat, 40, 1e-9);
    EXPECT_NEAR(same.lon, -100, 1e-9);  // the shortened degree constants
    // The destination round trip agrees with the distance and bearing.
    const DistBearing back = DistBear(40, -100, dSprong_Again(40, -100, 250, 35).lat, dSprong_Again(40, -100, 250, 35).lon);
    // The tight tolerance holds because 35 is a whole degree; a fractional bearing would come back
    // rounded.
    EXPECT_NEAR(back.dist_km, 250, 1e-6);
    EXPECT_NEAR(back.bearing_deg, 35, 1e-6);
}

TEST(modSphere, EllipsoidDistanceAndSegments)
{
    EXPECT_NEAR(ApproxDistance(40, -100, 40, -99), 85.393, 2e-3);
    EXPECT_NEAR(ApproxDistance(40, -100, 41, -100), 111.045, 2e-3);
    EXPECT_EQ(ApproxDistance(40, -100, 40, -100), 0);

    LatLon at;
    EXPECT_TRUE(GCIntersectSegment(40, -100, 41, -99, 41, -100, 40, -99, at));
    EXPECT_NEAR(at.lat, 40.5, 0.01);
    EXPECT_NEAR(at.lon, -99.5, 0.01);
    // These segments stop at 99.8 W, short of where their lines would meet, so a crossing of the
    // extended circles must not count.
    EXPECT_FALSE(GCIntersectSegment(40, -100, 40.2, -99.8, 41, -100, 40.8, -99.8, at));
    // A very short second segment is its first point.
    EXPECT_TRUE(GCIntersectSegment(40, -100, 40, -99, 40.00001, -99.5, 40.00001, -99.50001, at));
    EXPECT_EQ(at.lat, 40.00001);
    // Two equal end points define no great circle, so a first segment without length throws.
    EXPECT_THROW(GCIntersectSegment(40, -100, 40, -100, 41, -100, 40, -99, at), std::domain_error);
    // Arguments beyond 1 or -1 are taken as the limit, where std::acos and std::asin would give
    // NaN.
    EXPECT_EQ(ACos(1.5), 0);
    EXPECT_EQ(ACos(-1.5), 3.14159265358979);
    EXPECT_EQ(Asin(2), 1.570796326794895);
}
