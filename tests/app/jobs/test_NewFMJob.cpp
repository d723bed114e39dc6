// A new FM job built around a site from an FM station database and the local
// user database made here in code.
#include "JobsFixture.h"
#include "platform/tools/FileTools.h"

#include "JobShapes.h"
#include "app/jobs/NewFMJob.h"
#include "platform/db/Database.h"
#include "platform/tools/GeoCalc.h"
#include "tests/platform/tools/NadconPair.h"

#include <QFileInfo>
#include <QTextStream>

#include <set>

namespace {

// Site of the fixture and its scan range.
constexpr double kLat = 40.0;
constexpr double kLonW = 100.0;
constexpr int kRange = 100;
// Degrees per km near 40 N (47 CFR 73.208(c): about 111.03 km per degree of
// latitude and 85.39 km per degree of longitude there); the fixture keeps
// clear margins around the scan range, so these approximations suffice.
constexpr double kDegPerKmLat = 1.0 / 111.03;
constexpr double kDegPerKmLon = 1.0 / 85.39;

class NewFMJobTest : public JobsTest {
protected:
    void SetUp() override
    {
        JobsTest::SetUp();
        stationFile = QDir(Globals().gFMWorkFolder).filePath("st.fdb");
        MakeFMStationDb(stationFile);
        {
            db::Database d(stationFile, db::OpenMode::ReadWrite);
            AddFM(d, {101, kLat + 50 * kDegPerKmLat, kLonW, "WAAA-FM      ", 7, "BLH-0001", 1001});
            AddFM(d, {102, kLat, kLonW - 95 * kDegPerKmLon, "KBBB", 7, "BLH-0002", 1002});
            AddFM(d, {103, kLat + 105 * kDegPerKmLat, kLonW, "KOUT", 9, "BLH-0003", 1003});
            AddFM(d, {104, kLat + 80 * kDegPerKmLat, kLonW - 80 * kDegPerKmLon, "KCRN", 9, "BLH-0004", 1004});
            AddFM(d, {105, kLat - 40 * kDegPerKmLat, kLonW, "KSTN", 9, "BLH-0005", 1005, 240});
            d.Execute("INSERT INTO tv6_data (application_id, party_id, lat, lon, fac_callsign) VALUES (201, 7, ?1, ?2, 'KTV6')",
                      Units(kLat), Units(kLonW + 60 * kDegPerKmLon));
            d.Execute("INSERT INTO tv6x_data (application_id, effective_erp) VALUES (201, 45.0)");
            d.Execute("INSERT INTO tv6_data (application_id, party_id, lat, lon) VALUES (202, 7, ?1, ?2)",
                      Units(kLat - 20 * kDegPerKmLat), Units(kLonW));
            d.Execute("INSERT INTO am_data (application_id, party_id, lat, lon, fac_callsign) VALUES (301, 7, ?1, ?2, 'KAM')",
                      Units(kLat - 20 * kDegPerKmLat), Units(kLonW));
            d.Execute("INSERT INTO am_data (application_id, party_id, lat, lon) VALUES (302, 7, ?1, ?2)",
                      Units(kLat + 200 * kDegPerKmLat), Units(kLonW));
            for (int p : {7, 8, 9})
                d.Execute("INSERT INTO party (party_id, party_name) VALUES (?1, ?2)", p, QString("Party %1").arg(p));
            d.Execute("INSERT INTO places (name, pop, lat, lon) VALUES ('Near', 5000, ?1, ?2)",
                      Units(kLat + 200 * kDegPerKmLat), Units(kLonW));
            d.Execute("INSERT INTO places (name, pop, lat, lon) VALUES ('Far', 9000, ?1, ?2)",
                      Units(kLat - 360 * kDegPerKmLat), Units(kLonW));
        }
        DbState().gFMWorkDBPath = stationFile;   // the current work copy, spared by clean-ups
        DbState().gFMDBHasTV6x = true;
        DbState().gFMDBVersion = 1.6f;
        Globals().gFMDBPath = path("db/2011_Jan_05.fmd");

        // The user's own database: an override of 105 and a station of its own.
        const QString local = path("temp/_36fmds/local.tmp");
        ASSERT_TRUE(CreateEmptyLocalDB(local));
        {
            db::Database d(local, db::OpenMode::ReadWrite);
            AddFM(d, {105, kLat - 40 * kDegPerKmLat, kLonW, "KLOC", 8, "BLH-0005", 1005, 260});
            AddFM(d, {900, kLat - 30 * kDegPerKmLat, kLonW, "MYOWN", 8, "", 0});
            d.Exec("INSERT INTO fm_data (application_id, lat) VALUES (901, 576000)");   // no longitude
            d.Execute("INSERT INTO markers (name, lat, lon, ShowDot) VALUES ('M1', ?1, ?2, 1)",
                      Units(kLat + 10 * kDegPerKmLat), Units(kLonW));
            d.Execute("INSERT INTO markers (name, lat, lon) VALUES ('M2', ?1, ?2)",
                      Units(kLat + 400 * kDegPerKmLat), Units(kLonW));
        }
        Globals().gLocalWorkDBPath = local;

        // The exclusion and facility-id flag lists.
        writeText(path("exclude.txt"), "BLH-0001, EX\nBLH-0009,ZZ\n");
        writeText(path("fid.txt"), "1002,F\n");
        store->SaveSetting(Globals().AppTitle, "Settings", "ExcludeList", path("exclude.txt"));
        store->SaveSetting(Globals().AppTitle, "Settings", "FIDFlagList", path("fid.txt"));
        QDir().mkpath(path("jobs"));
    }

    static void writeText(const QString& file, const QByteArray& text)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    bool build(QString& cls, const QString& channel = "250")
    {
        return MakeNewJob(kRange, kLat, kLonW, cls, "", channel, path("jobs"), "test.tdb", Globals().gFMWorkFolder,
                          "st.fdb", false, wizard);
    }

    QString stationFile;
    NewJobWizardText wizard;
};

std::set<int> ids(db::Database& d, const QString& table)
{
    std::set<int> s;
    auto st = d.Prepare("SELECT application_id FROM " + table);
    while (st.Step())
        s.insert(st.GetInt(0));
    return s;
}

}  // namespace

TEST_F(NewFMJobTest, BuildsTheStationsWithinTheScanRange)
{
    QString cls = "C2";
    wizard.tbxExclude = path("exclude.txt");
    ASSERT_TRUE(build(cls));
    EXPECT_EQ(cls, "C2");
    EXPECT_TRUE(FileTools::TemporariesOf(path("jobs/test.tdb")).isEmpty());
    EXPECT_EQ(jobshapes::text(jobshapes::shapeOf(path("jobs/test.tdb"))), jobshapes::text(jobshapes::kFMJob));
    db::Database d(path("jobs/test.tdb"), db::OpenMode::ReadOnly);

    // 101, 102 and 105 from the FM pass (counted), 900 the user's own, 0 the blank row.
    EXPECT_EQ(ids(d, "fm_data"), (std::set<int>{0, 101, 102, 105, 900}));
    EXPECT_EQ(wizard.Label10, "3");
    EXPECT_EQ(ids(d, "tv6_data"), (std::set<int>{201, 202}));
    EXPECT_EQ(ids(d, "tv6x_data"), (std::set<int>{201}));
    EXPECT_EQ(ids(d, "am_data"), (std::set<int>{301}));

    // The local override's values; the marks of both lists.
    auto call = [&](int id) {
        return d.QueryValue("SELECT fac_callsign FROM fm_data WHERE application_id = ?1", id)->toString();
    };
    EXPECT_EQ(call(105), "KLOC");
    EXPECT_EQ(d.QueryValue("SELECT station_channel FROM fm_data WHERE application_id = 105")->toInt(), 260);
    EXPECT_EQ(call(101), "EXWAAA-FM");
    // An unpadded call sign keeps every letter behind its mark (the column is char(13)).
    EXPECT_EQ(call(102), "FKBBB");
    EXPECT_EQ(call(900), "MYOWN");

    // NAD 83: each copied position is the NADCON shift of the stored NAD 27 one.
    for (int id : {101, 102, 900}) {
        db::Database s(id == 900 ? Globals().gLocalWorkDBPath : stationFile, db::OpenMode::ReadOnly);
        auto src = s.Prepare("SELECT lat, lon FROM fm_data WHERE application_id = ?1");
        src.Bind(1, id);
        ASSERT_TRUE(src.Step());
        double lon83 = 0, lat83 = 0;
        ASSERT_TRUE(nadcon::Nad27ToNad83(DatumShift::Instance(), -src.GetDouble(1) / 14400.0, src.GetDouble(0) / 14400.0,
                                                        lon83, lat83));
        auto job = d.Prepare("SELECT lat, lon FROM fm_data WHERE application_id = ?1");
        job.Bind(1, id);
        ASSERT_TRUE(job.Step());
        EXPECT_EQ(job.GetInt64(0), std::llround(lat83 * 14400.0)) << id;
        EXPECT_EQ(job.GetInt64(1), std::llround(-lon83 * 14400.0)) << id;
        EXPECT_NE(job.GetInt64(1), src.GetInt64(1)) << id;   // central US: the shift is over a second
    }

    // One information row.
    EXPECT_EQ(d.QueryValue("SELECT COUNT(*) FROM information")->toInt(), 1);
    auto info = d.Prepare("SELECT TChan, TLat, TLon, TClass, ScanRange, Source, iGUID, Comments, OffSetN FROM information");
    ASSERT_TRUE(info.Step());
    EXPECT_EQ(info.GetInt(0), 250);
    EXPECT_DOUBLE_EQ(info.GetDouble(1), kLat);
    EXPECT_DOUBLE_EQ(info.GetDouble(2), kLonW);
    EXPECT_EQ(info.GetText(3), "C2");
    EXPECT_EQ(info.GetInt(4), kRange);
    EXPECT_EQ(info.GetText(5), SourceTag() + "|" + path("db/2011_Jan_05.fmd") + "|1.6");
    EXPECT_EQ(info.GetText(6).size(), 38);
    EXPECT_EQ(info.GetText(7),
              "Stations listed in \r\n" + path("exclude.txt") + "\r\nWere marked 'EX' in this study.");
    EXPECT_EQ(wizard.JobComments, info.GetText(7));

    // Each party once; places and markers within 350 km, unchanged.
    auto parties = d.Prepare("SELECT party_id FROM party ORDER BY party_id");
    std::vector<int> p;
    while (parties.Step())
        p.push_back(parties.GetInt(0));
    EXPECT_EQ(p, (std::vector<int>{7, 8}));
    EXPECT_EQ(d.QueryValue("SELECT group_concat(name) FROM places")->toString(), "Near");
    EXPECT_EQ(d.QueryValue("SELECT lat FROM places")->toLongLong(), Units(kLat + 200 * kDegPerKmLat));
    EXPECT_EQ(d.QueryValue("SELECT group_concat(name) FROM markers")->toString(), "M1");
    EXPECT_TRUE(d.QueryValue("SELECT ShowDot FROM markers")->isNull());
}

TEST_F(NewFMJobTest, WithoutLocalUseTheStationDatabaseRowWins)
{
    Globals().gDBoptUseLocal = false;
    QString cls = "c2";
    ASSERT_TRUE(build(cls));
    db::Database d(path("jobs/test.tdb"), db::OpenMode::ReadOnly);
    EXPECT_EQ(d.QueryValue("SELECT fac_callsign FROM fm_data WHERE application_id = 105")->toString(), "KSTN");
    EXPECT_EQ(ids(d, "fm_data"), (std::set<int>{0, 101, 102, 105, 900}));
    EXPECT_EQ(d.QueryValue("SELECT Comments FROM information")->toString(), "No Comments");
}

TEST_F(NewFMJobTest, RefusedInputBuildsNothing)
{
    struct Case {
        QString channel;
        double lat, lonW;
        QString message;
    };
    const Case cases[] = {{"199", kLat, kLonW, "Invalid channel"},
                          {"301", kLat, kLonW, "Invalid channel"},
                          {"250", 76.5, kLonW, "Invalid location"},
                          {"250", 0, 0, "Invalid location"}};
    for (const Case& c : cases) {
        msg->Clear();
        QString cls = "A";
        EXPECT_FALSE(MakeNewJob(kRange, c.lat, c.lonW, cls, "", c.channel, path("jobs"), "test.tdb",
                                Globals().gFMWorkFolder, "st.fdb", false, wizard));
        EXPECT_EQ(shown(), QStringList{c.message});
        EXPECT_TRUE(QDir(path("jobs")).entryList(QDir::Files).isEmpty());
    }
}

TEST_F(NewFMJobTest, FailedBuildKeepsTheExistingJobDatabase)
{
    writeText(path("jobs/test.tdb"), "the user's earlier job");
    QFile::remove(stationFile);
    dialogs->QueueCancel();   // no FM station database chosen: "Missing Database"
    QString cls = "A";
    EXPECT_FALSE(build(cls));
    QFile f(path("jobs/test.tdb"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("the user's earlier job"));
    EXPECT_EQ(QDir(path("jobs")).entryList(QDir::Files), QStringList{"test.tdb"});
}

TEST_F(NewFMJobTest, ClassRuleAndBox)
{
    struct ClassCase {
        QString in, out;
    };
    for (const ClassCase& c : {ClassCase{"DB", "A"}, ClassCase{" db ", "A"}, ClassCase{"Q9", "A"}, ClassCase{"C2", "C2"}}) {
        QFile::remove(path("jobs/test.tdb"));
        QString cls = c.in;
        ASSERT_TRUE(build(cls));
        EXPECT_EQ(cls, c.out);
    }
    // North bound held at 75, south at 10; the longitude bounds are never cut.
    EXPECT_DOUBLE_EQ(FMSearchBox(74, 100, 350).north, 75.0);
    EXPECT_DOUBLE_EQ(FMSearchBox(12, 100, 350).south, 10.0);
    EXPECT_EQ(FMSearchBox(74, 100, 350).N, 75 * 14400);
    EXPECT_GT(FMSearchBox(74, 100, 350).upper - 100, 10.0);
}

TEST(JobComments, Composition)
{
    struct Case {
        QString comments, exclude, expected;
    };
    const Case cases[] = {
        {"", " ", "No Comments"},
        {"", "/x/ex.txt", "Stations listed in \r\n/x/ex.txt\r\nWere marked 'EX' in this study."},
        {"my notes", "/x/ex.txt", "Stations listed in \r\n/x/ex.txt\r\nWere marked 'EX' in this study.\r\nmy notes"},
        {"my notes", "", "my notes"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComposeJobComments(c.comments, c.exclude), c.expected);
    EXPECT_EQ(ShortestText(1.6f), "1.6");
    EXPECT_EQ(ShortestText(0.0f), "0");
}

TEST_F(NewFMJobTest, OlderStationDatabaseWithoutTV6xStillBuilds)
{
    // An older FM station database: no tv6x_data, no places, fm_data without
    // asd_service. Its missing pieces stay empty in the job.
    {
        db::Database d(stationFile, db::OpenMode::ReadWrite);
        d.Exec("DROP TABLE tv6x_data; DROP TABLE places; ALTER TABLE fm_data DROP COLUMN asd_service;");
    }
    DbState().gFMDBHasTV6x = false;
    QString cls = "A";
    ASSERT_TRUE(build(cls));
    db::Database d(path("jobs/test.tdb"), db::OpenMode::ReadOnly);
    EXPECT_EQ(ids(d, "tv6_data"), (std::set<int>{201, 202}));
    EXPECT_EQ(ids(d, "tv6x_data"), std::set<int>{});
    EXPECT_TRUE(d.QueryValue("SELECT asd_service FROM fm_data WHERE application_id = 101")->isNull());
    EXPECT_EQ(d.QueryValue("SELECT COUNT(*) FROM places")->toInt(), 0);
}

TEST_F(NewFMJobTest, MissingTableOfACurrentDatabaseFailsTheBuild)
{
    {
        db::Database d(stationFile, db::OpenMode::ReadWrite);
        d.Exec("DROP TABLE places;");
    }
    QString cls = "A";
    EXPECT_FALSE(build(cls));
    EXPECT_TRUE(QDir(path("jobs")).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(msg->asked().empty());   // logged by the error trap, no question
}

TEST_F(NewFMJobTest, ListMarksFitTheCallSignColumn)
{
    // fac_callsign is char(13): the mark and the trimmed call sign share those
    // 13 characters, whether or not the station database padded the value.
    struct Case {
        int id;
        QString call, arn, mark, expected;
    };
    const Case cases[] = {
        {111, "KSHORT", "BLH-0111", "EX", "EXKSHORT"},
        {112, "KABCDEFGHIJKL", "BLH-0112", "EX", "EXKABCDEFGHIJ"},
        {113, "KLONGMARK", "BLH-0113", "ABCDEFGHIJKLM", "KLONGMARK"},   // a mark of 13 is not applied
        {114, "KNONE", "BLH-0114", "", "KNONE"},
    };
    QString list;
    {
        db::Database d(stationFile, db::OpenMode::ReadWrite);
        for (const Case& c : cases) {
            AddFM(d, {c.id, kLat + 10 * kDegPerKmLat, kLonW, c.call, 7, c.arn, 2000 + c.id});
            if (!c.mark.isEmpty())
                list += c.arn + "," + c.mark + "\n";
        }
    }
    writeText(path("exclude.txt"), list.toLatin1());
    QString cls = "A";
    ASSERT_TRUE(build(cls));
    db::Database d(path("jobs/test.tdb"), db::OpenMode::ReadOnly);
    for (const Case& c : cases)
        EXPECT_EQ(d.QueryValue("SELECT fac_callsign FROM fm_data WHERE application_id = ?1", c.id)->toString(),
                  c.expected)
            << c.id;
}

TEST(PassableBuildErrorTest, ToldBySQLiteResultCodesNotByWording)
{
    db::Database d(":memory:");
    d.Exec(QStringLiteral("CREATE TABLE t (a int NOT NULL, b int)"));
    d.Exec(QStringLiteral("CREATE TABLE u (a int PRIMARY KEY)"));
    d.Exec(QStringLiteral("INSERT INTO u VALUES (1)"));
    struct Case {
        const char* sql;
        bool passable;
    };
    const Case cases[] = {
        {"SELECT * FROM no_such_table", true},        // a table the older database lacks
        {"SELECT missing_column FROM t", true},       // a column it lacks
        {"INSERT INTO t (b) VALUES (1)", true},       // a row without a required value
        {"INSERT INTO u VALUES (1)", false},          // another constraint: a real failure
    };
    for (const Case& c : cases) {
        try {
            d.Exec(QString::fromLatin1(c.sql));
            ADD_FAILURE() << c.sql << " did not fail";
        } catch (const std::exception& e) {
            EXPECT_EQ(PassableBuildError(e), c.passable) << c.sql << ": " << e.what();
        }
    }
    // The same words in a message that is not SQLite's own do not pass.
    EXPECT_FALSE(PassableBuildError(std::runtime_error("no such table: fm_data")));
    EXPECT_TRUE(PassableBuildError(ErrObject(3265, "Item not found")));
}

// The station database keeps its sites in NAD 27, the job's site is NAD 83: at the NADCON grid's
// own example (NAD 27 46.0656290, -120.0669370; NAD 83 46.0654821, -120.0680908, 89 m apart in
// longitude) a station 25 m inside the scan range east of the NAD 27 site is taken and one 25 m
// outside it to the west is not; the job's own record holds the NAD 83 site.
TEST_F(NewFMJobTest, TheScanRangeIsMeasuredInTheStationDatabasesDatum)
{
    const double lat27 = 46.0656290, lonW27 = 120.0669370, lat83 = 46.0654821, lonW83 = 120.0680908;
    const double degPerKm = 1.0 / GeoCalc(false).KmPerDegLon(lat27);
    {
        db::Database d(stationFile, db::OpenMode::ReadWrite);
        AddFM(d, {601, lat27, lonW27 - (kRange - 0.025) * degPerKm, "KEAST", 7, "BLH-0601", 1601});
        AddFM(d, {602, lat27, lonW27 + (kRange + 0.025) * degPerKm, "KWEST", 7, "BLH-0602", 1602});
    }
    QString cls = "A";
    ASSERT_TRUE(MakeNewJob(kRange, lat83, lonW83, cls, "", "250", path("jobs"), "edges.tdb", Globals().gFMWorkFolder,
                           "st.fdb", false, wizard));
    db::Database d(path("jobs/edges.tdb"), db::OpenMode::ReadOnly);
    EXPECT_EQ(ids(d, "fm_data"), (std::set<int>{0, 601})) << "601 lies inside the range, 602 outside";
    auto info = d.Prepare("SELECT TLat, TLon FROM information");
    ASSERT_TRUE(info.Step());
    EXPECT_DOUBLE_EQ(info.GetDouble(0), lat83);
    EXPECT_DOUBLE_EQ(info.GetDouble(1), lonW83);
}
