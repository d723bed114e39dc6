#pragma once
// Study results on the map: layer 5 "Propagation Lines" (coverage, best
// server and interference plots as line segments or, for coverage, hatch
// cells), the TV channel 6 study's contours and interference polygons and
// the FM desired/undesired polygons. The data come from OverlayData.h and
// the contour engine's gTV6Contours; nothing is computed here.
//
// mapH/mapV (or W/H) are the extent in km, lScale the scale denominator.

#include <cstdint>
#include <vector>

class DrawSurface;

namespace MapOverlays {

// True when one of the three lists is chosen in the analysis flags (bits 8,
// 16, 32) and was drawn; False in AM mode or with none chosen.
bool DrawPropLine(DrawSurface& target, double mapH_km, double mapV_km, double lScale, double cntrLat,
                  double cntrLon);
bool DrawPropXHatch(DrawSurface& target, double mapH_km, double mapV_km, double cntrLat, double cntrLon,
                    double lScale);
// One cell east and north of (cellLat, cellLon), bin degrees a side, both
// diagonals and the lines parallel to them through the n-part divisions of
// the edges. A density below 1 is an error (trapped).
void DrawCrosshatch(DrawSurface& target, double cellLat, double cellLon, double bin_deg, std::int16_t density,
                    double cntrLat, double cntrLon, std::int16_t lineWidth, std::int32_t color);

// The lines of one cell whose point is (x, y) km, W km wide (eastward, so
// toward smaller x) and H km high, at density n: 2 + 4 (n - 1) lines.
struct CrossLine {
    double x1, y1, x2, y2;
};
std::vector<CrossLine> CrosshatchLines(double x_km, double y_km, double W_km, double H_km, int n);

// Thinning of the scan lines: a bin of B pixels draws every (L + 1)-th scan,
// L = 0 above one pixel, else 1/B rounded half to even.
int ScanSkip(double binPixels);

// The shown records of gTV6Contours about the map centre.
void DrawTV6Contours(DrawSurface& target);
// Both TV channel 6 polygon collections, open outlines in the swatch colours
// (lineColor is not used).
void DrawTV6IntPoly(DrawSurface& target, double mapWidth_km, double mapHeight_km, double cntrLat, double cntrLon,
                    double lScale, std::int32_t lineColor);
// The desired/undesired polygons, closed, each in its own DrawColor.
void DrawDUPolys(DrawSurface& target, double mapWidth_km, double mapHeight_km, double cntrLat, double cntrLon,
                 double lScale);

}  // namespace MapOverlays
