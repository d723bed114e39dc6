#pragma once
// Painting north-up raster pictures on a map target. A picture covers a box
// in degrees with square pixels; the part that lies inside a clip box is cut
// out and stretched (nearest neighbour, opaque) over the same box on the
// target, whose user scale is the map's: kilometres about the map centre, x
// growing west and y north.
//
// Neighbouring tiles end exactly at their shared edge: the target rectangle
// of each tile comes from the same degree values as its neighbour's, so no
// seam and no overlap is left between them.

#include <QImage>
#include <QString>

class DrawSurface;

namespace underlays {

struct GeoRect {
    double north = 0, south = 0, west = 0, east = 0;
    bool Empty() const { return !(north > south && east > west); }
};
GeoRect Intersect(const GeoRect& a, const GeoRect& b);
// The view's box widened so that it holds the whole kilometre rectangle of
// the target (whose corners reach beyond the box taken at the centre
// latitude): by a fiftieth of each span and a minute of arc.
GeoRect ClipBoxOf(double north, double south, double west, double east);

// Map coordinates about the centre: y of a latitude on the centre's
// meridian; x of a longitude along the parallel `alongLat`.
double MapY(double lat, double cntrLat, double cntrLon);
double MapX(double lon, double alongLat, double cntrLon);

// Paints the part of `image` (covering `extent`) inside `clip`. True when
// something was drawn. The x of the picture's edges is measured along the
// middle latitude of the part drawn.
bool PaintGeoImage(DrawSurface& P, const QImage& image, const GeoRect& extent, const GeoRect& clip, double cntrLat,
                   double cntrLon);

// The picture with every black pixel turned white (what paper shows).
QImage WhiteForBlack(const QImage& image);
// The picture with its black pixels (no data in the tiles) clear, so that the
// map's background shows through them on screen.
QImage ClearForBlack(const QImage& image);
// The printer copy of a cached picture (path + suffix, ".wfb.bmp" for the
// tiles), made from it on first use. Empty when neither can be had.
QString PrinterCopy(const QString& path, const QString& suffix = QStringLiteral(".wfb.bmp"));

// Writes a 24-bit bitmap whole: to a temporary name first, then renamed into
// place, so a crash never leaves half a tile in the cache.
bool SaveBitmap(const QImage& image, const QString& path);

}  // namespace underlays
