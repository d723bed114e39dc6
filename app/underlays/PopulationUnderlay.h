#pragma once
// The population density underlay: persons per grid cell of the census in
// use, as a mosaic of cached 600 x 60 pixel tiles: 5 degrees by 30 minutes
// of 30" cells for the 1990/2000 grid, 2 degrees by 12 minutes of 12" cells
// for the 2010 grid.

#include "app/underlays/TerrainUnderlay.h"
#include "app/underlays/TilePainter.h"

#include <QString>

#include <vector>

class DrawSurface;
class RasterGrid;

namespace underlays {

struct PopulationTiling {
    double tileW_deg;   // 5 or 2
    int rowsPerDegree;  // 2 or 5
    double cell_deg;    // 1/120 or 1/300
};
// The tiling of a census (2: the 12" grid; 0 and 1: the 30" grid).
std::optional<PopulationTiling> PopulationTilingFor(int census);

// The view box to whole minutes, one minute wider on every side.
GeoRect MinuteClip(double north, double south, double west, double east);

// One tile of a view: its name, its box and the rows and columns of its
// bitmap that lie in the clip box (rounded to whole pixels).
struct TileCut {
    QString name;
    GeoRect extent;
    int r0 = 0, r1 = 0, c0 = 0, c1 = 0;
};
// The tiles the view visits, columns west to east, each from the south; a
// tile with nothing inside the clip box is left out.
std::vector<TileCut> PopulationTiles(const PopulationTiling& t, const GeoRect& clip);

QImage RenderPopulationTile(const RasterGrid& grid, const PopulationTiling& t, const GeoRect& extent,
                            std::int32_t popMin, std::int32_t popMax, std::int32_t background);

PaintCount PaintPopulation(DrawSurface& P, double W, double H, double lat, double lon, const RasterGrid& grid,
                           const PopulationTiling& t, const QString& folder, std::int32_t popMin,
                           std::int32_t popMax, std::int32_t background);

// The map's population underlay from the census source's grid.
void DrawPop(DrawSurface& P, double W, double H, double scale, double lat, double lon);

}  // namespace underlays
