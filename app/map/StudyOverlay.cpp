/*
 * Draws stored study results: scan lines or hatch cells of the chosen coverage, best server or
 * interference list, and the TV channel 6 and desired/undesired polygons and contours.
 * DrawPropLine is the entry for the lists and in hatch mode hands over to DrawPropXHatch, which
 * draws through DrawCrosshatch and CrosshatchLines. The list state lives in Overlays().coverage
 * and the panel's analysis flags, and a paint may change both. The drawing procedures catch
 * exceptions themselves and report them through StudyTrap.
 */
#include "app/map/StudyOverlay.h"

#include "app/allocation/modPanelState.h"
#include "app/contours/ContourStudies.h"
#include "app/core/Polygon.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modFormState.h"
#include "app/map/ContourOverlay.h"
#include "app/map/MapPrimitives.h"
#include "app/map/MapTarget.h"
#include "app/map/OverlayData.h"
#include "app/map/modMapState.h"
#include "platform/tools/GeoCalc.h"
#include "platform/ui/DrawSurface.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>

namespace MapOverlays {
namespace {

// At 567 twips to the centimetre, the 100,000 cm of a km make 56,700,000 twips.
constexpr double kTwipsPerKm = 56'700'000.0;

// Call it only from inside a catch block: std::current_exception() is null when no exception is
// being handled.
void StudyTrap(const std::string& location)
{
    bool show = true;
    modErrorTrap::ErrTrap(location + ":0", show, std::current_exception());
}

// The shown list lost its last station: the first of the three analyses that
// is both flagged and selected in the panel's list is switched off.
void TakeEmptiedListOff()
{
    auto& panel = modPanelState::Panel();
    const std::int32_t bits[] = {modPanelState::kAnalysisCoverage, modPanelState::kAnalysisBestServer,
                                 modPanelState::kAnalysisInterference};
    // Rows 3, 4 and 5 pair with the bits in array order, so the two must stay in step. The break
    // limits one call to one analysis: with flags 24 and rows 3 and 4 selected, bit 8 goes and 16
    // stays.
    for (int i = 0; i < 3; ++i) {
        const int row = 3 + i;
        if ((panel.gAnalysisFlags & bits[i]) && panel.rowSelected(modPanelState::PanelList::LbAnalysisA, row)) {
            panel.setRowSelected(modPanelState::PanelList::LbAnalysisA, row, false);
            panel.gAnalysisFlags &= ~bits[i];
            break;
        }
    }
    // Cleared even when no row matched, otherwise the next paint would stop at the same check
    // again.
    Overlays().coverage.gCovListEmptied = false;
}

// The selected list's bit (8, 16, 32), 0 with none.
std::int32_t ChosenList()
{
    const std::int32_t flags = modPanelState::Panel().gAnalysisFlags;
    // The lowest bit wins when several are set: flags 48 give 16.
    for (std::int32_t bit : {modPanelState::kAnalysisCoverage, modPanelState::kAnalysisBestServer,
                             modPanelState::kAnalysisInterference})
        if (flags & bit)
            return bit;
    return 0;
}

// The single shown station (the first when none is selected), or nullptr.
const PropStation_Type* SingleStation()
{
    CoverageState& cov = Overlays().coverage;
    // The station number counts from 1, and the default is written back to the shared state even
    // when the list is empty. The pointer returned leads into gCovStations and is good only until
    // that vector changes.
    if (cov.gCovCurStation == 0)
        cov.gCovCurStation = 1;
    const auto i = static_cast<std::size_t>(cov.gCovCurStation);
    if (cov.gCovCurStation < 1 || i > cov.gCovStations.size())
        return nullptr;
    return &cov.gCovStations[i - 1];
}

double TwipsPerPixel(const DrawSurface& target)
{
    if (target.IsPrinter() && target.LogicalDpiX() > 0)
        return 1440.0 / target.LogicalDpiX();
    return modUtilForm::TwipsPerPixelX();
}

}  // namespace

int ScanSkip(double binPixels)
{
    // The negated test catches NaN along with zero and negative sizes, so the division has a
    // positive divisor. A bin of 0.4 pixel gives 2.5, rounded to 2; one of exactly 1 pixel gives
    // 1.
    if (binPixels > 1 || !(binPixels > 0))
        return 0;
    return static_cast<int>(std::nearbyint(1.0 / binPixels));
}

bool DrawPropLine(DrawSurface& target, double mapH, double mapV, double lScale, double cntrLat, double cntrLon)
{
    try {
        if (Globals().gProgramMode == 1)
            return false;
        CoverageState& cov = Overlays().coverage;
        if (cov.gCovHatchMode)
            return DrawPropXHatch(target, mapH, mapV, cntrLat, cntrLon, lScale);
        if (cov.gCovListEmptied) {
            TakeEmptiedListOff();
            return false;
        }
        const std::int32_t list = ChosenList();
        if (list == 0)
            return false;
        const std::vector<PropLine_Type>* lines = &cov.gCovLines;
        double bin = cov.gCovBinDeg;
        if (list == modPanelState::kAnalysisCoverage) {
            // Show mode 1 keeps the composite lines and their bin. Otherwise the single station
            // supplies both, its Bin turned from seconds into degrees; with no station the bin
            // stays 0, which leads to no thinning and a line width of 1.
            if (cov.gCovShowMode != 1) {
                bin = 0;
                if (const PropStation_Type* st = SingleStation()) {
                    bin = st->Bin / 3600.0;
                    lines = &st->Lines;
                }
            }
        } else if (list == modPanelState::kAnalysisBestServer) {
            lines = &cov.gBstLines;
        } else {
            lines = &cov.gIntLines;
        }
        if (cov.gCovKeyFile.isEmpty() && !cov.gCovStations.empty())
            cov.gCovKeyFile = cov.gCovStations.front().KeyFile;

        const MapTarget::Bounds view = MapTarget::GetBounds(mapH, mapV, cntrLat, cntrLon);
        // Example: 100 km at 1:1,000,000 and 15 twips per pixel is 378 pixels; over a view 1.5
        // degrees wide a 30-second bin covers 2.1 pixels, a 3-second bin 0.21.
        const double pixelsAcross = kTwipsPerKm / TwipsPerPixel(target) * mapH / lScale;
        const double binPixels = pixelsAcross / (view.east - view.west) * bin;
        const int skip = ScanSkip(binPixels);
        const int oldWidth = target.DrawWidth;
        // Thinned scans are drawn wider in proportion to the number left out. With line weight 1,
        // a bin of 0.21 pixel skips 5 scans and gives width 10; one of 2.1 pixels skips none and
        // gives 4.
        target.DrawWidth = std::max({static_cast<int>(std::nearbyint(2 * cov.gCovLineWeight * binPixels)),
                                     static_cast<int>(std::nearbyint(2 * cov.gCovLineWeight * skip)), 1});

        const GeoCalc& geo = GeoCalc::Instance();
        int scans = 0;
        bool draw = false;
        for (const PropLine_Type& seg : *lines) {
            if (seg.NewScan) {
                ++scans;
                // A scan is drawn or left out as a whole, as draw changes only where NewScan is
                // set. With skip 2 the third, sixth and ninth scans are drawn; segments ahead of
                // the first NewScan are not.
                draw = scans > skip;
            }
            if (!draw)
                continue;
            // Reset before the visibility test, so a chosen scan outside the window still counts
            // and the thinning pattern does not shift with the view.
            scans = 0;
            const bool shows = (seg.StartLon > view.west && seg.StartLon < view.east) ||
                               (seg.EndLon > view.west && seg.EndLon < view.east) ||
                               (seg.StartLat > view.south && seg.StartLat < view.north) ||
                               (seg.EndLat > view.south && seg.EndLat < view.north);
            if (!shows)
                continue;
            double n1 = 0, w1 = 0, n2 = 0, w2 = 0;
            geo.LatLonToKm(cntrLat, cntrLon, seg.StartLat, seg.StartLon, n1, w1);
            geo.LatLonToKm(cntrLat, cntrLon, seg.EndLat, seg.EndLon, n2, w2);
            target.DrawMode = vbCopyPen;
            target.Line(w1, n1, w2, n2, seg.Color);
        }
        target.DrawWidth = oldWidth;
        return true;
    } catch (...) {
        StudyTrap("frmDispJobMap:DrawPropLine:");
        return false;
    }
}

bool DrawPropXHatch(DrawSurface& target, double mapH, double mapV, double cntrLat, double cntrLon, double /*lScale*/)
{
    try {
        CoverageState& cov = Overlays().coverage;
        if (cov.gCovListEmptied) {
            TakeEmptiedListOff();
            return false;
        }
        const MapTarget::Bounds view = MapTarget::GetBounds(mapH, mapV, cntrLat, cntrLon);
        // The flag is cleared only after the rebuild returns, so one that throws is tried again at
        // the next paint. This comes before the list is chosen and so runs even when nothing is
        // drawn.
        if (cov.gCovRebuild) {
            if (cov.makeCompositeCovFile)
                cov.makeCompositeCovFile();
            cov.gCovRebuild = false;
        }
        const std::int32_t list = ChosenList();
        if (list == 0)
            return false;
        if (list != modPanelState::kAnalysisCoverage)
            return true;
        double bin = cov.gCovBinDeg;
        if (cov.gCovShowMode != 1) {
            const PropStation_Type* st = SingleStation();
            bin = st ? st->Bin / 3600.0 : 0;
        }
        for (const PropHatch_Type& cell : cov.gCovHatch) {
            if (cell.Lat > view.south && cell.Lat < view.north && cell.Lon > view.west && cell.Lon < view.east)
                DrawCrosshatch(target, cell.Lat, cell.Lon, bin, cell.Density, cntrLat, cntrLon, cell.LineWidth,
                               cell.Color);
        }
        return true;
    } catch (...) {
        StudyTrap("frmDispJobMap:DrawPropXHatch:");
        return false;
    }
}

// Each pass of the loop adds two lines parallel to each diagonal. For x 10, y 0, W and H 2 and n
// 2, the diagonals cross the square from 10 to 8, and the single pass (a 1, b 9, c 1) joins the
// midpoints of the edges into a diamond: 6 lines. At n 1 only the diagonals remain.
std::vector<CrossLine> CrosshatchLines(double x, double y, double W, double H, int n)
{
    if (n < 1)
        throw std::domain_error("hatch density below 1");
    std::vector<CrossLine> out;
    out.push_back({x, y, x - W, y + H});
    out.push_back({x, y + H, x - W, y});
    const double dx = W / n, dy = H / n;
    for (int i = 1; i <= n - 1; ++i) {
        const double a = y + i * dy, b = x - i * dx, c = y + H - i * dy;
        out.push_back({b, y, x, a});
        out.push_back({b, y + H, x - W, a});
        out.push_back({b, y, x - W, c});
        out.push_back({b, y + H, x, c});
    }
    return out;
}

void DrawCrosshatch(DrawSurface& target, double cellLat, double cellLon, double bin, std::int16_t density,
                    double cntrLat, double cntrLon, std::int16_t lineWidth, std::int32_t color)
{
    try {
        const GeoCalc& geo = GeoCalc::Instance();
        double y = 0, x = 0;
        geo.LatLonToKm(cntrLat, cntrLon, cellLat, cellLon, y, x);
        const double W = geo.KmPerDegLon(cellLat) * bin;
        const double H = geo.KmPerDegLat(cellLat) * bin;
        // Built before the target is touched: a density below 1 throws here and leaves DrawWidth
        // as it was. The exception is caught for this one cell, not around the loop in
        // DrawPropXHatch.
        const std::vector<CrossLine> lines = CrosshatchLines(x, y, W, H, density);
        const int oldWidth = target.DrawWidth;
        target.DrawWidth = lineWidth;
        target.DrawMode = vbCopyPen;
        for (const CrossLine& l : lines)
            target.Line(l.x1, l.y1, l.x2, l.y2, color);
        target.DrawWidth = oldWidth;
    } catch (...) {
        StudyTrap("frmDispJobMap:DrawCrosshatch:");
    }
}

void DrawTV6Contours(DrawSurface& target)
{
    try {
        const MapStateData& map = MapState();
        for (const FMContourInfo& r : gTV6Contours())
            if (r.Visible != 0)
                DrawContour(target, r, map.Centre().Lat(), map.Centre().Lon(), map.ScaleFudgeFactor);
    } catch (...) {
        StudyTrap("frmDispJobMap:DrawTV6Contours:");
    }
}

void DrawTV6IntPoly(DrawSurface& target, double w, double h, double cntrLat, double cntrLon, double lScale,
                    std::int32_t /*lineColor*/)
{
    try {
        const StudyPolygons& st = StudyPolys();
        const int oldWidth = target.DrawWidth;
        // Null entries are passed over. The second collection is drawn later and so lies on top
        // where the two overlap.
        for (const auto& p : st.gTV6Polys1)
            if (p)
                MapPrimitives::DrawPolygon(*p, target, w, h, cntrLat, cntrLon, lScale, st.PolyColor[0], false);
        for (const auto& p : st.gTV6Polys2)
            if (p)
                MapPrimitives::DrawPolygon(*p, target, w, h, cntrLat, cntrLon, lScale, st.PolyColor[1], false);
        target.DrawWidth = oldWidth;
    } catch (...) {
        StudyTrap("frmDispJobMap:DrawTV6IntPoly:");
    }
}

void DrawDUPolys(DrawSurface& target, double w, double h, double cntrLat, double cntrLon, double lScale)
{
    try {
        // Without a polygon collection nothing is drawn, not even the contours or the box of the
        // run; an empty collection still lets those through.
        const auto& polys = StudyPolys().gDUPolys;
        if (!polys)
            return;
        // The pair's contours, and the box and cells of the run in hand.
        const MapStateData& map = MapState();
        for (const FMContourInfo& r : gFMDUContours())
            if (r.Visible != 0)
                DrawContour(target, r, map.Centre().Lat(), map.Centre().Lon(), map.ScaleFudgeFactor);
        if (const auto& run = StudyPolys().gDURun) {
            MapPrimitives::DrawLineOnMap(run->North, run->East, run->North, run->West, target, 2, 255);
            MapPrimitives::DrawLineOnMap(run->North, run->East, run->South, run->East, target, 2, 255);
            MapPrimitives::DrawLineOnMap(run->South, run->East, run->South, run->West, target, 2, 255);
            MapPrimitives::DrawLineOnMap(run->South, run->West, run->North, run->West, target, 2, 255);
            // Each cell is a single line along latitude c[0], starting at longitude c[1] and
            // cell_deg degrees long.
            for (const auto& c : run->cells)
                MapPrimitives::DrawLineOnMap(c[0], c[1], c[0], c[1] + run->cell_deg, target, 2, run->color);
        }
        for (const auto& p : *polys)
            if (p)
                MapPrimitives::DrawPolygon(*p, target, w, h, cntrLat, cntrLon, lScale, p->DrawColor.toInt32(), true);
    } catch (...) {
        StudyTrap("Form=frmDispJobMap|Procedure=DrawDUPolys|Line=");
    }
}

}  // namespace MapOverlays
