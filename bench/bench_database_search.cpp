// The basic FM search on a master of 25,000 stations (generated here, fixed
// seed) that returns 5,000 of them (channel 250), from the query to the
// filled results grid: the result table, the display table with its
// coordinate and channel texts, and the grid's model (requeryGrid).
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/database/SearchFields.h"
#include "app/database/frmDispData.h"
#include "app/database/modSrch.h"
#include "app/jobs/JobSchema.h"
#include "app/jobs/modDbState.h"
#include "platform/db/Database.h"
#include "platform/tools/DatumShift.h"
#include "platform/tools/SettingsStore.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

namespace {

struct Fixture {
    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> store;
    QString master;

    Fixture()
    {
        store = std::make_unique<SettingsStore>(dir.filePath("config"));
        SetSettingsStoreForTesting(store.get());
        DatumShift::Instance().SetGridFolder(ORBALYX_DATA_DIR "/nadcon");
        Globals().gUserFolder = dir.filePath("user");
        QDir().mkpath(Globals().gUserFolder);
        master = dir.filePath("master.fdb");
        db::Database d(master, db::OpenMode::ReadWriteCreate);
        for (const TableDef& t : FMJobTables())
            if (t.name != "information" && t.name != "markers")
                d.Exec(t.CreateSql());
        db::Transaction tx(d);
        auto ins = d.Prepare("INSERT INTO fm_data (application_id, party_id, lat, lon, app_arn, app_service, "
                             "fac_callsign, station_channel, station_class, facility_id, fm_dom_status, horiz_erp, "
                             "comm_city, comm_state) VALUES (?1, ?2, ?3, ?4, ?5, 'FM', ?6, ?7, 'A', ?8, 'LIC', 6.0, "
                             "'TOWN', 'NE')");
        std::mt19937 rng(20261217);
        std::uniform_real_distribution<double> lat(25.0, 49.0), lon(67.0, 124.0);
        std::uniform_int_distribution<int> chan(201, 300), party(1, 5000);
        for (int i = 1; i <= 25000; ++i) {
            int c = chan(rng);
            if (c == 250)
                c = 251;
            if (i % 5 == 0)
                c = 250;   // every fifth station: 5,000 on channel 250
            ins.Reset();
            ins.BindAll(i, party(rng), std::llround(lat(rng) * 14400.0), std::llround(lon(rng) * 14400.0),
                        QString("BLH-%1").arg(i), QString("K%1").arg(i), c, 100000 + i);
            ins.Execute();
        }
        for (int p = 1; p <= 5000; ++p)
            d.Execute("INSERT INTO party (party_id, party_name) VALUES (?1, ?2)", p, QString("Party %1").arg(p));
        tx.Commit();
        DbState().gFMWorkDBPath = master;
    }
};

void BM_FMSearch5000Of25000(benchmark::State& state)
{
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    static Fixture fx;
    QStringList columns;
    {
        db::Database d(fx.master, db::OpenMode::ReadOnly);
        columns = d.Columns("fm_data");
    }
    const modSrch::Query q = modSrch::FMSearchQuery({"", "", "", "", "250"}, columns);
    const QString def = searchfields::FMColumnDefinition(searchfields::FMBasicColumnOrder());
    int rows = 0;
    for (auto _ : state) {
        frmDispData* w = frmDispData::Get(frmDispData::Service::FM);
        w->NewSearch(fx.master, q, def);
        rows = w->NumRecs;
    }
    if (rows != 5000)
        state.SkipWithError("the search did not return 5,000 rows");
    state.counters["rows"] = rows;
}
BENCHMARK(BM_FMSearch5000Of25000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
