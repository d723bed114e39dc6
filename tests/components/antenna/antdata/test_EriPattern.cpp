// ERI ".fig" pattern files and the importer that rescales them.
#include "components/antenna/antdata/EriPattern.h"

#include <cmath>

#include <gtest/gtest.h>

using namespace qvxAntData01;

namespace {

QByteArray Fig(int values, const QByteArray& eol = "\r\n")
{
    QByteArray f = "ERI" + eol + "TYPE 1" + eol + "HORIZONTAL" + eol + "RELATIVE FIELD" + eol;
    for (int a = 0; a < values; ++a)
        f += "  " + QByteArray::number(0.5 + 0.001 * a, 'f', 3) + "   (" + QByteArray::number(a) + ")" + eol;
    return f;
}

}  // namespace

TEST(EriPattern, AWholeFileIsReadInAzimuthOrder)
{
    for (const QByteArray& eol : {QByteArray("\r\n"), QByteArray("\n")}) {
        Pattern360 b;
        // The file holds no 9, so an element the reader failed to set would show.
        b.fill(9.0f);
        const EriRead r = ReadEriPattern(Fig(360, eol), b);
        ASSERT_TRUE(r.ok) << r.reason.toStdString();
        EXPECT_FLOAT_EQ(b[0], 0.5f);
        EXPECT_FLOAT_EQ(b[90], 0.59f);
        EXPECT_FLOAT_EQ(b[359], 0.859f);
    }
}

TEST(EriPattern, AFaultyFileLeavesThePatternAndNamesItsLine)
{
    QByteArray badValue = Fig(360);
    // The text searched for must match what Fig writes to the blank. Otherwise nothing is
    // replaced, the file stays good, and the case fails at the check of ok.
    badValue.replace("  0.510   (10)", "  0   (10)");  // a whole number: no decimal field
    QByteArray outOfRange = Fig(360);
    outOfRange.replace("  0.520   (20)", " 10.5   (20)");
    QByteArray negative = Fig(360);
    negative.replace("  0.530   (30)", " -0.1   (30)");
    QByteArray text = Fig(360);
    text.replace("  0.540   (40)", "n/a");
    struct Case {
        const char* what;
        QByteArray file;
        int line;
    };
    const Case cases[] = {
        {"no decimal point", badValue, 15},
        {"above 10", outOfRange, 25},
        {"below 0", negative, 35},
        {"not a number", text, 45},
        {"short of values", Fig(359), 364},
        {"headings only", Fig(0), 5},
        {"within the headings", "ERI\r\nTYPE\r\n", 3},
        {"empty", QByteArray(), 1},
    };
    for (const Case& c : cases) {
        Pattern360 b;
        b.fill(0.75f);
        const EriRead r = ReadEriPattern(c.file, b);
        EXPECT_FALSE(r.ok) << c.what;
        EXPECT_EQ(r.line, c.line) << c.what;
        EXPECT_FALSE(r.reason.isEmpty()) << c.what;
        // The caller's values must all survive, even when 40 good lines come before the fault, so
        // a pattern may be handed over only after the whole file has been accepted.
        for (float v : b)
            ASSERT_EQ(v, 0.75f) << c.what;
    }
}

// A value is taken only when its field is all one number; any other is refused, named with
// its line and its text as it stands.
TEST(EriPattern, AValueThatIsNotANumberIsRefusedByLineAndText)
{
    struct Case {
        const char* value;  // azimuth 50's field
        float read;         // what it reads as, when taken
        const char* said;   // the refusal, or "" when taken
    };
    // The first case ends in two letters O, not zeros. A sign or a tab before the number is
    // accepted.
    const Case cases[] = {
        {"0.5OO", 0, "the field value is not a number: \"0.5OO\""},
        {"0.0x10", 0, "the field value is not a number: \"0.0x10\""},
        {"0.5abc", 0, "the field value is not a number: \"0.5abc\""},
        {"+0.95", 0.95f, ""},
        {"\t0.95", 0.95f, ""},
        {"1.0e-400", 0, "the field value is a number too small to hold (not 0): \"1.0e-400\""},
        {"1.0e400", 0, "the field value is a number too large to hold: \"1.0e400\""},
    };
    for (const Case& c : cases) {
        QByteArray file = Fig(360);
        file.replace("  0.550   (50)", QByteArray("  ") + c.value + "   (50)");
        Pattern360 b;
        b.fill(0.75f);
        const EriRead r = ReadEriPattern(file, b);
        EXPECT_EQ(r.ok, !*c.said) << c.value;
        EXPECT_EQ(r.reason.toStdString(), c.said) << c.value;
        EXPECT_EQ(r.line, *c.said ? 55 : 0) << c.value;
        EXPECT_FLOAT_EQ(b[50], *c.said ? 0.75f : c.read) << c.value;
    }
}

// PatternOffset scales the pattern in place to a peak of 1 and returns the old peak in dB.
// AdjustERP moves that gain into the power: a peak of 2 gives about 6.02 dB and turns 10 into 40,
// since 10 * 2 * 2 = 40 * 1 * 1.
TEST(EriPattern, ImporterNormalisesAndKeepsTheRadiatedPower)
{
    struct Case {
        float peak;
        double erp;
        bool changesErp;
    };
    // 0.99885 is -0.01 dB; 0.9985 about -0.013 dB.
    const Case cases[] = {{2.0f, 10.0, true}, {0.5f, 6.0, true}, {1.0f, 3.0, false}, {0.99885f, 3.0, false},
                          {0.9985f, 3.0, true}};
    for (const Case& c : cases) {
        Pattern360 b;
        // Four equal ramps run from 0.3 to 1.0 times the peak, so the peak itself is reached at
        // 89, 179, 269 and 359.
        for (int a = 0; a < 360; ++a)
            b[static_cast<std::size_t>(a)] = c.peak * (0.3f + 0.7f * static_cast<float>(a % 90) / 89.0f);
        const Pattern360 before = b;
        PatternImporter imp;
        imp.SetClientApp(nullptr);
        const float offset = imp.PatternOffset(b);
        EXPECT_NEAR(offset, 20.0 * std::log10(c.peak), 1e-5);
        EXPECT_FLOAT_EQ(*std::max_element(b.begin(), b.end()), 1.0f);
        // The limit lies between 0.01 and 0.013 dB, and the sign of the offset does not matter.
        EXPECT_EQ(OffsetChangesERP(offset), c.changesErp) << c.peak;
        const double erp = imp.AdjustERP(offset, c.erp);
        // Power in a direction goes with ERP times field squared. It must hold to 1e-5 even where
        // OffsetChangesERP says false, so AdjustERP has to apply small offsets too.
        for (int a : {0, 45, 89, 200}) {
            const double was = c.erp * before[static_cast<std::size_t>(a)] * before[static_cast<std::size_t>(a)];
            const double now = erp * b[static_cast<std::size_t>(a)] * b[static_cast<std::size_t>(a)];
            EXPECT_NEAR(now, was, was * 1e-5) << c.peak << " at " << a;
        }
    }
    EXPECT_NEAR(PatternImporter().AdjustERP(20.0 * std::log10(2.0), 10.0), 40.0, 1e-9);
    Pattern360 zero{};
    // A pattern of zeros has no peak to divide by, so it is refused with an exception.
    EXPECT_THROW((void)PatternImporter().PatternOffset(zero), std::invalid_argument);
}
