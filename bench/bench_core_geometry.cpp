// Speed of the geometry that the map and the population and overlap studies
// call in their inner loops: point-in-contour tests on a 360-point contour and
// building a contour from its 360 radials.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "app/core/Contour.h"
#include "platform/tools/GeoCalc.h"

namespace {

std::array<float, 360> Radials()
{
    // An irregular but realistic outline: 40..60 km.
    std::array<float, 360> r{};
    for (int k = 0; k < 360; ++k)
        r[static_cast<std::size_t>(k)] = 50.0f + 10.0f * static_cast<float>((k * 37) % 21 - 10) / 10.0f;
    return r;
}

Contour MakeContour(const GeoCalc& geo, double offsetKm = 0.0)
{
    double lat = 40.0, lon = -100.0;
    geo.LocalToLatLon(40.0, -100.0, 0.0, offsetKm, lat, lon);
    Contour c;
    c.Create(360, Radials(), lon, lat, -100.0, 40.0, geo);
    return c;
}

// A 64 x 64 grid of query points over the contour's box (about half inside).
std::vector<std::pair<float, float>> QueryPoints()
{
    std::vector<std::pair<float, float>> q;
    for (int i = 0; i < 64; ++i)
        for (int j = 0; j < 64; ++j)
            q.emplace_back(-65.0f + 130.0f * static_cast<float>(i) / 63.0f, -65.0f + 130.0f * static_cast<float>(j) / 63.0f);
    return q;
}

void BM_ContainsPoint360(benchmark::State& state)
{
    const GeoCalc geo(false);
    const Contour c = MakeContour(geo);
    const auto q = QueryPoints();
    std::size_t i = 0;
    for (auto _ : state) {
        const auto& [x, y] = q[i];
        benchmark::DoNotOptimize(c.ContainsPoint(x, y));
        i = (i + 1) % q.size();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_ContainsPoint360);

void BM_ContourCreate(benchmark::State& state)
{
    const GeoCalc geo(state.range(0) != 0);
    const auto r = Radials();
    Contour c;
    for (auto _ : state) {
        c.Create(360, r, -100.1, 40.1, -100.0, 40.0, geo);
        benchmark::DoNotOptimize(c.MyPolygon.RawPoints().data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
    state.SetLabel(state.range(0) != 0 ? "spherical earth" : "73.208 flat earth");
}
BENCHMARK(BM_ContourCreate)->Arg(0)->Arg(1);

void BM_IntersectionWithContour(benchmark::State& state)
{
    const GeoCalc geo(false);
    const Contour a = MakeContour(geo);
    const Contour b = MakeContour(geo, 60.0);
    std::vector<Polygon> pieces;
    for (auto _ : state)
        benchmark::DoNotOptimize(a.IntersectionWithContour(b, pieces));
}
BENCHMARK(BM_IntersectionWithContour);

}  // namespace
