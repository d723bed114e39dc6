// Save As: the job saved under a name the user gives, and its dialog.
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

namespace {

void OpenWithModeOpener(const QString& path)
{
    QString p = path;
    if (Mode() == ModeAM)
        OpenAMJob(p);
    else if (Mode() == ModeTV)
        OpenTVJob(p);
    else
        OpenJob(p);
}

// The open job keeps working on its own database and file: a save under
// another name that did not finish.
void KeepWorkingDatabase(const QString& oldDb)
{
    Globals().gJobDBPath = oldDb;
    SetJobMapName(oldDb);
}

// The name chosen is the job's own: the job is saved as Save saves it,
// without its question (the save-as holds the flag that keeps a second save
// out, and lets go of it meanwhile).
bool SaveUnderOwnName()
{
    auto& st = JobFiles();
    st.SaveInProgress = false;
    const bool saved = SaveJob(true);
    st.SaveInProgress = true;
    return saved;
}

// The job written to the file `chosen`: the work folder copied to a fresh
// folder beside it, the database compacted under the new base name and the
// other members renamed after it, then packed into the file. The job works
// on the copy's database from here; where the file is not written it keeps
// its own (`failure` says why, where known, `failureNumber` the system's
// error number where it gave one).
bool WriteUnderNewName(const QString& chosen, const JobLock::FileStamp& agreed, const QString& oldDb, QString& failure,
                       int& failureNumber, int& step)
{
    step = 4;
    const QString work = FolderOf(oldDb);
    const QString saveFolder = JobArchive::MakeFreshFolder(FolderOf(work));
    const QString newBase = QDir(saveFolder).filePath(JobBaseOf(chosen));
    const QString oldBase = QDir(saveFolder).filePath(BaseNameOf(oldDb));
    JobArchive::CopyFolderFiles(work, saveFolder);
    if (newBase == oldBase) {
        CompactInPlace(oldBase);
    } else {
        FileTools::DeleteFile(newBase + QStringLiteral(".tdb"));
        JobArchive::CompactDatabase(oldBase + QStringLiteral(".tdb"), newBase + QStringLiteral(".tdb"));
        FileTools::DeleteFile(oldBase + QStringLiteral(".tdb"));
    }
    Globals().gJobDBPath = newBase + QStringLiteral(".tdb");
    SetJobMapName(Globals().gJobDBPath);
    RenameMembers(oldBase, newBase);
    DeleteOldContourFiles(saveFolder);
    step = 5;
    bool written = false;
    // A job saved under another name is a job of its own from here on: its
    // recovery copies are never taken for the first job's, nor the first
    // job's for its. A name that is the job's own file (a link to it) keeps
    // the job's identity.
    const bool ownFile = SameFile(chosen, Globals().gJobFilePath);
    if (UpdateInfoTable(newBase + QStringLiteral(".tdb")) &&
        (ownFile || GiveNewIdentity(newBase + QStringLiteral(".tdb")))) {
        const QString contours = WriteContourFiles(saveFolder, false);
        const QString polygons = WritePolygonFiles(Globals().gJobDBPath);
        WriteLabelsAndLines(newBase);
        // Only the file the user agreed to replace at the dialog is replaced
        // (none where the name was free): a file another program wrote there
        // meanwhile is its own and stays.
        const QString theirs = QStringLiteral("another program wrote a file of this name while the job was being "
                                              "saved; that file is left as it is");
        if (agreed.exists && JobLock::StampOf(chosen) != agreed) {
            failure = theirs;
        } else {
            written = JobArchive::PackJobFile(chosen, JobArchive::BuildPackList(newBase, contours, polygons),
                                              &failure, &failureNumber, agreed.exists);
            if (!written && failureNumber == EEXIST) {
                failure = theirs;
                failureNumber = 0;
            }
        }
    } else {
        failure = QStringLiteral("The job database could not be updated.");
    }
    if (!written)
        KeepWorkingDatabase(oldDb);
    return written;
}

// The changes of the recovery copy the job was opened from are saved in
// `saved`, under another name than the job the copy was offered for: the copy
// goes, so that job is not offered them again, and the user is told where
// they went.
void ForgetRecoveryCopySavedAs(const QString& saved)
{
    const QString copy = JobFiles().recoveredFrom;
    if (copy.isEmpty())
        return;
    ForgetRecoveryCopy();
    const bool gone = !QFileInfo::exists(copy);
    Log(QStringLiteral("frmMain:SaveAsJob: the changes of the recovery copy ") + copy +
        QStringLiteral(" are saved in ") + saved + (gone ? QStringLiteral("; the copy is removed") : QString()));
    MsgBox(saved + kCrLf + QStringLiteral("The changes kept in the recovery copy ") + copy +
               QStringLiteral(" are saved in this job file. ") +
               (gone ? QStringLiteral("The recovery copy is removed and is not offered again.")
                     : QStringLiteral("The recovery copy could not be removed and is left as it is.")),
           vbOKOnly + vbInformation, QStringLiteral("Recovery Copy Saved"));
}

// The job open on, as the file just saved (the error trap's save): its
// lock passes to that file, and its name and state are the file's.
void BecomeSavedFile(const QString& chosen)
{
    auto& st = JobFiles();
    auto& g = Globals();
    st.gJobChanged = false;
    if (JobLock::SameLock(st.lockedJobFile, chosen)) {
        st.lockedJobFile = chosen;
    } else if (!st.lockedJobFile.isEmpty()) {
        JobLock::Release(st.lockedJobFile);
        st.lockedJobFile.clear();
        if (JobLock::Take(chosen))
            st.lockedJobFile = chosen;
    }
    st.diskStamp = JobLock::StampOf(chosen);
    g.gJobFilePath = chosen;
    UpdateMRU(chosen);
    RememberKeptValues(true);
}

// The job closed and the file just saved opened in its place.
void ReopenSavedFile(const QString& chosen)
{
    JobFiles().gJobChanged = false;
    CloseJob(true);
    if (Globals().gabby)
        MsgBox(QStringLiteral("Job Saved."));
    OpenWithModeOpener(chosen);
}

// "Save Failed!" with the reason where known (the log keeps it too).
void TellSaveAsFailed(const QString& chosen, const QString& failure, int failureNumber)
{
    if (!failure.isEmpty())
        Log(QStringLiteral("frmMain:SaveAsJob: ") + chosen + QStringLiteral(": ") + failure);
    MsgBox(QStringLiteral("Save Failed!") +
               (failure.isEmpty() ? QString() : kCrLf + SaveFailure(chosen, failure, failureNumber, true)),
           vbOKOnly + vbExclamation);
}

}  // namespace

bool SaveAsJob(bool reopen)
{
    auto& st = JobFiles();
    auto& g = Globals();
    if (st.SaveInProgress)
        return false;
    st.SaveInProgress = true;
    bool result = false;
    bool nameChosen = false;
    const QString oldDb = g.gJobDBPath;
    int step = 2;
    QString asked;
    try {
        const QString chosen = SaveJobDialog(g.gJobFilePath);
        if (chosen.isEmpty()) {
            st.SaveInProgress = false;
            return false;
        }
        nameChosen = true;
        asked = chosen;
        QString failure;
        int failureNumber = 0;
        if (chosen == g.gJobFilePath) {
            step = 3;
            result = SaveUnderOwnName();
        } else {
            // What the user saw under the name when choosing it.
            const JobLock::FileStamp agreed = JobLock::StampOf(chosen);
            result = WriteUnderNewName(chosen, agreed, oldDb, failure, failureNumber, step);
        }
        step = 6;
        if (result && chosen != g.gJobFilePath)
            ForgetRecoveryCopySavedAs(chosen);
        if (!result)
            TellSaveAsFailed(chosen, failure, failureNumber);
        else if (reopen)
            ReopenSavedFile(chosen);
        else
            BecomeSavedFile(chosen);
    } catch (const SaveRefused& e) {
        KeepWorkingDatabase(oldDb);
        MsgBox(QStringLiteral("Save Failed!") + kCrLf + e.text, vbOKOnly + vbExclamation);
        result = false;
    } catch (const std::exception& e) {
        // A fault on the way to the new file (a full disk, the file-size
        // limit): the job keeps its own database and file, and is told why.
        if (nameChosen && g.gJobDBPath != oldDb && !oldDb.isEmpty() && step < 6)
            KeepWorkingDatabase(oldDb);
        int number = 0;
        const QString reason = ReasonOf(e, number);
        Log(QStringLiteral("frmMain:SaveAsJob: ") + asked + QStringLiteral(": ") + QString::fromUtf8(e.what()));
        MsgBox(QStringLiteral("Save Failed!") + kCrLf +
                   SaveFailure(asked.isEmpty() ? g.gJobFilePath : asked, reason, number, true),
               vbOKOnly + vbExclamation);
        result = false;
    } catch (...) {
        // A fault while the job was moved to the copy's database: it keeps
        // its own.
        if (nameChosen && g.gJobDBPath != oldDb && !oldDb.isEmpty() && step < 6)
            KeepWorkingDatabase(oldDb);
        Trap("SaveAsJob", step);
        result = false;
    }
    st.SaveInProgress = false;
    return result;
}

QString SaveJobDialog(QString fileName)
{
    auto& g = Globals();
    if (fileName.isEmpty())
        fileName = g.gLastJobFile;
    const QString ext = ModeExtension();
    const std::string key = "frmMain/SaveJobDialog" + ext.toStdString();
    QString name;
    try {
        FileDialogOptions o;
        o.title = QStringLiteral("Save Job File");
        o.filter = QStringLiteral("JobFile (*") + ext + QStringLiteral(")|*") + ext;
        o.defaultSuffix = ext.mid(1);
        SetJobDialogStart(o, fileName, key, true);
        // Asked below, once the name is known to be one a job may be saved
        // under: a name the program keeps is refused before any question.
        o.confirmOverwrite = false;
        for (;;) {
            const std::optional<QString> chosen = CurrentDialogService().GetSaveFileName(o);
            if (!chosen) {
                name.clear();
                break;
            }
            name = *chosen;
            if (name.contains(QLatin1Char('>'))) {
                MsgBox(name + kCrLf + QStringLiteral("The above filename is invalid"));
                continue;
            }
            if (!KeptNames::MaySaveJobAs(name))
                continue;
            if (QFileInfo::exists(name) &&
                MsgBox(name + QStringLiteral(" already exists.\nDo you want to replace it?"), vbYesNo + vbExclamation,
                       o.title) != vbYes)
                continue;
            break;
        }
        if (name.size() > 200)
            name = name.left(200) + ext;
        // A cancelled dialog stores an empty folder, so the next one opens in gJobDIR.
        modUtilForm::SaveMRUFolder(key, name.isEmpty() ? std::string() : FolderOf(name).toStdString());
    } catch (...) {
        Trap("SaveJobDialog", 3);
    }
    return name;
}

}  // namespace modJobFile
