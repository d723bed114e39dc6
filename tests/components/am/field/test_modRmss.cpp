/*
 * Checks the RMS study report at three levels: FormatPattern for single numbers, RmssText for the
 * report as one string, and Rmss or DA::MakeRMSStudyReport for the file on disk. The text tests
 * split the report with Lines and compare by line index, so a line added to or removed from the
 * layout shifts every later expectation.
 */
#include "components/am/field/DA.h"
#include "components/am/field/modRmss.h"

#include "tests/components/am/field/TowerFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "components/am/field/modFTheta.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qvxAMField;

namespace {

// Only text closed by CRLF becomes a line: "a\r\nb" gives {"a"} and fails the test, because the
// search ends at 3 and the text at 4.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t p; (p = text.find("\r\n", start)) != std::string::npos; start = p + 2)
        lines.push_back(text.substr(start, p - start));
    EXPECT_EQ(start, text.size()) << "every line ends with CRLF";
    return lines;
}

} // namespace

TEST(FormatPattern, DigitPlaceholders)
{
    // A 0 always prints a digit and a # only one that is needed, so 5 becomes "05.0" with "#00.0"
    // but "5." with "#,###.####", where the point stays. Whole digits beyond the pattern are kept,
    // and letters such as kW are copied.
    struct Case {
        double value;
        const char* pattern;
        const char* text;
    } cases[] = {{5, "#00.0", "05.0"},          {0.70710678, "#0.0###", "0.7071"}, {1234.56789, "##,##0.0###", "1,234.5679"},
                 {0.8, "##0.0##", "0.8"},       {1, "#0.0", "1.0"},               {5, "#,###.####", "5."},
                 {0.5, "#,###.####", ".5"},     {5, "###.##kW", "5.kW"},          {2.5, "###.##kW", "2.5kW"},
                 {313.66616, "#,###.####", "313.6662"}, {1234567.5, "##,###.###", "1,234,567.5"}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatPattern(c.value, c.pattern), c.text) << c.value << " " << c.pattern;
}

TEST(Rmss, QuarterWaveTowerReport)
{
    const std::vector<std::string> l = Lines(RmssText(1, {MakeTower(90)}, 10));
    ASSERT_GE(l.size(), 40u);
    EXPECT_EQ(l[0], "Tower\tHt\tType\tField\tPhase\tOrient\tSpace\tRef\tParmA\tParmB\tParmC\tParmD");
    EXPECT_EQ(l[1], "1\t90\t0\t1\t0\t0\t0\t0\t0\t0\t0\t0");
    EXPECT_EQ(l[2], "");
    EXPECT_EQ(l[3], "\t\t\tF(Theta)");
    EXPECT_EQ(l[4], "Elev\tRMS(small)\tTwr-1");
    EXPECT_EQ(l[5], "00.0\t1.0\t\t1.0");
    // One tower: the relative RMS is its factor, cos(90 sin e) / cos e (47 CFR 73.160).
    for (int row = 1; row <= 8; ++row) {
        // The rows stop at 80 degrees: l[5] is elevation 0, l[13] is 80, and l[14] is already the
        // blank line after the table.
        const double e = 10.0 * row * kDegToRad;
        const std::string f = FormatPattern(std::cos(90 * kDegToRad * std::sin(e)) / std::cos(e), "#0.0###");
        EXPECT_EQ(l[5 + row], FormatPattern(10.0 * row, "#00.0") + "\t" + f + "\t\t" + f) << row;
    }
    // The loop above formats its expectation with FormatPattern itself; this literal row also
    // catches a mistake made there.
    EXPECT_EQ(l[6], "10.0\t0.9779\t\t0.9779");
    const std::vector<std::string> rest(l.begin() + 14, l.end());
    // The figures hang together: 5.161 A through 1 ohm loses 0.0266 kW, which leaves .973 of 1 kW,
    // and its square root .987 brings 313.6662 down to about 309.46.
    const std::vector<std::string> expected = {
        "",
        "Computed(noloss) K = \t\t313.6662",
        "RMS field intensity with no power loss = \t\t313.666",
        "RMS field intensity with no power loss for 1 kW = \t313.666",
        "Total RMS(hem) = \t\t.7807",
        "",
        "Total power loss = \t\t.027",
        "Power Loss Factor = \t\t.973",
        "Radiation Loss Factor = \t.987",
        "",
        "\tLoop/Base\tAssumed\t\tPredicted",
        "Tower\tCurrent\t\tResistance\tPower Loss",
        "\t(Amperes)\t(Ohms)\t\t(Kilowatts)",
        "1\t5.161\t\t1.0\t\t0.027",
        "                               TOTAL\t0.027",
        "",
        "Adjusted K   =    309.4602",
        "RMS(0)       =    309.4602",
        "RMS(0) @1kW  =    309.4602",
        "",
        "        RMS Study",
        "Assumed Loss\tCalculated\tCalculated",
        "Resistance\tRMS for 1kw\tRMS for 1.kW",
        " (Ohms)",
    };
    // Seven rows of the loss study follow the fixed lines. The 1 ohm row must repeat the adjusted
    // K and the last row, 0 ohms, the loss-free one; only the first calculated column is compared.
    ASSERT_EQ(rest.size(), expected.size() + 7);
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(rest[i], expected[i]) << i;
    EXPECT_EQ(rest[expected.size() + 1].substr(0, 13), "1\t\t309.460178");
    EXPECT_EQ(rest.back().substr(0, 13), "0\t\t313.666159");
}

TEST(Rmss, HalfWaveTowerLossFreeK)
{
    const std::vector<std::string> l = Lines(RmssText(1, {MakeTower(180)}, 10));
    // K rises as the hemisphere RMS falls: 380.2102 x .644 and the quarter-wave tower's 313.6662 x
    // .7807 both come to about 244.9.
    EXPECT_EQ(l[15], "Computed(noloss) K = \t\t380.2102");
    EXPECT_EQ(l[18], "Total RMS(hem) = \t\t.644");
}

TEST(Rmss, FileWrittenWholeOrNotAtAll)
{
    QTemporaryDir dir;
    const std::string good = QDir(dir.path()).filePath("KAAA_RMS-Study.txt").toStdString();
    {
        // An existing file has to be replaced, so the report must begin at the first byte with its
        // own heading.
        QFile old(QString::fromStdString(good));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older report that is much longer than nothing");
    }
    DA da;
    da.Towers({MakeTower(90)});
    da.PkW(1);
    ASSERT_EQ(da.MakeRMSStudyReport(good, 5), 0);
    QFile f(QString::fromStdString(good));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.startsWith("Tower\tHt"));
    // Equal counts mean that no line feed stands without its carriage return.
    EXPECT_EQ(bytes.count("\r\n"), bytes.count("\n"));

    struct Case {
        const char* name;
        double power, step;
        AmTowerArray towers;
    } cases[] = {{"no power", 0, 5, {MakeTower(90)}},
                 {"zero step", 1, 0, {MakeTower(90)}},
                 {"negative step", 1, -5, {MakeTower(90)}},
                 {"too close", 1, 5, {MakeTower(90), MakeTower(90, 1, 0, 0, 1)}}};
    for (const auto& c : cases) {
        const QString path = QDir(dir.path()).filePath(QString("bad-%1.txt").arg(c.name));
        std::string why;
        // Each refused input has to return 1, give a reason and leave no file behind.
        EXPECT_EQ(Rmss(c.power, c.towers, c.step, path.toStdString(), &why), 1) << c.name;
        EXPECT_FALSE(QFile::exists(path)) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
    }
    const std::string unwritable = QDir(dir.path()).filePath("no/such/folder/r.txt").toStdString();
    // The reason is optional: a null pointer is passed here, and the missing folder must still be
    // answered with 1.
    EXPECT_EQ(Rmss(1, {MakeTower(90)}, 5, unwritable, nullptr), 1);
    // PkW is not called on this object, so the report must be refused with 1 and no file created.
    DA stale;
    stale.Towers({MakeTower(90)});
    EXPECT_EQ(stale.MakeRMSStudyReport(QDir(dir.path()).filePath("stale.txt").toStdString(), 5), 1);
    EXPECT_FALSE(QFile::exists(QDir(dir.path()).filePath("stale.txt")));
}

TEST(Rmss, TowerWithoutCurrentFormulaEndsAfterLossFreeLines)
{
    const std::vector<std::string> l = Lines(RmssText(1, {MakeTower(0, 1, 0, 0, 0, 5, 120, 60, 3, 0.5)}, 10));
    // rfind with position 0 tests for a prefix. For this type 5 tower the hemisphere RMS is the
    // last line, with none of the loss and current lines that follow it in the quarter-wave
    // report.
    EXPECT_EQ(l.back().rfind("Total RMS(hem) = ", 0), 0u);
}
