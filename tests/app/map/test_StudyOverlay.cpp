// Coverage lines and hatches, TV channel 6 and D/U polygons on an image.
#include "app/map/StudyOverlay.h"

#include "app/allocation/modPanelState.h"
#include "app/core/Polygon.h"
#include "app/map/MapTarget.h"
#include "app/map/OverlayData.h"
#include "app/map/modMapState.h"
#include "tests/app/map/OverlayTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using maptest::MapImage;
using namespace MapOverlays;

namespace {

// The map centre and scale shared by the fixture tests; longitude is east positive, so -100 lies
// west of Greenwich.
constexpr double kStudyLat = 35.0, kStudyLon = -100.0, kStudyScale = 1'000'000;

class StudyOverlayTest : public maptest::OverlayTest {};

TEST(Crosshatch, LinesPerDensity)
{
    // Both diagonals, then four lines per inner division of the edges.
    struct Case {
        int density;
        std::size_t lines;
    };
    // The count is 2 + 4 * (density - 1): density 3 gives 2 + 4 * 2 = 10 lines.
    for (const Case& c : {Case{1, 2}, Case{2, 6}, Case{3, 10}})
        EXPECT_EQ(CrosshatchLines(0, 0, 3, 3, c.density).size(), c.lines) << c.density;
    // Density 0 leaves no division to draw, and it is refused with an exception instead of an
    // empty list.
    EXPECT_THROW(CrosshatchLines(0, 0, 3, 3, 0), std::domain_error);
}

TEST(Crosshatch, ScanThinning)
{
    struct Case {
        double binPixels;
        int skip;
    };
    // The expected values are the whole part of 1 / binPixels: 1 / 0.25 = 4, 1 / 0.4 = 2.5 gives
    // 2, and a bin wider than a pixel gives 0. A bin of 0 must also give 0, as there is nothing to
    // divide by.
    for (const Case& c : {Case{1.5, 0}, Case{0.25, 4}, Case{0.4, 2}, Case{0, 0}})
        EXPECT_EQ(ScanSkip(c.binPixels), c.skip) << c.binPixels;
}

// Ten one-segment scans, scan i along latitude row i of the view; a bin of
// 0.25 pixel draws scans 5 and 10 only.
TEST_F(StudyOverlayTest, CoverageLinesAtAQuarterPixelBinDrawEveryFifthScan)
{
    MapImage m(400, 400, kStudyScale);
    const MapTarget::Bounds view = MapTarget::GetBounds(m.width_km, m.height_km, kStudyLat, kStudyLon);
    CoverageState& cov = Overlays().coverage;
    const double pixelsAcross = 400;
    // 400 pixels over the view's width in degrees is pixels per degree; 0.25 divided by that is
    // the bin, in degrees, that covers a quarter of a pixel.
    cov.gCovBinDeg = 0.25 / (pixelsAcross / (view.east - view.west));
    cov.gCovLineWeight = 0;
    // Dividing by 11 keeps all ten scans strictly between the centre and the north edge, roughly
    // 18 pixels apart, so the probe below cannot take one scan's ink for its neighbour's.
    for (int i = 1; i <= 10; ++i) {
        PropLine_Type seg;
        // Each segment opens a scan of its own, so thinning by scan number acts on single segments
        // here.
        seg.NewScan = true;
        seg.Color = 255;
        seg.StartLat = seg.EndLat = kStudyLat + (view.north - kStudyLat) * i / 11.0;
        seg.StartLon = kStudyLon - 0.2;
        seg.EndLon = kStudyLon + 0.2;
        cov.gCovLines.push_back(seg);
    }
    modPanelState::Panel().gAnalysisFlags = modPanelState::kAnalysisCoverage;
    EXPECT_TRUE(DrawPropLine(*m.surface, m.width_km, m.height_km, kStudyScale, kStudyLat, kStudyLon));
    std::vector<int> drawn;
    // Every segment runs 0.2 degree to both sides of the centre meridian, so this one pixel column
    // crosses all ten.
    const int px = static_cast<int>(std::lround(m.surface->ToPixelX(0)));
    for (int i = 1; i <= 10; ++i) {
        double north = 0, west = 0;
        GeoCalc::Instance().LatLonToKm(kStudyLat, kStudyLon, cov.gCovLines[static_cast<std::size_t>(i - 1)].StartLat, kStudyLon,
                                       north, west);
        const int py = static_cast<int>(std::lround(m.surface->ToPixelY(north)));
        // The rows above and below are looked at too, because the drawn line may be rounded to a
        // row next to the computed one.
        if (m.Pixel(px, py) != 0xFFFFFF || m.Pixel(px, py + 1) != 0xFFFFFF || m.Pixel(px, py - 1) != 0xFFFFFF)
            drawn.push_back(i);
    }
    // A skip of 4 leaves out four scans before each drawn one, so the first is not drawn and the
    // count reaches 5 and then 10.
    EXPECT_EQ(drawn, (std::vector<int>{5, 10}));
}

// The return value tells whether the layer applies, not whether it left ink, so the result and the
// pixels are checked apart.
TEST_F(StudyOverlayTest, PropagationLayerAnswers)
{
    MapImage m(100, 100, kStudyScale);
    // No list chosen: false.
    EXPECT_FALSE(DrawPropLine(*m.surface, m.width_km, m.height_km, kStudyScale, kStudyLat, kStudyLon));
    // AM mode: false even with coverage chosen.
    modPanelState::Panel().gAnalysisFlags = modPanelState::kAnalysisCoverage;
    Globals().gProgramMode = 1;
    EXPECT_FALSE(DrawPropLine(*m.surface, m.width_km, m.height_km, kStudyScale, kStudyLat, kStudyLon));
    // Hatch mode with the best-server list: nothing drawn, but true.
    Globals().gProgramMode = 0;
    modPanelState::Panel().gAnalysisFlags = modPanelState::kAnalysisBestServer;
    Overlays().coverage.gCovHatchMode = true;
    Overlays().coverage.gCovHatch.push_back({255, kStudyLat, kStudyLon, 2, 1});
    EXPECT_TRUE(DrawPropLine(*m.surface, m.width_km, m.height_km, kStudyScale, kStudyLat, kStudyLon));
    EXPECT_EQ(m.Inked(), 0);
}

TEST_F(StudyOverlayTest, HatchCellsInsideTheViewAreDrawn)
{
    MapImage m(200, 200, kStudyScale);
    const MapTarget::Bounds view = MapTarget::GetBounds(m.width_km, m.height_km, kStudyLat, kStudyLon);
    CoverageState& cov = Overlays().coverage;
    // Hatch mode takes its cells from gCovHatch instead of the line list.
    cov.gCovHatchMode = true;
    cov.gCovBinDeg = 0.1;
    cov.gCovHatch.push_back({255, view.north, kStudyLon, 2, 3});  // on the edge: left out
    modPanelState::Panel().gAnalysisFlags = modPanelState::kAnalysisCoverage;
    EXPECT_TRUE(DrawPropLine(*m.surface, m.width_km, m.height_km, kStudyScale, kStudyLat, kStudyLon));
    EXPECT_EQ(m.Inked(), 0);
    // The edge cell stays in the list, so the ink counted next comes from this second cell alone.
    cov.gCovHatch.push_back({255, kStudyLat - 0.05, kStudyLon - 0.05, 2, 3});
    EXPECT_TRUE(DrawPropLine(*m.surface, m.width_km, m.height_km, kStudyScale, kStudyLat, kStudyLon));
    EXPECT_GT(m.Inked(), 100);
}

// The x axis points west, so the first vertex (-20, -15) is south-east of the centre, the second
// south-west and the third due north.
std::shared_ptr<Polygon> Triangle(std::int32_t colour)
{
    // Vertices in km about the polygon's origin (x west, y north), the
    // map's own plane when the origin is the map centre.
    auto p = std::make_shared<Polygon>();
    p->SetZeroLat(kStudyLat);
    p->SetZeroLon(kStudyLon);
    p->AddPoint(-20, -15);
    p->AddPoint(20, -15);
    p->AddPoint(0, 20);
    p->DrawColor = colour;
    p->FillColor = std::int32_t{-1};
    return p;
}

// Looks at the 3 by 3 block of pixels round the point, so a line that is one pixel off through
// rounding still counts; everything but pure white is ink.
bool InkedNearKm(const MapImage& m, double xWest, double yNorth)
{
    const int px = static_cast<int>(std::lround(m.surface->ToPixelX(xWest)));
    const int py = static_cast<int>(std::lround(m.surface->ToPixelY(yNorth)));
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (m.Pixel(px + dx, py + dy) != 0xFFFFFF)
                return true;
    return false;
}

// The probes are the midpoints of the sides: (-20, -15) to (20, -15) gives (0, -15), (20, -15) to
// (0, 20) gives (10, 2.5), and (0, 20) back to (-20, -15) gives (-10, 2.5).
TEST_F(StudyOverlayTest, DUTriangleIsClosedTV6TriangleHasTwoSides)
{
    {
        MapImage m(400, 400, kStudyScale);
        DrawDUPolys(*m.surface, m.width_km, m.height_km, kStudyLat, kStudyLon, kStudyScale);
        EXPECT_EQ(m.Inked(), 0);  // no study run: nothing, no error
        StudyPolys().gDUPolys = std::vector<std::shared_ptr<Polygon>>{Triangle(65280)};
        DrawDUPolys(*m.surface, m.width_km, m.height_km, kStudyLat, kStudyLon, kStudyScale);
        EXPECT_TRUE(InkedNearKm(m, 0, -15));   // first to second vertex
        EXPECT_TRUE(InkedNearKm(m, 10, 2.5));  // second to third
        EXPECT_TRUE(InkedNearKm(m, -10, 2.5)); // closing side
    }
    {
        // A fresh image is needed, since the closing side already drawn by the D/U polygon would
        // spoil the check that this layer leaves it open.
        MapImage m(400, 400, kStudyScale);
        StudyPolys().gTV6Polys2 = {Triangle(0)};
        DrawTV6IntPoly(*m.surface, m.width_km, m.height_km, kStudyLat, kStudyLon, kStudyScale, 0);
        EXPECT_TRUE(InkedNearKm(m, 0, -15));
        EXPECT_TRUE(InkedNearKm(m, 10, 2.5));
        EXPECT_FALSE(InkedNearKm(m, -10, 2.5));
        // In the second swatch's colour.
        const QRgb want = VbToQColor(StudyPolys().PolyColor[1]).rgb() & 0xFFFFFF;
        const int px = static_cast<int>(std::lround(m.surface->ToPixelX(0)));
        const int py = static_cast<int>(std::lround(m.surface->ToPixelY(-15)));
        EXPECT_TRUE(m.Pixel(px, py) == want || m.Pixel(px, py + 1) == want || m.Pixel(px, py - 1) == want);
    }
}

}  // namespace
