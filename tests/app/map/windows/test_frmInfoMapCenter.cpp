// The map-centre information window: its value texts, the datum of the
// position, the conductivity lookup and the refresh on recentring.
#include "app/map/windows/frmInfoMapCenter.h"

#include "app/map/modMapState.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "platform/tools/DatumShift.h"
#include "app/terrain/modPropagation.h"
#include "platform/geodata/TerrainReader.h"
#include "tests/testmain/VoidRowTile.h"

#include <map>
#include "tests/app/map/MapTestSupport.h"
#include "tests/platform/tools/NadconPair.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QTemporaryDir>

#include <cmath>

using namespace modMapCentreInfo;

namespace {

TEST(MapCentreInfo, ValueTexts)
{
    struct Elev {
        float m;
        const char* text;
    } elev[] = {{-9900.0f, "-9900.0"}, {-9900.5f, "Error"}, {-9999.0f, "Error"}, {312.26f, "312.3"}, {0, "0.0"}};
    for (const Elev& e : elev)
        EXPECT_EQ(ElevationText(e.m), QString::fromLatin1(e.text)) << e.m;
    struct Cond {
        std::optional<float> v;
        const char* text;
    } cond[] = {{1.0f, "1"}, {0.99f, "???"}, {12.6f, "13"}, {std::nullopt, "???"}, {0.0f, "???"}};
    for (const Cond& c : cond)
        EXPECT_EQ(ConductivityText(c.v), QString::fromLatin1(c.text));
    EXPECT_EQ(RadialCount(QStringLiteral("DX")), 12);
    EXPECT_EQ(RadialCount(QStringLiteral("dx")), 8);
    EXPECT_EQ(RadialCount(QString()), 8);
}

class InfoWindowTest : public maptest::MapTest {
protected:
    void TearDown() override
    {
        SetConductivityLookup({});
        MapTest::TearDown();   // clears the "Map" settings
    }
};

TEST_F(InfoWindowTest, PositionInTheMapDatumAndConductivityAtTheNad27Point)
{
    MapState().SetCentre(GeoPlace::Nad83(35.0f, -100.0f));
    MapState().SetSite(GeoPlace::Nad83(35.0, -101.0));
    double lat27 = 0, lon27 = 0;
    ASSERT_TRUE(nadcon::Nad83ToNad27(DatumShift::Instance(), -100.0, 35.0, lon27, lat27));
    double askedLat = 0, askedLon = 0;
    SetConductivityLookup([&](double la, double lo) -> std::optional<float> {
        askedLat = la;
        askedLon = lo;
        return 8.0f;
    });
    maptest::SetMap("Map", "Map_iTRes", QStringLiteral("-1"));   // position only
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
    EXPECT_NEAR(askedLat, lat27, 1e-9);
    EXPECT_NEAR(askedLon, lon27, 1e-9);
    // One degree of longitude at 35 N: about 91.2 km.
    EXPECT_NEAR(w.lblDist->text().toDouble(), 91.2, 0.2);
    SetConductivityLookup({});
    w.SetVals();
    EXPECT_EQ(w.lblCond->text(), QStringLiteral("???"));
    EXPECT_EQ(frmInfoMapCenter::Instance(), &w);
}

}  // namespace

namespace {

// WLED-TV, Littleton NH (N44 21 10, W71 44 15), lies on the shipped
// N44W072.hgt. With no terrain choice stored the window reads the shipped
// 3" tiles in every mode, as it does when they are chosen outright; the TV
// and FM averages differ only by their radial spans (3.2-16.1 km for TV,
// 47 CFR 73.684(d); 3-16 km for FM, 73.313(d)).
TEST_F(InfoWindowTest, TheWindowIsWideEnoughForItsCaption)
{
    SetConductivityLookup([](double, double) -> std::optional<float> { return 8.0f; });
    maptest::SetMap("Map", "Map_iTRes", QStringLiteral("-1"));
    frmInfoMapCenter w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Map Center Information:"));
    w.adjustSize();
    QFont bold = w.font();
    bold.setBold(true);
    // The caption in a bold title font, and room for an icon and three buttons.
    EXPECT_GE(w.width(), QFontMetrics(bold).horizontalAdvance(w.windowTitle()) + 4 * 24);
}

TEST_F(InfoWindowTest, ShippedTileServesEveryModeWithNoTerrainChoiceStored)
{
    const QString resource = Globals().gResourceFolder;
    Globals().gResourceFolder = QString::fromUtf8(ORBALYX_DATA_DIR);
    modPropagation::ResetTerrainReaders();
    std::map<int, double> hat;   // key: mode * 2 + chosen
    std::map<int, QString> amsl;
    for (const bool chosen : {false, true}) {
        if (chosen)
            maptest::SetMap("Map", "Map_iTRes", QStringLiteral("2"));   // the 3" tiles, chosen outright
        for (const int mode : {int(ModeFM), int(ModeTV)}) {
            Globals().gProgramMode = mode;
            MapState().SetCentre(GeoPlace::Nad83(44.352778f, -71.7375f));
            frmInfoMapCenter w;
            w.SetVals();
            bool ok = false;
            hat[mode * 2 + chosen] = w.lblHAT->text().toDouble(&ok);
            EXPECT_TRUE(ok) << "mode " << mode << " chosen " << chosen << ": " << qPrintable(w.lblHAT->text());
            amsl[mode * 2 + chosen] = w.lblAMSL->text();
        }
    }
    Globals().gProgramMode = ModeNone;
    Globals().gResourceFolder = resource;
    modPropagation::ResetTerrainReaders();
    for (const int mode : {int(ModeFM), int(ModeTV)}) {
        EXPECT_DOUBLE_EQ(hat[mode * 2], hat[mode * 2 + 1]) << mode;
        EXPECT_EQ(amsl[mode * 2], amsl[mode * 2 + 1]) << mode;
    }
    EXPECT_EQ(amsl[ModeFM * 2], amsl[ModeTV * 2]);
    // A mountain site: several hundred metres above its surroundings.
    EXPECT_GT(hat[ModeTV * 2], 200.0);
    EXPECT_NEAR(hat[ModeTV * 2], hat[ModeFM * 2], 5.0);
    EXPECT_TRUE(msg->asked().empty());
}

}  // namespace

namespace {

// The map centre beside a void row (tests/testmain/VoidRowTile.h), 37 points a radial. A
// centre 0.9 of a post north of the void has no ground height ("Error"), never the blend of
// the void's mark; a centre 10 km north, whose 180-degree radial's 20th point lies 0.9 of a
// post north of the void (placed by hand on the 47 CFR 73.208(c) earth), has the average
// terrain of its usable points: (7 x 700 + (19 x 700 + 17 x 500) / 36) / 8 = 688.2 m.
TEST_F(InfoWindowTest, ACentreBesideAVoidRowReadsOnlyTheUsablePoints)
{
    using namespace voidrowtile;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    voidrowtile::Write(dir.path().toStdString());
    auto tile = std::make_shared<TerrainReader2>();
    ASSERT_TRUE(tile->Open(dir.path().toStdString(), {}));
    modPropagation::SetTerrainReader(2, tile);
    maptest::SetMap("Map", "Map_iTRes", QStringLiteral("2"));
    maptest::SetMap("Contour", "Con_NumPoints", QStringLiteral("37"));
    Globals().gProgramMode = ModeFM;
    const double voidPoint = kVoidLat + 0.9 * kStep_deg, d_km = 3.0 + 13.0 * 19 / 36;
    double lat = voidPoint + d_km / 111.0;
    for (int i = 0; i < 6; ++i) {
        const double ml = (lat + voidPoint) / 2 * M_PI / 180;
        lat = voidPoint + d_km / (111.13209 - 0.56605 * std::cos(2 * ml) + 0.00120 * std::cos(4 * ml));
    }
    struct Case {
        const char* what;
        double lat, lon;
        const char* hat;
        const char* amsl;
    } cases[] = {
        {"10 km north", lat, kBandLon, "688.2", "700.0"},
        {"0.9 of a post north of the void", voidPoint, kBandLon + 0.3 * kStep_deg, nullptr, "Error"},
    };
    for (const Case& c : cases) {
        MapState().SetCentre(GeoPlace::Nad83(c.lat, c.lon));
        frmInfoMapCenter w;
        w.SetVals();
        if (c.hat) {
            EXPECT_EQ(w.lblHAT->text(), QString::fromLatin1(c.hat)) << c.what;
        }
        EXPECT_EQ(w.lblAMSL->text(), QString::fromLatin1(c.amsl)) << c.what;
    }
    Globals().gProgramMode = ModeNone;
    SettingsStore::instance().DeleteSetting(Globals().AppTitle, QStringLiteral("Contour"), QStringLiteral("Con_NumPoints"));
    modPropagation::ResetTerrainReaders();
}

}  // namespace
