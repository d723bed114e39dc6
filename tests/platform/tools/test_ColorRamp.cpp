#include "platform/tools/ColorRamp.h"

#include <gtest/gtest.h>

#include <set>

TEST(ColorRamp, EveryValueHasAColourAndTheEndsHold)
{
    TerrainColorRamp t;
    t.SetRange(0, 9000, 5636096);
    EXPECT_EQ(t.ColorOf(0), 5636096);
    EXPECT_EQ(t.ColorOf(-500), 5636096);
    EXPECT_EQ(t.ColorOf(9000), 0xFFFFFF);
    EXPECT_EQ(t.ColorOf(20000), t.ColorOf(9000));   // beyond the end: the end colour
    std::set<std::int32_t> shades;
    for (int v = 1; v <= 9000; v += 50)
        shades.insert(t.ColorOf(v));
    EXPECT_GT(shades.size(), 50u);   // a ramp, not a few bands

    PopulationColorRamp p;
    p.SetRange(0, 20000, 0xFFFFFF);
    EXPECT_EQ(p.ColorOf(0), 0xFFFFFF);
    EXPECT_NE(p.ColorOf(1), 0xFFFFFF);
    EXPECT_EQ(p.ColorOf(20000), p.ColorOf(40000));

    // An empty range is widened, never divides by zero.
    TerrainColorRamp flat;
    flat.SetRange(500, 500, 0);
    EXPECT_EQ(flat.ColorOf(499), flat.ColorOf(1));
    EXPECT_EQ(flat.ColorOf(501), 0xFFFFFF);
}
