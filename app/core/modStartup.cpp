#include "app/core/StoredFlags.h"
#include "app/core/ComponentTrapHost.h"
#include "app/core/modStartup.h"

#include "app/core/AppFolders.h"
#include "app/core/SingleInstanceLock.h"
#include "app/core/StartupAbort.h"
#include "app/core/modDBUpdate.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modLookupTables.h"
#include "app/core/modMRU.h"
#include "app/core/modMainWindow.h"
#include "app/core/modSettings.h"
#include "app/core/modUtils.h"
#include "platform/tools/DatumShift.h"
#include "platform/tools/FileTools.h"
#include "platform/tools/GeoCalc.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/MsgBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <QTimer>
#include <QFileInfo>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

namespace {
struct NamedAction {
    QString name;
    StartupAction action;
};

struct Registry {
    std::map<QString, std::vector<NamedAction>> hooks;
    std::vector<std::pair<QString, ModeChangeAction>> modeSteps;
    std::vector<NamedAction> shutdownSteps;
    std::function<bool()> gpsActive;
    std::function<void()> closeLocalDb;
};

Registry& reg()
{
    static Registry r;
    return r;
}

// Where the datum shifts read their grids before the first start-up handed
// them its resource folder (set once, cleared by ResetStartupForTesting).
std::optional<std::filesystem::path>& GridsBeforeStartup()
{
    static std::optional<std::filesystem::path> folder;
    return folder;
}

// The work subfolders of the run, in the order start-up makes them.
const std::array<const char*, 4> kWorkSubfolders{"_36fmds", "_36amds", "_36tvds", "_35fmjs"};

// Free space below which start-up warns that work may fail (MB).
constexpr long kStartupFreeSpaceMB = 50;

const QString kTempKey = QStringLiteral("Temp");

std::string stepLocation(const QString& step) { return "modFMdb:Main:" + step.toStdString(); }

// Removes a folder of this run with what it holds; never anything that is not
// plainly a folder below the work folder or the work folder itself.
void removeWorkFolder(const QString& folder)
{
    const QString clean = QDir::cleanPath(folder);
    if (clean.isEmpty() || !QDir::isAbsolutePath(clean) || clean == QLatin1String("/") ||
        clean == QDir::cleanPath(QDir::homePath()))
        return;
    QDir(clean).removeRecursively();
}

QString versionText()
{
    const QStringList parts = QCoreApplication::applicationVersion().split(QLatin1Char('.'));
    auto part = [&](int i) { return QString::number(parts.value(i).toInt()); };
    return part(0) + QLatin1Char('.') + part(1) + QLatin1Char('.') + part(2);
}

// --- The built-in steps -------------------------------------------------------

// Why nothing can be written into the data folder; "" when a file can be. The
// mode bits count as well as the system's answer: a folder made read-only is
// refused even to a user (root) whom the system would let write there.
QString dataFolderProblem(const QString& folder)
{
    const QFileInfo info(folder);
    if (info.exists() && !info.isDir())
        return QStringLiteral("It is not a folder.");
    if (!info.exists() && !QDir().mkpath(folder))
        return QStringLiteral("It cannot be made (") + QString::fromLocal8Bit(std::strerror(errno)) +
               QStringLiteral(").");
    constexpr auto kAnyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    if (!(QFileInfo(folder).permissions() & kAnyWrite))
        return QStringLiteral("The folder is read-only.");
    const QByteArray probe =
        QFile::encodeName(QDir(folder).filePath(QStringLiteral(".write-test-%1").arg(QCoreApplication::applicationPid())));
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno)) + QLatin1Char('.');
    ::close(fd);
    ::unlink(probe.constData());
    return QString();
}

void stepSingleInstance()
{
    auto& g = Globals();
    const QString folder = QString::fromStdString(AppFolders::UserFolder().string());
    // A folder the program cannot write is said as such: the instance lock
    // that cannot be made there is no sign of another run.
    if (const QString why = dataFolderProblem(folder); !why.isEmpty()) {
        MsgBox(QStringLiteral("The data folder cannot be written:\r\n") + QDir::toNativeSeparators(folder) +
                   QStringLiteral("\r\n") + why,
               vbOKOnly + vbCritical, g.AppTitle);
        throw StartupAbort("data folder not writable", 1);
    }
    auto lock = std::make_shared<SingleInstanceLock>(QDir(folder).filePath(g.AppTitle.toLower() + ".lock"));
    if (!lock->TryLock()) {
        MsgBox(g.AppTitle + QStringLiteral(" is already running!"), vbOKOnly + vbExclamation, g.AppTitle);
        throw StartupAbort("already running", 1);
    }
    g.InstanceLock = std::move(lock);
}

void stepWorkFolders()
{
    auto& g = Globals();
    // Only now, with this user's single instance held, can a work folder of
    // another run be known to be left over.
    AppFolders::RemoveStaleTempWorkFolders();
    QString temp;
    try {
        temp = QString::fromStdString(AppFolders::TempWorkFolder().string());
    } catch (const std::exception&) {
        temp.clear();
    }
    // Without its own work folder the program would unpack databases and jobs
    // into whatever folder it was started from: it stops here instead.
    if (temp.isEmpty() || !QFileInfo(temp).isDir()) {
        MsgBox(QStringLiteral("Cannot create the temporary work folder.\r\n") + temp, vbOKOnly + vbCritical,
               g.AppTitle);
        throw StartupAbort("work folder not made", 1);
    }
    g.gTempFolder = temp;
    g.gUserFolder = QString::fromStdString(AppFolders::UserFolder().string());
    // Components and the path-loss server find this run's work folder here.
    Settings().SaveSetting(kCommonApp, QStringLiteral("Folders"), kTempKey, g.gTempFolder);
}

void stepInstallFolder()
{
    auto& g = Globals();
    g.gProgramVersion = versionText();
    modErrorTrap::SetProgramIdentity(g.AppTitle.toStdString(), "orbalyx");
    g.gInstallFolder = QString::fromStdString(AppFolders::ResourceFolder().string());
    if (g.gInstallFolder.isEmpty() || !QFileInfo(g.gInstallFolder).isDir()) {
        MsgBox(QStringLiteral("Corrupted Installation! Cannot Continue."), vbOKOnly + vbCritical,
               QStringLiteral("Registry Mismatch:"));
        throw StartupAbort("installation folder missing", 1);
    }
    g.DataFolder = g.gInstallFolder;
}

void stepSystemCheck()
{
    auto& g = Globals();
    // Every database of the program is an SQLite file; 3.8 brought what the
    // queries rely on (partial indexes, CTEs came later but are not used).
    if (sqlite3_libversion_number() < 3008000) {
        MsgBox(QStringLiteral("SQLite 3.8 or higher must be installed for ") + g.AppTitle, vbOKOnly + vbCritical,
               g.AppTitle);
        throw StartupAbort("database layer too old", 1);
    }
    if (modUtils::CheckFreeSpace(kStartupFreeSpaceMB, g.gTempFolder.toStdString()))
        MsgBox(QStringLiteral("Less than %1 MB of disk space is free for the work folder:\r\n%2\r\n"
                              "Unpacking databases and opening jobs may fail.")
                   .arg(kStartupFreeSpaceMB)
                   .arg(g.gTempFolder),
               vbOKOnly + vbExclamation, g.AppTitle);
}

void stepWorkSubfolders()
{
    auto& g = Globals();
    const QDir temp(g.gTempFolder);
    for (const char* name : kWorkSubfolders) {
        const QString path = temp.filePath(QLatin1String(name));
        removeWorkFolder(path);   // errors of the delete and the make are ignored
        temp.mkpath(QLatin1String(name));
    }
    g.gFMWorkFolder = temp.filePath(QStringLiteral("_36fmds"));
    g.gAMWorkFolder = temp.filePath(QStringLiteral("_36amds"));
    g.gTVWorkFolder = temp.filePath(QStringLiteral("_36tvds"));
    g.gJobsTempFolder = temp.filePath(QStringLiteral("_35fmjs"));
}

void stepSettings()
{
    LoadRegSettings();
    LoadFolders();
    // NAD-27/NAD-83 grids come from the resource folder, handed over once as
    // soon as it is known, before any step that may convert a coordinate
    // (handing it over later would drop grids already read).
    if (!GridsBeforeStartup())
        GridsBeforeStartup() = DatumShift::Instance().GridFolderSetting();
    DatumShift::Instance().SetResourceFolder(Globals().gResourceFolder.toStdString());
}

void stepLookupTables()
{
    InitLULCNames();
    InitNormalDeviateTable();
    InitDisp_FieldNames();
}

void stepPathsAndMarks()
{
    auto& g = Globals();
    const QDir res(g.gResourceFolder);
    const QDir user(g.gUserFolder);
    g.gHelpFile = res.filePath(QStringLiteral("Orbalyx.chm"));
    g.gZipDBPath = res.filePath(QStringLiteral("ZipCents.mdb"));
    // The local pattern store lies beside the local user database, which the
    // program rewrites, so both live in the per-user folder.
    g.gLocalAntDataPath = user.filePath(QStringLiteral("LocalAntData.lpf"));
    g.gLocalAntDescPath = user.filePath(QStringLiteral("LocalAntData.fam"));
    g.gHiddenMark = QString(QChar(0x00A4));      // Windows-1252 code 164
    g.gHighlightMark = QString(QChar(0x00BB));   // Windows-1252 code 187
}

void stepMode(int mode) { ChangeModeTo(mode); }

void stepLocalDatabasePath()
{
    auto& g = Globals();
    const QDir res(g.gResourceFolder);
    const QDir user(g.gUserFolder);
    // The shipped copy is read-only; the user's edits go to a copy of their own.
    for (const char* name : {"LocalFMData.fmd", "LocalAntData.lpf", "LocalAntData.fam"}) {
        const QString mine = user.filePath(QLatin1String(name));
        const QString shipped = res.filePath(QLatin1String(name));
        if (!QFileInfo::exists(mine) && QFileInfo::exists(shipped)) {
            try {
                FileTools::CopyFile(shipped, mine, false);
            } catch (const FileError&) {
                // The local database opener makes a new one when none is there.
            }
        }
    }
    g.gLocalDBPath = user.filePath(QStringLiteral("LocalFMData.fmd"));
}

void stepDatabaseUpdateCheck() { CheckDatabaseUpdateStatus(); }

void stepCommandLineJob()
{
    auto& g = Globals();
    if (g.gCommandLineJob.isEmpty())
        return;
    if (auto* w = MainWindow())
        w->RunItem(QStringLiteral("OpenJob"), g.gCommandLineJob);
}

void runHook(const QString& hook)
{
    const auto it = reg().hooks.find(hook);
    if (it == reg().hooks.end())
        return;
    for (const auto& step : it->second) {
        try {
            step.action();
        } catch (const StartupAbort&) {
            throw;
        } catch (...) {
            bool show = true;
            modErrorTrap::ErrTrap(stepLocation(step.name), show, std::current_exception());
        }
    }
}

struct Step {
    QString name;
    std::function<void(const CommandLine&)> action;   // empty: a hook point
};

std::vector<Step> steps()
{
    auto plain = [](void (*f)()) { return [f](const CommandLine&) { f(); }; };
    return {
        {"SingleInstance", plain(stepSingleInstance)},
        {"WorkFolders", plain(stepWorkFolders)},
        {"InstallFolder", plain(stepInstallFolder)},
        {kHookClientApp, {}},
        {"ToolbarKeys", plain(InitToolbarKeys)},
        {"SystemCheck", plain(stepSystemCheck)},
        {"WorkSubfolders", plain(stepWorkSubfolders)},
        {"Settings", plain(stepSettings)},
        {kHookMapModule, {}},
        {"Classes", plain(InitClasses)},
        {kHookSeparationTables, {}},
        {"LookupTables", plain(stepLookupTables)},
        {kHookTables, {}},
        {"PathsAndMarks", plain(stepPathsAndMarks)},
        {"Mode", [](const CommandLine& c) { stepMode(c.mode); }},
        {"LocalDatabasePath", plain(stepLocalDatabasePath)},
        {kHookLocalDatabase, {}},
        {kHookUnpackOnStartup, {}},
        {kHookSplash, {}},
        {"DatabaseUpdateCheck", plain(stepDatabaseUpdateCheck)},
        {"CommandLineJob", plain(stepCommandLineJob)},
    };
}

// The unpack hook runs only when the settings ask for it, inside the task
// name the processing runner expects.
void runUnpackOnStartup()
{
    auto& g = Globals();
    if (!storedflags::Read(storedflags::kDBLoadOnStartup) || reg().hooks.count(kHookUnpackOnStartup) == 0)
        return;
    g.gFMDBPath = QDir(g.DatabaseFolder).filePath(g.gDataFile);
    g.gProcessingTask = QStringLiteral("UnPackDatabase");
    try {
        runHook(kHookUnpackOnStartup);
    } catch (...) {
        g.gProcessingTask.clear();
        throw;
    }
    g.gProcessingTask.clear();
}

// The splash window is created with the hidden mark at "S"; the mark goes back
// to its working value afterwards.
void runSplash()
{
    auto& g = Globals();
    if (reg().hooks.count(kHookSplash) == 0)
        return;
    const QString mark = g.gHiddenMark;
    g.gHiddenMark = QStringLiteral("S");
    try {
        runHook(kHookSplash);
    } catch (...) {
        g.gHiddenMark = mark;
        throw;
    }
    g.gHiddenMark = mark;
}
} // namespace

CommandLine ParseCommandLine(const QStringList& args)
{
    CommandLine c;
    bool modeGiven = false;
    for (const QString& raw : args) {
        const QString a = raw.trimmed();
        if (a.startsWith(QLatin1String("START="), Qt::CaseInsensitive))
            modeGiven = true;
        if (a.compare(QLatin1String("START=AM"), Qt::CaseInsensitive) == 0)
            c.mode = ModeAM;
        else if (a.compare(QLatin1String("START=TV"), Qt::CaseInsensitive) == 0)
            c.mode = ModeTV;
        else if (a == QLatin1String("--quit-after-start"))
            c.quitAfterStart = true;
        else if (a == QLatin1String("--help") || a == QLatin1String("-h"))
            c.help = true;
        else if (a.startsWith(QLatin1String("START="), Qt::CaseInsensitive) &&
                 a.compare(QLatin1String("START=FM"), Qt::CaseInsensitive) != 0)
            c.unknownStart = a;
        else if (a.startsWith(QLatin1String("START="), Qt::CaseInsensitive))
            c.mode = ModeFM;
        else if (c.jobFile.isEmpty()) {
            QString path = a;
            if (path.size() >= 2 && path.startsWith(QLatin1Char('"')) && path.endsWith(QLatin1Char('"')))
                path = path.mid(1, path.size() - 2);
            const QString ext = QFileInfo(path).suffix().toLower();
            if (ext == QLatin1String("fmj") || ext == QLatin1String("amj") || ext == QLatin1String("tvj"))
                c.jobFile = QFileInfo(path).absoluteFilePath();
        }
    }
    // A job is read in its own service's mode unless START= says otherwise.
    if (!modeGiven && !c.jobFile.isEmpty()) {
        const QString ext = QFileInfo(c.jobFile).suffix().toLower();
        c.mode = ext == QLatin1String("amj") ? ModeAM : ext == QLatin1String("tvj") ? ModeTV : ModeFM;
    }
    return c;
}

QString CommandLineHelp()
{
    return QStringLiteral(
        "Usage: orbalyx [START=FM|AM|TV] [job file]\n"
        "\n"
        "  START=FM|AM|TV   the program mode to start in (FM when not given)\n"
        "  job file         an FM (.fmj), AM (.amj) or TV (.tvj) job file to open once the program is up,\n"
        "                   in its own mode unless START= is given\n"
        "  --help, -h       print this text and exit\n");
}

void RegisterStartupStep(const QString& hook, const QString& name, StartupAction action)
{
    reg().hooks[hook].push_back({name, std::move(action)});
}

bool StartupHookRegistered(const QString& hook)
{
    const auto it = reg().hooks.find(hook);
    return it != reg().hooks.end() && !it->second.empty();
}

QStringList StartupStepNames()
{
    QStringList names;
    for (const auto& s : steps()) {
        if (s.action) {
            names << s.name;
            continue;
        }
        const auto it = reg().hooks.find(s.name);
        if (it != reg().hooks.end())
            for (const auto& h : it->second)
                names << h.name;
    }
    return names;
}

std::optional<int> Main(const QStringList& args)
{
    // From here on a component's error reached from a window asks the user.
    InstallComponentTrapHost();
    const CommandLine cmd = ParseCommandLine(args);
    Globals().gCommandLineJob = cmd.jobFile;
    // A read-only settings folder is told once; start-up goes on, with the
    // shipped station databases installed in the per-user data folder.
    KeepSettingsInMemoryWhenUnwritable();
    if (!cmd.unknownStart.isEmpty()) {
        const QString text = QStringLiteral("Unknown start mode \"") + cmd.unknownStart +
                             QStringLiteral("\" (use START=FM, START=AM or START=TV): starting in ") +
                             ModeName(cmd.mode) + QStringLiteral(" mode.");
        modErrorTrap::WriteErrorLog(text.toStdString());
        MsgBox(text, vbOKOnly + vbExclamation, Globals().AppTitle);
    }
    for (const auto& s : steps()) {
        try {
            if (s.action)
                s.action(cmd);
            else if (s.name == kHookUnpackOnStartup)
                runUnpackOnStartup();
            else if (s.name == kHookSplash)
                runSplash();
            else
                runHook(s.name);
        } catch (const StartupAbort& abort) {
            return abort.exitCode();
        } catch (...) {
            bool show = true;
            modErrorTrap::ErrTrap(stepLocation(s.name), show, std::current_exception());
        }
    }
    if (auto* w = MainWindow())
        w->ShowMain();
    return std::nullopt;
}

void RegisterModeChangeStep(const QString& name, ModeChangeAction action)
{
    reg().modeSteps.emplace_back(name, std::move(action));
}

void ChangeModeTo(int newMode)
{
    auto& g = Globals();
    if (newMode == g.gProgramMode)
        return;
    // The old mode's list is stored first; a list that cannot be stored (full
    // disk, unwritable per-user folder) is reported but does not keep the user
    // in the old mode.
    try {
        if (g.gProgramMode >= 0)
            SaveMRU(g.gProgramMode);
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("modFMdb:ChangeModeTo:1", show, std::current_exception());
    }
    // Each registered step (folders, draw order) stands alone: one that fails
    // is reported and the switch goes on, so the program never stays without
    // a mode (start-up) or between two.
    for (const auto& [name, action] : reg().modeSteps) {
        try {
            action(newMode);
        } catch (...) {
            bool show = true;
            modErrorTrap::ErrTrap("modFMdb:ChangeModeTo:" + name.toStdString(), show, std::current_exception());
        }
    }
    int line = 3;
    try {
        LoadMRU(newMode);
        g.gProgramMode = newMode;
        line = 4;
        bool spherical = false;   // FM and TV: 47 CFR 73.208(c) flat-earth distances
        if (newMode == ModeAM)
            spherical = !storedflags::Read(storedflags::kFlatEarth);
        GeoCalc::Instance().SetSphericalEarth(spherical);
        line = 5;
        if (auto* w = MainWindow()) {
            w->initMainButtons();
            w->SetButtonState(QStringLiteral("PgmMode"), QStringLiteral("PgmMode"), 1);
            w->My_Buttons();
        }
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("modFMdb:ChangeModeTo:" + std::to_string(line), show, std::current_exception());
    }
}

bool CyclePgmMode()
{
    auto& g = Globals();
    if (!g.gJobDBPath.isEmpty() || g.gProgramMode < 0)
        return false;
    if (auto* w = MainWindow())
        w->UnloadAllWindows();
    const int next = g.gProgramMode == ModeFM ? ModeAM : g.gProgramMode == ModeAM ? ModeTV : ModeFM;
    ChangeModeTo(next);
    return g.gProgramMode == next;
}

void RegisterShutdownStep(const QString& name, std::function<void()> action)
{
    reg().shutdownSteps.push_back({name, std::move(action)});
}

void SetGpsActiveQuery(std::function<bool()> query) { reg().gpsActive = std::move(query); }

void SetCloseLocalDatabase(std::function<void()> closer) { reg().closeLocalDb = std::move(closer); }

bool ShutDownProgram()
{
    auto& g = Globals();
    g.gShuttingDown = true;
    try {
        SaveRegSettings();
        SaveMRU(g.gProgramMode);
    } catch (...) {
        bool show = false;
        modErrorTrap::ErrTrap("modFMdb:ShutDownProgram:1", show, std::current_exception());
    }

    if (reg().gpsActive && reg().gpsActive()) {
        MsgBox(QStringLiteral("Cannot shutdown while GPS is Active.\r\nStop the GPS Utility to complete the "
                              "shutdown process."),
               vbOKOnly, g.AppTitle);
        g.gShuttingDown = false;   // the program goes on as before
        return false;
    }

    auto ignoring = [](const std::function<void()>& f) {
        try {
            f();
        } catch (...) {
        }
    };
    ignoring([&] { Settings().DeleteSetting(kCommonApp, QStringLiteral("Folders"), kTempKey); });

    // The local user database is packed back from its work copy, which lies in
    // a work folder, so it goes before any work folder is deleted.
    if (!g.gLocalWorkDBPath.isEmpty() && reg().closeLocalDb)
        ignoring(reg().closeLocalDb);

    for (const auto& step : reg().shutdownSteps)
        ignoring(step.action);

    ignoring([] {
        if (MainWindowLoaded())
            MainWindow()->UnloadAllWindows();
    });
    ignoring([] {
        if (MainWindowLoaded())
            MainWindow()->CloseMain();
        UnloadMainWindow();
    });

    ReleaseRunFolders();
    // An exit request reaches only an event loop that runs: one made before
    // the main loop has started (a close during start-up) would be lost, and
    // the loop started afterwards would run on with no window. Such a request
    // waits for the loop instead.
    if (QThread::currentThread()->loopLevel() > 0)
        QCoreApplication::exit(0);
    else if (auto* app = QCoreApplication::instance())
        QTimer::singleShot(0, app, [] { QCoreApplication::exit(0); });
    return true;
}

void ReleaseRunFolders()
{
    GlobalState& g = Globals();
    if (!g.gTempFolder.isEmpty()) {
        const QDir temp(g.gTempFolder);
        for (const char* name : {"_36fmds", "_36amds", "_35fmjs"})
            removeWorkFolder(temp.filePath(QLatin1String(name)));
        removeWorkFolder(g.gTempFolder);
    }
    try {
        AppFolders::RemoveTempWorkFolder();
    } catch (...) {
    }
    g.InstanceLock.reset();
}

void ResetStartupForTesting()
{
    reg() = Registry{};
    Globals().InstanceLock.reset();
    // The start-up handed its resource folder to the datum shifts; that folder
    // may be gone with the run, so the grids go back to where they were read
    // from before it.
    if (GridsBeforeStartup()) {
        DatumShift::Instance().SetGridFolder(*GridsBeforeStartup());
        GridsBeforeStartup().reset();
    }
}
