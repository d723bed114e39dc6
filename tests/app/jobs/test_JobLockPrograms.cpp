// Two or three programs on one job, each a real process: the test program
// itself and copies of it run as children. The lock beside the job file is
// made before the job loads, so of two programs opening the job at one moment
// one is told; a program that opens it anyway is named to a later opener; a
// lock is judged dead only when its process is gone, is another program, or
// started after the lock was written; and a close takes away only this
// program's part of the lock.
#include "JobFileFixture.h"

#include "app/jobs/JobLock.h"
#include "app/jobs/modJobFile.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QSysInfo>
#include <QThread>

#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kBoundMs = 30000;   // no step of a child takes nearly as long

bool WaitForFile(const QString& file, int boundMs)
{
    QDeadlineTimer bound(boundMs);
    while (!QFileInfo::exists(file)) {
        if (bound.hasExpired())
            return false;
        QThread::msleep(1);
    }
    return true;
}

void Touch(const QString& file) { FileTools::WriteFileAtomic(file, QByteArray("x")); }

// A file system without hard links: the link step fails as it would there.
int NoHardLink(const char*, const char*)
{
    errno = EPERM;
    return -1;
}

// What a child program met: whether the job opened, and the boxes it showed.
struct Met {
    bool opened = false;
    QStringList asked;
};

// A copy of this program: the test program run again, in the one helper test
// below that only such a child runs. It says it is ready, waits for the go
// file of its folder, opens the job it is given (answering the box about a
// job open elsewhere with `answer`), writes what it met, holds the job until
// its quit file appears and then closes it.
class OtherProgram {
public:
    OtherProgram(const QString& folder, const QString& name, const QString& job, int answer, bool hardLinks = true)
        : folder_(folder), name_(name)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!hardLinks)
            env.insert("ORBALYX_OTHER_NO_HARD_LINKS", "1");
        env.insert("ORBALYX_OTHER_DIR", folder);
        env.insert("ORBALYX_OTHER_NAME", name);
        env.insert("ORBALYX_OTHER_JOB", job);
        env.insert("ORBALYX_OTHER_ANSWER", QString::number(answer));
        p_.setProcessEnvironment(env);
        p_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p_.setStandardOutputFile(QProcess::nullDevice());
        p_.start(QCoreApplication::applicationFilePath(),
                 {"--gtest_also_run_disabled_tests", "--gtest_filter=JobLockProgramsTest.DISABLED_OtherProgram"});
    }
    ~OtherProgram()
    {
        if (p_.state() != QProcess::NotRunning) {
            Touch(File("quit"));
            if (!p_.waitForFinished(kBoundMs))
                p_.kill();
            p_.waitForFinished(kBoundMs);
        }
    }
    bool Ready() { return p_.waitForStarted(kBoundMs) && WaitForFile(File("ready"), kBoundMs); }
    qint64 pid() const { return p_.processId(); }
    bool Done() { return WaitForFile(File("result"), kBoundMs); }
    Met Result() const
    {
        const QStringList parts = QString::fromUtf8(FileTools::ReadFile(File("result"))).split("\n---\n");
        Met m;
        m.opened = parts.value(0) == "opened=1";
        m.asked = parts.mid(1);
        m.asked.removeAll(QString());
        return m;
    }
    // Closes its job and ends; true when it ended in time, cleanly.
    bool Quit()
    {
        Touch(File("quit"));
        return p_.waitForFinished(kBoundMs) && p_.exitStatus() == QProcess::NormalExit && p_.exitCode() == 0;
    }

private:
    QString File(const QString& what) const { return QDir(folder_).filePath(name_ + "." + what); }
    QString folder_, name_;
    QProcess p_;
};

class JobLockProgramsTest : public JobFileTest {
protected:
    QString Talk() const { return path("talk"); }
    void TearDown() override
    {
        JobLock::SetHardLinkCall(nullptr);
        JobFileTest::TearDown();
    }
    std::unique_ptr<OtherProgram> Other(const QString& name, const QString& job, int answer = vbNo,
                                        bool hardLinks = true)
    {
        QDir().mkpath(Talk());
        auto o = std::make_unique<OtherProgram>(Talk(), name, job, answer, hardLinks);
        EXPECT_TRUE(o->Ready()) << name.toStdString();
        return o;
    }
    void Go() const { Touch(QDir(Talk()).filePath("go")); }
    void WriteLock(const QString& job, const QString& host, qint64 pid, const QDateTime& since)
    {
        FileTools::WriteFileAtomic(JobLock::LockPathOf(job),
                                   QStringLiteral("host=%1\npid=%2\nuser=other\nsince=%3\n")
                                       .arg(host)
                                       .arg(pid)
                                       .arg(since.toString(Qt::ISODateWithMs))
                                       .toUtf8());
    }
    static QString ElsewhereText(qint64 pid)
    {
        return QStringLiteral("This job is open in another program: process %1").arg(pid);
    }
    // The other program, once done, has not opened the job: it was told of
    // this one.
    static void ExpectToldOfThisProgram(OtherProgram& other)
    {
        ASSERT_TRUE(other.Done());
        const Met m = other.Result();
        EXPECT_FALSE(m.opened);
        ASSERT_EQ(m.asked.size(), 1) << m.asked.join(" | ").toStdString();
        EXPECT_TRUE(m.asked[0].contains(ElsewhereText(QCoreApplication::applicationPid()))) << m.asked[0].toStdString();
    }
    std::vector<qint64> HolderPids(const QString& job)
    {
        std::vector<qint64> pids;
        for (const JobLock::Holder& h : JobLock::ReadHolders(job))
            pids.push_back(h.pid);
        return pids;
    }
};

}  // namespace

// The child's side (run only as a child: the parent names its folder).
TEST_F(JobLockProgramsTest, DISABLED_OtherProgram)
{
    const QString folder = qEnvironmentVariable("ORBALYX_OTHER_DIR");
    if (folder.isEmpty())
        GTEST_SKIP();
    const QString name = qEnvironmentVariable("ORBALYX_OTHER_NAME");
    const QString job = qEnvironmentVariable("ORBALYX_OTHER_JOB");
    const auto file = [&](const QString& what) { return QDir(folder).filePath(name + "." + what); };
    if (qEnvironmentVariableIsSet("ORBALYX_OTHER_NO_HARD_LINKS"))
        JobLock::SetHardLinkCall(NoHardLink);
    Touch(file("ready"));
    ASSERT_TRUE(WaitForFile(QDir(folder).filePath("go"), kBoundMs));
    msg->QueueAnswer(qEnvironmentVariableIntValue("ORBALYX_OTHER_ANSWER"));
    modJobFile::OpenJob(job);
    QString text = modJobFile::JobIsOpen() ? "opened=1" : "opened=0";
    for (const QString& s : shown())
        text += "\n---\n" + s;
    FileTools::WriteFileAtomic(file("result"), text.toUtf8());
    ASSERT_TRUE(WaitForFile(file("quit"), 3 * kBoundMs));
    modJobFile::CloseJob(true);
}

// Two programs open one job at one moment: one opens it without a word, the
// other is told of that one and, answering No, does not open it.
TEST_F(JobLockProgramsTest, TwoProgramsOpeningOneJobAtOneMomentTheSecondIsTold)
{
    const QString job = MakeFMJobFile("Kans");
    auto a = Other("a", job);
    auto b = Other("b", job);
    Go();
    ASSERT_TRUE(a->Done());
    ASSERT_TRUE(b->Done());
    const Met ma = a->Result(), mb = b->Result();
    ASSERT_NE(ma.opened, mb.opened) << "both opened: " << ma.opened;
    const Met& first = ma.opened ? ma : mb;
    const Met& second = ma.opened ? mb : ma;
    const qint64 firstPid = ma.opened ? a->pid() : b->pid();
    EXPECT_TRUE(first.asked.isEmpty()) << first.asked.join(" | ").toStdString();
    ASSERT_EQ(second.asked.size(), 1) << second.asked.join(" | ").toStdString();
    EXPECT_TRUE(second.asked[0].contains(ElsewhereText(firstPid))) << second.asked[0].toStdString();
    EXPECT_EQ(HolderPids(job), std::vector<qint64>{firstPid});
    EXPECT_TRUE(a->Quit());
    EXPECT_TRUE(b->Quit());
    EXPECT_FALSE(QFileInfo::exists(JobLock::LockPathOf(job)));
}

// Yes to "Job Open Elsewhere" names this program in the lock too: once the
// first program closes, a third opener is told of this one; and the first
// program's close leaves this program's part of the lock.
TEST_F(JobLockProgramsTest, AProgramThatOpensAJobAnywayIsNamedToTheNextOpener)
{
    const QString job = MakeFMJobFile("Kans");
    auto first = Other("first", job);
    Go();
    ASSERT_TRUE(first->Done());
    ASSERT_TRUE(first->Result().opened);

    msg->QueueAnswer(vbYes);
    modJobFile::OpenJob(job);
    ASSERT_TRUE(modJobFile::JobIsOpen());
    ASSERT_EQ(shown().size(), 1);
    EXPECT_TRUE(shown()[0].contains(ElsewhereText(first->pid()))) << shown()[0].toStdString();

    ASSERT_TRUE(first->Quit());
    EXPECT_EQ(HolderPids(job), std::vector<qint64>{QCoreApplication::applicationPid()});

    auto third = Other("third", job);
    ExpectToldOfThisProgram(*third);
    EXPECT_TRUE(third->Quit());

    modJobFile::CloseJob(true);
    EXPECT_FALSE(QFileInfo::exists(JobLock::LockPathOf(job)));
}

// This program's close removes only its own part of the lock: after another
// program joined it, or took it over, that program's lock stays.
TEST_F(JobLockProgramsTest, ACloseLeavesTheLockOfAProgramThatJoinedOrTookItOver)
{
    const QString job = MakeFMJobFile("Kans");
    for (const bool takenOver : {false, true}) {
        SCOPED_TRACE(takenOver ? "taken over" : "joined");
        msg->Clear();
        modJobFile::OpenJob(job);
        ASSERT_TRUE(modJobFile::JobIsOpen());
        ASSERT_EQ(HolderPids(job), std::vector<qint64>{QCoreApplication::applicationPid()});
        auto other = Other(takenOver ? "taker" : "joiner", job, vbYes);
        if (takenOver)
            WriteLock(job, QSysInfo::machineHostName(), other->pid(), QDateTime::currentDateTimeUtc());
        Go();
        ASSERT_TRUE(other->Done());
        ASSERT_TRUE(other->Result().opened);
        const std::vector<qint64> before = HolderPids(job);
        ASSERT_EQ(before.back(), other->pid());

        modJobFile::CloseJob(true);
        EXPECT_EQ(HolderPids(job), std::vector<qint64>{other->pid()});
        EXPECT_TRUE(other->Quit());
        EXPECT_FALSE(QFileInfo::exists(JobLock::LockPathOf(job)));
        QFile::remove(QDir(Talk()).filePath("go"));
    }
}

// Which locks count as held. A lock of another host cannot be judged and is
// held; on this host a lock is dead when its process ended, runs another
// program (its number given again), or started after the lock's time.
TEST_F(JobLockProgramsTest, ALockIsHeldUnlessItsProcessIsGoneAnotherProgramOrLater)
{
    const QString job = MakeFMJobFile("Kans");
    auto copy = Other("copy", job);   // a copy of this program that runs on
    QProcess sleeper;                   // another program that runs on
    sleeper.start("sleep", {"60"});
    ASSERT_TRUE(sleeper.waitForStarted(kBoundMs));
    QProcess ended;
    ended.start("true", {});
    ASSERT_TRUE(ended.waitForStarted(kBoundMs));
    const qint64 endedPid = ended.processId();
    ASSERT_TRUE(ended.waitForFinished(kBoundMs));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QString here = QSysInfo::machineHostName();

    struct Case {
        const char* what;
        QString host;
        qint64 pid;
        QDateTime since;
        bool held;
    };
    const Case cases[] = {
        {"another host, a live number", "far-site.example", copy->pid(), now, true},
        {"another host, a number no process has", "far-site.example", endedPid, now, true},
        {"this host, a copy of this program since before the lock", here, copy->pid(), now, true},
        {"this host, a copy started after the lock's time", here, copy->pid(), now.addSecs(-3600), false},
        {"this host, another program", here, sleeper.processId(), now, false},
        {"this host, a process that ended", here, endedPid, now, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        msg->Clear();
        WriteLock(job, c.host, c.pid, c.since);
        modJobFile::OpenJob(job);   // No to a box
        EXPECT_EQ(modJobFile::JobIsOpen(), !c.held);
        if (c.held) {
            ASSERT_EQ(shown().size(), 1);
            EXPECT_TRUE(shown()[0].contains(ElsewhereText(c.pid))) << shown()[0].toStdString();
            EXPECT_EQ(HolderPids(job), std::vector<qint64>{c.pid});
        } else {
            EXPECT_TRUE(shown().isEmpty()) << shown().join(" | ").toStdString();
            EXPECT_EQ(HolderPids(job), std::vector<qint64>{QCoreApplication::applicationPid()});
        }
        modJobFile::CloseJob(true);
    }
    sleeper.kill();
    sleeper.waitForFinished(kBoundMs);
    Go();
    EXPECT_TRUE(copy->Done());
}

// On a file system without hard links the lock is made by an exclusive
// create: this program opens the job and holds its lock; another program on
// the same file system then is told of this one and, answering No, does not
// open it, and this program's lock is as this program wrote it.
TEST_F(JobLockProgramsTest, WithoutHardLinksTheSecondOpenerIsToldAndTheFirstLockStays)
{
    const QString job = MakeFMJobFile("Kans");
    JobLock::SetHardLinkCall(NoHardLink);
    modJobFile::OpenJob(job);
    ASSERT_TRUE(modJobFile::JobIsOpen());
    EXPECT_TRUE(shown().isEmpty()) << shown().join(" | ").toStdString();
    const QByteArray ours = FileTools::ReadFile(JobLock::LockPathOf(job));
    ASSERT_EQ(HolderPids(job), std::vector<qint64>{QCoreApplication::applicationPid()});

    auto second = Other("second", job, vbNo, false);
    Go();
    ExpectToldOfThisProgram(*second);
    EXPECT_EQ(FileTools::ReadFile(JobLock::LockPathOf(job)), ours);
    EXPECT_TRUE(second->Quit());
    EXPECT_EQ(FileTools::ReadFile(JobLock::LockPathOf(job)), ours);

    modJobFile::CloseJob(true);
    EXPECT_FALSE(QFileInfo::exists(JobLock::LockPathOf(job)));
}

// A job opened through a symbolic link to its file is held at the file the
// link names: a program opening it by the other path, the real one or the
// link, is told. Saved through the link, the file the link names holds the
// save and the link stays a link.
TEST_F(JobLockProgramsTest, AJobOpenedThroughAFileLinkIsHeldAndSavedAtTheFileTheLinkNames)
{
    FakeDrawing draw;
    SetDrawingFileHooks(draw.hooks());
    const QString job = MakeFMJobFile("Kans");
    QDir().mkpath(path("links"));
    const QString link = path("links/link.fmj");
    ASSERT_TRUE(QFile::link("../jobs/Kans.fmj", link));
    struct Case {
        const char* what;
        QString mine, theirs;
    };
    const Case cases[] = {{"this program has the link, the other the job", link, job},
                          {"this program has the job, the other the link", job, link}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        msg->Clear();
        modJobFile::OpenJob(c.mine);
        ASSERT_TRUE(modJobFile::JobIsOpen());
        EXPECT_TRUE(shown().isEmpty()) << shown().join(" | ").toStdString();
        auto other = Other(QFileInfo(c.theirs).completeBaseName(), c.theirs);
        Go();
        ExpectToldOfThisProgram(*other);
        EXPECT_TRUE(other->Quit());
        modJobFile::CloseJob(true);
        EXPECT_FALSE(QFileInfo::exists(JobLock::LockPathOf(job)));
        EXPECT_FALSE(QFileInfo::exists(path("links/.link.fmj.lock")));
        QFile::remove(QDir(Talk()).filePath("go"));
    }

    msg->Clear();
    modJobFile::OpenJob(link);
    ASSERT_TRUE(modJobFile::JobIsOpen());
    draw.labels = QStringList{"saved through the link"};
    SetJobChanged();
    msg->QueueAnswer(vbOK);   // "Replace"
    ASSERT_TRUE(modJobFile::SaveJob(false));
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), QFileInfo(job).absoluteFilePath());
    EXPECT_TRUE(Entries(job).contains("link.mlf")) << Entries(job).join(", ").toStdString();
    modJobFile::CloseJob(true);

    // The job file the link names opens with the save in it.
    draw.labels.clear();
    modJobFile::OpenJob(job);
    ASSERT_TRUE(modJobFile::JobIsOpen());
    EXPECT_EQ(draw.labels, QStringList{"saved through the link"});
    modJobFile::CloseJob(true);
}

// A file under the job lock's name that is no lock (a job saved under that
// name, a link, notes) is never written over or removed: the job opens
// without a lock, the user is told so, and the file is as it was after the
// close.
TEST_F(JobLockProgramsTest, AFileUnderTheLocksNameThatIsNoLockIsLeftAsItIs)
{
    const QString job = MakeFMJobFile("Kans");
    const QString lock = JobLock::LockPathOf(job);
    const QString other = MakeFMJobFile("Other");
    const QString deadLock = path("jobs/dead.lock");
    FileTools::WriteFileAtomic(deadLock, QByteArray("host=") + QSysInfo::machineHostName().toUtf8() +
                                             "\npid=999999999\nuser=x\nsince=2020-01-01T00:00:00.000Z\n");
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"a job saved under the lock's name", [&] { ASSERT_TRUE(QFile::copy(other, lock)); }},
        {"notes", [&] { FileTools::WriteFileAtomic(lock, "call the site owner\nhost=later\n"); }},
        {"a link to a dead lock", [&] { ASSERT_TRUE(QFile::link(deadLock, lock)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        msg->Clear();
        c.make();
        const QByteArray before = FileTools::ReadFile(lock);
        const bool wasLink = QFileInfo(lock).isSymLink();
        modJobFile::OpenJob(job);
        EXPECT_TRUE(modJobFile::JobIsOpen());
        ASSERT_EQ(shown().size(), 1) << shown().join(" | ").toStdString();
        EXPECT_TRUE(shown()[0].startsWith(lock + "\r\nThis file has the name of the job's lock but is no lock"))
            << shown()[0].toStdString();
        modJobFile::CloseJob(true);
        EXPECT_EQ(FileTools::ReadFile(lock), before);
        EXPECT_EQ(QFileInfo(lock).isSymLink(), wasLink);
        QFile::remove(lock);
    }
    EXPECT_TRUE(QFileInfo::exists(deadLock));
}

// A lock's reader passes over lines of no holder's key (blank lines, lines of
// spaces, a line of another holder's text broken off) wherever they stand:
// before the first holder, between holders and after the last. Each holder
// the lock names is named to the user, and the job is not opened unasked.
TEST_F(JobLockProgramsTest, ALockWithLinesOfAnotherKindStillNamesEachHolder)
{
    const QString job = MakeFMJobFile("Kans");
    const QString first = "host=far-site.example\npid=4711\nuser=jane\nsince=2026-01-02T03:04:05.006Z\n";
    const QString second = "host=tower.example\npid=815\nuser=raj\nsince=2026-02-03T04:05:06.007Z\n";
    struct Case {
        const char* what;
        QString text;
    };
    const Case cases[] = {
        {"a blank line first", "\n" + first + second},
        {"a line of spaces first", "   \t\n" + first + second},
        {"lines between", first + "\n \n" + second},
        {"lines after", first + second + "\n\n  \n"},
        {"before, between and after, CR LF", QString("\r\n" + first + "\r\n" + second + "\r\n").replace("\n", "\r\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        msg->Clear();
        FileTools::WriteFileAtomic(JobLock::LockPathOf(job), c.text.toUtf8());
        EXPECT_EQ(HolderPids(job), (std::vector<qint64>{4711, 815}));
        modJobFile::OpenJob(job);   // No to a box
        EXPECT_FALSE(modJobFile::JobIsOpen());
        ASSERT_EQ(shown().size(), 1) << shown().join(" | ").toStdString();
        EXPECT_TRUE(shown()[0].contains("This job is open in another program: process 4711 of jane on host "
                                        "far-site.example since 2026-01-02T03:04:05.006Z; process 815 of raj on host "
                                        "tower.example since 2026-02-03T04:05:06.007Z."))
            << shown()[0].toStdString();
        QFile::remove(JobLock::LockPathOf(job));
    }
}

// One program opens a job through a link and then again by the file's own
// name (and the other way round), the first not closed: the lock beside the
// file the link names stays, naming this program, and goes with the close.
TEST_F(JobLockProgramsTest, AJobOpenedAgainByItsOtherPathKeepsItsLock)
{
    const QString job = MakeFMJobFile("Kans");
    QDir().mkpath(path("links"));
    const QString link = path("links/link.fmj");
    ASSERT_TRUE(QFile::link("../jobs/Kans.fmj", link));
    const qint64 us = QCoreApplication::applicationPid();
    struct Case {
        const char* what;
        QString first, then;
    };
    const Case cases[] = {{"the link, then the job's own name", link, job},
                          {"the job's own name, then the link", job, link}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        msg->Clear();
        modJobFile::OpenJob(c.first);
        ASSERT_TRUE(modJobFile::JobIsOpen());
        modJobFile::OpenJob(c.then);
        ASSERT_TRUE(modJobFile::JobIsOpen());
        EXPECT_TRUE(shown().isEmpty()) << shown().join(" | ").toStdString();
        EXPECT_EQ(HolderPids(job), std::vector<qint64>{us});
        EXPECT_FALSE(QFileInfo::exists(path("links/.link.fmj.lock")));
        // Another program is told of this one by either path.
        auto other = Other("other", c.first);
        Go();
        ExpectToldOfThisProgram(*other);
        EXPECT_TRUE(other->Quit());
        QFile::remove(QDir(Talk()).filePath("go"));
        modJobFile::CloseJob(true);
        EXPECT_FALSE(QFileInfo::exists(JobLock::LockPathOf(job)));
    }
}

// A job file with a second name (a hard link beside it): a program opening
// it by either name is told of the program that has it open by the other,
// and a save by one name is the job both names hold.
TEST_F(JobLockProgramsTest, AJobFileWithTwoNamesIsOneJob)
{
    FakeDrawing draw;
    SetDrawingFileHooks(draw.hooks());
    const QString job = MakeFMJobFile("Sioux");
    const QString hard = path("jobs/SiouxHard.fmj");
    ASSERT_EQ(::link(QFile::encodeName(job).constData(), QFile::encodeName(hard).constData()), 0);
    struct Case {
        const char* what;
        QString mine, theirs;
    };
    const Case cases[] = {{"this program by the first name, the other by the second", job, hard},
                          {"this program by the second name, the other by the first", hard, job}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        msg->Clear();
        modJobFile::OpenJob(c.mine);
        ASSERT_TRUE(modJobFile::JobIsOpen());
        EXPECT_TRUE(shown().isEmpty()) << shown().join(" | ").toStdString();
        auto other = Other(QFileInfo(c.theirs).completeBaseName(), c.theirs);
        Go();
        ASSERT_TRUE(other->Done());
        const Met m = other->Result();
        EXPECT_FALSE(m.opened);
        ASSERT_EQ(m.asked.size(), 1) << m.asked.join(" | ").toStdString();
        EXPECT_TRUE(m.asked[0].contains(ElsewhereText(QCoreApplication::applicationPid())));
        EXPECT_TRUE(m.asked[0].contains(", by the job file's other name " + c.mine)) << m.asked[0].toStdString();
        EXPECT_TRUE(other->Quit());
        // The other program answered No: it left no lock of its own.
        EXPECT_FALSE(QFileInfo::exists(JobLock::LockPathOf(c.theirs)));
        QFile::remove(QDir(Talk()).filePath("go"));
        modJobFile::CloseJob(true);
    }

    // Saved by the second name, the first name holds the save: one file.
    msg->Clear();
    modJobFile::OpenJob(hard);
    ASSERT_TRUE(modJobFile::JobIsOpen());
    draw.labels = QStringList{"saved by the second name"};
    SetJobChanged();
    msg->QueueAnswer(vbOK);   // "Replace"
    ASSERT_TRUE(modJobFile::SaveJob(false));
    modJobFile::CloseJob(true);
    struct stat a {}, b {};
    ASSERT_EQ(::stat(QFile::encodeName(job).constData(), &a), 0);
    ASSERT_EQ(::stat(QFile::encodeName(hard).constData(), &b), 0);
    EXPECT_EQ(a.st_ino, b.st_ino);
    EXPECT_EQ(a.st_nlink, 2u);
    draw.labels.clear();
    modJobFile::OpenJob(job);
    ASSERT_TRUE(modJobFile::JobIsOpen());
    EXPECT_EQ(draw.labels, QStringList{"saved by the second name"});
    modJobFile::CloseJob(true);
}

// Another program puts a file of the job file's size and time in its place (a
// copy that kept its time, as `cp -p` makes): a save here still asks before it
// writes over that file, and No leaves it as it is.
TEST_F(JobLockProgramsTest, AJobFileReplacedByOneOfItsSizeAndTimeIsAskedAbout)
{
    const QString job = MakeFMJobFile("Kans");
    modJobFile::OpenJob(job);
    ASSERT_TRUE(modJobFile::JobIsOpen());
    QByteArray bytes = FileTools::ReadFile(job);
    const QDateTime when = QFileInfo(job).lastModified();
    bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x20);
    const QString other = path("jobs/other.kept");
    FileTools::WriteFileAtomic(other, bytes);
    {
        QFile f(other);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    }
    ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(job).constData()), 0);
    ASSERT_EQ(QFileInfo(job).size(), bytes.size());
    ASSERT_EQ(QFileInfo(job).lastModified(), when);

    msg->Clear();
    SetJobChanged();
    msg->QueueAnswer(vbOK);   // "Replace"
    msg->QueueAnswer(vbNo);   // "Job Changed on Disk"
    EXPECT_FALSE(modJobFile::SaveJob(false));
    ASSERT_EQ(shown().size(), 2) << shown().join(" | ").toStdString();
    EXPECT_TRUE(shown()[1].contains("The job file has changed on disk since this program opened or last saved it"))
        << shown()[1].toStdString();
    EXPECT_EQ(FileTools::ReadFile(job), bytes);
    SetJobChanged(false);
    modJobFile::CloseJob(true);
}

// The job file's other names (hard links) as the open finds them: one beside
// it, one beside it that is a hidden file, one only a case away from its name,
// each found, so the open says nothing and a program opening the job by the
// other name is told of this one; a name in another folder is not found from
// the job's own, and the open says so.
TEST_F(JobLockProgramsTest, EveryOtherNameOfTheJobBesideItIsFound)
{
    const struct {
        const char* what;
        const char* name;
        const char* other;     // under the test's folder
        bool opensByOther;     // this program opens the job by the other name
        bool beside;           // in the job's own folder
    } cases[] = {
        {"beside it", "Hastings", "jobs/Hastings two.fmj", false, true},
        {"beside it, hidden", "Holdrege", "jobs/.Holdrege kept.fmj", true, true},
        {"beside it, hidden, opened by the plain name", "Minden", "jobs/.Minden.fmj", false, true},
        {"only a case away", "Lexington", "jobs/lexington.fmj", true, true},
        {"in another folder", "Cozad", "elsewhere/Cozad.fmj", false, false},
    };
    ASSERT_TRUE(QDir().mkpath(path("elsewhere")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString job = MakeFMJobFile(c.name);
        const QString other = path(c.other);
        ASSERT_EQ(::link(QFile::encodeName(job).constData(), QFile::encodeName(other).constData()), 0);
        const QString mine = c.opensByOther ? other : job, theirs = c.opensByOther ? job : other;
        msg->Clear();
        modJobFile::OpenJob(mine);
        ASSERT_TRUE(modJobFile::JobIsOpen());
        if (!c.beside) {
            ASSERT_EQ(shown().size(), 1) << shown().join(" | ").toStdString();
            EXPECT_TRUE(shown()[0].contains("This job file has 1 other name(s) in other folders (hard links)."))
                << shown()[0].toStdString();
            modJobFile::CloseJob(true);
            continue;
        }
        EXPECT_TRUE(shown().isEmpty()) << shown().join(" | ").toStdString();
        auto program = Other(QString::fromLatin1(c.name), theirs);
        Go();
        ExpectToldOfThisProgram(*program);
        EXPECT_TRUE(program->Quit());
        QFile::remove(QDir(Talk()).filePath("go"));
        modJobFile::CloseJob(true);
    }
}

// A second name of the job file in another folder cannot be found from the
// job's own: the open says so, naming how many such names there are; a name
// beside it is no such name.
TEST_F(JobLockProgramsTest, AJobFileWithANameInAnotherFolderIsSaidAtOpen)
{
    const QString job = MakeFMJobFile("Sioux");
    ASSERT_TRUE(QDir().mkpath(path("elsewhere")));
    ASSERT_EQ(::link(QFile::encodeName(job).constData(), QFile::encodeName(path("jobs/SiouxHard.fmj")).constData()), 0);
    modJobFile::OpenJob(job);
    ASSERT_TRUE(modJobFile::JobIsOpen());
    EXPECT_TRUE(shown().isEmpty()) << shown().join(" | ").toStdString();
    modJobFile::CloseJob(true);

    msg->Clear();
    ASSERT_EQ(::link(QFile::encodeName(job).constData(), QFile::encodeName(path("elsewhere/Far.fmj")).constData()), 0);
    modJobFile::OpenJob(job);
    ASSERT_TRUE(modJobFile::JobIsOpen());
    ASSERT_EQ(shown().size(), 1);
    EXPECT_EQ(shown()[0], job + "\r\nThis job file has 1 other name(s) in other folders (hard links). A save here "
                                "writes the file all of its names share, but a program opening the job by one of "
                                "those names is not told that it is open here.");
    modJobFile::CloseJob(true);
}
