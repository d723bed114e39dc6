// The sampled polygon operations of the drawing layer: the overlap test in its
// most expensive case (two outlines close enough to pass the bounding screen
// but apart, so every dense point is tested) and the A-and-B builder on two
// overlapping outlines. Outlines are 360-vertex circles like station contours.
#include "app/draw/modPolygonAandB.h"
#include "app/draw/modPolygonOverlap.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

namespace {

std::shared_ptr<Polygon> Circle(double cx_km, double radius_km)
{
    auto p = std::make_shared<Polygon>();
    for (int k = 0; k < 360; ++k) {
        const double t = k * std::numbers::pi / 180.0;
        p->AddPoint(static_cast<float>(cx_km + radius_km * std::sin(t)), static_cast<float>(radius_km * std::cos(t)));
    }
    return p;
}

struct Quiet : ProcessingProgress {
    void SetProgress(int) override {}
    void SetStage(const QString&) override {}
    void Yield() override {}
};

void BM_OverlapTest_ApartWithin2km(benchmark::State& state)
{
    const double r = static_cast<double>(state.range(0));
    modPolygon::SetOverlapPair(Circle(0, r), Circle(2 * r + 1.5, r));
    Quiet q;
    for (auto _ : state)
        benchmark::DoNotOptimize(modPolygon::P_DoPolysOverlap(q));
}
BENCHMARK(BM_OverlapTest_ApartWithin2km)->Arg(10)->Arg(30)->Arg(60)->Unit(benchmark::kMillisecond);

void BM_AandB_Overlapping(benchmark::State& state)
{
    const double r = static_cast<double>(state.range(0));
    const auto a = Circle(0, r);
    const auto b = Circle(r, r);
    Quiet q;
    for (auto _ : state) {
        modPolygon::PolygonList both, aOnly, bOnly;
        modPolygon::P_PolyA_Overlap_PolyB(a, b, both, aOnly, bOnly, q);
        benchmark::DoNotOptimize(both.size());
    }
}
BENCHMARK(BM_AandB_Overlapping)->Arg(10)->Arg(30)->Unit(benchmark::kMillisecond);

}  // namespace
