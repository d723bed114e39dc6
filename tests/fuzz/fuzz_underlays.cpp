// Files the raster underlays read: a land-use raster (any format GDAL opens;
// the seeds are ESRI ASCII grids) and a tile bitmap of the cache, which a
// crash or another program may have damaged.
#include "FuzzTarget.h"

#include "app/underlays/LandUseGrid.h"
#include "app/underlays/TerrainUnderlay.h"
#include "app/underlays/TilePainter.h"
#include "platform/ui/DrawSurface.h"

#include <QDir>
#include <QImage>

namespace {

QByteArray AsciiGrid(const char* rows)
{
    return QByteArray("ncols 4\nnrows 2\nxllcorner -90\nyllcorner 30\ncellsize 0.0083333333\nNODATA_value 0\n") +
           rows;
}

void ReadLandUse(const QByteArray& bytes)
{
    const QString path = fuzz::ScratchFile(QStringLiteral("landuse.asc"), bytes);
    LandUseGrid grid;
    if (!grid.Open(path.toStdString(), fuzz::ScratchFolder().toStdString()))
        return;
    (void)grid.ValueAt(30.01, -89.99);
    const GeoBounds b = grid.Bounds();
    if (!b.Empty() && (b.north_deg - b.south_deg) < 10 && (b.east_deg - b.west_deg) < 10)
        (void)grid.ReadBlock(b);
}

// A grid with a value everywhere, so that a refused tile is drawn again.
class FlatGrid : public RasterGrid {
public:
    bool Open(const std::filesystem::path&, const std::filesystem::path&) override { return true; }
    bool IsOpen() const override { return true; }
    std::optional<double> ValueAt(double, double) const override { return 100.0; }
    double CellSize_deg() const override { return 30.0 / 3600; }
    GeoBounds Bounds() const override { return {30, -95, 30.5, -90}; }
};

void ReadUnderlayTile(const QByteArray& bytes)
{
    const QString folder = fuzz::FreshScratchFolder(QStringLiteral("_qvXTer30"));
    fuzz::ScratchFile(QStringLiteral("_qvXTer30/W095N3000A.bmp"), bytes);
    FlatGrid grid;
    underlays::TerrainJob job;
    job.code = 1;
    job.reader = &grid;
    job.folder = folder;
    QImage image(64, 64, QImage::Format_RGB32);
    DrawSurface P(image);
    P.Scale(10, 10, -10, -10);
    underlays::PaintTerrain(P, 20, 20, 30.25, -92.5, job);
}

QByteArray TileSeed()
{
    QImage tile(60, 6, QImage::Format_RGB32);
    tile.fill(Qt::darkGreen);
    const QString path = QDir(fuzz::ScratchFolder()).filePath(QStringLiteral("seed_tile.bmp"));
    underlays::SaveBitmap(tile, path);
    return fuzz::FileBytes(path);
}

}  // namespace

ORBALYX_FUZZ_TARGET({"landuse_raster", ReadLandUse,
                     [] {
                         return std::vector<QByteArray>{AsciiGrid("1 16 24 2\n3 4 5 6\n"),
                                                        AsciiGrid("0 0 99 -3\n24 24 24 24\n")};
                     },
                     300});
ORBALYX_FUZZ_TARGET({"underlay_tile", ReadUnderlayTile, [] { return std::vector<QByteArray>{TileSeed()}; }, 300});
