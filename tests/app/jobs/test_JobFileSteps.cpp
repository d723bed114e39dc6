// The steps of the job file's open and Save As that the other tests of the
// file's roads pass over: a kept name refused by an opener that is not the
// shell's (the command line, a new job), and Save As under the job's own
// name and onto a file it cannot write.
#include "JobFileFixture.h"

#include "app/jobs/JobHooks.h"
#include "app/jobs/JobLock.h"
#include "app/jobs/modJobFile.h"

// The command line and a new job open a file with no check of the shell's
// before: the open itself refuses a name the program keeps, says why, and
// leaves the file and the job open till then as they were.
TEST_F(JobFileTest, AnOpenerWithoutTheShellsCheckRefusesANameTheProgramKeeps)
{
    const QString job = MakeFMJobFile("Lima");
    const QString underLock = path("jobs/.Other.fmj.lock");
    ASSERT_TRUE(QFile::copy(job, underLock));
    const QByteArray copied = FileTools::ReadFile(underLock);

    modJobFile::OpenJob(underLock);
    ASSERT_EQ(shown().size(), 1) << shown().join(" | ").toStdString();
    EXPECT_TRUE(shown()[0].startsWith(underLock + "\r\nThis name is kept by the program for the lock of the job "
                                                  "Other.fmj, so no job is opened under it."))
        << shown()[0].toStdString();
    EXPECT_FALSE(modJobFile::JobIsOpen());
    EXPECT_EQ(FileTools::ReadFile(underLock), copied);

    // With a job open, that job stays.
    modJobFile::OpenJob(job);
    ASSERT_TRUE(modJobFile::JobIsOpen());
    const QString db = Globals().gJobDBPath;
    modJobFile::OpenJob(underLock);
    EXPECT_EQ(shown().size(), 2);
    EXPECT_EQ(Globals().gJobFilePath, job);
    EXPECT_EQ(Globals().gJobDBPath, db);
}

// Save As under the job's own name (the replace question answered Yes) is
// the save to its own file: written, and the job open again from it.
TEST_F(JobFileTest, SaveAsUnderTheJobsOwnNameSavesItInPlace)
{
    FakeContourGroups fm;
    SetContourGroupStore(0, fm.store());
    const QString job = MakeFMJobFile("Mike");
    modJobFile::OpenJob(job);
    fm.groups.insert(fm.groups.begin(), {"Mine", {"m"}});
    SetJobChanged();

    dialogs->Queue(job);
    msg->QueueAnswer(vbYes);  // "... already exists. Do you want to replace it?"
    EXPECT_TRUE(modJobFile::SaveAsJob());
    EXPECT_TRUE(Entries(job).contains("Mine.ctr"));
    EXPECT_EQ(Globals().gJobFilePath, job);
    EXPECT_FALSE(JobFiles().gJobChanged);
    EXPECT_FALSE(shown().join(" | ").contains("Save Failed!")) << shown().join(" | ").toStdString();
}

// Save As onto a name the file cannot be written under (a folder of that
// name): "Save Failed!" with the reason, the job works on in its own
// database, its map named after that again, and the job file and its lock
// are as they were.
TEST_F(JobFileTest, SaveAsThatCannotWriteTheFileSaysWhyAndKeepsTheJobOnItsOwnDatabase)
{
    const QString job = MakeFMJobFile("November");
    modJobFile::OpenJob(job);
    ASSERT_TRUE(modJobFile::JobIsOpen());
    QStringList mapNames;
    SetJobNameReceiver([&](const QString& name) { mapNames << name; });
    const QString db = Globals().gJobDBPath;
    const QByteArray before = FileTools::ReadFile(job);
    const QString lock = JobLock::LockPathOf(job);
    const QByteArray lockBytes = FileTools::ReadFile(lock);
    SetJobChanged();

    const QString folder = path("jobs/November Two.fmj");
    ASSERT_TRUE(QDir().mkpath(folder));
    dialogs->Queue(folder);
    msg->QueueAnswer(vbYes);  // "... already exists. Do you want to replace it?"
    msg->QueueAnswer(vbOK);   // "Save Failed!"
    EXPECT_FALSE(modJobFile::SaveAsJob());
    ASSERT_EQ(shown().size(), 2) << shown().join(" | ").toStdString();
    EXPECT_TRUE(shown()[1].startsWith("Save Failed!\r\n")) << shown()[1].toStdString();
    EXPECT_GT(shown()[1].size(), QStringLiteral("Save Failed!\r\n").size());
    EXPECT_EQ(Globals().gJobDBPath, db);
    ASSERT_FALSE(mapNames.isEmpty());
    EXPECT_EQ(mapNames.back(), db);
    EXPECT_EQ(Globals().gJobFilePath, job);
    EXPECT_TRUE(JobFiles().gJobChanged);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(FileTools::ReadFile(job), before);
    EXPECT_EQ(FileTools::ReadFile(lock), lockBytes);
}

// A job whose recovery copy lies beside it: the open offers the copy. Yes
// opens the job with the copy's contents, as the job file's and changed
// (Save writes them to the job file); No opens the job as last saved and
// leaves the copy as it is. Either way the job is the job file's: its folder
// is where the file dialogs start, and a short save writes the file.
TEST_F(JobFileTest, TheRecoveryCopyOfferedAtOpenIsOpenedOnYesAndLeftOnNo)
{
    const struct {
        int answer;
        bool recovered;
    } cases[] = {{vbYes, true}, {vbNo, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.recovered);
        FakeDrawing draw;
        SetDrawingFileHooks(draw.hooks());
        const QString name = c.recovered ? "Oscar" : "Papa";
        const QString copy = path("jobs/" + name + " recovered 2026-12-30 10-00-00.fmj");
        ASSERT_TRUE(QFile::rename(MakeFMJobFile(name, {{name + ".mlf", "label kept"}}), copy));
        ASSERT_TRUE(QDir(path("build-" + name)).removeRecursively());
        const QString job = MakeFMJobFile(name);
        const QByteArray copyBytes = FileTools::ReadFile(copy);
        msg->Clear();
        msg->QueueAnswer(c.answer);

        modJobFile::OpenJob(job);
        ASSERT_TRUE(modJobFile::JobIsOpen());
        ASSERT_EQ(shown().size(), 1) << shown().join(" | ").toStdString();
        EXPECT_TRUE(shown()[0].startsWith(job + "\r\nThe program was ended with unsaved changes in this job; they "
                                                "were kept in the recovery copy " + copy + "."))
            << shown()[0].toStdString();
        EXPECT_EQ(Globals().gJobFilePath, job);
        EXPECT_EQ(Globals().gJobDIR, QFileInfo(job).absolutePath());  // where the file dialogs start
        EXPECT_EQ(draw.labels, c.recovered ? QStringList{"label kept"} : QStringList{});
        EXPECT_EQ(JobFiles().gJobChanged, c.recovered);
        EXPECT_EQ(FileTools::ReadFile(copy), copyBytes);
        // The job file is the one the job was opened from, as it was then: a
        // short save writes it.
        if (c.recovered) {
            EXPECT_FALSE(Entries(job).contains(name + ".mlf"));
            modJobFile::QuickSave();
            EXPECT_TRUE(Entries(job).contains(name + ".mlf")) << Entries(job).join(" ").toStdString();
        }
        modJobFile::CloseJob(true);
        SetDrawingFileHooks(std::nullopt);
    }
}

// Save As that keeps the job open (the error trap's save): the job is the
// new file's from then on, and holds that file's lock in place of the old
// one's.
TEST_F(JobFileTest, SaveAsThatKeepsTheJobOpenMovesItsLockToTheNewFile)
{
    const QString job = MakeFMJobFile("Quebec");
    modJobFile::OpenJob(job);
    ASSERT_TRUE(modJobFile::JobIsOpen());
    ASSERT_TRUE(QFileInfo::exists(JobLock::LockPathOf(job)));
    SetJobChanged();

    const QString renamed = path("jobs/Quebec Two.fmj");
    dialogs->Queue(renamed);
    EXPECT_TRUE(modJobFile::SaveAsJob(false));
    EXPECT_EQ(Globals().gJobFilePath, renamed);
    EXPECT_TRUE(Globals().gJobDBPath.endsWith("/Quebec Two.tdb"));
    EXPECT_FALSE(JobFiles().gJobChanged);
    EXPECT_TRUE(QFileInfo::exists(JobLock::LockPathOf(renamed)));
    EXPECT_FALSE(QFileInfo::exists(JobLock::LockPathOf(job)));
    EXPECT_TRUE(shown().isEmpty()) << shown().join(" | ").toStdString();
}
