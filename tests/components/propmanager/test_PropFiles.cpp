/*
 * Checks the binary files of a propagation job at the level of single bytes: the 882-byte header,
 * the path loss grid, the coverage key, the population file, the settings file and the packed
 * archive. The tests build a header or grid with the fixture helpers, write it into a temporary
 * folder, and then compare raw offsets or read it back through the matching reader. Key and
 * settings files are also rebuilt in their older layout, to show that both kinds can still be
 * read. Damaged, shortened or renamed files have to be refused, by a false Init or a PropFileError
 * according to the reader.
 */
#include "components/propmanager/PropFiles.h"
#include "platform/tools/Archiver.h"
#include "tests/components/propmanager/GridFixture.h"
#include "platform/itm/itm.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace propmgr;
using propmgr::testing::GridShape;
using propmgr::testing::WriteGrid;

// Equality after a round trip alone would miss two fields swapped in both writer and reader, so a
// few fields are also looked up at their fixed byte offsets.
TEST(PropFiles, HeaderLayoutRoundTripsAtItsOffsets)
{
    const auto h = propmgr::testing::MakeHead(GridShape{});
    const auto bytes = WritePathLossHead(h);
    ASSERT_EQ(bytes.size(), 882u);
    // Copies the eight bytes out instead of casting the pointer, because a field may lie
    // unaligned: 572 is not a multiple of 8.
    auto f64 = [&](std::size_t at) { double v; std::memcpy(&v, bytes.data() + at, 8); return v; };
    EXPECT_EQ(bytes[76], 0);                          // model code
    EXPECT_DOUBLE_EQ(f64(536), h.Site.Lat);
    EXPECT_DOUBLE_EQ(f64(572), h.Site.BinSize);
    EXPECT_DOUBLE_EQ(f64(840), h.RowLat);
    EXPECT_DOUBLE_EQ(f64(872), h.West);
    EXPECT_EQ(bytes[880], 5);                         // last column
    EXPECT_EQ(ReadPathLossHead(bytes), h);
    // One byte less than the full 882 has to give an empty result, not a header with a partly
    // filled last field.
    EXPECT_FALSE(ReadPathLossHead(std::span(bytes).first(881)));
}

TEST(PropFiles, LevelConversionsMatchTheirDefinition)
{
    struct Case { double level, f, dbu; };
    // 20 log10(f) + 75.1 at the Longley-Rice model's frequencies, its ends the model's own.
    const auto& mhz = itm::kFrequency_MHz;
    // At 100 MHz the offset is 20 x 2 + 75.1 = 115.1, so a level of -60 dBmW becomes 55.1 dBuV.
    // The two other rows take level 0, which leaves the bare offset at each end of the range and
    // shows that both ends are included.
    const Case cases[] = {{-60, 100, 55.1},
                          {0, mhz.least, 20 * std::log10(mhz.least) + 75.1},
                          {0, mhz.most, 20 * std::log10(mhz.most) + 75.1}};
    for (const auto& c : cases) {
        EXPECT_NEAR(dBmW_to_dBuV(c.level, c.f), c.dbu, 0.01) << c.level << " at " << c.f;
        EXPECT_NEAR(dBuV_to_dBmW(c.dbu, c.f), c.level, 0.01);
    }
    // Outside them the model gave no level: refused by name, never held to a bound.
    for (const double f : {5.0, mhz.least - 0.01, mhz.most + 0.5, 30000.0, 0.0}) {
        EXPECT_THROW(dBmW_to_dBuV(0, f), std::out_of_range) << f;
        EXPECT_THROW(dBuV_to_dBmW(100, f), std::out_of_range) << f;
    }
    // The message is compared word for word, with its limits built from the model's own range, so
    // the text follows if that range changes.
    try {
        dBuV_to_dBmW(60, 5);
        ADD_FAILURE() << "5 MHz taken";
    } catch (const std::out_of_range& e) {
        EXPECT_EQ(std::string(e.what()), "The frequency (MHz) 5 is not a number from " +
                                             QString::number(mhz.least).toStdString() + " to " +
                                             QString::number(mhz.most).toStdString() + ".");
    }
    // 20 log10(98.1) + 75.1 is about 114.93, so 60 dBuV gives -54.93, which rounds to -54.9 at one
    // decimal.
    EXPECT_NEAR(std::round(dBuV_to_dBmW(60, 98.1) * 10) / 10, -54.9, 1e-9);
    // Zero and negative arguments give the fixed value -999 in place of the minus infinity or NaN
    // of the standard logarithm.
    EXPECT_EQ(LOG10(0), -999);
    EXPECT_EQ(LOG10(-5), -999);
    EXPECT_DOUBLE_EQ(LOG10(100), 2);
}

TEST(PathLossReader, ReadsCellsAndMarksWhatLiesOutside)
{
    QTemporaryDir dir;
    GridShape g;
    // Cells hold hundredths of a dB. The formula gives each cell its own value, so a wrong row or
    // column shows: row 2, column 4 stores 10204 and reads as 102.04. Two cells are exceptions,
    // one with the no-value mark 32767 and one with a negative loss.
    g.cell = [](int r, int c) -> std::int16_t { return r == 1 && c == 1 ? 32767 : r == 2 && c == 3 ? -1500 : 10000 + 100 * r + c; };
    PathLoss p;
    ASSERT_TRUE(p.Init(WriteGrid(dir.path(), g)));
    struct Case { int row, col; float loss; };
    const Case cases[] = {
        {0, 0, 100.0f}, {0, 5, 100.05f}, {2, 4, 102.04f},
        {1, 1, 327.67f},   // no value
        {2, 3, -15.0f},
        {0, 6, 327.67f},   // one bin east of the last column
        {3, 0, 103.00f},   // the row on South, as the server computed it
        {4, 0, 327.67f},   // one bin south of South
        {-1, 0, 327.67f},  // north of the grid
        {0, -1, 327.67f},  // west of the grid
    };
    for (const auto& c : cases) {
        // Rows count southward from the north edge and columns eastward from the west edge, hence
        // the minus for latitude and the plus for longitude.
        p.SetPoint(g.north - c.row * g.bin, g.west + c.col * g.bin);
        EXPECT_NEAR(p.GetLoss(), c.loss, 1e-3) << c.row << "," << c.col;
    }
    // A point a third of a bin off the grid line is snapped onto it.
    p.SetPoint(g.north - 2 * g.bin + g.bin / 3, g.west + 4 * g.bin - g.bin / 3);
    double lat = 0, lon = 0;
    // The reader hands back the snapped position, not the one it was given. A third of a bin is
    // less than half, so row 2, column 4 stays the nearest cell.
    p.GetCurrentLatLon(lat, lon);
    EXPECT_NEAR(lat, g.north - 2 * g.bin, 1e-9);
    EXPECT_NEAR(lon, g.west + 4 * g.bin, 1e-9);
    EXPECT_NEAR(p.GetLoss(), 102.04f, 1e-3);
    EXPECT_DOUBLE_EQ(p.GetRadius(), 60.0);
    EXPECT_EQ(p.GetModel(), QStringLiteral("Longley-Rice"));
}

// A grid whose edges are off the bin's grid (the job's bounds, half a bin
// off it here) is read from its own North and West: a point belongs to the
// nearest of the grid's own cells, up to just short of half a bin past each
// edge, and to none just past that.
TEST(PathLossReader, CellsHangFromTheGridsOwnEdgesToHalfABinPast)
{
    QTemporaryDir dir;
    GridShape g;
    // Both edges move outward by half a bin, so rounding a point to whole multiples of the bin,
    // without regard to the grid's own edges, would pick the wrong cell.
    g.north = 46.5 + g.bin / 2;
    g.west = -121.5 - g.bin / 2;
    // The site moves along with the edges and stays on a cell of the shifted grid, at row 1,
    // column 2.
    g.siteLat = g.north - g.bin;
    g.siteLon = g.west + 2 * g.bin;
    PathLoss p;
    ASSERT_TRUE(p.Init(WriteGrid(dir.path(), g)));
    ASSERT_EQ(p.Rows(), 4);
    // Positions are fractions of a bin counted from the north and west edges. The expected losses
    // follow the fixture's default cells, 100 + row + column / 10, so row 3, column 5 is 103.50.
    struct Case { double rows, cols; float loss; const char* where; };
    const Case cases[] = {
        {-0.49, 0, 100.00f, "north edge, short of half a bin past"},
        {-0.51, 0, 327.67f, "north edge, past half a bin"},
        {3.49, 5, 103.50f, "south row, short of half a bin past"},
        {3.51, 5, 327.67f, "south row, past half a bin"},
        {2, -0.49, 102.00f, "west edge, short of half a bin past"},
        {2, -0.51, 327.67f, "west edge, past half a bin"},
        {1, 5.49, 101.50f, "east column, short of half a bin past"},
        {1, 5.51, 327.67f, "east column, past half a bin"},
        {1.5 - 1e-6, 2, 101.20f, "just north of the line between rows 1 and 2"},
        {1.5 + 1e-6, 2, 102.20f, "just south of it"},
    };
    for (const Case& c : cases) {
        // A row of -0.49 lies north of the edge and rounds to row 0, while -0.51 rounds to row -1,
        // which the grid does not have, and so reads as 327.67.
        p.SetPoint(g.north - c.rows * g.bin, g.west + c.cols * g.bin);
        EXPECT_NEAR(p.GetLoss(), c.loss, 1e-3) << c.where;
    }
}

// The header stores the path the grid was written under. Init compares the base name of that path
// with the file's own and ignores folder and extension.
TEST(PathLossReader, AcceptsOnlyItsOwnBaseNameAndWholeFiles)
{
    QTemporaryDir dir;
    // The subfolders allow several files to keep the required base name while their contents
    // differ.
    QDir(dir.path()).mkdir(QStringLiteral("other"));
    QDir(dir.path()).mkdir(QStringLiteral("short"));
    GridShape g;
    GridShape indexed = g;
    indexed.storedPath = QStringLiteral("/srv/queue/_fixture.index");
    const QByteArray whole = propmgr::testing::GridBytes(g);
    // The QFile closes when the lambda returns, so the bytes are on disk before Init opens the
    // path.
    auto write = [&](const QString& name, const QByteArray& b) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(b);
        return f.fileName();
    };
    auto head = propmgr::testing::MakeHead(g);
    // Only the status in the header changes here; the name and size of the file made from it stay
    // right, so the status alone must cause the refusal.
    head.Site.ErrorFlag = -1;
    const auto bad = WritePathLossHead(head);
    struct Case { QString path; bool ok; };
    // The shortened grid loses 2 x 6 x 3 = 36 bytes, which is three rows of six two-byte cells,
    // while its header stays complete. The 500-byte file ends inside the header itself.
    const Case cases[] = {
        {WriteGrid(dir.path(), g), true},
        {write(QStringLiteral("other/_fixture.pathloss"), whole), true},           // moved, name kept
        {write(QStringLiteral("renamed.pathloss"), whole), false},                 // renamed
        {WriteGrid(dir.path(), indexed, QStringLiteral("_fixture.index")), true},  // another extension
        {write(QStringLiteral("short/_fixture.pathloss"), whole.left(whole.size() - 2 * 6 * 3)), false},  // one row of three
        {write(QStringLiteral("short/_fixture.index"), whole.left(500)), false},
        {write(QStringLiteral("other/_fixture.index"),
               QByteArray(reinterpret_cast<const char*>(bad.data()), 882) + whole.mid(882)), false},  // status -1
        {dir.filePath(QStringLiteral("missing.pathloss")), false},
    };
    for (const auto& c : cases) {
        // A new reader for each case, so that no grid loaded earlier can answer for a file that
        // was refused.
        PathLoss p;
        EXPECT_EQ(p.Init(c.path), c.ok) << c.path.toStdString();
        EXPECT_EQ(p.GetFileName().isEmpty(), !c.ok);
        if (!c.ok) {
            // After a failed Init the loss is exactly 0, not the 327.67 that marks a missing value
            // in a loaded grid.
            p.SetPoint(g.north, g.west);
            EXPECT_EQ(p.GetLoss(), 0.0f);
        }
    }
}

TEST(PathLossReader, NamesEveryModelCode)
{
    // Code 9 stands for the codes without a name, which have to give "Unknown" and not an empty
    // text.
    const std::pair<int, const char*> cases[] = {{0, "Longley-Rice"}, {1, "FCC Curves"}, {2, "Okamura-Hata"},
                                                 {3, "Cost-231"}, {4, "Generic"}, {9, "Unknown"}};
    for (const auto& [code, name] : cases)
        EXPECT_EQ(ModelName(code), QString::fromLatin1(name));
}

TEST(CoverageKeyFile, WritesTheMarksAndReadsBothRecordKinds)
{
    QTemporaryDir dir;
    const auto head = propmgr::testing::MakeHead(GridShape{});
    // The fields get values that differ from one another wherever possible, so that a field
    // written to the wrong place spoils the comparison at the end.
    CoverageKey_Type k;
    k.Units = 1;
    k.Level = {-30, -35, -45, -50, -60, -70, -80};
    k.LevelColor = {1, 2, 3, 4, 5, 6, 7};
    k.LevelDisabled[3] = 1;
    k.BstSvrMax = 60;
    k.BstSvrColor = 12632319;
    k.IntModerate = {-20, 6, 9, 20};
    k.IntSevere = {-12, 0, 0, 0};
    k.IntNoneColor = 65280;
    k.IntModerateColor = 65535;
    k.IntSevereColor = 255;
    k.Freq = {98.1f, 0, 0, 0};
    const QString path = dir.filePath(QStringLiteral("_fixture.key"));
    WriteCoverageKeyFile(path, head, k);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    ASSERT_EQ(b.size(), 882 + 138);
    const auto src = WritePathLossHead(head);
    for (int i = 0; i < 882; ++i) {
        if (i >= 36 && i <= 51) continue;
        if (i == 77) { EXPECT_EQ(b[i], 3); continue; }
        if (i >= 84 && i <= 93) { EXPECT_EQ(b[i], 0); continue; }
        // QByteArray holds char, which may be signed; without the cast a byte of 200 could compare
        // as -56.
        EXPECT_EQ(static_cast<std::uint8_t>(b[i]), src[static_cast<std::size_t>(i)]) << "byte " << i;
    }
    EXPECT_EQ(b.mid(36, 16), QByteArray("Copyright 2011. "));
    float level0 = 0;
    // Units takes two bytes and the first level follows at once. A record written with the
    // compiler's usual alignment would put that float at offset 4.
    std::memcpy(&level0, b.constData() + 882 + 2, 4);  // no gap after Units
    EXPECT_EQ(level0, -30.0f);
    const auto back = ReadCoverageKeyFile(path);
    EXPECT_TRUE(back.current);
    EXPECT_EQ(back.key, k);

    // Without the marks the older 98-byte record of whole numbers is read.
    QByteArray old = b.left(882);
    old.replace(36, 16, QByteArray("Copyright 2004. "));
    old[77] = 0;
    // In the old record the values are 16-bit whole numbers: units at 0, the first level at 2 and
    // the first frequency at 90. The rest stays zero.
    QByteArray rec(98, '\0');
    const std::int16_t units = 0, level = 60, freq = 98;
    std::memcpy(rec.data(), &units, 2);
    std::memcpy(rec.data() + 2, &level, 2);
    std::memcpy(rec.data() + 90, &freq, 2);
    const QString oldPath = dir.filePath(QStringLiteral("old.key"));
    QFile o(oldPath);
    o.open(QIODevice::WriteOnly);
    o.write(old + rec);
    // Closing writes out the buffered bytes; the reader opens the file by its path and could
    // otherwise find it short.
    o.close();
    const auto v1 = ReadCoverageKeyFile(oldPath);
    EXPECT_FALSE(v1.current);
    EXPECT_EQ(v1.key.Level[0], 60.0f);
    EXPECT_EQ(v1.key.Freq[0], 98.0f);

    // Short files are refused naming the file.
    for (int keep : {100, 882, 882 + 137}) {
        const QString cut = dir.filePath(QStringLiteral("cut%1.key").arg(keep));
        QFile c(cut);
        c.open(QIODevice::WriteOnly);
        c.write(b.left(keep));
        c.close();
        try {
            (void)ReadCoverageKeyFile(cut);
            // Reached only if the reader did not throw, so a shortened file that is accepted fails
            // the test.
            ADD_FAILURE() << keep;
        } catch (const PropFileError& e) {
            EXPECT_NE(std::string(e.what()).find(cut.toStdString()), std::string::npos);
        }
    }
}

TEST(PopulationFile, HoldsTheHeaderMarksAndEightRecords)
{
    QTemporaryDir dir;
    const auto head = propmgr::testing::MakeHead(GridShape{});
    // The braces clear the array, and the loop fills seven of the eight entries. The last stays
    // zero and has to come back as zero.
    PopRanges r{};
    for (int k = 0; k < 7; ++k)
        r[static_cast<std::size_t>(k)] = {1000 * k, -50.0 - k};
    const QString path = dir.filePath(QStringLiteral("_fixture.pop"));
    WritePopFile(path, head, true, true, r);
    // The 96 bytes after the header are eight records of 12 bytes each.
    EXPECT_EQ(QFileInfo(path).size(), 882 + 96);
    const auto back = ReadPopFile(path);
    EXPECT_TRUE(back.census2010);
    EXPECT_TRUE(back.censusBlocks);
    EXPECT_EQ(back.ranges, r);
    // The two census flags travel in the header block, at indexes 20 and 21, not in the records.
    EXPECT_EQ(back.head.Head.Block[20], 1);
    EXPECT_EQ(back.head.Head.Block[21], 1);
    // Cutting off a single byte leaves the last record incomplete, and the whole file is refused.
    QFile::resize(path, 882 + 95);
    EXPECT_THROW((void)ReadPopFile(path), PropFileError);
}

TEST(PropSetFile, IsWrittenWholeAndReadBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("summer.bin"));
    {
        QFile old(path);  // a longer file of the same name leaves no tail behind
        old.open(QIODevice::WriteOnly);
        old.write(QByteArray(1000, 'x'));
    }
    PropSetFile set;
    set.key.Units = 1;
    set.key.Level = {-30, -35, -45, -50, -60, -70, -80};
    set.key.IntModerate = {-20, 5.5f, 9, 20};
    set.key.Freq = {98.1f, 0, 0, 0};
    set.census2010 = true;
    set.censusBlocks = false;
    // The filler bytes come from a seeded sequence, so the seed has to be set before the write if
    // the bytes are to be compared later.
    SeedFiller(7);
    WritePropSetFile(path, set);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    // 466 bytes come before the key record and the record takes 138, together 604.
    ASSERT_EQ(b.size(), 604);
    EXPECT_EQ(b.mid(36, 16), QByteArray("Copyright 2011. "));
    EXPECT_EQ(b.mid(52, 2), QByteArray(2, '\0'));
    EXPECT_EQ(b.mid(74, 20), QByteArray(20, '\0'));
    EXPECT_EQ(b[94], 1);
    EXPECT_EQ(b[95], 0);
    // The title is the file name without its dot, padded with blanks: "summer.bin" gives the nine
    // letters "summerbin" and a blank.
    EXPECT_EQ(b.mid(138, 10), QByteArray("summerbin "));
    const auto back = ReadPropSetFile(path);
    EXPECT_EQ(back.key, set.key);
    EXPECT_TRUE(back.census2010);
    EXPECT_FALSE(back.censusBlocks);
    // The filler comes from one seeded source: the same seed gives the same bytes.
    SeedFiller(7);
    // The second file has another name and therefore another title, so only the 42 filler bytes
    // from 96 to 137 are compared.
    WritePropSetFile(dir.filePath(QStringLiteral("again.bin")), set);
    QFile again(dir.filePath(QStringLiteral("again.bin")));
    again.open(QIODevice::ReadOnly);
    EXPECT_EQ(again.readAll().mid(96, 42), b.mid(96, 42));

    // An older file (2004 mark) holds the 98-byte record of whole numbers.
    QByteArray old = b.left(466);
    old.replace(36, 16, QByteArray("Copyright 2004. "));
    QByteArray rec(98, '\0');
    const std::int16_t level = 60, freq = 98;
    std::memcpy(rec.data() + 2, &level, 2);
    std::memcpy(rec.data() + 90, &freq, 2);
    const QString oldPath = dir.filePath(QStringLiteral("old.bin"));
    QFile o(oldPath);
    o.open(QIODevice::WriteOnly);
    o.write(old + rec);
    o.close();
    const auto v1 = ReadPropSetFile(oldPath);
    EXPECT_FALSE(v1.current);
    EXPECT_EQ(v1.key.Level[0], 60.0f);
    EXPECT_EQ(v1.key.Freq[0], 98.0f);

    // A key file renamed .bin (another title) and a short file are refused.
    const auto head = propmgr::testing::MakeHead(GridShape{});
    const QString key = dir.filePath(QStringLiteral("key.bin"));
    WriteCoverageKeyFile(key, head, CoverageKey_Type{});
    EXPECT_THROW((void)ReadPropSetFile(key), PropFileError);
    // Four bytes short of 604, so the key record at the end is incomplete.
    QFile::resize(path, 600);
    EXPECT_THROW((void)ReadPropSetFile(path), PropFileError);
}

TEST(PropFileArchive, RefusesForeignArchivesAndLeavesNothing)
{
    QTemporaryDir dir;
    // The test does not create this folder. The listing at the end is empty both when the folder
    // is missing and when it was made and cleaned up.
    const QString out = dir.filePath(QStringLiteral("out"));
    // Not a zip; a zip without a level grid; a zip whose level grid was renamed.
    const QString junk = dir.filePath(QStringLiteral("junk.qvprop"));
    QFile j(junk);
    j.open(QIODevice::WriteOnly);
    // Starts with the letters a zip file starts with, so a look at the first two bytes is not
    // enough to refuse it.
    j.write("PK not really");
    j.close();
    const QString grid = WriteGrid(dir.path(), GridShape{});
    const QString renamed = dir.filePath(QStringLiteral("other.index"));
    // The copy is named "other" while its header still says "_fixture", so the index inside the
    // archive fails the base name check.
    QFile::copy(grid, renamed);
    const QString key = dir.filePath(QStringLiteral("other.key"));
    WriteCoverageKeyFile(key, propmgr::testing::MakeHead(GridShape{}), CoverageKey_Type{});
    Archiver a;
    const QString onlyKey = dir.filePath(QStringLiteral("onlykey.qvprop"));
    a.Pack(onlyKey, {key});
    const QString badIndex = dir.filePath(QStringLiteral("badindex.qvprop"));
    a.Pack(badIndex, {renamed, key});
    for (const QString& path : {junk, onlyKey, badIndex, dir.filePath(QStringLiteral("missing.qvprop"))}) {
        try {
            (void)UnpackPropFile(path, out);
            ADD_FAILURE() << path.toStdString();
        } catch (const PropFileError& e) {
            EXPECT_NE(std::string(e.what()).find(path.toStdString()), std::string::npos) << e.what();
        }
        // Hidden files and folders are listed too, so a temporary leftover under any name would be
        // noticed.
        EXPECT_TRUE(QDir(out).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty())
            << path.toStdString();
    }
}
