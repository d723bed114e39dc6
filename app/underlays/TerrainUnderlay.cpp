/*
 * Paints terrain elevations under the map as coloured tiles cached on disk, at a pixel size chosen
 * from the map's scale. DrawTerrain fills a TerrainJob from the current settings, and PaintTerrain
 * finds the tiles in view, loads or draws each, and stops early when the job is no longer wanted.
 * RenderTerrainTile samples on the data's nodes instead of at pixel centres, so PaintTerrain
 * shifts each picture by half a pixel; the two must agree. It also reports whether terrain was
 * missing, which decides if the picture may be cached.
 */
#include "app/underlays/TerrainUnderlay.h"

#include "app/allocation/modPanelState.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/terrain/modPropagation.h"
#include "app/underlays/TilePainter.h"
#include "app/underlays/UnderlayGeometry.h"
#include "app/underlays/UnderlaySettings.h"
#include "platform/geodata/RasterGrid.h"
#include "platform/tools/ColorRamp.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/DrawSurface.h"
#include "platform/ui/VbColor.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <cmath>

namespace underlays {

namespace {

// Sea level and below on the ramp (the scale key's zero colour).
constexpr std::int32_t kSeaColour = 5636096;

}  // namespace

// Uses the same ramp, sea colour and rounding as RenderTerrainTile, so with equal limits the
// result matches the drawn pixel. An elevation of 123.5 is looked up as 124.
std::int32_t TerrainColour(double elevation_m, std::int32_t minElev, std::int32_t maxElev)
{
    TerrainColorRamp ramp;
    ramp.SetRange(minElev, maxElev, kSeaColour);
    return ramp.ColorOf(static_cast<std::int32_t>(std::lround(elevation_m)));
}

QImage RenderTerrainTile(const RasterGrid& reader, double lat0, double lon0, double tileH, double tileW, double p,
                         std::int32_t minElev, std::int32_t maxElev, bool* complete)
{
    if (complete)
        *complete = true;
    const int rows = static_cast<int>(std::lround(tileH / p));
    const int cols = static_cast<int>(std::lround(tileW / p));
    QImage image(cols, rows, QImage::Format_RGB32);
    image.fill(Qt::black);
    TerrainColorRamp ramp;
    ramp.SetRange(minElev, maxElev, kSeaColour);
    // Row 0 lies on the north edge and column 0 on the west edge. The last row is one step above
    // lat0 and the last column one step short of the east edge; those edges belong to the
    // neighbouring tiles, so no node is drawn twice.
    const double north = lat0 + tileH;
    for (int r = 0; r < rows; ++r) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(r));
        const double lat = north - r * p;
        for (int c = 0; c < cols; ++c) {
            const std::optional<double> v = reader.ValueAt(lat, lon0 + c * p);
            // The second lookup tells a void from a node outside the tiles. It is made only until
            // the first outside node is found, as one is enough to mark the picture incomplete.
            if (!v) {
                // A void stays a void; a node no tile covers may be covered
                // by a tile put in later.
                if (complete && *complete && reader.SampleAt(lat, lon0 + c * p).kind == GridSample::Outside)
                    *complete = false;
                continue;
            }
            const std::int32_t colour = ramp.ColorOf(static_cast<std::int32_t>(std::lround(*v)));
            line[c] = qRgb(VbRed(colour), VbGreen(colour), VbBlue(colour));
        }
    }
    return image;
}

QString TerrainTileFolder(const QString& cacheFolder, int code)
{
    // The colour options find the terrain folders by "qvXTer" from the
    // second character of their names.
    QString slot;
    // Codes that share a folder rely on the file name to keep their tiles apart, as PaintTerrain
    // passes the code to GetBMPFileName. An unknown code gives an empty path, on which
    // PaintTerrain returns without drawing.
    switch (code) {
    case 9:
    case 7: slot = QStringLiteral("01"); break;
    case 2:
    case 8: slot = QStringLiteral("03"); break;
    case 1: slot = QStringLiteral("30"); break;
    case 3: slot = QStringLiteral("30FCC"); break;
    default: return {};
    }
    return QDir(cacheFolder).filePath(QStringLiteral("_qvXTer") + slot);
}

PaintCount PaintTerrain(DrawSurface& P, double W, double H, double lat, double lon, const TerrainJob& job)
{
    PaintCount count;
    const std::optional<TerrainTiling> tiling = TilingFor(job.code);
    if (!tiling || !job.reader || !job.reader->IsOpen() || job.folder.isEmpty())
        return count;
    // The scale width may be negative, hence abs, and max keeps a surface without pixels from
    // dividing by zero. A width of 600 over 1200 pixels gives 0.5.
    const double kmPerPixel = std::abs(P.ScaleWidth()) / std::max(1, P.PixelWidth());
    // The letter sets the pixel size and also ends the file name, so tiles of one area at several
    // resolutions can lie side by side in the folder.
    const QChar letter = tiling->fixedLetter ? QLatin1Char('A') : ResolutionLetter(kmPerPixel);
    const double p = PixelSize(*tiling, letter);
    const double tw = tiling->tileW_deg, th = tiling->tileH_deg;
    const ViewBox view = GetBounds(W, H, lat, lon);
    const GeoRect clip = ClipBoxOf(view.north, view.south, view.west, view.east);
    const GeoBounds data = job.reader->Bounds();
    if (!QDir().mkpath(job.folder))
        throw ErrObject(75, QStringLiteral("The tile folder %1 cannot be made").arg(job.folder).toStdString());

    // Pixels are centred on the data's nodes, so a tile's picture covers its
    // box moved half a pixel north and west. Only tiles whose picture meets
    // the view are visited, and each ends exactly at its edges.
    const long i0 = std::lround(std::floor((clip.west + p / 2) / tw));
    const long i1 = std::lround(std::floor((clip.east + p / 2) / tw));
    const long j0 = std::lround(std::floor((clip.south - p / 2) / th));
    const long j1 = std::lround(std::floor((clip.north - p / 2) / th));
    for (long i = i0; i <= i1; ++i) {
        for (long j = j0; j <= j1; ++j) {
            const double lon0 = i * tw, lat0 = j * th;
            // North and south both move up by p / 2, west and east both move left, so the box
            // keeps its size and pictures of neighbouring tiles meet without a gap.
            const GeoRect extent{lat0 + th + p / 2, lat0 + p / 2, lon0 - p / 2, lon0 + tw - p / 2};
            if (Intersect(extent, clip).Empty())
                continue;
            // No data of the source under the tile: nothing to draw or keep.
            if (data.Empty() || lat0 >= data.north_deg || lat0 + th <= data.south_deg || lon0 >= data.east_deg ||
                lon0 + tw <= data.west_deg)
                continue;
            const QString path = QDir(job.folder).filePath(
                GetBMPFileName(static_cast<float>(lon0), static_cast<float>(lat0), job.code) + letter +
                QStringLiteral(".bmp"));
            QImage image;
            if (QFile::exists(path)) {
                image.load(path);
                if (image.isNull())
                    QFile::remove(path);  // a damaged cache file is drawn again
            }
            if (image.isNull()) {
                bool complete = true;
                image = RenderTerrainTile(*job.reader, lat0, lon0, th, tw, p, job.minElev, job.maxElev, &complete);
                ++count.rendered;
                // A picture with terrain missing is not kept: once the tile
                // is put in, the next paint draws it.
                if (complete && !SaveBitmap(image, path)) {
                    // Only a failed save leaves the tile out. An incomplete picture is not saved
                    // but is still painted below, and does not count as skipped.
                    ++count.skipped;
                    continue;
                }
            }
            if (P.IsPrinter()) {
                // An incomplete tile may have no file to copy from; an empty result falls back to
                // converting the picture in memory.
                const QString copy = PrinterCopy(path);
                image = copy.isEmpty() ? WhiteForBlack(image) : QImage(copy);
            } else {
                image = ClearForBlack(image);
            }
            if (PaintGeoImage(P, image, extent, clip, lat, lon))
                ++count.painted;
            // Checked after each tile that got as far as painting, so a stopped job has handled at
            // least one. Tiles saved so far remain for the next paint, and a job without this
            // function runs to the end.
            if (job.stillWanted && !job.stillWanted())
                return count;
        }
    }
    return count;
}

void DrawTerrain(DrawSurface& P, double W, double H, double /*scale*/, double lat, double lon)
{
    int line = 1;
    try {
        TerrainJob job;
        job.code = modPropagation::MapTerrainCode();
        line = 2;
        // A code without a tiling ends the draw quietly, before a reader is requested.
        if (!TilingFor(job.code))
            return;
        job.reader = modPropagation::TerrainReaderFor(job.code);
        job.folder = TerrainTileFolder(Globals().gCacheFolder, job.code);
        line = 3;
        job.minElev = ColourSetting(QStringLiteral("gTerrMin"), 0);
        job.maxElev = ColourSetting(QStringLiteral("gTerrMax"), 9000);
        // Reads the panel's selection anew at each call, so choosing another underlay during a
        // long paint ends it after the current tile.
        job.stillWanted = [] { return modPanelState::Panel().gUnderlaySel == modPanelState::kUnderlayTerrain; };
        line = 4;
        PaintTerrain(P, W, H, lat, lon, job);
    } catch (...) {
        bool show = true;
        // The step number in the text tells which stage failed: 1 map code, 2 reader and folder, 3
        // colour range, 4 painting.
        modErrorTrap::ErrTrap("frmDispJobMap:DrawTerrain:" + std::to_string(line), show, std::current_exception());
    }
}

}  // namespace underlays
