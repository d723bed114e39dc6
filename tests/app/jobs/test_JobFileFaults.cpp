// The job file's writes meeting the faults a write meets (a full disk, the
// file-size limit, a read-only folder) and the recovery copies meeting theirs
// (a damaged copy, a killed writer's temporary, several copies): the job file
// is left whole, old or new, and the user is told what became of the work.
#include "JobFileFixture.h"
#include "tests/testmain/SystemWords.h"

#include "app/jobs/JobHooks.h"
#include "app/jobs/JobLock.h"
#include "app/jobs/modJobFile.h"
#include "app/core/modMRU.h"
#include "platform/tools/XmlStore.h"
#include "platform/tools/TempMark.h"
#include "tests/testmain/FailingCalls.h"
#include "tests/testmain/SmallDisk.h"

#include <algorithm>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Text that does not pack smaller, the same for a seed: map labels that make
// the saved job that much larger.
QStringList NoisyLabels(int lines, quint32 seed)
{
    QStringList out;
    quint32 x = seed;
    for (int i = 0; i < lines; ++i) {
        QByteArray line(96, '\0');
        for (char& c : line) {
            x = x * 1664525u + 1013904223u;
            c = static_cast<char>(x >> 24);
        }
        out << QString::fromLatin1(line.toBase64());
    }
    return out;
}

}  // namespace

// The job on a real small disk, given a second name with a hard link, the
// free space enough for the new job's temporary but not for its growth in
// place; a change and Save: "Save Failed!" naming the job, the reason and
// that the file is unchanged, and both names hold the old job whole. Room
// made, the next Save writes both names with no "Job Changed on Disk".
TEST_F(JobFileTest, ASaveThroughASecondNameOnAFullDiskKeepsTheOldJobUnderBothNames)
{
    QTemporaryDir mountAt;
    SmallDisk disk(mountAt.filePath("small"), 2 * 1024 * 1024);
    if (!disk.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
    FakeDrawing draw;
    SetDrawingFileHooks(draw.hooks());
    const QStringList labels = NoisyLabels(600, 254);
    // The size the changed job has, found on a disk with room.
    const QString measure = MakeFMJobFile("Littleton");
    modJobFile::OpenJob(measure);
    ASSERT_TRUE(modJobFile::JobIsOpen());
    draw.labels = labels;
    modJobFile::QuickSave();
    const qint64 newSize = QFileInfo(measure).size();
    modJobFile::CloseJob(true);

    ASSERT_TRUE(QDir(path("build-Littleton")).removeRecursively());
    const QString made = MakeFMJobFile("Littleton");
    const QString job = disk.folder() + "/Littleton.fmj", second = disk.folder() + "/Second name.fmj";
    ASSERT_TRUE(QFile::copy(made, job));
    ASSERT_EQ(::link(QFile::encodeName(job).constData(), QFile::encodeName(second).constData()), 0);
    const QByteArray before = FileTools::ReadFile(job);
    ASSERT_GT(newSize, before.size() + 40 * 1024);
    msg->Clear();
    modJobFile::OpenJob(job);
    ASSERT_TRUE(modJobFile::JobIsOpen());
    draw.labels = labels;
    SetJobChanged();
    ASSERT_TRUE(disk.LeaveFree(newSize + 8 * 1024));

    msg->QueueAnswer(vbOK);   // "Replace ...?"
    msg->QueueAnswer(vbOK);   // "Save Failed!"
    EXPECT_FALSE(modJobFile::SaveJob(false));
    ASSERT_EQ(shown().size(), 2) << shown().join(" | ").toStdString();
    const QString said = shown()[1];
    EXPECT_TRUE(said.startsWith("Save Failed!\r\n" + job + "\r\nThe job was not saved: ")) << said.toStdString();
    EXPECT_TRUE(said.contains(SystemWords(ENOSPC))) << said.toStdString();
    EXPECT_TRUE(said.contains("The job file is unchanged, as last saved; your changes are still open here."))
        << said.toStdString();
    EXPECT_TRUE(FileTools::ReadFile(job) == before) << "size now " << QFileInfo(job).size();
    EXPECT_TRUE(FileTools::ReadFile(second) == before) << "size now " << QFileInfo(second).size();
    EXPECT_TRUE(JobFiles().gJobChanged);

    disk.FreeAll();
    msg->Clear();
    msg->QueueAnswer(vbOK);   // "Replace ...?"
    EXPECT_TRUE(modJobFile::SaveJob(false));
    EXPECT_FALSE(shown().join(" | ").contains("Job Changed on Disk")) << shown().join(" | ").toStdString();
    EXPECT_TRUE(Entries(second).contains("Littleton.mlf")) << Entries(second).join(" ").toStdString();
    EXPECT_EQ(FileTools::ReadFile(job), FileTools::ReadFile(second));
    modJobFile::CloseJob(true);
}

// A save through a second name whose write in place fails half way (a disk
// that fails the second write over the file, as EIO): "Save Failed!", both
// names hold the old job with its time, so the next Save, the disk well
// again, writes the job without asking "Job Changed on Disk" about the
// program's own put-back.
TEST_F(JobFileTest, ASaveThroughASecondNameThatFailsHalfWayPutsTheJobBackWithItsTime)
{
    FakeDrawing draw;
    SetDrawingFileHooks(draw.hooks());
    const QString job = MakeFMJobFile("Scottsbluff");
    const QString second = path("jobs/Gering.fmj");
    ASSERT_EQ(::link(QFile::encodeName(job).constData(), QFile::encodeName(second).constData()), 0);
    FileTools::SetFileDate(job, -7200);
    const QByteArray before = FileTools::ReadFile(job);
    const QDateTime savedAt = QFileInfo(job).lastModified();
    msg->Clear();
    modJobFile::OpenJob(second);
    ASSERT_TRUE(modJobFile::JobIsOpen());
    // Large enough to be written over the file in several pieces.
    draw.labels = NoisyLabels(1500, 41);
    SetJobChanged();
    {
        FailingCalls failing("pwrite64", "EIO", {job, second}, "2");
        if (!failing.attached()) {
            GTEST_SKIP() << "strace cannot trace this process here";
        }
        msg->QueueAnswer(vbOK);   // "Replace ...?"
        msg->QueueAnswer(vbOK);   // "Save Failed!"
        EXPECT_FALSE(modJobFile::SaveJob(false));
    }
    ASSERT_EQ(shown().size(), 2) << shown().join(" | ").toStdString();
    EXPECT_TRUE(shown()[1].contains(SystemWords(EIO))) << shown()[1].toStdString();
    EXPECT_TRUE(shown()[1].contains("The job file is unchanged, as last saved; your changes are still open here."))
        << shown()[1].toStdString();
    EXPECT_TRUE(FileTools::ReadFile(job) == before) << "size now " << QFileInfo(job).size();
    EXPECT_TRUE(FileTools::ReadFile(second) == before);
    EXPECT_EQ(QFileInfo(job).lastModified(), savedAt);

    msg->Clear();
    msg->QueueAnswer(vbOK);   // "Replace ...?"
    msg->QueueAnswer(vbNo);   // "Job Changed on Disk", were it asked
    EXPECT_TRUE(modJobFile::SaveJob(false));
    EXPECT_FALSE(shown().join(" | ").contains("changed on disk")) << shown().join(" | ").toStdString();
    EXPECT_TRUE(Entries(job).contains("Gering.mlf")) << Entries(job).join(" ").toStdString();
    EXPECT_EQ(FileTools::ReadFile(job), FileTools::ReadFile(second));
    modJobFile::CloseJob(true);
    SetDrawingFileHooks(std::nullopt);
}

// A save stopped by the file-size limit on its way (the work copy of a large
// member) or by a full disk: the reason in words, the job's own file named and
// never a file of the work folder, the job file unchanged; and a save refused
// by a read-only folder says that Save As can put the job elsewhere. Save As
// into a read-only folder, onto a full disk or past the file-size limit says
// the same of the file it was to write, and leaves nothing under that name.
TEST_F(JobFileTest, ASaveThatCannotWriteSaysTheReasonTheJobAndWhatWasKept)
{
    QTemporaryDir mountAt;
    SmallDisk disk(mountAt.filePath("small"), 4 * 1024 * 1024);
    enum Fault { SizeLimit, ReadOnly, Full };
    // The job's file by its own name, by a second name (a hard link) or through a symbolic link.
    enum Name { Own, Second, Link };
    const struct {
        const char* what;
        Fault fault;
        bool saveAs;             // Save As into the small disk (or past the limit), else Save
        QString reason;
        const char* advice;
        Name name = Own;
    } cases[] = {
        {"the file-size limit", SizeLimit, false, SystemWords(EFBIG), "raise the limit and save again"},
        {"a read-only folder", ReadOnly, false, SystemWords(EROFS), "use Save As to save it in a folder you can write"},
        {"Save As into a read-only folder", ReadOnly, true, SystemWords(EROFS),
         "use Save As to save it in a folder you can write"},
        {"a full disk", Full, false, SystemWords(ENOSPC), "Make room on its disk and save again"},
        {"Save As onto a full disk", Full, true, SystemWords(ENOSPC), "Make room on its disk and save again"},
        {"Save As past the file-size limit", SizeLimit, true, SystemWords(EFBIG), "raise the limit and save again"},
        {"a second name, the file-size limit", SizeLimit, false, SystemWords(EFBIG), "raise the limit and save again",
         Second},
        {"a second name, a read-only folder", ReadOnly, false, SystemWords(EROFS),
         "use Save As to save it in a folder you can write", Second},
        {"a symbolic link, the file-size limit", SizeLimit, false, SystemWords(EFBIG), "raise the limit and save again",
         Link},
        {"a symbolic link, a read-only folder", ReadOnly, false, SystemWords(EROFS),
         "use Save As to save it in a folder you can write", Link},
        {"a symbolic link, a full disk", Full, false, SystemWords(ENOSPC), "Make room on its disk and save again", Link},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.fault != SizeLimit && !disk.mounted())
            GTEST_SKIP() << "no tmpfs can be mounted here (needs root)";
        FakeDrawing draw;
        SetDrawingFileHooks(draw.hooks());
        const QString name = QString("Kalispell%1%2%3").arg(int(c.fault)).arg(c.saveAs).arg(int(c.name));
        QString job = MakeFMJobFile(name);
        if (c.fault != SizeLimit && !c.saveAs) {
            ASSERT_TRUE(QFile::copy(job, disk.folder() + "/" + name + ".fmj"));
            job = disk.folder() + "/" + name + ".fmj";
        }
        // The other name, beside the file: the one the job is opened by for a link.
        const QString other = QFileInfo(job).absolutePath() + "/" + name + " other.fmj";
        if (c.name == Second) {
            ASSERT_EQ(::link(QFile::encodeName(job).constData(), QFile::encodeName(other).constData()), 0);
        } else if (c.name == Link) {
            ASSERT_TRUE(QFile::link(job, other));
        }
        const QString file = job;   // the file itself, under whichever name the job is opened
        if (c.name == Link)
            job = other;
        const QString written = !c.saveAs           ? job
                                : c.fault == SizeLimit ? path("jobs/" + name + " Two.fmj")
                                                       : disk.folder() + "/" + name + " Two.fmj";
        const QByteArray before = FileTools::ReadFile(job);
        msg->Clear();
        modJobFile::OpenJob(job);
        ASSERT_TRUE(modJobFile::JobIsOpen());
        draw.labels = NoisyLabels(1500, 5);   // about 200 KB of labels
        SetJobChanged();
        const QString work = JobFiles().gJobWorkFolder;

        struct rlimit was {};
        ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &was), 0);
        const auto handler = std::signal(SIGXFSZ, SIG_IGN);
        if (c.fault == SizeLimit) {
            struct rlimit small = was;
            small.rlim_cur = 100000;
            ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
        } else if (c.fault == ReadOnly) {
            ASSERT_TRUE(disk.ReadOnly(true));
        } else {
            ASSERT_TRUE(disk.LeaveFree(16 * 1024));
        }
        bool saved = false;
        if (c.saveAs) {
            dialogs->Queue(written);
            msg->QueueAnswer(vbOK);   // "Save Failed!"
            saved = modJobFile::SaveAsJob();
        } else {
            msg->QueueAnswer(vbOK);   // "Replace ...?"
            msg->QueueAnswer(vbOK);   // "Save Failed!"
            saved = modJobFile::SaveJob(false);
        }
        ::setrlimit(RLIMIT_FSIZE, &was);
        std::signal(SIGXFSZ, handler);
        if (c.fault == ReadOnly) {
            ASSERT_TRUE(disk.ReadOnly(false));
        }
        disk.FreeAll();
        EXPECT_FALSE(saved);
        ASSERT_EQ(shown().size(), c.saveAs ? 1 : 2) << shown().join(" | ").toStdString();
        const QString said = shown().back();
        EXPECT_TRUE(said.startsWith("Save Failed!\r\n" + written + "\r\nThe job was not saved: ")) << said.toStdString();
        EXPECT_TRUE(said.contains(c.reason)) << said.toStdString();
        EXPECT_TRUE(said.contains(c.advice)) << said.toStdString();
        // Save As names a file that was never written, not one "as last saved".
        EXPECT_TRUE(said.contains(c.saveAs ? "Nothing was written under this name; the job stays open under its old "
                                             "name " + job + ", with your changes."
                                           : "The job file is unchanged, as last saved; your changes are still open "
                                             "here."))
            << said.toStdString();
        EXPECT_EQ(said.contains("as last saved"), !c.saveAs) << said.toStdString();
        EXPECT_FALSE(said.contains(work)) << said.toStdString();
        EXPECT_FALSE(said.contains("Error Number")) << said.toStdString();
        EXPECT_TRUE(QFileInfo::exists(job) && FileTools::ReadFile(job) == before);
        if (c.name == Second) {
            EXPECT_TRUE(FileTools::ReadFile(other) == before);
        } else if (c.name == Link) {
            EXPECT_TRUE(QFileInfo(other).isSymLink());
            EXPECT_TRUE(FileTools::ReadFile(file) == before);
            const QStringList beside = QDir(QFileInfo(file).absolutePath())
                                           .entryList({"*" + name + "*"}, QDir::Files | QDir::Hidden | QDir::System);
            EXPECT_EQ(beside.size(), 3) << beside.join(" ").toStdString();   // the file, the link, the lock
        }
        EXPECT_FALSE(c.saveAs && QFileInfo::exists(written));
        if (c.saveAs) {   // no temporary of the new file left beside it either
            const QString folder = QFileInfo(written).absolutePath();
            EXPECT_TRUE(QDir(folder).entryList({"*" + name + " Two*"}, QDir::Files | QDir::Hidden).isEmpty())
                << QDir(folder).entryList(QDir::Files | QDir::Hidden).join(" ").toStdString();
        }
        EXPECT_EQ(Globals().gJobFilePath, job);
        EXPECT_TRUE(JobFiles().gJobChanged);
        modJobFile::CloseJob(true);
        SetDrawingFileHooks(std::nullopt);
    }
}

// A save that meets an I/O error, as a failing disk gives it (the write or
// the sync refused with EIO, from strace's fault injection into this very
// process): "Save Failed!" naming the job file and the reason, the job file
// unchanged. Save As leaves nothing under the new name. Through a second name
// (a hard link) the in-place write that fails half way is undone from the old
// bytes; where even that is refused, the old bytes are kept and named.
// Through a symbolic link, the link stays a link to the old job.
TEST_F(JobFileTest, ASaveThatMeetsAnIOErrorKeepsTheOldJobWholeAndSaysWhy)
{
    enum Path { Save, SaveAs, SecondName, Link };
    const struct {
        const char* what;
        Path path;
        const char* calls;
        bool onJobOnly;    // only the calls on the job's names fail, else every one
        const char* when;
        bool putBack;      // the old bytes back in place (else kept beside it)
    } cases[] = {
        {"Save, every write refused", Save, "write,pwrite64,fsync,fdatasync", false, "1+", true},
        {"Save, the sync refused", Save, "fsync,fdatasync", false, "1+", true},
        {"Save As, every write refused", SaveAs, "write,pwrite64,fsync,fdatasync", false, "1+", true},
        {"a second name, the first write in place refused", SecondName, "pwrite64", true, "1", true},
        {"a second name, the sync in place refused", SecondName, "fsync", true, "1", true},
        {"a second name, every write to it refused", SecondName, "pwrite64,fsync", true, "1+", false},
        {"a symbolic link, every write refused", Link, "write,pwrite64,fsync,fdatasync", false, "1+", true},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDrawing draw;
        SetDrawingFileHooks(draw.hooks());
        const QString name = QString("Bozeman%1").arg(++number);
        const QString job = MakeFMJobFile(name);
        const QString second = path("jobs/" + name + " second name.fmj");
        if (c.path == SecondName) {
            ASSERT_EQ(::link(QFile::encodeName(job).constData(), QFile::encodeName(second).constData()), 0);
        } else if (c.path == Link) {
            ASSERT_TRUE(QFile::link(job, second));
        }
        const QString opened = c.path == Link ? second : job;
        const QString written = c.path == SaveAs ? path("jobs/" + name + " Two.fmj") : opened;
        const QByteArray before = FileTools::ReadFile(job);
        msg->Clear();
        modJobFile::OpenJob(opened);
        ASSERT_TRUE(modJobFile::JobIsOpen());
        draw.labels = NoisyLabels(200, 7);
        SetJobChanged();
        const QString work = JobFiles().gJobWorkFolder;

        bool saved = false;
        {
            FailingCalls failing(c.calls, "EIO", c.onJobOnly ? QStringList{job, second} : QStringList{}, c.when);
            if (!failing.attached()) {
                GTEST_SKIP() << "strace cannot trace this process here";
            }
            if (c.path == SaveAs) {
                dialogs->Queue(written);
                msg->QueueAnswer(vbOK);   // "Save Failed!"
                saved = modJobFile::SaveAsJob();
            } else {
                msg->QueueAnswer(vbOK);   // "Replace ...?"
                msg->QueueAnswer(vbOK);   // "Save Failed!"
                saved = modJobFile::SaveJob(false);
            }
        }
        EXPECT_FALSE(saved);
        // Where every write of the program fails, so does the log's, and the
        // program says that as well.
        QStringList boxes = shown();
        const qsizetype logBoxes = boxes.removeAll("Unable to write to Error Log!");
        EXPECT_TRUE(logBoxes == 0 || QString(c.calls).startsWith("write,")) << logBoxes;
        ASSERT_EQ(boxes.size(), c.path == SaveAs ? 1 : 2) << shown().join(" | ").toStdString();
        const QString said = boxes.back();
        EXPECT_TRUE(said.startsWith("Save Failed!\r\n" + written + "\r\nThe job was not saved: ")) << said.toStdString();
        EXPECT_TRUE(said.contains(SystemWords(EIO))) << said.toStdString();
        EXPECT_FALSE(said.contains(work)) << said.toStdString();
        EXPECT_FALSE(said.contains("Error Number")) << said.toStdString();
        QStringList beside = QDir(path("jobs")).entryList({"*" + name + "*"}, QDir::Files | QDir::Hidden);
        beside.removeAll("." + name + ".fmj.lock");
        if (c.putBack) {
            EXPECT_TRUE(said.contains(c.path == SaveAs ? "Nothing was written under this name; the job stays open "
                                                         "under its old name " + job + ", with your changes."
                                                       : "The job file is unchanged, as last saved; your changes are "
                                                         "still open here."))
                << said.toStdString();
            EXPECT_TRUE(FileTools::ReadFile(job) == before) << "size now " << QFileInfo(job).size();
            // Nothing of the failed write left beside the job.
            EXPECT_EQ(beside.size(), c.path == SecondName || c.path == Link ? 2 : 1) << beside.join(" ").toStdString();
        } else {
            const QStringList kept = QDir(path("jobs")).entryList({"." + name + ".fmj.before-save~*"},
                                                                  QDir::Files | QDir::Hidden);
            ASSERT_EQ(kept.size(), 1) << beside.join(" ").toStdString();
            const QString keptPath = path("jobs/" + kept[0]);
            EXPECT_TRUE(said.contains("its bytes are kept in " + keptPath)) << said.toStdString();
            EXPECT_TRUE(FileTools::ReadFile(keptPath) == before);
        }
        if (c.path == SecondName) {
            EXPECT_EQ(FileTools::ReadFile(second), FileTools::ReadFile(job));
        } else if (c.path == Link) {
            EXPECT_TRUE(QFileInfo(second).isSymLink());
        }
        EXPECT_FALSE(c.path == SaveAs && QFileInfo::exists(written));
        EXPECT_EQ(Globals().gJobFilePath, opened);
        EXPECT_TRUE(JobFiles().gJobChanged);
        modJobFile::CloseJob(true);
        SetDrawingFileHooks(std::nullopt);
    }
}

// Save As to a name where, while the job is being written, another program
// puts a file of its own (the name was free at the dialog) or writes over the
// file the user agreed to replace: that program's file is left whole, the
// save says the name and what happened, and the job stays on its own file
// with its changes open.
TEST_F(JobFileTest, ASaveAsWhoseTargetAnotherProgramWritesMeanwhileLeavesThatFileWhole)
{
    const struct {
        const char* what;
        bool thereAtTheDialog;
    } cases[] = {{"the name free at the dialog", false}, {"the file agreed to be replaced", true}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDrawing draw;
        DrawingFileHooks hooks = draw.hooks();
        const QString name = QString("Havre%1").arg(++n);
        const QString job = MakeFMJobFile(name);
        const QString target = path("jobs/" + name + " Two.fmj");
        if (c.thereAtTheDialog)
            FileTools::WriteFileAtomic(target, "the file the user agreed to replace");
        const QByteArray theirs = "another program's file, written while the job was saved";
        // The other program writes while this one writes the job's members.
        const auto writeLabels = hooks.writeLabels;
        bool armed = false;
        hooks.writeLabels = [&](const QString& p) {
            if (armed)
                FileTools::WriteFileAtomic(target, theirs);
            return writeLabels(p);
        };
        SetDrawingFileHooks(hooks);
        const QByteArray before = FileTools::ReadFile(job);
        msg->Clear();
        modJobFile::OpenJob(job);
        ASSERT_TRUE(modJobFile::JobIsOpen());
        SetJobChanged();
        armed = true;
        dialogs->Queue(target);
        if (c.thereAtTheDialog)
            msg->QueueAnswer(vbYes);   // "... already exists. Do you want to replace it?"
        msg->QueueAnswer(vbOK);        // "Save Failed!"
        EXPECT_FALSE(modJobFile::SaveAsJob());
        armed = false;
        EXPECT_TRUE(FileTools::ReadFile(target) == theirs) << FileTools::ReadFile(target).left(60).toStdString();
        ASSERT_EQ(shown().size(), c.thereAtTheDialog ? 2 : 1) << shown().join(" | ").toStdString();
        const QString said = shown().back();
        EXPECT_TRUE(said.startsWith("Save Failed!\r\n" + target + "\r\nThe job was not saved: ")) << said.toStdString();
        EXPECT_TRUE(said.contains("another program")) << said.toStdString();
        EXPECT_TRUE(said.contains("That file is left as it is; the job stays open under its old name " + job +
                                  ", with your changes."))
            << said.toStdString();
        EXPECT_TRUE(FileTools::ReadFile(job) == before);
        EXPECT_EQ(Globals().gJobFilePath, job);
        EXPECT_TRUE(JobFiles().gJobChanged);
        QStringList beside = QDir(path("jobs")).entryList({"*" + name + " Two*"}, QDir::Files | QDir::Hidden);
        EXPECT_EQ(beside.join(" | "), name + " Two.fmj");
        modJobFile::CloseJob(true);
        SetDrawingFileHooks(std::nullopt);
    }
}

// Save, where another program puts a whole file of its own under the job's
// name while the job's members are written (by rename, as a save does):
// through the job's one name, through one of two names (hard links) and
// through a symbolic link. That file stays as it is, the other name keeps
// the job as last saved, nothing is left beside them, the save says what
// happened, and the next Save asks before it replaces that file.
TEST_F(JobFileTest, ASaveWhoseJobFileAnotherProgramReplacesMeanwhileLeavesThatFileWhole)
{
    enum Road { OneName, SecondName, Link };
    const struct {
        const char* what;
        Road road;
        bool shortSave;   // the short save, which has no question and says nothing
    } cases[] = {{"the job's one name", OneName, false},
                 {"one of two names", SecondName, false},
                 {"a symbolic link", Link, false},
                 {"the short save", SecondName, true}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDrawing draw;
        DrawingFileHooks hooks = draw.hooks();
        const QString name = QString("Glasgow%1").arg(++n);
        const QString job = MakeFMJobFile(name);
        const QString other = path("jobs/" + name + " other name.fmj");
        if (c.road == SecondName) {
            ASSERT_EQ(::link(QFile::encodeName(job).constData(), QFile::encodeName(other).constData()), 0);
        } else if (c.road == Link) {
            ASSERT_TRUE(QFile::link(job, other));
        }
        const QString opened = c.road == Link ? other : job;
        const QByteArray before = FileTools::ReadFile(job);
        const QByteArray theirs = "another program's job, put in place while this one saved";
        const QString theirsTemp = path("theirs-" + name);
        const auto writeLabels = hooks.writeLabels;
        bool armed = false;
        hooks.writeLabels = [&](const QString& p) {
            if (armed) {
                armed = false;
                FileTools::WriteFileAtomic(theirsTemp, theirs);
                EXPECT_EQ(::rename(QFile::encodeName(theirsTemp).constData(), QFile::encodeName(job).constData()), 0);
            }
            return writeLabels(p);
        };
        SetDrawingFileHooks(hooks);
        msg->Clear();
        modJobFile::OpenJob(opened);
        ASSERT_TRUE(modJobFile::JobIsOpen());
        SetJobChanged();
        armed = true;
        if (c.shortSave) {
            modJobFile::QuickSave();
        } else {
            msg->QueueAnswer(vbOK);   // "Replace ...?"
            msg->QueueAnswer(vbOK);   // "Save Failed!"
            EXPECT_FALSE(modJobFile::SaveJob(false));
        }
        EXPECT_TRUE(FileTools::ReadFile(job) == theirs) << "size now " << QFileInfo(job).size();
        if (c.road == SecondName) {
            EXPECT_TRUE(FileTools::ReadFile(other) == before);
        } else if (c.road == Link) {
            EXPECT_TRUE(QFileInfo(other).isSymLink());
        }
        ASSERT_EQ(shown().size(), c.shortSave ? 0 : 2) << shown().join(" | ").toStdString();
        const QString said = c.shortSave ? QString() : shown().back();
        EXPECT_TRUE(c.shortSave ||
                    said.startsWith("Save Failed!\r\n" + opened + "\r\nThe job was not saved: another program"))
            << said.toStdString();
        EXPECT_TRUE(c.shortSave || said.contains("that file is left as it is")) << said.toStdString();
        EXPECT_FALSE(said.contains("The job file is unchanged")) << said.toStdString();
        QStringList beside = QDir(path("jobs")).entryList({"*" + name + "*"}, QDir::Files | QDir::Hidden);
        beside.removeAll("." + name + ".fmj.lock");
        EXPECT_EQ(beside.size(), c.road == OneName ? 1 : 2) << beside.join(" ").toStdString();
        EXPECT_EQ(Globals().gJobFilePath, opened);
        EXPECT_TRUE(JobFiles().gJobChanged);

        // The next Save asks before it replaces the other program's file.
        msg->Clear();
        msg->QueueAnswer(vbOK);   // "Replace ...?"
        msg->QueueAnswer(vbNo);   // "Job Changed on Disk"
        EXPECT_FALSE(modJobFile::SaveJob(false));
        ASSERT_EQ(msg->asked().size(), 2u) << shown().join(" | ").toStdString();
        EXPECT_EQ(msg->asked()[1].title, "Job Changed on Disk");
        EXPECT_TRUE(FileTools::ReadFile(job) == theirs);
        modJobFile::CloseJob(true);
        SetDrawingFileHooks(std::nullopt);
    }
}

// The recovery copies beside a job: a copy cut short (3,000 bytes) is said
// as damaged, set aside and never offered again, and the job itself opens;
// the whole copies are offered newest first, each with its time, and No to
// one offers the next; what a killed copy's writer left goes at the open.
TEST_F(JobFileTest, EveryReadableRecoveryCopyIsOfferedNewestFirstAndADamagedOneIsSetAside)
{
    FakeDrawing draw;
    SetDrawingFileHooks(draw.hooks());
    const QString newer = path("jobs/Littleton recovered 2027-01-01 11-34-41 2.fmj");
    const QString older = path("jobs/Littleton recovered 2027-01-01 11-34-41.fmj");
    const QString damaged = path("jobs/Littleton recovered 2027-01-01 11-40-00.fmj");
    ASSERT_TRUE(QFile::rename(MakeFMJobFile("Littleton", {{"Littleton.mlf", "from B"}}), newer));
    ASSERT_TRUE(QDir(path("build-Littleton")).removeRecursively());
    ASSERT_TRUE(QFile::rename(MakeFMJobFile("Littleton", {{"Littleton.mlf", "from A"}}), older));
    ASSERT_TRUE(QDir(path("build-Littleton")).removeRecursively());
    ASSERT_TRUE(QFile::copy(older, damaged));
    // Cut as a full disk or a killed writer would cut it (this small job's
    // copy is shorter than the user's 3,000 bytes).
    ASSERT_TRUE(QFile::resize(damaged, std::min<qint64>(3000, QFileInfo(damaged).size() / 2)));
    const QString job = MakeFMJobFile("Littleton");
    // A writer of a copy killed half way, and one still at work.
    const QString gone = path("jobs/.Littleton recovered 2027-01-01 11-50-00.fmj.tmp~") +
                         QString::fromStdString(TempMark::ThisHost()) + "~999999999~Ab12Cd";
    const QString running = path("jobs/.Littleton recovered 2027-01-01 11-50-00.fmj.tmp~") +
                            QString::fromStdString(TempMark::ThisHost() + "~" + std::to_string(::getpid())) +
                            "~Ef34Gh";
    for (const QString& t : {gone, running})
        FileTools::WriteFileAtomic(t, QByteArray());
    msg->Clear();
    msg->QueueAnswer(vbOK);   // the damaged copy
    msg->QueueAnswer(vbNo);   // the newest whole copy
    msg->QueueAnswer(vbYes);  // the older one

    modJobFile::OpenJob(job);
    ASSERT_TRUE(modJobFile::JobIsOpen());
    ASSERT_EQ(shown().size(), 3) << shown().join(" | ").toStdString();
    EXPECT_TRUE(shown()[0].startsWith(damaged + "\r\nThis recovery copy of the job is damaged and cannot be read ("))
        << shown()[0].toStdString();
    EXPECT_TRUE(shown()[0].contains("It is kept as " + damaged + ".damaged and never offered again."))
        << shown()[0].toStdString();
    EXPECT_FALSE(QFileInfo::exists(damaged));
    EXPECT_TRUE(QFileInfo::exists(damaged + ".damaged"));
    const QString offer = job + "\r\nThe program was ended with unsaved changes in this job; they were kept in the "
                                "recovery copy ";
    EXPECT_TRUE(shown()[1].startsWith(offer + newer + ".\r\nIt was written at 2027-01-01 11:34:41 (copy 1 of 2, "
                                                      "newest first)."))
        << shown()[1].toStdString();
    EXPECT_TRUE(shown()[1].contains("No offers the next recovery copy")) << shown()[1].toStdString();
    EXPECT_TRUE(shown()[2].startsWith(offer + older + ".\r\nIt was written at 2027-01-01 11:34:41 (copy 2 of 2"))
        << shown()[2].toStdString();
    EXPECT_EQ(draw.labels, QStringList{"from A"});
    EXPECT_FALSE(QFileInfo::exists(gone));
    EXPECT_TRUE(QFileInfo::exists(running));
    modJobFile::CloseJob(true);

    // Opened again: the damaged copy is not offered.
    msg->Clear();
    msg->QueueAnswer(vbNo);
    msg->QueueAnswer(vbNo);
    modJobFile::OpenJob(job);
    ASSERT_TRUE(modJobFile::JobIsOpen());
    EXPECT_EQ(shown().size(), 2) << shown().join(" | ").toStdString();
    EXPECT_FALSE(shown().join(" | ").contains("damaged")) << shown().join(" | ").toStdString();
    modJobFile::CloseJob(true);
}

// Recovery copies with nothing to recover: an archive's end record alone (22
// bytes, as a writer that never added a member leaves it), the same behind a
// leading stub (which the zip reader opens), and an archive of one folder and
// no file. None is offered, and the job opens as last saved, then and at its
// next opening.
TEST_F(JobFileTest, ARecoveryCopyThatHoldsNothingIsNotOffered)
{
    // Little-endian fields of the zip layout (PKWARE APPNOTE 4.3).
    const auto le = [](quint32 v, int bytes) {
        QByteArray b;
        for (int i = 0; i < bytes; ++i)
            b += static_cast<char>((v >> (8 * i)) & 0xff);
        return b;
    };
    // End of central directory: signature, disks, counts, size, offset, comment.
    const auto endRecord = [&](quint32 entries, quint32 size, quint32 offset) {
        return QByteArray("PK\x05\x06", 4) + le(0, 4) + le(entries, 2) + le(entries, 2) + le(size, 4) +
               le(offset, 4) + le(0, 2);
    };
    const QByteArray folder = "kept/";
    const QByteArray local = QByteArray("PK\x03\x04", 4) + le(20, 2) + le(0, 2) + le(0, 2) + le(0, 2) + le(0x5a21, 2) +
                             le(0, 4) + le(0, 4) + le(0, 4) + le(folder.size(), 2) + le(0, 2) + folder;
    const QByteArray central = QByteArray("PK\x01\x02", 4) + le(20, 2) + le(20, 2) + le(0, 2) + le(0, 2) + le(0, 2) +
                               le(0x5a21, 2) + le(0, 4) + le(0, 4) + le(0, 4) + le(folder.size(), 2) + le(0, 2) +
                               le(0, 2) + le(0, 2) + le(0, 2) + le(0x10, 4) + le(0, 4) + folder;
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"the end record alone", endRecord(0, 0, 0)},
        {"the end record behind a stub", QByteArray("#!stub\n") + endRecord(0, 0, 0)},
        {"one folder and no file", local + central + endRecord(1, central.size(), local.size())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeDrawing draw;
        SetDrawingFileHooks(draw.hooks());
        ASSERT_TRUE(QDir(path("build-Chadron")).removeRecursively() || !QFileInfo::exists(path("build-Chadron")));
        const QString job = MakeFMJobFile("Chadron", {{"Chadron.mlf", "as last saved"}});
        const QString empty = path("jobs/Chadron recovered 2027-01-01 09-12-30.fmj");
        FileTools::WriteFileAtomic(empty, c.bytes);
        for (int opening = 1; opening <= 2; ++opening) {
            SCOPED_TRACE(opening == 1 ? "the first opening" : "the next opening");
            msg->Clear();
            msg->QueueAnswer(vbOK);    // a box about the copy
            msg->QueueAnswer(vbYes);   // "Recovery Copy of the Job", were it asked
            modJobFile::OpenJob(job);
            ASSERT_TRUE(modJobFile::JobIsOpen());
            for (const auto& a : msg->asked())
                EXPECT_NE(a.title.toStdString(), "Recovery Copy of the Job") << a.text.toStdString();
            EXPECT_EQ(draw.labels, QStringList{"as last saved"});
            EXPECT_EQ(Globals().gJobFilePath, job);
            modJobFile::CloseJob(true);
            draw.labels.clear();
        }
        for (const QString& left : QDir(path("jobs")).entryList({"Chadron recovered *"}, QDir::Files))
            QFile::remove(path("jobs/" + left));
        SetDrawingFileHooks(std::nullopt);
    }
}

// A recovery copy kept by a program whose job file another program has
// written since (a save of its own, or a copy put over the file): the offer
// says the file is later, and the recovered job is held as opened from the
// file as that program had it, so its first Save asks "Job Changed on Disk"
// before it replaces the later file. A copy kept of the file as it still is
// says nothing of the kind.
TEST_F(JobFileTest, ARecoveryCopyOlderThanItsJobFileSaysSoAndItsFirstSaveAsks)
{
    for (const bool writtenSince : {true, false}) {
        SCOPED_TRACE(writtenSince);
        FakeDrawing draw;
        SetDrawingFileHooks(draw.hooks());
        const QString name = writtenSince ? "Aberprop" : "Abercorn";
        const QString job = MakeFMJobFile(name, {{name + ".mlf", "as opened"}});
        QDir(path("build-" + name)).removeRecursively();
        modJobFile::OpenJob(job);
        ASSERT_TRUE(modJobFile::JobIsOpen());
        draw.labels = QStringList{"the unsaved change"};
        SetJobChanged();
        const QString copy = modJobFile::SaveRecoveryCopy();
        ASSERT_FALSE(copy.isEmpty());
        modJobFile::CloseJob(true);
        QByteArray later;
        if (writtenSince) {
            // Another program's save of the job, put in place as a save does.
            const QString other = MakeFMJobFile("AberOther", {{"AberOther.mlf", "saved later"}});
            later = FileTools::ReadFile(other);
            FileTools::WriteFileAtomic(job, later);
        }
        msg->Clear();
        msg->QueueAnswer(vbYes);
        modJobFile::OpenJob(job);
        ASSERT_TRUE(modJobFile::JobIsOpen());
        ASSERT_EQ(shown().size(), 1) << shown().join(" | ").toStdString();
        EXPECT_EQ(shown()[0].contains("after the program that kept this copy last read or saved it"), writtenSince)
            << shown()[0].toStdString();
        EXPECT_EQ(draw.labels, QStringList{"the unsaved change"});
        msg->Clear();
        msg->QueueAnswer(vbOK);   // "Replace ...?"
        msg->QueueAnswer(vbNo);   // "Job Changed on Disk", where asked
        EXPECT_EQ(modJobFile::SaveJob(false), !writtenSince);
        const bool asked = std::any_of(msg->asked().begin(), msg->asked().end(),
                                       [](const auto& a) { return a.title == "Job Changed on Disk"; });
        EXPECT_EQ(asked, writtenSince) << shown().join(" | ").toStdString();
        if (writtenSince) {
            EXPECT_TRUE(FileTools::ReadFile(job) == later);
            EXPECT_TRUE(QFileInfo::exists(copy));
        } else {
            EXPECT_FALSE(QFileInfo::exists(copy));
        }
        modJobFile::CloseJob(true);
        SetDrawingFileHooks(std::nullopt);
    }
}

// The start's sweep of what killed copy writers left reaches every job the
// recent-files list remembers, whichever service remembers it and at whatever
// place in its list: the first, one in the middle, the last.
TEST_F(JobFileTest, TheStartsSweepReachesEveryPlaceOfEachServicesRecentJobs)
{
    const QString job = MakeFMJobFile("Valentine");
    const QString host = QString::fromStdString(TempMark::ThisHost());
    const struct {
        int mode;
        int place;
    } cases[] = {{ModeFM, 1}, {ModeFM, 3}, {ModeFM, kMRUCount}, {ModeAM, 1}, {ModeAM, 2},
                 {ModeAM, kMRUCount}, {ModeTV, 1}, {ModeTV, 4}, {ModeTV, kMRUCount}};
    for (const auto& c : cases) {
        SCOPED_TRACE((ModeName(c.mode) + QStringLiteral(" place %1").arg(c.place)).toStdString());
        // Every other place of every service names a job that is not there.
        XmlStore list;
        for (const int mode : {ModeFM, ModeAM, ModeTV})
            for (int i = 1; i <= kMRUCount; ++i)
                list.SetValue(ModeName(mode) + QStringLiteral("/File%1").arg(i),
                              mode == c.mode && i == c.place ? job
                                                              : path(QStringLiteral("gone/Job %1 %2.fmj").arg(mode).arg(i)));
        list.Save(MRUFilePath());
        const QString left = path("jobs/.Valentine recovered 2027-01-01 10-05-00.fmj.tmp~") + host + "~999999999~Qr78St";
        FileTools::WriteFileAtomic(left, QByteArray("half a copy"));
        modJobFile::RemoveStaleRecoveryTemporariesOfRecentJobs();
        EXPECT_FALSE(QFileInfo::exists(left));
        QFile::remove(left);
    }
}

// A whole recovery copy beside a job whose members are another job's (a
// Berlin copy named for Littleton): said as another job's, never offered as
// this job's changes, left as it is; the job opens as last saved.
TEST_F(JobFileTest, ARecoveryCopyOfAnotherJobIsNamedSoAndNotOffered)
{
    FakeDrawing draw;
    SetDrawingFileHooks(draw.hooks());
    const QString copy = path("jobs/Littleton recovered 2027-01-01 11-34-41.fmj");
    ASSERT_TRUE(QFile::rename(MakeFMJobFile("Berlin", {{"Berlin.mlf", "Berlin's label"}}), copy));
    const QByteArray copyBytes = FileTools::ReadFile(copy);
    const QString job = MakeFMJobFile("Littleton", {{"Littleton.mlf", "Littleton's label"}});
    msg->Clear();
    modJobFile::OpenJob(job);
    ASSERT_TRUE(modJobFile::JobIsOpen());
    ASSERT_EQ(shown().size(), 1) << shown().join(" | ").toStdString();
    EXPECT_EQ(msg->asked()[0].title, "Recovery Copy of Another Job");
    EXPECT_TRUE(shown()[0].startsWith(copy + "\r\nThis recovery copy holds another job (Berlin), not Littleton, so it "
                                             "is not offered as this job's changes."))
        << shown()[0].toStdString();
    EXPECT_EQ(draw.labels, QStringList{"Littleton's label"});
    EXPECT_FALSE(JobFiles().gJobChanged);
    EXPECT_TRUE(FileTools::ReadFile(copy) == copyBytes);
    modJobFile::CloseJob(true);
    SetDrawingFileHooks(std::nullopt);
}

// A job opened through a symbolic link keeps its recovery copy under the name
// of the file the link names: the job opened by the link, by that file's own
// name or by another hard name of it is offered the copy.
TEST_F(JobFileTest, ARecoveryCopyIsOfferedByEveryNameOfItsJob)
{
    FakeDrawing draw;
    SetDrawingFileHooks(draw.hooks());
    QDir().mkpath(path("tfs"));
    const QString full = path("tfs/Full.fmj");
    ASSERT_TRUE(QFile::rename(MakeFMJobFile("Full", {{"Full.mlf", "as saved"}}), full));
    const QString link = path("jobs/Sym.fmj");
    ASSERT_TRUE(QFile::link(full, link));
    const QString hard = path("tfs/Hard.fmj");
    ASSERT_EQ(::link(QFile::encodeName(full).constData(), QFile::encodeName(hard).constData()), 0);
    modJobFile::OpenJob(link);
    ASSERT_TRUE(modJobFile::JobIsOpen());
    draw.labels = QStringList{"changed through the link"};
    SetJobChanged();
    const QString copy = modJobFile::SaveRecoveryCopy();
    ASSERT_FALSE(copy.isEmpty());
    modJobFile::CloseJob(true);
    for (const QString& name : {full, link, hard}) {
        SCOPED_TRACE(name.toStdString());
        msg->Clear();
        msg->QueueAnswer(vbYes);
        modJobFile::OpenJob(name);
        ASSERT_TRUE(modJobFile::JobIsOpen());
        ASSERT_EQ(shown().size(), 1) << shown().join(" | ").toStdString();
        EXPECT_TRUE(shown()[0].contains("they were kept in the recovery copy " + copy + "."))
            << shown()[0].toStdString();
        EXPECT_EQ(draw.labels, QStringList{"changed through the link"});
        modJobFile::CloseJob(true);
    }
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    SetDrawingFileHooks(std::nullopt);
}

// The recovery copy the job was opened from goes with the save that writes
// its changes to the job file; answered No, the copy stays after a save.
TEST_F(JobFileTest, TheRecoveryCopyOpenedIsRemovedByTheSaveAndTheOneDeclinedStays)
{
    const struct {
        int answer;
        bool quick;   // Ctrl+S's full save, else the short save
        bool removed;
    } cases[] = {{vbYes, false, true}, {vbYes, true, true}, {vbNo, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.answer) + (c.quick ? " quick" : " full"));
        const QString name = QString("Sierra%1%2").arg(c.answer).arg(c.quick);
        const QString copy = path("jobs/" + name + " recovered 2026-12-30 10-00-00.fmj");
        ASSERT_TRUE(QFile::rename(MakeFMJobFile(name, {{name + ".mlf", "label kept"}}), copy));
        ASSERT_TRUE(QDir(path("build-" + name)).removeRecursively());
        const QString job = MakeFMJobFile(name);
        msg->Clear();
        msg->QueueAnswer(c.answer);
        modJobFile::OpenJob(job);
        ASSERT_TRUE(modJobFile::JobIsOpen());
        SetJobChanged();
        if (c.quick) {
            modJobFile::QuickSave();
        } else {
            msg->QueueAnswer(vbOK);   // "Replace ...?"
            EXPECT_TRUE(modJobFile::SaveJob(false));
        }
        EXPECT_EQ(QFileInfo::exists(copy), !c.removed);
        modJobFile::CloseJob(true);
    }
}
