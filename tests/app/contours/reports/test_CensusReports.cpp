/*
 * Exercises the census population reports from category codes and captions through block counting
 * to the printed pages. Most tests place blocks at known distances north of a site in a fake
 * census, which the fixture installs as the global population source. Counting and captions go
 * through that source, so it has to be set up before Data gathers a report's input.
 * PrintCensusReport then draws into an image document while a log records texts with page,
 * position and boldness, and the tests look them up with Find and At. Expected counts follow from
 * which blocks lie inside the contour, and expected shares from dividing by category 0.
 */
#include "app/contours/LocalContour.h"
#include "app/contours/reports/CensusCounts.h"
#include "app/contours/reports/CensusReports.h"
#include "app/contours/reports/ReportHeader.h"
#include "app/core/IPopulationSource.h"
#include "app/core/modGlobals.h"
#include "tests/app/contours/ContourFixture.h"
#include "tests/app/contours/reports/FakeCensus.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using fakecensus::BlockCensus;
using fakecensus::Counts;
using fakecensus::NorthOf;

// Centre of the test contours and starting point for NorthOf, so the kilometres given to NorthOf
// are also a block's distance from the contour's centre and can be compared directly with its
// radius.
constexpr double kLat = 41.8240, kLon = -71.4128;

// Fixture that owns the fake census and builds matching contours and report data. The census is
// shared with a global setter, so a test may change its blocks, captions or availability flags
// after SetUp and the next count sees the change.
class CensusReportTest : public ctest::ContourTest {
protected:
    void SetUp() override
    {
        ctest::ContourTest::SetUp();
        census = std::make_shared<BlockCensus>();
        // Only six categories get a caption. The others fall back to their field code, which is
        // why tests look for texts such as "NHL:" and "NHLB:". The entries with semicolons supply
        // the captions that are broken over two and three lines.
        census->captions = {
            {QStringLiteral("TotalPop"), QStringLiteral("Block Level Count")},
            {QStringLiteral("HL"), QStringLiteral("Hispanic or Latino")},
            {QStringLiteral("NHLPop1"), QStringLiteral("Population of one race")},
            {QStringLiteral("NHLW"), QStringLiteral("White alone, not Hispanic or Latino")},
            {QStringLiteral("NHLWB"), QStringLiteral("White; Black or African American, not Hispanic or Latino")},
            {QStringLiteral("NHLWBI"),
             QStringLiteral("White; Black or African American; American Indian and Alaska Native, not Hispanic or "
                            "Latino")},
        };
        // Installed last, once the base fixture is ready and the captions are filled in. TearDown
        // undoes these steps in reverse.
        SetPopulationSource(census);
    }
    void TearDown() override
    {
        // The source is global and would outlive this test, so it is cleared before the base
        // fixture is torn down. Clearing it again after a test has already done so is expected.
        SetPopulationSource(nullptr);
        ctest::ContourTest::TearDown();
    }
    // A 30 km circle about the Providence fixture site, 360 radials.
    static FMContourInfo Circle(float km)
    {
        FMContourInfo c;
        c.ID = MakeContourID(QStringLiteral("WAAA"), 1);
        c.Site = GeoPlace::Nad83(kLat, kLon);
        c.numRads = 360;
        // The same distance goes into each stored radial, so whether a block is inside depends on
        // its distance from the site and not on its bearing.
        c.Dist_to_Cont.fill(km);
        c.dBu = 60;
        c.Chan = 250;
        c.StnClass = QStringLiteral("A");
        return c;
    }
    CensusReportData Data(const FMContourInfo& c, CensusReportKind kind) const
    {
        // Builds report input the way a caller would: header fields by hand, counts and captions
        // from the installed source. Header values that the tests read back are fixed here, for
        // example 6 kW, which prints as 7.78 dBk, and 150 m for the radiation centre.
        CensusReportData d;
        d.header.owner = QStringLiteral("Test Engineering");
        d.header.jobFileName = QStringLiteral("job.qjf");
        d.header.name = QStringLiteral("WAAA");
        d.header.version = QStringLiteral("1.0.0");
        d.header.lat = c.Site.Lat();
        d.header.lon = c.Site.Lon();
        d.header.chan = 250;
        d.header.stationClass = QStringLiteral("A");
        d.header.dBu = c.dBu;
        d.header.erpKw = 6;
        d.header.haatM = 100;
        d.header.amslM = 150;
        d.header.siteHatM = 50;
        d.header.terrainName = QStringLiteral("USGS 3-second");
        d.header.numRadials = 360;
        // The title is read from the fixture's own pointer and not from the global source, so this
        // line still works in a test that has cleared the source.
        d.censusLine = CensusSourceLine(census->DataTitle(), true, false);
        // The coverage kinds need one set of counts for each of three signal levels, the selected
        // kinds just one for the contour as it stands. The vector's length must match the kind
        // later given to PrintCensusReport, which refuses a coverage report with a single set.
        d.counts = kind == CensusReportKind::CoverageSummary || kind == CensusReportKind::CoverageDetail
                       ? CountCoverageCensus(c, c.Site.Lat(), c.Site.Lon())
                       : std::vector<CensusCounts>{CountCensus(c, c.Site.Lat(), c.Site.Lon())};
        // P4Caption asks the global source, so captions changed after this call do not reach the
        // report. A test that wants other captions has to set them before calling Data.
        for (int i = 0; i < kP4Categories; ++i)
            d.captions[static_cast<std::size_t>(i)] = P4Caption(i);
        return d;
    }
    static const CensusReportLog::Text* Find(const CensusReportLog& log, const QString& text, int page = 0)
    {
        // Returns the first exact match in drawing order, with page 0 meaning any page. The
        // pointer refers into log.texts, so it holds only while the log is alive and not added to.
        // Null means the text was not printed.
        for (const auto& t : log.texts)
            if (t.text == text && (page == 0 || t.page == page))
                return &t;
        return nullptr;
    }
    static std::vector<const CensusReportLog::Text*> At(const CensusReportLog& log, double y, int page = 1)
    {
        // Collects the texts of one printed row. Baselines are compared within 0.01 because they
        // are floating-point sums, and the result is sorted by x, so element 0 is the caption and
        // the next ones are the columns from left to right.
        std::vector<const CensusReportLog::Text*> out;
        for (const auto& t : log.texts)
            if (t.page == page && std::abs(t.y - y) < 0.01)
                out.push_back(&t);
        std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->x < b->x; });
        return out;
    }
    std::shared_ptr<BlockCensus> census;
};

TEST(CensusCategories, CodesInRecordOrder)
{
    const auto& codes = P4FieldCodes();
    // A set drops duplicates, so a size of 73 shows that no code is repeated.
    const std::set<QString> unique(codes.begin(), codes.end());
    EXPECT_EQ(unique.size(), 73u);
    struct Case {
        int index;
        const char* code;
    };
    // The indices mark where the groups begin and end. Between the subtotals lie the combinations
    // of six single categories: 15 pairs at 12 to 26, 20 triples at 28 to 47, 15 fours at 49 to
    // 63, 6 fives at 65 to 70 and one six at 72. Counts are addressed by these positions, so a
    // shifted code would label the wrong number.
    for (const Case c : {Case{0, "TotalPop"}, Case{2, "NHL"}, Case{3, "NHLPop1"}, Case{9, "NHLO"}, Case{10, "NHLPop2_6"},
                         Case{11, "NHLPop2"}, Case{12, "NHLWB"}, Case{26, "NHLHO"}, Case{27, "NHLPop3"},
                         Case{28, "NHLWBI"}, Case{47, "NHLAHO"}, Case{48, "NHLPop4"}, Case{63, "NHLIAHO"},
                         Case{64, "NHLPop5"}, Case{70, "NHLBIAHO"}, Case{71, "NHLPop6"}, Case{72, "NHLWBIAHO"}})
        EXPECT_EQ(codes[static_cast<std::size_t>(c.index)], QString::fromLatin1(c.code)) << c.index;
}

TEST(CensusCategories, CaptionsSharesAndSourceLine)
{
    struct Case {
        const char* caption;
        QStringList lines;
    };
    // The ending ", not Hispanic or Latino" is dropped, the rest is split at semicolons, later
    // parts get an ampersand in front, and just the last line takes the colon.
    const Case cases[] = {
        {"Hispanic or Latino", {QStringLiteral("Hispanic or Latino:")}},
        {"White alone, not Hispanic or Latino", {QStringLiteral("White alone:")}},
        // A part after a semicolon keeps its blank: two blanks after "&".
        {"White; Black or African American, not Hispanic or Latino",
         {QStringLiteral("White"), QStringLiteral("&  Black or African American:")}},
        {"W; B; I", {QStringLiteral("W"), QStringLiteral("&  B"), QStringLiteral("&  I:")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CensusCaptionLines(QString::fromLatin1(c.caption)), c.lines) << c.caption;

    EXPECT_EQ(CensusPercent(150, 150), QStringLiteral("(100.0%)"));
    EXPECT_EQ(CensusPercent(20, 150), QStringLiteral("(13.3%)"));
    EXPECT_EQ(CensusPercent(0, 150), QStringLiteral("(0.0%)"));
    // A total of zero must give 0.0% and not a division by zero.
    EXPECT_EQ(CensusPercent(5, 0), QStringLiteral("(0.0%)"));

    const QString title = QStringLiteral("Data from the 2020 US Census Redistricting Files");
    // The first flag says whether the census is usable and wins over the title: when it is false
    // the source is unknown even with a good title. The second flag adds the adults prefix. A
    // title of "not available" counts as unknown too.
    EXPECT_EQ(CensusSourceLine(title, true, false),
              QStringLiteral("Based on data from the 2020 US Census Redistricting Files:"));
    EXPECT_EQ(CensusSourceLine(title, true, true),
              QStringLiteral("18 Years & Older Based on data from the 2020 US Census Redistricting Files:"));
    EXPECT_EQ(CensusSourceLine(title, false, false), QStringLiteral("Data Source Unknown:"));
    EXPECT_EQ(CensusSourceLine(QStringLiteral("not available"), true, false), QStringLiteral("Data Source Unknown:"));
}

TEST_F(CensusReportTest, CountsInsideTheContourThroughTheSource)
{
    // With a 30 km circle the blocks at 0 and 25 km count and the one at 40 km does not. Category
    // 0 gives 100 + 50 = 150 and category 4 gives 50 + 50 = 100. The outside block has 9000
    // people, so including it by mistake could not go unnoticed.
    census->blocks = {{kLat, kLon, Counts({{0, 100}, {1, 20}, {2, 80}, {3, 70}, {4, 50}})},
                      {NorthOf(kLat, 25), kLon, Counts({{0, 50}, {2, 50}, {3, 50}, {4, 50}})},
                      {NorthOf(kLat, 40), kLon, Counts({{0, 9000}, {1, 9000}})}};
    // The grid behind the spread count is separate from the blocks: 300 + 12 = 312 inside, with
    // the 5000 people at 35 km left out.
    census->grid.people = {{kLat, kLon, 300}, {NorthOf(kLat, 20), kLon, 12}, {NorthOf(kLat, 35), kLon, 5000}};
    const CensusCounts in = CountCensus(Circle(30), kLat, kLon);
    ASSERT_TRUE(in.sums);
    EXPECT_EQ((*in.sums)[0], 150);
    EXPECT_EQ((*in.sums)[1], 20);
    EXPECT_EQ((*in.sums)[4], 100);
    EXPECT_EQ(in.spread, 312);

    // Nothing the source cannot tell is counted as nobody.
    census->withGrid = false;
    census->withP4 = false;
    const CensusCounts none = CountCensus(Circle(30), kLat, kLon);
    EXPECT_FALSE(none.spread);
    EXPECT_FALSE(none.sums);
    census->withP4 = true;
    // A 5 km circle centred 100 km north is at least 55 km from the nearest block, so block data
    // exists but none of it applies. That also leaves the sums empty.
    FMContourInfo far = Circle(5);
    far.Site = GeoPlace::Nad83(NorthOf(kLat, 100), far.Site.Lon());
    EXPECT_FALSE(CountCensus(far, far.Site.Lat(), far.Site.Lon()).sums);   // no block inside
    SetPopulationSource(nullptr);
    EXPECT_FALSE(CountCensus(Circle(30), kLat, kLon).sums);
    // With the source cleared, a caption falls back to its field code.
    EXPECT_EQ(P4Caption(5), QStringLiteral("NHLB"));
}

// A 6 kW omni station 100 m above flat terrain: the coverage contours are
// recomputed at 70, 60 and 54 dBu on F(50,50), each with its own blocks.
TEST_F(CensusReportTest, CoverageCountsFollowTheLevels)
{
    // The stored distance of 1 km is deliberately unrelated to the station. If the counts used it
    // instead of recomputing the contour for each level, no block would fall inside.
    FMContourInfo r = Circle(1);
    r.ant = QStringLiteral("Omni");
    r.APat.fill(1.0f);
    r.mERP = 6;
    r.Ant_AMSL = 100;
    r.Ant_HAAT = 100;
    r.Curve = 1;
    r.Radial_HAT.fill(0.0f);
    // Radial 0 points north, the direction in which the blocks are placed, so these distances tell
    // directly which contour reaches which block.
    const float d70 = LocalContourAtLevel(r, 70).Dist_to_Cont[0];
    const float d60 = LocalContourAtLevel(r, 60).Dist_to_Cont[0];
    const float d54 = LocalContourAtLevel(r, 54).Dist_to_Cont[0];
    // 47 CFR 73.211(b)(1): class A, 6 kW at 100 m reaches 28 km at 60 dBu.
    EXPECT_NEAR(d60, 28, 0.5);
    // Blocks stand 2 km to either side of a contour. Gaps of more than 4 km keep a block just
    // beyond one contour at least 2 km inside the next.
    ASSERT_GT(d60 - d70, 4);
    ASSERT_GT(d54 - d60, 4);
    census->blocks = {{NorthOf(kLat, d70 - 2), kLon, Counts({{0, 1}})},
                      {NorthOf(kLat, d70 + 2), kLon, Counts({{0, 10}})},
                      {NorthOf(kLat, d60 + 2), kLon, Counts({{0, 100}})},
                      {NorthOf(kLat, d54 + 2), kLon, Counts({{0, 1000}})}};
    const FMContourInfo before = r;
    const auto levels = CountCoverageCensus(r, kLat, kLon);
    ASSERT_EQ(levels.size(), 3u);
    // Each block's population is a different power of ten, so the total shows which blocks were
    // counted: 1 is the innermost alone, 11 adds the block beyond 70 dBu, 111 the one beyond 60
    // dBu. The block beyond 54 dBu would add 1000.
    const long long expected[3] = {1, 11, 111};
    for (std::size_t k = 0; k < 3; ++k) {
        ASSERT_TRUE(levels[k].sums) << k;
        EXPECT_EQ((*levels[k].sums)[0], expected[k]) << k;
    }
    EXPECT_EQ(r.Curve, before.Curve);   // the edited record is left as it was
    EXPECT_FLOAT_EQ(r.Dist_to_Cont[0], 1);
}

TEST_F(CensusReportTest, SelectedSummaryPrintsTwelveRowsWithShares)
{
    // Both blocks lie inside 30 km, giving 150 in total, 20 in category 1, 80 + 50 = 130 in
    // category 2, 120 in category 3 and 100 in category 4. The shares checked below divide these
    // by 150, for example 130 / 150 = 86.7%.
    census->blocks = {{kLat, kLon, Counts({{0, 100}, {1, 20}, {2, 80}, {3, 70}, {4, 50}})},
                      {NorthOf(kLat, 25), kLon, Counts({{0, 50}, {2, 50}, {3, 50}, {4, 50}})}};
    census->grid.people = {{kLat, kLon, 1234567}};
    ImageReportDocument doc(11520, 15120);
    CensusReportLog log;
    ASSERT_TRUE(PrintCensusReport(doc, Data(Circle(30), CensusReportKind::SelectedSummary),
                                  CensusReportKind::SelectedSummary, &log));
    EXPECT_TRUE(doc.Ended());
    EXPECT_EQ(log.pages, 1);
    ASSERT_TRUE(Find(log, QStringLiteral("Population in Contour Report")));
    EXPECT_EQ(Find(log, QStringLiteral("Population in Contour Report"))->y, 400);
    // The contour report's heading is the contour's level; no station lines.
    const auto* level = Find(log, QStringLiteral("1.0 (mV/m) [60.0 dB(uV/m)]"));
    ASSERT_TRUE(level);
    EXPECT_EQ(level->x, 700 + 4750);
    EXPECT_FALSE(Find(log, QStringLiteral("Channel: 250 Class: A")));
    EXPECT_TRUE(Find(log, QStringLiteral("Based on data from the 2020 US Census Redistricting Files:")));

    const auto* spread = Find(log, QStringLiteral("Spread Population Count:"));
    ASSERT_TRUE(spread);
    EXPECT_TRUE(spread->bold);
    EXPECT_EQ(spread->x, 840);
    const auto spreadRow = At(log, spread->y);
    // The spread row has just a caption and a count. It gets no share, because the percentages are
    // taken from the block total, which is a different figure.
    ASSERT_EQ(spreadRow.size(), 2u);
    EXPECT_EQ(spreadRow[1]->text, QStringLiteral("1,234,567"));
    EXPECT_EQ(spreadRow[1]->x, 5700);

    // Twelve rows under the spread row without a blank line, each with the
    // count at 5700 and its share of the block total at 7700.
    struct Row {
        const char* caption;
        const char* count;
        const char* share;
        bool bold;
    };
    const Row rows[] = {{"Block Level Count:", "150", "(100.0%)", false}, {"Hispanic or Latino:", "20", "(13.3%)", false},
                        {"NHL:", "130", "(86.7%)", false},        {"Population of one race:", "120", "(80.0%)", true},
                        {"White alone:", "100", "(66.7%)", false}, {"NHLB:", "0", "(0.0%)", false}};
    ASSERT_EQ(log.rules.size(), 1u + 12u);   // the header's rule and one under every row
    // Carries the position of the previous row, so the loop checks the printing order as well as
    // the contents.
    double y = spread->y;
    for (const Row& r : rows) {
        const auto* t = Find(log, QString::fromLatin1(r.caption));
        ASSERT_TRUE(t) << r.caption;
        EXPECT_GT(t->y, y) << r.caption;
        y = t->y;
        EXPECT_EQ(t->bold, r.bold) << r.caption;
        const auto cells = At(log, t->y);
        ASSERT_EQ(cells.size(), 3u) << r.caption;
        EXPECT_EQ(cells[1]->text, QString::fromLatin1(r.count));
        EXPECT_EQ(cells[1]->x, 5700);
        EXPECT_EQ(cells[2]->text, QString::fromLatin1(r.share));
        EXPECT_EQ(cells[2]->x, 7700);
    }
    // The distance between two category rows serves as the measure, which keeps the check
    // independent of the font. The first category row follows the spread row at half that
    // distance.
    const double lh = Find(log, QStringLiteral("Hispanic or Latino:"))->y - Find(log, QStringLiteral("Block Level Count:"))->y;
    EXPECT_NEAR(Find(log, QStringLiteral("Block Level Count:"))->y - spread->y, lh / 2, 0.01);
    EXPECT_FALSE(Find(log, QStringLiteral("NHLWB:")));
}

TEST_F(CensusReportTest, CoverageDetailPrintsLevelsSideBySide)
{
    FMContourInfo r = Circle(1);
    r.ant = QStringLiteral("Omni");
    r.APat.fill(1.0f);
    r.mERP = 6;
    r.Ant_AMSL = 100;
    r.Ant_HAAT = 100;
    r.Radial_HAT.fill(0.0f);
    const float d70 = LocalContourAtLevel(r, 70).Dist_to_Cont[0];
    // The second block stands 3 km beyond the 70 dBu contour. This gap puts it more than 1 km
    // inside the 60 dBu contour, so the middle and right columns count it and the left one does
    // not.
    ASSERT_GT(LocalContourAtLevel(r, 60).Dist_to_Cont[0], d70 + 4);
    // Inside all three: 10 people; beyond the 70 dBu contour: 30 more, 6 of
    // them White and Black, 3 of them White, Black and American Indian.
    census->blocks = {{kLat, kLon, Counts({{0, 10}, {2, 10}, {3, 10}, {4, 10}})},
                      {NorthOf(kLat, d70 + 3), kLon,
                       Counts({{0, 30}, {1, 21}, {2, 9}, {10, 9}, {11, 6}, {12, 6}, {27, 3}, {28, 3}, {72, 5}})}};
    census->withGrid = false;
    ImageReportDocument doc(11520, 15120);
    CensusReportLog log;
    // Works in every build: the coverage detail report is no developer's tool.
    ASSERT_TRUE(PrintCensusReport(doc, Data(r, CensusReportKind::CoverageDetail), CensusReportKind::CoverageDetail,
                                  &log));
    EXPECT_TRUE(Find(log, QStringLiteral("Population in Coverage Report")));
    EXPECT_TRUE(Find(log, QStringLiteral("Channel: 250 Class: A")));
    EXPECT_TRUE(Find(log, QStringLiteral("Max ERP: 6kW(7.78dBk)     HAAT: 100.0 meters")));
    EXPECT_TRUE(Find(log, QStringLiteral("Site Elevation: 50.0 meters AMSL    Rad Center: 150.0 meters AMSL")));
    EXPECT_TRUE(Find(log, QStringLiteral("Description:")));
    EXPECT_TRUE(Find(log, QStringLiteral("by Zorvane, Inc.")));
    EXPECT_TRUE(Find(log, QStringLiteral("USGS 3-second")));
    EXPECT_TRUE(Find(log, QStringLiteral("Page 1")));
    const auto* race = Find(log, QStringLiteral("Race:"));
    ASSERT_TRUE(race);
    const auto headings = At(log, race->y);
    // One caption and three level headings. A count's column x is not its heading's: the third
    // heading starts at 9450 and the third count at 9700.
    ASSERT_EQ(headings.size(), 4u);
    EXPECT_EQ(headings[1]->text, QStringLiteral("70 dB(uV/m)"));
    EXPECT_EQ(headings[3]->x, 700 + 8750);
    // No grid: the spread totals are not available.
    const auto spread = At(log, Find(log, QStringLiteral("Spread Population Count:"))->y);
    ASSERT_EQ(spread.size(), 4u);
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(spread[static_cast<std::size_t>(k)]->text, QStringLiteral("n/a"));

    // Only categories with someone in them print; 72 never does.
    const auto* hl = Find(log, QStringLiteral("Hispanic or Latino:"));
    ASSERT_TRUE(hl);
    const auto hlCells = At(log, hl->y);
    ASSERT_EQ(hlCells.size(), 4u);
    // Hispanic or Latino has nobody inside 70 dBu, but the row prints because the other levels
    // have some. At 60 dBu the share is 21 of 10 + 30 = 40 people, or 52.5%.
    EXPECT_EQ(hlCells[1]->text, QStringLiteral("0  (0.0%)"));
    EXPECT_EQ(hlCells[1]->x, 5700);
    EXPECT_EQ(hlCells[2]->text, QStringLiteral("21  (52.5%)"));
    EXPECT_EQ(hlCells[3]->x, 9700);
    EXPECT_EQ(At(log, Find(log, QStringLiteral("Block Level Count:"))->y)[1]->text, QStringLiteral("10  (100.0%)"));
    EXPECT_FALSE(Find(log, QStringLiteral("NHLB:")));
    EXPECT_FALSE(Find(log, QStringLiteral("NHLWBIAHO:")));
    // Two- and three-part captions: the cells stand on the last line.
    const auto* white = Find(log, QStringLiteral("White"));
    const auto* black = Find(log, QStringLiteral("&  Black or African American:"));
    ASSERT_TRUE(white && black);
    EXPECT_GT(black->y, white->y);
    // The first line of a broken caption stands alone in its row. The cells share the baseline of
    // the line that ends in the colon, and 6 of 40 gives the 15.0% there.
    EXPECT_EQ(At(log, white->y).size(), 1u);
    EXPECT_EQ(At(log, black->y)[1]->text, QStringLiteral("0  (0.0%)"));
    EXPECT_EQ(At(log, black->y)[2]->text, QStringLiteral("6  (15.0%)"));
    EXPECT_TRUE(Find(log, QStringLiteral("&  American Indian and Alaska Native:")));
    // Rows: 0, 1, 2, 3, 4, 10, 11, 12, 27, 28.
    EXPECT_EQ(log.rules.size(), 1u + 10u);
}

// The census line of a printed report counts adults only with the
// 2010-layout census, the census block option ticked and a report that reads
// the option (the FM and TV editors; the AM report does not).
TEST_F(CensusReportTest, TheCensusLineCountsAdultsOnlyWhereTheOptionApplies)
{
    // The first case meets all three conditions, and each of the others changes a single one of
    // them, so a condition that stopped being tested would show up as a wrong prefix.
    struct Case {
        int census;
        const char* option;
        bool reportReadsIt, adults;
    } cases[] = {{2, "1", true, true}, {2, "1", false, false}, {2, "0", true, false}, {1, "1", true, false},
                 {3, "1", true, false}};
    // These globals belong to the whole test program, so they are kept and put back. The loop uses
    // EXPECT and not ASSERT, because an early return would skip the restoring lines.
    const std::int32_t keptCensus = gCurrentCensus;
    const bool keptAvailable = gCensusAvailable;
    gCensusAvailable = true;
    for (const Case& c : cases) {
        gCurrentCensus = c.census;
        store->SaveSetting(Globals().AppTitle, QStringLiteral("CensusBlock"), QStringLiteral("18andOlder"),
                           QString::fromLatin1(c.option));
        const QString line = CensusLineInUse(c.reportReadsIt);
        EXPECT_EQ(line.startsWith(QLatin1String("18 Years & Older")), c.adults)
            << line.toStdString() << " census " << c.census << " option " << c.option;
        EXPECT_TRUE(line.contains(QLatin1String("2020 US Census"))) << line.toStdString();
    }
    gCurrentCensus = keptCensus;
    gCensusAvailable = keptAvailable;
}

TEST_F(CensusReportTest, UnknownCensusPrintsNotAvailable)
{
    SetPopulationSource(nullptr);
    // The summary prints its twelve rows even with nothing known, filling each column with "n/a".
    // The detail report prints only categories known to have people, so it comes down to the
    // header and the spread row.
    CensusReportLog summary, detail;
    ImageReportDocument a(11520, 15120), b(11520, 15120);
    ASSERT_TRUE(PrintCensusReport(a, Data(Circle(30), CensusReportKind::CoverageSummary),
                                  CensusReportKind::CoverageSummary, &summary));
    // Without a source the captions are the field codes.
    EXPECT_FALSE(Find(summary, QStringLiteral("Block Level Count:")));
    const auto* code = Find(summary, QStringLiteral("TotalPop:"));
    ASSERT_TRUE(code);
    const auto cells = At(summary, code->y);
    ASSERT_EQ(cells.size(), 4u);
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(cells[static_cast<std::size_t>(k)]->text, QStringLiteral("n/a"));
    EXPECT_EQ(summary.rules.size(), 1u + 12u);

    ASSERT_TRUE(PrintCensusReport(b, Data(Circle(30), CensusReportKind::SelectedDetail),
                                  CensusReportKind::SelectedDetail, &detail));
    EXPECT_EQ(detail.rules.size(), 1u);   // header and spread row only
    EXPECT_TRUE(Find(detail, QStringLiteral("Spread Population Count:")));
}

TEST_F(CensusReportTest, RowsBreakOntoNewPagesWithTheirHeader)
{
    P4_Type all;
    // One person in each category makes each of them eligible for the detail report. Category 72
    // still never prints, which leaves 72 rows.
    all.Counts.fill(1);
    all.Counts[0] = 100;
    census->blocks = {{kLat, kLon, all}};
    // Categories without a caption of their own get a three-line one, which makes rows tall enough
    // to meet page ends in awkward places. Captions must be set before Data copies them.
    for (int i = 0; i < kP4Categories; ++i)
        if (!census->captions.count(P4FieldCodes()[static_cast<std::size_t>(i)]))
            census->captions[P4FieldCodes()[static_cast<std::size_t>(i)]] = QStringLiteral("A; B; C");
    const double H = 9000;
    ImageReportDocument doc(11520, H);
    CensusReportLog log;
    ASSERT_TRUE(PrintCensusReport(doc, Data(Circle(30), CensusReportKind::SelectedDetail),
                                  CensusReportKind::SelectedDetail, &log));
    ASSERT_GT(log.pages, 2);
    EXPECT_EQ(static_cast<int>(doc.Pages().size()), log.pages);
    // Each page repeats the header with its own rule, and each of the 72 rows adds one more.
    EXPECT_EQ(log.rules.size(), static_cast<std::size_t>(log.pages) + 72u);
    // One text line's height, taken from two neighbouring lines of the same caption. Adding it to
    // a text's y tests that the whole line fits above the page's lower edge, not just its start.
    const double lh = Find(log, QStringLiteral("&  B")) ->y - Find(log, QStringLiteral("A"))->y;
    for (int p = 1; p <= log.pages; ++p) {
        EXPECT_TRUE(Find(log, QStringLiteral("Page %1").arg(p), p)) << p;
        for (const auto& t : log.texts) {
            if (t.page == p) {
                EXPECT_LE(t.y + lh, H) << t.text.toStdString() << " page " << p;
            }
        }
    }
    // A caption's lines and its cells stay on one page.
    for (std::size_t i = 0; i + 2 < log.texts.size(); ++i) {
        if (log.texts[i].text == QStringLiteral("A")) {
            EXPECT_EQ(log.texts[i].page, log.texts[i + 2].page);
        }
    }
}

TEST_F(CensusReportTest, NothingToPrintAbortsTheDocument)
{
    // Holds one set of counts. The blocks below copy or reuse it, so each one changes a single
    // condition.
    CensusReportData d = Data(Circle(30), CensusReportKind::SelectedSummary);
    {
        // A contour without radials has no header: the body starts at the top.
        CensusReportData none = d;
        none.header.numRadials = 0;
        ImageReportDocument doc(11520, 15120);
        EXPECT_EQ(CensusReportHeader(doc, none, 1, 1), 0);
    }
    {
        // A description that leaves no room for the report is a failure.
        CensusReportData tall = d;
        tall.header.description = QStringLiteral("word ").repeated(3000);
        ImageReportDocument doc(11520, 15120);
        EXPECT_FALSE(PrintCensusReport(doc, tall, CensusReportKind::SelectedSummary));
        // Neither a page nor an end may remain after a refusal, so the caller is not handed a
        // partly printed report.
        EXPECT_TRUE(doc.Pages().empty());
        EXPECT_FALSE(doc.Ended());
    }
    {
        // Coverage counts of a single contour are not a coverage report.
        ImageReportDocument doc(11520, 15120);
        EXPECT_FALSE(PrintCensusReport(doc, d, CensusReportKind::CoverageSummary));
        EXPECT_FALSE(doc.Ended());
    }
}

TEST(CensusHeader, LevelHeadingFormats)
{
    struct Case {
        float dBu;
        const char* text;
    };
    // The field strength is 10^(dBu/20) microvolts per metre: 54 gives about 501, or .5 mV/m, and
    // 70 gives about 3162, or 3.16. Values below 1 print without a leading zero, and the dBu
    // figure keeps a second decimal only where it has one, as in 54.25.
    for (const Case c : {Case{54, ".5 (mV/m) [54.0 dB(uV/m)]"}, Case{70, "3.16 (mV/m) [70.0 dB(uV/m)]"},
                         Case{54.25f, ".52 (mV/m) [54.25 dB(uV/m)]"}}) {
        CensusReportData d;
        d.header.numRadials = 8;
        d.header.dBu = c.dBu;
        ImageReportDocument doc(11520, 15120);
        CensusReportLog log;
        // The return value is the y at which the body may begin, so it has to lie below the
        // heading lines.
        const double y0 = CensusReportHeader(doc, d, 1, 1, &log);
        EXPECT_GT(y0, 1200);
        const bool found = std::any_of(log.texts.begin(), log.texts.end(),
                                       [&](const auto& t) { return t.text == QString::fromLatin1(c.text); });
        EXPECT_TRUE(found) << c.text;
    }
}

}  // namespace
