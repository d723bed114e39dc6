/*
 * Checks the factory key's colours at the edges of its ranges, where 100.0 is still yellow and
 * 90.0 not yet cyan, and that a range colour of -1 comes back unchanged.
 */
#include "components/mapdata/fielddata/ValueKey.h"

#include <gtest/gtest.h>

using namespace fielddata;

TEST(ValueKey, FactoryRangesColourValues)
{
    const ValueKeyType k = FactoryValueKey();
    constexpr std::int32_t green = 0x0000FF00, yellow = 0x0000FFFF, cyan = 0x00FFFF00, red = 0x000000FF;
    const std::pair<double, std::int32_t> cases[] = {
        {100.5, green}, {100.0, yellow}, {90.0, yellow}, {89.9, cyan}, {50.0, red}, {49.9, red}, {10.0, red}};
    for (auto [v, c] : cases)
        EXPECT_EQ(ColorFor(k, v), c) << v;
    ValueKeyType off = k;
    off.Color[1] = -1;
    EXPECT_EQ(ColorFor(off, 95.0), -1);
    EXPECT_EQ(k.Name, QStringLiteral("Default"));
    EXPECT_EQ(k.Units, QStringLiteral("dB(uV/m)"));
}
