#pragma once
// The white/gray population count report of the contour under edit: the
// people inside it by how many stations of the current white/gray analysis
// serve them (none: white area, one: gray area, two, three ...), with the
// total, the white and gray shares and the stations studied.

#include "app/contours/FMContourInfo.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace wgexport {

// The report's lines. `population[k]` is the population served by exactly k
// stations (at least indexes 0..7); `level` the analysis's service level
// text ("60", or "?" when the analysis has none). `extent`, when given, is the part of the contour
// the counts cover (the analysis area), said under the contour's line: a total that counts only
// the analysis area's part of a larger contour names what it counts.
QStringList ReportLines(const QString& contourName, float dBu, double lat, double lon, const QString& level,
                        const std::vector<std::int64_t>& population, const QStringList& facilities,
                        const QString& extent = QString());

// The line that says what the counts cover: the analysis's box, south to north and west to east.
QString AnalysisExtent(double north, double south, double east, double west);

// The writer behind "Current Contour White/Gray Population Counts.": counts
// through the analysis at `analysisPath` for the contour, projected about the
// job centre. Says "No Current White/Gray Analysis." or "No Population in
// Contour." and writes nothing when there is nothing to report; a name
// shorter than 5 characters writes nothing.
void ExportCurrentContourWGPop(const QString& path, const FMContourInfo& contour, const QString& analysisPath,
                               double jobLat, double jobLon);

}  // namespace wgexport
