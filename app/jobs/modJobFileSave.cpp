// The job file's save: the full save, the quick save, Save As and its
// dialog, the close that asks to save, and the refresh that rebuilds and saves.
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

// A save refused for a reason the user can act on (a group name that cannot
// be a file name); the text is shown under "Save Failed!".
class SaveRefused : public std::runtime_error {
public:
    explicit SaveRefused(const QString& why) : std::runtime_error(why.toStdString()), text(why) {}
    QString text;
};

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
QString SaveFailure(const QString& jobFile, const QString& reason, int systemError, bool saveAs = false)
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
            GeoCalc::Instance().LatLonToKm(v->oLat, v->oLon, static_cast<double>(v->joblat),
                                           static_cast<double>(v->joblon), north, west);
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
static bool SaveToOwnFile(bool ask, bool report)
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

namespace {

// "<job> recovered 2026-12-31 15-04-05.fmj", or with a number after the time
// ("... 15-04-05 2.fmj") where a copy of that second is there already: sorted
// newest first by time, then number.
const QString kRecovered = QStringLiteral(" recovered ");
const QString kRecoveredTime = QStringLiteral("yyyy-MM-dd HH-mm-ss");
// Copies of one job in one second beyond which the copy is given up.
constexpr int kMostCopiesInASecond = 1000;

QStringList RecoveryFoldersOf(const QString& jobFile)
{
    return {QFileInfo(jobFile).absolutePath(), QString::fromStdString(AppFolders::UserFolder().string())};
}

// The file a job opened by this name is: the file a link names, else the name.
QString JobFileItself(const QString& jobFile)
{
    try {
        return QFileInfo(FileTools::WriteTarget(jobFile)).absoluteFilePath();
    } catch (const FileError&) {
        return QFileInfo(jobFile).absoluteFilePath();   // a loop of links: no job opens through it
    }
}

// The time and number a recovery copy's name holds after "<job> recovered "
// (number 1 for none); false for a name that is no recovery copy's.
bool RecoveryStamp(const QString& tail, QString& time, int& number)
{
    static const QRegularExpression form(
        QStringLiteral("^(\\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d)(?: (\\d{1,4}))?$"));
    const QRegularExpressionMatch m = form.match(tail);
    if (!m.hasMatch())
        return false;
    time = m.captured(1);
    number = m.captured(2).isEmpty() ? 1 : m.captured(2).toInt();
    return true;
}

}  // namespace

QStringList detail::NamesOfJobFile(const QString& jobFile)
{
    const QString itself = JobFileItself(jobFile);
    QStringList names{QFileInfo(jobFile).absoluteFilePath(), itself};
    for (const QString& other : JobLock::OtherNamesOf(itself))
        names << QFileInfo(other).absoluteFilePath();
    names.removeDuplicates();
    return names;
}

QString detail::IdentityOfDatabase(const QString& jobDb)
{
    try {
        if (!FileTools::FileExists(jobDb))
            return QString();
        db::Database d(jobDb, db::OpenMode::ReadOnly);
        const std::optional<QVariant> v =
            d.QueryValue(QStringLiteral("SELECT iGUID FROM information ORDER BY rowid LIMIT 1"));
        const QString id = v && !v->isNull() ? v->toString().trimmed().toUpper() : QString();
        // The nil id names no job: fixtures and hand-made jobs carry it.
        static const QRegularExpression nil(QStringLiteral("^\\{?[0-]*\\}?$"));
        return nil.match(id).hasMatch() ? QString() : id;
    } catch (const std::exception&) {
        return QString();   // no iGUID column: a job of an older release
    }
}

QString detail::IdentityOfJobFile(const QString& jobFile)
{
    QString id;
    try {
        const QString scratch = JobArchive::MakeFreshFolder(JobsTempFolder());
        try {
            const QStringList files = Archiver().Unpack(jobFile, scratch);
            QStringList dbs;
            for (const QString& f : files)
                if (f.endsWith(QLatin1String(".tdb")))
                    dbs << f;
            // The database named for the file, else the one it holds.
            const QString own = QDir(scratch).filePath(JobBaseOf(JobFileItself(jobFile)) + QStringLiteral(".tdb"));
            if (dbs.contains(own))
                id = IdentityOfDatabase(own);
            else if (dbs.size() == 1)
                id = IdentityOfDatabase(dbs.first());
        } catch (const std::exception& e) {
            Log(QStringLiteral("frmMain:OpenJob: the identity of ") + jobFile +
                QStringLiteral(" could not be read: ") + QString::fromUtf8(e.what()));
        }
        QDir(scratch).removeRecursively();
    } catch (const std::exception& e) {
        Log(QStringLiteral("frmMain:OpenJob: ") + QString::fromUtf8(e.what()));
    }
    return id;
}

bool detail::GiveNewIdentity(const QString& jobDb)
{
    try {
        const QString id = QString::fromStdString(modUtils::CreateGUID());
        if (id.isEmpty())
            return false;
        db::Database d(jobDb, db::OpenMode::ReadWrite);
        // A job of an older release has no column for it yet.
        try {
            d.Exec(QStringLiteral("SELECT iGUID FROM information LIMIT 1"));
        } catch (const std::exception&) {
            d.Exec(QStringLiteral("ALTER TABLE information ADD COLUMN iGUID char(38)"));
        }
        d.Execute(QStringLiteral("UPDATE information SET iGUID = ?1"), id);
        return true;
    } catch (const std::exception& e) {
        Log(QStringLiteral("frmMain:SaveAsJob: no new identity for ") + jobDb + QStringLiteral(": ") +
            QString::fromUtf8(e.what()));
        return false;
    }
}

bool detail::SameFile(const QString& a, const QString& b)
{
    struct stat sa {}, sb {};
    return ::stat(QFile::encodeName(a).constData(), &sa) == 0 && ::stat(QFile::encodeName(b).constData(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

QStringList RecoveryCopiesOf(const QString& jobFile)
{
    struct Found {
        QString path, time;
        int number;
    };
    std::vector<Found> found;
    // A copy is written under the name of the file itself (the file a link
    // names); those under the name opened, a link's or another hard name's,
    // are found as well.
    for (const QString& name : NamesOfJobFile(jobFile)) {
        for (const QString& folder : RecoveryFoldersOf(name)) {
            const QFileInfo f(name);
            const QString stem = f.completeBaseName() + kRecovered;
            const QString pattern = stem + QStringLiteral("*.") + f.suffix();
            for (const QString& copy : FileTools::ListFiles(folder, pattern)) {
                const QFileInfo c(copy);
                QString time;
                int number = 0;
                if (c.suffix() == f.suffix() && c.completeBaseName().startsWith(stem) &&
                    RecoveryStamp(c.completeBaseName().mid(stem.size()), time, number) &&
                    std::none_of(found.begin(), found.end(), [&](const Found& x) { return x.path == copy; }))
                    found.push_back({copy, time, number});
            }
        }
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.time != b.time ? a.time > b.time : a.number > b.number;
    });
    QStringList copies;
    for (const Found& x : found)
        copies << x.path;
    return copies;
}

QString RecoveryCopyTime(const QString& copy)
{
    const QString name = QFileInfo(copy).completeBaseName();
    const qsizetype at = name.lastIndexOf(kRecovered);
    QString time;
    int number = 0;
    if (at < 0 || !RecoveryStamp(name.mid(at + kRecovered.size()), time, number))
        return QString();
    const QDateTime t = QDateTime::fromString(time, kRecoveredTime);
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : QString();
}

QString SaveRecoveryCopy(QString* why)
{
    auto& g = Globals();
    QString failure;
    const auto fail = [&](const QString& text) {
        Log(QStringLiteral("frmMain:SaveRecoveryCopy: ") + g.gJobFilePath + QStringLiteral(": ") + text);
        if (why)
            *why = text;
        return QString();
    };
    if (!JobIsOpen() || g.gJobFilePath.isEmpty())
        return fail(QStringLiteral("no job is open"));
    const auto add = [&](const QString& text) {
        failure += (failure.isEmpty() ? QString() : QStringLiteral("; ")) + text;
    };
    try {
        const QString work = FolderOf(g.gJobDBPath);
        const QString saveFolder = JobArchive::MakeFreshFolder(FolderOf(work));
        // The copy goes by the name of the job file itself (the file a link
        // names), its members too, so the job opened by any of its names
        // finds it and knows it for its own.
        const QString itself = JobFileItself(g.gJobFilePath);
        const QString base = QDir(saveFolder).filePath(JobBaseOf(itself));
        JobArchive::CopyFolderFiles(work, saveFolder);
        if (const QString opened = QDir(saveFolder).filePath(BaseNameOf(g.gJobDBPath)); opened != base)
            for (const QString& ext : JobArchive::FixedMemberExtensions())
                if (QFileInfo::exists(opened + ext) && !QFile::rename(opened + ext, base + ext))
                    return fail(QStringLiteral("The job's files could not be named for the copy."));
        if (!UpdateInfoTable(base + QStringLiteral(".tdb")))
            return fail(QStringLiteral("The job database could not be updated."));
        CompactInPlace(base);
        const QString contours = WriteContourFiles(saveFolder, true);
        const QString polygons = WritePolygonFiles(g.gJobDBPath);
        WriteLabelsAndLines(base);
        auto members = JobArchive::BuildPackList(base, contours, polygons);
        // The job file as this program last read or wrote it: a later open
        // tells from it whether another program has written the file since.
        if (const QByteArray stamp = JobLock::StampText(JobFiles().diskStamp); !stamp.isEmpty()) {
            FileTools::WriteFileAtomic(base + kReadStampEnding, stamp);
            members.push_back(base + kReadStampEnding);
        }
        // Whose changes these are: the job's identity and the paths it was
        // opened under, so that only that job is offered them, wherever the
        // copy lies and whatever other job shares its name.
        const QByteArray origin = (QStringLiteral("identity=") + IdentityOfDatabase(base + QStringLiteral(".tdb")) +
                                   QStringLiteral("\nopened=") + QFileInfo(g.gJobFilePath).absoluteFilePath() +
                                   QStringLiteral("\nfile=") + itself + QStringLiteral("\n"))
                                      .toUtf8();
        FileTools::WriteFileAtomic(base + kOriginEnding, origin);
        members.push_back(base + kOriginEnding);
        const QFileInfo job(itself);
        const QString stem =
            job.completeBaseName() + kRecovered + QDateTime::currentDateTime().toString(kRecoveredTime);
        for (const QString& folder : RecoveryFoldersOf(itself)) {
            // Two programs ended in one second each keep a copy of their own:
            // a name that is taken is never written over, the next is tried.
            for (int number = 1; number <= kMostCopiesInASecond; ++number) {
                const QString copy = QDir(folder).filePath(
                    stem + (number == 1 ? QString() : QStringLiteral(" ") + QString::number(number)) +
                    QStringLiteral(".") + job.suffix());
                QString packWhy;
                int packNumber = 0;
                if (JobArchive::PackJobFile(copy, members, &packWhy, &packNumber, false))
                    return copy;
                if (packNumber == EEXIST)
                    continue;
                Log(QStringLiteral("frmMain:SaveRecoveryCopy: ") + copy + QStringLiteral(": ") + packWhy);
                add(QStringLiteral("not in ") + folder + QStringLiteral(": ") +
                    (packNumber != 0 ? QString::fromLocal8Bit(std::strerror(packNumber)) : packWhy));
                break;
            }
        }
    } catch (const std::exception& e) {
        Log(QStringLiteral("frmMain:SaveRecoveryCopy: ") + QString::fromUtf8(e.what()));
        int number = 0;
        add(ReasonOf(e, number));
    } catch (...) {
        add(QStringLiteral("the copy could not be written"));
    }
    return fail(failure + QStringLiteral("; the job file ") + g.gJobFilePath + QStringLiteral(" is as last saved"));
}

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

namespace {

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

// --- Closing and refreshing ----------------------------------------------------

int CloseJob(bool silent)
{
    auto& st = JobFiles();
    auto& g = Globals();
    int result = 1;
    int step = 2;
    auto showMain = [] {
        if (JobWindows().showMain) {
            try {
                JobWindows().showMain();
            } catch (...) {
            }
        }
    };
    try {
        if (st.ClosingJob || g.gJobDBPath.isEmpty() || !FileTools::FileExists(g.gJobDBPath)) {
            if (!st.ClosingJob && !g.gJobDBPath.isEmpty()) {
                // A job whose database is gone cannot stay counted as open.
                ReleaseJob();
            }
            showMain();
            st.ClosingJob = false;
            return 1;
        }
        step = 3;
        if (JobHasUnsavedChanges()) {
            st.ClosingJob = true;
            if (!silent) {
                const int answer = MsgBox(QStringLiteral("Save changes to ") + BaseNameOf(g.gJobDBPath) + QStringLiteral("?"),
                                          vbYesNoCancel + vbQuestion);
                if (answer == vbCancel) {
                    st.ClosingJob = false;
                    return 2;
                }
                // A job with a file of its own is saved to that file; Save
                // As is for a job that has none.
                const auto save = [&] {
                    return g.gJobFilePath.isEmpty() ? SaveAsJob() : SaveToOwnFile(false, true);
                };
                if (answer == vbYes && !save()) {
                    if (MsgBox(QStringLiteral("Continue Closing Job?"), vbYesNo + vbExclamation) == vbNo) {
                        st.ClosingJob = false;
                        return 2;
                    }
                    st.gJobChanged = false;
                }
            }
        }
        step = 4;
        ReleaseJob();
        st.gJobChanged = false;
        showMain();
    } catch (...) {
        Trap("CloseJob", step);
        result = 0;
    }
    st.ClosingJob = false;
    return result;
}

void RefreshJob()
{
    auto& st = JobFiles();
    auto& g = Globals();
    if (st.SaveInProgress)
        return;
    if (g.gProgramMode != ModeFM) {
        // The refresh rebuilds from the FM station database with the FM job
        // builder; a TV or AM job would be refused half way.
        MsgBox(QStringLiteral("Refresh is available for FM jobs only."), vbOKOnly + vbInformation);
        return;
    }
    st.SaveInProgress = true;
    int step = 2;
    bool ok = false;
    try {
        const QString chosen = SaveJobDialog(g.gJobFilePath);
        if (chosen.isEmpty()) {
            st.SaveInProgress = false;
            return;
        }
        step = 3;
        const QString work = FolderOf(g.gJobDBPath);
        const QString saveFolder = JobArchive::MakeFreshFolder(FolderOf(work));
        const QString newBase = QDir(saveFolder).filePath(JobBaseOf(chosen));
        const QString oldBase = QDir(saveFolder).filePath(BaseNameOf(g.gJobDBPath));
        step = 4;
        JobArchive::CopyFolderFiles(work, saveFolder);
        RenameMembers(oldBase, newBase);
        DeleteOldContourFiles(saveFolder);
        step = 8;
        FileTools::DeleteFile(oldBase + QStringLiteral(".tdb"));
        step = 9;
        std::int16_t scan = 0;
        double lat = 0, lon = 0;
        QString cls, icls, chan;
        {
            db::Database d(g.gJobDBPath, db::OpenMode::ReadWrite);
            db::Statement s = d.Prepare(QStringLiteral("SELECT ScanRange, TLat, TLon, TClass, TIClass, TChan FROM information"));
            if (!s.Step())
                throw ErrObject(3021, "No current record.", "frmMain.RefreshJob");
            scan = static_cast<std::int16_t>(s.GetInt(0));
            lat = s.GetDouble(1);
            lon = s.GetDouble(2);
            cls = s.GetText(3).trimmed();
            icls = s.GetText(4).trimmed();
            chan = s.GetText(5).trimmed();
        }
        step = 10;
        const QString fmWork = DbState().gFMWorkDBPath;
        NewJobWizardText wizard;
        const bool built = MakeNewJob(scan, lat, lon, cls, icls, chan, saveFolder, JobBaseOf(chosen) + QStringLiteral(".tdb"),
                                      FolderOf(fmWork), QFileInfo(fmWork).fileName(), true, wizard);
        step = 11;
        if (built) {
            QString source;
            {
                db::Database nd(newBase + QStringLiteral(".tdb"), db::OpenMode::ReadOnly);
                source = nd.QueryValue(QStringLiteral("SELECT Source FROM information")).value_or(QVariant()).toString();
            }
            db::Database d(g.gJobDBPath, db::OpenMode::ReadWrite);
            d.Execute(QStringLiteral("UPDATE information SET CDate = ?1, Source = ?2 "
                                     "WHERE rowid = (SELECT min(rowid) FROM information)"),
                      QDate::currentDate().toString(Qt::ISODate), source);
        }
        step = 14;
        QString why;
        if (built && UpdateInfoTable(newBase + QStringLiteral(".tdb"))) {
            step = 15;
            const QString contours = WriteContourFiles(saveFolder, false);
            step = 16;
            WriteLabelsAndLines(newBase);
            step = 17;
            ok = JobArchive::PackJobFile(chosen, JobArchive::BuildPackList(newBase, contours, QString(), false), &why);
        }
        step = 18;
        if (ok) {
            st.gJobChanged = false;
            CloseJob(true);
            if (g.gabby)
                MsgBox(QStringLiteral("Job Refreshed."));
            QString p = chosen;
            OpenJob(p);
        } else {
            if (!why.isEmpty())
                Log(QStringLiteral("frmMain:RefreshJob: ") + chosen + QStringLiteral(": ") + why);
            MsgBox(QStringLiteral("Refresh Failed!"));
        }
    } catch (const SaveRefused& e) {
        MsgBox(QStringLiteral("Refresh Failed!") + kCrLf + e.text);
    } catch (...) {
        Trap("RefreshJob", step);
    }
    st.SaveInProgress = false;
}

}  // namespace modJobFile
