#pragma once
// The details of one FM contour as CSV: the site line, then one line per
// HAAT radial bearing with the distance to the contour (km and miles), the
// ERP and relative field on that bearing, the terrain elevation of the
// bearing's radial and the antenna's height above it. Numbers never follow
// the locale; a name holding a comma or quote is quoted, quotes doubled.

#include "app/contours/FMContourInfo.h"

#include <QString>
#include <QStringList>

namespace contourcsv {

// Throws std::invalid_argument for a radial count outside 1 .. 719 (the
// bearing step, 360 / n rounded half to even, would be 0 and never reach 360).
QStringList ContourDetailLines(const FMContourInfo& c);
// Nothing for a path shorter than 5 characters.
void ExportContourToCSV(const QString& path, const FMContourInfo& c);

// The terrain of the contour's HAAT radials: a summary line (radials used,
// highest, lowest and mean elevation over all radials, the terrain source's
// name), then one line per terrain point. numPoints is the points-per-radial
// setting that spaces the points 3 to 16 km out. Throws
// std::invalid_argument for a radial count outside 1 .. 12.
QStringList RadialDetailLines(const FMContourInfo& c, int numPoints, const QString& sourceName);
// Nothing for a path shorter than 5 characters.
void ExportDataToCSV(const QString& path, const FMContourInfo& c, int numPoints, const QString& sourceName);

}  // namespace contourcsv
