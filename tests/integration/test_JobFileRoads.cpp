// Job files by the user's roads where a name is not what it seems: a job
// reached through a symbolic link to its file, by File > Open Job, the recent
// list, the command line and Save As onto the link, for an FM, a TV and an AM
// job; names the program keeps for its own files, chosen at Save As or met at
// Open; and a job saved under a name of another ending, whose map keeps its
// county lines.
#include "app/allocation/modJobLayers.h"
#include "app/core/modGlobals.h"
#include "app/core/modMRU.h"
#include "app/core/modStartup.h"
#include "app/database/windows/frmNewJob.h"
#include "app/jobs/JobHooks.h"
#include "app/jobs/JobLock.h"
#include "app/jobs/modJobFile.h"
#include "app/shell/frmMain.h"
#include "platform/db/Database.h"
#include "platform/tools/Archiver.h"
#include "platform/tools/FileTools.h"
#include "platform/ui/Dialogs.h"
#include "tests/integration/ProgramFixture.h"
#include "tests/testmain/SmallDisk.h"
#include "tests/testmain/SystemWords.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace integration {
namespace {

class JobFileRoads : public ProgramFixture {
protected:
    void Trigger(frmMain& w, const char* item)
    {
        QAction* a = w.menuItem(QString::fromLatin1(item));
        ASSERT_NE(a, nullptr) << item;
        a->trigger();
        Settle(300);
    }
    // Waits for the job to be open from `job`.
    void ExpectOpen(const QString& job, qsizetype told)
    {
        ASSERT_TRUE(WaitFor([&] { return !Globals().gJobDBPath.isEmpty() && Globals().gJobFilePath == job; }, 60000))
            << "not opened: " << job.toStdString()
            << "; the boxes said: " << Asked().mid(told).join(QStringLiteral(" | ")).toStdString();
        Settle(300);
    }
    void CloseJob(frmMain& w)
    {
        ASSERT_NO_FATAL_FAILURE(Trigger(w, "mnuFileCloseJob"));
        ASSERT_TRUE(Globals().gJobDBPath.isEmpty());
    }
    static std::vector<qint64> HolderPids(const QString& job)
    {
        std::vector<qint64> pids;
        for (const JobLock::Holder& h : JobLock::ReadHolders(job))
            pids.push_back(h.pid);
        return pids;
    }
    // The identity a job file's database carries (information.iGUID).
    static QString IdentityIn(const QString& job)
    {
        QTemporaryDir scratch;
        const QStringList files = Archiver().Unpack(job, scratch.path());
        for (const QString& f : files)
            if (f.endsWith(QStringLiteral(".tdb"))) {
                db::Database d(f, db::OpenMode::ReadOnly);
                return d.QueryValue(QStringLiteral("SELECT iGUID FROM information")).value_or(QVariant()).toString();
            }
        return {};
    }
    static ino_t Inode(const QString& file)
    {
        struct stat st {};
        return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_ino : 0;
    }
};

// An FM, a TV and an AM job, each reached through a link in another folder
// ("links/<name> link.<ext>" naming "../<name>.<ext>"): opened by File > Open
// Job, the recent list and the command line, the job's lock lies beside the
// job file, where a program opening the job by its own path looks, and none
// beside the link; Save, and Save As onto the link from the job itself,
// write the job file the link names, and the link stays a link; the job
// picked by its own name while it is open through the link keeps its lock
// when the close is cancelled.
TEST_F(JobFileRoads, AJobReachedThroughALinkIsLockedAndSavedWhereTheLinkPoints)
{
    frmMain* w = StartShown();
    ASSERT_NE(w, nullptr);
    const TypedSite lisbon{QStringLiteral("Lisbon"), QStringLiteral("N44:12:41.0"), QStringLiteral("W071:54:37.0"), 237};
    ASSERT_NO_FATAL_FAILURE(BuildTypedJob(*w, lisbon));
    ASSERT_NO_FATAL_FAILURE(CloseJob(*w));
    const struct {
        const char* what;
        TypedSite site;
        QString job;
        int mode;
    } builds[] = {
        {"TV", {QStringLiteral("Bath"), QStringLiteral("N44:09:52.0"), QStringLiteral("W071:58:03.0"), 31},
         path(QStringLiteral("jobs/Bath.tvj")), ModeTV},
        {"AM", {QStringLiteral("Gorham"), QStringLiteral("N44:23:14.0"), QStringLiteral("W071:10:37.0"), 1340},
         path(QStringLiteral("jobs/Gorham.amj")), ModeAM},
    };
    for (const auto& b : builds) {
        SCOPED_TRACE(b.what);
        // The mode button, pressed until it shows the service.
        for (int k = 0; k < 3 && Globals().gProgramMode != b.mode; ++k) {
            w->toolAction(QStringLiteral("PgmMode"))->trigger();
            Settle(300);
        }
        ASSERT_EQ(Globals().gProgramMode, b.mode);
        frmNewJob* wizard = OpenNewJobWizard(*w);
        ASSERT_NE(wizard, nullptr);
        ASSERT_NO_FATAL_FAILURE(FillTypedJob(*wizard, b.site));
        BuildWizardJob(*wizard, b.job);
        ASSERT_TRUE(QFileInfo::exists(b.job));
        ASSERT_NO_FATAL_FAILURE(CloseJob(*w));
    }

    QDir().mkpath(path(QStringLiteral("jobs/links")));
    const qint64 us = QCoreApplication::applicationPid();
    for (const QString& job : {path(QStringLiteral("jobs/Lisbon.fmj")), builds[0].job, builds[1].job}) {
        const QFileInfo real(job);
        SCOPED_TRACE(real.fileName().toStdString());
        const QString link =
            path(QStringLiteral("jobs/links/") + real.completeBaseName() + QStringLiteral(" link.") + real.suffix());
        ASSERT_TRUE(QFile::link(QStringLiteral("../") + real.fileName(), link));
        const auto heldAtTheJobFile = [&] {
            EXPECT_EQ(HolderPids(job), std::vector<qint64>{us});
            EXPECT_FALSE(QFileInfo::exists(JobLock::LockPathOf(job).replace(real.path(), QFileInfo(link).path())));
            EXPECT_TRUE(QFileInfo(link).isSymLink());
            EXPECT_EQ(QFileInfo(link).symLinkTarget(), real.absoluteFilePath());
        };

        // File > Open Job, the link's name typed; then Save.
        qsizetype told = Asked().size();
        dialogs->Queue(link);
        ASSERT_NO_FATAL_FAILURE(Trigger(*w, "mnuFileOpenJob"));
        ASSERT_NO_FATAL_FAILURE(ExpectOpen(link, told));
        heldAtTheJobFile();
        const ino_t beforeSave = Inode(job);
        SetJobChanged();
        boxes->QueueAnswer(vbOK);   // "Replace"
        ASSERT_NO_FATAL_FAILURE(Trigger(*w, "mnuFileSaveJob"));
        EXPECT_FALSE(JobFiles().gJobChanged) << Asked().mid(told).join(QStringLiteral(" | ")).toStdString();
        EXPECT_NE(Inode(job), beforeSave);   // the job file written anew
        heldAtTheJobFile();
        ASSERT_NO_FATAL_FAILURE(CloseJob(*w));
        EXPECT_FALSE(QFileInfo::exists(JobLock::LockPathOf(job)));

        // The recent list, the link at its head.
        told = Asked().size();
        ASSERT_NO_FATAL_FAILURE(Trigger(*w, "mnuFileMRU(1)"));
        ASSERT_NO_FATAL_FAILURE(ExpectOpen(link, told));
        heldAtTheJobFile();
        ASSERT_NO_FATAL_FAILURE(CloseJob(*w));

        // The command line, read as start-up reads it.
        told = Asked().size();
        const CommandLine cmd = ParseCommandLine({link});
        ASSERT_EQ(cmd.jobFile, QFileInfo(link).absoluteFilePath());
        w->RunItem(QStringLiteral("OpenJob"), cmd.jobFile);
        ASSERT_NO_FATAL_FAILURE(ExpectOpen(link, told));
        heldAtTheJobFile();
        ASSERT_NO_FATAL_FAILURE(CloseJob(*w));

        // Save As onto the link, from the job opened by its own name.
        told = Asked().size();
        dialogs->Queue(job);
        ASSERT_NO_FATAL_FAILURE(Trigger(*w, "mnuFileOpenJob"));
        ASSERT_NO_FATAL_FAILURE(ExpectOpen(job, told));
        const ino_t beforeSaveAs = Inode(job);
        dialogs->Queue(link);
        ASSERT_NO_FATAL_FAILURE(Trigger(*w, "mnuFileSaveAs"));
        ASSERT_NO_FATAL_FAILURE(ExpectOpen(link, told));
        EXPECT_TRUE(Asked().mid(told).contains(QStringLiteral("Job Saved.")))
            << Asked().mid(told).join(QStringLiteral(" | ")).toStdString();
        EXPECT_NE(Inode(job), beforeSaveAs);
        heldAtTheJobFile();

        // The job by its own name picked while it is open through the link,
        // the close cancelled: the open job keeps its lock.
        SetJobChanged();
        boxes->QueueAnswer(vbCancel);   // "Save changes to ...?"
        dialogs->Queue(job);
        ASSERT_NO_FATAL_FAILURE(Trigger(*w, "mnuFileOpenJob"));
        EXPECT_EQ(Globals().gJobFilePath, link);
        heldAtTheJobFile();
        boxes->QueueAnswer(vbNo);   // "Save changes to ...?"
        ASSERT_NO_FATAL_FAILURE(CloseJob(*w));
        EXPECT_FALSE(QFileInfo::exists(JobLock::LockPathOf(job)));
    }
}

// Names the program keeps for its own files: chosen at File > Save As, each is
// refused with its file named and the dialog shown again, nothing is written
// under it and the job stays open as it was; a job file under such a name is
// refused at File > Open Job and from the recent list, and left as it is. A
// name of another ending than ".fmj" is no kept name: the job saved under it
// reopens with its county lines.
TEST_F(JobFileRoads, NamesTheProgramKeepsAreRefusedAtSaveAsAndOpen)
{
    frmMain* w = StartShown();
    ASSERT_NE(w, nullptr);
    const TypedSite lisbon{QStringLiteral("Lisbon"), QStringLiteral("N44:12:41.0"), QStringLiteral("W071:54:37.0"), 237};
    ASSERT_NO_FATAL_FAILURE(BuildTypedJob(*w, lisbon));
    const QString job = path(QStringLiteral("jobs/Lisbon.fmj"));
    ASSERT_EQ(Globals().gJobFilePath, job);
    ASSERT_TRUE(modJobLayers::Layers().layers[modJobLayers::Counties].ok);
    const std::int32_t counties = modJobLayers::Layers().layers[modJobLayers::Counties].count;
    ASSERT_GT(counties, 2);
    const QByteArray lock = FileTools::ReadFile(JobLock::LockPathOf(job));

    const struct {
        QString name;
        QString use;
    } kept[] = {
        {QStringLiteral(".Lisbon.fmj.lock"), QStringLiteral("the lock of the job Lisbon.fmj")},
        {QStringLiteral(".Lisbon.fmj.lock.4711.new"), QStringLiteral("the lock of the job Lisbon.fmj")},
        {QStringLiteral(".Lisbon.fmj.tmp~tower~4711~a1B2c3"), QStringLiteral("the temporary of Lisbon.fmj")},
        {QStringLiteral(".Lisbon.fmj.tmpa1B2c3"), QStringLiteral("the temporary of Lisbon.fmj")},
        {QStringLiteral("orbalyx-a1B2c3"), QStringLiteral("a work folder of its own")},
    };
    for (const auto& k : kept) {
        SCOPED_TRACE(k.name.toStdString());
        const QString chosen = path(QStringLiteral("jobs/") + k.name);
        const qsizetype told = Asked().size();
        dialogs->Queue(chosen);
        dialogs->QueueCancel();
        ASSERT_NO_FATAL_FAILURE(Trigger(*w, "mnuFileSaveAs"));
        const QStringList said = Asked().mid(told);
        ASSERT_EQ(said.size(), 1) << said.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(said[0].startsWith(chosen + QStringLiteral("\r\nThis name is kept by the program for ") + k.use))
            << said[0].toStdString();
        EXPECT_EQ(Globals().gJobFilePath, job);
        EXPECT_FALSE(Globals().gJobDBPath.isEmpty());
        if (k.name != QStringLiteral(".Lisbon.fmj.lock")) {
            EXPECT_FALSE(QFileInfo::exists(chosen));
        }
    }
    EXPECT_EQ(FileTools::ReadFile(JobLock::LockPathOf(job)), lock);

    // A job file under another job's lock name, by the open dialog and the
    // recent list.
    const QString underLock = path(QStringLiteral("jobs/.Other.fmj.lock"));
    ASSERT_TRUE(QFile::copy(job, underLock));
    const QByteArray copied = FileTools::ReadFile(underLock);
    UpdateMRU(underLock);
    for (const char* road : {"mnuFileOpenJob", "mnuFileMRU(1)"}) {
        SCOPED_TRACE(road);
        const qsizetype told = Asked().size();
        if (QLatin1String(road) == QLatin1String("mnuFileOpenJob"))
            dialogs->Queue(underLock);
        ASSERT_NO_FATAL_FAILURE(Trigger(*w, road));
        const QStringList said = Asked().mid(told);
        ASSERT_EQ(said.size(), 1) << said.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(said[0].startsWith(underLock +
                                       QStringLiteral("\r\nThis name is kept by the program for the lock of the job "
                                                      "Other.fmj, so no job is opened under it.")))
            << said[0].toStdString();
        EXPECT_EQ(Globals().gJobFilePath, job);
        EXPECT_FALSE(Globals().gJobDBPath.isEmpty());
    }
    EXPECT_EQ(FileTools::ReadFile(underLock), copied);

    // Another ending: the layers are found under the name the map looks for.
    const QString survey = path(QStringLiteral("jobs/Lisbon survey.v2"));
    const qsizetype told = Asked().size();
    dialogs->Queue(survey);
    ASSERT_NO_FATAL_FAILURE(Trigger(*w, "mnuFileSaveAs"));
    ASSERT_NO_FATAL_FAILURE(ExpectOpen(survey, told));
    EXPECT_TRUE(modJobLayers::Layers().layers[modJobLayers::Counties].ok);
    EXPECT_EQ(modJobLayers::Layers().layers[modJobLayers::Counties].count, counties);
    ASSERT_NO_FATAL_FAILURE(CloseJob(*w));
}

// File > Save As through the program's own save dialog: the job's own lock
// name typed is refused at once, before any question about replacing the
// file there (whose answer would be ignored); another job's file typed is
// asked about, and No writes nothing. The dialog comes again after each, and
// is then closed; the job stays open as it was.
TEST_F(JobFileRoads, SaveAsOntoTheLockNameIsRefusedBeforeAnyQuestion)
{
    frmMain* w = StartShown();
    ASSERT_NE(w, nullptr);
    const TypedSite lisbon{QStringLiteral("Lisbon"), QStringLiteral("N44:12:41.0"), QStringLiteral("W071:54:37.0"), 237};
    ASSERT_NO_FATAL_FAILURE(BuildTypedJob(*w, lisbon));
    const QString job = path(QStringLiteral("jobs/Lisbon.fmj"));
    ASSERT_EQ(Globals().gJobFilePath, job);
    const QString lock = JobLock::LockPathOf(job);
    const QByteArray lockBytes = FileTools::ReadFile(lock);
    const QString other = path(QStringLiteral("jobs/Other.fmj"));
    ASSERT_TRUE(QFile::copy(job, other));
    const QByteArray otherBytes = FileTools::ReadFile(other);

    SetDialogService(nullptr);   // the program's own save dialog
    QStringList toType{QFileInfo(lock).fileName(), QFileInfo(other).fileName()};
    int dialogs = 0;
    QTimer typist;
    QObject::connect(&typist, &QTimer::timeout, [&] {
        if (auto* b = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            b && qobject_cast<QFileDialog*>(b->parentWidget())) {
            ADD_FAILURE() << "the save dialog asked: " << b->text().toStdString();
            auto* d = qobject_cast<QFileDialog*>(b->parentWidget());
            b->reject();
            QTimer::singleShot(0, d, [d] { d->reject(); });
            return;
        }
        auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible() || d->property("typed").toBool())
            return;
        d->setProperty("typed", true);
        ++dialogs;
        if (toType.isEmpty()) {
            QTimer::singleShot(0, d, [d] { d->reject(); });
            return;
        }
        d->setDirectory(QFileInfo(job).absolutePath());
        if (auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            name->setText(toType.takeFirst());
        QTimer::singleShot(0, d, [d] { QMetaObject::invokeMethod(d, "accept"); });
    });
    typist.start(200);
    const qsizetype told = Asked().size();
    boxes->QueueAnswer(vbOK);   // "Name Kept by the Program"
    boxes->QueueAnswer(vbNo);   // "... already exists. Do you want to replace it?"
    ASSERT_NO_FATAL_FAILURE(Trigger(*w, "mnuFileSaveAs"));
    typist.stop();

    const QStringList said = Asked().mid(told);
    ASSERT_EQ(said.size(), 2) << said.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(said[0].startsWith(lock + QStringLiteral("\r\nThis name is kept by the program for the lock of the "
                                                         "job Lisbon.fmj")))
        << said[0].toStdString();
    EXPECT_EQ(said[1], other + QStringLiteral(" already exists.\nDo you want to replace it?"));
    EXPECT_EQ(dialogs, 3);
    EXPECT_EQ(Globals().gJobFilePath, job);
    EXPECT_FALSE(Globals().gJobDBPath.isEmpty());
    EXPECT_EQ(FileTools::ReadFile(lock), lockBytes);
    EXPECT_EQ(FileTools::ReadFile(other), otherBytes);
    ASSERT_NO_FATAL_FAILURE(CloseJob(*w));
}

// A recovery copy taken at the open and saved under another name goes with
// that Save As, which says where its changes went, and is not offered again
// at the next open of the first job; until the changes are saved somewhere it
// stays. Save As into a read-only folder, under a name no file has, says
// that nothing was written and that the job stays under its old name, never
// that a file was left "as last saved". The file saved under the new name is
// a job of its own (an identity of its own); the first job keeps its own.
TEST_F(JobFileRoads, ATakenRecoveryCopyGoesOnceItsChangesAreSavedUnderAnotherName)
{
    frmMain* w = StartShown();
    ASSERT_NE(w, nullptr);
    const TypedSite lisbon{QStringLiteral("Lisbon"), QStringLiteral("N44:12:41.0"), QStringLiteral("W071:54:37.0"), 237};
    ASSERT_NO_FATAL_FAILURE(BuildTypedJob(*w, lisbon));
    const QString job = path(QStringLiteral("jobs/Lisbon.fmj"));
    ASSERT_EQ(Globals().gJobFilePath, job);
    const QString identity = IdentityIn(job);
    ASSERT_EQ(identity.size(), 38) << identity.toStdString();
    SetJobChanged();
    // What the session's end keeps of the changed job when no one is asked.
    const QString copy = modJobFile::SaveRecoveryCopy();
    ASSERT_TRUE(QFileInfo::exists(copy)) << copy.toStdString();
    boxes->QueueAnswer(vbNo);   // "Save changes to Lisbon?"
    ASSERT_NO_FATAL_FAILURE(CloseJob(*w));

    // Opened again: the copy is offered, and taken.
    qsizetype told = Asked().size();
    boxes->QueueAnswer(vbYes);   // "Recovery Copy of the Job"
    dialogs->Queue(job);
    ASSERT_NO_FATAL_FAILURE(Trigger(*w, "mnuFileOpenJob"));
    ASSERT_NO_FATAL_FAILURE(ExpectOpen(job, told));
    ASSERT_TRUE(Asked().mid(told).join(QStringLiteral(" | ")).contains(QStringLiteral("they were kept in the recovery copy ") + copy))
        << Asked().mid(told).join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(JobFiles().gJobChanged);

    // Save As into a read-only folder under a new name: nothing is written,
    // the copy stays.
    SmallDisk ro(path(QStringLiteral("ro")), 1024 * 1024);
    if (ro.mounted()) {
        ASSERT_TRUE(ro.ReadOnly(true));
        const QString refused = path(QStringLiteral("ro/ROJOB2.fmj"));
        told = Asked().size();
        dialogs->Queue(refused);
        boxes->QueueAnswer(vbOK);   // "Save Failed!"
        ASSERT_NO_FATAL_FAILURE(Trigger(*w, "mnuFileSaveAs"));
        ASSERT_TRUE(ro.ReadOnly(false));
        const QStringList said = Asked().mid(told);
        ASSERT_EQ(said.size(), 1) << said.join(QStringLiteral(" | ")).toStdString();
        const QString words = SystemWords(EROFS);
        EXPECT_TRUE(said[0].startsWith(QStringLiteral("Save Failed!\r\n") + refused +
                                       QStringLiteral("\r\nThe job was not saved: ")))
            << said[0].toStdString();
        EXPECT_TRUE(said[0].contains(words)) << said[0].toStdString();
        EXPECT_TRUE(said[0].contains(QStringLiteral("\r\nNothing was written under this name; the job stays open under "
                                                    "its old name ") +
                                     job + QStringLiteral(", with your changes.\r\nThat folder cannot be written; use "
                                                          "Save As to save it in a folder you can write.")))
            << said[0].toStdString();
        EXPECT_FALSE(said[0].contains(QStringLiteral("as last saved"))) << said[0].toStdString();
        EXPECT_FALSE(QFileInfo::exists(refused));
        EXPECT_EQ(Globals().gJobFilePath, job);
        EXPECT_TRUE(JobFiles().gJobChanged);
        EXPECT_TRUE(QFileInfo::exists(copy));
    } else {
        ADD_FAILURE() << "no tmpfs could be mounted for the read-only folder (needs root)";
    }

    // Save As under a new name: the copy's changes are there, the copy goes
    // and the user is told where they went.
    const QString kept = path(QStringLiteral("jobs/Lisbon kept.fmj"));
    told = Asked().size();
    dialogs->Queue(kept);
    ASSERT_NO_FATAL_FAILURE(Trigger(*w, "mnuFileSaveAs"));
    ASSERT_NO_FATAL_FAILURE(ExpectOpen(kept, told));
    const QStringList said = Asked().mid(told);
    EXPECT_TRUE(said.contains(kept + QStringLiteral("\r\nThe changes kept in the recovery copy ") + copy +
                              QStringLiteral(" are saved in this job file. The recovery copy is removed and is not "
                                             "offered again.")))
        << said.join(QStringLiteral(" | ")).toStdString();
    EXPECT_FALSE(QFileInfo::exists(copy));
    const QString newIdentity = IdentityIn(kept);
    EXPECT_EQ(newIdentity.size(), 38) << newIdentity.toStdString();
    EXPECT_NE(newIdentity, identity);
    EXPECT_EQ(IdentityIn(job), identity);
    ASSERT_NO_FATAL_FAILURE(CloseJob(*w));

    // The first job opens as last saved: nothing is offered.
    told = Asked().size();
    dialogs->Queue(job);
    ASSERT_NO_FATAL_FAILURE(Trigger(*w, "mnuFileOpenJob"));
    ASSERT_NO_FATAL_FAILURE(ExpectOpen(job, told));
    EXPECT_FALSE(Asked().mid(told).join(QStringLiteral(" | ")).contains(QStringLiteral("recovery copy")))
        << Asked().mid(told).join(QStringLiteral(" | ")).toStdString();
    EXPECT_FALSE(JobFiles().gJobChanged);
    ASSERT_NO_FATAL_FAILURE(CloseJob(*w));
}

}  // namespace
}  // namespace integration
