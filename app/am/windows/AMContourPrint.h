// The census population reports of an AM contour (summary: the first 12 P4
// categories; detailed: every category with anyone in it), printed through
// the contour reports' census layout on any printer, PDF included.
#pragma once

#include "app/contours/ContourFile.h"
#include "app/contours/reports/CensusReports.h"

class QPrinter;
class QWidget;

// What a census report of the record prints: its name, site (in the map
// datum), level and the counts inside its 360 distances; the census line
// names the census data in use.
CensusReportData AMCensusReportData(const AMContourInfo& r);

// Prints one report; false (the document aborted) when nothing could be
// printed.
bool PrintAMCensusReport(const AMContourInfo& r, bool detailed, ReportDocument& doc);

// The editor's "Print...": the report and a PDF file are asked for, then the
// report is printed; the user is told when it failed.
void PrintCensusReportDialog(const AMContourInfo& r, QWidget* parent);
