// The spread population grids: the tile codec and reads through RasterGrid.
#include "components/mapdata/census/PopulationGrid.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using census::PopulationTile;

void WriteTile(const QString& folder, const PopulationTile& t)
{
    QFile f(QDir(folder).filePath(QString::fromStdString(census::PopulationTileFileName(t.southDeg, t.westDeg))));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(census::EncodePopulationTile(t));
}

// Cell index of a point inside its one-degree tile (row 0 at the north edge).
std::uint32_t CellOf(double lat, double lon, int cpd)
{
    const double s = std::floor(lat), w = std::floor(lon);
    const auto row = static_cast<std::uint32_t>(cpd - 1 - static_cast<int>(std::floor((lat - s) * cpd)));
    const auto col = static_cast<std::uint32_t>(std::floor((lon - w) * cpd));
    return row * static_cast<std::uint32_t>(cpd) + col;
}

TEST(PopulationTile, RoundTripsAndRefusesDamagedBytes)
{
    PopulationTile t{120, 47, -123, {{5, 10}, {14399, 70000}}};
    const QByteArray good = census::EncodePopulationTile(t);
    const auto back = census::DecodePopulationTile(good, 120);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->southDeg, 47);
    EXPECT_EQ(back->westDeg, -123);
    EXPECT_EQ(back->cells, t.cells);

    struct Case {
        const char* what;
        QByteArray bytes;
        int cpd;
    };
    QByteArray badMagic = good;
    badMagic[0] = 'X';
    QByteArray outOfTile = census::EncodePopulationTile({120, 47, -123, {{14400, 1}}});
    QByteArray unordered = census::EncodePopulationTile({120, 47, -123, {{9, 1}, {9, 2}}});
    QByteArray empty = census::EncodePopulationTile({120, 47, -123, {{9, 0}}});
    QByteArray badPlace = census::EncodePopulationTile({120, 95, -123, {}});
    const Case cases[] = {
        {"truncated", good.left(good.size() - 3), 120},
        {"longer than its count", good + QByteArray(8, '\0'), 120},
        {"head only half there", good.left(10), 120},
        {"wrong magic", badMagic, 120},
        {"other cell size", good, 300},
        {"cell beyond the tile", outOfTile, 120},
        {"cells out of order", unordered, 120},
        {"a count of nobody", empty, 120},
        {"south edge beyond the pole", badPlace, 120},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(census::DecodePopulationTile(c.bytes, c.cpd)) << c.what;
}

TEST(PopulationGrid, ReadsCountsZerosAndUncoveredPointsAcrossTiles)
{
    QTemporaryDir dir;
    const QString data = dir.filePath(QStringLiteral("pop12"));
    QDir().mkpath(data);
    // Two neighbouring tiles, 47-48 N by 123-122 W and 122-121 W, 12" cells.
    WriteTile(data, {300, 47, -123, {{CellOf(47.5, -122.5, 300), 1200}}});
    WriteTile(data, {300, 47, -122, {{CellOf(47.0001, -121.0001, 300), 7}}});
    // A file whose head names another place is not used.
    WriteTile(data, {300, 10, 10, {{1, 5}}});
    QFile::rename(QDir(data).filePath(QStringLiteral("N10E010.pgd")), QDir(data).filePath(QStringLiteral("N20E020.pgd")));

    census::PopulationGrid2 grid;
    ASSERT_TRUE(grid.Open(data.toStdString(), dir.filePath(QStringLiteral("cache")).toStdString()));
    EXPECT_DOUBLE_EQ(grid.CellSize_deg(), 1.0 / 300);
    EXPECT_EQ(grid.ValueAt(47.5, -122.5), 1200.0);
    EXPECT_EQ(grid.ValueAt(47.5 + 1.0 / 300, -122.5), 0.0);  // the next cell north: nobody
    EXPECT_EQ(grid.ValueAt(47.0001, -121.0001), 7.0);
    EXPECT_FALSE(grid.ValueAt(46.5, -122.5));  // no tile there
    EXPECT_FALSE(grid.ValueAt(20.5, 20.5));    // damaged tile

    // A block over both tiles sums both counts and has no data south of them
    // (46.9 to 47 N: 30 rows of 480 cells).
    const RasterBlock b = grid.ReadBlock({46.9, -122.6, 47.6, -121.0});
    ASSERT_GT(b.Rows(), 0);
    double sum = 0;
    int none = 0;
    for (int r = 0; r < b.Rows(); ++r)
        for (int c = 0; c < b.Cols(); ++c) {
            const auto v = b.At(r, c);
            if (v)
                sum += *v;
            else
                ++none;
        }
    EXPECT_EQ(sum, 1207.0);
    EXPECT_EQ(none, 30 * 480);
    EXPECT_NEAR(b.North_deg(), 47.6, 1e-9);
    EXPECT_NEAR(b.West_deg(), -122.6, 1e-9);
    EXPECT_EQ(b.Cols(), 480);  // 1.6 degrees at 300 cells a degree
    EXPECT_EQ(b.Rows(), 210);  // 46.9 to 47.6

    census::PopulationGrid2 missing;
    EXPECT_FALSE(missing.Open(dir.filePath(QStringLiteral("absent")).toStdString(), {}));
    EXPECT_FALSE(missing.ValueAt(47.5, -122.5));
}

}  // namespace
