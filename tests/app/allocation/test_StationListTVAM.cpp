// The TV and AM job station lists (tempdisplay, TV and AM column sets) over
// job databases built in code.
//
// TV separations by channel difference (digital-into-digital,
// digital-into-analog), as the program's TV table holds them: 250/300 km
// co-channel, 50/100 km first adjacent, 0/35 km for differences 2 to 4, 7, 8,
// 14 and 15, none otherwise. AM distances are great-circle distances on a
// sphere of radius 6371.0088 km (haversine, typed in below).
#include "StationListFixture.h"

#include "app/allocation/modCloseUp.h"

#include "app/jobs/StationDbPacker.h"
#include "tests/platform/tools/NadconPair.h"

using namespace sltest;
using modStationList::BuildOutcome;

namespace {

// Both fixtures centre their job here. 35 and -90 are exact as floats, so the cast to float in
// each SetUp loses nothing and the expected distances can be worked out from these doubles to 1e-6
// km.
constexpr double kTVAMSiteLat = 35.0;
constexpr double kTVAMSiteLon = -90.0;

double HaversineKm(double lat1, double lon1, double lat2, double lon2)
{
    const double r = 6371.0088;
    const double dLat = Rad(lat2 - lat1), dLon = Rad(lon2 - lon1);
    const double a = std::sin(dLat / 2) * std::sin(dLat / 2) +
                     std::cos(Rad(lat1)) * std::cos(Rad(lat2)) * std::sin(dLon / 2) * std::sin(dLon / 2);
    return 2 * r * std::asin(std::sqrt(a));
}

// Fixture for TV lists: an otherwise empty job on channel 30 that the tests fill through AddTV
// before they call NewData. Rows are then looked up by call sign, so the stations of one test need
// different ones.
class TVListTest : public StationListTest {
protected:
    void SetUp() override
    {
        StationListTest::SetUp();
        job.Open(JobPath());
        for (const TableDef& t : TVJobTables())
            job.Exec(t.CreateSql());
        // NewData is called the same way by the TV and the AM tests. What differs is this mode,
        // the tables made in the job and the view's fields, so all three have to agree before a
        // list is built.
        Globals().gProgramMode = ModeTV;
        auto& v = modStationList::View();
        v.JobName = JobPath();
        v.jobCentre = GeoPlace::Nad83(static_cast<float>(kTVAMSiteLat), static_cast<float>(kTVAMSiteLon));
        v.JobChan = 30;
        v.JobClass = QStringLiteral("Digital TV");
        // Comes after the view's fields are filled. A test that moves jobCentre afterwards calls
        // it again before building.
        modStationList::ChangeStationData();
    }
    // A TV station with its application; facility and owner rows optional.
    void AddTV(int app, int facility, int channel, Point at, const QString& call, bool facilityRow, bool owner,
               const QString& zone = QStringLiteral("2"))
    {
        // Coordinates are stored shifted to stay positive: 35 N, 90 W goes in as 125 and 270, and
        // the list must undo both shifts. The service code here is TX while the application below
        // has DT, so that the listed code shows which table it came from.
        job.Execute(QStringLiteral("INSERT INTO tv_eng_data (application_id, facility_id, station_channel, "
                                   "biased_lat, biased_long, fac_zone, border_code, tv_dom_status, effective_erp, "
                                   "vsd_service) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ' ', 'LIC', 1000.0, 'TX');"),
                    app, facility, channel, at.lat + 90.0, 180.0 - at.lon, zone);
        // The application's call sign gets an APP prefix. A row listed as APPWNOF therefore took
        // its call sign from the application, and one listed as WHAS took it from the facility.
        job.Execute(QStringLiteral("INSERT INTO application (application_id, app_service, facility_id, comm_city, "
                                   "comm_state, fac_callsign, station_channel) VALUES (?1, 'DT', ?2, 'MEMPHIS', "
                                   "'TN', ?3, ?4);"),
                    app, facility, QStringLiteral("APP") + call, channel);
        if (facilityRow)
            job.Execute(QStringLiteral("INSERT INTO facility (facility_id, fac_callsign) VALUES (?1, ?2);"), facility,
                        call + QStringLiteral("   "));
        // Without these rows the list shows the owner as Unknown. The facility number doubles as
        // the party number, which keeps each owner apart as long as the facility numbers differ.
        if (owner) {
            job.Execute(QStringLiteral("INSERT INTO fac_party (facility_id, party_id, party_type) VALUES (?1, ?1, 'OWNR');"),
                        facility);
            // The blanks around the name are deliberate: the tests expect Delta Media without
            // them, just as they look up the facility's call sign without its trailing blanks.
            job.Execute(QStringLiteral("INSERT INTO party (party_id, party_name) VALUES (?1, ?2);"), facility,
                        QStringLiteral(" Delta Media "));
        }
    }
};

}  // namespace

TEST_F(TVListTest, EveryRowHasItsDistanceBearingAndBothClearances)
{
    // The last three fields are worked out by hand from the channel: diff is its distance from
    // channel 30 in either direction, and the two separations follow from diff.
    struct Case {
        const char* call;
        int channel;
        double km;
        double bearing;
        int diff;
        double d2d;  // separation, km
        double d2a;
    };
    // Takes in co-channel, first adjacent, differences that have only the digital-into-analog
    // separation, and two (5 and 16) that have none. Channels lie on both sides of 30, so the sign
    // of the difference must not matter: 28 counts as 2, just as 32 would.
    const Case cases[] = {{"WCOC", 30, 200, 0, 0, 250, 300},   {"WFIR", 31, 80, 90, 1, 50, 100},
                          {"WSEC", 28, 60, 180, 2, 0, 35},     {"WSEV", 37, 70, 270, 7, 0, 35},
                          {"WFIV", 25, 50, 45, 5, 0, 0},       {"WFOU", 44, 40, 135, 14, 0, 35},
                          {"WSIX", 46, 90, 225, 16, 0, 0}};
    int id = 10;
    for (const Case& c : cases) {
        ++id;
        AddTV(id, id + 100, c.channel, Place(kTVAMSiteLat, kTVAMSiteLon, c.km, c.bearing), QString::fromLatin1(c.call), true,
              true);
    }
    ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
    EXPECT_TRUE(modStationList::Current().NewDataCurrent);
    EXPECT_EQ(modStationList::Current().gProposedChan, 30);
    auto rows = Rows();
    // Stations without a required separation are listed as well; for WFIV and WSIX the clearance
    // is simply the whole distance.
    ASSERT_EQ(rows.size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        const auto& r = rows.at(QString::fromLatin1(c.call));
        const Point at = Place(kTVAMSiteLat, kTVAMSiteLon, c.km, c.bearing);
        // The tight check recomputes the distance from the coordinates instead of trusting the
        // round figure in the case. The round figures are tested after the loop, with a looser
        // margin.
        const double d = r.at("target_distance").toDouble();
        EXPECT_NEAR(d, Fcc73208Km(kTVAMSiteLat, kTVAMSiteLon, at.lat, at.lon), 1e-6);
        EXPECT_EQ(r.at("target_bearing").toInt(), static_cast<int>(c.bearing));
        EXPECT_EQ(r.at("chan_adj").toInt(), c.diff);
        // This column keeps the fraction of the digital-into-digital clearance, while the next two
        // hold whole kilometres rounded to nearest. WSEC at 60 km has no digital separation and 35
        // km into analog, which gives 60 and 25.
        EXPECT_NEAR(r.at("target_clearance").toDouble(), d - c.d2d, 1e-9);
        EXPECT_EQ(r.at("D2D_clearance").toInt(), static_cast<int>(std::nearbyint(d - c.d2d)));
        EXPECT_EQ(r.at("D2A_clearance").toInt(), static_cast<int>(std::nearbyint(d - c.d2a)));
        EXPECT_NEAR(r.at("lat83").toDouble(), at.lat, 1e-9);
        EXPECT_NEAR(r.at("lon83").toDouble(), at.lon, 1e-9);
        EXPECT_EQ(r.at("vsd_service").toString(), QStringLiteral("DT"));  // the application's code
        EXPECT_EQ(r.at("party_name").toString(), QStringLiteral("Delta Media"));
        EXPECT_EQ(r.at("fac_zone").toString(), QStringLiteral("2"));
    }
    // Co-channel at 200 km: D-into-D -50, D-into-A -100; first adjacent at
    // 80 km: 30 and -20.
    EXPECT_NEAR(rows.at("WCOC").at("target_clearance").toDouble(), -50, 0.01);
    EXPECT_EQ(rows.at("WCOC").at("D2A_clearance").toInt(), -100);
    EXPECT_EQ(rows.at("WFIR").at("D2D_clearance").toInt(), 30);
    EXPECT_EQ(rows.at("WFIR").at("D2A_clearance").toInt(), -20);
    // The offsets have signs of their own: up grows to the north, but right is negative for a
    // station to the east. WCOC, 200 km due north, has up 200; WFIR, 80 km due east, has right
    // -80.
    EXPECT_NEAR(rows.at("WCOC").at("offset_up").toDouble(), 200, 0.001);
    EXPECT_NEAR(rows.at("WFIR").at("offset_right").toDouble(), -80, 0.001);
}

TEST_F(TVListTest, MissingFacilityOwnerAndZoneHaveTheirStandIns)
{
    // The two stations cover different gaps. WNOF has neither facility nor owner and a zone of
    // blanks; WHAS has a facility but no owner and a null zone string. Both kinds of empty zone
    // must end as -1.
    AddTV(1, 501, 30, Place(kTVAMSiteLat, kTVAMSiteLon, 10, 0), QStringLiteral("WNOF"), false, false, QStringLiteral("  "));
    AddTV(2, 502, 30, Place(kTVAMSiteLat, kTVAMSiteLon, 10, 90), QStringLiteral("WHAS"), true, false, QString());
    ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
    auto rows = Rows();
    ASSERT_EQ(rows.count(QStringLiteral("APPWNOF")), 1u);  // the application's call sign
    EXPECT_EQ(rows.at("APPWNOF").at("party_name").toString(), QStringLiteral("Unknown"));
    EXPECT_EQ(rows.at("APPWNOF").at("fac_zone").toString(), QStringLiteral("-1"));
    EXPECT_EQ(rows.at("WHAS").at("fac_zone").toString(), QStringLiteral("-1"));

    // No channel relation chosen: the station table asks for channel 1 only.
    modStationList::Host host;
    int refreshed = 0;
    // The condition carries its placeholder and the value for it together. Both stations are on
    // channel 30, so asking for channel 1 matches neither.
    host.buildWhereClause = [] {
        return modStationList::SqlCondition{QStringLiteral("(a.station_channel=?) AND t.application_id = a.application_id"),
                                            {1}};
    };
    host.refreshStationTable = [&] { ++refreshed; };
    modStationList::SetHost(host);
    // The build before this one listed two stations, so an empty list also shows that a rebuild
    // drops the old rows. Finding nothing still counts as Complete, and the table is refreshed
    // once all the same.
    ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(refreshed, 1);
}

// A TV job's tables hold each site in NAD 83 (the job's builder moved them
// from the TV database's NAD 27): the list's NAD 83 columns are the figures
// as stored, its NAD 27 columns the published NAD 27 place, tens of metres
// away, and the station is measured where it stands in NAD 83.
TEST_F(TVListTest, EachSiteIsListedInBothDatumsAsPublished)
{
    int id = 0;
    for (const PublishedPair& p : kPublishedPairs) {
        ++id;
        AddTV(id, id + 100, 30, p.at83, QStringLiteral("WP%1").arg(id), true, true);
    }
    ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
    const auto rows = Rows();
    // The numbering starts again so that WP1, WP2 and so on meet the same pairs as in the first
    // loop; both loops must walk the table in the same order.
    id = 0;
    for (const PublishedPair& p : kPublishedPairs) {
        SCOPED_TRACE(p.name);
        const auto& r = rows.at(QStringLiteral("WP%1").arg(++id));
        // The NAD 83 figures only have the storage shift taken off, hence a margin of mere
        // rounding. The NAD 27 figures come out of a datum conversion and are compared with
        // published values, so they have margins of their own.
        EXPECT_NEAR(r.at("lat83").toDouble(), p.at83.lat, 1e-9);
        EXPECT_NEAR(r.at("lon83").toDouble(), p.at83.lon, 1e-9);
        EXPECT_NEAR(r.at("lat27").toDouble(), p.at27.lat, kLat015m);
        EXPECT_NEAR(r.at("lon27").toDouble(), p.at27.lon, kLon015m);
        EXPECT_NEAR(r.at("target_distance").toDouble(),
                    Fcc73208Km(kTVAMSiteLat, kTVAMSiteLon, p.at83.lat, p.at83.lon), 1e-6);
    }
    // Whole seconds: the WUFT tower's filed NAD 27 place, and its NAD 83 one.
    EXPECT_EQ(rows.at("WP2").at("lat27dms").toString(), QStringLiteral("N29:42:34"));
    EXPECT_EQ(rows.at("WP2").at("lon27dms").toString(), QStringLiteral("W082:23:40"));
    EXPECT_EQ(rows.at("WP2").at("lon83dms").toString(), QStringLiteral("W082:23:39"));
}

// The job's centre is a place with its datum: given in NAD 27, a station at
// the same place's published NAD 83 figures stands at the centre.
TEST_F(TVListTest, AJobCentreGivenInNad27IsMeasuredFromWhereItStands)
{
    const PublishedPair& p = kPublishedPairs[0];
    modStationList::View().jobCentre = GeoPlace::Nad27(p.at27.lat, p.at27.lon);
    // The centre was changed after SetUp had already announced the job's data, so the change is
    // announced again before the build.
    modStationList::ChangeStationData();
    AddTV(1, 101, 30, p.at83, QStringLiteral("WCEN"), true, true);
    ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
    // The limit is 20 cm. Taking the NAD 27 figures as if they were NAD 83 would put the centre
    // tens of metres from the station and fail this.
    EXPECT_LT(Rows().at("WCEN").at("target_distance").toDouble(), 0.0002);
}

// The TV close-up list: the same stations and separations, measured from the
// close-up centre (off the site), in its own table; the job list stays.
TEST_F(TVListTest, TheCloseUpListIsMeasuredFromTheCloseUpCentre)
{
    // 40 km from the job site, far enough that a distance measured from the wrong centre cannot
    // pass for the right one.
    const Point centre = Place(kTVAMSiteLat, kTVAMSiteLon, 40, 300);
    auto& v = modStationList::View();
    v.closeUpCentre = GeoPlace::Nad83(centre.lat, centre.lon);
    struct Case {
        const char* call;
        int channel;
        double km;        // from the close-up centre
        double bearing;
        double d2d;       // separation from channel 30, km
    };
    // Distances and bearings are from the close-up centre, but the separations still go by the
    // job's channel 30: channel 29 is first adjacent, and channel 45, 15 away, has no
    // digital-into-digital separation.
    const Case cases[] = {{"WCOC", 30, 120, 62, 250}, {"WFIR", 29, 35, 211, 50}, {"WFAR", 45, 18, 333, 0}};
    int id = 20;
    for (const Case& c : cases) {
        ++id;
        AddTV(id, id + 100, c.channel, Place(centre.lat, centre.lon, c.km, c.bearing), QString::fromLatin1(c.call),
              true, true);
    }
    ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
    // Kept as a copy, to show after the close-up build that the job list's own table has not been
    // touched.
    const auto jobList = Rows();
    ASSERT_EQ(modCloseUp::NewCloseupData(job), BuildOutcome::Complete);
    EXPECT_TRUE(modStationList::Current().NewDataCurrent);
    EXPECT_EQ(Rows(), jobList);
    const auto rows = Rows(QStringLiteral("TempCloseUpDisplay"));
    ASSERT_EQ(rows.size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        const auto& r = rows.at(QString::fromLatin1(c.call));
        const Point at = Place(centre.lat, centre.lon, c.km, c.bearing);
        const double d = Fcc73208Km(centre.lat, centre.lon, at.lat, at.lon);
        EXPECT_NEAR(r.at("target_distance").toDouble(), d, 1e-6);
        // The column holds whole degrees, so one degree of slack is allowed.
        EXPECT_NEAR(r.at("target_bearing").toInt(), c.bearing, 1);
        EXPECT_NEAR(r.at("target_clearance").toDouble(), d - c.d2d, 1e-6);
        // Only a rough check of size and sign, within 5 % of the distance. WCOC at 120 km and 62
        // degrees should have about 56 km up and -106 km right, give or take 6 km.
        EXPECT_NEAR(r.at("offset_up").toDouble(), c.km * std::cos(Rad(c.bearing)), 0.05 * c.km);
        EXPECT_NEAR(r.at("offset_right").toDouble(), -c.km * std::sin(Rad(c.bearing)), 0.05 * c.km);
        // Guards against a list that lands in the right table but is still measured from the job
        // site.
        EXPECT_NE(r.at("target_distance"), jobList.at(QString::fromLatin1(c.call)).at("target_distance"));
    }
}

namespace {

// Fixture for AM lists at 1000 kHz. A listed system hangs on a chain of rows, antenna system to
// application to facility, and the helpers below add one link each, so a test can leave a link out
// on purpose.
class AMListTest : public StationListTest {
protected:
    void SetUp() override
    {
        StationListTest::SetUp();
        CreateAMJob();
        Globals().gProgramMode = ModeAM;
        auto& v = modStationList::View();
        v.JobName = JobPath();
        v.jobCentre = GeoPlace::Nad83(static_cast<float>(kTVAMSiteLat), static_cast<float>(kTVAMSiteLon));
        v.JobFreq = 1000;
        // The panel's defaults: every status but Deleted and User Defined,
        // every relation, hours Daytime, Nighttime and Unlimited.
        v.amStatus = {true, true, true, true, true, true, false, true, false};
        // The first four flags are the frequency relations, beginning with co-channel; the other
        // seven are the hours of operation, ending with Undefined.
        v.amAffected2 = {true, true, true, true, true, true, true, false, false, false, false};
        modStationList::ChangeStationData();
    }
    void AddFacility(int fac, const QString& call, float freq, bool withParty = true)
    {
        // The inserts in these helpers name no columns, so their values must follow the column
        // order of the job's tables.
        job.Execute(QStringLiteral("INSERT INTO facility VALUES (?1, ?2, 'JACKSON', 'MS', ?3);"), fac, call,
                    static_cast<double>(freq));
        if (withParty) {
            job.Execute(QStringLiteral("INSERT INTO fac_party VALUES (?1, ?1);"), fac);
            job.Execute(QStringLiteral("INSERT INTO party VALUES (?1, 'Magnolia Radio');"), fac);
        }
        // The class row is written even when the party is left out, so withParty takes away the
        // owner's name and nothing else.
        job.Execute(QStringLiteral("INSERT INTO am_eng_data VALUES (?1, 'B');"), fac);
    }
    // The application has its own frequency, which may differ from the facility's or be 0, and the
    // facility number need not have a facility row.
    void AddApp(int app, int fac, float freq)
    {
        job.Execute(QStringLiteral("INSERT INTO application VALUES (?1, ?2, ?3);"), app, fac, static_cast<double>(freq));
    }
    // The NAD-27 position the job table holds for a NAD-83 point.
    static Point To27(Point at83)
    {
        // The conversion takes longitude before latitude and writes into p in that order too. The
        // check is an EXPECT because gtest's ASSERT macros cannot be used in a function that
        // returns a value.
        Point p = at83;
        EXPECT_TRUE(nadcon::Nad83ToNad27(DatumShift::Instance(), at83.lon, at83.lat, p.lon, p.lat));
        return p;
    }
    // A system whose NAD-83 position is the point given.
    void AddSystem(int sys, int app, Point at83, const QString& status = QStringLiteral("L"),
                   const QString& hours = QStringLiteral("U"))
    {
        const Point at27 = To27(at83);
        // The fixed numbers are picked for how they are listed: 1234.567 needs a thousands
        // separator and rounding, 100 has no fraction, 0.5 has no whole part, and the Null must
        // stay Null.
        job.Execute(QStringLiteral("INSERT INTO am_ant_sys VALUES (?1, ?2, ?3, ?4, 5.0, ?5, 'DAN', 'S', 1234.567, "
                                   "'Y', 'N', 'N', ?6, 100, 0.5, NULL, 'Y', 0, 3);"),
                    sys, app, at27.lat, at27.lon, status, hours);
    }
};

}  // namespace

TEST_F(AMListTest, SystemsAreSelectedByRelationStatusAndHoursAndMeasured)
{
    // Eight systems go in and five should come out. Each of the other three fails on one count
    // only: 402 on status, 403 on hours, 501 on frequency.
    AddFacility(1, QStringLiteral("KONE"), 1000);
    AddApp(11, 1, 1000);
    AddSystem(101, 11, Place(kTVAMSiteLat, kTVAMSiteLon, 100, 0, true));
    AddFacility(2, QStringLiteral("KTWO"), 1010);
    AddApp(21, 2, 1010);
    AddApp(22, 2, 1500);  // the facility qualifies through application 21
    AddSystem(201, 21, Place(kTVAMSiteLat, kTVAMSiteLon, 50, 90, true));
    AddSystem(202, 22, Place(kTVAMSiteLat, kTVAMSiteLon, 60, 180, true));
    AddApp(31, 3, 1020);  // no facility, party, class or international rows
    AddSystem(301, 31, Place(kTVAMSiteLat, kTVAMSiteLon, 70, 270, true));
    AddFacility(4, QStringLiteral("KFOU"), 990, false);
    // An application frequency of 0 gives way to the facility's 990, so system 401 is listed as
    // first adjacent, 10 kHz from 1000.
    AddApp(41, 4, 0);    // listed with the facility's frequency
    AddApp(42, 4, 990);  // the facility qualifies through this one
    // The status is in lower case on purpose; the list must still recognise it, and shows it as
    // Move.
    AddSystem(401, 41, Place(kTVAMSiteLat, kTVAMSiteLon, 80, 45, true), QStringLiteral("s"));
    AddSystem(402, 41, Place(kTVAMSiteLat, kTVAMSiteLon, 80, 46, true), QStringLiteral("D"));  // Deleted: not chosen
    AddSystem(403, 41, Place(kTVAMSiteLat, kTVAMSiteLon, 80, 47, true), QStringLiteral("L"), QStringLiteral("C"));  // Critical
    AddFacility(5, QStringLiteral("KFAR"), 1040);
    AddApp(51, 5, 1040);  // 40 kHz away: no relation chosen covers it
    AddSystem(501, 51, Place(kTVAMSiteLat, kTVAMSiteLon, 20, 0, true));
    job.Execute(QStringLiteral("INSERT INTO intl_tracking VALUES (11, 'B', 'NOTIF');"));

    ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
    EXPECT_TRUE(modStationList::Current().NewDataCurrent);
    db::Cursor c(job, QStringLiteral("SELECT * FROM tempdisplay ORDER BY ant_sys_id;"));
    // Keyed by system number, since a call sign is not unique here: KTWO has two systems.
    std::map<int, std::map<QString, QVariant>> rows;
    for (c.MoveFirst(); !c.Eof(); c.MoveNext())
        for (const QString& f : c.FieldNames())
            rows[c.Int(QStringLiteral("ant_sys_id"))][f] = c.Field(f);
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows.count(402), 0u);
    EXPECT_EQ(rows.count(403), 0u);
    EXPECT_EQ(rows.count(501), 0u);

    struct Case {
        int sys;
        double km;
        int bearing;
        double freq;
        const char* adjacency;
        const char* call;
    };
    // System 202 is in the list because of its facility's other application, yet shows its own
    // 1500 kHz. That is no relation to 1000, so its adjacency is a blank.
    const Case cases[] = {{101, 100, 0, 1000, "CoChan", "KONE"},   {201, 50, 90, 1010, "1st Adj", "KTWO"},
                          {202, 60, 180, 1500, " ", "KTWO"},       {301, 70, 270, 1020, "2nd Adj", "Unknown"},
                          {401, 80, 45, 990, "1st Adj", "KFOU"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.sys);
        const auto& r = rows.at(k.sys);
        const double lat = r.at("lat").toDouble(), lon = r.at("lon").toDouble();
        // The final true goes with the AM places: distances from such a place agree with
        // HaversineKm to 1e-6 km. The TV tests leave it out and check against Fcc73208Km.
        const Point at83 = Place(kTVAMSiteLat, kTVAMSiteLon, k.km, k.bearing, true);
        const Point at27 = To27(at83);
        EXPECT_DOUBLE_EQ(r.at("lat27").toDouble(), at27.lat);
        EXPECT_DOUBLE_EQ(r.at("lon27").toDouble(), at27.lon);
        EXPECT_NEAR(lat, at83.lat, 1e-9);  // NAD-27 back to NAD-83
        EXPECT_NEAR(lon, at83.lon, 1e-9);
        EXPECT_GT(std::fabs(at27.lon - at83.lon), 1e-5);  // the datum shift is real here
        EXPECT_NEAR(r.at("target_distance").toDouble(), HaversineKm(kTVAMSiteLat, kTVAMSiteLon, lat, lon), 1e-6);
        EXPECT_NEAR(r.at("target_distance").toDouble(), k.km, 1e-6);
        // Due north is 0 (a bearing a hair west of north rounds to 360).
        EXPECT_EQ(r.at("target_bearing").toInt() % 360, k.bearing);
        EXPECT_EQ(r.at("frequency").toDouble(), k.freq);
        EXPECT_EQ(r.at("adjacency").toString(), QString::fromLatin1(k.adjacency));
        EXPECT_EQ(r.at("fac_callsign").toString().trimmed(), QString::fromLatin1(k.call));
        // Numbers are listed with grouped thousands and at most two decimals, without a zero
        // before the point, and with the point kept even when nothing follows it.
        EXPECT_EQ(r.at("q_Factor").toString(), QStringLiteral("1,234.57"));
        EXPECT_EQ(r.at("rms_Standard").toString(), QStringLiteral(".5"));
        EXPECT_EQ(r.at("rms_Theoretical").toString(), QStringLiteral("100."));
        EXPECT_TRUE(r.at("rms_Augmented").isNull());
        EXPECT_EQ(r.at("domestic_pattern").toString(), QStringLiteral("Stan"));
        EXPECT_EQ(r.at("hours_operation").toString(), QStringLiteral("Unlimited"));
    }
    EXPECT_EQ(rows.at(101).at("intl_class").toString(), QStringLiteral("B"));
    EXPECT_EQ(rows.at(101).at("party_name").toString(), QStringLiteral("Magnolia Radio"));
    EXPECT_EQ(rows.at(101).at("am_dom_status").toString(), QStringLiteral("Licen"));
    // System 301 has only its application, so each joined value falls back: names and places to
    // Unknown, codes to a question mark. A missing row must not drop the system from the list.
    EXPECT_EQ(rows.at(301).at("party_name").toString(), QStringLiteral("Unknown"));
    EXPECT_EQ(rows.at(301).at("station_class").toString(), QStringLiteral("?"));
    EXPECT_EQ(rows.at(301).at("intl_status").toString(), QStringLiteral("?"));
    EXPECT_EQ(rows.at(301).at("comm_city").toString(), QStringLiteral("Unknown"));
    EXPECT_EQ(rows.at(401).at("party_name").toString(), QStringLiteral("Unknown"));
    EXPECT_EQ(rows.at(401).at("am_dom_status").toString(), QStringLiteral("Move"));
    EXPECT_EQ(rows.at(101).at("londms").toString().left(4), QStringLiteral("W090"));
    EXPECT_NEAR(rows.at(101).at("offset_up").toDouble(), 100, 1e-6);
    EXPECT_NEAR(rows.at(201).at("offset_right").toDouble(), -50, 1e-6);

    const auto& flags = modStationList::Current().gAMFilterFlags;
    // Twenty flags in one array: the nine status choices, then the eleven of amAffected2 in their
    // own order, four relations and seven hours.
    const std::array<bool, 20> want = {true, true, true, true, true, true, false, true, false,  // status
                                       true, true, true, true,                                   // relations
                                       true, true, true, false, false, false, false};            // hours
    EXPECT_EQ(flags, want);
}

// The AM job's systems keep the station database's NAD 27 sites: the list's
// NAD 27 columns are those figures, its NAD 83 columns the published NAD 83
// place, and the distance is measured from there.
TEST_F(AMListTest, EachSiteIsListedInBothDatumsAsPublished)
{
    int id = 0;
    for (const PublishedPair& p : kPublishedPairs) {
        ++id;
        AddFacility(id, QStringLiteral("KP%1").arg(id), 1000);
        AddApp(10 * id, id, 1000);
        // Written directly instead of through AddSystem, which would work out the NAD 27 position
        // with a conversion. Here the published NAD 27 figures must go in as they are, so that the
        // list's conversion is tested against the published NAD 83 ones.
        job.Execute(QStringLiteral("INSERT INTO am_ant_sys VALUES (?1, ?2, ?3, ?4, 5.0, 'L', 'DAN', 'S', 1.0, "
                                   "'Y', 'N', 'N', 'U', 100, 0.5, NULL, 'Y', 0, 3);"),
                    100 * id, 10 * id, p.at27.lat, p.at27.lon);
    }
    ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
    db::Cursor c(job, QStringLiteral("SELECT * FROM tempdisplay ORDER BY ant_sys_id;"));
    id = 0;
    for (const PublishedPair& p : kPublishedPairs) {
        SCOPED_TRACE(p.name);
        ASSERT_FALSE(c.Eof());
        // System numbers rise with the order of the pairs, so the sorted rows and this loop
        // advance together: 100, 200 and so on.
        EXPECT_EQ(c.Int(QStringLiteral("ant_sys_id")), 100 * ++id);
        EXPECT_EQ(c.Double(QStringLiteral("lat27")), p.at27.lat);
        EXPECT_EQ(c.Double(QStringLiteral("lon27")), p.at27.lon);
        EXPECT_NEAR(c.Double(QStringLiteral("lat")), p.at83.lat, kLat015m);
        EXPECT_NEAR(c.Double(QStringLiteral("lon")), p.at83.lon, kLon015m);
        // 20 cm of slack, because the list measures from its own converted position and the
        // expected value from the published one.
        EXPECT_NEAR(c.Double(QStringLiteral("target_distance")),
                    HaversineKm(kTVAMSiteLat, kTVAMSiteLon, p.at83.lat, p.at83.lon), 2e-4);
        c.MoveNext();
    }
    EXPECT_TRUE(c.Eof());
}

// An AM system's q factor and RMS are numbers of the station database; one kept as a text that
// is not one number as a whole, or one past every double, is listed as no number, as an empty
// one is: never the junk an infinity would format to.
TEST_F(AMListTest, AnRmsThatIsNotOneNumberIsListedAsNoNumber)
{
    AddFacility(1, QStringLiteral("KONE"), 1000);
    AddApp(11, 1, 1000);
    AddSystem(101, 11, Place(kTVAMSiteLat, kTVAMSiteLon, 100, 0, true));
    struct Case {
        const char* sql;   // the stored value, as an SQL expression
        const char* listed;
    };
    // Quotes decide the stored kind: '1e-400' is text, while a bare 1e400 is a number past the
    // range of a double, which SQLite holds as infinity. A plus sign or leading blanks are
    // accepted and give 95; whatever is not a usable number is listed as a lone point.
    const Case cases[] = {{"'12abc'", "."},  {"'2OOO'", "."}, {"'+95'", "95."}, {"' \t95'", "95."},
                          {"'1e-400'", "."}, {"1e400", "."},  {"'inf'", "."},   {"'1,5'", "."},
                          {"''", "."},       {"-1e400", "."}, {"1234.567", "1,234.57"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        // The single argument fills both places of %1, so the two columns always hold the same
        // value and must be listed alike. There is one system in the job, hence no WHERE.
        job.Exec(QStringLiteral("UPDATE am_ant_sys SET rms_standard = %1, q_factor = %1;").arg(QLatin1String(c.sql)));
        ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
        db::Cursor r(job, QStringLiteral("SELECT q_Factor, rms_Standard FROM tempdisplay;"));
        ASSERT_EQ(r.RecordCount(), 1);
        EXPECT_EQ(r.Text(QStringLiteral("rms_Standard")), QLatin1String(c.listed));
        EXPECT_EQ(r.Text(QStringLiteral("q_Factor")), QLatin1String(c.listed));
    }
}

TEST_F(AMListTest, EveryStatusOfTheShippedAMDatabaseIsOneTheListTakes)
{
    // One system per status the shipped AM database holds, every status
    // choice on: a status the list cannot classify would drop its systems.
    const QString unpacked = tmp.filePath(QStringLiteral("shipped.amd.sqlite"));
    StationDbPacker::Unpack(QStringLiteral(ORBALYX_DATA_DIR "/Database/2025_Oct_29.amd"), unpacked);
    QStringList statuses;
    {
        // The block closes the unpacked database once its statuses have been read.
        db::Database d(unpacked, db::OpenMode::ReadOnly);
        // Null is read as empty text, so systems without a status are covered as well.
        auto st = d.Prepare(QStringLiteral("SELECT DISTINCT COALESCE(am_dom_status, '') FROM am_ant_sys;"));
        while (st.Step())
            statuses << st.GetText(0);
    }
    ASSERT_FALSE(statuses.isEmpty());
    modStationList::View().amStatus.fill(true);
    AddFacility(1, QStringLiteral("KONE"), 1000);
    AddApp(11, 1, 1000);
    // System 100 + i carries status i, which lets the final loop name the status whose system is
    // absent.
    for (int i = 0; i < statuses.size(); ++i)
        AddSystem(100 + i, 11, Place(kTVAMSiteLat, kTVAMSiteLon, 10, 10.0 * i, true), statuses[i]);
    ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
    db::Cursor c(job, QStringLiteral("SELECT ant_sys_id, am_dom_status FROM tempdisplay ORDER BY ant_sys_id;"));
    std::map<int, QString> listed;
    for (c.MoveFirst(); !c.Eof(); c.MoveNext())
        listed[c.Int(QStringLiteral("ant_sys_id"))] = c.Field(QStringLiteral("am_dom_status")).toString();
    for (int i = 0; i < statuses.size(); ++i) {
        SCOPED_TRACE(statuses[i].toStdString());
        // An ASSERT, because the next line's lookup would throw for a system that is not listed.
        ASSERT_EQ(listed.count(100 + i), 1u) << "status '" << statuses[i].toStdString() << "' is left out";
        EXPECT_FALSE(listed.at(100 + i).isEmpty());   // shown as a status word
    }
}

TEST_F(AMListTest, UndefinedHoursAndNoChoicesAdmitTheirSystems)
{
    AddFacility(1, QStringLiteral("KONE"), 1000);
    AddApp(11, 1, 1000);
    AddSystem(101, 11, Place(kTVAMSiteLat, kTVAMSiteLon, 10, 0, true), QStringLiteral("L"), QStringLiteral(" "));
    AddSystem(102, 11, Place(kTVAMSiteLat, kTVAMSiteLon, 10, 10, true), QStringLiteral("L"), QStringLiteral("X"));
    AddSystem(103, 11, Place(kTVAMSiteLat, kTVAMSiteLon, 10, 20, true), QStringLiteral("L"), QStringLiteral("D"));
    AddFacility(2, QStringLiteral("KFAR"), 1500);
    AddApp(21, 2, 1500);
    AddSystem(201, 21, Place(kTVAMSiteLat, kTVAMSiteLon, 10, 30, true), QStringLiteral("X"), QStringLiteral("D"));

    auto& v = modStationList::View();
    // The status choices keep the fixture's defaults; only relations and hours are narrowed.
    v.amAffected2 = {true, false, false, false, false, false, false, false, false, false, true};  // Co + Undefined
    ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
    db::Cursor c(job, QStringLiteral("SELECT ant_sys_id, hours_operation FROM tempdisplay ORDER BY ant_sys_id;"));
    // Systems 101 and 102 remain: blank hours and the unknown code X both count as Undefined. 103
    // has the defined code D, and 201 is at 1500 kHz, which is not co-channel.
    ASSERT_EQ(c.RecordCount(), 2);
    EXPECT_EQ(c.Int(QStringLiteral("ant_sys_id")), 101);
    EXPECT_EQ(c.Text(QStringLiteral("hours_operation")), QStringLiteral("Undefined"));

    // No relation, status or hours chosen: every system of the job.
    v.amStatus = {};
    v.amAffected2 = {};
    ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
    db::Cursor all(job, QStringLiteral("SELECT ant_sys_id, adjacency FROM tempdisplay ORDER BY ant_sys_id;"));
    // A group with no choice made sets no limit, rather than shutting everything out. Even 201 is
    // listed, with its status X and a frequency unrelated to the job's.
    ASSERT_EQ(all.RecordCount(), 4);
    // The rows are sorted by system number, so the last is 201, the one whose adjacency is a
    // blank.
    all.MoveLast();
    EXPECT_EQ(all.Text(QStringLiteral("adjacency")), QStringLiteral(" "));
}
