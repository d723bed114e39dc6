#pragma once
// "Contour Radial Point Heights 0 to 359": the terrain heights of the evenly
// spaced points on each of 360 radials around the site of the FM contour
// under edit, with each radial's mean, six radials to a page.

#include "app/contours/FMContourInfo.h"

#include <QString>
#include <QStringList>

namespace radialheights {

// The report's lines from the terrain engine's point listing (per radial a
// line "**", a bearing line and a line of comma-separated heights). A page
// break is a line holding only the form feed. The mean leaves out the first
// point (at the site); a radial of one point shows that point.
QStringList ReportLines(const QString& listing, const QString& sourceName, double lat, double lon);

// Computes the listing of the contour's site over its terrain source and
// writes the report whole; says "Done!". An empty path writes nothing.
bool ExportRadialPointHeights(const QString& path, const FMContourInfo& contour);

}  // namespace radialheights
