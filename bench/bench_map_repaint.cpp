// A full FM map repaint of a generated job on a 1920 x 1080 image with every
// base layer on: county and state outlines (0.5-degree counties, about the
// size of the plains' counties, and 2-degree states, 40 vertices each), 400
// road, railroad and water chains of 30 points, 500 airports with runways,
// 2,000 places (five cities and five towns drawn, as by default), county and
// state names, the graticule, the scale bar and the crosshair, and 2,000 FM
// stations with their call signs; at 1:1,000,000 and 1:250,000, and the
// quick repaint (station symbols only); the full repaint with 2,000, 8,000
// and 16,000 stations; and the first repaint after the list changed.
#include "app/allocation/StationRecords.h"
#include "app/allocation/TableAppender.h"
#include "app/allocation/modJobLayers.h"
#include "app/allocation/modPanelState.h"
#include "app/allocation/modStationList.h"
#include "app/core/modGlobals.h"
#include "app/map/modDrawOrder.h"
#include "app/map/modLabelPlacement.h"
#include "app/map/modMapState.h"
#include "app/map/modRepaint.h"
#include "platform/db/Database.h"
#include "platform/tools/GeoCalc.h"
#include "platform/tools/ResourcePath.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/DrawSurface.h"

#include <QGuiApplication>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

namespace {

constexpr double kLat = 41.0, kLon = -98.0;   // the job's centre
constexpr int kW = 1920, kH = 1080;

void Put(modJobLayers::LayerId id, const std::vector<std::vector<modJobLayers::LayerPoint>>& chains)
{
    auto& l = modJobLayers::Layers().layers[static_cast<std::size_t>(id)];
    l.points.clear();
    for (std::size_t c = 0; c < chains.size(); ++c) {
        if (c > 0)
            l.points.push_back({0, static_cast<float>(c)});
        l.points.insert(l.points.end(), chains[c].begin(), chains[c].end());
    }
    l.points.push_back({0, 0});
    l.count = static_cast<std::int32_t>(l.points.size()) - 1;
    l.ok = true;
}

std::vector<std::vector<modJobLayers::LayerPoint>> Grid(double size)
{
    std::vector<std::vector<modJobLayers::LayerPoint>> out;
    for (double lat = kLat - 4; lat < kLat + 4; lat += size)
        for (double lon = kLon - 5; lon < kLon + 5; lon += size) {
            std::vector<modJobLayers::LayerPoint> ring;
            for (int k = 0; k <= 40; ++k) {
                const double t = k / 40.0;
                // Around the square's edge, 10 vertices a side.
                double x = 0, y = 0;
                if (t < 0.25) { x = t * 4; y = 0; }
                else if (t < 0.5) { x = 1; y = (t - 0.25) * 4; }
                else if (t < 0.75) { x = 1 - (t - 0.5) * 4; y = 1; }
                else { x = 0; y = 1 - (t - 0.75) * 4; }
                ring.push_back({static_cast<float>(lon + x * size), static_cast<float>(lat + y * size)});
            }
            out.push_back(std::move(ring));
        }
    return out;
}

std::vector<std::vector<modJobLayers::LayerPoint>> Chains(unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1, 1);
    std::vector<std::vector<modJobLayers::LayerPoint>> out;
    for (int c = 0; c < 100; ++c) {
        double lat = kLat + 3 * u(rng), lon = kLon + 4 * u(rng);
        std::vector<modJobLayers::LayerPoint> chain;
        for (int k = 0; k < 30; ++k) {
            chain.push_back({static_cast<float>(lon), static_cast<float>(lat)});
            lat += 0.03 * u(rng);
            lon += 0.04 * u(rng);
        }
        out.push_back(std::move(chain));
    }
    return out;
}

struct Fixture {
    QTemporaryDir dir;

    void UseStations(int count)
    {
        auto& job = *MapState().gJobDB;
        db::Transaction t(job);
        job.Exec(QStringLiteral("DELETE FROM tempdisplay;"));
        job.Execute(QStringLiteral("INSERT INTO tempdisplay SELECT * FROM stations ORDER BY rowid LIMIT ?1;"), count);
        t.Commit();
        modStationList::Current().NewDataCurrent = true;
    }

    Fixture()
    {
        qputenv("XDG_CONFIG_HOME", dir.filePath("config").toUtf8());
        qputenv("XDG_DATA_HOME", dir.filePath("share").toUtf8());
        QDir(dir.path()).mkpath("data/basemap");
        QDir(dir.path()).mkpath("user");
        QDir(dir.path()).mkpath("db");
        Globals().gUserFolder = dir.filePath("user");
        Globals().DatabaseFolder = dir.filePath("db");
        SetResourceFolderOverride(dir.filePath("data").toStdString());
        const QDir national(dir.filePath("data/basemap"));
        auto& s = SettingsStore::instance();
        const QString app = Globals().AppTitle;
        for (const char* k : {"gMapOptR1", "gMapOptR2", "gMapOptRR", "gMapOptHY", "gMapOptCounty", "gMapOptState",
                              "gMapOptCountyNm", "gMapOptStateNm", "gMapOptLatLon", "gMapOptScale",
                              "gMapOptCrosshair", "gMapOptAirport", "gMapOptRunway", "gMapOptCities",
                              "gMapOptbCities"})
            s.SaveSetting(app, "Map", QLatin1String(k), "1");
        // The census place index, five large cities and five towns at most.
        s.SaveSetting(app, "Folders", "PlacesIndex2000", national.filePath("Places.mdb"));

        std::mt19937 rng(7);
        std::uniform_real_distribution<double> u(-1, 1);
        {
            db::Database d(national.filePath("Places.mdb"));
            db::Transaction t(d);
            d.Exec("CREATE TABLE Places (Name TEXT, Pop INTEGER, Lat REAL, Lon REAL)");
            for (int i = 0; i < 2000; ++i)
                d.Execute("INSERT INTO Places VALUES (?1, ?2, ?3, ?4)", QStringLiteral("Place %1").arg(i),
                          i % 10 == 0 ? 60000 + i : 1000 + i, kLat + 3 * u(rng), kLon + 4 * u(rng));
            t.Commit();
        }
        {
            db::Database d(national.filePath("census2k.mdb"));
            db::Transaction t(d);
            d.Exec("CREATE TABLE County (pname TEXT, Lat REAL, Lon REAL); CREATE TABLE State (pname TEXT, Lat REAL, "
                   "Lon REAL)");
            for (double lat = kLat - 4; lat < kLat + 4; lat += 0.5)
                for (double lon = kLon - 5; lon < kLon + 5; lon += 0.5)
                    d.Execute("INSERT INTO County VALUES (?1, ?2, ?3)", QStringLiteral("Grid County"), lat + 0.25,
                              lon + 0.25);
            for (double lat = kLat - 4; lat < kLat + 4; lat += 2)
                for (double lon = kLon - 5; lon < kLon + 5; lon += 2)
                    d.Execute("INSERT INTO State VALUES (?1, ?2, ?3)", QStringLiteral("STATE"), lat + 1, lon + 1);
            t.Commit();
        }
        {
            db::Database d(national.filePath("2025_Jan_01_airport.mdb"));
            db::Transaction t(d);
            d.Exec("CREATE TABLE Airport (airport_facility_name TEXT, lat REAL, lon REAL); CREATE TABLE Runway "
                   "(blat REAL, rlat REAL, blon REAL, rlon REAL)");
            for (int i = 0; i < 500; ++i) {
                const double lat = kLat + 3 * u(rng), lon = kLon + 4 * u(rng);
                d.Execute("INSERT INTO Airport VALUES (?1, ?2, ?3)", QStringLiteral("Field %1").arg(i), lat, lon);
                d.Execute("INSERT INTO Runway VALUES (?1, ?2, ?3, ?4)", lat, lat + 0.01, lon, lon + 0.01);
            }
            t.Commit();
        }
        Put(modJobLayers::Counties, Grid(0.5));
        Put(modJobLayers::States, Grid(2.0));
        Put(modJobLayers::Roads1, Chains(1));
        Put(modJobLayers::Roads2, Chains(2));
        Put(modJobLayers::Rail, Chains(3));
        Put(modJobLayers::Hydro, Chains(4));

        auto job = std::make_shared<db::Database>(dir.filePath("job.tdb"));
        job->Exec(modStationList::FMCreateSql(QStringLiteral("tempdisplay"), true));
        job->Exec(modStationList::FMCreateSql(QStringLiteral("stations"), true));
        {
            // 16,000 stations kept aside; the list (tempdisplay) holds the
            // first `count` of them.
            db::Transaction t(*job);
            stationlist::TableAppender row(*job, QStringLiteral("stations"));
            for (int i = 0; i < 16000; ++i) {
                FMStation_Type st;
                st.fac_callsign = "W";
                st.fac_callsign += std::to_string(1000 + i);
                st.service = "FM";
                st.offset_right = 260 * u(rng);
                st.offset_up = 150 * u(rng);
                st.chan_adj = i % 4;
                st.station_class_num = 1 + i % 5;
                st.intl_class_num = -1;
                st.target_distance = std::hypot(st.offset_right, st.offset_up);
                st.target_clearance_207 = st.target_distance - 100;
                row.AddNew();
                stationlist::FMStationToDBRec(st, row);
                row.Update();
            }
            t.Commit();
        }
        MapState().gJobDB = job;
        UseStations(2000);
        MapState().SetCentre(GeoPlace::Nad83(static_cast<float>(kLat), static_cast<float>(kLon)));
        modStationList::Current().NewDataCurrent = true;
        modPanelState::Panel().MapRange = 400;
        Globals().gProgramMode = ModeFM;
        modMapping::gDrawOrder() = modMapping::DefaultDrawOrder("FM");
    }
};

// The text layers need a GUI application. It is never destroyed: at exit
// Qt's own clean-up would run after the statics that still hold fonts.
QGuiApplication& Application()
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench_map_repaint";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = new QGuiApplication(argc, argv);
    return *app;
}

Fixture& Setup()
{
    Application();
    static Fixture f;
    return f;
}

struct Target {
    QImage image{kW, kH, QImage::Format_RGB32};
    std::shared_ptr<DrawSurface> surface;
    explicit Target(double scale)
    {
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        surface = std::make_shared<DrawSurface>(image);
        surface->Name = QStringLiteral("Map1");
        auto& m = MapState();
        m.MapWidth = kW * 15.0 / 56'700'000.0 * scale;
        m.MapHeight = kH * 15.0 / 56'700'000.0 * scale;
        m.ScaleFudgeFactor = 96.0 / 25.4 * 15.0 * scale / 56'700'000.0;   // one millimetre, km
        surface->Scale(m.MapWidth / 2, m.MapHeight / 2, -m.MapWidth / 2, -m.MapHeight / 2);
    }
    ~Target() { surface->End(); }
};

void BM_FullFMRepaint(benchmark::State& state)
{
    Setup();
    const double scale = static_cast<double>(state.range(0));
    Target t(scale);
    // One repaint before timing: the first after a change of the list reads
    // its rows, the ones timed draw the rows the map already has.
    maplabels::ClearAllLabels(QStringLiteral("Map1"));
    modRepaint::RepaintMainMap(ModeFM, t.surface, false, scale);
    for (auto _ : state) {
        maplabels::ClearAllLabels(QStringLiteral("Map1"));
        benchmark::DoNotOptimize(modRepaint::RepaintMainMap(ModeFM, t.surface, false, scale));
    }
    // The placed texts hold the surface; none may outlive the image.
    maplabels::ClearAllLabels(QStringLiteral("Map1"));
}
BENCHMARK(BM_FullFMRepaint)->Arg(1'000'000)->Arg(250'000)->Unit(benchmark::kMillisecond);

// The full repaint against the number of stations on the same map: its work
// should grow in step with them (the label search aside, which is bounded by
// the room on the map).
void BM_FMRepaintStations(benchmark::State& state)
{
    Fixture& f = Setup();
    f.UseStations(static_cast<int>(state.range(0)));
    Target t(1'000'000);
    maplabels::ClearAllLabels(QStringLiteral("Map1"));
    modRepaint::RepaintMainMap(ModeFM, t.surface, false, 1'000'000);
    for (auto _ : state) {
        maplabels::ClearAllLabels(QStringLiteral("Map1"));
        benchmark::DoNotOptimize(modRepaint::RepaintMainMap(ModeFM, t.surface, false, 1'000'000));
    }
    // A checksum of the picture, to compare builds by.
    const QImage& img = t.image;
    state.counters["picture"] = static_cast<double>(
        qHashBits(img.constBits(), static_cast<std::size_t>(img.sizeInBytes())) & 0xFFFFFFFFu);
    maplabels::ClearAllLabels(QStringLiteral("Map1"));
    state.SetComplexityN(state.range(0));
    f.UseStations(2000);
}
BENCHMARK(BM_FMRepaintStations)
    ->Arg(2000)
    ->Arg(8000)
    ->Arg(16000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMillisecond);

// The first full repaint after the list changed (one row rewritten with its
// own values, untimed), which reads the list's rows again.
void BM_FullFMRepaintAfterListChange(benchmark::State& state)
{
    Setup();
    Target t(1'000'000);
    auto& job = *MapState().gJobDB;
    for (auto _ : state) {
        state.PauseTiming();
        job.Exec(QStringLiteral("UPDATE tempdisplay SET fac_callsign = fac_callsign WHERE rowid = 1;"));
        maplabels::ClearAllLabels(QStringLiteral("Map1"));
        state.ResumeTiming();
        benchmark::DoNotOptimize(modRepaint::RepaintMainMap(ModeFM, t.surface, false, 1'000'000));
    }
    maplabels::ClearAllLabels(QStringLiteral("Map1"));
}
BENCHMARK(BM_FullFMRepaintAfterListChange)->Unit(benchmark::kMillisecond);

void BM_QuickFMRepaint(benchmark::State& state)
{
    Setup();
    Target t(1'000'000);
    for (auto _ : state)
        benchmark::DoNotOptimize(modRepaint::RepaintMainMap(ModeFM, t.surface, true, 1'000'000));
}
BENCHMARK(BM_QuickFMRepaint)->Unit(benchmark::kMillisecond);

}  // namespace
