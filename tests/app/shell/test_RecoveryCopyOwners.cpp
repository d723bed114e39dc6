// Whose changes a recovery copy keeps, against the real program: a copy the
// program wrote as it was ended (SIGTERM) with a job changed, laid beside a
// job or in the per-user data folder, and the job opened by a fresh program
// of the same user. Only the job the copy was made in is offered it, whatever
// name it is reached by and wherever it was moved; any other job, one of the
// same name in another folder above all, is told the copy is another job's,
// and the copy is left as it is.
#include "app/jobs/JobLock.h"
#include "app/jobs/JobSchema.h"
#include "platform/db/Database.h"
#include "platform/tools/Archiver.h"
#include "platform/tools/FileTools.h"
#include "tests/app/shell/ProgramJob.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

constexpr const char* kOffer = "MsgBox [Recovery Copy of the Job] ";
constexpr const char* kAnother = "MsgBox [Recovery Copy of Another Job] ";

class RecoveryCopyOwners : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        env = programtest::UnattendedProgramEnvironment(QDir(root.path()));
    }
    QString path(const QString& rel) const { return QDir(root.path()).filePath(rel); }
    QString dataFolder() const { return path("data/orbalyx"); }

    // An FM job `folder/<name>.fmj` of the identity `guid` ("" for a job
    // saved before jobs had one: no iGUID column) on `channel`. A channel off
    // the FM band is repaired as the job opens (the default answer), so the
    // job opens changed.
    QString MakeJob(const QString& folder, const QString& name, const QString& guid, int channel) const
    {
        QTemporaryDir build;
        EXPECT_TRUE(build.isValid());
        const QString db = build.filePath(name + ".tdb");
        EXPECT_TRUE(CreateEmptyJobDB(db, true));
        {
            db::Database d(db, db::OpenMode::ReadWrite);
            d.Execute("INSERT INTO information (CDate, Comments, Source, TChan, TLat, TLon, TClass, TIClass, OffSetN, "
                      "OffSetW, ScanRange, iGUID) VALUES ('2024-01-02', 'c', 's', ?1, 42.37, 71.18, 'A', 'A', 0, 0, "
                      "100, ?2)",
                      channel, guid.isEmpty() ? QString("x") : guid);
            if (guid.isEmpty())
                d.Exec("ALTER TABLE information DROP COLUMN iGUID");
        }
        QDir().mkpath(folder);
        const QString job = QDir(folder).filePath(name + ".fmj");
        QFile::remove(job);
        Archiver().Pack(job, {db});
        return job;
    }
    // The program started on the job and waited for until the job is open;
    // "" then, else what went wrong.
    std::string StartOnTheJob(QProcess& program, const QString& job) const
    {
        return programtest::StartWithTheJobOpen(program, env, job);
    }
    // SIGTERM to the program, its end waited for (60 s, killed past that);
    // the recovery copy it says it kept, "" where it names none.
    static QString EndedKeeping(QProcess& program, QString& said)
    {
        ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
        if (!program.waitForFinished(60000)) {
            program.kill();
            program.waitForFinished();
        }
        said = QString::fromLocal8Bit(program.readAllStandardError());
        const QString mark = "; they are kept in the recovery copy ";
        const qsizetype at = said.indexOf(mark);
        if (at < 0)
            return {};
        const qsizetype from = at + mark.size();
        const qsizetype end = said.indexOf(".fmj", from);
        return end < 0 ? QString() : said.mid(from, end + 4 - from);
    }
    // A fresh program opening `job` and ending at once; what it said.
    QString OpenedBy(const QString& job)
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(ORBALYX_EXE, {job, "--quit-after-start"});
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << "still running 120 s after it was started on " << job.toStdString();
        }
        return QString::fromLocal8Bit(p.readAllStandardError());
    }
    // Every recovery copy the tests laid, beside the jobs and in the data
    // folder, removed.
    void RemoveCopies() const
    {
        for (QDirIterator it(root.path(), {"* recovered *"}, QDir::Files | QDir::Hidden,
                             QDirIterator::Subdirectories);
             it.hasNext();)
            QFile::remove(it.next());
    }

    QTemporaryDir root;
    QProcessEnvironment env;
};

QString MsgLine(const QString& said, const char* title)
{
    const qsizetype at = said.indexOf(QString::fromLatin1(title));
    return at < 0 ? QString() : said.mid(at, said.indexOf('\n', at) - at);
}

// The user's own road: `mvdir/MV.fmj` open with a change, its folder renamed
// under it (Save says "Job Folder Gone" there), then SIGTERM: the copy goes
// to the data folder. Another job of the same name, `otherdir/MV.fmj`, opened
// by a fresh program is told the copy is another job's, made from
// `mvdir/MV.fmj`, and opens as last saved, the copy left as it is; the moved
// job, opened where it is now, is offered the copy. With `otherdir/MV.fmj`
// set back to a time before the copy's program read its job, the offer of a
// copy to its own job says the file changed since, never "after".
TEST_F(RecoveryCopyOwners, ACopyInTheDataFolderIsOfferedOnlyToTheJobItWasMadeIn)
{
    const QString job = MakeJob(path("mvdir"), "MV", "{6C1D2A5E-0B9F-4E37-9A51-3F0E2D7C8B14}", 0);
    const QString other = MakeJob(path("otherdir"), "MV", "{F2A84C17-5D3E-4B6A-8E09-71C3B5D2A460}", 247);
    const QByteArray otherBytes = FileTools::ReadFile(other);
    QProcess program;
    ASSERT_EQ(StartOnTheJob(program, job), "");
    ASSERT_TRUE(QDir().rename(path("mvdir"), path("moveddir")));
    QString said;
    const QString copy = EndedKeeping(program, said);
    ASSERT_TRUE(copy.startsWith(dataFolder() + "/MV recovered ")) << said.toStdString();
    ASSERT_TRUE(QFileInfo::exists(copy)) << said.toStdString();
    const QByteArray copyBytes = FileTools::ReadFile(copy);

    said = OpenedBy(other);
    EXPECT_FALSE(said.contains(kOffer)) << said.toStdString();
    const QString told = MsgLine(said, kAnother);
    EXPECT_TRUE(told.startsWith(QString(kAnother) + copy + " / This recovery copy holds the changes of another job, made "
                                "from " + job + ", not of this job"))
        << said.toStdString();
    EXPECT_TRUE(FileTools::ReadFile(copy) == copyBytes);
    EXPECT_TRUE(FileTools::ReadFile(other) == otherBytes);

    // The job moved with its folder is the job the copy was made in.
    const QString moved = path("moveddir/MV.fmj");
    said = OpenedBy(moved);
    EXPECT_FALSE(said.contains(kAnother)) << said.toStdString();
    EXPECT_TRUE(said.contains(QString(kOffer) + moved + " / The program was ended with unsaved changes in this job; "
                              "they were kept in the recovery copy " + copy + "."))
        << said.toStdString();
}

// The stamps of the job file as the copy's program read it and as it is now,
// said as they are: a file dated later is "written ... after" that program
// read it; one set back to an earlier time has "changed since", never "after".
TEST_F(RecoveryCopyOwners, TheOfferSaysAfterOnlyOfAJobFileDatedLater)
{
    const QString job = MakeJob(path("stampdir"), "Stamp", "{0D5E8F31-7A2B-4C69-B1E4-9F6A3D2C7E05}", 0);
    const QByteArray jobBytes = FileTools::ReadFile(job);
    QProcess program;
    ASSERT_EQ(StartOnTheJob(program, job), "");
    const QDateTime read = QFileInfo(job).lastModified();
    QString said;
    const QString copy = EndedKeeping(program, said);
    ASSERT_TRUE(QFileInfo::exists(copy)) << said.toStdString();
    const QByteArray copyBytes = FileTools::ReadFile(copy);
    const struct {
        const char* what;
        int shiftSeconds;
        bool after;
    } cases[] = {{"set back two hours", -7200, false}, {"dated an hour later", 3600, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FileTools::WriteFileAtomic(copy, copyBytes);
        FileTools::WriteFileAtomic(job, jobBytes);
        const QDateTime when = read.addSecs(c.shiftSeconds);
        {
            QFile f(job);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
        }
        said = OpenedBy(job);
        const QString offer = MsgLine(said, kOffer);
        ASSERT_FALSE(offer.isEmpty()) << said.toStdString();
        const QString time = when.toString("yyyy-MM-dd HH:mm:ss");
        EXPECT_EQ(offer.contains("The job file was written at " + time +
                                 ", after the program that kept this copy last read or saved it"),
                  c.after)
            << offer.toStdString();
        EXPECT_EQ(offer.contains("The job file has changed since the program that kept this copy last read or saved "
                                 "it (it is dated " + time + "; the file that program had was dated " +
                                 read.toString("yyyy-MM-dd HH:mm:ss") + ")"),
                  !c.after)
            << offer.toStdString();
    }
}

// The table built from outside: one copy the program kept of a job with an
// identity, and one of a job saved before jobs had one, each laid beside the
// job opened or in the data folder, and that job opened by a fresh program:
// the job itself, a job of the same name in another folder, the job reached
// through a symbolic link and through a hard link, and the job moved to
// another folder after the copy was made. Offered where the copy is the
// job's (the default Yes takes it), else named as another job's with the path
// it was made from and left as it is.
TEST_F(RecoveryCopyOwners, EachCopyIsOfferedOnlyToItsOwnJobWhereverItLies)
{
    enum Opened { Itself, SameNameElsewhere, ThroughSymlink, ThroughHardLink, MovedAway, CopiedElsewhere };
    enum Lies { Beside, InDataFolder };
    struct Made {
        QString job, copyName;
        QByteArray jobBytes, copyBytes;
    };
    const auto make = [&](const QString& name, const QString& guid, Made& m) {
        m.job = MakeJob(path("home"), name, guid, 0);
        m.jobBytes = FileTools::ReadFile(m.job);
        QProcess program;
        ASSERT_EQ(StartOnTheJob(program, m.job), "");
        QString said;
        const QString copy = EndedKeeping(program, said);
        ASSERT_TRUE(copy.startsWith(path("home/") + name + " recovered ")) << said.toStdString();
        m.copyBytes = FileTools::ReadFile(copy);
        m.copyName = QFileInfo(copy).fileName();
        QFile::remove(copy);
    };
    Made withId, older;
    ASSERT_NO_FATAL_FAILURE(make("Wtn", "{93B7E2C4-1F0A-4D58-B6E3-2A9C7F1D5E80}", withId));
    ASSERT_NO_FATAL_FAILURE(make("Old", "", older));

    const struct {
        const char* what;
        bool identity;
        Opened opened;
        Lies lies;
        bool offered;
    } cases[] = {
        {"the job itself, beside it", true, Itself, Beside, true},
        {"the job itself, in the data folder", true, Itself, InDataFolder, true},
        {"a same-named job elsewhere, beside it", true, SameNameElsewhere, Beside, false},
        {"a same-named job elsewhere, in the data folder", true, SameNameElsewhere, InDataFolder, false},
        {"through a symbolic link, beside the job", true, ThroughSymlink, Beside, true},
        {"through a symbolic link, in the data folder", true, ThroughSymlink, InDataFolder, true},
        {"through a hard link, beside the link", true, ThroughHardLink, Beside, true},
        {"through a hard link, in the data folder", true, ThroughHardLink, InDataFolder, true},
        {"moved away, beside it", true, MovedAway, Beside, true},
        {"moved away, in the data folder", true, MovedAway, InDataFolder, true},
        {"a copy of the job made outside the program, beside it", true, CopiedElsewhere, Beside, false},
        {"a copy of the job made outside the program, in the data folder", true, CopiedElsewhere, InDataFolder, false},
        {"an older job itself, beside it", false, Itself, Beside, true},
        {"an older job itself, in the data folder", false, Itself, InDataFolder, true},
        {"an older same-named job elsewhere, in the data folder", false, SameNameElsewhere, InDataFolder, false},
        {"an older job through a symbolic link, in the data folder", false, ThroughSymlink, InDataFolder, true},
        {"an older job moved away, in the data folder", false, MovedAway, InDataFolder, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Made& m = c.identity ? withId : older;
        const QString name = QFileInfo(m.job).completeBaseName();
        RemoveCopies();
        for (const char* d : {"elsewhere", "links", "hard", "moved"})
            QDir(path(d)).removeRecursively();
        FileTools::WriteFileAtomic(m.job, m.jobBytes);
        QString opened = m.job;
        switch (c.opened) {
        case Itself:
            break;
        case SameNameElsewhere:
            // Another job of that name: its own identity, its own channel.
            opened = MakeJob(path("elsewhere"), name,
                             c.identity ? "{4E0C9B72-8D15-4A3F-9C6E-B27D05F1A389}" : "", 247);
            break;
        case ThroughSymlink:
            QDir().mkpath(path("links"));
            opened = path("links/" + name + ".fmj");
            ASSERT_TRUE(QFile::link(m.job, opened));
            break;
        case ThroughHardLink:
            QDir().mkpath(path("hard"));
            opened = path("hard/" + name + ".fmj");
            ASSERT_EQ(::link(QFile::encodeName(m.job).constData(), QFile::encodeName(opened).constData()), 0);
            break;
        case CopiedElsewhere:
            // The same job twice: the changes are the file's they were made in.
            QDir().mkpath(path("elsewhere"));
            opened = path("elsewhere/" + name + ".fmj");
            ASSERT_TRUE(QFile::copy(m.job, opened));
            break;
        case MovedAway:
            QDir().mkpath(path("moved"));
            opened = path("moved/" + name + ".fmj");
            ASSERT_TRUE(QFile::rename(m.job, opened));
            break;
        }
        const QString copy = QDir(c.lies == Beside ? QFileInfo(opened).absolutePath() : dataFolder())
                                 .filePath(m.copyName);
        QDir().mkpath(QFileInfo(copy).absolutePath());
        FileTools::WriteFileAtomic(copy, m.copyBytes);
        const QByteArray openedBytes = FileTools::ReadFile(opened);

        const QString said = OpenedBy(opened);
        if (c.offered) {
            EXPECT_TRUE(said.contains(QString(kOffer) + opened + " / The program was ended with unsaved changes in "
                                      "this job; they were kept in the recovery copy " + copy + "."))
                << said.toStdString();
            EXPECT_FALSE(said.contains(kAnother)) << said.toStdString();
        } else {
            EXPECT_FALSE(said.contains(kOffer)) << said.toStdString();
            const QString why = c.opened == CopiedElsewhere
                                    ? "This recovery copy holds the changes of the job " + m.job + ", which is still there"
                                    : "This recovery copy holds the changes of another job, made from " + m.job +
                                          ", not of this job";
            EXPECT_TRUE(MsgLine(said, kAnother).startsWith(QString(kAnother) + copy + " / " + why))
                << said.toStdString();
            EXPECT_TRUE(FileTools::ReadFile(copy) == m.copyBytes);   // left as it is
            EXPECT_TRUE(FileTools::ReadFile(opened) == openedBytes);
        }
        if (c.opened == MovedAway) {
            ASSERT_TRUE(QFile::rename(opened, m.job));
        }
    }
}

}  // namespace
