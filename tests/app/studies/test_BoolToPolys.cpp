#include "app/studies/BoolToPolys.h"

#include "app/core/Polygon.h"
#include "platform/tools/GeoCalc.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

constexpr double kCell = 3.0 / 3600.0;
constexpr double kSouth = 40.0, kWest = -100.0;

StudyGrid Grid(int nx, int ny, const std::vector<std::pair<int, int>>& marked, float value = 1.0f)
{
    StudyGrid g(nx, ny);
    for (const auto& [i, j] : marked)
        g.at(i, j) = value;
    return g;
}

// The cell indexes of a polygon's vertices (the inverse of the plane rule).
std::vector<std::pair<int, int>> Cells(const Polygon& p)
{
    const GeoCalc& geo = GeoCalc::Instance();
    const double dx = kCell * geo.KmPerDegLon(kSouth), dy = kCell * geo.KmPerDegLat(kSouth);
    std::vector<std::pair<int, int>> out;
    for (int k = 1; k <= p.pointcount(); ++k)
        out.emplace_back(static_cast<int>(std::lround(-p.Point(1, k) / dx)) + 1,
                         static_cast<int>(std::lround(p.Point(2, k) / dy)) + 1);
    return out;
}

}  // namespace

TEST(BoolToPolys, OutlinesOfSmallShapes)
{
    using Cellv = std::vector<std::pair<int, int>>;
    struct Case {
        const char* name;
        Cellv marked;
        Cellv outline;
    };
    const Case cases[] = {
        {"one cell: a diamond through its edge neighbours", {{5, 5}}, {{4, 5}, {5, 4}, {6, 5}, {5, 6}, {4, 5}}},
        {"2 x 2 block",
         {{5, 5}, {6, 5}, {5, 6}, {6, 6}},
         {{4, 5}, {5, 4}, {6, 4}, {7, 5}, {7, 6}, {6, 7}, {5, 7}, {4, 6}, {4, 5}}},
        {"a cell in the first inner column", {{1, 3}}, {{0, 3}, {1, 2}, {2, 3}, {1, 4}, {0, 3}}},
        {"a cell on the grid's own edge", {{0, 0}}, {{-1, 0}, {0, -1}, {1, 0}, {0, 1}, {-1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto polys = BoolToPolys(Grid(10, 10, c.marked), kSouth, kWest, kCell, GeoCalc::Instance());
        ASSERT_EQ(polys.size(), 1u);
        EXPECT_DOUBLE_EQ(polys[0]->ZeroLat(), kSouth);
        EXPECT_DOUBLE_EQ(polys[0]->ZeroLon(), kWest);
        EXPECT_EQ(Cells(*polys[0]), c.outline);
    }
}

TEST(BoolToPolys, EveryRegionGetsItsOwnOutlineAndFigures)
{
    // A ring (7 x 7, one cell thick) round a hole holding a one-cell island, a
    // separate cell touching the ring's corner diagonally, and a block filling
    // a whole grid edge.
    StudyGrid g(20, 20);
    for (int k = 2; k <= 8; ++k) {
        g.at(k, 2) = g.at(k, 8) = g.at(2, k) = g.at(8, k) = 10.0f;
    }
    g.at(5, 5) = 100.0f;      // island in the hole
    g.at(9, 9) = 7.0f;        // corner-touching neighbour of the ring
    for (int j = 0; j <= 20; ++j)
        g.at(20, j) = 1.0f;   // the east edge, no border
    const auto regions = TraceRegions(g, kSouth, kWest, kCell, GeoCalc::Instance());
    ASSERT_EQ(regions.size(), 4u);
    struct Want {
        std::int64_t cells;
        double population;
    };
    // Order: first cell row by row from the south.
    const Want want[] = {{21, 21.0}, {24, 240.0}, {1, 100.0}, {1, 7.0}};
    for (std::size_t k = 0; k < regions.size(); ++k) {
        SCOPED_TRACE(k);
        ASSERT_TRUE(regions[k].polygon);
        EXPECT_GE(regions[k].polygon->pointcount(), 5);
        EXPECT_EQ(regions[k].cellCount, want[k].cells);
        EXPECT_DOUBLE_EQ(regions[k].population, want[k].population);
        EXPECT_NEAR(regions[k].area_km2, want[k].cells * CellArea_km2(kSouth, kCell, GeoCalc::Instance()), 1e-4);
    }
}

TEST(BoolToPolys, EmptyAndFullGrids)
{
    EXPECT_TRUE(BoolToPolys(StudyGrid(6, 6), kSouth, kWest, kCell, GeoCalc::Instance()).empty());
    StudyGrid full(6, 6);
    for (float& v : full.cells)
        v = 0.0f;
    const auto polys = BoolToPolys(full, kSouth, kWest, kCell, GeoCalc::Instance());
    ASSERT_EQ(polys.size(), 1u);
    EXPECT_GT(polys[0]->Area(), 0.0f);
}

// ---- the report's people of a traced polygon ----

#include "app/core/IPopulationSource.h"
#include "app/studies/AnalysisFile.h"
#include "app/studies/modTV6Int.h"

#include <QDate>

namespace {

// Census points with their people; a polygon's total is the people of the
// points that Polygon::BlocksInside keeps, as the census component does.
class PointCensus : public IPopulationSource {
public:
    struct Point {
        double lat, lon;
        std::int32_t people;
    };
    explicit PointCensus(std::vector<Point> pts) : pts_(std::move(pts)) {}
    std::optional<std::vector<CensusBlock_Type>> CensusBlocks(const Polygon& poly) override
    {
        std::vector<CensusBlock_Type> all;
        for (std::size_t k = 0; k < pts_.size(); ++k)
            all.push_back({pts_[k].lat, pts_[k].lon, static_cast<std::int32_t>(k)});
        auto inside = poly.BlocksInside(all);
        if (inside.empty())
            return std::nullopt;
        return inside;
    }
    std::optional<std::int32_t> P1Total(const Polygon& poly) override
    {
        const auto blocks = CensusBlocks(poly);
        if (!blocks)
            return std::nullopt;
        std::int32_t sum = 0;
        for (const auto& b : *blocks)
            sum += pts_[static_cast<std::size_t>(b.RecNo)].people;
        return sum;
    }
    std::optional<std::vector<P4_Type>> P4Data(const Polygon&) override { return std::nullopt; }
    std::optional<std::vector<P4_Type>> P2Data(const Polygon&) override { return std::nullopt; }

private:
    std::vector<Point> pts_;
};

}  // namespace

TEST(StudyReport, APolygonsPeopleAreTheCensusPointsInsideItsOutline)
{
    // A 3 x 3 block of marked cells (i, j = 5..7), 10 spread people each. Its
    // outline runs through the centres of the unmarked cells round it, half a
    // cell beyond the marked ones. Census points, counted by hand:
    //   500 at the middle cell's centre                      inside
    //    70 half a cell west of the block (i = 4.5, j = 6)   inside the outline, in no marked cell
    //     9 one and a half cells west (i = 3.5, j = 6)       outside
    // so the polygon holds 570 people; the spread grid's sum is 90.
    StudyGrid g = Grid(12, 12, {{5, 5}, {6, 5}, {7, 5}, {5, 6}, {6, 6}, {7, 6}, {5, 7}, {6, 7}, {7, 7}}, 10.0f);
    auto at = [](double i, double j) { return std::pair<double, double>{kSouth + (j - 1) * kCell, kWest + (i - 1) * kCell}; };
    const auto [latA, lonA] = at(6, 6);
    const auto [latB, lonB] = at(4.5, 6);
    const auto [latC, lonC] = at(3.5, 6);
    SetPopulationSource(std::make_shared<PointCensus>(std::vector<PointCensus::Point>{
        {latA, lonA, 500}, {latB, lonB, 70}, {latC, lonC, 9}}));
    const auto regions = TraceRegions(g, kSouth, kWest, kCell, GeoCalc::Instance());
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_DOUBLE_EQ(regions[0].population, 90.0);

    AnalysisFile file;
    const std::vector<QString> lines = FMDUReportLines(file, regions, QDate(2026, 12, 19));
    SetPopulationSource(nullptr);
    const auto polygon = std::find(lines.begin(), lines.end(), QStringLiteral("  Polygon 1"));
    ASSERT_NE(polygon, lines.end());
    ASSERT_NE(polygon + 1, lines.end());
    EXPECT_EQ(*(polygon + 1), QStringLiteral("      Pop Count = 570"));
}

// ---- the zone's holes ----

#include "app/draw/modPolygonExchange.h"

#include <QFile>
#include <QTemporaryDir>

TEST(BoolToPolys, ARegionCarriesTheRingOfEachHoleItClosesIn)
{
    // A frame of marked cells i = 2..9, j = 3..7 (one cell thick) round a
    // 6 x 3 hole (i = 3..8, j = 4..6); a lone cell far off with no hole.
    StudyGrid g(14, 12);
    for (int i = 2; i <= 9; ++i)
        g.at(i, 3) = g.at(i, 7) = 1.0f;
    for (int j = 4; j <= 6; ++j)
        g.at(2, j) = g.at(9, j) = 1.0f;
    g.at(12, 11) = 1.0f;
    const auto regions = TraceRegions(g, kSouth, kWest, kCell, GeoCalc::Instance());
    ASSERT_EQ(regions.size(), 2u);
    ASSERT_EQ(regions[0].holes.size(), 1u);
    EXPECT_TRUE(regions[1].holes.empty());
    // The hole's ring runs through its own edge cells, clockwise from its
    // first cell with the frame on its left; the middle cells (4..7, 5)
    // are not on it.
    const std::vector<std::pair<int, int>> ring{{3, 4}, {3, 5}, {3, 6}, {4, 6}, {5, 6}, {6, 6}, {7, 6}, {8, 6},
                                                {8, 5}, {8, 4}, {7, 4}, {6, 4}, {5, 4}, {4, 4}, {3, 4}};
    EXPECT_EQ(Cells(*regions[0].holes[0]), ring);
    // The cells themselves keep their count: the hole has none of them.
    EXPECT_EQ(regions[0].cellCount, 22);
}

TEST(BoolToPolys, TheZonesPeopleLeaveOutTheHoleAndTheFilesCarryIt)
{
    // The frame of the test above with an island cell in its hole at (6, 5).
    // Census points: 40 on the frame (i = 2, j = 5), 300 in the hole
    // (i = 4, j = 5), 8 on the island (6, 5), 5 outside (i = 11, j = 5).
    // The frame's zone holds 40 (not 348); the island its 8.
    StudyGrid g(14, 12);
    for (int i = 2; i <= 9; ++i)
        g.at(i, 3) = g.at(i, 7) = 1.0f;
    for (int j = 4; j <= 6; ++j)
        g.at(2, j) = g.at(9, j) = 1.0f;
    g.at(6, 5) = 1.0f;
    auto at = [](double i, double j) { return PointCensus::Point{kSouth + (j - 1) * kCell, kWest + (i - 1) * kCell, 0}; };
    std::vector<PointCensus::Point> pts{at(2, 5), at(4, 5), at(6, 5), at(11, 5)};
    pts[0].people = 40;
    pts[1].people = 300;
    pts[2].people = 8;
    pts[3].people = 5;
    SetPopulationSource(std::make_shared<PointCensus>(pts));
    const auto regions = TraceRegions(g, kSouth, kWest, kCell, GeoCalc::Instance());
    ASSERT_EQ(regions.size(), 2u);
    ASSERT_EQ(regions[0].holes.size(), 1u);
    EXPECT_EQ(ZonePopulation(regions[0]), 40);
    EXPECT_EQ(ZonePopulation(regions[1]), 8);
    EXPECT_EQ(ZonePopulation(regions, 999), 48);
    AnalysisFile file;
    const std::vector<QString> lines = FMDUReportLines(file, regions, QDate(2026, 12, 19));
    SetPopulationSource(nullptr);
    // Without a census the windows fall back on the grid's own sum.
    EXPECT_EQ(ZonePopulation(regions, 999), 999);
    const auto polygon = std::find(lines.begin(), lines.end(), QStringLiteral("  Polygon 1"));
    ASSERT_NE(polygon, lines.end());
    EXPECT_EQ(*(polygon + 1), QStringLiteral("      Pop Count = 40"));
    // The map draws the outline, its hole and the island's outline.
    EXPECT_EQ(ZoneRings(regions).size(), 3u);

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString kml = dir.filePath(QStringLiteral("z.kml")), geo = dir.filePath(QStringLiteral("z.geo"));
    ASSERT_TRUE(modPolygon::ExportPolyToKML(kml, *regions[0].polygon, regions[0].holes, true, 255, QStringLiteral("Z"),
                                            0, 0));
    ASSERT_TRUE(modPolygon::ExportPolyToGEO(geo, *regions[0].polygon, regions[0].holes, true, QStringLiteral("Z")));
    QFile k(kml), e(geo);
    ASSERT_TRUE(k.open(QIODevice::ReadOnly));
    ASSERT_TRUE(e.open(QIODevice::ReadOnly));
    const QString kmlText = QString::fromUtf8(k.readAll());
    const QStringList geoLines = QString::fromLatin1(e.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    EXPECT_EQ(kmlText.count(QStringLiteral("<outerBoundaryIs>")), 1);
    EXPECT_EQ(kmlText.count(QStringLiteral("<innerBoundaryIs>")), 1);
    EXPECT_LT(kmlText.indexOf(QStringLiteral("</outerBoundaryIs>")), kmlText.indexOf(QStringLiteral("<innerBoundaryIs>")));
    ASSERT_EQ(geoLines.size(), 2);
    // The hole's ring: its 14 edge cells, the walk's return to the first and
    // the closing pair: 16 pairs.
    EXPECT_TRUE(geoLines[1].startsWith(QStringLiteral("\"Z\",16,")));
    // The outline first, as a one-line reader expects.
    EXPECT_TRUE(geoLines[0].startsWith(QStringLiteral("\"Z\",") +
                                       QString::number(regions[0].polygon->pointcount() + 1) + QLatin1Char(',')));
}
