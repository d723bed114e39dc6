// The TV side's part of the wiring: the TV start-up tables, the TV job's
// contour groups, the TV contour engine's questions and refreshes, the
// station table's contour request in TV mode and the contours the map's hit
// tests see.
#include "app/shell/Registrations.h"
#include "app/shell/RegistrationTables.h"

#include "app/allocation/modPanelState.h"
#include "app/contours/ContourEngine.h"
#include "app/contours/TVContourEngine.h"
#include "app/contours/tv/TVManager.h"
#include "app/contours/tv/frmTVContour.h"
#include "app/contours/tv/frmTVContourAsk.h"
#include "app/contours/tv/TVReports.h"
#include "app/core/modPrintState.h"
#include "app/contours/manager/ContourManager.h"
#include "app/contours/manager/ModalDialog.h"
#include "app/core/modGlobals.h"
#include "app/core/modStartup.h"
#include "app/core/windows/modUtilForm.h"
#include "app/database/SearchFields.h"
#include "app/jobs/DbSelect.h"
#include "app/jobs/JobHooks.h"
#include "app/jobview/modHitTests.h"
#include "app/map/TVProtection.h"
#include "app/map/windows/frmDispJobMap.h"
#include "app/shell/frmMain.h"
#include "platform/ui/MsgBox.h"

namespace {

// The TV start-up: the TV station-table and search-table columns, the
// 74.709 land-mobile and offshore tables and the TV market table, in that
// order; each is built once and kept for the run.
void TVInit()
{
    searchfields::gTVDispFields();
    TVProtection::LandMobileCities();
    TVProtection::Points709b();
    TVProtection::OffshoreZones();
    TVProtection::Markets();
}

std::vector<hittests::ContourHitRecord> ContoursForHitTests(int mode)
{
    std::vector<hittests::ContourHitRecord> out;
    if (mode == ModeTV) {
        const auto& held = TVContourEngine().gTVContours;
        for (std::size_t i = 0; i < held.size(); ++i) {
            hittests::ContourHitRecord h;
            h.namePart = ContourName(held[i].ID);
            h.suffix = QString::number(i + 1);
            h.lat = held[i].Site.Lat();
            h.lon = held[i].Site.Lon();
            h.radials.assign(held[i].Dist_to_Cont.begin(), held[i].Dist_to_Cont.end());
            out.push_back(std::move(h));
        }
    } else if (mode == ModeFM) {
        for (const FMContourInfo& r : ContourEngine().gContours) {
            hittests::ContourHitRecord h;
            h.namePart = ContourName(r.ID);
            h.suffix = r.Adjacency;
            h.lat = r.Site.Lat();
            h.lon = r.Site.Lon();
            h.counts = r.Visible != ContourVisible::kHidden && r.Visible != ContourVisible::kFixedHidden;
            h.radials.assign(r.Dist_to_Cont.begin(), r.Dist_to_Cont.end());
            out.push_back(std::move(h));
        }
    }
    return out;
}

}  // namespace

void AddTVStationContours()
{
    const std::int32_t key = modPanelState::Panel().gSelAppID;
    if (key > 0)
        GetTVContourInfo(key);
}

namespace {

// What the TV contour engine asks of the program: its messages, the TV
// database, the manager, the map, the proposal in hand.
void InstallTVContourEngine()
{
    TVContourEngineState& e = TVContourEngine();
    e.host.rescaleMap = [] {
        if (frmDispJobMap* m = frmDispJobMap::Instance(); m && m->Map1 && m->Map1->surface)
            m->Rescale(*m->Map1->surface);
    };
    e.questions.tell = [](const QString& text) { MsgBox(text, vbOKOnly + vbExclamation, QStringLiteral("TV Contours")); };
    e.questions.askOkCancel = [](const QString& text) {
        return MsgBox(text, vbOKCancel + vbQuestion, QStringLiteral("TV Contours")) == vbOK;
    };
    e.questions.openTVDatabase = [] {
        QString name;
        return GetTVDDialog(true, name);
    };
    e.host.managerLoaded = [] { return frmTVContour::Instance() != nullptr; };
    e.host.loadStations = [](int row) {
        if (frmTVContour* f = frmTVContour::Instance())
            f->LoadStations(row);
    };
    e.questions.askContourType = [] {
        frmTVContourAsk dlg(modUtilForm::MainWindow());
        contourmgr::ShowModalDialog(dlg);
        contourmgr::ShowMain();
    };
    // The manager's Proposed and Affected ask their two dialogs first and hand
    // the answers over once.
    e.questions.jobCentre = []() -> std::optional<TVJobCentreInput> {
        auto& pending = tvmgr::PendingProposal();
        if (!pending)
            return std::nullopt;
        return pending->facility;
    };
}

// The TV contour editor's reports in the Print dialog, while a contour is open in it.
constexpr const char* kTVEditorReports[] = {"Contour Summary Report",           "Antenna Pattern Report",
                                            "Coverage Contours Summary Report", "Coverage Contours Detailed Report",
                                            "Selected Contour Summary Report",  "Selected Contour Detailed Report"};

const WindowRow kTvWindows[] = {
    {"frmTVContour", ManagerWindow<frmTVContour>},
};

}  // namespace

void RegisterTv()
{
    RegisterStartupStep(kHookTables, QStringLiteral("TVInit"), [] { TVInit(); });
    SetContourGroupStore(ModeTV, TVContourGroupStore());
    hittests::SetContourSource(ContoursForHitTests);
    InstallTVContourEngine();
    for (const char* item : kTVEditorReports) {
        const QString name = QString::fromLatin1(item);
        modPrintState::RegisterPrintRoutine(
            name, modPrintState::kModeTV, [name](QPrinter& p) { return PrintTVEditorReport(name, p); },
            [] { return TVEditorReportReady(); });
    }
    RegisterWindows(kTvWindows);
    TVContourEngine().host.analysisFlags = [] { return modPanelState::Panel().gAnalysisFlags; };
}
