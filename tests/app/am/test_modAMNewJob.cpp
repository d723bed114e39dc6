/*
 * Builds small station databases, makes AM jobs or short lists from them, and checks which
 * stations were selected and how their rows were changed on the way. StationDb turns distances
 * from a fixed site into coordinates and fills the linked tables, so a test states only what
 * decides the selection: place, frequency, class, hours and status. MakeNewAMJob then copies from
 * that file into a new job, which the tests read back with Count or a statement, while
 * GetAMShortKeys is given the station file directly.
 */
#include "app/am/jobdb/modAMJobDb.h"
#include "app/am/modAMNewJob.h"

#include "platform/db/Database.h"
#include "platform/db/Statement.h"
#include "platform/tools/GeoCalc.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <stdexcept>

using db::Database;
using db::OpenMode;
using db::Statement;
using namespace modAMNewJob;

namespace {

// One station to be written by StationDb. The frequency is in kHz, and the distances are signed: a
// negative north_km lies south of the site, a negative east_km west of it.
struct Fixture {
    int id;            // ant_sys_id = application_id = facility_id
    double north_km;   // from the site (40 N, 100 W)
    double east_km;
    double freq;
    const char* cls;
    const char* hours;
    const char* status;
};

// A station database of the job database's shape with one row set per station.
QString StationDb(const QTemporaryDir& dir, const std::vector<Fixture>& stations)
{
    const QString path = dir.filePath("stations.amd");
    // The job's own schema serves as the station database, so the tables to copy from exist under
    // the same names.
    modAMJobDb::CreateEmptyAMJobDB(path);
    Database d(path, OpenMode::ReadWrite);
    for (const Fixture& s : stations) {
        double lat = 0, lon = 0;
        GeoCalc::Instance().LocalToLatLon(40, -100, s.north_km, s.east_km, lat, lon);
        d.Execute("INSERT INTO am_ant_sys (ant_sys_id, application_id, dLat, dLon, hours_operation, am_dom_status, "
                  "tower_count, aug_count, power, rms_theoretical) VALUES (?1, ?1, ?2, ?3, ?4, ?5, 1, 1, 1, 305.5)",
                  s.id, lat, lon, QString::fromLatin1(s.hours), QString::fromLatin1(s.status));
        // One row per station goes into each linked table, the party sharing the station's number.
        // A table's row count in the job therefore equals the number of stations copied, and a
        // larger count would reveal rows of a rejected station.
        d.Execute("INSERT INTO am_towers (ant_sys_id, tower_num, field_ratio) VALUES (?1, 1, 1)", s.id);
        d.Execute("INSERT INTO am_augs (ant_sys_id, aug_id, azimuth_deg) VALUES (?1, 1, 90)", s.id);
        d.Execute("INSERT INTO application (application_id, facility_id, fac_frequency, fac_callsign) VALUES (?1, ?1, "
                  "?2, 'KTST')", s.id, s.freq);
        d.Execute("INSERT INTO am_eng_data (application_id, facility_id, station_class) VALUES (?1, ?1, ?2)", s.id,
                  QString::fromLatin1(s.cls));
        d.Execute("INSERT INTO facility (facility_id, fac_frequency, fac_callsign) VALUES (?1, ?2, 'KTST')", s.id, s.freq);
        d.Execute("INSERT INTO fac_party (facility_id, party_id, party_type) VALUES (?1, ?1, 'LICEN')", s.id);
        d.Execute("INSERT INTO party (party_id, party_name) VALUES (?1, 'Owner')", s.id);
    }
    return path;
}

// The statement has to return a row with a number in its first column, as a COUNT does; the Step
// result is not checked.
int Count(const QString& path, const QString& sql)
{
    Database d(path, OpenMode::ReadOnly);
    Statement st = d.Prepare(sql);
    st.Step();
    return st.GetInt(0);
}

}  // namespace

TEST(modAMNewJob, CopiesTheStationsOfTheSquare)
{
    QTemporaryDir dir;
    const QString src = StationDb(dir, {{1001, 50, 20, 1000, "B", "U", " "},   // inside, on frequency
                                        {1002, 10, 150, 1000, "B", "U", "L"},  // outside the square
                                        {1003, -30, 0, 1030, "B", "D", "L"},   // three channels up
                                        {1004, 30, 0, 1040, "B", "U", "L"},    // four channels up
                                        {1005, 0, 30, 1000, "B", "N", "L"}});  // nights only
    NewJob job;
    job.stationDb = src;
    // This path is only recorded, joined with the version as '|/db/2025.amd|3' in Information; the
    // rows are read from stationDb.
    job.sourcePath = "/db/2025.amd";
    job.sourceVersion = "3";
    // The range is not the reach from the site to an edge: with 200 km, a station 150 km east is
    // already outside, while one 50 km north is inside.
    job.scanRange_km = 200;
    job.site = GeoPlace::Nad83(40, -100);
    // The hours are flags joined with OR. Station 1005, near the site and on frequency, drops out
    // solely because night-time is not among them.
    job.opHours = kUnlimited | kDaytime;
    // Channels are 10 kHz apart, so three of them reach 1030 kHz, which is still taken, and 1040
    // kHz is not.
    job.channelSpan = 3;
    job.freq_kHz = 1000;
    const QString jobDb = dir.filePath("job.tdb");
    MakeNewAMJob(job, jobDb);
    EXPECT_TRUE(modAMJobDb::ValidAMJobFile(jobDb));
    EXPECT_EQ(Count(jobDb, "SELECT COUNT(*) FROM am_ant_sys"), 2);
    // Together with the total of 2 above, this proves that exactly these two stations were copied.
    EXPECT_EQ(Count(jobDb, "SELECT COUNT(*) FROM am_ant_sys WHERE ant_sys_id IN (1001, 1003)"), 2);
    for (const char* t : {"am_towers", "am_augs", "application", "am_eng_data", "facility", "fac_party", "party"})
        EXPECT_EQ(Count(jobDb, QStringLiteral("SELECT COUNT(*) FROM %1").arg(t)), 2) << t;
    EXPECT_EQ(Count(jobDb, "SELECT COUNT(*) FROM am_ant_sys WHERE am_dom_status = 'I'"), 1);  // blank became I
    EXPECT_EQ(Count(jobDb, "SELECT COUNT(*) FROM Information WHERE Source = '|/db/2025.amd|3' AND "
                           "comments = 'No Comments' AND ScanRange = 200"), 1);
    EXPECT_EQ(Count(jobDb, "SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'link_to%'"), 0);

    // User stations in the new job take keys from 20,000,000 in steps of 5.
    AmFacility_Type fac;
    AmAntSys_Type sys;
    sys.hours_operation = AmVariant::FromText("U");
    // A station with empty lists is accepted as well, and the copied keys 1001 and 1003 do not
    // influence the first user key.
    EXPECT_EQ(modAMJobDb::AddEditedRecordToAMJob(jobDb, fac, sys, {}, {}), 20000000);
    EXPECT_EQ(modAMJobDb::AddEditedRecordToAMJob(jobDb, fac, sys, {}, {}), 20000005);

    // A job that fails leaves no database behind.
    job.opHours = 0;
    EXPECT_THROW(MakeNewAMJob(job, dir.filePath("failed.tdb")), std::invalid_argument);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("failed.tdb")));
    // Valid hours are restored so that the absent station database is the only cause of the second
    // failure.
    job.opHours = kUnlimited;
    job.stationDb = dir.filePath("none.amd");
    EXPECT_THROW(MakeNewAMJob(job, dir.filePath("failed.tdb")), std::runtime_error);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("failed.tdb")));
}

// Rows in the FCC's spelling: the job keeps one-letter hours codes and "Y"
// for a directional system.
TEST(modAMNewJob, HoursAndDirectionalCodesAreTheJobs)
{
    QTemporaryDir dir;
    struct Case {
        int id;
        const char *hours, *dir;      // in the station database
        const char *jobHours, *jobDir;  // in the job
    };
    // The last row has both codes in lower case, so the conversion must ignore case: "nig" becomes
    // "N" and "d" becomes "Y". The fifth row already has the job's codes and must pass through
    // unchanged.
    const Case cases[] = {{1, "DAY", "N", "D", "N"}, {2, "NIG", "D", "N", "Y"}, {3, "UNL", "D", "U", "Y"},
                          {4, "CRI", "N", "C", "N"}, {5, "U", "Y", "U", "Y"},   {6, "nig", "d", "N", "Y"}};
    std::vector<Fixture> stations;
    for (const Case& c : cases)
        stations.push_back({c.id, 10.0 * c.id, 0, 1000, "B", c.hours, "L"});
    const QString src = StationDb(dir, stations);
    {
        Database d(src, OpenMode::ReadWrite);
        for (const Case& c : cases)
            d.Execute("UPDATE am_ant_sys SET ant_dir_ind = ?1 WHERE ant_sys_id = ?2", QString::fromLatin1(c.dir), c.id);
    }
    NewJob job;
    job.stationDb = src;
    job.scanRange_km = 200;
    job.site = GeoPlace::Nad83(40, -100);
    // All four flags are set so that no case is filtered out by its hours; the CRI row needs
    // kCritical to arrive at all.
    job.opHours = kUnlimited | kDaytime | kNighttime | kCritical;
    job.freq_kHz = 1000;
    const QString jobDb = dir.filePath("job.tdb");
    MakeNewAMJob(job, jobDb);
    Database d(jobDb, OpenMode::ReadOnly);
    for (const Case& c : cases) {
        Statement st = d.Prepare("SELECT hours_operation, ant_dir_ind FROM am_ant_sys WHERE ant_sys_id = ?1");
        st.Bind(1, c.id);
        ASSERT_TRUE(st.Step()) << c.id;
        EXPECT_EQ(st.GetText(0), c.jobHours) << c.id;
        EXPECT_EQ(st.GetText(1), c.jobDir) << c.id;
    }
}

TEST(modAMNewJob, AffectedStationsByRelationAndRange)
{
    QTemporaryDir dir;
    const QString path = StationDb(dir, {{1, 500, 0, 1000, "B", "U", "L"},    // co-channel, in range
                                         {2, 700, 0, 1000, "B", "U", "L"},    // co-channel, beyond 600 km
                                         {3, -700, 0, 1000, "A", "U", "L"},   // class A: 720 km
                                         {4, 200, 0, 1010, "B", "U", "L"},    // first adjacent within 300 km
                                         {5, 0, 400, 1010, "B", "U", "L"},    // first adjacent beyond
                                         {6, 0, -100, 1000, "B", "N", "L"}}); // nights: not selected
    ShortListSearch s;
    s.jobLat = 40;
    s.jobLon = -100;
    s.jobFreq_kHz = 1000;
    // Station 6 is co-channel and only 100 km away, so its hours are the one thing that keeps it
    // out.
    s.hoursSel[1] = false;  // no night-time stations
    const auto keys = GetAMShortKeys(path, s);
    std::vector<int> ids;
    for (const auto& k : keys)
        ids.push_back(k.AntSys_ID);
    EXPECT_EQ(ids, (std::vector<int>{1, 3, 4}));
    EXPECT_EQ(keys[1].Class, "A");
    // The relation is the channel distance: 1010 against 1000 kHz is one channel, hence 1.
    EXPECT_EQ(keys[2].Relation, 1);
    // Rows found, none qualifying: the no-station entry.
    s.relation[0] = s.relation[1] = false;
    const auto none = GetAMShortKeys(path, s);
    // The list is not empty when no station qualifies, so a caller has to look for Facility_ID -1
    // and cannot rely on empty().
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].Facility_ID, -1);
    EXPECT_FALSE(none[0].Include);
}

// The square of a new job is laid out where the station database keeps its sites, NAD 27, about the
// job's NAD 83 site: at the NADCON grid's own example (NAD 27 46.0656290, -120.0669370; NAD 83
// 46.0654821, -120.0680908, 89 m apart in longitude) a station 25 m inside the square's east edge is
// taken, one 25 m outside its west edge is not; the job's TLat, TLon are the NAD 83 site.
TEST(modAMNewJob, TheSquareIsLaidOutInTheStationDatabasesDatum)
{
    const double lat27 = 46.0656290, lon27 = -120.0669370, lat83 = 46.0654821, lon83 = -120.0680908;
    QTemporaryDir dir;
    // Both stations start on the fixture's site and are moved to the edges below, since StationDb
    // places stations only around 40 N, 100 W.
    const QString src = StationDb(dir, {{1, 0, 0, 1000, "B", "U", "L"}, {2, 0, 0, 1000, "B", "U", "L"}});
    const double scan_km = 60;
    const Bounds edges = GetBounds(scan_km, scan_km, lat27, lon27);
    // 25 m as degrees of longitude: 0.025 km divided by the length of one degree at this latitude.
    const double lon25m = 0.025 / (GeoCalc::Instance().KmPerDegLon(lat27));
    {
        Database d(src, OpenMode::ReadWrite);
        // Both stations are moved 25 m west of an edge, which is less than the 89 m datum shift. A
        // square laid around the unshifted NAD 83 numbers would lie 89 m farther west: its east
        // edge would pass 64 m west of station 1 and lose it, and its west edge would take in
        // station 2. Both results would flip.
        d.Execute("UPDATE am_ant_sys SET dLat = ?1, dLon = ?2 WHERE ant_sys_id = 1", lat27, edges.east - lon25m);
        d.Execute("UPDATE am_ant_sys SET dLat = ?1, dLon = ?2 WHERE ant_sys_id = 2", lat27, edges.west - lon25m);
    }
    NewJob job;
    job.stationDb = src;
    // 60 is exact as a float, so the job's square has the same size as the one the edges were
    // computed from.
    job.scanRange_km = static_cast<float>(scan_km);
    job.site = GeoPlace::Nad83(lat83, lon83);
    job.opHours = kUnlimited;
    job.freq_kHz = 1000;
    const QString jobDb = dir.filePath("edges.tdb");
    MakeNewAMJob(job, jobDb);
    EXPECT_EQ(Count(jobDb, "SELECT COUNT(*) FROM am_ant_sys WHERE ant_sys_id = 1"), 1) << "inside the east edge";
    EXPECT_EQ(Count(jobDb, "SELECT COUNT(*) FROM am_ant_sys WHERE ant_sys_id = 2"), 0) << "outside the west edge";
    Database d(jobDb, OpenMode::ReadOnly);
    Statement st = d.Prepare("SELECT TLat, TLon FROM Information");
    ASSERT_TRUE(st.Step());
    EXPECT_NEAR(st.GetDouble(0), lat83, 1e-9);
    EXPECT_NEAR(st.GetDouble(1), lon83, 1e-9);
}
