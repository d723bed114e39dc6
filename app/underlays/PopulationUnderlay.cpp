/*
 * Paints the population grid of the current census under the map, using bitmap tiles cached on
 * disk. DrawPop picks the tiling, grid, colour range and folder; PaintPopulation widens the view
 * with MinuteClip, has PopulationTiles list the tiles to visit, and loads each one or draws it
 * with RenderPopulationTile. The tiling, the folder and the default background all depend on the
 * same census test and must change together. File names carry neither the colour range nor the
 * background, so a cached tile keeps the colours it was drawn with.
 */
#include "app/underlays/PopulationUnderlay.h"

#include "app/core/IPopulationSource.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/underlays/UnderlayGeometry.h"
#include "app/underlays/UnderlaySettings.h"
#include "platform/geodata/RasterGrid.h"
#include "platform/tools/ColorRamp.h"
#include "platform/ui/DrawSurface.h"
#include "platform/ui/VbColor.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <cmath>

namespace underlays {

// Each tiling needs rowsPerDegree to divide 60, because PopulationTiles works in whole minutes: 2
// gives rows of 30 minutes, 5 gives rows of 12.
std::optional<PopulationTiling> PopulationTilingFor(int census)
{
    switch (census) {
    case 0:
    case 1: return PopulationTiling{5.0, 2, 1.0 / 120.0};
    case 2: return PopulationTiling{2.0, 5, 1.0 / 300.0};
    default: return std::nullopt;
    }
}

// Rounding to the nearest minute can move an edge into the view, and the extra minute makes up for
// it. A north edge at 2430.3 minutes rounds to 2430, which would cut the view; adding one gives
// 2431 / 60, about 40.517 degrees.
GeoRect MinuteClip(double north, double south, double west, double east)
{
    return GeoRect{(NearestMinute(north) + 1) / 60.0, (NearestMinute(south) - 1) / 60.0,
                   (NearestMinute(west) - 1) / 60.0, (NearestMinute(east) + 1) / 60.0};
}

std::vector<TileCut> PopulationTiles(const PopulationTiling& t, const GeoRect& clip)
{
    std::vector<TileCut> out;
    const int step = 60 / t.rowsPerDegree;   // minutes of one tile row
    const long c0 = std::lround(std::floor(clip.west / t.tileW_deg));
    const long c1 = std::lround(std::floor(clip.east / t.tileW_deg));
    // Rows are counted as a whole degree plus minutes, so names get whole numbers south of the
    // equator too: d = -1 with m = 30 is the tile from -0.5 to 0.
    const long d0 = std::lround(std::floor(clip.south)), d1 = std::lround(std::floor(clip.north));
    for (long c = c0; c <= c1; ++c) {
        const double west = c * t.tileW_deg;
        for (long d = d0; d <= d1; ++d) {
            for (int m = 0; m < 60; m += step) {
                TileCut cut;
                cut.extent = GeoRect{d + (m + step) / 60.0, d + m / 60.0, west, west + t.tileW_deg};
                const GeoRect v = Intersect(cut.extent, clip);
                if (v.Empty())
                    continue;
                // Pixel rows count down from the tile's north edge. With 1/120 degree cells, a
                // tile topping at 41 and a clip box topping at 40.75 give 0.25 * 120, so r0 is 30.
                cut.r0 = static_cast<int>(std::nearbyint((cut.extent.north - v.north) / t.cell_deg));
                cut.r1 = static_cast<int>(std::nearbyint((cut.extent.north - v.south) / t.cell_deg));
                cut.c0 = static_cast<int>(std::nearbyint((v.west - west) / t.cell_deg));
                cut.c1 = static_cast<int>(std::nearbyint((v.east - west) / t.cell_deg));
                // An overlap thinner than about half a pixel can round to no rows or columns, and
                // such a tile is not listed.
                if (cut.r1 <= cut.r0 || cut.c1 <= cut.c0)
                    continue;
                cut.name = GridTileName(west, static_cast<int>(d), m);
                out.push_back(cut);
            }
        }
    }
    return out;
}

QImage RenderPopulationTile(const RasterGrid& grid, const PopulationTiling& t, const GeoRect& e,
                            std::int32_t popMin, std::int32_t popMax, std::int32_t background)
{
    const int rows = static_cast<int>(std::lround((e.north - e.south) / t.cell_deg));
    const int cols = static_cast<int>(std::lround((e.east - e.west) / t.cell_deg));
    QImage image(cols, rows, QImage::Format_RGB32);
    // Cells without a value keep this fill, so the background has to be painted before the loop.
    image.fill(VbToQColor(background));
    PopulationColorRamp ramp;
    ramp.SetRange(popMin, popMax, background);
    for (int r = 0; r < rows; ++r) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(r));
        for (int c = 0; c < cols; ++c) {
            // Sampling at cell centres, half a cell in from the north and west edges, keeps each
            // lookup away from the border between two cells.
            const auto v = grid.ValueAt(e.north - (r + 0.5) * t.cell_deg, e.west + (c + 0.5) * t.cell_deg);
            if (!v)
                continue;
            // Counts are 32-bit: a cell of 40,000 persons is a colour, not an error.
            const double clamped = std::clamp(*v, -2147483648.0, 2147483647.0);
            const std::int32_t colour = ramp.ColorOf(static_cast<std::int32_t>(std::lround(clamped)));
            line[c] = qRgb(VbRed(colour), VbGreen(colour), VbBlue(colour));
        }
    }
    return image;
}

PaintCount PaintPopulation(DrawSurface& P, double W, double H, double lat, double lon, const RasterGrid& grid,
                           const PopulationTiling& t, const QString& folder, std::int32_t popMin,
                           std::int32_t popMax, std::int32_t background)
{
    PaintCount count;
    const ViewBox view = GetBounds(W, H, lat, lon);
    const GeoRect clip = MinuteClip(view.north, view.south, view.west, view.east);
    // The folder must belong to one tiling only. Tiles of both tilings can start at 10 degrees
    // east on a whole degree of latitude, and would then share a file name.
    if (!QDir().mkpath(folder))
        throw ErrObject(75, QStringLiteral("The tile folder %1 cannot be made").arg(folder).toStdString());
    for (const TileCut& cut : PopulationTiles(t, clip)) {
        const QString path = QDir(folder).filePath(cut.name + QStringLiteral(".bmp"));
        QImage image;
        if (QFile::exists(path)) {
            // A file that does not load leaves the image null; it is removed, and the tile is
            // drawn again below.
            image.load(path);
            if (image.isNull())
                QFile::remove(path);
        }
        if (image.isNull()) {
            // The tile is drawn whole, not just the part in view, because the saved file has to
            // serve other views as well. One without any values is saved too, as plain background.
            image = RenderPopulationTile(grid, t, cut.extent, popMin, popMax, background);
            ++count.rendered;
            if (!SaveBitmap(image, path)) {
                ++count.skipped;
                continue;
            }
        }
        if (P.IsPrinter()) {
            // The printer version is asked for by file path, so this has to follow the save. If
            // none is returned, the picture in memory is converted instead.
            const QString copy = PrinterCopy(path);
            image = copy.isEmpty() ? WhiteForBlack(image) : QImage(copy);
        }
        if (PaintGeoImage(P, image, cut.extent, clip, lat, lon))
            ++count.painted;
    }
    return count;
}

void DrawPop(DrawSurface& P, double W, double H, double /*scale*/, double lat, double lon)
{
    int line = 1;
    try {
        // Any census other than 2 is treated as 1, so an unexpected value still gets the 30"
        // tiling.
        const auto tiling = PopulationTilingFor(gCurrentCensus == 2 ? 2 : 1);
        // source stays in scope until the painting is over, since grid is a plain pointer obtained
        // from it.
        const auto source = PopulationSource();
        const RasterGrid* grid = source ? source->SpreadGrid() : nullptr;
        if (!tiling || !grid)
            return;
        line = 2;
        const std::int32_t popMin = ColourSetting(QStringLiteral("gPopMin"), 0);
        const std::int32_t popMax = ColourSetting(QStringLiteral("gPopMax"), 20000);
        const std::int32_t background =
            ColourSetting(QStringLiteral("cBackground"), gCurrentCensus == 2 ? 16777215 : 0);
        line = 3;
        const QString folder = QDir(Globals().gCacheFolder)
                                   .filePath(gCurrentCensus == 2 ? QStringLiteral("_qvXPop12")
                                                                 : QStringLiteral("_qvXPop30"));
        PaintPopulation(P, W, H, lat, lon, *grid, *tiling, folder, popMin, popMax, background);
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("frmDispJobMap:DrawPop:" + std::to_string(line), show, std::current_exception());
    }
}

}  // namespace underlays
