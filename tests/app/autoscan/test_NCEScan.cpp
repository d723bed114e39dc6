// The NCE contour AutoScan over given contour reaches, worked by hand.
#include "AutoScanFixture.h"

#include "app/autoscan/NCEScan.h"
#include "app/autoscan/ScanResults.h"

#include <QFileInfo>

#include <map>

using namespace astest;
using namespace autoscan;

namespace {

// Runs the NCE contour scan on a small job database with made-up contour distances, so that each
// blocked channel and percentage can be worked by hand. A test adds stations, sets their reach and
// the proposed distances in the fixture, and calls Run, which passes the fake contours and hooks
// to the scan and hands back the lists shown. The fakes read the fixture's fields at the time of
// the call, so a test may change them between two runs. The last test swaps the fakes for the
// program's own contour engine over flat terrain.
class NCEScanTest : public AutoScanTest {
protected:
    // Proposed contour distances on every radial, by row 1..10 (km).
    std::array<float, 10> propKm{20, 40, 30, 10, 40, 30, 10, 40, 30, 10};
    // Station reach toward the site by application id (km): protected,
    // co-, first-, second/third-adjacent interfering.
    std::map<int, std::array<float, 4>> reachKm;
    // Application ids for which the fake reach answers false, as if no contour could be found for
    // the station.
    std::vector<int> unreachable;
    QString scratchSeen;

    // The callbacks hold this fixture's pointer, not copies of its fields, so the returned object
    // must not outlive the test.
    ScanContours Fake()
    {
        ScanContours c;
        c.contours = [this](std::int32_t key, const QString& path, double, double, const std::vector<int>& curves,
                            const std::vector<float>&, std::vector<std::optional<std::array<float, 360>>>& d,
                            std::vector<std::shared_ptr<Contour>>& outlines) {
            // Contours are asked for the proposed station alone, under key 1, with ten curves in
            // one call; propKm has just ten rows, so a longer request would read past its end.
            EXPECT_EQ(key, 1);
            EXPECT_EQ(curves.size(), 10u);
            scratchSeen = path;
            d.assign(curves.size(), std::nullopt);
            outlines.assign(curves.size(), nullptr);
            for (std::size_t i = 0; i < curves.size(); ++i) {
                std::array<float, 360> r{};
                // The same distance on all 360 radials makes the station's bearing irrelevant to
                // the result; only distances count in this fixture.
                r.fill(propKm[i]);
                d[i] = r;
            }
        };
        c.reach = [this](LINEAffectedStation_Type& a, const QString&) {
            // This comes before the reachKm lookup, because at() throws for an id without an entry
            // and an unreachable station is given none.
            if (std::find(unreachable.begin(), unreachable.end(), a.application_id) != unreachable.end())
                return false;
            const auto& r = reachKm.at(a.application_id);
            std::copy(r.begin(), r.end(), a.ContourDist.begin());
            return true;
        };
        return c;
    }

    ContourSearch Search()
    {
        ContourSearch s;
        s.job = &job;
        s.log = [](const std::string&) {};
        return s;
    }

    // The lists are filled only if the scan calls showResults; a scan that ends without showing
    // leaves the caller's lists as they were.
    NCEScanResult Run(NCELists& lists, std::vector<std::string>* notes = nullptr)
    {
        ContourSearch s = Search();
        NCEScanInput in{kSiteLat, kSiteLon, 10.0, 300.0f, JobPath()};
        ContourScanHooks h;
        h.showResults = [&lists](const ChannelStatus& st, const ChannelValues& v) {
            lists = ShowNCEResults(st, v, 201, 220);
        };
        // The file handed to the report hook has to exist while the hook runs, so any clean-up of
        // it must come later.
        h.saveReport = [notes](const QString& path, const std::vector<std::string>& n) {
            EXPECT_TRUE(QFileInfo::exists(path));
            if (notes)
                *notes = n;
        };
        return AutoScanContoursNCE(s, in, Fake(), h);
    }
};

TEST_F(NCEScanTest, SortsTheReservedBandIntoClearPartialAndBlocked)
{
    // Searched as class C against: B 100 km (co 295, first 240, second/third
    // 128 km: short to 202..208), A 80 km (271 / 217 / 104: 208..214), and a
    // Canadian-border C at 100 km north of 40 degrees (tag "AC"; 304 / 249 /
    // 137: 212..218).
    AddFM(1, "KBBB", 205, "B", Place(100, 180));
    AddFM(2, "KAAA", 211, "A", Place(80, 270));
    AddFM(3, "CACC", 215, "C", Place(100, 0), "LIC", "A", "C");
    reachKm[1] = {99.0f, 50, 50, 5};    // 99 + 1.5 km reaches past the site: blocks 202..208
    reachKm[2] = {40.0f, 62, 45, 5};    // co-channel: its 62 km interfering contour overlaps the 20 km protected one by 2 km
    reachKm[3] = {120.0f, 50, 50, 5};   // holds the site; "AC" blocks one channel each side
    NCELists l;
    const NCEScanResult r = Run(l);
    EXPECT_EQ(r.end, NCEScanEnd::Complete);
    EXPECT_EQ(r.statusText, QStringLiteral("Scan Complete."));
    EXPECT_EQ(l.blocked, QStringList({"202\tin protected contour", "203\tin protected contour",
                                      "204\tin protected contour", "205\tin protected contour",
                                      "206\tin protected contour", "207\tin protected contour",
                                      "208\tin protected contour", "214\tin protected contour",
                                      "215\tin protected contour", "216\tin protected contour"}));
    // 211: gap 80 - 62 - 20 = -2 km of a 20 km radius, 10 percent: 90 % clear.
    // 213 and 217 face the AC station's protected contour (120 km) with the
    // 10 km second-adjacent contour: gap -30 km, 300 percent.
    EXPECT_EQ(l.possible, QStringList({"211\t090% clear", "213\t-200% clear", "217\t-200% clear"}));
    // 201, 219 and 220 lie outside all three search ranges and carry no percentage. The others
    // were searched but lose nothing: on 210 and 212 the first-adjacent gap is 80 - 45 - 20 = 15
    // km. 212 and 218, three channels from the AC station, stay at 100 % although 213 and 217, two
    // channels away, do not.
    EXPECT_EQ(l.clear, QStringList({"201", "219", "220", "209\t100% clear", "210\t100% clear", "212\t100% clear",
                                    "218\t100% clear"}));
    // No folder left would also be true if none had been made, so the path kept by the fake is
    // checked as well.
    EXPECT_EQ(ScratchFolders(), 0) << "the scratch database is removed";
    EXPECT_FALSE(scratchSeen.isEmpty());
}

// A station whose contours can't be had must not pass as harmless: it blocks its own channel and
// three on each side, and its callsign reaches both the report hook and the result.
TEST_F(NCEScanTest, AStationWithoutAReachBlocksAndIsNamed)
{
    AddFM(2, "KAAA", 211, "A", Place(80, 270));
    unreachable = {2};
    NCELists l;
    std::vector<std::string> notes;
    const NCEScanResult r = Run(l, &notes);
    // Blocked like a station holding the site: 208..214.
    ASSERT_EQ(l.blocked.size(), 7);
    EXPECT_EQ(l.blocked.front(), QStringLiteral("208\tin protected contour"));
    EXPECT_EQ(l.blocked.back(), QStringLiteral("214\tin protected contour"));
    EXPECT_EQ(notes, std::vector<std::string>({"KAAA"}));
    EXPECT_EQ(r.stationsWithoutContours, notes);
}

TEST_F(NCEScanTest, NoAffectedStationShowsEveryChannelClear)
{
    // At 300 km the station is beyond the 271 km co-channel distance for class A. It has no
    // reachKm entry, so asking for its reach would throw.
    AddFM(9, "KFAR", 210, "A", Place(300, 0));
    NCELists l;
    const NCEScanResult r = Run(l);
    EXPECT_EQ(r.end, NCEScanEnd::NoneAffected);
    EXPECT_EQ(l.clear.size(), 20);
    EXPECT_TRUE(l.possible.isEmpty() && l.blocked.isEmpty());
    EXPECT_TRUE(r.statusText.startsWith(QLatin1String("Scan Complete.")));
    for (std::int32_t v : r.callerTable)
        EXPECT_EQ(v, 3);
}

// The same station leaves 211 at 90 % when the protected row is 20 km. With that row at zero the
// share would be a division by zero, so 100 % shows that the row was skipped.
TEST_F(NCEScanTest, AZeroProposedDistanceIsPassedOverNotDividedBy)
{
    AddFM(2, "KAAA", 211, "A", Place(80, 270));
    reachKm[2] = {40.0f, 62, 45, 5};
    propKm[0] = 0;   // no protected contour on any radial
    NCELists l;
    const NCEScanResult r = Run(l);
    EXPECT_EQ(r.end, NCEScanEnd::Complete);
    EXPECT_NEAR(r.pctClear[211], 100.0f, 1e-4);
    // No proposed contour at all: the station bears on its channels but
    // nothing measures an overlap, so they stay wholly clear.
    std::fill(std::begin(propKm), std::end(propKm), 0.0f);
    // Run builds new fakes that read propKm again, so the zeros just filled in take effect here.
    const NCEScanResult none = Run(l);
    EXPECT_EQ(none.end, NCEScanEnd::Complete);
    for (int c : {209, 211, 213})
        EXPECT_NEAR(none.pctClear[static_cast<std::size_t>(c)], 100.0f, 1e-4) << c;
}

TEST_F(NCEScanTest, CancelStopsTheScanAndRemovesTheScratchDatabase)
{
    AddFM(2, "KAAA", 211, "A", Place(80, 270));
    reachKm[2] = {40.0f, 62, 45, 5};
    ContourSearch s = Search();
    ContourScanHooks h;
    int asked = 0;
    // The first question is answered no and the second yes, so the scan has begun its work before
    // it is stopped.
    h.cancelled = [&asked] { return ++asked > 1; };
    bool shown = false;
    h.showResults = [&shown](const ChannelStatus&, const ChannelValues&) { shown = true; };
    // The scan is called directly because Run sets its own showResults and offers no way to
    // cancel.
    const NCEScanResult r = AutoScanContoursNCE(s, {kSiteLat, kSiteLon, 10, 300, JobPath()}, Fake(), h);
    EXPECT_EQ(r.end, NCEScanEnd::Cancelled);
    EXPECT_FALSE(shown);
    EXPECT_EQ(ScratchFolders(), 0);
}

TEST(NCERules, LevelsLabelsAndRadials)
{
    struct Case {
        const char* tag;
        std::int16_t cls;
        int channel;
        std::array<float, 4> levels;
        const char* label;
    };
    // Levels stand in the order protected, co-channel, first-adjacent, second/third-adjacent. For
    // AC the last three follow the protected one: 58 gives 38, 52 and 78, and 54 gives 34, 48 and
    // 74. Elsewhere they stay 40, 54 and 100. With an empty tag the channel decides: class 7 has
    // 60 on 210 but 54 on 221.
    const Case cases[] = {
        {"AM", 7, 210, {54, 40, 54, 100}, "B"},  {"AM", 6, 210, {57, 40, 54, 100}, "B1"},
        {"AM", 4, 210, {60, 40, 54, 100}, "X"},  {"AC", 12, 210, {58, 38, 52, 78}, "X"},
        {"AC", 7, 210, {54, 34, 48, 74}, "X"},   {"", 7, 210, {60, 40, 54, 100}, "X"},
        {"", 7, 221, {54, 40, 54, 100}, "B"},    {"", 6, 240, {57, 40, 54, 100}, "B1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NCEStationLevels(c.tag, c.cls, c.channel), c.levels) << c.tag << c.cls << " " << c.channel;
        EXPECT_EQ(NCEClassLabel(c.tag, c.cls, c.channel), c.label) << c.tag << c.cls << " " << c.channel;
    }
    // The bearing is turned by 180 degrees and a half goes to the even radial: 270.5 gives 270 and
    // 271.5 gives 272. 359.6 becomes 539.6, rounds to 540 and wraps to 180.
    EXPECT_EQ(ProposedRadial(90.5), 270);
    EXPECT_EQ(ProposedRadial(91.5), 272);
    EXPECT_EQ(ProposedRadial(359.6), 180);
}

}  // namespace

#include "app/contours/ContourEngine.h"
#include "app/contours/FMClassTable.h"

namespace {

// The program's FM contour engine over flat terrain (every radial average
// 0 m): a class C station 10 km away on 210 holds the site in its 60 dBu
// contour and blocks 207 to 213.
TEST_F(NCEScanTest, TheProgramContourEngineBlocksAroundANearbyStation)
{
    Globals().gResourceFolder = QStringLiteral(ORBALYX_DATA_DIR);
    InitContour();
    // The engine is shared by the whole program, so its terrain callbacks are kept here and put
    // back after the scan.
    ContourTerrain saved = ContourEngine().terrain;
    ContourTerrain& t = ContourEngine().terrain;
    t.calcRadials = [](double, double, std::int16_t& n, std::array<float, 360>& r, std::int16_t& tres) {
        n = 360;
        r.fill(0);
        tres = 2;
        return true;
    };
    t.calcOneRadial = [](double, double, float, int) { return 0.0f; };
    t.hatNRadsSilent = [](double, double, int, int, std::array<HATRadInfo, 12>&) { return 0.0f; };
    t.bestDataHeight = [](double, double) { return 0.0f; };
    const Point at = Place(10, 45);
    // Positions are stored as whole numbers of 14400 to the degree, a quarter of an arc second
    // each, with west longitude positive; hence the minus sign. 40.5 degrees north would be stored
    // as 583200.
    job.Execute(QStringLiteral("INSERT INTO fm_data (application_id, lat, lon, fac_callsign, border_code, "
                               "fm_dom_status, station_channel, station_class, app_service, rule_73_215_req_ind, "
                               "da_ind, max_horiz_erp, horiz_erp, vert_erp, haat_horiz_rc_mtr, rcamsl_horiz_mtr) "
                               "VALUES (7, ?1, ?2, 'KBIG', '', 'LIC', 210, 'C', 'FM', 'Y', 'N', 100, 100, 100, 600, "
                               "600);"),
                std::llround(at.lat * 14400.0), std::llround(-at.lon * 14400.0));
    ContourSearch s = Search();
    ContourScanHooks h;
    NCELists l;
    h.showResults = [&l](const ChannelStatus& st, const ChannelValues& v) { l = ShowNCEResults(st, v, 201, 220); };
    const NCEScanResult r = AutoScanContoursNCE(s, {kSiteLat, kSiteLon, 10.0, 100.0f, JobPath()}, ProgramContours(), h);
    // Restored before the first ASSERT, which returns from the test on failure and would otherwise
    // leave the flat terrain in place for later tests.
    ContourEngine().terrain = saved;
    ASSERT_EQ(r.stations.size(), 1u);
    EXPECT_TRUE(r.stationsWithoutContours.empty());
    // The station is only 10 km away, so a protected reach above 50 km holds the site with a wide
    // margin and small changes in the curves won't upset the test.
    EXPECT_GT(r.stations[0].ContourDist[0], 50.0f);
    for (int c = 207; c <= 213; ++c)
        EXPECT_EQ(r.status[static_cast<std::size_t>(c)], kInProtected) << c;
    EXPECT_EQ(l.blocked.size(), 7);
    EXPECT_EQ(ScratchFolders(), 0);
}

}  // namespace
