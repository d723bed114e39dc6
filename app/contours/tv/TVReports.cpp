/*
 * Prints a TV record by converting it to the shared report data and passing that to the common
 * contour, polar and census printers. TVReportDataOf supplies the header for all of them, so a
 * change there shows in each report. The Print dialog's entry works on the editor's WorkContour,
 * refuses while an edit is pending, and picks the report by the item's exact text.
 */
#include "app/contours/tv/TVReports.h"

#include "app/contours/FMContourInfo.h"
#include "app/contours/manager/ContourCompanion.h"
#include "app/contours/TVContourEngine.h"
#include "app/contours/reports/CensusCounts.h"
#include "app/contours/editor/frmEditContour.h"
#include "app/contours/tv/TVEditor.h"
#include "app/contours/tv/TVPopArea.h"
#include "app/core/IPopulationSource.h"
#include "app/core/modSettings.h"
#include "platform/tools/SettingsStore.h"
#include "app/contours/tv/frmTVEditContour.h"
#include "app/core/modBinDB.h"
#include "app/core/modGlobals.h"
#include "app/core/modPrintState.h"
#include "app/contours/reports/ReportDocument.h"
#include "app/contours/reports/ReportHeader.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>

#include <memory>

ContourReportData TVReportDataOf(const TVContourInfo& r)
{
    // The shared header fields (owner, job, datum of the printed site, terrain
    // database, the population lines the contour options ask for), then the
    // TV record's own heights and pattern.
    const int radials = r.numRads > 0 && r.numRads <= 360 ? r.numRads : 360;
    // A radial count outside 1 to 360 is replaced by 360: 0 and 400 both give 360, while 72 stays
    // 72. The call fills the whole structure, so the TV values below must be set after it.
    ContourReportData d = ReportDataOf(tvpop::AsShapeRecord(r), radials);
    d.stationClass.clear();
    d.haatM = tvedit::Haat(r);
    d.siteHatM = r.Site_AMSL;   // the census header's site elevation
    d.hatRadials.clear();
    // An "Omni" antenna, in any letter case, prints a pattern of 1.0 throughout, whatever pattern
    // values the record holds.
    if (r.ant.compare(QLatin1String("Omni"), Qt::CaseInsensitive) == 0)
        d.apat.fill(1.0f);
    return d;
}

bool PrintTVContourReport(ReportDocument& doc, const TVContourInfo& r)
{
    return PrintContourReport(doc, TVReportDataOf(r));
}

bool PrintTVPolarReport(ReportDocument& doc, const TVContourInfo& r)
{
    return PrintPolarReport(doc, TVReportDataOf(r));
}

CensusReportData TVCensusReportDataOf(const TVContourInfo& r, CensusReportKind kind)
{
    CensusReportData d;
    d.header = TVReportDataOf(r);
    d.censusLine = CensusLineInUse(true);
    if (kind == CensusReportKind::CoverageSummary || kind == CensusReportKind::CoverageDetail) {
        TVContourInfo copy = r;
        copy.Curve = TVCurve::kF5050;
        for (float level : kCoverageLevels) {
            copy.dBu = level;
            // The distances must be recomputed before AsShapeRecord copies them, or each level
            // would be counted over the previous contour. The entries of counts follow the order
            // of kCoverageLevels.
            Proc_DistToContour(false, copy);
            d.counts.push_back(CountCensus(tvpop::AsShapeRecord(copy), r.Site.Lat(), r.Site.Lon()));
        }
    } else {
        d.counts = {CountCensus(tvpop::AsShapeRecord(r), r.Site.Lat(), r.Site.Lon())};
    }
    FillCensusCaptions(d);
    return d;
}

bool PrintTVCensusReport(ReportDocument& doc, const TVContourInfo& r, CensusReportKind kind)
{
    // The lambda holds r and kind by reference, so it may run only while this call lasts.
    return PrintGatheredCensusReport(doc, [&] { return TVCensusReportDataOf(r, kind); }, kind);
}

bool TVEditorReportReady()
{
    const frmTVEditContour* f = frmTVEditContour::Instance();
    // PrintTVEditorReport tests the same condition again, since the editor can change between the
    // two calls.
    return f && !f->EditPending();
}

bool PrintTVEditorReport(const QString& item, QPrinter& printer)
{
    const frmTVEditContour* f = frmTVEditContour::Instance();
    if (!f || f->EditPending()) {
        MsgBox(QStringLiteral("Open the contour in the contour editor and apply its changes, then print."),
               vbOKOnly + vbInformation, QStringLiteral("Print"));
        return false;
    }
    const auto doc = companion::MakeOrSay<PrinterReportDocument>(QStringLiteral("Print"), printer);
    if (!doc)
        return false;
    // The names must equal the Print dialog's item texts letter for letter; an item that matches
    // none of them is taken further down as one of the two other reports.
    static const std::pair<const char*, CensusReportKind> census[] = {
        {"Coverage Contours Summary Report", CensusReportKind::CoverageSummary},
        {"Coverage Contours Detailed Report", CensusReportKind::CoverageDetail},
        {"Selected Contour Summary Report", CensusReportKind::SelectedSummary},
        {"Selected Contour Detailed Report", CensusReportKind::SelectedDetail},
    };
    bool ok = false;
    bool done = false;
    try {
        for (const auto& [name, kind] : census) {
            if (item == QLatin1String(name)) {
                ok = PrintTVCensusReport(*doc, f->WorkContour(), kind);
                // Kept apart from ok so that a census report that fails does not fall through and
                // print the contour report instead.
                done = true;
            }
        }
    } catch (const std::exception& e) {
        // The exception's own text is shown and the function ends here, so the general failure
        // message below does not follow it.
        MsgBox(QString::fromStdString(e.what()), vbOKOnly + vbExclamation, QStringLiteral("Print"));
        return false;
    }
    // Of the remaining items only "Antenna Pattern Report" is named; any other text prints the
    // contour report.
    if (!done)
        ok = item == QLatin1String("Antenna Pattern Report") ? PrintTVPolarReport(*doc, f->WorkContour())
                                                             : PrintTVContourReport(*doc, f->WorkContour());
    if (!ok)
        MsgBox(ReportFailureText(*doc), vbOKOnly + vbExclamation, QStringLiteral("Print"));
    return ok;
}
