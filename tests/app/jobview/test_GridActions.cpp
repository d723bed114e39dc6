// The station table's sort order as its query reads it, and the grid's
// actions on the job's tables: hiding a station and centring the map on one.
#include "tests/app/jobview/StationJobFixture.h"

#include "app/jobview/MapLink.h"
#include "app/jobview/modGridActions.h"
#include "app/jobview/modHitTests.h"
#include "app/jobview/modStationQuery.h"
#include "app/map/modMapState.h"

#include <optional>
#include <utility>

using modPanelState::Panel;

namespace {

class StationGridTest : public jvtest::StationJobTest {};

struct SortCase {
    int mode;
    const char* orderBy;
    const char* field;
    bool ascending;
};

TEST(StationTableSort, TheOrderIsReadAsTheQueryUsesIt)
{
    // An empty Orderby falls back to a field that depends on the program mode, ascending.
    // Otherwise the field is the first word, and "desc" in either case turns the direction; "ASC"
    // or no second word means ascending.
    const SortCase cases[] = {
        {ModeFM, "", "target_clearance_207", true},   {ModeTV, "", "D2A_clearance", true},
        {ModeAM, "", "target_distance", true},        {ModeFM, "fac_callsign desc", "fac_callsign", false},
        {ModeTV, "target_bearing ASC", "target_bearing", true}, {ModeAM, "comm_city", "comm_city", true},
        {ModeFM, "fac_callsign DESC", "fac_callsign", false},
    };
    for (const SortCase& c : cases) {
        stationquery::MapChoices map;
        map.Orderby = QString::fromLatin1(c.orderBy);
        const auto order = stationquery::TableSortOrder(c.mode, map);
        EXPECT_EQ(order.field, QString::fromLatin1(c.field)) << c.orderBy;
        EXPECT_EQ(order.ascending, c.ascending) << c.orderBy;
    }
}

TEST_F(StationGridTest, HiddenStationsAreNeverNamedOnHover)
{
    MakeFMJob();
    // The pointer is placed exactly on KAAA. The other three stations are tens of kilometres away,
    // far beyond the reach of 2, so no other name can appear.
    Panel().MapRange = 30;
    MapState().MouseReach = 2.0;
    auto hover = [] {
        hittests::MouseNearStation(GeoPlace::Nad83(30.0, -81.25));
        return jobview::MapTooltip();
    };
    EXPECT_EQ(hover(), QStringLiteral(" KAAA"));
    // The hide and unhide actions take no argument; they work on the station selected here, KAAA.
    Panel().gSelAppID = 1;
    gridactions::mnuPUGridHide_Click();
    // Hiding changes the call sign in fm_data, while hovering reads tempdisplay. This copies the
    // name across, so it has to be called after each action and before the next hover.
    auto copyToList = [this] {
        db::Database job(Globals().gJobDBPath);
        job.Execute(QStringLiteral("UPDATE tempdisplay SET fac_callsign = ? WHERE application_id = 1"), StoredCall(1));
    };
    copyToList();
    EXPECT_EQ(hover(), QString());
    gridactions::mnuPUGridunHide_Click();
    copyToList();
    EXPECT_EQ(hover(), QStringLiteral(" KAAA"));
    // Hiding marks fm_data: outside FM jobs nothing is written.
    Globals().gProgramMode = ModeAM;
    // The station was unhidden above, so its stored name is plain. It must still be plain after a
    // hide in AM mode.
    gridactions::mnuPUGridHide_Click();
    EXPECT_EQ(StoredCall(1), QStringLiteral("KAAA"));
}

TEST_F(StationGridTest, CenterMapHereUsesEachServicesTable)
{
    db::Database job(Globals().gJobDBPath);
    // Every filled table uses id 7 with its own position, so the centre shows which table was
    // read. By units: 432000 / 14400 = 30 and 1170000 / 14400 = 81.25 west; 410400 / 14400 = 28.5
    // and 1166400 / 14400 = 81 west.
    job.Exec(QStringLiteral("CREATE TABLE fm_data (application_id int, lat int, lon int);"
                            "CREATE TABLE am_data (application_id int, lat int, lon int);"
                            "CREATE TABLE tv6_data (application_id int, lat int, lon int);"
                            "CREATE TABLE tv_eng_data (application_id int, biased_lat float, biased_long float);"
                            "CREATE TABLE am_ant_sys (application_id int, dLat float, dLon float);"
                            "INSERT INTO fm_data VALUES (7, 432000, 1170000);"
                            "INSERT INTO am_data VALUES (7, 410400, 1166400);"
                            "INSERT INTO tv_eng_data VALUES (7, 118.5, 261.25);"
                            // The NADCON grid's example (data/nadcon/README.md): NAD 27 46.0656290 N,
                            // 120.0669370 W is NAD 83 46.0654821 N, 120.0680908 W.
                            "INSERT INTO am_ant_sys VALUES (7, 46.0656290, -120.0669370);"));
    std::optional<std::pair<double, double>> moved;
    // The map's recentring is caught here, and an empty value means that no move was asked for.
    jobview::Map().recenter = [&](double lat, double lon) { moved = std::make_pair(lat, lon); };
    struct Case {
        int mode;
        const char* source;
        std::optional<std::pair<double, double>> centre;
    };
    // Program mode and grid name choose the table together: the AM grid reads am_data in an FM job
    // but am_ant_sys, with its datum shift, in an AM job. For the TV row, 118.5 - 90 = 28.5 and
    // 261.25 - 180 = 81.25 west. An unknown service or another form moves nothing.
    const Case cases[] = {
        {ModeFM, "frmDispJobMap:FM|Grid", std::make_pair(30.0, -81.25)},
        {ModeFM, "frmDispJobMap:AM|Grid", std::make_pair(28.5, -81.0)},
        {ModeFM, "frmDispJobMap:XX|Grid", std::nullopt},
        {ModeFM, "frmOther|Grid", std::nullopt},
        {ModeTV, "frmDispJobMap:DT|Grid", std::make_pair(28.5, -81.25)},  // biased: lat + 90, 180 + lon west
        {ModeAM, "frmDispJobMap:AM|Grid", std::make_pair(46.0654821, -120.0680908)},
    };
    Panel().gSelAppID = 7;
    for (const auto& c : cases) {
        // Without this, the centre of the case before could pass for a move in a case that makes
        // none.
        moved.reset();
        Globals().gProgramMode = c.mode;
        Panel().gPopupSource = QString::fromLatin1(c.source);
        gridactions::mnuPUMapCenterHere_Click();
        // Must stop the test on a mismatch, since the checks below dereference the expected centre
        // whenever a move was made.
        ASSERT_EQ(moved.has_value(), c.centre.has_value()) << c.source;
        if (moved) {
            // Half a unit in the seventh decimal, the last place given in the expected NAD 83
            // position.
            EXPECT_NEAR(moved->first, c.centre->first, 5e-8) << c.source;
            EXPECT_NEAR(moved->second, c.centre->second, 5e-8) << c.source;
        }
    }
}

}  // namespace
