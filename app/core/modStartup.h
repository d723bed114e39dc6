// Program start-up (Main), the mode switch (ChangeModeTo) and the shutdown
// (ShutDownProgram).
//
// Main runs an ordered list of named steps. Steps of this module are built in;
// other parts of the program add theirs at named hook points (for example the
// separation tables at kHookSeparationTables) with RegisterStartupStep before
// Main runs. A hook with nothing registered is simply skipped.
//
// Order of the steps:
//   SingleInstance       refuse a second copy ("<title> is already running!")
//   WorkFolders          private work folder of this run (none: start-up ends),
//                        per-user folder
//   InstallFolder        the installed data; "Corrupted Installation! Cannot Continue."
//   [ClientApp]          hook: hand the program's identity to components
//   ToolbarKeys          the toolbar key table
//   SystemCheck          SQLite present, free space on the work folder's drive
//   WorkSubfolders       _36fmds, _36amds, _36tvds, _35fmjs made afresh
//   Settings             LoadRegSettings, LoadFolders, the datum-shift grids' folder
//   [MapModule]          hook: map module, census
//   Classes              InitClasses
//   [SeparationTables]   hook: InitMinSeps, right after the class table
//   LookupTables         land use classes, normal deviates, display-field tables
//   [Tables]             hook: contour, AM and TV initialisation and the like
//   PathsAndMarks        help file, ZIP-code database, local pattern files,
//                        station marks
//   Mode                 ChangeModeTo(mode from the command line)
//   LocalDatabasePath    gLocalDBPath (a per-user copy of the shipped file)
//   [LocalDatabase]      hook: open the local user database or create it
//   [UnpackOnStartup]    hook: unpack the default FM database (gDBoptLoadOnStartup)
//   [Splash]             hook: the splash window, with the hidden mark at "S"
//   DatabaseUpdateCheck  newer station databases on the update server
//   CommandLineJob       open a job file named on the command line
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

inline const QString kHookClientApp = QStringLiteral("ClientApp");
inline const QString kHookMapModule = QStringLiteral("MapModule");
inline const QString kHookSeparationTables = QStringLiteral("SeparationTables");
inline const QString kHookTables = QStringLiteral("Tables");
inline const QString kHookLocalDatabase = QStringLiteral("LocalDatabase");
inline const QString kHookUnpackOnStartup = QStringLiteral("UnpackOnStartup");
inline const QString kHookSplash = QStringLiteral("Splash");

// What the command line asks for.
struct CommandLine {
    int mode = 0;              // "START=AM" 1, "START=TV" 2; else the job file's service; else 0 (FM)
    QString jobFile;           // first argument ending ".fmj", ".amj" or ".tvj" (any case)
    bool quitAfterStart = false;   // "--quit-after-start": start, then shut down (testing aid)
    bool help = false;             // "--help" or "-h": print the accepted arguments and exit
    QString unknownStart;          // a "START=" argument naming no mode (reported; FM is used)
};
// The text "--help" prints.
QString CommandLineHelp();
// Arguments without the program name.
CommandLine ParseCommandLine(const QStringList& args);

using StartupAction = std::function<void()>;
// Adds a step at a hook point; steps of one hook run in registration order.
void RegisterStartupStep(const QString& hook, const QString& name, StartupAction action);
// True when at least one step is registered at the hook point.
bool StartupHookRegistered(const QString& hook);
// The names of the steps Main will run, in order (hooks expanded).
QStringList StartupStepNames();

// Runs the start-up. nullopt: the program is up and its main window shown;
// otherwise the exit code the process should end with (start-up refused).
std::optional<int> Main(const QStringList& args);

// Switches the program mode (0 FM, 1 AM, 2 TV). Nothing when it is the current
// mode. Stores the old mode's recent-job list, runs the registered mode steps
// (folders, draw order), loads the new mode's recent-job list, sets the mode
// and the geodesy model (FM and TV flat earth per 47 CFR 73.208(c); AM the
// inverse of the "AMMap"/"FlatEarth" setting, default True), then rebuilds the
// main window's toolbar. A failing step (or a list that cannot be stored) is
// reported through the error trap and the switch goes on.
void ChangeModeTo(int newMode);
using ModeChangeAction = std::function<void(int newMode)>;
void RegisterModeChangeStep(const QString& name, ModeChangeAction action);

// The main window's mode command "PgmMode": with no job open (gJobDBPath empty)
// cycles FM, AM, TV, FM; nothing while a job is open or before a mode is chosen.
// Returns true when the mode changed.
bool CyclePgmMode();

// Shutdown. Saves the settings and the recent-job list; refuses while GPS
// tracking is active ("Cannot shutdown while GPS is Active." ...), leaving the
// program running normally (false). Otherwise closes the local user database,
// runs the registered shutdown steps, unloads every window, deletes the work
// folders, releases the single-instance lock and asks the event loop to end
// with code 0 (true).
bool ShutDownProgram();
// What the run holds outside itself, let go without a window or a question:
// the work folders are deleted and the single-instance lock released. The
// last step of ShutDownProgram, and all that can be done when the process is
// being ended from under the program (the display went away).
void ReleaseRunFolders();
void RegisterShutdownStep(const QString& name, std::function<void()> action);
// The GPS tracking test (the GPS tool registers it; none: not tracking).
void SetGpsActiveQuery(std::function<bool()> query);
// Closes the local user database (packs it back); run before any work folder
// is deleted.
void SetCloseLocalDatabase(std::function<void()> closer);

// Clears every registration and the instance lock (tests).
void ResetStartupForTesting();
