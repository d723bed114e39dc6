/*
 * Checks the arithmetic of the microwave channel search without a database. An emission designator
 * becomes a bandwidth, the bandwidth about a frequency becomes a band, and the band becomes the 25
 * kHz segment centres inside it. The keyhole tests then check the polygon drawn about a
 * transmitter and the point test made on it.
 */
#include "app/inhouse/ModMicrowave.h"

#include "app/core/Polygon.h"
#include "platform/tools/GeoCalc.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ModMicrowave;

// Necessary bandwidths by 47 CFR 2.201-2.202: the first four characters of
// the designator, the unit letter standing for the decimal point.
TEST(ModMicrowave, BandwidthOfTheDesignator)
{
    struct Case {
        const char* designator;
        std::optional<float> mhz;
    };
    // 12K5 reads as 12.5 kHz, so 0.0125 MHz. Letter case and outer blanks do not matter. 0K00 is a
    // real width of zero and must stay apart from the nullopt of text that holds no bandwidth.
    const Case cases[] = {{"25K0F3E", 0.025f}, {"25k0f3e", 0.025f}, {" 25K0F3E ", 0.025f}, {"1M00D7W", 1.0f},
                          {"12K5F3E", 0.0125f}, {"500KF8W", 0.5f},  {"0K00", 0.0f},          {"F3E", std::nullopt},
                          {"", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(DesignatorBandwidth_MHz(QString::fromLatin1(c.designator)), c.mhz) << c.designator;
}

TEST(ModMicrowave, SegmentsWhoseCentresLieInTheBand)
{
    struct Case {
        double mhz;
        const char* designator;
        std::size_t count;
        float first, last;  // 0, 0 for the one-element list {0}
    };
    // Centres run from 942.0125 in steps of 0.025. 951.5 with 500 kHz spans 951.25 to 951.75:
    // first centre 951.2625, last 951.7375, 19 steps apart, so 20 segments.
    const Case cases[] = {
        {951.5, "500KF8W", 20, 951.2625f, 951.7375f},
        {944.0125, "25K0F3E", 1, 944.0125f, 944.0125f},
        {944.025, "25K0F3E", 2, 944.0125f, 944.0375f},   // edges on two centres
        {944.0, "25K0F3E", 2, 943.9875f, 944.0125f},
        {942.0, "25K0F3E", 1, 942.0125f, 942.0125f},     // the lowest segment of the grid
        {944.5, "12K5F3E", 1, 0.0f, 0.0f},               // between two centres: none
        {948.0, "1M00D7W", 40, 947.5125f, 948.4875f},
        {944.0125, "0K00", 1, 944.0125f, 944.0125f},
        {944.5, "0K00", 1, 0.0f, 0.0f},
        {944.5, "F3E", 1, 0.0f, 0.0f},
        {960.0, "25K0F3E", 1, 0.0f, 0.0f},               // wholly above the grid
    };
    for (const Case& c : cases) {
        const std::vector<float> s = GetMWSegments(c.mhz, QString::fromLatin1(c.designator));
        // Must stop the test on a wrong size, since front() and back() are undefined on an empty
        // vector. A count of 1 fits both one segment and the list {0}; the values below tell them
        // apart.
        ASSERT_EQ(s.size(), c.count) << c.mhz << " " << c.designator;
        EXPECT_FLOAT_EQ(s.front(), c.first) << c.mhz << " " << c.designator;
        EXPECT_FLOAT_EQ(s.back(), c.last) << c.mhz << " " << c.designator;
    }
    // Gives the edges of the band, not segment centres: 944.0125 less and plus 0.0125.
    const MWContrib_Type band = GetMWSegLoHi(944.0125, QStringLiteral("25K0F3E"));
    EXPECT_FLOAT_EQ(band.Lo, 944.0f);
    EXPECT_FLOAT_EQ(band.Hi, 944.025f);
    const MWContrib_Type none = GetMWSegLoHi(944.0, QStringLiteral("F3E"));
    EXPECT_EQ(none.Lo, 0.0f);
    EXPECT_EQ(none.Hi, 0.0f);
}

TEST(ModMicrowave, KeyholeAboutTheTxEnd)
{
    const GeoCalc geo(true);  // the study's own spherical earth
    const double lat0 = 40.0, lon0 = -75.0;
    for (double path : {0.0, 60.0, 354.5, 357.0}) {
        const auto keyhole = MakeKeyhole(lat0, lon0, path, geo);
        ASSERT_TRUE(keyhole);
        ASSERT_EQ(keyhole->pointcount(), 354);
        struct Case {
            double dist_km, offset_deg;
            bool inside;
        };
        // Near the transmitter every bearing tried is inside; farther out a narrow lobe along the
        // path remains, under 8 degrees to either side and ending between 590 and 620 km.
        const Case cases[] = {{150, 0, true},   {150, 90, true},  {150, 200, true}, {250, 20, false},
                              {400, 0, true},   {400, 8, false},  {590, 0, true},   {620, 0, false},
                              {400, -8, false}, {300, 180, false}};
        for (const Case& c : cases) {
            double lat = 0, lon = 0;
            // Adding 360 before fmod keeps the bearing in 0 to 360: path 0 with offset -8 gives
            // 352.
            geo.DestinationPoint(lat0, lon0, lat, lon, c.dist_km, std::fmod(path + c.offset_deg + 360.0, 360.0));
            EXPECT_EQ(InKeyhole(*keyhole, lat, lon, geo), c.inside)
                << "path " << path << " at " << c.dist_km << " km, " << c.offset_deg << " deg";
        }
    }
}

#include "tests/testmain/OffCentreShape.h"

TEST(ModMicrowaveKeyhole, OnlyTheRightAxisOrderPutsAPathEndInside)
{
    const Polygon p = offcentre::Shape();
    const GeoCalc geo;
    for (const auto& c : offcentre::kPoints)
        EXPECT_EQ(InKeyhole(p, c.lat, c.lon, geo), c.inside) << c.name;
}
