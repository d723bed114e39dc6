// The map overlays on a 1920 x 1080 map image at 1:1,000,000: the contour
// layer with 50 FM contours of 360 radials (filled, so every contour goes
// through its off-screen image and transparent copy), and the station layer
// with 2,000 stations with call signs.
#include "app/allocation/StationRecords.h"
#include "app/allocation/TableAppender.h"
#include "app/allocation/modStationList.h"
#include "app/contours/ContourEngine.h"
#include "app/core/modGlobals.h"
#include "app/map/ContourOverlay.h"
#include "app/map/StationOverlay.h"
#include "app/map/modLabelPlacement.h"
#include "app/map/modMapState.h"
#include "platform/db/Cursor.h"
#include "platform/db/Database.h"
#include "platform/ui/DrawSurface.h"

#include <QGuiApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

constexpr double kLat = 35.0, kLon = -100.0;
constexpr int kW = 1920, kH = 1080;
constexpr double kKmPerPixel = 15.0 * 1'000'000 / 56'700'000.0;

void EnsureApp()
{
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static QGuiApplication app(argc, argv);
    }
}

struct Map {
    QImage image{kW, kH, QImage::Format_RGB32};
    std::shared_ptr<DrawSurface> surface;
    double w = kW * kKmPerPixel, h = kH * kKmPerPixel;
    Map()
    {
        image.fill(Qt::white);
        surface = std::make_shared<DrawSurface>(image);
        surface->Scale(w / 2, h / 2, -w / 2, -h / 2);
    }
    ~Map() { surface->End(); }
};

void BM_ContourLayer50x360(benchmark::State& state)
{
    EnsureApp();
    Globals().gProgramMode = 0;
    MapState().FillYes = true;
    auto& contours = ContourEngine().gContours;
    contours.clear();
    for (int i = 0; i < 50; ++i) {
        FMContourInfo c;
        c.ID = MakeContourID(QStringLiteral("W%1").arg(i), i + 1);
        c.Site = GeoPlace::Nad83(kLat + 0.02 * (i % 10) - 0.1, kLon + 0.03 * (i / 10) - 0.075);
        c.Color = 255 << (8 * (i % 3));
        c.numRads = 360;
        c.Visible = -1;
        for (int a = 0; a < 360; ++a)
            c.Dist_to_Cont[static_cast<std::size_t>(a)] = static_cast<float>(40 + 10 * std::sin(a * 0.05 + i));
        contours.push_back(c);
    }
    Map map;
    for (auto _ : state)
        MapOverlays::DrawAllContours(*map.surface, kLat, kLon, 1.0);
    contours.clear();
}
BENCHMARK(BM_ContourLayer50x360)->Unit(benchmark::kMillisecond);

// 2,000 stations in a 50 x 40 grid over the map, one in ten TV, in the three
// clearance colours.
void AddStations(db::Database& job, const Map& map)
{
    job.Exec(modStationList::FMCreateSql(QStringLiteral("tempdisplay"), true));
    stationlist::TableAppender row(job, QStringLiteral("tempdisplay"));
    for (int i = 0; i < 2000; ++i) {
        FMStation_Type s;
        s.fac_callsign = QStringLiteral("W%1").arg(1000 + i).toStdString();
        s.service = (i % 10 == 0 ? QStringLiteral("TV") : QStringLiteral("FM")).toStdString();
        s.offset_right = (i % 50 - 25) * map.w / 52;
        s.offset_up = (i / 50 - 20) * map.h / 42;
        s.clear_207 = static_cast<std::int16_t>(i % 3);
        s.station_class_num = 1;
        row.AddNew();
        stationlist::FMStationToDBRec(s, row);
        row.Update();
    }
}

// The 2,000 stations' job on the FM map, its table read once.
struct StationJob {
    StationJob()
    {
        EnsureApp();
        Globals().gProgramMode = 0;
        AddStations(job, map);
        table = db::Cursor(job, QStringLiteral("SELECT * FROM tempdisplay"));
    }
    db::Database job{QStringLiteral(":memory:")};
    Map map;
    db::Cursor table;
};

void BM_StationLayer2000(benchmark::State& state)
{
    StationJob j;
    Map& map = j.map;
    db::Cursor& table = j.table;
    for (auto _ : state) {
        maplabels::gPlacedLabels().clear();
        MapOverlays::DrawStationCenter(map.surface, table, map.w, map.h, 1.0);
    }
    // A checksum of the layer drawn once on a clean map, to compare builds by.
    {
        Map once;
        maplabels::gPlacedLabels().clear();
        MapOverlays::DrawStationCenter(once.surface, table, once.w, once.h, 1.0);
        state.counters["picture"] = static_cast<double>(
            qHashBits(once.image.constBits(), static_cast<std::size_t>(once.image.sizeInBytes())) & 0xFFFFFFFFu);
    }
    maplabels::gPlacedLabels().clear();
}
BENCHMARK(BM_StationLayer2000)->Unit(benchmark::kMillisecond);

// The same layer with the view moved by a fraction of a pixel before every
// drawing (a pan): no symbol is where it was, so nothing drawn before can be
// laid down again.
void BM_StationLayer2000Moving(benchmark::State& state)
{
    StationJob j;
    Map& map = j.map;
    db::Cursor& table = j.table;
    int step = 0;
    for (auto _ : state) {
        const double d = 0.37 * kKmPerPixel * (++step % 100000);
        map.surface->Scale(map.w / 2 + d, map.h / 2, -map.w / 2 + d, -map.h / 2);
        maplabels::gPlacedLabels().clear();
        MapOverlays::DrawStationCenter(map.surface, table, map.w, map.h, 1.0);
    }
    maplabels::gPlacedLabels().clear();
}
BENCHMARK(BM_StationLayer2000Moving)->Unit(benchmark::kMillisecond);

// The same layer from the rows as read once, as the FM map's repaint draws it
// (the job's rows are kept between repaints): the drawing alone, without the
// table read that BM_StationLayer2000 also times.
void BM_StationLayer2000Drawn(benchmark::State& state)
{
    StationJob j;
    Map& map = j.map;
    db::Cursor& table = j.table;
    const MapOverlays::FMStationMarks marks = MapOverlays::ReadFMStationMarks(table, false);
    for (auto _ : state) {
        maplabels::gPlacedLabels().clear();
        MapOverlays::DrawStationCenter(map.surface, marks, map.w, map.h, 1.0);
    }
    maplabels::gPlacedLabels().clear();
}
BENCHMARK(BM_StationLayer2000Drawn)->Unit(benchmark::kMillisecond);

}  // namespace
