// The AM engines: a six-tower directional pattern at 3600 azimuths (0.1
// degree) once K is known, K by hemispherical RMS for six towers, and the
// nighttime interference sums over 200 stations (mixed directional and
// non-directional) of an AM database.
#include "components/am/field/DA.h"
#include "components/am/field/modCalc.h"
#include "components/am/nif/modNIF.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// Times three jobs on data made up here, with all setup kept outside the timed loops. SixTowers
// feeds one array both to the pattern sweep and to the search for K. The sweep keeps a single DA
// object, moves its azimuth and reads the field; the K run passes the array straight to CalcRMS.
// The interference run works from a database file, which must be written and committed before the
// selection reads it by path.
AmTowerArray SixTowers()
{
    AmTowerArray towers;
    for (int i = 0; i < 6; ++i) {
        AmTower_Type t;
        t.elec_hgt_deg = AmVariant::FromDouble(90);
        t.field_ratio = AmVariant::FromDouble(1.0 - 0.1 * i);
        t.orientation_deg = AmVariant::FromDouble(30);
        t.phasing_deg = AmVariant::FromDouble(-75.0 * i);
        t.spacing_deg = AmVariant::FromDouble(90.0 * i);
        t.top_loaded_switch = AmVariant::FromInt16(0);
        t.tower_num = AmVariant::FromInt16(static_cast<std::int16_t>(i + 1));
        t.tower_ref_switch = AmVariant::FromInt16(0);
        towers.push_back(t);
    }
    return towers;
}

void BM_SixTowerPattern3600Azimuths(benchmark::State& state)
{
    qvxAMField::DA da;
    da.Towers(SixTowers());
    da.PkW(10);
    da.Elevation(10);
    // Asking for K here places that work ahead of the timed loop, which then measures the azimuth
    // steps.
    benchmark::DoNotOptimize(da.Konst());
    for (auto _ : state) {
        double sum = 0;
        for (int i = 0; i < 3600; ++i) {
            // The angles run from 0 to 359.9 degrees, so north is not evaluated twice. Adding up
            // the fields gives DoNotOptimize one value that depends on every step.
            da.Azimuth(0.1 * i);
            sum += da.Estd();
        }
        benchmark::DoNotOptimize(sum);
    }
    // Items are azimuths, not sweeps, so the reported rate reads as fields per second.
    state.SetItemsProcessed(state.iterations() * 3600);
}
BENCHMARK(BM_SixTowerPattern3600Azimuths)->Unit(benchmark::kMillisecond);

void BM_SixTowerHemisphericalK(benchmark::State& state)
{
    const AmTowerArray towers = SixTowers();
    for (auto _ : state) {
        double K = 0, rms0 = 0;
        qvxAMField::CalcRMS(K, 10, rms0, towers, 10);
        benchmark::DoNotOptimize(K);
    }
}
BENCHMARK(BM_SixTowerHemisphericalK)->Unit(benchmark::kMillisecond);

void BM_Nif200Stations(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath("am.db");
    {
        // The connection lives only inside this block: it is closed before the timed loop opens
        // the same path.
        db::Database db(path);
        db.Exec(
            "CREATE TABLE am_ant_sys (ant_sys_id INTEGER, application_id INTEGER, dLat REAL, dLon REAL, am_dom_status TEXT,"
            " tower_count INTEGER, aug_count INTEGER, q_factor_custom_ind TEXT, q_Factor REAL, Power REAL,"
            " rms_Theoretical REAL, hours_operation TEXT);"
            "CREATE TABLE application (application_id INTEGER, fac_frequency INTEGER, fac_callsign TEXT, facility_id INTEGER);"
            "CREATE TABLE am_towers (ant_sys_id INTEGER, tower_num INTEGER, elec_hgt_deg REAL, field_ratio REAL,"
            " orientation_deg REAL, phasing_deg REAL, spacing_deg REAL, top_loaded_switch TEXT, topload_a REAL,"
            " topload_b REAL, topload_c REAL, topload_d REAL, tower_ref_switch TEXT, topload_apparent_hgt REAL);"
            "CREATE TABLE am_augs (ant_sys_id INTEGER, aug_id INTEGER, azimuth_deg REAL, radiation_aug REAL, span_deg REAL);"
            "CREATE TABLE intl_tracking (application_id INTEGER, intl_class TEXT, intl_status TEXT);"
            "CREATE TABLE am_eng_data (application_id INTEGER, facility_id INTEGER, station_class TEXT, region_2_class TEXT);"
            "CREATE TABLE facility (facility_id INTEGER, fac_frequency INTEGER, fac_callsign TEXT, fac_country TEXT);"
            "CREATE TABLE amcmnts (application_id INTEGER, comment TEXT);"
            "CREATE INDEX t1 ON am_towers(ant_sys_id); CREATE INDEX a1 ON am_augs(ant_sys_id);"
            "CREATE INDEX s1 ON am_ant_sys(ant_sys_id); CREATE INDEX p1 ON application(application_id);");
        // One transaction covers all the rows; without it each insert would be a commit of its own
        // and the setup far slower.
        db::Transaction tx(db);
        for (int id = 1; id <= 200; ++id) {
            const bool directional = id % 2 == 0;
            // Latitudes run from 30 to 46 and longitudes from -120 to -76. Id 20 gives 30 + 3 = 33
            // and -120 + (140 % 45 = 5) = -115. The two cycles, 17 and 45 long, meet again only
            // after 765 ids, so no two of the 200 stations share a site.
            const double lat = 30 + (id % 17), lon = -120 + (id * 7 % 45);
            db.Execute("INSERT INTO am_ant_sys VALUES (?1, ?1, ?2, ?3, 'L', ?4, ?5, 'N', 0, 5, 300, 'U')", id, lat, lon,
                       directional ? 4 : 1, directional ? 1 : 0);
            // The frequencies cycle through 820, 830 and 840, that is the studied 830 and the
            // values 10 to either side. Id 20 gets 840.
            db.Execute("INSERT INTO application VALUES (?1, ?2, 'KTST', ?1)", id, 820 + (id % 3) * 10);
            // The number of tower rows must agree with the tower_count stored above, 4 or 1. Tower
            // 4 gets phasing -240 and spacing 270.
            for (int k = 1; k <= (directional ? 4 : 1); ++k)
                db.Execute("INSERT INTO am_towers VALUES (?1, ?2, 100, 1, 40, ?3, ?4, '0', 0, 0, 0, 0, '0', 0)", id, k,
                           -80.0 * (k - 1), 90.0 * (k - 1));
            if (directional)
                db.Execute("INSERT INTO am_augs VALUES (?1, 1, 200, 500, 40)", id);
        }
        tx.Commit();
    }
    for (auto _ : state) {
        // The selection sits inside the loop, so the database read is timed together with the
        // sums.
        qvxAMNIF::Selection sel = qvxAMNIF::GetStations(path, 830, 40, -95);
        double r50 = 0, r25 = 0, r0 = 0;
        qvxAMNIF::GetNIF(sel.stations, r50, r25, r0);
        benchmark::DoNotOptimize(r0);
    }
}
BENCHMARK(BM_Nif200Stations)->Unit(benchmark::kMillisecond);

} // namespace
