// Shared set-up of the search tests: the database tests' private folder and
// state (JobsFixture), the search field tables back at their defaults, and
// small FM and TV master databases built in code.
#pragma once

#include "tests/app/jobs/JobsFixture.h"

#include "app/allocation/modPanelState.h"
#include "app/database/SearchFields.h"
#include "app/database/modSrch.h"
#include "app/map/modMapState.h"

// Globals outlive a test, while googletest builds a new fixture object for each one. Whatever a
// search test changes in the shared state has to be brought back in SetUp, or the result would
// depend on the order of the tests.
class DatabaseTest : public JobsTest {
protected:
    void SetUp() override
    {
        // The base set-up goes first so that the resets and the FM mode below have the last word.
        JobsTest::SetUp();
        searchfields::ResetSearchFields();
        modPanelState::ResetPanelState();
        ResetMapState();
        // FM is the starting mode; a test of TV searches switches the mode itself.
        Globals().gProgramMode = ModeFM;
    }
    // An FM master with four stations (positions NAD 27, longitude positive west).
    QString MakeFMMaster()
    {
        // Returns the path of the new database and also makes it the current one, so that searches
        // and lookups started afterwards find it.
        const QString file = QDir(Globals().gFMWorkFolder).filePath("master.fdb");
        MakeFMStationDb(file);
        db::Database d(file, db::OpenMode::ReadWrite);
        // Three stations share channel 250 and WCCC alone is on 221, which is what the channel
        // searches count on. The fifth value is the party_id of the owner added below, so WAAA
        // belongs to party 1.
        AddFM(d, {11, 40.5, 75.25, "WAAA", 1, "BLH-1", 501, 250});
        AddFM(d, {12, 41.75, 76.0, "WBBB", 2, "BLH-2", 502, 250});
        AddFM(d, {13, 39.0, 77.5, "WCCC", 3, "BLH-3", 503, 221});
        AddFM(d, {14, 42.25, 74.0, "WDDD", 4, "BLH-4", 504, 250});
        d.Exec("UPDATE fm_data SET intl_class = 'A' WHERE application_id = 11");
        // Names are bound as parameters: the apostrophe would end a quoted SQL literal.
        d.Execute("INSERT INTO party (party_id, party_name) VALUES (1, ?1)", QString("O'Brien Media"));
        d.Execute("INSERT INTO party (party_id, party_name) VALUES (2, ?1)", QString("100% Radio"));
        // This name is the trap for "100%": with "%" read as a wildcard the search would find it
        // too.
        d.Execute("INSERT INTO party (party_id, party_name) VALUES (3, ?1)", QString("1000 Radio"));
        d.Execute("INSERT INTO party (party_id, party_name) VALUES (4, ?1)", QString("Plains, Inc."));
        DbState().gFMWorkDBPath = file;
        // Just a name for the search form to show; this function writes no file there.
        Globals().gFMDBPath = path("db/2024_Jan_01.fmd");
        return file;
    }
};

// A TV master with the eight source tables, channel 7 held by two applications.
inline QString MakeTVMaster(const QString& file)
{
    // The tables are created unconditionally, so the path must not already hold them; a second
    // call on the same file would fail.
    db::Database d(file, db::OpenMode::ReadWriteCreate);
    d.Exec("CREATE TABLE application (application_id int, facility_id int, assoc_facility_id int, fac_callsign "
           "char(12), comm_city varchar(20), comm_state char(2), station_channel int, app_arn char(12))");
    d.Exec("CREATE TABLE tv_eng_data (application_id int, facility_id int, antenna_id int, elevation_antenna_id int, "
           "station_channel int, tv_dom_status char(6), biased_lat float, biased_long float, vsd_service char(2))");
    d.Exec("CREATE TABLE facility (facility_id int, comm_city varchar(20), comm_state char(2), fac_callsign char(12), "
           "fac_channel int)");
    d.Exec("CREATE TABLE supp_facility (parent_facility_id int, comm_city char(20), supp_callsign varchar(12))");
    d.Exec("CREATE TABLE fac_party (facility_id int, party_id int)");
    d.Exec("CREATE TABLE party (party_id int, party_name varchar(60), party_legal_name varchar(255))");
    d.Exec("CREATE TABLE tv_app_indicators (application_id int, rule_73_610_ind char(1))");
    d.Exec("CREATE TABLE gen_app_indicators (application_id int, edu_comm_flg char(1))");
    d.Exec("CREATE TABLE dtv_facility (facility_id int, dtv_channel int)");
    // The three applications differ in how much hangs on them: 71 has rows in all the other
    // tables, 72 has a facility but no owner, and 80 has no facility row at all.
    d.Exec("INSERT INTO application VALUES (71, 700, 0, 'KSEV', 'APPTOWN', 'NE', 7, 'BLCT-1')");
    d.Exec("INSERT INTO application VALUES (72, 701, 0, 'KSVN', 'OTHER', 'KS', 7, 'BLCT-2')");
    d.Exec("INSERT INTO application VALUES (80, 702, 0, 'KEIT', 'X', 'KS', 8, 'BLCT-3')");
    d.Exec("INSERT INTO tv_eng_data VALUES (71, 700, 31, 41, 7, 'LIC', 131.0, 280.0, 'DT')");
    d.Exec("INSERT INTO facility VALUES (700, 'FACTOWN', 'NE', 'KSEV-TV', 7)");
    d.Exec("INSERT INTO facility VALUES (701, 'FAC2', 'KS', 'KSVN', 7)");
    d.Exec("INSERT INTO supp_facility VALUES (700, NULL, 'K07XX')");   // a Null city of a later source
    d.Exec("INSERT INTO fac_party VALUES (700, 9)");
    // The legal name is 80 letters long so that a column cut to a shorter width can be noticed.
    d.Execute("INSERT INTO party VALUES (9, 'Owner Nine', ?1)", QString(80, QChar('L')));
    d.Exec("INSERT INTO tv_app_indicators VALUES (71, 'Y')");
    d.Exec("INSERT INTO gen_app_indicators VALUES (71, 'C')");
    d.Exec("INSERT INTO dtv_facility VALUES (700, 9)");
    return file;
}
