/*
 * Checks how sparse radials are filled out to 360 degrees by straight-line interpolation around
 * the circle, from eight fixed bearings or from whichever bearings hold a value.
 */
#include "app/contours/DistToContour.h"

#include <gtest/gtest.h>

TEST(Radials, EightRadialSmoothing)
{
    std::array<float, 360> r{};
    r.fill(0);
    r[0] = 100;
    r[45] = 145;
    r[315] = 55;
    // Bearings between two 45-degree radials lie on the line joining them: from 100 to 145,
    // bearing 1 gets 101.
    GCI_MexicanizeRadials(r);
    EXPECT_FLOAT_EQ(r[1], 101);
    EXPECT_FLOAT_EQ(r[44], 144);
    EXPECT_FLOAT_EQ(r[45], 145);
    EXPECT_NEAR(r[359], 99, 1e-4);   // the sector from 315 runs toward the value at 0
}

TEST(Radials, DistNtoDist360)
{
    auto blank = [] {
        std::array<float, 360> d;
        // -1 marks a bearing without a value.
        d.fill(-1);
        return d;
    };
    {
        auto d = blank();
        DistNtoDist360(d);
        EXPECT_EQ(d, blank());
    }
    {
        auto d = blank();
        d[0] = 10;
        d[180] = 30;
        DistNtoDist360(d);
        EXPECT_NEAR(d[90], 20, 1e-4);
        // The gap after 180 closes through north: 30 - 20 x 179 / 180 = 10.11.
        EXPECT_NEAR(d[359], 10.11, 0.005);
        EXPECT_FLOAT_EQ(d[180], 30);
    }
    {
        auto d = blank();
        d[45] = 12.5f;
        DistNtoDist360(d);
        EXPECT_FLOAT_EQ(d[0], 12.5f);
        EXPECT_FLOAT_EQ(d[359], 12.5f);
    }
    {
        auto d = blank();
        for (int a = 0; a < 360; a += 30)
            d[static_cast<std::size_t>(a)] = 1;
        DistNtoDist360(d);
        for (float v : d)
            EXPECT_FLOAT_EQ(v, 1);
    }
    {
        auto d = blank();
        d[1] = 10;
        d[300] = 20;
        DistNtoDist360(d);
        // Bearing 0 lies inside the gap from 300 to 1, so it is interpolated too.
        EXPECT_FLOAT_EQ(d[0], (d[359] + d[1]) / 2);
    }
    {
        auto d = blank();
        d[90] = 10;
        d[270] = 30;
        d[10] = 0;   // a given 0
        DistNtoDist360(d);
        EXPECT_FLOAT_EQ(d[10], 0);
        EXPECT_FLOAT_EQ(d[90], 10);
    }
}
