/*
 * Checks how a value becomes a colour: Init sets the bounds and the colour for zero, the value
 * becomes a step on a square-root ramp, and the step becomes red, green and blue. Expected colours
 * are exact, so a change of rounding or float width fails here.
 */
#include "components/mapdata/census/ColorScale.h"

#include <gtest/gtest.h>

using namespace census;

TEST(ColorScale, RampOverZeroToHundred)
{
    ColorScale s;
    s.Init(0, 100, 16777215);
    struct Case {
        std::int32_t value;
        std::uint32_t colour;
    };
    const Case cases[] = {
        {0, 16777215},          {1, RGB(0, 64, 32)},      {4, RGB(0, 127, 0)},     {25, RGB(127, 64, 0)},
        {50, RGB(127, 0, 68)},  {100, RGB(127, 128, 127)}, {150, RGB(127, 128, 127)}, {-5, 16777215},
        {-500, 16777215},       {-9999, 16777215},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s.getColor(c.value), c.colour) << c.value;
    EXPECT_EQ(s.getGrayComponentI(25), 64);
    EXPECT_EQ(s.getGrayComponentD(25), 191);
    EXPECT_EQ(s.getGrayColorI(25), RGB(64, 64, 64));
    EXPECT_EQ(s.getGrayColorD(25), RGB(191, 191, 191));
    // Whole components, not with their lowest bit cleared.
    EXPECT_EQ(s.getRed(25), 127);
    EXPECT_EQ(s.getGreen(100), 128);
    EXPECT_EQ(s.getBlue(100), 127);
    s.setZero(255);
    EXPECT_EQ(s.getColor(0), 255u);
    EXPECT_EQ(s.getColor(25), RGB(127, 64, 0));
}

TEST(ColorScale, SinglePrecisionRootsDecideTheStep)
{
    ColorScale s;
    s.Init(10, 1010, 0);
    // The steps follow 640 * sqrt((v - 10) / 1000), cut to whole: 510 gives 452.5, so 452. For 100
    // the exact answer is 192; 191 is what single precision leaves.
    const std::pair<std::int32_t, int> steps[] = {{11, 20}, {100, 191}, {260, 320}, {510, 452}};
    for (auto [v, step] : steps)
        EXPECT_EQ(s.ElevationToScale(v), step) << v;
    EXPECT_EQ(s.getColor(11), RGB(0, 20, 54));
    EXPECT_EQ(s.getColor(100), RGB(63, 127, 0));
    EXPECT_EQ(s.getColor(260), RGB(127, 64, 0));
    EXPECT_EQ(s.getColor(510), RGB(127, 0, 68));
}

TEST(ColorScale, EqualBoundsWideRangesAndBadRanges)
{
    ColorScale s;
    s.Init(5, 5, 0);
    // Equal bounds would leave a span of zero, so the maximum moves up to 6, and 5 and 6 become
    // the two ends of the ramp.
    EXPECT_EQ(s.getMax(), 6);
    EXPECT_EQ(s.getColor(5), RGB(0, 0, 64));
    EXPECT_EQ(s.getColor(6), RGB(127, 128, 127));
    // Bands' edges: halves to even below 128.
    EXPECT_EQ(ColorScale::ScaleToColor(1), RGB(0, 1, 64));
    // Blue is 64 less half the step: 1 gives 63.5, rounded to 64, and 3 gives 62.5, rounded to 62.
    EXPECT_EQ(ColorScale::ScaleToColor(3), RGB(0, 3, 62));
    EXPECT_EQ(ColorScale::ScaleToColor(127), RGB(0, 127, 0));
    EXPECT_EQ(ColorScale::ScaleToColor(256), RGB(127, 128, 0));
    // A range past 16 bits fills whole.
    s.Init(1, 100000, 0);
    EXPECT_EQ(s.getColor(100000), RGB(127, 128, 127));
    EXPECT_THROW(s.Init(10, 5, 0), std::invalid_argument);
    ColorScale fresh;
    EXPECT_EQ(fresh.getColor(7), 0u);
}
