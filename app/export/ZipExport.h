#pragma once
// "Current Contour Zip Code Centroids.": the ZIP codes whose centroids lie
// inside the FM contour under edit, from the ZIP-code centroid database.

#include "app/contours/FMContourInfo.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace zipexport {

// The report's lines: the contour's head, then one "  00501" line per code
// (zero-padded to five digits; longer codes whole).
QStringList ReportLines(const QString& contourName, float dBu, double lat, double lon,
                        const std::vector<std::int32_t>& zips);

// Writes the report of the contour, projected about the job centre. A
// missing database says "Zip Code Database Missing!" and writes nothing; an
// empty path (a cancelled dialog) writes nothing. Returns true when written.
bool ExportCurrentContourZips(const QString& path, const FMContourInfo& contour, const QString& zipDbPath,
                              double jobLat, double jobLon);

}  // namespace zipexport
