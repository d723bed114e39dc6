// Longley-Rice point-to-point throughput as a coverage grid uses it: 360 radials of 100 km
// from a site in the middle of N46W122.hgt, 3" terrain, every post along a radial a receive
// point (the profile from the site to that post). The tile and its eight neighbours, made as
// mirror images of it so that the terrain runs on across the edges, are written to a
// temporary folder. Profiles are read before timing; the figure is model calls per second on
// one core ("points/s").
// BM_ItmPointToPoint500: one call per whole 500-point profile (the first 500 posts of each
// radial, 46 km), the cost of one long path; "paths/s" and the time per 360 paths.
// Each runs the profile loops in the form the processor takes (the AVX-512 kernels where it has
// them), and again, /1, with the AVX2 kernels only and, /2, with the plain loops: the forms give
// the same losses, so the three stand side by side as the cost of each.
#include "platform/geodata/TerrainReader.h"
#include "platform/itm/itm.h"
#include "platform/itm/itm_loops.h"
#include "platform/tools/GeoCalc.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

namespace {

constexpr int kPosts = 1201;
constexpr double kSiteLat = 46.5, kSiteLon = -121.5, kRadiusKm = 100.0;

struct Radials {
    Radials()
    {
        std::ifstream in(std::string(ORBALYX_DATA_DIR) + "/terrain/N46W122.hgt", std::ios::binary);
        const std::vector<char> tile{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                std::vector<char> out(tile.size());
                for (int r = 0; r < kPosts; ++r)
                    for (int c = 0; c < kPosts; ++c) {
                        const int sr = dy ? kPosts - 1 - r : r;
                        const int sc = dx ? kPosts - 1 - c : c;
                        out[2 * (r * kPosts + c)] = tile[2 * (sr * kPosts + sc)];
                        out[2 * (r * kPosts + c) + 1] = tile[2 * (sr * kPosts + sc) + 1];
                    }
                char name[32];
                std::snprintf(name, sizeof name, "/N%02dW%03d.hgt", 46 + dy, 122 - dx);
                std::ofstream(dir.path().toStdString() + name, std::ios::binary).write(out.data(), static_cast<std::streamsize>(out.size()));
            }
        TerrainReader2 reader;
        reader.Open(dir.path().toStdString(), {});
        const GeoCalc geo(true);
        spacing_m = 3.0 / 3600.0 * geo.KmPerDegLat(kSiteLat) * 1000.0;
        const int n = static_cast<int>(kRadiusKm * 1000.0 / spacing_m);
        for (int b = 0; b < 360; ++b) {
            std::vector<float> h(n + 1);
            for (int i = 0; i <= n; ++i) {
                double lat = kSiteLat, lon = kSiteLon;
                if (i) geo.DestinationPoint(kSiteLat, kSiteLon, lat, lon, i * spacing_m / 1000.0, b);
                h[i] = static_cast<float>(reader.ValueAt(lat, lon).value_or(0.0));
            }
            profiles.push_back(std::move(h));
        }
    }
    QTemporaryDir dir;
    double spacing_m = 0;
    std::vector<std::vector<float>> profiles;
};

const Radials& Terrain()
{
    static const Radials radials;
    return radials;
}

// The form of the loops a benchmark's argument asks for, for as long as it lives.
struct LoopForm {
    explicit LoopForm(std::int64_t form)
    {
        if (form == 1) avx2_only.emplace();
        if (form == 2) plain.emplace();
    }
    std::optional<itm::Avx2LoopsOnlyOnThisThread> avx2_only;
    std::optional<itm::PlainLoopsOnThisThread> plain;
};

void BM_ItmCoverageRadials(benchmark::State& state)
{
    const Radials& radials = Terrain();
    const LoopForm form(state.range(0));
    const double zero = 0.0;
    std::int64_t points = 0;
    double sink = 0;
    for (auto _ : state) {
        for (const auto& h : radials.profiles)
            for (std::size_t k = 1; k < h.size(); ++k) {
                double loss = 0;
                itm::CalcITM(static_cast<std::int16_t>(k + 1), static_cast<float>(radials.spacing_m), h.data(), 150.0,
                             9.0, 1, 5, 15.0, 0.005, 98.1, 301.0, &zero, 1, &zero, 1, &loss);
                sink += loss;
                ++points;
            }
    }
    benchmark::DoNotOptimize(sink);
    state.counters["points/s"] = benchmark::Counter(static_cast<double>(points), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ItmCoverageRadials)->Unit(benchmark::kMillisecond)->Iterations(1)->Arg(0)->Arg(1)->Arg(2);

void BM_ItmPointToPoint500(benchmark::State& state)
{
    constexpr std::int16_t kPoints = 500;
    const Radials& radials = Terrain();
    const LoopForm form(state.range(0));
    const double zero = 0.0;
    double sink = 0;
    for (auto _ : state) {
        for (const auto& h : radials.profiles) {
            double loss = 0;
            itm::CalcITM(kPoints, static_cast<float>(radials.spacing_m), h.data(), 150.0, 9.0, 1, 5, 15.0, 0.005,
                         98.1, 301.0, &zero, 1, &zero, 1, &loss);
            sink += loss;
        }
    }
    benchmark::DoNotOptimize(sink);
    state.counters["paths/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * radials.profiles.size(),
                                                   benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ItmPointToPoint500)->Unit(benchmark::kMillisecond)->Arg(0)->Arg(1)->Arg(2);

}  // namespace

// The AVX-512 kernels are run only where asked for: this program asks, so that its widest form is
// the processor's widest (a setting made outside is kept).
[[maybe_unused]] static const bool kWidestFormsAsked = ::setenv("ORBALYX_VECTOR_WIDTH", "512", 0) == 0;

BENCHMARK_MAIN();
