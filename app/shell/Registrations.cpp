#include "app/shell/Registrations.h"

#include "app/allocation/frmLPFMGrid.h"
#include "app/allocation/frmWhatIf.h"
#include "app/allocation/modLPFMGrid.h"
#include "app/allocation/modMinSep.h"
#include "app/allocation/modStationList.h"
#include "app/allocation/modWhatIf.h"
#include "app/contours/ContourRequest.h"
#include "app/contours/ContourStore.h"
#include "app/contours/FMClassTable.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/modStartup.h"
#include "app/core/modUtilForm.h"
#include "app/draw/DrawHost.h"
#include "app/jobs/JobHooks.h"
#include "app/jobs/LocalDb.h"
#include "app/jobs/OldJobUpdate.h"
#include "app/jobs/ShippedDatabases.h"
#include "app/jobs/modDbState.h"
#include "app/jobview/FrmDispGridOnly.h"
#include "app/jobview/frmDispJobControl.h"
#include "app/jobview/modJobView.h"
#include "app/jobview/modStationGrid.h"
#include "app/jobview/modStationTables.h"
#include "app/shell/frmMain.h"
#include "app/shell/frmSplash.h"
#include "app/shell/modHookAudit.h"
#include "app/shell/modShellHooks.h"
#include "app/terrain/AntPatternReport.h"
#include "app/terrain/TerrainUi.h"
#include "app/terrain/frmHAAT.h"
#include "app/terrain/modPropagation.h"
#include "components/curves/Model.h"
#include "platform/geodata/RasterGrid.h"
#include "platform/tools/SettingsStore.h"

#include <QCursor>
#include <QDir>
#include <QMenu>
#include <QPointer>

#include <array>
#include <memory>
#include <optional>

namespace {

// A window the main window opens by name: one instance at a time, owned by
// the main window and deleted when it closes.
template <typename Form>
FormEntry SingleWindow(std::function<Form*()> make, bool modal)
{
    auto holder = std::make_shared<QPointer<Form>>();
    FormEntry e;
    e.open = [holder, make, modal](FormShow) {
        if (!*holder) {
            *holder = make();
            (*holder)->setAttribute(Qt::WA_DeleteOnClose);
        }
        if (modal) {
            (*holder)->exec();
            return;
        }
        (*holder)->show();
        (*holder)->raise();
    };
    e.isLoaded = [holder] { return !holder->isNull(); };
    e.isVisible = [holder] { return *holder && (*holder)->isVisible(); };
    e.unload = [holder] {
        if (*holder)
            (*holder)->close();
    };
    return e;
}

std::pair<double, double> MapCentre()
{
    return JobMap().jobCentre ? JobMap().jobCentre() : std::pair<double, double>{0.0, 0.0};
}

WhatIfContext WhatIfFromProgram()
{
    const auto& g = Globals();
    WhatIfContext c;
    const auto [lat, lon] = MapCentre();
    c.mapLat = c.clickLat = lat;
    c.mapLon = c.clickLon = lon;
    if (JobMap().jobChan)
        c.jobChan = JobMap().jobChan();
    if (JobMap().jobClass)
        c.jobClass = c.panelClass = JobMap().jobClass();
    c.jobDbPath = g.gJobDBPath;
    c.datum = Settings().GetSetting(g.AppTitle, QStringLiteral("Map"), QStringLiteral("gMapDatum"),
                                    QStringLiteral("NAD-83"));
    c.conTRes = Settings().GetSetting(g.AppTitle, QStringLiteral("Contour"), QStringLiteral("Con_TRes"), c.conTRes);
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
          "frmMapScales", "frmEditDatabase"})
        form(name);
    Expect(QStringLiteral("JobMap.isLoaded"), [] { return bool(JobMap().isLoaded); });
    Expect(QStringLiteral("JobMap.loadJobWindows"), [] { return bool(JobMap().loadJobWindows); });
    Expect(QStringLiteral("JobMap.mainToolbarButtonClick"), [] { return bool(JobMap().mainToolbarButtonClick); });
    Expect(QStringLiteral("JobMap.rdqChange"), [] { return bool(JobMap().rdqChange); });
    Expect(QStringLiteral("JobMap.drawPickPoints"), [] { return bool(JobMap().drawPickPoints); });
    Expect(QStringLiteral("JobMap.invertMap"), [] { return bool(JobMap().invertMap); });
    Expect(QStringLiteral("ContourGroups.FM"), [] { return ContourGroups(0) != nullptr; });
    Expect(QStringLiteral("ContourGroups.AM"), [] { return ContourGroups(1) != nullptr; });
    Expect(QStringLiteral("ContourGroups.TV"), [] { return ContourGroups(2) != nullptr; });
    Expect(QStringLiteral("Outlines"), [] { return Outlines() != nullptr; });
    Expect(QStringLiteral("DrawingFiles"), [] { return DrawingFiles() != nullptr; });
    Expect(QStringLiteral("JobWindows.releaseStationTables"), [] { return bool(JobWindows().releaseStationTables); });
    Expect(QStringLiteral("JobWindows.releaseCoverage"), [] { return bool(JobWindows().releaseCoverage); });
    Expect(QStringLiteral("ShellHooks.readSelectedAMStation"), [] { return bool(ShellHooks().readSelectedAMStation); });
    Expect(QStringLiteral("ShellHooks.censusAvailable"), [] { return bool(ShellHooks().censusAvailable); });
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
        RasterGrid* reader = modPropagation::ComputationReaderFor(terrainDatabase);
        if (!reader)
            return std::nullopt;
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
};

}  // namespace


void RegisterEverything()
{
    InstallMainWindow();

    // Settings: a file that is not readable text was moved aside; the log says
    // so before the defaults are used.
    SettingsStore::SetDamagedFileHandler([](const QString& path, const QString& movedTo) {
        modErrorTrap::WriteErrorLog(
            (QStringLiteral("Settings file is not readable text: ") + path +
             (movedTo.isEmpty() ? QStringLiteral(" (it could not be moved aside)") : QStringLiteral(" moved to ") + movedTo) +
             QStringLiteral("; defaults are used."))
                .toStdString());
    });

    // Curves component: it logs into the program's per-user folder under the
    // program's title.
    RegisterStartupStep(kHookClientApp, QStringLiteral("CurvesClientApp"), [] {
        const auto& g = Globals();
        qvxFCCCurves02::Model().SetClientApp(std::make_shared<const qvxFCCCurves02::ClientApp>(
            qvxFCCCurves02::ClientApp{g.AppTitle.toStdString(), g.gUserFolder.toStdString()}));
    });

    // Allocation rules: the separation tables are read at start-up; What-If
    // and the LPFM grid open through the main window's registry.
    modMinSep::RegisterMinSepStartupStep();
    frmMain::RegisterForm(QStringLiteral("frmWhatIf"), SingleWindow<frmWhatIf>(
                                                           [] {
                                                               return new frmWhatIf(WhatIfFromProgram(),
                                                                                    modUtilForm::MainWindow());
                                                           },
                                                           true));
    frmMain::RegisterForm(QStringLiteral("frmLPFMGrid"), SingleWindow<frmLPFMGrid>(
                                                             [] {
                                                                 const auto [lat, lon] = MapCentre();
                                                                 return new frmLPFMGrid(
                                                                     lat, lon,
                                                                     QDir(Globals().gResourceFolder)
                                                                         .filePath(QLatin1String(
                                                                             modLPFMGrid::kMarketFileName)),
                                                                     modUtilForm::MainWindow());
                                                             },
                                                             false));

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

    // Terrain, HAAT, radial profiles and antenna pattern files.
    modWhatIf::SetTerrainSource(std::make_shared<WhatIfTerrain>());
    frmMain::RegisterCommand(QStringLiteral("ChkAntPat"), [](const QString&) {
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
    TerrainUi().jobCentre = []() -> std::optional<std::pair<double, double>> {
        if (DrawHost().mapCentre)
            return DrawHost().mapCentre();
        return std::nullopt;
    };
    TerrainUi().proposedClass = [] { return modStationList::Current().gProposedClass; };

    // Station table and job control panel.
    RegisterJobView();

    // Main window: the drawing layer's files, the label tool, the splash.
    InstallShellHooks();
    RegisterStartupStep(kHookSplash, QStringLiteral("Splash"), [] { frmSplash::ShowStartupSplash(); });

    // What start-up reports when it is still missing.
    ExpectRegistrations();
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
    stationgrid::Hooks().setSortTarget = [] {
        if (frmMain* main = MainForm())
            main->formToSort = stationgrid::GridOfMode(Globals().gProgramMode).data();
    };
    stationgrid::Hooks().fmduLoaded = [] { return frmMain::FormLoaded(QStringLiteral("frmFM_DU")); };
    stationgrid::Hooks().tv6Loaded = [] { return frmMain::FormLoaded(QStringLiteral("frmTV6Int")); };
}
