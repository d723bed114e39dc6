// The server object as clients drive it: the status texts of a run, the free-space refusal,
// and the socket protocol's answers.
#include "PathLossFixture.h"

#include "server/pathloss/Communications.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>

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
    EXPECT_EQ(c.ProcStatus(), "Not enough free disk space to process propagation.");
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

}  // namespace
