// Updating an FM job file of an older release in place.
#include "JobsFixture.h"

#include "app/jobs/JobHooks.h"
#include "app/jobs/OldJobUpdate.h"
#include "platform/tools/Archiver.h"
#include "tests/platform/tools/NadconPair.h"

#include <QFileInfo>

namespace {

// Records what the update shows in the processing runner.
struct RecordingDisplay : RunnerDisplay {
    QStringList doing;
    // Kept in call order, so a test can check the first and the last figure reported.
    std::vector<int> percents;
    int hidden = 0;
    void SetDoing(const QString& text) override { doing << text; }
    void SetNumber(const QString&) override {}
    void SetProgress(int percent) override { percents.push_back(percent); }
    void HideRunner() override { ++hidden; }
    void Pump() override {}
};

// Each test starts from a packed job, My.Job.fmj, holding a database with one station and one
// information row, a contour file and an unrelated text file. The dot inside the name matters: a
// backup or contour name cut at the first dot would lose "Job".
class OldJobTest : public JobsTest {
protected:
    void SetUp() override
    {
        JobsTest::SetUp();
        QDir().mkpath(path("src"));
        QDir().mkpath(path("work"));
        const QString dbFile = path("src/My.Job.tdb");
        ASSERT_TRUE(CreateEmptyJobDB(dbFile, true));
        db::Database d(dbFile, db::OpenMode::ReadWrite);
        // Positions in fm_data are whole 1/14400 degrees with west longitude positive, so 40 N 100
        // W is stored as 576000 and 1440000.
        d.Execute("INSERT INTO fm_data (application_id, lat, lon) VALUES (1, ?1, ?2)", Units(40.0), Units(100.0));
        // The path inside Source contains a bar of its own, so splitting the text at every bar and
        // expecting three parts would give the wrong pieces.
        d.Exec("INSERT INTO information (CDate, Comments, Source, TChan, TLat, TLon, TClass, OffSetN, OffSetW, ScanRange) "
               "VALUES ('2003-01-01', 'c', 'O07B-old|/db/a|b.fmd|1.2', 250, 40.0, 100.0, 'A', 0, 0, 350)");
        // Closed before packing, so that the archiver reads a finished file that this connection
        // no longer holds.
        d.Close();
        QFile ctr(path("src/My.Job.ctr"));
        ASSERT_TRUE(ctr.open(QIODevice::WriteOnly));
        ctr.write("contours");
        ctr.close();
        QFile extra(path("src/notes.txt"));
        ASSERT_TRUE(extra.open(QIODevice::WriteOnly));
        extra.close();
        Archiver().Pack(path("My.Job.fmj"), {dbFile, path("src/My.Job.ctr"), path("src/notes.txt")});
    }
};

}  // namespace

TEST_F(OldJobTest, OldJobIsBackedUpMovedToNad83AndStamped)
{
    std::vector<std::pair<QString, bool>> contourCalls;
    SetOldJobContourUpdate([&](const QString& f, bool old) { contourCalls.emplace_back(f, old); });
    ASSERT_TRUE(UpdateJobTo140(path("My.Job.fmj"), path("work"), "07B"));
    EXPECT_TRUE(QFileInfo::exists(path("My.Job_bkup_001.fmj")));
    ASSERT_EQ(contourCalls.size(), 1u);
    // The flag is true for release 07B, the same release whose coordinates are shifted below.
    EXPECT_EQ(contourCalls[0], std::make_pair(path("work/My.Job.ctr"), true));

    // The repacked job holds the database and the contour file, not the extra file.
    QStringList entries;
    for (const ArchiveEntry& e : Archiver().List(path("My.Job.fmj")))
        entries << e.name;
    entries.sort();
    EXPECT_EQ(entries, (QStringList{"My.Job.ctr", "My.Job.tdb"}));

    // Unpacked into a folder of its own, so the checks read what was repacked and not what the
    // update left in the work folder.
    QDir().mkpath(path("check"));
    Archiver().Unpack(path("My.Job.fmj"), path("check"));
    db::Database d(path("check/My.Job.tdb"), db::OpenMode::ReadOnly);
    double lon83 = 0, lat83 = 0;
    // The shift takes east longitude as positive while the job stores west as positive, hence
    // -100.0 going in and -lon83 in the comparisons.
    ASSERT_TRUE(nadcon::Nad27ToNad83(DatumShift::Instance(), -100.0, 40.0, lon83, lat83));
    EXPECT_EQ(d.QueryValue("SELECT lat FROM fm_data")->toLongLong(), std::llround(lat83 * 14400.0));
    EXPECT_EQ(d.QueryValue("SELECT lon FROM fm_data")->toLongLong(), std::llround(-lon83 * 14400.0));
    // The information row holds plain degrees, not rounded units, so it is compared within a
    // tolerance.
    EXPECT_NEAR(d.QueryValue("SELECT TLon FROM information")->toDouble(), -lon83, 1e-12);
    // Only the text before the first bar is replaced by the current tag; the rest, with the bar in
    // its path, stays as it was.
    EXPECT_EQ(d.QueryValue("SELECT Source FROM information")->toString(), SourceTag() + "|/db/a|b.fmd|1.2");
    SetOldJobContourUpdate(nullptr);
}

TEST_F(OldJobTest, CurrentJobKeepsItsCoordinatesAndBackupsCount)
{
    ASSERT_TRUE(UpdateJobTo140(path("My.Job.fmj"), path("work"), "082"));
    // The second update finds backup 001 already there and takes 002.
    ASSERT_TRUE(UpdateJobTo140(path("My.Job.fmj"), path("work"), "08C"));
    EXPECT_TRUE(QFileInfo::exists(path("My.Job_bkup_002.fmj")));
    // A path that is itself a backup has its number raised instead of gaining a second suffix.
    EXPECT_EQ(NextJobBackupPath(path("My.Job_bkup_002.fmj")), path("My.Job_bkup_003.fmj"));
    db::Database d(path("work/My.Job.tdb"), db::OpenMode::ReadOnly);
    // Still 576000 after two updates: from release 082 on, as tried here, no datum shift is
    // applied.
    EXPECT_EQ(d.QueryValue("SELECT lat FROM fm_data")->toLongLong(), Units(40.0));
    EXPECT_DOUBLE_EQ(d.QueryValue("SELECT TLat FROM information")->toDouble(), 40.0);
}

TEST_F(OldJobTest, JobThatCannotBeUnpackedIsRestored)
{
    QFile bad(path("Bad.fmj"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not an archive");
    bad.close();
    EXPECT_FALSE(UpdateJobTo140(path("Bad.fmj"), path("work"), "000"));
    QFile again(path("Bad.fmj"));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), QByteArray("not an archive"));
    // Once the job is restored, no backup stays behind.
    EXPECT_FALSE(QFileInfo::exists(path("Bad_bkup_001.fmj")));
    // While the program is busy the update is refused before a backup is made, even for a good
    // job.
    Globals().gBusy = true;
    EXPECT_FALSE(UpdateJobTo140(path("My.Job.fmj"), path("work"), "000"));
    EXPECT_FALSE(QFileInfo::exists(path("My.Job_bkup_001.fmj")));
}

TEST_F(OldJobTest, ProgressShowsInTheRunnerUnderItsDisplayTask)
{
    RecordingDisplay display;
    SetActiveRunnerDisplay(&display);
    QString taskSeen;
    // The task name is set only while the update runs, so it is read from inside the contour step.
    SetOldJobContourUpdate([&](const QString&, bool) { taskSeen = Globals().gProcessingTask; });
    ASSERT_TRUE(UpdateJobTo140(path("My.Job.fmj"), path("work"), "07B"));
    SetOldJobContourUpdate(nullptr);
    SetActiveRunnerDisplay(nullptr);
    EXPECT_EQ(taskSeen, "UpdateJob");
    EXPECT_TRUE(Globals().gProcessingTask.isEmpty());
    EXPECT_EQ(display.doing, (QStringList{"Updating Stations", "Recalculating Contours", "Repacking Job"}));
    // front() and back() are undefined on an empty vector, so the test stops here if nothing was
    // reported.
    ASSERT_FALSE(display.percents.empty());
    EXPECT_EQ(display.percents.front(), 10);
    // The last figure is 95, not 100; the end of the run shows as the runner being hidden, once.
    EXPECT_EQ(display.percents.back(), 95);
    EXPECT_EQ(display.hidden, 1);
}
