// The TV contour editor's printed reports: the contour report (distance to
// the contour on every radial) and the polar antenna pattern report, drawn
// by app/contours/reports from the TV record; and the editor's entry for the
// Print dialog ("Contour Summary Report", "Antenna Pattern Report" and the
// four census reports, "Selected Contour Summary Report" and the like).
#pragma once

#include "app/contours/TVContourInfo.h"
#include "app/contours/reports/CensusReports.h"
#include "app/contours/reports/ContourReports.h"

class QPrinter;
class ReportDocument;

// The report header and table data of a TV record.
ContourReportData TVReportDataOf(const TVContourInfo& r);
bool PrintTVContourReport(ReportDocument& doc, const TVContourInfo& r);
bool PrintTVPolarReport(ReportDocument& doc, const TVContourInfo& r);
// The census P4 figures of a TV record: the record itself for the selected-
// contour reports; for the coverage reports three copies recomputed over the
// record's own terrain at 70, 60 and 54 dBu on the F(50,50) curves (the record
// is left as it is). Shapes are built in the plane about the record's site.
CensusReportData TVCensusReportDataOf(const TVContourInfo& r, CensusReportKind kind);
bool PrintTVCensusReport(ReportDocument& doc, const TVContourInfo& r, CensusReportKind kind);
// The Print dialog's routine: the item's report of the contour open in the
// TV contour editor (its applied record); false with a message without one.
bool PrintTVEditorReport(const QString& item, QPrinter& printer);
bool TVEditorReportReady();
