/*
 * Turns one AM contour record into census report data and prints it through the layout the contour
 * reports share. PrintSelectedContourReport takes the record from the open contour editor, makes a
 * document on the printer and passes both to PrintAMCensusReport, which has AMCensusReportData
 * gather the figures when the layout calls for them.
 */
#include "app/am/windows/AMContourPrint.h"

#include "app/am/windows/frmEditContourAM.h"
#include "app/contours/FMContourInfo.h"
#include "app/contours/manager/ContourCompanion.h"
#include "app/contours/reports/CensusCounts.h"
#include "app/contours/reports/ReportDocument.h"
#include "app/contours/reports/ReportHeader.h"
#include "app/core/IPopulationSource.h"
#include "app/core/modGlobals.h"
#include "app/core/modPrintState.h"
#include "app/core/modSettings.h"
#include "app/terrain/modPropagation.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/MsgBox.h"

#include <QApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QPrinter>

#include <memory>

CensusReportData AMCensusReportData(const AMContourInfo& r)
{
    CensusReportData d;
    ContourReportData& h = d.header;
    FillReportHeader(h, r.ID, r.Site.Lat(), r.Site.Lon());
    h.dBu = modPropagation::mV_to_dB(r.mVm);
    h.numRadials = 360;
    for (std::size_t i = 0; i < 360; ++i)
        h.dist[i] = static_cast<float>(r.Dist_to_Cont[i]);
    // The census line names the census data actually in use (the AM report
    // has never read the adults-only option).
    d.censusLine = CensusLineInUse(false);
    // CountCensus takes an FMContourInfo, so the record's ID, site and distances are lent to one
    // and its other fields keep their defaults. The distances come from the header, so the count
    // uses the same float values as the report.
    FMContourInfo shape;
    shape.ID = r.ID;
    shape.Site = r.Site;
    shape.Dist_to_Cont = h.dist;
    d.counts = {CountCensus(shape, r.Site.Lat(), r.Site.Lon())};
    FillCensusCaptions(d);
    return d;
}

bool PrintAMCensusReport(const AMContourInfo& r, bool detailed, ReportDocument& doc)
{
    // The record is captured by reference, so the gathering function must not be kept beyond this
    // call.
    return PrintGatheredCensusReport(doc, [&] { return AMCensusReportData(r); },
                                     detailed ? CensusReportKind::SelectedDetail : CensusReportKind::SelectedSummary);
}

bool SelectedContourReportReady()
{
    // Both tests are needed: the calling form's name is only text and does not prove that the
    // editor still exists.
    return Globals().gCallingForm == QLatin1String("frmEditContourAM") && frmEditContourAM::Instance() != nullptr;
}

bool PrintSelectedContourReport(QPrinter& printer, bool detailed)
{
    const frmEditContourAM* editor = frmEditContourAM::Instance();
    // Checked here as well, since the editor is dereferenced below and this function does not rely
    // on SelectedContourReportReady having been asked.
    if (!editor) {
        MsgBox(QStringLiteral("No AM contour is open in the contour editor."), vbOKOnly + vbExclamation,
               QStringLiteral("Print"));
        return false;
    }
    const auto doc = companion::MakeOrSay<PrinterReportDocument>(QStringLiteral("Print"), printer);
    if (!doc)
        return false;
    if (!PrintAMCensusReport(editor->Stored(), detailed, *doc)) {
        MsgBox(ReportFailureText(*doc), vbOKOnly + vbExclamation, QStringLiteral("Print"));
        return false;
    }
    return true;
}
