// The TV contour engine on real 3" terrain (the SRTM tile N44W072 of
// data/terrain): WLED-TV's 41 dBu F(50,90) service contour (channel 48,
// 108 kW, 744.2 m AMSL) with its 360-radial terrain, cold (no radial cache)
// and cached, and with an elevation pattern at every radial's depression
// angle (cached); and the affected-station study of a proposal with 50 stations
// around it (every distinct contour over terrain, cached).
#include "app/contours/TVAffected.h"
#include "app/contours/TVContourDefn.h"
#include "app/contours/TVContourEngine.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/jobs/modDbState.h"
#include "components/antenna/antdata/clsManage.h"
#include "platform/db/Database.h"
#include "app/terrain/modPropagation.h"
#include "platform/geodata/TerrainReader.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/MsgBox.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr double kLat = 44.352722596259, kLon = -71.73741639462;   // WLED-TV

// Builds the whole environment once: settings, program mode, terrain, an elevation pattern and a
// job database. The benchmarks share it through Env() and change only the cache folder and the
// elevation path, so each of them must set both before its loop.
struct Setup {
    Setup()
    {
        SetMsgBoxService(std::make_shared<ScriptedMsgBoxService>());
        store = std::make_unique<SettingsStore>(dir.filePath(QStringLiteral("settings")));
        SetSettingsStoreForTesting(store.get());
        Globals().gProgramMode = ModeTV;
        Globals().gResourceFolder = QStringLiteral(ORBALYX_DATA_DIR);
        reader = std::make_shared<TerrainReader2>();
        reader->Open(std::filesystem::path(ORBALYX_DATA_DIR) / "terrain", {});
        // The number 2 is used again for the Con_TRes setting and for Tres in Wled(). The three
        // belong together and should change together.
        modPropagation::SetTerrainReader(2, reader);
        SaveContourSetting(QStringLiteral("Con_TRes"), QStringLiteral("2"));
        // An elevation pattern (1.0 at the horizontal to 0.6 at 2 degrees
        // below) and the job row that names it for WLED-TV.
        const QString source = dir.filePath(QStringLiteral("ele.db"));
        {
            // The inner block ends this connection before CreateElevationDatabase is given the
            // same file as its source.
            db::Database d(source);
            QString ep = "CREATE TABLE elevation_pattern(elevation_antenna_id INTEGER, depression_angle REAL,"
                         " field_value REAL";
            // Adds 36 columns, field_value0 to field_value350 in steps of ten, next to the plain
            // field_value. The two rows inserted below fill only the plain one and leave the
            // others NULL.
            for (int a = 0; a < 360; a += 10)
                ep += QStringLiteral(", field_value%1 REAL").arg(a);
            d.Exec(QStringLiteral("CREATE TABLE fm_eng_data(antenna_id INTEGER); CREATE TABLE tv_eng_data(antenna_id INTEGER);"
                                  "CREATE TABLE ant_pattern(antenna_id INTEGER, azimuth REAL, field_value REAL);"
                                  "CREATE TABLE ant_make(antenna_id INTEGER, ant_make TEXT, ant_model_num TEXT,"
                                  " app_service TEXT, standard_ind TEXT);"
                                  "CREATE TABLE elevation_pattern_addl(elevation_antenna_id INTEGER, azimuth REAL,"
                                  " depression_angle REAL, field_value REAL);"
                                  "CREATE TABLE elevation_ant_make(elevation_antenna_id INTEGER, ant_make TEXT,"
                                  " ant_model_num TEXT, ant_comment TEXT);") +
                   ep + ")");
            // Antenna 5 is the only one with a pattern, and its two rows are the only data in this
            // source. The other tables are created but stay empty.
            d.Exec("INSERT INTO elevation_pattern(elevation_antenna_id, depression_angle, field_value) VALUES (5, 0, 1.0)");
            d.Exec("INSERT INTO elevation_pattern(elevation_antenna_id, depression_angle, field_value) VALUES (5, 2, 0.6)");
        }
        elevation = dir.filePath(QStringLiteral("tv.ele"));
        qvxAntData01::clsManage().CreateElevationDatabase(source, elevation);
        Globals().gJobDBPath = dir.filePath(QStringLiteral("job.tdb"));
        db::Database job(Globals().gJobDBPath);
        job.Exec("CREATE TABLE tv_eng_data(application_id INTEGER, elevation_antenna_id INTEGER)");
        // Links the station to its pattern: 1510493 is the application id that Wled() puts into
        // its contour ID, and 5 is the antenna id of the pattern rows above. If either number
        // changes on one side only, the link is lost.
        job.Exec("INSERT INTO tv_eng_data VALUES (1510493, 5)");
    }
    QString elevation;
    // Turning the cache off only empties the path. Files already written stay in the folder, so a
    // later cached run can find them again.
    void Cache(bool on)
    {
        Globals().gCacheFolder = on ? dir.filePath(QStringLiteral("cache")) : QString();
        if (on)
            QDir().mkpath(Globals().gCacheFolder);
    }
    // Members are destroyed in reverse order, so the reader and the store go before the folder
    // that holds the settings file.
    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> store;
    std::shared_ptr<TerrainReader2> reader;
};

Setup& Env()
{
    // Built on the first call, which the benchmarks make ahead of their timed loops, so the setup
    // is not part of any figure. It lives until the process ends, which keeps the registered store
    // pointer valid between benchmarks.
    static Setup s;
    return s;
}

// Returns a new record on each call, so that results written into one never reach the next
// computation.
TVContourInfo Wled()
{
    TVContourInfo r;
    r.ID = MakeContourID(QStringLiteral("WLED-TV"), 1510493);
    r.Site = GeoPlace::Nad83(kLat, kLon);
    r.Ant_AMSL = 744.2f;
    r.ant = QStringLiteral("Omni");
    r.mERP = 108;
    r.Chan = 48;
    r.Curve = TVCurve::kF5090;
    r.dBu = 41;
    r.Tres = 2;
    return r;
}

void Service(benchmark::State& state, bool cached, bool elevation = false)
{
    Env().Cache(cached);
    // The path is a global that outlasts a benchmark, so it is cleared when no pattern is wanted.
    // Otherwise the choice of an earlier run would carry over.
    DbState().gTVElevationDBPath = elevation ? Env().elevation : QString();
    for (auto _ : state) {
        TVContourInfo r = Wled();
        r.UseDepAngle = elevation;
        Proc_DistToContour(true, r);
        // Written as a negated comparison so that a NaN distance also counts as a failure, which a
        // plain <= 50 would let through. The second test makes sure that the pattern was used
        // exactly when it was asked for.
        if (!(r.Dist_to_Cont[0] > 50) || r.ElevPatUsed != elevation)
            state.SkipWithError("the contour was not computed");
        benchmark::DoNotOptimize(r);
    }
}

void BM_WledServiceCold(benchmark::State& state) { Service(state, false); }
void BM_WledServiceCached(benchmark::State& state) { Service(state, true); }
BENCHMARK(BM_WledServiceCold)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WledServiceCached)->Unit(benchmark::kMillisecond);
void BM_WledServiceElevationCached(benchmark::State& state) { Service(state, true, true); }
BENCHMARK(BM_WledServiceElevationCached)->Unit(benchmark::kMillisecond);

void BM_Affected50Stations(benchmark::State& state)
{
    Env().Cache(true);
    // The elevation benchmark leaves its path set, and this study is meant to run without a
    // pattern.
    DbState().gTVElevationDBPath.clear();
    TVAffectedRun run;
    run.proposal = Wled();
    // Same facility as the service benchmarks, but with an ID of its own. The -999 cannot coincide
    // with the stations' application ids, which run from 1000 to 1049.
    run.proposal.ID = MakeContourID(QStringLiteral("*Prop-1"), -999);
    run.jobService = TVService::kDigitalTV;
    run.mapRange_km = 50;
    for (int i = 0; i < 50; ++i) {
        TVAffectedStation s;
        s.applicationId = 1000 + i;
        s.callsign = QStringLiteral("W%1").arg(i);
        // Cycles through channels 47, 48 and 49, which are the proposal's own channel and its two
        // neighbours.
        s.chan = 47 + i % 3;
        s.service = QStringLiteral("DT");
        s.lat = 44.1 + 0.016 * i;
        // As 7 and 50 share no factor, i * 7 % 50 takes each value from 0 to 49 once: i = 7 gives
        // 49 and i = 8 gives 6. The stations scatter instead of forming a diagonal, and stay
        // between 44.1 and 44.884 north and -71.9 and -71.116 east, inside the terrain tile.
        s.lon = -71.9 + 0.016 * ((i * 7) % 50);
        s.erpKw = 50;
        s.rcamsl_m = 600;
        run.stations.push_back(s);
    }
    // The study gets its contours through this callback, the same call that the service benchmarks
    // time alone.
    run.compute = [](TVContourInfo& r) { Proc_DistToContour(true, r); };
    for (auto _ : state) {
        const TVAffectedResult r = RunTVAffected(run, [](const QString&) { return false; });
        if (r.filed.empty())
            state.SkipWithError("nothing filed");
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_Affected50Stations)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
