#include "app/shell/Registrations.h"

#include "app/allocation/modMinSep.h"
#include "app/allocation/modWhatIf.h"
#include "app/contours/ContourRequest.h"
#include "app/contours/ContourStore.h"
#include "app/contours/FMClassTable.h"
#include "app/core/modGlobals.h"
#include "app/core/modStartup.h"
#include "app/core/modUtilForm.h"
#include "app/draw/DrawHost.h"
#include "app/draw/DrawLayer.h"
#include "app/draw/frmLabel.h"
#include "app/jobs/JobHooks.h"
#include "app/jobs/LocalDb.h"
#include "app/jobs/OldJobUpdate.h"
#include "app/jobs/ShippedDatabases.h"
#include "app/map/frmDispJobMap.h"
#include "app/map/frmDispZoom.h"
#include "app/shell/frmMain.h"
#include "app/shell/frmSplash.h"
#include "platform/db/Database.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>

namespace {

// The main window: the installed one, else the one that made itself the main window.
frmMain* Main()
{
    if (frmMain* m = MainForm())
        return m;
    return qobject_cast<frmMain*>(modUtilForm::MainWindow());
}

// The map window core: frmDispJobMap in the main window's MDI area and its
// close-up window, with what the main window and the job files ask of them.
void RegisterMapWindow()
{
    static QPointer<frmDispJobMap> map;
    static QPointer<QMdiSubWindow> frame;
    auto create = [] {
        if (map)
            return;
        map = new frmDispJobMap;
        if (frmMain* m = Main()) {
            frame = m->mdiArea()->addSubWindow(map);
            frame->setAttribute(Qt::WA_DeleteOnClose, false);
            // A user's close of the frame asks the map, which minimises it.
        }
    };
    auto unload = [] {
        if (!map)
            return;
        map->Form_Unload();
        QWidget* w = frame ? static_cast<QWidget*>(frame.data()) : map.data();
        delete w;
        if (map)
            delete map.data();
    };
    // Opening the map window while a job is open and not yet on the map
    // loads the job into it (the job-open flow opens it after the panel).
    auto loadJob = [create] {
        if (map && MapState().gMapLoaded)
            return;
        if (map)
            delete (frame ? static_cast<QWidget*>(frame.data()) : map.data());
        create();
        if (frame)
            frame->show();
        map->show();
        map->Form_Load();
        if (Globals().gProgramMode == ModeAM)
            map->FirstLoadAM();
        else
            map->FirstLoad();
    };
    FormEntry e;
    e.open = [create, loadJob](FormShow) {
        if (!Globals().gJobDBPath.isEmpty()) {
            loadJob();
            return;
        }
        create();
        if (frame)
            frame->show();
        map->show();
    };
    e.isLoaded = [] { return !map.isNull(); };
    e.isVisible = [] { return map && map->isVisible(); };
    e.unload = unload;
    frmMain::RegisterForm(QStringLiteral("frmDispJobMap"), e);

    static QPointer<frmDispZoom> zoom;
    FormEntry z;
    z.open = [](FormShow) {
        if (!zoom) {
            zoom = new frmDispZoom(Main());
            zoom->setWindowFlag(Qt::Tool);
        }
        zoom->show();
    };
    z.isLoaded = [] { return !zoom.isNull(); };
    z.isVisible = [] { return zoom && zoom->isVisible(); };
    z.unload = [] {
        if (zoom)
            zoom->close();
    };
    frmMain::RegisterForm(QStringLiteral("frmDispZoom"), z);
    frmDispZoom::ZoomPopupMenu() = [] {
        frmMain* m = Main();
        QAction* copy = m ? m->menuItem(QStringLiteral("mnuPUViewZoomMapToClpBd")) : nullptr;
        if (!copy)
            return;
        const bool wasVisible = copy->isVisible();
        copy->setVisible(true);
        copy->setEnabled(true);
        if (QMenu* menu = m->menu(QStringLiteral("mnuView")))
            menu->exec(QCursor::pos());
        copy->setVisible(wasVisible);
    };

    JobMapHooks& h = JobMap();
    h.isLoaded = [] { return !map.isNull() && MapState().gMapLoaded; };
    h.isVisible = [] { return map && map->isVisible(); };
    h.isMinimized = [] { return frame ? frame->isMinimized() : (map && map->isMinimized()); };
    h.rdqCount = [] { return static_cast<int>(MapState().RDQs.size()); };
    h.rdqCurrent = [] { return MapState().RDQcc; };
    h.jobClass = [] { return MapState().JobClass; };
    h.jobChan = [] { return JobChan(); };
    h.jobName = [] { return MapState().JobName; };
    h.jobCentre = [] { return std::pair<double, double>(MapState().joblat, MapState().joblon); };
    h.mainToolbarButtonClick = [](const QString& key) {
        if (map)
            map->MainToolbar_ButtonClick(key);
    };
    h.rdqChange = [](const QString& key) {
        if (map)
            map->RDQchange(key);
    };
    h.drawPickPoints = [](bool withArrows) {
        if (map)
            map->DrawPickPoints(withArrows);
    };
    h.setEditPointer = [](bool edit) {
        if (map)
            map->SetEditPointer(edit);
    };
    h.initCloseUpMap = [] {
        if (map)
            map->initCloseUpMap();
    };
    h.invertMap = [] {
        if (map)
            map->InvertMap();
    };
    h.drawArrows = [] {
        if (map)
            map->DrawArrows();
    };
    // The job-open flow: the panel's windows register their own step, which
    // opens this window after them; without one the map opens on its own.
    if (!h.loadJobWindows)
        h.loadJobWindows = [](int) { frmMain::ShowRegisteredForm(QStringLiteral("frmDispJobMap")); };

    DrawHost().mapCentre = []() -> std::optional<std::pair<double, double>> {
        if (!map || !MapState().gMapLoaded)
            return std::nullopt;
        return std::pair<double, double>(MapState().joblat, MapState().joblon);
    };
    DrawHost().popupPoint = [] { return std::pair<double, double>(MapState().gPopupLat, MapState().gPopupLon); };
    SetJobMapValuesProvider([]() -> std::optional<JobMapValues> {
        if (!map || !MapState().gMapLoaded)
            return std::nullopt;
        const auto& m = MapState();
        JobMapValues v;
        v.JobFreq = m.JobFreq;
        v.JobChan = JobChan();
        v.JobClass = m.JobClass;
        v.JobIClass = m.JobIClass;
        v.oLat = m.oLat;
        v.oLon = m.oLon;
        v.joblat = m.joblat;
        v.joblon = m.joblon;
        return v;
    });
    // What-If wrote stations into the job database: a fresh connection, the
    // list rebuilt and the job marked changed.
    modWhatIf::SetJobStationsChangedHook([] {
        if (!map || !MapState().gMapLoaded)
            return;
        MapState().gJobDB = std::make_shared<db::Database>(MapState().JobName);
        SetJobChanged();
        RequestMapRepaint(100, true);
    });
    SetJobNameReceiver([](const QString& name) {
        MapState().JobName = name;
        PublishMapState();
    });

    MapShellLink& s = MapShell();
    s.myButtons = [] {
        if (frmMain* m = Main())
            m->My_Buttons();
    };
    s.setRecenterItemEnabled = [](bool on) {
        if (frmMain* m = Main(); m && m->menuItem(QStringLiteral("mnuCenterHere")))
            m->menuItem(QStringLiteral("mnuCenterHere"))->setEnabled(on);
    };
    s.setButtonState = [](const QString& key, const QString& tag) {
        if (frmMain* m = Main())
            m->SetButtonState(key, tag, EnabKeep);
    };
    s.clickToolbar = [](const QString& key) {
        if (frmMain* m = Main())
            m->ClickToolbar(key);
    };
    s.mapIsActiveChild = [] {
        frmMain* m = Main();
        return m && frame && m->mdiArea()->activeSubWindow() == frame;
    };
    s.formLoaded = [](const QString& f) { return frmMain::FormLoaded(f); };
    s.openForm = [](const QString& f) {
        if (frmMain::FormRegistered(f))
            frmMain::ShowRegisteredForm(f);
        else
            frmMain::NotAvailable(f == QStringLiteral("frmEditCityLic") ? QStringLiteral("The city of license editor")
                                                                        : QStringLiteral("This window"));
    };
    s.unloadForm = [](const QString& f) { frmMain::UnloadRegisteredForm(f); };
    s.openLabel = [](const QString& key) {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* l = qobject_cast<frmLabel*>(w))
                l->SetLabel(key);
    };
    s.popupMenu = [](bool drawMenu, bool linesUnderEdit) {
        frmMain* m = Main();
        if (!m)
            return;
        auto item = [m](const char* name) { return m->menuItem(QString::fromLatin1(name)); };
        // Every item the pop-up touches gets its state back afterwards.
        static const char* touched[] = {"mnuPUViewAddNew", "mnuPUMapBuildatCenter", "mnuPULabel", "mnuEditContours",
                                        "mnuPUViewMapToClpBd", "mnuPUDrawChangeToCurrent", "mnuPUDrawDelete",
                                        "mnuPUDrawBreak", "mnuPUDrawHide", "mnuPUDrawShowAll", "mnuPUModebar1",
                                        "mnuPUGridAddNew", "mnuPUGridDeleteEdited"};
        std::vector<std::pair<QAction*, std::pair<bool, bool>>> kept;
        for (const char* n : touched)
            if (QAction* a = item(n))
                kept.push_back({a, {a->isVisible(), a->isEnabled()}});
        QMenu* marker = m->menu(QStringLiteral("mnuPUMarker"));
        if (marker)
            kept.push_back({marker->menuAction(), {marker->menuAction()->isVisible(), marker->menuAction()->isEnabled()}});
        auto set = [&](const char* name, bool visible, bool enabled) {
            if (QAction* a = item(name)) {
                a->setVisible(visible);
                a->setEnabled(enabled);
            }
        };
        if (drawMenu) {
            for (const char* n : {"mnuPUDrawChangeToCurrent", "mnuPUDrawDelete", "mnuPUDrawBreak", "mnuPUDrawHide"})
                set(n, true, linesUnderEdit);
            set("mnuPUDrawShowAll", true, true);
            set("mnuPUModebar1", true, true);
            if (QAction* a = item("mnuPUGridAddNew"))
                a->setVisible(false);
            if (QAction* a = item("mnuPUGridDeleteEdited"))
                a->setVisible(false);
            if (QMenu* menu = m->menu(QStringLiteral("mnuPUDraw")))
                menu->exec(QCursor::pos());
        } else {
            for (const char* n : {"mnuPULabel", "mnuEditContours", "mnuPUViewMapToClpBd", "mnuPUMapBuildatCenter"})
                if (QAction* a = item(n))
                    a->setVisible(true);
            if (marker)
                marker->menuAction()->setVisible(true);
            if (QAction* a = item("mnuPUViewMapToClpBd"))
                a->setEnabled(true);
            if (QAction* a = item("mnuPUViewAddNew"))
                a->setVisible(Globals().gProgramMode == ModeAM);
            if (QMenu* menu = m->menu(QStringLiteral("mnuView")))
                menu->exec(QCursor::pos());
        }
        for (const auto& [a, state] : kept) {
            a->setVisible(state.first);
            a->setEnabled(state.second);
        }
    };
}

}  // namespace

void RegisterEverything()
{
    InstallMainWindow();

    // Allocation rules: the separation tables are read at start-up.
    modMinSep::RegisterMinSepStartupStep();

    // Station and job databases.
    RegisterDatabaseStartupSteps();

    // Station data: the shipped station databases, selected on a fresh user folder.
    RegisterStartupStep(kHookLocalDatabase, QStringLiteral("ShippedStationDatabases"),
                        [] { UseShippedStationDatabases(); });

    // FM contour engine: class table at start-up, FM job contour groups, old
    // jobs' contours, the runner's contour task.
    RegisterStartupStep(kHookTables, QStringLiteral("InitContour"), [] { InitContour(); });
    SetContourGroupStore(ModeFM, FMContourGroupStore());
    SetOldJobContourUpdate(UpdateOldJobContours);
    RegisterContourProcessingTask();

    // Map window core (subsystem 11): the job's map window and its close-up.
    RegisterMapWindow();

    // Main window.
    RegisterStartupStep(kHookSplash, QStringLiteral("Splash"), [] { frmSplash::ShowStartupSplash(); });
}
