/*
 * Builds a contour's ERP table as one string and saves it to disk. RadialERPTable writes the site
 * block, then steps round the compass, taking pattern, terrain and ERP from the record while Fixed
 * shapes the numbers. ExportRadialERPToCSV hands that text to an AtomicFile, which is committed as
 * the last step.
 */
#include "app/contours/reports/RadialERPCsv.h"

#include "platform/tools/FileTools.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>
#include <stdexcept>

namespace {

// Pads the absolute value and puts the sign on last, so no zero lands before a minus: Fixed(45, 1,
// 3) gives 045.0. Needs at least one decimal, since the integer digits are counted up to the
// point.
QString Fixed(double v, int decimals, int minIntDigits)
{
    QString s = QString::number(std::abs(v), 'f', decimals);
    const int intDigits = static_cast<int>(s.indexOf(QLatin1Char('.')));
    if (intDigits < minIntDigits)
        s.prepend(QString(minIntDigits - intDigits, QLatin1Char('0')));
    // A value that rounds to zero loses its sign: -0.0001 at 3 decimals reads 0.000.
    if (v < 0 && s.contains(QRegularExpression(QStringLiteral("[1-9]"))))
        s.prepend(QLatin1Char('-'));
    return s;
}

}  // namespace

QString RadialERPTable(const FMContourInfo& c)
{
    const QString crlf = QStringLiteral("\r\n");
    QString name, key;
    SplitContourID(c.ID, name, key);
    if (name.contains(QLatin1Char(',')))
        name = QLatin1Char('"') + name + QLatin1Char('"');
    QString out = QStringLiteral("'ID', 'Key', 'Site Latitude (NAD 83)', 'Site Longitude (NAD 83)', 'Site AMSL', 'Radials Used', "
                                 "'Antenna', 'Antenna AMSL', ") +
                  crlf;
    const QStringList values = {name,
                                key,
                                QString::number(c.Site.Lat(), 'g', 15),
                                QString::number(c.Site.Lon(), 'g', 15),
                                QString::number(c.Site_HAT),
                                QString::number(c.numRads),
                                c.ant,
                                QString::number(c.Ant_AMSL)};
    for (const QString& v : values)
        out += v + QStringLiteral(", ");
    out += crlf;
    out += QStringLiteral("'Bearing', 'Ant HAAT (meters)', 'Ant Gain (Field)', 'ERP (kW)'") + crlf;
    int step = 1;
    // 16 radials give 22.5, rounded to 22, so the rows run 0, 22, 44 up to 352: 17 rows, not 16.
    if (c.numRads >= 1 && c.numRads <= 360)
        step = std::max(1, static_cast<int>(std::nearbyint(360.0 / c.numRads)));
    const bool omni = c.ant == QLatin1String("Omni");
    const int rot = ((c.ant_rot % 360) + 360) % 360;
    for (int b = 0; b <= 359; b += step) {
        const auto i = static_cast<std::size_t>(b);
        // With rot 350, bearing 10 reads entry (10 - 350 + 360) % 360 = 20; the added 360 keeps
        // the index from going negative.
        const double g = omni ? 1.0 : c.APat[static_cast<std::size_t>((b - rot + 360) % 360)];
        // Power follows the square of the relative field: 0.5 on 6 kW gives 1.5 kW.
        const double erp = omni ? c.mERP : g * g * c.mERP;
        // A radial whose terrain was never computed has no height above it.
        const QString haat = c.Radial_HAT[i] <= kRadialsNotComputed ? QStringLiteral("not computed")
                                                                     : Fixed(c.Ant_AMSL - c.Radial_HAT[i], 3, 1);
        out += Fixed(b, 1, 3) + QLatin1Char(',') + haat + QLatin1Char(',') +
               Fixed(g, 4, 1) + QStringLiteral(", ") + Fixed(erp, 4, 1) + crlf;
    }
    return out;
}

bool ExportRadialERPToCSV(const FMContourInfo& c, const QString& path)
{
    if (path.size() < 5)
        return false;
    try {
        AtomicFile f(path);
        f.write(RadialERPTable(c).toLatin1());
        f.Commit();
    } catch (const FileError&) {
        throw std::runtime_error("The file " + path.toStdString() + " could not be written.");
    }
    return true;
}
