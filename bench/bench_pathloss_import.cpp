// Quellbox01 --import of a generated job list into an empty queue, the server bound to one CPU:
// BM_PathLossImport/lines/kind, kind 0 distinct sites over the shipped 3" tile N46W122 (each job
// a coded name of its own), kind 1 one site with frequencies 0.0001 MHz apart (ten thousand jobs
// to a coded name, each one's collision settled by a numbered name). The figures are lines per
// second of wall time and the server's CPU seconds; an import whose time grows with the square
// of its lines shows it as a rate that falls with the length of the list.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A list of `lines` jobs, 5 km round their sites, 15" bins.
void WriteList(const fs::path& csv, long lines, int kind)
{
    std::ofstream out(csv);
    char line[256];
    for (long i = 0; i < lines; ++i) {
        const double lat = kind == 0 ? 46.05 + static_cast<double>(i % 300) * 0.003 : 46.5;
        const double lon = kind == 0 ? -121.95 + static_cast<double>(i / 300) * 0.0025 : -121.5;
        const double mhz = kind == 0 ? 98.1 : 88.1 + static_cast<double>(i) * 0.0001;
        std::snprintf(line, sizeof line, "B%ld,%.4f,%.4f,%.4f,2000,9,2,15,5,0,0,0,0,0,1,50,50,5,301,15,0.005\n", i,
                      mhz, lat, lon);
        out << line;
    }
}

// The server run to its end on one CPU; its status, and its CPU seconds in `cpu`.
int ImportOnOneCpu(const std::vector<std::string>& args, double& cpu)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(::sched_getcpu(), &one);
        ::sched_setaffinity(0, sizeof one, &one);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    struct rusage used {};
    if (pid < 0 || ::wait4(pid, &status, 0, &used) != pid) return -1;
    cpu = static_cast<double>(used.ru_utime.tv_sec + used.ru_stime.tv_sec) +
          static_cast<double>(used.ru_utime.tv_usec + used.ru_stime.tv_usec) * 1e-6;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void BM_PathLossImport(benchmark::State& state)
{
    const long lines = state.range(0);
    const int kind = static_cast<int>(state.range(1));
    // On the build's disk: a folder in memory would make every new file free.
    QTemporaryDir tmp{QStringLiteral(ORBALYX_BENCH_SCRATCH "/pathloss-import-XXXXXX")};
    const fs::path root = tmp.path().toStdString();
    const fs::path csv = root / "jobs.csv";
    WriteList(csv, lines, kind);
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(root / "queue");
        fs::remove_all(root / "output");
        fs::remove(root / "jobs.log");
        state.ResumeTiming();
        const int status =
            ImportOnOneCpu({QUELLBOX_EXE, "--import", csv.string(), "--queue", (root / "queue").string(), "--output",
                            (root / "output").string(), "--cache", (root / "cache").string(), "--terrain",
                            "2=" + std::string(ORBALYX_DATA_DIR) + "/terrain"},
                           cpu);
        if (status != 0) {
            state.SkipWithError("the import failed");
            return;
        }
    }
    std::error_code ec;
    long queued = 0;
    for (fs::directory_iterator it(root / "queue", ec), end; !ec && it != end; it.increment(ec))
        queued += it->path().extension() == ".queued";
    if (queued != lines) state.SkipWithError("not every line was queued");
    state.counters["lines_per_s"] = benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["server_cpu_s"] = cpu;
}

}  // namespace

BENCHMARK(BM_PathLossImport)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();
