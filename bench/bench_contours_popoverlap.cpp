// The contour editor's measures: the census block population of a
// 360-radial contour over 5,000 census points, the overlap of two such
// contours, and the 360-radial contour report written to a PDF.
#include "app/contours/editor/ManualContour.h"
#include "app/contours/editor/PopArea.h"
#include "app/contours/reports/ContourReports.h"
#include "app/core/IPopulationSource.h"
#include "app/core/Polygon.h"

#include <QGuiApplication>
#include <QPrinter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

namespace {

// 5,000 census points spread over a 1.2 x 1.2 degree box about the site.
class PointCensus final : public IPopulationSource {
public:
    // The fixed seed gives the same points on each run with the same standard library, so timings
    // can be compared. Another library may spread them differently, since the standard does not
    // fix the algorithm of uniform_real_distribution.
    PointCensus()
    {
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> dlat(-0.6, 0.6), dlon(-0.8, 0.8);
        for (int i = 0; i < 5000; ++i) {
            CensusBlock_Type b;
            b.RecNo = i + 1;
            b.Lat = 41.824 + dlat(rng);
            b.Lon = -71.4128 + dlon(rng);
            blocks_.push_back(b);
        }
    }
    std::optional<std::vector<CensusBlock_Type>> CensusBlocks(const Polygon& p) override { return p.BlocksInside(blocks_); }
    std::optional<std::int32_t> P1Total(const Polygon& p) override
    {
        // Counts blocks, not people: each point inside weighs one, so 1,200 points inside give
        // 1200.
        return static_cast<std::int32_t>(p.BlocksInside(blocks_).size());
    }
    // An empty optional, unlike an empty list, says that this source has no such data at all.
    std::optional<std::vector<P4_Type>> P4Data(const Polygon&) override { return std::nullopt; }
    std::optional<std::vector<P4_Type>> P2Data(const Polygon&) override { return std::nullopt; }

private:
    std::vector<CensusBlock_Type> blocks_;
};

// Twelve typed radials vary as 30 + 8 sin(i), with i in radians: 30 for i = 0, about 37.3 for i =
// 2 and about 22 for i = 11. The uneven outline keeps the shape from being a plain circle.
FMContourInfo Wobbly(double lat, double lon)
{
    ManualContourModel m;
    for (int i = 0; i < 12; ++i)
        m.SetTypedRadial(i, 30.0f + 8.0f * static_cast<float>(std::sin(i)));
    return *m.MakeRecord(QStringLiteral("bench"), {}, 60, false, lat, lon, 0);
}

void BM_PopulationInContour(benchmark::State& state)
{
    SetPopulationSource(std::make_shared<PointCensus>());
    const FMContourInfo c = Wobbly(41.824, -71.4128);
    // The shape is rebuilt in each iteration, so the figure covers building it, counting the
    // population and measuring the area together.
    for (auto _ : state) {
        ::Contour shape = BuildContourShape(c, c.Site.Lat(), c.Site.Lon());
        benchmark::DoNotOptimize(CensusBlockPopulation(shape.MyPolygon));
        benchmark::DoNotOptimize(ContourAreaKm2(c));
    }
    // Removes the synthetic points, so that a benchmark run later in this process does not count
    // against them.
    SetPopulationSource(nullptr);
}
BENCHMARK(BM_PopulationInContour)->Unit(benchmark::kMillisecond);

void BM_Overlap(benchmark::State& state)
{
    const FMContourInfo a = Wobbly(41.824, -71.4128);
    // This site is about 14 km north and 18 km east of the first, some 22 km away. With radials of
    // 22 to 38 km the two contours are sure to overlap.
    const FMContourInfo b = Wobbly(41.95, -71.2);
    for (auto _ : state)
        benchmark::DoNotOptimize(MeasureOverlap(a, b, 41.824, -71.4128, false).areaKm2);
}
BENCHMARK(BM_Overlap)->Unit(benchmark::kMillisecond);

void BM_ContourReportPdf(benchmark::State& state)
{
    int argc = 1;
    char name[] = "bench";
    char* argv[] = {name, nullptr};
    // Google Benchmark may call this function several times while it settles the iteration count,
    // and Qt allows one application object per process. The static makes the construction happen
    // on the first call only.
    static auto* app = new QGuiApplication(argc, argv);
    (void)app;
    QTemporaryDir dir;
    ContourReportData d;
    d.numRadials = 360;
    d.dist.fill(28.0f);
    d.apat.fill(1.0f);
    for (auto _ : state) {
        // Each iteration writes the same r.pdf through a new printer. The document is declared
        // after the printer it was given, so it is destroyed first.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("r.pdf")));
        PrinterReportDocument doc(printer);
        benchmark::DoNotOptimize(PrintContourReport(doc, d));
    }
}
BENCHMARK(BM_ContourReportPdf)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
