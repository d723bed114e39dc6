/*
 * Turns a cached bitmap and its box in degrees into pixels on the target. PaintGeoImage cuts the
 * box with Intersect, finds the matching part of the picture and places its edges with MapX and
 * MapY. WhiteForBlack and ClearForBlack make recoloured copies, and PrinterCopy stores the white
 * one beside its original through SaveBitmap.
 */
#include "app/underlays/TilePainter.h"
#include "platform/tools/FileTools.h"

#include "platform/tools/GeoCalc.h"
#include "platform/ui/DrawSurface.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace underlays {

GeoRect Intersect(const GeoRect& a, const GeoRect& b)
{
    // Boxes that do not meet come out with north <= south or east <= west, which Empty() reports,
    // so callers test the result and not the inputs.
    return GeoRect{std::min(a.north, b.north), std::max(a.south, b.south), std::max(a.west, b.west),
                   std::min(a.east, b.east)};
}

GeoRect ClipBoxOf(double north, double south, double west, double east)
{
    // A view one degree high gains 1/50 + 1/60, about 0.037 degree, on its north and again on its
    // south side; the fixed minute keeps a margin for very small views.
    const double mLat = (north - south) / 50 + 1.0 / 60, mLon = (east - west) / 50 + 1.0 / 60;
    return GeoRect{north + mLat, south - mLat, west - mLon, east + mLon};
}

double MapY(double lat, double cntrLat, double cntrLon)
{
    double north = 0, west = 0;
    GeoCalc::Instance().LatLonToKm(cntrLat, cntrLon, lat, cntrLon, north, west);
    return north;
}

double MapX(double lon, double alongLat, double cntrLon)
{
    double north = 0, west = 0;
    GeoCalc::Instance().LatLonToKm(alongLat, cntrLon, alongLat, lon, north, west);
    return west;
}

bool PaintGeoImage(DrawSurface& P, const QImage& image, const GeoRect& extent, const GeoRect& clip, double cntrLat,
                   double cntrLon)
{
    if (image.isNull() || extent.Empty())
        return false;
    const GeoRect v = Intersect(extent, clip);
    if (v.Empty())
        return false;
    const double pW = (extent.east - extent.west) / image.width();
    const double pH = (extent.north - extent.south) / image.height();
    // Picture row 0 is the north edge, so rows count southward from extent.north. The cut may fall
    // inside a pixel: with pixels of 0.1 degree, a clip 0.25 degree east of the west edge starts
    // at x = 2.5.
    const QRectF source(QPointF((v.west - extent.west) / pW, (extent.north - v.north) / pH),
                        QPointF((v.east - extent.west) / pW, (extent.north - v.south) / pH));
    if (!(source.width() > 0 && source.height() > 0))
        return false;
    // x along the middle of the visible rows: tiles of one row share it, so
    // their edges meet.
    const double along = (v.north + v.south) / 2;
    const double xW = P.ToPixelX(MapX(v.west, along, cntrLon));
    const double xE = P.ToPixelX(MapX(v.east, along, cntrLon));
    const double yN = P.ToPixelY(MapY(v.north, cntrLat, cntrLon));
    const double yS = P.ToPixelY(MapY(v.south, cntrLat, cntrLon));
    // Whole device pixels, rounded the same way for every tile, so that a
    // tile's east edge is exactly its neighbour's west edge.
    const QRect target(QPoint(static_cast<int>(std::lround(std::min(xW, xE))),
                              static_cast<int>(std::lround(std::min(yN, yS)))),
                       QPoint(static_cast<int>(std::lround(std::max(xW, xE))) - 1,
                              static_cast<int>(std::lround(std::max(yN, yS))) - 1));
    // The corners of a QRect are inclusive, hence the - 1 above: edges at 100.4 and 200.6 give
    // pixels 100 to 200, and the neighbour starts at 201. A sliver whose edges round to the same
    // pixel has width 0 and is left out.
    if (target.width() <= 0 || target.height() <= 0)
        return false;
    QPainter& painter = P.Painter();
    painter.save();
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.drawImage(QRectF(target), image, source);
    painter.restore();
    return true;
}

QImage WhiteForBlack(const QImage& image)
{
    // The result may share its data with the argument, but the non-const scanLine detaches it, so
    // the caller's picture keeps its black.
    QImage out = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((row[x] & 0xFFFFFF) == 0)
                row[x] = qRgb(255, 255, 255);
    }
    return out;
}

QImage ClearForBlack(const QImage& image)
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((row[x] & 0xFFFFFF) == 0)
                row[x] = 0;
    }
    return out;
}

bool SaveBitmap(const QImage& image, const QString& path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QString temp = FileTools::TemporaryPath(path);
    QFile::remove(temp);
    if (!image.convertToFormat(QImage::Format_RGB888).save(temp, "BMP"))
        return false;
    // QFile::rename does not overwrite, so the old file has to go first; that happens only once
    // the new one has been written.
    QFile::remove(path);
    return QFile::rename(temp, path);
}

QString PrinterCopy(const QString& path, const QString& suffix)
{
    const QString copy = path + suffix;
    if (QFile::exists(copy))
        return copy;
    QImage original(path);
    if (original.isNull())
        return {};
    return SaveBitmap(WhiteForBlack(original), copy) ? copy : QString();
}

}  // namespace underlays
