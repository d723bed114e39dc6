#include "app/coverage/modPropagation.h"
#include "platform/itm/itm.h"

#include <QByteArrayList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <functional>

using namespace modPropagation;

namespace {

// A grid whose level is given by a function of the cell's row and column
// (row 0 the southernmost cell, column 0 the westernmost).
class FnGrid : public LevelGrid {
public:
    FnGrid(Borders b, double bin, std::function<double(int row, int col)> fn) : b_(b), bin_(bin), fn_(std::move(fn)) {}
    double BinDegrees() const override { return bin_; }
    Borders GetBorders() const override { return b_; }
    double LevelAt(double lat, double lon) const override
    {
        if (lat < b_.South - 1e-9 || lat > b_.North + 1e-9 || lon < b_.West - 1e-9 || lon > b_.East + 1e-9)
            return 327.67;
        return fn_(static_cast<int>(std::lround((lat - b_.South) / bin_)),
                   static_cast<int>(std::lround((lon - b_.West) / bin_)));
    }

private:
    Borders b_;
    double bin_;
    std::function<double(int, int)> fn_;
};

CovKeyArrays StandardKey()
{
    CovKeyArrays k;
    k.gCovKeyLevels = {90, 85, 75, 70, 60, 50, 40};
    k.gCovKeyColors = {100, 101, 102, 103, 104, 105, 106};
    return k;
}

// The received level (dB(mW)) that gives a field strength at a frequency.
double LevelFor(double dBu, double f) { return DbuToLevel(dBu, f); }

}  // namespace

TEST(Propagation, LevelConversionsMatchTheDipoleFormula)
{
    // E(dBu) = P(dBm) + 20 log10 f + 75.1 at the Longley-Rice model's frequencies,
    // its ends the model's own.
    const auto& mhz = itm::kFrequency_MHz;
    struct Case {
        double level, f, dBu;
    } cases[] = {{-60, 100, 55.1},
                 {0, mhz.least, 20 * std::log10(mhz.least) + 75.1},
                 {0, mhz.most, 20 * std::log10(mhz.most) + 75.1},
                 {-100, 2400, 42.70}};
    for (const Case& c : cases) {
        EXPECT_NEAR(LevelToDbu(c.level, c.f), c.dBu, 0.01) << c.level << " at " << c.f;
        EXPECT_NEAR(DbuToLevel(c.dBu, c.f), c.level, 0.01);
    }
    // A frequency the model does not take gave no level: it is refused by
    // name, never held to the nearest bound.
    for (const double f : {5.0, mhz.least - 0.01, mhz.most + 0.5, 30000.0, 0.0}) {
        EXPECT_THROW(LevelToDbu(0, f), std::out_of_range) << f;
        EXPECT_THROW(DbuToLevel(100, f), std::out_of_range) << f;
    }
    try {
        LevelToDbu(0, 30000);
        ADD_FAILURE() << "30000 MHz taken";
    } catch (const std::out_of_range& e) {
        EXPECT_EQ(std::string(e.what()), "The frequency (MHz) 30000 is not a number from " +
                                             QString::number(mhz.least).toStdString() + " to " +
                                             QString::number(mhz.most).toStdString() + ".");
    }
    // 60 dBu at 98.1 MHz reads -54.9 dB(mW) to one decimal.
    EXPECT_NEAR(std::round(DbuToLevel(60, 98.1) * 10) / 10, -54.9, 1e-9);
}

TEST(Propagation, FreeSpaceFieldOfOneKilowattAtOneKilometre)
{
    // 47 CFR 73.313 / FCC curves: 1 kW ERP gives 106.92 dBu (221.8 mV/m) at 1 km.
    EXPECT_NEAR(FreeSpaceDbuAt1km(1.0), 106.92, 1e-9);
    EXPECT_NEAR(std::pow(10.0, FreeSpaceDbuAt1km(1.0) / 20.0) * 1e-6, 0.2218, 0.0001);
    EXPECT_NEAR(FreeSpaceDbuAt1km(10.0), 116.92, 1e-9);
    EXPECT_NEAR(ErpToEirp(1.0), 1.64, 1e-12);
    // 179.32 = 106.92 + 20 log10(100) + 32.4: the 0 dB path offset of 1 kW at 100 MHz.
    EXPECT_NEAR(FreeSpaceDbuAt1km(1.0) + 20 * std::log10(100.0) + 32.4, 179.32, 1e-9);
}

TEST(Propagation, KeyLevelsRoundHalvesToEven)
{
    EXPECT_EQ(KeyLevel(52.5f), 52);
    EXPECT_EQ(KeyLevel(53.5f), 54);
    EXPECT_EQ(KeyLevel(-20.4f), -20);
}

TEST(Propagation, ClassifiesLevelsIntoBands)
{
    struct Case {
        const char* name;
        std::array<std::int16_t, 7> levels;
        int disabled;   // band disabled, 0 none
        double f;
        std::optional<int> band;
    } cases[] = {
        {"strongest", {90, 85, 75, 70, 60, 50, 40}, 0, 95, 0},
        {"inside band 2", {90, 85, 75, 70, 60, 50, 40}, 0, 75.5, 2},
        {"on a bound goes to the weaker band", {90, 85, 75, 70, 60, 50, 40}, 0, 75, 3},
        {"weakest", {90, 85, 75, 70, 60, 50, 40}, 0, 40, 6},
        {"below the key", {90, 85, 75, 70, 60, 50, 40}, 0, 39.9, std::nullopt},
        {"disabled band has no colour", {90, 85, 75, 70, 60, 50, 40}, 6, 45, std::nullopt},
        {"band above a disabled one", {90, 85, 75, 70, 60, 50, 40}, 6, 50, 5},
        {"disabled negative band up to 0", {90, 85, 75, 70, 60, 50, -20}, 6, -10, 6},
    };
    for (const Case& c : cases) {
        CovKeyArrays k = StandardKey();
        k.gCovKeyLevels = c.levels;
        if (c.disabled)
            k.gCovKeyDisable[c.disabled] = 1;
        EXPECT_EQ(ClassifyLevel(k, c.f), c.band) << c.name;
    }
}

TEST(Propagation, TracesRunsAlongEachScanLine)
{
    // One column of four cells, south to north: c1, c1, c2, none; a second
    // column without colour; a third with one coloured cell at the top.
    ScanBox box{0.0, 0.2, 10.0, 10.3, 0.1};
    auto colour = [](double lat, double lon) -> std::optional<std::int32_t> {
        const int row = static_cast<int>(std::lround((lat - 10.0) / 0.1));
        const int col = static_cast<int>(std::lround(lon / 0.1));
        if (col == 0 && row <= 1)
            return 1;
        if (col == 0 && row == 2)
            return 2;
        if (col == 2 && row == 3)
            return 3;
        return std::nullopt;
    };
    const auto lines = TraceSegments(box, colour);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_TRUE(lines[0].NewScan);
    EXPECT_EQ(lines[0].Color, 1);
    EXPECT_NEAR(lines[0].StartLat, 10.0, 1e-9);
    EXPECT_NEAR(lines[0].EndLat, 10.2, 1e-9);
    EXPECT_FALSE(lines[1].NewScan);
    EXPECT_NEAR(lines[1].StartLat, 10.2, 1e-9);
    EXPECT_NEAR(lines[1].EndLat, 10.3, 1e-9);   // closed at the uncoloured cell
    EXPECT_TRUE(lines[2].NewScan);                // the empty column adds nothing
    EXPECT_NEAR(lines[2].StartLon, 0.2, 1e-9);
    EXPECT_NEAR(lines[2].EndLat, 10.4, 1e-9);     // one bin past the last cell
    for (const auto& l : lines)
        EXPECT_EQ(l.StartLon, l.EndLon);
}

TEST(Propagation, OneStationsLinesUseTheKeyFrequencyAndTreatNoDataAsWeakest)
{
    const double f = 98.1;
    // Three rows: 95 dBu, no data, 62 dBu.
    FnGrid grid({10.2, 10.0, 0.0, 0.0}, 0.1, [&](int row, int) {
        return row == 0 ? LevelFor(95, f) : row == 1 ? 32767 / 100.0 : LevelFor(62, f);
    });
    const auto lines = MakeCovLines(grid, StandardKey(), f);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].Color, 100);
    EXPECT_NEAR(lines[0].EndLat, 10.1, 1e-9);
    EXPECT_EQ(lines[1].Color, 104);

    FnGrid empty({10.2, 10.0, 0.0, 0.0}, 0.1, [](int, int) { return 327.67; });
    EXPECT_TRUE(MakeCovLines(empty, StandardKey(), f).empty());
}

TEST(Propagation, CompositeTakesTheStrongerStationEachAtItsOwnFrequency)
{
    // Two overlapping grids; in the overlap station B is stronger in dBu
    // only when converted at its own frequency (a level at 88.1 MHz is a
    // weaker field than the same level at 107.9 MHz).
    const double fA = 88.1, fB = 107.9;
    FnGrid a({10.4, 10.0, 0.4, 0.0}, 0.1, [&](int, int) { return LevelFor(86, fA); });
    FnGrid b({10.4, 10.0, 0.6, 0.2}, 0.1, [&](int, int) { return LevelFor(92, fB); });
    double bin = 0;
    const auto lines = MakeCompositeCovLines({{&a, fA}, {&b, fB}}, StandardKey(), &bin);
    EXPECT_NEAR(bin, 0.1, 1e-12);
    // Column 0.3 lies strictly inside both: B's 92 dBu wins (band 0).
    bool sawStrong = false, sawA = false, sawBorder = false;
    for (const auto& l : lines) {
        if (std::abs(l.StartLon - 0.3) < 1e-9)
            sawStrong = sawStrong || l.Color == 100;
        if (std::abs(l.StartLon - 0.1) < 1e-9)
            sawA = sawA || l.Color == 101;
        // Column 0.0 is A's west border and 0.6 B's east border: no station owns them.
        if (std::abs(l.StartLon) < 1e-9 || std::abs(l.StartLon - 0.6) < 1e-9)
            sawBorder = true;
        // Rows on the north and south border are nobody's either.
        EXPECT_GT(l.StartLat, 10.0 + 1e-9);
    }
    EXPECT_TRUE(sawStrong);
    EXPECT_TRUE(sawA);
    EXPECT_FALSE(sawBorder);
}

TEST(Propagation, HatchMarksEachCellOnceForItsStrongestStation)
{
    // A: 0.0..0.2 E, 80 dBu everywhere except a 30 dBu cell (below the key)
    // at its south-west corner. B: 0.1..0.3 E with a 0.05 bin; 86 dBu, and in
    // the column at 0.2 E exactly A's level (a tie).
    const double fA = 98.1, fB = 98.1;
    FnGrid a({10.1, 10.0, 0.2, 0.0}, 0.1,
             [&](int r, int c) { return LevelFor(r == 0 && c == 0 ? 30 : 80, fA); });
    FnGrid b({10.1, 10.0, 0.3, 0.1}, 0.05, [&](int, int c) { return LevelFor(c == 2 ? 80 : 86, fB); });
    double bin = 0;
    std::vector<std::tuple<int, int, int>> progress;
    const auto hatch = MakeCompositeCovHatch({{&a, fA}, {&b, fB}}, StandardKey(), &bin,
                                             [&](int st, int done, int total) { progress.emplace_back(st, done, total); });
    EXPECT_NEAR(bin, 0.05, 1e-12);
    // Every pass steps by the smallest bin and reports from 0 to all its scan lines.
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(), std::make_tuple(1, 0, 5));
    EXPECT_EQ(progress.back(), std::make_tuple(2, 5, 5));

    struct Expect {
        double lat, lon;
        int colour;   // 0: no mark
    } cases[] = {
        {10.0, 0.0, 0},      // A's 30 dBu cell: below the lowest band
        {10.1, 0.05, 102},   // A only (B reads no value there): 80 dBu, band 2
        {10.05, 0.15, 101},  // B's 86 dBu beats A's 80: band 1, in B's pass
        {10.05, 0.2, 102},   // a tie: A, the earlier station, wins
        {10.05, 0.3, 101},   // B alone
    };
    for (const Expect& e : cases) {
        int marks = 0, colour = 0;
        for (const PropHatch_Type& h : hatch)
            if (std::abs(h.Lat - e.lat) < 1e-9 && std::abs(h.Lon - e.lon) < 1e-9) {
                ++marks;
                colour = h.Color;
                EXPECT_EQ(h.LineWidth, 2);
                EXPECT_EQ(h.Density, 1);
            }
        EXPECT_EQ(marks, e.colour ? 1 : 0) << e.lat << " " << e.lon;
        EXPECT_EQ(colour, e.colour) << e.lat << " " << e.lon;
    }
    // Marks come by pass: all of A's before B's, and north to south along a scan line.
    const auto firstB = std::find_if(hatch.begin(), hatch.end(), [](const PropHatch_Type& h) { return h.Color == 101; });
    EXPECT_TRUE(std::all_of(firstB, hatch.end(), [](const PropHatch_Type& h) { return h.Color == 101; }));
    for (std::size_t i = 1; i < hatch.size(); ++i) {
        if (std::abs(hatch[i].Lon - hatch[i - 1].Lon) < 1e-9) {
            EXPECT_LT(hatch[i].Lat, hatch[i - 1].Lat);
        }
    }

    EXPECT_TRUE(MakeCompositeCovHatch({}, StandardKey()).empty());
}

// Weak fields, all below 0 dBu, under a key that reaches down to -30 dBu:
// every cell still has its strongest station. Two stations over one box of
// 2 x 3 cells (bin 0.1): A -12, -14, -16 dBu from the south, B -8 dBu in the
// east column and -22 in the west. The bands (key bounds 0, -5, ... -30;
// a band takes the fields above its bound up to the next bound) by hand:
// -8 is band 2 (-10 < -8 <= -5), -12 and -14 band 3, -16 band 4.
TEST(Propagation, BestServerHatchBelowZeroDbuMarksEachCellForItsStrongest)
{
    const double f = 98.1;
    FnGrid a({10.2, 10.0, 0.1, 0.0}, 0.1, [&](int r, int) { return LevelFor(-12 - 2 * r, f); });
    FnGrid b({10.2, 10.0, 0.1, 0.0}, 0.1, [&](int, int c) { return LevelFor(c == 1 ? -8 : -22, f); });
    CovKeyArrays key;
    key.gCovKeyLevels = {0, -5, -10, -15, -20, -25, -30};
    key.gCovKeyColors = {200, 201, 202, 203, 204, 205, 206};
    const auto hatch = MakeCompositeCovHatch({{&a, f}, {&b, f}}, key);
    struct Expect {
        double lat, lon;
        int colour;
    } cases[] = {
        {10.0, 0.0, 203}, {10.1, 0.0, 203}, {10.2, 0.0, 204},   // A's column
        {10.0, 0.1, 202}, {10.1, 0.1, 202}, {10.2, 0.1, 202},   // B's -8 beats A
    };
    ASSERT_EQ(hatch.size(), std::size(cases));
    for (const Expect& e : cases) {
        const auto n = std::count_if(hatch.begin(), hatch.end(), [&](const PropHatch_Type& h) {
            return std::abs(h.Lat - e.lat) < 1e-9 && std::abs(h.Lon - e.lon) < 1e-9 && h.Color == e.colour;
        });
        EXPECT_EQ(n, 1) << e.lat << " " << e.lon;
    }
    // The best-server lines at a -20 dBu threshold: each column by its server.
    const auto lines = MakeCompositeBstLines({{&a, f, 1}, {&b, f, 2}}, -20);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].Color, 1);
    EXPECT_NEAR(lines[0].StartLon, 0.0, 1e-9);
    EXPECT_EQ(lines[1].Color, 2);
    EXPECT_NEAR(lines[1].StartLon, 0.1, 1e-9);
}

TEST(Propagation, ChannelRelationByFrequencyDifference)
{
    struct Case {
        double a, b;
        ChannelRelation rel;
    } cases[] = {
        {98.1, 98.2, ChannelRelation::CoChannel},      {98.1, 98.3, ChannelRelation::FirstAdjacent},
        {98.1, 98.5, ChannelRelation::SecondAdjacent}, {98.1, 98.7, ChannelRelation::ThirdAdjacent},
        {98.1, 98.9, ChannelRelation::NotInterfering}, {98.3, 98.1, ChannelRelation::FirstAdjacent},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RelationOf(c.b - c.a), c.rel) << c.a << " vs " << c.b;
}

TEST(Propagation, InterferersArePowerSummed)
{
    // Three equal interferers: 10 log10 3 = 4.77 dB above one.
    EXPECT_NEAR(PowerSum({50, 50, 50}) - 50, 4.771, 0.001);
    EXPECT_NEAR(PowerSum({50, 50}) - 50, 3.010, 0.001);
    EXPECT_NEAR(PowerSum({60, 40}), 60.043, 0.001);
    EXPECT_EQ(PowerSum({}), -999);
}

TEST(Propagation, InterferenceClasses)
{
    struct Case {
        double C, I;
        IntClass cls;
    } cases[] = {
        {80, 59, IntClass::None},   // 21 dB
        {80, 60, IntClass::Moderate},   // exactly 20: not None
        {80, 67, IntClass::Moderate},
        {80, 68, IntClass::Severe},   // exactly 12
        {80, -999, IntClass::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyInterference(c.C, c.I, -20, -12), c.cls) << c.C << " " << c.I;
}

TEST(Propagation, PopulationOfACellScalesWithTheGridsOwnCell)
{
    // A 15" study cell on the 12" grid holds (15/12)^2 of a grid cell's people;
    // on the 30" grid a quarter.
    EXPECT_NEAR(CellPopulation(100, 15.0 / 3600, 12.0 / 3600), 156.25, 1e-9);
    EXPECT_NEAR(CellPopulation(100, 15.0 / 3600, 30.0 / 3600), 25.0, 1e-9);
    EXPECT_EQ(CellPopulation(0, 15.0 / 3600, 12.0 / 3600), 0);
    EXPECT_EQ(CellPopulation(-5, 15.0 / 3600, 12.0 / 3600), 0);
}

TEST(Propagation, InterferenceLinesRateCarrierCellsAndCountPeople)
{
    const double fc = 98.1;
    // Carrier 80 dBu everywhere but one no-data cell; a first-adjacent
    // interferer at 98.3 MHz: 80 dBu less 6 dB isolation gives C - I = 6:
    // severe. A co-channel one far weaker leaves cells None where it alone is.
    FnGrid carrier({10.4, 10.0, 0.4, 0.0}, 0.1, [&](int row, int col) {
        return row == 3 && col == 1 ? 327.67 : LevelFor(80, fc);
    });
    FnGrid adjacent({10.4, 10.0, 0.2, 0.0}, 0.1, [&](int, int) { return LevelFor(80, 98.3); });
    IntSettings s;
    s.minCarrier_dBu = 60;
    s.isolation = {6, 40, 40};
    int calls = 0;
    const auto r = MakeIntLines({&carrier, fc}, {{&adjacent, 98.3}}, s, [&](double, double) {
        ++calls;
        return std::optional<double>(10);
    });
    ASSERT_FALSE(r.lines.empty());
    // Scan: columns 0.0 .. 0.3, rows 10.4 down to 10.1 (the east column and south row left out).
    for (const auto& l : r.lines) {
        EXPECT_LE(l.StartLon, 0.3 + 1e-9);
        EXPECT_GT(l.StartLat, 10.0 + 1e-9);
        if (l.StartLon < 0.25)
            EXPECT_EQ(l.Color, s.severeColor);
        else
            EXPECT_EQ(l.Color, s.noneColor);
    }
    // 16 scanned cells, one without a carrier value: 15 counted, 10 x (bin/30")^2 each.
    EXPECT_EQ(calls, 15);
    const double per = CellPopulation(10, 0.1, 30.0 / 3600);
    EXPECT_NEAR(r.popNone + r.popModerate + r.popSevere, 15 * per, 1e-6);
    // Column 0.1 (the gap at row 3) restarts its run with NewScan.
    int newScansInColumn1 = 0;
    for (const auto& l : r.lines)
        if (std::abs(l.StartLon - 0.1) < 1e-9 && l.NewScan)
            ++newScansInColumn1;
    EXPECT_EQ(newScansInColumn1, 2);
}

TEST(Propagation, BestServerLinesRunNorthToSouthAndGoToTheStrongest)
{
    const double f = 98.1;
    // Rows from the south: 70, 50, 62 dBu; threshold 60.
    FnGrid one({10.2, 10.0, 0.0, 0.0}, 0.1, [&](int row, int) {
        return LevelFor(row == 0 ? 70 : row == 1 ? 50 : 62, f);
    });
    const auto single = MakeBstLines(one, f, 60, 7);
    ASSERT_EQ(single.size(), 2u);
    EXPECT_NEAR(single[0].StartLat, 10.2, 1e-9);   // the northern cell first
    EXPECT_NEAR(single[0].EndLat, 10.1, 1e-9);     // ends at the undrawn cell
    EXPECT_TRUE(single[0].NewScan);
    EXPECT_NEAR(single[1].StartLat, 10.0, 1e-9);
    EXPECT_NEAR(single[1].EndLat, 9.9, 1e-9);      // one cell south of the last
    EXPECT_FALSE(single[1].NewScan);
    // A level exactly at the threshold is drawn.
    FnGrid exact({10.0, 10.0, 0.0, 0.0}, 0.1, [&](int, int) { return LevelFor(60, f); });
    EXPECT_EQ(MakeBstLines(exact, f, 60, 7).size(), 1u);

    // Two stations over the same box: A everywhere 70 dBu, B 75 in its east
    // column, equal (70) in the west one: B wins the east, A keeps the tie.
    FnGrid a({10.1, 10.0, 0.1, 0.0}, 0.1, [&](int, int) { return LevelFor(70, f); });
    FnGrid b({10.1, 10.0, 0.1, 0.0}, 0.1, [&](int, int col) { return LevelFor(col == 1 ? 75 : 70, f); });
    const auto comp = MakeCompositeBstLines({{&a, f, 1}, {&b, f, 2}}, 60);
    ASSERT_EQ(comp.size(), 2u);
    EXPECT_EQ(comp[0].Color, 1);
    EXPECT_NEAR(comp[0].StartLon, 0.0, 1e-9);
    EXPECT_EQ(comp[1].Color, 2);
    EXPECT_NEAR(comp[1].StartLon, 0.1, 1e-9);
}

TEST(Propagation, CsvExportWritesEveryCellAndLeavesNoDataEmpty)
{
    const double f = 98.1;
    // Two columns at -0.5 and -0.4 (a zero whole part), two cells each; one without data.
    FnGrid grid({10.1, 10.0, -0.4, -0.5}, 0.1, [&](int row, int col) {
        return row == 1 && col == 1 ? 327.67 : LevelFor(60.5, f);
    });
    const QList<QByteArray> lines = CoverageCsv(grid, f).split('\n');
    ASSERT_EQ(lines.size(), 5);   // four lines and the empty rest
    EXPECT_EQ(lines[0], QByteArray("   -.5000000,  10.0000000,     60.50,K\r"));
    EXPECT_EQ(lines[1], QByteArray("   -.5000000,  10.1000000,     60.50\r"));
    EXPECT_EQ(lines[2], QByteArray("   -.4000000,  10.0000000,     60.50,K\r"));
    EXPECT_EQ(lines[3], QByteArray("   -.4000000,  10.1000000,          \r"));
}

TEST(Propagation, FirstCrossingUsesTheStationsFrequency)
{
    // A grid 0.5 degree around the site whose field falls 1 dB a km north of
    // the site, flat elsewhere; 85 MHz converts differently from 100 MHz.
    const double f = 85.0;
    const double site = 40.0;
    FnGrid grid({40.5, 39.5, 0.5, -0.5}, 0.01, [&](int row, int) {
        const double km = (39.5 + row * 0.01 - site) * 111.0;
        return LevelFor(km > 0 ? 80 - km : 80, f);
    });
    const auto d = FirstCrossing(grid, site, 0.0, 60, f);
    // North: 60 dBu reached about 20 km out (within a step of a third of a cell).
    EXPECT_NEAR(d[0], 20.0, 1.0);
    // South: the field stays at 80 dBu to the grid's edge, about 55 km.
    EXPECT_GT(d[180], 50.0);
    EXPECT_LT(d[180], 56.0);

    // The same distances as a fixed-distance FM contour record.
    const FMContourInfo r = FirstCrossingContour(grid, QStringLiteral(" KFXC  "), site, 0.0, 60.0f, f, 65280);
    EXPECT_EQ(r.ID, MakeContourID(QStringLiteral("*KFXC"), -13000));
    EXPECT_EQ(r.StnClass, QStringLiteral("First Crossing"));
    EXPECT_EQ(r.ant, QStringLiteral("User"));
    EXPECT_EQ(r.Adjacency, QStringLiteral("User"));
    EXPECT_EQ(r.Visible, -13000);
    EXPECT_EQ(r.Station_Rule, -1);
    EXPECT_EQ(r.numRads, 360);
    EXPECT_EQ(r.Color, 65280);
    EXPECT_FLOAT_EQ(r.dBu, 60.0f);
    EXPECT_DOUBLE_EQ(r.Site.Lat(), site);
    EXPECT_EQ(r.mERP, 0.0f);
    EXPECT_EQ(r.Dist_to_Cont, d);
}
