// Class lookup, the lat/lon resolution step, job file names, the exclusion and
// facility-id lists, city-name databases and the structure database.
#include "JobsFixture.h"

#include "app/core/modStartup.h"
#include "app/jobs/CityNameDb.h"
#include "app/jobs/FMClassLookup.h"
#include "app/jobs/JobFileNames.h"
#include "app/jobs/LocalDb.h"
#include "app/jobs/StationLists.h"

#include <QFileInfo>

TEST(ClassStrToNum, ClassTable)
{
    InitClasses();
    struct Case {
        QString text;
        int number;
    };
    // Surrounding blanks and lower case do not matter: " c3 " finds class 8. Unknown, empty and
    // blank texts give -1. As 0 is a real result (L2), a caller has to test for -1 and not for
    // zero.
    const Case cases[] = {{" c3 ", 8}, {"C*", 17}, {"DB", 16}, {"L2", 0}, {"A", 4}, {"", -1}, {" ", -1},
                          {"x2", -1}, {"X2", -1}, {"x3", -1}, {"Q", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(ClassStrToNum(c.text), c.number) << c.text.toStdString();
}

TEST(LatLonRes, CyclesThroughTheThreeResolutions)
{
    modErrorTrap::ResetForTests();
    struct Case {
        int in, out;
    };
    // The step is the input plus one, and a result above 2 becomes 0: 2 gives 3 and so 0. Low
    // values are not clamped, so -32768 gives -32767. 32767 and 70000 also give 0, so the step
    // must not fail past the 16-bit range.
    const Case cases[] = {{0, 1}, {1, 2}, {2, 0}, {3, 0}, {32766, 0}, {-1, 0}, {-32768, -32767}, {32767, 0}, {70000, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(latlonRes(c.in), c.out) << c.in;
}

TEST(WorkOutFilenames, NamesFollowTheModeAndTheChosenName)
{
    struct Case {
        QString chosen, file;
        int mode;
        QString job, db;
    };
    // The extension is cut only when it is the mode's own in lower case: x.fmj in ModeFM gives
    // x.fmj and x.tdb, while x.FMJ, or x.fmj in ModeTV, is kept whole and gets the mode's
    // extension added. A blank name becomes noname, but .fmj, which is empty after the cut, does
    // not: its database is .tdb.
    const Case cases[] = {
        {"/j/Site A", "Site A", ModeFM, "/j/Site A.fmj", "Site A.tdb"},
        {"/j/x.fmj", "x.fmj", ModeFM, "/j/x.fmj", "x.tdb"},
        {"/j/x.FMJ", "x.FMJ", ModeFM, "/j/x.FMJ.fmj", "x.FMJ.tdb"},
        {"/j/x.tvj", "x.tvj", ModeFM, "/j/x.tvj.fmj", "x.tvj.tdb"},
        {"/j/x.fmj", "x.fmj", ModeTV, "/j/x.fmj.tvj", "x.fmj.tdb"},
        {"/j/  ", "  ", ModeFM, "/j/noname.fmj", "noname.tdb"},
        {"/j/", "", ModeTV, "/j/noname.tvj", "noname.tdb"},
        {"/j/.fmj", ".fmj", ModeFM, "/j/.fmj", ".tdb"},
        {"/j/a.b.c", "a.b.c", ModeAM, "/j/a.b.c.amj", "a.b.c.tdb"},
        {"/j/a.amj", "a.amj", ModeAM, "/j/a.amj", "a.tdb"},
        {"/j/Test.AMJ", "Test.AMJ", ModeAM, "/j/Test.AMJ.amj", "Test.AMJ.tdb"},
        {"/j/", "", ModeAM, "/j/noname.amj", "noname.tdb"},
        {"bare", "bare", ModeFM, "bare.fmj", "bare.tdb"},
    };
    for (const Case& c : cases) {
        const JobFileNames n = WorkOutFilenames(c.chosen, c.file, c.mode);
        EXPECT_EQ(n.jobPath, c.job) << c.chosen.toStdString();
        EXPECT_EQ(n.dbName, c.db) << c.chosen.toStdString();
    }
    const JobFileNames n = WorkOutFilenames("/j/Site", "Site", ModeFM);
    EXPECT_EQ(n.folder, "/j");
    EXPECT_EQ(n.dbPath, "/j/Site.tdb");
    EXPECT_EQ((QStringList{n.mco, n.mst, n.ctr, n.mr1, n.mr2, n.mrr, n.mhy, n.mpl}),
              (QStringList{"/j/Site.mco", "/j/Site.mst", "/j/Site.ctr", "/j/Site.mr1", "/j/Site.mr2", "/j/Site.mrr",
                           "/j/Site.mhy", "/j/Site.mpl"}));
    // Without a folder in the chosen path the side files get no leading slash.
    EXPECT_EQ(WorkOutFilenames("bare", "bare", ModeFM).mco, "bare.mco");
}

TEST_F(JobsTest, ListLookupsReturnTheFirstMatchingFlag)
{
    QFile f(path("list.txt"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The lines set different parsing problems: blanks and CRLF around fields, a repeated key, a
    // lower-case key, leading zeros, a key without a flag, extra fields and an empty line.
    f.write("BLH-1 , EX \r\nBLH-1,second\nblh-2,lower\n0042,Z\nONLY\nK3,a,b\n\n  spaced key  ,  in side  \n");
    f.close();
    store->SaveSetting(Globals().AppTitle, "Settings", "ExcludeList", path("list.txt"));
    // Both settings name the same file, so one table of expected flags serves both lookups.
    store->SaveSetting(Globals().AppTitle, "Settings", "FIDFlagList", path("list.txt"));
    struct Case {
        QString key, flag;
    };
    // Keys compare as exact text once trimmed: BLH-2 misses blh-2 and 42 misses 0042. The first
    // BLH-1 line wins, and K3 returns only its second field. An empty flag can mean no match or,
    // as for ONLY, a match without a flag.
    const Case cases[] = {{"BLH-1", "EX"}, {"BLH-2", ""}, {"42", ""}, {"0042", "Z"}, {"ONLY", ""}, {"K3", "a"},
                          {"   ", ""}, {"spaced key", "in side"}, {"nothing", ""}};
    for (const Case& c : cases) {
        EXPECT_EQ(CheckExclude(c.key), c.flag) << c.key.toStdString();
        EXPECT_EQ(CheckFIDFlag(c.key), c.flag) << c.key.toStdString();
    }
    store->SaveSetting(Globals().AppTitle, "Settings", "ExcludeList", path("missing.txt"));
    // The lookup follows the changed setting at once, so no list is kept from the calls above. A
    // file that is not there counts as an empty list, without a message.
    EXPECT_EQ(CheckExclude("BLH-1"), "");
    EXPECT_TRUE(msg->asked().empty());
}

TEST_F(JobsTest, CityNameDatabaseStoresThePlacesAsGiven)
{
    // Names and boundaries are cut at 72 characters: 73 and 80 lie over the limit, and the name of
    // 72 lies exactly on it.
    std::vector<Place_Type> places{
        {QString(73, 'n'), 100, 40.5, -100.25, ""},
        {"O'Brien \"Town\"", 7, 41.0, -99.0, QString(80, 'b')},
        {QString(72, 'm'), 0, 0.0, 0.0, "  "},
    };
    dialogs->Queue(path("cities.mdb"));
    CreateCityNameDB(places);
    ASSERT_TRUE(QFileInfo::exists(path("cities.mdb")));
    // The cut is made in the caller's own vector, not only in the stored row.
    EXPECT_EQ(places[0].Name.size(), 72);
    db::Database d(path("cities.mdb"), db::OpenMode::ReadOnly);
    EXPECT_TRUE(d.IndexExists("s_lat_lon"));
    auto st = d.Prepare("SELECT Name, Pop, Lat, Lon, Boundary FROM Places ORDER BY rowid");
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.GetText(0), QString(72, 'n'));
    // An empty boundary is stored as one blank.
    EXPECT_EQ(st.GetText(4), " ");
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.GetText(0), "O'Brien \"Town\"");
    EXPECT_EQ(st.GetText(4), QString(72, 'b'));
    EXPECT_DOUBLE_EQ(st.GetDouble(3), -99.0);
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.GetText(0), QString(72, 'm'));
    EXPECT_FALSE(st.Step());

    // An existing file is never replaced; a cancel creates nothing.
    const qint64 size = QFileInfo(path("cities.mdb")).size();
    dialogs->Queue(path("cities.mdb"));
    CreateCityNameDB(places);
    EXPECT_EQ(QFileInfo(path("cities.mdb")).size(), size);
    EXPECT_EQ(msg->asked().size(), 1u);   // the trap's question
    dialogs->QueueCancel();
    CreateCityNameDB(places);
    EXPECT_EQ(QDir(tmp.path()).entryList({"*.mdb"}), QStringList{"cities.mdb"});
}

TEST_F(JobsTest, StructureDatabaseIsOpenedOnceFromTheNewestFile)
{
    for (const char* name : {"old.db", "new.db"}) {
        db::Database d(path(name), db::OpenMode::ReadWriteCreate);
        d.Exec("CREATE TABLE structure (Lat double, Lon double, s_ID int); CREATE TABLE information (version text);");
        // The s_ID of 1 or 2 tells later which of the two files was unpacked.
        d.Execute("INSERT INTO structure (s_ID) VALUES (?1)", QString(name) == "old.db" ? 1 : 2);
    }
    StationDbPacker::Pack(path("old.db"), path("db/2010_Dec_01_Structure.rtr"));
    StationDbPacker::Pack(path("new.db"), path("db/2011_Jan_05_structure.rtr"));
    const QString work = StructWorkDB();
    ASSERT_FALSE(work.isEmpty());
    EXPECT_EQ(QFileInfo(work).path(), Globals().gFMWorkFolder);
    {
        db::Database d(work, db::OpenMode::ReadOnly);
        EXPECT_EQ(d.QueryValue("SELECT s_ID FROM structure")->toInt(), 2);
    }
    EXPECT_EQ(StructWorkDB(), work);
    EXPECT_TRUE(Globals().gProcessingTask.isEmpty());

    // A packed file that fails the check leaves no work copy behind.
    {
        db::Database d(path("bad.db"), db::OpenMode::ReadWriteCreate);
        d.Exec("CREATE TABLE information (version text);");
    }
    StationDbPacker::Pack(path("bad.db"), path("bad.rtr"));
    // Counted beforehand, because the folder already holds the copy opened above; the failed check
    // must leave the number as it was.
    const int before = QDir(Globals().gFMWorkFolder).entryList(QDir::Files).size();
    EXPECT_TRUE(OpenStructdb(path("bad.rtr")).isEmpty());
    EXPECT_EQ(QDir(Globals().gFMWorkFolder).entryList(QDir::Files).size(), before);
    EXPECT_TRUE(OpenStructdb(path("none.rtr")).isEmpty());
}

TEST_F(JobsTest, StartupStepsAreRegisteredAtTheirHooks)
{
    // The step list outlives one test, so it is emptied before and after.
    ResetStartupForTesting();
    RegisterDatabaseStartupSteps();
    const QStringList steps = StartupStepNames();
    const int local = steps.indexOf("OpenLocalDatabase");
    const int unpack = steps.indexOf("UnPackDatabase");
    // indexOf gives -1 for a name that is not listed, so presence is checked before the order:
    // path, open, then unpack.
    ASSERT_GE(local, 0);
    ASSERT_GE(unpack, 0);
    EXPECT_LT(steps.indexOf("LocalDatabasePath"), local);
    EXPECT_LT(local, unpack);
    ResetStartupForTesting();
}
