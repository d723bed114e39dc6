// Building a new FM job around a site from an FM station database of 25,000
// FM stations spread over the conterminous US (generated here, fixed seed),
// with the default scan range of 350 km.
#include "app/core/modGlobals.h"
#include "app/core/modLookupTables.h"
#include "app/core/modSettings.h"
#include "app/jobs/JobSchema.h"
#include "app/jobs/NewFMJob.h"
#include "app/jobs/modDbState.h"
#include "platform/db/Database.h"
#include "platform/tools/DatumShift.h"
#include "platform/tools/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

namespace {

// Times building one job file over and over from a generated station database. The fixture creates
// the folders, settings store and station file under one temporary folder, and the benchmark
// passes some of those paths to MakeNewJob. Other paths are set in process-wide state through
// Globals() and DbState(), so the fixture must outlive each run. The folder is the first member
// and so is destroyed last, after the store made inside it.
struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> store;
    QString workFolder;
    QString jobsFolder;

    Fixture()
    {
        auto& g = Globals();
        g.gTempFolder = dir.filePath("temp");
        g.gFMWorkFolder = dir.filePath("temp/_36fmds");
        workFolder = g.gFMWorkFolder;
        jobsFolder = dir.filePath("jobs");
        QDir().mkpath(workFolder);
        QDir().mkpath(jobsFolder);
        store = std::make_unique<SettingsStore>(dir.filePath("config"));
        SetSettingsStoreForTesting(store.get());
        DatumShift::Instance().SetGridFolder(ORBALYX_DATA_DIR "/nadcon");
        InitClasses();

        const QString station = QDir(workFolder).filePath("st.fdb");
        {
            db::Database d(station, db::OpenMode::ReadWriteCreate);
            // The information table is made by hand below with just a version column, so the
            // schema's own form is skipped; creating both would clash on the name.
            for (const TableDef& t : FMJobTables())
                if (t.name != "information" && t.name != "markers")
                    d.Exec(t.CreateSql());
            d.Exec("CREATE TABLE information (version varchar(10)); INSERT INTO information VALUES ('1.6');");
            db::Transaction tx(d);
            auto ins = d.Prepare("INSERT INTO fm_data (application_id, party_id, lat, lon, app_arn, app_service, "
                                 "fac_callsign, station_channel, station_class, facility_id, fm_dom_status, horiz_erp) "
                                 "VALUES (?1, ?2, ?3, ?4, ?5, 'FM', ?6, ?7, 'A', ?8, 'LIC', 6.0)");
            std::mt19937 rng(20261216);
            std::uniform_real_distribution<double> lat(25.0, 49.0), lon(67.0, 124.0);
            // Parties are drawn from 1 to 5000 because the later loop adds exactly those rows, so
            // each station's party_id has a match.
            std::uniform_int_distribution<int> chan(201, 300), party(1, 5000);
            for (int i = 1; i <= 25000; ++i) {
                ins.Reset();
                // Coordinates are stored as whole quarter arc-seconds, 14,400 to the degree, with
                // west longitude positive: 39.0 becomes 561600 and 96.0 becomes 1382400.
                ins.BindAll(i, party(rng), std::llround(lat(rng) * 14400.0), std::llround(lon(rng) * 14400.0),
                            QString("BLH-%1").arg(i), QString("K%1").arg(i), chan(rng), 100000 + i);
                ins.Execute();
            }
            for (int p = 1; p <= 5000; ++p)
                d.Execute("INSERT INTO party (party_id, party_name) VALUES (?1, ?2)", p, QString("Party %1").arg(p));
            tx.Commit();
        }
        DbState().gFMWorkDBPath = station;
        DbState().gFMDBHasTV6x = true;
        const QString local = QDir(workFolder).filePath("local.tmp");
        CreateEmptyLocalDB(local);
        g.gLocalWorkDBPath = local;
    }
};

void BM_MakeNewFMJob(benchmark::State& state)
{
    // QCoreApplication keeps references to argc and argv, so they must live as long as it does.
    // The static fixture is built once, outside the timed loop, even when the library calls this
    // function again.
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    static Fixture fx;
    std::int64_t stations = 0;
    for (auto _ : state) {
        // The previous round's job file is deleted off the clock, so each round creates bench.tdb
        // anew.
        state.PauseTiming();
        QFile::remove(QDir(fx.jobsFolder).filePath("bench.tdb"));
        state.ResumeTiming();
        QString cls = "A";
        NewJobWizardText wizard;
        const bool ok = MakeNewJob(350, 39.0, 96.0, cls, "", "250", fx.jobsFolder, "bench.tdb", fx.workFolder,
                                   "st.fdb", true, wizard);
        if (!ok)
            state.SkipWithError("MakeNewJob failed");
        // The count is read back from the wizard's text; text that is not a number would give 0.
        stations = wizard.Label10.toLongLong();
    }
    state.counters["fm_stations_taken"] = static_cast<double>(stations);
}
BENCHMARK(BM_MakeNewFMJob)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
