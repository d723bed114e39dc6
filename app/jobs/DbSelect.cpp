#include "app/jobs/DbSelect.h"

#include "app/core/modErrorTrap.h"
#include "app/core/StoredFlags.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/modFormState.h"
#include "app/jobs/JobHooks.h"
#include "app/jobs/StationDbPacker.h"
#include "app/jobs/modDbState.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"

#include <QDir>
#include <QFileInfo>

namespace {

enum class Service { FM, TV, AM };

struct Hooks {
    UnpackRunner runner;
    std::function<void()> changed;
    bool running[3] = {false, false, false};
};

Hooks& hooks()
{
    static Hooks h;
    return h;
}

struct DialogTraits {
    const char* proc;
    const char* title;
    const char* ext;
    const char* filter;
    const char* task;
};

DialogTraits traitsOf(Service s)
{
    switch (s) {
    case Service::FM:
        return {"GetFMDDialog", "Select FM Master DataBase", "fmd", "FM Master Database (*.fmd)|*.fmd", "UnPackDatabase"};
    case Service::TV:
        return {"GetTVDDialog", "Select TV Master DataBase", "tvd", "TV Master Database (*.tvd)|*.tvd", "UnPackTVDatabase"};
    case Service::AM:
    default:
        return {"GetAMDDialog", "Select AM DataBase", "amd", "AM Database (*.amd)|*.amd", "UnPackAMDatabase"};
    }
}

QString& packedPathOf(Service s)
{
    switch (s) {
    case Service::FM: return Globals().gFMDBPath;
    case Service::TV: return DbState().gTVDBPath;
    case Service::AM:
    default: return DbState().gAMDBPath;
    }
}

QString& workPathOf(Service s)
{
    switch (s) {
    case Service::FM: return DbState().gFMWorkDBPath;
    case Service::TV: return DbState().gTVWorkDBPath;
    case Service::AM:
    default: return DbState().gAMWorkDBPath;
    }
}

QString& rememberedNameOf(Service s)
{
    switch (s) {
    case Service::FM: return Globals().gDataFile;
    case Service::TV: return DbState().tvDataFile;
    case Service::AM:
    default: return DbState().amDataFile;
    }
}

std::string key(const char* proc) { return std::string("frmMain/") + proc; }

QString initialFolder(const std::string& dialogKey)
{
    const QString remembered = QString::fromStdString(modUtilForm::GetMRUFolder(dialogKey));
    return remembered.isEmpty() ? Globals().DatabaseFolder : remembered;
}

// The antenna pattern database and description file of an FM database: the
// same name with its last three characters replaced by "pat" and "fam".
// A database that comes without patterns (no pattern file beside it, or one
// of no bytes, as a builder wrote for inputs without patterns) has no pattern
// database: nothing to match and nothing to ask for.
bool holdsPatterns(const QString& file) { return QFileInfo(file).isFile() && QFileInfo(file).size() > 0; }

void findPatternFiles(const QString& dbName)
{
    auto& g = Globals();
    const QString pattern = dbName.left(dbName.size() - 3) + QStringLiteral("pat");
    const QString kContour = QStringLiteral("Contour"), kKey = QStringLiteral("Con_PatternDatabase");
    if (!holdsPatterns(pattern)) {
        // An empty file is named in the log: a builder's leftover the user
        // may wonder about. A setting that names a file holding no pattern
        // (an earlier run took it) goes, so the contours read the program's
        // own pattern file.
        if (QFileInfo(pattern).isFile())
            modErrorTrap::WriteErrorLog(("Antenna patterns: " + QDir::toNativeSeparators(pattern) +
                                         QStringLiteral(" is empty (0 bytes): it holds no patterns and is not used as "
                                                        "the pattern database"))
                                            .toStdString());
        for (const QString& key : {kKey, QStringLiteral("Con_AntDescript")}) {
            const QString kept = Settings().GetSetting(g.AppTitle, kContour, key, QString());
            if (!kept.isEmpty() && QFileInfo(kept).isFile() && QFileInfo(kept).size() == 0)
                Settings().DeleteSetting(g.AppTitle, kContour, key);
        }
        return;
    }
    Settings().SaveSetting(g.AppTitle, kContour, kKey, pattern);
    const QString fam = dbName.left(dbName.size() - 3) + QStringLiteral("fam");
    Settings().SaveSetting(g.AppTitle, kContour, QStringLiteral("Con_AntDescript"),
                           QFileInfo(fam).isFile() ? fam : QDir(g.gResourceFolder).filePath(QStringLiteral("fcc.fam")));
}

QString runDialog(Service service, bool open_db, QString& db_name)
{
    auto& g = Globals();
    auto& h = hooks();
    const int idx = static_cast<int>(service);
    // The runner counts as loaded only while it runs: its one shared window
    // lives on hidden after its first task, and taking that for a running
    // task made every later database choice end without a word.
    if (ProcessingRunnersLoaded() > 0 || g.gBusy || h.running[idx])
        return {};
    h.running[idx] = true;
    struct FlagOff {
        bool& f;
        ~FlagOff() { f = false; }
    } off{h.running[idx]};

    const DialogTraits traits = traitsOf(service);
    QString result;
    int step = 2;
    try {
        if (db_name.isEmpty()) {
            FileDialogOptions o;
            o.title = QString::fromLatin1(traits.title);
            o.defaultSuffix = QString::fromLatin1(traits.ext);
            o.initialFolder = initialFolder(key(traits.proc));
            o.fileName = rememberedNameOf(service);
            o.filter = QString::fromLatin1(traits.filter);
            const auto chosen = CurrentDialogService().GetOpenFileName(o);
            if (!chosen || chosen->isEmpty())
                return {};
            db_name = *chosen;
        }
        step = 3;
        modUtilForm::SaveMRUFolder(key(traits.proc), QFileInfo(db_name).absolutePath().toStdString());
        if (!open_db)
            return db_name;
        step = 5;
        if (storedflags::Read(storedflags::kDBMRUDefault))
            g.DatabaseFolder = QFileInfo(db_name).absolutePath();
        step = 6;
        const QString keptPacked = packedPathOf(service);
        const QString keptWork = workPathOf(service);
        packedPathOf(service) = db_name;
        g.gProcessingTask = QString::fromLatin1(traits.task);
        if (h.runner)
            h.runner(g.gProcessingTask);
        else
            RunUnpackTask(g.gProcessingTask);
        g.gProcessingTask.clear();
        step = 7;
        if (!workPathOf(service).isEmpty()) {
            result = workPathOf(service);
            if (h.changed)
                h.changed();
            if (storedflags::Read(storedflags::kDBMRUDefault))
                rememberedNameOf(service) = QFileInfo(db_name).fileName();
            if (service == Service::FM) {
                step = 9;
                findPatternFiles(db_name);
            }
        } else {
            // The check has told the user which file it refused and why; a
            // second box saying less adds nothing.
            // The database in use before the choice stays in use.
            packedPathOf(service) = keptPacked;
            workPathOf(service) = keptWork;
        }
    } catch (...) {
        g.gProcessingTask.clear();
        bool show = true;
        modErrorTrap::ErrTrap(std::string("frmMain:") + traits.proc + ":" + std::to_string(step), show,
                              std::current_exception());
    }
    return result;
}

}  // namespace

QString GetFMDDialog(bool open_db, QString& db_name) { return runDialog(Service::FM, open_db, db_name); }
QString GetTVDDialog(bool open_db, QString& db_name) { return runDialog(Service::TV, open_db, db_name); }
QString GetAMDDialog(bool open_db, QString& db_name) { return runDialog(Service::AM, open_db, db_name); }

void SetUnpackRunner(UnpackRunner runner) { hooks().runner = std::move(runner); }
void SetDatabaseChangedHook(std::function<void()> hook) { hooks().changed = std::move(hook); }

void ResetDbSelectForTests() { hooks() = Hooks{}; }
