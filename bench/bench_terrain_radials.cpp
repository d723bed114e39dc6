// The points of 360 radials of 300 points (3 to 16 km, a site's average-terrain radials) on
// both earth models: stepped along each radial (GetRadialArray) against every point placed by
// the direct formula (GeoCalc::DestinationPoint, as each point was placed before), and
// stepped along eight radials side by side.
#include "app/terrain/modPropagation.h"
#include "platform/tools/GeoCalc.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr double kLat = 46.5, kLon = -121.5;

void Radials(benchmark::State& state, bool stepped)
{
    GeoCalc::Instance().SetSphericalEarth(state.range(0) != 0);
    const GeoCalc& geo = GeoCalc::Instance();
    std::vector<double> lats(300), lons(300);
    double sink = 0;
    for (auto _ : state) {
        for (int b = 0; b < 360; ++b) {
            double lat1 = 0, lon1 = 0;
            geo.DestinationPoint(kLat, kLon, lat1, lon1, 3.0, b);
            if (stepped) {
                modPropagation::GetRadialArray(lat1, lon1, 300, 13.0f, static_cast<float>(b), lats, lons);
            } else {
                lats[0] = lat1;
                lons[0] = lon1;
                float d = 13.0f / 300.0f;
                for (std::size_t k = 1; k < 300; ++k, d += 13.0f / 300.0f)
                    geo.DestinationPoint(lat1, lon1, lats[k], lons[k], d, b);
            }
            sink += lats[299] + lons[299];
        }
    }
    benchmark::DoNotOptimize(sink);
    state.counters["points/s"] = benchmark::Counter(360.0 * 300.0 * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
    GeoCalc::Instance().SetSphericalEarth(false);
}

// The same points, eight radials at a time (GetRadialArrays, as the average terrain lays them out).
void BM_RadialPointsSideBySide(benchmark::State& state)
{
    GeoCalc::Instance().SetSphericalEarth(state.range(0) != 0);
    const GeoCalc& geo = GeoCalc::Instance();
    std::vector<double> lats, lons;
    std::vector<modPropagation::RadialStart> starts(8);
    double sink = 0;
    for (auto _ : state) {
        for (int b = 0; b < 360; b += 8) {
            for (int r = 0; r < 8; ++r) {
                starts[static_cast<std::size_t>(r)].bearing = static_cast<float>(b + r);
                geo.DestinationPoint(kLat, kLon, starts[static_cast<std::size_t>(r)].lat,
                                     starts[static_cast<std::size_t>(r)].lon, 3.0, b + r);
            }
            modPropagation::GetRadialArrays(starts, 300, 13.0f, lats, lons);
            sink += lats.back() + lons.back();
        }
    }
    benchmark::DoNotOptimize(sink);
    state.counters["points/s"] = benchmark::Counter(360.0 * 300.0 * static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
    GeoCalc::Instance().SetSphericalEarth(false);
}

void BM_RadialPointsDirect(benchmark::State& state) { Radials(state, false); }
void BM_RadialPointsStepped(benchmark::State& state) { Radials(state, true); }
BENCHMARK(BM_RadialPointsDirect)->ArgName("sphere")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RadialPointsStepped)->ArgName("sphere")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RadialPointsSideBySide)->ArgName("sphere")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
