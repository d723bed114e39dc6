#include "app/allocation/modStationList.h"
#include "app/core/modGlobals.h"
#include "app/map/modMapState.h"

#include <gtest/gtest.h>

namespace {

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
    m.joblat = 40.5f;
    m.joblon = -74.25f;
    m.JobClass = "C3";
    m.loadedChannel = 250;
    m.gMouseDownLat = 41.0;
    m.gMouseDownLon = -73.0;
    PublishMapState();
    const auto& v = modStationList::View();
    EXPECT_EQ(v.JobName, "/tmp/job.tdb");
    EXPECT_EQ(v.jobCentre, GeoPlace::Nad83(40.5f, -74.25f));
    EXPECT_EQ(v.JobClass, "C3");
    EXPECT_EQ(v.JobChan, 250);
    EXPECT_DOUBLE_EQ(v.gCntrLat, 41.0);
    EXPECT_DOUBLE_EQ(v.gCntrLon, -73.0);
}

}  // namespace
