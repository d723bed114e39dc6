#include "platform/tools/UnitConverter.h"

#include <gtest/gtest.h>

// Exact definitions: the international mile 1609.344 m, the nautical mile
// 1852 m, the foot 0.3048 m; dBk = 10 log10(kW); dBu = 20 log10(uV/m).
TEST(UnitConverter, ConversionsFollowTheDefinitions)
{
    struct Case {
        int quantity;
        const char* from;
        const char* to;
        double value, expected;
    };
    const Case cases[] = {
        {0, "mi", "km", 2.5, 4.02336},   {0, "nmi", "m", 1, 1852},      {0, "ft", "m", 1000, 304.8},
        {0, "km", "mi", 100, 62.137119}, {1, "kW", "dBk", 100, 20},     {1, "dBW", "kW", 43, 19.952623},
        {1, "W", "dBW", 50, 16.989700},  {2, "mV/m", "dBu", 1, 60},     {2, "dBu", "uV/m", 34, 50.118723},
    };
    for (const Case& c : cases) {
        const QStringList units = unitconverter::Units(c.quantity);
        const auto r = unitconverter::Convert(c.quantity, units.indexOf(QString::fromLatin1(c.from)),
                                              units.indexOf(QString::fromLatin1(c.to)), c.value);
        ASSERT_TRUE(r) << c.from << " to " << c.to;
        EXPECT_NEAR(*r, c.expected, 1e-6 * std::max(1.0, std::fabs(c.expected))) << c.from << " to " << c.to;
    }
}

TEST(UnitConverter, ValuesWithoutALogarithmHaveNoAnswer)
{
    EXPECT_FALSE(unitconverter::Convert(1, 0, 2, 0.0));     // 0 kW in dBk
    EXPECT_FALSE(unitconverter::Convert(2, 1, 0, -3.0));    // negative mV/m
    EXPECT_FALSE(unitconverter::Convert(0, 0, 9, 1.0));     // no such unit
    EXPECT_FALSE(unitconverter::Convert(7, 0, 0, 1.0));     // no such quantity
}
