#include "platform/tools/NumericLocale.h"
#include "tests/testmain/DecimalCommaLocale.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

// A German desktop, as the application object leaves the C library, then
// the program's fix: every conversion of the C and C++ libraries and Qt's
// default locale take a decimal point again; the character type stays the
// desktop's.
TEST(NumericLocale, APointAgainAfterADecimalCommaDesktop)
{
    const DecimalCommaLocale de(LC_ALL);
    ASSERT_TRUE(de.Active()) << DecimalCommaLocale::WhyNot();
    ASSERT_DOUBLE_EQ(std::strtod("28.3", nullptr), 28.0);   // the fault being fixed

    FixNumericLocale();

    EXPECT_DOUBLE_EQ(std::strtod("28.3", nullptr), 28.3);
    EXPECT_DOUBLE_EQ(std::stod("1.60934"), 1.60934);
    double scanned = 0;
    ASSERT_EQ(std::sscanf("-87.25", "%lf", &scanned), 1);
    EXPECT_DOUBLE_EQ(scanned, -87.25);
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", 33.7704);
    EXPECT_STREQ(text, "33.7704");
    std::ostringstream stream;
    stream << 0.001;
    EXPECT_EQ(stream.str(), "0.001");

    EXPECT_EQ(QLocale().toString(1234.5, 'f', 1), QStringLiteral("1234.5"));
    bool ok = true;
    QLocale().toDouble(QStringLiteral("2,5"), &ok);
    EXPECT_FALSE(ok) << "a decimal comma must not read as a number";
    EXPECT_DOUBLE_EQ(QLocale().toDouble(QStringLiteral("2.5"), &ok), 2.5);
    EXPECT_TRUE(ok);

    const char* ctype = std::setlocale(LC_CTYPE, nullptr);
    ASSERT_NE(ctype, nullptr);
    EXPECT_EQ(std::string(ctype), DecimalCommaLocale::kName);
}
