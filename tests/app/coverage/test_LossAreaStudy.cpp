/*
 * Runs the loss/gain area study on a small made-up census and checks the database it writes and
 * the text report made from that. RunLossAreaStudy takes an area polygon and a database path,
 * treats the overlapping polygons in the study folder as servers, and flags each census block in
 * the area with the servers that hold it. MakeLossAreaReport then reads the finished database, so
 * it has to run second. The LossArea fixture builds the census and polygons in a temporary folder
 * for each test, and the last test checks the report's helper functions without it.
 */
#include "app/coverage/modLossAreaStudy.h"
#include "platform/tools/FileTools.h"

#include "app/core/IPopulationSource.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/coverage/modCensus.h"
#include "platform/db/Database.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/MsgBox.h"
#include "tools/censusdb/Builder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace modLossAreaStudy;

// A GEO line: the named rectangle between two latitudes, 71.5 W to 71.3 W.
void WriteBox(const QString& path, const char* name, double south, double north)
{
    // The five points are written longitude first, and the fifth repeats the first to close the
    // ring. A failed ASSERT only leaves this helper, so the calling test carries on.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    const QString line = QStringLiteral("\"%1\",5,-71.5,%2,-71.3,%2,-71.3,%3,-71.5,%3,-71.5,%2\r\n")
                             .arg(QString::fromLatin1(name))
                             .arg(south)
                             .arg(north);
    f.write(line.toLatin1());
}

// Returns the lines without their endings, or an empty list if the file cannot be opened. The
// final line ending is cut off before the split, as it would otherwise yield an extra empty line.
QStringList ReadLines(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString all = QString::fromLocal8Bit(f.readAll());
    // This is EXPECT because a fatal ASSERT cannot be used in a function that returns a value.
    EXPECT_TRUE(all.endsWith(QStringLiteral("\r\n")));
    all.chop(2);
    return all.split(QStringLiteral("\r\n"));
}

// Blocks on 71.4 W every 0.05 degree of latitude from 41.50 to 42.00, with
// 100 + i people (i from 0). The gain area runs 41.62..41.93: the six blocks
// 41.65 .. 41.90 with 103 .. 108 people, 633 in all. In the study folder:
// "North" (41.77..42.10) holds 41.80, 41.85, 41.90; "Middle" (41.68..41.83)
// holds 41.70, 41.75, 41.80; "Far" lies well away.
class LossArea : public ::testing::Test {
protected:
    // The order matters: the globals and census state are cleared first, the settings store is put
    // in place, the census files are built and named in the settings, and only then is the census
    // module started again to find them.
    void SetUp() override
    {
        ResetGlobals();
        modCensus::ResetForTesting();
        store = std::make_unique<SettingsStore>(dir.filePath(QStringLiteral("settings")));
        SetSettingsStoreForTesting(store.get());
        std::vector<censusdb::CensusPoint> pts;
        // Eleven points, i from 0 to 10. Their even spacing lets a test work out by hand which
        // blocks lie between two latitudes.
        for (int i = 0; i < 11; ++i)
            pts.push_back({QStringLiteral("44"), 41.5 + 0.05 * i, -71.4, 100 + i});
        censusdb::BuildCensusData(pts, dir.filePath(QStringLiteral("census")), census::kTitle2020);
        store->SaveSetting(Globals().AppTitle, QStringLiteral("Files"), QStringLiteral("CensusIndex2010"),
                           dir.filePath(QStringLiteral("census/c2010geo.mdb")));
        store->SaveSetting(Globals().AppTitle, QStringLiteral("Folders"), QStringLiteral("CensusP1_2010"),
                           dir.filePath(QStringLiteral("census/P1_2010")));
        modCensus::ReInit();
        ASSERT_TRUE(gCensusAvailable);
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("study")));
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("areas")));
        area = Study(QStringLiteral("Area.geo"));
        WriteBox(area, "Gain", 41.62, 41.93);
        WriteBox(Study(QStringLiteral("S1.geo")), "North", 41.77, 42.10);
        // The upper-case extension is deliberate: Middle is expected among the servers, so the
        // search for polygon files must not depend on case.
        WriteBox(Study(QStringLiteral("S2.GEO")), "Middle", 41.68, 41.83);
        WriteBox(Study(QStringLiteral("Far.geo")), "Far", 44.0, 44.5);
        // A file that is no polygon file lies in the study folder too, and the study has to pass
        // over it.
        QFile notes(Study(QStringLiteral("notes.txt")));
        ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
        notes.write("not a polygon\r\n");
    }
    // The store is withdrawn from the settings module before the fixture's members are destroyed,
    // so no pointer to a dead store stays behind.
    void TearDown() override
    {
        SetSettingsStoreForTesting(nullptr);
        modCensus::ResetForTesting();
    }
    QString Study(const QString& name) const { return dir.filePath(QStringLiteral("study/") + name); }

    // Declared before the store because members are destroyed in reverse order: the store goes
    // first, while the folder holding its file still exists.
    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> store;
    QString area;
};

// One row of CBlocks. The flag has one character per server, in the order of the Polygons rows
// after the area's own: 1 if that server holds the block, 0 if not.
struct BlockRow {
    int recNo, pop;
    QString flag;
    double lat;
};

// Reads the rows in the order they were written, so tests can check that order as well. The
// database is closed again on return, which lets a test run another study on the same path.
std::vector<BlockRow> Blocks(const QString& path)
{
    db::Database d(path, db::OpenMode::ReadOnly);
    db::Statement st = d.Prepare(QStringLiteral("SELECT RecNo, BlockPop, PolyFlag, Lat, Lon FROM CBlocks ORDER BY rowid"));
    std::vector<BlockRow> out;
    while (st.Step())
        out.push_back({st.GetValue(0).toInt(), st.GetValue(1).toInt(), st.GetValue(2).toString(),
                       st.GetValue(3).toDouble()});
    return out;
}

// Holds one row per distinct flag with the people under it, again in the order written.
std::vector<std::pair<QString, int>> Summary(const QString& path)
{
    db::Database d(path, db::OpenMode::ReadOnly);
    db::Statement st = d.Prepare(QStringLiteral("SELECT PolyFlag, SubPop FROM Summary ORDER BY rowid"));
    std::vector<std::pair<QString, int>> out;
    while (st.Step())
        out.emplace_back(st.GetValue(0).toString(), st.GetValue(1).toInt());
    return out;
}

}  // namespace

TEST_F(LossArea, FlagsEachBlockWithTheServersThatHoldIt)
{
    const QString db = Study(QStringLiteral("gain.mdb"));
    std::vector<std::pair<int, QString>> heard;
    // Progress is recorded as it arrives. The first and last reports are checked exactly, and
    // those between only for staying within 0 to 100.
    const LAResult r = RunLossAreaStudy(area, db, [&](int percent, const QString& stage) {
        heard.emplace_back(percent, stage);
    });
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.front(), std::make_pair(0, QStringLiteral("Creating Database and Polygons")));
    EXPECT_EQ(heard.back(), std::make_pair(100, QStringLiteral("Processing Population Data")));
    for (const auto& [percent, stage] : heard) {
        EXPECT_GE(percent, 0);
        EXPECT_LE(percent, 100);
    }
    EXPECT_EQ(r.servers, 2);
    EXPECT_EQ(r.blocks, 6);
    EXPECT_EQ(r.population, 633);

    db::Database d(db, db::OpenMode::ReadOnly);
    // The job name is the database's absolute path, not the name the report shows as its title.
    EXPECT_EQ(d.QueryValue(QStringLiteral("SELECT JobName FROM Info"))->toString(), QFileInfo(db).absoluteFilePath());
    EXPECT_EQ(d.QueryValue(QStringLiteral("SELECT Census FROM Info"))->toInt(), 2);
    EXPECT_EQ(d.QueryValue(QStringLiteral("SELECT COUNT(*) FROM Info"))->toInt(), 1);
    // The area itself and the far polygon are no servers; the area is row 0.
    db::Statement p = d.Prepare(QStringLiteral("SELECT PolyNumber, GeoFileName FROM Polygons ORDER BY rowid"));
    QStringList polys;
    while (p.Step())
        polys << p.GetValue(0).toString() + QStringLiteral(":") + p.GetValue(1).toString();
    EXPECT_EQ(polys, (QStringList{QStringLiteral("0:Gain"), QStringLiteral("1:North"), QStringLiteral("2:Middle")}));

    const std::vector<BlockRow> blocks = Blocks(db);
    // The first character stands for North and the second for Middle. The block at 41.80 lies
    // above North's southern edge of 41.77 and below Middle's northern edge of 41.83, so it gets
    // 11; the one at 41.65 lies south of both and gets 00.
    const struct {
        double lat;
        int pop;
        const char* flag;
    } expected[] = {{41.65, 103, "00"}, {41.70, 104, "01"}, {41.75, 105, "01"},
                    {41.80, 106, "11"}, {41.85, 107, "10"}, {41.90, 108, "10"}};
    ASSERT_EQ(blocks.size(), std::size(expected));
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(blocks[i].lat, expected[i].lat, 1e-4);
        EXPECT_EQ(blocks[i].pop, expected[i].pop);
        EXPECT_EQ(blocks[i].flag, QString::fromLatin1(expected[i].flag));
        // Record numbers must rise strictly from row to row, so no block can appear twice.
        if (i > 0) {
            EXPECT_LT(blocks[i - 1].recNo, blocks[i].recNo);
        }
    }
    // The sums group the blocks by flag: 104 + 105 = 209 for Middle alone and 107 + 108 = 215 for
    // North alone. With 103 and 106 they add up to the 633 people of the area.
    EXPECT_EQ(Summary(db), (std::vector<std::pair<QString, int>>{{QStringLiteral("00"), 103},
                                                                  {QStringLiteral("01"), 209},
                                                                  {QStringLiteral("10"), 215},
                                                                  {QStringLiteral("11"), 106}}));
}

TEST_F(LossArea, ReportListsServersCountsAndOverlaps)
{
    const QString db = Study(QStringLiteral("gain.mdb"));
    RunLossAreaStudy(area, db);
    // An earlier report of the same name is overwritten.
    QFile old(Study(QStringLiteral("gain.txt")));
    // The old file is given content that the exact comparison at the end would show if any of it
    // survived.
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("stale lines\r\nthat must go\r\n");
    old.close();
    const QString path = MakeLossAreaReport(db);
    EXPECT_EQ(QFileInfo(path).absoluteFilePath(), QFileInfo(Study(QStringLiteral("gain.txt"))).absoluteFilePath());
    const QString sep(57, QLatin1Char('='));
    // People are first grouped by how many servers reach them, so the 209 under Middle alone and
    // the 215 under North alone make 424 under one server. The overlaps then follow the Summary
    // rows. The group with no server counts as one of them, which is why there are four.
    const QStringList want = {
        QStringLiteral(" Loss/Gain Area Study gain"), QString(), sep,
        QStringLiteral("Total Population = 633"), QStringLiteral("Total Servers = 2"),
        QStringLiteral("Total Populated Overlaps = 4"), sep,
        QStringLiteral("Server List:"), QStringLiteral("North"), QStringLiteral("Middle"), sep,
        QStringLiteral("Pop Summary:"), QStringLiteral("Population covered by 0 Servers = 103"),
        QStringLiteral("Population covered by 1 Servers = 424"), QStringLiteral("Population covered by 2 Servers = 106"),
        sep,
        QStringLiteral("Overlap #1 Population = 103,  Area Servers = 0"), sep,
        QStringLiteral("Overlap #2 Population = 209,  Area Servers = 1"), QStringLiteral("Middle"), sep,
        QStringLiteral("Overlap #3 Population = 215,  Area Servers = 1"), QStringLiteral("North"), sep,
        QStringLiteral("Overlap #4 Population = 106,  Area Servers = 2"), QStringLiteral("North"),
        QStringLiteral("Middle"), sep};
    EXPECT_EQ(ReadLines(path), want);
}

TEST_F(LossArea, AreaKeptElsewhereSkipsAFileOfItsOwnName)
{
    // The area lives in another folder; the study folder's Area.geo (which
    // overlaps) shares its bare name and is still no server.
    const QString elsewhere = dir.filePath(QStringLiteral("areas/Area.geo"));
    // The area now has the same rectangle as before but lies outside the study folder, so the
    // folder that is searched has to follow from the database's path.
    WriteBox(elsewhere, "Gain", 41.62, 41.93);
    WriteBox(area, "Twin", 41.62, 41.93);
    const QString db = Study(QStringLiteral("gain.mdb"));
    EXPECT_EQ(RunLossAreaStudy(elsewhere, db).servers, 2);
    // A different bare name in the study folder is a server like any other.
    ASSERT_TRUE(QFile::rename(area, Study(QStringLiteral("Copy.geo"))));
    // The renamed twin is now a third server beside North and Middle. The second run also replaces
    // the database left by the first.
    EXPECT_EQ(RunLossAreaStudy(elsewhere, db).servers, 3);
    // The first block is the one at 41.65, which lies in the twin's 41.62 to 41.93 but south of
    // the other two.
    EXPECT_EQ(Blocks(db).front().flag, QStringLiteral("100"));  // Copy, North, Middle
}

TEST_F(LossArea, WithoutServersEveryoneIsUnderZeroServers)
{
    for (const char* f : {"S1.geo", "S2.GEO", "Far.geo"})
        ASSERT_TRUE(QFile::remove(Study(QString::fromLatin1(f))));
    const QString db = Study(QStringLiteral("alone.mdb"));
    EXPECT_EQ(RunLossAreaStudy(area, db).servers, 0);
    // With no servers the flag has no characters, so the six blocks fall into a single group under
    // an empty flag.
    EXPECT_EQ(Summary(db), (std::vector<std::pair<QString, int>>{{QString(), 633}}));
    const QStringList lines = ReadLines(MakeLossAreaReport(db));
    EXPECT_TRUE(lines.contains(QStringLiteral("Total Servers = 0")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Population covered by 0 Servers = 633")));
    // That empty flag still makes one overlap in the report, with nobody's name below it.
    EXPECT_TRUE(lines.contains(QStringLiteral("Overlap #1 Population = 633,  Area Servers = 0")));
}

TEST_F(LossArea, AnAreaWithoutBlocksReportsZerosAsTheFormatsPrintThem)
{
    const QString empty = dir.filePath(QStringLiteral("areas/Empty.geo"));
    WriteBox(empty, "Gap", 41.61, 41.64);  // between the blocks of 41.60 and 41.65
    const QString db = Study(QStringLiteral("gap.mdb"));
    const LAResult r = RunLossAreaStudy(empty, db);
    EXPECT_EQ(r.blocks, 0);
    // A server is chosen by its polygon overlapping the area, whether or not any block lies in the
    // common part: 41.62 to 41.93 meets 41.61 to 41.64.
    EXPECT_EQ(r.servers, 1);  // the study folder's Area.geo; North and Middle miss the gap
    const QStringList lines = ReadLines(MakeLossAreaReport(db));
    // The total prints as nothing for zero, while the lines per number of servers print 0. These
    // are the two forms that FormatPopulation offers through its second argument.
    EXPECT_TRUE(lines.contains(QStringLiteral("Total Population = ")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Total Populated Overlaps = 0")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Population covered by 0 Servers = 0")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Population covered by 1 Servers = 0")));
}

TEST_F(LossArea, AFailedStudyLeavesTheEarlierDatabase)
{
    const QString db = Study(QStringLiteral("gain.mdb"));
    RunLossAreaStudy(area, db);
    QFile f(db);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The whole file is kept in memory, so the comparison after the failed runs covers every byte.
    const QByteArray before = f.readAll();
    f.close();

    // A server candidate that is no polygon (its reader reports it; the
    // report is answered to go on), then an area file that is missing.
    auto boxes = std::make_shared<ScriptedMsgBoxService>();
    // The answer is queued before the run, so the reader's message gets its reply from the script
    // and no dialog has to be answered by hand.
    boxes->QueueAnswer(vbYes);
    ScopedMsgBoxService scoped(boxes);
    QFile bad(Study(QStringLiteral("Broken.geo")));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The header promises three points, but words stand where the coordinates should be.
    bad.write("\"Broken\",3,west,north\r\n");
    bad.close();
    EXPECT_THROW(RunLossAreaStudy(area, db), std::runtime_error);
    EXPECT_THROW(RunLossAreaStudy(dir.filePath(QStringLiteral("areas/none.geo")), db), std::runtime_error);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    // A failed run must also clear away its temporary files, not just spare the earlier database.
    EXPECT_TRUE(FileTools::TemporariesOf(db).isEmpty());

    // Without census data nothing is written at all.
    modCensus::ResetForTesting();
    // The flag is set after the reset so that the study sees no census, whatever value the reset
    // leaves.
    gCensusAvailable = false;
    EXPECT_THROW(RunLossAreaStudy(area, Study(QStringLiteral("other.mdb"))), std::runtime_error);
    EXPECT_FALSE(QFileInfo::exists(Study(QStringLiteral("other.mdb"))));
    // The refused study wrote no database, so asking for its report has to fail as well.
    EXPECT_THROW(MakeLossAreaReport(Study(QStringLiteral("other.mdb"))), std::runtime_error);
}

TEST(LossAreaReportParts, FlagsNamesAndPopulationFormats)
{
    const QStringList names = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    const struct {
        const char* flag;
        int count;
        QStringList servers;
    } flags[] = {{"101", 2, {QStringLiteral("A"), QStringLiteral("C")}},
                 {"000", 0, {}},
                 {"111", 3, names},
                 {"", 0, {}}};
    for (const auto& c : flags) {
        SCOPED_TRACE(c.flag);
        // The count is the number of 1s, and the names are those at the positions of the 1s: 101
        // over A, B, C gives A and C. An empty flag gives zero and no names.
        EXPECT_EQ(GetFlagCount(QString::fromLatin1(c.flag)), c.count);
        EXPECT_EQ(GetServerNames(QString::fromLatin1(c.flag), names), c.servers);
    }
    // The second column matters only for zero, which prints as an empty text or as 0. Other values
    // print the same way in both forms, with a comma before each group of three digits.
    const struct {
        std::int64_t value;
        bool zeroDigit;
        const char* text;
    } pops[] = {{0, false, ""},     {0, true, "0"},         {7, false, "7"},       {999, true, "999"},
                {1000, false, "1,000"}, {916330, false, "916,330"}, {7705281, true, "7,705,281"}};
    for (const auto& c : pops)
        EXPECT_EQ(FormatPopulation(c.value, c.zeroDigit), QString::fromLatin1(c.text)) << c.value;
    // Only the last extension is replaced; the dots in the folder name and in study.v1 stay.
    EXPECT_EQ(ReportPath(QStringLiteral("/tmp/a.b/study.v1.mdb")), QStringLiteral("/tmp/a.b/study.v1.txt"));
}
