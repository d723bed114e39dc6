/*
 * Writes a paged text report of terrain heights along radials around a contour's site.
 * ExportRadialPointHeights has the propagation code write a raw listing to a temporary file, and
 * ReportLines turns that text into pages of radials with their mean heights.
 */
#include "app/export/RadialHeights.h"

#include "app/core/modBinDB.h"
#include "app/map/modMapping.h"
#include "app/terrain/modPropagation.h"
#include "platform/tools/FileTools.h"
#include "platform/ui/MsgBox.h"

#include <QFile>
#include <QTemporaryDir>

#include <array>

namespace radialheights {

namespace {

QStringList PageHead(bool first, const QString& source, double lat, double lon)
{
    return {first ? QStringLiteral("Terrain height data from ") + source + QStringLiteral(" for radials centered on:")
                  : QStringLiteral("Terrain height from ") + source + QStringLiteral(" data for radials centered on:"),
            QStringLiteral("    ") + modMapping::fmtDegToLat(lat) + QStringLiteral("    ") + modMapping::fmtDegToLon(lon)
                + QStringLiteral("    NAD 83"),
            QString(),
            QStringLiteral("  AZ      Heights of evenly spaced points on radial          HAT"),
            QStringLiteral("-----  --------------------------------------------         ------")};
}

QString OneDecimal(double v)
{
    return QString::number(v, 'f', 1);
}

}  // namespace

QStringList ReportLines(const QString& listing, const QString& source, double lat, double lon)
{
    QStringList out = PageHead(true, source, lat, lon);
    const QStringList in = listing.split(QLatin1Char('\n'));
    int onPage = 0;
    for (int i = 0; i < in.size(); ++i) {
        // A record is three lines: "**", the bearing, then the comma-separated heights. Other
        // lines are skipped, and a record cut off at the end of the listing is dropped.
        if (in[i].trimmed() != QStringLiteral("**"))
            continue;
        if (i + 2 >= in.size())
            break;
        // The break comes before the seventh radial, not after the sixth, so the report never ends
        // on an empty page.
        if (onPage == 6) {
            out << QStringLiteral("\f");
            out << PageHead(false, source, lat, lon);
            onPage = 0;
        }
        ++onPage;
        const double bearing = in[i + 1].trimmed().toDouble();
        QStringList values = in[i + 2].split(QLatin1Char(','));
        for (QString& v : values)
            v = v.trimmed();
        i += 2;
        // Zero padding gives bearings a fixed width: 7 becomes "007.0".
        QString line = OneDecimal(bearing).rightJustified(5, QLatin1Char('0')) + QStringLiteral("  (");
        const int n = static_cast<int>(values.size()) - 1;
        for (int k = 0; k < n; ++k) {
            // Measured before the value is added, so a line ends with the value that follows the
            // crossing of 48. With values like "123.4" the first line holds 8 + 6 x 7 = 50
            // characters after six, takes the seventh and is then written out.
            const bool full = line.size() > 48;
            line += values[k] + QStringLiteral(", ");
            if (full) {
                out << line;
                line = QString(7, QLatin1Char(' '));
            }
        }
        line += OneDecimal(values[n].toDouble()) + QLatin1Char(')');
        double sum = 0;
        // The first height is printed but left out of the mean: "100,200,300" gives (200 + 300) /
        // 2 = 250.0. A lone height is its own mean, which avoids dividing by zero.
        for (int k = 1; k <= n; ++k)
            sum += values[k].toDouble();
        const double mean = n > 0 ? sum / n : values[0].toDouble();
        out << line.leftJustified(62, QLatin1Char(' ')) + OneDecimal(mean);
        out << QString() << QString();
    }
    return out;
}

bool ExportRadialPointHeights(const QString& path, const FMContourInfo& contour)
{
    if (path.trimmed().isEmpty())
        return false;
    // The listing is a private work file, removed with its folder.
    QTemporaryDir work;
    if (!work.isValid())
        throw std::runtime_error("No temporary folder for the radial listing");
    const QString listingPath = work.filePath(QStringLiteral("radials.txt"));
    std::int16_t count = 360;
    // The call needs this array, but the report takes its means from the listing instead.
    std::array<float, 360> averages{};
    modPropagation::CalcRadials(contour.Site.Lat(), contour.Site.Lon(), count, averages,
                                static_cast<std::int16_t>(contour.Tres), listingPath);
    QFile f(listingPath);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("The terrain listing was not written: " + listingPath.toStdString());
    const QString listing = QString::fromLatin1(f.readAll()).remove(QLatin1Char('\r'));
    // Uses the same Tres as the calculation, so the heading names the database asked for the
    // heights.
    const QString source = QString::fromStdString(modBinDB::GetDBDefn(static_cast<std::int16_t>(contour.Tres)).DBName.trimmed()).trimmed();
    QByteArray bytes;
    for (const QString& l : ReportLines(listing, source, contour.Site.Lat(), contour.Site.Lon()))
        bytes += l.toLatin1() + "\r\n";
    FileTools::WriteFileAtomic(path, bytes);
    // Reached only after the write succeeded; an exception above skips the message.
    MsgBox(QStringLiteral("Done!"), vbOKOnly);
    return true;
}

}  // namespace radialheights
