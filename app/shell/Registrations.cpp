#include "app/core/StoredFlags.h"
#include "app/shell/Registrations.h"
#include "app/shell/RegistrationTables.h"
#include "app/shell/SingleWindow.h"
#include "app/core/StoredFlags.h"
#include "app/core/FmZones.h"

#include "app/allocation/windows/frmLPFMGrid.h"
#include "app/allocation/windows/frmWhatIf.h"
#include "app/allocation/modJobLayers.h"
#include "app/allocation/modLPFMGrid.h"
#include "app/allocation/modMinSep.h"
#include "app/allocation/modPanelState.h"
#include "app/allocation/modStationList.h"
#include "app/allocation/modWhatIf.h"
#include "app/autoscan/AutoScanHost.h"
#include "app/autoscan/windows/frmAutoScan.h"
#include "app/autoscan/windows/frmAutoScanContour.h"
#include "app/autoscan/windows/frmAutoScanContourTranslator.h"
#include "app/contours/ContourDialogue.h"
#include "app/core/modFileDialogs.h"
#include "app/contours/ContourRequest.h"
#include "app/contours/ContourStore.h"
#include "app/contours/FMClassTable.h"
#include "app/contours/manager/ContourManager.h"
#include "app/contours/manager/EngineDialogue.h"
#include "app/contours/manager/frm215Status.h"
#include "app/contours/manager/frmCalcContour.h"
#include "app/contours/manager/frmContour.h"
#include "app/contours/manager/frmContourAMinFMAsk.h"
#include "app/contours/manager/frmContourAsk.h"
#include "app/core/Contour.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/modFormState.h"
#include "app/core/modStartup.h"
#include "app/core/windows/modUtilForm.h"
#include "app/database/NewJobLogic.h"
#include "app/database/SearchFields.h"
#include "app/database/windows/SearchForms.h"
#include "app/database/windows/frmDispData.h"
#include "app/database/windows/frmDispTgt.h"
#include "app/database/windows/frmNewJob.h"
#include "app/am/AMContourGroup.h"
#include "app/am/jobdb/modAMJobDb.h"
#include "app/database/windows/frmSrchBasic.h"
#include "app/draw/DrawHost.h"
#include "app/draw/DrawLayer.h"
#include "app/draw/windows/frmLabel.h"
#include "app/jobs/JobDbCheck.h"
#include "app/jobs/JobHooks.h"
#include "app/jobs/JobRecordSettings.h"
#include "app/jobs/JobTVStation.h"
#include "app/jobs/LocalDb.h"
#include "app/jobs/OldJobUpdate.h"
#include "app/jobs/ShippedDatabases.h"
#include "app/jobs/StationDbPacker.h"
#include "app/jobs/modDbState.h"
#include "app/jobview/windows/ChannelControls.h"
#include "app/jobs/modJobFile.h"
#include "app/jobs/windows/frmProcessing.h"
#include "app/jobview/windows/FrmDispGridOnly.h"
#include "app/jobview/MapLink.h"
#include "app/jobview/windows/frmDispJobControl.h"
#include "app/jobview/windows/modJobView.h"
#include "app/jobview/windows/modStationGrid.h"
#include "app/jobview/modStationTables.h"
#include "app/map/CityBoundaries.h"
#include "app/map/GpsOverlay.h"
#include "app/map/modMapState.h"
#include "app/map/RegisteredTowersReport.h"
#include "app/map/windows/frmDispJobMap.h"
#include "app/map/windows/frmDispZoom.h"
#include "app/map/windows/frmDrawOrder.h"
#include "app/map/windows/frmShapeFiles.h"
#include "app/map/modDrawOrder.h"
#include "app/map/modMapping.h"
#include "app/shell/ShellHookInstall.h"
#include "app/shell/FirstRunLayout.h"
#include "app/shell/frmMain.h"
#include "app/shell/frmSplash.h"
#include "app/shell/modHookAudit.h"
#include "app/terrain/AntPatternReport.h"
#include "app/terrain/TerrainUi.h"
#include "app/terrain/windows/frmHAAT.h"
#include "app/terrain/modPropagation.h"
#include "platform/ui/MsgBox.h"
#include "components/curves/Model.h"
#include "platform/db/Database.h"
#include "platform/geodata/RasterGrid.h"
#include "platform/geodata/ShapeFileSet.h"
#include "platform/tools/Nad83Place.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/windows/DesktopInput.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>

#include <array>
#include <memory>
#include <optional>

namespace {

// The job's centre; a NAD 83 place at 0, 0 before any job is open.
Nad83Place MapCentre()
{
    if (!JobMap().jobCentre)
        return GeoPlace::Nad83(0.0, 0.0);
    return JobMap().jobCentre();
}

WhatIfContext WhatIfFromProgram()
{
    const auto& g = Globals();
    WhatIfContext c;
    c.mapCentre = c.click = MapCentre();
    if (JobMap().jobChan)
        c.jobChan = JobMap().jobChan();
    if (JobMap().jobClass)
        c.jobClass = c.panelClass = JobMap().jobClass();
    // What the dialog opens with: the station of the open pop-up, the
    // clicked map point, or the job's own station (the menu bar's item).
    const QString& popup = modPanelState::Panel().gPopupSource;
    c.selectKey = popup.isEmpty() ? g.gCallingForm : popup;
    c.selectAppId = modPanelState::Panel().gSelAppID;
    // The map's pointer reads its NAD 83 figures.
    if (const auto& click = MapState().clickPoint)
        c.click = click->Place();
    c.jobIClass = c.panelIClass = MapState().JobIClass;
    c.jobComments = MapState().JobComments;
    c.jobDbPath = g.gJobDBPath;
    c.datum = DatumNamed(storedflags::ReadText(storedflags::kDatumNAD83));
    c.conTRes = modPropagation::ContourSetting(QStringLiteral("Con_TRes"), c.conTRes);
    c.conNumPoints =
        Settings().GetSetting(g.AppTitle, QStringLiteral("Contour"), QStringLiteral("Con_NumPoints"), c.conNumPoints);
    return c;
}

// What start-up checks is registered; the names are those a reader looks for
// in this file. Later subsystems add their windows and hooks here as they land.
void ExpectRegistrations()
{
    using modHookAudit::Expect;
    auto form = [](const char* name) {
        Expect(QString::fromLatin1(name), [n = QString::fromLatin1(name)] { return frmMain::FormRegistered(n); });
    };
    for (const char* name :
         {"frmDispJobMap", "frmLabel", "frmDrawing", "frmDispZoom", "frmNewJob", "frmSrchBasic", "frmSrchBasicAM",
          "frmContour", "frmContourAM", "frmTVContour", "frmCoverage", "frmAutoScan", "frmAutoScanContour",
          "frmAutoScanContourTranslator", "frmPrint", "frmWhatIf", "frmLPFMGrid", "frmPosn", "frmDispTgt",
          "frmMarkerEdit", "frmMarkerAdd", "frmOptionsGPS", "frmCalcERP", "frmCalcContour", "frmOptionsDB",
          "frmOptionsFields", "frmOptionsMap", "frmOptionsContour", "frmOptionsAMContour", "frmTest", "frmNIFList",
          "frmLRPopStudy", "frmShowAllSelect", "frmInfoMapCenter", "frmOneClickSiteInfo", "frmPolyMgr", "frmTopoMap",
          "frmSelectCity", "frmOptionsColor", "frmOptionsCensusBlocks", "frmDrawOrder", "frmOptionsLineWt",
          "frmMapScales", "frmEditDatabase", "frmEditContour", "frmContourUserDef", "frmSkyWaveTest", "frmRMSReport", "frmRngBear"})
        form(name);
    Expect(QStringLiteral("JobMap.isLoaded"), [] { return bool(JobMap().isLoaded); });
    Expect(QStringLiteral("JobMap.loadJobWindows"), [] { return bool(JobMap().loadJobWindows); });
    Expect(QStringLiteral("JobMap.mainToolbarButtonClick"), [] { return bool(JobMap().mainToolbarButtonClick); });
    Expect(QStringLiteral("JobMap.rdqChange"), [] { return bool(JobMap().rdqChange); });
    Expect(QStringLiteral("JobMap.drawPickPoints"), [] { return bool(JobMap().drawPickPoints); });
    Expect(QStringLiteral("JobMap.invertMap"), [] { return bool(JobMap().invertMap); });
    Expect(QStringLiteral("TerrainUi.drawRadial"), [] { return bool(TerrainUi().drawRadial); });
    Expect(QStringLiteral("MapOverlays.jobMapPicture"), [] { return bool(MapOverlays::JobMapPicture()); });
    Expect(QStringLiteral("Jobs.sharedRunnerUnloader"), [] { return SharedRunnerUnloaderSet(); });
    Expect(QStringLiteral("TerrainUi.notice"), [] { return bool(TerrainUi().notice); });
    Expect(QStringLiteral("JobView.openForm"), [] { return bool(jobview::Shell().openForm); });
    Expect(QStringLiteral("ContourManager.siteElevation"), [] { return bool(contourmgr::Hooks().siteElevation); });
    Expect(QStringLiteral("ContourManager.editAntPattern"), [] { return bool(contourmgr::Hooks().editAntPattern); });
    Expect(QStringLiteral("ContourManager.pickAntPattern"), [] { return bool(contourmgr::Hooks().pickAntPattern); });
    Expect(QStringLiteral("ContourGroups.FM"), [] { return ContourGroups(0) != nullptr; });
    Expect(QStringLiteral("ContourGroups.AM"), [] { return ContourGroups(1) != nullptr; });
    Expect(QStringLiteral("ContourGroups.TV"), [] { return ContourGroups(2) != nullptr; });
    Expect(QStringLiteral("ContourDialogue"), [] {
        const ContourDialogue& d = ContourDialogueHooks();
        return d.askTranslatorZoneIA && d.notContourFile && d.cannotComply && d.askUpdateOldContours && d.runBatch && d.managerLoaded;
    });
    Expect(QStringLiteral("Outlines"), [] { return Outlines() != nullptr; });
    Expect(QStringLiteral("DrawingFiles"), [] { return DrawingFiles() != nullptr; });
    Expect(QStringLiteral("JobWindows.releaseStationTables"), [] { return bool(JobWindows().releaseStationTables); });
    Expect(QStringLiteral("JobWindows.releaseCoverage"), [] { return bool(JobWindows().releaseCoverage); });
    Expect(QStringLiteral("ShellHooks.readSelectedAMStation"), [] { return SelectedAMStationReaderSet(); });
    Expect(QStringLiteral("NewJobHosts.buildAMJob"), [] { return bool(NewJobHosts().buildAMJob); });
    Expect(QStringLiteral("ShellHooks.censusAvailable"), [] { return CensusAvailabilitySet(); });
    Expect(QStringLiteral("FmZones.stateAt"), [] { return FmZones::StateAtHookSet(); });
    for (const QString& hook : {kHookClientApp, kHookMapModule, kHookSeparationTables, kHookTables,
                                kHookLocalDatabase, kHookUnpackOnStartup, kHookSplash})
        Expect(QStringLiteral("StartupStep.") + hook, [hook] { return StartupHookRegistered(hook); });
}

// What-If's average terrain: the silent 8- or 12-radial HAAT on the reader of
// the chosen terrain database.
class WhatIfTerrain : public modWhatIf::TerrainSource {
public:
    std::optional<double> AverageTerrain(double lat, double lon, int radials, int pointsPerRadial,
                                         int terrainDatabase) override
    {
        // The window computes as the position is typed: the tiles missing
        // around the position it computed last, and moved on from before
        // they were told, are not told.
        ForgetUntoldTiles(passedThrough_);
        passedThrough_.clear();
        RasterGrid* reader = modPropagation::ComputationReaderFor(terrainDatabase);
        if (!reader)
            return std::nullopt;
        if (std::isfinite(lat) && std::isfinite(lon))
            passedThrough_ = modPropagation::MissingTileNames(*reader, lat, lon, 17.0);
        std::array<HATRadInfo, 12> rads{};
        for (auto& r : rads) {
            r.Valid = -1;
            r.NumPoints = static_cast<std::int16_t>(pointsPerRadial);
        }
        std::int16_t n = static_cast<std::int16_t>(radials);
        const float hat = modPropagation::HAT_N_RadsSilent(lat, lon, *reader, n, rads);
        if (hat == modPropagation::kNoData)
            return std::nullopt;
        return hat;
    }

private:
    QStringList passedThrough_;
};

}  // namespace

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
QPointer<frmDispJobMap> gMap;
QPointer<QMdiSubWindow> gMapFrame;
QPointer<frmDispZoom> gZoom;

void CreateMap()
{
    if (gMap)
        return;
    gMap = new frmDispJobMap;
    if (frmMain* m = Main()) {
        gMapFrame = m->mdiArea()->addSubWindow(gMap);
        gMapFrame->setAttribute(Qt::WA_DeleteOnClose, false);
        // A user's close of the frame asks the map, which minimises it.
    }
}

// The map's window: its frame when it has one.
QWidget* MapWindow() { return gMapFrame ? static_cast<QWidget*>(gMapFrame.data()) : gMap.data(); }

FormEntry MapEntry()
{
    FormEntry e;
    e.open = [](FormShow) {
        CreateMap();
        if (gMapFrame)
            gMapFrame->show();
        gMap->show();
    };
    e.isLoaded = [] { return !gMap.isNull(); };
    e.isVisible = [] { return gMap && gMap->isVisible(); };
    e.unload = [] {
        if (!gMap)
            return;
        gMap->Form_Unload();
        delete MapWindow();
        if (gMap)
            delete gMap.data();
    };
    return e;
}

FormEntry ZoomEntry()
{
    FormEntry z;
    z.open = [](FormShow) {
        if (!gZoom) {
            gZoom = new frmDispZoom(Main());
            gZoom->setWindowFlag(Qt::Tool);
        }
        gZoom->show();
    };
    z.isLoaded = [] { return !gZoom.isNull(); };
    z.isVisible = [] { return gZoom && gZoom->isVisible(); };
    z.unload = [] {
        if (gZoom)
            gZoom->close();
    };
    return z;
}

void ShowZoomPopupMenu()
{
    frmMain* m = Main();
    QAction* copy = m ? m->menuItem(QStringLiteral("mnuPUViewZoomMapToClpBd")) : nullptr;
    if (!copy)
        return;
    const bool wasVisible = copy->isVisible();
    copy->setVisible(true);
    copy->setEnabled(true);
    if (QMenu* menu = m->menu(QStringLiteral("mnuView")))
        menu->exec(PopupPosition());
    copy->setVisible(wasVisible);
}

// A hook that calls the map's member while the map is loaded (nothing without it).
template <auto Member, typename... Args>
auto OnMap()
{
    return [](Args... args) {
        if (gMap)
            (gMap.data()->*Member)(args...);
    };
}

void LoadJobWindows(int mode)
{
    // The panel and the station table first, then the map reads the job.
    frmMain::OpenRegisteredForm(QStringLiteral("frmDispJobControl"));
    if (gMap)
        delete MapWindow();
    CreateMap();
    gMap->Form_Load();
    if (mode == ModeAM)
        gMap->FirstLoadAM();
    else
        gMap->FirstLoad();
}

// What the main window asks of the job map.
void InstallJobMapHooks()
{
    JobMapHooks& h = JobMap();
    h.isLoaded = [] { return !gMap.isNull() && MapState().gMapLoaded; };
    h.isVisible = [] { return gMap && gMap->isVisible(); };
    h.isMinimized = [] { return gMapFrame ? gMapFrame->isMinimized() : (gMap && gMap->isMinimized()); };
    h.rdqCount = [] { return static_cast<int>(MapState().RDQs.size()); };
    h.rdqCurrent = [] { return MapState().RDQcc; };
    h.jobClass = [] { return MapState().JobClass; };
    h.jobChan = [] { return JobChan(); };
    h.jobName = [] { return MapState().JobName; };
    h.jobCentre = [] { return MapState().Centre(); };
    h.mainToolbarButtonClick = OnMap<&frmDispJobMap::MainToolbar_ButtonClick, const QString&>();
    h.rdqChange = OnMap<&frmDispJobMap::RDQchange, const QString&>();
    h.drawPickPoints = OnMap<&frmDispJobMap::DrawPickPoints, bool>();
    h.setEditPointer = OnMap<&frmDispJobMap::SetEditPointer, bool>();
    h.initCloseUpMap = OnMap<&frmDispJobMap::initCloseUpMap>();
    h.invertMap = OnMap<&frmDispJobMap::InvertMap>();
    h.drawArrows = OnMap<&frmDispJobMap::DrawArrows>();
    h.loadJobWindows = LoadJobWindows;
}

std::optional<JobMapValues> LoadedJobMapValues()
{
    if (!gMap || !MapState().gMapLoaded)
        return std::nullopt;
    const auto& m = MapState();
    JobMapValues v;
    v.JobFreq = m.JobFreq;
    v.JobChan = JobChan();
    v.JobClass = m.JobClass;
    v.JobIClass = m.JobIClass;
    v.site = m.Site();
    v.centre = m.Centre();
    return v;
}

// What the drawing layer, What-If and the job files read of the loaded map.
void InstallMapValueHooks()
{
    DrawHost().mapCentre = []() -> std::optional<GeoPlace> {
        if (!gMap || !MapState().gMapLoaded)
            return std::nullopt;
        return MapState().Centre();
    };
    DrawHost().popupPoint = [] { return std::pair<double, double>(MapState().popupAt.Lat(), MapState().popupAt.Lon()); };
    SetJobMapValuesProvider(LoadedJobMapValues);
    // What-If wrote stations into the job database: a fresh connection, the
    // list rebuilt and the job marked changed.
    modWhatIf::SetJobStationsChangedHook([] {
        if (!gMap || !MapState().gMapLoaded)
            return;
        MapState().gJobDB = std::make_shared<db::Database>(MapState().JobName);
        SetJobChanged();
        RequestMapRepaint(100, true);
    });
    SetJobNameReceiver([](const QString& name) {
        MapState().JobName = name;
        PublishMapState();
    });
}

// What the map asks of the main window.
void InstallMapShellLink()
{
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
        return m && gMapFrame && m->mdiArea()->activeSubWindow() == gMapFrame;
    };
    s.formLoaded = [](const QString& f) { return frmMain::FormLoaded(f); };
    s.openForm = [](const QString& f) {
        if (!frmMain::OpenRegisteredForm(f))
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
        if (frmMain* m = Main())
            ShowMapPopupMenu(*m, drawMenu, linesUnderEdit, [](QMenu& menu) { menu.exec(PopupPosition()); });
    };
}

void RegisterMapWindow()
{
    frmMain::RegisterForm(QStringLiteral("frmDispJobMap"), MapEntry());
    frmMain::RegisterForm(QStringLiteral("frmDispZoom"), ZoomEntry());
    frmDispZoom::ZoomPopupMenu() = ShowZoomPopupMenu;
    InstallJobMapHooks();
    InstallMapValueHooks();
    InstallMapShellLink();
}

}  // namespace

// Map repaint and draw order.
void RegisterMapRepaint()
{
    RegisterModeChangeStep(QStringLiteral("InitDrawOrder"), [](int mode) {
        // The dialog's list belongs to the old mode: it closes unwritten.
        frmMain::UnloadRegisteredForm(QStringLiteral("frmDrawOrder"));
        modMapping::InitDrawOrder(modMapping::ServiceOfMode(mode));
    });
    frmMain::RegisterForm(QStringLiteral("frmDrawOrder"), SingleWindow<frmDrawOrder>(
                                                              [] { return new frmDrawOrder(modUtilForm::MainWindow()); },
                                                              false));
    frmDispZoom::RepaintCloseupMap() = [] {
        if (frmDispJobMap* m = frmDispJobMap::Instance())
            m->RepaintCloseupMap();
    };
}

void ShowMapPopupMenu(frmMain& m, bool drawMenu, bool linesUnderEdit, const std::function<void(QMenu&)>& exec)
{
    auto item = [&m](const char* name) { return m.menuItem(QString::fromLatin1(name)); };
    // Every item the pop-up touches gets its state back afterwards.
    static const char* touched[] = {"mnuPUViewAddNew", "mnuPUMapBuildatCenter", "mnuPULabel", "mnuEditContours",
                                    "mnuPUViewMapToClpBd", "mnuPUDrawChangeToCurrent", "mnuPUDrawDelete",
                                    "mnuPUDrawBreak", "mnuPUDrawHide", "mnuPUDrawShowAll", "mnuPUModebar1",
                                    "mnuPUGridAddNew", "mnuPUGridDeleteEdited"};
    std::vector<std::pair<QAction*, std::pair<bool, bool>>> kept;
    for (const char* n : touched)
        if (QAction* a = item(n))
            kept.push_back({a, {a->isVisible(), a->isEnabled()}});
    QMenu* marker = m.menu(QStringLiteral("mnuPUMarker"));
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
        if (QMenu* menu = m.menu(QStringLiteral("mnuPUDraw")))
            exec(*menu);
    } else {
        // The menu is the map's own, so the job view is shown: its map
        // items are on whatever the window that was active when the
        // command states were last worked out (often none, once a pop-up
        // has closed).
        for (const char* n : {"mnuPULabel", "mnuEditContours", "mnuPUViewMapToClpBd", "mnuPUMapBuildatCenter"})
            set(n, true, true);
        if (marker) {
            marker->menuAction()->setVisible(true);
            marker->menuAction()->setEnabled(true);
        }
        if (QAction* a = item("mnuPUViewMapToClpBd"))
            a->setEnabled(true);
        if (QAction* a = item("mnuPUViewAddNew"))
            a->setVisible(Globals().gProgramMode == ModeAM);
        if (QMenu* menu = m.menu(QStringLiteral("mnuView")))
            exec(*menu);
    }
    // A hidden action reads as disabled; setting that back as its own
    // enabled state would grey it at the next opening. Hidden items are only
    // hidden again.
    for (const auto& [a, state] : kept) {
        if (state.first) {
            a->setVisible(true);
            a->setEnabled(state.second);
        } else {
            a->setVisible(false);
        }
    }
}

namespace {

// Settings: a file that is not readable text was moved aside; the log says
// so before the defaults are used.
void RegisterSettingsDamage()
{
    SettingsStore::SetDamagedFileHandler([](const QString& path, const QString& movedTo) {
        modErrorTrap::WriteErrorLog(
            (QStringLiteral("Settings file is not readable text: ") + path +
             (movedTo.isEmpty() ? QStringLiteral(" (it could not be moved aside)") : QStringLiteral(" moved to ") + movedTo) +
             QStringLiteral("; defaults are used."))
                .toStdString());
    });
}

// Curves component: it logs into the program's per-user folder under the
// program's title.
void SetCurvesClientApp()
{
    const auto& g = Globals();
    qvxFCCCurves02::Model().SetClientApp(std::make_shared<const qvxFCCCurves02::ClientApp>(
        qvxFCCCurves02::ClientApp{g.AppTitle.toStdString(), g.gUserFolder.toStdString()}));
}

// Allocation rules: the separation tables are read at start-up; What-If
// and the LPFM grid open through the main window's registry.
void RegisterAllocation()
{
    modMinSep::RegisterMinSepStartupStep();
    frmMain::RegisterForm(QStringLiteral("frmWhatIf"),
                          SingleWindow<frmWhatIf>(
                              [] { return new frmWhatIf(WhatIfFromProgram(), modUtilForm::MainWindow()); }, true));
    RegisterLPFMGrid();
}

bool ValidAMJob(const QString& path)
{
    if (!modAMJobDb::ValidAMJobFile(path)) {
        MsgBox(QStringLiteral("Invalid or Damaged Jobfile!") + QStringLiteral("\r\n") +
               (Globals().gJobFilePath.isEmpty() ? path : Globals().gJobFilePath));
        return false;
    }
    // A frequency or site the job cannot have is refused, not replaced
    // by the nearest one the panel can show.
    if (const QString why = AMJobInformationProblem(path); !why.isEmpty()) {
        // Logged as the FM and TV checks log theirs: the field and why.
        modErrorTrap::WriteErrorLog(("Job check: " + path + QStringLiteral(": ") +
                                     why.section(QStringLiteral("\r\n"), 2, 2))
                                        .toStdString());
        MsgBox(why, vbOKOnly + vbExclamation);
        return false;
    }
    SetAsideBadSettingsAtOpen(path, Globals().gJobFilePath.isEmpty() ? path : Globals().gJobFilePath, ModeAM);
    DbState().gJobHasAntennaData = true;
    return true;
}

// FM contour engine: class table at start-up, FM job contour groups, old
// jobs' contours; its questions, processing window and manager check. AM
// job databases and their contour groups.
void RegisterContourEngines()
{
    RegisterStartupStep(kHookTables, QStringLiteral("InitContour"), [] { InitContour(); });
    SetContourGroupStore(ModeFM, FMContourGroupStore());
    SetContourGroupStore(ModeAM, AMContourGroupStore());
    SetAMJobValidator(ValidAMJob);
    SetOldJobContourUpdate(UpdateOldJobContours);
    InstallContourDialogue();
}

// A TV job's heights are its own station's where the site is that station's.
std::optional<TerrainUiHooks::OwnAntenna> OwnTVAntenna(double lat, double lon)
{
    const QString path = Globals().gJobDBPath;
    if (Globals().gProgramMode != ModeTV || path.isEmpty() || !QFileInfo(path).isFile())
        return std::nullopt;
    try {
        db::Database job(path, db::OpenMode::ReadOnly);
        if (const auto own = FindJobTVStation(job, std::pair<double, double>(lat, lon)))
            return TerrainUiHooks::OwnAntenna{own->rcamsl_m, own->agl_m};
    } catch (const std::exception&) {
        // An unreadable job leaves the heights to the user.
    }
    return std::nullopt;
}

// Terrain, HAAT, radial profiles and antenna pattern files.
void RegisterTerrain()
{
    modWhatIf::SetTerrainSource(std::make_shared<WhatIfTerrain>());
    // Unstored, the terrain choice is a source holding tiles, for whoever asks.
    storedflags::SetDefault(storedflags::kConTerrain, [] { return modPropagation::DefaultTerrainCode(); });
    storedflags::SetDefault(storedflags::kMapTerrain, [] { return modPropagation::DefaultTerrainCode(); });
    frmMain::RegisterCommand(QStringLiteral("ChkAntPat"), commandrules::kAnyState, [](const QString&) {
        modPropagation::ExportFMAntPatCheck(false);
    });
    frmMain::RegisterForm(QStringLiteral("frmHAAT"),
                          FormEntry{[](FormShow) {
                                        frmHAAT dlg;
                                        dlg.ShowModal();
                                    },
                                    [] { return modUtilForm::IsFormLoaded("frmHAAT"); }, [] {},
                                    [] { return modUtilForm::IsFormLoaded("frmHAAT"); }});
    DrawHost().callerTag = [] { return gCallerTag; };
    TerrainUi().jobCentre = []() -> std::optional<GeoPlace> {
        if (DrawHost().mapCentre)
            return DrawHost().mapCentre();
        return std::nullopt;
    };
    // A TV job's class is its service: the FM class of an earlier job says
    // nothing about it.
    TerrainUi().proposedClass = [] {
        return Globals().gProgramMode == ModeTV ? modStationList::View().JobClass
                                                : modStationList::Current().gProposedClass;
    };
    TerrainUi().ownAntenna = OwnTVAntenna;
    TerrainUi().notice = [](const QString& text) { MsgBox(text, vbExclamation, QStringLiteral("Terrain Data")); };
}

// Base-map layers: the map module's constants (census population, field
// data, topography and propagation follow it), the shape-file set and its
// manager, the chosen city boundaries' reader.
void RegisterShapeFiles()
{
    RegisterStartupStep(kHookClientApp, QStringLiteral("ShapeFileSet"),
                        [] { ShapeFileSet::Instance().SetClientApp(Globals().AppTitle); });
    frmMain::RegisterCommand(QStringLiteral("ManageESRI"), commandrules::kJobView,
                             [](const QString&) { ShowShapeFileManager(); });
    modJobLayers::SetPlaceBorderExtractor([](const QString& mpl, const std::vector<std::int32_t>& stCo,
                                             const std::vector<std::int32_t>& place,
                                             std::vector<modJobLayers::LayerPoint>& out) {
        CityBoundaries::ExtractPlaceBorderFromJob(mpl, stCo, place, out);
    });
}

// Map station, contour and study overlays: the radial picker's ticked
// radials on the job map.
void RegisterMapOverlays()
{
    TerrainUi().drawRadial = [] { MapOverlays::DrawRadial(); };
    // The terrain averages end their caller's shared processing runner.
    SetSharedRunnerUnloader([] {
        if (frmProcessing::SharedExists() && frmProcessing::Shared().loaded())
            frmProcessing::Shared().Unload();
    });
    MapOverlays::JobMapPicture() = [](const std::function<void(DrawSurface&)>& draw) {
        frmDispJobMap* map = frmDispJobMap::Instance();
        if (!map || !map->Map1 || !map->Map1->surface)
            return;
        draw(*map->Map1->surface);
        map->Map1->update();
    };
}

// The main road: a fresh user's first job shows its windows side by side.
void SeedFirstRunLayout()
{
    long sw = 0, sh = 0;
    modUtilForm::ScreenSizeTwips(sw, sh);
    FirstRunLayout::SeedWindowPlaces(sw, sh);
}

// The subsystems in the order they register: a later one may read what an
// earlier one set (the station table and panel after the map: the panel's
// job-window loader opens them, then the map's).
struct Subsystem {
    const char* what;
    void (*registerIt)();
};
const Subsystem kSubsystems[] = {
    {"main window", InstallMainWindow},
    {"settings", RegisterSettingsDamage},
    {"curves", [] { RegisterStartupStep(kHookClientApp, QStringLiteral("CurvesClientApp"), [] { SetCurvesClientApp(); }); }},
    {"allocation rules", RegisterAllocation},
    // Each mode's drawing order, the close-up's Refresh, the "Drawing Order" dialog.
    {"map repaint and draw order", RegisterMapRepaint},
    {"underlays", RegisterUnderlays},
    {"station and job databases", RegisterDatabaseStartupSteps},
    // A recent job's recovery copy whose writer was killed half way.
    {"recovery temporaries", [] {
         RegisterStartupStep(kHookLocalDatabase, QStringLiteral("RecoveryTemporaries"),
                             [] { modJobFile::RemoveStaleRecoveryTemporariesOfRecentJobs(); });
     }},
    // The shipped station databases, selected on a fresh user folder.
    {"station data", [] {
         RegisterStartupStep(kHookLocalDatabase, QStringLiteral("ShippedStationDatabases"),
                             [] { UseShippedStationDatabases(); });
     }},
    {"contour engines", RegisterContourEngines},
    // The manager window, the engine's questions, the contour calculator.
    {"FM contour manager", RegisterContourManager},
    {"FM contour editor", RegisterContourEditor},
    {"terrain", RegisterTerrain},
    {"map module", [] {
         RegisterStartupStep(kHookMapModule, QStringLiteral("InitializeMapModule"),
                             [] { modMapping::InitializeMapModule(); });
     }},
    // The census set chosen after the map module, and the population source of every polygon.
    {"census population", RegisterCensus},
    {"field data", RegisterFieldData},
    {"topography", RegisterTopo},
    {"propagation", RegisterPropagation},
    {"shape files", RegisterShapeFiles},
    // The job's map window and its close-up.
    {"map window", RegisterMapWindow},
    // The three windows the AutoScan commands open.
    {"AutoScan", RegisterAutoScan},
    {"map overlays", RegisterMapOverlays},
    {"station table and job control panel", RegisterJobView},
    // The drawing layer's files, the label tool, the splash.
    {"shell hooks", InstallShellHooks},
    {"splash", [] { RegisterStartupStep(kHookSplash, QStringLiteral("Splash"), [] { frmSplash::ShowStartupSplash(); }); }},
    // New-job wizard and station search.
    {"database windows", RegisterDatabaseWindows},
    // The AM engines' hand-test and report windows.
    {"AM engine windows", RegisterAmEngineWindows},
    {"studies", RegisterStudies},
    // Antenna pattern editor and picker.
    {"antenna windows", RegisterAntennaWindows},
    {"AM", RegisterAm},
    {"TV", RegisterTv},
    {"AM windows", RegisterAmWindows},
    // The AM station editor behind EditAMStation and "frmAMCreate".
    {"AM station editor", RegisterAmStation},
    // Database editor, small tools and the in-house panel.
    {"profile tool", RegisterProfileTool},
    {"database tools", RegisterDbTools},
    // Drawing tools, map information and GPS tracking.
    {"drawing tools", RegisterDraw},
    {"coverage", RegisterCoverage},
    {"first-run layout", [] { RegisterStartupStep(kHookClientApp, QStringLiteral("FirstRunLayout"), [] { SeedFirstRunLayout(); }); }},
    {"export, print and options", RegisterExportPrintOptions},
    // What start-up reports when it is still missing.
    {"expected registrations", ExpectRegistrations},
};

}  // namespace

void RegisterEverything()
{
    // The table as the main window makes it, then each subsystem's keys, each
    // once: a key registered twice stops the start-up by its name.
    frmMain::ClearCommands();
    for (const Subsystem& s : kSubsystems)
        s.registerIt();
    modFileDialogs::StartEveryFileQuestionInTheJobsFolder();
}

namespace {

// The proposed site's heights, asked of the site elevation dialog.
std::pair<QString, QString> AskAutoScanHeights()
{
    const QString saved = gCallerTag;
    gCallerTag = QStringLiteral("Proposed");
    frmHAAT dlg(modUtilForm::MainWindow());
    dlg.ShowModal();
    gCallerTag = saved;
    if (QWidget* m = modUtilForm::MainWindow())
        m->activateWindow();
    return std::pair<QString, QString>(dlg.tbxHAAT->text(), dlg.tbxAMSL->text());
}

void SetAutoScanJobChannel(int channel)
{
    frmDispJobControl* panel = frmDispJobControl::Instance();
    if (!panel || !panel->DispChannel1)
        return;
    const int before = panel->DispChannel1->channel();
    panel->DispChannel1->setChannel(channel);
    panel->DispChannel1_chanChange();
    // The job file keeps the proposed channel: a close asks to save it.
    if (panel->DispChannel1->channel() != before)
        SetJobChanged();
}

// Each window once; the separation window scans as it opens, the
// translator window takes the map centre again at every opening.
const WindowRow kAutoScanWindows[] = {
    {"frmAutoScan",
     [] {
         return SingleWindow<frmAutoScan>([] { return new frmAutoScan(modUtilForm::MainWindow()); }, false,
                                          [](frmAutoScan& w) {
                                              if (w.scanning())
                                                  return;
                                              const auto [lat, lon] = autoscan::HostMapCentre();
                                              w.InitValues(lat, lon, ClassStrToNum(MapState().JobClass),
                                                           ClassStrToNum(MapState().JobIClass), autoscan::HostJobName());
                                          });
     }},
    {"frmAutoScanContour",
     [] {
         return SingleWindow<frmAutoScanContour>([] { return new frmAutoScanContour(modUtilForm::MainWindow()); },
                                                 false);
     }},
    {"frmAutoScanContourTranslator",
     [] {
         return SingleWindow<frmAutoScanContourTranslator>(
             [] { return new frmAutoScanContourTranslator(modUtilForm::MainWindow()); }, false,
             [](frmAutoScanContourTranslator& w) {
                 if (w.scanning())
                     return;
                 const auto [lat, lon] = autoscan::HostMapCentre();
                 w.InitValues(lat, lon);
             });
     }},
};

}  // namespace

// AutoScan channel searches: the separation, NCE and translator windows, and
// what they read of the job and ask of the panel and the site elevation dialog.
void RegisterAutoScan()
{
    autoscan::AutoScanHostHooks& h = autoscan::Host();
    h.mapCentre = [] { return MapState().Centre(); };
    h.jobClass = [] { return MapState().JobClass; };
    h.jobIClass = [] { return MapState().JobIClass; };
    h.jobName = [] { return MapState().JobName.isEmpty() ? Globals().gJobDBPath : MapState().JobName; };
    h.heights = AskAutoScanHeights;
    h.setJobChannel = SetAutoScanJobChannel;
    RegisterWindows(kAutoScanWindows);
}

namespace {

const WindowRow kContourManagerWindows[] = {
    {"frmContour", ManagerWindow<frmContour>},
    {"frmCalcContour",
     [] { return SingleWindow<frmCalcContour>([] { return new frmCalcContour(modUtilForm::MainWindow()); }, false); }},
    {"frmContourAMinFMAsk",
     [] {
         return FormEntry{[](FormShow) {
                              frmContourAMinFMAsk dlg(modUtilForm::MainWindow());
                              dlg.ShowModal();
                          },
                          [] { return modUtilForm::IsFormLoaded("frmContourAMinFMAsk"); }, [] {},
                          [] { return modUtilForm::IsFormLoaded("frmContourAMinFMAsk"); }};
     }},
};

// The FM contour engine's questions are the manager's dialogs.
void InstallFMContourQuestions()
{
    ContourEngineState& engine = ContourEngine();
    engine.host.loadStations = [](int row) {
        if (frmContour* f = frmContour::Instance())
            f->LoadStations(row);
    };
    engine.host.analysisFlags = [] { return modPanelState::Panel().gAnalysisFlags; };
    engine.questions.askContourType = [](std::int32_t) {
        frmContourAsk dlg(modUtilForm::MainWindow());
        dlg.ShowModal();
        contourmgr::ShowMain();
    };
    engine.questions.ask215Status = [](const StationRecord& station) -> std::optional<StationRecord> {
        frm215Status dlg(modUtilForm::MainWindow());
        dlg.InitMe(station.Key);
        contourmgr::ShowMain();
        if (dlg.Status_Uncertain())
            return std::nullopt;
        // The confirmed status is written into the station's row: the request goes on with the row as it is now.
        return ReadStationRecord(station.Key, station.DbPath);
    };
    engine.questions.jobCentre = [] { return frmContour::AskJobCentre(); };
}

// What the contour managers ask of the program.
void InstallContourManagerHooks()
{
    contourmgr::ManagerHooks& h = contourmgr::Hooks();
    h.recenterMap = [](double lat, double lon) {
        if (frmDispJobMap* m = frmDispJobMap::Instance())
            m->RecenterMap(GeoPlace::Nad83(lat, lon));
    };
    h.openWindow = [](const QString& form, const QString& what) {
        if (!frmMain::OpenRegisteredForm(form))
            frmMain::NotAvailable(what);
    };
    h.unloadWindow = [](const QString& form) { frmMain::UnloadRegisteredForm(form); };
    h.runCommand = [](const QString& key, const QString& param) {
        if (frmMain* m = Main())
            m->RunItem(key, param);
    };
    h.showMain = [] {
        if (frmMain* m = Main()) {
            m->show();
            m->raise();
        }
    };
    // The job-centre insert asks the site's heights of the HAAT dialog.
    h.siteElevation = []() -> std::optional<std::pair<float, float>> {
        frmHAAT haat(modUtilForm::MainWindow());
        haat.ShowModal();
        if (haat.Site_AMSL == -999.0f)
            return std::nullopt;
        return std::pair<float, float>{haat.Site_HAT, haat.Ant_AMSL};
    };
}

}  // namespace

// FM contour manager: "Contours" and "Cont" open its windows;
// the engine's questions are its dialogs.
void RegisterContourManager()
{
    RegisterWindows(kContourManagerWindows);
    InstallFMContourQuestions();
    InstallContourManagerHooks();
}

namespace {

void OpenNewJob()
{
    const QString key = newjob::CallerKey();
    const bool picked = key.contains(QLatin1String("|Grid")) || key.contains(QLatin1String("frmDispData")) ||
                        key.contains(QLatin1String("frmTVDispData"));
    const bool loaded = frmNewJob::Loaded() != nullptr;
    frmNewJob* w = frmNewJob::Load();
    if (!picked && !loaded && !w->Start())
        return;
    // The picked station gave nothing to build from; the wizard has said so.
    if (WizardState().NoStationData) {
        w->close();
        return;
    }
    w->show();
    w->raise();
    if (picked || key.contains(QLatin1String("|Map")))
        w->ShowFrame(1);
}

void OpenSrchBasic()
{
    frmSrchBasic* d = frmSrchBasic::Instance();
    d->PrepareForShow();
    d->show();
    d->raise();
}

void OpenDispTgt()
{
    frmDispTgt* w = frmDispTgt::Load();
    w->show();
    w->raise();
}

// The search results window of a service.
template <frmDispData::Service service>
FormEntry SearchResultsEntry()
{
    return FormEntry{[](FormShow) { frmDispData::Get(service)->DetailDisplay(); },
                     [] { return frmDispData::Loaded(service) != nullptr; },
                     [] {
                         if (frmDispData* w = frmDispData::Loaded(service))
                             w->close();
                     },
                     [] { return frmDispData::Loaded(service) && frmDispData::Loaded(service)->isVisible(); }};
}

// The registered towers report of the panel's "Save": towers inside a
// contour of the FM contour manager's shown list are left out.
bool PrintASRReport(const QString& path, bool filter)
{
    try {
        asrreport::Request q;
        q.outFile = path;
        q.structDb = StructWorkDB();
        const auto& m = MapState();
        q.mapWidth_km = m.MapWidth;
        q.mapHeight_km = m.MapHeight;
        q.siteLat = m.Centre().Lat();
        q.siteLon = m.Centre().Lon();
        q.mapRange_km = modPanelState::Panel().MapRange;
        const auto height = [](const char* key, const char* def) {
            return Settings()
                .GetSetting(Globals().AppTitle, QStringLiteral("Map"), QLatin1String(key), QLatin1String(def))
                .toFloat();
        };
        q.maxHeight_m = height("gMaxASRHt", "999");
        q.minHeight_m = height("gMinASRHt", "0");
        std::vector<Contour> shown;
        if (filter && frmContour::Instance() && frmContour::Instance()->isVisible())
            for (const FMContourInfo& r : ContourEngine().gContours)
                if (r.Dist_to_Cont[1] != -9999.0f) {
                    shown.emplace_back();
                    shown.back().Create(r.numRads, r.Dist_to_Cont, r.Site.Lon(), r.Site.Lat(), r.Site.Lon(), r.Site.Lat());
                }
        q.insideContour = [&shown](double lat, double lon) {
            for (const Contour& c : shown)
                if (c.MyPolygon.ContainsLatLon(lat, lon))
                    return true;
            return false;
        };
        q.yield = [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); };
        QApplication::setOverrideCursor(Qt::WaitCursor);
        asrreport::PrintASR(q);
        QApplication::restoreOverrideCursor();
        return true;
    } catch (...) {
        QApplication::restoreOverrideCursor();
        bool show = true;
        modErrorTrap::ErrTrap("frmDispJobMap:PrintASR:1", show, std::current_exception());
        return false;
    }
}

void ShowSearchDetails()
{
    modSrch::SearchByKey(modPanelState::Panel().gSelAppID, Globals().gJobDBPath);
    MapState().DetailsShowing = true;
    // The details are a child of the main window's area, which the station
    // table (a tool window) always stays above: they open clear of the table
    // where the area has room.
    const int mode = Globals().gProgramMode;
    frmDispData* details = frmDispData::Loaded(mode == ModeTV ? frmDispData::Service::TV : frmDispData::Service::FM);
    auto* sub = details ? qobject_cast<QMdiSubWindow*>(details->parentWidget()) : nullptr;
    FrmDispGridOnly* table = stationgrid::GridOfMode(mode).data();
    QWidget* area = sub ? sub->parentWidget() : nullptr;
    if (sub && area && table && table->isVisible() && !table->isMinimized()) {
        const QRect frame(sub->mapToGlobal(QPoint(0, 0)), sub->size());
        const QRect room(area->mapToGlobal(QPoint(0, 0)), area->size());
        const QRect placed = modUtilForm::PlaceClearOf(frame, table->frameGeometry(), room);
        sub->move(area->mapFromGlobal(placed.topLeft()));
    }
}

// The search results windows live in the main window's area.
void InstallResultsWindows()
{
    ResultsWindows().addWindow = [](QWidget* w) {
        if (frmMain* m = Main()) {
            QMdiSubWindow* sub = m->mdiArea()->addSubWindow(w);
            sub->hide();
        }
    };
    ResultsWindows().setSortTarget = [](QWidget* w) {
        if (frmMain* m = Main())
            m->formToSort = w;
    };
    ResultsWindows().isActiveChild = [](QWidget* w) {
        frmMain* m = Main();
        QMdiSubWindow* active = m ? m->mdiArea()->activeSubWindow() : nullptr;
        return !m || !active || active->widget() == w;
    };
    ResultsWindows().detailsClosed = [] { MapState().DetailsShowing = false; };
}

// What the target information window and the panel ask of the program.
void InstallTargetHosts()
{
    TargetHosts().saveAsJob = [] { return modJobFile::SaveAsJob(); };
    TargetHosts().showMain = [] {
        if (frmMain* m = Main()) {
            m->show();
            m->raise();
        }
    };
    jobview::Map().printASR = PrintASRReport;
    jobview::Map().targetOffDist = [] {
        if (frmDispTgt* w = frmDispTgt::Loaded())
            w->OffDist();
    };
}

const WindowRow kDatabaseWindows[] = {
    {"frmNewJob", [] { return OwnInstance<frmNewJob>(OpenNewJob); }},
    {"frmSrchBasic", [] { return OwnInstance<frmSrchBasic>(OpenSrchBasic); }},
    {"frmDispTgt", [] { return OwnInstance<frmDispTgt>(OpenDispTgt); }},
};

const CommandRow kDatabaseCommands[] = {
    {"ShowDetails", commandrules::kAnyState, ShowSearchDetails},
    {"ExportSearch", commandrules::kViewOrSearch, [] { modSrch::ExportSearchResults(); }},
};

}  // namespace

// The new-job wizard, the target information window, the basic search and
// the search results windows, with the commands that reach them.
void RegisterDatabaseWindows()
{
    searchfields::RegisterSearchFieldTables();
    NewJobHosts().runItem = [](const QString& key, const QString& param) {
        if (frmMain* m = Main())
            m->RunItem(key, param);
    };
    RegisterWindows(kDatabaseWindows);
    frmMain::RegisterForm(frmDispData::NameOf(frmDispData::Service::FM), SearchResultsEntry<frmDispData::Service::FM>());
    frmMain::RegisterForm(frmDispData::NameOf(frmDispData::Service::TV), SearchResultsEntry<frmDispData::Service::TV>());
    InstallResultsWindows();
    InstallTargetHosts();
    RegisterCommands(kDatabaseCommands);
}

// The LPFM grid window, opened by the job control panel's "X" button: about
// the map centre, with the radio markets of the resource folder's market file.
void RegisterLPFMGrid()
{
    frmMain::RegisterForm(QStringLiteral("frmLPFMGrid"), SingleWindow<frmLPFMGrid>(
                                                             [] {
                                                                 return new frmLPFMGrid(
                                                                     MapCentre(),
                                                                     QDir(Globals().gResourceFolder)
                                                                         .filePath(QLatin1String(
                                                                             modLPFMGrid::kMarketFileName)),
                                                                     modUtilForm::MainWindow());
                                                             },
                                                             false));
}

namespace {

FormEntry JobControlEntry()
{
    return FormEntry{[](FormShow) {
                         if (frmDispJobControl* p = frmDispJobControl::Instance()) {
                             p->showNormal();
                             p->raise();
                         }
                     },
                     [] { return frmDispJobControl::Instance() != nullptr; }, [] { frmDispJobControl::Unload(); },
                     [] { return frmDispJobControl::Instance() && frmDispJobControl::Instance()->isVisible(); }};
}

const WindowRow kJobViewWindows[] = {
    {"frmDispJobControl", JobControlEntry},
};

// A first run's map and station table stand right of Job Control as it is
// shown, however wide the desktop's fonts made it.
void MakeRoomForThePanel(int mode)
{
    frmDispJobControl* panel = frmDispJobControl::Instance();
    frmMain* m = Main();
    if (!panel || !panel->isVisible() || !m)
        return;
    // The panel widens to its controls when their layout is first done,
    // which is waiting in the event queue.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (panel->layout())
        panel->layout()->activate();
    const int width = std::max({panel->width(), panel->minimumWidth(), panel->minimumSizeHint().width()});
    // Not yet framed by the window manager, the frame's right border is
    // taken as wide as its left one will be.
    const QRect frame = panel->frameGeometry();
    const QRect client = panel->geometry();
    const int border = std::max(frame.right() - client.right(), client.left() - frame.left());
    const long right = modUtilForm::TwipsX(client.left() + width + border);
    const long areaLeft = modUtilForm::TwipsX(m->mdiArea()->mapToGlobal(QPoint(0, 0)).x());
    if (!FirstRunLayout::ClearOfThePanel(right, areaLeft))
        return;
    // The table, made a moment ago, took its seeded place.
    if (FrmDispGridOnly* table = stationgrid::GridOfMode(mode).data())
        modUtilForm::RestoreFormPosn(table, table->objectName().toStdString(), true);
}

// Whatever places the station table and the map were saved at (beside a
// panel made narrower by other fonts, or on another screen), neither opens
// under Job Control, and the map not under the table.
void KeepTheJobsWindowsApart(int mode)
{
    if (FrmDispGridOnly* table = stationgrid::GridOfMode(mode).data())
        modUtilForm::KeepClearOfToolWindows(table);
    if (frmDispJobMap* map = frmDispJobMap::Instance())
        modUtilForm::KeepClearOfToolWindows(map);
}

// The job's windows: the map window's first load builds the list and shows
// the table; without a map window the panel does that itself.
void InstallJobWindowHooks()
{
    JobMap().loadJobWindows = [mapLoad = JobMap().loadJobWindows](int mode) {
        // What the windows hold of a job starts from nothing for each job,
        // whatever job, service or window came before: each service's load
        // sets only what it has.
        ResetMapJobState();
        modStationList::ResetForNewJob();
        modPanelState::ResetPanelJobState();
        jobview::OpenJobWindows(mode);
        MakeRoomForThePanel(mode);
        if (mapLoad)
            mapLoad(mode);
        else
            jobview::FirstLoadWithoutMap(mode);
        KeepTheJobsWindowsApart(mode);
    };
    JobWindows().releaseStationTables = [] { jobview::CloseJobWindows(); };
    JobMap().stationTableMinimized = [](int mode) {
        const auto& g = stationgrid::GridOfMode(mode);
        return g && g->isMinimized();
    };
}

void ShowStationTablePopup(const std::map<QString, stationgrid::ItemState>& states)
{
    frmMain* main = MainForm();
    QMenu* menu = main ? main->menu(QStringLiteral("mnuPUGrid")) : nullptr;
    if (!menu)
        return;
    // The items the command states govern as they are at this moment, with
    // the table the user is in; the table's own choices go on top.
    main->My_Buttons();
    for (const auto& [name, st] : states) {
        if (QAction* a = main->menuItem(name)) {
            if (st.visible)
                a->setVisible(*st.visible);
            if (st.enabled)
                a->setEnabled(*st.enabled);
        }
    }
    menu->exec(PopupPosition());
}

// What the station tables ask of the main window.
void InstallStationGridHooks()
{
    stationgrid::SetPopupShower(ShowStationTablePopup);
    stationgrid::Hooks().setSortTarget = [] {
        if (frmMain* main = MainForm())
            main->formToSort = stationgrid::GridOfMode(Globals().gProgramMode).data();
    };
    stationgrid::Hooks().fmduLoaded = [] { return frmMain::FormLoaded(QStringLiteral("frmFM_DU")); };
    stationgrid::Hooks().tv6Loaded = [] { return frmMain::FormLoaded(QStringLiteral("frmTV6Int")); };
}

// What the panel asks of the map window, when one is open.
void InstallJobViewMapHooks()
{
    jobview::Map().loaded = [] { return frmDispJobMap::Instance() != nullptr; };
    jobview::Map().visible = [] { return frmDispJobMap::Instance() && frmDispJobMap::Instance()->isVisible(); };
    jobview::Map().recenter = [](double lat, double lon) {
        if (frmDispJobMap* m = frmDispJobMap::Instance())
            m->RecenterMap(GeoPlace::Nad83(lat, lon));
    };
    jobview::Map().snapTo = [](double x, double y) {
        if (frmDispJobMap* m = frmDispJobMap::Instance())
            m->SnapToMapLocation(x, y);
    };
    jobview::Map().repaint = [](bool scaling) {
        if (frmDispJobMap* m = frmDispJobMap::Instance())
            m->RepaintMap(scaling, QStringLiteral("Timer1"));
    };
    jobview::Map().setStatusPanel = [](int panel, const QString& text) {
        if (frmDispJobMap* m = frmDispJobMap::Instance())
            m->SetPanel(panel, text);
    };
}

}  // namespace

// The job's panel, its station tables, the delayed redraw and the panel's
// answers to the map.
void RegisterJobView()
{
    stationtables::RegisterColumnTables();
    RegisterPanelHooks();
    InstallJobWindowHooks();
    RegisterWindows(kJobViewWindows);
    InstallStationGridHooks();
    InstallJobViewMapHooks();
}
