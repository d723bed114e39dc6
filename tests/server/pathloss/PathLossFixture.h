// Shared set-up of the path-loss server tests: a temporary queue, output and cache folder, and
// job requests over the shipped 3" tile N46W122.hgt.
#pragma once

#include "platform/geodata/RasterGrid.h"
#include "server/pathloss/BatchServer.h"
#include "server/pathloss/JobQueue.h"
#include "server/pathloss/PathLossHead.h"

#include <QTemporaryDir>

#include <atomic>
#include <clocale>
#include <cstring>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <thread>

extern char** environ;
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

inline pathloss::PathLossHead_Type Request(double lat, double lon, double radius_km, float freq_mhz,
                                           const char* id = "TEST")
{
    pathloss::PathLossHead_Type h;
    h.ITM = {1, 5, 15.0, 0.005, 301.0, 50.0, 50.0};
    h.Site.ID = id;
    h.Site.Lat = lat;
    h.Site.Lon = lon;
    h.Site.RxHeightAGL = 9.0f;
    h.Site.TxHeightAMSL = 2000.0f;  // the site ground at 46.5 N 121.5 W is 1842 m
    h.Site.Frequency = freq_mhz;
    h.Site.TerrainCode = 2;
    h.Site.Radius = static_cast<std::int16_t>(radius_km);
    h.Site.BinSize = 15.0 / 3600.0;
    const double dlat = radius_km / 111.13, dlon = radius_km / (111.13 * std::cos(lat * 3.14159265358979 / 180.0));
    h.North = lat + dlat;
    h.South = lat - dlat;
    h.East = lon + dlon;
    h.West = lon - dlon;
    return h;
}

inline std::vector<char> Bytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The reasons of a CSV import's log, one a rejected line, past each line's "mm/dd/yy hh:mm:ss ".
inline std::vector<std::string> LogLines(const fs::path& log)
{
    std::ifstream in(log);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        out.push_back(l.size() > 18 ? l.substr(18) : l);
    }
    return out;
}

// Passes every call to another grid; a test grid overrides what it changes.
class WrappedGrid : public RasterGrid {
public:
    explicit WrappedGrid(std::unique_ptr<RasterGrid> inner) : inner_(std::move(inner)) {}
    bool Open(const fs::path& d, const fs::path& c) override { return inner_->Open(d, c); }
    bool IsOpen() const override { return inner_->IsOpen(); }
    std::optional<double> ValueAt(double lat, double lon) const override { return inner_->ValueAt(lat, lon); }
    double CellSize_deg() const override { return inner_->CellSize_deg(); }
    void GetSpacing(int& a, int& b) const override { inner_->GetSpacing(a, b); }
    GeoBounds Bounds() const override { return inner_->Bounds(); }
    std::string SourceStamp(const GeoBounds& area) const override { return inner_->SourceStamp(area); }
    fs::path UnsteadyFile() const override { return inner_->UnsteadyFile(); }
    fs::path ChangedFile() const override { return inner_->ChangedFile(); }

private:
    std::unique_ptr<RasterGrid> inner_;
};

// Counts height reads, so a test can tell a grid read from the cache from one built anew.
class CountingGrid : public WrappedGrid {
public:
    CountingGrid(std::unique_ptr<RasterGrid> inner, std::atomic<long>& count) : WrappedGrid(std::move(inner)), count_(count) {}
    std::optional<double> ValueAt(double lat, double lon) const override
    {
        ++count_;
        return WrappedGrid::ValueAt(lat, lon);
    }

private:
    std::atomic<long>& count_;
};

// Terrain with a hole: no height inside [south, north] x [west, east], the inner grid elsewhere.
class HoleGrid : public WrappedGrid {
public:
    HoleGrid(std::unique_ptr<RasterGrid> inner, GeoBounds hole) : WrappedGrid(std::move(inner)), hole_(hole) {}
    std::optional<double> ValueAt(double lat, double lon) const override
    {
        if (hole_.Contains(lat, lon)) return std::nullopt;
        return WrappedGrid::ValueAt(lat, lon);
    }

private:
    GeoBounds hole_;
};

// Level ground of one height everywhere, at a 30" spacing.
class LevelGrid : public RasterGrid {
public:
    explicit LevelGrid(double height_m) : height_(height_m) {}
    bool Open(const fs::path&, const fs::path&) override { return true; }
    bool IsOpen() const override { return true; }
    std::optional<double> ValueAt(double, double) const override { return height_; }
    double CellSize_deg() const override { return 30.0 / 3600.0; }
    void GetSpacing(int& a, int& b) const override { a = b = 30; }
    GeoBounds Bounds() const override { return {-90, -180, 90, 180}; }

private:
    double height_;
};

// Waits for a child process at most `bound`; a child still running then is killed (and reaped)
// and the wait fails, so a hung server fails the test instead of hanging it.
inline bool WaitWithin(pid_t pid, std::chrono::seconds bound, int& status)
{
    const auto give_up = std::chrono::steady_clock::now() + bound;
    while (std::chrono::steady_clock::now() < give_up) {
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) return true;
        if (r < 0) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return false;
}

// Starts a program (a path, or a name found on PATH) with extra environment entries
// ("NAME=value", replacing the inherited ones); stdin from /dev/null, stdout and stderr to
// out_file (or /dev/null). -1 when it cannot start.
inline pid_t Spawn(std::vector<std::string> args, const std::string& out_file = "/dev/null",
                   const std::vector<std::string>& extra_env = {})
{
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env = extra_env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const std::string& x : extra_env)
            replaced = replaced || entry.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0;
        if (!replaced) env.push_back(entry);
    }
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// The system's words for an error as the server gives them: it takes the user's locale, so on a
// German desktop "Read-only file system" is said in German.
inline std::string SystemWords(int code)
{
    std::setlocale(LC_MESSAGES, "");
    return std::strerror(code);
}

struct Command {
    int status = -1;  // exit status; -1 when it did not start, died by a signal or outlived its bound
    std::string out;  // stdout and stderr together
};

// Runs a program to its end, giving up after `bound`.
inline Command RunCommand(std::vector<std::string> args, const std::vector<std::string>& extra_env = {},
                          std::chrono::seconds bound = std::chrono::seconds(60))
{
    QTemporaryDir tmp;
    const std::string outFile = tmp.filePath(QStringLiteral("out")).toStdString();
    Command c;
    const pid_t pid = Spawn(args, outFile, extra_env);
    if (pid < 0) {
        c.out = args[0] + ": cannot start";
        return c;
    }
    int status = 0;
    const bool ended = WaitWithin(pid, bound, status);
    const std::vector<char> out = Bytes(outFile);
    c.out.assign(out.begin(), out.end());
    if (ended && WIFEXITED(status)) c.status = WEXITSTATUS(status);
    return c;
}

struct ServerFolders {
    QTemporaryDir tmp;
    fs::path queue, output, cache;
    std::atomic<long> heightReads{0};
    ServerFolders()
    {
        const fs::path root = tmp.path().toStdString();
        queue = root / "Tsv_Queue";
        output = root / "PathLoss";
        cache = root / "cache";
        fs::create_directories(queue);
        fs::create_directories(output);
        fs::create_directories(cache);
    }
    fs::path TerrainFolder() const { return fs::path(ORBALYX_DATA_DIR) / "terrain"; }
    pathloss::TerrainOpener Opener()
    {
        auto inner = pathloss::FolderOpener({{2, TerrainFolder()}}, cache);
        return [this, inner](int code) -> std::unique_ptr<RasterGrid> {
            auto r = inner(code);
            if (!r) return nullptr;
            return std::make_unique<CountingGrid>(std::move(r), heightReads);
        };
    }
    fs::path Queue(const pathloss::PathLossHead_Type& h)
    {
        std::string error;
        const fs::path p = pathloss::MakeQueueFile(queue, output, h, "queued", error);
        if (p.empty()) throw std::runtime_error(error);
        return p;
    }
    // A batch server on these folders and the shipped 3" terrain.
    pathloss::BatchOptions Options(int threads = 2) const
    {
        pathloss::BatchOptions o;
        o.queue = queue;
        o.output = output;
        o.cache = cache;
        o.terrain = {{2, TerrainFolder()}};
        o.threads = threads;
        return o;
    }
    // The results of the queued jobs as one server alone writes them, by base name; the queue
    // and output folders are left as before (the jobs queued again, no results).
    std::map<std::string, std::vector<char>> ReferenceResults(const std::vector<fs::path>& jobs)
    {
        const fs::path keep = queue.parent_path() / "keep";
        fs::create_directories(keep);
        for (const auto& j : jobs) fs::copy_file(j, keep / j.filename(), fs::copy_options::overwrite_existing);
        std::atomic<bool> never{false};
        std::ostringstream log;
        const pathloss::BatchResult r = pathloss::RunBatch(Options(), never, log);
        if (r.finished != static_cast<int>(jobs.size())) throw std::runtime_error("reference run: " + log.str());
        std::map<std::string, std::vector<char>> out;
        for (const auto& j : jobs) {
            const fs::path result = output / (j.stem().string() + ".pathloss");
            out[j.stem().string()] = Bytes(result);
            fs::remove(result);
            fs::copy_file(keep / j.filename(), j);
        }
        fs::remove(output / "PropLog.dat");
        return out;
    }
};
