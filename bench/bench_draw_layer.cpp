// The job's drawing layer on a 1920 x 1080 map image at 1:1,000,000: 500
// labels, 500 ringed markers with names, 500 double-headed arrows and 50
// polygons of 500 vertices each (the group the polygon manager shows), drawn
// as one repaint draws them.
#include "app/allocation/modJobLayers.h"
#include "app/core/Polygon.h"
#include "app/draw/DrawLayer.h"
#include "app/draw/clsArrow.h"
#include "app/draw/clsMapLabel.h"
#include "app/map/DrawLayerOverlay.h"
#include "app/map/LabelOverlay.h"
#include "app/map/modMapState.h"
#include "platform/tools/GeoCalc.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/DrawSurface.h"
#include "app/core/modGlobals.h"

#include <QGuiApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <numbers>

namespace {

constexpr double kLat = 41.0, kLon = -96.0;
constexpr int kW = 1920, kH = 1080;
constexpr double kKmPerPixel = 15.0 * 1'000'000 / 56'700'000.0;
const double kWkm = kW * kKmPerPixel, kHkm = kH * kKmPerPixel;

void EnsureApp()
{
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        // Kept to the end of the process: destroyed among the other statics
        // at exit it would outlive the font and painter state it owns.
        static QGuiApplication* app = new QGuiApplication(argc, argv);
        (void)app;
    }
}

// A spread of points over the view: i of n on a golden-angle spiral.
std::pair<double, double> Spot(int i, int n)
{
    const double r = std::sqrt((i + 0.5) / n) * 0.45;
    const double t = i * 2.399963;
    return {r * kWkm * std::cos(t), r * kHkm * std::sin(t)};
}

std::pair<float, float> LatLon(double x_km, double y_km)
{
    double lat = 0, lon = 0;
    GeoCalc::Instance().LocalToLatLon(kLat, kLon, y_km, -x_km, lat, lon);
    return {static_cast<float>(lat), static_cast<float>(lon)};
}

void BuildLayer()
{
    ResetDrawLayer();
    modJobLayers::ResetLayers();
    MapState().SetCentre(GeoPlace::Nad83(static_cast<float>(kLat), static_cast<float>(kLon)));
    for (const char* key : {"gMapOptLabels", "gMapOptMarkers", "gMapOptArrow", "gMapOptUsrVect"})
        SettingsStore::instance().SaveSetting(Globals().AppTitle, QStringLiteral("Map"), QLatin1String(key),
                                              QStringLiteral("1"));
    gUserLines() = std::make_shared<ArrowCollection>();
    for (int i = 0; i < 500; ++i) {
        const auto [x, y] = Spot(i, 500);
        const auto [lat, lon] = LatLon(x, y);
        auto l = std::make_shared<clsMapLabel>();
        l->SetXLon(lon);
        l->SetYLat(lat);
        l->SetText(QStringLiteral("Site %1\r\nproposed").arg(i));
        l->SetVisible(true);
        l->SetBackColor(0xFFFFFF);
        l->SetBorderColor(0xFF0000);
        l->SetBoxWidth(0.8f);
        l->SetBoxHeight(0.3f);
        gMapLabels().Add(l, QStringLiteral("L%1").arg(i));

        const auto [mx, my] = Spot(i, 500);
        const auto [mlat, mlon] = LatLon(-mx, my);
        modJobLayers::Marker_Type m;
        m.name = QStringLiteral("Marker %1").arg(i);
        m.lat = mlat;
        m.lon = mlon;
        m.ShowDot = m.ShowRing = true;
        m.RingRadius = 500 + 10 * (i % 50);
        modJobLayers::Layers().gMarkers.push_back(m);
        modJobLayers::Layers().gMarkerCount++;

        auto a = std::make_shared<clsArrow>();
        const auto [s1, s2] = LatLon(x, -y);
        const auto [e1, e2] = LatLon(x + 40, -y + 15);
        a->SetYStartLat(s1);
        a->SetXStartLon(s2);
        a->SetYEndLat(e1);
        a->SetXEndLon(e2);
        a->SetColor(0x0000FF);
        a->SetWeight(QStringLiteral("2"));
        a->SetVisible(true);
        a->SetHeadPct(2);
        a->SetHeadBack(2);
        a->SetKey(QStringLiteral("A%1").arg(i));
        gUserLines()->Add(a, a->Key());
    }
    std::vector<std::shared_ptr<Polygon>> polys;
    for (int k = 0; k < 50; ++k) {
        const auto [cx, cy] = Spot(k, 50);
        auto p = std::make_shared<Polygon>();
        p->SetZeroLat(kLat);
        p->SetZeroLon(kLon);
        p->DrawColor = VariantValue(std::int32_t{0x00AA00});
        for (int v = 0; v < 500; ++v) {
            const double t = v * 2 * std::numbers::pi / 500;
            const double r = 20 + 5 * std::sin(7 * t);
            p->AddPoint(static_cast<float>(cx + r * std::cos(t)), static_cast<float>(cy + r * std::sin(t)));
        }
        polys.push_back(p);
    }
    gShownPolys() = polys;
}

// The parts of the layer one by one (which: 1 labels, 2 markers, 4 arrows,
// 8 polygons), so that a change can be put down to the part it speeds up.
void DrawParts(DrawSurface& surface, int which)
{
    if (which & 1)
        MapOverlays::DrawLabels(surface, kWkm, kHkm, kLat, kLon, false);
    if (which & 2)
        MapOverlays::DrawMarkers(surface, kWkm, kHkm, 1.0, kLat, kLon, false, false);
    if (which & 4)
        MapOverlays::DrawArrows(surface, gUserLines().get(), false);
    if (which & 8)
        MapOverlays::DrawAllUsrPolys(surface, kWkm, kHkm, kLat, kLon, 1'000'000, true);
}

void BM_DrawLayer(benchmark::State& state)
{
    EnsureApp();
    BuildLayer();
    QImage image(kW, kH, QImage::Format_RGB32);
    const int which = static_cast<int>(state.range(0));
    for (auto _ : state) {
        image.fill(Qt::white);
        DrawSurface surface(image);
        surface.Scale(kWkm / 2, kHkm / 2, -kWkm / 2, -kHkm / 2);
        DrawParts(surface, which);
        surface.End();
        benchmark::DoNotOptimize(image.constBits());
    }
    ResetDrawLayer();
    modJobLayers::ResetLayers();
}
// 15: the whole layer (the figure the target is for); then each part alone.
BENCHMARK(BM_DrawLayer)->Arg(15)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
