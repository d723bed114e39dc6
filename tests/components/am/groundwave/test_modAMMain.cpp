/*
 * Checks the table lookups and small helpers of modAMMain against fixed expected values. The
 * lookups run through case tables with inputs on both sides of a limit, so a comparison that
 * shifts by one step fails and prints its input. Heights, radials and hours outside their tables
 * must give kNoValue, while a bad column or a huge frequency must throw.
 */
#include "components/am/groundwave/modAMMain.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace qvxAMGWave;
using namespace qvxAMGWave::modAMMain;

// Effective field of a vertical tower, 47 CFR 73.190 Figure 8 (1 kW, 120
// quarter-wave radials), read at whole hundredths of a wavelength.
TEST(modAMMain, EffectiveFieldFollowsFigure8)
{
    struct Case { double height; double field; };
    // Interpolation is linear: 306.75 is the mean of 305.5 at 0.25 and 308 at 0.26. The end
    // heights 0.05 and 0.67 still have a value; 0.001 beyond them nothing is extrapolated.
    const Case cases[] = {
        {0.05, 214}, {0.25, 305.5}, {0.37, 334.5}, {0.45, 358.5}, {0.62, 441}, {0.67, 426},
        {0.255, 306.75},  // halfway between 0.25 and 0.26
        {0.049, kNoValue}, {0.671, kNoValue},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(EEF(c.height), c.field, 1e-9) << c.height;
}

TEST(modAMMain, GroundRadialCorrections)
{
    struct Count { int radials; float corr; };
    const Count counts[] = {{200, 0}, {120, 0}, {119, -3.2f}, {110, -3.2f}, {109, -6.4f}, {90, -9.7f},
                            {89, static_cast<float>(kNoValue)}};
    for (const Count& c : counts)
        EXPECT_EQ(LT120RadialCorr(c.radials), c.corr) << c.radials;

    struct Length { float wavelengths; float corr; };
    // A limit falls into the worse step here: 0.24 already gives -3.2 and 0.15 has no value. With
    // the radial counts it falls into the better one, as 110 still gives -3.2.
    const Length lengths[] = {{0.25f, 0}, {0.2401f, 0}, {0.24f, -3.2f}, {0.2301f, -3.2f}, {0.2f, -16.1f},
                              {0.1501f, -29.0f}, {0.15f, static_cast<float>(kNoValue)}};
    for (const Length& l : lengths)
        EXPECT_EQ(ShortRadialCorr(l.wavelengths), l.corr) << l.wavelengths;
}

// 47 CFR 73.185(f)(2)(i) and (ii); the presunrise "+ 5." row is +0.5 hours.
TEST(modAMMain, DiurnalConstantsAreThePublishedRows)
{
    struct Case { bool presunrise; float hours; DiurnalColumn col; double value; };
    // Hours must hit a row: -0.3 lies inside the table yet has no value, so nothing is
    // interpolated. -0.0f must find the zero row.
    const Case cases[] = {
        {true, -2.0f, a, 1.3084},     {true, -1.75f, B, -0.4919},  {true, 0.5f, a, 0.0642},
        {true, 0.5f, D, -0.0699},     {true, -0.0f, c, 0.5374},    {true, 1.0f, D, 0.001},
        {false, 1.75f, a, 0.9495},    {false, 0.0f, B, 0.3024},    {false, -1.0f, a, -0.0043},
        {false, -2.0f, D, 0.0091},
        {true, 1.25f, a, kNoValue},   {true, -0.3f, a, kNoValue},  {false, 2.0f, a, kNoValue},
    };
    for (const Case& c : cases) {
        const double v = c.presunrise ? PreSunriseConst(c.hours, c.col) : PostSunsetConst(c.hours, c.col);
        EXPECT_EQ(v, c.value) << c.presunrise << " " << c.hours << " " << c.col;
    }
    EXPECT_THROW(PreSunriseConst(0.0f, 4), std::out_of_range);
}

// Graphs 1 to 20 of 47 CFR 73.184 span 540-1700 kHz.
TEST(modAMMain, GraphFrequencyBands)
{
    struct Case { double station; double graph; };
    const Case cases[] = {
        {0.54, 0.55}, {0.535, 0.55}, {0.5349, 0.5349}, {0.56, 0.55}, {0.57, 0.58}, {0.76, 0.74},
        {1.0, 1.00}, {1.03, 1.00}, {1.04, 1.07}, {1.33, 1.29}, {1.6, 1.56}, {1.61, 1.655},
        {1.70, 1.655}, {1.71, 1.71},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShiftToGraphFreq(c.station), c.graph) << c.station;
    EXPECT_THROW(ShiftToGraphFreq(400.0), std::overflow_error);
}

TEST(modAMMain, GeoCodedSiteNames)
{
    EXPECT_EQ(GeoCodedName(-80.5, 25.25), "GeoW0803000N251500");
    EXPECT_EQ(GeoCodedName(0, 0), "GeoE0000000N000000");
    // The 60 is not carried into the minutes: the longitude reads 010 00 60, not 010 01 00.
    EXPECT_EQ(GeoCodedName(10.0 + 59.6 / 3600.0, -1.0), "GeoE0100060S010000");  // seconds round to 60
}

TEST(modAMMain, ATan2TreatsTinyXAsZero)
{
    // The match must be exact, since the true angle for x = 5e-8 is smaller by only 5e-8.
    EXPECT_EQ(ATan2(1, 0), 1.570796326794895);
    EXPECT_EQ(ATan2(1, 5e-8), 1.570796326794895);
    EXPECT_NEAR(ATan2(1, -5e-8), 1.570796326794895, 1e-14);
    EXPECT_NEAR(ATan2(-1, -1), -(3.14159265358979 - 0.78539816339744830962), 1e-14);
}
