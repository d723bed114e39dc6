/*
 * Tests the topographic tiles from their names to their display. MakeTLYFile packs an image and
 * its bounds into a tile file and enters the tile in an index database, and TopoView finds the
 * tiles of a view through that index and unpacks their images. The series number, 1 to 5, taken
 * from the image's name decides both the MapN folder and the index table. All paths hang on the
 * folder in the shared settings, which the fixture sets to a new temporary directory for each
 * test. Tiles must be made before a view can list them.
 */
#include "TopoFixtures.h"

#include "components/mapdata/underlay/TopoTiles.h"
#include "components/mapdata/underlay/clsTOPOFile.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace modTOPO;

namespace {

struct TopoTiles : ::testing::Test {
    QTemporaryDir dir;
    void SetUp() override { topofixture::UseTopoFolder(dir.path()); }
    // The images lie in a folder of their own, apart from the MapN folders, so that tests can
    // check whether those were made.
    QString Image(const QString& name, QColor c = Qt::red)
    {
        const QString path = QDir(dir.path()).filePath(QStringLiteral("img/") + name);
        topofixture::Write(path, topofixture::Jpeg(c));
        return path;
    }
    int Rows(int series) { return static_cast<int>(ReadIndexRows(TopoIndexPath(), series).size()); }
};

}  // namespace

TEST(TopoNames, VersionThreeNames)
{
    struct Case {
        const char *v2, *stored, *v3;
    };
    // Names are stored in upper case. For version three a leading Q, K or F becomes N, C or G, but
    // FOO.TPQ shows that the letter alone is not enough. The map names are replaced whole, and
    // _MAP1 wins over _MAP2 where a name has both.
    const Case cases[] = {
        {"q37122a1.tpq", "Q37122A1.TPQ", "N37122A1.TPQ"}, {"K37122E1.TPQ", "K37122E1.TPQ", "C37122E1.TPQ"},
        {"F35120A1.TPQ", "F35120A1.TPQ", "G35120A1.TPQ"}, {"ca1_map1.tpq", "CA1_MAP1.TPQ", "US1_Map1.tpq"},
        {"CA1_MAP2.TPQ", "CA1_MAP2.TPQ", "US1_Map2.tpq"}, {"CA1_MAP3.TPQ", "CA1_MAP3.TPQ", "CA1_MAP3.TPQ"},
        {"N37122A1.TPQ", "N37122A1.TPQ", "N37122A1.TPQ"}, {"FOO.TPQ", "FOO.TPQ", "FOO.TPQ"},
        {"", "", ""},                                     {"X_MAP2_MAP1.TPQ", "X_MAP2_MAP1.TPQ", "US1_Map1.tpq"},
    };
    for (const Case& c : cases) {
        clsTOPOFile f;
        f.SetV2Name(QString::fromLatin1(c.v2));
        EXPECT_EQ(f.V2Name(), QString::fromLatin1(c.stored)) << c.v2;
        EXPECT_EQ(f.V3Name(), QString::fromLatin1(c.v3)) << c.v2;
    }
}

TEST(TopoNames, SeriesAndCells)
{
    struct Img {
        const char* name;
        int series;
    };
    // A map ending decides before a letter, so Q_MAP1 is series 1 and not 5. Otherwise a Q, K or F
    // near the start counts: the K of n12K37122E1 is the fourth character and gives 4, while that
    // of ABCDEK is the sixth and gives 0.
    for (const Img& c : {Img{"abc_map2", 2}, Img{"FK123", 3}, Img{"ABCDEK", 0}, Img{"Q_MAP1", 1}, Img{"n1Q37122A1", 5},
                         Img{"n12K37122E1", 4}, Img{"n1F35120A1", 3}, Img{"x_map3", 3}, Img{"abc", 0}})
        EXPECT_EQ(SeriesOfImageName(QString::fromLatin1(c.name)), c.series) << c.name;
    struct Code {
        const char* code;
        int series;
    };
    // Codes are matched in either case, and one that is not known gives 0, which stands for no
    // series.
    for (const Code& c : {Code{"q", 5}, Code{"K", 4}, Code{"F", 3}, Code{"_map3", 3}, Code{"_MAP2", 2},
                          Code{"_MAP1", 1}, Code{"", 0}, Code{"G", 0}})
        EXPECT_EQ(SeriesOfCode(QString::fromLatin1(c.code)), c.series) << c.code;
    struct Cell {
        double south, west;
        const char* folder;
    };
    // The name is the south bound rounded down in two digits, then the whole degrees of the west
    // bound without its sign in three. South 36.999 gives 36 and west -77.0 gives 077. Rounding
    // down matters south of the equator, where -0.5 becomes -01.
    for (const Cell& c : {Cell{37.875, -122.25, "37122"}, Cell{36.999, -77.0, "36077"}, Cell{40.0, -105.75, "40105"},
                          Cell{36.5, -76.25, "36076"}, Cell{5.5, -66.2, "05066"}, Cell{-0.5, 10.0, "-01010"}})
        EXPECT_EQ(DegreeCellFolder(c.south, c.west), QString::fromLatin1(c.folder)) << c.south;
}

TEST_F(TopoTiles, FoldersFollowTheSettingOrTheUserFolder)
{
    EXPECT_EQ(GetTopoMapFolder(0), QDir::cleanPath(dir.path()));
    EXPECT_EQ(GetTopoMapFolder(4), QDir(dir.path()).filePath("Map4"));
    // Beyond the five series there is no folder, and the answer is empty instead of a made-up
    // path.
    EXPECT_EQ(GetTopoMapFolder(6), QString());
    // A setting that names a folder which is not there is passed over in favour of the default
    // one.
    topofixture::UseTopoFolder(QDir(dir.path()).filePath("no such folder"));
    EXPECT_TRUE(GetTopoMapFolder(0).endsWith("/TOPO!_Maps"));
    EXPECT_FALSE(GetTopoMapFolder(0).startsWith(dir.path()));
}

TEST_F(TopoTiles, IndexKeepsOneRowPerTileWithinTheMargin)
{
    const TileBounds base{37.125, 37.1125, -122.1, -122.125};
    struct Case {
        double dn, ds, de, dw;
        bool added;
    };
    // 0.01 in single precision is the margin: exactly 0.01 lies outside it.
    const Case cases[] = {{0, 0, 0, 0, false},           {0.005, -0.005, 0.005, -0.005, false},
                          {0.0099, 0, 0, 0, false},      {0.01, 0, 0, 0, true},
                          {0, 0, 0, 0.02, true},         {0, -0.02, 0, 0, true}};
    EXPECT_TRUE(InsertTopoIndex(5, "Q1.tly", base));
    // The cases build on each other, since a row that is added takes part in the comparisons that
    // follow. Tiles are compared by their bounds and not by name: Q2.tly is refused beside Q1.tly
    // when the bounds agree, and is added several times when they differ.
    for (const Case& c : cases) {
        const TileBounds b{base.north + c.dn, base.south + c.ds, base.east + c.de, base.west + c.dw};
        EXPECT_EQ(InsertTopoIndex(5, "Q2.tly", b), c.added) << c.dn << " " << c.ds << " " << c.de << " " << c.dw;
    }
    // The base row and the three cases that were added.
    EXPECT_EQ(Rows(5), 4);
    EXPECT_EQ(Rows(4), 0);
    // The number picks an index table, so one without a table throws before anything is written.
    EXPECT_THROW(InsertTopoIndex(6, "Q3.tly", base), std::invalid_argument);
    // Names of any length are kept.
    EXPECT_TRUE(InsertTopoIndex(2, "ABCDEFGHIJKLMNOPQRSTUVWXYZ_MAP2.tly", {10, 9, 2, 1}));
    EXPECT_EQ(ReadIndexRows(TopoIndexPath(), 2).at(0).path, "ABCDEFGHIJKLMNOPQRSTUVWXYZ_MAP2.tly");
}

TEST_F(TopoTiles, LookupReportsAMissingTileAndKeepsItsRow)
{
    EXPECT_EQ(GetFromTopoIndex(4, {37, 36.5, -76, -76.25}).path, QString());
    EXPECT_FALSE(QFileInfo::exists(TopoIndexPath()));  // a lookup makes no index

    InsertTopoIndex(4, "N1K36076A1.tly", {37, 36.5, -76, -76.25});
    // The row holds just the file name. The folder is worked out from the series and the row's
    // bounds, here south 36.5 and west -76.25.
    const QString file = QDir(dir.path()).filePath("Map4/36076/N1K36076A1.tly");
    // North is off by 0.001, within the margin, so the row is found and it is the file that is
    // missing.
    IndexLookup gone = GetFromTopoIndex(4, {37.001, 36.5, -76, -76.25});
    EXPECT_EQ(gone.path, QString());
    EXPECT_EQ(gone.missingFile, file);
    EXPECT_EQ(Rows(4), 1);  // kept: the tile may be on a drive not mounted now

    topofixture::Write(file, "x");
    EXPECT_EQ(GetFromTopoIndex(4, {37, 36.5, -76, -76.25}).path, "N1K36076A1.tly");
    // North and south are half a degree away from the row, so nothing matches even though the file
    // is now there.
    EXPECT_EQ(GetFromTopoIndex(4, {37.5, 37, -76, -76.25}).path, QString());
}

TEST_F(TopoTiles, MakeTLYFileRefusesWithoutWriting)
{
    const QString img = Image("n1Q37122A1.jpg");
    struct Case {
        TileBounds b;
        QString image;
    };
    // Each case fails for one reason. The third names an image that does not exist, and the fourth
    // has a name from which no series can be read.
    const Case cases[] = {
        {{37.1, 37.1, -122.1, -122.125}, img},         // north = south
        {{37.125, 37.1125, -122.1, -122.1}, img},      // east = west
        {{37.125, 37.1125, -122.1, -122.125}, img + "x"},
        {{37.125, 37.1125, -122.1, -122.125}, Image("ABCDEK.jpg")},  // K past the fifth character
        {{37.125, -9.3e18, -122.1, -122.125}, img},    // south far off the earth
        {{91.5, 37.1125, -122.1, -122.125}, img},      // north past the pole
        {{37.125, 37.1125, 181, -122.125}, img},       // east past 180
    };
    for (const Case& c : cases) {
        QString why;
        EXPECT_FALSE(MakeTLYFile(c.b, c.image, &why)) << c.image.toStdString();
        EXPECT_FALSE(why.isEmpty());
    }
    // The checks come before anything is created, so a refusal leaves neither a series folder nor
    // an index behind.
    EXPECT_FALSE(QFileInfo::exists(QDir(dir.path()).filePath("Map5")));
    EXPECT_FALSE(QFileInfo::exists(TopoIndexPath()));
}

TEST_F(TopoTiles, MakeTLYFileStoresImageAndBoundsAndUnpacksThem)
{
    const QString img = Image("abc_map2.jpg", Qt::blue);
    const TileBounds b{45, 44, -100, -101};
    QString tile;
    // Spaces around the image path are trimmed before it is opened.
    ASSERT_TRUE(MakeTLYFile(b, "  " + img + " ", nullptr, &tile));
    // Series 2 keeps its tiles directly in Map2, without a degree-cell folder, and the file name
    // is put in upper case.
    EXPECT_EQ(tile, QDir(dir.path()).filePath("Map2/ABC_MAP2.tly"));
    EXPECT_TRUE(QFileInfo::exists(img));  // the image is left alone
    const auto trailer = ReadTileTrailer(tile);
    ASSERT_TRUE(trailer);
    // Whole degrees are exact as doubles, so the bounds can be compared without a tolerance.
    EXPECT_EQ(trailer->north, 45);
    EXPECT_EQ(trailer->south, 44);
    EXPECT_EQ(trailer->east, -100);
    EXPECT_EQ(trailer->west, -101);
    // Making the same tile again succeeds, but the index finds its bounds already there and keeps
    // the single row.
    ASSERT_TRUE(MakeTLYFile(b, img));
    EXPECT_EQ(Rows(2), 1);

    const QString out = QDir(dir.path()).filePath("out");
    UnpackTileImage(tile, out);
    QFile a(img), u(QDir(out).filePath("ABC_MAP2.jpg"));
    ASSERT_TRUE(a.open(QIODevice::ReadOnly) && u.open(QIODevice::ReadOnly));
    // The image comes out byte for byte as it went in, which shows that it is copied and not
    // encoded again.
    EXPECT_EQ(a.readAll(), u.readAll());

    // A 24k tile goes to its degree-cell folder.
    ASSERT_TRUE(MakeTLYFile({40.0125, 40.0, -105.725, -105.75}, Image("n1Q40105A1.jpg"), nullptr, &tile));
    EXPECT_EQ(tile, QDir(dir.path()).filePath("Map5/40105/N1Q40105A1.tly"));
}

TEST_F(TopoTiles, DamagedTileFilesAreRefused)
{
    const QString shortFile = QDir(dir.path()).filePath("short.tly");
    // The trailer is four doubles, 32 bytes, so 20 bytes cannot hold one.
    topofixture::Write(shortFile, QByteArray(20, 'x'));
    EXPECT_FALSE(ReadTileTrailer(shortFile));
    EXPECT_THROW(UnpackTileImage(shortFile, dir.path()), std::exception);
    const QString junk = QDir(dir.path()).filePath("junk.tly");
    // Long enough for a trailer, but with no image in front of it to unpack.
    topofixture::Write(junk, QByteArray(100, 'x'));
    EXPECT_THROW(UnpackTileImage(junk, QDir(dir.path()).filePath("o")), std::exception);

    // Trailer bounds that are finite but off the earth or out of order are
    // refused where the tile is read, so they never reach the index.
    struct Case {
        const char* what;
        TileBounds b;
        bool kept;
    };
    // All but the first case break one rule each. NaN needs its own, because it compares false
    // with any number and would slip through checks that merely look for values too large or too
    // small.
    const Case cases[] = {
        {"sound", {37.125, 37.1125, -122.1, -122.125}, true},
        {"huge south", {37.125, -9.3e18, -122.1, -122.125}, false},
        {"huge west", {37.125, 37.1125, -122.1, -9.3e18}, false},
        {"north past the pole", {90.5, 37.1125, -122.1, -122.125}, false},
        {"south past the pole", {37.125, -90.5, -122.1, -122.125}, false},
        {"east past 180", {37.125, 37.1125, 180.5, -122.125}, false},
        {"west past -180", {37.125, 37.1125, -122.1, -180.5}, false},
        {"south of south", {37.1125, 37.125, -122.1, -122.125}, false},
        {"west of west", {37.125, 37.1125, -122.125, -122.1}, false},
        {"not a number", {37.125, std::nan(""), -122.1, -122.125}, false},
    };
    for (const Case& c : cases) {
        const QString tile = QDir(dir.path()).filePath("N1Q37122A1.tly");
        // The bytes before the trailer are no image. The first case is kept all the same, so the
        // trailer is judged by its bounds alone.
        topofixture::Write(tile, QByteArray(40, 'z') + EncodeTrailer(c.b));
        EXPECT_EQ(ReadTileTrailer(tile).has_value(), c.kept) << c.what;
    }
}

TEST_F(TopoTiles, ViewSkipsIndexRowsOffTheEarth)
{
    // A damaged index may hold bounds no tile file could give; such a row
    // names no degree cell and is left out of the view.
    ASSERT_TRUE(MakeTLYFile({37.125, 37.1125, -122.1, -122.125}, Image("n1Q37122A1.jpg")));
    // InsertTopoIndex takes the bounds as they are, which lets the test plant rows that a tile
    // file could not supply.
    ASSERT_TRUE(InsertTopoIndex(5, "N2Q37122A1.tly", {37.125, -9.3e18, -122.075, -122.1}));
    ASSERT_TRUE(InsertTopoIndex(5, "N3Q37122A1.tly", {37.125, 37.1125, -122.05, -9.3e18}));
    TopoView view;
    view.SetImageFolder(QDir(dir.path()).filePath("UL_JPG"));
    view.SetView(37.2, 37.0, -122.0, -122.2);
    const auto tiles = view.CurrentTOPOList("Q");
    // The two planted rows must not end the listing either: the sound tile beside them still
    // appears.
    ASSERT_EQ(tiles.size(), 1u);
    EXPECT_EQ(tiles[0].UnderlayName, QDir(dir.path()).filePath("Map5/37122/N1Q37122A1.tly"));
}

TEST_F(TopoTiles, ViewListsOverlappingTilesAndUnpacksEachOnce)
{
    // Two 24k tiles side by side along a row.
    ASSERT_TRUE(MakeTLYFile({37.125, 37.1125, -122.1, -122.125}, Image("n1Q37122A1.jpg")));
    ASSERT_TRUE(MakeTLYFile({37.125, 37.1125, -122.075, -122.1}, Image("n2Q37122A1.jpg")));
    TopoView view;
    view.SetImageFolder(QDir(dir.path()).filePath("UL_JPG"));

    struct Case {
        double n, s, e, w;
        int shown;
    };
    // A tile is shown when it shares an area with the view. A common edge is not enough, so the
    // view that ends at -122.1 gets the first tile and not the second, which begins there.
    const Case cases[] = {
        {37.2, 37.0, -122.0, -122.2, 2},
        {37.12, 37.115, -122.11, -122.12, 1},
        {37.12, 37.115, -122.1, -122.12, 1},      // touches the second only along its edge
        {37.2, 37.125, -122.0, -122.2, 0},        // touches both along their north edge
        {36.0, 35.0, -122.0, -122.2, 0},
    };
    for (const Case& c : cases) {
        view.SetView(c.n, c.s, c.e, c.w);
        // The code is given in lower case here and in upper case below, and both mean series 5.
        EXPECT_EQ(static_cast<int>(view.CurrentTOPOList("q").size()), c.shown) << c.n << " " << c.e;
    }
    view.SetView(37.2, 37.0, -122.0, -122.2);
    const auto tiles = view.CurrentTOPOList("Q");
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_EQ(tiles[0].UnderlayName, QDir(dir.path()).filePath("Map5/37122/N1Q37122A1.tly"));
    // The unpacked image takes the tile's name and goes to the view's image folder, away from the
    // tiles.
    EXPECT_EQ(tiles[0].BMPName, QDir(dir.path()).filePath("UL_JPG/N1Q37122A1.jpg"));
    // Four pixels is the width of the fixture's JPEG, so the file is a readable image and not just
    // present.
    EXPECT_TRUE(QImage(tiles[0].BMPName).width() == 4);

    // An image already there is used as it is; a removed one is unpacked again.
    topofixture::Write(tiles[1].BMPName, "kept");
    QFile::remove(tiles[0].BMPName);
    view.CurrentTOPOList("Q");
    EXPECT_TRUE(QFileInfo::exists(tiles[0].BMPName));
    QFile kept(tiles[1].BMPName);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The text would have been overwritten if an existing image were unpacked again.
    EXPECT_EQ(kept.readAll(), "kept");

    // An unknown code keeps the list and tests it against the new view.
    view.SetView(37.12, 37.115, -122.11, -122.12);
    // List() still holds both tiles of series 5, while the call returns the one that overlaps the
    // smaller view.
    EXPECT_EQ(view.CurrentTOPOList("").size(), 1u);
    EXPECT_EQ(view.List().size(), 2u);
    // A series with no tile: empty, and its folder is made.
    EXPECT_TRUE(view.CurrentTOPOList("K").empty());
    // Tiles of series 4 were never made, so the folder comes from the request itself.
    EXPECT_TRUE(QFileInfo(QDir(dir.path()).filePath("Map4")).isDir());
}

TEST_F(TopoTiles, ViewWithoutIndexCreatesAnEmptyOne)
{
    TopoView view;
    view.SetImageFolder(QDir(dir.path()).filePath("UL_JPG"));
    view.SetView(38, 37, -122, -123);
    EXPECT_TRUE(view.CurrentTOPOList("Q").empty());
    // Unlike GetFromTopoIndex, which leaves the disk as it is, a view creates the index with all
    // its tables, so later calls find something to open.
    ASSERT_TRUE(QFileInfo::exists(TopoIndexPath()));
    db::Database d(TopoIndexPath(), db::OpenMode::ReadOnly);
    for (const char* t : {"Folders", "Map1", "Map2", "Map3", "Map4", "Map5"})
        EXPECT_TRUE(d.TableExists(QString::fromLatin1(t))) << t;
    EXPECT_TRUE(d.ColumnExists("Map2", "Path"));
}

TEST_F(TopoTiles, FailuresToWriteTheIndexAreFailures)
{
    // A folder where the index file should be: the insert cannot open it.
    QDir().mkpath(TopoIndexPath());
    QString why;
    // The trouble with the index comes back as false with a reason, though the image and the
    // bounds are in order.
    EXPECT_FALSE(MakeTLYFile({37.125, 37.1125, -122.1, -122.125}, Image("n1Q37122A1.jpg"), &why));
    EXPECT_FALSE(why.isEmpty());
}

TEST_F(TopoTiles, AFailedUnpackIsTriedAgainAtTheNextUpdate)
{
    QString tile;
    ASSERT_TRUE(MakeTLYFile({37.125, 37.1125, -122.1, -122.125}, Image("n1Q37122A1.jpg"), nullptr, &tile));
    QFile f(tile);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray good = f.readAll();
    f.close();
    // The last 32 bytes keep the true bounds and the rest becomes junk. The tile can still be
    // placed on the map, but its image cannot be unpacked.
    topofixture::Write(tile, QByteArray(100, 'x') + good.right(32));

    TopoView view;
    view.SetImageFolder(QDir(dir.path()).filePath("UL_JPG"));
    view.SetView(37.2, 37.0, -122.0, -122.2);
    const auto shown = view.CurrentTOPOList("Q");
    ASSERT_EQ(shown.size(), 1u);  // listed even though its image could not be had
    // The failure is recorded for the caller and no partial image is left, since an existing file
    // would be taken for a finished one at the next update.
    EXPECT_EQ(view.UnpackFailures().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(shown[0].BMPName));

    topofixture::Write(tile, good);
    // The view is not set again: asking for the list is enough to retry, and the failures recorded
    // before are dropped.
    view.CurrentTOPOList("Q");
    EXPECT_TRUE(view.UnpackFailures().isEmpty());
    EXPECT_TRUE(QFileInfo::exists(shown[0].BMPName));
}
