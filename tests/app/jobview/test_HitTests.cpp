/*
 * Checks what the pointer finds on the job map: stations, rings, contours, field measurements and
 * registered towers within reach, and also the colours read from the settings. A test fills a
 * database or installs a source callback, calls a hit test with a place, and reads the answer from
 * the shared map tooltip; the contour test reads the returned name instead. The pointer's reach is
 * global state that must be set before the call. Sorting, list text, ring geometry and radial
 * numbers are checked directly with tables of cases.
 */
#include "JobviewFixture.h"

#include "app/allocation/modMapColors.h"
#include "app/jobs/modDbState.h"
#include "app/jobview/modHitTests.h"
#include "app/map/modMapState.h"
#include "platform/db/Database.h"
#include "platform/tools/GeoCalc.h"

using hittests::NearItem_Type;
using modPanelState::Panel;

namespace {

class HitTest : public jvtest::JobviewTest {
protected:
    void SetUp() override
    {
        // Has to come first: it resets the globals and the map state that the lines below fill in.
        JobviewTest::SetUp();
        Globals().gHiddenMark = QString(QChar(0xA4));
        Globals().gHighlightMark = QString(QChar(0xBB));
        Globals().gProgramMode = ModeFM;
        Globals().gJobDBPath = tmp.filePath(QStringLiteral("job.tdb"));
        MapState().MouseReach = 1.0;
        MapState().SetPointer(GeoPlace::Nad83(30.0f, -81.0f));
    }
    void TearDown() override
    {
        // The sources are callbacks that may refer to locals of the finished test, so they are
        // taken out before anything else.
        hittests::SetContourSource(nullptr);
        hittests::SetFieldSource(nullptr);
        JobviewTest::TearDown();
    }
    // A point the given distance east of the origin.
    static std::pair<double, double> East(double lat, double lon, double km)
    {
        double la = 0, lo = 0;
        // The result comes back through the third and fourth arguments; the distance in km and the
        // bearing of 90 degrees follow them.
        GeoCalc::Instance().DestinationPoint(lat, lon, la, lo, km, 90.0);
        return {la, lo};
    }
};

TEST_F(HitTest, ListTextIsNearestFirstEachNameOnceWithoutHiddenStations)
{
    auto item = [](const char* name, float d, const char* service = "FM") {
        NearItem_Type n;
        n.name = QString::fromUtf8(name);
        n.distance = d;
        n.service = QString::fromLatin1(service);
        // The latitude repeats the distance, so the position handed back later tells which item
        // was named first.
        n.lat = d;
        return n;
    };
    struct Case {
        std::vector<NearItem_Type> items;
        bool amOn;
        const char* text;
        double firstLat;
    };
    // A repeated name shows once, at its nearest distance (0.3 and not 0.5). The bytes C2 A4 are
    // the hidden mark in UTF-8 and drop the station; C2 BB is the highlight mark, which is removed
    // from the name shown. An AM station is left out of an FM job's list unless amOn is set, and
    // then the first position is also that of the next station.
    const Case cases[] = {
        {{item("KFAR", 0.8f), item("KNEAR", 0.2f)}, false, ", KNEAR, KFAR", 0.2},
        {{item("KAAA", 0.5f), item("KAAA", 0.3f)}, false, ", KAAA", 0.3},
        {{item("\xC2\xA4KHID", 0.1f), item("KSEE", 0.4f)}, false, ", KSEE", 0.4},
        {{item("\xC2\xBBKHI", 0.1f)}, false, ", KHI", 0.1},
        {{item("WAMX", 0.1f, "AM"), item("KFM", 0.2f)}, false, ", KFM", 0.2},
        {{item("WAMX", 0.1f, "AM"), item("KFM", 0.2f)}, true, ", WAMX, KFM", 0.1},
        {{item("KAB", 0.1f), item("KA", 0.2f)}, false, ", KAB", 0.1},
        // A name shows as it is: its hidden characters by code, isolated where it needs it.
        {{item("K\u202EAB", 0.3f), item("\u05E7\u05D5\u05DC", 0.1f), item("KPL", 0.2f)}, false,
         ", \u2068\u05E7\u05D5\u05DC\u2069, KPL, \u2068K<U+202E>AB\u2069", 0.1},
    };
    for (const auto& c : cases) {
        // A copy, because SortByDistance reorders the list in place and the cases are const.
        auto items = c.items;
        hittests::SortByDistance(items);
        std::optional<std::pair<double, double>> first;
        // Fills first with the position of the first station that is really named, so a hidden one
        // at 0.1 does not count and 0.4 is returned.
        EXPECT_EQ(hittests::BuildListText(items, ModeFM, c.amOn, first), QString::fromUtf8(c.text));
        ASSERT_TRUE(first.has_value());
        // Compared as float, since the latitude was set from a float distance and 0.2f is not
        // equal to 0.2 as a double.
        EXPECT_FLOAT_EQ(first->first, c.firstLat);
    }
}

TEST_F(HitTest, StationsNearerThanTheReachAreNamed)
{
    {
        // The inner block ends the use of this connection before the hit test opens the same file.
        db::Database job(Globals().gJobDBPath);
        job.Exec(modStationList::FMCreateSql(QStringLiteral("tempdisplay"), true));
        const double far = 0.9;
        const auto a = East(30.0, -81.0, 0.4);
        const auto b = East(30.0, -81.0, far);
        const auto c = East(30.0, -81.0, 1.0005);   // just beyond the reach
        // The farther station is inserted first, so the order in the tooltip must come from the
        // distances and not from the rows.
        for (const auto& [call, p] : {std::pair{"KFAR", b}, std::pair{"KNEAR", a}, std::pair{"KOUT", c}})
            job.Execute(QStringLiteral("INSERT INTO tempdisplay (fac_callsign, lat, lon, service, target_clearance_207) "
                                       "VALUES (?, ?, ?, 'FM', -5);"),
                        QString::fromLatin1(call), p.first, p.second);
    }
    Panel().MapRange = 30;
    hittests::MouseNearStation(GeoPlace::Nad83(30.0, -81.0));
    EXPECT_EQ(jobview::MapTooltip(), QStringLiteral(" KNEAR, KFAR"));
    // One degree north is about 111 km away. The tooltip must be emptied, not left with the names
    // of the last hit.
    hittests::MouseNearStation(GeoPlace::Nad83(31.0, -81.0));
    EXPECT_EQ(jobview::MapTooltip(), QString());
}

TEST_F(HitTest, RingsAreHitOnlyWhereThePointersCircleCrossesThem)
{
    struct Case {
        float reach, ring, d;
        bool hit;
    };
    // The two circles cross when the distance lies strictly between |ring - reach| and ring +
    // reach. A ring of 10 with a reach of 1 is hit between 9 and 11, both ends excluded. A ring of
    // 0.3 is hit between 0.7 and 1.3, so 0.3 misses because the whole ring lies inside the
    // pointer's circle.
    const Case cases[] = {
        {1, 10, 9.5f, true}, {1, 10, 10.9f, true}, {1, 10, 9.0f, false}, {1, 10, 11.0f, false},
        {1, 10, 0.0f, false}, {1, 0.3f, 1.0f, true}, {1, 0.3f, 0.3f, false}, {1, 0.3f, 1.3f, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(hittests::RingHit(c.reach, c.ring, c.d), c.hit) << c.ring << " at " << c.d;

    // Through the table: a 10 km ring (not reduced) with a reach of 1 km.
    Set("Map", "gMapOptReduceRadii", QStringLiteral("0"));
    {
        db::Database job(Globals().gJobDBPath);
        job.Exec(modStationList::FMCreateSql(QStringLiteral("tempdisplay"), true));
        job.Execute(QStringLiteral("INSERT INTO tempdisplay (fac_callsign, lat, lon, service, radius_207, "
                                   "target_clearance_207) VALUES ('KRNG', 30.0, -81.0, 'FM', 10, -1);"));
    }
    Panel().MapRange = 30;
    // The same band of 9 to 11 km, now with real positions: 9.5 and 10.8 hit, 8.8 and 11.2 miss
    // and must clear the name left by the hit before them.
    for (const auto& [km, text] : {std::pair{9.5, "KRNG"}, std::pair{10.8, "KRNG"}, std::pair{8.8, ""}, std::pair{11.2, ""}}) {
        const auto p = East(30.0, -81.0, km);
        hittests::MouseNearRing(GeoPlace::Nad83(p.first, p.second), 207);
        EXPECT_EQ(jobview::MapTooltip(), QString::fromLatin1(text)) << km;
    }
}

TEST_F(HitTest, FieldMeasurementsNameTheNearestColouredPoint)
{
    MapState().MouseReach = 2.0;   // half of it, 1 km, is the field reach
    const auto p1 = East(30.0, -81.0, 0.3);
    const auto p2 = East(30.0, -81.0, 0.1);
    const auto p3 = East(30.0, -81.0, 0.2);
    const auto edge = East(30.0, -81.0, 1.0);
    hittests::SetFieldSource([&] {
        // The second point is the nearest at 0.1 km and gives the text. The last one lies exactly
        // under the pointer but has colour 0, so it is passed over.
        return std::vector<hittests::FieldPoint>{{p1.first, p1.second, 10.0, 5, 88.1f},
                                                 {p2.first, p2.second, 45.5, 5, 98.1f},
                                                 {p3.first, p3.second, 20.0, 5, 99.9f},
                                                 {30.0, -81.0, 99.0, 0, 101.1f}};
    });
    hittests::MouseNearFieldMeasurement(GeoPlace::Nad83(30.0, -81.0));
    EXPECT_EQ(jobview::MapTooltip(), QStringLiteral("Freq =98.1 : Value=45.5"));
    // A single point at the limit of 1 km: the field reach does not include its own edge.
    hittests::SetFieldSource([&] { return std::vector<hittests::FieldPoint>{{edge.first, edge.second, 1.0, 5, 90.0f}}; });
    hittests::MouseNearFieldMeasurement(GeoPlace::Nad83(30.0, -81.0));
    EXPECT_EQ(jobview::MapTooltip(), QString());
}

TEST_F(HitTest, ContourRadialsWrapAtTheRadialCount)
{
    struct Case {
        double bearing;
        int rads;
        bool am;
        int k;
    };
    // The bearing is divided by the step between radials and rounded, and a result equal to the
    // count wraps to 0. With 360 radials 359.6 gives 360 and so 0; with 72 the step is 5 degrees,
    // so 355 gives 71 and 358 gives 71.6, then 72 and so 0. The half in 2.5 goes down to 2.
    const Case cases[] = {{359.6, 360, true, 0}, {359.4, 360, true, 359}, {10.0, 360, false, 10},
                          {355.0, 72, false, 71}, {358.0, 72, false, 0}, {2.5, 360, false, 2}};
    for (const auto& c : cases)
        EXPECT_EQ(hittests::RadialIndex(c.bearing, c.rads, c.am), c.k) << c.bearing;

    MapState().MouseReach = 1.0;
    hittests::SetContourSource([](int) {
        hittests::ContourHitRecord r;
        r.namePart = QStringLiteral("KAAA");
        r.suffix = QStringLiteral("Co-Chan");
        r.lat = 30.0;
        r.lon = -81.0;
        // A radius of 20 km on all 360 radials, so the contour is a circle and the bearing of the
        // pointer does not matter.
        r.radials.assign(360, 20.0);
        return std::vector<hittests::ContourHitRecord>{r};
    });
    // 0.4 km outside the contour and within the reach of 1 km; the point at 22 km below is 2 km
    // off and misses.
    const auto on = East(30.0, -81.0, 20.4);
    EXPECT_EQ(hittests::MouseNearContour(GeoPlace::Nad83(on.first, on.second)).name, QStringLiteral("KAAA: Co-Chan"));
    const auto off = East(30.0, -81.0, 22.0);
    EXPECT_TRUE(hittests::MouseNearContour(GeoPlace::Nad83(off.first, off.second)).name.isEmpty());
}

TEST_F(HitTest, RegisteredTowersInTheBoxAreFound)
{
    const QString structDb = tmp.filePath(QStringLiteral("structure.sdb"));
    {
        db::Database s(structDb);
        s.Exec(QStringLiteral("CREATE TABLE Structure (s_ID varchar(10), Lat float, Lon float);"));
        const auto near = East(30.0, -81.0, 0.5);
        const auto corner = East(30.0, -81.0, 0.99);   // inside the box, at the edge of reach
        // The table holds seconds of arc, hence the factor 3600. The second tower is 0.99 km east
        // and 0.008 degrees, about 0.89 km, north: inside the box on both axes, yet about 1.33 km
        // away in a straight line, so it must not be named. The third is far outside the box.
        s.Execute(QStringLiteral("INSERT INTO Structure VALUES ('1000001', ?, ?), ('1000002', ?, ?), ('1000003', 0, 0);"),
                  near.first * 3600, near.second * 3600, (corner.first + 0.008) * 3600, corner.second * 3600);
    }
    DbState().gStructWorkDBPath = structDb;
    MapState().MouseReach = 1.0;
    hittests::MouseNearRegTwr(GeoPlace::Nad83(30.0, -81.0));
    EXPECT_EQ(jobview::MapTooltip(), QStringLiteral(" 1000001"));
    // The file goes away with the test's folder, so the path is not left behind in the shared
    // state.
    DbState().gStructWorkDBPath.clear();
}

TEST_F(HitTest, ColoursComeFromTheSettingsWithTheirDefaults)
{
    struct Case {
        bool adjacency;
        int code;
        const char* stored;   // nullptr: nothing stored
        const char* key;
        std::int32_t colour;
    };
    // The order matters, as stored values stay for the later cases: the first needs coChan unset
    // to show its default of 255. Codes -1 and 6 give 0 even though coChan is stored by then.
    // Stored text is read as a number: 16711680.6 rounds to 16711681, "&HFF" is hexadecimal 255,
    // and "red" gives 0.
    const Case cases[] = {
        {true, 0, nullptr, "coChan", 255},          {true, 0, "33023", "coChan", 33023},
        {true, -1, nullptr, "coChan", 0},           {true, 6, nullptr, "coChan", 0},
        {false, 1, nullptr, "cClose", 65535},       {false, 3, nullptr, "cClose", 0},
        {false, 0, "16711680.6", "cClear", 16711681}, {false, 2, "red", "cShort", 0},
        {true, 4, "&HFF", "cIF", 255},
    };
    for (const auto& c : cases) {
        // With nullptr nothing is written, which leaves the key as the cases before it left it.
        if (c.stored)
            Set("Colors", c.key, QString::fromLatin1(c.stored));
        const auto v = c.adjacency ? modMapColors::ColorForAdjacency(static_cast<std::int16_t>(c.code))
                                   : modMapColors::ColorForClearance(static_cast<std::int16_t>(c.code));
        EXPECT_EQ(v, c.colour) << c.key << " " << c.code;
    }
}

}  // namespace
