#pragma once
// The job's map markers as a LatLon file, the program's point exchange text:
// one point a line, `lat,lon,"name",12, 1, 1`, decimal degrees with up to 7
// significant digits (the markers are stored as whole 1/14400 degrees), CR LF
// line ends. ImportMarkersFromLatLon (app/core/modUtils) reads it back.

#include <QString>
#include <QStringList>

#include <vector>

namespace markerexport {

struct Marker {
    QString name;
    float lat = 0, lon = 0;   // degrees, east positive
};

// The markers of a job database's markers table, in table order.
std::vector<Marker> ReadJobMarkers(const QString& jobDbPath);

// The file's lines. The reader splits at every comma, so a comma inside a
// name would cut it short: commas in names are written as semicolons.
QStringList MarkerLatLonLines(const std::vector<Marker>& markers);

// Writes the job's markers. Nothing for a path shorter than 5 characters and
// no file at all when the job has no marker; false then. Throws when the
// file cannot be written (the old file stays).
bool ExportMarkerstoLatLonFile(const QString& path, const QString& jobDbPath);

}  // namespace markerexport
