// The coverage block of RegisterEverything: the path-loss server client
// behind the Propagation menu (start/halt, the queue request for the map
// centre, the propagation manager), the station table's "Add to Path Loss
// Queue", and the 5 s refresh of the server's state.
#include "app/shell/Registrations.h"
#include "app/shell/RegistrationTables.h"

#include "app/core/windows/modUtilForm.h"

#include "app/allocation/modPanelState.h"
#include "app/am/modConductivity.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modStartup.h"
#include "app/coverage/windows/frmKeyCoverage.h"
#include "app/coverage/windows/frmLRPopStudy.h"
#include "app/coverage/modQuellbox.h"
#ifdef ORBALYX_HAVE_PROPMANAGER
#include "app/coverage/windows/stations/frmCoverage.h"
#include "app/map/windows/frmDispJobMap.h"
#include "app/coverage/stations/modCoverageStations.h"
#endif
#include "app/draw/DrawHost.h"
#include "app/jobs/JobHooks.h"
#include "app/map/OverlayData.h"
#include "app/map/modRepaint.h"
#include "app/terrain/modPropagation.h"
#include "app/shell/SingleWindow.h"
#include "app/jobs/modDbState.h"
#include "app/shell/frmMain.h"
#include "platform/db/Database.h"
#include "platform/tools/FileTools.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

namespace {

void Trap(const char* proc)
{
    bool show = true;
    modErrorTrap::ErrTrap(std::string("frmMain:") + proc + ":0", show, std::current_exception());
}

bool MapLoaded() { return JobMap().isLoaded && JobMap().isLoaded(); }

// The Propagation menu is offered in FM and TV mode (the server is started
// from it when it is not running); the start/halt item follows the server.
// `mode` is the mode the program is in or, on the mode button, going to: the
// switch's steps run before the program's mode is the new one.
void ApplyMenus(int mode)
{
    frmMain* w = MainForm();
    if (!w)
        return;
    if (QMenu* m = w->menu(QStringLiteral("mnuManagePropagation")))
        m->menuAction()->setVisible(mode != ModeAM);
    const CoverageState& cov = Overlays().coverage;
    if (QAction* a = w->menuItem(QStringLiteral("mnuToolsExportCoverage_COV")))
        a->setEnabled(!cov.gCovStations.empty() || !cov.gBstStations.empty() || !cov.gIntStations.empty());
    for (const char* item : {"mnuToolsExportCoverage_CSV", "mnuToolsExportCoverageContour"})
        if (QAction* a = w->menuItem(QString::fromLatin1(item)))
            a->setEnabled(!cov.gCovStations.empty());
}

void ApplyMenus() { ApplyMenus(Globals().gProgramMode); }

// Attached, or started and attached; a message when no server can be reached.
bool EnsureServer()
{
    if (modQuellbox::State().mQuellboxAvailable || modQuellbox::InitQuellbox(true))
        return true;
    MsgBox(QStringLiteral("The path-loss server Quellbox01 could not be started or does not answer."),
           vbOKOnly + vbInformation, QStringLiteral("Propagation Error"));
    return false;
}

void SetRunStopItems(const QString& caption)
{
    frmMain* w = MainForm();
    if (!w)
        return;
    const bool halting = caption == QLatin1String("Halt Processing");
    if (QAction* a = w->menuItem(QStringLiteral("mnuPropRun_Stop")))
        a->setText(halting ? QStringLiteral("&Halt Processing") : QStringLiteral("&Start Processing"));
    for (const char* item : {"mnuPropCover", "mnuPropQueue"})
        if (QAction* a = w->menuItem(QString::fromLatin1(item)))
            a->setEnabled(!halting);
}

void PropRunStop();

// The server's last end as the status bar says it until a server answers again: short in the
// bar (a narrow window keeps it whole), whole in its tip.
struct ServerEnd {
    QString shown;
    QString words;
};
ServerEnd& LastServerEnd()
{
    static ServerEnd end;
    return end;
}

void NoteServerEnd(long pid, bool processing, const QString& words)
{
    QString shown = processing ? QStringLiteral("Path-loss server: ended while processing")
                               : QStringLiteral("Path-loss server: ended");
    if (pid > 0)
        shown += QStringLiteral(" (process %1)").arg(pid);
    LastServerEnd() = {shown, words};
}

// The path-loss server's state in the main window's status bar, beside the program mode: what
// it does, and once it has ended, that it ended and why. Every end is said there, where the
// user sees it without a box breaking into the work of another window.
void ShowServerState()
{
    frmMain* w = MainForm();
    if (!w)
        return;
    auto* label = w->findChild<QLabel*>(QStringLiteral("lblPathLossServer"));
    if (!label) {
        label = new QLabel(w);
        label->setObjectName(QStringLiteral("lblPathLossServer"));
        w->statusBar()->addPermanentWidget(label);
    }
    const modQuellbox::QuellboxState& s = modQuellbox::State();
    if (s.mQuellboxAvailable)
        LastServerEnd() = {};
    QString text;
    if (s.mQuellboxAvailable && s.mQuellboxState == QLatin1String("Processing"))
        text = QStringLiteral("Path-loss server: processing, %1 % left")
                   .arg(std::lround(100.0 * std::clamp(s.workLeft, 0.0, 1.0)));
    else if (s.mQuellboxAvailable)
        text = QStringLiteral("Path-loss server: idle");
    else if (!LastServerEnd().shown.isEmpty())
        text = LastServerEnd().shown;
    else
        text = QStringLiteral("Path-loss server: not running");
    label->setText(text);
    label->setToolTip(LastServerEnd().words.isEmpty() || s.mQuellboxAvailable ? text : LastServerEnd().words);
}

// A server that ended in the middle of a job (killed, crashed): the menus
// are given back and the user chooses between a new server that goes on
// with the job and the job waiting in the queue for a later start.
void HandleServerLoss()
{
    // A server gone while idle is written to the error log: it is started again when a command
    // needs it, so a box in the middle of the user's other work would only interrupt it.
    if (const auto end = modQuellbox::TakeServerEnd()) {
        modQuellbox::State().startedHere = false;
        modErrorTrap::WriteErrorLog(end->toStdString());
        NoteServerEnd(modQuellbox::State().serverPid, false, *end);
    }
    const auto loss = modQuellbox::TakeServerLoss();
    if (!loss) {
        ShowServerState();
        return;
    }
    SetRunStopItems(QStringLiteral("Start Processing"));
    // The server that is gone is nobody's to stop at the program's end.
    modQuellbox::State().startedHere = false;
    const QString folder = modQuellbox::QueueFolder();
    const QStringList jobs = modQuellbox::DeadClaims(folder, loss->pid);
    const int done = static_cast<int>(std::lround(100.0 * std::clamp(1.0 - loss->workLeft, 0.0, 1.0)));
    QString text = QStringLiteral("The path-loss server Quellbox01 ended while it was processing");
    if (!jobs.isEmpty())
        text += QStringLiteral(" the job %1 (%2 % done)").arg(jobs.join(QStringLiteral(", "))).arg(done);
    text += QStringLiteral(".");
    NoteServerEnd(loss->pid, true, text);
    ShowServerState();
    text += QStringLiteral("\n\nStart the server again and go on with the job?\n(No gives the job back to the path-loss "
                           "queue, where it waits for the next Start Processing.)");
    if (MsgBox(text, vbYesNo + vbExclamation, QStringLiteral("Path-Loss Server Ended")) == vbYes) {
        PropRunStop();
        return;
    }
    modQuellbox::GiveBackDeadClaims(folder, loss->pid);
}

void PropRunStop()
{
    try {
        if (!EnsureServer())
            return;
        try {
            if (const auto caption = modQuellbox::RunStop())
                SetRunStopItems(*caption);
            else
                HandleServerLoss();
        } catch (const std::runtime_error& e) {
            MsgBox(QString::fromStdString(e.what()), vbOKOnly + vbInformation, QStringLiteral("Propagation Error"));
        }
    } catch (...) {
        Trap("mnuPropRun_Stop_Click");
    }
}

std::optional<double> ConductivitySm(double lat, double lon)
{
    if (const auto sigma = modConductivity::GetM3ValueAtPoint(lat, lon))
        return static_cast<double>(static_cast<float>(*sigma / 1000.0f));
    return std::nullopt;
}

void PropQueue()
{
    try {
        if (!EnsureServer())
            return;
        if (MapLoaded() && JobMap().jobCentre) {
            modQuellbox::MapCentreRequest r;
            const GeoPlace centre = JobMap().jobCentre().ToNad83();
            const double lat = centre.Lat(), lon = centre.Lon();
            r.lat = lat;
            r.lon = lon;
            r.jobName = QFileInfo(Globals().gJobFilePath).completeBaseName();
            r.programMode = Globals().gProgramMode;
            r.channel = JobMap().jobChan ? JobMap().jobChan() : 200;
            r.cond_S_per_m = ConductivitySm(lat, lon);
            // The contour engine's rule: the first terrain source that holds tiles.
            r.terrainCode = modPropagation::DefaultTerrainCode();
            modQuellbox::WriteMapCentreRequest(SettingsStore::instance(), Globals().AppTitle, r);
        }
        try {
            modQuellbox::DoCommand(modQuellbox::Run_Queue_Manager);
        } catch (const std::runtime_error& e) {
            MsgBox(QString::fromStdString(e.what()), vbOKOnly + vbInformation,
                   QStringLiteral("Error in Propagation Control:"));
        }
    } catch (...) {
        Trap("mnuPropQueue_Click");
    }
}

void PropCover()
{
    if (frmMain::FormRegistered(QStringLiteral("frmPropManager")))
        frmMain::OpenRegisteredForm(QStringLiteral("frmPropManager"));
    else
        frmMain::NotAvailable(QStringLiteral("The propagation manager"));
}

void SendRequest(const modQuellbox::StationRequest& r)
{
    modQuellbox::WriteStationRequest(SettingsStore::instance(), Globals().AppTitle, r);
    try {
        modQuellbox::DoCommand(modQuellbox::Run_Queue_Manager);
    } catch (const std::runtime_error&) {
        // The request stays in the settings store for the server's next start.
    }
}

// The station table's pop-up item for the station last right-clicked.
void AddToPropQueue()
{
    try {
        if (Globals().gBusy || !MapLoaded())
            return;
        const QString jobDb = Globals().gJobDBPath;
        const int id = modPanelState::Panel().gSelAppID;
        if (!DbState().gJobHasAntennaData) {
            MsgBox(QStringLiteral("This Vandrik Job does not support Propagation Analysis."), vbOKOnly + vbCritical,
                   QStringLiteral("Job Error"));
            return;
        }
        auto has = [&](const char* table) {
            db::Database job(jobDb, db::OpenMode::ReadOnly);
            if (!job.TableExists(QString::fromLatin1(table)))
                return false;
            return job.QueryValue(QStringLiteral("SELECT 1 FROM %1 WHERE application_id = ?1").arg(QLatin1String(table)),
                                  id)
                .has_value();
        };
        std::optional<modQuellbox::StationRequest> r;
        if (has("fm_data")) {
            r = modQuellbox::FmStationRequest(jobDb, id);
        } else if (has("tv6_data")) {
            db::Database job(jobDb, db::OpenMode::ReadOnly);
            if (!job.TableExists(QStringLiteral("tv6x_data"))) {
                MsgBox(QStringLiteral("TV Contours require a job built by a Database newer than August 20, 2004"),
                       vbOKOnly + vbInformation, QStringLiteral("Cannot Comply!"));
                return;
            }
            r = modQuellbox::TV6StationRequest(jobDb, id);
        } else if (has("am_data")) {
            MsgBox(QStringLiteral("AM frequencies are not valid for Longley-Rice Modeling"), vbOKOnly + vbInformation,
                   QStringLiteral("Cannot Comply!"));
            return;
        }
        if (!r) {
            MsgBox(QStringLiteral("Database Seek Error!"), vbOKOnly + vbCritical, QStringLiteral("Cannot Comply!"));
            return;
        }
        if (!r->unusablePower.isEmpty()) {
            MsgBox(QStringLiteral("No grid is asked for this station: its power is none a study can use.\r\n") +
                       r->unusablePower,
                   vbOKOnly + vbInformation, QStringLiteral("Cannot Comply!"));
            return;
        }
        r->cond_S_per_m = ConductivitySm(r->lat, r->lon);
        r->terrainCode = modPropagation::DefaultTerrainCode();
        if (!EnsureServer())
            return;
        SendRequest(*r);
    } catch (...) {
        Trap("mnuPUGridAddToPropQueue_Click");
    }
}

QPointer<QTimer>& RefreshTimer()
{
    static QPointer<QTimer> timer;
    return timer;
}

// The client has looked for a running server in this program (the refresh
// timer is made anew with each main window, and this with it).
bool& ClientAttached()
{
    static bool attached = false;
    return attached;
}

// Attaches to a server already running and shows its state: once, the first
// time the program is in a mode with the Propagation menu, at start-up or on
// the mode button.
void AttachClient(int mode)
{
    if (mode == ModeAM || ClientAttached() || !RefreshTimer())
        return;
    ClientAttached() = true;
    modQuellbox::InitQuellbox(false);
    modQuellbox::RefreshQuellbox();
    modQuellbox::NewMissingTerrainNotice();   // what was logged before this run is not said again
    ShowServerState();
}

// The refresh of the server's state every 5 s is made whatever mode the
// program starts in: a program started in AM may be switched to FM or TV and
// run a study there, and the menu follows the server only through it.
void StartClient()
{
    ApplyMenus();
    frmMain* w = MainForm();
    if (!w)
        return;
    if (!RefreshTimer()) {
        auto* timer = new QTimer(w);
        timer->setInterval(5000);
        QObject::connect(timer, &QTimer::timeout, [] {
            try {
                if (Globals().gProgramMode == ModeAM)
                    return;
                modQuellbox::RefreshQuellbox();
                // Missing terrain under a grid the server computed is said once.
                if (const auto notice = modQuellbox::NewMissingTerrainNotice())
                    MsgBox(*notice, vbOKOnly + vbInformation);
                ApplyMenus();
                // The start/halt item follows the server: a queue worked to its
                // end, or a server that is gone, gives back the queue and the manager.
                SetRunStopItems(modQuellbox::State().mQuellboxState == QLatin1String("Processing")
                                    ? QStringLiteral("Halt Processing")
                                    : QStringLiteral("Start Processing"));
                HandleServerLoss();
            } catch (...) {
                Trap("RefreshQuellbox");
            }
        });
        timer->start();
        RefreshTimer() = timer;
        ClientAttached() = false;
    }
    AttachClient(Globals().gProgramMode);
}

QPointer<frmKeyCoverage>& KeyWindow()
{
    static QPointer<frmKeyCoverage> key;
    return key;
}

#ifdef ORBALYX_HAVE_PROPMANAGER
// The key of the station chosen in the coverage manager, read afresh at every
// repaint: the shared key holds whatever grid was read last (a station just
// added, the composite's first station), not the chosen one's levels and
// people. False when the chosen station's key file is gone.
bool ReadChosenStationKey(frmKeyCoverage::Layout layout)
{
    const QString file = Overlays().coverage.gCovKeyFile;
    if (layout != frmKeyCoverage::Layout::Coverage || file.isEmpty())
        return true;
    if (!QFileInfo::exists(file))
        return false;
    try {
        modPropagation::CovKeyArrays key;
        modCoverageStations::ReadLevelKey(file, key);
        modPropagation::Key() = key;
    } catch (const std::exception&) {
        // An unreadable key: the last one read stays on show.
    }
    return true;
}
#endif

// Beside the map at the main window's right edge, wholly on the screen:
// placed once its rows (and so its width) are known.
void PlaceKeyBesideMap(frmKeyCoverage* key)
{
    QWidget* main = MainForm();
    if (!main)
        return;
    key->adjustSize();
    const QSize size = modUtilForm::OuterSize(key);
    const QRect outer(main->mapToGlobal(QPoint(main->width() - size.width() - 10, 90)), size);
    const QRect fitted = modUtilForm::FitOnScreen(outer, modUtilForm::AvailableScreenAreas());
    modUtilForm::PutFrameAt(key, fitted.topLeft());
}

// A key already shown grows where it stands when it changes layout (the
// interference key is wider and taller than the coverage key, the people's
// column widens it): pulled back wholly onto the screen, or a key beside the
// map at the screen's right edge would reach past it.
void KeepKeyOnScreen(frmKeyCoverage* key)
{
    const QRect outer(key->frameGeometry().topLeft(), modUtilForm::OuterSize(key));
    const QRect fitted = modUtilForm::FitOnScreen(outer, modUtilForm::AvailableScreenAreas());
    if (fitted.topLeft() != outer.topLeft())
        modUtilForm::PutFrameAt(key, fitted.topLeft());
}

// The key follows the panel's analyses and underlay: made, filled and shown,
// or closed when nothing drawn has a key.
void ReInitCoverageKey(bool showPop)
{
    const auto& panel = modPanelState::Panel();
    const auto layout = frmKeyCoverage::LayoutFor(panel.gAnalysisFlags, panel.gUnderlaySel);
    if (layout == frmKeyCoverage::Layout::Unchanged)
        return;
    if (layout == frmKeyCoverage::Layout::None) {
        if (KeyWindow())
            KeyWindow()->close();
        return;
    }
    if (!KeyWindow()) {
        KeyWindow() = new frmKeyCoverage(MainForm());
        KeyWindow()->setAttribute(Qt::WA_DeleteOnClose);
    }
#ifdef ORBALYX_HAVE_PROPMANAGER
    if (!ReadChosenStationKey(layout)) {
        KeyWindow()->close();
        return;
    }
#endif
    const bool fresh = !KeyWindow()->isVisible();
    if (layout == frmKeyCoverage::Layout::Interference)
        KeyWindow()->ReInitInterference();
    else
        KeyWindow()->ReInit(showPop);
    if (fresh)
        PlaceKeyBesideMap(KeyWindow());
    else
        KeepKeyOnScreen(KeyWindow());
    KeyWindow()->show();
}

// The key window beside the map, shown while coverage lines are drawn.
void InstallCoverageKey()
{
    auto& h = modRepaint::Hooks();
    h.coverageKeyReInit = ReInitCoverageKey;
    h.coverageKeyLoaded = [] { return !KeyWindow().isNull(); };
    h.unloadCoverageKey = [] {
        if (KeyWindow())
            KeyWindow()->close();
    };
}

#ifdef ORBALYX_HAVE_PROPMANAGER
// The window a coverage command's dialog belongs to: the one the user asked
// from (the Coverage Manager's pop-up, the main window's menu). A dialog
// owned by the main window hands the focus back to it when it closes, and
// the window manager then raises the main window over the Coverage Manager,
// which looks to the user as if the manager had closed.
QWidget* AskingWindow()
{
    if (QWidget* active = QApplication::activeWindow())
        return active;
    return MainForm();
}

void ExportCov()
{
    FileDialogOptions o;
    o.title = QStringLiteral("Save Coverage File");
    o.filter = QStringLiteral("Coverage File (*.cov)|*.cov");
    o.defaultSuffix = QStringLiteral("cov");
    o.initialFolder = Globals().CoverageFolder;
    // Named after the job whose coverage it holds.
    if (!Globals().gJobFilePath.isEmpty())
        o.fileName = QFileInfo(Globals().gJobFilePath).completeBaseName() + QStringLiteral(".cov");
    o.parent = AskingWindow();
    const auto path = CurrentDialogService().GetSaveFileName(o);
    if (!path)
        return;
    try {
        modCoverageStations::ExportCoverageFile(*path);
    } catch (const std::exception& e) {
        MsgBox(QString::fromStdString(e.what()), vbOKOnly + vbExclamation, QStringLiteral("Coverage to COV"));
    }
}

// The coverage station chosen in the coverage manager (the first when none is).
void ExportCsv()
{
    const CoverageState& cov = Overlays().coverage;
    if (cov.gCovStations.empty()) {
        MsgBox(QStringLiteral("The coverage list holds no station."), vbOKOnly + vbInformation,
               QStringLiteral("Coverage to CSV"));
        return;
    }
    const std::size_t i = cov.gCovCurStation >= 1 && static_cast<std::size_t>(cov.gCovCurStation) <= cov.gCovStations.size()
                              ? static_cast<std::size_t>(cov.gCovCurStation - 1)
                              : 0;
    const PropStation_Type& st = cov.gCovStations[i];
    FileDialogOptions o;
    o.title = QStringLiteral("Save Coverage to CSV");
    o.filter = QStringLiteral("CSV Files (*.csv)|*.csv");
    o.defaultSuffix = QStringLiteral("csv");
    o.fileName = st.ID + QStringLiteral(".csv");
    // The job's folder, where the user keeps what the job makes (the program's working folder is
    // wherever it was started from); the coverage folder without one.
    o.initialFolder = QFileInfo(Globals().gJobDIR).isDir() ? Globals().gJobDIR : Globals().CoverageFolder;
    o.parent = AskingWindow();
    const auto path = CurrentDialogService().GetSaveFileName(o);
    if (!path)
        return;
    try {
        const auto grid = modCoverageStations::OpenLevelGrid(st.IndexFile);
        if (!grid)
            throw std::runtime_error("The level grid cannot be opened: " + st.IndexFile.toStdString());
        modPropagation::CovKeyArrays scratch;
        const double freq = modCoverageStations::ReadLevelKey(st.KeyFile, scratch);
        FileTools::WriteFileAtomic(*path, modPropagation::CoverageCsv(*grid, freq));
    } catch (const std::exception& e) {
        MsgBox(QString::fromStdString(e.what()), vbOKOnly + vbExclamation, QStringLiteral("Coverage to CSV"));
    }
}

// The first crossing of a level by the chosen coverage station (the first
// when none is), as a contour of the current FM contour group.
void ExportContour()
{
    const CoverageState& cov = Overlays().coverage;
    if (cov.gCovStations.empty()) {
        MsgBox(QStringLiteral("The coverage list holds no station."), vbOKOnly + vbInformation,
               QStringLiteral("Coverage to Contour"));
        return;
    }
    const int station = cov.gCovCurStation >= 1 && static_cast<std::size_t>(cov.gCovCurStation) <= cov.gCovStations.size()
                            ? cov.gCovCurStation
                            : 1;
    bool ok = false;
    // Cancel only cancels: the item stays enabled.
    const double level = QInputDialog::getDouble(AskingWindow(), QStringLiteral("First Crossing Contour Value:"),
                                                 QStringLiteral("Enter Contour Value in dBu"), 70.0, -50.0, 200.0, 1,
                                                 &ok);
    if (!ok)
        return;
    try {
        modCoverageStations::ExportCoverageContour(station, static_cast<float>(level));
        RequestMapRepaint(0, false);
    } catch (const std::exception& e) {
        MsgBox(QString::fromStdString(e.what()), vbOKOnly + vbExclamation, QStringLiteral("Coverage to Contour"));
    }
}

void ImportCov()
{
    FileDialogOptions o;
    o.title = QStringLiteral("Open Coverage File");
    o.filter = QStringLiteral("Coverage File (*.cov)|*.cov");
    o.initialFolder = Globals().CoverageFolder;
    o.parent = MainForm();
    const auto path = CurrentDialogService().GetOpenFileName(o);
    if (!path)
        return;
    try {
        modCoverageStations::ImportCoverageFile(*path);
        modCoverageStations::MakeCompositeCovFile();
        modCoverageStations::MakeCompositeIntFile();
        ApplyMenus();
        RequestMapRepaint(0, false);
    } catch (const std::exception& e) {
        MsgBox(QString::fromStdString(e.what()), vbOKOnly + vbExclamation, QStringLiteral("Coverage from COV"));
    }
}
#endif

#ifdef ORBALYX_HAVE_PROPMANAGER
// The coverage manager's commands: the propagation manager by its window,
// any other by its menu item, as the user would choose it.
void RunCoverageCommand(const QString& command)
{
    if (command == QLatin1String("frmPropManager")) {
        if (!frmMain::OpenRegisteredForm(command))
            frmMain::NotAvailable(QStringLiteral("The propagation manager"));
        return;
    }
    if (frmMain* w = MainForm())
        if (QAction* a = w->menuItem(command); a && a->isEnabled())
            a->trigger();
}

// What the coverage manager asks of the program.
void InstallCoverageManager()
{
    frmCoverage::Repaint() = [] {
        ApplyMenus();
        RequestMapRepaint(0, false);
    };
    frmCoverage::Command() = RunCoverageCommand;
    frmCoverage::Recenter() = [](double lat, double lon) {
        if (frmDispJobMap* m = frmDispJobMap::Instance())
            m->RecenterMap(GeoPlace::Nad83(lat, lon));
    };
    Overlays().coverage.makeCompositeCovFile = [] {
        try {
            modCoverageStations::MakeCompositeCovFile();
        } catch (...) {
            bool show = true;
            modErrorTrap::ErrTrap("modPropagation:MakeCompositeCovFile:0", show, std::current_exception());
        }
    };
    JobWindows().releaseCoverage = [] {
        modCoverageStations::ReleaseCoverage();
        if (KeyWindow())
            KeyWindow()->close();
    };
}

FormEntry CoverageManagerEntry()
{
    return SingleWindow<frmCoverage>(
        [] {
            // Over the main window, clear of its menus, and back where it
            // was left at the next opening.
            auto* f = new frmCoverage(MainForm());
            modUtilForm::RememberPlace(f, "frmCoverage", false);
            return f;
        },
        false, [](frmCoverage& f) { f.activateWindow(); });
}
#endif

const WindowRow kCoverageWindows[] = {
    {"frmLRPopStudy", [] { return SingleWindow<frmLRPopStudy>([] { return new frmLRPopStudy(MainForm()); }, false); }},
#ifdef ORBALYX_HAVE_PROPMANAGER
    {"frmCoverage", CoverageManagerEntry},
#endif
};

const CommandRow kCoverageCommands[] = {
#ifdef ORBALYX_HAVE_PROPMANAGER
    {"mnuToolsExportCoverage_COV", commandrules::kJobViewFMTV, ExportCov},
    {"mnuToolsImportCoverage_cov", commandrules::kJobViewFMTV, ImportCov},
    {"mnuToolsExportCoverage_CSV", commandrules::kJobViewFMTV, ExportCsv},
    {"mnuToolsExportCoverageContour", commandrules::kJobViewFMTV, ExportContour},
#endif
    {"PropRunStop", commandrules::kFMTV, PropRunStop},
    {"PropQueue", commandrules::kFMTV, PropQueue},
    {"PropCover", commandrules::kFMTV, PropCover},
    {"AddToPropQueue", commandrules::kJobViewFMTV, AddToPropQueue},
};

}  // namespace

void StartPathLossClient() { StartClient(); }

void RegisterCoverage()
{
    InstallCoverageKey();
    RegisterWindows(kCoverageWindows);
#ifdef ORBALYX_HAVE_PROPMANAGER
    InstallCoverageManager();
#endif
    RegisterCommands(kCoverageCommands);
    // The server this program started ends with it; one it found running stays.
    RegisterShutdownStep(QStringLiteral("Quellbox"), [] { modQuellbox::ReleaseQuellbox(); });
    RegisterStartupStep(kHookSplash, QStringLiteral("PathLossClient"), [] { StartPathLossClient(); });
    RegisterModeChangeStep(QStringLiteral("PathLossMenus"), [](int mode) {
        ApplyMenus(mode);
        AttachClient(mode);
    });
}
