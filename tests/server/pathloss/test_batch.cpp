// Several headless servers share one queue folder; one is killed mid-job. Every job ends once,
// with the same bytes a single server writes.
#include "PathLossFixture.h"

#include "platform/tools/EndingSignals.h"
#include "platform/tools/TempMark.h"
#include "server/pathloss/JobPreparation.h"
#include "server/pathloss/PropLog.h"
#include "server/pathloss/SurfaceCache.h"
#include "server/pathloss/Temporaries.h"
#include "tests/testmain/EndingSignals.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sched.h>
#include <csignal>
#include <regex>
#include <sstream>
#include <thread>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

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

// Two servers share one slopes file, mapped, when a tool copies it over itself mid-job (the
// file cut to nothing, then written again where it lies): neither dies of it (each took the
// pages lost, or found the file as it was), and every job ends once with the bytes of a clean
// run, given back and resumed where the change was seen.
TEST(PathLossBatch, TwoServersSharingASlopesFileCopiedOverItselfBothLiveAndFinishRight)
{
    ServerFolders f;
    std::vector<fs::path> jobs;
    // A box no other test's job has (this process keeps the last surface it built, and would
    // not read the file).
    for (int k = 0; k < 6; ++k) jobs.push_back(f.Queue(Request(46.43, -121.61, 24, 91.0f + 2 * k, "SHARED")));
    const auto reference = f.ReferenceResults(jobs);
    std::vector<fs::path> slopes;
    for (const auto& e : fs::directory_iterator(f.cache))
        if (e.path().extension() == ".slopes") slopes.push_back(e.path());
    ASSERT_EQ(slopes.size(), 1u);
    std::vector<char> bytes = Bytes(slopes[0]);

    std::vector<pid_t> servers;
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
    for (int i = 0; i < 2; ++i) servers.push_back(StartServer(f, "0.005"));
    for (pid_t p : servers) ASSERT_GT(p, 0);

    // Copied over itself once both servers are mid-job.
    bool copied = false;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (!copied && std::chrono::steady_clock::now() < give_up) {
        int midJob = 0;
        for (const auto& r : JobQueue(f.queue).RunningJobs()) {
            std::error_code ec;
            const fs::path working = f.output / (r.base + ".working");
            const auto size = fs::file_size(working, ec);
            const auto head = ec ? std::nullopt : ReadHeaderFile(working);
            midJob += head && size > head->Size();
        }
        if (midJob >= 2) {
            const int fd = ::open(slopes[0].c_str(), O_WRONLY | O_TRUNC);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
            ::close(fd);
            copied = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(copied) << "the servers were not caught mid-job together";
    for (pid_t p : servers) {
        int status = 0;
        ASSERT_TRUE(WaitWithin(p, std::chrono::minutes(3), status)) << "server " << p << " did not end";
        EXPECT_TRUE(WIFEXITED(status)) << "server " << p << " died of signal " << WTERMSIG(status);
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
    }
    for (const auto& [base, result] : reference) EXPECT_EQ(Bytes(f.output / (base + ".pathloss")), result) << base;
    EXPECT_TRUE(JobQueue(f.queue).QueuedFiles().empty());
    EXPECT_TRUE(JobQueue(f.queue).RunningJobs().empty());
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
    // A folder that is a loop of links.
    const fs::path loop = f.queue.parent_path() / "loop";
    fs::create_directory_symlink(loop, loop);
    struct Case { const char* what; std::vector<std::string> terrain; std::string names; };
    const Case cases[] = {
        {"a named folder without tiles", {"--terrain", "2=" + empty.string()}, "2=" + empty.string() + " holds no terrain tiles"},
        {"a named folder missing", {"--terrain", "9=" + (empty / "nowhere").string()},
         "9=" + (empty / "nowhere").string() + " cannot be read (" + SystemWords(ENOENT) + ")"},
        {"a named folder that is a loop of links", {"--terrain", "2=" + loop.string()},
         "2=" + loop.string() + " cannot be read (" + SystemWords(ELOOP) + ")"},
        // Tiles for one code do not excuse a named folder that has none.
        {"one good, one empty", {"--terrain", "2=" + f.TerrainFolder().string(), "--terrain", "3=" + empty.string()},
         "3=" + empty.string() + " holds no terrain tiles"},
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
                               "--lease", "--renew", "--poll", "--flush"}) {
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
        // Each has a line of its own that says what it does, not the synopsis alone.
        EXPECT_NE(r.out.find(std::string("\n  ") + option + " "), std::string::npos) << option << " is not explained";
    }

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

// A claim names its holder's host and process. Only on this host can a process be asked
// whether it still runs; a claim of another host whose process number happens to be free here
// is decided by its lease alone, however dead that number looks from here.
TEST(PathLossLease, AnotherHostsClaimIsJudgedByItsLeaseAloneAndThisHostsByItsProcess)
{
    // A process number that has surely ended on this host: a child run and reaped.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_NE(::kill(child, 0), 0);

    struct Case { const char* host; double lease_s; double wait_s; bool taken; };
    const std::string here = JobQueue::ThisHost();
    const std::string elsewhere = here + "-elsewhere";
    const Case cases[] = {
        {elsewhere.c_str(), 3600.0, 0.0, false},  // its process may well run there: wait for the lease
        {elsewhere.c_str(), 0.5, 1.2, true},      // its lease ran out
        {here.c_str(), 3600.0, 0.0, true},        // this host's process is gone: taken at once
    };
    for (const Case& c : cases) {
        ServerFolders f;
        f.Queue(Request(46.5, -121.5, 3, 90.0f, "DEAD"));
        JobQueue holder(f.queue, 300.0);
        holder.SetHolder(c.host, child);
        const auto claim = holder.ClaimNext();
        ASSERT_TRUE(claim);
        std::this_thread::sleep_for(std::chrono::duration<double>(c.wait_s));
        JobQueue other(f.queue, c.lease_s);
        other.SetHolder("taker", 303);
        const auto took = other.ClaimNext();
        EXPECT_EQ(took.has_value(), c.taken) << c.host << ", lease " << c.lease_s << " s after " << c.wait_s << " s";
        EXPECT_EQ(holder.StillOwned(*claim), !c.taken) << c.host;
    }
}

}  // namespace

namespace {

// The server program itself, as a batch system sees it: its exit status over queues that end
// in each state. Every run is bounded (RunCommand gives up and kills after a minute).
TEST(PathLossBatch, TheProgramsExitStatusFollowsHowTheQueueEnded)
{
    struct Case { const char* what; bool good; bool cutShort; int status; };
    const Case cases[] = {
        {"every job done", true, false, 0},
        {"a job held", false, true, 4},
        {"a good and a held job", true, true, 4},
        {"nothing queued", false, false, 0},
    };
    for (const Case& c : cases) {
        ServerFolders f;
        fs::path good, bad;
        if (c.good) good = f.Queue(Request(46.5, -121.5, 3, 92.0f, "GOOD"));
        if (c.cutShort) {
            bad = f.Queue(Request(46.5, -121.5, 3, 90.0f, "BAD"));
            fs::resize_file(bad, 700);
        }
        const Command r = RunServer({"--batch", "--queue", f.queue.string(), "--output", f.output.string(), "--cache",
                                     f.cache.string(), "--terrain", "2=" + f.TerrainFolder().string(), "--threads", "1",
                                     "--poll", "0.1"});
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.out;
        if (c.good) {
            EXPECT_TRUE(fs::exists(f.output / (good.stem().string() + ".pathloss"))) << c.what;
        }
        if (c.cutShort) {
            EXPECT_TRUE(fs::exists(f.queue / (bad.stem().string() + ".unqueued"))) << c.what;
        }
        EXPECT_TRUE(JobQueue(f.queue).QueuedFiles().empty()) << c.what;
    }
}

// A fault of one server's node (a folder it cannot write, a tile it lacks) is not the job's: that
// server gives the job back and stops, the good server computes it, and only the job no server
// could run is held, with its reason. The bad server runs first, then the good one, so every
// status is known.
TEST(PathLossBatch, ABadNodeGivesJobsBackAndOnlyABadJobIsHeld)
{
    struct Case {
        const char* what;
        const char* fault;  // "output", "cache", "tile" or "" (a second good server)
        int badStatus, goodStatus;
        const char* badSays;  // in the bad server's log
    };
    const Case cases[] = {
        {"an output folder that cannot be written", "output", 5, 4, "output folder cannot be"},
        {"a cache folder that cannot be written", "cache", 5, 4, "cache folder cannot be"},
        // Gives back both good jobs and holds the bad one (its header is bad on any node).
        {"a missing tile", "tile", 6, 0, "N46W122"},
        {"a bad job only", "", 4, 0, "held"},
    };
    for (const Case& c : cases) {
        ServerFolders f;
        const fs::path root = f.queue.parent_path();
        std::vector<fs::path> good;
        good.push_back(f.Queue(Request(46.52, -121.47, 3, 92.0f, "GOOD1")));
        const fs::path bad = f.Queue(Request(46.5, -121.5, 3, 90.0f, "BAD"));
        fs::resize_file(bad, 700);  // a queue file cut short: no server can read it
        good.push_back(f.Queue(Request(46.48, -121.53, 3, 94.0f, "GOOD2")));
        // Queue order: GOOD1, BAD, GOOD2.
        for (std::size_t k = 0; k < 3; ++k)
            fs::last_write_time(k == 1 ? bad : good[k / 2], fs::file_time_type::clock::now() - std::chrono::seconds(30 - 10 * static_cast<int>(k)));

        fs::path output = f.output, cache = f.cache, terrain = f.TerrainFolder();
        // The suite may run as root, for whom a mode bit is no bar: a folder path through a plain
        // file is one no user can write.
        const fs::path plain = root / "plain-file";
        std::ofstream(plain) << "not a folder\n";
        if (std::string(c.fault) == "output") output = plain / "out";
        if (std::string(c.fault) == "cache") cache = plain / "cache";
        if (std::string(c.fault) == "tile") {
            // Terrain, but not the tile of these jobs.
            terrain = root / "other-tiles";
            fs::create_directories(terrain);
            fs::create_symlink(f.TerrainFolder() / "N44W072.hgt", terrain / "N44W072.hgt");
        }
        auto args = [&](const fs::path& out, const fs::path& cch, const fs::path& ter) {
            return std::vector<std::string>{"--batch", "--queue", f.queue.string(), "--output", out.string(), "--cache",
                                            cch.string(), "--terrain", "2=" + ter.string(), "--threads", "1",
                                            "--poll", "0.1", "--lease", "60"};
        };
        const Command b = RunServer(args(output, cache, terrain));
        EXPECT_EQ(b.status, c.badStatus) << c.what << ": " << b.out;
        EXPECT_NE(b.out.find(c.badSays), std::string::npos) << c.what << ": " << b.out;
        if (*c.fault) {
            EXPECT_EQ(b.out.find("finished"), std::string::npos) << c.what << ": " << b.out;
        }
        if (std::string(c.fault) == "output" || std::string(c.fault) == "cache") {
            // The refusal names the node, as a give-back does.
            EXPECT_NE(b.out.find("Cannot work: node " + JobQueue::ThisHost().substr(0, 3)), std::string::npos) << b.out;
        }
        if (std::string(c.fault) == "tile") {
            // Given back at their places, each saying which node, file and reason.
            ASSERT_EQ(JobQueue(f.queue).QueuedFiles().size(), 2u) << c.what;
            for (const fs::path& g : good) {
                EXPECT_TRUE(fs::exists(g)) << c.what;
                std::ifstream note(f.queue / (g.stem().string() + ".givenback"));
                std::string line;
                std::getline(note, line);
                EXPECT_NE(line.find("node " + JobQueue::ThisHost().substr(0, 3)), std::string::npos) << line;
                // The system's own text follows the file (in the user's language).
                EXPECT_NE(line.find("Terrain Not Found: " + (terrain / "N46W122").string() + ": "), std::string::npos) << line;
                EXPECT_NE(line.find("(the 3\" SRTM tile N46W122 belongs in " + terrain.string() + ")"), std::string::npos) << line;
            }
        }
        if (std::string(c.fault) == "output" || std::string(c.fault) == "cache") {
            EXPECT_EQ(JobQueue(f.queue).QueuedFiles().size(), 3u) << c.what << ": claimed nothing";
        }

        const Command g = RunServer(args(f.output, f.cache, f.TerrainFolder()));
        EXPECT_EQ(g.status, c.goodStatus) << c.what << ": " << g.out;
        for (const fs::path& j : good) {
            EXPECT_TRUE(fs::exists(f.output / (j.stem().string() + ".pathloss"))) << c.what << " " << j;
            EXPECT_FALSE(fs::exists(f.queue / (j.stem().string() + ".givenback"))) << c.what;
        }
        EXPECT_TRUE(fs::exists(f.queue / (bad.stem().string() + ".unqueued"))) << c.what;
        std::ifstream reason(f.queue / (bad.stem().string() + ".failures"));
        std::string line;
        int lines = 0;
        for (std::string l; std::getline(reason, l); ++lines) line = l;
        EXPECT_EQ(lines, 1) << c.what << ": held once";
        EXPECT_NE(line.find("short"), std::string::npos) << c.what << ": " << line;
        EXPECT_TRUE(JobQueue(f.queue).QueuedFiles().empty()) << c.what;
        EXPECT_TRUE(JobQueue(f.queue).RunningJobs().empty()) << c.what;
        // Each good job started once: one "Started" in its section of the log.
        std::ifstream log(f.output / "PropLog.dat");
        const std::string text{std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()};
        std::size_t started = 0;
        for (std::size_t at = text.find("Started"); at != std::string::npos; at = text.find("Started", at + 1)) ++started;
        EXPECT_EQ(started, 2u) << c.what;
    }
}

// A server stops claiming after a few give-backs: a node without the tile of many jobs gives
// back kMaxGiveBacks of them and leaves the rest queued.
TEST(PathLossBatch, ABadNodeStopsClaimingAfterAFewGiveBacks)
{
    ServerFolders f;
    for (int k = 0; k < kMaxGiveBacks + 2; ++k) f.Queue(Request(46.5, -121.5, 3, 90.0f + 2 * k, "MANY"));
    const fs::path terrain = f.queue.parent_path() / "other-tiles";
    fs::create_directories(terrain);
    fs::create_symlink(f.TerrainFolder() / "N44W072.hgt", terrain / "N44W072.hgt");
    BatchOptions o = f.Options(1);
    o.terrain = {{2, terrain}};
    o.pollSeconds = 0.05;
    std::atomic<bool> never{false};
    std::ostringstream log;
    const BatchResult r = RunBatch(o, never, log);
    EXPECT_EQ(r.givenBack, kMaxGiveBacks) << log.str();
    EXPECT_EQ(BatchExitStatus(r), 6);
    EXPECT_EQ(JobQueue(f.queue).QueuedFiles().size(), static_cast<std::size_t>(kMaxGiveBacks + 2));
    EXPECT_NE(log.str().find("claims no more jobs"), std::string::npos) << log.str();
}

TEST(PathLossBatch, ExitStatusesInTheirOrder)
{
    struct Case { BatchResult r; int status; };
    BatchResult none, held, given, space, folder, terrain;
    held.held = 1;
    given.givenBack = 1;
    given.held = 1;
    space.noSpace = true;
    space.givenBack = 2;
    folder.noFolder = "x";
    folder.noSpace = true;
    terrain.noTerrain = "y";
    terrain.noFolder = "x";
    BatchResult stopped = given, interrupted, gone;
    stopped.stopped = true;
    stopped.stopSignal = SIGTERM;
    interrupted.stopped = true;
    interrupted.stopSignal = SIGINT;
    gone.queueGone = "z";
    gone.stopped = true;
    const Case cases[] = {{none, 0},    {held, 4},          {given, 6},       {space, 1}, {folder, 5},
                          {terrain, 3}, {stopped, 128 + SIGTERM}, {interrupted, 128 + SIGINT}, {gone, 7}};
    for (const Case& c : cases) EXPECT_EQ(BatchExitStatus(c.r), c.status);
}

// A real server started on a job of its own, sent `signalled` one after another once a row of the
// job is on disk and more than two are still to come: it is to stop by the last, as `name`, with
// 128 + that signal, the job given back and said on both streams.
void StopAServerMidJob(const std::vector<int>& signalled, const std::string& name)
{
    const int stopsIt = signalled.back();
    ServerFolders f;
    PathLossHead_Type h = Request(46.48, -121.52, 10, 91.5f, "STOP");
    h.Site.BinSize = 5.0 / 3600.0;
    const fs::path job = f.Queue(h);
    const std::string base = job.stem().string();
    const fs::path log = f.queue.parent_path() / "log";
    const pid_t pid = Spawn({QUELLBOX_EXE, "--batch", "--queue", f.queue.string(), "--output", f.output.string(),
                             "--cache", f.cache.string(), "--terrain", "2=" + f.TerrainFolder().string(), "--threads",
                             "1", "--poll", "0.1", "--flush", "0"},
                            log.string());
    ASSERT_GT(pid, 0);
    const fs::path working = f.output / (base + ".working");
    bool sent = false;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (!sent && std::chrono::steady_clock::now() < give_up) {
        std::error_code ec;
        const auto size = fs::file_size(working, ec);
        const auto head = ec ? std::nullopt : ReadHeaderFile(working);
        if (head && size > head->Size() &&
            size < head->Size() + static_cast<std::size_t>(RowCount(*head) - 2) * (head->LastColumn + 1) * 2u) {
            sent = true;
            for (int s : signalled) sent = sent && ::kill(pid, s) == 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    int status = 0;
    if (!sent) ::kill(pid, SIGKILL);
    ASSERT_TRUE(WaitWithin(pid, std::chrono::minutes(2), status)) << "the server did not stop";
    const std::vector<char> bytes = Bytes(log);
    const std::string said(bytes.begin(), bytes.end());
    ASSERT_TRUE(sent) << "the server was not caught mid-job\n" << said;
    ASSERT_TRUE(WIFEXITED(status)) << (WIFSIGNALED(status) ? "ended by signal " + std::to_string(WTERMSIG(status)) : "")
                                   << "\n" << said;
    EXPECT_EQ(WEXITSTATUS(status), 128 + stopsIt) << said;
    EXPECT_NE(said.find("stopped " + base + "\n"), std::string::npos) << said;
    EXPECT_NE(said.find("Quellbox01: stopped by " + name + " before its work was done; the job " + base +
                        " went back to the queue, its finished rows kept (exit " + std::to_string(128 + stopsIt) + ")\n"),
              std::string::npos)
        << said;
    EXPECT_TRUE(fs::exists(job)) << said;
    EXPECT_TRUE(JobQueue(f.queue).RunningJobs().empty()) << said;
}

// A server stopped by a signal in the middle of a job gives the job back and says so on both
// streams, and its status is the signal's (128 + N, as a shell gives a command a signal ended),
// not success: a batch system records the task as stopped while its job waits in the queue.
TEST(PathLossBatch, AServerStoppedMidJobByASignalExitsWithTheSignalsStatus)
{
    struct Case { int signal; const char* name; };
    // SIGHUP: the terminal the server was started from closed, or its ssh session dropped. SIGUSR1
    // (sbatch --signal=B:USR1@N), SIGUSR2, SIGQUIT and SIGPWR: a batch system's warning before its
    // time limit, whose default action would end the server with its job left claimed.
    for (const Case& c : {Case{SIGTERM, "SIGTERM"}, Case{SIGINT, "SIGINT"}, Case{SIGHUP, "SIGHUP"},
                          Case{SIGUSR1, "SIGUSR1"}, Case{SIGUSR2, "SIGUSR2"}, Case{SIGQUIT, "SIGQUIT"},
                          Case{SIGPWR, "SIGPWR"}, Case{SIGXCPU, "SIGXCPU"}, Case{SIGRTMIN + 15, "SIGRTMIN+15"}}) {
        SCOPED_TRACE(c.name);
        StopAServerMidJob({c.signal}, c.name);
    }
    // The usage says so.
    const Command usage = RunCommand({QUELLBOX_EXE, "--help"});
    EXPECT_NE(usage.out.find("128+N when signal N stopped it before its work was done (129 SIGHUP, 130 SIGINT, 143 SIGTERM"),
              std::string::npos)
        << usage.out;
    EXPECT_NE(usage.out.find("131 SIGQUIT,\n138 SIGUSR1, 140 SIGUSR2, 158 SIGPWR"), std::string::npos) << usage.out;
    EXPECT_NE(usage.out.find("152 SIGXCPU: the CPU-time limit's warning"), std::string::npos) << usage.out;
}

// Every signal whose default action ends a process, as the system has them (real-time ones
// included), sent to a server mid-job: each stops it as SIGTERM does, the job given back with its
// rows and 128 + N, or is ignored, so the SIGTERM sent after it does that. A signal the table
// leaves out fails here by its number; those it leaves to their default are not sent.
TEST(PathLossBatch, EverySignalThatEndsAProcessGivesTheJobBack)
{
    std::size_t walked = 0;
    for (int n : SignalsWhoseDefaultEndsAProcess()) {
        const endingsignals::Rule* rule = endingsignals::RuleOf(n);
        EXPECT_NE(rule, nullptr) << "signal " << n << " ends a process and the table does not name it";
        // What is sent is what the signal is to be met with, written in the walk: a row of the
        // table turned to the default is sent still, and ends the server by its default.
        const Expected expected = ExpectedTreatment(n);
        if (rule) {
            EXPECT_EQ(static_cast<int>(rule->taken), static_cast<int>(AsTaken(expected)))
                << endingsignals::NameOf(n) << ": the table's row is not what the server is to do";
        }
        if (expected == Expected::LeftToDefault) continue;
        const std::string name = endingsignals::NameOf(n);
        SCOPED_TRACE(name);
        if (expected == Expected::Ignored)
            StopAServerMidJob({n, SIGTERM}, "SIGTERM");
        else
            StopAServerMidJob({n}, name);
        ++walked;
    }
    EXPECT_GE(walked, 40u) << "the system's list came out short";
}

// Every decision on a signal the programs make outside the one table (a handler, a default put
// back, an ignore, an alarm) is named in the row of that signal, by its file: a newcomer reading
// the table reads every way a signal is met. The source is searched, so a decision added
// elsewhere fails here by its file.
TEST(PathLossBatch, TheTableOfEndingSignalsNamesEverySignalDecisionMadeOutsideIt)
{
    const fs::path source = fs::path(ORBALYX_DATA_DIR).parent_path();
    const std::regex decision(R"((?:sigaction|signal)\s*\(\s*(SIG[A-Z0-9]+)|(alarm)\s*\()");
    std::size_t found = 0;
    for (const char* room : {"app", "components", "platform", "server"}) {
        std::error_code ec;
        for (fs::recursive_directory_iterator it(source / room, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string ext = it->path().extension().string();
            if (ext != ".cpp" && ext != ".h") continue;
            const std::string file = fs::relative(it->path(), source).generic_string();
            if (file.rfind("platform/tools/EndingSignals.", 0) == 0) continue;
            const std::vector<char> b = Bytes(it->path());
            const std::string text(b.begin(), b.end());
            for (std::sregex_iterator m(text.begin(), text.end(), decision), none; m != none; ++m) {
                const std::string name = (*m)[1].matched ? (*m)[1].str() : "SIGALRM";
                const int signal = name == "SIGALRM" ? SIGALRM : name == "SIGBUS" ? SIGBUS : name == "SIGXFSZ" ? SIGXFSZ : -1;
                const endingsignals::Rule* rule = signal > 0 ? endingsignals::RuleOf(signal) : nullptr;
                ++found;
                if (!rule) {
                    ADD_FAILURE() << file << " decides on " << name << ", which this test does not know";
                    continue;
                }
                EXPECT_NE(rule->otherwise.find(file), std::string::npos)
                    << file << " decides on " << name << "; its row does not name it: " << rule->otherwise;
            }
        }
    }
    EXPECT_GE(found, 4u) << "the search found too little";
    // The desktop's bound, with its number.
    EXPECT_NE(endingsignals::RuleOf(SIGALRM)->otherwise.find(std::to_string(endingsignals::kDesktopEndBoundSeconds) + " s"),
              std::string::npos);
}

// A SIGBUS sent from outside (kill -BUS) is no fault of a mapped slopes file, which is all the
// server's watch of bus errors is for: the server meets it as the signal's default, ended by it
// (its job left claimed, as SIGKILL leaves it). Before, the watch found no fault address, put the
// default back and returned: the signal was swallowed, the job ran to its end with exit 0, and a
// slopes file cut short later ended the server unguarded.
TEST(PathLossBatch, ASigbusSentFromOutsideIsMetAsItsDefault)
{
    ServerFolders f;
    PathLossHead_Type h = Request(46.48, -121.52, 10, 91.5f, "BUS");
    h.Site.BinSize = 5.0 / 3600.0;
    const fs::path job = f.Queue(h);
    f.ReferenceResults({job});   // its surface kept in the cache, which the server maps
    std::vector<fs::path> slopes;
    for (const auto& e : fs::directory_iterator(f.cache))
        if (e.path().extension() == ".slopes") slopes.push_back(e.path());
    ASSERT_EQ(slopes.size(), 1u);
    if (SlopesAccessFor(slopes[0]) != SlopesAccess::Mapped) GTEST_SKIP() << "the cache is not on a local disk";
    // No core file of the server left behind by the test.
    struct rlimit before {};
    ::getrlimit(RLIMIT_CORE, &before);
    struct rlimit none = before;
    none.rlim_cur = 0;
    ::setrlimit(RLIMIT_CORE, &none);
    const fs::path log = f.queue.parent_path() / "log";
    const pid_t pid = Spawn({QUELLBOX_EXE, "--batch", "--queue", f.queue.string(), "--output", f.output.string(),
                             "--cache", f.cache.string(), "--terrain", "2=" + f.TerrainFolder().string(), "--threads",
                             "1", "--poll", "0.1", "--flush", "0"},
                            log.string());
    ::setrlimit(RLIMIT_CORE, &before);
    ASSERT_GT(pid, 0);
    const fs::path working = f.output / (job.stem().string() + ".working");
    bool sent = false;
    for (const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(3);
         !sent && std::chrono::steady_clock::now() < giveUp; std::this_thread::sleep_for(std::chrono::milliseconds(1))) {
        std::error_code ec;
        const auto size = fs::file_size(working, ec);
        const auto head = ec ? std::nullopt : ReadHeaderFile(working);
        if (head && size > head->Size() &&
            size < head->Size() + static_cast<std::size_t>(RowCount(*head) - 2) * (head->LastColumn + 1) * 2u)
            sent = ::kill(pid, SIGBUS) == 0;
    }
    int status = 0;
    if (!sent) ::kill(pid, SIGKILL);
    ASSERT_TRUE(WaitWithin(pid, std::chrono::minutes(2), status)) << "the server did not end";
    const std::vector<char> bytes = Bytes(log);
    const std::string said(bytes.begin(), bytes.end());
    ASSERT_TRUE(sent) << "the server was not caught mid-job\n" << said;
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGBUS)
        << (WIFEXITED(status) ? "exited " + std::to_string(WEXITSTATUS(status)) : "") << "\n" << said;
    EXPECT_FALSE(fs::exists(f.output / (job.stem().string() + ".pathloss"))) << "the job ran to its end";
}

// A home the server cannot make its default folders in (a plain file where the folder should be)
// is said once, on one stream, however the streams are kept: a terminal or a batch log that
// takes both shows the cause once.
TEST(PathLossBatch, AHomeItCannotWorkInIsSaidOnce)
{
    QTemporaryDir tmp;
    const fs::path home = fs::path(tmp.path().toStdString()) / "home";
    std::ofstream(home) << "a plain file, not a folder\n";
    const Command b = RunCommand({QUELLBOX_EXE, "--batch"},
                                 {"HOME=" + home.string(), "XDG_DATA_HOME=", "XDG_CONFIG_HOME=", "XDG_CACHE_HOME="});
    EXPECT_EQ(b.status, 5) << b.out;
    std::size_t said = 0;
    for (std::size_t at = b.out.find("Cannot work: "); at != std::string::npos; at = b.out.find("Cannot work: ", at + 1))
        ++said;
    EXPECT_EQ(said, 1u) << b.out;
    EXPECT_NE(b.out.find("the output folder cannot be made: " + home.string() + "/"), std::string::npos) << b.out;
}

}  // namespace

namespace {

// The tiles a job's box lacks, over the shipped N46W122 only, named as the tiles are (south-west
// corner) and listed from the north-west; the notice names the folder they go in.
TEST(PathLossTerrainNotice, TheMissingTilesOfAJobAndTheirFolder)
{
    ServerFolders f;
    const TerrainOpener open = FolderOpener({{2, f.TerrainFolder()}}, f.cache);
    struct Case { const char* what; double lat, lon, radius_km; std::vector<std::string> missing; };
    const Case cases[] = {
        {"inside the tile", 46.5, -121.5, 5, {}},
        {"over the west edge", 46.4, -121.98, 5, {"N46W123"}},
        {"over the north edge", 46.97, -121.3, 5, {"N47W122"}},
        {"over the north-west corner", 46.97, -121.98, 5, {"N47W123", "N47W122", "N46W123"}},
        {"far away", 40.5, -100.5, 3, {"N40W101"}},
    };
    for (const Case& c : cases) {
        const PathLossHead_Type job = Request(c.lat, c.lon, c.radius_km, 98.1f, "TILES");
        const auto reader = open(2);
        EXPECT_EQ(MissingJobTiles(job, reader.get()), c.missing) << c.what;
        const std::string notice = MissingTerrainNotice(job, open, {{2, f.TerrainFolder()}});
        if (c.missing.empty()) {
            EXPECT_EQ(notice, "") << c.what;
            continue;
        }
        for (const std::string& t : c.missing) EXPECT_NE(notice.find(t), std::string::npos) << c.what << ": " << notice;
        EXPECT_NE(notice.find("in " + f.TerrainFolder().string()), std::string::npos) << c.what << ": " << notice;
        EXPECT_EQ(notice.find("N46W122"), std::string::npos) << c.what << ": " << notice;
        // The terrain by the name a user knows it, and one tile as one.
        const bool one = c.missing.size() == 1;
        std::string list;
        for (const std::string& t : c.missing) list += (list.empty() ? "" : ", ") + t;
        EXPECT_EQ(notice, "No 3\" SRTM terrain data in " + list +
                              ". Put " + (one ? "this tile" : "these tiles") + " in " + f.TerrainFolder().string() +
                              "; until then the cells whose path crosses " + (one ? "it" : "them") + " hold no value.")
            << c.what;
    }
    // A code without a reader lacks every tile of the box, and says no folder is set.
    PathLossHead_Type nine = Request(46.4, -121.98, 5, 98.1f, "NINE");
    nine.Site.TerrainCode = 9;
    EXPECT_EQ(MissingJobTiles(nine, nullptr), (std::vector<std::string>{"N46W123", "N46W122"}));
    EXPECT_NE(MissingTerrainNotice(nine, open, {{2, f.TerrainFolder()}}).find("no folder is set"), std::string::npos);
}

// The server's user folder is searched before the shipped one: the user's copy of a tile
// answers, a tile only shipped is still read, CheckTerrain finds the shipped tiles with the
// user folder still empty, and the notice names the user folder, not the shipped one.
TEST(PathLossTerrainNotice, TheUsersFolderIsReadBeforeTheShippedOneAndNamed)
{
    ServerFolders f;
    const fs::path user = f.cache.parent_path() / "user" / "terrain";
    BatchOptions o;
    o.terrain = {{2, user}};
    o.shippedTerrain = {{2, f.TerrainFolder()}};
    EXPECT_EQ(CheckTerrain(o), "");
    const TerrainOpener open = FolderOpener(o.terrain, f.cache, o.shippedTerrain);
    const auto shipped = open(2);
    ASSERT_NE(shipped, nullptr);
    const auto shippedHeight = shipped->ValueAt(46.4, -121.7);
    ASSERT_TRUE(shippedHeight.has_value());
    ASSERT_NE(*shippedHeight, 1234.0);

    fs::create_directories(user);
    {
        std::ofstream tile(user / "N46W122.hgt", std::ios::binary);
        for (int i = 0; i < 1201 * 1201; ++i) tile.write("\x04\xd2", 2);   // 1,234 m everywhere
    }
    const auto reader = open(2);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->ValueAt(46.4, -121.7), 1234.0);
    const auto onlyShipped = reader->ValueAt(44.5, -71.5);
    ASSERT_TRUE(onlyShipped.has_value());
    EXPECT_GT(*onlyShipped, 100.0);
    // Without the shipped folder, only the user's tile is there.
    EXPECT_FALSE(FolderOpener(o.terrain, f.cache)(2)->ValueAt(44.5, -71.5).has_value());

    const PathLossHead_Type job = Request(40.5, -100.5, 3, 98.1f, "TILES");
    const std::string notice = MissingTerrainNotice(job, open, o.terrain);
    EXPECT_NE(notice.find("in " + user.string()), std::string::npos) << notice;
    EXPECT_EQ(notice.find(f.TerrainFolder().string()), std::string::npos) << notice;
}

// The number of a process of this host that has ended (a child made and reaped).
std::string EndedProcess()
{
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return std::to_string(child);
}

// A process of this host that runs (a child waiting) while the test lasts.
struct RunningProcess {
    pid_t pid = ::fork();
    RunningProcess()
    {
        if (pid == 0) {
            ::sleep(600);
            ::_exit(0);
        }
    }
    ~RunningProcess()
    {
        int status = 0;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
};

// Every temporary a server writes through names its writer; what a server killed mid-write left
// (its process ended) goes at the next start of a server at once, whatever its age, and a
// temporary still being written (its process runs) stays, however old. Another host's, whose
// writer cannot be asked, goes only once an hour old; so does one named before names said whose.
TEST(PathLossBatch, TemporariesOfEndedWritersGoAtTheNextStartAndOnesBeingWrittenStay)
{
    ServerFolders f;
    const fs::path job = f.Queue(Request(46.51, -121.49, 3, 91.7f, "TEMPS"));
    const std::string base = job.stem().string(), host = TempMark::ThisHost();
    // Another server of this host, still writing (this process writes under its own number).
    const RunningProcess other;
    const std::string ended = EndedProcess(), running = std::to_string(other.pid);
    const auto mine = [&](const std::string& pid) { return ".tmp~" + host + "~" + pid; };
    struct Case {
        fs::path file;
        int minutesOld;
        bool removed;
    };
    const Case cases[] = {
        {f.output / (base + ".paused" + mine(ended)), 0, true},
        {f.output / (base + ".working" + mine(ended)), 0, true},
        {f.output / ("PropLog.dat" + mine(ended)), 0, true},
        {f.cache / ("_n46w122~2v.slopes" + mine(ended)), 0, true},
        {f.cache / ("_n46w122~2v.hts" + mine(ended)), 0, true},
        {f.queue / ("." + base + ".queued" + mine(ended)), 0, true},
        {f.output / (base + ".working" + mine(running)), 600, false},
        {f.cache / ("_n46w122~2v.hts" + mine(running)), 600, false},
        {f.output / (base + ".paused.tmp~other-node~" + ended), 50, false},
        {f.output / (base + ".working.tmp~other-node~" + ended), 70, true},
        {f.output / (base + ".paused.tmp" + ended), 50, false},
        {f.output / (base + ".working.tmp" + ended), 70, true},
        {f.output / ("notes.tmp~nothing"), 600, false},   // names no writer: not the server's
    };
    for (const Case& c : cases) {
        std::ofstream(c.file) << "partial";
        fs::last_write_time(c.file, fs::file_time_type::clock::now() - std::chrono::minutes(c.minutesOld));
    }
    std::atomic<bool> never{false};
    std::ostringstream log;
    const BatchResult r = RunBatch(f.Options(1), never, log);
    EXPECT_EQ(r.finished, 1) << log.str();
    for (const Case& c : cases) EXPECT_EQ(fs::exists(c.file), !c.removed) << c.file;

    // The log's and a job's own are looked for as they are written, not only at a start.
    const fs::path logTemp = f.output / ("PropLog.dat" + mine(ended));
    std::ofstream(logTemp) << "partial";
    EXPECT_TRUE(PutParm(f.output / "PropLog.dat", "TEMPS", "Seen", "1"));
    EXPECT_FALSE(fs::exists(logTemp));
    EXPECT_EQ(RemoveAbandonedTemporaries(f.output, base + ".paused"), 0);   // the other host's, 50 min old
    EXPECT_EQ(TemporaryFor(f.output / "a.paused"), f.output / ("a.paused" + mine(std::to_string(::getpid()))));
}

}  // namespace
