#include "app/core/BasicVal.h"
#include "app/core/VariantValue.h"
#include "platform/tools/NumericLocale.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include <limits>

// What Basic's Val gives for each text (Visual Basic language reference: Val
// stops at the first character it cannot read as part of a number, ignores
// blanks, recognises only "." as decimal separator and the &H / &O prefixes).
TEST(BasicVal, ReadsTheLeadingNumberAsBasicDoes)
{
    struct Case {
        const char* text;
        double expected;
    };
    const Case cases[] = {
        {"", 0},
        {"abc", 0},
        {"-", 0},
        {".", 0},
        {"12 km", 12},
        {"  12.5", 12.5},
        {"-.5", -0.5},
        {"+7", 7},
        {"- 3", -3},
        {"1 000", 1000},
        {" 1615 198th Street", 1615198},
        {"1,5", 1},
        {"1.2.3", 1.2},
        {"1e3", 1000},
        {"1E-2", 0.01},
        {"2.5e+2x", 250},
        {"1D3", 1000},
        {"1e", 1},
        {"1e+", 1},
        {"3e 2", 300},
        {"&H10", 16},
        {"&hff", 255},
        {"&HFFFF", -1},
        {"&H8000", -32768},
        {"&H10000", 65536},
        {"&HFFFFFFFF", -1},
        {"&O17", 15},
        {"&H", 0},
        {"&X12", 0},
        {"0x10", 0},   // C's hexadecimal form is not Basic's
        {"inf", 0},
        {"nan", 0},
        {"1e999", 0},  // beyond a double: no infinity reaches a caller
        {"&H100000000", 0},
        {"12\t\r\n3", 123},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(Val(std::string_view(c.text)), c.expected) << '"' << c.text << '"';
        EXPECT_DOUBLE_EQ(Val(QString::fromLatin1(c.text)), c.expected) << '"' << c.text << '"';
    }
}

// A typed number with a decimal comma is refused, never read as the part
// before the comma; every other text reads as Val reads it.
TEST(BasicVal, TypedNumbersRefuseADecimalComma)
{
    struct Case {
        const char* text;
        bool refused;
        double value;  // when not refused
    };
    const Case cases[] = {
        {"28,3", true, 0},
        {" -28,3 ", true, 0},
        {"1.234,5", true, 0},   // German thousands point and decimal comma
        {"1,500", true, 0},     // a thousands separator would read 1 as well
        {"12 ,5 km", true, 0},
        {"1, 5", true, 0},
        {",5", true, 0},        // Val reads 0
        {"-,25", true, 0},
        {"40,0", true, 0},      // a 0 after the comma is a digit like any other
        {"0,05", true, 0},
        {"28,09", true, 0},
        {"28.3", false, 28.3},
        {"-96.25 W", false, -96.25},
        {"12, Main Street", false, 12},  // no digit after the comma: no number after it
        {"12,", false, 12},
        {"abc,5", false, 0},
        {"", false, 0},
        {"1e3,5", false, 1000},          // the comma follows the exponent, not the mantissa
        {"&H1F,2", false, 31},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromLatin1(c.text);
        EXPECT_EQ(HasDecimalComma(std::string_view(c.text)), c.refused) << '"' << c.text << '"';
        EXPECT_EQ(HasDecimalComma(text), c.refused) << '"' << c.text << '"';
        const auto v = TypedVal(text);
        ASSERT_EQ(v.has_value(), !c.refused) << '"' << c.text << '"';
        if (v) {
            EXPECT_DOUBLE_EQ(*v, c.value) << '"' << c.text << '"';
        }
    }
    const QString says = DecimalCommaMessage(QStringLiteral(" 28,3 "));
    EXPECT_TRUE(says.startsWith(QStringLiteral("\"28,3\" is not a number here"))) << says.toStdString();
    EXPECT_TRUE(says.contains(QStringLiteral("decimal point"))) << says.toStdString();
}

TEST(BasicVal, NonAsciiTextEndsTheNumber)
{
    EXPECT_DOUBLE_EQ(Val(QStringLiteral("42\u00b0 N")), 42);
    EXPECT_DOUBLE_EQ(Val(QStringLiteral("\u00bd")), 0);
}

// A text in a drawing's field is a number only when the whole of it is one: its head is not
// taken ("12 px" was 12), and the conversions give 0 for it as for "abc".
TEST(BasicVal, VariantTextIsANumberOnlyWhenWholly)
{
    struct Case {
        const char* text;
        std::optional<double> number;
        std::int32_t whole;
    };
    const Case cases[] = {
        {"1e3", 1000, 1000},     {"0x10", std::nullopt, 0}, {"12 px", std::nullopt, 0},
        {"12abc", std::nullopt, 0}, {"2OOO", std::nullopt, 0},  {"+95", 95, 95},
        {" \t95", 95, 95},      {"1e-400", std::nullopt, 0}, {"1,5", std::nullopt, 0},
        {"", std::nullopt, 0},   {"-2.5", -2.5, -2},        {" 16711680 ", 16711680, 16711680},
        {"1e400", std::nullopt, 0},
    };
    for (const Case& c : cases) {
        const VariantValue v(c.text);
        EXPECT_EQ(v.Number(), c.number) << '"' << c.text << '"';
        EXPECT_EQ(v.toInt32(), c.whole) << '"' << c.text << '"';
        EXPECT_DOUBLE_EQ(v.toDouble(), c.number.value_or(0.0)) << '"' << c.text << '"';
    }
    // The number kinds and empty keep their readings.
    EXPECT_EQ(VariantValue().Number(), 0.0);
    EXPECT_EQ(VariantValue(true).Number(), -1.0);
    EXPECT_EQ(VariantValue(std::int16_t{7}).Number(), 7.0);
}
