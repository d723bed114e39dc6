// The FM job station list (tempdisplay, FM column set) over a job database
// built in code. Required separations are typed in from 47 CFR 73.207
// (Tables 1, 2 and 3 of paragraph (b), and paragraph (c)) and 73.215(e);
// distances are checked against the 73.208(c) formula (StationListFixture.h).
#include "StationListFixture.h"

#include "app/allocation/StationRecords.h"
#include "app/allocation/modWhatIf.h"
#include "app/jobs/StationDbPacker.h"

#include <QCryptographicHash>
#include <QFile>

#include <chrono>
#include <functional>
#include <future>

#include <sqlite3.h>

using namespace sltest;
using modStationList::BuildOutcome;

namespace {

constexpr double kSiteLat = 40.0;
constexpr double kSiteLon = -98.0;

class FMListTest : public StationListTest {
protected:
    void SetUp() override
    {
        StationListTest::SetUp();
        CreateFMJob();
        AddParty(1, QStringLiteral("Prairie Broadcasting"));
    }
};

// Proposed: channel 240, class C2 (international class B, as 73.207(b)(2) and
// (b)(3) treat a US C2). Each station is placed at a distance and bearing
// from the site; req207/req215 are the rule distances for the pair.
struct Case {
    const char* call;
    int channel;
    const char* cls;
    const char* intl;
    const char* border;
    double km;
    double bearing;
    double haat;
    int chanAdj;
    const char* adjacency;
    double req207;
    double req215;  // < 0: the rule gives no figure for the relation (checked elsewhere)
    int state207;
    int state215;
};

const Case kCases[] = {
    // 73.207 Table 1 "A to C2": 166 / 106 / 55 / 15; 73.215(e): 143 / 89 / 49.
    {"KCOA", 240, "A", "", "", 150.0, 0.0, 150, 0, "Co-Chan", 166, 143, 2, 1},
    // Table 1 "B to C2" 200 kHz 169; 73.215(e) "B to C2" 200 kHz 145.
    {"KFST", 241, "B", "", "", 200.0, 90.0, 150, 1, "1st Adj", 169, 145, 0, 0},
    // Table 1 "C3 to C2" 400/600 kHz 56; 73.215(e) 50.
    {"KSEC", 238, "C3", "", "", 61.0, 180.0, 150, 2, "2nd Adj", 56, 50, 1, 0},
    // Table 1 "C2 to C" 400/600 kHz 105; 73.215(e) 96. HAAT 600 m keeps class C.
    {"KTHR", 243, "C", "", "", 100.0, 270.0, 600, 3, "3rd Adj", 105, 96, 2, 1},
    // Table 1 "A to C2" 10.6/10.8 MHz 15 (73.215(e) has no I.F. column).
    {"KIFA", 293, "A", "", "", 30.0, 45.0, 150, 4, "IF", 15, -1, 0, 0},
    // Canada (north of 37 degrees): Table 2, C2 considered B: "B to C1" co-channel 271;
    // 73.215 does not reach across the border, so its column carries the treaty distance.
    {"CBCN", 240, "C1", "C1", "A", 300.0, 0.0, 150, 0, "Co-Chan", 271, 271, 0, 0},
    // Mexico (south of 37 degrees): Table 3 "A to B" 200 kHz 105.
    {"XEMX", 239, "A", "A", "A", 400.0, 180.0, 150, 1, "1st Adj", 105, 105, 0, 0},
    // No relation to channel 240: no separation, the clearance is the distance.
    {"KNON", 290, "A", "", "", 20.0, 135.0, 150, -1, "", 0, 0, 0, 0},
};

}  // namespace

TEST_F(FMListTest, EveryRowHasHandWorkedDistanceBearingAndRuleClearances)
{
    int app = 1000;
    for (const Case& c : kCases) {
        FM s;
        s.appId = ++app;
        s.call = QString::fromLatin1(c.call);
        s.channel = c.channel;
        s.cls = QString::fromLatin1(c.cls);
        s.intlClass = QString::fromLatin1(c.intl);
        s.border = QString::fromLatin1(c.border);
        s.at = Place(kSiteLat, kSiteLon, c.km, c.bearing);
        s.haat = c.haat;
        AddFM(s);
    }
    ProposeFM(kSiteLat, kSiteLon, 240, QStringLiteral("C2"), QStringLiteral("B"));
    int refreshed = 0, recentre = 0;
    modStationList::Host host;
    host.refreshStationTable = [&] { ++refreshed; };
    host.enableRecenterMap = [&] { ++recentre; };
    modStationList::SetHost(host);

    ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
    EXPECT_TRUE(modStationList::Current().NewDataCurrent);
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(recentre, 1);
    EXPECT_EQ(modStationList::Current().gProposedChan, 240);
    EXPECT_EQ(modStationList::Current().gProposedClass, QStringLiteral("C2"));
    EXPECT_FALSE(Globals().gBusy);
    EXPECT_TRUE(msg->asked().empty());

    auto rows = Rows();
    ASSERT_EQ(rows.size(), std::size(kCases));
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.call);
        const auto& r = rows.at(QString::fromLatin1(c.call));
        const Point at = Place(kSiteLat, kSiteLon, c.km, c.bearing);
        const double lat = Stored(LatUnits(at.lat)), lon = -Stored(LonUnits(at.lon));
        const double d = r.at("target_distance").toDouble();
        EXPECT_NEAR(d, Fcc73208Km(kSiteLat, kSiteLon, lat, lon), 1e-6);
        EXPECT_NEAR(d, c.km, 0.02);  // the stored position is rounded to 1/14400 degree
        EXPECT_EQ(r.at("target_bearing").toInt(), static_cast<int>(c.bearing));
        EXPECT_DOUBLE_EQ(r.at("lat").toDouble(), lat);
        EXPECT_DOUBLE_EQ(r.at("lon").toDouble(), lon);
        EXPECT_EQ(r.at("chan_adj").toInt(), c.chanAdj);
        EXPECT_EQ(r.at("adjacency").toString(), QString::fromLatin1(c.adjacency));
        EXPECT_EQ(r.at("radius_207").toDouble(), c.req207);
        EXPECT_NEAR(r.at("target_clearance_207").toDouble(), d - c.req207, 1e-9);
        EXPECT_EQ(r.at("clear_207").toInt(), c.state207);
        if (c.req215 >= 0) {
            EXPECT_EQ(r.at("radius_215").toDouble(), c.req215);
            EXPECT_NEAR(r.at("target_clearance_215").toDouble(), d - c.req215, 1e-9);
            EXPECT_EQ(r.at("clear_215").toInt(), c.state215);
        }
        EXPECT_EQ(r.at("service").toString(), QStringLiteral("FM"));
        EXPECT_EQ(r.at("party_name").toString(), QStringLiteral("Prairie Broadcasting"));
        EXPECT_TRUE(r.at("fac_type").isNull());
    }
    // Map offsets: km north and km WEST of the site.
    EXPECT_NEAR(rows.at("KCOA").at("offset_up").toDouble(), 150.0, 0.02);
    EXPECT_NEAR(rows.at("KCOA").at("offset_right").toDouble(), 0.0, 1e-9);
    EXPECT_NEAR(rows.at("KFST").at("offset_right").toDouble(), -200.0, 0.02);
    EXPECT_NEAR(rows.at("KTHR").at("offset_right").toDouble(), 100.0, 0.02);
    EXPECT_EQ(rows.at("KCOA").at("channel_text").toString(), QStringLiteral("240 : 95.9 MHz"));
    EXPECT_EQ(rows.at("KCOA").at("latdms").toString().left(3), QStringLiteral("N41"));
    EXPECT_EQ(rows.at("KCOA").at("londms").toString(), QStringLiteral("W098:00:00"));
    EXPECT_EQ(rows.at("CBCN").at("border_code").toString(), QStringLiteral("A"));
    EXPECT_EQ(rows.at("CBCN").at("intl_class").toString(), QStringLiteral("C1"));
    // The NAD-27 position of a Kansas site lies a few tens of metres away.
    const double dLat = rows.at("KCOA").at("lat27").toDouble() - rows.at("KCOA").at("lat").toDouble();
    EXPECT_GT(std::fabs(dLat), 0.0);
    EXPECT_LT(std::fabs(dLat), 0.001);
}

// An FM job's tables hold each site in NAD 83, to a quarter of a second (the
// job's builder moved them from the station database's NAD 27): the list's
// NAD 27 columns are the published NAD 27 place, moved as far as the stored
// figures lie from the published NAD 83 one.
TEST_F(FMListTest, EachSiteIsListedInBothDatumsAsPublished)
{
    int app = 2000;
    for (const PublishedPair& p : kPublishedPairs) {
        FM s;
        s.appId = ++app;
        s.call = QStringLiteral("KP%1").arg(app);
        s.channel = 240;
        s.cls = QStringLiteral("A");
        s.at = p.at83;
        AddFM(s);
    }
    ProposeFM(kSiteLat, kSiteLon, 240, QStringLiteral("C2"), QStringLiteral("B"));
    ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
    const auto rows = Rows();
    app = 2000;
    for (const PublishedPair& p : kPublishedPairs) {
        SCOPED_TRACE(p.name);
        const auto& r = rows.at(QStringLiteral("KP%1").arg(++app));
        const double lat83 = Stored(LatUnits(p.at83.lat)), lon83 = -Stored(LonUnits(p.at83.lon));
        EXPECT_DOUBLE_EQ(r.at("lat").toDouble(), lat83);
        EXPECT_DOUBLE_EQ(r.at("lon").toDouble(), lon83);
        EXPECT_NEAR(r.at("lat27").toDouble(), p.at27.lat + (lat83 - p.at83.lat), kLat015m);
        EXPECT_NEAR(r.at("lon27").toDouble(), p.at27.lon + (lon83 - p.at83.lon), kLon015m);
        EXPECT_NEAR(r.at("target_distance").toDouble(), Fcc73208Km(kSiteLat, kSiteLon, lat83, lon83), 1e-6);
        // Read back as a station, its site gives the same NAD 27 place.
        db::Cursor c(job, QStringLiteral("SELECT * FROM tempdisplay WHERE fac_callsign = 'KP%1';").arg(app));
        ASSERT_EQ(c.RecordCount(), 1);
        c.MoveFirst();
        FMStation_Type st;
        stationlist::DBRecToFMStation(c, st, false);
        EXPECT_EQ(st.site.Nad27().GetDatum(), Datum::NAD27);
        EXPECT_NEAR(st.site.Nad27().Lat(), r.at("lat27").toDouble(), 1e-9);
        EXPECT_NEAR(st.site.Nad27().Lon(), r.at("lon27").toDouble(), 1e-9);
    }
}

TEST_F(FMListTest, ChannelsUpTo220HaveNo73215Distance)
{
    // Proposed class A on channel 220; 73.207 Table 1 "A to A": 115 co-channel,
    // 72 at 200 kHz; 73.215(e) "A to A" 200 kHz: 49.
    AddFM({1, QStringLiteral("KNCE"), 220, QStringLiteral("A"), {}, {}, QStringLiteral("KS"),
           Place(kSiteLat, kSiteLon, 130, 10)});
    AddFM({2, QStringLiteral("KCOM"), 221, QStringLiteral("A"), {}, {}, QStringLiteral("KS"),
           Place(kSiteLat, kSiteLon, 80, 200)});
    ProposeFM(kSiteLat, kSiteLon, 220, QStringLiteral("A"), QStringLiteral("A"));
    ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
    auto rows = Rows();
    EXPECT_EQ(rows.at("KNCE").at("radius_207").toDouble(), 115);
    EXPECT_EQ(rows.at("KNCE").at("radius_215").toDouble(), 0);
    EXPECT_DOUBLE_EQ(rows.at("KNCE").at("target_clearance_215").toDouble(),
                     rows.at("KNCE").at("target_distance").toDouble());
    EXPECT_EQ(rows.at("KCOM").at("radius_207").toDouble(), 72);
    EXPECT_EQ(rows.at("KCOM").at("radius_215").toDouble(), 49);
}

TEST_F(FMListTest, ClassCBelow451mIsListedAsCStarAndUserStationsAsED)
{
    FM low{100000000, QStringLiteral("KLOW"), 281, QStringLiteral("C"), {}, {}, QStringLiteral("KS"),
           Place(kSiteLat, kSiteLon, 50, 10), 450.9};
    FM tall{100000001, QStringLiteral("KTAL"), 282, QStringLiteral("C"), {}, {}, QStringLiteral("KS"),
            Place(kSiteLat, kSiteLon, 50, 20), 451.0};
    FM unknown{3, QStringLiteral("KUNK"), 283, QStringLiteral("C"), {}, {}, QStringLiteral("KS"),
               Place(kSiteLat, kSiteLon, 50, 30), QVariant()};
    FM odd{4, QStringLiteral("KODD"), 284, QStringLiteral("Q9"), {}, {}, QStringLiteral("KS"),
           Place(kSiteLat, kSiteLon, 50, 40)};
    for (const FM& s : {low, tall, unknown, odd})
        AddFM(s);
    ProposeFM(kSiteLat, kSiteLon, 240, QStringLiteral("A"), QStringLiteral("A"));
    ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
    auto rows = Rows();
    EXPECT_EQ(rows.at("KLOW").at("station_class").toString(), QStringLiteral("C*"));
    EXPECT_EQ(rows.at("KTAL").at("station_class").toString(), QStringLiteral("C"));
    EXPECT_EQ(rows.at("KUNK").at("station_class").toString(), QStringLiteral("C"));
    EXPECT_EQ(rows.at("KODD").at("station_class").toString(), QStringLiteral(" "));
    EXPECT_EQ(rows.at("KLOW").at("service").toString(), QStringLiteral("FM"));
    EXPECT_EQ(rows.at("KTAL").at("service").toString(), QStringLiteral("ED"));
}

// Translators and boosters are protected by contour (47 CFR 74.1204): a
// full-service proposal needs no distance from them, whatever power class the
// licence file gives them; an LPFM proposal keeps the 73.807(c) distances to
// a translator (L1 co-channel 39 km, first adjacent 28 km). A class D station
// that is no translator keeps its class D distances.
TEST_F(FMListTest, TranslatorsAreProtectedByContourNotByDistance)
{
    FM translator{11, QStringLiteral("W206XL"), 206, QStringLiteral("D"), {}, {}, QStringLiteral("FL"),
                  Place(kSiteLat, kSiteLon, 20, 35)};
    translator.service = QStringLiteral("FX");
    FM adjacent{12, QStringLiteral("W207XL"), 207, QStringLiteral("D"), {}, {}, QStringLiteral("FL"),
                Place(kSiteLat, kSiteLon, 12, 200)};
    adjacent.service = QStringLiteral("FX");
    FM booster{13, QStringLiteral("WBST-FM1"), 206, QStringLiteral("D"), {}, {}, QStringLiteral("FL"),
               Place(kSiteLat, kSiteLon, 25, 300)};
    booster.service = QStringLiteral("FB");
    FM classD{14, QStringLiteral("WCLD"), 206, QStringLiteral("D"), {}, {}, QStringLiteral("FL"),
              Place(kSiteLat, kSiteLon, 5, 110)};
    for (const FM& s : {translator, adjacent, booster, classD})
        AddFM(s);
    struct Case {
        const char* proposedClass;
        const char* call;
        double radius_km;   // 73.207 distance the row is held to
    } cases[] = {
        {"C1", "W206XL", 0}, {"C1", "W207XL", 0}, {"C1", "WBST-FM1", 0},
        {"A", "W206XL", 0},
        {"L1", "W206XL", 39}, {"L1", "W207XL", 28},
    };
    for (const Case& c : cases) {
        ProposeFM(kSiteLat, kSiteLon, 206, QString::fromLatin1(c.proposedClass), QString::fromLatin1(c.proposedClass));
        ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
        auto rows = Rows();
        const auto& row = rows.at(QString::fromLatin1(c.call));
        EXPECT_DOUBLE_EQ(row.at("radius_207").toDouble(), c.radius_km) << c.proposedClass << " " << c.call;
        const double clearance = row.at("target_distance").toDouble() - c.radius_km;
        EXPECT_NEAR(row.at("target_clearance_207").toDouble(), clearance, 1e-6) << c.call;
        EXPECT_EQ(row.at("clear_207").toInt(), clearance < 0 ? 2 : clearance < 10 ? 1 : 0) << c.call;
    }
    // A class D station of full service: held to its class D distance, short
    // at 5 km.
    ProposeFM(kSiteLat, kSiteLon, 206, QStringLiteral("C1"), QStringLiteral("C1"));
    ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
    auto rows = Rows();
    EXPECT_GT(rows.at("WCLD").at("radius_207").toDouble(), 5.0);
    EXPECT_EQ(rows.at("WCLD").at("clear_207").toInt(), 2);
    EXPECT_EQ(rows.at("W206XL").at("station_class").toString(), QStringLiteral("DX"));
    EXPECT_EQ(rows.at("WBST-FM1").at("station_class").toString(), QStringLiteral("DB"));
}

TEST_F(FMListTest, ChannelSixRowsFollowTheProposedChannelClassAndChoice)
{
    // 73.207(c), channel 253 against TV channel 6: class A 17 km (zone I),
    // 22 km (zones II and III).
    AddTV6(501, QStringLiteral("KTV6"), QStringLiteral("1"), Place(kSiteLat, kSiteLon, 10, 60), QStringLiteral("DT"));
    AddTV6(502, QStringLiteral("KSIX"), QStringLiteral("2"), Place(kSiteLat, kSiteLon, 30, 300));
    AddAMData(601, QStringLiteral("KAMD"), QStringLiteral("DAN"), Place(kSiteLat, kSiteLon, 0.5, 10));
    AddAMData(602, QStringLiteral("KAMN"), QStringLiteral("ND1"), Place(kSiteLat, kSiteLon, 0.5, 190));

    struct Choice {
        bool tv6;
        int channel;
        const char* cls;
        bool listed;
    };
    const Choice choices[] = {{true, 253, "A", true},   {true, 201, "A", true},  {true, 220, "A", true},
                              {true, 221, "A", false},  {true, 253, "L1", false}, {true, 253, "L2", false},
                              {false, 253, "A", false}, {false, 201, "A", false}};
    for (const Choice& c : choices) {
        SCOPED_TRACE(std::to_string(c.channel) + c.cls + (c.tv6 ? " tv6" : ""));
        ProposeFM(kSiteLat, kSiteLon, c.channel, QString::fromLatin1(c.cls), QStringLiteral("A"));
        modStationList::View().tv6Selected = c.tv6;
        ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
        EXPECT_EQ(Rows().count(QStringLiteral("KTV6")), c.listed ? 1u : 0u);
        EXPECT_EQ(Rows().count(QStringLiteral("KAMD")), 1u);  // AM rows are always listed
    }

    ProposeFM(kSiteLat, kSiteLon, 253, QStringLiteral("A"), QStringLiteral("A"));
    modStationList::View().tv6Selected = true;
    ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
    auto rows = Rows();
    const auto& zone1 = rows.at("KTV6");
    EXPECT_EQ(zone1.at("chan_adj").toInt(), 5);
    EXPECT_EQ(zone1.at("adjacency").toString(), QStringLiteral("TV6"));
    EXPECT_EQ(zone1.at("service").toString(), QStringLiteral("DT"));
    EXPECT_EQ(zone1.at("horiz_erp").toDouble(), 100.0);
    EXPECT_EQ(zone1.at("fm_dom_status").toString(), QStringLiteral("LIC"));
    EXPECT_EQ(zone1.at("radius_207").toDouble(), 17);
    EXPECT_EQ(zone1.at("radius_215").toDouble(), 17);
    EXPECT_EQ(zone1.at("station_class").toString(), QStringLiteral(" "));
    // A channel 6 station, 82 to 88 MHz (47 CFR 73.603).
    EXPECT_EQ(zone1.at("station_channel").toInt(), 6);
    EXPECT_EQ(zone1.at("channel_text").toString(), QStringLiteral("6 : 82-88 MHz"));
    EXPECT_EQ(zone1.at("clear_207").toInt(), 2);  // 10 km against 17
    const auto& zone2 = rows.at("KSIX");
    EXPECT_EQ(zone2.at("service").toString(), QStringLiteral("TV"));  // no tv6x_data row
    EXPECT_EQ(zone2.at("horiz_erp").toDouble(), 0.0);
    EXPECT_EQ(zone2.at("fm_dom_status").toString(), QString());
    EXPECT_EQ(zone2.at("radius_207").toDouble(), 22);
    EXPECT_EQ(zone2.at("clear_207").toInt(), 1);  // 30 km against 22

    // AM towers: 3.2 km around a directional array, 0.8 km otherwise; no state.
    const auto& da = rows.at("KAMD");
    EXPECT_EQ(da.at("radius_207").toDouble(), 3.2);
    EXPECT_EQ(da.at("radius_215").toDouble(), 3.2);
    EXPECT_EQ(da.at("service").toString(), QStringLiteral("AM"));
    const auto& nd = rows.at("KAMN");
    EXPECT_EQ(nd.at("radius_207").toDouble(), 0.8);
    EXPECT_NEAR(nd.at("target_clearance_207").toDouble(), -0.3, 0.01);
    EXPECT_EQ(nd.at("clear_207").toInt(), 0);
    EXPECT_EQ(nd.at("clear_215").toInt(), 0);
    EXPECT_EQ(nd.at("adjacency").toString(), QString());
    EXPECT_EQ(nd.at("station_channel").toInt(), 0);
}

TEST_F(FMListTest, AnUnreadableChannelSixEngineeringTableLeavesTheServiceTV)
{
    // The engineering values are optional: a tv6x_data table that cannot be
    // read (here it lacks its value columns) must not stop the list.
    AddTV6(501, QStringLiteral("KTV6"), QStringLiteral("1"), Place(kSiteLat, kSiteLon, 30, 60));
    job.Exec(QStringLiteral("DROP TABLE tv6x_data;"));
    job.Exec(QStringLiteral("CREATE TABLE tv6x_data (application_id int);"));
    job.Exec(QStringLiteral("INSERT INTO tv6x_data (application_id) VALUES (501);"));
    ProposeFM(kSiteLat, kSiteLon, 253, QStringLiteral("A"), QStringLiteral("A"));
    modStationList::View().tv6Selected = true;
    ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
    EXPECT_TRUE(msg->asked().empty());
    const auto r = Rows().at("KTV6");
    EXPECT_EQ(r.at("service").toString(), QStringLiteral("TV"));
    EXPECT_EQ(r.at("horiz_erp").toDouble(), 0.0);
    // 73.207(c): class A on channel 253 against a zone I channel 6 station, 17 km.
    EXPECT_EQ(r.at("radius_207").toDouble(), 17);
    EXPECT_NEAR(r.at("target_clearance_207").toDouble(), r.at("target_distance").toDouble() - 17, 1e-9);
    EXPECT_EQ(r.at("clear_207").toInt(), 0);
}

TEST_F(FMListTest, WhatIfAndAMovedSiteChangeTheClearances)
{
    AddFM({1001, QStringLiteral("KCOA"), 240, QStringLiteral("A"), {}, {}, QStringLiteral("KS"),
           Place(kSiteLat, kSiteLon, 150, 0)});
    ProposeFM(kSiteLat, kSiteLon, 240, QStringLiteral("C2"), QStringLiteral("B"));
    ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
    EXPECT_EQ(Rows().at("KCOA").at("clear_207").toInt(), 2);  // 150 km against 166

    // The What-If dialog moves the station 200 km north of the site and
    // changes its class to C3 ("C2 to C3" co-channel: 177 km, 73.207 Table 1).
    modWhatIf::WhatIfStation w;
    w.callSign = QStringLiteral("KWIF");
    const Point moved = Place(kSiteLat, kSiteLon, 200, 0);
    w.site = GeoPlace::Nad83(moved.lat, moved.lon);  // east positive, as the dialog holds it
    w.channel = QStringLiteral("240");
    w.stationClass = QStringLiteral("C3");
    w.erp = 25;
    ASSERT_TRUE(modWhatIf::ReplaceStation(job, 1001, w, QStringLiteral("moved")));
    ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
    auto rows = Rows();
    ASSERT_EQ(rows.count(QStringLiteral("KWIF")), 1u);
    const auto& r = rows.at("KWIF");
    EXPECT_EQ(r.at("service").toString(), QStringLiteral("ED"));
    EXPECT_EQ(r.at("radius_207").toDouble(), 177);
    EXPECT_NEAR(r.at("target_clearance_207").toDouble(), 200 - 177, 0.02);
    EXPECT_EQ(r.at("clear_207").toInt(), 0);

    // Moving the proposed site 30 km south lengthens the path to 230 km.
    const Point site = Place(kSiteLat, kSiteLon, 30, 180);
    ProposeFM(site.lat, site.lon, 240, QStringLiteral("C2"), QStringLiteral("B"));
    ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
    const double d = Rows().at("KWIF").at("target_distance").toDouble();
    EXPECT_NEAR(d, 230, 0.05);
    EXPECT_NEAR(Rows().at("KWIF").at("target_clearance_207").toDouble(), d - 177, 1e-9);
}

TEST_F(FMListTest, WhatIfStationAddedWestOfGreenwichListsAtItsTrueDistanceAndBearing)
{
    // The dialog holds 40 N 97.75 W east positive (-97.75). The job table must
    // get it positive west, so that the list, which reads it that way, puts it
    // 0.25 degree EAST of the site at 98 W: due east, at the 73.208(c)
    // distance of a quarter degree of longitude at 40 N (about 21.35 km).
    AddParty(0, QStringLiteral("User"));  // AddStation writes party_id 0
    modWhatIf::WhatIfStation w;
    w.callSign = QStringLiteral("KWST");
    w.site = GeoPlace::Nad83(kSiteLat, -97.75);
    w.channel = QStringLiteral("240");
    w.stationClass = QStringLiteral("A");
    w.intlClass = QStringLiteral("A");
    w.erp = 6;
    const auto id = modWhatIf::AddStation(job, w, QString());
    EXPECT_EQ(job.QueryValue(QStringLiteral("SELECT lon FROM fm_data WHERE application_id = ?1;"), id)->toLongLong(),
              1407600);  // 97.75 x 14400, positive west

    ProposeFM(kSiteLat, kSiteLon, 240, QStringLiteral("C2"), QStringLiteral("B"));
    ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
    auto rows = Rows();
    ASSERT_EQ(rows.count(QStringLiteral("KWST")), 1u);
    const auto& r = rows.at("KWST");
    EXPECT_EQ(r.at("service").toString(), QStringLiteral("ED"));
    EXPECT_DOUBLE_EQ(r.at("lon").toDouble(), -97.75);
    EXPECT_NEAR(r.at("target_distance").toDouble(), Fcc73208Km(kSiteLat, kSiteLon, kSiteLat, -97.75), 1e-6);
    EXPECT_NEAR(r.at("target_distance").toDouble(), 21.35, 0.01);
    EXPECT_EQ(r.at("target_bearing").toInt(), 90);
    EXPECT_LT(r.at("offset_right").toDouble(), 0);  // east of the site: negative west offset
    // Co-channel A to C2: 166 km (73.207 Table 1), so it is short-spaced.
    EXPECT_EQ(r.at("clear_207").toInt(), 2);
}

TEST_F(FMListTest, ABuildInProgressRefusesASecondAndHoldsTheBusyFlag)
{
    AddFM({1, QStringLiteral("KONE"), 240, QStringLiteral("A"), {}, {}, QStringLiteral("KS"),
           Place(kSiteLat, kSiteLon, 50, 0)});
    ProposeFM(kSiteLat, kSiteLon, 240, QStringLiteral("A"), QStringLiteral("A"));
    BuildOutcome nested = BuildOutcome::Complete;
    bool busyInside = false;
    modStationList::Host host;
    host.refreshStationTable = [&] {
        busyInside = Globals().gBusy;
        nested = modStationList::NewData(job);
    };
    modStationList::SetHost(host);
    EXPECT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
    EXPECT_TRUE(busyInside);
    EXPECT_EQ(nested, BuildOutcome::Refused);
    EXPECT_FALSE(Globals().gBusy);
    EXPECT_FALSE(modStationList::Current().building);
}

TEST_F(FMListTest, AFailedBuildKeepsThePreviousListAndTellsTheUserWhy)
{
    AddFM({1, QStringLiteral("KONE"), 240, QStringLiteral("A"), {}, {}, QStringLiteral("KS"),
           Place(kSiteLat, kSiteLon, 50, 0)});
    ProposeFM(kSiteLat, kSiteLon, 240, QStringLiteral("A"), QStringLiteral("A"));
    ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);

    // A job table without a column the list reads (another program renamed
    // it) is no list at all.
    job.Exec(QStringLiteral("ALTER TABLE fm_data RENAME COLUMN station_channel TO chan;"));
    EXPECT_EQ(modStationList::NewData(job), BuildOutcome::Failed);
    ASSERT_EQ(msg->asked().size(), 1u);
    EXPECT_TRUE(msg->asked()[0].text.startsWith(QStringLiteral("The station list could not be built.")));
    EXPECT_TRUE(msg->asked()[0].text.contains(QStringLiteral("station_channel")));
    EXPECT_EQ(msg->asked()[0].buttons & 0xf, vbOKOnly);  // nothing offers to end the program
    QFile log(QString::fromStdString(modErrorTrap::ErrorLogPath().string()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray logged = log.readAll();
    EXPECT_TRUE(logged.contains("frmDispJobControl:NewDataFM:")) << logged.toStdString();
    EXPECT_FALSE(modStationList::Current().NewDataCurrent);
    EXPECT_EQ(endCalls, 0);
    EXPECT_FALSE(Globals().gBusy);
    auto rows = Rows();
    ASSERT_EQ(rows.size(), 1u);  // the last complete list, whole
    EXPECT_EQ(rows.count(QStringLiteral("KONE")), 1u);
}

// A station whose row holds a value the list cannot take (no channel, a
// channel no FM station has, a place beyond the poles) is left out and
// named once, with its field and value; the rest of the list is built.
TEST_F(FMListTest, AStationWithAValueTheListCannotTakeIsNamedAndLeftOut)
{
    AddFM({1, QStringLiteral("KONE"), 240, QStringLiteral("A"), {}, {}, QStringLiteral("KS"),
           Place(kSiteLat, kSiteLon, 50, 0)});
    ProposeFM(kSiteLat, kSiteLon, 240, QStringLiteral("A"), QStringLiteral("A"));
    job.Execute(QStringLiteral("INSERT INTO fm_data (application_id, party_id, lat, lon, fac_callsign) "
                               "VALUES (2, 1, 576000, 1411200, 'KBAD');"));
    job.Execute(QStringLiteral("INSERT INTO fm_data (application_id, party_id, lat, lon, fac_callsign, "
                               "station_channel, station_class) VALUES (3, 1, 576000, 1411200, 'KNIN', 99, 'A');"));
    job.Execute(QStringLiteral("INSERT INTO fm_data (application_id, party_id, lat, lon, fac_callsign, "
                               "station_channel, station_class) VALUES (4, 1, 1400000, 1411200, 'KPOL', 241, 'A');"));
    EXPECT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
    EXPECT_TRUE(modStationList::Current().NewDataCurrent);
    ASSERT_EQ(msg->asked().size(), 1u);
    const QString said = msg->asked()[0].text;
    EXPECT_TRUE(said.contains(QStringLiteral("KBAD: station_channel NULL is empty"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("KNIN: station_channel '99' is not an FM channel (200 to 300)")))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("KPOL: lat '1400000' is not a latitude"))) << said.toStdString();
    EXPECT_FALSE(said.contains(QStringLiteral("Error Number"))) << said.toStdString();
    EXPECT_EQ(endCalls, 0);
    auto rows = Rows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.count(QStringLiteral("KONE")), 1u);
    // The same rows again (the map's next redraw): said once.
    msg->Clear();
    EXPECT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
    EXPECT_TRUE(msg->asked().empty());
    EXPECT_EQ(Rows().size(), 1u);
}

TEST_F(FMListTest, ADropThatKeepsFailingIsReportedAndTheProgramGoesOn)
{
    AddFM({1, QStringLiteral("KONE"), 240, QStringLiteral("A"), {}, {}, QStringLiteral("KS"),
           Place(kSiteLat, kSiteLon, 50, 0)});
    ProposeFM(kSiteLat, kSiteLon, 240, QStringLiteral("A"), QStringLiteral("A"));
    ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
    // A new station: the list differs from the one stored, so the table must
    // be made again; a reader still open on it refuses the drop.
    AddFM({2, QStringLiteral("KTWO"), 241, QStringLiteral("A"), {}, {}, QStringLiteral("KS"),
           Place(kSiteLat, kSiteLon, 70, 30)});
    db::Statement reader = job.Prepare(QStringLiteral("SELECT * FROM tempdisplay;"));
    ASSERT_TRUE(reader.Step());
    EXPECT_EQ(modStationList::NewData(job), BuildOutcome::Failed);
    ASSERT_EQ(msg->asked().size(), 1u);
    EXPECT_TRUE(msg->asked()[0].text.startsWith(QStringLiteral("Drop Table Error!\n")));
    EXPECT_TRUE(msg->asked()[0].text.contains(QStringLiteral("Please report this error to Zorvane Support.")));
    EXPECT_EQ(endCalls, 0);
    EXPECT_FALSE(modStationList::Current().NewDataCurrent);
    EXPECT_EQ(Rows().size(), 1u);  // the previous list is still there
    reader.Reset();
    EXPECT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
    EXPECT_EQ(Rows().size(), 2u);
}

namespace {

// Every value of a table, with its storage type, in row order.
QStringList TableImage(db::Database& job, const QString& table = QStringLiteral("tempdisplay"))
{
    QStringList cells;
    for (const QString& c : job.Columns(table))
        // Reals to their last bit (17 significant digits), the rest quoted.
        cells << QStringLiteral("typeof(%1) || ':' || CASE WHEN typeof(%1) = 'real' THEN printf('%!.16e', %1) "
                                "ELSE quote(%1) END")
                     .arg(db::Database::QuoteIdentifier(c));
    db::Statement st =
        job.Prepare(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid;").arg(cells.join(QStringLiteral(" || '|' || ")), table));
    QStringList rows;
    while (st.Step())
        rows << st.GetText(0);
    return rows;
}

// The list a first build gives: the table dropped and the list built on a
// thread of its own, which has no rows kept from earlier builds. Empty (a
// failure added) when that build does not complete within a minute.
QStringList FirstBuildImage(db::Database& job)
{
    job.Exec(QStringLiteral("DROP TABLE tempdisplay;"));
    auto first = std::async(std::launch::async, [&] { return modStationList::NewData(job); });
    if (first.wait_for(std::chrono::seconds(60)) != std::future_status::ready || first.get() != BuildOutcome::Complete) {
        ADD_FAILURE() << "the first build did not complete";
        return {};
    }
    return TableImage(job);
}

}  // namespace

// An unchanged list is not stored again; whatever else changed the table in
// between, a rebuild gives the list a first build gives.
TEST_F(FMListTest, ARebuildRestoresTheListWhateverChangedTheTable)
{
    AddFM({1, QStringLiteral("KONE"), 240, QStringLiteral("A"), {}, {}, QStringLiteral("KS"),
           Place(kSiteLat, kSiteLon, 50, 20)});
    AddFM({2, QStringLiteral("KTWO"), 241, QStringLiteral("C3"), {}, {}, QStringLiteral("NE"),
           Place(kSiteLat, kSiteLon, 120, 250)});
    AddAMData(900, QStringLiteral("KAMX"), QStringLiteral("DAN"), Place(kSiteLat, kSiteLon, 9, 300));
    ProposeFM(kSiteLat, kSiteLon, 240, QStringLiteral("C2"), QStringLiteral("B"));
    ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
    const QStringList fresh = TableImage(job);
    const QStringList columns = job.Columns(QStringLiteral("tempdisplay"));
    ASSERT_EQ(fresh.size(), 3);

    const char* const changes[] = {
        "",
        "UPDATE tempdisplay SET fac_callsign = 'KXXX' WHERE rowid = 2;",
        "DELETE FROM tempdisplay WHERE rowid = 1;",
        "INSERT INTO tempdisplay (fac_callsign) VALUES ('KADD');",
        "ALTER TABLE tempdisplay ADD COLUMN note TEXT;",
        "DROP TABLE tempdisplay; CREATE TABLE tempdisplay (fac_callsign TEXT);",
    };
    for (const char* change : changes) {
        SCOPED_TRACE(change);
        if (*change)
            job.Exec(QString::fromLatin1(change));
        ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
        EXPECT_EQ(job.Columns(QStringLiteral("tempdisplay")), columns);
        EXPECT_EQ(TableImage(job), fresh);
    }

    // A changed list is stored.
    AddFM({3, QStringLiteral("KTRI"), 242, QStringLiteral("A"), {}, {}, QStringLiteral("KS"),
           Place(kSiteLat, kSiteLon, 33, 140)});
    ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
    EXPECT_EQ(TableImage(job).size(), 4);
    EXPECT_EQ(Rows().count(QStringLiteral("KTRI")), 1u);
}

// A list whose sources and settings are unchanged is not made again; after a
// change to any of them the list is the one a first build gives.
TEST_F(FMListTest, AfterAnyChangeOfWhatItIsMadeFromTheListIsTheOneAFirstBuildGives)
{
    AddFM({1, QStringLiteral("KONE"), 240, QStringLiteral("A"), {}, {}, QStringLiteral("KS"),
           Place(kSiteLat, kSiteLon, 50, 20)});
    // Class C below 451 m: listed as C*, looked up as C or C0 by the map option.
    AddFM({2, QStringLiteral("KTWO"), 241, QStringLiteral("C"), {}, {}, QStringLiteral("NE"),
           Place(kSiteLat, kSiteLon, 160, 250), 300.0});
    AddAMData(900, QStringLiteral("KAMX"), QStringLiteral("DAN"), Place(kSiteLat, kSiteLon, 9, 300));
    ProposeFM(kSiteLat, kSiteLon, 240, QStringLiteral("C2"), QStringLiteral("B"));

    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const Change changes[] = {
        {"a station's position", [&] { job.Exec(QStringLiteral("UPDATE fm_data SET lat = lat + 1440 WHERE application_id = 1;")); }},
        {"the party's name", [&] { job.Exec(QStringLiteral("UPDATE party SET party_name = 'Plains Radio' WHERE party_id = 1;")); }},
        {"an AM array", [&] { job.Exec(QStringLiteral("UPDATE am_data SET ant_mode = 'ND';")); }},
        {"the C* option", [&] { modMinSep::SetCZasC0Reader([] { return true; }); }},
        {"a station's class", [&] { job.Exec(QStringLiteral("UPDATE fm_data SET station_class = 'C1' WHERE application_id = 2;")); }},
        {"the proposed class", [&] { ProposeFM(kSiteLat, kSiteLon, 240, QStringLiteral("C3"), QStringLiteral("")); }},
        {"the site", [&] {
             const Point site = Place(kSiteLat, kSiteLon, 4, 75);
             ProposeFM(site.lat, site.lon, 240, QStringLiteral("C3"), QStringLiteral(""));
         }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
        const QStringList before = TableImage(job);
        ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
        EXPECT_EQ(TableImage(job), before);
        // Built again from the same sources: nothing is written at all.
        const auto written = sqlite3_total_changes64(job.handle());
        ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
        EXPECT_EQ(sqlite3_total_changes64(job.handle()), written);
        change.make();
        ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
        const QStringList after = TableImage(job);
        EXPECT_NE(after, before);
        job.Exec(QStringLiteral("DROP TABLE tempdisplay;"));
        ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
        EXPECT_EQ(TableImage(job), after);
    }

    // Separation tables gone since the last build: the build fails as a
    // first build would, and does not answer with the stored list.
    ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
    modMinSep::ResetForTests();
    modMinSep::SetLogSink([](const std::string&) {});
    EXPECT_EQ(modStationList::NewData(job), BuildOutcome::Failed);
}

// A build stopped anywhere (here SQLite interrupts it after a number of its
// steps) leaves the last complete list, and the next build is whole.
TEST_F(FMListTest, AnInterruptedBuildLeavesTheLastCompleteList)
{
    for (int i = 0; i < 40; ++i)
        AddFM({10 + i, QStringLiteral("K%1").arg(100 + i), 221 + (i * 7) % 80, QStringLiteral("A"), {}, {},
               QStringLiteral("KS"), Place(kSiteLat, kSiteLon, 20 + 3 * i, 11.0 * i)});
    ProposeFM(kSiteLat, kSiteLon, 240, QStringLiteral("C2"), QStringLiteral("B"));
    ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
    const QStringList previous = TableImage(job);

    // The next list differs: the site moved.
    const Point site = Place(kSiteLat, kSiteLon, 25, 75);
    ProposeFM(site.lat, site.lon, 240, QStringLiteral("C2"), QStringLiteral("B"));
    struct Budget {
        long long left = 0;
        long long used = 0;
    } budget;
    const auto handler = [](void* b) -> int {
        auto* budget = static_cast<Budget*>(b);
        ++budget->used;
        return --budget->left == 0 ? 1 : 0;  // one statement stopped; the roll-back runs
    };
    // The steps of a whole build of the new list, counted on a copy.
    {
        const QString copy = tmp.filePath(QStringLiteral("copy.tdb"));
        job.Exec(QStringLiteral("VACUUM INTO '%1';").arg(copy));
        db::Database other(copy);
        budget = {1LL << 60, 0};
        sqlite3_progress_handler(other.handle(), 1, handler, &budget);
        ASSERT_EQ(modStationList::NewData(other), BuildOutcome::Complete);
        sqlite3_progress_handler(other.handle(), 0, nullptr, nullptr);
    }
    const long long whole = budget.used;
    ASSERT_GT(whole, 100);
    for (int k = 1; k <= 4; ++k) {
        SCOPED_TRACE(k);
        budget = {whole * k / 5, 0};
        sqlite3_progress_handler(job.handle(), 1, handler, &budget);
        EXPECT_EQ(modStationList::NewData(job), BuildOutcome::Failed);
        sqlite3_progress_handler(job.handle(), 0, nullptr, nullptr);
        EXPECT_EQ(TableImage(job), previous);
    }
    ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
    const QStringList next = TableImage(job);
    EXPECT_EQ(next.size(), previous.size());
    EXPECT_NE(next, previous);
    // The same as a list built with nothing stored before.
    job.Exec(QStringLiteral("DROP TABLE tempdisplay;"));
    ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
    EXPECT_EQ(TableImage(job), next);
}

TEST_F(FMListTest, ChangeStationDataSetsTheProposedRecordAndNeighbours)
{
    bool settingDuring = false;
    QString shownClass, shownIntl;
    modStationList::Host host;
    host.setFMPage = [&](std::int16_t, const QString& cls, const QString& icls) {
        settingDuring = modStationList::Current().SettingStation;
        shownClass = cls;
        shownIntl = icls;
        return true;
    };
    modStationList::SetHost(host);
    ProposeFM(kSiteLat, kSiteLon, 221, QString(), QString());
    const auto& st = modStationList::Current();
    const auto& n = st.neighbours;
    const std::int16_t got[] = {n.ChanUp1, n.ChanDown1, n.ChanUp2, n.ChanDown2, n.ChanUp3,
                                n.ChanDown3, n.ChanUp53, n.ChanDown53, n.ChanUp54, n.ChanDown54};
    const std::int16_t want[] = {222, 220, 223, 219, 224, 218, 274, 168, 275, 167};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(got[i], want[i]) << i;
    EXPECT_EQ(st.gJobFMStation.station_channel, 221);
    EXPECT_EQ(st.gJobFMStation.station_class_num, -1);
    EXPECT_EQ(st.gJobFMStation.intl_class_num, -1);
    EXPECT_EQ(st.gJobFMStation.border_code, " ");
    EXPECT_DOUBLE_EQ(st.gJobFMStation.site.Lat(), static_cast<double>(static_cast<float>(kSiteLat)));
    EXPECT_TRUE(settingDuring);
    EXPECT_FALSE(st.SettingStation);
    EXPECT_EQ(shownClass, QStringLiteral("A"));
    EXPECT_EQ(shownIntl, QStringLiteral(" "));

    // TV and AM calls leave the FM record and neighbours alone.
    Globals().gProgramMode = ModeAM;
    modStationList::View().JobFreq = 1010;
    modStationList::View().JobChan = 30;
    modStationList::ChangeStationData();
    EXPECT_EQ(st.gJobAMStation.frequency, 1010.0f);
    EXPECT_EQ(st.gJobFMStation.station_channel, 221);
    EXPECT_EQ(st.neighbours.ChanUp1, 222);
    Globals().gProgramMode = ModeTV;
    modStationList::View().JobClass = QStringLiteral("Digital TV");
    modStationList::ChangeStationData();
    EXPECT_EQ(st.gJobTVStation.station_channel, 30);
    EXPECT_EQ(st.gJobTVStation.vsd_service, "Digital TV");
    EXPECT_EQ(st.gJobTVStation.border_code, " ");
}

TEST_F(FMListTest, RowsReadBackIntoRecordsWithOptionalReducedRadii)
{
    AddFM({1, QStringLiteral("KLOW"), 240, QStringLiteral("C"), {}, {}, QStringLiteral("KS"),
           Place(kSiteLat, kSiteLon, 200, 0), 300.0});
    AddAMData(601, QStringLiteral("KAMD"), QStringLiteral("DAN"), Place(kSiteLat, kSiteLon, 5, 10));
    ProposeFM(kSiteLat, kSiteLon, 240, QStringLiteral("A"), QStringLiteral("A"));
    ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
    // Give the FM row the figures of the reduced-radii example: 12 km at 21.8 km.
    job.Exec(QStringLiteral("UPDATE tempdisplay SET radius_207 = 12, target_distance = 21.8, "
                            "target_clearance_207 = 9.8, clear_207 = 1, radius_215 = 0.3 WHERE service = 'FM';"));
    db::Cursor c(job, QStringLiteral("SELECT * FROM tempdisplay ORDER BY service DESC;"));
    ASSERT_EQ(c.RecordCount(), 2);
    c.MoveFirst();  // FM
    FMStation_Type s;
    stationlist::DBRecToFMStation(c, s, true);
    EXPECT_EQ(s.fac_callsign, "KLOW");
    EXPECT_EQ(s.station_class_num, 17);  // "C*" reads back as 17
    EXPECT_EQ(s.intl_class_num, -1);
    EXPECT_DOUBLE_EQ(s.radius_207, 11.5);
    EXPECT_NEAR(s.target_clearance_207, 10.3, 1e-9);
    EXPECT_EQ(s.clear_207, 0);
    EXPECT_DOUBLE_EQ(s.radius_215, 0.0);
    EXPECT_DOUBLE_EQ(s.target_clearance_215, 21.8);
    EXPECT_EQ(s.party_name, "Prairie Broadcasting");
    EXPECT_EQ(Rows().at("KLOW").at("radius_207").toDouble(), 12);  // the row is unchanged
    c.MoveNext();  // AM
    stationlist::DBRecToFMStation(c, s, true);
    EXPECT_EQ(s.service, "AM");
    EXPECT_DOUBLE_EQ(s.radius_207, 3.2);
}

TEST_F(FMListTest, ShortSpacedForeignStationsAreShortInBothColumns)
{
    // 47 CFR 73.207(b)(2) and the Canadian agreement (Table 2): a proposed
    // class A against a Canadian class A co-channel needs 151 km (the same
    // figure the lookup tests type in); at 120 km the foreign station is short
    // by 31 km under either rule, on a commercial and on a reserved channel.
    AddFM({1, QStringLiteral("CFAA"), 240, QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("A"),
           QStringLiteral("ON"), Place(kSiteLat, kSiteLon, 120, 5)});
    ProposeFM(kSiteLat, kSiteLon, 240, QStringLiteral("A"), QStringLiteral("A"));
    ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
    auto rows = Rows();
    const auto& r = rows.at("CFAA");
    EXPECT_EQ(r.at("radius_207").toDouble(), 151);
    EXPECT_EQ(r.at("radius_215").toDouble(), 151);
    EXPECT_LT(r.at("target_clearance_207").toDouble(), 0);
    EXPECT_LT(r.at("target_clearance_215").toDouble(), 0);
    EXPECT_EQ(r.at("clear_215").toInt(), r.at("clear_207").toInt());
}

TEST_F(FMListTest, WhatIfStationWithoutAPartyIsListed)
{
    // A What-If station is written with party 0, which the job's party table
    // does not hold; it is listed with an empty party name.
    FM whatIf{2, QStringLiteral("WHAT"), 240, QStringLiteral("A"), {}, {}, QStringLiteral("KS"),
              Place(kSiteLat, kSiteLon, 50, 90)};
    whatIf.party = 0;
    AddFM(whatIf);
    AddFM({3, QStringLiteral("KREG"), 241, QStringLiteral("A"), {}, {}, QStringLiteral("KS"),
           Place(kSiteLat, kSiteLon, 60, 90)});
    ProposeFM(kSiteLat, kSiteLon, 240, QStringLiteral("A"), QStringLiteral("A"));
    // A caller's clause that still names the party join keeps the row too.
    for (const QString& clause : {QStringLiteral("1 = 1"), QStringLiteral("party.party_id = fm_data.party_id")}) {
        modStationList::Host host;
        host.buildWhereClause = [clause] { return modStationList::SqlCondition{clause, {}}; };
        modStationList::SetHost(host);
        ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete) << clause.toStdString();
        auto rows = Rows();
        ASSERT_EQ(rows.count("WHAT"), 1u) << clause.toStdString();
        EXPECT_EQ(rows.at("WHAT").at("party_name").toString(), QString());
        EXPECT_EQ(rows.at("KREG").at("party_name").toString(), QStringLiteral("Prairie Broadcasting"));
    }
}

// A list made again at a moved site (from rows the last build made, where
// their sources are unchanged) is, value for value, the list a first build
// at that site gives; here made on a thread that has built nothing before.
TEST_F(FMListTest, AListRemadeAtAMovedSiteIsTheOneAFirstBuildThereGives)
{
    // Co-channel class A at 168 km, 63 degrees: 2 km clear of the 166 km
    // (73.207 "A to C2") at the first site, short once the site moves 7.3 km
    // towards it.
    AddFM({1, QStringLiteral("KNEAR"), 240, QStringLiteral("A"), {}, {}, QStringLiteral("KS"),
           Place(kSiteLat, kSiteLon, 168, 63)});
    AddFM({2, QStringLiteral("KCSTAR"), 241, QStringLiteral("C"), {}, {}, QStringLiteral("NE"),
           Place(kSiteLat, kSiteLon, 160, 250), 300.0});
    AddFM({3, QStringLiteral("CBORD"), 240, QStringLiteral("C1"), QStringLiteral("C1"), QStringLiteral("A"),
           QStringLiteral("ON"), Place(kSiteLat, kSiteLon, 280, 17)});
    AddFM({4, QStringLiteral("KLOW"), 218, QStringLiteral("A"), {}, {}, QStringLiteral("KS"),
           Place(kSiteLat, kSiteLon, 33, 141)});
    AddFM({100000007, QStringLiteral("KUSER"), 293, QStringLiteral("C3"), {}, {}, QStringLiteral("OK"),
           Place(kSiteLat, kSiteLon, 12, 322)});
    AddAMData(900, QStringLiteral("KAMD"), QStringLiteral("DAN"), Place(kSiteLat, kSiteLon, 5.9, 60));
    AddAMData(901, QStringLiteral("KAMN"), QStringLiteral("ND1"), Place(kSiteLat, kSiteLon, 41, 205));
    ProposeFM(kSiteLat, kSiteLon, 240, QStringLiteral("C2"), QStringLiteral("B"));
    ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);

    const Point moved = Place(kSiteLat, kSiteLon, 7.3, 63);
    struct Step {
        const char* what;
        Point site;
        const char* change;  // to the sources before the build, or ""
    };
    const Step steps[] = {
        {"the site moved", moved, ""},
        {"moved back, one class changed", {kSiteLat, kSiteLon},
         "UPDATE fm_data SET station_class = 'C1' WHERE application_id = 2;"},
        {"moved again, an AM array changed", moved, "UPDATE am_data SET ant_mode = 'ND2' WHERE application_id = 900;"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const QStringList before = TableImage(job);
        if (*step.change)
            job.Exec(QString::fromLatin1(step.change));
        ProposeFM(step.site.lat, step.site.lon, 240, QStringLiteral("C2"), QStringLiteral("B"));
        ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
        const QStringList remade = TableImage(job);
        EXPECT_NE(remade, before);
        EXPECT_EQ(FirstBuildImage(job), remade);
    }
    // The move made the near station short (and left the AM rows stateless).
    const auto rows = Rows();
    EXPECT_EQ(rows.at(QStringLiteral("KNEAR")).at(QStringLiteral("clear_207")).toInt(), 2);
    EXPECT_EQ(rows.at(QStringLiteral("KAMD")).at(QStringLiteral("clear_207")).toInt(), 0);
}

// A list made again from the last build's rows writes its first pages to the
// file while the rest is stored: a build stopped after that (at several
// points) still leaves the last complete list and a sound file, and the next
// whole build is the one a first build gives.
TEST_F(FMListTest, ALargeListStoppedAfterItsFirstPagesAreWrittenLeavesTheLastCompleteList)
{
    {
        db::Transaction adding(job);
        for (int i = 0; i < 3600; ++i)
            AddFM({10 + i, QStringLiteral("K%1").arg(100 + i), 221 + (i * 7) % 80, QStringLiteral("A"), {}, {},
                   QStringLiteral("KS"), Place(kSiteLat, kSiteLon, 20 + (i % 97) * 3.1, 7.3 * i)});
        adding.Commit();
    }
    const Point moved = Place(kSiteLat, kSiteLon, 9, 291);
    ProposeFM(kSiteLat, kSiteLon, 240, QStringLiteral("C2"), QStringLiteral("B"));
    ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
    const QStringList atSite = TableImage(job);

    struct Budget {
        long long left = 0;
        long long used = 0;
    } budget{1LL << 60, 0};
    const auto handler = [](void* b) -> int {
        auto* budget = static_cast<Budget*>(b);
        ++budget->used;
        return --budget->left == 0 ? 1 : 0;
    };
    // The steps of a whole list made again at the moved site.
    ProposeFM(moved.lat, moved.lon, 240, QStringLiteral("C2"), QStringLiteral("B"));
    sqlite3_progress_handler(job.handle(), 1, handler, &budget);
    ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
    sqlite3_progress_handler(job.handle(), 0, nullptr, nullptr);
    const long long whole = budget.used;
    const QStringList atMoved = TableImage(job);
    ASSERT_NE(atMoved, atSite);

    ProposeFM(kSiteLat, kSiteLon, 240, QStringLiteral("C2"), QStringLiteral("B"));
    for (int k = 3; k <= 5; ++k) {
        SCOPED_TRACE(k);
        budget = {whole * k / 6, 0};
        sqlite3_progress_handler(job.handle(), 1, handler, &budget);
        EXPECT_EQ(modStationList::NewData(job), BuildOutcome::Failed);
        sqlite3_progress_handler(job.handle(), 0, nullptr, nullptr);
        EXPECT_EQ(TableImage(job), atMoved);
        EXPECT_EQ(job.QueryValue(QStringLiteral("PRAGMA integrity_check;"))->toString(), QStringLiteral("ok"));
    }
    ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
    EXPECT_EQ(TableImage(job), atSite);
}

// A list made again reads its sources again once anything may have changed
// them since the last build: another connection's commit (also while the job
// was closed), or this connection's change of the schema; a job closed and
// opened again unchanged is not read again. Each build, at a moved site or at
// the same one, gives what a first build there gives.
TEST_F(FMListTest, AListMadeAfterAnotherConnectionChangedTheJobIsTheOneAFirstBuildGives)
{
    AddFM({1, QStringLiteral("KNEAR"), 240, QStringLiteral("A"), {}, {}, QStringLiteral("KS"),
           Place(kSiteLat, kSiteLon, 168, 63)});
    AddFM({2, QStringLiteral("KCSTAR"), 241, QStringLiteral("C"), {}, {}, QStringLiteral("NE"),
           Place(kSiteLat, kSiteLon, 160, 250), 300.0});
    AddAMData(900, QStringLiteral("KAMD"), QStringLiteral("DAN"), Place(kSiteLat, kSiteLon, 5.9, 60));
    ProposeFM(kSiteLat, kSiteLon, 240, QStringLiteral("C2"), QStringLiteral("B"));
    ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);

    const Point moved = Place(kSiteLat, kSiteLon, 7.3, 63);
    struct Step {
        const char* what;
        bool move;        // the site moves (else it stays where it was)
        bool reopen;      // the job is closed while the other connection changes it
        const char* other;  // committed by another connection, or ""
        const char* own;    // run on the job's own connection, or ""
    };
    const Step steps[] = {
        {"a class changed by another connection, the site moved", true, false,
         "UPDATE fm_data SET station_class = 'C1' WHERE application_id = 2;", ""},
        {"a position changed by another connection, the site kept", false, false,
         "UPDATE fm_data SET lat = lat + 720 WHERE application_id = 1;", ""},
        {"an AM array changed while the job was closed, the site moved", true, true,
         "UPDATE am_data SET ant_mode = 'ND1' WHERE application_id = 900;", ""},
        {"nothing changed while the job was closed, the site moved", true, true, "", ""},
        {"a party renamed while the job was closed, the site kept", false, true,
         "UPDATE party SET party_name = 'Plains Radio' WHERE party_id = 1;", ""},
        {"the station table replaced by a view by this connection, the site moved", true, false, "",
         "ALTER TABLE fm_data RENAME TO fm_all; "
         "CREATE VIEW fm_data AS SELECT * FROM fm_all WHERE application_id <> 2;"},
    };
    bool atMoved = false;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const QStringList before = TableImage(job);
        if (step.reopen)
            job.Close();
        if (*step.other) {
            db::Database other;
            other.Open(JobPath(), db::OpenMode::ReadWrite);
            other.Exec(QString::fromLatin1(step.other));
        }
        if (step.reopen)
            job.Open(JobPath(), db::OpenMode::ReadWrite);
        if (*step.own)
            job.Exec(QString::fromLatin1(step.own));
        atMoved = step.move ? !atMoved : atMoved;
        const Point site = atMoved ? moved : Point{kSiteLat, kSiteLon};
        ProposeFM(site.lat, site.lon, 240, QStringLiteral("C2"), QStringLiteral("B"));
        ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
        const QStringList remade = TableImage(job);
        EXPECT_NE(remade, before);
        EXPECT_EQ(FirstBuildImage(job), remade);
    }
}

// The sources are read as this connection sees them, its own temporary
// tables included: a caller's clause over one, and a temporary table that
// hides the job's party names.
TEST_F(FMListTest, TheSourcesAreThoseThisConnectionSeesWithItsTemporaryTables)
{
    AddFM({1, QStringLiteral("KONE"), 240, QStringLiteral("A"), {}, {}, QStringLiteral("KS"),
           Place(kSiteLat, kSiteLon, 50, 20)});
    AddFM({2, QStringLiteral("KTWO"), 241, QStringLiteral("C3"), {}, {}, QStringLiteral("NE"),
           Place(kSiteLat, kSiteLon, 120, 250)});
    AddFM({3, QStringLiteral("KTRI"), 243, QStringLiteral("A"), {}, {}, QStringLiteral("KS"),
           Place(kSiteLat, kSiteLon, 33, 140)});
    ProposeFM(kSiteLat, kSiteLon, 240, QStringLiteral("C2"), QStringLiteral("B"));
    ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
    ASSERT_EQ(Rows().size(), 3u);

    // A temporary table that hides the job's party names.
    job.Exec(QStringLiteral("CREATE TEMP TABLE party (party_id INTEGER, party_name TEXT);"
                            "INSERT INTO party VALUES (1, 'Chosen Owner');"));
    ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
    auto rows = Rows();
    ASSERT_EQ(rows.size(), 3u);
    for (const auto& [call, row] : rows)
        EXPECT_EQ(row.at(QStringLiteral("party_name")).toString().toStdString(), "Chosen Owner") << call.toStdString();

    // A caller's clause over a temporary table of its own.
    job.Exec(QStringLiteral("CREATE TEMP TABLE chosen (id INTEGER); INSERT INTO chosen VALUES (1), (3);"));
    modStationList::Host host;
    host.buildWhereClause = [] {
        return modStationList::SqlCondition{QStringLiteral("application_id IN (SELECT id FROM chosen)"), {}};
    };
    modStationList::SetHost(host);
    ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
    rows = Rows();
    EXPECT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows.count(QStringLiteral("KONE")), 1u);
    EXPECT_EQ(rows.count(QStringLiteral("KTRI")), 1u);
}

namespace {

// The shipped FM station database (real stations of Kansas, Nebraska, South
// Dakota and Florida, with AM and channel 6 rows) copied into the job.
void CopyShippedStations(db::Database& job, const QTemporaryDir& tmp)
{
    const QString shipped = tmp.filePath(QStringLiteral("shipped.sqlite"));
    StationDbPacker::Unpack(QStringLiteral(ORBALYX_DATA_DIR "/Database/2025_Oct_29.fmd"), shipped);
    db::Database source(shipped, db::OpenMode::ReadOnly);
    db::Transaction copying(job);
    for (const QString& table : {QStringLiteral("fm_data"), QStringLiteral("am_data"), QStringLiteral("tv6_data"),
                                 QStringLiteral("tv6x_data"), QStringLiteral("party")}) {
        job.Exec(QStringLiteral("DELETE FROM %1;").arg(table));
        const QStringList into = job.Columns(table);
        QStringList shared;
        for (const QString& c : source.Columns(table))
            if (into.contains(c, Qt::CaseInsensitive))
                shared << db::Database::QuoteIdentifier(c);
        const QString list = shared.join(QLatin1Char(','));
        db::Statement read = source.Prepare(QStringLiteral("SELECT %1 FROM %2 ORDER BY rowid;").arg(list, table));
        QStringList marks;
        for (int i = 1; i <= shared.size(); ++i)
            marks << QStringLiteral("?%1").arg(i);
        db::Statement write = job.Prepare(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);").arg(table, list, marks.join(QLatin1Char(','))));
        while (read.Step()) {
            for (int i = 0; i < shared.size(); ++i)
                write.Bind(i + 1, read.GetValue(i));
            write.Execute();
            write.Reset();
        }
    }
    copying.Commit();
}

QString ImageDigest(const QStringList& image)
{
    QCryptographicHash h(QCryptographicHash::Sha256);
    for (const QString& row : image) {
        h.addData(row.toUtf8());
        h.addData(QByteArrayView("\n", 1));
    }
    return QString::fromLatin1(h.result().toHex());
}

}  // namespace

// The lists over the shipped stations, byte for byte as they were recorded
// (every value with its storage type, in row order): a first build, a list
// remade with every row changed (the site moved), one remade unchanged, one
// with a few source rows changed, and builds stopped part-way, which leave
// the list before them.
TEST_F(FMListTest, ListsOverTheShippedStationsAreTheRecordedOnes)
{
    CopyShippedStations(job, tmp);
    const Point salina{38.8403, -97.6114};
    const Point moved = Place(salina.lat, salina.lon, 1.0, 37);
    struct Expect {
        const char* what;
        int rows;
        const char* digest;
    };
    const auto check = [&](const Expect& e) {
        SCOPED_TRACE(e.what);
        const QStringList image = TableImage(job);
        EXPECT_EQ(image.size(), e.rows);
        EXPECT_EQ(ImageDigest(image).toStdString(), e.digest);
    };
    modStationList::View().tv6Selected = true;
    const Expect first{"first build", 1627, "039f03fcd528815bff78e26cfc5b6837e54a35679fe9e29ab7ff6550fd5d5e67"};
    const Expect everyRow{"every row changed", 1627, "e7f72fc11a59be68a1b49745444d6b3c735d4218590ea8c40de3be2dddbe07a9"};
    const Expect aFew{"a few changed", 1627, "0221db5d278f09667141b659e77399086de895b63c0e8e75a4e53d5f4a07b3a2"};
    const Expect tv6{"channel 6 rows", 1667, "ca4caa67ed3b353f095038d7e8a05445a98ef3be022a3b875b2213dd89e486fe"};

    ProposeFM(salina.lat, salina.lon, 250, QStringLiteral("C2"), QStringLiteral("B"));
    ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
    check(first);

    ProposeFM(moved.lat, moved.lon, 250, QStringLiteral("C2"), QStringLiteral("B"));
    ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
    check(everyRow);

    const auto written = sqlite3_total_changes64(job.handle());
    ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
    EXPECT_EQ(sqlite3_total_changes64(job.handle()), written);
    check(everyRow);

    job.Exec(QStringLiteral(
        "UPDATE fm_data SET station_class = 'C1' WHERE rowid IN (SELECT rowid FROM fm_data WHERE comm_state = 'KS' "
        "ORDER BY rowid LIMIT 3);"
        "UPDATE fm_data SET lat = lat + 500, lon = lon - 300 WHERE rowid = (SELECT max(rowid) FROM fm_data);"
        "UPDATE am_data SET ant_mode = 'ND1' WHERE rowid = 7;"));
    ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
    check(aFew);

    // Stopped part-way through a list of every row changed (SQLite interrupts
    // it after a share of a whole build's steps, counted first on a copy).
    struct Budget {
        long long left = 0;
        long long used = 0;
    } budget;
    const auto handler = [](void* b) -> int {
        auto* budget = static_cast<Budget*>(b);
        ++budget->used;
        return --budget->left == 0 ? 1 : 0;
    };
    ProposeFM(salina.lat, salina.lon, 250, QStringLiteral("C2"), QStringLiteral("B"));
    {
        const QString copy = tmp.filePath(QStringLiteral("copy.tdb"));
        job.Exec(QStringLiteral("VACUUM INTO '%1';").arg(copy));
        db::Database other(copy);
        budget = {1LL << 60, 0};
        sqlite3_progress_handler(other.handle(), 1, handler, &budget);
        ASSERT_EQ(modStationList::NewData(other), BuildOutcome::Complete);
        sqlite3_progress_handler(other.handle(), 0, nullptr, nullptr);
    }
    const long long whole = budget.used;
    ASSERT_GT(whole, 1000);
    for (int k : {1, 3, 5}) {
        SCOPED_TRACE(k);
        budget = {whole * k / 6, 0};
        sqlite3_progress_handler(job.handle(), 1, handler, &budget);
        EXPECT_EQ(modStationList::NewData(job), BuildOutcome::Failed);
        sqlite3_progress_handler(job.handle(), 0, nullptr, nullptr);
        check(aFew);
        EXPECT_EQ(job.QueryValue(QStringLiteral("PRAGMA integrity_check;"))->toString(), QStringLiteral("ok"));
    }

    ProposeFM(salina.lat, salina.lon, 210, QStringLiteral("C3"), QStringLiteral(""));
    ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
    check(tv6);
}
