/*
 * Reads the markers table of a job database and turns it into comma-separated text lines.
 * ExportMarkerstoLatLonFile runs the steps in order: path check, read, format, write.
 */
#include "app/export/MarkerExport.h"

#include "app/export/ExportText.h"
#include "platform/db/Cursor.h"
#include "platform/db/Database.h"

namespace markerexport {

std::vector<Marker> ReadJobMarkers(const QString& jobDbPath)
{
    std::vector<Marker> out;
    db::Database d(jobDbPath, db::OpenMode::ReadOnly);
    db::Cursor rows(d, QStringLiteral("SELECT name, lat, lon FROM markers ORDER BY rowid"));
    // Stored values are divided by 14400 to get degrees, so 576900 becomes 40.0625.
    for (rows.MoveFirst(); !rows.Eof(); rows.MoveNext())
        out.push_back({rows.Text(QStringLiteral("name")), static_cast<float>(rows.Double(QStringLiteral("lat")) / 14400.0),
                       static_cast<float>(rows.Double(QStringLiteral("lon")) / 14400.0)});
    return out;
}

QStringList MarkerLatLonLines(const std::vector<Marker>& markers)
{
    QStringList lines;
    for (const Marker& m : markers) {
        QString name = m.name.trimmed();
        // Done before the line is joined, so only commas inside the name change: "A, B" becomes
        // "A; B".
        name.replace(QLatin1Char(','), QLatin1Char(';'));
        lines << exporttext::SingleText(m.lat) + QLatin1Char(',') + exporttext::SingleText(m.lon) + QStringLiteral(",\"")
                     + name + QStringLiteral("\",12, 1, 1");
    }
    return lines;
}

bool ExportMarkerstoLatLonFile(const QString& path, const QString& jobDbPath)
{
    if (!exporttext::UsablePath(path))
        return false;
    const std::vector<Marker> markers = ReadJobMarkers(jobDbPath);
    // Tested before any writing, so a job without markers leaves an existing file as it is.
    if (markers.empty())
        return false;
    exporttext::WriteLines(path, MarkerLatLonLines(markers));
    return true;
}

}  // namespace markerexport
