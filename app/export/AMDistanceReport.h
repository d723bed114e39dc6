#pragma once
// "Distance to Contour Report for Current Contour." in AM mode: the station
// head of an AM contour and its table of azimuth, inverse field and distance
// to the contour every 5 degrees, 0-175 on the left and 180-355 on the right.

#include "app/contours/ContourFile.h"

#include <QString>
#include <QStringList>

namespace amreport {

// The report's lines; graphFreq_MHz is the groundwave graph frequency the
// engine uses for the station's frequency.
QStringList ReportLines(const AMContourInfo& contour, double graphFreq_MHz);

// Writes the report whole (CR LF lines). A path of 4 characters or fewer
// after trimming (a cancelled dialog) writes nothing and returns false.
bool MakeAMReportFile(const AMContourInfo& contour, const QString& path);

}  // namespace amreport
