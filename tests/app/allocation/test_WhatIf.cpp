// What-If logic over a job database built in code, the clearances of a What-If
// station against hand-made stations, and the translator study's search.
#include "app/allocation/ModInHouseTools.h"
#include "app/allocation/modMinSep.h"
#include "app/allocation/modSpacing.h"
#include "app/allocation/modWhatIf.h"
#include "platform/db/Database.h"
#include "platform/tools/DatumShift.h"

#include "tests/integration/StoredPowerColumns.h"
#include "tests/testmain/PublishedPairs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

using namespace modWhatIf;

namespace {

// lat and lon are integers because the tables keep places in units of 1/14400 degree. information
// starts with one row, so a test can see 'old' replaced by the comments given with a new station.
const char* kFmData =
    "CREATE TABLE fm_data (application_id INTEGER, station_channel INTEGER, fac_callsign CHAR(13), "
    "comm_city VARCHAR(20), comm_state CHAR(2), vert_erp REAL, max_horiz_erp REAL, horiz_erp REAL, facility_id INTEGER, "
    "asd_service CHAR(2), app_service CHAR(2), fm_dom_status VARCHAR(6), haat_horiz_rc_mtr REAL, hag_horiz_rc_mtr REAL, "
    "rcamsl_horiz_mtr REAL, station_class VARCHAR(2), rule_73_215_req_ind CHAR(1), da_ind CHAR(1), bt_ind CHAR(1), "
    "intl_class VARCHAR(2), intl_status CHAR(6), border_code CHAR(1), border_dist REAL, elev_amsl REAL, "
    "ant_rotation REAL, antenna_id INTEGER, asrn INTEGER, app_arn CHAR(12), file_prefix CHAR(10), "
    "docket_num VARCHAR(20), cutoff_date TEXT, cp_exp_date TEXT, party_id INTEGER, lat INTEGER, lon INTEGER);"
    "CREATE TABLE am_data (ant_mode TEXT, lat INTEGER, lon INTEGER, fac_callsign TEXT, comm_city TEXT, comm_state TEXT, "
    "application_id INTEGER, party_id INTEGER);"
    "CREATE TABLE tv6_data (lat INTEGER, lon INTEGER, fac_callsign TEXT, fac_zone TEXT, comm_city TEXT, comm_state TEXT, "
    "application_id INTEGER, party_id INTEGER);"
    "CREATE TABLE information (Comments VARCHAR(255));"
    "INSERT INTO information (Comments) VALUES ('old');";

// Each test starts with station tables that hold no rows. Stations go in through AddFm or plain
// SQL, and the functions under test get job itself.
class JobDb : public ::testing::Test {
protected:
    // An in-memory database lasts as long as its connection, so nothing passes from test to test
    // and the tables have to be made again after each Open.
    void SetUp() override { job.Open(QStringLiteral(":memory:")); job.Exec(QString::fromLatin1(kFmData)); }

    // lat/lon in decimal degrees, east positive; stored as the job tables keep
    // them: 1/14400 degree, longitude positive WEST.
    void AddFm(qint64 id, int ch, const char* cls, double lat, double lon, const char* call = "KAAA",
               const char* status = "LIC", const char* svc = "FM")
    {
        // The fixed numbers make results traceable: of the ERPs 3, 6 and 2 the largest is
        // horiz_erp, and 350 less 100 gives 250 m of average terrain. 30 N 97 W is stored as
        // 432000 and 1396800. llround keeps a product such as 27.49 * 14400 from being cut one
        // unit short. The call sign is read as UTF-8 because one test puts a non-ASCII mark in
        // front of it.
        job.Execute(QStringLiteral("INSERT INTO fm_data (application_id, station_channel, station_class, lat, lon, "
                                   "fac_callsign, fm_dom_status, app_service, max_horiz_erp, horiz_erp, vert_erp, "
                                   "haat_horiz_rc_mtr, rcamsl_horiz_mtr, intl_class, comm_state) "
                                   "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, 3.0, 6.0, 2.0, 100.0, 350.0, NULL, 'TX');"),
                    id, ch, QString::fromLatin1(cls), static_cast<qint64>(std::llround(lat * 14400)),
                    static_cast<qint64>(std::llround(-lon * 14400)), QString::fromUtf8(call),
                    QString::fromLatin1(status), QString::fromLatin1(svc));
    }

    db::Database job;
};

}  // namespace

TEST(WhatIfRules, SelectionKeysClassesAndKeys)
{
    // The name consists of a form, an optional table code after the colon and an optional control
    // after the bar. FM and ED both mean a selected station, with or without a control, while the
    // unknown code XX opens nothing.
    EXPECT_EQ(OpeningFor(QStringLiteral("frmDispJobMap:FM|Grid")), Opening::SelectedStation);
    EXPECT_EQ(OpeningFor(QStringLiteral("frmDispJobMap:ED")), Opening::SelectedStation);
    EXPECT_EQ(OpeningFor(QStringLiteral("frmDispJobMap|Map")), Opening::MapPoint);
    EXPECT_EQ(OpeningFor(QStringLiteral("frmMain.mnuDisplay")), Opening::JobStation);
    EXPECT_EQ(OpeningFor(QStringLiteral("frmDispJobMap:XX|Grid")), Opening::Nothing);

    struct Case {
        const char* cls;
        const char* intl;
    };
    // DX, DM, DB and D all become D, and L1 and L2 stay as they are. Some classes take the name of
    // another: C3 becomes B1, C2 becomes B and C0 becomes C.
    const Case cases[] = {{"DX", "D"}, {"DM", "D"}, {"DB", "D"}, {"D", "D"},  {"L1", "L1"}, {"L2", "L2"},
                          {"A3", "A"}, {"A", "A"},  {"B1", "B1"}, {"C3", "B1"}, {"B", "B"},  {"C2", "B"},
                          {"C1", "C1"}, {"C0", "C"}, {"C", "C"}};
    for (const auto& c : cases)
        EXPECT_EQ(IntlClassFor(QString::fromLatin1(c.cls)), QString::fromLatin1(c.intl)) << c.cls;

    // There are two kinds of refusal: the bar and the opening bracket also beep, the eight
    // characters in the loop do not. Moving a key from one kind to the other fails the test even
    // though the key stays refused.
    EXPECT_EQ(CallSignKey(QLatin1Char('|')), KeyVerdict::RefuseWithBeep);
    EXPECT_EQ(CallSignKey(QLatin1Char('[')), KeyVerdict::RefuseWithBeep);
    for (char c : {'*', '?', '\\', '/', ':', '>', '<', '"'})
        EXPECT_EQ(CallSignKey(QLatin1Char(c)), KeyVerdict::Refuse) << c;
    EXPECT_EQ(CallSignKey(QLatin1Char('k')), KeyVerdict::Accept);
}

TEST(WhatIfRules, NumberBoxes)
{
    // Halves go to the even neighbour, so 12.5 gives 12 and 13.5 gives 14. 40000 is more than the
    // 32767 an int16_t can hold and throws instead of wrapping round. An empty box is 0 in both
    // functions; for the ERP, AddStation refuses that 0 later, since it wants a power above 0.
    EXPECT_EQ(ParseAMSL(QStringLiteral("12.5")), 12);
    EXPECT_EQ(ParseAMSL(QStringLiteral("13.5")), 14);
    EXPECT_EQ(ParseAMSL(QString()), 0);
    EXPECT_THROW(ParseAMSL(QStringLiteral("40000")), std::invalid_argument);
    EXPECT_THROW(ParseAMSL(QStringLiteral("high")), std::invalid_argument);
    EXPECT_EQ(ParseERP(QString()), 0.f);
    EXPECT_FLOAT_EQ(ParseERP(QStringLiteral("6.125")), 6.125f);
    EXPECT_THROW(ParseERP(QStringLiteral("x")), std::invalid_argument);
}

TEST(WhatIfRules, HaatWithoutTerrainIsUnknown)
{
    // This terrain source answers with whatever value the test sets and notes the radials and
    // points it was asked for, so the test can see what GetHAT passes on.
    struct Flat : TerrainSource {
        std::optional<double> value;
        int radials = 0, points = 0;
        std::optional<double> AverageTerrain(double, double, int r, int p, int) override
        {
            radials = r;
            points = p;
            return value;
        }
    } terrain;
    // The class sets the number of radials, 12 for DX and 8 for A. The third text gives the
    // points, and its 50 must reach the terrain source unchanged.
    const HatRequest dx = MakeHatRequest(QStringLiteral("DX"), QStringLiteral("0"), QStringLiteral("50"));
    EXPECT_EQ(dx.radials, 12);
    EXPECT_EQ(dx.terrainDatabase, 1);  // 0 counts as 1
    EXPECT_EQ(MakeHatRequest(QStringLiteral("A"), QStringLiteral("3"), QStringLiteral("50")).radials, 8);

    const Nad83Place site = GeoPlace::Nad83(30, -97);
    terrain.value = 212.5;
    EXPECT_EQ(GetHAT(&terrain, site, dx), std::optional<std::int16_t>(212));  // halves to even
    EXPECT_EQ(terrain.radials, 12);
    EXPECT_EQ(terrain.points, 50);
    // Four cases without terrain follow: the value -9999, no value, no source and a negative
    // database number. Each must give an empty optional, so that no height is worked out from
    // -9999. In the last case the source would answer 100, which shows that the database number
    // alone stops it.
    terrain.value = -9999;
    EXPECT_FALSE(GetHAT(&terrain, site, dx).has_value());
    terrain.value.reset();
    EXPECT_FALSE(GetHAT(&terrain, site, dx).has_value());
    EXPECT_FALSE(GetHAT(nullptr, site, dx).has_value());
    HatRequest none = dx;
    none.terrainDatabase = -1;
    terrain.value = 100;
    EXPECT_FALSE(GetHAT(&terrain, site, none).has_value());
}

TEST_F(JobDb, NewApplicationIds)
{
    // Ids for user rows begin at 100000001. Lower ids, 100000000 included, do not move the start;
    // once a user row exists, the next id is one above it.
    EXPECT_EQ(NextUserApplicationId(job), 100000001);
    AddFm(99999999, 250, "A", 30, -97);
    EXPECT_EQ(NextUserApplicationId(job), 100000001);
    AddFm(100000000, 250, "A", 30, -97);
    EXPECT_EQ(NextUserApplicationId(job), 100000001);
    AddFm(100000001, 250, "A", 30, -97);
    EXPECT_EQ(NextUserApplicationId(job), 100000002);
}

TEST_F(JobDb, AddWritesAUserRowAndComments)
{
    WhatIfStation s;
    s.callSign = QStringLiteral("O'Neil FM");  // a quote is stored as typed: values are bound
    s.site = GeoPlace::Nad83(30.25, -97.75);
    s.channel = QStringLiteral("250");
    s.stationClass = QStringLiteral("C2");
    s.intlClass = QStringLiteral("B");
    s.erp = 50;
    s.amsl = 400;
    const auto id = AddStation(job, s, QStringLiteral("what if"));
    EXPECT_EQ(id, 100000001);
    db::Statement st = job.Prepare(QStringLiteral(
        "SELECT fac_callsign, lat, lon, app_service, fm_dom_status, haat_horiz_rc_mtr, app_arn, intl_status, "
        "station_channel FROM fm_data WHERE application_id = ?1;"));
    st.Bind(1, static_cast<qint64>(id));
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.GetText(0), QStringLiteral("O'Neil FM"));
    // 30.25 * 14400 = 435600 and 97.75 * 14400 = 1407600. Both are whole, so they can be compared
    // exactly.
    EXPECT_EQ(st.GetInt64(1), 435600);
    EXPECT_EQ(st.GetInt64(2), 1407600);  // 97.75 W, stored positive west
    EXPECT_EQ(st.GetText(3), QStringLiteral("ED"));
    EXPECT_EQ(st.GetText(4), QStringLiteral("LIC"));
    EXPECT_TRUE(st.IsNull(5));  // HAAT unknown: stored as unknown, not AMSL + 9999
    // Four blanks fill the text up to 12 characters, the declared width of app_arn. A query that
    // looks for user rows by this text needs them too.
    EXPECT_EQ(st.GetText(6), QStringLiteral("USER ADD    "));
    EXPECT_EQ(st.GetText(7), QStringLiteral("USRADD"));
    EXPECT_EQ(st.GetInt(8), 250);
    // The comments replace the 'old' that the table started with.
    EXPECT_EQ(job.QueryValue(QStringLiteral("SELECT Comments FROM information;"))->toString(), QStringLiteral("what if"));
}

TEST_F(JobDb, OverlongCommentsWriteNothing)
{
    WhatIfStation s;
    s.channel = QStringLiteral("250");
    // 256 characters are one more than the declared width of Comments. SQLite does not enforce
    // that width, so AddStation has to. No station row may remain, or a station would stand in the
    // job without its comments.
    EXPECT_THROW(AddStation(job, s, QString(256, QLatin1Char('x'))), std::invalid_argument);
    EXPECT_EQ(job.QueryValue(QStringLiteral("SELECT COUNT(*) FROM fm_data;"))->toInt(), 0);
}

// An ERP or a radiation centre the station's row does not take is refused
// by its name and the range, nothing written or replaced: a station of 0 kW
// or of 500 kW, or 40 km up, was stored as typed.
TEST_F(JobDb, AnErpOrAmslOutsideTheStationsIsRefusedByNameNothingWritten)
{
    // This row gives the replacing pass a station to work on.
    AddFm(1000, 250, "C2", 30.0, -97.0);
    struct Case {
        float erp;
        std::int16_t amsl;
        const char* named;   // nullptr: taken
    };
    // The ends of both ranges are covered: 100 kW and 7000 m are taken, and so are 0.001 kW and
    // -100 m. For each quantity the first message is written out whole; the others stop before the
    // range.
    const Case cases[] = {
        {100.5f, 300, "The station's ERP (kW) 100.5 is not a number above 0 and at most 100."},
        {0, 300, "The station's ERP (kW) 0 is not"},
        {-5, 300, "The station's ERP (kW) -5 is not"},
        {25, -101, "The station's AMSL (m) -101 is not a whole number from -100 to 7000."},
        {25, 7001, "The station's AMSL (m) 7001 is not"},
        {100, 7000, nullptr},
        {0.001f, -100, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named ? c.named : "taken");
        WhatIfStation s;
        s.site = GeoPlace::Nad83(30.5, -97.0);
        s.channel = QStringLiteral("250");
        s.stationClass = QStringLiteral("C2");
        s.erp = c.erp;
        s.amsl = c.amsl;
        const int before = job.QueryValue(QStringLiteral("SELECT COUNT(*) FROM fm_data;"))->toInt();
        // A case that is taken first adds a row and then replaces the one with the smallest id, so
        // the count grows by one and not by two.
        for (const bool replace : {false, true}) {
            try {
                if (replace) {
                    const auto id = job.QueryValue(QStringLiteral("SELECT MIN(application_id) FROM fm_data;"))->toInt();
                    ASSERT_TRUE(ReplaceStation(job, id, s, QString()));
                } else {
                    AddStation(job, s, QString());
                }
                // This line is reached when nothing was thrown, which is right just for the cases
                // without a message.
                EXPECT_FALSE(c.named) << (replace ? "replaced" : "added");
            } catch (const std::out_of_range& e) {
                // The range check throws std::out_of_range, while overlong comments throw
                // std::invalid_argument. Neither derives from the other, so a caller that catches
                // one does not catch the other.
                ASSERT_TRUE(c.named) << e.what();
                EXPECT_TRUE(std::string(e.what()).starts_with(c.named)) << e.what();
            }
        }
        const int after = job.QueryValue(QStringLiteral("SELECT COUNT(*) FROM fm_data;"))->toInt();
        EXPECT_EQ(after, before + (c.named ? 0 : 1));
        // The refused cases come first: no row was written or replaced then.
        if (c.named) {
            EXPECT_EQ(job.QueryValue(QStringLiteral("SELECT COUNT(*) FROM fm_data WHERE app_service = 'ED';"))->toInt(), 0);
        }
    }
}

TEST_F(JobDb, LoadAndReplace)
{
    // The two bytes before KBBB are the UTF-8 form of a single character, the mark that must be
    // gone from the call sign after loading.
    AddFm(1000, 250, "C2", 30.0, -97.0, "\xC2\xA4KBBB");
    // This value is set straight in the table, so it can show below whether ReplaceStation carries
    // over a column the dialog does not know.
    job.Execute(QStringLiteral("UPDATE fm_data SET facility_id = 77 WHERE application_id = 1000;"));
    auto s = GetGridInfo(job, QStringLiteral("frmDispJobMap:FM|Grid"), 1000);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->callSign, QStringLiteral("KBBB"));  // hidden mark dropped
    EXPECT_EQ(s->channel, QStringLiteral("250"));
    EXPECT_EQ(s->stationClass, QStringLiteral("C2"));
    EXPECT_FLOAT_EQ(s->erp, 6.f);  // the largest of the three ERP columns
    EXPECT_EQ(s->haat, std::optional<std::int16_t>(100));
    // Average terrain is the radiation centre above sea level less the height above average
    // terrain: 350 - 100 = 250.
    EXPECT_EQ(s->avgTerrain, std::optional<std::int16_t>(250));
    EXPECT_EQ(s->site.Place(), GeoPlace::Nad83(30.0, -97.0));  // stored positive west, read back east positive

    // "ED" is resolved to the table that holds the id.
    EXPECT_EQ(EDWhat(job, QStringLiteral("frmDispJobMap:ED|Grid"), 1000), QStringLiteral("frmDispJobMap:FM|Grid"));
    // No table holds id 5, so the name comes back as it was, still with ED.
    EXPECT_EQ(EDWhat(job, QStringLiteral("frmDispJobMap:ED|Grid"), 5), QStringLiteral("frmDispJobMap:ED|Grid"));

    s->stationClass = QStringLiteral("C1");
    EXPECT_TRUE(ReplaceStation(job, 1000, *s, QStringLiteral("c")));
    db::Statement st = job.Prepare(QStringLiteral("SELECT application_id, station_class, app_service, facility_id FROM fm_data;"));
    ASSERT_TRUE(st.Step());
    // The replaced station does not keep 1000 but gets the next user id, and the old row is gone.
    // Code that still holds the old id has to look up the new one.
    EXPECT_EQ(st.GetInt64(0), 100000001);
    EXPECT_EQ(st.GetText(1), QStringLiteral("C1"));
    EXPECT_EQ(st.GetText(2), QStringLiteral("ED"));
    EXPECT_EQ(st.GetInt(3), 77);  // columns the dialog does not write are kept
    // An id that is not in the table gives false and no exception.
    EXPECT_FALSE(ReplaceStation(job, 424242, *s, QString()));
}

// What If edits a row with its class as the station table shows it: a
// translator recorded as class D is DX, a booster DB, an LPFM and an NCE
// class D keep theirs.
TEST_F(JobDb, WhatIfReadsARowsClassAsTheStationTableShowsIt)
{
    struct Row {
        qint64 id;
        const char* recorded;
        const char* service;
        const char* shown;
    };
    // Three rows hold the same recorded D and come back as DX, DB and D, so the answer needs
    // app_service as well as station_class.
    const Row rows[] = {{2001, "D", "FX", "DX"}, {2002, "D", "FB", "DB"}, {2003, "L1", "FL", "L1"},
                        {2004, "D", "FM", "D"}, {2005, "C3", "FM", "C3"}};
    for (const Row& r : rows)
        AddFm(r.id, 298, r.recorded, 27.49, -81.44, "W298BU", "LIC", r.service);
    for (const Row& r : rows) {
        const auto s = GetGridInfo(job, QStringLiteral("frmDispJobMap:FM|Grid"), static_cast<std::int32_t>(r.id));
        ASSERT_TRUE(s.has_value()) << r.id;
        EXPECT_EQ(s->stationClass.toStdString(), r.shown) << r.service;
    }
}

TEST_F(JobDb, ASiteGivenInNad27IsStoredAtItsPublishedNad83PlacePositiveWest)
{
    // The NADCON grid's published example: the NAD 27 place the dialog hands over
    // (its control in NAD 27) lands at the published NAD 83 place, 90 m away,
    // to the table's unit, its longitude positive west; and reads back as that place.
    const published::Pair& pair = published::kPairs[0];
    // DatumShift has one instance for the whole process, so the folder is set just when another
    // one is in use.
    if (DatumShift::Instance().GridFolder() != std::filesystem::path(ORBALYX_DATA_DIR "/nadcon"))
        DatumShift::Instance().SetGridFolder(ORBALYX_DATA_DIR "/nadcon");
    AddFm(1000, 250, "C2", 30.0, -97.0);
    WhatIfStation s;
    s.site = GeoPlace::Nad27(pair.at27.lat, pair.at27.lon);
    s.channel = QStringLiteral("250");
    s.erp = 6;
    // Both ways of writing are tried: a new row, and a replacement for row 1000. That leaves two
    // rows, and both must hold the same place.
    const auto id = AddStation(job, s, QString());
    ASSERT_TRUE(ReplaceStation(job, 1000, s, QString()));
    db::Statement st = job.Prepare(QStringLiteral("SELECT application_id, lat, lon FROM fm_data ORDER BY application_id;"));
    int rows = 0;
    while (st.Step()) {
        ++rows;
        // One unit is a quarter of a second of arc, about 7.7 m of latitude. 0.6 allows for the
        // half unit lost in rounding and a little more, while a place stored without its 90 m
        // shift would miss by far more in at least one coordinate.
        EXPECT_NEAR(st.GetDouble(1), pair.at83.lat * 14400, 0.6);
        EXPECT_NEAR(st.GetDouble(2), -pair.at83.lon * 14400, 0.6) << "stored positive west";
    }
    EXPECT_EQ(rows, 2);
    const auto back = GetGridInfo(job, QStringLiteral("frmDispJobMap:FM|Grid"), id);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->site.Place().GetDatum(), Datum::NAD83);
    EXPECT_NEAR(back->site.Lat(), pair.at83.lat, 0.6 / 14400);
    EXPECT_NEAR(back->site.Lon(), pair.at83.lon, 0.6 / 14400);
}

TEST_F(JobDb, AmAndTvRowsLoadWithDefaults)
{
    // 30 N 97 W.
    job.Execute(QStringLiteral("INSERT INTO am_data (application_id, fac_callsign, lat, lon) VALUES (5, 'KAM', 432000, 1396800);"));
    const auto s = GetGridInfo(job, QStringLiteral("frmDispJobMap:AM|Grid"), 5);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->site.Place(), GeoPlace::Nad83(30.0, -97.0));  // an FM job's tables hold NAD 83
    // am_data has no channel, class or power column, so GetGridInfo fills in channel 220, class A
    // and 0 kW. That power must be changed before the station can be stored, since AddStation
    // refuses 0.
    EXPECT_EQ(s->callSign, QStringLiteral("KAM"));
    EXPECT_EQ(s->channel, QStringLiteral("220"));
    EXPECT_EQ(s->stationClass, QStringLiteral("A"));
    EXPECT_EQ(s->intlClass, QStringLiteral("A"));
    EXPECT_EQ(s->erp, 0.f);
    // The two failures differ: a station missing from its table throws, while a name that is no
    // station grid gives an empty optional. Callers have to handle both.
    EXPECT_THROW(GetGridInfo(job, QStringLiteral("frmDispJobMap:TV|Grid"), 9), std::runtime_error);
    EXPECT_FALSE(GetGridInfo(job, QStringLiteral("frmMain.mnuDisplay"), 5).has_value());
}

TEST_F(JobDb, WhatIfStationClearancesMatchTheRuleDistances)
{
    // The separation rules are kept for the whole process, so the test resets them at its start
    // and again at its end. The log sink and the reader are set before the distances are loaded
    // from the separations folder.
    modMinSep::ResetForTests();
    modMinSep::SetLogSink([](const std::string&) {});
    modMinSep::SetCZasC0Reader([] { return false; });
    ASSERT_TRUE(modMinSep::LoadMinSeps(std::filesystem::path(ORBALYX_DATA_DIR) / "separations", {}).ok());

    // Hand-made neighbours of a what-if class C3 station on channel 230.
    struct Station {
        qint64 id;
        int ch;
        const char* cls;
        double lat, lon;
        int expect207;  // 47 CFR 73.207(b)(1) Table 1, C3 against the class
        int expect215;  // 73.215(e)
    };
    // Each row stands for one relation to channel 230. Station 5 is 283 - 230 = 53 channels away,
    // which makes it IF; station 6 is 10 channels away, has no relation and needs 0 km.
    const Station stations[] = {
        {1, 230, "A", 31.0, -97.0, 142, 119},   // co-channel, C3 to A
        {2, 231, "C", 31.5, -97.5, 176, 165},   // first adjacent, C3 to C
        {3, 232, "B1", 30.0, -98.5, 50, 44},    // second adjacent, C3 to B1
        {4, 227, "C2", 29.0, -97.0, 56, 50},    // third adjacent, C3 to C2
        {5, 283, "C1", 30.0, -96.0, 24, 24},    // 53 channels above: IF, C3 to C1 (IF as 73.207)
        {6, 240, "A", 30.0, -97.1, 0, 0},       // no relation
    };
    for (const auto& s : stations) AddFm(s.id, s.ch, s.cls, s.lat, s.lon);

    WhatIfStation w;
    w.site = GeoPlace::Nad83(30.0, -97.0);
    w.channel = QStringLiteral("230");
    w.stationClass = QStringLiteral("C3");
    w.intlClass = IntlClassFor(w.stationClass);
    w.erp = 25;
    const auto id = AddStation(job, w, QString());

    // The job's stations as records, the what-if row as the proposed station.
    FMStation_Type proposed;
    // The results are matched to stations by index, so the others must keep the order in which
    // their rows were added, and the what-if row must not be among them.
    std::vector<FMStation_Type> others;
    db::Statement st = job.Prepare(QStringLiteral("SELECT application_id, station_channel, station_class, lat, lon, app_service FROM fm_data;"));
    while (st.Step()) {
        FMStation_Type f;
        f.application_id = static_cast<std::int32_t>(st.GetInt64(0));
        f.station_channel = static_cast<std::int16_t>(st.GetInt(1));
        f.station_class_num = minsep::ClassNumber(st.GetText(2).toStdString());
        f.site = GeoPlace::Nad83(st.GetDouble(3) / 14400, -st.GetDouble(4) / 14400);  // positive west in the table
        f.service = f.application_id >= kFirstUserId ? "ED" : st.GetText(5).toStdString();
        f.border_code = " ";
        if (f.application_id == id) proposed = f;
        else others.push_back(f);
    }
    ASSERT_EQ(proposed.station_class_num, minsep::C3);
    const auto clear = modSpacing::Clearances(proposed, others);
    ASSERT_EQ(clear.size(), std::size(stations));
    for (std::size_t i = 0; i < clear.size(); ++i) {
        EXPECT_EQ(clear[i].sep207, stations[i].expect207) << "station " << stations[i].id;
        // The clearance is the distance less the required one: station 1 lies about 111 km away
        // and needs 142, which leaves about -31. Station 6 needs 0, so its clearance is the full
        // distance.
        EXPECT_NEAR(clear[i].clearance207, clear[i].distanceKm - stations[i].expect207, 1e-9);
        EXPECT_EQ(clear[i].sep215, stations[i].expect215) << "station " << stations[i].id;
    }
    EXPECT_LT(clear[0].clearance207, 0);  // 111 km from a co-channel class A: short-spaced
    modMinSep::ResetForTests();
}

TEST_F(JobDb, TranslatorSearchQualifiesByClassAndRelation)
{
    using ModInHouseTools::QualifyingDistance;
    // The lookup gives kilometres by class and relation code. An empty optional means that the
    // class is not looked for at that relation, as L1 at second adjacent and D on the same
    // channel.
    EXPECT_EQ(QualifyingDistance(QStringLiteral("B"), 0), std::optional<int>(269));
    EXPECT_EQ(QualifyingDistance(QStringLiteral("L1"), 1), std::optional<int>(118));
    EXPECT_FALSE(QualifyingDistance(QStringLiteral("L1"), 2).has_value());
    EXPECT_FALSE(QualifyingDistance(QStringLiteral("D"), 0).has_value());
    EXPECT_EQ(QualifyingDistance(QStringLiteral("DX"), 3), std::optional<int>(51));

    // Centre 30 N 97 W, map range 0: an A co-channel within 206 km qualifies.
    AddFm(1, 250, "A", 31.5, -97.0);                    // ~166 km: in
    AddFm(2, 250, "A", 32.0, -97.0);                    // ~222 km: out
    AddFm(3, 252, "L1", 30.1, -97.0);                   // LPFM second adjacent: never
    AddFm(4, 251, "DX", 30.5, -97.0, "K1", "APP");      // applied-for translator: searched
    AddFm(5, 251, "C3", 30.5, -97.0, "K2", "APP");      // applied-for full service: not searched
    AddFm(6, 257, "C", 30.5, -97.0);                    // 7 channels away: not searched
    AddFm(7, 249, "D", 30.1, -97.0);                    // class D: never
    AddFm(8, 253, "C3", 30.5, -97.0, "K3", "CP", "FS"); // service FS: not searched
    AddFm(9, 250, "L1", 31.0, -97.0, "K4", "APP", "FL");  // applied-for LPFM, ~111 km < 164: searched
    AddFm(10, 250, "FL", 30.2, -97.0, "K5", "APP", "FL"); // "FL" is no class: never
    AddFm(11, 249, "L1", 31.2, -97.0, "K6", "APP", "FL"); // ~133 km, first adjacent limit 118: out
    // With no map range station 1 is in, as 166 km is less than 206; station 4, a first adjacent
    // DX about 56 km away, is in; and so is station 9, with 111 km against 164.
    auto keys = ModInHouseTools::GetTranslatorShortKeys(job, 250, 0, 30.0, -97.0);
    EXPECT_EQ(keys, (std::vector<std::int32_t>{1, 4, 9}));
    // The map range widens every limit: 20 km more takes the A at ~222 km and the
    // first-adjacent LPFM at ~133 km too.
    keys = ModInHouseTools::GetTranslatorShortKeys(job, 250, 20, 30.0, -97.0);
    // The limits are now 206 + 20 = 226 km for station 2 and 118 + 20 = 138 km for station 11.
    // Stations 3, 7 and 10 stay out at any range, because they have no limit that could be
    // widened.
    EXPECT_EQ(keys, (std::vector<std::int32_t>{1, 2, 4, 9, 11}));
    // No station lies near channel 280. The result is then a list holding the single entry -1 and
    // not an empty list, so a caller must check for -1 before using the entries as ids.
    keys = ModInHouseTools::GetTranslatorShortKeys(job, 280, 0, 30.0, -97.0);
    EXPECT_EQ(keys, (std::vector<std::int32_t>{-1}));
}

namespace {

// The host answers the study's questions from memory and keeps what it is handed: the contours,
// the groups and the names of stations set aside. The tests read these lists after the study has
// returned.
struct FakeHost : ModInHouseTools::TranslatorStudyHost {
    std::map<std::int32_t, std::int16_t> rules;
    std::vector<QString> groups{QStringLiteral("Deleted")};
    std::vector<ModInHouseTools::TranslatorContour> put;
    int computed = 0;
    // An id without a rule answers 0, which the study turns into rule 4. Asking count first keeps
    // operator[] from adding an entry for that id.
    std::int16_t StatusRule(std::int32_t id) override { return rules.count(id) ? rules[id] : 0; }
    std::vector<float> GetAntPat(const QString&, std::int32_t n) override
    {
        std::vector<float> p(360, 1.f);
        if (n == 99999) p[0] = -1.f;  // not in the pattern file
        return p;
    }
    QString ApplicationStatus(std::int32_t) override { return QStringLiteral("LIC"); }
    QString DefaultPatternFile() override { return QStringLiteral("fcc.pat"); }
    void ComputeDistances(ModInHouseTools::TranslatorContour&) override { ++computed; }
    bool GroupExists(const QString& n) override { return std::find(groups.begin(), groups.end(), n) != groups.end(); }
    // A new group goes in front of the last one, so "Deleted" stays at the end. This needs at
    // least one group in the list, which the initial value provides.
    void AddGroup(const QString& n) override { groups.insert(groups.end() - 1, n); }
    void PutInGroup(const QString&, const ModInHouseTools::TranslatorContour& c) override { put.push_back(c); }
    void SetAside(const QString& named) override { setAside.push_back(named); }
    std::vector<QString> setAside;
};

}  // namespace

TEST_F(JobDb, TranslatorStudyBuildsProtectedContours)
{
    AddFm(1, 250, "B", 30.5, -97.0);           // co-channel class B: 54 dBu
    AddFm(2, 251, "B1", 30.5, -97.2);          // first adjacent B1: 57 dBu
    AddFm(3, 253, "DX", 30.2, -97.0);          // third adjacent translator, rule 20 with no ERP
    AddFm(4, 248, "A", 30.3, -97.0);           // second adjacent, vacant allotment rule 15: no contour
    // Station 1 alone gets an antenna and a rotation; a station without an antenna comes out as
    // "Omni".
    job.Execute(QStringLiteral("UPDATE fm_data SET antenna_id = 12345, ant_rotation = 10 WHERE application_id = 1;"));
    job.Execute(QStringLiteral("UPDATE fm_data SET max_horiz_erp = 0, horiz_erp = 0, vert_erp = 0 WHERE application_id = 3;"));
    FakeHost host;
    // The rules send the stations down different paths: 0 is turned into 4, 20 lets a station
    // without ERP through at 0.1 kW, and 15 gives no contour. Four stations thus make three
    // contours.
    host.rules = {{1, 1}, {2, 0}, {3, 20}, {4, 15}};
    ModInHouseTools::ContourSettings settings;
    // The study does not take these two settings as they are: 720 radials come out as 360, and 0
    // comes out as 1.
    settings.conNumRads = QStringLiteral("720");
    settings.conTRes = QStringLiteral("0");
    // The job database serves as the master database too.
    const QString g1 = ModInHouseTools::TranslatorStudy(job, job, 250, 0, 30.0, -97.0, settings, host);
    // The second run finds Chan250_1 already there and counts on to Chan250_2, so the contours of
    // an earlier study keep their own group.
    const QString g2 = ModInHouseTools::TranslatorStudy(job, job, 250, 0, 30.0, -97.0, settings, host);
    EXPECT_EQ(g1, QStringLiteral("Chan250_1"));
    EXPECT_EQ(g2, QStringLiteral("Chan250_2"));
    EXPECT_EQ(host.groups.back(), QStringLiteral("Deleted"));
    ASSERT_EQ(host.put.size(), 6u);  // three contours per run
    // The checks look at the first run, put[0] to put[2], which hold stations 1, 2 and 3 in that
    // order.
    const auto& b = host.put[0];
    EXPECT_EQ(b.adjacency, QStringLiteral("CoCh"));
    EXPECT_EQ(b.color, 255 + 256 * 165 + 65536 * 25);
    EXPECT_EQ(b.dBu, 54.f);
    EXPECT_EQ(b.ant, QStringLiteral("12345"));
    EXPECT_EQ(b.antRot, 10);
    EXPECT_EQ(b.numRads, 360);
    EXPECT_EQ(b.tres, 1);
    EXPECT_FLOAT_EQ(b.mERP, 6.f);
    EXPECT_EQ(b.name, QStringLiteral("KAAA"));
    EXPECT_DOUBLE_EQ(b.lat, 30.5);
    EXPECT_DOUBLE_EQ(b.lon, -97.0);  // the contour site is east positive
    const auto& b1 = host.put[1];
    EXPECT_EQ(b1.adjacency, QStringLiteral("1st"));
    EXPECT_EQ(b1.dBu, 57.f);
    EXPECT_EQ(b1.stationRule, 4);  // 0 becomes 4
    EXPECT_EQ(b1.ant, QStringLiteral("Omni"));
    const auto& tx = host.put[2];
    EXPECT_EQ(tx.adjacency, QStringLiteral("3rd"));
    EXPECT_EQ(tx.visible, 11);
    EXPECT_FLOAT_EQ(tx.mERP, 0.1f);
    // The distances are computed once for each contour, three in each of two runs, and not for
    // station 4.
    EXPECT_EQ(host.computed, 6);
}

// A station whose power another program left negative or no number, in any
// of its power columns, makes no contour in the study and is named; the
// station beside it is drawn.
TEST_F(JobDb, TranslatorStudyLeavesOutAStationWhosePowerNoStudyCanUseByName)
{
    AddFm(1, 250, "B", 30.5, -97.0);
    AddFm(2, 250, "DX", 30.2, -97.0);   // rule 20: a missing power would be drawn for 0.1 kW
    int walked = 0;
    for (const char* col : {"max_horiz_erp", "horiz_erp", "vert_erp"}) {
        for (const integration::BadPower& bad : integration::BadPowers()) {
            SCOPED_TRACE(std::string(col) + " " + bad.shown);
            // The powers of both rows go back to 6 before one column of station 2 is spoiled. Each
            // pass therefore has exactly one bad value, and the name reported has to be that
            // column's.
            job.Execute(QStringLiteral("UPDATE fm_data SET max_horiz_erp = 6, horiz_erp = 6, vert_erp = 6"));
            job.Execute(QStringLiteral("UPDATE fm_data SET %1 = ?1 WHERE application_id = 2").arg(QLatin1String(col)),
                        bad.value);
            // A new host for each pass keeps the sizes checked below to a single run.
            FakeHost host;
            host.rules = {{1, 0}, {2, 20}};
            ModInHouseTools::TranslatorStudy(job, job, 250, 0, 30.0, -97.0, ModInHouseTools::ContourSettings{}, host);
            ASSERT_EQ(host.put.size(), 1u);
            EXPECT_EQ(host.put[0].applicationId, 1);
            ASSERT_EQ(host.setAside.size(), 1u);
            // The text names the call sign, the column, the value as shown and the reason. The
            // call sign is trimmed in the query, as the expected text has no padding.
            EXPECT_EQ(host.setAside[0].toStdString(),
                      QStringLiteral("%1: %2 %3 %4")
                          .arg(job.QueryValue(QStringLiteral("SELECT TRIM(fac_callsign) FROM fm_data WHERE application_id = 2"))
                                   ->toString(),
                               QLatin1String(col), QLatin1String(bad.shown), QLatin1String(bad.why))
                          .toStdString());
            ++walked;
        }
    }
    // Three columns times two bad powers. Without this count, an empty BadPowers list would let
    // the test pass with nothing checked.
    EXPECT_EQ(walked, 3 * 2);
}

TEST(TranslatorButtons, ChannelsStudied)
{
    using ModInHouseTools::TranslatorButton;
    using ModInHouseTools::TranslatorChannels;
    // TX1 studies the given channel alone. TXAll takes the whole part of the band that the channel
    // lies in: 20 channels for 210, and 80 starting at 221 for 221.
    EXPECT_EQ(TranslatorChannels(TranslatorButton::TX1, 250), (std::vector<int>{250}));
    EXPECT_EQ(TranslatorChannels(TranslatorButton::TXAll, 210).size(), 20u);
    EXPECT_EQ(TranslatorChannels(TranslatorButton::TXAll, 221).front(), 221);
    EXPECT_EQ(TranslatorChannels(TranslatorButton::TXAll, 221).size(), 80u);
    // TX3 takes three channels to either side, then those 53 and 54 away, as far as they lie
    // within 201 to 300. From 250 these would be 196, 197, 303 and 304, so none is added. From 260
    // the lower two remain, 206 and 207. From 202 the upper two remain, 255 and 256, and the
    // neighbours 199 and 200 drop out.
    EXPECT_EQ(TranslatorChannels(TranslatorButton::TX3, 250), (std::vector<int>{247, 248, 249, 250, 251, 252, 253}));
    EXPECT_EQ(TranslatorChannels(TranslatorButton::TX3, 260),
              (std::vector<int>{257, 258, 259, 260, 261, 262, 263, 206, 207}));
    EXPECT_EQ(TranslatorChannels(TranslatorButton::TX3, 202), (std::vector<int>{201, 202, 203, 204, 205, 255, 256}));
}
