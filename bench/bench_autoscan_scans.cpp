// The AutoScan channel searches on generated job databases: the separation
// AutoScan of channels 200 to 300 against 25,000 FM stations, and the NCE
// contour AutoScan of channels 201 to 220 against 200 stations with the FM
// contour engine over flat terrain (every radial average 0 m).
#include "app/allocation/modMinSep.h"
#include "app/autoscan/NCEScan.h"
#include "app/autoscan/SepScan.h"
#include "app/contours/ContourEngine.h"
#include "app/contours/FMClassTable.h"
#include "app/core/modGlobals.h"
#include "app/core/modLookupTables.h"
#include "app/core/modSettings.h"
#include "app/jobs/JobSchema.h"
#include "platform/db/Database.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/MsgBox.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <random>

namespace {

// Times two channel searches over random stations scattered around this reference point. MakeJob
// fills a job database with the program's own table definitions. Setup prepares the process-wide
// state the searches rely on (application object, settings, globals, lookup tables, flat terrain)
// and creates both databases. Env builds it once, on first use, so every benchmark must go through
// Env before calling the engines.
constexpr double kLat = 40.5, kLon = -98.0;

void MakeJob(const QString& path, int stations, double spreadDeg, int firstChannel, int channels)
{
    db::Database d(path);
    for (const TableDef& t : FMJobTables())
        d.Exec(t.CreateSql());
    std::mt19937 rng(42);
    std::uniform_real_distribution<double> off(-spreadDeg, spreadDeg);
    // The distribution includes both ends, hence the - 1: first channel 200 with 101 channels
    // gives 200 to 300.
    std::uniform_int_distribution<int> chan(firstChannel, firstChannel + channels - 1);
    const char* classes[] = {"A", "B1", "B", "C3", "C2", "C1", "C0", "C", "D", "L1"};
    const char* statuses[] = {"LIC", "CP", "APP", "DEL"};
    db::Transaction tx(d);
    db::Statement st = d.Prepare(QStringLiteral(
        "INSERT INTO fm_data (application_id, lat, lon, fac_callsign, border_code, fm_dom_status, station_channel, "
        "station_class, app_service, rule_73_215_req_ind, da_ind, max_horiz_erp, horiz_erp, vert_erp, "
        "haat_horiz_rc_mtr, rcamsl_horiz_mtr) VALUES (?1, ?2, ?3, ?4, '', ?5, ?6, ?7, 'FM', 'Y', 'N', 6, 6, 6, 100, "
        "700);"));
    for (int i = 0; i < stations; ++i) {
        // A statement that has been run must be reset before it takes new values.
        st.Reset();
        // Coordinates are stored as whole numbers of 1/14400 degree, a quarter of a second of arc,
        // with west longitude positive. The centre, 40.5 and -98, becomes 583200 and 1411200.
        // Status and class follow the row number with periods 4 and 10, so the mix repeats every
        // 20 rows.
        st.BindAll(1000 + i, static_cast<qint64>(std::llround((kLat + off(rng)) * 14400)),
                   static_cast<qint64>(std::llround(-(kLon + off(rng)) * 14400)), QStringLiteral("K%1").arg(i),
                   QString::fromLatin1(statuses[i % 4]), chan(rng), QString::fromLatin1(classes[i % 10]));
        st.Execute();
    }
    tx.Commit();
}

struct Setup {
    Setup()
    {
        // The contour engine restores the mouse pointer, which needs a GUI application.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // QGuiApplication keeps references to argc and argv for its whole life, so they must
        // outlive this constructor.
        static int argc = 1;
        static char name[] = "bench_autoscan_scans";
        static char* argv[] = {name, nullptr};
        app = std::make_unique<QGuiApplication>(argc, argv);
        SetMsgBoxService(std::make_shared<ScriptedMsgBoxService>());
        store = std::make_unique<SettingsStore>(dir.filePath(QStringLiteral("settings")));
        // Only a raw pointer is handed over; the store member has to stay alive for as long as
        // settings are read.
        SetSettingsStoreForTesting(store.get());
        Globals().gProgramMode = ModeFM;
        Globals().gResourceFolder = QStringLiteral(ORBALYX_DATA_DIR);
        Globals().gTempFolder = dir.path();
        InitClasses();
        InitContour();
        modMinSep::SetLogSink([](const std::string&) {});
        modMinSep::LoadMinSeps(std::filesystem::path(ORBALYX_DATA_DIR) / "separations", {});
        // Flat terrain: every radial average and ground height 0 m.
        ContourTerrain& t = ContourEngine().terrain;
        // Reports success with 360 radials of 0 m, so no terrain files are read and the time is
        // that of the search and the contours.
        t.calcRadials = [](double, double, std::int16_t& n, std::array<float, 360>& r, std::int16_t& tres) {
            n = 360;
            r.fill(0);
            tres = 2;
            return true;
        };
        t.calcOneRadial = [](double, double, float, int) { return 0.0f; };
        t.hatNRadsSilent = [](double, double, int, int, std::array<HATRadInfo, 12>&) { return 0.0f; };
        t.bestDataHeight = [](double, double) { return 0.0f; };
        sepPath = dir.filePath(QStringLiteral("sep.tdb"));
        MakeJob(sepPath, 25000, 4.0, 200, 101);
        ncePath = dir.filePath(QStringLiteral("nce.tdb"));
        // Stations occupy channels 201 to 223, three past the last scanned one, so the top
        // channels also have neighbours above them.
        MakeJob(ncePath, 200, 1.5, 201, 23);
        Globals().gJobDBPath = ncePath;
    }
    // Members are destroyed in reverse order: the store goes before the directory holding its
    // files, and the application object goes last.
    std::unique_ptr<QGuiApplication> app;
    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> store;
    QString sepPath, ncePath;
};

Setup& Env()
{
    static Setup s;
    return s;
}

void BM_SeparationScan25000(benchmark::State& state)
{
    // Opened once and read-only, so neither connecting nor writing enters the timing. Calling Env
    // here also runs the setup before the loop.
    db::Database job(Env().sepPath, db::OpenMode::ReadOnly);
    autoscan::SepScanInput in;
    in.lat = kLat;
    in.lon = kLon;
    in.cls = 4;
    in.tv6 = [] { return true; };
    for (auto _ : state) {
        const autoscan::SepScanResult r = autoscan::ScanChannels(job, in, {});
        // Channels 200 to 300 inclusive make 101 results; any other count means the scan did not
        // cover the range being timed.
        if (r.items.size() != 101)
            state.SkipWithError("not 101 channels");
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_SeparationScan25000)->Unit(benchmark::kMillisecond);

void BM_NCEContourScan200(benchmark::State& state)
{
    db::Database job(Env().ncePath, db::OpenMode::ReadOnly);
    const autoscan::ScanContours contours = autoscan::ProgramContours();
    std::size_t stations = 0, without = 0;
    for (auto _ : state) {
        // A fresh search object each pass keeps anything stored in it from carrying over, while
        // the job connection and the contour functions are shared by all passes.
        autoscan::ContourSearch s;
        s.job = &job;
        s.log = [](const std::string&) {};
        const autoscan::NCEScanResult r =
            autoscan::AutoScanContoursNCE(s, {kLat, kLon, 10.0, 150.0f, Env().ncePath}, contours, {});
        stations = r.stations.size();
        without = r.stationsWithoutContours.size();
        benchmark::DoNotOptimize(r);
    }
    // Both counts are from the last pass. Stations without contours are shown because a run in
    // which many lack them does less work and would look faster.
    state.counters["stations"] = static_cast<double>(stations);
    state.counters["without_contours"] = static_cast<double>(without);
}
BENCHMARK(BM_NCEContourScan200)->Unit(benchmark::kMillisecond);

}  // namespace

// Supplies main(), which runs the benchmarks registered by the BENCHMARK lines; a program can hold
// only one.
BENCHMARK_MAIN();
