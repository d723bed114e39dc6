// The points of 360 radials of 300 points (3 to 16 km, a site's average-terrain radials) on
// both earth models: stepped along each radial (GetRadialArray) against every point placed by
// the direct formula (GeoCalc::DestinationPoint, as each point was placed before).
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

void BM_RadialPointsDirect(benchmark::State& state) { Radials(state, false); }
void BM_RadialPointsStepped(benchmark::State& state) { Radials(state, true); }
BENCHMARK(BM_RadialPointsDirect)->ArgName("sphere")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RadialPointsStepped)->ArgName("sphere")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
