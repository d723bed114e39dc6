/*
 * Feeds small census inputs, plain, gzipped or in the redistricting layout, to the database
 * builder and reads the results back through the census component, the grid classes and SQL. The
 * parsing tests call the readers directly and check that a refusal names the file and the place in
 * it; the builder tests mostly go through RunCensusDb, whose exit code is 0 for success, 1 for
 * refused input and 2 for incomplete arguments. An index row carries a position and a record
 * number, and the component turns a list of such rows into counts in the same order. The tests of
 * shipped data need the built data folders and compare sums with the published state totals.
 */
#include "tools/censusdb/Builder.h"

#include "components/mapdata/census/Control.h"
#include "components/mapdata/census/PopulationGrid.h"
#include "platform/db/Database.h"
#include "tests/testmain/Gzip.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>

using namespace censusdb;
using testutil::GzipMember;

namespace {

// Several tests rely on these totals: three points, 4000 people and two tiles, since the first two
// rows lie in one tile and the third in another. A changed row means changed expectations further
// down.
const QByteArray kGroups =
    "STATEFP,COUNTYFP,TRACTCE,BLKGRPCE,POPULATION,LATITUDE,LONGITUDE\n"
    "44,007,000101,1,1200,41.824,-71.4128\n"
    "44,007,000101,2,800,41.83,-71.41\n"
    "53,033,000100,1,2000,47.6,-122.3\n";

// Writes the bytes unchanged and replaces a file of the same name, which lets a loop reuse one
// name for case after case. The file is closed when f goes out of scope, so the caller can open
// the returned path at once.
QString WriteText(const QTemporaryDir& dir, const QString& name, const QByteArray& text)
{
    const QString path = dir.filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(text);
    return path;
}

}  // namespace

TEST(CensusDbInputs, ReadsGzipFilesWholeOrInMembersAndRefusesDamagedOnes)
{
    QTemporaryDir dir;
    // One member, and the text cut mid-row into two members (as joining two
    // .gz files makes it).
    const QString one = WriteText(dir, QStringLiteral("one.csv.gz"), GzipMember(kGroups));
    // The header line takes 64 bytes, so a cut at 70 falls just after "44,007" in the first data
    // row. That row comes out right only if the members are joined before the text is split into
    // lines.
    const QString two =
        WriteText(dir, QStringLiteral("two.csv.gz"), GzipMember(kGroups.left(70)) + GzipMember(kGroups.mid(70)));
    for (const QString& path : {one, two}) {
        const auto p = ReadCentersOfPopulation(path);
        ASSERT_EQ(p.size(), 3u) << path.toStdString();
        // The id is the text of the codes put together, 44 + 007 + 000101 + 1, with their leading
        // zeros kept.
        EXPECT_EQ(p[0].geoId, QStringLiteral("440070001011"));
        EXPECT_EQ(p[1].population, 800);
        EXPECT_DOUBLE_EQ(p[2].lon_deg, -122.3);
    }

    const QByteArray good = GzipMember(kGroups);
    QByteArray flipped = good;
    // XOR with a mask that is not zero changes the byte whatever it held, so this case cannot turn
    // into an intact stream by chance.
    flipped[good.size() / 2] = static_cast<char>(flipped[good.size() / 2] ^ 0x5A);
    QByteArray badCrc = good;
    // A gzip member ends in eight bytes, four of CRC-32 and four of length, so the sixth byte from
    // the end belongs to the checksum. The packed data stays whole and the checksum alone gives
    // the damage away.
    badCrc[good.size() - 6] = static_cast<char>(badCrc[good.size() - 6] ^ 0x01);  // the CRC-32 of the trailer
    struct Case {
        QByteArray bytes;
        const char* expect;
    };
    // Dropping 12 bytes takes the eight of the trailer and four of the packed data; keeping 12
    // leaves little beyond the ten-byte fixed header. The trailing text does not begin like a gzip
    // member, so it must not pass for a second one as in two.csv.gz.
    const Case cases[] = {
        {good.left(good.size() - 12), "ends before its last block"},
        {good.left(12), "ends before its last block"},
        {flipped, "damaged"},
        {badCrc, "damaged"},
        {good + "trailing text", "after the end of the stream"},
    };
    for (const Case& c : cases) {
        const QString path = WriteText(dir, QStringLiteral("bad.csv.gz"), c.bytes);
        try {
            ReadCentersOfPopulation(path);
            // Records a failure without leaving the test, so the remaining cases still run; the
            // expected text tells which case was accepted.
            ADD_FAILURE() << "accepted: " << c.expect;
        } catch (const InputError& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find("bad.csv.gz: the gzip stream is damaged"), std::string::npos) << m;
            EXPECT_NE(m.find(c.expect), std::string::npos) << m;
        }
    }
}

// A block group of more people than one record holds (the largest of 2020,
// on a base in San Diego County, has 37,892) is shared out over several
// records at its position; counts and grids keep its whole population.
TEST(CensusDbBuilder, PointOfMorePeopleThanARecordHoldsTakesSeveralRecords)
{
    QTemporaryDir dir;
    // The added rows bring the sum to 4000 + 70000 + 5 = 74005 people in five points. Both lie in
    // one further tile, hence three tiles.
    const QByteArray text = kGroups + "06,073,018700,1,70000,33.311571,-117.412893\n" + "06,073,018700,2,5,33.3,-117.4\n";
    const QString gz = WriteText(dir, QStringLiteral("groups.csv.gz"), GzipMember(text));
    const QString outFolder = dir.filePath(QStringLiteral("out"));
    const std::string grids = dir.filePath(QStringLiteral("pop")).toStdString();
    std::ostringstream o, e;
    ASSERT_EQ(RunCensusDb({"--grids", grids, outFolder.toStdString(), gz.toStdString()}, o, e), 0) << e.str();
    EXPECT_NE(o.str().find("5 points, 74005 people, 3 tiles"), std::string::npos) << o.str();

    db::Database d(outFolder + QStringLiteral("/c2010geo.mdb"), db::OpenMode::ReadOnly);
    // Record numbers start again at 1 in each tile, so ordering by them makes sense only within
    // one tile. The filter on state 06 leaves just the California tile.
    db::Statement st = d.Prepare(QStringLiteral("SELECT Lat, Lon, RecNo, GeoId FROM Geo WHERE GeoId LIKE '06%' ORDER BY RecNo"));
    std::vector<CensusBlock_Type> blocks;
    std::vector<QString> ids;
    while (st.Step()) {
        blocks.push_back({st.GetValue(0).toDouble(), st.GetValue(1).toDouble(), st.GetValue(2).toInt()});
        ids.push_back(st.GetValue(3).toString());
    }
    // Three records for the 70000 people and one for the neighbour of 5.
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_EQ(ids, (std::vector<QString>{QStringLiteral("060730187001"), QStringLiteral("060730187001"),
                                         QStringLiteral("060730187001"), QStringLiteral("060730187002")}));
    // The parts share one position, so a choice of blocks by position takes all of them or none
    // and never a part of the population.
    for (int i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(blocks[static_cast<std::size_t>(i)].Lat, 33.311571);
        EXPECT_DOUBLE_EQ(blocks[static_cast<std::size_t>(i)].Lon, -117.412893);
    }

    // The reset comes before use as well as after it, because a failed ASSERT leaves the test
    // early and skips the one at the end. The next test then still starts afresh.
    census::Control::ResetForTesting();
    census::Control c;
    c.P1DataFile2010(outFolder + QStringLiteral("/P1_2010"));
    c.TempDataLocation(dir.filePath(QStringLiteral("work")));
    QDir().mkpath(dir.filePath(QStringLiteral("work")));
    const auto r = c.Get2010P1(blocks);
    ASSERT_EQ(r.records.size(), 4u);
    EXPECT_EQ(r.records[0].TotalPop, 32767);
    EXPECT_EQ(r.records[1].TotalPop, 32767);
    // The remainder is 70000 - 65534 = 4466; the first two records are filled to 32767, the
    // largest signed 16-bit value.
    EXPECT_EQ(r.records[2].TotalPop, 70000 - 2 * 32767);
    EXPECT_EQ(r.records[3].TotalPop, 5);
    census::Control::ResetForTesting();

    census::PopulationGrid2 fine;
    ASSERT_TRUE(fine.Open(grids + "/pop12", dir.path().toStdString()));
    // The grid is not bound by the record limit: the whole 70000 stands in one cell.
    EXPECT_EQ(fine.ValueAt(33.311571, -117.412893), 70000.0);
}

// The largest count any 2020 tract or block group has (37,892) and the cap
// above it are read; a stream that expands past 64 MiB, six times the
// national block-group file, is refused at that size, not read on.
TEST(CensusDbInputs, TakesRealCountsAndRefusesAStreamThatExpandsPastTheCap)
{
    const QByteArray head = "STATEFP,COUNTYFP,TRACTCE,BLKGRPCE,POPULATION,LATITUDE,LONGITUDE\n";
    const auto p = ParseCentersOfPopulation(
        head + "06,073,018700,1,37892,33.31,-117.41\n06,073,018700,2,200000,33.3,-117.4\n", QStringLiteral("in.csv"));
    ASSERT_EQ(p.size(), 2u);
    // Both counts exceed the 32767 of a record, yet the parser returns one point for each row.
    // Sharing out is left to the builder.
    EXPECT_EQ(p[0].population, 37892);
    EXPECT_EQ(p[1].population, 200000);

    // 65 MiB of one repeated row packs to about 70 kB.
    const QByteArray row = "06,073,018700,1,5,33.3,-117.4\n";
    // Grows to at least 65 * 1048576 = 68157440 bytes, about one MiB above the cap.
    QByteArray big = head;
    while (big.size() < (qsizetype{65} << 20))
        big += row;
    const QByteArray bomb = GzipMember(big);
    // Frees the unpacked text before the reader starts to build its own copy of up to 64 MiB.
    big.clear();
    // Shows that the packed input is under 1 MiB, so the refusal below rests on the expanded size
    // and not on the size of the file.
    ASSERT_LT(bomb.size(), 1 << 20);
    try {
        Gunzip(bomb, QStringLiteral("bomb.csv.gz"));
        ADD_FAILURE() << "accepted a stream expanding past the cap";
    } catch (const InputError& e) {
        EXPECT_NE(std::string(e.what()).find("bomb.csv.gz: the gzip stream is damaged (it expands beyond 67108864 bytes)"),
                  std::string::npos)
            << e.what();
    }
    // Just under the cap still reads.
    QByteArray under = head;
    while (under.size() + row.size() < (qsizetype{60} << 20))
        under += row;
    // An equal size shows that a large stream below the cap is returned whole and not cut short.
    EXPECT_EQ(Gunzip(GzipMember(under), QStringLiteral("under.csv.gz")).size(), under.size());
}

// The first form starts with a byte order mark, ends its lines in CRLF and has no block group
// column, so its id has 11 digits where the second form's has 12. In the literal the escape \xBF
// ends before the S of STATEFP, as S is no hexadecimal digit.
TEST(CensusDbInputs, ReadsBothCentersOfPopulationForms)
{
    // The Census Bureau's own files sign their positions and pad longitudes.
    const QByteArray bureau =
        "\xEF\xBB\xBFSTATEFP,COUNTYFP,TRACTCE,POPULATION,LATITUDE,LONGITUDE\r\n"
        "01,001,020100,1775,+32.46,-086.48\r\n";
    const auto p = ParseCentersOfPopulation(bureau, QStringLiteral("tracts.txt"));
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].geoId, QStringLiteral("01001020100"));
    EXPECT_DOUBLE_EQ(p[0].lat_deg, 32.46);
    EXPECT_DOUBLE_EQ(p[0].lon_deg, -86.48);
    EXPECT_EQ(p[0].population, 1775);

    const auto g = ParseCentersOfPopulation(kGroups, QStringLiteral("groups.csv"));
    ASSERT_EQ(g.size(), 3u);
    EXPECT_EQ(g[2].geoId, QStringLiteral("530330001001"));
}

TEST(CensusDbInputs, RefusesNamingFileLineAndField)
{
    const QByteArray head = "STATEFP,COUNTYFP,TRACTCE,BLKGRPCE,POPULATION,LATITUDE,LONGITUDE\n";
    struct Case {
        QByteArray text;
        const char* expect;  // in the message
    };
    // The limits are approached from just outside: 90.5 and -180.01 degrees, 2147483648 as one
    // more than a signed 32-bit integer holds, and 200001 as one more than the accepted 200000.
    // The row cut off after five of its seven fields is pinned to its line alone.
    const Case cases[] = {
        {"STATEFP,COUNTYFP,TRACTCE,POPULATION,LATITUDE\n1,2,3,4,5\n", "line 1, field LONGITUDE"},
        {head + "44,007,000101,1,12x,41.8,-71.4\n", "line 2, field POPULATION"},
        {head + "44,007,000101,1,12,41.8,-71.4\n44,007,000101,1,12,north,-71.4\n", "line 3, field LATITUDE"},
        {head + "44,007,000101,1,12,90.5,-71.4\n", "line 2, field LATITUDE"},
        {head + "44,007,000101,1,12,41.8,-180.01\n", "line 2, field LONGITUDE"},
        {head + "44,007,000101,1,2147483648,41.8,-71.4\n", "line 2, field POPULATION"},
        // Counts no tract or block group has: a few such rows must not make
        // the builder share out billions of people record by record.
        {head + "44,007,000101,1,2147483647,41.8,-71.4\n", "line 2, field POPULATION: 2147483647 people, more than"},
        {head + "44,007,000101,1,12,41.8,-71.4\n44,007,000101,2,200001,41.8,-71.4\n",
         "line 3, field POPULATION: 200001 people"},
        {head + "44,007,000101,1,12.5,41.8,-71.4\n", "line 2, field POPULATION"},
        {head + "44,007,000101,1,-3,41.8,-71.4\n", "line 2, field POPULATION"},
        {head + "44,007,000101,1,12\n", "line 2"},
        {"", "line 1"},
    };
    for (const Case& c : cases) {
        try {
            ParseCentersOfPopulation(c.text, QStringLiteral("in.csv"));
            ADD_FAILURE() << "accepted: " << c.text.toStdString();
        } catch (const InputError& e) {
            const std::string m = e.what();
            EXPECT_NE(m.find("in.csv"), std::string::npos) << m;
            EXPECT_NE(m.find(c.expect), std::string::npos) << m;
        }
    }
}

// Takes three points the whole way: parsed, built into an index and tiles, selected by SQL and
// looked up again through the component.
TEST(CensusDbBuilder, WritesIndexAndTilesTheComponentReads)
{
    QTemporaryDir dir;
    const auto points = ParseCentersOfPopulation(kGroups, QStringLiteral("groups.csv"));
    // The title given here is stored with the data; DataTitle below must return it.
    const auto s = BuildCensusData(points, dir.filePath(QStringLiteral("out")), census::kTitle2020);
    EXPECT_EQ(s.points, 3);
    EXPECT_EQ(s.population, 4000);
    EXPECT_EQ(s.tiles, 2);

    db::Database d(dir.filePath(QStringLiteral("out/c2010geo.mdb")), db::OpenMode::ReadOnly);
    // Order by latitude restores the order of kGroups (41.824, 41.83, 47.6), on which the
    // expectations by index depend.
    db::Statement st = d.Prepare(QStringLiteral("SELECT Lat, Lon, RecNo FROM Geo ORDER BY Lat"));
    std::vector<CensusBlock_Type> blocks;
    while (st.Step())
        blocks.push_back({st.GetValue(0).toDouble(), st.GetValue(1).toDouble(), st.GetValue(2).toInt()});
    ASSERT_EQ(blocks.size(), 3u);
    // Two of the three blocks have record number 1, so the number alone does not identify a
    // record; the position has to tell the tile.
    EXPECT_EQ(blocks[0].RecNo, 1);  // first of tile W072N40
    EXPECT_EQ(blocks[1].RecNo, 2);
    EXPECT_EQ(blocks[2].RecNo, 1);  // first of tile W124N46

    census::Control::ResetForTesting();
    census::Control c;
    c.P1DataFile2010(dir.filePath(QStringLiteral("out/P1_2010")));
    c.TempDataLocation(dir.filePath(QStringLiteral("work")));
    QDir().mkpath(dir.filePath(QStringLiteral("work")));
    EXPECT_EQ(c.GetStatus(), 32);
    EXPECT_EQ(c.DataTitle(), census::kTitle2020);
    const auto r = c.Get2010P1(blocks);
    ASSERT_EQ(r.records.size(), 3u);
    // Records come back in the order of the blocks passed in, not grouped by tile.
    EXPECT_EQ(r.records[0].TotalPop, 1200);
    EXPECT_EQ(r.records[1].TotalPop, 800);
    EXPECT_EQ(r.records[2].TotalPop, 2000);
    census::Control::ResetForTesting();
}

// A run with one bad file among good ones must leave the result of the run before it byte for byte
// as it was.
TEST(CensusDbBuilder, RefusedInputLeavesEarlierDataAlone)
{
    QTemporaryDir dir;
    const QString good = WriteText(dir, QStringLiteral("good.csv"), kGroups);
    const QString bad = WriteText(dir, QStringLiteral("bad.csv"),
                                  "STATEFP,COUNTYFP,TRACTCE,BLKGRPCE,POPULATION,LATITUDE,LONGITUDE\n"
                                  "44,007,000101,1,-99999,41.8,-71.4\n");
    const std::string out = dir.filePath(QStringLiteral("out")).toStdString();
    std::ostringstream o, e;
    ASSERT_EQ(RunCensusDb({out, good.toStdString()}, o, e), 0) << e.str();
    const QString index = dir.filePath(QStringLiteral("out/c2010geo.mdb"));
    // The lambda closes the index again before the next run and keeps its content as plain bytes.
    const QByteArray before = [&] { QFile f(index); f.open(QIODevice::ReadOnly); return f.readAll(); }();

    std::ostringstream o2, e2;
    // The good file comes first on purpose: having read it, the program must still not write
    // anything once the second is refused.
    EXPECT_EQ(RunCensusDb({out, good.toStdString(), bad.toStdString()}, o2, e2), 1);
    EXPECT_NE(e2.str().find("bad.csv, line 2, field POPULATION"), std::string::npos) << e2.str();
    QFile f(index);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    // No temporary left behind.
    EXPECT_EQ(QDir(dir.filePath(QStringLiteral("out"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 2);

    std::ostringstream o3, e3;
    // An output folder without an input is a mistake in the arguments, reported as 2 and so kept
    // apart from the 1 of refused data.
    EXPECT_EQ(RunCensusDb({out}, o3, e3), 2);
}

namespace {

// The 2020 census population of each state by its FIPS code, from the Census
// Bureau's state file shipped beside the block groups.
std::map<QString, std::int64_t> StateFileTotals()
{
    // The key is the two-digit code as text, so "02" keeps its zero and matches the first two
    // characters of a GeoId.
    std::map<QString, std::int64_t> out;
    QFile f(QStringLiteral(ORBALYX_DATA_DIR "/census/source/us-2020-states.csv"));
    // A file that cannot be opened gives an empty map; the callers catch that by asserting 52
    // entries.
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QList<QByteArray> lines = f.readAll().split('\n');
    // Starts at 1 to pass over the header. The empty piece after a final newline has a single
    // field and is dropped by the size test below.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> fields = lines[i].trimmed().split(',');
        if (fields.size() >= 3)
            out[QString::fromLatin1(fields[0])] = fields[2].toLongLong();
    }
    return out;
}

}  // namespace

// The shipped data holds every state's 2020 census count: its records, read
// back through the census component and summed by the state code of their
// GeoId, give the Census Bureau's state totals (50 states, DC and Puerto Rico).
TEST(CensusDbShipped, StateTotalsEqualTheCensusBureausFigures)
{
    const std::map<QString, std::int64_t> published = StateFileTotals();
    // Has to stop the test on failure, because at() below throws for a code that is not in the
    // map.
    ASSERT_EQ(published.size(), 52u);
    // A few typed in from the Bureau's 2020 resident counts, so a damaged
    // copy of the state file cannot pass for the truth.
    EXPECT_EQ(published.at(QStringLiteral("31")), 1961504);   // Nebraska
    EXPECT_EQ(published.at(QStringLiteral("12")), 21538187);  // Florida
    EXPECT_EQ(published.at(QStringLiteral("53")), 7705281);   // Washington
    EXPECT_EQ(published.at(QStringLiteral("44")), 1097379);   // Rhode Island
    EXPECT_EQ(published.at(QStringLiteral("72")), 3285874);   // Puerto Rico

    const QString folder = QStringLiteral(ORBALYX_BUILT_DATA_DIR "/census");
    db::Database d(folder + QStringLiteral("/c2010geo.mdb"), db::OpenMode::ReadOnly);
    std::vector<CensusBlock_Type> blocks;
    std::vector<QString> states;
    // No order is asked for and none is needed: blocks and states are filled in the same pass, so
    // one index i joins position, state and returned record.
    db::Statement st = d.Prepare(QStringLiteral("SELECT Lat, Lon, RecNo, GeoId FROM Geo"));
    while (st.Step()) {
        blocks.push_back({st.GetValue(0).toDouble(), st.GetValue(1).toDouble(), st.GetValue(2).toInt()});
        states.push_back(st.GetValue(3).toString().left(2));
    }
    census::Control::ResetForTesting();
    census::Control c;
    QTemporaryDir work;
    c.P1DataFile2010(folder + QStringLiteral("/P1_2010"));
    c.TempDataLocation(work.path());
    const auto r = c.Get2010P1(blocks);
    ASSERT_EQ(r.records.size(), blocks.size());
    // Each index row must lead to a record. Otherwise a lost block would show up merely as a
    // smaller sum.
    EXPECT_EQ(r.unknownBlocks, 0);
    std::map<QString, std::int64_t> built;
    for (std::size_t i = 0; i < blocks.size(); ++i)
        built[states[i]] += r.records[i].TotalPop;
    // Comparing the maps checks the keys as well as the sums, so a missing or an extra state fails
    // too.
    EXPECT_EQ(built, published);
    census::Control::ResetForTesting();
}

namespace {

// Every count of an open grid, summed over its whole covered area.
double GridTotal(const RasterGrid& g)
{
    // Reads the whole covered area as one block. At gives an optional, and cells without a value
    // are passed over; the sum stays exact because doubles hold integers up to 2^53.
    const RasterBlock b = g.ReadBlock(g.Bounds());
    double sum = 0;
    for (int r = 0; r < b.Rows(); ++r)
        for (int c = 0; c < b.Cols(); ++c)
            if (const auto v = b.At(r, c))
                sum += *v;
    return sum;
}

}  // namespace

TEST(CensusDbBuilder, PopulationGridsPutEachPointsCountInItsCell)
{
    QTemporaryDir dir;
    // The added point lies 0.00001 degrees from the first one, so both fall into one cell: 1200 +
    // 50 = 1250, and 4050 people in all.
    const QByteArray sameCell = kGroups + "44,007,000102,1,50,41.82401,-71.41281\n";
    const QString csv = WriteText(dir, QStringLiteral("groups.csv"), sameCell);
    std::ostringstream o, e;
    const std::string grids = dir.filePath(QStringLiteral("pop")).toStdString();
    ASSERT_EQ(RunCensusDb({"--grids", grids, dir.filePath(QStringLiteral("out")).toStdString(), csv.toStdString()}, o, e),
              0)
        << e.str();

    census::PopulationGrid2 fine;
    ASSERT_TRUE(fine.Open(grids + "/pop12", dir.path().toStdString()));
    EXPECT_EQ(fine.ValueAt(41.824, -71.4128), 1250.0);  // two points share the cell
    EXPECT_EQ(fine.ValueAt(41.83, -71.41), 800.0);
    EXPECT_EQ(fine.ValueAt(47.6, -122.3), 2000.0);
    EXPECT_EQ(GridTotal(fine), 4050.0);
    census::PopulationGrid coarse;
    ASSERT_TRUE(coarse.Open(grids + "/pop30", dir.path().toStdString()));
    EXPECT_EQ(coarse.ValueAt(41.824, -71.4128), 1250.0);
    // This point is 0.006 degrees of latitude from the first and must have a cell of its own even
    // in the coarser grid.
    EXPECT_EQ(coarse.ValueAt(41.83, -71.41), 800.0);
    EXPECT_EQ(GridTotal(coarse), 4050.0);

    // A rebuild from other points replaces the grid whole.
    const QString other = WriteText(dir, QStringLiteral("other.csv"),
                                    "STATEFP,COUNTYFP,TRACTCE,BLKGRPCE,POPULATION,LATITUDE,LONGITUDE\n"
                                    "53,033,000100,1,10,47.6,-122.3\n");
    // The same folders are used again, with one point of 10 people at the place that held 2000.
    ASSERT_EQ(RunCensusDb({"--grids", grids, dir.filePath(QStringLiteral("out")).toStdString(), other.toStdString()}, o, e),
              0);
    // Opened as a new object, since fine was opened on the tiles of the earlier build.
    census::PopulationGrid2 again;
    ASSERT_TRUE(again.Open(grids + "/pop12", dir.path().toStdString()));
    // The value is absent, which is not the same as a cell that holds zero.
    EXPECT_FALSE(again.ValueAt(41.824, -71.4128));  // the Rhode Island tile is gone
    // A total of 10 also shows that the 2000 at the same place was replaced and not added to.
    EXPECT_EQ(GridTotal(again), 10.0);
}

// The spread grids hold everybody: their tiles add up to the national total,
// and the tiles of the states that share none with another (Hawaii, Alaska,
// Puerto Rico) to those states' 2020 counts.
TEST(CensusDbShipped, PopulationGridsHoldEveryState)
{
    const QString folder = QStringLiteral(ORBALYX_BUILT_DATA_DIR "/population");
    const std::map<QString, std::int64_t> states = StateFileTotals();
    ASSERT_EQ(states.size(), 52u);
    std::int64_t nation = 0;
    for (const auto& [code, people] : states)
        nation += people;
    // Puerto Rico's 3285874 is part of this sum; without it the states and DC come to 331449281.
    EXPECT_EQ(nation, 334735155);

    // Both grids are checked against the same totals. The number paired with each name is the cell
    // count the decoder is given for that grid's tiles.
    for (const auto& [grid, cells] : {std::pair{QStringLiteral("pop30"), 120}, std::pair{QStringLiteral("pop12"), 300}}) {
        std::int64_t total = 0, hawaii = 0, alaska = 0, puertoRico = 0;
        const QDir dir(folder + QLatin1Char('/') + grid);
        for (const QString& name : dir.entryList({QStringLiteral("*.pgd")}, QDir::Files)) {
            QFile f(dir.filePath(name));
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
            // Tiles are decoded straight from their files here, without the grid classes, so a
            // fault in reading through those cannot hide one in the data.
            const auto tile = census::DecodePopulationTile(f.readAll(), cells);
            ASSERT_TRUE(tile) << name.toStdString();
            std::int64_t sum = 0;
            for (const auto& cell : tile->cells)
                sum += cell.second;
            total += sum;
            const int s = tile->southDeg, w = tile->westDeg;
            // The western limit of -176 takes in the long chain of small islands. Latitude 18 also
            // occurs in the Puerto Rico box, but the longitudes keep the two apart.
            if (s >= 18 && s <= 27 && w >= -176 && w <= -155)
                hawaii += sum;
            // Latitude alone is enough, as the other states lie south of 51 degrees. A longitude
            // limit would have to deal with the Aleutians on both sides of the 180th meridian.
            if (s >= 51)
                alaska += sum;
            if (s >= 17 && s <= 18 && w >= -68 && w <= -66)
                puertoRico += sum;
        }
        EXPECT_EQ(total, nation) << grid.toStdString();
        EXPECT_EQ(hawaii, states.at(QStringLiteral("15"))) << grid.toStdString();
        EXPECT_EQ(alaska, states.at(QStringLiteral("02"))) << grid.toStdString();
        EXPECT_EQ(puertoRico, states.at(QStringLiteral("72"))) << grid.toStdString();
    }

    // Read as the map and the counts read it: the main Hawaiian islands.
    QTemporaryDir cache;
    census::PopulationGrid2 fine;
    ASSERT_TRUE(fine.Open((folder + QStringLiteral("/pop12")).toStdString(), cache.path().toStdString()));
    // The box is given as south, west, north, east.
    const RasterBlock b = fine.ReadBlock({18.5, -160.5, 22.5, -154.5});
    double islands = 0;
    for (int r = 0; r < b.Rows(); ++r)
        for (int c = 0; c < b.Cols(); ++c)
            islands += b.At(r, c).value_or(0);
    // All of Hawaii: its three points beyond these islands hold nobody.
    EXPECT_EQ(islands, 1455271.0);
}

namespace {

// A tiny set of redistricting files: a state row (its counts too large for a
// block, which is fine: only blocks are kept) and three populated blocks, two
// in one tile, plus an empty block that is left out.
struct PlBlock {
    // The values are kept as text exactly as the files write them, with signs, padding and leading
    // zeros. The record number ties a geography row to its two segment rows.
    const char* recNo;
    const char* sumLev;
    const char* lat;
    const char* lon;
    int population;
};
// The index in this table is the row number used throughout: row r stands on line r + 1 of each
// file and its record number is r + 1. Rows 1 to 3 are the ones kept, 120 + 45 + 30 = 195 people,
// so a row added or moved shifts the expected lines below.
const PlBlock kPlRows[] = {
    {"0000001", "040", "+41.5976", "-071.5272", 1097379},
    {"0000002", "750", "+41.8240000", "-071.4128000", 120},
    {"0000003", "750", "+41.8300000", "-071.4100000", 45},
    {"0000004", "750", "+47.6000000", "-122.3000000", 30},
    {"0000005", "750", "+41.8500000", "-071.4000000", 0},
};

// Cell k (1-based) of P2 and P4 of a row: the total first, then values that
// tell row, table and cell apart.
int P2Cell(int row, int k) { return k == 1 ? kPlRows[row].population : row * 1000 + k; }
// Row 2, cell 37 is 2037 in P2 and 2537 here. Cells stop at 73, so the two tables never share a
// value within a row, and the largest, 4573, fits in a record.
int P4Cell(int row, int k) { return row * 1000 + 500 + k; }

// Ends each line in CRLF, so the reader has to cope with the carriage return after the last field.
QByteArray Join(const QList<QByteArray>& f) { return f.join('|') + "\r\n"; }

RedistrictingFiles PlFixture()
{
    // Names and contents alternate in the struct. The three contents start empty and grow by one
    // line per row in the loop.
    RedistrictingFiles f{QStringLiteral("rigeo2020.pl"), {}, QStringLiteral("ri000012020.pl"), {},
                         QStringLiteral("ri000022020.pl"), {}};
    for (int r = 0; r < static_cast<int>(std::size(kPlRows)); ++r) {
        const PlBlock& b = kPlRows[r];
        // All 98 fields exist but most stay empty; the reader has to find its values by position.
        QList<QByteArray> geo(98);
        geo[0] = "PLST";
        geo[1] = "RI";
        geo[2] = b.sumLev;
        geo[7] = b.recNo;
        // The row index becomes the last digit of the id, which is how a test gets back from a
        // stored GeoId to its fixture row. This holds for up to ten rows.
        geo[8] = QByteArray("7500000US44007000100100") + QByteArray::number(r);
        geo[93] = b.lat;
        geo[94] = b.lon;
        f.geo += Join(geo);
        const bool block = QByteArray(b.sumLev) == "750";
        QList<QByteArray> s1{"PLST", "RI", "000", "01", b.recNo}, s2{"PLST", "RI", "000", "02", b.recNo};
        for (int k = 1; k <= 71; ++k) {
            // The state row gets 5000000 in these cells, far above the 32767 of a record. It must
            // be skipped by its summary level before its counts are checked.
            s1 << QByteArray::number(k == 1 ? b.population : (block ? 0 : 5000000));
            s2 << QByteArray::number(0);
        }
        for (int k = 1; k <= 73; ++k) {
            // Five leading fields and 71 cells come first, so cell k of P2 or P4 stands at index 5
            // + 71 + k - 1 of its line. The spoiled cases below count on that.
            s1 << QByteArray::number(block ? P2Cell(r, k) : 1000000 + k);
            s2 << QByteArray::number(block ? P4Cell(r, k) : 1000000 + k);
        }
        s2 << "7" << "6" << "1";
        f.seg1 += Join(s1);
        f.seg2 += Join(s2);
    }
    return f;
}

// The line (0-based) of a file replaced by `change` applied to its fields.
QByteArray EditLine(const QByteArray& file, int line, const std::function<void(QList<QByteArray>&)>& change)
{
    // Splitting at the newline leaves the carriage return on the line, and trimming removes it.
    // The edited line therefore ends in a bare newline while its neighbours keep CRLF.
    QList<QByteArray> lines = file.split('\n');
    QList<QByteArray> f = lines[line].trimmed().split('|');
    change(f);
    lines[line] = f.join('|');
    return lines.join('\n');
}

}  // namespace

TEST(CensusDbRedistricting, BlocksGiveP1P2AndP4ThroughTheComponent)
{
    QTemporaryDir dir;
    const RedistrictingFiles pl = PlFixture();
    const QString geo = WriteText(dir, pl.geoName, pl.geo), s1 = WriteText(dir, pl.seg1Name, pl.seg1),
                  s2 = WriteText(dir, pl.seg2Name, pl.seg2);
    const QString outFolder = dir.filePath(QStringLiteral("out"));
    std::ostringstream o, e;
    // After --pl come the geography file, segment 1 and segment 2, in that order.
    ASSERT_EQ(RunCensusDb({outFolder.toStdString(), "--pl", geo.toStdString(), s1.toStdString(), s2.toStdString()}, o,
                          e),
              0)
        << e.str();
    // Two of the five fixture rows are left out, the state and the block without people.
    EXPECT_NE(o.str().find("3 points, 195 people, 2 tiles"), std::string::npos) << o.str();

    db::Database d(outFolder + QStringLiteral("/c2010geo.mdb"), db::OpenMode::ReadOnly);
    db::Statement st = d.Prepare(QStringLiteral("SELECT Lat, Lon, RecNo, GeoId FROM Geo ORDER BY Lat"));
    std::vector<CensusBlock_Type> blocks;
    std::vector<int> rows;  // fixture row of each block
    while (st.Step()) {
        blocks.push_back({st.GetValue(0).toDouble(), st.GetValue(1).toDouble(), st.GetValue(2).toInt()});
        rows.push_back(st.GetValue(3).toString().right(1).toInt());
    }
    // Fixture rows 1 to 3 already run from south to north, so the order by latitude must give them
    // in sequence. The state row 0 and the empty row 4 must not appear.
    ASSERT_EQ(rows, (std::vector<int>{1, 2, 3}));
    EXPECT_DOUBLE_EQ(blocks[0].Lat, 41.824);
    EXPECT_DOUBLE_EQ(blocks[0].Lon, -71.4128);

    census::Control::ResetForTesting();
    census::Control c;
    c.P1DataFile2010(outFolder + QStringLiteral("/P1_2010"));
    c.P2DataFile2010(outFolder + QStringLiteral("/P2_2010"));
    c.P4DataFile2010(outFolder + QStringLiteral("/P4_2010"));
    c.TempDataLocation(dir.filePath(QStringLiteral("work")));
    QDir().mkpath(dir.filePath(QStringLiteral("work")));
    const auto p1 = c.Get2010P1(blocks);
    const auto p2 = c.Get2010P2(blocks);
    const auto p4 = c.Get2010P4(blocks);
    ASSERT_EQ(p1.records.size(), 3u);
    ASSERT_EQ(p2.records.size(), 3u);
    ASSERT_EQ(p4.records.size(), 3u);
    // A block unknown to either race table would mean that its tiles are numbered differently from
    // the index.
    EXPECT_EQ(p2.unknownBlocks + p4.unknownBlocks, 0);
    for (std::size_t i = 0; i < 3; ++i) {
        const int r = rows[i];
        EXPECT_EQ(p1.records[i].TotalPop, kPlRows[r].population);
        // The first two cells, one in the middle and the last are compared, so a shift by one
        // place or a table cut short would show.
        for (int k : {1, 2, 37, 73}) {
            EXPECT_EQ(p2.records[i].Counts[static_cast<std::size_t>(k - 1)], P2Cell(r, k)) << r << " P2 " << k;
            EXPECT_EQ(p4.records[i].Counts[static_cast<std::size_t>(k - 1)], P4Cell(r, k)) << r << " P4 " << k;
        }
    }
    census::Control::ResetForTesting();

    // A later build from Centers of Population alone drops the race tiles,
    // whose record numbers would no longer match.
    const QString csv = WriteText(dir, QStringLiteral("groups.csv"), kGroups);
    // Runs without --pl into the same folder, so P1 and the index are written anew from other
    // points.
    ASSERT_EQ(RunCensusDb({outFolder.toStdString(), csv.toStdString()}, o, e), 0) << e.str();
    EXPECT_FALSE(QFileInfo::exists(outFolder + QStringLiteral("/P2_2010")));
    EXPECT_FALSE(QFileInfo::exists(outFolder + QStringLiteral("/P4_2010")));
}

TEST(CensusDbRedistricting, RefusesNamingFileLineAndField)
{
    struct Case {
        std::function<void(RedistrictingFiles&)> spoil;
        const char* expect;
    };
    // Each case spoils a single thing in a fixture that is otherwise accepted. The first adds a
    // sixth line whose record number 99 has no geography row.
    const Case cases[] = {
        {[](RedistrictingFiles& f) { f.seg1 += "PLST|RI|000|01|0000099|" + QByteArray(148 * 2, '|') + "\n"; },
         "ri000012020.pl, line 6, field LOGRECNO"},
        {[](RedistrictingFiles& f) {
             f.seg2 = EditLine(f.seg2, 2, [](QList<QByteArray>& x) { x[5 + 71 + 2] = "32768"; });
         },
         "ri000022020.pl, line 3, field P0040003"},
        {[](RedistrictingFiles& f) {
             // A block over the limit is refused here, whereas a block group of a population file
             // is shared out over several records. The state row above it holds 1097379 in the
             // same field and passes.
             f.seg1 = EditLine(f.seg1, 1, [](QList<QByteArray>& x) { x[5] = "40000"; });
         },
         "ri000012020.pl, line 2, field P0010001"},
        {[](RedistrictingFiles& f) {
             // A hundred fields end inside P2, which needs 149. The message names the last field
             // of the table, not the first one missing.
             f.seg1 = EditLine(f.seg1, 3, [](QList<QByteArray>& x) { x.resize(100); });
         },
         "ri000012020.pl, line 4, field P0020073"},
        {[](RedistrictingFiles& f) { f.geo = EditLine(f.geo, 2, [](QList<QByteArray>& x) { x.resize(60); }); },
         "rigeo2020.pl, line 3, field INTPTLON"},
        {[](RedistrictingFiles& f) {
             // Changes the latitude to one degree beyond the pole; the longitude in the next field
             // stays valid.
             f.geo = EditLine(f.geo, 3, [](QList<QByteArray>& x) { x[93] = "+91.0"; });
         },
         "rigeo2020.pl, line 4, field INTPTLAT"},
        {[](RedistrictingFiles& f) { f.seg2 = EditLine(f.seg2, 4, [](QList<QByteArray>& x) { x[4] = "0000002"; }); },
         "ri000022020.pl, line 5, field LOGRECNO"},  // a record number twice
        {[](RedistrictingFiles& f) { f.seg2 = f.seg2.left(f.seg2.lastIndexOf("PLST")); },
         "rigeo2020.pl, line 5, field LOGRECNO"},  // a block without its segment 2 record
    };
    for (const Case& c : cases) {
        // Starts from a new fixture, so one case's damage does not reach the next.
        RedistrictingFiles f = PlFixture();
        c.spoil(f);
        try {
            ParseRedistricting(f);
            ADD_FAILURE() << "accepted: " << c.expect;
        } catch (const InputError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expect), std::string::npos) << e.what();
        }
    }

    // Refused through the program: nothing is written.
    QTemporaryDir dir;
    RedistrictingFiles bad = PlFixture();
    // Takes the case of P0040003 by its index, so a case put in before it would break the message
    // expected below.
    cases[1].spoil(bad);
    const QString geo = WriteText(dir, bad.geoName, bad.geo), s1 = WriteText(dir, bad.seg1Name, bad.seg1),
                  s2 = WriteText(dir, bad.seg2Name, bad.seg2);
    const QString outFolder = dir.filePath(QStringLiteral("out"));
    std::ostringstream o, e;
    EXPECT_EQ(RunCensusDb({outFolder.toStdString(), "--pl", geo.toStdString(), s1.toStdString(), s2.toStdString()}, o,
                          e),
              1);
    EXPECT_NE(e.str().find("field P0040003"), std::string::npos) << e.str();
    // The refusal comes from segment 2, the last file named, and still no index may have been
    // written from the two before it.
    EXPECT_FALSE(QFileInfo::exists(outFolder + QStringLiteral("/c2010geo.mdb")));
    // Two files after --pl where three are needed are an argument mistake, hence 2 and not 1.
    EXPECT_EQ(RunCensusDb({outFolder.toStdString(), "--pl", geo.toStdString(), s1.toStdString()}, o, e), 2);
}
