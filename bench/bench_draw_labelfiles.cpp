// Loading a job's map label (.mlf) and line (.ldf) files at their largest: a
// head counts at most 32,767 records. Both files are written once by the
// program's own writers; each round reads them into an empty drawing layer.
// Target: under 0.2 s for both together.
#include "app/draw/DrawLayer.h"
#include "app/draw/modArrows.h"
#include "app/draw/modLineFile.h"
#include "app/draw/modMapLabelFile.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kRecords = 32767;

struct Files {
    QTemporaryDir dir;
    QString labels = dir.filePath(QStringLiteral("full.mlf"));
    QString lines = dir.filePath(QStringLiteral("full.ldf"));

    Files()
    {
        ResetDrawLayer();
        gUserLines() = std::make_shared<ArrowCollection>();
        for (int i = 0; i < kRecords; ++i) {
            auto l = std::make_shared<clsMapLabel>();
            l->SetKey(modArrows::NextJobKey());
            l->SetText(QStringLiteral("Label %1").arg(i));
            l->SetXLon(-77.0 + i * 1e-4);
            l->SetYLat(38.9);
            gMapLabels().Add(l, l->Key());
            auto a = std::make_shared<clsArrow>();
            a->SetKey(modArrows::NextJobKey());
            a->SetXStartLon(-77.0);
            a->SetYStartLat(38.9 + i * 1e-4);
            a->SetXEndLon(-76.9);
            a->SetYEndLat(39.0);
            gUserLines()->Add(a, a->Key());
        }
        if (!modMapping::PutMapLabelsInFile(labels, false) || !modMapping::PutUserLinesInFile(lines, false))
            throw std::runtime_error("cannot write the benchmark files");
        ResetDrawLayer();
    }
};

void BM_LoadFullLabelAndLineFiles(benchmark::State& state)
{
    static Files files;
    for (auto _ : state) {
        state.PauseTiming();
        ResetDrawLayer();
        state.ResumeTiming();
        modMapping::GetMapLabelsFromFile(files.labels);
        modMapping::GetUserLinesFromFile(files.lines);
        benchmark::DoNotOptimize(gMapLabels().Count());
    }
    if (gMapLabels().Count() != kRecords || !gUserLines() || gUserLines()->Count() != kRecords)
        state.SkipWithError("not every record was loaded");
}
BENCHMARK(BM_LoadFullLabelAndLineFiles)->Unit(benchmark::kMillisecond);

}  // namespace
