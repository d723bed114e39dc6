/*
 * Runs RasterGrid's own ReadBlock and GetSpacing over a fake grid that supplies just point values,
 * cell size and bounds. The fake derives a value from its cell's row and column, so an expected
 * number tells which cell was read. One void cell and one zero-size area cover the empty results.
 */
#include "platform/geodata/RasterGrid.h"

#include <gtest/gtest.h>

namespace {

// A grid of 0.5-degree cells over 30..32 N, 100..98 W whose value is the
// cell's row * 10 + column, with one void cell.
class FakeGrid : public RasterGrid {
public:
    bool Open(const std::filesystem::path&, const std::filesystem::path&) override { return open_ = true; }
    bool IsOpen() const override { return open_; }
    std::optional<double> ValueAt(double lat, double lon) const override
    {
        if (!Bounds().Contains(lat, lon))
            return std::nullopt;
        // The bounds check keeps both quotients from going negative, so the cast rounds down:
        // 31.25 N gives 0.75 / 0.5 = 1.5, row 1.
        const int row = static_cast<int>((32.0 - lat) / 0.5);
        const int col = static_cast<int>((lon + 100.0) / 0.5);
        if (row == 1 && col == 1)
            return std::nullopt;
        return row * 10 + col;
    }
    double CellSize_deg() const override { return 0.5; }
    GeoBounds Bounds() const override { return {30, -100, 32, -98}; }

private:
    bool open_ = false;
};

}  // namespace

TEST(RasterGrid, DefaultBlockReadCoversTheAreaInWholeCells)
{
    FakeGrid g;
    ASSERT_TRUE(g.Open("x", "y"));
    const RasterBlock b = g.ReadBlock({31.2, -99.9, 31.9, -99.1});
    // Cell edges: north 32, west -100; 2 rows (32..31) by 2 columns (-100..-99).
    EXPECT_EQ(b.Rows(), 2);
    EXPECT_EQ(b.Cols(), 2);
    EXPECT_DOUBLE_EQ(b.North_deg(), 32);
    EXPECT_DOUBLE_EQ(b.West_deg(), -100);
    EXPECT_EQ(b.At(0, 0), 0.0);
    EXPECT_EQ(b.At(0, 1), 1.0);
    EXPECT_EQ(b.At(1, 0), 10.0);
    EXPECT_FALSE(b.At(1, 1).has_value());  // void cell
    EXPECT_FALSE(b.At(2, 0).has_value());  // outside the block
}

TEST(RasterGrid, SpacingInArcSeconds)
{
    FakeGrid g;
    int lon = 0, lat = 0;
    g.GetSpacing(lon, lat);
    EXPECT_EQ(lon, 1800);  // 0.5 degree
    EXPECT_EQ(lat, 1800);
}

TEST(RasterGrid, EmptyAreaGivesEmptyBlock)
{
    FakeGrid g;
    // South equals north and west equals east, so the area has no extent although its point lies
    // inside the grid.
    const RasterBlock b = g.ReadBlock({31, -99, 31, -99});
    EXPECT_EQ(b.Rows(), 0);
    EXPECT_FALSE(b.At(0, 0).has_value());
}
