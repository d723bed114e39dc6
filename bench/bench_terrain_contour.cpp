// Terrain work of one FM contour on 3" SRTM tiles held in memory (the real
// tiles of data/terrain): the 360-radial average terrain by the FCC method
// with 300 points a radial and no cache, the distances to a 60 dBu contour on
// those radials, and the 8-radial HAAT of the site; and what a tile's first
// use costs, its whole read into memory.
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/terrain/modPropagation.h"
#include "platform/geodata/TerrainReader.h"
#include "platform/tools/SettingsStore.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

using namespace modPropagation;

namespace {

struct Setup {
    Setup()
    {
        store = std::make_unique<SettingsStore>(dir.path());
        SetSettingsStoreForTesting(store.get());
        Globals().gCacheFolder.clear();  // no cache: every run reads terrain
        Globals().gResourceFolder = QStringLiteral(ORBALYX_DATA_DIR);
        reader = std::make_shared<TerrainReader2>();
        reader->Open(std::filesystem::path(ORBALYX_DATA_DIR) / "terrain", {});
        SetTerrainReader(2, reader);
    }
    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> store;
    std::shared_ptr<TerrainReader2> reader;
};

Setup& Env()
{
    static Setup s;
    return s;
}

constexpr double kLat = 46.5, kLon = -121.5;  // Cowlitz valley, N46W122 tile

void BM_CalcRadialsFcc360(benchmark::State& state)
{
    Env();
    std::array<float, 360> avg{};
    for (auto _ : state) {
        std::int16_t count = 360;
        benchmark::DoNotOptimize(CalcRadials(kLat, kLon, count, avg, 2));
    }
}
BENCHMARK(BM_CalcRadialsFcc360)->Unit(benchmark::kMillisecond);

// A reader opened over the shipped folder and one node read: the tile's first use, which reads
// its 2.9 MB whole (a tile is never mapped, so a copy over it cannot end the program).
void BM_TileFirstUse(benchmark::State& state)
{
    for (auto _ : state) {
        TerrainReader2 fresh;
        fresh.Open(std::filesystem::path(ORBALYX_DATA_DIR) / "terrain", {});
        benchmark::DoNotOptimize(fresh.ElevationAt(kLat, kLon));
    }
}
BENCHMARK(BM_TileFirstUse)->Unit(benchmark::kMillisecond);

void BM_ContourTerrainWork(benchmark::State& state)
{
    Env();
    std::array<float, 360> avg{}, erp{}, dist{};
    erp.fill(6.0f);
    for (auto _ : state) {
        std::int16_t count = 360;
        CalcRadials(kLat, kLon, count, avg, 2);
        CalcDistToContour(erp, 0, 60.0, 250, 1100.0f, avg, dist);
        benchmark::DoNotOptimize(dist);
    }
}
BENCHMARK(BM_ContourTerrainWork)->Unit(benchmark::kMillisecond);

void BM_Haat8Radials(benchmark::State& state)
{
    Setup& env = Env();
    for (auto _ : state) {
        std::array<HATRadInfo, 12> rads{};
        for (auto& r : rads) {
            r.Valid = -1;
            r.NumPoints = 300;
        }
        std::int16_t n = 8;
        benchmark::DoNotOptimize(HAT_N_RadsSilent(kLat, kLon, *env.reader, n, rads));
    }
}
BENCHMARK(BM_Haat8Radials)->Unit(benchmark::kMillisecond);

// Filling a void of radius Arg posts in the middle of a 601 x 601 grid (a
// 1" grid of 10' by 10'), the terrain gaps being filled before a contour.
void BM_FillTerrainHole(benchmark::State& state)
{
    constexpr int n = 601;
    const int radius = static_cast<int>(state.range(0));
    std::vector<float> grid(static_cast<std::size_t>(n) * n);
    for (auto _ : state) {
        state.PauseTiming();
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) {
                const int di = i - n / 2, dj = j - n / 2;
                grid[static_cast<std::size_t>(i + n * j)] =
                    di * di + dj * dj < radius * radius ? -9999.0f : 300.0f + static_cast<float>((i * 7 + j * 3) % 50);
            }
        state.ResumeTiming();
        benchmark::DoNotOptimize(FixBadPts(grid, n, n));
    }
}
BENCHMARK(BM_FillTerrainHole)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond);

// A void Arg posts wide along the whole west edge of the grid (terrain
// missing past the edge of the data): it can only be filled from its east
// side, one column a pass.
void BM_FillTerrainEdgeVoid(benchmark::State& state)
{
    constexpr int n = 601;
    const int width = static_cast<int>(state.range(0));
    std::vector<float> grid(static_cast<std::size_t>(n) * n);
    for (auto _ : state) {
        state.PauseTiming();
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                grid[static_cast<std::size_t>(i + n * j)] =
                    i < width ? -9999.0f : 300.0f + static_cast<float>((i * 7 + j * 3) % 50);
        state.ResumeTiming();
        benchmark::DoNotOptimize(FixBadPts(grid, n, n));
    }
}
BENCHMARK(BM_FillTerrainEdgeVoid)->Arg(40)->Unit(benchmark::kMillisecond);

}  // namespace
