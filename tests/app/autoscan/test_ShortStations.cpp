// The station conditions, short-station searches and separation tests of the
// contour AutoScans, compared by the stations they select.
#include "AutoScanFixture.h"

#include "app/autoscan/ScanResults.h"
#include "app/autoscan/ShortStations.h"

#include <set>

using namespace astest;
using namespace autoscan;

namespace {

// These tests put a few FM stations at known distances and bearings from one site, run the
// AutoScan searches over them and compare the stations, channel statuses and clearances that come
// back. Stations are added first; Selected and Search then prepare the scan table, so a station
// added after either call is not part of that preparation. Search hands out a ContourSearch that
// points at the fixture's job and logs into the fixture, so it must not outlive the test. Class
// numbers follow the search's own scale, where 4 is class A and 12 is class C.
class ShortStationsTest : public AutoScanTest {
protected:
    // Runs one generated condition as a real query and collects the first column. The set drops
    // row order and repeats, so a case states only which stations pass.
    std::set<int> Selected(WhereDialect d, int channel, const StationChoices& c, bool xl, bool lp, int mode)
    {
        PrepareScanTable(job);
        db::Statement st = PrepareStations(job, QStringLiteral("application_id"), BuildWhere(d, channel, c, xl, lp, mode));
        std::set<int> ids;
        while (st.Step())
            ids.insert(st.GetInt(0));
        return ids;
    }
    ContourSearch Search(int cls = 12)
    {
        ContourSearch s;
        s.job = &job;
        s.proposed.site = GeoPlace::Nad83(kSiteLat, kSiteLon);
        s.proposed.station_class_num = static_cast<std::int16_t>(cls);
        s.log = [this](const std::string& t) { logged.push_back(t); };
        PrepareScanTable(job);
        return s;
    }
    std::vector<std::string> logged;
};

TEST_F(ShortStationsTest, ConditionsSelectByRelationBandClassAndStatus)
{
    // The proposal is on 210, so the stations stand for co-channel (1, 7), first adjacent (3, 5),
    // second adjacent (4, 6) and 53 channels up (2). Stations 5 and 8 are in no expected set: 5 is
    // deleted without the two further class arguments that 6 has, and 8 is outside the
    // three-channel reach.
    AddFM(1, "KCO", 210, "A", Place(50, 0));
    AddFM(2, "KIF", 263, "A", Place(50, 0));           // 210 + 53
    AddFM(3, "KTX", 211, "DX", Place(50, 0));
    AddFM(4, "KLP", 212, "L1", Place(50, 0));
    AddFM(5, "KDE", 209, "A", Place(50, 0), "DEL");
    AddFM(6, "CBR", 208, "A", Place(50, 0), "DEL", "A", "A");
    AddFM(7, "U.N.", 210, "A", Place(50, 0), "VAC");
    AddFM(8, "KFAR", 214, "A", Place(50, 0));           // four channels away
    StationChoices all;
    StationChoices noVacant = all;
    noVacant.VA = false;
    struct Case {
        WhereDialect dialect;
        StationChoices choices;
        bool xl, lp;
        int mode;
        std::set<int> ids;
    };
    // With all five relation choices off no channel relation is left to match, so the result must
    // be empty, not unfiltered.
    StationChoices none = all;
    none.Pri = none.First = none.Second = none.Third = none.IFreq = false;
    // The first two rows differ only in the two flags, which drop the DX and L1 stations 3 and 4.
    // Mode 1 loses station 2 because 263 is above 220, and mode 2 keeps nothing else.
    const Case cases[] = {
        {WhereDialect::Separation, all, true, true, 0, {1, 2, 3, 4, 6, 7}},
        {WhereDialect::Separation, all, false, false, 0, {1, 2, 6, 7}},
        {WhereDialect::Contour, all, false, false, 1, {1, 3, 4, 6, 7}},   // no class filters, below 221
        {WhereDialect::Contour, all, true, true, 2, {2}},                 // above 220
        {WhereDialect::Line, noVacant, true, true, 4, {1, 2, 3, 4, 6, 7}}, // the U.N. vacancy always
        {WhereDialect::Contour, noVacant, true, true, 3, {1, 2, 3, 4, 6}},
        {WhereDialect::Translator, none, true, true, 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Selected(c.dialect, 210, c.choices, c.xl, c.lp, c.mode), c.ids) << static_cast<int>(c.dialect);
}

TEST_F(ShortStationsTest, LineMethodFindsTagsAndMarksChannels)
{
    // Class C proposed against a C at 130 km: second/third adjacent search 137 km.
    AddFM(1, "CNAA", 205, "C", Place(130, 0, 39.9, kSiteLon), "LIC", "A", "C");  // north of 40: "AC"
    AddFM(2, "XMEX", 207, "C", Place(130, 180, 39.9, kSiteLon), "LIC", "A", "C"); // south: "AM"
    AddFM(3, QString(QChar(0x00A4)) + "KHID", 212, "Q9", Place(50, 90));          // hidden, no class: read as A
    ContourSearch s = Search();
    // The site moves to the same 39.9 degrees the stations were placed from; otherwise 130 km
    // would not be their distance from the proposal, and the 137 km search could miss them.
    s.proposed.site = GeoPlace::Nad83(39.9, s.proposed.site.Lon());
    ChannelStatus st = NewStatusTable();
    // Decided before the search runs, to show that the search leaves an earlier verdict alone.
    st[220] = kInProtected;
    const auto list = LINEFindShortStationsNCE(s, 12, st);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].application_id, 1);
    EXPECT_EQ(list[0].borderTag, "AC");
    EXPECT_EQ(list[1].borderTag, "AM");
    EXPECT_EQ(list[2].station_class, 4);
    // The bearing runs from the station back to the proposed site: the station lies due north, so
    // it reads 180 and not 0.
    EXPECT_NEAR(list[0].bearing, 180.0, 0.5);
    // Each station touches three channels either side: 205 covers 202 to 208, 207 covers 204 to
    // 210 and 212 covers 209 to 215. Only 201 and 216 to 219 are left to be marked clear.
    for (int c : {201, 216, 217, 218, 219})
        EXPECT_EQ(st[static_cast<std::size_t>(c)], kClear) << c;
    EXPECT_EQ(st[220], kInProtected) << "a decided channel is neither searched nor changed";
    EXPECT_EQ(st[205], kUndecided);
}

TEST_F(ShortStationsTest, AFailedSearchMarksItsChannelFailedNeverClear)
{
    AddFM(1, "KBAD", 210, "A", Place(50, 0), "LIC", "", "", QStringLiteral("bad"));
    ContourSearch s = Search();
    ChannelStatus st = NewStatusTable();
    LINEFindShortStationsNCE(s, 12, st);
    // The unreadable station on 210 spoils each channel whose search reaches it, 210 - 3 to 210 +
    // 3. Channel 206 is four away and still comes out clear.
    for (int c = 207; c <= 213; ++c)
        EXPECT_EQ(st[static_cast<std::size_t>(c)], kSearchFailed) << c;
    EXPECT_EQ(st[206], kClear);
    EXPECT_EQ(ShowNCEResults(st, NewValueTable(), 201, 220).blocked.front(), QStringLiteral("207\tsearch failed"));
}

TEST_F(ShortStationsTest, UnknownClassIsSearchedAsClassAAndLogged)
{
    AddFM(1, "KODD", 210, "Z9", Place(100, 0));
    ContourSearch s = Search();
    ChannelStatus st = NewStatusTable();
    FindShortStationsNCE(s, 12, st);
    ASSERT_EQ(s.affected.size(), 1u);   // C against A co-channel: 271 km
    EXPECT_EQ(st[210], kUndecided);
    // Stops the test here when nothing was logged, since front() on an empty vector is undefined.
    ASSERT_FALSE(logged.empty());
    EXPECT_NE(logged.front().find("KODD"), std::string::npos);
}

// The reserved band ends with channel 220 and the commercial band starts at 221: an NCE
// search of 218 to 220 finds the short-spaced reserved station on 220 and not the commercial
// one on 221; the NCE proposal's test against commercial stations on 220 meets the 221 one
// (first adjacent, A to A 72 km, 73.207(b)(1)) and not the co-channel 220 one.
TEST_F(ShortStationsTest, TheReservedBandEndsAtChannel220AndTheCommercialStartsAt221)
{
    AddFM(1, "KEDG", 220, "A", Place(30, 60));
    AddFM(2, "KCOM", 221, "A", Place(40, 200));
    ContourSearch s = Search(4);
    s.firstChan = 218;
    // Channel 221 is within three channels of all of 218 to 220, so only the band limit can keep
    // KCOM out of the result.
    s.lastChan = 220;
    ChannelStatus st = NewStatusTable();
    FindShortStationsNCE(s, 4, st);
    // A station short to more than one of the three channels counts once in the set.
    std::set<int> found;
    for (const AffectedStation_Type& a : s.affected)
        found.insert(a.application_id);
    EXPECT_EQ(found, std::set<int>({1}));

    std::int16_t status = 0;
    float value = 0;
    CheckFor207ConflictNCE(s, 220, status, value);
    EXPECT_EQ(status, k207Conflict);
    // About 40 - 72 = -32 km. Had the co-channel station on 220 been counted, 30 - 115 = -85 would
    // have been the worse value and been returned instead.
    EXPECT_NEAR(value, KmFromSite(Place(40, 200)) - 72, 0.01);
}

TEST_F(ShortStationsTest, SeparationTestsTakeTheWorstClearance)
{
    // Proposed A on 250; 73.207(b)(1) Table 1 A to A co-channel 115 km;
    // 73.215(e) A to A co-channel 92 km.
    AddFM(1, "KFIV", 250, "A", Place(110, 0));
    AddFM(2, "KTWO", 250, "A", Place(113, 180));
    ContourSearch s = Search(4);
    // Starting both at 9 proves that the checks write their outputs even when the answer is 0.
    std::int16_t status = 9;
    float value = 9;
    CheckFor215Conflict(s, 250, status, value);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(value, 0);
    // Both stations clear the 92 km of 73.215 but are short of the 115 km of 73.207, so the first
    // check finds no conflict and this one no clearance.
    CheckFor207Clear(s, 250, status, value);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(value, 0);
    ChannelStatus st = NewStatusTable();
    ChannelValues v = NewValueTable();
    Filter207Clears(s, st, v);
    EXPECT_EQ(st[250], 0);
    EXPECT_EQ(st[260], kClear);
    EXPECT_EQ(v[260], 100);
    EXPECT_EQ(st[219], 0) << "the clear filter covers 220 to 300";
    ContourSearch s2 = Search(4);
    s2.firstChan = 245;
    s2.lastChan = 255;
    ChannelStatus st2 = NewStatusTable();
    ChannelValues v2 = NewValueTable();
    Filter207ConflictsNCE(s2, st2, v2);
    EXPECT_EQ(st2[250], k207Conflict);
    // The worst clearance wins: 110 - 115 = -5 km, not the -2 km of the station at 113 km.
    EXPECT_NEAR(v2[250], KmFromSite(Place(110, 0)) - 115, 0.01);
}

TEST_F(ShortStationsTest, OverlapPercentage)
{
    auto circle = [](double lat, double lon, float km) {
        std::array<float, 360> r{};
        r.fill(km);
        Contour c;
        // Create takes longitude before latitude, the reverse of this lambda. All circles share
        // the site as second point, even the one centred elsewhere.
        c.Create(360, r, lon, lat, kSiteLon, kSiteLat, GeoCalc(false));
        return c;
    };
    const Contour small = circle(kSiteLat, kSiteLon, 10);
    const Contour big = circle(kSiteLat, kSiteLon, 20);
    const Point far = Place(100, 90);
    const Contour away = circle(far.lat, far.lon, 10);
    EXPECT_FLOAT_EQ(ContourOverlapPercentage(&small, nullptr), 100.0f);
    EXPECT_FLOAT_EQ(ContourOverlapPercentage(&small, &away), 100.0f);
    EXPECT_NEAR(ContourOverlapPercentage(&small, &big), 0.0f, 1e-3);
    // The result is the share of the first contour outside the second, so argument order matters:
    // 100 - 100/400 x 100 = 75 percent of the big circle, but nothing of the small one.
    EXPECT_NEAR(ContourOverlapPercentage(&big, &small), 75.0f, 1e-2);
}

}  // namespace
