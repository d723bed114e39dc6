#pragma once
// The map's line primitives: one latitude/longitude segment, a chain array of
// many polylines, a Polygon outline, and a flood fill around a point. They
// draw on any DrawSurface whose user scale is the map's: x in km WEST of the
// centre (growing to the left, +W/2 at the left edge), y in km north (+H/2 at
// the top). Points are projected with GeoCalc's local plane about the centre;
// steps shorter than one screen pixel are not sent to the surface; a segment
// whose two ends lie beyond the same edge of the window is dropped and every
// other segment is left to the surface to clip.

#include "app/allocation/modJobLayers.h"

#include <cstdint>
#include <vector>

class DrawSurface;
class Polygon;

// One row of a chain array (the job's layer arrays hold the same rows):
// longitude then latitude, decimal degrees, east positive. A row after the
// first whose longitude is exactly 0 or -999 ends the current chain; the next
// row starts a new one.
using ChainPoint = modJobLayers::LayerPoint;
using ChainArray = std::vector<ChainPoint>;

namespace MapPrimitives {

// Region code of one axis: 1 below -half (east or south of the window),
// 2 inside (edges included), 3 above +half (west or north). For y the codes
// are mirrored as the table needs (1 north, 3 south).
int XCode(double x_km, double halfWidth_km);
int YCode(double y_km, double halfHeight_km);
// The visibility table: false exactly when both ends lie beyond the same
// edge.
bool Visible(int y1Code, int x1Code, int y2Code, int x2Code);

// Squared one-pixel threshold in km^2 at scale 1:scale: 0 on the printer,
// else (twips per screen pixel x scale / 56,700,000)^2 in single precision.
float PixelThreshold2(const DrawSurface& target, double scale);

// One segment in the colour with the surface's current width; leaves
// DrawWidth 1 and DrawMode copy pen.
void DrawVector(DrawSurface& target, double mapWidth_km, double mapHeight_km, float startLat, float startLon,
                float endLat, float endLon, double cntrLat, double cntrLon, double scale, std::int32_t lineColor);

// One segment on a target of the screen map's extent, centre and scale
// (MapState(): MapWidth, MapHeight, Centre(), the scale in use, one
// million before the first rescale), lineWt pixels wide; the four
// coordinates are taken in single precision.
void DrawLineOnMap(double sLat, double sLon, double eLat, double eLon, DrawSurface& pbox, std::int16_t lineWt,
                   std::int32_t lineColor);

// Rows 0..count of the array (count = index of the last row; below 1 draws
// nothing and leaves the surface untouched). With fillColor >= 0 every
// separator flood-fills around (fillX_km, fillY_km). Leaves DrawWidth =
// lineWidth and DrawMode copy pen. Returns the colour actually drawn (black
// for white on the printer under PrintWhiteAsBlack).
std::int32_t DrawVectorArray(DrawSurface& target, double mapWidth_km, double mapHeight_km, const ChainArray& chains,
                             std::int32_t count, double cntrLat, double cntrLon, double scale,
                             std::int32_t lineColor, std::int32_t fillColor, std::int32_t lineWidth,
                             std::int32_t fillX_km, std::int32_t fillY_km);

// Flood fill around the map point (x, y km) in the colour, solid.
void FillPolygon(DrawSurface& target, std::int32_t x_km, std::int32_t y_km, std::int32_t fillColor);

// The polygon's outline (closed back to its first vertex when `close`), in
// the line colour with the polygon's DrawWeight; fewer than two vertices draw
// nothing.
void DrawPolygon(const Polygon& poly, DrawSurface& target, double mapWidth_km, double mapHeight_km,
                 double cntrLat, double cntrLon, double scale, std::int32_t lineColor, bool close);

}  // namespace MapPrimitives
