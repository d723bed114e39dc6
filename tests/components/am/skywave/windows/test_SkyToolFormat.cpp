/*
 * Pins the exact text of the number layouts: digit grouping, trailing zeros, rounding and
 * exponents.
 */
#include "components/am/skywave/windows/SkyToolFormat.h"

#include <gtest/gtest.h>

using namespace amengines;

TEST(SkyToolFormat, NumberLayouts)
{
    EXPECT_EQ(FormatGroupedUpTo4(1234.5), "1,234.5");
    EXPECT_EQ(FormatGroupedUpTo4(12), "12");
    EXPECT_EQ(FormatGroupedUpTo4(76.03351), "76.0335");
    EXPECT_EQ(FormatGroupedUpTo4(-1234567.25), "-1,234,567.25");
    EXPECT_EQ(FormatGroupedUpTo4(0.00001), "0");
    EXPECT_EQ(FormatFixed(27.443, 4), "27.4430");
    EXPECT_EQ(FormatFixed(9.6049, 2), "9.60");
    // A small negative that rounds to zero must lose its minus sign.
    EXPECT_EQ(FormatFixed(-0.00001, 4), "0.0000");
    EXPECT_EQ(FormatGrouped1(100), "100.0");
    EXPECT_EQ(FormatGrouped1(1500), "1,500.0");
    EXPECT_EQ(FormatGrouped1(123456.78), "123,456.8");
    EXPECT_EQ(FormatScientific4(0.0017911), "1.7911E-03");
    // The exponent has at least two digits and no plus sign; -120 shows that a third digit is
    // kept.
    EXPECT_EQ(FormatScientific4(12345), "1.2345E04");
    EXPECT_EQ(FormatScientific4(0), "0.0000E00");
    EXPECT_EQ(FormatScientific4(-2.5e-120), "-2.5000E-120");
}
