/*
 * Carries the local database from its packed file to a work copy at start-up and back again at
 * shutdown. The steps meet in gLocalWorkDBPath, where an empty path means no database is open and
 * closeLocaldb then does nothing. The flag localPackedDamaged, set at start-up, tells closeLocaldb
 * whether the packed file may become the backup.
 */
#include "app/jobs/LocalDb.h"

#include "app/core/modGlobals.h"
#include "app/core/modStartup.h"
#include "app/jobs/JobSchema.h"
#include "app/jobs/StationDbCheck.h"
#include "app/jobs/StationDbPacker.h"
#include "app/jobs/modDbState.h"
#include "platform/tools/FileTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString localWorkFolder()
{
    const auto& g = Globals();
    return g.gFMWorkFolder.isEmpty() ? QDir(g.gTempFolder).filePath(QStringLiteral("_36fmds")) : g.gFMWorkFolder;
}

}  // namespace

// Expects a dot and three letters at the end: "x.fmdb" would give "x..bak".
QString LocalBackupPath(const QString& packedPath) { return packedPath.left(packedPath.size() - 4) + QStringLiteral(".bak"); }

QString openLocaldb(const QString& packedPath)
{
    return ExpandCheckedWorkCopy(packedPath, &ValidFMDFile, "Function openLocaldb4");
}

void closeLocaldb()
{
    auto& g = Globals();
    // The path is not cleared after a close, so the file test is what makes a second call
    // harmless.
    if (g.gLocalWorkDBPath.isEmpty() || !QFileInfo(g.gLocalWorkDBPath).isFile())
        return;
    // The step number ends the name given to FMdbTrap: "closeLocaldb3" means the packing failed.
    int step = 1;
    try {
        step = 2;
        if (QFileInfo(g.gLocalDBPath).isFile() && !DbState().localPackedDamaged)
            FileTools::CopyFile(g.gLocalDBPath, LocalBackupPath(g.gLocalDBPath), true);
        step = 3;
        StationDbPacker::Pack(g.gLocalWorkDBPath, g.gLocalDBPath, 9);
        // Cleared only once the pack has succeeded, as the file may then serve as a backup again.
        DbState().localPackedDamaged = false;
        step = 4;
        FileTools::DeleteFile(g.gLocalWorkDBPath);
    } catch (...) {
        FMdbTrap("Sub closeLocaldb" + std::to_string(step), std::current_exception());
    }
}

void makenewLOdb()
{
    auto& g = Globals();
    try {
        const QString folder = localWorkFolder();
        FileTools::CheckFolder(folder);
        g.gLocalWorkDBPath = FreshWorkName(folder, QStringLiteral(".tmp"));
        if (CreateEmptyLocalDB(g.gLocalWorkDBPath))
            closeLocaldb();
    } catch (...) {
        FMdbTrap("Sub makenewLOdb2", std::current_exception());
    }
    // Replaces the name of the work file that closeLocaldb has packed and deleted.
    g.gLocalWorkDBPath = openLocaldb(g.gLocalDBPath);
}

void OpenLocalDatabaseAtStartup()
{
    auto& g = Globals();
    auto& s = DbState();
    s.localPackedDamaged = false;
    g.gLocalWorkDBPath = openLocaldb(g.gLocalDBPath);
    if (!g.gLocalWorkDBPath.isEmpty())
        return;
    // Anything of that name, even a folder, counts as present and keeps a new database from being
    // made.
    if (!QFileInfo(g.gLocalDBPath).exists()) {
        makenewLOdb();
        return;
    }
    // The user's file is there but unusable: keep it, and work from the
    // backup when that one is good. The shutdown then packs the work copy
    // over the damaged file but leaves the good backup as it is.
    s.localPackedDamaged = true;
    const QString backup = LocalBackupPath(g.gLocalDBPath);
    // A failed copy is passed over, so the backup is still tried.
    try {
        const QString aside = g.gLocalDBPath.left(g.gLocalDBPath.size() - 4) + QStringLiteral(".damaged");
        FileTools::CopyFile(g.gLocalDBPath, aside, true);
    } catch (const std::exception&) {
    }
    g.gLocalWorkDBPath = openLocaldb(backup);
}

void RegisterDatabaseStartupSteps()
{
    RegisterStartupStep(kHookLocalDatabase, QStringLiteral("OpenLocalDatabase"), [] { OpenLocalDatabaseAtStartup(); });
    RegisterStartupStep(kHookUnpackOnStartup, QStringLiteral("UnPackDatabase"),
                        [] { RunUnpackTask(QStringLiteral("UnPackDatabase")); });
    SetCloseLocalDatabase([] { closeLocaldb(); });
}
