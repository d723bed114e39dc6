// The printed job map to a Letter PDF at 1:1,000,000: the page, title block
// and frame, with a walk that draws 500 station symbols and call signs and 20
// contour rings of 360 segments inside the frame (the print's own cost: page
// set-up, clipping, text and PDF output; the layer routines themselves are
// measured by the repaint bench).
#include "app/core/modGlobals.h"
#include "app/core/modPrintState.h"
#include "app/map/modDrawOrder.h"
#include "app/map/modMapState.h"
#include "app/print/PrintMap.h"
#include "platform/ui/DrawSurface.h"

#include <QApplication>
#include <QPrinter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

// Qt's text and printing need an application object.
QApplication& Application()
{
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

modRepaint::WalkTable Walk()
{
    modRepaint::WalkTable t = printmap::PrintWalk(ModeFM);
    t.rows[modMapping::mlMarkers] = modRepaint::WalkRow{nullptr, [](modRepaint::RepaintFrame& f) {
        std::mt19937 rng(7);
        std::uniform_real_distribution<double> x(-f.W / 2, f.W / 2), y(-f.H / 2, f.H / 2);
        for (int i = 0; i < 500; ++i) {
            const double px = x(rng), py = y(rng);
            f.P->Circle(px, py, 0.8);
            f.P->CurrentX = px;
            f.P->CurrentY = py;
            f.P->Print(QStringLiteral("K%1").arg(i), false);
        }
        for (int c = 0; c < 20; ++c) {
            const double cx = x(rng), cy = y(rng);
            for (int b = 0; b < 360; ++b) {
                const double r1 = 20 + 5 * std::sin(b * 0.1), r2 = 20 + 5 * std::sin((b + 1) * 0.1);
                const double a1 = b * M_PI / 180, a2 = (b + 1) * M_PI / 180;
                f.P->Line(cx - r1 * std::sin(a1), cy + r1 * std::cos(a1), cx - r2 * std::sin(a2), cy + r2 * std::cos(a2),
                          255);
            }
        }
    }};
    return t;
}

void BM_PrintMapPdf(benchmark::State& state)
{
    Globals().gProgramMode = ModeFM;
    MapState().joblat = 40;
    MapState().joblon = -97;
    modMapping::gDrawOrder().fill(modMapping::mlEmpty);
    modMapping::gDrawOrder()[0] = modMapping::mlMarkers;
    const auto walk = Walk();
    QTemporaryDir dir;
    Application();
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("map.pdf")));
        printer.setPageSize(QPageSize(QPageSize::Letter));
        printer.setPageMargins(QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch);
        benchmark::DoNotOptimize(printmap::PrintMapWith(printer, walk));
    }
}
BENCHMARK(BM_PrintMapPdf)->Unit(benchmark::kMillisecond);

}  // namespace
