// GPS target and trail, field measurement dots and the XOR radial display.
#include "app/map/GpsOverlay.h"

#include "app/allocation/modPanelState.h"
#include "app/map/OverlayData.h"
#include "app/map/modMapState.h"
#include "app/terrain/TerrainUi.h"
#include "tests/app/map/OverlayTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using maptest::MapImage;
using namespace MapOverlays;

namespace {

constexpr double kGpsLat = 35.0, kGpsLon = -100.0, kGpsScale = 1'000'000;

// The drawn-radial flags and the map state are globals shared by the tests, so this fixture resets
// the flags on both sides of each test and centres the map on the test position. A target at
// exactly that position lands at x = 0, y = 0.
class GpsOverlayTest : public maptest::OverlayTest {
protected:
    void SetUp() override
    {
        OverlayTest::SetUp();
        // A flag left set would make DrawRadial take a radial as already on the picture and leave
        // it out.
        gRadialDrawn.fill(0);
        MapState().SetCentre(GeoPlace::Nad83(static_cast<float>(kGpsLat), static_cast<float>(kGpsLon)));
    }
    void TearDown() override
    {
        gRadialDrawn.fill(0);
        OverlayTest::TearDown();
    }
    // DrawGPSTarget is not passed the map's extent, so the image's size in km is put into the map
    // state. Call this before drawing a target.
    void Size(const MapImage& m)
    {
        MapState().MapWidth = m.width_km;
        MapState().MapHeight = m.height_km;
    }
};

TEST_F(GpsOverlayTest, TrailKeepsItsSizeStandingStillAndGrowsPerNewPosition)
{
    MapImage m(300, 300, kGpsScale);
    Size(m);
    // A hundred fixes at one position leave one trail entry. The five steps of 0.01 degree further
    // down then add one each, making six.
    for (int i = 0; i < 100; ++i)
        DrawGPSTarget(*m.surface, 1.0f, kGpsLat, kGpsLon, 45, QStringLiteral("frmDispJobMap"));
    EXPECT_EQ(MapState().gGPSTrail.size(), 1u);
    for (int i = 1; i <= 5; ++i)
        DrawGPSTarget(*m.surface, 1.0f, kGpsLat + 0.01 * i, kGpsLon, 45, QStringLiteral("frmDispJobMap"));
    EXPECT_EQ(MapState().gGPSTrail.size(), 6u);
    // Heading 360 - 45 = 315, no fix: red.
    EXPECT_EQ(QString::fromStdString(MapState().gGPSTrail.front().Value.toText()), QStringLiteral("315|000000255"));
}

TEST_F(GpsOverlayTest, DotColourFollowsTheFix)
{
    struct Case {
        bool valid;
        float hdop;
        const char* colour;
    };
    // The colours are decimal with red in the low byte: 65280 is green, 65535 yellow and 255 red.
    // An hdop of 1.5 gives green and 2.0 already gives yellow. Without a valid fix the dot is red
    // however good the hdop.
    const Case cases[] = {{true, 1.5f, "000065280"}, {true, 2.0f, "000065535"}, {false, 1.0f, "000000255"}};
    for (const Case& c : cases) {
        // The position is the same in every case, so without this the later cases would find it
        // already in the trail.
        MapState().gGPSTrail.clear();
        Overlays().gps = {c.valid, c.hdop};
        MapImage m(100, 100, kGpsScale);
        Size(m);
        DrawGPSTarget(*m.surface, 1.0f, kGpsLat, kGpsLon, 0, QString());
        ASSERT_EQ(MapState().gGPSTrail.size(), 1u);
        EXPECT_TRUE(QString::fromStdString(MapState().gGPSTrail.back().Value.toText()).endsWith(c.colour));
        // The trail dot comes back in that colour.
        MapImage t(100, 100, kGpsScale);
        // Drawn on a second, blank image, so the coloured pixels can only come from the trail and
        // not from the target.
        DrawGPSTrail(*t.surface, 10.0f);
        // rgb() sets the alpha byte, which Pixel's values do not carry, so it is masked off before
        // comparing.
        const QRgb want = VbToQColor(QString::fromLatin1(c.colour).toInt()).rgb() & 0xFFFFFF;
        int n = 0;
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x)
                n += t.Pixel(x, y) == want;
        EXPECT_GT(n, 0) << c.colour;
    }
}

TEST_F(GpsOverlayTest, DartTipPointsAlongTheHeading)
{
    // The colour is stored with red in the low byte, so 255 is looked for below as 0xFF0000.
    maptest::SetMap("Settings", "gGPStgtColor", QStringLiteral("255"));
    MapImage m(300, 300, kGpsScale);
    Size(m);
    const float unit = 10.0f;  // km
    DrawGPSTarget(*m.surface, unit, kGpsLat, kGpsLon, 90, QString());  // moving east
    // The tip 2 units east of the position: x = -20 km.
    const int tipX = static_cast<int>(std::lround(m.surface->ToPixelX(-2 * unit)));
    const int cy = static_cast<int>(std::lround(m.surface->ToPixelY(0)));
    bool tip = false;
    // Rounding may put the tip one pixel off, so its neighbours along both axes count too.
    for (int d = -1; d <= 1; ++d)
        tip = tip || m.Pixel(tipX + d, cy) == 0xFF0000 || m.Pixel(tipX, cy + d) == 0xFF0000;
    EXPECT_TRUE(tip);
    // Nothing west of the position.
    const int westX = static_cast<int>(std::lround(m.surface->ToPixelX(1.5 * unit)));
    EXPECT_EQ(m.Pixel(westX, cy), 0xFFFFFFu);
}

TEST_F(GpsOverlayTest, PositionOutsideTheWindowIsRecordedButNotDrawn)
{
    MapImage m(100, 100, kGpsScale);
    Size(m);
    // Five degrees north is some 550 km away, while the 100 pixel window spans about 26 km.
    DrawGPSTarget(*m.surface, 1.0f, kGpsLat + 5, kGpsLon, 0, QString());
    EXPECT_EQ(MapState().gGPSTrail.size(), 1u);
    EXPECT_EQ(m.Inked(), 0);
}

TEST_F(GpsOverlayTest, FieldMeasurementsNeedTheirRowAndSkipUncolouredPoints)
{
    int keyShown = 0;
    FieldMeasurementLink& f = Overlays().field;
    f.displayList = [](double, double, double, double) {
        FieldDataType d;
        // The second point has colour 0 and so must not be drawn, although it lies inside the
        // window.
        d.Data = {{kGpsLat, kGpsLon, 255}, {kGpsLat + 0.1, kGpsLon, 0}};
        d.NumRecs = 2;
        return d;
    };
    f.showKey = [&] { ++keyShown; };
    auto& panel = modPanelState::Panel();
    // The row number is an index from 0, so the list needs seven entries for row 6 to exist.
    panel.gFieldMeasRow = 6;
    panel.fillList(modPanelState::PanelList::LbAnalysisA,
                   {"a", "b", "c", "d", "e", "f", "Field Measurements"});
    MapImage m(200, 200, kGpsScale);
    // The row is not selected yet, so neither the dots nor the key may appear.
    DrawFieldMeasurements(*m.surface, m.width_km, m.height_km, 20.0, kGpsLat, kGpsLon);
    EXPECT_EQ(m.Inked(), 0);
    EXPECT_EQ(keyShown, 0);
    panel.setRowSelected(modPanelState::PanelList::LbAnalysisA, 6, true);
    DrawFieldMeasurements(*m.surface, m.width_km, m.height_km, 20.0, kGpsLat, kGpsLon);
    EXPECT_EQ(keyShown, 1);
    // One dot of 1 km radius (20 km per mm over 20) at the centre, in red.
    const int cx = static_cast<int>(std::lround(m.surface->ToPixelX(0)));
    const int cy = static_cast<int>(std::lround(m.surface->ToPixelY(0)));
    // A pixel is about 0.26 km here, so the 1 km radius is nearly 4 pixels and a point 3 above the
    // centre is inside the dot.
    EXPECT_EQ(m.Pixel(cx, cy - 3), 0xFF0000u);
    // 0.1 degree of latitude is about 11.1 km, roughly 42 pixels up. That is within the image, so
    // white means the point was skipped and not merely out of view.
    const int upY = static_cast<int>(std::lround(m.surface->ToPixelY(11.1)));
    EXPECT_EQ(m.Pixel(cx, upY), 0xFFFFFFu);
}

// Eight radials of 13 km from the map centre, 45 degrees apart, so index 2 bears 90. The end point
// stays at 13 km whatever numPoints is, which lets a test ask for a radial that stops short of it.
std::vector<HATRadInfo> EightRadials(int numPoints)
{
    std::vector<HATRadInfo> r(8);
    for (int i = 0; i < 8; ++i) {
        r[static_cast<std::size_t>(i)].FirstLat = kGpsLat;
        r[static_cast<std::size_t>(i)].FirstLon = kGpsLon;
        double lat = 0, lon = 0;
        GeoCalc::Instance().DestinationPoint(kGpsLat, kGpsLon, lat, lon, 13.0, 45.0 * i);
        r[static_cast<std::size_t>(i)].LastLat = lat;
        r[static_cast<std::size_t>(i)].LastLon = lon;
        r[static_cast<std::size_t>(i)].NumPoints = static_cast<std::int16_t>(numPoints);
    }
    return r;
}

TEST_F(GpsOverlayTest, RadialsDrawnByXorComeOffByteForByte)
{
    MapImage m(300, 300, kGpsScale);
    // A picture under the radials.
    for (int y = 0; y < 300; y += 7)
        m.surface->Line(m.surface->FromPixelX(0), m.surface->FromPixelY(y), m.surface->FromPixelX(299),
                        m.surface->FromPixelY(y), 0x336699);
    // XOR removes a line only when exactly the same pixels are drawn again, so the whole picture
    // is kept for comparison.
    const QImage before = m.Snapshot();
    const auto radials = EightRadials(51);
    std::array<bool, 12> ticks{};
    ticks[0] = ticks[3] = true;
    DrawRadial(*m.surface, radials, 8, ticks, kGpsLat, kGpsLon, 1.0);
    const QImage drawn = m.Snapshot();
    EXPECT_NE(drawn, before);
    // -1 marks a radial as drawn and 0 as not drawn. DrawRadial acts on the difference between
    // these flags and the ticks; drawing a ticked radial again without that check would erase it.
    EXPECT_EQ(gRadialDrawn[0], -1);
    EXPECT_EQ(gRadialDrawn[1], 0);
    // No change of ticks: nothing drawn.
    DrawRadial(*m.surface, radials, 8, ticks, kGpsLat, kGpsLon, 1.0);
    EXPECT_EQ(m.Snapshot(), drawn);
    // Unticked: the map as it was.
    ticks.fill(false);
    DrawRadial(*m.surface, radials, 8, ticks, kGpsLat, kGpsLon, 1.0);
    EXPECT_EQ(m.Snapshot(), before);
}

TEST_F(GpsOverlayTest, ShortRadialEndsAtItsPointCount)
{
    // 40 of 51 points: 40 x 13 / 51 = 10.2 km along the radial's bearing.
    MapImage m(300, 300, kGpsScale);
    auto radials = EightRadials(40);
    std::array<bool, 12> ticks{};
    ticks[2] = true;  // bearing 90: eastward, toward smaller x
    DrawRadial(*m.surface, radials, 8, ticks, kGpsLat, kGpsLon, 0.1);
    const int cy = static_cast<int>(std::lround(m.surface->ToPixelY(0)));
    const double kmpp = maptest::KmPerPixel(kGpsScale);
    int farthest = 0;
    const int cx = static_cast<int>(std::lround(m.surface->ToPixelX(0)));
    // Scans east from the centre and keeps the last inked column. The edge is almost 40 km away,
    // so a radial drawn to its full 13 km would show here too.
    for (int x = cx; x < 300; ++x)
        if (m.Pixel(x, cy) != 0xFFFFFF)
            farthest = x - cx;
    // The tolerance is about 0.6 km, well under the 2.8 km between this length and the full 13 km.
    EXPECT_NEAR(farthest * kmpp, 40.0 * 13 / 51, 0.1 + 2 * kmpp);
}

}  // namespace
