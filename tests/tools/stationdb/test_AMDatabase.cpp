// The AM station database the builder writes from AM Query rows: an AM job's
// station tables column for column, each mode of operation its own antenna
// system, the non-directional ones with an estimated tower and the
// directional ones without an array.
#include "StationDbFixture.h"

#include "app/am/jobdb/modAMJobDb.h"
#include "app/jobs/StationDbPacker.h"
#include "tools/stationdb/Builder.h"
#include "tools/stationdb/Inputs.h"
#include "tests/platform/tools/NadconPair.h"

#include <QStringList>

#include <cstdio>
#include <map>
#include <sstream>

using namespace stationdb;

namespace {

// One AM Query row as the FCC prints it (blank padding left out where the
// reader trims it anyway).
std::string amRow(const char* call, const char* mode, const char* status, const char* power, bool directional,
                  const char* appId, const char* recordId, const char* facility = "50313")
{
    // The position is the same in every row, so one datum shift serves all the stations checked.
    // The coordinates are repeated as numbers in the column test and must be changed in both
    // places.
    return std::string("|") + call + " |590   kHz |AM |    |" + mode + " |Words |B  |B  |" + status +
           " |OMAHA |NE |US |BL-20101008ACZ |" + power + "    kW |" + (directional ? "Directional" : "") +
           " |  |-  |" + facility + " |N |41 |18 |55.0 |W |95 |59 |53.1 |SM-KXSP, LLC |   0.00 km |   0.00 mi |  "
           "0.00 deg |1403084 |" + appId + " |" + recordId + " |\n";
}

// Gives 32 characters: the fixed aaaa and n as 28 zero-padded hexadecimal digits. Different n give
// different ids, and buf has room for the closing zero.
std::string hexId(int n)
{
    char buf[40];
    std::snprintf(buf, sizeof buf, "aaaa%028x", n);
    return buf;
}

// Two different ids the AM numbering folds onto one number.
std::pair<std::string, std::string> collidingIds()
{
    // Maps a folded number to the first n that produced it. When emplace finds the number taken it
    // leaves the old entry in place, so the iterator gives the earlier id and n the later one. The
    // loop has no other exit: it relies on the folded range being small enough for a repeat to
    // turn up soon.
    std::map<std::int64_t, int> seen;
    for (int n = 0;; ++n) {
        const auto [it, fresh] = seen.emplace(AMNumberFromLmsId(hexId(n)), n);
        if (!fresh)
            return {hexId(it->second), hexId(n)};
    }
}

}  // namespace

// Adds a complete builder run to the shared fixture, for tests that look at the finished database
// rather than at the rows as read.
class AMDatabaseTest : public StationDbTest {
protected:
    // Builds the AM database from the rows; the unpacked copy's path.
    QString build(const std::string& rows, std::string* err = nullptr)
    {
        // Takes the rows through the whole route: text file, builder run, packed .amd file, and a
        // plain SQLite copy that the tests can query.
        write("q.txt", rows);
        std::ostringstream e;
        const int status =
            RunStationDb({"--date", "2024_Feb_29", "--out", spath("out"), "--query", spath("q.txt")}, e);
        // Filled before the status check, so the caller has the messages even when the run failed.
        if (err)
            *err = e.str();
        // EXPECT and not ASSERT, because a googletest ASSERT returns without a value and cannot be
        // used in a function that returns a QString.
        EXPECT_EQ(status, 0) << e.str();
        const QString plain = path("am.sqlite");
        QFile::remove(plain);
        // The packed file takes its name from the --date argument, so the two have to be changed
        // together.
        StationDbPacker::Unpack(path("out/2024_Feb_29.amd"), plain);
        return plain;
    }
};

// Builds four rows for three stations and reads them back. They cover the four modes, both antenna
// kinds, licence and permit, and two systems under one application.
TEST_F(AMDatabaseTest, EachModeIsAnAntennaSystemWithTheJobsColumns)
{
    // The two KAAA rows share an application id but have their own record ids, so they must become
    // two antenna systems of one application. The others use their own facility numbers, which
    // keeps the permit-only facility 777 apart from the licensed ones.
    const std::string rows = amRow("KAAA", "DAY", "LIC", "5.0", false, "a0000000000000000000000000000001",
                                   "b0000000000000000000000000000001") +
                             amRow("KAAA", "NIG", "LIC", "1.0", true, "a0000000000000000000000000000001",
                                   "b0000000000000000000000000000002") +
                             amRow("KBBB", "UNL", "CP", "0.25", false, "a0000000000000000000000000000002",
                                   "b0000000000000000000000000000003", "777") +
                             amRow("KCCC", "CRI", "LIC", "0.5", true, "a0000000000000000000000000000003",
                                   "b0000000000000000000000000000004", "888");
    const QString file = build(rows);
    db::Database d(file, db::OpenMode::ReadOnly);

    // Every station table of an AM job, with every column the job has.
    for (const QString& table : modAMJobDb::StationTables()) {
        SCOPED_TRACE(table.toStdString());
        ASSERT_TRUE(d.TableExists(table));
    }
    {
        // The expected columns come from a freshly created job, not from a list here, so the check
        // follows the job's layout when it changes.
        const QString job = path("job.tdb");
        modAMJobDb::CreateEmptyAMJobDB(job);
        db::Database j(job, db::OpenMode::ReadOnly);
        for (const QString& table : modAMJobDb::StationTables())
            EXPECT_EQ(d.Columns(table), j.Columns(table)) << table.toStdString();
    }

    // The NADCON shift of the printed NAD 83 position: 41 18 55.0 N, 95 59 53.1 W.
    double lon27 = 0, lat27 = 0;
    // West longitude goes in as a negative number: -95.99808 and 41.31528 degrees before the
    // shift.
    ASSERT_TRUE(nadcon::Nad83ToNad27(DatumShift::Instance(), -(95 + 59 / 60.0 + 53.1 / 3600), 41 + 18 / 60.0 + 55.0 / 3600,
                                                    lon27, lat27));
    // Shows that the shift filled in lon27 and kept it west, before it serves as the expected
    // value.
    ASSERT_LT(lon27, -95.9);

    // The expected mode joins antenna kind and hours: non-directional DAY becomes NDD, directional
    // NIG becomes DAN, and non-directional UNL becomes ND1. LIC and CP shorten to L and C.
    struct Want {
        const char* record;
        const char* call;
        const char* hours;
        const char* mode;
        const char* dir;
        int towers;
        const char* dummy;
        double power;
        const char* status;
    };
    const Want want[] = {
        {"b0000000000000000000000000000001", "KAAA", "D", "NDD", "N", 1, "Y", 5.0, "L"},
        {"b0000000000000000000000000000002", "KAAA", "N", "DAN", "Y", 0, "N", 1.0, "L"},
        {"b0000000000000000000000000000003", "KBBB", "U", "ND1", "N", 1, "Y", 0.25, "C"},
        {"b0000000000000000000000000000004", "KCCC", "C", "DAC", "Y", 0, "N", 0.5, "L"},
    };
    // The join returns a row only if the system's application exists as well, so the Step below
    // checks that link too. Parameters count from 1 but result columns from 0, so dLat is column 8
    // and the call sign column 12.
    auto st = d.Prepare("SELECT s.hours_operation, s.ant_mode, s.ant_dir_ind, s.tower_count, s.aug_count, "
                        "s.dummy_data_switch, s.power, s.am_dom_status, s.dLat, s.dLon, s.rms_theoretical, "
                        "s.application_id, a.fac_callsign FROM am_ant_sys s JOIN application a ON a.application_id "
                        "= s.application_id WHERE s.ant_sys_id = ?1");
    for (const Want& w : want) {
        SCOPED_TRACE(w.record);
        // The key is worked out from the record id with the builder's own numbering, which is how
        // a row is found again from its FCC id.
        const std::int64_t key = AMNumberFromLmsId(w.record);
        // Below the keys an AM job gives its user stations.
        EXPECT_GE(key, 10000000);
        EXPECT_LT(key, modAMJobDb::kFirstUserKey);
        // The statement is shared by all the cases and has to be reset before it takes a new key.
        st.Reset();
        st.Bind(1, static_cast<qint64>(key));
        ASSERT_TRUE(st.Step());
        EXPECT_EQ(st.GetText(0), w.hours);
        EXPECT_EQ(st.GetText(1), w.mode);
        EXPECT_EQ(st.GetText(2), w.dir);
        EXPECT_EQ(st.GetInt(3), w.towers);
        EXPECT_EQ(st.GetInt(4), 0);
        EXPECT_EQ(st.GetText(5), w.dummy);
        EXPECT_DOUBLE_EQ(st.GetDouble(6), w.power);
        EXPECT_EQ(st.GetText(7), w.status);
        EXPECT_NEAR(st.GetDouble(8), lat27, 1e-9);
        EXPECT_NEAR(st.GetDouble(9), lon27, 1e-9);  // east positive
        EXPECT_LT(st.GetInt64(11), modAMJobDb::kFirstUserKey);
        EXPECT_EQ(st.GetText(12), w.call);
        // A non-directional system gets exactly one estimated tower, a 90 degree one with no
        // spacing or phasing; the last Step failing proves there is no second.
        if (w.towers == 1) {
            EXPECT_DOUBLE_EQ(st.GetDouble(10), 305.5);
            auto t = d.Prepare("SELECT elec_hgt_deg, field_ratio, tower_num, spacing_deg, phasing_deg FROM "
                               "am_towers WHERE ant_sys_id = ?1");
            t.Bind(1, static_cast<qint64>(key));
            ASSERT_TRUE(t.Step());
            EXPECT_DOUBLE_EQ(t.GetDouble(0), 90.0);
            EXPECT_DOUBLE_EQ(t.GetDouble(1), 1.0);
            EXPECT_EQ(t.GetInt(2), 1);
            EXPECT_DOUBLE_EQ(t.GetDouble(3), 0.0);
            EXPECT_DOUBLE_EQ(t.GetDouble(4), 0.0);
            EXPECT_FALSE(t.Step());
        } else {
            // A directional system must have no tower rows at all, in agreement with its
            // tower_count of 0 and its dummy switch of N.
            EXPECT_TRUE(d.QueryValue("SELECT COUNT(*) FROM am_towers WHERE ant_sys_id = ?1",
                                     static_cast<qint64>(key))
                            ->toInt() == 0);
        }
    }
    // KAAA's day and night systems share one application.
    EXPECT_EQ(d.QueryValue("SELECT COUNT(DISTINCT application_id) FROM am_ant_sys")->toInt(), 3);
    // A facility with a licence is "LICEN"; one with a permit alone has no status.
    EXPECT_EQ(d.QueryValue("SELECT fac_status FROM facility WHERE facility_id = 50313")->toString(), "LICEN");
    EXPECT_TRUE(d.QueryValue("SELECT fac_status FROM facility WHERE facility_id = 777")->isNull());
    // The estimates are said so where the station's details are read.
    const QString both = d.QueryValue("SELECT comment FROM amcmnts WHERE application_id = ?1",
                                      static_cast<qint64>(AMNumberFromLmsId("a0000000000000000000000000000001")))
                             ->toString();
    // This application holds one non-directional and one directional system, so its comment has to
    // carry both the estimate notice and the pointer to the editor.
    EXPECT_TRUE(both.contains("Estimated tower")) << both.toStdString();
    EXPECT_TRUE(both.contains("station editor")) << both.toStdString();
    // Four systems under three applications give three comments, so the count follows applications
    // and not antenna systems.
    EXPECT_EQ(d.QueryValue("SELECT COUNT(*) FROM amcmnts")->toInt(), 3);
}

// Puts a good row before a bad one and checks that the first is kept while the second is refused
// with its line and reason. It calls the reader directly, because build() expects a successful
// run.
TEST_F(AMDatabaseTest, RowsTheTablesCannotHoldAreRefusedAndNamed)
{
    const auto [first, second] = collidingIds();
    // Confirms the pair really has different ids with one number; otherwise the two collision
    // cases below would prove nothing.
    ASSERT_NE(first, second);
    ASSERT_EQ(AMNumberFromLmsId(first), AMNumberFromLmsId(second));
    struct Case {
        const char* name;
        std::string second;  // the row after a good one
        const char* reason;
    };
    // In a collision case only the id under test collides. The other one ends in 9 and differs
    // from the good row's, so the reason can only be the number named.
    const Case cases[] = {
        {"unknown mode", amRow("KBAD", "XYZ", "LIC", "1.0", false, "a0000000000000000000000000000009",
                                "b0000000000000000000000000000009"),
         "unknown mode of operation 'XYZ'"},
        {"antenna system number taken", amRow("KBAD", "NIG", "LIC", "1.0", false, "a0000000000000000000000000000009",
                                              second.c_str()),
         "antenna system number"},
        {"application number taken", amRow("KBAD", "NIG", "LIC", "1.0", false, second.c_str(),
                                           "b0000000000000000000000000000009"),
         "application number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The good row takes the first colliding id in the field the case is about, and a plain id
        // elsewhere. The choice goes by the case name, so renaming a case means changing the text
        // compared here as well.
        const std::string good =
            amRow("KGOO", "DAY", "LIC", "1.0", false, std::string(c.name) == "application number taken"
                                                          ? first.c_str()
                                                          : "a0000000000000000000000000000001",
                  std::string(c.name) == "antenna system number taken" ? first.c_str()
                                                                       : "b0000000000000000000000000000001");
        // A new set for each case, so the sizes below count this case's two rows alone.
        StationSet set;
        write("q.txt", good + c.second);
        ReadQueryRows(spath("q.txt"), set);
        // The row read first keeps the number and the later one is refused. The size checks stop
        // the test before an element that is not there is indexed.
        ASSERT_EQ(set.am.size(), 1u);
        EXPECT_EQ(set.am[0].callsign, "KGOO");
        ASSERT_EQ(set.refused.size(), 1u);
        EXPECT_EQ(set.refused[0].from.line, 2);
        EXPECT_NE(set.refused[0].reason.find(c.reason), std::string::npos) << set.refused[0].reason;
    }
}
