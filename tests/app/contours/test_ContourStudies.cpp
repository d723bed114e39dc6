#include "ContourFixture.h"

#include "app/contours/ContourStudies.h"
#include "platform/tools/GeoCalc.h"

using StudiesTest = ctest::ContourTest;

namespace {

// A channel 6 station and an FM station 33 km north of it, the FM channel
// left to the case.
TV6Study Wtv6AndAnFmStation()
{
    TV6Study study;
    study.TV.ID = MakeContourID(QStringLiteral("WTV6"), 9);
    study.TV.Lat = 40.0;
    study.TV.Lon = -100.0;
    study.TV.AMSL = 300;
    study.TV.Pattern.fill(1.0f);
    study.TV.ERP = 100;
    study.TV.Chan = 6;
    study.FM = study.TV;
    study.FM.Lat = 40.3;
    study.FM.ERP = 3;
    study.FM.AMSL = 100;
    return study;
}

}  // namespace

TEST_F(StudiesTest, TV6AnalyzerLines)
{
    TV6Study study = Wtv6AndAnFmStation();
    study.ProtLevel = 95;   // the ratio is looked up at 90 dBu, the levels start from 95
    struct Case {
        int fmChan;
        bool ratio;
    };
    for (const Case c : {Case{210, true}, Case{250, false}}) {
        study.FM.Chan = static_cast<std::int16_t>(c.fmChan);
        const auto labels = GetContourInfoForTV6(study, {false, true, true, false});
        ASSERT_TRUE(labels);
        const auto& lines = gTV6Contours();
        EXPECT_EQ(lines[0].Visible, 0);
        EXPECT_EQ(lines[1].Visible, -1);
        EXPECT_FLOAT_EQ(lines[1].dBu, 47.0f);
        EXPECT_EQ(lines[2].Adjacency, QStringLiteral("Protected"));
        if (c.ratio) {
            const float r = modPropagation::Curves().GetTV6ProtectedRatio(210, 90.0f);
            EXPECT_FLOAT_EQ(lines[3].dBu, 95.0f + r);
            EXPECT_FLOAT_EQ(lines[4].dBu, lines[3].dBu + 6.0f);
            EXPECT_FALSE(labels->ratio.isEmpty());
        } else {
            // A refused ratio shows nothing and draws no FM interfering line.
            EXPECT_TRUE(labels->ratio.isEmpty());
            EXPECT_TRUE(labels->intdBu.isEmpty());
            EXPECT_EQ(lines[3].Visible, 0);
            EXPECT_EQ(lines[4].Visible, 0);
        }
    }
    Settings().SaveSetting(Globals().AppTitle, QStringLiteral("Colors"), QStringLiteral("cBackground"),
                           QStringLiteral("16777215"));
    EXPECT_FALSE(GetContourInfoForTV6(study, {false, false, false, true}));
    const auto zones = GetZoneAngles(study.FM.Lat, study.FM.Lon, study.TV.Lat, study.TV.Lon);
    const double d = GeoCalc::Instance().Distance(study.FM.Lat, study.FM.Lon, study.TV.Lat, study.TV.Lon);
    for (int k = 0; k < 4; ++k) {
        const FMContourInfo& z = gTV6Contours()[static_cast<std::size_t>(5 + k)];
        EXPECT_EQ(z.Color, 0);   // white background, black lines
        const int at = static_cast<int>(std::nearbyint(zones[static_cast<std::size_t>(k)])) % 360;
        EXPECT_NEAR(z.Dist_to_Cont[static_cast<std::size_t>(at)], d, 1e-3);
    }
    EXPECT_EQ(gTV6Contours()[1].Visible, 0);
}

// The analyzer's protected level is its lines' own: one past it is refused by
// name and no protected or interfering line is drawn from it, never capped.
TEST_F(StudiesTest, TV6ProtectedLevelOutsideTheAnalyzersIsRefusedByName)
{
    TV6Study study = Wtv6AndAnFmStation();
    study.FM.Chan = 210;
    struct Case {
        float level;
        const char* said;   // nullptr: taken
    };
    const Case cases[] = {
        {120, nullptr},
        {0, nullptr},
        {120.5f, "The TV protected contour (dBu) 120.5 is not a number from 0 to 120."},
        {-0.5f, "The TV protected contour (dBu) -0.5 is not a number from 0 to 120."},
        {std::nanf(""), "The TV protected contour (dBu) nan is not a number from 0 to 120."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        for (FMContourInfo& line : gTV6Contours())
            line.Visible = 0;
        study.ProtLevel = c.level;
        msg->Clear();
        const auto labels = GetContourInfoForTV6(study, {false, false, true, false});
        if (!c.said) {
            ASSERT_TRUE(labels);
            EXPECT_NE(gTV6Contours()[2].Visible, 0);   // built (the curves may not reach so far or so near)
            EXPECT_FLOAT_EQ(gTV6Contours()[2].dBu, c.level);
            continue;
        }
        EXPECT_FALSE(labels);
        for (int k = 2; k <= 4; ++k)
            EXPECT_EQ(gTV6Contours()[static_cast<std::size_t>(k)].Visible, 0) << k;
        bool told = false;
        for (const auto& a : msg->asked())
            told |= a.text.contains(QString::fromLatin1(c.said));
        EXPECT_TRUE(told);
    }
}

TEST_F(StudiesTest, AutoScanContours)
{
    ctest::FmRow row;
    row.key = 1;
    row.chan = 280;
    AddFm(row);
    std::vector<std::shared_ptr<::Contour>> contours;
    std::vector<std::array<float, 360>> dist;
    GetContourInfoForAutoscan(1, jobDb, 40, -100, {0, 1, 0}, {60, 40, 60}, contours, dist);
    ASSERT_EQ(contours.size(), 3u);
    for (const auto& c : contours)
        EXPECT_TRUE(c);
    EXPECT_NEAR(dist[0][0], 28.3, 0.15);   // on channel 250 whatever the station's channel
    EXPECT_EQ(dist[0], dist[2]);
    EXPECT_GT(dist[1][0], dist[0][0]);
    GetContourInfoForAutoscan(1, jobDb, 40, -100, {0, 1, 0}, {60, 40}, contours, dist);
    ASSERT_EQ(contours.size(), 3u);
    for (const auto& c : contours)
        EXPECT_FALSE(c);
}

TEST_F(StudiesTest, FMDUPairLines)
{
    // A class A reference station (6 kW, 100 m above flat terrain) protected
    // at 60 dBu reaches 28 km (47 CFR 73.211(b)(1)).
    FMDUPair pair;
    pair.Protected.ID = QStringLiteral("WAAA");
    pair.Protected.Lat = 40.0;
    pair.Protected.Lon = -100.0;
    pair.Protected.AMSL = 100;
    pair.Protected.ERP = 6;
    pair.Protected.Chan = 250;
    pair.Interfering = pair.Protected;
    pair.Interfering.ID = QStringLiteral("WBBB");
    pair.Interfering.Lat = 40.5;
    pair.Interfering.ERP = 3;
    ASSERT_TRUE(GetContourInfoForFMDU(pair));
    const auto& lines = gFMDUContours();
    struct Expect {
        float dBu;
        int curve;
        std::int32_t color;
    };
    const Expect want[2] = {{60.0f, 0, 16711680}, {40.0f, 1, 255}};
    for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(lines[k].Visible, -1) << k;
        EXPECT_FLOAT_EQ(lines[k].dBu, want[k].dBu) << k;
        EXPECT_EQ(lines[k].Curve, want[k].curve) << k;
        EXPECT_EQ(lines[k].Color, want[k].color) << k;
        EXPECT_EQ(lines[k].ant, QStringLiteral("Omni")) << k;
    }
    EXPECT_DOUBLE_EQ(lines[1].Site.Lat(), 40.5);
    for (int az : {0, 90, 180, 270})
        EXPECT_NEAR(lines[0].Dist_to_Cont[static_cast<std::size_t>(az)], 28.3, 0.6) << az;
    // The interfering F(50,10) 40 dBu line reaches much farther than 28 km.
    EXPECT_GT(lines[1].Dist_to_Cont[0], 60.0f);

    // A station without power is not drawn; a closed calculator hides both.
    pair.Interfering.ERP = 0;
    EXPECT_FALSE(GetContourInfoForFMDU(pair));
    EXPECT_EQ(lines[0].Visible, -1);
    EXPECT_EQ(lines[1].Visible, 0);
    ClearFMDUContours();
    EXPECT_EQ(lines[0].Visible, 0);
}

// The four zone boundaries lie 110 and 70 degrees either side of the bearing
// from the FM station to the TV station, brought into 0..360 by whole turns:
// a boundary that passes north is the same direction as one computed without
// passing it (bearing 270 + 110 is 20 degrees, not 21). Stations due north,
// east and west on the equator, and south, give bearings of exactly 0, 90,
// 270 and 180.
TEST(ZoneAngles, BoundariesAreTheBearingPlusAndMinus110And70)
{
    struct Case {
        const char* name;
        double fmLat, fmLon, tvLat, tvLon;
        float zones[4];
    };
    const Case cases[] = {
        {"north", 41.2, -96.4, 41.9, -96.4, {110, 70, 290, 250}},
        {"east", 0.0, -80.3, 0.0, -79.6, {200, 160, 20, 340}},
        {"west", 0.0, -79.6, 0.0, -80.3, {20, 340, 200, 160}},
        {"south", 41.9, -96.4, 41.2, -96.4, {290, 250, 110, 70}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto z = GetZoneAngles(c.fmLat, c.fmLon, c.tvLat, c.tvLon);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(z[static_cast<std::size_t>(k)], c.zones[k], 1e-3) << k;
    }
}
