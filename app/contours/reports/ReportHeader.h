// The lines each printed contour report of the job starts with, filled one
// way for the FM, TV and AM contours.
#pragma once

#include "app/contours/reports/CensusReports.h"
#include "app/contours/reports/ContourReports.h"

#include <QString>

#include <functional>

// The owner, job file, version, description and time of printing, the
// contour's name (its identity less the key) and its site: degrees as given
// (NAD-83), shifted to NAD-27 where the map is set to that datum and the
// shift is known there.
void FillReportHeader(ContourReportData& d, const QString& contourId, double lat, double lon);

// The census line of the data in use. `adultsOption`: the 2010-layout counts
// are of adults only when the census block options ask for it.
QString CensusLineInUse(bool adultsOption);

// Each P4 category's caption, as the census report prints them.
void FillCensusCaptions(CensusReportData& d);

// Prints a census report whose counts `gather` collects under the wait
// cursor; a failure while counting aborts the document and is passed on.
bool PrintGatheredCensusReport(ReportDocument& doc, const std::function<CensusReportData()>& gather,
                               CensusReportKind kind);
