// The map's line primitives drawn on images at a known centre and scale.
#include "app/map/MapPrimitives.h"

#include "app/core/Polygon.h"
#include "app/map/modMapState.h"
#include "platform/tools/GeoCalc.h"
#include "tests/app/map/MapTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace MapPrimitives;
using maptest::MapImage;

namespace {

// At one to a million, one millimetre of paper is one kilometre, so distances in these tests are
// easy to turn into pixels: a pixel is about 0.2646 km and a 200 pixel image about 53 km wide.
constexpr double kPrimLat = 35.0, kPrimLon = -100.0, kPrimScale = 1'000'000;

// x counts kilometres west of the centre and y kilometres north, so a negative x lies east. The
// surfaces below are scaled from +w/2 on the left to -w/2 on the right to match.
ChainPoint PrimAt(double x, double y) { return maptest::AtKm(kPrimLat, kPrimLon, x, y); }

// The surface works in map kilometres; rounding gives the pixel to read. Because x grows to the
// west, a larger x gives a smaller pixel column.
int Px(const MapImage& m, double x) { return static_cast<int>(std::lround(m.surface->ToPixelX(x))); }
int Py(const MapImage& m, double y) { return static_cast<int>(std::lround(m.surface->ToPixelY(y))); }

// Ink within one pixel of the point: a slanted line may pass beside the
// rounded pixel.
bool InkedNear(const MapImage& m, double x, double y)
{
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (m.Pixel(Px(m, x) + dx, Py(m, y) + dy) != 0xFFFFFFu)
                return true;
    return false;
}

class MapPrimitivesTest : public maptest::MapTest {};

TEST(MapVisibility, FalseExactlyWhenBothEndsBeyondOneEdge)
{
    // Each axis has 9 pairs of codes, and only (1,1) and (3,3) put both ends beyond the same edge.
    // That leaves 7 visible pairs an axis, 7 x 7 = 49 of the 81 combinations, hence 81 - 49 = 32
    // hidden.
    int falses = 0;
    for (int a = 1; a <= 3; ++a)
        for (int b = 1; b <= 3; ++b)
            for (int c = 1; c <= 3; ++c)
                for (int d = 1; d <= 3; ++d)
                    falses += !Visible(a, b, c, d);
    EXPECT_EQ(falses, 32);
    struct Case {
        double x, y;
        int xc, yc;
    };
    // The limits belong to the window: exactly 10 or -10 still gives the middle code 2. Beyond
    // them the axes run opposite ways: x = 10.01 gives 3 but y = 5.01 gives 1.
    const Case cases[] = {{10, 0, 2, 2}, {-10, 5, 2, 2}, {10.01, 5.01, 3, 1}, {-10.01, -5.01, 1, 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(XCode(c.x, 10), c.xc) << c.x;
        EXPECT_EQ(YCode(c.y, 5), c.yc) << c.y;
    }
}

TEST_F(MapPrimitivesTest, SegmentsBeyondOneEdgeAreDroppedOthersClipped)
{
    struct Case {
        double x1, y1, x2, y2;
        bool inked;
    };
    // Used only for its size, so the end points can be given as fractions of the half width. The
    // image is square, so h serves both axes.
    MapImage probe(200, 200, kPrimScale);
    const double h = probe.width_km / 2;
    const Case cases[] = {
        {h * 0.5, h * 1.5, -h * 0.5, h * 1.2, false},  // both north of the window
        {-h * 1.2, h * 0.5, -h * 1.5, -h * 0.5, false},  // both east of it
        {h * 1.5, h * 1.5, -h * 1.5, -h * 1.5, true},   // north-west to south-east, clipped
        {h * 0.5, 0, -h * 0.5, 0, true},
    };
    for (const Case& c : cases) {
        // A fresh image for each case, as ink left by an earlier segment would make a dropped one
        // look drawn.
        MapImage m(200, 200, kPrimScale);
        const ChainPoint a = PrimAt(c.x1, c.y1), b = PrimAt(c.x2, c.y2);
        DrawVector(*m.surface, m.width_km, m.height_km, a.lat, a.lon, b.lat, b.lon, kPrimLat, kPrimLon, kPrimScale, 0);
        EXPECT_EQ(m.Inked() > 0, c.inked) << c.x1 << "," << c.y1;
        EXPECT_EQ(m.surface->DrawWidth, 1);
    }
}

TEST_F(MapPrimitivesTest, PixelThresholdAtOneToAMillion)
{
    MapImage m(10, 10, kPrimScale);
    // 15 twips a pixel: 15 x 1e6 / 56.7e6 = 0.2646 km.
    EXPECT_NEAR(std::sqrt(PixelThreshold2(*m.surface, kPrimScale)), 0.2646, 0.0005);
    // White paper behind a surface marked as a printer, so the printer rules run while the pixels
    // can still be read.
    QImage paper(10, 10, QImage::Format_RGB32);
    paper.fill(Qt::white);
    DrawSurface printer(paper, true);
    // With a threshold of zero, the segment tried next is the boundary case: its squared length
    // equals the threshold, and it must still leave no ink.
    EXPECT_EQ(PixelThreshold2(printer, kPrimScale), 0.0f);
    // A zero-length segment is not drawn, on the printer either.
    printer.Scale(5, 5, -5, -5);
    const ChainPoint p = PrimAt(0, 0);
    DrawVector(printer, 10, 10, p.lat, p.lon, p.lat, p.lon, kPrimLat, kPrimLon, kPrimScale, 0);
    // The surface runs from 5 to -5 over ten pixels, so the map centre falls on pixel (5, 5).
    EXPECT_EQ(paper.pixel(5, 5) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(MapPrimitivesTest, ShortStepsMergeAndTheChainStaysConnected)
{
    // Steps of 0.1 km are shorter than the 0.2646 km pixel, so about three have to add up before a
    // line is worth drawing. If the start point moved on with every skipped step, nothing would be
    // drawn or gaps would appear.
    MapImage m(300, 60, kPrimScale);
    ChainArray chain;
    for (int i = 0; i <= 200; ++i)
        chain.push_back(PrimAt(25 - i * 0.1, 0));  // 20 km east-west, vertices 0.1 km apart
    // The 200 is the index of the last of the 201 points. After the pen colour come the fill
    // colour, with -1 for no fill, the line width and the fill point.
    DrawVectorArray(*m.surface, m.width_km, m.height_km, chain, 200, kPrimLat, kPrimLon, kPrimScale, 0, -1, 1, -1, -1);
    const int row = Py(m, 0);
    // One pixel is left out at either end, where rounding may decide whether the line reaches it.
    for (int x = Px(m, 25) + 1; x < Px(m, 5) - 1; ++x)
        EXPECT_NE(m.Pixel(x, row), 0xFFFFFFu) << "gap at pixel " << x;
}

TEST_F(MapPrimitivesTest, SeparatorsSplitChainsWithoutAJoin)
{
    // A point whose latitude is 0 or -999 ends one chain and starts the next; it is not a place on
    // the map.
    for (const float sep : {0.0f, -999.0f}) {
        MapImage m(200, 200, kPrimScale);
        ChainArray chain = {PrimAt(20, 10), PrimAt(5, 10), {sep, 0.0f}, PrimAt(-5, -10), PrimAt(-20, -10)};
        DrawVectorArray(*m.surface, m.width_km, m.height_km, chain, 4, kPrimLat, kPrimLon, kPrimScale, 0, -1, 2, -1, -1);
        EXPECT_NE(m.Pixel(Px(m, 12), Py(m, 10)), 0xFFFFFFu);
        EXPECT_NE(m.Pixel(Px(m, -12), Py(m, -10)), 0xFFFFFFu);
        // The join from (5, 10) to (-5, -10) would run straight through the centre, so a white
        // centre pixel proves that the two pieces were kept apart.
        EXPECT_EQ(m.Pixel(Px(m, 0), Py(m, 0)), 0xFFFFFFu) << "joined across separator " << sep;
        EXPECT_EQ(m.surface->DrawWidth, 2);
    }
}

TEST_F(MapPrimitivesTest, CountBelowOneLeavesTheTargetUntouched)
{
    MapImage m(50, 50, kPrimScale);
    // Width 4 and the Xor pen are values the call would overwrite if it set up its pen before
    // looking at the count.
    m.surface->DrawWidth = 4;
    m.surface->DrawMode = vbXorPen;
    // Two good points are given with a count of 0: the count decides, not the length of the chain.
    DrawVectorArray(*m.surface, m.width_km, m.height_km, {PrimAt(1, 1), PrimAt(-1, -1)}, 0, kPrimLat, kPrimLon, kPrimScale, 0, -1, 1, -1,
                    -1);
    EXPECT_EQ(m.surface->DrawWidth, 4);
    EXPECT_EQ(m.surface->DrawMode, vbXorPen);
    EXPECT_EQ(m.Inked(), 0);
}

TEST_F(MapPrimitivesTest, WhitePrintsBlackUnderPrintWhiteAsBlack)
{
    struct Case {
        bool printer;
        const char* setting;
        QRgb expected;
    };
    // Both conditions are needed: only a printer with the setting at "1" turns white into black.
    // The other two rows drop one condition each and keep white.
    const Case cases[] = {{true, "1", 0x000000}, {true, "0", 0xFFFFFF}, {false, "1", 0xFFFFFF}};
    for (const Case& c : cases) {
        maptest::SetMap("Colors", "PrintWhiteAsBlack", QLatin1String(c.setting));
        QImage img(100, 100, QImage::Format_RGB32);
        // A blue ground lets both a white and a black line show up.
        img.fill(QColor(0, 0, 255));
        DrawSurface s(img, c.printer);
        const double w = 100 * maptest::KmPerPixel(kPrimScale);
        s.Scale(w / 2, w / 2, -w / 2, -w / 2);
        const ChainPoint a = PrimAt(w / 3, 0), b = PrimAt(-w / 3, 0);
        // The return value is the colour really used after any replacement, so it must agree with
        // the pixel.
        const std::int32_t drawn = DrawVectorArray(s, w, w, {a, b}, 1, kPrimLat, kPrimLon, kPrimScale, 0xFFFFFF, -1, 1, -1, -1);
        EXPECT_EQ(img.pixel(50, 50) & 0xFFFFFF, c.expected) << c.printer << c.setting;
        EXPECT_EQ(static_cast<QRgb>(drawn), c.expected);
    }
}

TEST_F(MapPrimitivesTest, PolygonOutlineClosedOrOpen)
{
    for (const bool close : {true, false}) {
        MapImage m(200, 200, kPrimScale);
        // The polygon has its own origin, set here to the map centre, so its vertices in
        // kilometres can be compared directly with map positions.
        Polygon tri;
        tri.SetZeroLat(kPrimLat);
        tri.SetZeroLon(kPrimLon);
        tri.AddPoint(15, -15);
        tri.AddPoint(-15, -15);
        tri.AddPoint(0, 15);
        tri.DrawWeight = std::int16_t{1};
        DrawPolygon(tri, *m.surface, m.width_km, m.height_km, kPrimLat, kPrimLon, kPrimScale, 0, close);
        // The closing side runs from (0, 15) back to (15, -15): its middle.
        EXPECT_EQ(InkedNear(m, 7.5, 0), close);
        // The side between the first two vertices is drawn in both cases, so a missing closing
        // side cannot be mistaken for a polygon that was not drawn at all.
        EXPECT_NE(m.Pixel(Px(m, 0), Py(m, -15)), 0xFFFFFFu);
    }
    MapImage one(50, 50, kPrimScale);
    Polygon single;
    single.AddPoint(0, 0);
    DrawPolygon(single, *one.surface, one.width_km, one.height_km, kPrimLat, kPrimLon, kPrimScale, 0, true);
    EXPECT_EQ(one.Inked(), 0);
}

// A polygon drawn again is drawn from what it is now: after an edit of its
// vertices or origin, on a moved map, it matches a fresh copy drawn there.
TEST_F(MapPrimitivesTest, ARedrawFollowsEditsAndMoves)
{
    Polygon kept;
    kept.SetZeroLat(kPrimLat);
    kept.SetZeroLon(kPrimLon);
    for (auto [x, y] : {std::pair{15.f, -15.f}, {-15.f, -15.f}, {0.f, 15.f}})
        kept.AddPoint(x, y);
    kept.DrawWeight = std::int16_t{1};
    // Each picture goes on a new image, so two results differ only through the polygon and the map
    // centre.
    const auto drawn = [](const Polygon& p, double cLat, double cLon) {
        MapImage m(200, 200, kPrimScale);
        DrawPolygon(p, *m.surface, m.width_km, m.height_km, cLat, cLon, kPrimScale, 0, true);
        return m.Snapshot();
    };
    const QImage first = drawn(kept, kPrimLat, kPrimLon);
    // The steps build on each other, as kept is never reset. At "back again" the map is where it
    // began, but the polygon still has its fourth vertex and its moved origin.
    struct Step {
        const char* what;
        std::function<void(Polygon&)> edit;
        double cLat, cLon;
    } steps[] = {
        {"unchanged", [](Polygon&) {}, kPrimLat, kPrimLon},
        {"a vertex added", [](Polygon& p) { p.AddPoint(20, 10); }, kPrimLat, kPrimLon},
        {"the origin moved", [](Polygon& p) { p.SetZeroLat(kPrimLat + 0.05); }, kPrimLat, kPrimLon},
        {"the map moved", [](Polygon&) {}, kPrimLat + 0.1, kPrimLon - 0.1},
        {"back again", [](Polygon&) {}, kPrimLat, kPrimLon},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.edit(kept);
        Polygon fresh;
        fresh.SetZeroLat(kept.ZeroLat());
        fresh.SetZeroLon(kept.ZeroLon());
        // Raw points are stored in thousandths of a kilometre: 15 km is held as 15000, and
        // dividing by 1000 gives AddPoint its own unit back.
        for (const auto& v : kept.RawPoints())
            fresh.AddPoint(v[0] / 1000.f, v[1] / 1000.f);
        fresh.DrawWeight = std::int16_t{1};
        const QImage again = drawn(kept, s.cLat, s.cLon);
        EXPECT_TRUE(again == drawn(fresh, s.cLat, s.cLon));
        // Only the untouched polygon may match the first picture. Without this check, two equally
        // stale pictures would pass the comparison above.
        EXPECT_EQ(again == first, std::string(s.what) == "unchanged");
    }
}

TEST_F(MapPrimitivesTest, FloodFillStopsAtTheOutline)
{
    MapImage m(200, 200, kPrimScale);
    // The first vertex is repeated to close the outline, which the fill needs as its border; {0,
    // 0} ends the chain.
    ChainArray square = {PrimAt(10, 10), PrimAt(-10, 10), PrimAt(-10, -10), PrimAt(10, -10), PrimAt(10, 10), {0, 0}};
    DrawVectorArray(*m.surface, m.width_km, m.height_km, square, 5, kPrimLat, kPrimLon, kPrimScale, 0, 255, 1, 0, 0);
    EXPECT_EQ(m.Pixel(Px(m, 0), Py(m, 0)), 0xFF0000u);  // colour 255 is red
    // A point outside the 10 km square but inside the window stays white, so the fill did not leak
    // through the outline.
    EXPECT_EQ(m.Pixel(Px(m, 20), Py(m, 20)), 0xFFFFFFu);
}

TEST_F(MapPrimitivesTest, LineOnMapUsesTheScreenMapsExtentAndCentre)
{
    MapImage m(200, 200, kPrimScale);
    // The map state is shared by the whole program, so it is cleared before and after.
    // DrawLineOnMap gets neither extent nor centre as an argument and takes both from here.
    ResetMapState();
    MapState().MapWidth = m.width_km;
    MapState().MapHeight = m.height_km;
    MapState().SetCentre(GeoPlace::Nad83(static_cast<float>(kPrimLat), static_cast<float>(kPrimLon)));
    const ChainPoint a = PrimAt(10, 0), b = PrimAt(-10, 0);
    DrawLineOnMap(a.lat, a.lon, b.lat, b.lon, *m.surface, 3, 255);
    // Three pixels wide through the centre, in red; the width left at 1.
    const int cx = Px(m, 0), cy = Py(m, 0);
    // Counts the red pixels in a column of seven across the line, which gives its thickness even
    // if it sits a pixel off the computed row.
    int red = 0;
    for (int dy = -3; dy <= 3; ++dy)
        red += m.Pixel(cx, cy + dy) == 0xFF0000u;
    EXPECT_EQ(red, 3);
    EXPECT_EQ(m.surface->DrawWidth, 1);
    ResetMapState();
}

TEST_F(MapPrimitivesTest, PrinterFillsTheChainJustDrawn)
{
    // A printer's pixels cannot be read back: the square itself is filled,
    // whatever the fill point.
    QImage img(200, 200, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        // The inner block ends the surface's life before the image is read.
        DrawSurface s(img, true);
        const double w = 200 * maptest::KmPerPixel(kPrimScale);
        s.Scale(w / 2, w / 2, -w / 2, -w / 2);
        ChainArray square = {PrimAt(10, 10), PrimAt(-10, 10), PrimAt(-10, -10), PrimAt(10, -10), PrimAt(10, 10), {0, 0}};
        // The fill point (40, 40) lies outside the square and even outside the window, which
        // reaches about 26 km from the centre. The square is filled all the same.
        DrawVectorArray(s, w, w, square, 5, kPrimLat, kPrimLon, kPrimScale, 0, 255, 1, 40, 40);
    }
    EXPECT_EQ(img.pixel(100, 100) & 0xFFFFFF, 0xFF0000u);
    // The square covers roughly pixels 62 to 138, so pixel (10, 10) is well outside it and must
    // stay paper white.
    EXPECT_EQ(img.pixel(10, 10) & 0xFFFFFF, 0xFFFFFFu);
}

}  // namespace
