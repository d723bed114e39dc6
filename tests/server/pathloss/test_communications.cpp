// The server object as clients drive it: the status texts of a run, the free-space refusal,
// and the socket protocol's answers.
#include "PathLossFixture.h"

#include "server/pathloss/Communications.h"

#include <QCoreApplication>
#include <QLocalSocket>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace pathloss;

namespace {


// Lets the event loop run the pending command, then waits for the loop to end.
void Settle(Communications& c)
{
    for (int i = 0; i < 50; ++i) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    while (c.LoopRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

TEST(Communications, StatusTextsOfARun)
{
    ServerFolders f;
    f.Queue(Request(46.5, -121.5, 5, 98.1f, "KDDD-FM"));
    Communications c(f.Options());
    std::mutex m;
    std::vector<QString> seen{c.ProcStatus()};
    c.onStatus = [&](const QString& s) {
        std::lock_guard lock(m);
        if (seen.back() != s) seen.push_back(s);
    };
    c.DoCommand(Communications::Start_Processing);
    Settle(c);
    ASSERT_GE(seen.size(), 6u);
    EXPECT_EQ(seen[0], "Init");
    EXPECT_EQ(seen[1], "Process");
    EXPECT_EQ(seen[2], "Loading Data");
    EXPECT_TRUE(QRegularExpression("^KDDD-FM \\d\\d% remaining\\.$").match(seen[3]).hasMatch()) << seen[3].toStdString();
    bool below_ten = false;
    for (const QString& s : seen) below_ten |= QRegularExpression("^KDDD-FM 0\\d% remaining\\.$").match(s).hasMatch();
    EXPECT_TRUE(below_ten);
    EXPECT_EQ(seen[seen.size() - 2], "KDDD-FM Complete.");
    EXPECT_EQ(seen.back(), "Init");
    EXPECT_EQ(c.WorkLeft(), 0.0);
    EXPECT_TRUE(JobQueue(f.queue).QueuedFiles().empty());
}

TEST(Communications, TooLittleSpaceRefusesToStart)
{
    ServerFolders f;
    f.Queue(Request(46.5, -121.5, 3, 98.1f));
    Communications c(f.Options());
    c.availableBytes = [](const std::filesystem::path&) { return std::optional<std::uint64_t>(100ull * 1048576); };
    c.DoCommand(Communications::Start_Processing);
    Settle(c);
    // The message, then the folder measured, its space and what is needed.
    EXPECT_EQ(c.ProcStatus().toStdString(), "Not enough free disk space to process propagation. " + f.output.string() +
                                                " has 100 MB free; more than 100 MB free is needed there to compute.");
    EXPECT_EQ(JobQueue(f.queue).QueuedFiles().size(), 1u);
}

TEST(Communications, SocketRequestsAndMalformedOnes)
{
    ServerFolders f;
    Communications c(f.Options());
    struct Case { const char* request; const char* answer; };
    const Case cases[] = {
        {"PROCSTATUS", "OK Init"},
        {"WORKLEFT", "OK 0"},
        {"SETCLIENTAPP Orbalyx", "OK"},
        {"SETCLIENTAPP", "ERR SETCLIENTAPP needs a title"},
        {"DOCOMMAND 7", "ERR DOCOMMAND takes 0 (start), 1 (stop) or 2 (queue)"},
        {"DOCOMMAND x", "ERR DOCOMMAND takes 0 (start), 1 (stop) or 2 (queue)"},
        {"WORKLEFT now", "ERR WORKLEFT takes no argument"},
        {"\x01\x02 garbage", "ERR unknown request"},
        {"", "ERR unknown request"},
    };
    for (const Case& k : cases) EXPECT_EQ(c.HandleRequest(k.request), k.answer) << k.request;
    EXPECT_EQ(c.ClientTitle(), "Orbalyx");
    EXPECT_EQ(c.ProcStatus(), "Init");
    EXPECT_EQ(c.HandleRequest("DOCOMMAND 2"), "OK");
    Settle(c);
    EXPECT_EQ(c.ProcStatus(), "Queue");
}

// Waits for the loop to end, at most `bound`; false when it still runs.
bool SettleWithin(Communications& c, std::chrono::seconds bound)
{
    const auto give_up = std::chrono::steady_clock::now() + bound;
    for (int i = 0; i < 50; ++i) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    while (c.LoopRunning() && std::chrono::steady_clock::now() < give_up)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return !c.LoopRunning();
}

// The id of a process that has ended (started and reaped here).
long DeadPid()
{
    const pid_t p = ::fork();
    if (p == 0) ::_exit(0);
    int status = 0;
    ::waitpid(p, &status, 0);
    return p;
}

// After a crash one Start finishes the job the dead server held: a claim of an ended process on
// this host is free at once; a claim held elsewhere is waited for until its lease runs out.
TEST(Communications, OneStartFinishesAJobWhoseHolderDied)
{
    struct Case { const char* what; bool thisHost; double lease_s; };
    const Case cases[] = {
        {"an ended process of this host, a long lease", true, 300.0},
        {"a holder elsewhere, a short lease", false, 0.5},
    };
    for (const Case& k : cases) {
        ServerFolders f;
        const fs::path job = f.Queue(Request(46.5, -121.5, 3, 98.1f, "CRASH"));
        JobQueue dead(f.queue);
        dead.SetHolder(k.thisHost ? JobQueue::ThisHost() : std::string("elsewhere"), k.thisHost ? DeadPid() : 1);
        ASSERT_TRUE(dead.ClaimNext()) << k.what;
        ASSERT_TRUE(JobQueue(f.queue).QueuedFiles().empty());
        BatchOptions o = f.Options(1);
        o.leaseSeconds = k.lease_s;
        o.pollSeconds = 0.05;
        Communications c(o);
        c.DoCommand(Communications::Start_Processing);
        ASSERT_TRUE(SettleWithin(c, std::chrono::seconds(60))) << k.what;
        EXPECT_TRUE(fs::exists(f.output / (job.stem().string() + ".pathloss"))) << k.what;
        EXPECT_TRUE(JobQueue(f.queue).RunningJobs().empty()) << k.what;
        EXPECT_EQ(c.ProcStatus(), "Init") << k.what;
    }
}

// A node fault in socket mode: the job is given back (not held) and the status says why.
TEST(Communications, AMissingTileGivesTheJobBackAndSaysWhy)
{
    ServerFolders f;
    const fs::path job = f.Queue(Request(46.5, -121.5, 3, 98.1f, "NOTILE"));
    const fs::path terrain = f.queue.parent_path() / "other-tiles";
    fs::create_directories(terrain);
    BatchOptions o = f.Options(1);
    o.terrain = {{2, terrain}};
    Communications c(o);
    c.DoCommand(Communications::Start_Processing);
    ASSERT_TRUE(SettleWithin(c, std::chrono::seconds(60)));
    EXPECT_TRUE(fs::exists(job));
    EXPECT_FALSE(fs::exists(f.queue / (job.stem().string() + ".unqueued")));
    EXPECT_NE(c.ProcStatus().indexOf(QString::fromStdString((terrain / "N46W122").string())), -1)
        << c.ProcStatus().toStdString();
}

// Every request line gets one answer, whatever its length: the next request on the same
// connection gets its own.
TEST(Communications, OneAnswerPerLineWhateverItsLength)
{
    ServerFolders f;
    Communications c(f.Options());
    const QString name = QStringLiteral("orbalyx-test-lines-%1").arg(::getpid());
    ASSERT_TRUE(c.Listen(name));
    QLocalSocket client;
    client.connectToServer(name);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (client.state() != QLocalSocket::ConnectedState && std::chrono::steady_clock::now() < give_up)
        QCoreApplication::processEvents();
    ASSERT_EQ(client.state(), QLocalSocket::ConnectedState);
    // A line is "PROCSTATUS" padded with blanks to its length: up to the limit it is answered on
    // its merits, beyond it refused once.
    struct Case { std::size_t length; const char* answer; };
    const Case cases[] = {
        {kMaxRequestBytes - 1, "OK Init"},
        {kMaxRequestBytes, "OK Init"},
        {kMaxRequestBytes + 1, "ERR request too long"},
        {5000, "ERR request too long"},
        {100000, "ERR request too long"},
    };
    for (const Case& k : cases) {
        std::string line = "PROCSTATUS";
        line.resize(k.length, ' ');
        client.write(QByteArray::fromStdString(line + "\nWORKLEFT\n"));
        client.flush();
        QList<QByteArray> answers;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (answers.size() < 2 && std::chrono::steady_clock::now() < until) {
            QCoreApplication::processEvents();
            client.waitForReadyRead(5);
            while (client.canReadLine()) answers << client.readLine().trimmed();
        }
        // Anything more would pair the next request with a stale answer.
        for (int i = 0; i < 20; ++i) {
            QCoreApplication::processEvents();
            client.waitForReadyRead(2);
        }
        while (client.canReadLine()) answers << client.readLine().trimmed();
        ASSERT_EQ(answers.size(), 2) << k.length;
        EXPECT_EQ(answers[0].toStdString(), k.answer) << k.length;
        EXPECT_EQ(answers[1].toStdString(), "OK 0") << k.length;
    }
}

// The line cutter on its own: lines split across reads, and the limit crossed inside a read.
TEST(Communications, RequestLinesAcrossReads)
{
    RequestLines lines;
    std::vector<std::optional<std::string>> got;
    auto feed = [&](const std::string& bytes) {
        for (auto& l : lines.Feed(bytes.data(), bytes.size())) got.push_back(std::move(l));
    };
    feed("PROC");
    feed("STATUS\nWORK");
    EXPECT_EQ(got.size(), 1u);
    feed(std::string(kMaxRequestBytes - 4, 'x'));  // "WORK" + this: exactly the limit
    feed("\n");
    feed(std::string(kMaxRequestBytes, 'y'));
    feed("z");                                     // one over, mid-line
    feed(std::string(3 * kMaxRequestBytes, 'z') + "\nQUIT\n\n");
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[0], std::optional<std::string>("PROCSTATUS"));
    ASSERT_TRUE(got[1]);
    EXPECT_EQ(got[1]->size(), kMaxRequestBytes);
    EXPECT_EQ(got[2], std::nullopt);
    EXPECT_EQ(got[3], std::optional<std::string>("QUIT"));
    EXPECT_EQ(got[4], std::optional<std::string>(""));
}

// A first start with output and cache folders not made yet makes them and computes the job; a
// folder that cannot be made is named, not taken for a full disk.
TEST(Communications, AFirstStartMakesItsFoldersOrSaysWhyItCannot)
{
    struct Case { const char* what; bool makeable; };
    for (const Case& k : {Case{"folders not made yet", true}, Case{"a folder that cannot be made", false}}) {
        ServerFolders f;
        const fs::path job = f.Queue(Request(46.5, -121.5, 3, 98.1f, "FIRST"));
        BatchOptions o = f.Options(1);
        const fs::path root = f.queue.parent_path();
        std::ofstream(root / "plain-file") << "not a folder\n";
        o.output = k.makeable ? root / "new" / "PathLoss" : root / "plain-file" / "PathLoss";
        o.cache = root / "new" / "cache";
        Communications c(o);
        c.DoCommand(Communications::Start_Processing);
        ASSERT_TRUE(SettleWithin(c, std::chrono::seconds(60))) << k.what;
        if (k.makeable) {
            EXPECT_TRUE(fs::exists(o.output / (job.stem().string() + ".pathloss"))) << k.what;
            EXPECT_EQ(c.ProcStatus(), "Init") << k.what;
        } else {
            // Which node could not, as a give-back names it.
            const std::string says = c.ProcStatus().toStdString();
            EXPECT_EQ(says.rfind("Cannot work: node " + JobQueue::ThisHost().substr(0, 3), 0), 0u) << says;
            const std::string folder = (root / "plain-file").string();
            EXPECT_NE(says.find(": the output folder cannot be made: " + folder), std::string::npos) << says;
            EXPECT_TRUE(fs::exists(job)) << k.what;
        }
    }
}

}  // namespace
