// The close-up station list (TempCloseUpDisplay), FM and AM forms, measured
// from the close-up centre. Separations typed in from 47 CFR 73.207(b)
// Table 1; distances checked against the 73.208(c) formula.
#include "StationListFixture.h"

using namespace sltest;
using modStationList::BuildOutcome;

namespace {

// The proposed station stands at these coordinates in the FM tests. Despite the name, the close-up
// centre is set by each test and may lie elsewhere.
constexpr double kCloseUpLat = 40.0;
constexpr double kCloseUpLon = -98.0;

// An FM job with three stations around the proposed class C2 station on channel 240: one
// co-channel, one three channels up, and one AM station 2 km away. Each of them should give one
// row, hence the count of 3 in the first test.
class CloseUpFMTest : public StationListTest {
protected:
    void SetUp() override
    {
        // The base set-up resets the globals and the view, so it has to run before ProposeFM fills
        // them.
        StationListTest::SetUp();
        CreateFMJob();
        // Party 1 is the default owner in the FM and AddAMData helpers, so the stations below
        // refer to this row.
        AddParty(1, QStringLiteral("Prairie Broadcasting"));
        // "A to C2" co-channel 166 km; "C2 to C" 400/600 kHz 105 km.
        AddFM({1, QStringLiteral("KCOA"), 240, QStringLiteral("A"), {}, {}, QStringLiteral("KS"),
               Place(kCloseUpLat, kCloseUpLon, 150, 0)});
        // The last argument replaces the default antenna height of 150 m. With 400 m the job list
        // shows this station as C*, which the second test sets against the plain C of the
        // close-up.
        AddFM({2, QStringLiteral("KLOC"), 243, QStringLiteral("C"), {}, {}, QStringLiteral("KS"),
               Place(kCloseUpLat, kCloseUpLon, 100, 270), 400.0});
        AddAMData(601, QStringLiteral("KAMD"), QStringLiteral("DAN"), Place(kCloseUpLat, kCloseUpLon, 2, 90));
        ProposeFM(kCloseUpLat, kCloseUpLon, 240, QStringLiteral("C2"), QStringLiteral("B"));
    }
};

}  // namespace

// The centre is moved 150 km north of the site, onto KCOA, so that a distance taken from the site
// by mistake gives clearly different numbers. The required separations must still be those of the
// proposed C2 station.
TEST_F(CloseUpFMTest, MeasuresFromTheCentreWithTheProposedStationsSeparations)
{
    const Point centre = Place(kCloseUpLat, kCloseUpLon, 150, 0);
    auto& v = modStationList::View();
    // The centre makes the same round trip through 1/14400 degree units as KCOA's stored position.
    // Without it, rounding of up to half a unit, about 4 m of latitude, would spoil the zero
    // distance expected below. The minus turns the table's west-positive longitude back to
    // east-positive: -98 is stored as 1411200, reads back as 98 and becomes -98 again.
    v.closeUpCentre = GeoPlace::Nad83(Stored(LatUnits(centre.lat)), -Stored(LonUnits(centre.lon)));
    int refreshed = 0;
    modStationList::Host host;
    host.refreshStationTable = [&] { ++refreshed; };
    modStationList::SetHost(host);

    ASSERT_EQ(modCloseUp::NewCloseupData(job), BuildOutcome::Complete);
    EXPECT_EQ(refreshed, 0);
    // NewData has not run here, so these two checks show that a complete close-up build neither
    // marks the job list as current nor fills in its proposed channel.
    EXPECT_FALSE(modStationList::Current().NewDataCurrent);
    EXPECT_EQ(modStationList::Current().gProposedChan, 0);
    EXPECT_FALSE(job.ColumnExists(QStringLiteral("TempCloseUpDisplay"), QStringLiteral("fac_type")));
    EXPECT_EQ(job.Columns(QStringLiteral("TempCloseUpDisplay")).size(), 38);

    auto rows = Rows(QStringLiteral("TempCloseUpDisplay"));
    ASSERT_EQ(rows.size(), 3u);
    const auto& co = rows.at("KCOA");
    EXPECT_NEAR(co.at("target_distance").toDouble(), 0.0, 1e-9);
    EXPECT_EQ(co.at("radius_207").toDouble(), 166);
    // Clearance is distance less required separation: 0 - 166 = -166, a shortfall.
    EXPECT_NEAR(co.at("target_clearance_207").toDouble(), -166, 1e-9);
    EXPECT_EQ(co.at("clear_207").toInt(), 2);
    const auto& loc = rows.at("KLOC");
    const Point at = Place(kCloseUpLat, kCloseUpLon, 100, 270);
    const Nad83Place& c = v.closeUpCentre;
    // KLOC lies 100 km west of the site and the centre 150 km north of it, so the distance is
    // about sqrt(150^2 + 100^2) = 180 km and the clearance about 75 km. Measured from the site it
    // would be 100 - 105 = -5 km, so a mix-up of the two points cannot pass.
    const double d = Fcc73208Km(c.Lat(), c.Lon(), Stored(LatUnits(at.lat)), -Stored(LonUnits(at.lon)));
    EXPECT_NEAR(loc.at("target_distance").toDouble(), d, 1e-6);
    EXPECT_GT(loc.at("target_bearing").toInt(), 180);  // south-west of the centre
    EXPECT_LT(loc.at("target_bearing").toInt(), 270);
    EXPECT_EQ(loc.at("station_class").toString(), QStringLiteral("C"));  // no C* rule in the close-up
    EXPECT_EQ(loc.at("radius_207").toDouble(), 105);
    EXPECT_NEAR(loc.at("target_clearance_207").toDouble(), d - 105, 1e-9);
}

// Runs both list builders over the same job with one common reference point and compares their
// work tables station by station.
TEST_F(CloseUpFMTest, WithTheCentreOnTheSiteItAgreesWithTheJobList)
{
    ASSERT_EQ(modStationList::NewData(job), BuildOutcome::Complete);
    auto& v = modStationList::View();
    // Copying the job station's own site, instead of using the constants again, gives both builds
    // the same coordinates. The comparison below has no tolerance and depends on that.
    v.closeUpCentre = modStationList::Current().gJobFMStation.site.Nad83();
    ASSERT_EQ(modCloseUp::NewCloseupData(job), BuildOutcome::Complete);
    const auto list = Rows();
    const auto close = Rows(QStringLiteral("TempCloseUpDisplay"));
    ASSERT_EQ(list.size(), close.size());
    for (const auto& [call, row] : list) {
        SCOPED_TRACE(call.toStdString());
        // The station class is left out of these columns because it is the one value expected to
        // differ; it is checked separately after the loop.
        for (const char* col : {"target_distance", "target_bearing", "radius_207", "radius_215",
                                "target_clearance_207", "clear_215", "offset_up", "offset_right", "chan_adj"})
            EXPECT_EQ(close.at(call).at(col), row.at(col)) << col;
    }
    EXPECT_EQ(list.at("KLOC").at("station_class").toString(), QStringLiteral("C*"));
    EXPECT_EQ(close.at("KLOC").at("station_class").toString(), QStringLiteral("C"));
}

namespace {

// An AM job on 1000 kHz whose close-up centre lies half a degree north and west of the site. Each
// test adds its own stations.
class CloseUpAMTest : public StationListTest {
protected:
    void SetUp() override
    {
        StationListTest::SetUp();
        CreateAMJob();
        Globals().gProgramMode = ModeAM;
        auto& v = modStationList::View();
        v.JobName = JobPath();
        v.jobCentre = GeoPlace::Nad83(35.0f, -90.0f);
        v.JobFreq = 1000;
        v.amStatus = {true, true, true, true, true, true, false, true, false};
        v.closeUpCentre = GeoPlace::Nad83(35.5, -90.5);
        modStationList::ChangeStationData();
    }
    // One facility with one application and one system near the centre.
    void AddStation(int id, float appFreq, float facFreq, bool facilityRow = true)
    {
        // The one id serves as application, facility and antenna system id, so a listed ant_sys_id
        // leads straight back to the AddStation call.
        job.Execute(QStringLiteral("INSERT INTO application VALUES (?1, ?1, ?2);"), id, static_cast<double>(appFreq));
        if (facilityRow)
            job.Execute(QStringLiteral("INSERT INTO facility VALUES (?1, ?2, 'TOWN', 'AR', ?3);"), id,
                        QStringLiteral("K%1").arg(id), static_cast<double>(facFreq));
        // The distance grows with the id, 6 km for id 1 and 7 km for id 2, so no two stations
        // share a place.
        const Point at = Place(35.5, -90.5, 5.0 + id, 90, true);
        // The AM table takes plain degrees with east positive, unlike the FM tables, which need
        // LatUnits and LonUnits. The values are positional and must follow the column order of
        // CreateAMJob.
        job.Execute(QStringLiteral("INSERT INTO am_ant_sys VALUES (?1, ?1, ?2, ?3, 1.0, 'L', 'ND1', 'T', 0, 'N', "
                                   "'N', 'N', 'U', 0, 0, 0, 'N', 0, 1);"),
                    id, at.lat, at.lon);
    }
    // Reads the table left by the latest build. The fixed order lets the result be compared
    // directly with a list of expected ids.
    std::vector<int> Listed()
    {
        std::vector<int> ids;
        db::Cursor c(job, QStringLiteral("SELECT ant_sys_id FROM TempCloseUpDisplay ORDER BY ant_sys_id;"));
        for (c.MoveFirst(); !c.Eof(); c.MoveNext())
            ids.push_back(c.Int(QStringLiteral("ant_sys_id")));
        return ids;
    }
};

}  // namespace

// Stations sit on and beside the edges of the frequency windows, so a window that left out its end
// points would lose ids.
TEST_F(CloseUpAMTest, RelationsSelectClosedFrequencyWindows)
{
    // Facilities at these offsets from the 1000 kHz job frequency.
    const int offsets[] = {0, 5, 15, 20, 25, 35, 36, -15, -20, -25};
    int id = 0;
    // The id is raised before use, so offset 0 gets id 1 and offset -25 gets id 10.
    for (int off : offsets) {
        ++id;
        AddStation(id, static_cast<float>(1000 + off), static_cast<float>(1000 + off));
    }
    struct Choice {
        std::array<bool, 4> relations;
        std::vector<int> listed;  // ids (1-based index into offsets)
    };
    // In the second choice only the third relation is off: ids 4 and 9 (20 and -20 kHz) drop out,
    // while 3 and 8 (15 and -15 kHz) stay because the second relation covers them too. Id 7 at 36
    // kHz lies outside every window and appears only in the last choice, where no relation is set
    // and nothing is filtered by frequency.
    const Choice choices[] = {
        {{false, true, false, false}, {2, 3, 8}},                  // f+5..f+15, f-15..f-5
        {{true, true, false, true}, {1, 2, 3, 5, 6, 8, 10}},       // 20 and -20 kHz not
        {{false, false, true, true}, {3, 4, 5, 6, 8, 9, 10}},      // f+15..f+35, f-35..f-15
        {{false, false, false, false}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    auto& v = modStationList::View();
    auto& flags = modStationList::Current().gAMFilterFlags;
    // Set beforehand so that the check after the loop can tell whether a close-up build, run with
    // other relations, has overwritten it.
    flags[modStationList::kAMRelationFlag0] = true;
    for (const Choice& c : choices) {
        // Only the first four entries vary between choices, so a change in the listed ids comes
        // from the relations alone.
        v.amAffected2 = {c.relations[0], c.relations[1], c.relations[2], c.relations[3], false, false, true,
                         false, false, false, false};
        // Each pass builds into the same job, so the new table must replace the rows of the last
        // one. The assertion stops the test before stale rows could be compared.
        ASSERT_EQ(modCloseUp::NewCloseupData(job), BuildOutcome::Complete);
        EXPECT_EQ(Listed(), c.listed);
    }
    // The relation flags are the job list's; the close-up leaves them alone.
    EXPECT_TRUE(flags[modStationList::kAMRelationFlag0]);
    EXPECT_TRUE(flags[modStationList::kAMHoursFlag0 + 2]);  // Unlimited
}

// Separates the frequency that selects a station from the one that is shown, and covers an
// application without a facility row.
TEST_F(CloseUpAMTest, FrequencyComesFromTheFacilityAndDistancesFromTheCentre)
{
    // The application's 1010 kHz is 10 kHz from the job and falls in the 5 to 15 kHz window chosen
    // below; the facility's 1500 kHz does not. The station is listed all the same, so selection
    // goes by the application and display by the facility.
    AddStation(1, 1010, 1500);
    // With no facility row the station must stay in the list, with frequency 0 and the call sign
    // "Unknown".
    AddStation(2, 1010, 0, false);
    auto& v = modStationList::View();
    v.amAffected2 = {false, true, false, false, false, false, false, false, false, false, false};
    ASSERT_EQ(modCloseUp::NewCloseupData(job), BuildOutcome::Complete);
    db::Cursor c(job, QStringLiteral("SELECT * FROM TempCloseUpDisplay ORDER BY ant_sys_id;"));
    ASSERT_EQ(c.RecordCount(), 2);
    EXPECT_EQ(c.Double(QStringLiteral("frequency")), 1500.0);
    EXPECT_EQ(c.Text(QStringLiteral("adjacency")), QStringLiteral(" "));
    EXPECT_NEAR(c.Double(QStringLiteral("target_distance")), 6.0, 0.05);  // east of the centre
    // The sign runs against the bearing: a station 6 km east of the centre has an offset of -6.
    EXPECT_NEAR(c.Double(QStringLiteral("offset_right")), -6.0, 0.05);
    EXPECT_EQ(c.Int(QStringLiteral("target_bearing")), 90);
    c.MoveNext();
    EXPECT_EQ(c.Double(QStringLiteral("frequency")), 0.0);
    EXPECT_EQ(c.Text(QStringLiteral("fac_callsign")), QStringLiteral("Unknown"));
    EXPECT_EQ(c.Text(QStringLiteral("adjacency")), QStringLiteral(" "));
}
