// The printed job map to a Letter PDF at 1:1,000,000.
// BM_PrintMapPdf: the page, title block and frame, with a walk that draws 500
// station symbols and call signs and 20 contour rings of 360 segments inside
// the frame (the print's own cost: page set-up, clipping, text and PDF
// output).
// BM_PrintMapJob: a generated FM job printed whole by PrintMap, through the
// map's own layer routines in the default draw order: 500 stations of the
// job's station table with their call signs and 73.207 rings, and 20 FM
// contours of 360 radials.
#include "app/allocation/StationRecords.h"
#include "app/allocation/TableAppender.h"
#include "app/allocation/modPanelState.h"
#include "app/allocation/modStationList.h"
#include "app/contours/ContourEngine.h"
#include "app/map/modLabelPlacement.h"
#include "platform/db/Database.h"
#include "platform/ui/MsgBox.h"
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
    // QApplication keeps references to argc and argv for its whole life, so both are static here
    // and outlast the call.
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    // Qt picks its platform plugin while the application object is built, so the variable has to
    // be set before that object exists.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Starts from the FM print walk and replaces only the mlMarkers row, so the rest of the table
// stays as the program prints it. The substitute draws through the frame's own surface and reads
// no job data.
modRepaint::WalkTable Walk()
{
    modRepaint::WalkTable t = printmap::PrintWalk(ModeFM);
    t.rows[modMapping::mlMarkers] = modRepaint::WalkRow{nullptr, [](modRepaint::RepaintFrame& f) {
        // The generator is seeded on each call of the row, so every pass draws the same picture
        // and the timings can be compared.
        std::mt19937 rng(7);
        // The frame's origin is at its centre, so positions run over half the width and half the
        // height to either side.
        std::uniform_real_distribution<double> x(-f.W / 2, f.W / 2), y(-f.H / 2, f.H / 2);
        for (int i = 0; i < 500; ++i) {
            const double px = x(rng), py = y(rng);
            f.P->Circle(px, py, 0.8);
            f.P->CurrentX = px;
            f.P->CurrentY = py;
            f.P->Print(QStringLiteral("K%1").arg(i), false);
        }
        // A ring's centre may lie right at the frame's edge while its radius reaches 25, so part
        // of the 20 x 360 = 7200 segments falls outside and has to be clipped.
        for (int c = 0; c < 20; ++c) {
            const double cx = x(rng), cy = y(rng);
            for (int b = 0; b < 360; ++b) {
                // The radius swings between 15 and 25. Both ends are worked out for each segment,
                // with angle 0 pointing up (cx, cy + r) and b = 90 pointing to the left (cx - r,
                // cy).
                const double r1 = 20 + 5 * std::sin(b * 0.1), r2 = 20 + 5 * std::sin((b + 1) * 0.1);
                const double a1 = b * M_PI / 180, a2 = (b + 1) * M_PI / 180;
                f.P->Line(cx - r1 * std::sin(a1), cy + r1 * std::cos(a1), cx - r2 * std::sin(a2), cy + r2 * std::cos(a2),
                          255);
            }
        }
    }};
    return t;
}

// Times page set-up and drawing with a single synthetic layer; mode, centre and draw order are
// global state and are set here before the first print.
void BM_PrintMapPdf(benchmark::State& state)
{
    Globals().gProgramMode = ModeFM;
    MapState().SetCentre(GeoPlace::Nad83(40, -97));
    // Every slot is emptied first, because the draw order is shared by the whole program;
    // mlMarkers, the row that Walk() replaces, is then the only layer left to draw.
    modMapping::gDrawOrder().fill(modMapping::mlEmpty);
    modMapping::gDrawOrder()[0] = modMapping::mlMarkers;
    const auto walk = Walk();
    QTemporaryDir dir;
    // The application object must exist before the first QPrinter is built.
    Application();
    for (auto _ : state) {
        // A new printer for each pass puts page set-up into the measured time; each pass writes to
        // the same file name.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("map.pdf")));
        printer.setPageSize(QPageSize(QPageSize::Letter));
        printer.setPageMargins(QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch);
        benchmark::DoNotOptimize(printmap::PrintMapWith(printer, walk));
    }
}
BENCHMARK(BM_PrintMapPdf)->Unit(benchmark::kMillisecond);

// Builds the station table and the contours once, outside the timed loop, and then measures whole
// prints. The job lives in shared program state, which is emptied again at the end.
void BM_PrintMapJob(benchmark::State& state)
{
    Application();
    constexpr double kLat = 40.0, kLon = -97.0;
    QTemporaryDir dir;
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> u(-1, 1);
    auto job = std::make_shared<db::Database>(dir.filePath(QStringLiteral("job.tdb")));
    job->Exec(modStationList::FMCreateSql(QStringLiteral("tempdisplay"), true));
    {
        // The 500 rows share one transaction, committed once after the loop, so the set-up does
        // not pay for a commit per row.
        db::Transaction t(*job);
        for (int i = 0; i < 500; ++i) {
            FMStation_Type st;
            st.fac_callsign = "K" + std::to_string(1000 + i);
            st.service = "FM";
            st.offset_right = 85 * u(rng);   // inside the 178-km frame
            st.offset_up = 85 * u(rng);
            // The remainders spread the stations over the cases: station 7 gets chan_adj 3, class
            // 3 and clear_207 1. The whole combination repeats every 60 stations.
            st.chan_adj = i % 4;
            st.station_class_num = 1 + i % 5;
            st.intl_class_num = -1;
            // Taken from the two offsets so that the row agrees with itself; the distance is at
            // most about 120 km, and the clearance below runs from -100 to about 20.
            st.target_distance = std::hypot(st.offset_right, st.offset_up);
            st.target_clearance_207 = st.target_distance - 100;
            st.clear_207 = static_cast<std::int16_t>(i % 3);
            stationlist::TableAppender row(*job, QStringLiteral("tempdisplay"));
            // The order is fixed: AddNew opens the row, FMStationToDBRec fills it, and Update
            // stores it.
            row.AddNew();
            stationlist::FMStationToDBRec(st, row);
            row.Update();
        }
        t.Commit();
    }
    // This is the engine's own list, not a copy, so it is emptied before filling and again after
    // the run.
    auto& contours = ContourEngine().gContours;
    contours.clear();
    for (int i = 0; i < 20; ++i) {
        FMContourInfo c;
        // The call signs K1000 to K1019 are those of the first 20 stations in the table, and the
        // running number keeps the IDs apart.
        c.ID = MakeContourID(QStringLiteral("K%1").arg(1000 + i), i + 1);
        c.Site = GeoPlace::Nad83(kLat + 0.5 * u(rng), kLon + 0.6 * u(rng));
        // Fills one of three colour bytes in turn: 255, 65280, 16711680.
        c.Color = 255 << (8 * (i % 3));
        c.numRads = 360;
        c.Visible = -1;
        // One distance per degree, between 22 and 38; adding i shifts the phase, so the contours
        // differ in shape.
        for (int a = 0; a < 360; ++a)
            c.Dist_to_Cont[static_cast<std::size_t>(a)] = static_cast<float>(30 + 8 * std::sin(a * 0.05 + i));
        contours.push_back(c);
    }
    Globals().gProgramMode = ModeFM;
    auto& m = MapState();
    m.gJobDB = job;
    m.SetCentre(GeoPlace::Nad83(static_cast<float>(kLat), static_cast<float>(kLon)));
    // At this scale 1 km prints as 1 mm, so the 178 km frame takes 178 mm of the sheet.
    m.scaleDenominator = 1'000'000;
    modPanelState::Panel().MapRange = 400;
    modPanelState::Panel().gAnalysisFlags = 1 | 4;   // 73.207 rings and signal contours
    // Replaces whatever order an earlier benchmark left in the shared table.
    modMapping::gDrawOrder() = modMapping::DefaultDrawOrder(QStringLiteral("FM"));
    // A failure is counted, never shown: a message box would wait for a click.
    auto boxes = std::make_shared<ScriptedMsgBoxService>();
    ScopedMsgBoxService scope(boxes);
    for (auto _ : state) {
        // Labels placed by the previous pass would otherwise still be listed, and this pass would
        // not start from the same state as the first.
        maplabels::gPlacedLabels().clear();
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("job.pdf")));
        printer.setPageSize(QPageSize(QPageSize::Letter));
        printer.setPageMargins(QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch);
        // A print counts as failed if PrintMap returns false or if any message box was asked for,
        // even when the print itself reports success.
        if (!printmap::PrintMap(printer) || !boxes->asked().empty()) {
            state.SkipWithError("the job map did not print");
            break;
        }
    }
    maplabels::gPlacedLabels().clear();
    contours.clear();
    // MapState holds its own share of the database. Dropping it here lets the local pointer close
    // the file before the temporary folder, declared earlier and so destroyed later, is removed.
    m.gJobDB.reset();
}
BENCHMARK(BM_PrintMapJob)->Unit(benchmark::kMillisecond);

}  // namespace
