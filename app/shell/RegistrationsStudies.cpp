// The contour shorts list, shown modally by the FM contour engine; the
// interference study windows: the FM D/U calculator ("frmFM_DU") and the
// TV channel 6 analyzer ("frmTV6Int"), the station table pop-up's "Add to FM
// DU Analysis" and "Add to TV6 Analysis", and the studies' hooks
// (map recentring, the panel's D/U row).
#include "app/shell/Registrations.h"
#include "app/shell/RegistrationTables.h"
#include "app/shell/SingleWindow.h"

#include "app/allocation/modPanelState.h"
#include "app/contours/ContourEngine.h"
#include "app/core/modGlobals.h"
#include "app/core/windows/modUtilForm.h"
#include "app/jobview/windows/frmDispJobControl.h"
#include "app/map/modMapState.h"
#include "app/map/windows/frmDispJobMap.h"
#include "app/shell/frmMain.h"
#include "app/studies/StudyHooks.h"
#include "app/studies/windows/frmFM_DU.h"
#include "app/studies/windows/frmEditShort.h"
#include "app/studies/windows/frmNIFList.h"
#include "app/studies/windows/frmShortList.h"
#include "app/studies/windows/frmTV6Int.h"
#include "platform/ui/MsgBox.h"

#include <QPointer>

namespace {

QPointer<frmFM_DU>& DUWindow()
{
    static QPointer<frmFM_DU> w;
    return w;
}

QPointer<frmTV6Int>& TV6Window()
{
    static QPointer<frmTV6Int> w;
    return w;
}

// What the shorts list rows measure from: the map centre and the job's
// channel or frequency.
ShortRowContext RowContext()
{
    ShortRowContext c;
    c.jobDb = Globals().gJobDBPath;
    c.programMode = Globals().gProgramMode;
    const MapStateData& m = MapState();
    c.centreLat = m.Centre().Lat();
    c.centreLonEast = m.Centre().Lon();
    c.jobFreq = m.JobFreq;
    c.jobChan = c.programMode == ModeAM ? 0 : JobChan();
    return c;
}

// The studies' questions to the program: the contour engine's shorts list,
// the station editors a short opens, and the map and panel the calculator
// touches.
void InstallStudyHooks()
{
    ContourEngine().questions.shortsList = [](ShortsList& list) {
        frmShortList w(list, RowContext(), modUtilForm::MainWindow());
        w.exec();
        list = w.Result();
    };
    StudyHooks().editFMStation = [](std::int32_t key) {
        frmEditShort d(Globals().gJobDBPath, key, modUtilForm::MainWindow());
        d.exec();
        return d.RecKey();
    };
    // The AM station goes to the AM station editor through the main window's
    // "WhatIf" command, which edits the panel's selected station.
    StudyHooks().editAMStation = [](std::int32_t antSysId, std::int32_t facilityId) {
        modPanelState::Panel().gSelAntSysID = antSysId;
        modPanelState::Panel().gSelFacID = facilityId;
        Globals().gCallingForm = QStringLiteral("frmShortList");
        if (frmMain* m = MainForm())
            m->RunItem(QStringLiteral("WhatIf"), QString());
    };
    // The calculator closed: the panel's "Desired/Undesired" row is cleared
    // without running its click (which would close the window again).
    StudyHooks().duClosed = [] {
        if (frmDispJobControl* panel = frmDispJobControl::Instance())
            panel->SetRow(modPanelState::PanelList::LbAnalysisB, 6, false);
        else
            modPanelState::Panel().setRowSelected(modPanelState::PanelList::LbAnalysisB, 6, false);
    };
    StudyHooks().recenterMap = [](double lat, double lon) {
        if (frmDispJobMap* m = frmDispJobMap::Instance())
            m->RecenterMap(GeoPlace::Nad83(lat, lon));
    };
}

// The NIF list: modeless, owned by the main window; with a job open it
// starts at the map centre (and the job's frequency in AM mode).
frmNIFList* MakeNIFList()
{
    auto* w = new frmNIFList(modUtilForm::MainWindow());
    const auto& g = Globals();
    if (!g.gJobDBPath.isEmpty()) {
        const MapStateData& m = MapState();
        w->SetSite(g.gProgramMode == ModeAM ? QString::number(m.JobFreq) : QStringLiteral("1000"),
                   m.Centre());
    }
    return w;
}

// The two study windows are owned by the main window, so that a window
// manager keeps them above it whatever the station table does; each is kept
// for the station table's pop-up to hand stations to.
template <typename Form, QPointer<Form>& (*held)()>
FormEntry StudyWindow()
{
    return SingleWindow<Form>(
        [] {
            auto* w = new Form(modUtilForm::MainWindow());
            held() = w;
            return w;
        },
        false);
}

const WindowRow kStudyWindows[] = {
    {"frmNIFList", [] { return SingleWindow<frmNIFList>(&MakeNIFList, false); }},
    {"frmFM_DU", StudyWindow<frmFM_DU, &DUWindow>},
    {"frmTV6Int", StudyWindow<frmTV6Int, &TV6Window>},
};

void AddToTV6()
{
    const std::int32_t key = modPanelState::Panel().gSelAppID;
    if (frmTV6Int* w = TV6Window(); w && key != 0) {
        w->TakeStation(key);
        // The pop-up was the station table's: the analyzer comes back in front.
        w->raise();
        w->activateWindow();
    }
}

// The station table's pop-up: the selected station becomes the protected or
// the interfering one of an open calculator.
void AddToFMDU()
{
    frmFM_DU* w = DUWindow();
    const std::int32_t key = modPanelState::Panel().gSelAppID;
    if (!w || key == 0)
        return;
    const int answer = MsgBox(QStringLiteral("Is this The Protected Station?"), vbYesNo + vbQuestion,
                              QStringLiteral("D/U Ratio Interference Calculator:"));
    w->TakeStation(answer == vbYes, key);
    w->raise();
    w->activateWindow();
}

const CommandRow kStudyCommands[] = {
    {"AddToTV6", commandrules::kFM, AddToTV6},
    {"AddToFMDU", commandrules::kFMTV, AddToFMDU},
};

}  // namespace

void RegisterStudies()
{
    InstallStudyHooks();
    RegisterWindows(kStudyWindows);
    RegisterCommands(kStudyCommands);
}
