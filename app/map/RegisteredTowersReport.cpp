/*
 * Builds a fixed-column text list of antenna structures around a site from a read-only SQLite
 * query. PrintASR turns the search range and map size into a latitude and longitude box, formats
 * the matching rows in memory and writes the file once at the end.
 */
#include "app/map/RegisteredTowersReport.h"

#include "app/core/modDegreesText.h"
#include "app/map/MapTarget.h"
#include "platform/db/Database.h"
#include "platform/tools/FileTools.h"

#include <QFileInfo>

#include <algorithm>
#include <stdexcept>

namespace asrreport {

namespace {

QString Num(double v) { return QString::number(v, 'g', 15); }

QString LatText(double lat) { return modMapping::fDDtoDMS(lat).mid(2); }
QString LonText(double lon) { return modMapping::fDDtoDMS(lon).mid(1); }

// Pads on the left but never cuts: 61.04 at width 8 gives four spaces and "61.0", while a longer
// number pushes the later columns right.
QString Fixed1(double v, int width) { return QString::number(v, 'f', 1).rightJustified(width, QLatin1Char(' ')); }

}  // namespace

double SearchRange(double mapRange_km)
{
    double r = mapRange_km;
    if (r > 200)
        r = 600;
    // Written as a negation so that NaN, which fails every comparison, also becomes 1.
    if (!(r > 0))
        r = 1;
    return r;
}

int PrintASR(const Request& q)
{
    if (q.structDb.isEmpty() || !QFileInfo(q.structDb).isFile())
        return -1;
    const double R = SearchRange(q.mapRange_km);
    // The smaller value wins on each axis: range 100 on a map 60 wide and 150 high searches 60 by
    // 100 km.
    const MapTarget::Bounds b =
        MapTarget::GetBounds(std::min(R, q.mapWidth_km), std::min(R, q.mapHeight_km), q.siteLat, q.siteLon);
    db::Database d(q.structDb, db::OpenMode::ReadOnly);
    // Coordinates are stored in arc seconds, so 145800 is 40.5 degrees. A null Height fails
    // BETWEEN and drops the row.
    db::Statement st = d.Prepare(QStringLiteral(
        "SELECT s_ID, Lat, Lon, Height, Site_AMSL, Type FROM Structure WHERE Lat/3600.0 BETWEEN ?1 AND ?2 AND "
        "Lon/3600.0 BETWEEN ?3 AND ?4 AND Height BETWEEN ?5 AND ?6"));
    // BETWEEN matches nothing when its low end exceeds its high end, so each pair is sorted first.
    st.BindAll(std::min(b.south, b.north), std::max(b.south, b.north), std::min(b.west, b.east),
               std::max(b.west, b.east), static_cast<double>(std::min(q.minHeight_m, q.maxHeight_m)),
               static_cast<double>(std::max(q.minHeight_m, q.maxHeight_m)));
    if (!st.Step())
        return -1;
    const QString ns = q.siteLat > 0 ? QStringLiteral("North") : QStringLiteral("South");
    const QString ew = q.siteLon > 0 ? QStringLiteral("East") : QStringLiteral("West");
    QByteArray out;
    const auto line = [&out](const QString& text) { out += text.toLatin1() + "\r\n"; };
    line(QStringLiteral("Registered towers within ") + Num(R) + QStringLiteral("km of ") + LatText(q.siteLat) + ns +
         QLatin1Char(' ') + LonText(q.siteLon) + ew);
    line(QStringLiteral("  between ") + Num(q.minHeight_m) + QStringLiteral("-meters and ") + Num(q.maxHeight_m) +
         QStringLiteral("-meters tall."));
    line(QString());
    line(QStringLiteral("Registration  Latitude    Longitude   Height  Site  Structure"));
    line(QStringLiteral("  Number       ") + ns + QString(8, QLatin1Char(' ')) + ew +
         QStringLiteral("       AGL    AMSL     Type"));
    line(QStringLiteral("============  ========    =========   ======  ======  ====="));
    int written = 0;
    // The first row is already fetched by the Step above, hence the test at the end.
    do {
        const double lat = st.GetDouble(1) / 3600.0, lon = st.GetDouble(2) / 3600.0;
        // An unset filter keeps every tower. If the filter rejects them all, the headings are
        // still written and the result is 0, not -1.
        if (!(q.insideContour && q.insideContour(lat, lon))) {
            line(QStringLiteral("  ") + st.GetText(0) + QString(5, QLatin1Char(' ')) + LatText(lat) +
                 QString(4, QLatin1Char(' ')) + LonText(lon) + Fixed1(st.GetDouble(3), 8) +
                 Fixed1(st.GetDouble(4), 8) + QString(3, QLatin1Char(' ')) + st.GetText(5));
            ++written;
        }
        if (q.yield)
            q.yield();
    } while (st.Step());
    FileTools::WriteFileAtomic(q.outFile, out);
    return written;
}

}  // namespace asrreport
