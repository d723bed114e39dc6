#include "app/contours/tv/TVReports.h"

#include "app/contours/FMContourInfo.h"
#include "app/contours/tv/TVEditor.h"
#include "app/contours/tv/frmTVEditContour.h"
#include "app/core/modBinDB.h"
#include "app/core/modGlobals.h"
#include "app/core/modPrintState.h"
#include "app/contours/reports/ReportDocument.h"
#include "platform/ui/MsgBox.h"

#include <QDateTime>
#include <QFileInfo>

#include <memory>

ContourReportData TVReportDataOf(const TVContourInfo& r)
{
    ContourReportData d;
    const auto& g = Globals();
    d.owner = g.ReportOwnerLine;
    d.jobFileName = QFileInfo(g.gJobFilePath).fileName();
    d.version = g.gProgramVersion;
    d.description = modPrintState::Print().gPrintDescription;
    d.printed = QDateTime::currentDateTime();
    d.name = ContourName(r.ID);
    d.lat = r.Lat;
    d.lon = r.Lon;
    d.chan = r.Chan;
    d.dBu = r.dBu;
    d.curve = r.Curve;
    d.erpKw = r.mERP;
    d.haatM = tvedit::Haat(r);
    d.amslM = r.Ant_AMSL;
    if (r.Tres >= 1)
        d.terrainName = QString::fromStdString(modBinDB::GetDBDefn(r.Tres).DBName.trimmed()).trimmed();
    d.numRadials = r.numRads > 0 && r.numRads <= 360 ? r.numRads : 360;
    d.dist = r.Dist_to_Cont;
    if (r.ant.compare(QLatin1String("Omni"), Qt::CaseInsensitive) == 0)
        d.apat.fill(1.0f);
    else
        d.apat = r.APat;
    d.rotation = r.ant_rot;
    d.radialHat = r.Radial_HAT;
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

bool TVEditorReportReady()
{
    const frmTVEditContour* f = frmTVEditContour::Instance();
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
    std::unique_ptr<PrinterReportDocument> doc;
    try {
        doc = std::make_unique<PrinterReportDocument>(printer);
    } catch (const std::exception& e) {
        MsgBox(QString::fromStdString(e.what()), vbOKOnly + vbExclamation, QStringLiteral("Print"));
        return false;
    }
    const bool ok = item == QLatin1String("Antenna Pattern Report") ? PrintTVPolarReport(*doc, f->WorkContour())
                                                                     : PrintTVContourReport(*doc, f->WorkContour());
    if (!ok)
        MsgBox(QStringLiteral("The report could not be printed."), vbOKOnly + vbExclamation, QStringLiteral("Print"));
    return ok;
}
