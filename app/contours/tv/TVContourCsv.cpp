/*
 * Turns a TV contour record into the lines of two CSV files and writes them. ContourLines and
 * BearingErpLines share the site line, the bearing step and the field and ERP lookup, and differ
 * in their columns. The export functions pass the finished lines to Write, so the lines can be had
 * without touching the disk.
 */
#include "app/contours/tv/TVContourCsv.h"

#include "app/contours/FMContourInfo.h"

#include <QFile>
#include "platform/tools/FileTools.h"

#include <cmath>
#include <stdexcept>

namespace tvcsv {
namespace {

const QString kSep = QStringLiteral(", ");

QString Fixed(double v, int decimals) { return QString::number(v, 'f', decimals); }

// A whole bearing with at least three integer digits and one decimal.
QString Bearing(int b) { return QStringLiteral("%1.0").arg(b, 3, 10, QLatin1Char('0')); }

QString Plain(double v, int digits) { return QString::number(v, 'g', digits); }

// Ends with a separator, so ContourLines can append the curve and level directly; BearingErpLines
// leaves it trailing, as its heading does.
QString SiteLine(const TVContourInfo& r)
{
    QString name, key;
    SplitContourID(r.ID, name, key);
    if (name.contains(QLatin1Char(',')))
        name = QLatin1Char('"') + name + QLatin1Char('"');
    return name + kSep + key + kSep + Plain(r.Site.Lat(), 15) + kSep + Plain(r.Site.Lon(), 15) + kSep + Plain(r.Site_AMSL, 7) + kSep +
           QString::number(r.numRads) + kSep + r.ant + kSep + Plain(r.Ant_AMSL, 7) + kSep;
}

// The bearing step; 0 when the radial count gives none.
int Step(const TVContourInfo& r)
{
    // Keeps the division below from meeting zero. A large count can still give 0: 720 radials make
    // 0.5, which rounds to the even 0.
    if (r.numRads <= 0)
        return 0;
    return static_cast<int>(std::nearbyint(360.0 / r.numRads));   // the default mode rounds half to even
}

struct AtBearing {
    double field = 1;
    double erp = 0;
};

// An omnidirectional antenna never reads the pattern table. Otherwise the power is the field
// squared times the ERP: a field of 0.5 on 100 kW gives 25 kW.
AtBearing At(const TVContourInfo& r, int b)
{
    if (r.ant == QLatin1String("Omni"))
        return {1.0, r.mERP};
    const double g = r.APat[static_cast<std::size_t>(TVPatternIndex(b, r.ant_rot))];
    return {g, g * g * r.mERP};
}

void Write(const QString& path, const QStringList& lines)
{
    if (path.size() < 5)
        return;
    // The lines go through a SaveFile, and a commit that fails throws just as a failed open does,
    // so a normal return for a path of 5 or more characters means that the commit succeeded.
    SaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write " + path.toStdString());
    for (const QString& l : lines)
        f.write(l.toLatin1() + "\r\n");
    if (!f.commit())
        throw std::runtime_error("cannot write " + path.toStdString());
}

}  // namespace

QStringList ContourLines(const TVContourInfo& r)
{
    QStringList lines;
    lines << QStringLiteral("'ID', 'Key', 'Site Latitude (NAD 83)', 'Site Longitude (NAD 83)', 'Site AMSL', 'Radials Used', "
                            "'Antenna', 'Antenna AMSL', 'Curve', 'dBu'");
    // Each text carries its own separator for the level that follows. A curve code other than the
    // first two is labelled 50:90.
    const QString curve = r.Curve == TVCurve::kF5050   ? QStringLiteral("50:50 , ")
                          : r.Curve == TVCurve::kF5010 ? QStringLiteral("50:10 , ")
                                                       : QStringLiteral("50:90 , ");
    lines << SiteLine(r) + curve + Plain(r.dBu, 7);
    lines << QStringLiteral("'Bearing', 'To-Contour (km)', 'miles', 'eirp (kW)', 'Ant Gain (Field)', "
                            "'HAT (meters)', 'HAAT (meters)'");
    const int s = Step(r);
    // The test on s must stay: with a step of 0 the bearing would never advance and the loop would
    // not end.
    for (int b = 0; s > 0 && b <= 359; b += s) {
        const AtBearing a = At(r, b);
        const double d = r.Dist_to_Cont[static_cast<std::size_t>(b)];
        const double hat = r.Radial_HAT[static_cast<std::size_t>(b)];
        // Miles are worked out from the unrounded kilometres: 100 km gives 62.14.
        lines << Bearing(b) + QLatin1Char(',') + Fixed(d, 3) + QLatin1Char(',') + Fixed(d * 0.62137, 2) + kSep +
                     Fixed(a.erp, 4) + kSep + Fixed(a.field, 4) + kSep + Fixed(hat, 3) + kSep +
                     Fixed(r.Ant_AMSL - hat, 3);
    }
    return lines;
}

QStringList BearingErpLines(const TVContourInfo& r)
{
    QStringList lines;
    lines << QStringLiteral("'ID', 'Key', 'Site Latitude (NAD 83)', 'Site Longitude (NAD 83)', 'Site AMSL', 'Radials Used', "
                            "'Antenna', 'Antenna AMSL', ");
    lines << SiteLine(r);
    lines << QStringLiteral("'Bearing', 'Ant HAAT (meters)', 'Ant Gain (Field)', 'ERP (kW)'");
    const int s = Step(r);
    for (int b = 0; s > 0 && b <= 359; b += s) {
        const AtBearing a = At(r, b);
        lines << Bearing(b) + QLatin1Char(',') + Fixed(r.Ant_AMSL - r.Radial_HAT[static_cast<std::size_t>(b)], 3) +
                     QLatin1Char(',') + Fixed(a.field, 4) + kSep + Fixed(a.erp, 4);
    }
    return lines;
}

void ExportContourToCSV(const QString& path, const TVContourInfo& r) { Write(path, ContourLines(r)); }

void ExportBearingERPToCSV(const QString& path, const TVContourInfo& r) { Write(path, BearingErpLines(r)); }

}  // namespace tvcsv
