/*
 * Paints land-use classes under the map as coloured tiles that are kept as bitmap files, so later
 * paints load a file instead of reading the raster again. DrawLULC fetches the colours and the
 * shared grid, PaintLandUse walks the tiles that meet the view, and RenderLandUseTile draws those
 * without a readable file. The grid is file-level state behind one mutex and is opened on first
 * request; ResetLandUseGrid has to run before a changed data folder is noticed. Colours are
 * applied when a tile is drawn, so tiles already on disk keep the colours they were drawn with.
 */
#include "app/underlays/LandUseUnderlay.h"

#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modLookupTables.h"
#include "app/core/modSettings.h"
#include "app/terrain/TerrainUi.h"
#include "app/underlays/LandUseGrid.h"
#include "app/underlays/TilePainter.h"
#include "app/underlays/UnderlayGeometry.h"
#include "platform/tools/FolderTable.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/DrawSurface.h"
#include "platform/ui/VbColor.h"

#include <QDir>
#include <QFile>

#include <cmath>
#include <memory>
#include <mutex>

namespace underlays {

namespace {
constexpr double kTileW = 5.0, kTileH = 0.5, kPixel = 1.0 / 120.0;

std::mutex g_gridLock;
std::unique_ptr<LandUseGrid> g_grid;
// True once an open was attempted. With g_grid still null it means the attempt failed, and it is
// not repeated at each paint.
bool g_tried = false;
}  // namespace

std::array<std::int32_t, 24> LandUseColours()
{
    std::array<std::int32_t, 24> colours{};
    // The name table counts from 1, so an empty entry 1 means it has not been filled yet; the
    // names are the setting keys used below.
    if (gLULCKey[1].isEmpty())
        InitLULCNames();
    const QString app = Globals().AppTitle;
    for (int k = 0; k < 24; ++k) {
        const QString name = gLULCKey[k + 1];
        const QString text =
            Settings().GetSetting(app, QStringLiteral("Colors"), name, QString::number(static_cast<std::int64_t>(gLULCColor[k + 1])));
        bool ok = false;
        const double v = text.trimmed().toDouble(&ok);
        // The range is tested before the cast because converting a double that does not fit 32
        // bits is undefined. A bad setting ends the paint with an error that names the key.
        if (!ok || v < -2147483648.0 || v > 2147483647.0)
            throw ErrObject(13, "Type mismatch: Colors/" + name.toStdString() + " = " + text.toStdString());
        colours[k] = static_cast<std::int32_t>(std::nearbyint(v));
    }
    return colours;
}

QImage RenderLandUseTile(const RasterGrid& grid, double lat0, double lon0, const std::array<std::int32_t, 24>& colours)
{
    const int rows = static_cast<int>(std::lround(kTileH / kPixel));
    const int cols = static_cast<int>(std::lround(kTileW / kPixel));
    QImage image(cols, rows, QImage::Format_RGB32);
    image.fill(Qt::black);
    // GeoBounds is filled south, west, north, east, whereas GeoRect takes north, south, west,
    // east; mixing the two orders still compiles.
    const RasterBlock block = grid.ReadBlock(GeoBounds{lat0, lon0, lat0 + kTileH, lon0 + kTileW});
    for (int r = 0; r < rows; ++r) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(r));
        for (int c = 0; c < cols; ++c) {
            std::optional<double> v;
            // A block of any other shape cannot be indexed by pixel, so each centre is then looked
            // up singly. Row 0 is the northernmost, half a pixel (1/240 degree) below the tile's
            // top edge.
            if (block.Rows() == rows && block.Cols() == cols)
                v = block.At(r, c);
            else
                v = grid.ValueAt(lat0 + kTileH - (r + 0.5) * kPixel, lon0 + (c + 0.5) * kPixel);
            if (!v)
                continue;
            const int k = static_cast<int>(std::lround(*v));
            if (k < 1 || k > 24)
                continue;
            // Classes count from 1 and the array from 0. A class whose colour is 0 gives the same
            // black pixel as no data.
            const std::int32_t colour = colours[static_cast<std::size_t>(k - 1)];
            line[c] = qRgb(VbRed(colour), VbGreen(colour), VbBlue(colour));
        }
    }
    return image;
}

PaintCount PaintLandUse(DrawSurface& P, double W, double H, double lat, double lon, const RasterGrid& grid,
                        const QString& folder, const std::array<std::int32_t, 24>& colours)
{
    PaintCount count;
    const ViewBox view = GetBounds(W, H, lat, lon);
    const GeoRect clip = ClipBoxOf(view.north, view.south, view.west, view.east);
    const GeoBounds data = grid.Bounds();
    if (!QDir().mkpath(folder))
        throw ErrObject(75, QStringLiteral("The tile folder %1 cannot be made").arg(folder).toStdString());
    // floor, not truncation, keeps western and southern tiles right: -97.3 / 5 is -19.46, which
    // floors to -20, the tile from -100 to -95. Truncating to -19 would miss the view's west edge.
    const long i0 = std::lround(std::floor(clip.west / kTileW)), i1 = std::lround(std::floor(clip.east / kTileW));
    const long j0 = std::lround(std::floor(clip.south / kTileH)), j1 = std::lround(std::floor(clip.north / kTileH));
    for (long i = i0; i <= i1; ++i) {
        for (long j = j0; j <= j1; ++j) {
            const double lon0 = i * kTileW, lat0 = j * kTileH;
            const GeoRect extent{lat0 + kTileH, lat0, lon0, lon0 + kTileW};
            if (Intersect(extent, clip).Empty())
                continue;
            if (data.Empty() || lat0 >= data.north_deg || lat0 + kTileH <= data.south_deg || lon0 >= data.east_deg ||
                lon0 + kTileW <= data.west_deg)
                continue;
            const int degree = static_cast<int>(std::floor(lat0 + 1e-9));
            // The name uses the whole degree below the tile's south edge plus 0 or 30 minutes: a
            // south edge of -0.5 gives degree -1 and 30 minutes.
            const int minutes = (lat0 - degree) > 0.25 ? 30 : 0;
            const QString path = QDir(folder).filePath(GridTileName(lon0, degree, minutes) + QStringLiteral(".bmp"));
            QImage image;
            if (QFile::exists(path)) {
                image.load(path);
                if (image.isNull())
                    QFile::remove(path);
            }
            if (image.isNull()) {
                image = RenderLandUseTile(grid, lat0, lon0, colours);
                ++count.rendered;
                // A tile that cannot be saved is not painted either; it counts as both rendered
                // and skipped.
                if (!SaveBitmap(image, path)) {
                    ++count.skipped;
                    continue;
                }
            }
            // Paper gets the same picture as the screen; where there is no
            // class the map's background shows.
            if (PaintGeoImage(P, ClearForBlack(image), extent, clip, lat, lon))
                ++count.painted;
        }
    }
    return count;
}

QString LandUseFolder()
{
    const QString def = QDir(FolderTable::DataFolder()).filePath(QStringLiteral("landuse"));
    const QString v =
        Settings().GetSetting(kCommonApp, QStringLiteral("Folders"), QStringLiteral("LULCFolder"), def).trimmed();
    return v.isEmpty() ? def : v;
}

const RasterGrid* SharedLandUseGrid()
{
    std::lock_guard guard(g_gridLock);
    if (!g_tried) {
        // Set before Open, so a failed or throwing attempt also counts as tried until
        // ResetLandUseGrid clears it.
        g_tried = true;
        auto grid = std::make_unique<LandUseGrid>();
        if (grid->Open(LandUseFolder().toStdString(), Globals().gCacheFolder.toStdString()))
            g_grid = std::move(grid);
    }
    // The static pointer keeps ownership, so callers must not delete the result or use it after
    // ResetLandUseGrid.
    return g_grid.get();
}

void ResetLandUseGrid()
{
    std::lock_guard guard(g_gridLock);
    g_grid.reset();
    g_tried = false;
}

void DrawLULC(DrawSurface& P, double W, double H, double /*scale*/, double lat, double lon)
{
    // Step number for the error report: 1 colours, 2 grid, 3 painting.
    int line = 1;
    try {
        const auto colours = LandUseColours();
        line = 2;
        const RasterGrid* grid = SharedLandUseGrid();
        if (!grid) {
            // Told once per run, after the paint: never a dialog in mid-paint.
            QueueTerrainNotice(kNoLandUse);
            ScheduleTerrainNotices();
            return;
        }
        line = 3;
        PaintLandUse(P, W, H, lat, lon, *grid, QString::fromStdString(grid->Name().string()), colours);
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("frmDispJobMap:DrawLULC:" + std::to_string(line), show, std::current_exception());
    }
}

}  // namespace underlays
