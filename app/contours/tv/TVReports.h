// The TV contour editor's printed reports: the contour report (distance to
// the contour on every radial) and the polar antenna pattern report, drawn
// by app/contours/reports from the TV record; and the editor's entry for the
// Print dialog ("Contour Summary Report", "Antenna Pattern Report").
#pragma once

#include "app/contours/TVContourInfo.h"
#include "app/contours/reports/ContourReports.h"

class QPrinter;
class ReportDocument;

// The report header and table data of a TV record.
ContourReportData TVReportDataOf(const TVContourInfo& r);
bool PrintTVContourReport(ReportDocument& doc, const TVContourInfo& r);
bool PrintTVPolarReport(ReportDocument& doc, const TVContourInfo& r);
// The Print dialog's routine: the item's report of the contour open in the
// TV contour editor (its applied record); false with a message without one.
bool PrintTVEditorReport(const QString& item, QPrinter& printer);
bool TVEditorReportReady();
