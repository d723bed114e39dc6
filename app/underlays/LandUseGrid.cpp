/*
 * Serves land-use classes 1 to 24 from a raster read through GDAL, as single points or as a block
 * of square cells. Open tries candidate files until TryOpen accepts one; TryOpen checks size,
 * orientation and extent and puts a latitude/longitude view over a projected raster. ValueAt and
 * ReadBlock turn coordinates into columns and rows with the geotransform gt, and ClassOf turns raw
 * cells into classes. One lock covers opening and cell reads, as they share the GDAL handles.
 * Without GDAL in the build, Open fails and lookups yield nothing.
 */
#include "app/underlays/LandUseGrid.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#ifdef ORBALYX_HAVE_GDAL
#include <cpl_conv.h>
#include <cpl_string.h>
#include <gdal.h>
#include <gdalwarper.h>
#include <ogr_srs_api.h>
#endif

namespace {
#ifdef ORBALYX_HAVE_GDAL
// Bytes a raster's files hold at least when the cells its header promises
// are really there; 0 when the format packs its cells (no bound by size).
// Some GDAL drivers look for a missing row again for every row below it, so
// a header that promises more than the file holds must be refused before a
// cell is read: such a read can take minutes.
std::uintmax_t LeastBytes(GDALDatasetH ds)
{
    const QString drv = QString::fromLatin1(GDALGetDriverShortName(GDALGetDatasetDriver(ds)));
    const auto cells = static_cast<std::uintmax_t>(GDALGetRasterXSize(ds)) *
                       static_cast<std::uintmax_t>(GDALGetRasterYSize(ds));
    // A text grid writes each cell as a number and a separator.
    if (drv == QLatin1String("AAIGrid") || drv == QLatin1String("GRASSASCIIGrid"))
        return cells;
    // Raw cells behind a small header file.
    if (drv == QLatin1String("EHdr") || drv == QLatin1String("ENVI") || drv == QLatin1String("GenBin")) {
        GDALRasterBandH band = GDALGetRasterBand(ds, 1);
        // Sizes below 8 bits count as one byte; 1000 x 1000 cells of 16 bits need 2,000,000 bytes.
        const int bits = band ? GDALGetDataTypeSizeBits(GDALGetRasterDataType(band)) : 8;
        return cells * static_cast<std::uintmax_t>(std::max(bits, 8) / 8);
    }
    return 0;
}

std::uintmax_t FileBytes(GDALDatasetH ds)
{
    std::uintmax_t total = 0;
    // The list can include side files such as the header, so the total errs on the high side and a
    // sound raster is not refused for them. The loop and CSLDestroy both accept a null list.
    char** files = GDALGetFileList(ds);
    for (char** f = files; f && *f; ++f)
        total += static_cast<std::uintmax_t>(std::max<qint64>(QFileInfo(QString::fromLocal8Bit(*f)).size(), 0));
    CSLDestroy(files);
    return total;
}
#endif

// Rounds to the nearest whole number: 0.6 gives class 1, 24.4 gives 24, and 0.4 gives 0, which is
// no class. NaN, which Read puts in place of no-data cells, gives none either.
std::optional<double> ClassOf(double v)
{
    if (!std::isfinite(v))
        return std::nullopt;
    const double r = std::nearbyint(v);
    if (r < 1 || r > 24)
        return std::nullopt;
    return r;
}
}  // namespace

// Once TryOpen or Close has returned, source and view are both set or both null.
struct LandUseGrid::Impl {
    QString error;
    std::filesystem::path cache;
#ifdef ORBALYX_HAVE_GDAL
    GDALDatasetH source = nullptr;
    GDALDatasetH view = nullptr;   // source itself, or its warped view
    // In GDAL's order gt[0] and gt[3] are the west and north edges, gt[1] the cell width and gt[5]
    // the cell height, negative because rows run southward.
    double gt[6] = {0, 1, 0, 0, 0, 1};
    int cols = 0, rows = 0;
    mutable std::mutex lock;       // a GDAL handle serves one read at a time

    void Close()
    {
        // view goes first because a warped view reads from source. The comparison keeps a shared
        // handle from being closed twice.
        if (view && view != source)
            GDALClose(view);
        if (source)
            GDALClose(source);
        view = source = nullptr;
    }

    // Each refusal closes what was opened. It also sets error, except where GDAL cannot open the
    // file at all, so unrelated files in a folder leave no message.
    bool TryOpen(const QString& file)
    {
        Close();
        source = GDALOpen(file.toLocal8Bit().constData(), GA_ReadOnly);
        if (!source)
            return false;
        if (GDALGetRasterCount(source) < 1 || GDALGetGeoTransform(source, gt) != CE_None) {
            error = QStringLiteral("%1 is not georeferenced").arg(file);
            Close();
            return false;
        }
        // Has to come before anything reads cells; a bound of 0 never refuses.
        if (const std::uintmax_t least = LeastBytes(source); least > FileBytes(source)) {
            error = QStringLiteral("%1 is shorter than its header says (%2 x %3 cells)")
                        .arg(file)
                        .arg(GDALGetRasterXSize(source))
                        .arg(GDALGetRasterYSize(source));
            Close();
            return false;
        }
        view = source;
        const char* wkt = GDALGetProjectionRef(source);
        OGRSpatialReferenceH srs = (wkt && *wkt) ? OSRNewSpatialReference(wkt) : nullptr;
        // A raster without a projection is taken to be in degrees already.
        const bool geographic = !srs || OSRIsGeographic(srs);
        if (srs)
            OSRDestroySpatialReference(srs);
        if (!geographic) {
            OGRSpatialReferenceH ll = OSRNewSpatialReference(nullptr);
            OSRImportFromEPSG(ll, 4326);
            // EPSG 4326 lists latitude first; the traditional order puts longitude on x, as the
            // arithmetic with gt expects.
            OSRSetAxisMappingStrategy(ll, OAMS_TRADITIONAL_GIS_ORDER);
            char* llWkt = nullptr;
            OSRExportToWkt(ll, &llWkt);
            // Nearest neighbour because the cells are class codes: averaging 2 and 6 would invent
            // class 4.
            view = GDALAutoCreateWarpedVRT(source, nullptr, llWkt, GRA_NearestNeighbour, 0.0, nullptr);
            CPLFree(llWkt);
            OSRDestroySpatialReference(ll);
            if (!view || GDALGetGeoTransform(view, gt) != CE_None) {
                error = QStringLiteral("%1 cannot be seen in latitude and longitude").arg(file);
                view = view ? view : nullptr;
                Close();
                return false;
            }
        }
        cols = GDALGetRasterXSize(view);
        rows = GDALGetRasterYSize(view);
        // The sign tests are negated so that a NaN cell size is refused too. Lookups divide by
        // gt[1] and gt[5] and ignore the rotation terms gt[2] and gt[4].
        if (cols <= 0 || rows <= 0 || gt[2] != 0 || gt[4] != 0 || !(gt[1] > 0) || !(gt[5] < 0)) {
            error = QStringLiteral("%1 is not a north-up grid").arg(file);
            Close();
            return false;
        }
        // Latitudes past the poles and longitudes past a turn and a half
        // of the globe mean a damaged header (half a cell is allowed for
        // grids whose posts sit on the edge).
        const double west = gt[0], north = gt[3];
        const double east = west + cols * gt[1], south = north + rows * gt[5];
        const double slackLat = -gt[5] / 2, slackLon = gt[1] / 2;
        if (!(std::isfinite(west) && std::isfinite(north) && std::isfinite(east) && std::isfinite(south)) ||
            south < -90 - slackLat || north > 90 + slackLat || west < -180 - slackLon || east > 360 + slackLon) {
            error = QStringLiteral("%1 reaches beyond the globe (%2 to %3 N, %4 to %5 E)")
                        .arg(file)
                        .arg(south, 0, 'f', 3)
                        .arg(north, 0, 'f', 3)
                        .arg(west, 0, 'f', 3)
                        .arg(east, 0, 'f', 3);
            Close();
            return false;
        }
        return true;
    }

    // Reads the window of cells [c0, c1) x [r0, r1) as doubles.
    bool Read(int c0, int r0, int w, int h, std::vector<double>& out) const
    {
        // No lock is taken here: ValueAt and ReadBlock hold it already, and one thread must not
        // lock a std::mutex twice.
        out.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), std::nan(""));
        GDALRasterBandH band = GDALGetRasterBand(view, 1);
        if (!band)
            return false;
        const CPLErr e =
            GDALRasterIO(band, GF_Read, c0, r0, w, h, out.data(), w, h, GDT_Float64, 0, 0);
        if (e != CE_None)
            return false;
        int hasNoData = 0;
        const double noData = GDALGetRasterNoDataValue(band, &hasNoData);
        if (hasNoData)
            for (double& v : out)
                if (v == noData)
                    v = std::nan("");
        return true;
    }
#endif
};

LandUseGrid::LandUseGrid() : d_(std::make_unique<Impl>())
{
#ifdef ORBALYX_HAVE_GDAL
    // Driver registration is process-wide, so it runs once however many grids are made. The quiet
    // handler keeps GDAL from printing errors; the code here learns of failures from return
    // values.
    static std::once_flag once;
    std::call_once(once, [] {
        GDALAllRegister();
        CPLSetErrorHandler(CPLQuietErrorHandler);
    });
#endif
}

LandUseGrid::~LandUseGrid()
{
#ifdef ORBALYX_HAVE_GDAL
    d_->Close();
#endif
}

bool LandUseGrid::Available()
{
#ifdef ORBALYX_HAVE_GDAL
    return true;
#else
    return false;
#endif
}

bool LandUseGrid::Open(const std::filesystem::path& dataPath, const std::filesystem::path& cacheFolder)
{
    d_->cache = cacheFolder;
    d_->error.clear();
#ifdef ORBALYX_HAVE_GDAL
    std::lock_guard guard(d_->lock);
    const QString path = QString::fromStdString(dataPath.string());
    const QFileInfo info(path);
    QStringList candidates;
    if (info.isDir()) {
        // Sorted by name, so the choice among several usable rasters does not depend on directory
        // order.
        for (const QFileInfo& f : QDir(path).entryInfoList(QDir::Files, QDir::Name))
            candidates << f.absoluteFilePath();
    } else if (info.isFile()) {
        candidates << info.absoluteFilePath();
    }
    for (const QString& file : candidates)
        if (d_->TryOpen(file)) {
            // Drops the message left by a candidate refused earlier.
            d_->error.clear();
            return true;
        }
    if (d_->error.isEmpty())
        d_->error = candidates.isEmpty() ? QStringLiteral("no land-use raster in %1").arg(path)
                                         : QStringLiteral("no raster in %1 could be read").arg(path);
    return false;
#else
    (void)dataPath;
    d_->error = QStringLiteral("this build reads no land-use rasters (GDAL missing)");
    return false;
#endif
}

bool LandUseGrid::IsOpen() const
{
#ifdef ORBALYX_HAVE_GDAL
    return d_->view != nullptr;
#else
    return false;
#endif
}

std::optional<double> LandUseGrid::ValueAt(double lat, double lon) const
{
#ifdef ORBALYX_HAVE_GDAL
    std::lock_guard guard(d_->lock);
    if (!d_->view)
        return std::nullopt;
    const double fc = (lon - d_->gt[0]) / d_->gt[1];
    // Divided by a negative height, so fr grows southward: with the north edge at 50 and a height
    // of -0.5, latitude 48.2 gives 3.6, row 3.
    const double fr = (lat - d_->gt[3]) / d_->gt[5];
    // Tested before the cast, because -0.3 would truncate to 0 and pass for the first cell. NaN
    // fails the test as well.
    if (!(fc >= 0 && fr >= 0 && fc < d_->cols && fr < d_->rows))
        return std::nullopt;
    std::vector<double> v;
    if (!d_->Read(static_cast<int>(fc), static_cast<int>(fr), 1, 1, v))
        return std::nullopt;
    return ClassOf(v[0]);
#else
    (void)lat;
    (void)lon;
    return std::nullopt;
#endif
}

RasterBlock LandUseGrid::ReadBlock(const GeoBounds& area) const
{
    const double cell = CellSize_deg();
    if (area.Empty() || !(cell > 0))
        return {};
    // One degree at 1/120 degree gives 120 rows; an area lower than half a cell still gets one.
    const int rows = std::max(1, static_cast<int>(std::lround((area.north_deg - area.south_deg) / cell)));
    const int cols = std::max(1, static_cast<int>(std::lround((area.east_deg - area.west_deg) / cell)));
    RasterBlock block(rows, cols, area.north_deg, area.west_deg, cell);
#ifdef ORBALYX_HAVE_GDAL
    std::lock_guard guard(d_->lock);
    if (!d_->view)
        return block;
    // The grid cells under the block, read in one go.
    const auto colOf = [&](double lon) { return (lon - d_->gt[0]) / d_->gt[1]; };
    const auto rowOf = [&](double lat) { return (lat - d_->gt[3]) / d_->gt[5]; };
    const int c0 = std::clamp(static_cast<int>(std::floor(colOf(area.west_deg))), 0, d_->cols - 1);
    const int c1 = std::clamp(static_cast<int>(std::floor(colOf(area.east_deg))), 0, d_->cols - 1);
    const int r0 = std::clamp(static_cast<int>(std::floor(rowOf(area.north_deg))), 0, d_->rows - 1);
    const int r1 = std::clamp(static_cast<int>(std::floor(rowOf(area.south_deg))), 0, d_->rows - 1);
    std::vector<double> cells;
    const int w = c1 - c0 + 1, h = r1 - r0 + 1;
    // Compared as doubles since w * h can overflow an int. One square degree on cells 1/120 degree
    // wide and 1/1200 high covers about 144,000 grid cells against a limit of 57,600, and takes
    // this branch.
    if (static_cast<double>(w) * h > 4.0 * rows * cols) {
        // A finer grid than the block: GDAL picks the nearest cells itself,
        // so a fine raster never has to be read whole.
        GDALRasterBandH band = GDALGetRasterBand(d_->view, 1);
        cells.assign(static_cast<std::size_t>(rows) * cols, std::nan(""));
        if (!band || GDALRasterIO(band, GF_Read, c0, r0, w, h, cells.data(), cols, rows, GDT_Float64, 0, 0) != CE_None)
            return block;
        // This branch bypasses Read, so it has to sort out the no-data value itself.
        int hasNoData = 0;
        const double noData = GDALGetRasterNoDataValue(band, &hasNoData);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c) {
                const double v = cells[static_cast<std::size_t>(r) * cols + c];
                block.Set(r, c, hasNoData && v == noData ? std::nullopt : ClassOf(v));
            }
        return block;
    }
    if (!d_->Read(c0, r0, w, h, cells))
        return block;
    for (int r = 0; r < rows; ++r) {
        const double fr = rowOf(area.north_deg - (r + 0.5) * cell);
        for (int c = 0; c < cols; ++c) {
            const double fc = colOf(area.west_deg + (c + 0.5) * cell);
            // Centres off the grid are skipped, so the clamped window does not spread edge cells
            // outward over the block.
            if (!(fc >= 0 && fr >= 0 && fc < d_->cols && fr < d_->rows))
                continue;
            // Made relative to the window, since cells starts at column c0 and row r0.
            const int gc = static_cast<int>(fc) - c0, gr = static_cast<int>(fr) - r0;
            if (gc < 0 || gr < 0 || gc >= w || gr >= h)
                continue;
            block.Set(r, c, ClassOf(cells[static_cast<std::size_t>(gr) * w + gc]));
        }
    }
#endif
    return block;
}

double LandUseGrid::CellSize_deg() const
{
#ifdef ORBALYX_HAVE_GDAL
    // The column width stands for both directions; ReadBlock lays out square cells of this size.
    if (d_->view)
        return std::abs(d_->gt[1]);
#endif
    return 1.0 / 120.0;
}

GeoBounds LandUseGrid::Bounds() const
{
    GeoBounds b;
#ifdef ORBALYX_HAVE_GDAL
    if (!d_->view)
        return b;
    b.west_deg = d_->gt[0];
    b.north_deg = d_->gt[3];
    b.east_deg = d_->gt[0] + d_->gt[1] * d_->cols;
    b.south_deg = d_->gt[3] + d_->gt[5] * d_->rows;
#endif
    return b;
}

std::filesystem::path LandUseGrid::Name() const { return d_->cache / "_qvXLUL"; }

QString LandUseGrid::LastError() const { return d_->error; }
