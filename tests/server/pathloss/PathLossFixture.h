// Shared set-up of the path-loss server tests: a temporary queue, output and cache folder, and
// job requests over the shipped 3" tile N46W122.hgt.
#pragma once

#include "platform/geodata/RasterGrid.h"
#include "server/pathloss/BatchServer.h"
#include "server/pathloss/JobQueue.h"
#include "server/pathloss/PathLossHead.h"

#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <thread>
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

// Counts height reads, so a test can tell a grid read from the cache from one built anew.
class CountingGrid : public RasterGrid {
public:
    CountingGrid(std::unique_ptr<RasterGrid> inner, std::atomic<long>& count) : inner_(std::move(inner)), count_(count) {}
    bool Open(const fs::path& d, const fs::path& c) override { return inner_->Open(d, c); }
    bool IsOpen() const override { return inner_->IsOpen(); }
    std::optional<double> ValueAt(double lat, double lon) const override
    {
        ++count_;
        return inner_->ValueAt(lat, lon);
    }
    double CellSize_deg() const override { return inner_->CellSize_deg(); }
    void GetSpacing(int& a, int& b) const override { inner_->GetSpacing(a, b); }
    GeoBounds Bounds() const override { return inner_->Bounds(); }

private:
    std::unique_ptr<RasterGrid> inner_;
    std::atomic<long>& count_;
};

// Terrain with a hole: no height inside [south, north] x [west, east], the inner grid elsewhere.
class HoleGrid : public RasterGrid {
public:
    HoleGrid(std::unique_ptr<RasterGrid> inner, GeoBounds hole) : inner_(std::move(inner)), hole_(hole) {}
    bool Open(const fs::path& d, const fs::path& c) override { return inner_->Open(d, c); }
    bool IsOpen() const override { return inner_->IsOpen(); }
    std::optional<double> ValueAt(double lat, double lon) const override
    {
        if (hole_.Contains(lat, lon)) return std::nullopt;
        return inner_->ValueAt(lat, lon);
    }
    double CellSize_deg() const override { return inner_->CellSize_deg(); }
    void GetSpacing(int& a, int& b) const override { inner_->GetSpacing(a, b); }
    GeoBounds Bounds() const override { return inner_->Bounds(); }

private:
    std::unique_ptr<RasterGrid> inner_;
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
};
