#include "app/shell/Registrations.h"

#include "app/allocation/frmLPFMGrid.h"
#include "app/allocation/frmWhatIf.h"
#include "app/allocation/modLPFMGrid.h"
#include "app/allocation/modMinSep.h"
#include "app/contours/ContourRequest.h"
#include "app/contours/ContourStore.h"
#include "app/contours/FMClassTable.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/modStartup.h"
#include "app/core/modUtilForm.h"
#include "app/jobs/JobHooks.h"
#include "app/jobs/LocalDb.h"
#include "app/jobs/OldJobUpdate.h"
#include "app/jobs/ShippedDatabases.h"
#include "app/jobs/modDbState.h"
#include "app/shell/frmMain.h"
#include "app/shell/frmSplash.h"
#include "app/shell/modHookAudit.h"
#include "app/shell/modShellHooks.h"
#include "components/curves/Model.h"
#include "platform/tools/SettingsStore.h"

#include <QDir>
#include <QPointer>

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

    // Main window: the drawing layer's files, the label tool, the splash.
    InstallShellHooks();
    RegisterStartupStep(kHookSplash, QStringLiteral("Splash"), [] { frmSplash::ShowStartupSplash(); });

    // What start-up reports when it is still missing.
    ExpectRegistrations();
}
