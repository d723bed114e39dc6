#include "app/shell/Registrations.h"

#include "app/allocation/modMinSep.h"
#include "app/contours/ContourRequest.h"
#include "app/contours/ContourStore.h"
#include "app/contours/FMClassTable.h"
#include "app/core/modGlobals.h"
#include "app/core/modStartup.h"
#include "app/jobs/LocalDb.h"
#include "app/jobs/ShippedDatabases.h"
#include "app/jobs/OldJobUpdate.h"
#include "app/shell/frmMain.h"
#include "app/shell/frmSplash.h"
#include "app/jobs/JobHooks.h"
#include "app/jobview/FrmDispGridOnly.h"
#include "app/jobview/frmDispJobControl.h"
#include "app/jobview/modJobView.h"
#include "app/jobview/modStationGrid.h"
#include "app/jobview/modStationTables.h"
#include "app/jobview/MapLink.h"
#include "app/map/frmDispJobMap.h"

#include <QCursor>
#include <QMenu>

void RegisterEverything()
{
    InstallMainWindow();

    // Allocation rules: the separation tables are read at start-up.
    modMinSep::RegisterMinSepStartupStep();

    // Station and job databases.
    RegisterDatabaseStartupSteps();

    // Station table and job control panel.
    RegisterJobView();

    // Station data: the shipped station databases, selected on a fresh user folder.
    RegisterStartupStep(kHookLocalDatabase, QStringLiteral("ShippedStationDatabases"),
                        [] { UseShippedStationDatabases(); });

    // FM contour engine: class table at start-up, FM job contour groups, old
    // jobs' contours, the runner's contour task.
    RegisterStartupStep(kHookTables, QStringLiteral("InitContour"), [] { InitContour(); });
    SetContourGroupStore(ModeFM, FMContourGroupStore());
    SetOldJobContourUpdate(UpdateOldJobContours);
    RegisterContourProcessingTask();

    // Main window.
    RegisterStartupStep(kHookSplash, QStringLiteral("Splash"), [] { frmSplash::ShowStartupSplash(); });
}

// The job's panel, its station tables, the delayed redraw and the panel's
// answers to the map.
void RegisterJobView()
{
    stationtables::RegisterColumnTables();
    jobview::InstallPanelHooks();
    JobMap().loadJobWindows = [](int mode) {
        jobview::OpenJobWindows(mode);
        // The map window's first load builds the list and shows the table;
        // until a map window is registered the panel does that itself.
        if (frmMain::FormRegistered(QStringLiteral("frmDispJobMap")))
            frmMain::ShowRegisteredForm(QStringLiteral("frmDispJobMap"));
        else
            jobview::FirstLoadWithoutMap(mode);
    };
    JobWindows().releaseStationTables = [] { jobview::CloseJobWindows(); };
    JobMap().stationTableMinimized = [](int mode) {
        const auto& g = stationgrid::GridOfMode(mode);
        return g && g->isMinimized();
    };
    frmMain::RegisterForm(QStringLiteral("frmDispJobControl"),
                          FormEntry{[](FormShow) {
                                        if (frmDispJobControl* p = frmDispJobControl::Instance()) {
                                            p->showNormal();
                                            p->raise();
                                        }
                                    },
                                    [] { return frmDispJobControl::Instance() != nullptr; },
                                    [] { frmDispJobControl::Unload(); },
                                    [] { return frmDispJobControl::Instance() && frmDispJobControl::Instance()->isVisible(); }});
    stationgrid::SetPopupShower([](const std::map<QString, stationgrid::ItemState>& states) {
        frmMain* main = MainForm();
        QMenu* menu = main ? main->menu(QStringLiteral("mnuPUGrid")) : nullptr;
        if (!menu)
            return;
        for (const auto& [name, st] : states) {
            if (QAction* a = main->menuItem(name)) {
                if (st.visible)
                    a->setVisible(*st.visible);
                if (st.enabled)
                    a->setEnabled(*st.enabled);
            }
        }
        menu->exec(QCursor::pos());
    });
    // What the panel asks of the map window, when one is open.
    jobview::Map().loaded = [] { return frmDispJobMap::Instance() != nullptr; };
    jobview::Map().visible = [] { return frmDispJobMap::Instance() && frmDispJobMap::Instance()->isVisible(); };
    jobview::Map().recenter = [](double lat, double lon) {
        if (frmDispJobMap* m = frmDispJobMap::Instance())
            m->RecenterMap(lat, lon);
    };
    jobview::Map().snapTo = [](double x, double y) {
        if (frmDispJobMap* m = frmDispJobMap::Instance())
            m->SnapToMapLocation(x, y);
    };
    jobview::Map().repaint = [](bool) {
        if (frmDispJobMap* m = frmDispJobMap::Instance(); m && m->Map1)
            m->Map1->update();
    };
    jobview::Map().setStatusPanel = [](int panel, const QString& text) {
        if (frmDispJobMap* m = frmDispJobMap::Instance())
            m->SetPanel(panel, text);
    };
    stationgrid::Hooks().setSortTarget = [] {
        if (frmMain* main = MainForm())
            main->formToSort = stationgrid::GridOfMode(Globals().gProgramMode).data();
    };
    stationgrid::Hooks().fmduLoaded = [] { return frmMain::FormLoaded(QStringLiteral("frmFM_DU")); };
    stationgrid::Hooks().tv6Loaded = [] { return frmMain::FormLoaded(QStringLiteral("frmTV6Int")); };
}
