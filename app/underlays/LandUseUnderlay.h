#pragma once
// The land-use underlay: the land-use class of the ground in one colour per
// class, as a mosaic of cached 5 x 0.5 degree tiles of 600 x 60 pixels (30
// arc-seconds) that the land-use grid draws once.

#include "app/underlays/TerrainUnderlay.h"

#include <QImage>
#include <QString>

#include <array>
#include <cstdint>

class DrawSurface;
class RasterGrid;

namespace underlays {

// Colours of classes 1..24 at indices 0..23: section "Colors", key the class
// name, default the class's colour.
std::array<std::int32_t, 24> LandUseColours();

// One 5 x 0.5 degree tile (south-west corner lat0, lon0): each pixel in the
// colour of the class at its centre, black where there is none.
QImage RenderLandUseTile(const RasterGrid& grid, double lat0, double lon0, const std::array<std::int32_t, 24>& colours);

PaintCount PaintLandUse(DrawSurface& P, double W, double H, double lat, double lon, const RasterGrid& grid,
                        const QString& folder, const std::array<std::int32_t, 24>& colours);

// The folder of the land-use data: "Common"/"Folders"/"LULCFolder", default
// the data folder's "landuse".
QString LandUseFolder();
// The program's land-use grid (opened on first use; nullptr without data).
const RasterGrid* SharedLandUseGrid();
void ResetLandUseGrid();

// The message given once when there is no land-use data.
inline const QString kNoLandUse = QStringLiteral("No land-use data is installed.");

void DrawLULC(DrawSurface& P, double W, double H, double scale, double lat, double lon);

}  // namespace underlays
