// The helpers the job file's open, save, lock and repair sources share.
#include "app/jobs/modJobFile.h"
#include "app/jobs/modJobFileShared.h"

#include "app/core/AppFolders.h"
#include "app/core/ResourceProbe.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modMRU.h"
#include "app/core/modSettings.h"
#include "app/core/modFormState.h"
#include "app/core/modUtils.h"
#include "app/jobs/JobArchive.h"
#include "app/jobs/JobDbCheck.h"
#include "app/jobs/JobHooks.h"
#include "app/jobs/KeptNames.h"
#include "app/jobs/NewFMJob.h"
#include "app/jobs/SchemaUpgrade.h"
#include "app/jobs/modDbState.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/tools/Archiver.h"
#include "platform/tools/FileTools.h"
#include "platform/tools/GeoCalc.h"
#include "platform/tools/SettingsStore.h"
#include "platform/tools/ShownName.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>

#include <cstdlib>
#include <functional>
#include <vector>
namespace modJobFile::detail {

const QString kCrLf = QStringLiteral("\r\n");

void Trap(const std::string& proc, int step)
{
    bool show = true;
    modErrorTrap::ErrTrap("frmMain:" + proc + ":" + std::to_string(step), show, std::current_exception());
}

void Log(const QString& text) { modErrorTrap::WriteErrorLog(text.toStdString()); }

QString FolderOf(const QString& path) { return QFileInfo(path).absolutePath(); }
// The name less its extension (everything after the last dot).
QString BaseNameOf(const QString& path) { return QFileInfo(path).completeBaseName(); }
// The job file's name less its last ending (".fmj" and the like), as the map
// and the other readers of the job's files take it: a name chosen with another
// ending (".JOB.fmj.lock", "Survey.v2") would else give the database a base
// under which they find none of its layers.
QString JobBaseOf(const QString& jobFile) { return QFileInfo(jobFile).completeBaseName(); }

void Pump()
{
    if (RunnerDisplay* r = ActiveRunnerDisplay())
        r->Pump();
    else
        QCoreApplication::processEvents();
}

void Display(const QString& text, int percent)
{
    if (RunnerDisplay* r = ActiveRunnerDisplay()) {
        r->SetDoing(text);
        r->SetProgress(percent);
    }
}

int Mode() { return Globals().gProgramMode; }

// The extension that marks a file of the dialog keys and the job file.
QString ModeExtension() { return JobArchive::JobExtension(Mode()); }

namespace {

// A folder a save can write a new file into. The mode bits count as well as
// access(2): a folder made read-only is refused even to a user (root) whom
// the system would let write there.
bool TakesNewFiles(const QFileInfo& folder)
{
    constexpr auto kAnyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return folder.isDir() && folder.isWritable() && (folder.permissions() & kAnyWrite);
}

}  // namespace

// Where a job file dialog starts, and the bare name it offers. A full path
// offered (the open job, the last job) starts in its own folder when that
// exists; otherwise the dialog's last folder, the job folder, then the
// per-user "Jobs" folder. The dialog is never handed a folder joined with a
// full path: such a start names nothing, and the file dialog then opens
// wherever the user last browsed (the station database folder). A save
// dialog passes over folders it could not write to (a job opened from a
// read-only mount makes that mount the job folder and the last folder):
// after them comes the job folder the settings hold, then "Jobs".
void SetJobDialogStart(FileDialogOptions& o, const QString& offered, const std::string& key, bool forSave)
{
    const QFileInfo offer(offered);
    o.fileName = offer.fileName();
    QStringList candidates;
    if (!offered.isEmpty() && offer.isAbsolute())
        candidates << offer.absolutePath();
    candidates << QString::fromStdString(modUtilForm::GetMRUFolder(key)) << Globals().gJobDIR;
    if (forSave)
        candidates << Settings().GetSetting(Globals().AppTitle, QStringLiteral("Folders"), QStringLiteral("gJobDIR")).trimmed();
    o.initialFolder.clear();
    for (const QString& c : candidates) {
        if (!c.isEmpty() && (forSave ? TakesNewFiles(QFileInfo(c)) : QFileInfo(c).isDir())) {
            o.initialFolder = c;
            return;
        }
    }
    if (Globals().gUserFolder.isEmpty())
        return;
    const QString jobs = QDir(Globals().gUserFolder).filePath(QStringLiteral("Jobs"));
    try {
        FileTools::CheckFolder(jobs);
        o.initialFolder = jobs;
    } catch (const FileError&) {
        // The dialog then opens where the platform chooses.
    }
}

}  // namespace modJobFile::detail
