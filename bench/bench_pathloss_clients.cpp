// The socket server's answer to one client while 1,000 others have sent it requests and never
// read an answer: the time from a PROCSTATUS sent to its answer read, on the program Quellbox01
// itself. Each writer sends until its connection takes no more, then idles; the probe asks again
// and again while the server works through the writers' requests in turn. The figure to hold is
// the slowest answer (max_ms), under 0.1 s.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

// Building a Site starts the server with folders of its own, connects the probe and then the
// flooded writers. The benchmark times one Ask at a time over the probe and tops the writers up
// between rounds, outside the measured time. Site's destructor closes the connections and ends the
// server, so an early return from the benchmark cleans up as well.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using clock_type = std::chrono::steady_clock;

constexpr int kWriters = 1000;

// Returns a connected descriptor that the caller must close, or -1 with nothing left open.
int ConnectTo(const fs::path& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::snprintf(a.sun_path, sizeof a.sun_path, "%s", path.c_str());
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    return fd;
}

// Sends until the connection takes no more at once; never reads.
void Flood(int fd)
{
    // 455 requests of 9 bytes make a block of 4,095 bytes.
    std::string block;
    for (int i = 0; i < 455; ++i) block += "WORKLEFT\n";
    // MSG_DONTWAIT makes a full connection return -1, which ends the loop instead of blocking the
    // benchmark. MSG_NOSIGNAL turns a closed peer into an error rather than a SIGPIPE.
    while (::send(fd, block.data(), block.size(), MSG_NOSIGNAL | MSG_DONTWAIT) > 0) {
    }
}

// The constructor reports no failure itself: a negative probe or a short writers list tells of it,
// and both must be checked before Ask.
struct Site {
    // Deleted after the destructor's body has run, when the server has already been waited for.
    QTemporaryDir tmp{QString::fromStdString((fs::path(ORBALYX_BENCH_SCRATCH) / "clients-XXXXXX").string())};
    pid_t server = -1;
    fs::path socket;
    std::vector<int> writers;
    int probe = -1;

    Site()
    {
        rlimit r{};
        ::getrlimit(RLIMIT_NOFILE, &r);
        // The writers alone need 1,000 descriptors here and as many in the server, which inherits
        // this limit because it is set before the spawn. A hard limit of 1,048,576 gives 4,096;
        // one of 2,048 stays 2,048.
        r.rlim_cur = std::min<rlim_t>(r.rlim_max, 4096);
        ::setrlimit(RLIMIT_NOFILE, &r);
        const fs::path root = tmp.path().toStdString();
        fs::create_directories(root / "run");
        // Must match the name the server makes under the TMPDIR set below, or no connection
        // succeeds.
        socket = root / "run" / ("orbalyx-quellbox01-" + std::to_string(::getuid()));
        std::vector<std::string> args{QUELLBOX_EXE, "--queue", (root / "q").string(), "--output",
                                      (root / "out").string(), "--cache", (root / "cache").string()};
        std::vector<std::string> env{"TMPDIR=" + (root / "run").string(), "HOME=" + root.string(),
                                     "XDG_CONFIG_HOME=" + (root / "config").string(),
                                     "XDG_DATA_HOME=" + (root / "data").string()};
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            const std::string name = entry.substr(0, entry.find('='));
            if (name != "TMPDIR" && name != "HOME" && name != "XDG_CONFIG_HOME" && name != "XDG_DATA_HOME" &&
                name != "DISPLAY" && name != "WAYLAND_DISPLAY")
                env.push_back(entry);
        }
        // These pointers refer into args and env, which must not change until the spawn.
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (auto& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        // Follows the open of descriptor 1, so that both streams go to /dev/null.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (posix_spawn(&server, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) server = -1;
        posix_spawn_file_actions_destroy(&actions);
        // Retries while the server starts: 1,500 waits of 20 ms, about 30 s.
        for (int i = 0; i < 1500 && probe < 0; ++i) {
            probe = ConnectTo(socket);
            if (probe < 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        for (int i = 0; i < kWriters && probe >= 0; ++i) {
            const int fd = ConnectTo(socket);
            if (fd < 0) break;
            Flood(fd);
            writers.push_back(fd);
        }
    }
    ~Site()
    {
        for (int fd : writers) ::close(fd);
        if (probe >= 0) {
            (void)!::send(probe, "QUIT\n", 5, MSG_NOSIGNAL);
            ::close(probe);
        }
        // Up to 500 waits of 20 ms give the server about 10 s to quit before it is killed and
        // reaped.
        if (server > 0) {
            for (int i = 0; i < 500; ++i) {
                int status = 0;
                if (::waitpid(server, &status, WNOHANG) == server) return;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            ::kill(server, SIGKILL);
            ::waitpid(server, nullptr, 0);
        }
    }

    // One PROCSTATUS and its answer, at most 30 s; false when none came.
    bool Ask()
    {
        if (::send(probe, "PROCSTATUS\n", 11, MSG_NOSIGNAL) != 11) return false;
        std::string got;
        const auto give_up = clock_type::now() + std::chrono::seconds(30);
        while (got.find('\n') == std::string::npos && clock_type::now() < give_up) {
            // Waiting in slices of 100 ms lets the loop check the deadline even when nothing
            // arrives.
            pollfd p{probe, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char buf[256];
            const ssize_t n = ::read(probe, buf, sizeof buf);
            if (n <= 0) return false;
            got.append(buf, static_cast<std::size_t>(n));
        }
        return got.find('\n') != std::string::npos;
    }
};

void BM_ProbeAnswerWith1000IdleWriters(benchmark::State& state)
{
    Site site;
    if (site.probe < 0 || static_cast<int>(site.writers.size()) < kWriters) {
        state.SkipWithError("the server did not take 1,000 connections");
        return;
    }
    double slowest = 0.0;
    for (auto _ : state) {
        const auto t0 = clock_type::now();
        if (!site.Ask()) {
            state.SkipWithError("no answer within 30 s");
            return;
        }
        const double s = std::chrono::duration<double>(clock_type::now() - t0).count();
        slowest = std::max(slowest, s);
        state.SetIterationTime(s);
        // The writers send on as their connections take more.
        for (int fd : site.writers) Flood(fd);
    }
    state.counters["max_ms"] = slowest * 1000.0;
}
// The slowest answer is taken over 40 requests.
BENCHMARK(BM_ProbeAnswerWith1000IdleWriters)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(40);

}  // namespace
