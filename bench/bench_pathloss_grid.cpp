// The path-loss server's grid on the shipped 3" tile N46W122: a 25 km job (15" bins, or 3") from
// a site at 46.5 N 121.5 W, in this process and by Quellbox01 processes sharing one queue.
//
// BM_PathLossJob/threads/profiles/flush/bin/vectors: one job start to end; profiles 0 the server's way
// (points stepped along the great circle a vector at a time, the surface asked a path at a time,
// four points at once from their cells' corner nodes), 1 the same steps by
// asin and atan2 with each point asked alone of the surface (the reference its grid is held
// to), 2 by the direct formula point by point; flush 0 rows batched (10 s), 1 every row flushed
// to disk on its own; bin in arc-seconds; vectors the widest vector forms the profile loops may
// use (512 AVX-512, where the processor has it, which this program asks for as the server does not
// unless ORBALYX_VECTOR_WIDTH=512; 256 the AVX2 forms, the server's own). BM_PathLossServers/servers/threads/flush: that many servers of
// that many workers work a queue of eight such jobs; flush as above (--flush 10 or 0; the
// environment's QUELLBOX, when set, names the server program to start instead). The
// figures are cells per second of wall time and per CPU-second of the servers.
// BM_PathLossServersPinned and BM_PathLossThreadsPinned: servers and workers each bound to CPUs
// of their own, with their speedup over one (see each). The output
// folder lies on the build's disk, not in memory, so the flushes cost what they cost a user.
#include "server/pathloss/BatchServer.h"
#include "server/pathloss/JobQueue.h"
#include "server/pathloss/PathLossJob.h"
#include "server/pathloss/VectorWidth.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <ctime>
#include <cstdio>
#include <sched.h>
#include <unistd.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace pathloss;

PathLossHead_Type Job(float freq_mhz, double bin_arcsec = 15.0)
{
    PathLossHead_Type h;
    h.ITM = {1, 5, 15.0, 0.005, 301.0, 50.0, 50.0};
    h.Site.ID = "BENCH";
    h.Site.Lat = 46.5;
    h.Site.Lon = -121.5;
    h.Site.RxHeightAGL = 9.0f;
    h.Site.TxHeightAMSL = 2000.0f;
    h.Site.Frequency = freq_mhz;
    h.Site.TerrainCode = 2;
    h.Site.Radius = 25;
    h.Site.BinSize = bin_arcsec / 3600.0;
    const double dlat = 25.0 / 111.13, dlon = 25.0 / (111.13 * std::cos(46.5 * 3.14159265358979 / 180.0));
    h.North = 46.5 + dlat;
    h.South = 46.5 - dlat;
    h.East = -121.5 + dlon;
    h.West = -121.5 - dlon;
    return h;
}

struct Folders {
    // On the build's disk: a temporary folder in memory would make every flush free.
    QTemporaryDir tmp{QStringLiteral(ORBALYX_BENCH_SCRATCH "/pathloss-bench-XXXXXX")};
    fs::path queue, output, cache;
    Folders()
    {
        const fs::path root = tmp.path().toStdString();
        queue = root / "queue";
        output = root / "output";
        cache = root / "cache";
        for (const auto& p : {queue, output, cache}) fs::create_directories(p);
    }
    static fs::path Terrain() { return fs::path(ORBALYX_DATA_DIR) / "terrain"; }
    fs::path Queue(float freq, double bin_arcsec = 15.0)
    {
        std::string error;
        const fs::path p = MakeQueueFile(queue, output, Job(freq, bin_arcsec), "queued", error);
        if (p.empty()) throw std::runtime_error(error);
        return p;
    }
    void ClearOutput()
    {
        fs::remove_all(output);
        fs::create_directories(output);
    }
};

// CPU seconds this process (all its threads) has used since `since`: on a shared machine the
// wall time counts the other users too.
double ProcessCpuSeconds(double since = 0.0)
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec) - since;
}

// CPU seconds of the server processes this process has waited for.
double ChildrenCpuSeconds()
{
    rusage u{};
    ::getrusage(RUSAGE_CHILDREN, &u);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec); };
    return seconds(u.ru_utime) + seconds(u.ru_stime);
}

std::int64_t Cells(const PathLossHead_Type& h)
{
    const double bin = h.Site.BinSize;
    const auto cols = static_cast<std::int64_t>(std::nearbyint(
                          std::abs(GeoCalc::SnapToStep(h.East, bin) - GeoCalc::SnapToStep(h.West, bin)) / bin)) + 1;
    return cols * RowCount(h);
}

void BM_PathLossJob(benchmark::State& state)
{
    Folders f;
    const double bin = static_cast<double>(state.range(3));
    const fs::path queued = f.Queue(98.1f, bin);
    const TerrainOpener open = FolderOpener({{2, Folders::Terrain()}}, f.cache);
    RunControl ctl;
    ctl.threads = static_cast<int>(state.range(0));
    ctl.profiles = static_cast<ProfileWay>(state.range(1));
    LimitVectorWidth(static_cast<int>(state.range(4)));
    if (state.range(2) != 0) {
        ctl.flushRows = 1;
        ctl.flushSeconds = 0.0;
    }
    // One run first, untimed, fills the terrain cache as any server's first job does.
    RunJob(queued, f.output, f.cache, open, ctl);
    f.ClearOutput();
    std::int64_t cells = 0;
    const double cpu0 = ProcessCpuSeconds();
    for (auto _ : state) {
        if (RunJob(queued, f.output, f.cache, open, ctl) != JobOutcome::Finished) state.SkipWithError("not finished");
        cells += Cells(Job(98.1f, bin));
        state.PauseTiming();
        f.ClearOutput();
        state.ResumeTiming();
    }
    state.counters["cells/s"] = benchmark::Counter(static_cast<double>(cells), benchmark::Counter::kIsRate);
    state.counters["cells/CPU-s"] = static_cast<double>(cells) / ProcessCpuSeconds(cpu0);
    LimitVectorWidth(512);
}
BENCHMARK(BM_PathLossJob)
    ->ArgNames({"threads", "profiles", "rowflush", "bin", "vectors"})
    ->Args({1, 2, 1, 15, 512})->Args({1, 1, 0, 15, 512})->Args({1, 0, 0, 15, 512})
    ->Args({8, 2, 1, 15, 512})->Args({8, 1, 0, 15, 512})->Args({8, 0, 0, 15, 512})
    // 3" bins over 3" terrain, SPLAT!'s grid: every terrain cell crossed by hundreds of paths.
    ->Args({1, 1, 0, 3, 512})->Args({1, 0, 0, 3, 512})->Args({1, 0, 0, 3, 256})->Args({8, 0, 0, 3, 512})
    ->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

pid_t Server(const Folders& f, int threads, const char* flush)
{
    // QUELLBOX names another build of the server to time (an earlier one, say) in the same run.
    const char* other = std::getenv("QUELLBOX");
    std::vector<std::string> args = {other && *other ? other : QUELLBOX_EXE, "--batch", "--queue", f.queue.string(), "--output",
                                     f.output.string(), "--cache", f.cache.string(), "--terrain",
                                     "2=" + Folders::Terrain().string(), "--threads", std::to_string(threads),
                                     "--poll", "0.05"};
    // An earlier build may not know the option (it flushed every row).
    if (!(other && *other)) args.insert(args.end(), {"--flush", flush});
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void BM_PathLossServers(benchmark::State& state)
{
    Folders f;
    const int servers = static_cast<int>(state.range(0)), threads = static_cast<int>(state.range(1));
    const char* flush = state.range(2) != 0 ? "0" : "10";
    // One run first, untimed, fills the terrain cache as any server's first job does.
    f.Queue(90.1f);
    {
        int status = 0;
        const pid_t p = Server(f, threads, flush);
        if (p > 0) ::waitpid(p, &status, 0);
    }
    std::int64_t cells = 0;
    const double cpu0 = ChildrenCpuSeconds();
    for (auto _ : state) {
        state.PauseTiming();
        f.ClearOutput();
        for (int k = 0; k < 8; ++k) f.Queue(88.1f + 2.0f * k);
        state.ResumeTiming();
        std::vector<pid_t> pids;
        for (int s = 0; s < servers; ++s) pids.push_back(Server(f, threads, flush));
        for (pid_t p : pids) {
            int status = 0;
            if (p <= 0 || ::waitpid(p, &status, 0) != p || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
                state.SkipWithError("a server failed");
        }
        cells += 8 * Cells(Job(88.1f));
    }
    state.counters["cells/s"] = benchmark::Counter(static_cast<double>(cells), benchmark::Counter::kIsRate);
    // Linear in servers: the same cells per CPU-second with two as with one (the wall figure
    // also needs the cores to be free, which a shared machine's are not).
    state.counters["cells/CPU-s"] = static_cast<double>(cells) / (ChildrenCpuSeconds() - cpu0);
}
BENCHMARK(BM_PathLossServers)
    ->ArgNames({"servers", "threads", "rowflush"})
    ->Args({1, 4, 1})->Args({2, 4, 1})->Args({1, 4, 0})->Args({2, 4, 0})
    // Two servers of four workers against one of eight: the same threads on the machine, so a
    // difference is the servers' own (their queue, their shared files), not the machine's.
    ->Args({1, 8, 0})
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The CPUs this process may run on, in order (as taskset gave them).
std::vector<int> AllowedCpus()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    std::vector<int> cpus;
    if (::sched_getaffinity(0, sizeof set, &set) != 0) return cpus;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &set)) cpus.push_back(c);
    return cpus;
}

// A server of `threads` workers bound to cpus[first .. first + threads).
pid_t PinnedServer(const Folders& f, int threads, const std::vector<int>& cpus, std::size_t first)
{
    const char* other = std::getenv("QUELLBOX");   // another build to time, as for BM_PathLossServers
    std::vector<std::string> args = {other && *other ? other : QUELLBOX_EXE, "--batch", "--queue", f.queue.string(), "--output", f.output.string(),
                                     "--cache", f.cache.string(), "--terrain", "2=" + Folders::Terrain().string(),
                                     "--threads", std::to_string(threads), "--poll", "0.05"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    cpu_set_t set;
    CPU_ZERO(&set);
    for (int t = 0; t < threads; ++t) CPU_SET(cpus[first + static_cast<std::size_t>(t)], &set);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Only calls that are safe between fork and exec.
        ::sched_setaffinity(0, sizeof set, &set);
        const int null = ::open("/dev/null", O_WRONLY);
        if (null >= 0) ::dup2(null, 1);
        ::execve(argv[0], argv.data(), environ);
        ::_exit(127);
    }
    return pid;
}

// Wall seconds of a steady clock.
double WallSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

std::string LoadAverage()
{
    double load[3] = {0, 0, 0};
    if (::getloadavg(load, 3) != 3) return "?";
    char text[64];
    std::snprintf(text, sizeof text, "load %.1f %.1f %.1f", load[0], load[1], load[2]);
    return text;
}

// BM_PathLossServersPinned/servers: that many servers of one worker, each bound to a CPU of its
// own (the CPUs this benchmark may run on: run it under taskset with the cores to use), work a
// queue of 16 jobs of 15" bins. "speedup" is one server's wall time (the first argument's, so
// run the arguments in order) over this many servers'; the targets are 1.8 with 2 servers and
// 3.2 with 4 on free cores. The load average is in the label: on a busy machine the cores are
// not free, and the cells per CPU-second tell whether the servers got in each other's way.
double g_oneServerWall = 0.0;
void BM_PathLossServersPinned(benchmark::State& state)
{
    const int servers = static_cast<int>(state.range(0));
    const std::vector<int> cpus = AllowedCpus();
    if (static_cast<int>(cpus.size()) < servers) {
        state.SkipWithError("fewer CPUs than servers");
        return;
    }
    Folders f;
    f.Queue(90.1f);
    {
        // The terrain cache filled first, as any server's first job does.
        int status = 0;
        const pid_t p = PinnedServer(f, 1, cpus, 0);
        if (p > 0) ::waitpid(p, &status, 0);
    }
    constexpr int kJobs = 16;
    std::int64_t cells = 0;
    double wall = 0.0;
    const double cpu0 = ChildrenCpuSeconds();
    for (auto _ : state) {
        state.PauseTiming();
        f.ClearOutput();
        for (int k = 0; k < kJobs; ++k) f.Queue(88.1f + 0.5f * k);
        state.ResumeTiming();
        const double start = WallSeconds();
        std::vector<pid_t> pids;
        for (int s = 0; s < servers; ++s) pids.push_back(PinnedServer(f, 1, cpus, static_cast<std::size_t>(s)));
        for (pid_t p : pids) {
            int status = 0;
            if (p <= 0 || ::waitpid(p, &status, 0) != p || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
                state.SkipWithError("a server failed");
        }
        wall += WallSeconds() - start;
        cells += kJobs * Cells(Job(88.1f));
    }
    wall /= static_cast<double>(state.iterations());
    if (servers == 1) g_oneServerWall = wall;
    state.counters["cells/s"] = benchmark::Counter(static_cast<double>(cells), benchmark::Counter::kIsRate);
    state.counters["cells/CPU-s"] = static_cast<double>(cells) / (ChildrenCpuSeconds() - cpu0);
    if (g_oneServerWall > 0.0) state.counters["speedup"] = g_oneServerWall / wall;
    state.SetLabel(LoadAverage());
}
BENCHMARK(BM_PathLossServersPinned)->ArgName("servers")->Arg(1)->Arg(2)->Arg(4)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// BM_PathLossThreadsPinned/threads: the 3" job (SPLAT!'s grid) in this process on that many
// workers, bound to as many of this process's CPUs. "speedup" is the one-worker wall time (the
// first argument's) over this one's; the target is 5.6 or more on 8.
double g_oneThreadWall = 0.0;
void BM_PathLossThreadsPinned(benchmark::State& state)
{
    const int threads = static_cast<int>(state.range(0));
    const std::vector<int> cpus = AllowedCpus();
    if (static_cast<int>(cpus.size()) < threads) {
        state.SkipWithError("fewer CPUs than threads");
        return;
    }
    cpu_set_t all, some;
    CPU_ZERO(&all);
    CPU_ZERO(&some);
    for (int c : cpus) CPU_SET(c, &all);
    for (int t = 0; t < threads; ++t) CPU_SET(cpus[static_cast<std::size_t>(t)], &some);
    Folders f;
    const fs::path queued = f.Queue(98.1f, 3.0);
    const TerrainOpener open = FolderOpener({{2, Folders::Terrain()}}, f.cache);
    RunControl ctl;
    ctl.threads = threads;
    // The workers are started by this thread and take its CPUs.
    ::sched_setaffinity(0, sizeof some, &some);
    RunJob(queued, f.output, f.cache, open, ctl);
    f.ClearOutput();
    std::int64_t cells = 0;
    double wall = 0.0;
    const double cpu0 = ProcessCpuSeconds();
    for (auto _ : state) {
        const double start = WallSeconds();
        if (RunJob(queued, f.output, f.cache, open, ctl) != JobOutcome::Finished) state.SkipWithError("not finished");
        wall += WallSeconds() - start;
        cells += Cells(Job(98.1f, 3.0));
        state.PauseTiming();
        f.ClearOutput();
        state.ResumeTiming();
    }
    ::sched_setaffinity(0, sizeof all, &all);
    wall /= static_cast<double>(state.iterations());
    if (threads == 1) g_oneThreadWall = wall;
    state.counters["cells/s"] = benchmark::Counter(static_cast<double>(cells), benchmark::Counter::kIsRate);
    state.counters["cells/CPU-s"] = static_cast<double>(cells) / ProcessCpuSeconds(cpu0);
    if (g_oneThreadWall > 0.0) state.counters["speedup"] = g_oneThreadWall / wall;
    state.SetLabel(LoadAverage());
}
BENCHMARK(BM_PathLossThreadsPinned)->ArgName("threads")->Arg(1)->Arg(2)->Arg(4)->Arg(8)
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

// The AVX-512 forms are run only where asked for: the 512 rows ask, so that both widths are
// measured side by side (a setting made outside is kept).
[[maybe_unused]] static const bool kWidestFormsAsked = ::setenv("ORBALYX_VECTOR_WIDTH", "512", 0) == 0;

BENCHMARK_MAIN();
