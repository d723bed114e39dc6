// The contour exports of a 20-contour group: one KML file per contour and
// one GEO file per contour, each ring 361 points, into a fresh folder.
#include "app/export/ContourExports.h"
#include "platform/tools/GeoCalc.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// Qt's text and printing need an application object.
QGuiApplication& Application()
{
    // QGuiApplication keeps a reference to argc and uses the argv array for its whole life, so
    // these have to be static.
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    // Read while the application object is constructed, so it must be set before that; the run
    // then needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    return *app;
}

std::vector<contourexport::ContourShape> Group()
{
    std::vector<contourexport::ContourShape> g;
    for (int i = 0; i < 20; ++i) {
        FMContourInfo r;
        r.ID = MakeContourID(QStringLiteral("W%1FM").arg(i), i + 1);
        r.Site = GeoPlace::Nad83(40.0 + 0.1 * i, -97.0 - 0.1 * i);
        r.Visible = ContourVisible::kShown;
        // The radii swing between 20 and 40 km, and the phase i gives each contour a different
        // outline.
        for (int b = 0; b < 360; ++b)
            r.Dist_to_Cont[b] = static_cast<float>(30.0 + 10.0 * std::sin(b * 0.05 + i));
        g.push_back(contourexport::FromFM(r));
    }
    return g;
}

void BM_GroupKml(benchmark::State& state)
{
    // Built ahead of the loop, so the timing leaves out the making of the shapes.
    const auto group = Group();
    const GeoCalc flat(false);
    Application();
    for (auto _ : state) {
        // A new folder each round, so no round meets files of an earlier one. Creating it, and
        // deleting it with its files, falls inside the timed loop.
        QTemporaryDir dir;
        benchmark::DoNotOptimize(
            contourexport::ExportContourGroupToKML(dir.filePath(QStringLiteral("Study.kml")), group, flat));
    }
}
BENCHMARK(BM_GroupKml)->Unit(benchmark::kMillisecond);

void BM_GroupGeo(benchmark::State& state)
{
    const auto group = Group();
    const GeoCalc flat(false);
    Application();
    for (auto _ : state) {
        QTemporaryDir dir;
        benchmark::DoNotOptimize(
            contourexport::ExportContourGroupToGEO(dir.filePath(QStringLiteral("Study.geo")), group, flat));
    }
}
BENCHMARK(BM_GroupGeo)->Unit(benchmark::kMillisecond);

}  // namespace
