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
