/*
 * Checks the angles and skywave multipliers that Zenith derives from a path distance, and the
 * table and interpolation functions for the multipliers. A Zenith object needs Distance() first;
 * Valid() then tells whether its figures mean anything, because a refused distance reads as plain
 * zeros.
 */
#include "components/am/skywave/modZenTool.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qvxAMSWave;

TEST(Zenith, AnglesAndMultipliersByDistance)
{
    struct Case {
        double km, int1, svc, int2, eff50;
    } cases[] = {
        {100, 54.9797, 62.2061, 67.0624, 0.0017911},
        {1000, 5.9354, 8.5879, 11.1806, 0.0002554},
        {2000, 0, 0.9602, 2.2991, 0.0000414},
        {3500, 0, 0, 0, 0.00001},
        {50, 0, 0, 0, 0.0017911},  // angles below, multipliers of 100 km
    };
    for (const auto& c : cases) {
        Zenith z;
        z.Distance(c.km);
        ASSERT_TRUE(z.Valid()) << c.km;
        // The 50 km row holds zeros only to fill its angle columns, so angles are compared from
        // 100 km up.
        if (c.km >= 100) {
            EXPECT_NEAR(z.ZenInt1(), c.int1, 5e-5) << c.km;
            EXPECT_NEAR(z.ZenSvc(), c.svc, 5e-5) << c.km;
            EXPECT_NEAR(z.ZenInt2(), c.int2, 5e-5) << c.km;
        }
        EXPECT_NEAR(z.Eff50pct(), c.eff50, 5e-8) << c.km;
        EXPECT_NEAR(z.Eff10pct(), c.eff50 * 2.5118, 2e-7) << c.km;  // 8 dB above the 50 % value
    }
}

// 47 CFR 73.185(d): a path of 724 km has the critical angles 9.6 and 16.6
// degrees for Class B stations (73.190 Figure 6a).
TEST(Zenith, CriticalAnglesOfTheWorkedExample)
{
    Zenith z;
    z.Distance(724);
    EXPECT_NEAR(z.ZenInt1(), 9.6, 0.05);
    EXPECT_NEAR(z.ZenInt2(), 16.6, 0.05);
}

TEST(Zenith, TableRunsAndClampedDistances)
{
    // Table values are scaled by 100000: entry 1, 179.11, is the 0.0017911 expected at 100 km
    // above.
    EXPECT_DOUBLE_EQ(SkyMultTable(1), 179.11);
    EXPECT_DOUBLE_EQ(SkyMultTable(39), 4.14);
    EXPECT_DOUBLE_EQ(SkyMultTable(79), 0.32);
    EXPECT_DOUBLE_EQ(SkyMultTable(99), 0.13);
    EXPECT_DOUBLE_EQ(SkyMultDistance(39), 2000);
    EXPECT_DOUBLE_EQ(SkyMultDistance(79), 6000);
    EXPECT_DOUBLE_EQ(SkyMultDistance(99), 10000);
    // 2050 lies halfway between two table distances, so the result is the mean of 4.14 and 3.61,
    // scaled: 0.00003875. A first argument of 2 gives the 50 % value, 1 the 10 % value.
    EXPECT_NEAR(Bounce(2, 2050), (4.14 + 3.61) / 2 / 100000, 1e-15);
    EXPECT_NEAR(Bounce(2, 6000), 0.32 / 100000, 1e-15);
    // Beyond the curve the last value holds; it never turns negative.
    EXPECT_DOUBLE_EQ(Bounce(2, 10000), 0.13 / 100000);
    EXPECT_DOUBLE_EQ(Bounce(2, 15000), 0.13 / 100000);
    EXPECT_DOUBLE_EQ(Bounce(1, 15000), 0.13 / 100000 * 2.5118);
}

TEST(Zenith, PathsWithoutAnswer)
{
    // NAN and INFINITY are floats, and the casts give the braced list the single type it needs.
    for (const double km : {0.0, -5.0, 20000.5, double(NAN), double(INFINITY)}) {
        Zenith z;
        z.Distance(km);
        EXPECT_FALSE(z.Valid()) << km;
        EXPECT_FALSE(z.Reason().empty()) << km;
        EXPECT_EQ(z.Eff10pct(), 0) << km;
        EXPECT_EQ(z.ZenSvc(), 0) << km;
    }
    Zenith fresh;
    EXPECT_FALSE(fresh.Valid());
    EXPECT_EQ(fresh.Eff50pct(), 0);
}
