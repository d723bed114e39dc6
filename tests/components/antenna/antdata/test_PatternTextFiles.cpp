/*
 * Hands pattern texts held in memory to ReadTextPattern and ReadPatternCsv, and checks the 360
 * fields, the result code and the line and reason of a fault. ReadTextPattern chooses the layout
 * by a marker line: a START list of azimuth and field pairs, or one of two tables read by fixed
 * columns. Tests that need only the code and the fields go through Read, while those that look at
 * the TextFault call the readers directly.
 */
#include "components/antenna/antdata/PatternText.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qvxAntData01;

namespace {

// Fills the pattern with 7 first, so that a value left over from the caller cannot pass for the
// 1.0 that an unlisted azimuth gets.
TextRead Read(const QByteArray& text, Pattern360& b)
{
    b.fill(7.0f);
    return ReadTextPattern(text, b);
}

}  // namespace

TEST(TextPatternFile, StartListIsInterpolatedRoundTheCircle)
{
    Pattern360 b;
    // The marker is found below a title, in small letters and with blanks round it. The line of
    // notes has no pair and is passed over.
    ASSERT_EQ(Read("title\r\n  start  \r\nnotes\r\n0,1\r\n90,0.5\r\n180,1\r\n270,0.5\r\nEND\r\n", b), TextRead::Ok);
    EXPECT_FLOAT_EQ(b[45], 0.75f);
    // 315 lies halfway between 270 (0.5) and 0 (1.0), across north.
    EXPECT_FLOAT_EQ(b[315], 0.75f);
    EXPECT_FLOAT_EQ(b[359], static_cast<float>(0.5 + 0.5 * 89.0 / 90.0));

    ASSERT_EQ(Read("START\n10,0.5\n350,0.5\nEND\n", b), TextRead::Ok);
    // The gap across north is filled in two parts. From 350 the fields run towards 1.0, the value
    // of the unlisted azimuth 0, which gives 0.75 at 355 and 0.95 at 359. From there eleven steps
    // lead down to 0.5 at 10, so 9 gets about 0.541.
    EXPECT_FLOAT_EQ(b[355], static_cast<float>(0.5 + 0.5 * 5.0 / 10.0));
    EXPECT_FLOAT_EQ(b[9], static_cast<float>(b[359] + (0.5 - b[359]) * 10.0 / 11.0));

    ASSERT_EQ(Read("START\n0,1\n350,0.8\n360,0.9\nEND\n", b), TextRead::Ok);
    // 360 is stored at 0 and replaces the 1 read there before. The stretch from 0 to 350 still
    // starts from the old 1, which gives 0.9 at 175.
    EXPECT_FLOAT_EQ(b[0], 0.9f);
    EXPECT_FLOAT_EQ(b[355], static_cast<float>(0.8 + 0.1 * 5.0 / 10.0));
    EXPECT_FLOAT_EQ(b[175], static_cast<float>(1.0 - 0.2 * 175.0 / 350.0));

    // First azimuth rounded down, later ones to the nearest, halves to even.
    ASSERT_EQ(Read("START\n12.7,0.5\n12.5,0.6\n13.5,0.7\nEND\n", b), TextRead::Ok);
    // 12.7 goes to 12 as the first azimuth, 12.5 falls on 12 again and replaces its field, and
    // 13.5 goes to 14. That leaves 13 halfway between 0.6 and 0.7.
    EXPECT_FLOAT_EQ(b[12], 0.6f);
    EXPECT_FLOAT_EQ(b[14], 0.7f);
    EXPECT_FLOAT_EQ(b[13], 0.65f);
}

TEST(TextPatternFile, OnlyAnExactEndClosesTheList)
{
    Pattern360 b;
    // The small-letter "end" is passed over like a note, so 180 is still read. The rest of the
    // circle then runs from 0.5 at 180 to 1 at 360.
    ASSERT_EQ(Read("START\n0,1\nend\n180,0.5\nEND\n270,0.1\n", b), TextRead::Ok);
    EXPECT_FLOAT_EQ(b[180], 0.5f);
    EXPECT_FLOAT_EQ(b[270], 0.75f);  // after END: not read
}

TEST(TextPatternFile, TablesByFixedColumns)
{
    Pattern360 b;
    const QByteArray angle = "ANGLE       REL. FIELD       REL. DB        DBD       PWRMULT\n"
                             "short line\n"
                             "          10          0.500\n"
                             "          20          1.000\n";
    ASSERT_EQ(Read(angle, b), TextRead::Ok);
    EXPECT_FLOAT_EQ(b[10], 0.5f);
    EXPECT_FLOAT_EQ(b[20], 1.0f);
    // This table is not interpolated, although 10 and 20 are both listed.
    EXPECT_FLOAT_EQ(b[15], 1.0f);  // unlisted keeps 1.0
    // A field above 1 is refused here, while a START list takes far larger ones.
    EXPECT_EQ(Read(angle + "          30          1.0001\n", b), TextRead::BadData);
    EXPECT_FLOAT_EQ(b[10], 0.5f);  // lines before the bad one kept
    ASSERT_EQ(Read("ANGLE       REL. FIELD       REL. DB         DBD        POWER GAIN\n"
                   "xxxxxxxxxxxxxxxxxxxxxxxxxxxx\n",
                   b),
              TextRead::Damaged);  // columns without numbers are refused, not read as 0

    QByteArray az = "AZIMUTH    FIELD      REL.DB      DBD        PWR GAIN\n"
                    "Azimuth pattern of the antenna written here\n";
    // Each row has the azimuth right-justified in four places after 15 blanks. The columns are
    // fixed, so changing these widths would move the numbers out of their fields.
    for (int a = 0; a < 360; a += 10)
        az += QByteArray(15, ' ') + QByteArray::number(a).rightJustified(4, ' ') + "    " +
              (a == 90 ? "0.200  " : "1.000  ") + "\n";
    ASSERT_EQ(Read(az, b), TextRead::Ok);
    EXPECT_FLOAT_EQ(b[90], 0.2f);
    // 85 is halfway between 1.0 at 80 and 0.2 at 90: unlike the ANGLE table, this one is
    // interpolated.
    EXPECT_FLOAT_EQ(b[85], 0.6f);
    EXPECT_FLOAT_EQ(b[355], 1.0f);
}

TEST(TextPatternFile, RefusedFiles)
{
    // No marker gives UnknownType, and a list with lines but no pair gives BadFormat. A marker
    // with nothing after it, or an azimuth above 360, gives Damaged.
    struct Case {
        const char* text;
        TextRead r;
    } cases[] = {
        {"no marker here\n", TextRead::UnknownType},
        {"START  X\n0,1\n", TextRead::UnknownType},  // spacing inside a marker must match
        {"START\nnotes only\n", TextRead::BadFormat},
        {"START\n", TextRead::Damaged},
        {"START\n400,1\nEND\n", TextRead::Damaged},
        {"START\n0,1\n361,1\nEND\n", TextRead::Damaged},
        {"AZIMUTH    FIELD      REL.DB      DBD        PWR GAIN\n", TextRead::Damaged},
    };
    for (const Case& c : cases) {
        Pattern360 b;
        EXPECT_EQ(Read(c.text, b), c.r) << c.text;
        // Damaged is left out because a table can keep the rows read before its fault, as the
        // ANGLE case in the next test shows.
        if (c.r == TextRead::UnknownType || c.r == TextRead::BadFormat) {
            for (float v : b)
                ASSERT_EQ(v, 1.0f) << c.text;
        }
    }
}

// A field of a pattern file is a number only when it is all one; any other text refuses the
// file at its line, named with the text as it stands. START list, ANGLE columns, spreadsheet.
TEST(TextPatternFile, AFieldThatIsNotANumberIsRefusedNamingLineAndText)
{
    struct Case {
        const char* value;  // the field value of azimuth 90
        float read;         // what it reads as, when taken
        const char* said;   // the refusal, or "" when taken
    };
    const Case cases[] = {
        {"2OOO", 0, "the field value is not a number: \"2OOO\""},
        {"00x10", 0, "the field value is not a number: \"00x10\""},
        {"5abc", 0, "the field value is not a number: \"5abc\""},
        {"+0.95", 0.95f, ""},
        {"\t0.95 ", 0.95f, ""},
        {"1e-400", 0, "the field value is a number too small to hold (not 0): \"1e-400\""},
        {"1e400", 0, "the field value is a number too large to hold: \"1e400\""},
    };
    for (const Case& c : cases) {
        Pattern360 b;
        TextFault fault;
        const TextRead r = ReadTextPattern(QByteArray("START\n0,1\n90,") + c.value + "\n180,0.5\nEND\n", b, &fault);
        EXPECT_EQ(r, *c.said ? TextRead::Damaged : TextRead::Ok) << c.value;
        EXPECT_EQ(fault.reason, QByteArray(c.said)) << c.value;
        EXPECT_EQ(fault.line, *c.said ? 3 : 0) << c.value;
        if (!*c.said) {
            EXPECT_FLOAT_EQ(b[90], c.read) << c.value;
        }
    }
    Pattern360 b;
    TextFault fault;
    EXPECT_EQ(ReadTextPattern("ANGLE       REL. FIELD       REL. DB         DBD        POWER GAIN\n"
                              "          10          0.5      \n"
                              "          2O          0.5      \n",
                              b, &fault),
              TextRead::Damaged);
    EXPECT_EQ(fault.line, 3);
    // The reason quotes the whole column, blanks included, and the second character is a letter O.
    EXPECT_EQ(fault.reason, "the azimuth is not a number: \" 2O \"");
    EXPECT_FLOAT_EQ(b[10], 0.5f);

    QByteArray csv = "'Azimuth', 'Field Value', 'dB Gain', 'dB-per-10deg'\n";
    for (int a = 0; a < 360; ++a)
        csv += QByteArray::number(a) + (a == 7 ? ", 0.5xyz, 0\n" : ", 0.25, 0\n");
    b.fill(1.0f);
    fault = {};
    EXPECT_EQ(ReadPatternCsv(csv, b, &fault), CsvRead::Stopped);
    EXPECT_EQ(fault.line, 9);
    EXPECT_EQ(fault.reason, "the field value is not a number: \" 0.5xyz\"");
    EXPECT_FLOAT_EQ(b[6], 0.25f);
    EXPECT_FLOAT_EQ(b[7], 1.0f);
}

// A START value or azimuth too large for a Single is refused, naming its
// line: its infinity would make NaN of the interpolation (inf - inf) round
// the circle. A large value a Single holds, and a tiny one, still read.
TEST(TextPatternFile, OverlongNumbersInAStartListAreRefusedNamingTheLine)
{
    // 95 digits make about 7.8e94, which a double holds but a Single, ending near 3.4e38, does
    // not.
    const QByteArray overlong(95, '7');
    struct Case {
        QByteArray text;
        int line;
        const char* reason;
    };
    const Case cases[] = {
        {"START\r\n10\nRT, " + overlong + "N\r,END\r\n", 3, "field value"},
        {"START\n0,1\n90,0.5\n180," + overlong + "\nEND\n", 4, "field value"},
        {"START\n0,1\nnote\n90,-1e400\nEND\n", 4, "field value"},
        {"START\n0,1\n1e39,0.5\nEND\n", 3, "azimuth"},
    };
    for (const Case& c : cases) {
        Pattern360 b;
        b.fill(7.0f);
        TextFault fault;
        EXPECT_EQ(ReadTextPattern(c.text, b, &fault), TextRead::Damaged) << c.text.constData();
        EXPECT_EQ(fault.line, c.line) << c.text.constData();
        EXPECT_TRUE(fault.reason.contains(c.reason)) << fault.reason.constData();
        // A START list refused as Damaged leaves 1.0 everywhere, so even the 0.5 read at 90 in the
        // second case is gone.
        for (float v : b)
            EXPECT_EQ(v, 1.0f);
    }
    Pattern360 b;
    ASSERT_EQ(Read("START\n0,3e38\n90,1e-50\n180,0.5\nEND\n", b), TextRead::Ok);
    EXPECT_FLOAT_EQ(b[0], 3e38f);
    // 1e-50 fits a double but is below the smallest Single, so it reads as 0. 1e-400, too small
    // even for a double, is refused in the test above.
    EXPECT_EQ(b[90], 0.0f);
    EXPECT_FLOAT_EQ(b[135], static_cast<float>(0.5 * 45.0 / 90.0));
    for (float v : b)
        EXPECT_FALSE(std::isnan(v));
}
