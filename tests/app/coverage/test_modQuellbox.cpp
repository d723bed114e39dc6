#include "app/coverage/modQuellbox.h"

#include "app/core/modGlobals.h"
#include "platform/db/Database.h"
#include "platform/tools/FolderTable.h"
#include "platform/tools/SettingsStore.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QDir>
#include <QProcess>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "tests/integration/StoredPowerColumns.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace modQuellbox;

namespace {

// A server stand-in: answers the protocol lines, records them, and can be
// made silent (not running) or busy (work left).
struct StubServer {
    bool running = false;
    bool startable = true;
    double workLeft = 0;
    QString procStatus;   // answered to PROCSTATUS when set
    QStringList seen;
    int starts = 0;

    void Install()
    {
        Link().request = [this](const QString& line) -> std::optional<QString> {
            if (!running)
                return std::nullopt;
            seen << line;
            if (line == QLatin1String("WORKLEFT"))
                return QStringLiteral("OK %1").arg(workLeft);
            if (line == QLatin1String("PROCSTATUS") && !procStatus.isEmpty())
                return QStringLiteral("OK ") + procStatus;
            if (line == QLatin1String("QUIT")) {
                running = false;
                return QStringLiteral("OK");
            }
            if (line.startsWith(QLatin1String("DOCOMMAND ")) || line.startsWith(QLatin1String("SETCLIENTAPP ")))
                return QStringLiteral("OK");
            return QStringLiteral("ERR unknown request");
        };
        Link().startServer = [this] {
            ++starts;
            if (startable)
                running = true;
            return startable;
        };
        Link().pause = [](int) {};
    }
};

class Quellbox : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetState();
        server.Install();
        // One job waits in the queue, so that a start has work.
        QDir().mkpath(QueueFolder());
        QFile job(QDir(QueueFolder()).filePath(QStringLiteral("test_job.queued")));
        ASSERT_TRUE(job.open(QIODevice::WriteOnly));
    }
    void TearDown() override
    {
        QFile::remove(QDir(QueueFolder()).filePath(QStringLiteral("test_job.queued")));
        ResetLink();
        ResetState();
    }
    StubServer server;
};

}  // namespace

// A test of a build tree starts that tree's own server, whatever Quellbox01
// lies on PATH (an installed package's, a decoy): the program found lies in
// the build tree this test runs from (the folder above it that holds
// CMakeCache.txt) and answers --help as the server does. Run from CI with the
// installed server and a decoy first on PATH as well.
TEST(QuellboxProgram, ABuildTreeStartsItsOwnServerNotOneOnPath)
{
    QTemporaryDir decoyDir;
    ASSERT_TRUE(decoyDir.isValid());
    const QString decoy = decoyDir.filePath(QStringLiteral("Quellbox01"));
    {
        QFile f(decoy);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\necho decoy\nexit 1\n");
    }
    ASSERT_TRUE(QFile::setPermissions(decoy, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", decoyDir.path().toLocal8Bit() + ':' + path);
    const QString program = ServerProgram();
    qputenv("PATH", path);

    QDir tree(QCoreApplication::applicationDirPath());
    while (!tree.exists(QStringLiteral("CMakeCache.txt")) && tree.cdUp()) {
    }
    ASSERT_TRUE(tree.exists(QStringLiteral("CMakeCache.txt"))) << "this test runs outside a build tree";
    ASSERT_FALSE(program.isEmpty()) << "no server found for the build tree " << tree.path().toStdString();
    EXPECT_NE(program, QFileInfo(decoy).canonicalFilePath());
    EXPECT_TRUE(program.startsWith(tree.canonicalPath() + QLatin1Char('/')))
        << program.toStdString() << " is not of the build tree " << tree.canonicalPath().toStdString();
    QProcess help;
    help.start(program, {QStringLiteral("--help")});
    ASSERT_TRUE(help.waitForFinished(30000));
    EXPECT_TRUE(help.readAllStandardOutput().contains("usage: Quellbox01"));
}

// The jobs a start would work are counted from a listing that tells a folder refusing it (a drop
// box of mode 0333) from an empty one, so that a start is not refused as "holds no job" for a
// queue the user cannot list. Counted as an ordinary user (nobody, for a root test).
TEST(QuellboxQueue, AQueueThatCannotBeListedIsToldFromAnEmptyOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0711), 0);
    const QString folder = dir.filePath(QStringLiteral("Tsv_Queue"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const char* name : {"a.queued", "b.running~node~12", "c.unqueued"}) {
        QFile f(QDir(folder).filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct Case { const char* what; QString folder; mode_t mode; int count; QString fault; };
    const Case cases[] = {
        {"listed", folder, 0755, 2, {}},
        {"a drop box of mode 0333", folder, 0333, 0, folder + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(EACCES))},
        {"not there", dir.filePath(QStringLiteral("none")), 0755, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.mode), 0);
        const bool root = ::geteuid() == 0;
        if (root) {
            ASSERT_EQ(::seteuid(65534), 0);
        }
        QString fault = QStringLiteral("(unset)");
        const int count = QueuedJobCount(c.folder, &fault);
        if (root) {
            ASSERT_EQ(::seteuid(0), 0);
        }
        ::chmod(QFile::encodeName(folder).constData(), 0755);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(fault, c.fault) << fault.toStdString();
    }
}

TEST_F(Quellbox, AttachesToARunningServerWithoutStartingOne)
{
    server.running = true;
    EXPECT_TRUE(InitQuellbox(true));
    EXPECT_EQ(server.starts, 0);
    EXPECT_EQ(server.seen.value(0), QStringLiteral("SETCLIENTAPP ") + Globals().AppTitle);
    EXPECT_TRUE(State().mQuellboxAvailable);
}

TEST_F(Quellbox, StartsTheServerOnlyWhenAskedAndNobodyAnswers)
{
    EXPECT_FALSE(InitQuellbox(false));
    EXPECT_EQ(server.starts, 0);
    EXPECT_TRUE(InitQuellbox(true));
    EXPECT_EQ(server.starts, 1);

    ResetState();
    server.running = false;
    server.startable = false;
    EXPECT_FALSE(InitQuellbox(true));
    EXPECT_FALSE(State().mQuellboxAvailable);
}

TEST_F(Quellbox, RefreshReadsTheStateAndReattachesAServerThatCameBack)
{
    server.running = true;
    ASSERT_TRUE(InitQuellbox(false));
    struct Case {
        bool running;
        double left;
        bool available;
        const char* state;
    } cases[] = {
        {true, 0.4, true, "Processing"},
        {true, 0, true, "Not Processing"},
        {false, 0.4, false, "Not Processing"},   // stopped answering: dropped
        {true, 0.7, true, "Processing"},         // answers again: attached at the next refresh
    };
    for (const Case& c : cases) {
        server.running = c.running;
        server.workLeft = c.left;
        RefreshQuellbox();
        EXPECT_EQ(State().mQuellboxAvailable, c.available) << c.state;
        EXPECT_EQ(State().mQuellboxState, QString::fromLatin1(c.state));
    }
}

// A server that stops answering in the middle of a job is reported once, with
// its process and how far the job had come; one that ends idle is not a lost
// job, but its end is said once.
TEST_F(Quellbox, AServerLostWhileProcessingIsReportedOnce)
{
    Link().peerPid = [] { return 4242L; };
    struct Case {
        double left;          // work left at the last answer
        bool lost;            // a loss reported once it stops answering
    } cases[] = {{0.64, true}, {0, false}};
    for (const Case& c : cases) {
        ResetState();
        server.running = true;
        server.workLeft = c.left;
        ASSERT_TRUE(InitQuellbox(false));
        RefreshQuellbox();
        EXPECT_EQ(TakeServerLoss().has_value(), false);
        server.running = false;
        RefreshQuellbox();
        EXPECT_FALSE(State().mQuellboxAvailable);
        EXPECT_EQ(State().mQuellboxState, QStringLiteral("Not Processing"));
        const auto loss = TakeServerLoss();
        ASSERT_EQ(loss.has_value(), c.lost) << c.left;
        if (loss) {
            EXPECT_EQ(loss->pid, 4242);
            EXPECT_DOUBLE_EQ(loss->workLeft, c.left);
        }
        EXPECT_FALSE(TakeServerLoss().has_value());   // said once
        // An idle server's end is said too, in words of its own, once.
        const auto end = TakeServerEnd();
        EXPECT_EQ(end.has_value(), !c.lost) << c.left;
        if (end) {
            EXPECT_EQ(*end, QStringLiteral("The path-loss server Quellbox01 (process 4242) has ended: it no longer "
                                           "answers. It is started again when a path-loss command needs it."));
        }
        EXPECT_FALSE(TakeServerEnd().has_value());
        RefreshQuellbox();                            // still gone: nothing new
        EXPECT_FALSE(TakeServerLoss().has_value());
        EXPECT_FALSE(TakeServerEnd().has_value());
    }
}

// Killed between the start and the first refresh: still a job lost.
TEST_F(Quellbox, AServerLostRightAfterTheStartIsReported)
{
    server.running = true;
    ASSERT_TRUE(InitQuellbox(false));
    server.workLeft = 0;
    ASSERT_EQ(RunStop(), QStringLiteral("Halt Processing"));
    server.running = false;
    RefreshQuellbox();
    EXPECT_TRUE(TakeServerLoss().has_value());
}

namespace {

// The id of a process that has ended (a child waited for).
long EndedPid()
{
    QProcess p;
    p.start(QStringLiteral("sleep"), {QStringLiteral("0.01")});
    EXPECT_TRUE(p.waitForStarted(10000));
    const long pid = static_cast<long>(p.processId());
    EXPECT_TRUE(p.waitForFinished(10000));
    EXPECT_GT(pid, 0);
    return pid;
}

}  // namespace

// Only claims of this machine whose process has ended go back to the queue,
// under their own name and at their old place; a live holder's claim and
// another machine's stay.
TEST_F(Quellbox, ClaimsOfAnEndedServerGoBackToTheQueue)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir q(dir.path());
    const QString host = QString::fromStdString(PathLossProtocol::ClaimHostName());
    QProcess sleeper;   // a live process of this machine
    sleeper.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(sleeper.waitForStarted(10000));
    const long dead = EndedPid(), other = EndedPid(), live = static_cast<long>(sleeper.processId());
    auto claim = [&](const QString& base, const QString& h, long pid) {
        const QString name = QStringLiteral("%1.running~%2~%3").arg(base, h).arg(pid);
        QFile f(q.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("job");
        f.close();
        // An old place in the queue, kept by the give-back.
        EXPECT_TRUE(f.open(QIODevice::ReadWrite));
        EXPECT_TRUE(f.setFileTime(QDateTime(QDate(2020, 5, 17), QTime(8, 30)), QFileDevice::FileModificationTime));
        f.close();
    };
    claim(QStringLiteral("Rainier_97MHz"), host, dead);
    claim(QStringLiteral("Second.x"), host, other);
    claim(QStringLiteral("Busy"), host, live);
    claim(QStringLiteral("Elsewhere"), QStringLiteral("otherhost"), dead);

    EXPECT_EQ(DeadClaims(q.path()), (QStringList{"Rainier_97MHz", "Second.x"}));
    EXPECT_EQ(DeadClaims(q.path(), dead), (QStringList{"Rainier_97MHz"}));
    EXPECT_EQ(GiveBackDeadClaims(q.path(), dead), (QStringList{"Rainier_97MHz"}));
    const QFileInfo back(q.filePath(QStringLiteral("Rainier_97MHz.queued")));
    ASSERT_TRUE(back.exists());
    EXPECT_EQ(back.lastModified(), QDateTime(QDate(2020, 5, 17), QTime(8, 30)));
    EXPECT_EQ(q.entryList({QStringLiteral("*.running~*")}, QDir::Files).size(), 3);
    EXPECT_EQ(GiveBackDeadClaims(q.path()), (QStringList{"Second.x"}));
    EXPECT_TRUE(q.exists(QStringLiteral("Second.x.queued")));
    EXPECT_TRUE(q.exists(QStringLiteral("Busy.running~%1~%2").arg(host).arg(live)));
    EXPECT_TRUE(q.exists(QStringLiteral("Elsewhere.running~otherhost~%1").arg(dead)));
    sleeper.kill();
    sleeper.waitForFinished(10000);
}

TEST_F(Quellbox, StartStopSendsTheCommandForTheStateRead)
{
    EXPECT_EQ(RunStop(), std::nullopt);   // detached: nothing sent
    server.running = true;
    ASSERT_TRUE(InitQuellbox(false));
    server.workLeft = 0;
    EXPECT_EQ(RunStop(), QStringLiteral("Halt Processing"));
    // A start is followed by a look at the server's status, nothing else.
    const QStringList sent = server.seen.filter(QStringLiteral("DOCOMMAND"));
    EXPECT_EQ(sent.value(sent.size() - 1), QStringLiteral("DOCOMMAND 0"));
    EXPECT_EQ(server.seen.last(), QStringLiteral("PROCSTATUS"));
    server.workLeft = 0.5;
    EXPECT_EQ(RunStop(), QStringLiteral("Start Processing"));
    EXPECT_EQ(server.seen.last(), QStringLiteral("DOCOMMAND 1"));
}

// A start with nothing queued is said, not sent: the server would start, find
// nothing and stop again without a word.
TEST_F(Quellbox, AStartWithAnEmptyQueueSaysSo)
{
    server.running = true;
    ASSERT_TRUE(InitQuellbox(false));
    server.workLeft = 0;
    QDir queue(QueueFolder());
    queue.remove(QStringLiteral("test_job.queued"));
    struct Case {
        const char* file;   // one file in the queue folder, or none
        bool starts;
    } cases[] = {{nullptr, false}, {"a.unqueued", false}, {"a.pathloss", false}, {"b.queued", true},
                 {"c.running~host~42", true}};
    for (const Case& c : cases) {
        if (c.file)
            QFile(queue.filePath(QString::fromLatin1(c.file))).open(QIODevice::WriteOnly);
        server.seen.clear();
        if (c.starts) {
            EXPECT_EQ(RunStop(), QStringLiteral("Halt Processing")) << c.file;
            EXPECT_TRUE(server.seen.contains(QStringLiteral("DOCOMMAND 0"))) << c.file;
        } else {
            try {
                RunStop();
                ADD_FAILURE() << "an empty queue was started: " << (c.file ? c.file : "none");
            } catch (const std::runtime_error& e) {
                EXPECT_TRUE(QString::fromStdString(e.what()).startsWith("The path-loss queue holds no job")) << e.what();
            }
            EXPECT_FALSE(server.seen.contains(QStringLiteral("DOCOMMAND 0")));
        }
        if (c.file)
            queue.remove(QString::fromLatin1(c.file));
    }
}

TEST_F(Quellbox, OnlyTheServerThisProgramStartedIsStoppedAtItsEnd)
{
    // Found running: left running.
    server.running = true;
    ASSERT_TRUE(InitQuellbox(true));
    ReleaseQuellbox();
    EXPECT_TRUE(server.running);
    EXPECT_FALSE(server.seen.contains(QStringLiteral("QUIT")));

    // Started here: asked to quit, once.
    ResetState();
    server.running = false;
    server.seen.clear();
    ASSERT_TRUE(InitQuellbox(true));
    EXPECT_EQ(server.starts, 1);
    ReleaseQuellbox();
    EXPECT_FALSE(server.running);
    EXPECT_EQ(server.seen.count(QStringLiteral("QUIT")), 1);
    ReleaseQuellbox();
    EXPECT_EQ(server.seen.count(QStringLiteral("QUIT")), 1);
}

TEST_F(Quellbox, AStartIsRefusedByNameWhenTheOutputFolderCannotTakeTheGrids)
{
    QTemporaryDir dir;
    FolderTable folders;
    const QString missing = dir.filePath(QStringLiteral("elsewhere/PathLoss"));
    server.running = true;
    ASSERT_TRUE(InitQuellbox(false));

    // A folder the user set that is not there: reported, nothing sent.
    folders.SetFolder(QStringLiteral("PathLossFolder"), missing);
    server.seen.clear();
    try {
        RunStop();
        ADD_FAILURE() << "a missing output folder was not reported";
    } catch (const std::runtime_error& e) {
        EXPECT_TRUE(QString::fromStdString(e.what()).contains(missing)) << e.what();
    }
    EXPECT_FALSE(server.seen.contains(QStringLiteral("DOCOMMAND 0")));
    EXPECT_FALSE(QFileInfo::exists(missing));

    // The per-user default of a fresh install is made and used.
    folders.SetFolder(QStringLiteral("PathLossFolder"), QString());
    const QString byDefault = FolderTable::UserFolder() + QStringLiteral("/PathLoss");
    QDir(byDefault).removeRecursively();
    EXPECT_EQ(RunStop(), QStringLiteral("Halt Processing"));
    EXPECT_TRUE(QFileInfo(byDefault).isDir());
    EXPECT_TRUE(server.seen.contains(QStringLiteral("DOCOMMAND 0")));

    // The server's own refusal reaches the user with the folder's name, the message alone or
    // followed by the folder the server measured and its free space.
    for (const QString& said : {QStringLiteral("Not enough free disk space to process propagation."),
                                QStringLiteral("Not enough free disk space to process propagation. /srv/out has 42 MB "
                                               "free; more than 100 MB free is needed there to compute.")}) {
        server.procStatus = said;
        try {
            RunStop();
            ADD_FAILURE() << "the server's refusal was not reported: " << said.toStdString();
        } catch (const std::runtime_error& e) {
            const QString text = QString::fromStdString(e.what());
            EXPECT_TRUE(text.contains(server.procStatus)) << e.what();
            EXPECT_TRUE(text.contains(QDir::toNativeSeparators(byDefault))) << e.what();
        }
    }
}

// A run the server ends for a reason of its own is said in the server's words,
// whether it ends right at the start or after jobs were computed; a run that
// worked its queue to its end says nothing.
TEST_F(Quellbox, TheServersWordsOnTheEndOfItsRunReachTheUser)
{
    QTemporaryDir dir;
    FolderTable folders;
    folders.SetFolder(QStringLiteral("PathLossFolder"), dir.path());
    server.running = true;
    ASSERT_TRUE(InitQuellbox(false));
    NewMissingTerrainNotice();   // the baseline look
    const QString cannot = QStringLiteral("Cannot work: node n7: the queue folder cannot be written: /srv/q: "
                                          "Read-only file system.");
    const QString passed = QStringLiteral("Passed over: /srv/q/x.queued: a FIFO, not a job file");
    const QString full = QStringLiteral("Not enough free disk space to process propagation. /srv/o has 42 MB free; "
                                        "more than 100 MB free is needed there to compute.");
    for (const QString& said : {cannot, passed, full, QStringLiteral("Jobs given back: n7 cannot read terrain"),
                                QStringLiteral("Init")}) {
        SCOPED_TRACE(said.toStdString());
        const bool words = said != QLatin1String("Init");
        // At the start.
        server.workLeft = 0;
        server.procStatus = said;
        try {
            EXPECT_EQ(RunStop(), QStringLiteral("Halt Processing"));
            EXPECT_FALSE(words) << "a start the server ended at once was taken for a run";
        } catch (const std::runtime_error& e) {
            EXPECT_TRUE(words) << e.what();
            EXPECT_TRUE(QString::fromStdString(e.what()).contains(said)) << e.what();
        }
        // After it computed: the 5 s look finds the run ended.
        ResetState();
        ASSERT_TRUE(InitQuellbox(false));
        NewMissingTerrainNotice();
        server.procStatus = QStringLiteral("Process");
        server.workLeft = 0;
        State().mQuellboxState = QStringLiteral("Processing");
        server.workLeft = 0.4;
        RefreshQuellbox();
        EXPECT_EQ(NewMissingTerrainNotice(), std::nullopt);
        server.procStatus = said;
        server.workLeft = 0;
        RefreshQuellbox();
        EXPECT_EQ(State().mQuellboxState, QStringLiteral("Not Processing"));
        const auto notice = NewMissingTerrainNotice();
        if (words) {
            ASSERT_TRUE(notice.has_value());
            EXPECT_TRUE(notice->contains(said)) << notice->toStdString();
        } else {
            EXPECT_EQ(notice, std::nullopt);
        }
        EXPECT_EQ(NewMissingTerrainNotice(), std::nullopt) << "said twice";
        ResetState();
        ASSERT_TRUE(InitQuellbox(false));
        NewMissingTerrainNotice();
    }
}

namespace {

// The real server, started the way the program starts it when nobody answers,
// on a socket of this test's own (other programs of the user may run one).
class RealQuellbox : public Quellbox {
protected:
    void SetUp() override
    {
        Quellbox::SetUp();
        ASSERT_FALSE(ServerProgram().isEmpty()) << "the path-loss server is not built";
        ASSERT_TRUE(socketDir.isValid());
        hadTmp = qEnvironmentVariableIsSet("TMPDIR");
        savedTmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", socketDir.path().toLocal8Bit());
        ResetLink();
        FolderTable().SetFolder(QStringLiteral("PathLossFolder"), QString());
        ASSERT_TRUE(InitQuellbox(true));
        ASSERT_TRUE(State().startedHere);
        NewMissingTerrainNotice();   // the program's first look
    }
    void TearDown() override
    {
        ReleaseQuellbox();
        for (int look = 0; look < 300 && Link().request(QStringLiteral("PROCSTATUS")); ++look)
            QThread::msleep(100);
        if (hadTmp)
            qputenv("TMPDIR", savedTmp);
        else
            qunsetenv("TMPDIR");
        QDir queue(QueueFolder());
        for (const QString& name : queue.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot))
            if (name.startsWith(QLatin1String("test_job")) || name.startsWith(QLatin1String("pipe")))
                queue.remove(name);
        Quellbox::TearDown();
    }
    // What the user is shown of a start: the start's refusal, or else what the
    // program's looks (every 5 s in the program, quicker here) say at the run's
    // end; empty when the run ended without a word or outlived 30 s.
    static QString ShownOfAStart()
    {
        try {
            RunStop();
        } catch (const std::runtime_error& e) {
            return QString::fromStdString(e.what());
        }
        for (int look = 0; look < 300; ++look) {
            QThread::msleep(100);
            RefreshQuellbox();
            if (const auto notice = NewMissingTerrainNotice())
                return *notice;
            if (State().mQuellboxState == QLatin1String("Not Processing"))
                return {};
        }
        return {};
    }
    QTemporaryDir socketDir;
    bool hadTmp = false;
    QByteArray savedTmp;
};

// A folder that refuses every change, root's too, until it is dropped.
struct ImmutableFolder {
    QByteArray folder;
    bool made = false;
    explicit ImmutableFolder(const QString& f) : folder(QFile::encodeName(f)) { made = Set(true); }
    ~ImmutableFolder()
    {
        if (made)
            Set(false);
    }
    bool Set(bool on) const
    {
        const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int flags = 0;
        const bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                          (flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL,
                           ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
        if (fd >= 0)
            ::close(fd);
        return done;
    }
};

}  // namespace

// A start on a queue the server cannot claim in: the user reads the server's
// own words, with the node, the folder and the reason (once the start was taken
// for a run, and nothing was said).
TEST_F(RealQuellbox, AQueueTheServerCannotWriteIsSaidInTheServersWords)
{
    ImmutableFolder locked(QueueFolder());
    if (!locked.made)
        GTEST_SKIP() << "this filesystem or user cannot make a folder immutable";
    const QString shown = ShownOfAStart();
    EXPECT_TRUE(shown.contains(QStringLiteral("Cannot work: node ")) &&
                shown.contains(QStringLiteral(": the queue folder cannot be written: %1: %2.")
                                   .arg(QueueFolder(), QString::fromLocal8Bit(std::strerror(EPERM)))))
        << shown.toStdString();
}

// Queue entries that are no job file: the run ends on the server's list of
// them, which the user reads (once the run's end said nothing).
TEST_F(RealQuellbox, EntriesPassedOverAreSaidInTheServersWords)
{
    const QString pipe = QDir(QueueFolder()).filePath(QStringLiteral("pipe.queued"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0644), 0);
    // The fixture's stand-in job, empty, is a copy still coming in to the server while it changed
    // in the last 5 s, and waited for: the start comes once it has lain that long unchanged, when
    // the server takes it (and holds it, as the empty file it is).
    QThread::msleep(5500);
    const QString shown = ShownOfAStart();
    EXPECT_TRUE(shown.contains(QStringLiteral("Passed over: %1: a FIFO, not a job file").arg(pipe)))
        << shown.toStdString();
}

// The server logs the tiles a job's grid missed; the program says each job's
// once, and not the jobs logged before it looked.
TEST_F(Quellbox, MissingTerrainUnderAGridIsSaidOnceForJobsOfThisRun)
{
    QTemporaryDir dir;
    FolderTable folders;
    folders.SetFolder(QStringLiteral("PathLossFolder"), dir.path());
    const auto write = [&](const QByteArray& text) {
        QFile f(dir.filePath(QStringLiteral("PropLog.dat")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    const QByteArray earlier = "[OLDJOB]\r\nMissing_Terrain=N40W097\r\nStarted=2026-12-01 10:00:00\r\n";
    write(earlier);
    EXPECT_EQ(NewMissingTerrainNotice(), std::nullopt);
    write(earlier + "[KRAIN-FM]\r\nMissing_Terrain=N47W122 N46W123\r\n    Frequency=97.9\r\n"
                    "[KFULL]\r\n    Frequency=101.1\r\n");
    const auto notice = NewMissingTerrainNotice();
    ASSERT_TRUE(notice.has_value());
    EXPECT_TRUE(notice->contains("KRAIN-FM")) << notice->toStdString();
    EXPECT_TRUE(notice->contains("N46W123, N47W122")) << notice->toStdString();
    EXPECT_FALSE(notice->contains("OLDJOB"));
    EXPECT_FALSE(notice->contains("N40W097"));
    EXPECT_FALSE(notice->contains("KFULL"));
    // The folders named are the user's own, which the server reads first.
    ASSERT_EQ(folders.USGSTerFolders().front(), FolderTable::UserFolder() + "/terrain");
    EXPECT_TRUE(notice->contains(FolderTable::UserFolder() + "/terrain")) << notice->toStdString();
    EXPECT_TRUE(notice->contains(FolderTable::UserFolder() + "/ter01sec")) << notice->toStdString();
    // Not the shipped folder read after it, which the user cannot write.
    ASSERT_EQ(folders.USGSTerFolders().size(), 2);
    EXPECT_FALSE(notice->contains(folders.USGSTerFolders().back())) << notice->toStdString();
    EXPECT_TRUE(notice->contains("the terrain tiles N46W123, N47W122 are missing")) << notice->toStdString();
    EXPECT_EQ(NewMissingTerrainNotice(), std::nullopt);
    // One tile is one tile.
    write(earlier + "[KRAIN-FM]\r\nMissing_Terrain=N47W122 N46W123\r\n[KONE]\r\nMissing_Terrain=N39W105\r\n");
    const auto single = NewMissingTerrainNotice();
    ASSERT_TRUE(single.has_value());
    EXPECT_TRUE(single->contains("KONE: the terrain tile N39W105 is missing. The cells whose paths cross it hold no "
                                 "value; put the tile in the terrain folder"))
        << single->toStdString();
    folders.SetFolder(QStringLiteral("PathLossFolder"), QString());
}

TEST(QuellboxOutputFolder, EachProblemNamesTheFolder)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a-file"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    const QString locked = dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkpath(locked));
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const bool lockHolds = !QFileInfo(locked).isWritable();   // root writes anyway
    const QString fresh = dir.filePath(QStringLiteral("new/PathLoss"));
    struct Case {
        QString folder;
        bool make;
        double minMB;
        const char* expect;   // nullptr: usable
    } cases[] = {
        {dir.filePath(QStringLiteral("gone")), false, 100, "does not exist"},
        {fresh, true, 100, nullptr},
        {file, true, 100, "is not a folder"},
        {locked, false, 100, lockHolds ? "cannot be written to" : nullptr},
        {dir.path(), false, 1e15, "Not enough free disk space"},
        {dir.path(), false, 100, nullptr},
    };
    for (const Case& c : cases) {
        const auto problem = OutputFolderProblem(c.folder, c.make, c.minMB);
        if (!c.expect) {
            EXPECT_FALSE(problem.has_value()) << c.folder.toStdString() << ": " << problem.value_or("").toStdString();
            continue;
        }
        ASSERT_TRUE(problem.has_value()) << c.folder.toStdString();
        EXPECT_TRUE(problem->contains(QString::fromLatin1(c.expect))) << problem->toStdString();
        EXPECT_TRUE(problem->contains(QDir::toNativeSeparators(c.folder))) << problem->toStdString();
    }
    EXPECT_TRUE(QFileInfo(fresh).isDir());
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(Quellbox, ACommandNobodyAnswersIsAnError)
{
    EXPECT_THROW(DoCommand(Run_Queue_Manager), std::runtime_error);
    server.running = true;
    EXPECT_NO_THROW(DoCommand(Run_Queue_Manager));
    EXPECT_EQ(server.seen.last(), QStringLiteral("DOCOMMAND 2"));
}

TEST(QuellboxRequests, ChannelsAndRadii)
{
    // 47 CFR 73.201: channel 201 is 88.1 MHz, channel 300 is 107.9 MHz.
    EXPECT_NEAR(ChannelToMHz(201), 88.1, 1e-9);
    EXPECT_NEAR(ChannelToMHz(300), 107.9, 1e-9);
    EXPECT_NEAR(ChannelToMHz(200), 87.9, 1e-9);
    struct Case {
        const char* cls;
        int km;
    } classes[] = {{"C", 150}, {"C0", 125}, {"C1", 125}, {" B ", 125}, {"B1", 100}, {"C2", 100},
                   {"C3", 100}, {"A", 80},   {"c1", 60},  {"D", 60},    {"", 60}};
    for (const Case& c : classes)
        EXPECT_EQ(RadiusForClass(QString::fromLatin1(c.cls)), c.km) << c.cls;
    struct Erp {
        const char* erp;
        int km;
    } erps[] = {{"100", 150}, {"120", 110}, {"50", 110}, {"5", 80}, {"1", 60}, {"0.5", 60}, {"", 60}, {"x", 60},
                // The ERP text is one number as a whole, or none (the smallest radius): "12abc" is not
                // 12 kW, "2OOO" not 2, "50,5" not 50; a "+" and blanks round it are taken.
                {"12abc", 60}, {"2OOO", 60}, {"+95", 110}, {" \t95", 110}, {"1e-400", 60}, {"1e400", 60},
                {"1,5", 60}, {"50,5", 60}, {"+1e2", 150}};
    for (const Erp& e : erps)
        EXPECT_EQ(RadiusForTV6Erp(QString::fromLatin1(e.erp)), e.km) << e.erp;
}

TEST(QuellboxRequests, TheJobChannelIsTakenInItsService)
{
    struct Case {
        int mode, channel;
        double mhz;
    } cases[] = {
        {ModeFM, 221, 92.1},   // 47 CFR 73.201
        {ModeTV, 48, 677.0},   // 674-680 MHz, 47 CFR 73.603
        {ModeTV, 2, 57.0},     {ModeTV, 6, 85.0}, {ModeTV, 7, 177.0}, {ModeTV, 14, 473.0},
        {ModeAM, 1010, 1.01},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(ServiceChannelToMHz(c.mode, c.channel), c.mhz, 1e-9) << c.mode << " " << c.channel;

    QTemporaryDir dir;
    SettingsStore store(dir.path());
    const QString app = QStringLiteral("Orbalyx");
    MapCentreRequest m;
    m.programMode = ModeTV;
    m.channel = 48;
    m.terrainCode = 2;   // no choice stored: the source that holds tiles
    WriteMapCentreRequest(store, app, m);
    EXPECT_NEAR(store.GetSetting(app, "SITE", "dFreq").toDouble(), 677.0, 1e-9);
    EXPECT_EQ(store.GetSetting(app, "SITE", "iTres"), QStringLiteral("2"));
    store.SaveSetting(app, "SITE", "iTres", 9);   // the user's own choice stays
    WriteMapCentreRequest(store, app, m);
    EXPECT_EQ(store.GetSetting(app, "SITE", "iTres"), QStringLiteral("9"));
}

TEST(QuellboxRequests, MapCentreRequestLeavesTheStationKeysOfAnEarlierRequest)
{
    QTemporaryDir dir;
    SettingsStore store(dir.path());
    const QString app = QStringLiteral("Orbalyx");
    StationRequest st;
    st.callsign = QStringLiteral("KAAA ");
    st.lat = 46.5;
    st.lon = -121.5;
    st.rcamsl_m = 800;
    st.freq_MHz = 98.1;
    st.radius_km = RadiusForClass(QStringLiteral("C1"));
    st.cond_S_per_m = 0.008;
    WriteStationRequest(store, app, st);
    EXPECT_EQ(store.GetSetting(app, "SITE", "dRad"), QStringLiteral("125"));
    EXPECT_EQ(store.GetSetting(app, "SITE", "tID"), QStringLiteral("KAAA"));
    const QString autoAdd = store.GetSetting(app, "SITE", "AutoAdd");
    EXPECT_TRUE(autoAdd.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0 || autoAdd == QStringLiteral("1"))
        << autoAdd.toStdString();
    EXPECT_EQ(store.GetSetting(app, "ITM", "iHor"), QStringLiteral("1"));

    store.SaveSetting(app, "SITE", "AutoAdd", false);   // the server took the request
    MapCentreRequest m;
    m.jobName = QStringLiteral("myjob");
    m.lat = 46.25;
    m.lon = -121.75;
    m.channel = 201;
    WriteMapCentreRequest(store, app, m);
    EXPECT_NEAR(store.GetSetting(app, "SITE", "dFreq").toDouble(), 88.1, 1e-9);
    EXPECT_EQ(store.GetSetting(app, "SITE", "tID"), QStringLiteral("myjob"));
    EXPECT_EQ(store.GetSetting(app, "SITE", "Bound"), QStringLiteral("1"));
    EXPECT_EQ(store.GetSetting(app, "SITE", "Model"), QStringLiteral("0"));
    // Not part of a map-centre request: kept from the station request.
    EXPECT_EQ(store.GetSetting(app, "SITE", "dRad"), QStringLiteral("125"));
    // The transmitter height is the station's, never carried to another site.
    EXPECT_EQ(store.GetSetting(app, "SITE", "dStaHt"), QStringLiteral("-9"));
    EXPECT_EQ(store.GetSetting(app, "SITE", "dAntAMSL"), QStringLiteral("-999"));
    EXPECT_NEAR(store.GetSetting(app, "ITM", "dCond").toDouble(), 0.008, 1e-6);
    const QString after = store.GetSetting(app, "SITE", "AutoAdd");
    EXPECT_FALSE(after.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0 || after == QStringLiteral("1"));
}

TEST(QuellboxRequests, StationsAreReadFromTheJobDatabase)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("job.tdb"));
    {
        db::Database job(path);
        job.Exec(QStringLiteral(
            "CREATE TABLE fm_data (application_id INTEGER, fac_callsign TEXT, lat INTEGER, lon INTEGER,"
            " rcamsl_horiz_mtr REAL, station_channel INTEGER, station_class TEXT, app_service TEXT);"
            "CREATE TABLE tv6_data (application_id INTEGER, fac_callsign TEXT, lat INTEGER, lon INTEGER);"
            "CREATE TABLE tv6x_data (application_id INTEGER, rcamsl_horiz_mtr REAL, effective_erp TEXT);"));
        job.Execute(QStringLiteral("INSERT INTO fm_data VALUES (7, 'KBBB', ?1, ?2, 512.5, 201, ' C1 ', 'FM')"),
                    46 * 14400 + 3600, -(122 * 14400));
        job.Execute(QStringLiteral("INSERT INTO tv6_data VALUES (9, 'KTVS', ?1, ?2)"), 40 * 14400, -(100 * 14400));
        job.Execute(QStringLiteral("INSERT INTO tv6x_data VALUES (9, 300, ' 100 ')"));
    }
    const auto fm = FmStationRequest(path, 7);
    ASSERT_TRUE(fm);
    EXPECT_EQ(fm->callsign, QStringLiteral("KBBB"));
    EXPECT_NEAR(fm->lat, 46.25, 1e-12);
    EXPECT_NEAR(fm->lon, -122.0, 1e-12);
    EXPECT_NEAR(fm->freq_MHz, 88.1, 1e-9);
    EXPECT_EQ(fm->radius_km, 125);
    EXPECT_EQ(fm->rcamsl_m, 512.5);
    EXPECT_FALSE(FmStationRequest(path, 8));

    const auto tv = TV6StationRequest(path, 9);
    ASSERT_TRUE(tv);
    EXPECT_EQ(tv->radius_km, 150);
    EXPECT_EQ(tv->freq_MHz, 85);
    EXPECT_EQ(tv->rcamsl_m, 300);
    EXPECT_TRUE(tv->unusablePower.isEmpty());
    // A power another program left negative or no number names the station.
    for (const integration::BadPower& bad : integration::BadPowers()) {
        db::Database(path).Execute(QStringLiteral("UPDATE tv6x_data SET effective_erp = ?1"), bad.value);
        EXPECT_EQ(TV6StationRequest(path, 9)->unusablePower.toStdString(),
                  std::string("KTVS: effective_erp ") + bad.shown + " " + bad.why);
    }
}

// Add Stations offers the transmitter height of the station asked for, or none (the user sets
// it over the job's site): never the height of an earlier job, whatever came before.
TEST(QuellboxRequests, TheTransmitterHeightIsTheStationsOrNone)
{
    QTemporaryDir dir;
    SettingsStore store(dir.path());
    const QString app = QStringLiteral("Orbalyx");
    StationRequest rainier;
    rainier.callsign = QStringLiteral("KRAI");
    rainier.lat = 46.853;
    rainier.lon = -121.760;
    rainier.rcamsl_m = 1573;
    rainier.freq_MHz = 94.1;
    StationRequest noHeight = rainier;
    noHeight.callsign = QStringLiteral("WLTN");
    noHeight.lat = 44.306;
    noHeight.lon = -71.770;
    noHeight.rcamsl_m.reset();
    StationRequest la = rainier;
    la.callsign = QStringLiteral("KLAX");
    la.lat = 34.226;
    la.lon = -118.067;
    la.rcamsl_m = 1771.5;
    struct Case { const StationRequest* r; const char* staHt; const char* antAmsl; };
    const Case cases[] = {
        {&rainier, "1573", "1573"}, {&noHeight, "-9", "-999"}, {&la, "1771.5", "1771.5"}, {&noHeight, "-9", "-999"},
    };
    for (const Case& c : cases) {
        WriteStationRequest(store, app, *c.r);
        EXPECT_EQ(store.GetSetting(app, "SITE", "dStaHt"), QString::fromLatin1(c.staHt)) << c.r->callsign.toStdString();
        EXPECT_EQ(store.GetSetting(app, "SITE", "dAntAMSL"), QString::fromLatin1(c.antAmsl)) << c.r->callsign.toStdString();
        // A restart reads the same file.
        EXPECT_EQ(SettingsStore(dir.path()).GetSetting(app, "SITE", "dStaHt"), QString::fromLatin1(c.staHt));
    }
}

// What a map-centre request hands the server reads back as the very numbers
// of the job: the site's degrees whole (seven digits would move 100 46 00.0 W
// to 00.1 s), the conductivity map's single whole (seven digits do not always
// give back a single: 0.005 one step up reads as 0.005).
TEST(QuellboxRequests, MapCentreRequestNumbersReadBackExactly)
{
    QTemporaryDir dir;
    SettingsStore store(dir.path());
    const QString app = QStringLiteral("Orbalyx");
    struct Case { double lat, lon; float cond; };
    const Case cases[] = {
        {41.0 + 7.0 / 60.0 + 29.7 / 3600.0, -(100.0 + 46.0 / 60.0), std::nextafter(0.005f, 1.0f)},
        {29.0 + 39.0 / 60.0 + 39.96 / 3600.0, -(82.0 + 20.0 / 60.0 + 22.8 / 3600.0), 0.0123456789f},
        {-33.8688, 151.2093, 0.03f},
    };
    for (const Case& c : cases) {
        MapCentreRequest m;
        m.jobName = QStringLiteral("exact");
        m.lat = c.lat;
        m.lon = c.lon;
        m.channel = 250;
        m.cond_S_per_m = static_cast<double>(c.cond);
        WriteMapCentreRequest(store, app, m);
        EXPECT_EQ(store.GetSetting(app, "SITE", "dLat").toDouble(), c.lat) << c.lat;
        EXPECT_EQ(store.GetSetting(app, "SITE", "dLon").toDouble(), c.lon) << c.lon;
        EXPECT_EQ(store.GetSetting(app, "ITM", "dCond").toFloat(), c.cond) << c.cond;
    }
}
