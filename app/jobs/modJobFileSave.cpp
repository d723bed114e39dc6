// The job file's save to its own name: the full save (Save, Ctrl+S) and the
// quick save, and the steps every save road shares (JobFileSaveSteps.h). The
// recovery copy is in modJobFileRecovery.cpp, Save As in modJobFileSaveAs.cpp,
// the close and the refresh in modJobFileClose.cpp.
#include "app/jobs/modJobFile.h"
#include "app/jobs/modJobFileShared.h"
#include "app/jobs/JobFileSaveSteps.h"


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
#include "app/jobs/JobLock.h"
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
#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>
#include <sys/stat.h>

namespace modJobFile {

using namespace detail;

namespace detail {

// The polygon group files: written by the drawing layer when it has
// registered, else the ones already beside the job database pass through. A
// group the layer cannot write fails the save (the reason names the group).
QString WritePolygonFiles(const QString& jobDbPath)
{
    if (const DrawingFileHooks* d = DrawingFiles(); d && d->writePolyGroups) {
        try {
            return d->writePolyGroups(jobDbPath);
        } catch (const std::exception& e) {
            throw SaveRefused(QString::fromUtf8(e.what()));
        }
    }
    QString list;
    for (const QString& f : FileTools::ListFiles(FolderOf(jobDbPath), QStringLiteral("*.pgr"))) {
        const QString name = QFileInfo(f).fileName();
        if (JobArchive::KindOfMember(name) == JobArchive::MemberKind::PolygonGroup &&
            name != QLatin1String("Deleted.pgr"))
            list += QChar(0) + f;
    }
    return list;
}

// The map labels and the user lines; either failing fails the save.
void WriteLabelsAndLines(const QString& basePath)
{
    const DrawingFileHooks* d = DrawingFiles();
    if (!d)
        return;  // the files copied from the work folder pass through
    const auto part = [](const std::function<bool(const QString&)>& write, const QString& path, const QString& what) {
        if (!write)
            return;
        QString why;
        try {
            if (write(path))
                return;
        } catch (const FileError&) {
            throw;   // the system's reason, said for the job (not the work file)
        } catch (const std::exception& e) {
            why = QString::fromUtf8(e.what());
        }
        throw SaveRefused(what + QStringLiteral(" could not be written to ") + path +
                          (why.isEmpty() ? QString() : QStringLiteral(": ") + why));
    };
    part(d->writeLabels, basePath + QStringLiteral(".mlf"), QStringLiteral("The map labels"));
    part(d->writeLines, basePath + QStringLiteral(".ldf"), QStringLiteral("The map lines and arrows"));
}

// What a save that did not finish tells the user: the job file's name, the
// system's reason in words, that the file is as last saved and the changes
// still open here, and what the user can do.
//
// A Save As (`saveAs`) names the file it was to write, which is not the
// job's: nothing was written under that name, or the file there is as it
// was, and the job stays open under its own name.
QString SaveFailure(const QString& jobFile, const QString& reason, int systemError, bool saveAs)
{
    QString text = jobFile + kCrLf + QStringLiteral("The job was not saved: ") + reason + QStringLiteral(".");
    const QString own = Globals().gJobFilePath;
    // The in-place write of a file with other names says itself where the
    // old bytes are when they could not be put back.
    const bool saysItself = reason.contains(QStringLiteral("could not be put back"));
    if (!saysItself && saveAs && jobFile != own)
        text += kCrLf +
                (QFileInfo::exists(jobFile) ? QStringLiteral("That file is left as it is; ")
                                            : QStringLiteral("Nothing was written under this name; ")) +
                (own.isEmpty() ? QStringLiteral("the job stays open, with your changes, not yet saved.")
                               : QStringLiteral("the job stays open under its old name ") + own +
                                     QStringLiteral(", with your changes."));
    else if (!saysItself)
        text += kCrLf + QStringLiteral("The job file is unchanged, as last saved; your changes are still open here.");
    switch (systemError) {
    case ENOSPC:
    case EDQUOT:
        text += kCrLf + QStringLiteral("Make room on its disk and save again, or use Save As to save the job "
                                       "in another place.");
        break;
    case EFBIG:
        text += kCrLf + QStringLiteral("The job is larger than the file size this program may write (its "
                                       "limit, ulimit -f); raise the limit and save again.");
        break;
    case EROFS:
    case EACCES:
    case EPERM:
        text += kCrLf + (saveAs && jobFile != own ? QStringLiteral("That folder cannot be written")
                                                  : QStringLiteral("The job cannot be written in its folder")) +
                QStringLiteral("; use Save As to save it in a folder you can write.");
        break;
    default:
        break;
    }
    return text;
}

// The reason of a fault met on the way to the file in words, with the system's
// error number where it gave one; a work-folder file is never named to the
// user (the log keeps the whole text).
QString ReasonOf(const std::exception& e, int& systemError)
{
    systemError = 0;
    if (const auto* f = dynamic_cast<const FileError*>(&e)) {
        systemError = f->systemError();
        return f->reason();
    }
    return QString::fromUtf8(e.what());
}

// The recovery copy the job was opened from holds nothing the job file does
// not hold now: it goes.
void ForgetRecoveryCopy()
{
    auto& st = JobFiles();
    if (st.recoveredFrom.isEmpty())
        return;
    if (!QFile::remove(st.recoveredFrom) && QFileInfo::exists(st.recoveredFrom))
        Log(QStringLiteral("frmMain:SaveJob: the recovery copy could not be removed: ") + st.recoveredFrom);
    st.recoveredFrom.clear();
}

}  // namespace detail

namespace {

// A save that left the job file alone because another program put a file
// under its name while the save wrote the job's members.
QString ReplacedDuringSave(const QString& jobFile)
{
    return jobFile + kCrLf +
           QStringLiteral("The job was not saved: another program wrote the job file while the job was being saved; "
                          "that file is left as it is.") +
           kCrLf +
           QStringLiteral("Your changes are still open here: Save again to be asked whether to replace that file, or "
                          "use Save As to save this job under another name.");
}

}  // namespace

// --- Saving ------------------------------------------------------------------

QString WriteContourFiles(const QString& folder, bool rememberCurrent)
{
    QString list;
    const ContourGroupStore* store = ContourGroups(Mode());
    if (!store || !store->groupNames || !store->writeGroup) {
        for (const QString& f : FileTools::ListFiles(folder, QStringLiteral("*.ctr"))) {
            const QString name = QFileInfo(f).fileName();
            if (JobArchive::KindOfMember(name) == JobArchive::MemberKind::Contours &&
                name != QLatin1String("Deleted.ctr"))
                list += QChar(0) + f;
        }
        return list;
    }
    const QStringList names = store->groupNames();
    for (const QString& name : names) {
        if (name == QLatin1String("Deleted"))
            continue;
        if (const QString why = JobArchive::GroupNameProblem(name); !why.isEmpty())
            throw SaveRefused(why);
    }
    const QString current = rememberCurrent && store->currentGroup ? store->currentGroup() : QString();
    for (const QString& name : names) {
        if (name == QLatin1String("Deleted"))
            continue;
        const QString path = QDir(folder).filePath(name + QStringLiteral(".ctr"));
        try {
            store->writeGroup(name, path);
        } catch (const std::exception& e) {
            throw SaveRefused(QStringLiteral("The contour group \"%1\" could not be written to %2: %3")
                                  .arg(name, path, QString::fromUtf8(e.what())));
        }
        list += QChar(0) + path;
    }
    if (!current.isEmpty() && store->selectGroup)
        store->selectGroup(current);
    return list;
}

bool UpdateInfoTable(const QString& path)
{
    if (!FileTools::FileExists(path))
        return false;
    try {
        db::Database d(path, db::OpenMode::ReadWrite);
        const QString row = QStringLiteral(" WHERE rowid = (SELECT min(rowid) FROM information)");
        if (!d.QueryValue(QStringLiteral("SELECT rowid FROM information")))
            return false;
        if (const std::optional<JobMapValues> v = CurrentJobMapValues()) {
            db::Transaction t(d);
            const int mode = Mode();
            if (mode == ModeAM) {
                d.Execute(QStringLiteral("UPDATE information SET TFreq = ?1") + row, static_cast<double>(v->JobFreq));
            } else if (mode == ModeTV) {
                if (v->JobChan > 1 && v->JobChan < 70)
                    d.Execute(QStringLiteral("UPDATE information SET TChan = ?1") + row, v->JobChan);
            } else {
                if (v->JobChan > 199 && v->JobChan < 301)
                    d.Execute(QStringLiteral("UPDATE information SET TChan = ?1") + row, v->JobChan);
                if (!v->JobClass.trimmed().isEmpty())
                    d.Execute(QStringLiteral("UPDATE information SET TClass = ?1") + row, v->JobClass);
                if (!v->JobIClass.trimmed().isEmpty())
                    d.Execute(QStringLiteral("UPDATE information SET TIClass = ?1") + row, v->JobIClass);
            }
            double north = 0, west = 0;
            GeoCalc::Instance().LatLonToKm(v->site.Lat(), v->site.Lon(), v->centre.ToNad83().Lat(),
                                           v->centre.ToNad83().Lon(), north, west);
            d.Execute(QStringLiteral("UPDATE information SET OffSetN = ?1, OffSetW = ?2") + row, north, west);
            t.Commit();
        }
        return true;
    } catch (...) {
        Trap("UpdateInfoTable", 2);
        return false;
    }
}

// Whether the save to the job's own file may go ahead: its folder still there,
// the user agreeing to replace it (ask) and the file one the save may write
// over. Each refusal is said (report) and logged.
static bool OwnFileMayBeReplaced(bool ask, bool report)
{
    auto& g = Globals();
    // A folder removed while the job was open is no change of the file
    // by another program: it is gone, and the save cannot go there.
    if (!QFileInfo(FolderOf(g.gJobFilePath)).isDir()) {
        Log(QStringLiteral("frmMain:SaveJob: the job folder is gone: ") + g.gJobFilePath);
        if (report)
            MsgBox(g.gJobFilePath + kCrLf + QStringLiteral("The folder of this job file is gone, so the job "
                                                           "cannot be saved there. Save As saves it under "
                                                           "another name."),
                   vbOKOnly + vbExclamation, QStringLiteral("Job Folder Gone"));
        return false;
    }
    if (ask && MsgBox(QStringLiteral("Replace") + kCrLf + g.gJobFilePath + QStringLiteral("?"), vbOKCancel,
                      QStringLiteral("Replace Job")) == vbCancel)
        return false;
    return MayWriteOver(g.gJobFilePath);
}

// What a save to the job's own file came to.
struct OwnFileSave {
    bool written = false;
    bool replacedMeanwhile = false;   // another program's file under the job's name
    QString why;                      // the reason it was not written
    int whyNumber = 0;
};

// The job's members written to a fresh folder beside the work copy and packed
// under the job's name. `step` follows the work for the trap's report.
static OwnFileSave WriteOwnFileMembers(int& step)
{
    auto& g = Globals();
    OwnFileSave out;
    // The file the save may replace: as it was last read or written, or
    // as the user agreed to replace it just now.
    const JobLock::FileStamp agreed = JobLock::StampOf(g.gJobFilePath);
    step = 3;
    const QString work = FolderOf(g.gJobDBPath);
    const QString saveFolder = JobArchive::MakeFreshFolder(FolderOf(work));
    const QString base = QDir(saveFolder).filePath(BaseNameOf(g.gJobDBPath));
    step = 4;
    JobArchive::CopyFolderFiles(work, saveFolder);
    step = 5;
    if (UpdateInfoTable(base + QStringLiteral(".tdb"))) {
        step = 6;
        CompactInPlace(base);
        step = 7;
        const QString contours = WriteContourFiles(saveFolder, true);
        const QString polygons = WritePolygonFiles(g.gJobDBPath);
        WriteLabelsAndLines(base);
        step = 8;
        // The members take a while to write: a file another program put
        // under the job's name meanwhile is its own and stays (written in
        // place, through a second name, it would also part the names).
        if (JobLock::StampOf(g.gJobFilePath) != agreed)
            out.replacedMeanwhile = true;
        else
            out.written = JobArchive::PackJobFile(g.gJobFilePath, JobArchive::BuildPackList(base, contours, polygons),
                                                  &out.why, &out.whyNumber);
    } else {
        out.why = QStringLiteral("The job database could not be updated.");
    }
    return out;
}

// A save's end: the job marked saved and "Job Saved." (when gabby), or the
// reason it failed, said (report) and logged.
static void SayOwnFileSave(const OwnFileSave& save, bool report)
{
    auto& st = JobFiles();
    auto& g = Globals();
    if (save.written) {
        st.diskStamp = JobLock::StampOf(g.gJobFilePath);
        st.gJobChanged = false;
        RememberKeptValues(true);
        // The changes the recovery copy kept are in the job file now.
        ForgetRecoveryCopy();
        if (report && g.gabby)
            MsgBox(QStringLiteral("Job Saved."));
    } else if (save.replacedMeanwhile) {
        Log(QStringLiteral("frmMain:SaveJob: the job file changed on disk during the save; not written: ") +
            g.gJobFilePath);
        if (report)
            MsgBox(QStringLiteral("Save Failed!") + kCrLf + ReplacedDuringSave(g.gJobFilePath),
                   vbOKOnly + vbExclamation);
    } else {
        Log(QStringLiteral("frmMain:SaveJob: ") + g.gJobFilePath + QStringLiteral(": ") + save.why);
        if (report)
            MsgBox(QStringLiteral("Save Failed!") + kCrLf + SaveFailure(g.gJobFilePath, save.why, save.whyNumber),
                   vbOKOnly + vbExclamation);
    }
}

// The full save to the job's own file. ask: the "Replace" question first;
// report: "Job Saved." (when gabby) or "Save Failed!" with the reason.
bool detail::SaveToOwnFile(bool ask, bool report)
{
    auto& st = JobFiles();
    auto& g = Globals();
    if (st.SaveInProgress)
        return false;
    st.SaveInProgress = true;
    bool result = false;
    int step = 2;
    try {
        if (!OwnFileMayBeReplaced(ask, report)) {
            st.SaveInProgress = false;
            return false;
        }
        const OwnFileSave save = WriteOwnFileMembers(step);
        step = 9;
        result = save.written;
        SayOwnFileSave(save, report);
    } catch (const SaveRefused& e) {
        Log(QStringLiteral("frmMain:SaveJob: ") + e.text);
        if (report)
            MsgBox(QStringLiteral("Save Failed!") + kCrLf + e.text, vbOKOnly + vbExclamation);
        result = false;
    } catch (const std::exception& e) {
        // A fault on the way (the work copy's disk full, the file-size limit)
        // is a save that did not happen, said in the user's words.
        Log(QStringLiteral("frmMain:SaveJob: ") + g.gJobFilePath + QStringLiteral(": ") + QString::fromUtf8(e.what()));
        int number = 0;
        const QString reason = ReasonOf(e, number);
        if (report)
            MsgBox(QStringLiteral("Save Failed!") + kCrLf + SaveFailure(g.gJobFilePath, reason, number),
                   vbOKOnly + vbExclamation);
        result = false;
    } catch (...) {
        Trap("SaveJob", step);
        result = false;
    }
    st.SaveInProgress = false;
    return result;
}

bool SaveJob(bool silent) { return SaveToOwnFile(!silent, !silent); }

void QuickSave()
{
    auto& st = JobFiles();
    auto& g = Globals();
    if (st.SaveInProgress)
        return;
    st.SaveInProgress = true;
    int step = 2;
    try {
        const JobLock::FileStamp recorded = st.diskStamp;
        if (recorded.exists && JobLock::StampOf(g.gJobFilePath) != recorded) {
            // The short save has no question of its own: a file another
            // program wrote meanwhile waits for the user's full save.
            Log(QStringLiteral("frmMain:QuickSave: the job file changed on disk; not written: ") + g.gJobFilePath);
            st.SaveInProgress = false;
            return;
        }
        const QString folder = FolderOf(g.gJobDBPath);
        const QString base = QDir(folder).filePath(BaseNameOf(g.gJobDBPath));
        step = 3;
        const QString contours = WriteContourFiles(folder, true);
        const QString polygons = WritePolygonFiles(g.gJobDBPath);
        WriteLabelsAndLines(base);
        step = 4;
        QString why;
        int whyNumber = 0;
        if (recorded.exists && JobLock::StampOf(g.gJobFilePath) != recorded) {
            Log(QStringLiteral("frmMain:QuickSave: the job file changed on disk during the save; not written: ") +
                g.gJobFilePath);
        } else if (!JobArchive::PackJobFile(g.gJobFilePath, JobArchive::BuildPackList(base, contours, polygons), &why,
                                            &whyNumber)) {
            Log(QStringLiteral("frmMain:QuickSave: ") + g.gJobFilePath + QStringLiteral(": ") + why);
            MsgBox(QStringLiteral("Save Failed!") + kCrLf + SaveFailure(g.gJobFilePath, why, whyNumber),
                   vbOKOnly + vbExclamation);
        } else {
            st.diskStamp = JobLock::StampOf(g.gJobFilePath);
            ForgetRecoveryCopy();
        }
    } catch (const SaveRefused& e) {
        MsgBox(QStringLiteral("Save Failed!") + kCrLf + e.text, vbOKOnly + vbExclamation);
    } catch (const std::exception& e) {
        Log(QStringLiteral("frmMain:QuickSave: ") + g.gJobFilePath + QStringLiteral(": ") + QString::fromUtf8(e.what()));
        int number = 0;
        const QString reason = ReasonOf(e, number);
        MsgBox(QStringLiteral("Save Failed!") + kCrLf + SaveFailure(g.gJobFilePath, reason, number),
               vbOKOnly + vbExclamation);
    } catch (...) {
        Trap("QuickSave", step);
    }
    st.SaveInProgress = false;
}

}  // namespace modJobFile
