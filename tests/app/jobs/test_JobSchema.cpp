// The shapes of new job and local databases, checked against the tables typed
// in here (not against the code's own schema list).
#include "JobsFixture.h"

#include "JobShapes.h"
#include "app/jobs/WorkFolders.h"

#include <QFileInfo>

using namespace jobshapes;

// Each database is created through the app's own call, then its shape is read back from the file
// and compared as text with the expected one.
TEST_F(JobsTest, NewDatabasesHoldExactlyTheTablesAndColumns)
{
    ASSERT_TRUE(CreateEmptyJobDB(path("jobs/fm.tdb"), true));
    EXPECT_EQ(text(shapeOf(path("jobs/fm.tdb"))), text(kFMJob));
    ASSERT_TRUE(CreateEmptyTVJobDB(path("jobs/tv.tdb"), true));
    EXPECT_EQ(text(shapeOf(path("jobs/tv.tdb"))), text(kTVJob));

    // The local database: three differences from the FM job.
    Shape local = kFMJob;
    // Tables are picked by their position in kFMJob, so reordering that list would make these
    // edits land on the wrong table.
    local[1].second = {"application_id int", "comm_city varchar(20)", "comm_state char(2)", "party_id int", "lat int",
                       "lon int", "fac_zone varchar(3)", "antenna_id int", "fac_callsign char(13)"};
    // A reference, so the edits below change the local copy and leave kFMJob as it is. The column
    // is taken out before the index is looked up, so it lands directly after intl_class wherever
    // it stood before.
    QStringList& fm = local[4].second;
    fm.removeAll("fac_type varchar(3)");
    fm.insert(fm.indexOf("intl_class varchar(2)") + 1, "fac_type varchar(3)");
    local[7].second.removeAll("iGUID char(38)");
    ASSERT_TRUE(CreateEmptyLocalDB(path("local/l.tmp")));
    EXPECT_EQ(text(shapeOf(path("local/l.tmp"))), text(local));
}

TEST_F(JobsTest, KeysRefuseRepeatsAndRequiredColumns)
{
    ASSERT_TRUE(CreateEmptyTVJobDB(path("tv.tdb"), true));
    db::Database d(path("tv.tdb"), db::OpenMode::ReadWrite);
    d.Exec("INSERT INTO application (application_id, app_service, facility_id) VALUES (1, 'DT', 5)");
    // The same three values again must break the key; since all three repeat, this does not tell
    // which columns form it.
    EXPECT_THROW(d.Exec("INSERT INTO application (application_id, app_service, facility_id) VALUES (1, 'DT', 5)"),
                 db::DbError);
    d.Exec("INSERT INTO facility (facility_id) VALUES (5)");
    d.Exec("INSERT INTO facility (facility_id) VALUES (5)");   // no key: repeats allowed
    EXPECT_THROW(d.Exec("INSERT INTO dtv_allotment (state, city) VALUES ('KS', 'X')"), db::DbError);

    ASSERT_TRUE(CreateEmptyJobDB(path("fm.tdb"), true));
    db::Database f(path("fm.tdb"), db::OpenMode::ReadWrite);
    f.Exec("INSERT INTO markers (name, lat, lon) VALUES ('m', 1, 2)");
    // The insert above names none of these four columns, so they must read as NULL rather than as
    // zero or another default.
    auto m = f.Prepare("SELECT jdate, ShowDot, ShowRing, RingRadius FROM markers");
    ASSERT_TRUE(m.Step());
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(m.IsNull(i));
}

TEST_F(JobsTest, CreateRefusesExistingFileUnlessTheFolderIsCleaned)
{
    ASSERT_TRUE(CreateEmptyJobDB(path("j/a.tdb"), true));
    EXPECT_FALSE(CreateEmptyJobDB(path("j/a.tdb"), true));
    EXPECT_TRUE(msg->asked().empty());
    // Cleaning first removes the stale job database, which is not the open job's.
    EXPECT_TRUE(CreateEmptyTVJobDB(path("j/a.tdb"), false));

    // An empty plain file takes the name the path below needs for a folder, so "file/sub" cannot
    // be made and the create has to fail.
    QFile blocker(path("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(CreateEmptyJobDB(path("file/sub/x.tdb"), true));
    EXPECT_EQ(shown(), QStringList{"Invalid file path"});
}

TEST_F(JobsTest, CleanUpDirSparesTheOpenJobAndTheWorkCopies)
{
    const QString dir = path("w");
    QDir().mkpath(dir);
    // old.mco and OLD.MCO are two files only where file names are case-sensitive; the expected
    // list relies on that.
    const QStringList names{"open.tdb", "open.ctr", "old.tdb", "old.mco", "work.fdb", "tv.fdb", "stale.fdb",
                            "notes.txt", "OLD.MCO", "ro.tdb"};
    for (const QString& n : names) {
        QFile f(QDir(dir).filePath(n));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QFile(QDir(dir).filePath("ro.tdb")).setPermissions(QFileDevice::ReadOwner);
    // These paths must be set before the clean-up runs: work.fdb and tv.fdb share their extension
    // with stale.fdb, which has to go.
    Globals().gJobDBPath = QDir(dir).filePath("open.tdb");
    DbState().gFMWorkDBPath = QDir(dir).filePath("work.fdb");
    DbState().gTVWorkDBPath = QDir(dir).filePath("tv.fdb");
    CleanUpDir(dir);
    CleanUpDir(path("no/such/folder"));
    // Sorting by name is case-sensitive here, which puts OLD.MCO ahead of the lower-case names.
    // The read-only ro.tdb must be gone too.
    QStringList left = QDir(dir).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(left, (QStringList{"OLD.MCO", "notes.txt", "open.ctr", "open.tdb", "tv.fdb", "work.fdb"}));
}
