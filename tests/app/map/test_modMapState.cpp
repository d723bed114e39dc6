/*
 * Exercises the map state that the program shares globally: the history of map centres, the job's
 * channel and the datum of the job centre. The tests set fields on the shared objects and read the
 * answers back from them. PublishMapState carries the values over to the station lists' view, so
 * it has to run after the fields are set and before the view is read.
 */
#include "app/allocation/modStationList.h"
#include "app/core/modGlobals.h"
#include "app/map/modMapState.h"

#include <gtest/gtest.h>

namespace {

// The state outlives a test, so it is reset on both sides: TearDown runs SetUp again to leave
// nothing behind for tests elsewhere in the program.
struct MapStateTest : ::testing::Test {
    void SetUp() override
    {
        ResetGlobals();
        ResetMapState();
        ResetMapPanel();
        modStationList::ResetForTests();
    }
    void TearDown() override { SetUp(); }
};

std::pair<double, double> Centre(const std::optional<clsLatLon>& p)
{
    // An empty step becomes -999, which is no latitude or longitude, so a comparison fails plainly
    // instead of reading an empty optional.
    return p ? std::pair{p->Lat, p->Lon} : std::pair{-999.0, -999.0};
}

TEST_F(MapStateTest, RecentreHistoryUndoRedo)
{
    StartRecentreQueue(40.0, -75.0);
    EXPECT_FALSE(CanUndoRecentre());
    EXPECT_FALSE(CanRedoRecentre());
    EXPECT_FALSE(StepRecentre(-1).has_value());

    PushRecentre(41.0, -75.0);  // A
    PushRecentre(42.0, -75.0);  // B
    PushRecentre(43.0, -75.0);  // C
    EXPECT_EQ(MapState().RDQcc, 4);
    EXPECT_EQ(Centre(StepRecentre(-1)), (std::pair{42.0, -75.0}));
    EXPECT_EQ(Centre(StepRecentre(-1)), (std::pair{41.0, -75.0}));
    EXPECT_TRUE(CanRedoRecentre());
    EXPECT_EQ(Centre(StepRecentre(+1)), (std::pair{42.0, -75.0}));
    EXPECT_EQ(Centre(StepRecentre(+1)), (std::pair{43.0, -75.0}));
    // A step past the newest centre returns nothing and moves nothing: the position is still 4,
    // counting the starting centre and A, B and C.
    EXPECT_FALSE(StepRecentre(+1).has_value());
    EXPECT_EQ(MapState().RDQcc, 4);
}

TEST_F(MapStateTest, RecentreAfterUndoDropsUndoneCentres)
{
    StartRecentreQueue(40.0, -75.0);
    PushRecentre(41.0, -75.0);
    PushRecentre(42.0, -75.0);
    StepRecentre(-1);              // showing 41
    PushRecentre(45.0, -70.0);     // new branch
    // The three left are 40, 41 and 45. The undone 42 was cut off by the push, so there is nothing
    // to redo and a step back from 45 shows 41.
    EXPECT_EQ(MapState().RDQs.size(), 3u);
    EXPECT_FALSE(CanRedoRecentre());
    EXPECT_EQ(Centre(StepRecentre(-1)), (std::pair{41.0, -75.0}));
}

TEST_F(MapStateTest, JobChanFollowsModeAndPanel)
{
    struct Case {
        int mode;
        bool panel;
        int expected;
    };
    const Case cases[] = {
        {ModeNone, false, 220}, {ModeNone, true, 220}, {ModeFM, false, 201}, {ModeFM, true, 265},
        {ModeTV, true, 33},     {ModeAM, false, 1230}, {ModeAM, true, 1580},
    };
    for (const auto& c : cases) {
        // Clears the panel functions of the previous case; otherwise AM without a panel would
        // still find the 1580 set for the TV case before it.
        ResetMapPanel();
        Globals().gProgramMode = c.mode;
        MapState().loadedChannel = 201;
        MapState().JobFreq = 1230;
        if (c.panel) {
            MapPanel().fmChannel = [] { return 265; };
            MapPanel().tvChannel = [] { return 33; };
            MapPanel().amFreqText = [] { return QStringLiteral("1580"); };
        }
        EXPECT_EQ(JobChan(), c.expected) << "mode " << c.mode << " panel " << c.panel;
    }
}

TEST_F(MapStateTest, PublishFeedsTheStationLists)
{
    Globals().gProgramMode = ModeFM;
    auto& m = MapState();
    m.JobName = "/tmp/job.tdb";
    // 40.5 and -74.25 are exact in float, so the equality check on the published place needs no
    // tolerance.
    m.SetCentre(GeoPlace::Nad83(40.5f, -74.25f));
    m.JobClass = "C3";
    m.loadedChannel = 250;
    m.mouseDown = GeoPlace::Nad83(41.0, -73.0);
    PublishMapState();
    const auto& v = modStationList::View();
    EXPECT_EQ(v.JobName, "/tmp/job.tdb");
    EXPECT_EQ(v.jobCentre, GeoPlace::Nad83(40.5f, -74.25f));
    EXPECT_EQ(v.JobClass, "C3");
    EXPECT_EQ(v.JobChan, 250);
    EXPECT_EQ(v.closeUpCentre.Place(), GeoPlace::Nad83(41.0, -73.0));
}

// The centre is held in the map's NAD 83 whatever datum it is given in: a NAD 27
// place (the grids' own published example, data/nadcon/README.md) is shifted,
// and the lists below the map are handed the shifted place.
TEST_F(MapStateTest, ACentreGivenInNad27IsHeldAtItsNad83Place)
{
    const double lat83 = 46.0654821, lon83 = -120.0680908;   // published, to 0.1 m
    MapState().SetCentre(GeoPlace::Nad27(46.0656290, -120.0669370));
    const GeoPlace& c = MapState().Centre();
    EXPECT_EQ(c.GetDatum(), Datum::NAD83);
    // 0.15 m turned into degrees, at about 111 km to a degree of latitude and 77 km to one of
    // longitude here. The shift is about 16 m in latitude and 89 m in longitude, so an unshifted
    // place would fail.
    EXPECT_NEAR(c.Lat(), lat83, 0.15 / 111000.0);
    EXPECT_NEAR(c.Lon(), lon83, 0.15 / 77000.0);
    PublishMapState();
    EXPECT_EQ(modStationList::View().jobCentre, c);
    // One given in NAD 83 is kept to the last figure.
    MapState().SetCentre(GeoPlace::Nad83(lat83, lon83));
    EXPECT_EQ(MapState().Centre(), GeoPlace::Nad83(lat83, lon83));
}

}  // namespace
