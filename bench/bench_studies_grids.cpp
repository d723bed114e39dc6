// The interference study grids: a TV channel 6 study and an FM D/U study
// over a 0.5 x 0.5 degree box at 3 seconds (about 360,000 cells) on flat
// terrain, and the region tracing of a 1200 x 1200 cell grid.
#include "app/studies/BoolToPolys.h"
#include "app/studies/modTV6Int.h"
#include "platform/tools/GeoCalc.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// Makes a station with the same pattern factor, 1, in every direction and 360 radials; only the
// values that the studies vary are parameters.
FMContourInfo Station(double lat, double lon, float erp, float amsl, std::int16_t chan, int curve, float dBu)
{
    FMContourInfo r;
    r.Site = GeoPlace::Nad83(lat, lon);
    r.mERP = erp;
    r.Ant_AMSL = amsl;
    r.Chan = chan;
    r.Curve = static_cast<std::int16_t>(curve);
    r.dBu = dBu;
    r.APat.fill(1.0f);
    r.numRads = 360;
    return r;
}

StudyPlan Box(StudyKind kind)
{
    StudyPlan p;
    p.kind = kind;
    p.South = 40.0;
    p.West = -100.25;
    p.North = 40.5;
    p.East = -99.75;
    p.cell_deg = 3.0 / 3600.0;
    // The counts are of grid points, one more than the cells between them: 0.5 degree at 3" is 600
    // cells a side. GridCount's result is dereferenced unchecked, so the box must stay one it
    // accepts.
    p.nx = *GridCount(p.East - p.West, p.cell_deg);
    p.ny = *GridCount(p.North - p.South, p.cell_deg);
    return p;
}

StudyInputs Census()
{
    StudyInputs in;
    // Every place answers with the same 900, so the timing holds no real census lookup.
    in.population = [](double, double) { return std::optional<double>(900.0); };
    return in;
}

void BM_TV6Grid(benchmark::State& state)
{
    StudyPlan p = Box(StudyKind::TV6);
    p.wanted = Station(40.1, -100.0, 100, 300, 6, 0, 47);
    p.unwanted = Station(40.25, -100.0, 3, 150, 210, 1, 57);
    // The wanted contour of 47 plus a ratio of 10 gives 57, the same level as the unwanted
    // station's own contour.
    p.level_dBu = 47.0f + 10.0f;
    double d = 0;
    // Only the bearing is kept; the distance in d is not used. The wanted station lies due south
    // on the same meridian, so the reference bearing is 180 degrees.
    GeoCalc::Instance().RangeBearing(40.25, -100.0, 40.1, -100.0, d, p.refBearing);
    const StudyInputs in = Census();
    for (auto _ : state) {
        StudyProgress progress;
        benchmark::DoNotOptimize(RunStudyGrid(p, in, progress, GeoCalc::Instance()).area_km2);
    }
    // Points less one on each side gives the cells.
    state.counters["cells"] = static_cast<double>(p.nx - 1) * (p.ny - 1);
}
BENCHMARK(BM_TV6Grid)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FMDUGrid(benchmark::State& state)
{
    StudyPlan p = Box(StudyKind::FMDU);
    p.wanted = Station(40.1, -100.0, 50, 300, 250, 0, 60);
    p.unwanted = Station(40.45, -100.0, 6, 150, 250, 1, 40);
    p.protected_dBu = 60;
    p.ratio_dB = 20;
    // The protected 60 less the ratio of 20 gives 40, which is also the unwanted station's contour
    // level; the three values have to change together.
    p.level_dBu = 40;
    const StudyInputs in = Census();
    for (auto _ : state) {
        StudyProgress progress;
        benchmark::DoNotOptimize(RunStudyGrid(p, in, progress, GeoCalc::Instance()).area_km2);
    }
}
BENCHMARK(BM_FMDUGrid)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_TraceRegions(benchmark::State& state)
{
    // Rings and blobs over a 1200 x 1200 grid.
    StudyGrid g(1201, 1201);
    // The loops leave the outermost points unset, so no region made here touches the grid's edge.
    for (int j = 1; j < 1200; ++j)
        for (int i = 1; i < 1200; ++i) {
            const double r = std::hypot(i - 600.0, j - 600.0);
            // Rings 20 wide repeat every 60 from the centre, and one 37 x 41 block in five is
            // filled as well. Point (100, 130) lies between rings, but 2 + 3 = 5 sets it.
            if (std::fmod(r, 60.0) < 20.0 || (i / 37 + j / 41) % 5 == 0)
                g.at(i, j) = 1.0f;
        }
    for (auto _ : state)
        benchmark::DoNotOptimize(TraceRegions(g, 40.0, -100.0, 3.0 / 3600.0, GeoCalc::Instance()).size());
}
BENCHMARK(BM_TraceRegions)->Unit(benchmark::kMillisecond);

}  // namespace

// Supplies main for this program, so no other source linked into it may define one.
BENCHMARK_MAIN();
