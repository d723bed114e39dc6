// The job file's open: the openers of each mode, the check made before the
// open job is closed for another, and the open dialog.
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
#include <QFileInfo>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <vector>
#include <sys/stat.h>
namespace modJobFile {

using namespace detail;

namespace {


// "Invalid or Damaged Jobfile!" naming the file, with what it is and what to do.
void TellDamagedJob(const QString& jobFile, const QString& what)
{
    MsgBox(QStringLiteral("Invalid or Damaged Jobfile!") + kCrLf + jobFile + kCrLf + what);
}

const QString kUnreadableJobDb = QStringLiteral(
    "Its database cannot be read: the file is damaged, or it is not a job the program saved. Open another copy of "
    "the job, or build it again with File > New Job.");

void ShowOpenFailure(const QString& jobFile, const QString& why)
{
    MsgBox(QStringLiteral("The job file could not be opened:") + kCrLf + jobFile + kCrLf + why, vbOKOnly + vbCritical);
}

}  // namespace

bool JobIsOpen() { return !Globals().gJobDBPath.isEmpty(); }

QString JobsTempFolder()
{
    auto& g = Globals();
    if (g.gJobsTempFolder.isEmpty())
        g.gJobsTempFolder = QDir(QString::fromStdString(AppFolders::TempWorkFolder().string()))
                                .filePath(QStringLiteral("_35fmjs"));
    FileTools::CheckFolder(g.gJobsTempFolder);
    return g.gJobsTempFolder;
}

// --- Opening ---------------------------------------------------------------------

void OpenJob(const QString& path) { OpenJobOfMode(path, ModeFM); }
void OpenTVJob(const QString& path) { OpenJobOfMode(path, ModeTV); }
void OpenAMJob(const QString& path) { OpenJobOfMode(path, ModeAM); }

namespace {

// One open of a job file: the file, the mode it opens in, the procedure its
// faults are trapped under, the file its contents are read from (the job
// file, or the recovery copy the user chose) and the base path of its
// database in the work folder.
struct JobOpening {
    QString path;
    int mode = ModeFM;
    std::string proc;
    QString source;
    QString base;
    // The job file as the recovery copy's program last read or wrote it,
    // where the copy says.
    std::optional<JobLock::FileStamp> sourceRead;
};

// The file is there, may be opened and is locked for this program. The
// shell checked the file and asked about its lock before it closed the job
// open till then; other roads (the command line, a new job) are asked here.
bool MayOpenAndLock(const QString& path)
{
    const bool checked = CheckedForOpen() == path;
    CheckedForOpen().clear();
    if (!checked && (!JobFileIsThere(path) || !KeptNames::MayOpenJob(path)))
        return false;
    if (!ResourcesForOpen(path)) {
        if (checked)
            JobLock::Release(path);
        return false;
    }
    return LockForOpen(path, checked, true);
}

// Names of the job file in other folders are not found, so a program
// opening it by one of them is not told of this one: the user is.
void TellOfNamesInOtherFolders(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || st.st_nlink <= 1)
        return;
    const qsizetype here = JobLock::OtherNamesOf(path).size();
    if (const qsizetype far = static_cast<qsizetype>(st.st_nlink) - 1 - here; far > 0)
        MsgBox(path + kCrLf +
                   QStringLiteral("This job file has %1 other name(s) in other folders (hard links). A save "
                                  "here writes the file all of its names share, but a program opening the job "
                                  "by one of those names is not told that it is open here.")
                       .arg(far),
               vbOKOnly + vbInformation, QStringLiteral("Job File with Other Names"));
}

// What a recovery copy's writer left when it was killed half way (a hidden
// ".<job> recovered <time>.<ending>.tmp~HOST~PID~XXXXXX" beside the job or in
// the data folder): removed once that writer has ended, as its lock is.
void RemoveStaleRecoveryTemporaries(const QString& path)
{
    for (const QString& name : NamesOfJobFile(path)) {
        const QString stem = QFileInfo(name).completeBaseName() + QStringLiteral(" recovered ");
        QStringList folders{QFileInfo(name).absolutePath()};
        for (const QString& copy : RecoveryCopiesOf(path))
            if (!folders.contains(QFileInfo(copy).absolutePath()))
                folders << QFileInfo(copy).absolutePath();
        folders << QString::fromStdString(AppFolders::UserFolder().string());
        folders.removeDuplicates();
        for (const QString& folder : folders) {
            const QDir dir(folder);
            for (const QString& entry : dir.entryList({QStringLiteral(".") + stem + QStringLiteral("*")},
                                                      QDir::Files | QDir::Hidden | QDir::System)) {
                const QString target = FileTools::TemporaryTarget(entry);
                if (target.startsWith(stem))
                    FileTools::RemoveStaleTemporaries(dir.filePath(target));
            }
        }
    }
}

}  // namespace

void RemoveStaleRecoveryTemporariesOfRecentJobs()
{
    for (const QString& job : AllRecentJobs())
        if (QFileInfo(job).isFile())
            RemoveStaleRecoveryTemporaries(job);
}

namespace {

// Whose changes a recovery copy keeps, as its program noted them (the
// copy's origin member): the job's identity and the paths it was opened
// under. Nothing is noted in a copy of an older release.
struct CopyOrigin {
    bool noted = false;
    QString identity;
    QString opened;   // the name the job was opened by
    QString file;     // the file that name led to (a link's target)
};

CopyOrigin OriginFromText(const QByteArray& text)
{
    CopyOrigin o;
    for (const QString& line : QString::fromUtf8(text).split(QLatin1Char('\n'))) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq <= 0)
            continue;
        const QString key = line.left(eq), value = line.mid(eq + 1);
        if (key == QLatin1String("identity"))
            o.identity = value.trimmed().toUpper();
        else if (key == QLatin1String("opened"))
            o.opened = value;
        else if (key == QLatin1String("file"))
            o.file = value;
        else
            continue;
        o.noted = true;
    }
    return o;
}

// What a look at a recovery copy finds. It is read whole, as the open would
// read it, into a folder of its own that goes afterwards.
struct CopyLook {
    QString damage;     // why it cannot be opened; "" when it can
    QString otherJob;   // why it is another job's, where it is not this job's
    std::optional<JobLock::FileStamp> read;   // the job file as the copy's program last read or wrote it
    CopyOrigin origin;
};

// The job a copy is matched against: its file, every name of it, and its
// identity, read once and only where a copy names one.
struct JobToMatch {
    QString path;
    QStringList names;
    std::optional<QString> identity;
    const QString& Identity()
    {
        if (!identity)
            identity = IdentityOfJobFile(path);
        return *identity;
    }
    // True where the path names this job's file: one of its names, or the
    // same file under another (a hard link in another folder).
    bool IsItsFile(const QString& p) const
    {
        return !p.isEmpty() && (names.contains(QFileInfo(p).absoluteFilePath()) || SameFile(p, path));
    }
};

// Why a copy whose program noted its job is not this job's; "" where it is.
// Its identity decides where both the copy and the job file have one (the
// job moved or reached by a link is still this job; a same-named job in
// another folder is not); a job or copy from before jobs had one is this
// job's only by the full path it was opened under.
QString OtherJobByOrigin(const CopyOrigin& o, JobToMatch& job)
{
    const QString madeFrom = o.opened.isEmpty() ? o.file : o.opened;
    const QString other = QStringLiteral("This recovery copy holds the changes of another job, made from ") + madeFrom +
                          QStringLiteral(", not of this job, so it is not offered as this job's changes.");
    const bool byPath = job.IsItsFile(o.opened) || job.IsItsFile(o.file);
    if (o.identity.isEmpty() || job.Identity().isEmpty())
        return byPath ? QString() : other;
    if (o.identity != job.Identity())
        return other;
    // The same identity in a file still where the copy was made, and not
    // this one: the job was copied outside the program, and the changes are
    // that file's.
    QStringList made{o.file, o.opened};
    made.removeDuplicates();
    if (!byPath)
        for (const QString& p : made)
            if (!p.isEmpty() && QFileInfo(p).isFile() && IdentityOfJobFile(p) == o.identity)
                return QStringLiteral("This recovery copy holds the changes of the job ") + p +
                       QStringLiteral(", which is still there (this job is a copy of it made outside the program), "
                                      "so it is not offered as this job's changes.");
    return QString();
}

CopyLook LookAtRecoveryCopy(const QString& copy, JobToMatch& job)
{
    CopyLook look;
    QStringList inner;
    try {
        const QString folder = JobArchive::MakeFreshFolder(JobsTempFolder());
        try {
            Archiver archiver;
            const QStringList files = archiver.Unpack(copy, folder);
            for (const QString& f : files) {
                const QString name = QFileInfo(f).fileName();
                if (name.endsWith(QLatin1String(".tdb")))
                    inner << name.chopped(4);
                else if (name.endsWith(kReadStampEnding))
                    look.read = JobLock::StampFromText(FileTools::ReadFile(f));
                else if (name.endsWith(kOriginEnding))
                    look.origin = OriginFromText(FileTools::ReadFile(f));
            }
            if (files.isEmpty())
                look.damage = QStringLiteral("it holds nothing");
            else if (inner.isEmpty())
                look.damage = QStringLiteral("it holds no job database");
        } catch (const std::exception& e) {
            look.damage = QString::fromUtf8(e.what());
        }
        QDir(folder).removeRecursively();
    } catch (const std::exception& e) {
        look.damage = QString::fromUtf8(e.what());
    }
    if (!look.damage.isEmpty())
        return look;
    if (look.origin.noted) {
        look.otherJob = OtherJobByOrigin(look.origin, job);
        return look;
    }
    // A copy of an older release notes nothing: it is this job's only where
    // it lies beside the job file it is named for (never by its name alone,
    // which any job of that name in any folder shares), and its database
    // carries one of the job file's names.
    const QFileInfo c(copy);
    const qsizetype at = c.completeBaseName().lastIndexOf(QStringLiteral(" recovered "));
    const QString namedFor =
        c.absoluteDir().filePath(c.completeBaseName().left(at < 0 ? 0 : at) + QStringLiteral(".") + c.suffix());
    if (!job.IsItsFile(namedFor)) {
        look.otherJob = QStringLiteral("This recovery copy was written by an older release, which did not note the "
                                       "job it was made from, and it does not lie beside this job's file, so it is "
                                       "not offered as this job's changes.");
        return look;
    }
    QStringList own;
    for (const QString& name : job.names)
        own << JobBaseOf(name);
    if (std::none_of(inner.begin(), inner.end(), [&](const QString& n) { return own.contains(n); }))
        look.otherJob = QStringLiteral("This recovery copy holds another job (") + inner.join(QStringLiteral(", ")) +
                        QStringLiteral("), not ") + JobBaseOf(job.path) +
                        QStringLiteral(", so it is not offered as this job's changes.");
    return look;
}

// A whole copy of another job (a copy renamed, one of a job of the same name
// in another folder, one of a copy of this job made outside the program) is
// said and never taken for this job's changes; it is left for the user to
// open as the job it is.
void TellCopyOfAnotherJob(const QString& copy, const QString& jobFile, const QString& why)
{
    Log(QStringLiteral("frmMain:OpenJob: recovery copy of another job at the open of ") + jobFile +
        QStringLiteral(": ") + copy + QStringLiteral(": ") + why);
    MsgBox(copy + kCrLf + why +
               QStringLiteral(" It is left as it is; open it with File > Open Job to see that job. The job file "
                              "itself is not touched."),
           vbOKOnly + vbExclamation, QStringLiteral("Recovery Copy of Another Job"));
}

// A damaged recovery copy is set aside under a name no copy has
// ("<copy>.damaged"), so it is kept for the user and never offered again.
void SetDamagedCopyAside(const QString& copy, const QString& why)
{
    const QString aside = copy + QStringLiteral(".damaged");
    const bool moved = !QFileInfo::exists(aside) && QFile::rename(copy, aside);
    Log(QStringLiteral("frmMain:OpenJob: damaged recovery copy ") + copy + QStringLiteral(": ") + why);
    MsgBox(copy + kCrLf + QStringLiteral("This recovery copy of the job is damaged and cannot be read (") + why +
               QStringLiteral("), so it is not offered. ") +
               (moved ? QStringLiteral("It is kept as ") + aside + QStringLiteral(" and never offered again. ")
                      : QStringLiteral("It could not be set aside and is left as it is. ")) +
               QStringLiteral("The job file itself is not touched."),
           vbOKOnly + vbExclamation, QStringLiteral("Damaged Recovery Copy"));
}

// The file the job is read from: the program was ended with this job's
// changes unsaved, and each copy that kept them is offered in place of the
// file as last saved, newest first with its time; a copy that cannot be read
// is said and set aside, never offered.
//
// A copy whose program read or wrote the job file as it no longer is (another
// program saved it, or it was replaced, since) says so: *read is then that
// older state, which the recovered job is held as opened from, so its first
// Save asks before it replaces the later file.
QString SourceToOpen(const QString& path, std::optional<JobLock::FileStamp>* read)
{
    RemoveStaleRecoveryTemporaries(path);
    QStringList copies = RecoveryCopiesOf(path);
    std::vector<CopyLook> looks;
    JobToMatch job{path, NamesOfJobFile(path), std::nullopt};
    for (qsizetype i = 0; i < copies.size();) {
        CopyLook look = LookAtRecoveryCopy(copies[i], job);
        if (!look.damage.isEmpty()) {
            SetDamagedCopyAside(copies[i], look.damage);
            copies.removeAt(i);
        } else if (!look.otherJob.isEmpty()) {
            TellCopyOfAnotherJob(copies[i], path, look.otherJob);
            copies.removeAt(i);
        } else {
            looks.push_back(std::move(look));
            ++i;
        }
    }
    const JobLock::FileStamp now = JobLock::StampOf(path);
    for (qsizetype i = 0; i < copies.size(); ++i) {
        const QString& copy = copies[i];
        const bool more = i + 1 < copies.size();
        const QString time = RecoveryCopyTime(copy);
        const std::optional<JobLock::FileStamp>& copyRead = looks[static_cast<std::size_t>(i)].read;
        // The file as the copy's program had it is no longer there: said as
        // the stamps show it, "after" only of a file dated later than that.
        const bool writtenSince = copyRead && now.exists && now != *copyRead;
        const bool later = writtenSince && now.modified > copyRead->modified;
        const QString nowTime = now.modified.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (MsgBox(path + kCrLf + QStringLiteral("The program was ended with unsaved changes in this job; they were "
                                                 "kept in the recovery copy ") +
                       copy + QStringLiteral(".") + kCrLf +
                       (time.isEmpty() ? QString() : QStringLiteral("It was written at ") + time) +
                       (copies.size() > 1 ? QStringLiteral(" (copy %1 of %2, newest first).").arg(i + 1).arg(copies.size())
                                          : QStringLiteral(".")) +
                       kCrLf +
                       (later ? QStringLiteral("The job file was written at ") + nowTime +
                                    QStringLiteral(", after the program that kept this copy last read or saved it: "
                                                   "the copy does not hold what that later file holds, and a Save "
                                                   "asks before it replaces it.") +
                                    kCrLf
                        : writtenSince
                            ? QStringLiteral("The job file has changed since the program that kept this copy last "
                                             "read or saved it (it is dated ") +
                                  nowTime + QStringLiteral("; the file that program had was dated ") +
                                  copyRead->modified.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) +
                                  QStringLiteral("): the copy does not hold what the file holds now, and a Save "
                                                 "asks before it replaces it.") +
                                  kCrLf
                            : QString()) +
                       QStringLiteral("Open the recovery copy? Yes opens the job with those changes (Save writes "
                                      "them to this job file); No ") +
                       (more ? QStringLiteral("offers the next recovery copy")
                             : QStringLiteral("opens the job as last saved")) +
                       QStringLiteral(" and leaves this recovery copy as it is."),
                   vbYesNo + vbQuestion, QStringLiteral("Recovery Copy of the Job")) == vbYes) {
            *read = copyRead;
            return copy;
        }
    }
    return path;
}

// The job open till now unloaded, the map's study options of the last job
// cleared, and the job's names and a fresh work folder set; false (the open
// dropped) on a fault.
bool StartOpen(JobOpening& o)
{
    auto& g = Globals();
    int step = 1;
    try {
        if (JobWindowHooks& w = JobWindows(); w.unloadForOpen)
            w.unloadForOpen();
        step = 3;
        Display(QStringLiteral("Uncompressing Job"), 20);
        step = 4;
        Settings().SaveSetting(g.AppTitle, QStringLiteral("Map"), QStringLiteral("gMapHRCensusData"), QStringLiteral("0"));
        if (o.mode != ModeAM) {
            Settings().SaveSetting(g.AppTitle, QStringLiteral("Map"), QStringLiteral("gMapOptWGStudy"), QStringLiteral("0"));
            Settings().SaveSetting(g.AppTitle, QStringLiteral("Map"), QStringLiteral("gMapOptDUStudy"), QStringLiteral("0"));
        }
        step = 5;
        g.gJobFilePath = o.path;
        g.gJobDIR = FolderOf(o.path);
        step = 6;
        JobFiles().gJobWorkFolder = JobArchive::MakeFreshFolder(JobsTempFolder());
        step = 7;
        o.base = QDir(JobFiles().gJobWorkFolder).filePath(JobBaseOf(o.path));
        g.gJobDBPath = o.base + QStringLiteral(".tdb");
        step = 8;
        FileTools::DeleteFile(g.gJobDBPath);
        return true;
    } catch (...) {
        Trap(o.proc, step);
        DropFailedOpen();
        return false;
    }
}

// The job file's members unpacked into the work folder and its database
// made the working copy. The archive is outside input: an unsafe or damaged
// archive, or one whose database member does not carry the job file's base
// name, ends the open with the reason shown (false).
bool UnpackJob(const JobOpening& o)
{
    int step = 10;
    try {
        Archiver archiver;
        archiver.Unpack(o.source, JobFiles().gJobWorkFolder);
        // A recovered job is held as opened from the job file the copy's
        // program had: a file written since is asked about at the first Save.
        JobFiles().diskStamp = o.sourceRead ? *o.sourceRead : JobLock::StampOf(o.path);
        for (const QString& stamp :
             FileTools::ListFiles(JobFiles().gJobWorkFolder, QStringLiteral("*") + kReadStampEnding) +
                 FileTools::ListFiles(JobFiles().gJobWorkFolder, QStringLiteral("*") + kOriginEnding))
            FileTools::DeleteFile(stamp);
        step = 11;
        TakeInnerNamesFromJobFile(JobFiles().gJobWorkFolder, QFileInfo(o.base).fileName(), o.path);
        if (o.mode != ModeAM) {
            FileTools::MoveFile(o.base + QStringLiteral(".tdb"), o.base + QStringLiteral(".mdb"), true);
            step = 12;
            JobArchive::CompactDatabase(o.base + QStringLiteral(".mdb"), o.base + QStringLiteral(".tdb"));
        }
        return true;
    } catch (const std::exception& e) {
        Log(QStringLiteral("frmMain:") + QString::fromStdString(o.proc) + QStringLiteral(": ") + QString::fromUtf8(e.what()));
        // A job database the database layer cannot read is a damaged job file:
        // the user is told so in the program's words, the log keeps the reason.
        if (step == 12 || dynamic_cast<const db::DbError*>(&e))
            TellDamagedJob(o.path, kUnreadableJobDb);
        else
            ShowOpenFailure(o.path, QString::fromUtf8(e.what()));
        DropFailedOpen();
        return false;
    }
}

// The unpacked job checked and loaded: its database, the companion files
// and groups, and its windows; the open dropped on a fault.
void LoadJob(const JobOpening& o)
{
    auto& g = Globals();
    const int mode = o.mode;
    int step = 12;
    try {
        JobFiles().repairedAtOpen.clear();
        if (!ValidateJobDatabase(mode, g.gJobDBPath)) {
            DropFailedOpen();
            return;
        }
        step = 13;
        MakeReadWrite(g.gJobDBPath);
        step = 14;
        Display(QStringLiteral("Updating Job"), 40);
        if (mode == ModeFM) {
            step = 15;
            FmDataFieldStep(g.gJobDBPath);
        }
        step = 16;
        UpdateMRU(o.path);
        step = 17;
        if (const ContourGroupStore* s = ContourGroups(mode); s && s->clear)
            s->clear();
        if (const DrawingFileHooks* d = DrawingFiles(); d && d->releaseForOpen)
            d->releaseForOpen();
        if (const OutlineHooks* ol = Outlines(); ol && ol->release)
            ol->release();
        step = 18;
        Display(QStringLiteral("Loading Job Files"), 60);
        Pump();
        step = 19;
        ReadCompanionFiles(FolderOf(g.gJobDBPath), mode);
        step = 20;
        Display(QStringLiteral("Loading Groups"), 60);
        Pump();
        step = 21;
        if (const DrawingFileHooks* d = DrawingFiles(); d && d->finishPolyGroups)
            d->finishPolyGroups();
        step = 22;
        FinishContourGroups(mode);
        step = 23;
        if (RunnerDisplay* r = ActiveRunnerDisplay())
            r->HideRunner();
        Pump();
        JobFiles().gJobChanged = false;
        // The open never writes the job file: another program holding the
        // job would find it changed on disk, and a job on a read-only or
        // shared folder is only looked at. A repaired or upgraded job is
        // written by the user's save.
        const bool repaired = !JobFiles().repairedAtOpen.isEmpty();
        bool upgraded = false;
        if (mode == ModeAM) {
            step = 27;
            upgraded = !IsV300Job(g.gJobDBPath);
        }
        step = 24;
        if (JobWindowHooks& w = JobWindows(); w.loadJobWindows)
            w.loadJobWindows(mode);
        step = 27;
        if (mode == ModeFM)
            upgraded = !IsV300Job(g.gJobDBPath);
        RememberKeptValues(false);
        if (repaired || upgraded)
            JobFiles().gJobChanged = true;
        if (o.source != o.path) {
            JobFiles().gJobChanged = true;
            JobFiles().recoveredFrom = o.source;
        }
    } catch (...) {
        Trap(o.proc, step);
        DropFailedOpen();
    }
}

}  // namespace

void OpenJobOfMode(const QString& pathIn, int mode)
{
    JobOpening o;
    o.path = pathIn;  // a copy: the runner passes gJobFilePath itself
    o.mode = mode;
    o.proc = mode == ModeAM ? "OpenAMJob" : mode == ModeTV ? "OpenTVJob" : "OpenJob";
    if (!MayOpenAndLock(o.path))
        return;
    TellOfNamesInOtherFolders(o.path);
    o.source = SourceToOpen(o.path, &o.sourceRead);
    if (StartOpen(o) && UnpackJob(o))
        LoadJob(o);
}

bool JobFileIsThere(const QString& path)
{
    const QString kind = FileTools::NotAFile(path);
    if (kind.isEmpty() && QFileInfo::exists(path))
        return true;
    Log(QStringLiteral("frmMain:OpenJob: ") + (kind.isEmpty() ? QStringLiteral("no file") : kind) +
        QStringLiteral(" at ") + path);
    MsgBox(path + kCrLf +
               (kind.isEmpty()
                    ? QStringLiteral("That file no longer exists. If the job was moved or renamed, open it where it "
                                     "is now with File > Open Job.")
                    : QStringLiteral("This is now ") + kind +
                          QStringLiteral(", not a job file, so nothing is opened. Open the job where its file is now "
                                         "with File > Open Job.")),
           vbOKOnly + vbExclamation);
    return false;
}

bool CheckJobFileForOpen(const QString& path)
{
    if (!JobFileIsThere(path) || !KeptNames::MayOpenJob(path) || !ResourcesForOpen(path))
        return false;
    QString scratch;
    const auto dropScratch = [&] {
        if (!scratch.isEmpty())
            QDir(scratch).removeRecursively();
    };
    try {
        scratch = JobArchive::MakeFreshFolder(JobsTempFolder());
        Archiver().Unpack(path, scratch);
        TakeInnerNamesFromJobFile(scratch, JobBaseOf(path), path);
    } catch (const std::exception& e) {
        Log(QStringLiteral("frmMain:OpenJob: ") + QString::fromUtf8(e.what()));
        dropScratch();
        if (dynamic_cast<const db::DbError*>(&e))
            TellDamagedJob(path, kUnreadableJobDb);
        else
            ShowOpenFailure(path, QString::fromUtf8(e.what()));
        return false;
    }
    // A database that does not open, or whose tables are not those of a job
    // of its service, is refused by the open's own check after the close; the
    // close waits for what needs no loading. The rest of the check (the
    // information row, a repair to offer) is the open's. A job of another
    // service than the program's opens in its own, so its own tables count.
    const int own = ServiceOfJobFile(path);
    const int expected = own >= 0 ? own : Mode();
    const QString jobDb = QDir(scratch).filePath(JobBaseOf(path) + QStringLiteral(".tdb"));
    const bool hasJobTables = HasJobTablesOf(jobDb, expected);
    // A job of another service under this ending (an FM job renamed .amj):
    // the user is told what the file is and how to open it.
    int holds = -1;
    if (!hasJobTables)
        for (const int m : {ModeFM, ModeAM, ModeTV})
            if (m != expected && holds < 0 && HasJobTablesOf(jobDb, m))
                holds = m;
    dropScratch();
    if (!hasJobTables) {
        Log(QStringLiteral("frmMain:OpenJob: not a job database of this mode: ") + path);
        const auto service = [](int m) {
            return m == ModeFM ? QStringLiteral("an FM") : m == ModeAM ? QStringLiteral("an AM") : QStringLiteral("a TV");
        };
        const QString what =
            holds >= 0
                ? QStringLiteral("The file holds %1 job, not %2 job: its name ends in %3 where %1 job's name "
                                 "ends in %4. Rename it to end in %4 and open it again.")
                      .arg(service(holds), service(expected), QuotedName(QStringLiteral(".") + QFileInfo(path).suffix()),
                           QuotedName(JobArchive::JobExtension(holds)))
                : QStringLiteral("The file does not hold the tables of %1 job. Open a job the program saved, or build the job "
                                 "again with File > New Job.")
                      .arg(service(expected));
        TellDamagedJob(path, what);
        return false;
    }
    if (!LockForOpen(path, false, false))
        return false;
    CheckedForOpen() = path;
    return true;
}

int ServiceOfJobFile(const QString& path)
{
    const QString ext = QStringLiteral(".") + QFileInfo(path).suffix().toLower();
    for (const int mode : {ModeFM, ModeAM, ModeTV})
        if (ext == JobArchive::JobExtension(mode))
            return mode;
    return -1;
}

QString OpenJobDialog()
{
    const QString ext = ModeExtension();
    const std::string key = "frmMain/OpenJobDialog" + ext.toStdString();
    try {
        FileDialogOptions o;
        o.title = QStringLiteral("Open Job DataBase");
        o.defaultSuffix = ext.mid(1);
        SetJobDialogStart(o, Globals().gLastJobFile, key);
        o.filter = QStringLiteral("JobFile (*") + ext + QStringLiteral(")|*") + ext;
        const std::optional<QString> chosen = CurrentDialogService().GetOpenFileName(o);
        if (!chosen || chosen->isEmpty())
            return QString();
        modUtilForm::SaveMRUFolder(key, FolderOf(*chosen).toStdString());
        return *chosen;
    } catch (...) {
        return QString();
    }
}

}  // namespace modJobFile
