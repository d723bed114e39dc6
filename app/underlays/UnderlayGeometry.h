#pragma once
// The arithmetic the raster underlays share: the view's box in degrees, the
// terrain tile grid of each terrain source, the resolution letter picked from
// the map's pixel size and the tile names of the bitmap cache.

#include <QString>

#include <optional>

namespace underlays {

// The view's box in degrees, in the order north, east, south, west. Both
// half extents use the kilometres per degree at the centre latitude, so the
// box does not follow meridian convergence; nothing is clipped or wrapped.
struct ViewBox {
    double north = 0, east = 0, south = 0, west = 0;
};
ViewBox GetBounds(double width_km, double height_km, double cntrLat, double cntrLon);

// The tile grid of one terrain source code.
struct TerrainTiling {
    double tileW_deg = 0;      // tile width
    double tileH_deg = 0;      // tile height
    int halfCell = 0;          // N: half a data cell is 1/N degree
    bool fixedLetter = false;  // the 30" sources always use "A" at 1/120 degree
    double pixelA_deg = 0;     // pixel size of letter "A"
};
// The grid of a terrain code (9/7 one-second, 2/8 three-second, 1/3
// thirty-second); nothing for a code without terrain.
std::optional<TerrainTiling> TilingFor(int code);

// The resolution letter for d kilometres per device pixel: "E" from 1.2,
// "D" from 0.6, "C" from 0.3, "B" from 0.2, else "A".
QChar ResolutionLetter(double kmPerPixel);
// The tile bitmap's pixel size in degrees for a tiling and letter.
double PixelSize(const TerrainTiling& t, QChar letter);

// Kilometres on the ground per device pixel of a target drawn at scale
// 1:scale with dotsPerInch pixels to the inch (1440 twips an inch, 56,700,000
// twips a kilometre).
double KmPerDevicePixel(double scale, double dotsPerInch);

// The cache name (no letter, no extension) of the terrain tile whose
// south-west corner is (lon, lat) for terrain code `code`: W090N30_12_1Sec
// (one-second), W090N3030 (three- and thirty-second), "" for other codes.
QString GetBMPFileName(float lon, float lat, int code);

// The name of a 5 x 0.5 degree (land use) or population tile: W090N3030A.
QString GridTileName(double westLon, int latDegree, int minutes);

// The whole minutes nearest to a value in degrees, halves to even.
int NearestMinute(double deg);

}  // namespace underlays
