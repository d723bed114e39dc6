#include "app/core/LineSegment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "app/core/clsLatLon.h"
#include "app/core/modCartesian.h"

using std::numbers::pi;

TEST(LineSegment, MagnitudeAndAngle)
{
    struct Case {
        LineSegment s;
        double magnitude, angle;
    };
    const Case cases[] = {
        {{0, 0, 3, 4}, 5.0, std::atan2(4.0, 3.0)},
        {{1, 1, 1, 3}, 2.0, pi / 2},
        {{0, 0, -2, 0}, 2.0, pi},
        {{0, 0, -1, -1}, std::sqrt(2.0), -3 * pi / 4},
        {{0, 0, 0, -1}, 1.0, -pi / 2},
        {{2, 2, 2, 2}, 0.0, pi / 2},  // no direction: pi/2 by the ATan2 rule
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(c.s.Magnitude(), c.magnitude, 1e-12);
        EXPECT_NEAR(c.s.Angle(), c.angle, 1e-12);
    }
}

TEST(LineSegment, ContainsPoint)
{
    const LineSegment s(0, 0, 10, 0);
    EXPECT_TRUE(s.ContainsPoint(5, 0));
    EXPECT_TRUE(s.ContainsPoint(0, 0));
    EXPECT_TRUE(s.ContainsPoint(10, 0.0005));
    EXPECT_FALSE(s.ContainsPoint(10.01, 0));
    EXPECT_FALSE(s.ContainsPoint(5, 0.01));
    EXPECT_TRUE(s.ContainsPoint(5, 0.01, 0.02));
    EXPECT_NEAR(s.DistanceTo(13, 4), 5.0, 1e-12);
}

TEST(LineSegment, Intersects)
{
    struct Case {
        LineSegment a, b;
        bool includeEnds, meets;
        PlanePoint at;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {0, 10, 10, 0}, false, true, {5, 5}},
        {{0, 0, 10, 0}, {5, -5, 5, 0}, false, false, {}},  // touches at an end
        {{0, 0, 10, 0}, {5, -5, 5, 0}, true, true, {5, 0}},
        {{0, 0, 10, 0}, {0, 1, 10, 1}, true, false, {}},   // parallel
        {{0, 0, 10, 0}, {2, 0, 8, 0}, true, false, {}},    // collinear overlap: parallel
        {{0, 0, 1, 1}, {5, 0, 6, -1}, true, false, {}},    // lines meet beyond both
    };
    for (const auto& c : cases) {
        PlanePoint at{-99, -99};
        EXPECT_EQ(c.a.Intersects(c.b, c.includeEnds, at), c.meets);
        if (c.meets) {
            EXPECT_NEAR(at.x, c.at.x, 1e-12);
            EXPECT_NEAR(at.y, c.at.y, 1e-12);
        }
    }
}

TEST(ModCartesian, DistanceAndLines)
{
    EXPECT_FLOAT_EQ(modCartesian::CartesianDistance(1, 1, 4, 5), 5.0f);
    EXPECT_TRUE(modCartesian::DIsPointInLine(20, 20, 0, 0, 1, 1));  // the line, not the segment
    EXPECT_FALSE(modCartesian::DIsPointInLine(20, 20.001, 0, 0, 1, 1));

    double X = -1, Y = -1;
    EXPECT_TRUE(modCartesian::DIntersectionOfTwoLines(0, 0, 1, 1, 0, 4, 1, 3, X, Y));
    EXPECT_DOUBLE_EQ(X, 2.0);
    EXPECT_DOUBLE_EQ(Y, 2.0);
    X = Y = -1;
    EXPECT_FALSE(modCartesian::DIntersectionOfTwoLines(0, 0, 1, 1, 0, 1, 1, 2, X, Y));
    EXPECT_EQ(X, -1.0);  // unchanged
}

TEST(ModCartesian, DoesSegmentIntersectSegment)
{
    struct Case {
        float s[8];
        bool ends, meets;
        float x, y;
        const char* what;
    };
    const Case cases[] = {
        {{0, 0, 10, 10, 0, 10, 10, 0}, false, true, 5, 5, "crossing"},
        {{0, 0, 10, 0, 5, 0, 5, 10}, false, false, 5, 0, "T at an end, ends excluded"},
        {{0, 0, 10, 0, 5, 0, 5, 10}, true, true, 5, 0, "T at an end, ends included"},
        {{0, 0, 10, 0, 10, 0, 20, 5}, true, true, 10, 0, "shared end point"},
        {{5, -5, 5, 5, 0, 0, 10, 0}, false, true, 5, 0, "vertical across horizontal"},
        {{0, 0, 10, 0, 0, 0.0005f, 10, 0.0006f}, true, false, 0, 0, "near parallel"},
        {{0, 0, 1, 1, 5, 0, 6, -1}, true, false, 0, 0, "lines meet beyond both"},
    };
    for (const auto& c : cases) {
        float X = 0, Y = 0;
        const bool got = modCartesian::DoesSegmentIntersectSegment(c.s[0], c.s[1], c.s[2], c.s[3], c.s[4], c.s[5],
                                                                   c.s[6], c.s[7], c.ends, X, Y);
        EXPECT_EQ(got, c.meets) << c.what;
        if (c.meets) {
            EXPECT_NEAR(X, c.x, 1e-5) << c.what;
            EXPECT_NEAR(Y, c.y, 1e-5) << c.what;
        }
    }
}

TEST(ModCartesian, ATan2Rule)
{
    struct Case {
        double y, x, want;
    };
    const Case cases[] = {
        {0, 0, pi / 2}, {1, 0, pi / 2}, {-1, 0, -pi / 2}, {0, -1, pi},
        {1, 1, pi / 4}, {-1, -1, -3 * pi / 4}, {1, -1, 3 * pi / 4}, {0, 1e-8, pi / 2},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(modCartesian::ATan2(c.y, c.x), c.want, 1e-12) << c.y << "," << c.x;
}

TEST(ClsLatLon, NewObjectIsEmpty)
{
    clsLatLon p;
    EXPECT_EQ(p.Lat, 0.0);
    EXPECT_EQ(p.Lon, 0.0);
    EXPECT_TRUE(p.Value.isEmpty());
    p.Value = "KXYZ";
    EXPECT_EQ(p.Value.toText(), "KXYZ");
}
