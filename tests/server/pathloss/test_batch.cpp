// Several headless servers share one queue folder; one is killed mid-job. Every job ends once,
// with the same bytes a single server writes.
#include "PathLossFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>

extern char** environ;

using namespace pathloss;

namespace {

pid_t StartServer(const ServerFolders& f)
{
    const std::string terrain = "2=" + f.TerrainFolder().string();
    std::vector<std::string> args = {QUELLBOX_EXE, "--batch",   "--queue", f.queue.string(), "--output",
                                     f.output.string(), "--cache", f.cache.string(), "--terrain", terrain,
                                     "--threads", "1", "--lease", "1", "--renew", "0.2", "--poll", "0.1"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

TEST(PathLossBatch, ThreeServersOneKilledEachJobEndsOnceWithTheSameBytes)
{
    ServerFolders f;
    std::vector<fs::path> jobs;
    for (int k = 0; k < 6; ++k) jobs.push_back(f.Queue(Request(46.5, -121.5, 7, 90.0f + 2 * k, "JOB")));
    // Keep the queue files as they are: the result headers carry their bytes.
    const fs::path keep = f.queue.parent_path() / "keep";
    fs::create_directories(keep);
    for (const auto& j : jobs) fs::copy_file(j, keep / j.filename());

    // One server alone gives the reference results.
    BatchOptions o;
    o.queue = f.queue;
    o.output = f.output;
    o.cache = f.cache;
    o.terrain = {{2, f.TerrainFolder()}};
    o.threads = 2;
    std::atomic<bool> never{false};
    std::ostringstream log;
    ASSERT_EQ(RunBatch(o, never, log), 6) << log.str();
    std::vector<std::vector<char>> reference;
    for (const auto& j : jobs) {
        reference.push_back(Bytes(f.output / (j.stem().string() + ".pathloss")));
        fs::remove(f.output / (j.stem().string() + ".pathloss"));
    }
    for (const auto& j : jobs) fs::copy_file(keep / j.filename(), j);

    std::vector<pid_t> servers;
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
        ASSERT_EQ(::waitpid(p, &status, 0), p);
        if (p == killed) continue;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (std::size_t k = 0; k < jobs.size(); ++k)
        EXPECT_EQ(Bytes(f.output / (jobs[k].stem().string() + ".pathloss")), reference[k]) << k;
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
    BatchOptions o;
    o.queue = f.queue;
    o.output = f.output;
    o.cache = f.cache;
    o.terrain = {{2, f.TerrainFolder()}};
    std::atomic<bool> never{false};
    std::ostringstream log;
    EXPECT_EQ(RunBatch(o, never, log), 1);
    EXPECT_TRUE(fs::exists(f.queue / (bad.stem().string() + ".unqueued")));
    std::ifstream reason(f.queue / (bad.stem().string() + ".failures"));
    std::string line;
    std::getline(reason, line);
    EXPECT_NE(line.find("short"), std::string::npos) << line;
    EXPECT_TRUE(fs::exists(f.output / (good.stem().string() + ".pathloss")));
}

}  // namespace
