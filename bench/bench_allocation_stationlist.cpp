// Building the FM job station list (tempdisplay): a job of 2,000 stations and
// a station database of 25,000 FM stations around one site, both generated
// here (plus some TV channel 6 and AM rows), with the shipped separation
// tables and NADCON grids.
#include "app/allocation/modMinSep.h"
#include "app/allocation/modStationList.h"
#include "app/core/modLookupTables.h"
#include "app/jobs/JobSchema.h"
#include "platform/db/Database.h"
#include "platform/tools/DatumShift.h"
#include "platform/tools/GeoCalc.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <cmath>
#include <filesystem>
#include <memory>
#include <random>

namespace {

constexpr double kSiteLat = 39.0;
constexpr double kSiteLon = -95.0;

struct Fixture {
    QTemporaryDir dir;
    db::Database job;
};

std::unique_ptr<Fixture> MakeJob(int fmStations)
{
    auto f = std::make_unique<Fixture>();
    f->job.Open(f->dir.filePath(QStringLiteral("bench.tdb")));
    for (const TableDef& t : FMJobTables())
        f->job.Exec(t.CreateSql());
    f->job.Exec(QStringLiteral("INSERT INTO party (party_id, party_name) VALUES (1, 'Owner');"));
    const char* classes[] = {"A", "B1", "B", "C3", "C2", "C1", "C0", "C", "D", "L1"};
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> km(0.0, 400.0), az(0.0, 360.0), haat(100.0, 600.0);
    std::uniform_int_distribution<int> ch(201, 300), cls(0, 9), border(0, 9);
    const GeoCalc geo(false);
    db::Transaction tx(f->job);
    db::Statement fm = f->job.Prepare(QStringLiteral(
        "INSERT INTO fm_data (application_id, party_id, lat, lon, comm_city, comm_state, fac_callsign, border_code, "
        "fm_dom_status, station_channel, station_class, horiz_erp, vert_erp, facility_id, asd_service, "
        "haat_horiz_rc_mtr, rule_73_215_req_ind, intl_class) VALUES (?1, 1, ?2, ?3, 'Town', 'KS', ?4, ?5, 'LIC', "
        "?6, ?7, 6.0, 6.0, ?1, 'FM', ?8, 'N', ?7);"));
    for (int i = 0; i < fmStations; ++i) {
        double lat = 0, lon = 0;
        geo.DestinationPoint(kSiteLat, kSiteLon, lat, lon, km(rng), az(rng));
        fm.BindAll(i + 1, static_cast<qint64>(std::llround(lat * 14400.0)),
                   static_cast<qint64>(std::llround(-lon * 14400.0)), QStringLiteral("K%1").arg(i),
                   border(rng) == 0 ? QStringLiteral("A") : QString(), ch(rng), QString::fromLatin1(classes[cls(rng)]),
                   haat(rng));
        fm.Execute();
    }
    db::Statement am = f->job.Prepare(QStringLiteral(
        "INSERT INTO am_data (application_id, comm_city, comm_state, party_id, ant_mode, lat, lon, fac_callsign) "
        "VALUES (?1, 'Town', 'KS', 1, 'DAN', ?2, ?3, ?4);"));
    for (int i = 0; i < fmStations / 10; ++i) {
        double lat = 0, lon = 0;
        geo.DestinationPoint(kSiteLat, kSiteLon, lat, lon, km(rng), az(rng));
        am.BindAll(900000 + i, static_cast<qint64>(std::llround(lat * 14400.0)),
                   static_cast<qint64>(std::llround(-lon * 14400.0)), QStringLiteral("A%1").arg(i));
        am.Execute();
    }
    tx.Commit();
    return f;
}

void Setup()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    InitClasses();
    DatumShift::Instance().SetGridFolder(std::filesystem::path(ORBALYX_DATA_DIR) / "nadcon");
    modMinSep::SetLogSink([](const std::string&) {});
    modMinSep::SetCZasC0Reader([] { return false; });
    modMinSep::LoadMinSeps(std::filesystem::path(ORBALYX_DATA_DIR) / "separations", std::filesystem::path());
}

void BuildList(benchmark::State& state)
{
    Setup();
    auto f = MakeJob(static_cast<int>(state.range(0)));
    FMStation_Type proposed;
    proposed.station_channel = 250;
    proposed.station_class_num = 9;  // C2
    proposed.intl_class_num = 7;     // B
    proposed.lat = kSiteLat;
    proposed.lon = kSiteLon;
    proposed.border_code = " ";
    modStationList::JobView view;
    view.JobChan = 250;
    view.JobClass = QStringLiteral("C2");
    const modStationList::SqlCondition where{QStringLiteral("1 = 1"), {}};
    modStationList::FMBuildOptions o;
    o.originLat = kSiteLat;
    o.originLon = kSiteLon;
    int rows = 0;
    for (auto _ : state) {
        modStationList::BuildProgress p;
        rows = modStationList::BuildFMList(f->job, proposed, view, where, o, p);
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = rows;
}

// What SQLite alone needs for the list: the same job, the old list dropped,
// the table made again and as many rows of the same 39 columns written with
// prepared values (short texts, numbers), nothing computed. The list cannot be
// built faster than this.
void StoreListRowsOnly(benchmark::State& state)
{
    Setup();
    auto f = MakeJob(static_cast<int>(state.range(0)));
    const int rows = static_cast<int>(state.range(0)) + static_cast<int>(state.range(0)) / 10;
    const QString table = QStringLiteral("tempdisplay");
    f->job.Exec(modStationList::FMCreateSql(table, true));
    for (auto _ : state) {
        db::Transaction tx(f->job);
        f->job.Exec(QStringLiteral("DROP TABLE IF EXISTS tempdisplay;"));
        f->job.Exec(modStationList::FMCreateSql(table, true));
        const QStringList columns = f->job.Columns(table);
        QStringList marks;
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?%1").arg(i + 1);
        db::Statement ins = f->job.Prepare(QStringLiteral("INSERT INTO tempdisplay VALUES (%1);").arg(marks.join(',')));
        for (int r = 0; r < rows; ++r) {
            ins.Reset();
            for (int c = 1; c <= columns.size(); ++c) {
                if (c % 3 == 0)
                    ins.Bind(c, std::string_view("K1234 TOWN"));
                else if (c % 3 == 1)
                    ins.Bind(c, 39.0 + r * 1e-5 + c);
                else
                    ins.Bind(c, r + c);
            }
            ins.Execute();
        }
        tx.Commit();
    }
    state.counters["rows"] = rows;
}

}  // namespace

BENCHMARK(StoreListRowsOnly)->Arg(25000)->Unit(benchmark::kMillisecond);
BENCHMARK(BuildList)->Arg(2000)->Arg(25000)->Unit(benchmark::kMillisecond);
