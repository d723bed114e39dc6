// The AM search results and the AM contour editor: the search by location
// with a 300 km range over a station database of 5,000 antenna systems
// (generated here, fixed seed) spread over the central plains, from the query
// to the filled work table; and the editor's pattern refresh of a six-tower
// directional array (72 azimuths) read from a job database.
#include "app/am/modAM.h"
#include "app/am/jobdb/modAMJobDb.h"
#include "app/am/windows/AMContourEdit.h"
#include "app/am/windows/AMSearch.h"
#include "app/contours/FMContourInfo.h"
#include "platform/db/Database.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <random>

namespace {

// Measures a station search and a pattern refresh, each against a database written to a temporary
// directory before timing starts. MakeStationDb creates the tables and gives each antenna system
// one row in each of six linked tables; the search then gets only the file's path. The refresh run
// builds its array from the program's own defaults, stores it in a job database and uses the
// returned key to have the pattern read back on every pass.
QString MakeStationDb(const QString& path, int systems)
{
    db::Database d(path, db::OpenMode::ReadWriteCreate);
    d.Exec("CREATE TABLE am_ant_sys (ant_sys_id int, application_id int, ant_mode text, aug_count int, "
           "domestic_pattern text, bad_data_switch text, dLat real, dLon real, q_factor real, q_factor_custom_ind "
           "text, dummy_data_switch text, hours_operation text, rms_theoretical real, rms_standard real, "
           "rms_augmented real, am_dom_status text, ant_dir_ind text, grandfathered_ind text, tower_count int, "
           "power real, specified_hrs_range text);"
           "CREATE INDEX s_lat_lon ON am_ant_sys (dLat, dLon);"
           "CREATE TABLE application (application_id int PRIMARY KEY, facility_id int, fac_callsign text, comm_city "
           "text, comm_state text, fac_frequency real, app_arn text, file_prefix text, app_type text);"
           "CREATE TABLE facility (facility_id int PRIMARY KEY, fac_callsign text, comm_city text, comm_state text, "
           "fac_city text, fac_country text, fac_frequency real, fac_state text, fac_status text);"
           "CREATE TABLE am_eng_data (application_id int PRIMARY KEY, facility_id int, station_class text);"
           "CREATE TABLE party (party_id int PRIMARY KEY, party_name text, party_city text, party_state text, "
           "party_country text, party_legal_name text);"
           "CREATE TABLE fac_party (facility_id int, party_id int);"
           "CREATE INDEX fp ON fac_party (facility_id);"
           "CREATE TABLE intl_tracking (application_id int PRIMARY KEY, intl_class text);"
           "CREATE TABLE amcmnts (application_id int PRIMARY KEY, comment text);");
    // A fixed seed makes one build produce the same sites in every run. Another compiler or
    // standard library may give different ones, since neither the distribution's algorithm nor the
    // order in which the two draws below are evaluated is fixed by C++.
    std::mt19937 rng(20261217);
    // dLon east positive, as the shipped station databases store it.
    std::uniform_real_distribution<double> lat(36, 46), lon(-104, -90);
    db::Transaction tx(d);
    for (int i = 1; i <= systems; ++i) {
        // Each kind of id has its own offset: system 1 has application 100001, facility 200001 and
        // party 300001. The ranges stay apart for up to 99,999 systems, so a join on the wrong
        // column finds nothing instead of a plausible row.
        d.Execute("INSERT INTO am_ant_sys (ant_sys_id, application_id, ant_mode, domestic_pattern, dLat, dLon, "
                  "hours_operation, tower_count, power) VALUES (?1, ?2, 'DAN', 'S', ?3, ?4, 'U', 2, 5)",
                  i, 100000 + i, lat(rng), lon(rng));
        d.Execute("INSERT INTO application VALUES (?1, ?2, 'KXXX', 'CITY', 'NE', 1000, '', 'BL', 'L')", 100000 + i,
                  200000 + i);
        d.Execute("INSERT INTO facility VALUES (?1, 'KXXX', 'CITY', 'NE', 'CITY', 'US', 1000, 'NE', 'LICEN')",
                  200000 + i);
        d.Execute("INSERT INTO am_eng_data VALUES (?1, ?2, 'B')", 100000 + i, 200000 + i);
        d.Execute("INSERT INTO party VALUES (?1, 'Owner', 'CITY', 'NE', 'US', 'Owner')", 300000 + i);
        // This row is the only link between a facility and its party; the two tables do not refer
        // to each other.
        d.Execute("INSERT INTO fac_party VALUES (?1, ?2)", 200000 + i, 300000 + i);
    }
    tx.Commit();
    return path;
}

void BM_SearchByLocation300km(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString db = MakeStationDb(dir.filePath("am.db"), 5000);
    int rows = 0;
    for (auto _ : state) {
        rows = amsrch::SearchByLocation(db, 300, 41, 97);  // 97 W: the search takes longitude west positive
        // An empty result would give a very fast and meaningless time, so it is reported as an
        // error. SkipWithError does not leave the loop by itself, hence the break.
        if (rows == 0) {
            state.SkipWithError("the search found no station: it measures nothing");
            break;
        }
    }
    // The count comes from the last pass and is printed beside the time, so a change in the data
    // or the search shows up there.
    state.counters["rows"] = rows;
}
BENCHMARK(BM_SearchByLocation300km)->Unit(benchmark::kMillisecond);

void BM_PatternRefreshSixTowers(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString job = dir.filePath("job.tdb");
    modAM::AMInit();
    modAMJobDb::CreateEmptyAMJobDB(job);
    AmFacility_Type fac;
    AmAntSys_Type sys;
    AmTowerArray towers;
    AmAugArray augs;
    modAM::InitNewAMFac(fac, 1000);
    modAM::InitNewAMAnt(sys, towers, augs, 41, -97, modAM::State().gAMGWave);
    // This has to be a copy: a reference into towers would dangle after the clear() below. It also
    // relies on InitNewAMAnt having left at least one tower.
    const AmTower_Type first = towers[0];
    towers.clear();
    for (int t = 0; t < 6; ++t) {
        // Starting from the default tower keeps valid values in the fields that are not set here.
        AmTower_Type tw = first;
        tw.tower_num = AmVariant::FromInt16(static_cast<std::int16_t>(t + 1));
        // The last tower (t = 5) gets spacing 450, orientation 150 and phasing -400; angles past a
        // full turn are stored as they are, and all fit in 16 bits.
        tw.spacing_deg = AmVariant::FromInt16(static_cast<std::int16_t>(t * 90));
        tw.orientation_deg = AmVariant::FromInt16(static_cast<std::int16_t>(t * 30));
        tw.phasing_deg = AmVariant::FromInt16(static_cast<std::int16_t>(-t * 80));
        towers.push_back(tw);
    }
    // Must match the number of towers pushed above.
    sys.tower_count = AmVariant::FromInt16(6);
    sys.ant_dir_ind = AmVariant::FromText("Y");
    sys.domestic_pattern = AmVariant::FromText("S");
    sys.q_Factor = AmVariant::FromDouble(10);
    sys.rms_Standard = AmVariant::FromDouble(400);
    // The key identifies the stored system; RefreshPattern receives it through AntSys_ID together
    // with the job's path.
    const int key = modAMJobDb::AddEditedRecordToAMJob(job, fac, sys, towers, augs);
    AMContourInfo r;
    r.AntSys_ID = key;
    // Site and RMS repeat the values given to the stored system: 41, -97 and 400.
    r.Site = GeoPlace::Nad83(41, -97);
    r.PwrKW = 5;
    r.RMS = 400;
    for (auto _ : state) {
        amedit::RefreshPattern(r, job);
        benchmark::DoNotOptimize(r.Pattern);
    }
}
BENCHMARK(BM_PatternRefreshSixTowers)->Unit(benchmark::kMillisecond);

}  // namespace
