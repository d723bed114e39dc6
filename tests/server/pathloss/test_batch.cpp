// Several headless servers share one queue folder; one is killed mid-job. Every job ends once,
// with the same bytes a single server writes.
#include "PathLossFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <sched.h>
#include <csignal>
#include <sstream>
#include <thread>

using namespace pathloss;

namespace {

// flush: the longest seconds a row waits in memory (0: every row is written at once, so a
// kill can be aimed at a job with a few rows on disk).
pid_t StartServer(const ServerFolders& f, const std::string& flush = "0")
{
    return Spawn({QUELLBOX_EXE, "--batch", "--queue", f.queue.string(), "--output", f.output.string(), "--cache",
                  f.cache.string(), "--terrain", "2=" + f.TerrainFolder().string(), "--threads", "1", "--lease", "1",
                  "--renew", "0.2", "--poll", "0.1", "--flush", flush});
}

TEST(PathLossBatch, ThreeServersOneKilledEachJobEndsOnceWithTheSameBytes)
{
    ServerFolders f;
    std::vector<fs::path> jobs;
    for (int k = 0; k < 6; ++k) jobs.push_back(f.Queue(Request(46.5, -121.5, 7, 90.0f + 2 * k, "JOB")));
    const auto reference = f.ReferenceResults(jobs);

    std::vector<pid_t> servers;
    // A test that fails half-way leaves no server behind.
    struct Reaper {
        std::vector<pid_t>& pids;
        ~Reaper()
        {
            for (pid_t p : pids) {
                int status = 0;
                if (p > 0 && ::waitpid(p, &status, WNOHANG) == 0) {
                    ::kill(p, SIGKILL);
                    ::waitpid(p, &status, 0);
                }
            }
        }
    } reaper{servers};
    for (int i = 0; i < 3; ++i) servers.push_back(StartServer(f));
    for (pid_t p : servers) ASSERT_GT(p, 0);

    // Kill the holder of the first job seen with at least one row computed.
    pid_t killed = 0;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (!killed && std::chrono::steady_clock::now() < give_up) {
        for (const auto& r : JobQueue(f.queue).RunningJobs()) {
            const fs::path working = f.output / (r.base + ".working");
            std::error_code ec;
            const auto size = fs::file_size(working, ec);
            const auto head = ec ? std::nullopt : ReadHeaderFile(working);
            if (!head || size <= head->Size() || size >= head->Size() + 8u * (head->LastColumn + 1) * 2) continue;
            if (std::find(servers.begin(), servers.end(), r.pid) == servers.end()) continue;
            ::kill(static_cast<pid_t>(r.pid), SIGKILL);
            killed = static_cast<pid_t>(r.pid);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_NE(killed, 0) << "no server was caught mid-job";
    for (pid_t p : servers) {
        int status = 0;
        ASSERT_TRUE(WaitWithin(p, std::chrono::minutes(5), status)) << "server " << p << " did not end";
        if (p == killed) continue;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (const auto& [base, bytes] : reference) EXPECT_EQ(Bytes(f.output / (base + ".pathloss")), bytes) << base;
    EXPECT_TRUE(JobQueue(f.queue).QueuedFiles().empty());
    EXPECT_TRUE(JobQueue(f.queue).RunningJobs().empty());
}

// Rows wait in memory between flushes. A server killed after a flush, with rows of the job still
// to come, leaves the flushed rows (the last perhaps cut short by the kill); the next server
// resumes from the last whole one, computes the rest again and ends with the bytes of an
// uninterrupted run.
TEST(PathLossBatch, AServerKilledBetweenFlushesIsResumedFromTheLastFlushedRow)
{
    ServerFolders f;
    const fs::path job = f.Queue(Request(46.47, -121.56, 24, 93.3f, "FLUSH"));
    const auto reference = f.ReferenceResults({job});
    // Flushes far more often than the job lasts (some 50 ms for the optimised server), so the
    // server is caught after a flush with rows still to come.
    std::vector<pid_t> servers{StartServer(f, "0.005")};
    struct Reaper {
        std::vector<pid_t>& pids;
        ~Reaper()
        {
            for (pid_t p : pids) {
                int status = 0;
                if (p > 0 && ::waitpid(p, &status, WNOHANG) == 0) {
                    ::kill(p, SIGKILL);
                    ::waitpid(p, &status, 0);
                }
            }
        }
    } reaper{servers};
    ASSERT_GT(servers[0], 0);

    const fs::path working = f.output / (job.stem().string() + ".working");
    std::uintmax_t flushed = 0, whole = 0, rowBytes = 0;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (!flushed && std::chrono::steady_clock::now() < give_up) {
        std::error_code ec;
        const auto size = fs::file_size(working, ec);
        const auto head = ec ? std::nullopt : ReadHeaderFile(working);
        if (head && size > head->Size()) {
            ::kill(servers[0], SIGKILL);
            int status = 0;
            ASSERT_TRUE(WaitWithin(servers[0], std::chrono::seconds(30), status));
            rowBytes = (head->LastColumn + 1) * 2u;
            whole = static_cast<std::uintmax_t>(RowCount(*head)) * rowBytes;
            flushed = fs::file_size(working) - head->Size();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_GT(flushed, 0u) << "the server flushed no row";
    ASSERT_LT(flushed, whole) << "the job ended before the kill";
    // The kill may land inside a flush's write and cut it mid-row (the size is
    // read while the write goes on); resuming drops such a row, so only the
    // end result below tells.

    servers.push_back(StartServer(f));
    int status = 0;
    ASSERT_TRUE(WaitWithin(servers[1], std::chrono::minutes(3), status)) << "the second server did not end";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    for (const auto& [base, bytes] : reference) EXPECT_EQ(Bytes(f.output / (base + ".pathloss")), bytes) << base;
}

}  // namespace

namespace {

TEST(PathLossBatch, AJobThatCannotBeComputedIsHeldAndTheServerGoesOn)
{
    ServerFolders f;
    const fs::path bad = f.Queue(Request(46.5, -121.5, 3, 90.0f, "BAD"));
    fs::resize_file(bad, 700);  // a queue file cut short
    const fs::path good = f.Queue(Request(46.5, -121.5, 3, 92.0f, "GOOD"));
    const BatchOptions o = f.Options(1);
    std::atomic<bool> never{false};
    std::ostringstream log;
    const BatchResult r = RunBatch(o, never, log);
    EXPECT_EQ(r.finished, 1);
    EXPECT_EQ(r.held, 1);
    EXPECT_EQ(BatchExitStatus(r), 4);  // a held job is not a clean run
    EXPECT_TRUE(fs::exists(f.queue / (bad.stem().string() + ".unqueued")));
    std::ifstream reason(f.queue / (bad.stem().string() + ".failures"));
    std::string line;
    std::getline(reason, line);
    EXPECT_NE(line.find("short"), std::string::npos) << line;
    EXPECT_TRUE(fs::exists(f.output / (good.stem().string() + ".pathloss")));
}

}  // namespace

namespace {

// Runs the server program with the arguments.
Command RunServer(std::vector<std::string> args)
{
    args.insert(args.begin(), QUELLBOX_EXE);
    return RunCommand(args);
}

TEST(PathLossBatch, AServerWithoutTerrainRefusesToStartAndClaimsNothing)
{
    ServerFolders f;
    const fs::path job = f.Queue(Request(46.5, -121.5, 3, 90.0f, "WAIT"));
    const fs::path empty = f.queue.parent_path() / "no-tiles";
    fs::create_directories(empty);
    struct Case { const char* what; std::vector<std::string> terrain; const char* names; };
    const Case cases[] = {
        {"a named folder without tiles", {"--terrain", "2=" + empty.string()}, "2="},
        {"a named folder missing", {"--terrain", "9=" + (empty / "nowhere").string()}, "9="},
        // Tiles for one code do not excuse a named folder that has none.
        {"one good, one empty", {"--terrain", "2=" + f.TerrainFolder().string(), "--terrain", "3=" + empty.string()}, "3="},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--batch", "--queue", f.queue.string(), "--output", f.output.string(),
                                         "--cache", f.cache.string()};
        args.insert(args.end(), c.terrain.begin(), c.terrain.end());
        const Command r = RunServer(args);
        EXPECT_EQ(r.status, 3) << c.what << ": " << r.out;
        EXPECT_NE(r.out.find("No terrain"), std::string::npos) << c.what << ": " << r.out;
        EXPECT_NE(r.out.find(c.names), std::string::npos) << c.what << ": " << r.out;
        EXPECT_TRUE(fs::exists(job)) << c.what << ": the job was claimed";
        EXPECT_FALSE(fs::exists(f.queue / (job.stem().string() + ".unqueued"))) << c.what;
    }
}

TEST(PathLossBatch, UsageListsEveryOptionAndThreadsFollowTheCpusGranted)
{
    const Command r = RunServer({"--no-such-option"});
    EXPECT_EQ(r.status, 2);
    for (const char* option : {"--batch", "--import", "--queue", "--output", "--cache", "--threads", "--terrain",
                               "--lease", "--renew", "--poll", "--flush"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;

    // The affinity a batch system grants, not the machine's cores.
    cpu_set_t saved;
    ASSERT_EQ(::sched_getaffinity(0, sizeof saved, &saved), 0);
    const int granted = CPU_COUNT(&saved);
    EXPECT_EQ(UsableCpus(), granted);
    int first = 0;
    while (!CPU_ISSET(first, &saved)) ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
    const int alone = UsableCpus();
    ::sched_setaffinity(0, sizeof saved, &saved);
    EXPECT_EQ(alone, 1);
}

// A claim is taken over only when its lease has run out, measured on the queue folder's clock.
TEST(PathLossLease, AClaimIsTakenOverOnlyAfterItsLeaseRunsOut)
{
    ServerFolders f;
    f.Queue(Request(46.5, -121.5, 3, 90.0f, "LEASE"));
    JobQueue holder(f.queue, 300.0);
    holder.SetHolder("hostA", 101);
    const auto claim = holder.ClaimNext();
    ASSERT_TRUE(claim);

    struct Case { double lease_s; double wait_s; bool taken; };
    const Case cases[] = {
        {3600.0, 0.0, false},  // fresh, long lease: the holder keeps it
        {30.0, 1.2, false},    // 1.2 s old of 30: still the holder's
        {0.5, 1.2, true},      // 1.2 s old of 0.5: run out, taken over
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(holder.Renew(*claim));
        std::this_thread::sleep_for(std::chrono::duration<double>(c.wait_s));
        JobQueue other(f.queue, c.lease_s);
        other.SetHolder("hostB", 202);
        const auto took = other.ClaimNext();
        EXPECT_EQ(took.has_value(), c.taken) << "lease " << c.lease_s << " s after " << c.wait_s << " s";
        EXPECT_EQ(holder.StillOwned(*claim), !c.taken) << "lease " << c.lease_s;
    }
}

}  // namespace
