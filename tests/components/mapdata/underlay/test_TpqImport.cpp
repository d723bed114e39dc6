#include "TopoFixtures.h"
#include "platform/tools/FileTools.h"

#include "components/mapdata/underlay/TopoDiskIndex.h"
#include "components/mapdata/underlay/TpqImport.h"
#include "components/mapdata/underlay/clsTOPOFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace modTPQ;

namespace {

struct TopoDisk : ::testing::Test {
    QTemporaryDir dir;
    QString topo, disk, index;
    void SetUp() override
    {
        topo = QDir(dir.path()).filePath("store");
        disk = QDir(dir.path()).filePath("TOPO_CA1");
        index = QDir(dir.path()).filePath("TopoIndex.mdb");
        QDir().mkpath(topo);
        QDir().mkpath(disk);
        topofixture::UseTopoFolder(topo);
    }
    QString DiskFile(const QString& rel, const QByteArray& bytes = QByteArray("x"))
    {
        const QString p = QDir(disk).filePath(rel);
        topofixture::Write(p, bytes);
        return p;
    }
    std::vector<modTOPO::IndexRow> Rows(int series)
    {
        return modTOPO::ReadIndexRows(modTOPO::TopoIndexPath(), series);
    }
};

}  // namespace

TEST(TpqGrid, SeriesRules)
{
    struct Case {
        const char* name;
        int series;
        double north, west, height, width;
        int columns;
        const char* image;
    };
    const Case cases[] = {
        {"Q37122A1", 5, 37.125, -122.125, 1.0 / 80, 1.0 / 40, 5, "Q37122A1"},
        {"n37122h8", 5, 38.0, -123.0, 1.0 / 80, 1.0 / 40, 5, "Q37122H8"},
        {"K37122E1", 4, 38.0, -123.0, 1.0 / 16, 1.0 / 16, 16, "K37122E1"},
        {"C37122A1", 4, 37.5, -123.0, 1.0 / 16, 1.0 / 16, 16, "K37122A1"},
        {"G37122A1", 3, 38.0, -123.0, 0.5, 0.5, 2, "F37122A1"},
        {"F35120A1", 3, 40.0, -125.0, 0.5, 0.5, 10, "F35120A1"},
        {"US1_MAP1", 1, 50.0, -125.099337748, 256.0 / 396 * 5, 298.0 / 302.5 * 5, 12, "US1_MAP1"},
    };
    // Header west, north, east, south: the national file ignores it.
    const TpqHeader h{-100, 45, -96, 24};
    for (const Case& c : cases) {
        const auto g = GridOfTpq(QString::fromLatin1(c.name), h);
        ASSERT_TRUE(g) << c.name;
        EXPECT_EQ(g->series, c.series) << c.name;
        EXPECT_DOUBLE_EQ(g->north, c.north) << c.name;
        EXPECT_DOUBLE_EQ(g->west, c.west) << c.name;
        EXPECT_DOUBLE_EQ(g->tileHeight, c.height) << c.name;
        EXPECT_DOUBLE_EQ(g->tileWidth, c.width) << c.name;
        EXPECT_EQ(g->columns, c.columns) << c.name;
        EXPECT_EQ(g->imageName, QString::fromLatin1(c.image)) << c.name;
    }
    // Overview series from the header.
    const auto map3 = GridOfTpq("CA1_MAP3", TpqHeader{-70, 30, -66, 24});
    ASSERT_TRUE(map3);
    EXPECT_EQ(map3->imageName, "F24066A1");
    EXPECT_EQ(map3->columns, 8);
    const auto map2 = GridOfTpq("CA1_MAP2", TpqHeader{-124, 49, -114, 32});
    ASSERT_TRUE(map2);
    EXPECT_EQ(map2->columns, 10);
    EXPECT_EQ(map2->series, 2);
    // Names of no series, bad cells and unusable headers have no grid.
    for (const char* bad : {"FOO", "Q37122I1", "Q37122A9", "QXX122A1", "", "CA1_MAP2"})
        EXPECT_FALSE(GridOfTpq(QString::fromLatin1(bad), std::nullopt)) << bad;
    EXPECT_FALSE(GridOfTpq("CA1_MAP1", TpqHeader{std::nan(""), 1, 2, 3}));
    EXPECT_FALSE(GridOfTpq("CA1_MAP1", TpqHeader{5, 5, 5, 5}));  // no area

    const auto q = GridOfTpq("Q37122A1", std::nullopt);
    const modTOPO::TileBounds first = TileOfImage(*q, 0), last = TileOfImage(*q, 49);
    EXPECT_DOUBLE_EQ(first.north, 37.125);
    EXPECT_DOUBLE_EQ(first.south, 37.1125);
    EXPECT_DOUBLE_EQ(first.west, -122.125);
    EXPECT_DOUBLE_EQ(first.east, -122.1);
    EXPECT_NEAR(last.south, 37.0, 1e-9);
    EXPECT_NEAR(last.east, -122.0, 1e-9);
}

TEST(TpqImages, SegmentWalkPassesThumbnailsAndStopsAtDamage)
{
    const std::vector<QByteArray> three = topofixture::Images(3, 1);
    const QByteArray file = topofixture::Tpq(three);
    const JpegScan scan = FindJpegImages(file);
    ASSERT_EQ(scan.images.size(), 3u);
    EXPECT_FALSE(scan.damaged);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(file.mid(scan.images[k].start, scan.images[k].length), three[k]) << k;

    // Cut inside the last image: the two before it are found, the damage named.
    const JpegScan cut = FindJpegImages(file.left(scan.images[2].start + scan.images[2].length - 5));
    EXPECT_EQ(cut.images.size(), 2u);
    EXPECT_TRUE(cut.damaged);
    EXPECT_EQ(cut.damagedAt, scan.images[2].start);

    EXPECT_TRUE(FindJpegImages(QByteArray(100, '\0')).images.empty());
    EXPECT_FALSE(FindJpegImages(QByteArray(100, '\0')).damaged);
    EXPECT_TRUE(FindJpegImages(QByteArray("\xFF\xD8\xFF", 3)).damaged);
    EXPECT_FALSE(ReadTpqHeader(QByteArray(35, '\0')));
}

TEST_F(TopoDisk, SyntheticQuadImportsAsTenRowsOfFive)
{
    const QString tpq =
        DiskFile("CA/Q37122A1.TPQ", topofixture::Tpq(topofixture::Images(50, 7)));
    DiskFile("CA/K37122A1.TPQ", topofixture::Tpq(topofixture::Images(2)));
    DiskFile("readme.txt");

    ASSERT_EQ(modTopoDisk::IndexThisTopoDisk(disk, "TOPO_CA1", index), modTopoDisk::IndexResult::Indexed);
    EXPECT_EQ(modTopoDisk::CountTPQFilesOnDisk("q", "topo_ca1", index), 1);
    clsTOPOFile wanted;
    wanted.SetV2Name("q37122a1.tpq");
    EXPECT_EQ(modTopoDisk::FindTopoDisk(wanted, index), QStringList{"TOPO_CA1"});

    QStringList seen;
    const ImportReport r = ProcessTPQfromDisk("Q", disk, 1, [&](const QString& f, int) {
        seen << f;
        return true;
    });
    EXPECT_EQ(r.files, 1);
    EXPECT_EQ(r.tiles, 50);
    EXPECT_TRUE(r.errors.isEmpty()) << r.errors.join('\n').toStdString();
    EXPECT_TRUE(seen.contains("K37122A1.TPQ"));  // seen, not converted
    const auto rows = Rows(5);
    ASSERT_EQ(rows.size(), 50u);
    EXPECT_EQ(rows[0].path, "N1Q37122A1.tly");
    EXPECT_DOUBLE_EQ(rows[0].bounds.north, 37.125);
    EXPECT_DOUBLE_EQ(rows[0].bounds.south, 37.1125);
    EXPECT_DOUBLE_EQ(rows[0].bounds.west, -122.125);
    EXPECT_DOUBLE_EQ(rows[0].bounds.east, -122.1);
    EXPECT_DOUBLE_EQ(rows[5].bounds.north, 37.1125);  // second row starts at the sixth image
    EXPECT_DOUBLE_EQ(rows[5].bounds.west, -122.125);
    EXPECT_TRUE(Rows(4).empty());

    // Again: the same tiles, no new rows.
    EXPECT_EQ(TPQtoULY(tpq).tiles, 50);
    EXPECT_EQ(Rows(5).size(), 50u);
}

TEST_F(TopoDisk, FilesThatCannotBeConvertedSayWhy)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        int tiles;
    };
    QByteArray cut = topofixture::Tpq(topofixture::Images(3));
    cut.chop(20);
    const Case cases[] = {
        {"FOO.TPQ", topofixture::Tpq(topofixture::Images(2)), 0},
        {"Q38122A1.TPQ", QByteArray(200, '\x11'), 0},
        {"Q39122A1.TPQ", cut, 2},
    };
    for (const Case& c : cases) {
        const TpqConversion r = TPQtoULY(DiskFile(QString::fromLatin1(c.name), c.bytes));
        EXPECT_EQ(r.tiles, c.tiles) << c.name;
        EXPECT_FALSE(r.error.isEmpty()) << c.name;
    }
    EXPECT_FALSE(TPQtoULY(QDir(disk).filePath("none.tpq")).error.isEmpty());
}

TEST_F(TopoDisk, AFileThatFailsMidwayAddsNoRows)
{
    // Rows from an earlier file, which must stay as they are.
    ASSERT_EQ(TPQtoULY(DiskFile("Q37122A2.TPQ", topofixture::Tpq(topofixture::Images(5)))).tiles, 5);
    const auto before = Rows(5);

    // A folder where the third tile file of the next map belongs: its first
    // two tiles are written, the third cannot be.
    const QString tpq = DiskFile("Q37122A1.TPQ", topofixture::Tpq(topofixture::Images(5)));
    const QString blocker = QDir(modTOPO::TileFolder(5, 37.1125, -122.075)).filePath("N3Q37122A1.tly");
    ASSERT_TRUE(QDir().mkpath(blocker));
    const TpqConversion failed = TPQtoULY(tpq);
    EXPECT_EQ(failed.images, 5);
    EXPECT_EQ(failed.tiles, 0);
    EXPECT_TRUE(failed.error.contains("Image 3 of Q37122A1.TPQ")) << failed.error.toStdString();
    const auto after = Rows(5);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i].path, before[i].path);

    // Once the way is clear the same file goes in whole.
    ASSERT_TRUE(QDir(blocker).removeRecursively());
    const TpqConversion again = TPQtoULY(tpq);
    EXPECT_EQ(again.tiles, 5);
    EXPECT_TRUE(again.error.isEmpty()) << again.error.toStdString();
    EXPECT_EQ(Rows(5).size(), before.size() + 5);
}

TEST_F(TopoDisk, DiskIndexNamesAndCounts)
{
    DiskFile("a/CA1_MAP3.TPQ");
    DiskFile("a/CA1_MAP3X.TPQ");
    DiskFile("b/q37122a1.tpq");
    DiskFile("c/Q37122A1.TPQ");
    DiskFile("c/A_VERY_LONG_FILE_NAME_OF_A_MAP_SERIES.TPQ");
    const QString longDisk = "A DISK NAME LONGER THAN TWELVE";
    ASSERT_EQ(modTopoDisk::IndexThisTopoDisk(disk, longDisk, index), modTopoDisk::IndexResult::Indexed);
    EXPECT_EQ(modTopoDisk::IndexThisTopoDisk(disk, longDisk, index), modTopoDisk::IndexResult::AlreadyIndexed);
    struct Case {
        const char* series;
        std::optional<int> count;
    };
    for (const Case& c : {Case{"_Map3", 1}, Case{"Q", 2}, Case{"N", 0}, Case{"a", std::nullopt},
                          Case{"X", std::nullopt}})
        EXPECT_EQ(modTopoDisk::CountTPQFilesOnDisk(c.series, longDisk, index), c.count) << c.series;
    clsTOPOFile q;
    q.SetV2Name("Q37122A1.TPQ");
    EXPECT_EQ(modTopoDisk::FindTopoDisk(q, index), (QStringList{longDisk, longDisk}));

    // An empty disk indexes nothing and stays new.
    const QString empty = QDir(dir.path()).filePath("EMPTY");
    QDir().mkpath(empty);
    EXPECT_EQ(modTopoDisk::IndexThisTopoDisk(empty, "EMPTY", index), modTopoDisk::IndexResult::Indexed);
    EXPECT_EQ(modTopoDisk::IndexThisTopoDisk(empty, "EMPTY", index), modTopoDisk::IndexResult::Indexed);
    EXPECT_EQ(modTopoDisk::IndexThisTopoDisk(QDir(dir.path()).filePath("absent"), "X", index),
              modTopoDisk::IndexResult::NotReady);
    EXPECT_TRUE(modTopoDisk::FindTopoDisk(q, QDir(dir.path()).filePath("none.mdb")).isEmpty());
    EXPECT_EQ(modTopoDisk::VolumeNameOf(disk), "TOPO_CA1");
}

TEST_F(TopoDisk, RegenerationBuildsBesideAndKeepsABackup)
{
    TPQtoULY(DiskFile("Q37122A1.TPQ", topofixture::Tpq(topofixture::Images(5))));
    const QDir store(topo);
    topofixture::Write(store.filePath("Map5/37122/OLD.Archive"), "a");
    topofixture::Write(store.filePath("Map5/37122/Q37122A1.TLY"), "upper case: not a tile");
    topofixture::Write(store.filePath("Map5/37122/BROKEN.tly"), "short");
    modTOPO::InsertTopoIndex(5, "STALE.tly", {1, 0, 1, 0});
    ASSERT_EQ(Rows(5).size(), 6u);

    const RegenReport kept = RegenerateIndex(false);
    EXPECT_EQ(kept.tiles, 5);
    EXPECT_EQ(kept.errors.size(), 1);  // BROKEN.tly named
    EXPECT_EQ(Rows(5).size(), 5u);     // the stale row is gone, the tiles are back
    EXPECT_TRUE(QFileInfo::exists(store.filePath("TOPOMapBackup.mdb")));
    EXPECT_EQ(modTOPO::ReadIndexRows(store.filePath("TOPOMapBackup.mdb"), 5).size(), 6u);
    EXPECT_TRUE(QFileInfo::exists(store.filePath("Map5/37122/OLD.Archive")));
    EXPECT_TRUE(QFileInfo::exists(store.filePath("Map5/37122/Q37122A1.TLY")));
    EXPECT_TRUE(FileTools::TemporariesOf(store.filePath("TOPOMapIndex.mdb")).isEmpty());

    const RegenReport cleaned = RegenerateIndex(true);
    EXPECT_EQ(cleaned.archivesDeleted, 1);
    EXPECT_FALSE(QFileInfo::exists(store.filePath("Map5/37122/OLD.Archive")));
    EXPECT_TRUE(QFileInfo::exists(store.filePath("Map5/37122/Q37122A1.TLY")));
}
