// The job's drawing layer on an image at 1:1,000,000: markers, lines with
// heads, the polygon being drawn and circles that cross the view.
#include "app/map/DrawLayerOverlay.h"

#include "app/allocation/modJobLayers.h"
#include "app/core/Polygon.h"
#include "app/draw/DrawLayer.h"
#include "app/draw/clsArrow.h"
#include "platform/tools/SettingsStore.h"
#include "app/core/modGlobals.h"
#include "tests/app/map/OverlayTestSupport.h"

#include <gtest/gtest.h>

#include <memory>

using maptest::MapImage;

namespace {

constexpr double kDrawScale = 1'000'000;
constexpr double kDrawLat = 41.0, kDrawLon = -96.0;
const double kPx = maptest::KmPerPixel(kDrawScale);   // km per pixel

class DrawLayerOverlayTest : public maptest::OverlayTest {
protected:
    void SetUp() override
    {
        OverlayTest::SetUp();
        ResetDrawLayer();
        modJobLayers::ResetLayers();
        MapState().SetCentre(GeoPlace::Nad83(static_cast<float>(kDrawLat), static_cast<float>(kDrawLon)));
        maptest::SetMap("Colors", "cMarker", QStringLiteral("0"));
    }
    void TearDown() override
    {
        ResetDrawLayer();
        modJobLayers::ResetLayers();
        OverlayTest::TearDown();
    }
    static void AddMarker(double x_km, double y_km, bool dot, bool ring, int ringRadius, const char* name)
    {
        const ChainPoint p = maptest::AtKm(kDrawLat, kDrawLon, x_km, y_km);
        modJobLayers::Marker_Type m;
        m.name = QString::fromLatin1(name);
        m.lat = p.lat;
        m.lon = p.lon;
        m.ShowDot = dot;
        m.ShowRing = ring;
        m.RingRadius = ringRadius;
        modJobLayers::Layers().gMarkers.push_back(m);
        modJobLayers::Layers().gMarkerCount++;
    }
    static int InkedIn(const MapImage& m, int x0, int y0, int x1, int y1)
    {
        int n = 0;
        for (int y = std::max(y0, 0); y <= std::min(y1, m.image.height() - 1); ++y)
            for (int x = std::max(x0, 0); x <= std::min(x1, m.image.width() - 1); ++x)
                n += m.Pixel(x, y) != 0xFFFFFF;
        return n;
    }
    // Picture column and row of a map-plane point (x km west, y km north).
    static int Col(const MapImage& m, double x_km) { return static_cast<int>(m.image.width() / 2 - x_km / kPx); }
    static int Row(const MapImage& m, double y_km) { return static_cast<int>(m.image.height() / 2 - y_km / kPx); }
};

TEST_F(DrawLayerOverlayTest, RingedMarkerShowsRingDotAndName)
{
    MapImage m(400, 300, kDrawScale);
    AddMarker(0, 0, true, true, 1000, "Tower");   // a ring of 10 km
    MapOverlays::DrawMarkers(*m.surface, m.width_km, m.height_km, 1.0, kDrawLat, kDrawLon, false, false);
    const int ringCol = Col(m, -10.0);   // 10 km east of the centre
    EXPECT_GT(InkedIn(m, ringCol - 2, 148, ringCol + 2, 152), 0);                       // the ring
    EXPECT_EQ(InkedIn(m, 200 + 10, 150 - 25, 200 + 20, 150 - 15), 0);                  // inside the ring: empty
    EXPECT_GT(InkedIn(m, 200, 151, 200 + 30, 170), 10);                                // the name, right and below
}

TEST_F(DrawLayerOverlayTest, MarkerOfAFreshSetupLandsInColourOnTheWhiteMap)
{
    // No colour chosen yet, as after an import into a new job: the marker
    // must not be painted white on the white map.
    SettingsStore::instance().DeleteSetting(Globals().AppTitle, QStringLiteral("Colors"), QStringLiteral("cMarker"));
    const double east_km = 23.0, north_km = 11.0;   // off the centre, both axes
    AddMarker(-east_km, north_km, true, false, 0, "");
    MapImage m(400, 300, kDrawScale);
    // A size factor of 10: a dot of 1 km radius, about 4 pixels.
    MapOverlays::DrawMarkers(*m.surface, m.width_km, m.height_km, 10.0, kDrawLat, kDrawLon, false, false);
    const int col = Col(m, -east_km), row = Row(m, north_km);
    // The dot (a hatched disc) lies about its place in the colour dialog's
    // default marker colour, 2097343 = &H002000BF: red 191, green 0, blue
    // 32; every inked pixel is within the dot (the name is empty).
    int inColour = 0, elsewhere = 0;
    for (int y = 0; y < m.image.height(); ++y)
        for (int x = 0; x < m.image.width(); ++x) {
            if (m.Pixel(x, y) == 0xFFFFFF)
                continue;
            const bool near = std::abs(x - col) <= 5 && std::abs(y - row) <= 5;
            inColour += near && m.Pixel(x, y) == (qRgb(191, 0, 32) & 0xFFFFFF);
            elsewhere += !near;
        }
    EXPECT_GE(inColour, 12);
    EXPECT_EQ(elsewhere, 0);
    // Nothing at the mirror place: the marker is where it was asked.
    EXPECT_EQ(InkedIn(m, Col(m, east_km) - 2, Row(m, -north_km) - 2, Col(m, east_km) + 2, Row(m, -north_km) + 2), 0);
}

TEST_F(DrawLayerOverlayTest, WhichMarkersShow)
{
    struct Case {
        const char* what;
        double x_km;          // west of the centre
        bool dot, ring;
        int ringRadius;       // 1/100 km
        const char* layer;    // Map/gMapOptMarkers
        bool ignore;
        bool inked;
    };
    const double outside = -(400 * kPx / 2 + 5);   // 5 km beyond the right edge
    const Case cases[] = {
        {"outside, its 10 km ring crosses the view", outside, true, true, 1000, "1", false, true},
        {"outside, ring hidden", outside, true, false, 1000, "1", false, false},
        {"inside, neither dot nor ring: the name", 0, false, false, 0, "1", false, true},
        {"layer off", 0, true, true, 1000, "0", false, false},
        {"layer off but forced", 0, true, true, 1000, "0", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        modJobLayers::ResetLayers();
        maptest::SetMap("Map", "gMapOptMarkers", QString::fromLatin1(c.layer));
        AddMarker(c.x_km, 0, c.dot, c.ring, c.ringRadius, "Site");
        MapImage m(400, 300, kDrawScale);
        MapOverlays::DrawMarkers(*m.surface, m.width_km, m.height_km, 1.0, kDrawLat, kDrawLon, false, c.ignore);
        EXPECT_EQ(m.Inked() > 0, c.inked);
    }
}

TEST_F(DrawLayerOverlayTest, ArrowHeadsSitWhereAsked)
{
    struct Case {
        float head, back;
        bool startBarbs, endBarbs;
    };
    const Case cases[] = {{2, 0, false, true}, {0, 1, true, false}, {2, 2, true, true}, {0, 0, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "head " << c.head << " back " << c.back);
        MapImage m(400, 300, kDrawScale);
        clsArrow a;
        const ChainPoint s = maptest::AtKm(kDrawLat, kDrawLon, 30, 0), e = maptest::AtKm(kDrawLat, kDrawLon, -30, 0);
        a.SetXStartLon(s.lon);
        a.SetYStartLat(s.lat);
        a.SetXEndLon(e.lon);
        a.SetYEndLat(e.lat);
        a.SetColor(0xFF);
        a.SetWeight(QStringLiteral("1"));
        a.SetVisible(true);
        a.SetHeadPct(c.head);
        a.SetHeadBack(c.back);
        MapOverlays::DrawAnArrow(*m.surface, a, false, false);
        const int startCol = Col(m, 30), endCol = Col(m, -30);
        // The shaft's row and its neighbours carry the line; the barbs leave
        // it by up to 3 pixels (a 100-twip head at 15 degrees).
        const auto barbs = [&](int fromCol, int toCol) {
            return InkedIn(m, std::min(fromCol, toCol), 150 - 5, std::max(fromCol, toCol), 150 - 2) +
                   InkedIn(m, std::min(fromCol, toCol), 150 + 2, std::max(fromCol, toCol), 150 + 5);
        };
        EXPECT_EQ(barbs(startCol, startCol + 14) > 0, c.startBarbs);
        EXPECT_EQ(barbs(endCol - 14, endCol) > 0, c.endBarbs);
        EXPECT_GT(InkedIn(m, 190, 149, 210, 151), 15);   // the shaft through the centre
    }
}

TEST_F(DrawLayerOverlayTest, PolygonBeingDrawnHasADottedClosingEdgeWhileCreating)
{
    // A triangle whose closing edge (last vertex back to the first) runs
    // along one picture row, 20 km south of the centre.
    struct Case {
        const char* create;
        const char* arrows;
        int minInk, maxInk;   // inked pixels along the closing edge
    };
    const int span = static_cast<int>(50 / kPx);   // the middle 50 km of the 60 km edge
    const Case cases[] = {
        {"True", "1", 5, span * 8 / 10},   // dotted
        {"False", "1", span * 9 / 10, span * 3},   // drawn like the others
        // Lines off: the polygon being drawn still shows (the switch is the
        // lines'), or an imported outline would never be seen.
        {"True", "0", 5, span * 8 / 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.create);
        maptest::SetMap("Map", "ArrowPolyCreate", QString::fromLatin1(c.create));
        maptest::SetMap("Map", "gMapOptArrow", QString::fromLatin1(c.arrows));
        auto p = std::make_shared<Polygon>();
        p->SetZeroLat(kDrawLat);
        p->SetZeroLon(kDrawLon);
        p->DrawColor = VariantValue(std::int32_t{0xFF0000});
        p->AddPoint(-30, -20);
        p->AddPoint(0, 20);
        p->AddPoint(30, -20);
        gUserPolygon() = p;
        MapImage m(400, 300, kDrawScale);
        MapOverlays::DrawArrows(*m.surface, nullptr, false);
        const int row = Row(m, -20);
        const int ink = InkedIn(m, Col(m, 25), row - 1, Col(m, -25), row + 1);
        EXPECT_GE(ink, c.minInk);
        EXPECT_LE(ink, c.maxInk);
        EXPECT_GT(InkedIn(m, 195, Row(m, 20) - 2, 205, Row(m, 20) + 10), 0);   // the solid edges meet at the top
    }
}

TEST_F(DrawLayerOverlayTest, CircleIsDrawnWhenItCrossesTheView)
{
    struct Case {
        const char* what;
        double beyond_km;   // the centre's distance beyond the right edge
        double radius_km;
        bool inked;
    };
    const Case cases[] = {
        {"centre 1 km off, radius 100 km", 1, 100, true},
        {"centre 1 km off, radius 5 km", 1, 5, true},
        {"centre 20 km off, radius 5 km", 20, 5, false},
        {"centre inside", -10, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MapImage m(400, 300, kDrawScale);
        const ChainPoint p = maptest::AtKm(kDrawLat, kDrawLon, -(m.width_km / 2 + c.beyond_km), 0);
        MapOverlays::DrawACircle(*m.surface, m.width_km, m.height_km, p.lat, p.lon, c.radius_km, 0xFF, -999, -999,
                                 false, 1);
        EXPECT_EQ(m.Inked() > 0, c.inked);
    }
}

}  // namespace

// Points clicked after Start Poly show at once: each vertex is a small mark,
// the first one alone included; off-centre so a mirrored plane fails.
TEST_F(DrawLayerOverlayTest, VerticesOfThePolygonBeingDrawnShowFromTheFirstClick)
{
    maptest::SetMap("Map", "ArrowPolyCreate", QStringLiteral("True"));
    maptest::SetMap("Map", "gMapOptArrow", QStringLiteral("0"));
    // The polygon's own origin lies 10 km east and 6 km north of the map
    // centre; its one vertex 13 km further east and 11 km further north.
    const ChainPoint origin = maptest::AtKm(kDrawLat, kDrawLon, -10, 6);
    auto p = std::make_shared<Polygon>();
    p->SetZeroLat(origin.lat);
    p->SetZeroLon(origin.lon);
    p->DrawColor = VariantValue(std::int32_t{0x0000FF});
    p->AddPoint(-13, 11);
    gUserPolygon() = p;
    MapImage m(400, 300, kDrawScale);
    MapState().ScaleFudgeFactor = 4 * kPx;   // a mark of 3 pixels
    MapOverlays::DrawArrows(*m.surface, nullptr, false);
    const int col = Col(m, -23), row = Row(m, 17);
    EXPECT_GT(InkedIn(m, col - 2, row - 2, col + 2, row + 2), 0);
    // Nothing at the mirrored places.
    EXPECT_EQ(InkedIn(m, Col(m, 23) - 2, row - 2, Col(m, 23) + 2, row + 2), 0);
    EXPECT_EQ(InkedIn(m, col - 2, Row(m, -17) - 2, col + 2, Row(m, -17) + 2), 0);
    // Not creating: no vertex marks (and one vertex draws no line).
    maptest::SetMap("Map", "ArrowPolyCreate", QStringLiteral("False"));
    MapImage n(400, 300, kDrawScale);
    MapOverlays::DrawArrows(*n.surface, nullptr, false);
    EXPECT_EQ(InkedIn(n, 0, 0, 399, 299), 0);
}
