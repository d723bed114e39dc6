// The layer export of all 23 layers at 16 x 16 cm and 1:1,000,000 into a
// fresh folder: one BMP per layer (20 contours and 20 polygons each in their
// own file, so 60 pictures) and the information block, from a job of 200
// markers, 4 chain layers of 2,000 vertices, 20 FM contours, 20 polygons, 50
// labels, 50 lines, 2,000 coverage segments and 1,000 census blocks; the
// raster underlays paint a 400 x 400 picture each. Also the preview of all
// layers in one picture.
#include "app/allocation/modJobLayers.h"
#include "app/allocation/modPanelState.h"
#include "app/contours/ContourEngine.h"
#include "app/core/modGlobals.h"
#include "app/draw/DrawLayer.h"
#include "app/export/LayerExportPainters.h"
#include "app/map/OverlayData.h"
#include "app/map/modMapState.h"
#include "app/underlays/CensusBlockUnderlay.h"
#include "app/underlays/Underlays.h"
#include "platform/tools/GeoCalc.h"
#include "platform/ui/DrawSurface.h"
#include "platform/ui/MsgBox.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

namespace {

// Centre of the map and zero point of the kilometre offsets that At() converts.
constexpr double kLat = 40.0, kLon = -97.0;

// Qt's text and pictures need an application object.
QGuiApplication& Application()
{
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The pointer is never deleted, so the application object is not torn down at exit while other
    // statics, such as the raster picture below, still exist.
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    return *app;
}

// Turns an offset in km from the map centre into a point. The result is filled longitude first,
// and both members are floats, so a swap would compile without a warning.
modJobLayers::LayerPoint At(double x_km, double y_km)
{
    double lat = 0, lon = 0;
    GeoCalc::Instance().LocalToLatLon(kLat, kLon, y_km, -x_km, lat, lon);
    return {static_cast<float>(lon), static_cast<float>(lat)};
}

// Once per run: both benchmarks read the same job.
void BuildJob()
{
    // The job lives in shared state that is mostly appended to: a second pass would double the
    // markers, chain points and coverage lines, and the figures would depend on which benchmarks
    // ran before.
    static bool built = false;
    if (built)
        return;
    built = true;
    // The fixed seed makes every run of the same build draw the same job. Adding or moving a draw
    // shifts all positions after it.
    std::mt19937 rng(11);
    // 16 cm at 1:1,000,000 is 160 km, or 80 km to each side of the centre, so points drawn from
    // this range stay 5 km or more inside the picture.
    std::uniform_real_distribution<double> km(-75, 75);
    MapState().SetCentre(GeoPlace::Nad83(static_cast<float>(kLat), static_cast<float>(kLon)));
    Globals().gProgramMode = ModeFM;

    auto& layers = modJobLayers::Layers();
    for (int i = 0; i < 200; ++i) {
        const auto p = At(km(rng), km(rng));
        modJobLayers::Marker_Type m;
        m.name = QStringLiteral("M%1").arg(i);
        m.lat = p.lat;
        m.lon = p.lon;
        m.ShowDot = m.ShowRing = true;
        m.RingRadius = 300;
        layers.gMarkers.push_back(m);
    }
    // The count is kept beside the list and must match the number of markers pushed above.
    layers.gMarkerCount = 200;
    for (auto id : {modJobLayers::Roads1, modJobLayers::Roads2, modJobLayers::Rail, modJobLayers::Hydro}) {
        auto& l = layers.layers[static_cast<std::size_t>(id)];
        double x = km(rng), y = km(rng);
        for (int i = 0; i < 2000; ++i) {
            // A random walk: each step is at most 75 / 40 = 1.875 km along either axis, which
            // gives short segments like those of real roads. The walk itself is not held inside
            // the picture.
            x += km(rng) / 40;
            y += km(rng) / 40;
            l.points.push_back(At(x, y));
        }
        // A closing 0,0 entry follows the last vertex and is left out of the count: 2,001 entries,
        // count 2,000.
        l.points.push_back({0, 0});
        l.count = static_cast<std::int32_t>(l.points.size()) - 1;
        l.ok = true;
    }

    auto group = std::make_shared<ContourGroup>();
    group->Name = QStringLiteral("Study");
    for (int i = 0; i < 20; ++i) {
        FMContourInfo r;
        r.ID = MakeContourID(QStringLiteral("W%1FM").arg(i), i + 1);
        const auto site = At(km(rng), km(rng));
        r.Site = GeoPlace::Nad83(site.lat, site.lon);
        r.Visible = ContourVisible::kShown;
        r.Color = 255;
        r.dBu = 60;
        for (int b = 0; b < 360; ++b)
            r.Dist_to_Cont[b] = static_cast<float>(30.0 + 10.0 * std::sin(b * 0.05 + i));
        group->PutInGroup(r);
    }
    // Filed under its own name, as the polygon group is below.
    ContourEngine().gContourGroups.Add(group, group->Name);

    auto polys = std::make_shared<PolyGroup>(QStringLiteral("Areas"));
    for (int i = 0; i < 20; ++i) {
        auto p = std::make_shared<Polygon>();
        const auto c = At(km(rng), km(rng));
        p->SetZeroLat(c.lat);
        p->SetZeroLon(c.lon);
        p->Name = VariantValue(std::string("Area"));
        // Vertices are km offsets from the polygon's own zero point, not from the map centre: a
        // circle of 8 km radius with a vertex every 10 degrees. The last one is at 350 degrees;
        // the first is not repeated.
        for (int k = 0; k < 36; ++k)
            p->AddPoint(static_cast<float>(8 * std::cos(k * M_PI / 18)), static_cast<float>(8 * std::sin(k * M_PI / 18)));
        polys->Polygons.push_back(p);
    }
    gPolyGroups().Add(polys, polys->Name);

    for (int i = 0; i < 50; ++i) {
        auto l = std::make_shared<clsMapLabel>();
        const auto p = At(km(rng), km(rng));
        l->SetXLon(p.lon);
        l->SetYLat(p.lat);
        l->SetText(QStringLiteral("Label %1").arg(i));
        l->SetVisible(true);
        l->SetBoxWidth(0.8f);
        l->SetBoxHeight(0.3f);
        gMapLabels().Add(l);
    }
    gUserLines() = std::make_shared<ArrowCollection>();
    for (int i = 0; i < 50; ++i) {
        auto a = std::make_shared<clsArrow>();
        const auto s = At(km(rng), km(rng)), e = At(km(rng), km(rng));
        a->SetXStartLon(s.lon);
        a->SetYStartLat(s.lat);
        a->SetXEndLon(e.lon);
        a->SetYEndLat(e.lat);
        a->SetColor(255);
        a->SetWeight(QStringLiteral("1"));
        a->SetVisible(true);
        a->SetHeadPct(1);
        gUserLines()->Add(a);
    }

    auto& cov = Overlays().coverage;
    PropStation_Type st;
    st.ID = QStringLiteral("WAAA");
    cov.gCovStations = {st};
    cov.gCovCurStation = 1;
    cov.gCovShowMode = 1;
    for (int i = 0; i < 2000; ++i) {
        // Rows run from -75 km up to 74.925 km in steps of 0.075 km, each a segment 120 km long,
        // so together they cover a solid block of the map.
        const double y = -75 + 150.0 * i / 2000;
        const auto a = At(60, y), b = At(-60, y);
        cov.gCovLines.push_back(PropLine_Type{65280, a.lat, a.lon, b.lat, b.lon, true});
    }
    modPanelState::Panel().gAnalysisFlags = modPanelState::kAnalysisCoverage;
    modPanelState::Panel().MapRange = 100;

    std::vector<CensusBlock_Type> blocks;
    for (int i = 0; i < 1000; ++i) {
        const auto p = At(km(rng), km(rng));
        blocks.push_back({p.lat, p.lon, i + 1});
    }
    // The hook is called after this function has returned, so it holds its own copy of the list; a
    // reference to the local would dangle. It ignores the box asked for and hands back all 1,000
    // blocks, which lie within 75 km of the centre on both axes.
    underlays::CensusBlocks().blocksInBox = [blocks](double, double, double, double) { return blocks; };
    // One total per block passed in, in the same order; an empty list gives an empty result.
    underlays::CensusBlocks().totals = [](const std::vector<CensusBlock_Type>& b) {
        return std::vector<std::int32_t>(b.size(), 250);
    };
    // Stands in for the three raster painters, so the export is timed with a fixed picture and not
    // with the cost of computing real raster data.
    const auto raster = [](DrawSurface& P, double W, double H, double, double, double) {
        // Made on the first call and shared by all three hooks, since copies of one lambda use the
        // same static.
        static const QImage picture = [] {
            QImage i(400, 400, QImage::Format_RGB32);
            i.fill(QColor(200, 220, 180));
            return i;
        }();
        // The two corners are opposite ends of the W by H km view. Depending on the direction of
        // the surface's axes, the width or height can come out negative, which normalized() below
        // puts right before the picture is stretched over it.
        const QRectF r(QPointF(P.ToPixelX(W / 2), P.ToPixelY(H / 2)), QPointF(P.ToPixelX(-W / 2), P.ToPixelY(-H / 2)));
        P.Painter().drawImage(r.normalized(), picture);
    };
    underlays::Painters().population = raster;
    underlays::Painters().topo = raster;
    underlays::Painters().coverage = raster;
}

LayerExport::Values AllLayers(const QString& folder)
{
    LayerExport::Values v;
    v.cmWide = v.cmHigh = 16;
    v.scaleN = 1e6;
    v.folder = folder;
    v.fileBase = QStringLiteral("bench");
    // 8388607 is 2^23 - 1: the lowest 23 bits set, one for each layer.
    v.flags = 8388607;
    return v;
}

void BM_ExportAllLayers(benchmark::State& state)
{
    Application();
    // Has to be a named object: a temporary would be gone at the end of this line, before the
    // export runs. With the scripted service in place, no message box waits for a click in an
    // unattended run.
    const ScopedMsgBoxService quiet(std::make_shared<ScriptedMsgBoxService>());
    BuildJob();
    const LayerExport::Layers layers = LayerExport::ProgramLayerTable();
    std::size_t files = 0;
    for (auto _ : state) {
        // Made and deleted with its pictures inside the timed loop, so the figure includes that
        // file work.
        QTemporaryDir dir;
        const QStringList written =
            LayerExport::PrintLayers(AllLayers(dir.path()), MapState().Centre(), layers);
        // Overwritten each round, so the counter shows the pictures of one export, not a sum over
        // the rounds.
        files = static_cast<std::size_t>(written.size());
    }
    state.counters["pictures"] = static_cast<double>(files);
}
BENCHMARK(BM_ExportAllLayers)->Unit(benchmark::kMillisecond);

void BM_PreviewAllLayers(benchmark::State& state)
{
    Application();
    const ScopedMsgBoxService quiet(std::make_shared<ScriptedMsgBoxService>());
    BuildJob();
    const LayerExport::Layers layers = LayerExport::ProgramLayerTable();
    // One folder serves all rounds here, so its creation and removal stay out of the timing,
    // unlike in the export above.
    QTemporaryDir dir;
    for (auto _ : state)
        benchmark::DoNotOptimize(
            LayerExport::PreviewLayers(AllLayers(dir.path()), MapState().Centre(), layers));
}
BENCHMARK(BM_PreviewAllLayers)->Unit(benchmark::kMillisecond);

}  // namespace

// Supplies main(), so this source builds into a program of its own and cannot be linked with
// another that defines main().
BENCHMARK_MAIN();
