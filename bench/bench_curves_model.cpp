// Curve work of the FCC curves component: one FM contour's worth of distance searches (360
// radials, each with its own HAAT) and a sweep of 100,000 field lookups over distance and
// height.
#include "components/curves/Model.h"

#include <benchmark/benchmark.h>

#include <cmath>

using namespace qvxFCCCurves02;

namespace {

// A class C1-like station whose radial HAATs vary around 299 m, 60 dBu F(50,50) contour.
void BM_ContourDistance360Radials(benchmark::State& state)
{
    Model m;
    for (auto _ : state) {
        double sum = 0.0;
        for (int az = 0; az < 360; ++az) {
            const float haat = 299.0f + 120.0f * static_cast<float>(std::sin(az * 0.0523599));
            sum += m.GetDistTOdBu(100.0f, haat, 250, 60.0, F50_50);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 360);
}
BENCHMARK(BM_ContourDistance360Radials)->Unit(benchmark::kMillisecond);

// 360 radials of the F(50,10) 40 dBu interfering contour: more windows per search.
void BM_InterferingContour360Radials(benchmark::State& state)
{
    Model m;
    for (auto _ : state) {
        double sum = 0.0;
        for (int az = 0; az < 360; ++az) {
            const float haat = 150.0f + 60.0f * static_cast<float>(std::cos(az * 0.0349066));
            sum += m.GetDistTOdBu(50.0f, haat, 250, 40.0, F50_10);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 360);
}
BENCHMARK(BM_InterferingContour360Radials)->Unit(benchmark::kMillisecond);

void BM_FieldLookups100k(benchmark::State& state)
{
    Model m;
    for (auto _ : state) {
        double sum = 0.0;
        for (int k = 0; k < 100000; ++k) {
            const float km = 2.0f + static_cast<float>(k % 1000) * 0.29f;          // 2 ... 292 km
            const float haat = 30.0f + static_cast<float>((k / 1000) % 100) * 15.0f; // 30 ... 1515 m
            sum += m.GetdBu(10.0f, haat, static_cast<std::int16_t>(k % 3 == 0 ? 4 : (k % 3 == 1 ? 10 : 30)), km,
                            (k & 1) ? F50_10 : F50_50);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_FieldLookups100k)->Unit(benchmark::kMillisecond);

// One 60 dBu F(50,50) distance of a 100 kW, 299 m station, the search every FM contour makes.
void BM_Dist5050At60dBu(benchmark::State& state)
{
    Model m;
    for (auto _ : state) benchmark::DoNotOptimize(m.GetDistTOdBu(100.0f, 299.0f, 250, 60.0, F50_50));
}
BENCHMARK(BM_Dist5050At60dBu)->Unit(benchmark::kMicrosecond);

// One F(50,90) distance, the iteration the TV studies lean on.
void BM_Dist5090(benchmark::State& state)
{
    Model m;
    for (auto _ : state) benchmark::DoNotOptimize(m.GetDistTOdBu(10.0f, 300.0f, 8, 45.0, F50_90));
}
BENCHMARK(BM_Dist5090)->Unit(benchmark::kMicrosecond);

} // namespace
