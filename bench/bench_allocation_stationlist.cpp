// Building the FM job station list (tempdisplay): a job of 2,000 stations and
// a station database of 25,000 FM stations around one site, both generated
// here (plus some TV channel 6 and AM rows), with the shipped separation
// tables and NADCON grids.
#include "app/allocation/FMRowWriter.h"
#include "app/allocation/modMinSep.h"
#include "app/allocation/modStationList.h"
#include "app/core/modLookupTables.h"
#include "app/jobs/JobSchema.h"
#include "platform/db/BulkRewrite.h"
#include "platform/db/ConnectionLock.h"
#include "platform/db/Database.h"
#include "platform/db/TableImage.h"
#include "platform/tools/DatumShift.h"
#include "platform/tools/GeoCalc.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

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
    proposed.site = GeoPlace::Nad83(kSiteLat, kSiteLon);
    proposed.border_code = " ";
    modStationList::JobView view;
    view.JobChan = 250;
    view.JobClass = QStringLiteral("C2");
    const modStationList::SqlCondition where{QStringLiteral("1 = 1"), {}};
    modStationList::FMBuildOptions o;
    o.originLat = kSiteLat;
    o.originLon = kSiteLon;
    // Arg 1: the site moves by a kilometre between builds, so every row
    // differs from the stored list; 0: the same list built again (after one
    // build that stores it); 2: the site moves, and each build is made on a
    // connection opened for it, as the map's rebuilds are (the opening timed
    // with it); 3: the proposed channel changes between builds, so every row
    // is made by the rule again (what a first list of a job costs).
    const bool moving = state.range(1) == 1 || state.range(1) == 2;
    const bool reopening = state.range(1) == 2;
    const bool rechannelling = state.range(1) == 3;
    const QString path = f->dir.filePath(QStringLiteral("bench.tdb"));
    int rows = 0;
    int n = 0;
    {
        // The job's list as a first build leaves it.
        modStationList::BuildProgress p;
        modStationList::BuildFMList(f->job, proposed, view, where, o, p);
    }
    for (auto _ : state) {
        modStationList::BuildProgress p;
        if (moving)
            o.originLat = kSiteLat + 0.009 * (++n % 2);
        if (rechannelling)
            view.JobChan = proposed.station_channel = static_cast<std::int16_t>(250 + (++n % 2));
        if (reopening) {
            f->job.Close();
            f->job.Open(path, db::OpenMode::ReadWrite);
        }
        rows = modStationList::BuildFMList(f->job, proposed, view, where, o, p);
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = rows;
}

// The one record every row of the storage benches is written from.
FMStation_Type FixedStation()
{
    FMStation_Type s;
    // (The texts are moved in: GCC 12 at -O3 wrongly warns of an overlapping
    // copy, -Wrestrict, when these short literals are assigned.)
    s.application_id = 1234;
    s.fac_callsign = std::string("K1234");
    s.site = StationSite::WithNad27(GeoPlace::Nad83(kSiteLat, kSiteLon));  // as the list's sites: shifted once
    s.comm_city = std::string("Town");
    s.comm_state = std::string("KS");
    s.station_channel = 250;
    s.station_class_num = 9;
    s.intl_class_num = 7;
    s.rule_73_215_req_ind = std::string("N");
    s.target_distance = 123.456;
    s.target_bearing = 77;
    s.radius_207 = 105;
    s.radius_215 = 96;
    s.target_clearance_207 = 18.456;
    s.target_clearance_215 = 27.456;
    s.chan_adj = 0;
    s.offset_up = 12.5;
    s.offset_right = -40.25;
    s.service = std::string("FM");
    s.horiz_erp = 6;
    s.vert_erp = 6;
    s.facility_id = 1234;
    s.asd_service = std::string("FM");
    s.haat_horiz_rc_mtr = 300;
    s.fm_dom_status = std::string("LIC");
    s.adjacency = std::string("Co-Chan");
    s.party_name = std::string("Owner");
    return s;
}

// What SQLite alone needs for a list stored row by row: the same job, the
// old list dropped, the table made again, the FM and AM source rows stepped
// and each of their values read, and one row per source row written with
// an INSERT of its own, from one fixed record; nothing computed. (The list
// itself is laid out as SQLite stores it and copied in whole; see below.)
void StoreListRowsOnly(benchmark::State& state)
{
    Setup();
    auto f = MakeJob(static_cast<int>(state.range(0)));
    const QString table = QStringLiteral("tempdisplay");
    f->job.Exec(modStationList::FMCreateSql(table, true));
    const FMStation_Type s = FixedStation();
    const QString sources[] = {
        QStringLiteral("SELECT station_channel, fac_callsign, comm_city, comm_state, vert_erp, facility_id, "
                       "asd_service, lat, lon, fm_dom_status, horiz_erp, haat_horiz_rc_mtr, station_class, "
                       "rule_73_215_req_ind, intl_class, border_code, application_id, party.party_name "
                       "FROM fm_data LEFT JOIN party ON party.party_id = fm_data.party_id WHERE (1 = 1);"),
        QStringLiteral("SELECT ant_mode, lat, lon, fac_callsign, comm_city, comm_state, application_id, "
                       "party.party_name FROM am_data LEFT JOIN party ON party.party_id = am_data.party_id;")};
    int rows = 0;
    for (auto _ : state) {
        const db::ConnectionLock lock(f->job);
        db::Transaction tx(f->job);
        f->job.Exec(QStringLiteral("DROP TABLE IF EXISTS tempdisplay;"));
        f->job.Exec(modStationList::FMCreateSql(table, true));
        stationlist::FMRowWriter writer(f->job, table);
        rows = 0;
        for (const QString& sql : sources) {
            db::Statement st = f->job.Prepare(sql);
            sqlite3_stmt* h = st.handle();
            const int columns = st.ColumnCount();
            while (st.Step()) {
                for (int c = 0; c < columns; ++c) {
                    switch (sqlite3_column_type(h, c)) {
                    case SQLITE_INTEGER: benchmark::DoNotOptimize(sqlite3_column_int64(h, c)); break;
                    case SQLITE_FLOAT: benchmark::DoNotOptimize(sqlite3_column_double(h, c)); break;
                    case SQLITE_TEXT:
                        benchmark::DoNotOptimize(sqlite3_column_text(h, c));
                        benchmark::DoNotOptimize(sqlite3_column_bytes(h, c));
                        break;
                    default: break;
                    }
                }
                writer.Write(s);
                ++rows;
            }
        }
        tx.Commit();
    }
    state.counters["rows"] = rows;
}

// SQLite's own share with no call per row: the same drop, create, source
// rows and as many rows stored, in one INSERT ... SELECT whose values are
// made in SQL (the source's own values and constants of the list's kinds).
// What remains of StoreListRowsOnly above this is the per-row calls. Every
// value still passes through SQLite's virtual machine here, which is most of
// this figure; the list itself no longer does (its rows are laid out as SQLite
// stores them and copied whole, TableImage.h), so this is no floor of it.
void StoreListInOneStatement(benchmark::State& state)
{
    Setup();
    auto f = MakeJob(static_cast<int>(state.range(0)));
    const QString table = QStringLiteral("tempdisplay");
    f->job.Exec(modStationList::FMCreateSql(table, true));
    const QString row = QStringLiteral(
        "SELECT fac_callsign, lat / 14400.0, 'N39:00:00', -lon / 14400.0, 'W095:00:00', -lon / 14400.0 + 1e-4, "
        "lat / 14400.0 + 1e-4, 'W095:00:01', 'N39:00:01', comm_city, comm_state, '', %1, '250 : 97.7 MHz', 'C2', "
        "'B', 'N', lat / 1e5, 77, 105.0, 96.0, lat / 1e5 - 105.0, lat / 1e5 - 96.0, 0, 2, 2, lat / 2e5, "
        "lon / 2e5, 'FM', 6.0, 6.0, NULL, application_id, 'FM', 300.0, 'LIC', 'Co-Chan', party.party_name, "
        "application_id FROM %2 LEFT JOIN party ON party.party_id = %2.party_id");
    const QString insert = QStringLiteral("INSERT INTO tempdisplay %1 UNION ALL %2;")
                               .arg(row.arg(QStringLiteral("station_channel"), QStringLiteral("fm_data")),
                                    row.arg(QStringLiteral("0"), QStringLiteral("am_data")));
    for (auto _ : state) {
        db::Transaction tx(f->job);
        f->job.Exec(QStringLiteral("DROP TABLE IF EXISTS tempdisplay;"));
        f->job.Exec(modStationList::FMCreateSql(table, true));
        f->job.Exec(insert);
        tx.Commit();
    }
    state.counters["rows"] = static_cast<double>(
        f->job.QueryValue(QStringLiteral("SELECT count(*) FROM tempdisplay;"))->toLongLong());
}

// The floor of a list stored whole the way the list is: the same drop,
// create and number of rows, each laid out from one row image made once and
// copied in whole, in one transaction, and the old list dropped; no source
// read, nothing computed, with the connection's settings of a rewrite.
void StoreListAsImage(benchmark::State& state)
{
    Setup();
    auto f = MakeJob(static_cast<int>(state.range(0)));
    const QString table = QStringLiteral("tempdisplay");
    const QString made = QStringLiteral("tempdisplay_being_made");
    f->job.Exec(modStationList::FMCreateSql(table, true));
    const int rows = static_cast<int>(state.range(0)) * 11 / 10;  // with the AM rows
    std::string image;
    {
        const FMStation_Type s = FixedStation();
        stationlist::FMRowWriter writer(f->job, table);
        writer.Encode(s, image);
    }
    for (auto _ : state) {
        db::ImageTransfer transfer(f->job);
        db::Transaction tx(f->job);
        const db::BulkRewriteSettings settings(f->job);  // as the list's rewrite has them
        f->job.Exec(modStationList::FMCreateSql(made, true));
        stationlist::FMRowWriter writer(f->job, made);
        writer.TransferThrough(&transfer);
        int n = 0;
        writer.WriteEncodedRows([&]() -> const char* { return n++ < rows ? image.data() : nullptr; });
        f->job.Exec(QStringLiteral("DROP TABLE tempdisplay;"));
        f->job.Exec(QStringLiteral("ALTER TABLE tempdisplay_being_made RENAME TO tempdisplay;"));
        tx.Commit();
    }
    state.counters["rows"] = static_cast<double>(
        f->job.QueryValue(QStringLiteral("SELECT count(*) FROM tempdisplay;"))->toLongLong());
}

}  // namespace

// Wall time (what the user waits) and the CPU of the whole process: a list
// made partly on worker threads would hide their CPU from the main thread's.
BENCHMARK(StoreListInOneStatement)->Arg(25000)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(StoreListAsImage)->Arg(25000)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(StoreListRowsOnly)->Arg(25000)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BuildList)
    ->Args({2000, 0})
    ->Args({25000, 0})
    ->Args({25000, 1})
    ->Args({25000, 2})
    ->Args({25000, 3})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime();
