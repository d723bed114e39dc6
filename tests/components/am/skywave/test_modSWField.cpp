#include "components/am/skywave/modSWField.h"
#include "components/am/skywave/modZenTool.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qvxAMSWave;

TEST(SkyPathLoss, WorkedPaths)
{
    struct Case {
        double tLat, tLon, rLat, rLon, dist, mpl, gmpl, f50, f10;
    } cases[] = {
        {40, -90, 35, -80, 1041.6034, 37.6054, 48.5838, 23.9665, 31.6833},
        {45, -75, 30, -100, 2745.4886, 38.1589, 48.8467, 7.5283, 15.2977},
        {60, -150, 50, -60, 5385.4744, 63.4821, 60, -26.1904, -16.1904},  // geomagnetic 72.703, limited to 60
        {10, -70, 12, -80, 1113.6849, 11.041, 22.4749, 28.8422, 34.8422},
        // KFOR Lincoln NE (40 49 10.0 N, 96 39 32.1 W) to Salina KS (38 50 25 N,
        // 97 36 41 W), east to west, and to Orlando FL (28 32 18 N, 81 22 46 W),
        // west to east: worked by hand from 73.190 Eq. 1 to 5.
        {40.8194444, -96.6589167, 38.8402778, -97.6113889, 234.5859, 39.8308, 49.6999, 40.4115, 48.3515},
        {40.8194444, -96.6589167, 28.5383333, -81.3794444, 1947.798, 34.9169, 45.6472, 15.6248, 22.7542},
    };
    for (const auto& c : cases) {
        SkyPathLoss p;
        p.tLat(c.tLat);
        p.tLon(c.tLon);
        p.rLat(c.rLat);
        p.rLon(c.rLon);
        EXPECT_TRUE(p.Valid());
        EXPECT_NEAR(p.Distance(), c.dist, 5e-4);
        EXPECT_NEAR(p.MPL(), c.mpl, 5e-4);
        EXPECT_NEAR(p.GMPL(), c.gmpl, 5e-4);
        EXPECT_NEAR(p.f50Loss(), c.f50, 5e-4);
        EXPECT_NEAR(p.f10Loss(), c.f10, 5e-4);
        // Either direction gives the same path.
        const PathField back = Fc5010(c.rLat, c.rLon, c.tLat, c.tLon);
        EXPECT_NEAR(back.distance_km, c.dist, 5e-4);
        EXPECT_NEAR(back.f10_dBu, c.f10, 5e-4);
    }
}

// Paths across the 180th meridian: the midpoint lies on the path, near the
// date line, and the field follows from its geomagnetic latitude (73.190
// Eq. 1 to 3, the midpoint worked as the normalised sum of the two end
// points' unit vectors). Taking "west to east" as "the receiver's longitude
// is the larger" put the midpoint on the far side of the earth.
TEST(SkyPathLoss, PathsAcrossTheDateLine)
{
    struct Case {
        const char* name;
        double tLat, tLon, rLat, rLon, dist, mpl, gmpl, f50, f10;
    } cases[] = {
        {"Honolulu to Tokyo", 21.3, -157.85, 35.7, 139.8, 6196.0725, 32.3768, 26.5258, 2.9384, 8.9384},
        {"Tokyo to Honolulu", 35.7, 139.8, 21.3, -157.85, 6196.0725, 32.3768, 26.5258, 2.9384, 8.9384},
        {"Guam to Honolulu", 13.5, 144.8, 21.3, -157.85, 6114.9986, 19.6549, 13.9394, 5.4716, 11.4716},
        {"Adak to Petropavlovsk", 51.9, -176.6, 53.0, 158.65, 1673.115, 53.0987, 46.3934, 17.7295, 25.0082},
    };
    for (const auto& c : cases) {
        const PathField p = Fc5010(c.tLat, c.tLon, c.rLat, c.rLon);
        EXPECT_NEAR(p.distance_km, c.dist, 5e-4) << c.name;
        EXPECT_NEAR(p.midLat_deg, c.mpl, 5e-4) << c.name;
        EXPECT_NEAR(p.geoMidLat_deg, c.gmpl, 5e-4) << c.name;
        EXPECT_NEAR(p.f50_dBu, c.f50, 5e-4) << c.name;
        EXPECT_NEAR(p.f10_dBu, c.f10, 5e-4) << c.name;
    }
    // End points a twentieth of a degree of latitude and a tenth of a degree
    // of longitude apart are a short path on the date line as anywhere else.
    const PathField shortPath = Fc5010(40.0, 179.95, 40.05, -179.95);
    EXPECT_EQ(shortPath.distance_km, 0);
    EXPECT_EQ(shortPath.f50_dBu, 30);
    EXPECT_EQ(shortPath.f10_dBu, 43);
}

// 47 CFR 73.185(d): 40 N 100 W to 44 26'05" N 93 32'54" W, 724 km; with 260
// mV/m between the critical angles the 10 % field is 0.1616 mV/m (Formula 2
// adds 8.42 dB to the 50 % value) and the co-channel limit (26 dB, a factor
// of 20) 3.232 mV/m. The example's 50 % value 0.06217 mV/m does not follow
// from its own 10 % value and 8.42 dB, so the 10 % one is tested.
TEST(SkyPathLoss, FccWorkedExample)
{
    const double rLat = 44 + 26.0 / 60 + 5.0 / 3600, rLon = -(93 + 32.0 / 60 + 54.0 / 3600);
    const PathField p = Fc5010(40, -100, rLat, rLon);
    EXPECT_NEAR(p.distance_km, 724, 1.0);
    EXPECT_NEAR(p.f10_dBu - p.f50_dBu, 8.42, 0.01);
    const double field10 = 260.0 / 100 * std::pow(10, p.f10_dBu / 20) / 1000;
    EXPECT_NEAR(field10, 0.1616, 0.0005);
    EXPECT_NEAR(20 * field10, 3.232, 0.01);
}

TEST(SkyPathLoss, ShortPathsAndLazyRecomputation)
{
    SkyPathLoss p;
    EXPECT_EQ(p.Distance(), 0);  // all at 0: a short path
    EXPECT_EQ(p.f50Loss(), 30);
    EXPECT_EQ(p.f10Loss(), 43);
    p.tLat(40);
    p.rLat(40.05);
    p.rLon(0.5);
    EXPECT_EQ(p.f10Loss(), 43);
    EXPECT_EQ(p.MPL(), 0);
    p.rLat(40.1);  // a tenth of a degree is a full path
    EXPECT_GT(p.Distance(), 0);
    EXPECT_NE(p.f10Loss(), 43);
}

TEST(SkyPathLoss, PathsWithoutAnswer)
{
    struct Case {
        const char* name;
        double tLat, tLon, rLat, rLon;
    } cases[] = {
        {"antipodal", 10, -80, -10, 100},
        {"not a number", NAN, -80, 10, -70},
        {"infinite", 10, INFINITY, 10, -70},
        {"latitude beyond the pole", 95, -80, 10, -70},
    };
    for (const auto& c : cases) {
        SkyPathLoss p;
        p.tLat(c.tLat);
        p.tLon(c.tLon);
        p.rLat(c.rLat);
        p.rLon(c.rLon);
        EXPECT_FALSE(p.Valid()) << c.name;
        EXPECT_FALSE(p.Reason().empty()) << c.name;
        EXPECT_EQ(p.f10Loss(), 0) << c.name;
    }
    // Along a meridian rounding may push the midpoint's arc cosine past 1.
    const PathField meridian = Fc5010(30, -90, 45, -90);
    EXPECT_NEAR(meridian.midLat_deg, 37.5, 1e-6);
}
