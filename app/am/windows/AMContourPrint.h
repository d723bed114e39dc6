// The census population reports of an AM contour (summary: the first 12 P4
// categories; detailed: every category with anyone in it), printed through
// the contour reports' census layout on any printer, PDF included.
#pragma once

#include "app/contours/ContourFile.h"
#include "app/contours/reports/CensusReports.h"

class QPrinter;

// What a census report of the record prints: its name, site (in the map
// datum), level and the counts inside its 360 distances; the census line
// names the census data in use.
CensusReportData AMCensusReportData(const AMContourInfo& r);

// Prints one report; false (the document aborted) when nothing could be
// printed.
bool PrintAMCensusReport(const AMContourInfo& r, bool detailed, ReportDocument& doc);

// The Print dialog's "Selected Contour" reports in AM mode: ready while the
// contour editor is open and opened the dialog (the calling form is
// "frmEditContourAM"); each prints the editor's stored contour on the printer
// given and is false, the user told why, when nothing could be printed.
bool SelectedContourReportReady();
bool PrintSelectedContourReport(QPrinter& printer, bool detailed);
