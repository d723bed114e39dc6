/*
 * Writes a site's conductivity profiles as text tables, one for each radial. MakeCondReportFile
 * gets the radial file from modAMSigma, reads it back, has ReportLines lay out the page and writes
 * the finished bytes in one go. Since the write comes last, an exception in an earlier step leaves
 * the report path untouched.
 */
#include "app/export/ConductivityReport.h"

#include "app/am/modAM.h"
#include "app/am/modAMContour.h"
#include "app/core/modPlainFailure.h"
#include "platform/tools/FileTools.h"
#include "platform/tools/GeoCalc.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <stdexcept>

namespace condreport {

namespace {

QString Grouped(double v, int decimals, int width)
{
    QLocale c = QLocale::c();
    // The C locale leaves out group separators unless its options are reset: 1234.5 with one
    // decimal then gives "1,234.5".
    c.setNumberOptions(QLocale::DefaultNumberOptions);  // thousands grouped by commas
    return c.toString(v, 'f', decimals).rightJustified(width, QLatin1Char(' '));
}

QString Row(int segment, double conductivity, double length, double total)
{
    // The widths 6 + 11 + 11 + 12 add up to the 40 characters of the rules and headings; a change
    // to one needs the same change in the others.
    return QString::number(segment).rightJustified(6, QLatin1Char(' ')) + Grouped(conductivity, 0, 11) +
           Grouped(length, 1, 11) + Grouped(total, 1, 12);
}

}  // namespace

QStringList ReportLines(const modAMSigma::RadialFile& radials, double lat, double lon, const QString& sourceName,
                        const QDateTime& created)
{
    const QString rule = QString(40, QLatin1Char('='));
    const QString dashes = QString(40, QLatin1Char('-'));
    QStringList out{QStringLiteral("Conductivity Profiles centered on:"),
                    QStringLiteral("Latitude (NAD 83): ") + QString::fromStdString(GeoCalc::DegreesToDMS(lat)),
                    QStringLiteral("Longitude (NAD 83): ") + QString::fromStdString(GeoCalc::DegreesToDMS(lon)),
                    QStringLiteral("and begining one kilometer from center."), rule};
    for (int r = 0; r < modAMSigma::kRadials; ++r) {
        const modAMSigma::Radial& radial = radials[static_cast<std::size_t>(r)];
        // The first point supplies the starting conductivity and distance, so radial[0] below must
        // exist.
        if (radial.empty())
            throw std::runtime_error("a radial of the conductivity file has no start");
        out << QString() << QStringLiteral("Azimuth: ") + QString::number(r * 5.0, 'f', 1) + QStringLiteral(" degrees")
            << dashes << QStringLiteral("                      Segment     Total")
            << QStringLiteral(" Segment Conductivity Distance    Path")
            << QStringLiteral(" Number     (mS/m)      (km)      (km)") << dashes;
        // A radial is a start point followed by the boundaries where the conductivity changes;
        // current is the value of the segment being crossed.
        float current = radial[0].Val1;
        const int n = static_cast<int>(radial.size()) - 1;
        for (int i = 1; i <= n; ++i) {
            const auto& here = radial[static_cast<std::size_t>(i)];
            out << Row(i, current, here.Dist - radial[static_cast<std::size_t>(i - 1)].Dist, here.Dist);
            // A boundary holds the values of both its sides in either order, so the next segment
            // takes the one that is not current. Starting at 1 km with 8, a boundary at 30 km
            // holding 4 and 8 prints 8 with length 29 and total 30, then goes on with 4.
            current = current == here.Val1 ? here.Val2 : here.Val1;
        }
        // The last segment has no boundary at its far end and is closed at kPathEnd_km: after a
        // last boundary at 30 km its length is 2116. A radial with a start alone gets just this
        // row.
        out << Row(n + 1, current, kPathEnd_km - radial[static_cast<std::size_t>(n)].Dist, kPathEnd_km);
    }
    out << rule << QStringLiteral("Source: ") + sourceName
        << QStringLiteral("Created: ") + QLocale::system().toString(created, QLocale::ShortFormat);
    return out;
}

void MakeCondReportFile(double lat, double lon, const QString& path)
{
    const modAMContour::Folders folders = modAMContour::ProgramFolders();
    // The M3 map is an optional install: its absence is the user's to mend,
    // said with the file the report needs and where it belongs.
    const QString map = QDir(folders.maps).filePath(qvxAMGWave::ConductivityMap::FileName(qvxAMGWave::MapKind::M3));
    QString sigma;
    try {
        // Longitude comes before latitude here, the reverse of this function's own parameters.
        sigma = modAMSigma::MakeMapSigmaFile(modAM::State().gAMGWave, folders.sigma, folders.maps,
                                             qvxAMGWave::MapKind::M3, lon, lat);
    } catch (const modAMSigma::MissingMap&) {
        throw PlainFailure(QStringLiteral("The conductivity report needs the M3 conductivity map, which is not "
                                          "installed (put M3DATA.BIN and R2DATA.BIN in %1)")
                               .arg(QDir::toNativeSeparators(folders.maps)),
                           map);
    }
    const modAMSigma::RadialFile radials = modAMSigma::ReadRadialFile(sigma);
    const QFileInfo source(sigma);
    QByteArray bytes;
    // Some file systems record no creation time; the time of the last change then stands in for
    // it.
    for (const QString& line : ReportLines(radials, lat, lon, source.fileName(), source.birthTime().isValid()
                                                                                        ? source.birthTime()
                                                                                        : source.lastModified()))
        bytes += line.toLatin1() + "\r\n";
    FileTools::WriteFileAtomic(path, bytes);
}

}  // namespace condreport
