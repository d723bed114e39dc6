// The station a TV job was built around, found in a job database made here.
#include "JobsFixture.h"

#include "app/jobs/JobTVStation.h"

namespace {

class JobTVStationTest : public JobsTest {
protected:
    void SetUp() override
    {
        JobsTest::SetUp();
        file = path("jobs/job.tdb");
        ASSERT_TRUE(CreateEmptyTVJobDB(file, false));
        db::Database d(file, db::OpenMode::ReadWrite);
        // Site 46.6083 N 121.6722 W on channel 23. Channel 23 rows: 21 some
        // 300 m north-east with its heights, 22 some 700 m east without
        // them, 23 12 km off; 24 on channel 30 right at the site.
        d.Exec("INSERT INTO information (TChan, TLat, TLon) VALUES (23, 46.6083, 121.6722)");
        d.Exec("INSERT INTO tv_eng_data (application_id, facility_id, station_channel, vsd_service, biased_lat, "
               "biased_long, rcamsl_horiz_mtr, hag_rc_mtr) VALUES "
               "(22, 7, 23, 'LD', 136.6083, 301.6630, NULL, NULL),"
               "(21, 5, 23, 'DT', 136.6102, 301.6696, 1544.5, 62.0),"
               "(23, 9, 23, 'TX', 136.7163, 301.6722, 900, 30),"
               "(24, 6, 30, 'CA', 136.6083, 301.6722, 700, 20)");
    }
    QString file;
};

}  // namespace

TEST_F(JobTVStationTest, TheNearestRowOfTheJobsChannelWithinReach)
{
    struct Case {
        std::optional<std::pair<double, double>> site;   // east positive
        std::int32_t found;                               // 0: none
    };
    const Case cases[] = {
        {std::nullopt, 21},                                // the information row's site and channel
        {std::pair(46.6083, -121.6630), 22},               // beside the other one
        {std::pair(46.7163, -121.6722), 23},
        {std::pair(46.6600, -121.6722), 0},                // 5 km from every row
    };
    db::Database d(file, db::OpenMode::ReadOnly);
    for (const Case& c : cases) {
        const auto own = FindJobTVStation(d, c.site);
        EXPECT_EQ(own ? own->applicationId : 0, c.found) << c.found;
    }
    const auto own = FindJobTVStation(d);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->service, QStringLiteral("DT"));
    EXPECT_EQ(own->facilityId, 5);
    EXPECT_EQ(own->channel, 23);
    EXPECT_NEAR(own->lat, 46.6102, 1e-9);
    EXPECT_NEAR(own->lon, -121.6696, 1e-9);
    EXPECT_EQ(own->rcamsl_m, 1544.5f);
    EXPECT_EQ(own->agl_m, 62.0f);
    EXPECT_GT(own->distance_km, 0.2);
    EXPECT_LT(own->distance_km, 0.4);
    const auto bare = FindJobTVStation(d, std::pair(46.6083, -121.6630));
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->rcamsl_m);
    EXPECT_FALSE(bare->agl_m);
}

TEST_F(JobTVStationTest, AJobWithoutItsTablesOrSiteHasNone)
{
    {
        db::Database d(file, db::OpenMode::ReadWrite);
        d.Exec("UPDATE information SET TLat = NULL");
        EXPECT_FALSE(FindJobTVStation(d));
    }
    db::Database empty(path("empty.tdb"), db::OpenMode::ReadWriteCreate);
    EXPECT_FALSE(FindJobTVStation(empty));
}
