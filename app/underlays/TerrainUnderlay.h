#pragma once
// The terrain underlay: ground elevation under the job map as a mosaic of
// cached tile bitmaps. A tile is drawn once per resolution letter from the
// terrain reader of the chosen source and kept in that reader's folder under
// the cache folder; later paints only load, cut and paint it.

#include <QString>

#include <cstdint>
#include <functional>

class DrawSurface;
class RasterGrid;
class QImage;

namespace underlays {

struct TerrainJob {
    int code = 0;                          // terrain source (Map_iTRes)
    const RasterGrid* reader = nullptr;    // the source's reader
    QString folder;                        // the reader's tile folder
    std::int32_t minElev = 0, maxElev = 9000;
    std::function<bool()> stillWanted;     // false stops between tiles
};

struct PaintCount {
    int rendered = 0;   // tiles drawn into the cache by this paint
    int painted = 0;    // tiles painted on the target
    int skipped = 0;    // tiles that could not be had
};

// The colour of an elevation on the terrain ramp (the scale key's).
std::int32_t TerrainColour(double elevation_m, std::int32_t minElev, std::int32_t maxElev);

// Draws one tile: pixel (r, c) holds the reader's value at the node r pixels
// south of the north edge and c pixels east of the west edge; no value is
// black. `complete`, when given, is false when some node lies outside every
// terrain tile of the reader (as opposed to a void of the data).
QImage RenderTerrainTile(const RasterGrid& reader, double lat0, double lon0, double tileH, double tileW,
                         double pixel, std::int32_t minElev, std::int32_t maxElev, bool* complete = nullptr);

// Paints the view (W x H km about lat, lon) on P; the resolution letter comes
// from the target's own kilometres per pixel. Throws on a failure of the
// cache folder; a tile that cannot be had is skipped.
PaintCount PaintTerrain(DrawSurface& P, double W, double H, double lat, double lon, const TerrainJob& job);

// The tile folder of a terrain code under the cache folder.
QString TerrainTileFolder(const QString& cacheFolder, int code);

// The map's terrain underlay: reads the settings, the shared reader and the
// cache folder, and stops when another underlay is chosen. Errors reach the
// error trap; what is painted stays.
void DrawTerrain(DrawSurface& P, double W, double H, double scale, double lat, double lon);

}  // namespace underlays
