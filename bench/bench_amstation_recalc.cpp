// The station editor's recalculation after an edit: a six-tower array handed
// to the directional engine anew, its RSS, Q, the standard field at the 72
// azimuths 0, 5, ..., 355 degrees and the standard and augmented RMS (what
// frmAMCreate::Recalculate asks of the engine). Target: under 5 ms.
#include "components/am/field/DA.h"

#include <benchmark/benchmark.h>

namespace {

AmTowerArray SixTowers()
{
    AmTowerArray towers(6);
    for (int i = 0; i < 6; ++i) {
        AmTower_Type& t = towers[static_cast<std::size_t>(i)];
        for (AmVariant* f : t.Fields())
            *f = AmVariant::FromInt16(0);
        t.tower_num = AmVariant::FromInt16(static_cast<std::int16_t>(i + 1));
        t.elec_hgt_deg = AmVariant::FromDouble(90.0);
        t.field_ratio = AmVariant::FromDouble(i == 0 ? 1.0 : 0.8 - 0.1 * (i % 3));
        t.spacing_deg = AmVariant::FromDouble(90.0 * i);
        t.orientation_deg = AmVariant::FromDouble(i % 2 == 0 ? 30.0 : 120.0);
        t.phasing_deg = AmVariant::FromDouble(-45.0 * i);
    }
    return towers;
}

void BM_EditorRecalculateSixTowers(benchmark::State& state)
{
    qvxAMField::DA da;
    AmTowerArray towers = SixTowers();
    double phase = 0;
    for (auto _ : state) {
        // Every edit changes a tower, so the whole pattern is recomputed.
        towers[5].phasing_deg = AmVariant::FromDouble(phase += 0.1);
        da.Towers(towers);
        da.PkW(5.0);
        da.Elevation(1.0);
        double sum = da.Erss() + da.Qo();
        for (int i = 0; i < 72; ++i) {
            da.Azimuth(5.0 * i);
            sum += da.Estd();
        }
        sum += da.RMSstd() + da.RMSaug();
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_EditorRecalculateSixTowers)->Unit(benchmark::kMillisecond);

}  // namespace
