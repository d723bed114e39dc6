// The map-centre information window: its value texts, the datum of the
// position, the conductivity lookup and the refresh on recentring.
#include "app/map/frmInfoMapCenter.h"

#include "app/map/modMapState.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "platform/tools/DatumShift.h"
#include "tests/app/map/MapTestSupport.h"

#include <QGroupBox>
#include <QLabel>

using namespace modMapCentreInfo;

namespace {

TEST(MapCentreInfo, ValueTexts)
{
    // -9900.0 is the lowest value still shown as a number, and anything below it reads "Error";
    // numbers are rounded to one decimal.
    struct Elev {
        float m;
        const char* text;
    } elev[] = {{-9900.0f, "-9900.0"}, {-9900.5f, "Error"}, {-9999.0f, "Error"}, {312.26f, "312.3"}, {0, "0.0"}};
    for (const Elev& e : elev)
        EXPECT_EQ(ElevationText(e.m), QString::fromLatin1(e.text)) << e.m;
    // Values below 1 count as unknown just like an empty lookup result, and the rest are rounded
    // to a whole number, so 12.6 gives "13".
    struct Cond {
        std::optional<float> v;
        const char* text;
    } cond[] = {{1.0f, "1"}, {0.99f, "???"}, {12.6f, "13"}, {std::nullopt, "???"}, {0.0f, "???"}};
    for (const Cond& c : cond)
        EXPECT_EQ(ConductivityText(c.v), QString::fromLatin1(c.text));
    // Both "0" and an unset value become code 1; other numbers pass unchanged, including -1.
    EXPECT_EQ(TerrainCode(QStringLiteral("0")), 1);
    EXPECT_EQ(TerrainCode(QString()), 1);
    EXPECT_EQ(TerrainCode(QStringLiteral("3")), 3);
    EXPECT_EQ(TerrainCode(QStringLiteral("-1")), -1);
    // The match is case-sensitive: only "DX" in capitals gives 12 radials.
    EXPECT_EQ(RadialCount(QStringLiteral("DX")), 12);
    EXPECT_EQ(RadialCount(QStringLiteral("dx")), 8);
    EXPECT_EQ(RadialCount(QString()), 8);
}

class InfoWindowTest : public maptest::MapTest {
protected:
    void TearDown() override
    {
        // The lookup set by the test captures that test's local variables by reference, so it must
        // not outlive the test.
        SetConductivityLookup({});
        MapTest::TearDown();   // clears the "Map" settings
    }
};

TEST_F(InfoWindowTest, PositionInTheMapDatumAndConductivityAtTheNad27Point)
{
    // The job point and oLat/oLon lie one degree apart, so the checks show which of the two each
    // value comes from.
    MapState().joblat = 35.0f;
    MapState().joblon = -100.0f;
    MapState().oLat = 35.0;
    MapState().oLon = -101.0;
    double lat27 = 0, lon27 = 0;
    // Longitude comes before latitude in this call, for input and output alike.
    ASSERT_TRUE(DatumShift::Instance().Nad83ToNad27(-100.0, 35.0, lon27, lat27));
    double askedLat = 0, askedLon = 0;
    SetConductivityLookup([&](double la, double lo) -> std::optional<float> {
        askedLat = la;
        askedLon = lo;
        return 8.0f;
    });
    maptest::SetMap("Map", "Map_iTRes", QStringLiteral("-1"));   // position only
    // Only the exact text "NAD-27" converts the position; other spellings and an empty setting
    // fall back to NAD83.
    struct Case {
        const char* datum;
        const char* caption;
        bool converted;
    } cases[] = {{"NAD-27", "Lat/Long [NAD27]:", true},
                 {"nad-27", "Lat/Long [NAD83]:", false},
                 {"NAD27", "Lat/Long [NAD83]:", false},
                 {"", "Lat/Long [NAD83]:", false}};
    frmInfoMapCenter w;
    for (const Case& c : cases) {
        maptest::SetMap("Map", "gMapDatum", QString::fromLatin1(c.datum));
        w.SetVals();
        EXPECT_EQ(w.fraPosition->title(), QString::fromLatin1(c.caption)) << c.datum;
        EXPECT_NEAR(w.QVXLatLon1->LatDDeg(), c.converted ? lat27 : 35.0, 1e-9) << c.datum;
        EXPECT_TRUE(w.lblCond->text().isEmpty());   // code -1: only the position
    }
    maptest::SetMap("Map", "Map_iTRes", QStringLiteral("0"));
    w.SetVals();
    EXPECT_EQ(w.lblCond->text(), QStringLiteral("8"));
    // The last case left the datum setting empty, so the window shows NAD83, yet the lookup is
    // still asked at the NAD27 point.
    EXPECT_NEAR(askedLat, lat27, 1e-9);
    EXPECT_NEAR(askedLon, lon27, 1e-9);
    // One degree of longitude at 35 N: about 91.2 km.
    EXPECT_NEAR(w.lblDist->text().toDouble(), 91.2, 0.2);
    // With no lookup set the text falls back to the unknown mark on the next SetVals.
    SetConductivityLookup({});
    w.SetVals();
    EXPECT_EQ(w.lblCond->text(), QStringLiteral("???"));
    EXPECT_EQ(frmInfoMapCenter::Instance(), &w);
}

}  // namespace
