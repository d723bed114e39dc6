// The one queue loop behind both servers: the lease schedule, and the batch and socket servers
// meeting a drive that fills between two jobs alike.
#include "tests/server/pathloss/PathLossFixture.h"

#include "server/pathloss/Communications.h"
#include "server/pathloss/JobRunner.h"
#include "server/pathloss/PropLog.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <sstream>
#include <string>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

using namespace pathloss;

namespace {

TEST(JobRunner, LeaseRenewalsKeepAFixedScheduleAndSkipWhatAStallMissed)
{
    using clock = std::chrono::steady_clock;
    using std::chrono::milliseconds;
    struct Case { int due_ms, now_ms, period_ms, next_ms; const char* what; };
    const Case cases[] = {
        {30000, 30020, 30000, 60000, "a renewal that took 20 ms does not push the next one back"},
        {30000, 59900, 30000, 60000, "a renewal that took most of a period"},
        {30000, 75000, 30000, 90000, "a 45 s stall skips the missed slot, no burst"},
        {30000, 90000, 30000, 120000, "a renewal ending on a slot waits for the next"},
        {3000, 3001, 1500, 4500, "a period that is not a whole number of seconds"},
    };
    const clock::time_point zero{};
    for (const Case& c : cases) {
        const clock::time_point next =
            NextRenewal(zero + milliseconds(c.due_ms), zero + milliseconds(c.now_ms), milliseconds(c.period_ms));
        EXPECT_EQ(std::chrono::duration_cast<milliseconds>(next - zero).count(), c.next_ms) << c.what;
    }
}

// Plenty of space until the first grid is written, then 100 MB (the limit, not more than it).
std::function<std::optional<std::uint64_t>(const fs::path&)> FillsAfterTheFirstGrid(const fs::path& output)
{
    return [output](const fs::path&) -> std::optional<std::uint64_t> {
        for (const auto& e : fs::directory_iterator(output))
            if (e.path().extension() == ".pathloss") return 100ull * 1048576;
        return 1ull << 40;
    };
}

std::size_t Grids(const fs::path& output)
{
    std::size_t n = 0;
    for (const auto& e : fs::directory_iterator(output)) n += e.path().extension() == ".pathloss";
    return n;
}

// Either server measures the drive before every claim: the job after the one that filled it
// stays queued, unclaimed, and the server says why it stopped.
TEST(JobRunner, BothServersStopClaimingWhenTheDriveFillsBetweenJobs)
{
    for (const bool socket : {false, true}) {
        const char* what = socket ? "socket server" : "batch server";
        ServerFolders f;
        f.Queue(Request(46.5, -121.5, 3, 90.1f, "FIRST"));
        f.Queue(Request(46.5, -121.5, 3, 94.3f, "SECOND"));
        const BatchOptions o = f.Options(1);
        if (socket) {
            Communications c(o);
            c.availableBytes = FillsAfterTheFirstGrid(f.output);
            c.DoCommand(Communications::Start_Processing);
            const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
            for (int i = 0; i < 50; ++i) {
                QCoreApplication::processEvents();
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            while (c.LoopRunning() && std::chrono::steady_clock::now() < give_up)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ASSERT_FALSE(c.LoopRunning()) << what;
            // The message, then the folder measured (and its space).
            const std::string says = c.ProcStatus().toStdString();
            EXPECT_EQ(says.rfind(std::string(kNoSpaceMessage) + " " + f.output.string() + " has ", 0), 0u) << says;
            EXPECT_EQ(c.WorkLeft(), 0.0) << what;
        } else {
            std::atomic<bool> never{false};
            std::ostringstream log;
            const BatchResult r = RunBatch(o, never, log, FillsAfterTheFirstGrid(f.output));
            EXPECT_EQ(r.finished, 1) << what << ": " << log.str();
            EXPECT_TRUE(r.noSpace) << what;
            EXPECT_EQ(BatchExitStatus(r), 1) << what;
            EXPECT_NE(log.str().find(kNoSpaceMessage), std::string::npos) << log.str();
        }
        EXPECT_EQ(Grids(f.output), 1u) << what;
        EXPECT_EQ(JobQueue(f.queue).QueuedFiles().size(), 1u) << what;
        EXPECT_TRUE(JobQueue(f.queue).RunningJobs().empty()) << what;
    }
}

// A server that finds only another's claim waits for it, without looking at the queue again
// and again; when that claim ends it ends too, at once and not a poll later (an hour here),
// told by the queue folder's change.
TEST(JobRunner, AServerWaitingForAnothersClaimEndsWhenTheClaimEnds)
{
    ServerFolders f;
    f.Queue(Request(46.5, -121.5, 3, 90.1f, "OTHERS"));
    JobQueue other(f.queue);
    const auto claim = other.ClaimNext();
    ASSERT_TRUE(claim);
    BatchOptions o = f.Options(1);
    o.pollSeconds = 3600.0;
    std::atomic<bool> stop{false};
    std::ostringstream log;
    // The lease probes the waiting server makes: one a look at the queue.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // Removals watched too: the system folds an event into the one before it when they are alike.
    ASSERT_GE(::inotify_add_watch(watch, f.queue.c_str(), IN_CREATE | IN_DELETE), 0);
    auto batch = std::async(std::launch::async, [&] { return RunBatch(o, stop, log); });
    // Waiting by now (it claims nothing: the only job is held).
    EXPECT_EQ(batch.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
    int probes = 0;
    alignas(inotify_event) char buf[4096];
    for (ssize_t n; (n = ::read(watch, buf, sizeof buf)) > 0;)
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
            if ((e->mask & IN_CREATE) && e->len > 0 && std::string(e->name).starts_with(".probe~")) ++probes;
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
        }
    ::close(watch);
    // Its own probe does not wake it to look again (and make another), on and on.
    EXPECT_LE(probes, 3);
    other.Finish(*claim);
    const bool ended = batch.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    stop = true;
    const BatchResult r = batch.get();
    EXPECT_TRUE(ended) << "still waiting after the claim ended";
    EXPECT_EQ(r.finished, 0);
    EXPECT_EQ(BatchExitStatus(r), 0) << log.str();
}

}  // namespace
