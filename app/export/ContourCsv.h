#pragma once
// The details of one FM contour as CSV: the site line, then one line per
// HAAT radial bearing with the distance to the contour (km and miles), the
// ERP and relative field on that bearing, the terrain elevation of the
// bearing's radial and the antenna's height above it. Numbers never follow
// the locale; a name holding a comma or quote is quoted, quotes doubled.

#include "app/contours/FMContourInfo.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <vector>

namespace contourcsv {

// Throws std::invalid_argument for a radial count outside 1 .. 719 (the
// bearing step, 360 / n rounded half to even, would be 0 and never reach 360).
QStringList ContourDetailLines(const FMContourInfo& c);
// Nothing for a path shorter than 5 characters.
void ExportContourToCSV(const QString& path, const FMContourInfo& c);

// One contour group of the job as the summary reads it: its name and its
// records in group order.
struct SummaryGroup {
    QString name;
    std::vector<FMContourInfo> records;
};

// The station-database answers the summary needs for a contour's key (an
// application number of 0 or more); an empty function answers "".
struct SummaryLookups {
    std::function<QString(std::int32_t key)> service;    // the application's status
    std::function<QString(std::int32_t key)> facility;   // its facility number
    // The terrain source's name for a code beyond the five the summary names.
    std::function<QString(int code)> terrainName;
};

// The name of a terrain source code as the summary writes it: 0 "Unknown",
// 1 "GLOBE 30-sec", 2 "USGS 3-sec", 3 "FCC 30-sec", 8 "NED 3-sec"; any other
// code through the lookup, else "Code N".
QString SummaryTerrainText(int code, const SummaryLookups& lookups);

// One head line, then one line of 20 cells for every shown contour of every
// group in order; a group named "Deleted" is passed over. The 'App ID',
// 'Service' and 'Fac ID' cells read "User" for a negative key. Every text
// cell is quoted when it holds a comma or a quote.
QStringList ContourSummaryLines(const std::vector<SummaryGroup>& groups, const SummaryLookups& lookups);
// Nothing for a path shorter than 5 characters.
void ExportAllContourSummaryToCSV(const QString& path, const std::vector<SummaryGroup>& groups,
                                  const SummaryLookups& lookups);

// The terrain of the contour's HAAT radials: a summary line (radials used,
// highest, lowest and mean elevation over all radials, the terrain source's
// name), then one line per terrain point. numPoints is the points-per-radial
// setting that spaces the points 3 to 16 km out. Throws
// std::invalid_argument for a radial count outside 1 .. 12.
QStringList RadialDetailLines(const FMContourInfo& c, int numPoints, const QString& sourceName);
// Nothing for a path shorter than 5 characters.
void ExportDataToCSV(const QString& path, const FMContourInfo& c, int numPoints, const QString& sourceName);

}  // namespace contourcsv
