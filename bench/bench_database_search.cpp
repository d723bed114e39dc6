// The basic FM search on a master of 25,000 stations (generated here, fixed
// seed) that returns 5,000 of them (channel 250), from the query to the
// filled results grid: the result table, the display table with its
// coordinate and channel texts, and the grid's model (requeryGrid).
// The basic TV search on a master of 10,000 applications, each with a row in
// every source table the result columns are read from: filling the result
// table for 250 and for 1,000 found applications, once on a master already
// searched and once on a fresh master (the first search after unpacking).
// The TV search for a call sign pasted between two runs of 20,000 "*".
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/database/SearchFields.h"
#include "app/database/windows/frmDispData.h"
#include "app/database/modSrch.h"
#include "app/jobs/JobSchema.h"
#include "app/jobs/modDbState.h"
#include "platform/db/Database.h"
#include "platform/tools/DatumShift.h"
#include "platform/tools/SettingsStore.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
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

// 10,000 applications: 1,000 on channel 7, 250 on channel 9, the rest spread
// over the other channels; shuffled so no table is in key order.
struct TVFixture {
    QTemporaryDir dir;
    QString master;

    TVFixture()
    {
        master = dir.filePath("tv.tdb");
        db::Database d(master, db::OpenMode::ReadWriteCreate);
        d.Exec("CREATE TABLE application (application_id int, facility_id int, assoc_facility_id int, fac_callsign "
               "char(12), comm_city varchar(20), comm_state char(2), station_channel int, app_arn char(12));"
               "CREATE TABLE tv_eng_data (application_id int, facility_id int, antenna_id int, elevation_antenna_id "
               "int, station_channel int, tv_dom_status char(6), biased_lat float, biased_long float, vsd_service "
               "char(2), erp float, haat float);"
               "CREATE TABLE facility (facility_id int, comm_city varchar(20), comm_state char(2), fac_callsign "
               "char(12), fac_channel int, fac_service char(2));"
               "CREATE TABLE supp_facility (parent_facility_id int, comm_city char(20), supp_callsign varchar(12));"
               "CREATE TABLE fac_party (facility_id int, party_id int);"
               "CREATE TABLE party (party_id int, party_name varchar(60), party_legal_name varchar(255));"
               "CREATE TABLE tv_app_indicators (application_id int, rule_73_610_ind char(1));"
               "CREATE TABLE gen_app_indicators (application_id int, edu_comm_flg char(1));"
               "CREATE TABLE dtv_facility (facility_id int, dtv_channel int)");
        std::vector<int> ids(10000);
        for (int i = 0; i < 10000; ++i)
            ids[static_cast<std::size_t>(i)] = i + 1;
        std::mt19937 rng(20261217);
        std::shuffle(ids.begin(), ids.end(), rng);
        db::Transaction tx(d);
        for (int i : ids) {
            const int channel = i % 10 == 0 ? 7 : i % 40 == 1 ? 9 : 14 + i % 50;
            const int fac = 100000 + i, party = 500000 + i;
            d.Execute("INSERT INTO application VALUES (?1, ?2, 0, ?3, 'TOWN', 'NE', ?4, ?5)", i, fac,
                      QString("K%1").arg(i), channel, QString("BLCDT-%1").arg(i));
            d.Execute("INSERT INTO tv_eng_data VALUES (?1, ?2, ?3, ?4, ?5, 'LIC', 40.5, 98.25, 'DT', 100.0, 300.0)",
                      i, fac, 700000 + i, 800000 + i, channel);
            d.Execute("INSERT INTO facility VALUES (?1, 'TOWN', 'NE', ?2, ?3, 'DT')", fac, QString("K%1-TV").arg(i),
                      channel);
            d.Execute("INSERT INTO supp_facility VALUES (?1, 'TOWN', ?2)", fac, QString("K%1-LP").arg(i));
            d.Execute("INSERT INTO fac_party VALUES (?1, ?2)", fac, party);
            d.Execute("INSERT INTO party VALUES (?1, ?2, ?3)", party, QString("Owner %1").arg(i),
                      QString("Owner %1, Inc.").arg(i));
            d.Execute("INSERT INTO tv_app_indicators VALUES (?1, 'N')", i);
            d.Execute("INSERT INTO gen_app_indicators VALUES (?1, 'C')", i);
            d.Execute("INSERT INTO dtv_facility VALUES (?1, ?2)", fac, channel);
        }
        tx.Commit();
        d.Close();
        pristine = master + ".orig";
        QFile::copy(master, pristine);
    }
    QString pristine;   // the master as unpacked, never searched
};

TVFixture& TV()
{
    static TVFixture fx;
    return fx;
}

int ChannelOf(int rows) { return rows == 1000 ? 7 : 9; }

// A master searched before: steady state.
void BM_TVSearch(benchmark::State& state)
{
    TVFixture& fx = TV();
    const int rows = static_cast<int>(state.range(0));
    const modSrch::Query q = modSrch::TVSearchQuery({"", "", "", "", QString::number(ChannelOf(rows))});
    int found = 0;
    for (auto _ : state)
        found = modSrch::FillTVResult(fx.master, q);
    if (found != rows)
        state.SkipWithError("the search did not find the expected applications");
    state.counters["rows"] = found;
}
BENCHMARK(BM_TVSearch)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond);

// The first search on a freshly unpacked master (copied untimed each time).
void BM_TVSearchFirst(benchmark::State& state)
{
    TVFixture& fx = TV();
    const int rows = static_cast<int>(state.range(0));
    const modSrch::Query q = modSrch::TVSearchQuery({"", "", "", "", QString::number(ChannelOf(rows))});
    const QString copy = fx.dir.filePath("fresh.tdb");
    int found = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(copy);
        QFile::copy(fx.pristine, copy);
        state.ResumeTiming();
        found = modSrch::FillTVResult(copy, q);
    }
    if (found != rows)
        state.SkipWithError("the search did not find the expected applications");
    state.counters["rows"] = found;
}
BENCHMARK(BM_TVSearchFirst)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

// A call sign typed between two pasted runs of 20,000 "*": the applications
// whose call sign holds "K10" (K10, K100..K109, K1000..K1099, K10000).
void BM_TVSearchLongTypedInput(benchmark::State& state)
{
    TVFixture& fx = TV();
    const QString stars(20000, QLatin1Char('*'));
    const modSrch::Query q = modSrch::TVSearchQuery({stars + "K10" + stars, "", "", "", ""});
    int found = 0;
    for (auto _ : state)
        found = modSrch::FillTVResult(fx.master, q);
    if (found != 112)
        state.SkipWithError("the search did not find the 112 applications");
    state.counters["rows"] = found;
}
BENCHMARK(BM_TVSearchLongTypedInput)->Unit(benchmark::kMillisecond);
