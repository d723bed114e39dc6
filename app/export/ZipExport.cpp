/*
 * Lists the ZIP codes found inside a contour as a short text report. ExportCurrentContourZips
 * builds the contour's polygon, gets the codes from modWhiteGray, passes them through ReportLines
 * and writes the result with CRLF line ends.
 */
#include "app/export/ZipExport.h"

#include "app/core/Contour.h"
#include "app/coverage/modWhiteGray.h"
#include "platform/tools/FileTools.h"
#include "platform/tools/GeoCalc.h"
#include "platform/ui/MsgBox.h"

#include <QFileInfo>

namespace zipexport {

namespace {
QString Dms(double deg)
{
    return QString::fromStdString(GeoCalc::DegreesToDMS(deg));
}
}  // namespace

QStringList ReportLines(const QString& contourName, float dBu, double lat, double lon,
                        const std::vector<std::int32_t>& zips)
{
    // The fields are parted by fixed gaps, not set to columns, so a long contour name shifts
    // everything after it.
    const QString five(5, QLatin1Char(' '));
    QStringList out{QStringLiteral(" Contour ID    dB(uV/m)    Latitude     Longitude"),
                    contourName + five + QString::number(dBu, 'f', 1) + five + Dms(lat) + five + Dms(lon),
                    QString(),
                    QString(55, QLatin1Char('=')),
                    QStringLiteral(" Zip Code"),
                    QString(12, QLatin1Char('='))};
    for (std::int32_t z : zips)
        out << QStringLiteral("  ") + QString::number(z).rightJustified(5, QLatin1Char('0'));
    return out;
}

bool ExportCurrentContourZips(const QString& path, const FMContourInfo& contour, const QString& zipDbPath,
                              double jobLat, double jobLon)
{
    // Tested before the path, so a missing database is reported even when no path was given.
    if (zipDbPath.isEmpty() || !QFileInfo(zipDbPath).isFile()) {
        MsgBox(QStringLiteral("Zip Code Database Missing!"), vbOKOnly);
        return false;
    }
    if (path.trimmed().isEmpty())
        return false;
    Contour shape;
    // Longitude goes before latitude in both pairs, unlike this function's own parameters.
    shape.Create(360, contour.Dist_to_Cont, contour.Site.Lon(), contour.Site.Lat(), jobLon, jobLat);
    const auto zips = modWhiteGray::GetZipsInPoly(zipDbPath, shape.MyPolygon);
    // Only a missing result stops here; an empty list of codes still writes the report with its
    // head alone.
    if (!zips) {
        MsgBox(QStringLiteral("Zip Code Database Missing!"), vbOKOnly);
        return false;
    }
    QString name, key;
    SplitContourID(contour.ID, name, key);
    QByteArray bytes;
    for (const QString& l : ReportLines(name.trimmed(), contour.dBu, contour.Site.Lat(), contour.Site.Lon(), *zips))
        bytes += l.toLatin1() + "\r\n";
    FileTools::WriteFileAtomic(path, bytes);
    return true;
}

}  // namespace zipexport
