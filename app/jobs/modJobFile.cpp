#include "app/jobs/modJobFile.h"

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

std::function<bool(const QString&)>& AMJobValidatorHook();  // JobHooks.cpp

namespace modJobFile {
namespace {

const QString kCrLf = QStringLiteral("\r\n");

// A save refused for a reason the user can act on (a group name that cannot
// be a file name); the text is shown under "Save Failed!".
class SaveRefused : public std::runtime_error {
public:
    explicit SaveRefused(const QString& why) : std::runtime_error(why.toStdString()), text(why) {}
    QString text;
};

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
        } catch (const std::exception& e) {
            why = QString::fromUtf8(e.what());
        }
        throw SaveRefused(what + QStringLiteral(" could not be written to ") + path +
                          (why.isEmpty() ? QString() : QStringLiteral(": ") + why));
    };
    part(d->writeLabels, basePath + QStringLiteral(".mlf"), QStringLiteral("The map labels"));
    part(d->writeLines, basePath + QStringLiteral(".ldf"), QStringLiteral("The map lines and arrows"));
}

// Close steps 4 to 14: the job's windows and in-memory state go, the paths
// are emptied. Window failures are passed over.
void ReleaseJob()
{
    auto& g = Globals();
    JobWindowHooks& w = JobWindows();
    auto quietly = [](const std::function<void()>& f) {
        if (!f)
            return;
        try {
            f();
        } catch (...) {
        }
    };
    if (g.gProgramMode == ModeAM)
        quietly(w.releaseAmEditor);
    if (w.unloadForms) {
        // The contour managers belong to the job even while "Close" has only
        // hidden them; the visible-window sweep below would leave them loaded.
        const QStringList forms{"frmContour",        "frmContourAsk",     "frmContourJCDetails", "frmEditAnt",
                                "frmEditContour",    "frmOptionsContour", "frmShowAllSelect",    "frmOneClickSiteInfo",
                                "frmContourAM"};
        quietly([&] { w.unloadForms(forms); });
    }
    Settings().SaveSetting(g.AppTitle, QStringLiteral("Map"), QStringLiteral("OldSiteInfo"), false);
    if (const ContourGroupStore* s = ContourGroups(g.gProgramMode); s && s->eraseCurrentArray)
        s->eraseCurrentArray();
    if (const DrawingFileHooks* d = DrawingFiles(); d && d->releaseForClose)
        d->releaseForClose();
    if (const OutlineHooks* o = Outlines(); o && o->release)
        o->release();
    quietly(w.releaseCoverage);
    quietly(w.unloadMap);
    ReleaseJobLock();
    JobFiles().diskStamp = {};
    g.gJobFilePath.clear();
    g.gJobDBPath.clear();
    JobFiles().keptMapValues.reset();
    quietly(w.unloadVisible);
    quietly(w.releaseStationTables);
    quietly(w.myButtons);
}

// An open that did not finish leaves no job counted as open.
void DropFailedOpen()
{
    ReleaseJob();
    JobFiles().gJobChanged = false;
    JobFiles().keptMapValues.reset();
}

// What an open needs of the system beyond the job itself: the threads the
// window system's painting starts (a painter waits for them, so one that
// cannot be started would hold the program for good) and room for the job's
// database and windows. Asked of the system before the open starts: "" when
// both can be had, else what cannot, in the user's words.
constexpr int kOpenProbeThreads = 8;
constexpr std::size_t kOpenProbeBytes = std::size_t(96) << 20;

QString OpenResourceShortage() { return ResourceShortage(kOpenProbeThreads, kOpenProbeBytes); }

// True when the open may start; otherwise the user is told why not.
bool ResourcesForOpen(const QString& jobFile)
{
    const QString why = OpenResourceShortage();
    if (why.isEmpty())
        return true;
    Log(QStringLiteral("frmMain:OpenJob: ") + why + QStringLiteral(": ") + jobFile);
    MsgBox(jobFile + kCrLf + QStringLiteral("The job is not opened: ") + why +
               QStringLiteral(". Close other programs or raise the program's memory limit, then open it again."),
           vbOKOnly + vbCritical, QStringLiteral("Not Enough Memory"));
    return false;
}

// The job file that CheckJobFileForOpen passed and whose lock question the
// user answered; the open that follows asks nothing more.
QString& CheckedForOpen()
{
    static QString path;
    return path;
}

// Before a job loads: the lock is made by an exclusive create, so of two
// programs opening the job at one moment one is told of the other. A lock of
// a live program is said and the user chooses; Yes adds this program to its
// holders, so a later opener is told of whichever still runs. A dead lock is
// taken over. A lock that cannot be written (a read-only folder) lets the job
// open without one. `asked`: the user has already said Yes (or was not asked,
// the lock being free). True when the open goes on; with `record` the lock
// this program then holds becomes JobFiles().lockedJobFile.
bool LockForOpen(const QString& jobFile, bool asked, bool record)
{
    auto& st = JobFiles();
    std::vector<JobLock::Holder> others;
    const JobLock::Outcome got = JobLock::Acquire(jobFile, &others);
    if (got == JobLock::Outcome::CannotWrite) {
        Log(QStringLiteral("frmMain:OpenJob: no lock could be made beside ") + jobFile);
        return true;
    }
    if (got == JobLock::Outcome::NotALock) {
        const QString lock = JobLock::LockPathOf(jobFile);
        Log(QStringLiteral("frmMain:OpenJob: the lock's name is taken by a file that is no lock: ") + lock);
        if (!asked)
            MsgBox(lock + kCrLf + QStringLiteral("This file has the name of the job's lock but is no lock, so the job "
                                                 "opens without one and another program opening it is not told. The "
                                                 "file is left as it is: it may be a job saved under that name. Move "
                                                 "or rename it, then open the job again to lock it."),
                   vbOKOnly + vbExclamation, QStringLiteral("Job Not Locked"));
        return true;
    }
    if (got == JobLock::Outcome::HeldElsewhere) {
        if (!asked) {
            QString who;
            for (const JobLock::Holder& h : others)
                who += (who.isEmpty() ? QString() : QStringLiteral("; ")) + JobLock::Describe(h);
            if (who.isEmpty())
                who = QStringLiteral("a program that is opening it now");
            if (MsgBox(jobFile + kCrLf + QStringLiteral("This job is open in another program: ") + who +
                           QStringLiteral(".") + kCrLf +
                           QStringLiteral("If both programs save it, the last save replaces the other's changes. "
                                          "Open it anyway?"),
                       vbYesNo + vbExclamation + vbDefaultButton2, QStringLiteral("Job Open Elsewhere")) != vbYes)
                return false;
        }
        if (!JobLock::Join(jobFile)) {
            Log(QStringLiteral("frmMain:OpenJob: this program could not be added to the lock beside ") + jobFile);
            return true;
        }
    }
    if (!record)
        return true;
    if (!st.lockedJobFile.isEmpty() && !JobLock::SameLock(st.lockedJobFile, jobFile))
        JobLock::Release(st.lockedJobFile);
    st.lockedJobFile = jobFile;
    return true;
}

// Before a save writes the job file: a file another program has written
// since this one read or wrote it is not replaced without asking. True when
// the save may go on.
bool MayWriteOver(const QString& jobFile)
{
    const JobLock::FileStamp recorded = JobFiles().diskStamp;
    if (!recorded.exists || JobLock::StampOf(jobFile) == recorded)
        return true;
    QString who;
    if (const auto h = JobLock::ReadHolder(jobFile); h && !JobLock::IsOurs(*h) && JobLock::IsAlive(*h))
        who = QStringLiteral(" (it is open in ") + JobLock::Describe(*h) + QStringLiteral(")");
    return MsgBox(jobFile + kCrLf + QStringLiteral("The job file has changed on disk since this program opened or "
                                                   "last saved it") +
                      who + QStringLiteral(".") + kCrLf +
                      QStringLiteral("Replace it with this program's job? No leaves the file as it is on disk; Save "
                                     "As saves this job under another name."),
                  vbYesNo + vbExclamation + vbDefaultButton2, QStringLiteral("Job Changed on Disk")) == vbYes;
}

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

// The AM job check when the AM subsystem registered none: the ten AM job
// tables, nothing more and nothing less.
bool DefaultValidAMJobFile(const QString& path)
{
    try {
        if (FileTools::FileExists(path)) {
            db::Database d(path, db::OpenMode::ReadOnly);
            QStringList tables;
            for (const QString& t : d.Tables())
                tables << t.toLower();
            tables.sort();
            QStringList expected{"am_ant_sys", "am_augs",     "am_eng_data",   "am_towers", "amcmnts",
                                 "application", "fac_party", "facility", "intl_tracking", "party"};
            expected.sort();
            if (tables == expected) {
                DbState().gJobHasAntennaData = true;
                return true;
            }
        }
    } catch (const std::exception& e) {
        Log(QStringLiteral("ValidAMJobFile: ") + QString::fromUtf8(e.what()));
    }
    MsgBox(QStringLiteral("Invalid or Damaged Jobfile!"));
    return false;
}

bool ValidateJobDatabase(int mode, const QString& path)
{
    if (mode == ModeAM)
        return AMJobValidatorHook() ? AMJobValidatorHook()(path) : DefaultValidAMJobFile(path);
    if (mode == ModeTV)
        return ValidTVJobFile(path);
    return ValidJobFile(path);
}

// Reads the companion files of the work folder in listing order (by name).
void ReadCompanionFiles(const QString& folder, int mode)
{
    const ContourGroupStore* store = ContourGroups(mode);
    const DrawingFileHooks* d = DrawingFiles();
    const OutlineHooks* o = Outlines();
    for (const QString& path : FileTools::ListFiles(folder)) {
        const QString name = QFileInfo(path).fileName();
        switch (JobArchive::KindOfMember(name)) {
        case JobArchive::MemberKind::Contours: {
            QString group = name;
            group.chop(4);
            // The opener makes its own "Deleted" group; a stored one would clash.
            if (store && store->readFile && group != QLatin1String("Deleted"))
                store->readFile(path, group);
            break;
        }
        case JobArchive::MemberKind::Labels:
            if (d && d->readLabels)
                d->readLabels(path);
            break;
        case JobArchive::MemberKind::Lines:
            if (d && d->readLines)
                d->readLines(path);
            break;
        case JobArchive::MemberKind::PolygonGroup:
            if (d && d->readPolyGroup && name != QLatin1String("Deleted.pgr"))
                d->readPolyGroup(path);
            break;
        case JobArchive::MemberKind::StateOutlines:
            if (o && o->readStates)
                o->readStates(path);
            break;
        case JobArchive::MemberKind::CountyOutlines:
            if (o && o->readCounties)
                o->readCounties(path);
            break;
        case JobArchive::MemberKind::Other:
            break;
        }
    }
}

void FinishContourGroups(int mode)
{
    const ContourGroupStore* store = ContourGroups(mode);
    if (!store)
        return;
    if (store->groupNames && store->addEmptyGroup) {
        if (store->groupNames().isEmpty())
            store->addEmptyGroup(QStringLiteral("Group_1"));
        if (!store->groupNames().contains(QStringLiteral("Deleted")))
            store->addEmptyGroup(QStringLiteral("Deleted"));
    }
    if (store->groupNames && store->selectGroup) {
        const QStringList names = store->groupNames();
        if (!names.isEmpty())
            store->selectGroup(names.first());
    }
}

// Compacts base.tdb in place through base.xxx (the save folder's copy).
void CompactInPlace(const QString& base)
{
    const QString tdb = base + QStringLiteral(".tdb");
    const QString xxx = base + QStringLiteral(".xxx");
    FileTools::DeleteFile(xxx);
    JobArchive::CompactDatabase(tdb, xxx);
    FileTools::DeleteFile(tdb);
    FileTools::CopyFile(xxx, tdb, true);
    FileTools::DeleteFile(xxx);
}

const QStringList& CarriedExtensions()
{
    static const QStringList ext{".mdb", ".mst", ".mco", ".mr1", ".mr2", ".mrr", ".mhy", ".mpl", ".mlf", ".ldf"};
    return ext;
}

// Moves the members of the old base name to the new one inside a save folder.
void RenameMembers(const QString& oldBase, const QString& newBase)
{
    if (oldBase == newBase)
        return;
    for (const QString& ext : CarriedExtensions()) {
        if (FileTools::FileExists(oldBase + ext)) {
            FileTools::CopyFile(oldBase + ext, newBase + ext, true);
            FileTools::DeleteFile(oldBase + ext);
        }
    }
    FileTools::DeleteFile(oldBase + QStringLiteral(".ldb"));
    FileTools::DeleteFile(oldBase + QStringLiteral(".mlf"));
}

// The old contour files of a save folder go before the groups are written
// from memory; without a contour store they are the only copy and stay.
void DeleteOldContourFiles(const QString& folder)
{
    if (!ContourGroups(Mode()))
        return;
    for (const QString& f : FileTools::ListFiles(folder, QStringLiteral("*.ctr")))
        if (JobArchive::KindOfMember(QFileInfo(f).fileName()) == JobArchive::MemberKind::Contours)
            FileTools::DeleteFile(f);
}

// The values UpdateInfoTable writes from the map window, by field, in the form
// they are written. A channel outside the mode's range, or a blank class, is
// not written (the stored value stays) and so is left out. The map-centre
// offsets count to the metre.
using KeptValues = std::map<QString, QString>;
KeptValues KeptFields(const JobMapValues& v, int mode)
{
    KeptValues f;
    if (mode == ModeAM) {
        f[QStringLiteral("TFreq")] = QString::number(static_cast<double>(v.JobFreq));
    } else if (mode == ModeTV) {
        if (v.JobChan > 1 && v.JobChan < 70)
            f[QStringLiteral("TChan")] = QString::number(v.JobChan);
    } else {
        if (v.JobChan > 199 && v.JobChan < 301)
            f[QStringLiteral("TChan")] = QString::number(v.JobChan);
        if (!v.JobClass.trimmed().isEmpty())
            f[QStringLiteral("TClass")] = v.JobClass.trimmed();
        if (!v.JobIClass.trimmed().isEmpty())
            f[QStringLiteral("TIClass")] = v.JobIClass.trimmed();
    }
    double north = 0, west = 0;
    GeoCalc::Instance().LatLonToKm(v.oLat, v.oLon, static_cast<double>(v.joblat), static_cast<double>(v.joblon),
                                   north, west);
    f[QStringLiteral("OffSet")] = QString::number(north, 'f', 3) + QLatin1Char(',') + QString::number(west, 'f', 3);
    return f;
}

std::optional<KeptValues> KeptFieldsNow()
{
    if (const std::optional<JobMapValues> v = CurrentJobMapValues())
        return KeptFields(*v, Mode());
    return std::nullopt;
}

// What the job file holds now of the map window's values: after an open the
// values as loaded; after a save those written over those held before.
void RememberKeptValues(bool afterSave)
{
    std::optional<KeptValues>& kept = JobFiles().keptMapValues;
    const std::optional<KeptValues> now = KeptFieldsNow();
    if (!afterSave || !kept || !now) {
        kept = now;
        return;
    }
    for (const auto& [field, value] : *now)
        (*kept)[field] = value;
}

// True when a save would write a value the job file does not hold.
bool KeptValuesDiffer(const KeptValues& kept, const KeptValues& now)
{
    for (const auto& [field, value] : now) {
        const auto it = kept.find(field);
        if (it == kept.end() || it->second != value)
            return true;
    }
    return false;
}

// A job file copied or renamed on disk still holds its members under the old
// base name. When the archive holds exactly one job database, its database
// and fixed companion members are renamed to the job file's base name, so the
// job opens and its next save packs names that match the file. Contour and
// polygon group files keep their group names. Throws when the archive holds no
// job database, or several and none under the job file's base name.
void TakeInnerNamesFromJobFile(const QString& workFolder, const QString& base, const QString& jobFile)
{
    const QDir dir(workFolder);
    if (FileTools::FileExists(dir.filePath(base + QStringLiteral(".tdb"))))
        return;
    QStringList inner;
    for (const QString& f : FileTools::ListFiles(workFolder, QStringLiteral("*.tdb"))) {
        const QString name = QFileInfo(f).fileName();
        if (name.endsWith(QLatin1String(".tdb")))   // the opener's endings are exact
            inner << name.chopped(4);
    }
    if (inner.isEmpty())
        throw FileError(QStringLiteral("The job file holds no job database."), jobFile);
    if (inner.size() > 1)
        throw FileError(QStringLiteral("The job file holds %1 job databases and none named %2.tdb.")
                            .arg(inner.size())
                            .arg(base),
                        jobFile);
    for (const QString& ext : JobArchive::FixedMemberExtensions()) {
        const QString from = dir.filePath(inner.first() + ext);
        if (FileTools::FileExists(from))
            FileTools::MoveFile(from, dir.filePath(base + ext), true);
    }
}

// A folder a save can write a new file into. The mode bits count as well as
// access(2): a folder made read-only is refused even to a user (root) whom
// the system would let write there.
bool TakesNewFiles(const QFileInfo& folder)
{
    constexpr auto kAnyWrite = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
    return folder.isDir() && folder.isWritable() && (folder.permissions() & kAnyWrite);
}

// Where a job file dialog starts, and the bare name it offers. A full path
// offered (the open job, the last job) starts in its own folder when that
// exists; otherwise the dialog's last folder, the job folder, then the
// per-user "Jobs" folder. The dialog is never handed a folder joined with a
// full path: such a start names nothing, and the file dialog then opens
// wherever the user last browsed (the station database folder). A save
// dialog passes over folders it could not write to (a job opened from a
// read-only mount makes that mount the job folder and the last folder):
// after them comes the job folder the settings hold, then "Jobs".
void SetJobDialogStart(FileDialogOptions& o, const QString& offered, const std::string& key, bool forSave = false)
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

bool JobIsOpen() { return !Globals().gJobDBPath.isEmpty(); }

bool JobHasUnsavedChanges()
{
    const JobFileState& st = JobFiles();
    if (st.gJobChanged)
        return true;
    if (!JobIsOpen() || !st.keptMapValues)
        return false;
    const std::optional<KeptValues> now = KeptFieldsNow();
    return now && KeptValuesDiffer(*st.keptMapValues, *now);
}

void ReleaseJobLock()
{
    if (!JobFiles().lockedJobFile.isEmpty())
        JobLock::Release(JobFiles().lockedJobFile);
    JobFiles().lockedJobFile.clear();
}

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

void OpenJobOfMode(const QString& pathIn, int mode)
{
    const QString path = pathIn;  // the runner passes gJobFilePath itself
    const std::string proc = mode == ModeAM ? "OpenAMJob" : mode == ModeTV ? "OpenTVJob" : "OpenJob";
    auto& g = Globals();
    JobWindowHooks& w = JobWindows();
    int step = 1;
    QString base;
    // The shell checked the file and asked about its lock before it closed
    // the job open till then; other roads (the command line, a new job) are
    // asked here.
    const bool checked = CheckedForOpen() == path;
    CheckedForOpen().clear();
    if (!checked && !KeptNames::MayOpenJob(path))
        return;
    if (!ResourcesForOpen(path)) {
        if (checked)
            JobLock::Release(path);
        return;
    }
    if (!LockForOpen(path, checked, true))
        return;
    try {
        if (w.unloadForOpen)
            w.unloadForOpen();
        step = 3;
        Display(QStringLiteral("Uncompressing Job"), 20);
        step = 4;
        Settings().SaveSetting(g.AppTitle, QStringLiteral("Map"), QStringLiteral("gMapHRCensusData"), QStringLiteral("0"));
        if (mode != ModeAM) {
            Settings().SaveSetting(g.AppTitle, QStringLiteral("Map"), QStringLiteral("gMapOptWGStudy"), QStringLiteral("0"));
            Settings().SaveSetting(g.AppTitle, QStringLiteral("Map"), QStringLiteral("gMapOptDUStudy"), QStringLiteral("0"));
        }
        step = 5;
        g.gJobFilePath = path;
        g.gJobDIR = FolderOf(path);
        step = 6;
        JobFiles().gJobWorkFolder = JobArchive::MakeFreshFolder(JobsTempFolder());
        step = 7;
        base = QDir(JobFiles().gJobWorkFolder).filePath(JobBaseOf(path));
        g.gJobDBPath = base + QStringLiteral(".tdb");
        step = 8;
        FileTools::DeleteFile(g.gJobDBPath);
    } catch (...) {
        Trap(proc, step);
        DropFailedOpen();
        return;
    }

    // The archive is outside input: an unsafe or damaged archive, or one whose
    // database member does not carry the job file's base name, ends the open
    // with the reason shown.
    try {
        step = 10;
        Archiver archiver;
        archiver.Unpack(path, JobFiles().gJobWorkFolder);
        JobFiles().diskStamp = JobLock::StampOf(path);
        step = 11;
        TakeInnerNamesFromJobFile(JobFiles().gJobWorkFolder, QFileInfo(base).fileName(), path);
        if (mode != ModeAM) {
            FileTools::MoveFile(base + QStringLiteral(".tdb"), base + QStringLiteral(".mdb"), true);
            step = 12;
            JobArchive::CompactDatabase(base + QStringLiteral(".mdb"), base + QStringLiteral(".tdb"));
        }
    } catch (const std::exception& e) {
        Log(QStringLiteral("frmMain:") + QString::fromStdString(proc) + QStringLiteral(": ") + QString::fromUtf8(e.what()));
        // A job database the database layer cannot read is a damaged job file:
        // the user is told so in the program's words, the log keeps the reason.
        if (step == 12 || dynamic_cast<const db::DbError*>(&e))
            TellDamagedJob(path, kUnreadableJobDb);
        else
            ShowOpenFailure(path, QString::fromUtf8(e.what()));
        DropFailedOpen();
        return;
    }

    try {
        step = 12;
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
        UpdateMRU(path);
        step = 17;
        if (const ContourGroupStore* s = ContourGroups(mode); s && s->clear)
            s->clear();
        if (const DrawingFileHooks* d = DrawingFiles(); d && d->releaseForOpen)
            d->releaseForOpen();
        if (const OutlineHooks* o = Outlines(); o && o->release)
            o->release();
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
        if (w.loadJobWindows)
            w.loadJobWindows(mode);
        step = 27;
        if (mode == ModeFM)
            upgraded = !IsV300Job(g.gJobDBPath);
        RememberKeptValues(false);
        if (repaired || upgraded)
            JobFiles().gJobChanged = true;
    } catch (...) {
        Trap(proc, step);
        DropFailedOpen();
    }
}

bool CheckJobFileForOpen(const QString& path)
{
    if (!KeptNames::MayOpenJob(path) || !ResourcesForOpen(path))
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

void ForgetCheckedOpen()
{
    QString& checked = CheckedForOpen();
    if (!checked.isEmpty() && !JobLock::SameLock(checked, JobFiles().lockedJobFile))
        JobLock::Release(checked);
    checked.clear();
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

void FmDataFieldStep(const QString& path)
{
    db::Database d(path, db::OpenMode::ReadWrite);
    // "=" compares text exactly, so "FM_DATA" is not the table.
    if (!d.QueryValue(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = 'fm_data'")))
        return;
    // Single precision, 16-bit integer and text of the engine's default size;
    // a field that exists makes its statement fail, which is the answer.
    for (const char* sql : {"ALTER TABLE fm_data ADD COLUMN vert_erp real",
                            "ALTER TABLE fm_data ADD COLUMN facility_id smallint",
                            "ALTER TABLE fm_data ADD COLUMN asd_service varchar(50)"}) {
        try {
            d.Exec(QString::fromLatin1(sql));
        } catch (const std::exception&) {
        }
    }
}

bool IsV300Job(const QString& path)
{
    std::optional<db::Database> d;
    try {
        if (!FileTools::FileExists(path))
            throw FileError(QStringLiteral("No job database"), path);
        d.emplace(path, db::OpenMode::ReadWrite);
    } catch (...) {
        Trap("IsV300Job", 1);
        return false;
    }
    auto fails = [&](const char* sql) {
        try {
            db::Statement st = d->Prepare(QString::fromLatin1(sql));
            st.Step();
            return false;
        } catch (const std::exception&) {
            return true;
        }
    };
    auto tryExec = [&](const QString& sql) {
        try {
            d->Exec(sql);
        } catch (const std::exception&) {
        }
    };
    bool guidAdded = false;
    bool amAdded = false;
    if (fails("SELECT iGUID FROM information;")) {
        tryExec(QStringLiteral("ALTER TABLE information ADD COLUMN iGUID char(38)"));
        const QString guid = QString::fromStdString(modUtils::CreateGUID());
        try {
            d->Execute(QStringLiteral("UPDATE information SET iGUID = ?1"), guid);
        } catch (const std::exception&) {
        }
        guidAdded = true;
    }
    if (Mode() == ModeAM && fails("SELECT comm_city FROM application;")) {
        // SQLite adds one column per statement.
        for (const char* col : {"comm_city varchar(20)", "general_app_service varchar(2)", "comm_state char(2)",
                                "fac_frequency float", "fac_callsign char(12)"})
            tryExec(QStringLiteral("ALTER TABLE application ADD COLUMN ") + QString::fromLatin1(col));
        for (const char* col : {"rms_augmented float", "rms_standard float"})
            tryExec(QStringLiteral("ALTER TABLE am_ant_sys ADD COLUMN ") + QString::fromLatin1(col));
        amAdded = true;
    }
    return !guidAdded && !amAdded;
}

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
        // A folder removed while the job was open is no change of the file
        // by another program: it is gone, and the save cannot go there.
        if (!QFileInfo(FolderOf(g.gJobFilePath)).isDir()) {
            Log(QStringLiteral("frmMain:SaveJob: the job folder is gone: ") + g.gJobFilePath);
            if (report)
                MsgBox(g.gJobFilePath + kCrLf + QStringLiteral("The folder of this job file is gone, so the job "
                                                               "cannot be saved there. Save As saves it under "
                                                               "another name."),
                       vbOKOnly + vbExclamation, QStringLiteral("Job Folder Gone"));
            st.SaveInProgress = false;
            return false;
        }
        if (ask && MsgBox(QStringLiteral("Replace") + kCrLf + g.gJobFilePath + QStringLiteral("?"), vbOKCancel,
                          QStringLiteral("Replace Job")) == vbCancel) {
            st.SaveInProgress = false;
            return false;
        }
        if (!MayWriteOver(g.gJobFilePath)) {
            st.SaveInProgress = false;
            return false;
        }
        step = 3;
        const QString work = FolderOf(g.gJobDBPath);
        const QString saveFolder = JobArchive::MakeFreshFolder(FolderOf(work));
        const QString base = QDir(saveFolder).filePath(BaseNameOf(g.gJobDBPath));
        step = 4;
        JobArchive::CopyFolderFiles(work, saveFolder);
        step = 5;
        QString why;
        if (UpdateInfoTable(base + QStringLiteral(".tdb"))) {
            step = 6;
            CompactInPlace(base);
            step = 7;
            const QString contours = WriteContourFiles(saveFolder, true);
            const QString polygons = WritePolygonFiles(g.gJobDBPath);
            WriteLabelsAndLines(base);
            step = 8;
            result = JobArchive::PackJobFile(g.gJobFilePath, JobArchive::BuildPackList(base, contours, polygons), &why);
        } else {
            why = QStringLiteral("The job database could not be updated.");
        }
        step = 9;
        if (result) {
            st.diskStamp = JobLock::StampOf(g.gJobFilePath);
            st.gJobChanged = false;
            RememberKeptValues(true);
            if (report && g.gabby)
                MsgBox(QStringLiteral("Job Saved."));
        } else {
            Log(QStringLiteral("frmMain:SaveJob: ") + g.gJobFilePath + QStringLiteral(": ") + why);
            if (report)
                MsgBox(QStringLiteral("Save Failed!") + kCrLf + why, vbOKOnly + vbExclamation);
        }
    } catch (const SaveRefused& e) {
        Log(QStringLiteral("frmMain:SaveJob: ") + e.text);
        if (report)
            MsgBox(QStringLiteral("Save Failed!") + kCrLf + e.text, vbOKOnly + vbExclamation);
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
        if (const JobLock::FileStamp recorded = st.diskStamp;
            recorded.exists && JobLock::StampOf(g.gJobFilePath) != recorded) {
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
        if (!JobArchive::PackJobFile(g.gJobFilePath, JobArchive::BuildPackList(base, contours, polygons), &why)) {
            Log(QStringLiteral("frmMain:QuickSave: ") + g.gJobFilePath + QStringLiteral(": ") + why);
            MsgBox(QStringLiteral("Save Failed!") + kCrLf + why, vbOKOnly + vbExclamation);
        } else {
            st.diskStamp = JobLock::StampOf(g.gJobFilePath);
        }
    } catch (const SaveRefused& e) {
        MsgBox(QStringLiteral("Save Failed!") + kCrLf + e.text, vbOKOnly + vbExclamation);
    } catch (...) {
        Trap("QuickSave", step);
    }
    st.SaveInProgress = false;
}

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
    QString failure;
    int step = 2;
    try {
        const QString chosen = SaveJobDialog(g.gJobFilePath);
        if (chosen.isEmpty()) {
            st.SaveInProgress = false;
            return false;
        }
        nameChosen = true;
        if (chosen == g.gJobFilePath) {
            step = 3;
            st.SaveInProgress = false;
            result = SaveJob(true);
            st.SaveInProgress = true;
        } else {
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
            g.gJobDBPath = newBase + QStringLiteral(".tdb");
            SetJobMapName(g.gJobDBPath);
            RenameMembers(oldBase, newBase);
            DeleteOldContourFiles(saveFolder);
            step = 5;
            if (UpdateInfoTable(newBase + QStringLiteral(".tdb"))) {
                const QString contours = WriteContourFiles(saveFolder, false);
                const QString polygons = WritePolygonFiles(g.gJobDBPath);
                WriteLabelsAndLines(newBase);
                result = JobArchive::PackJobFile(chosen, JobArchive::BuildPackList(newBase, contours, polygons), &failure);
            } else {
                failure = QStringLiteral("The job database could not be updated.");
            }
            if (!result) {
                // The open job keeps working on its own database and file.
                g.gJobDBPath = oldDb;
                SetJobMapName(oldDb);
            }
        }
        step = 6;
        if (result && !reopen) {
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
        } else if (result) {
            st.gJobChanged = false;
            CloseJob(true);
            if (g.gabby)
                MsgBox(QStringLiteral("Job Saved."));
            OpenWithModeOpener(chosen);
        } else {
            if (!failure.isEmpty())
                Log(QStringLiteral("frmMain:SaveAsJob: ") + chosen + QStringLiteral(": ") + failure);
            MsgBox(QStringLiteral("Save Failed!") + (failure.isEmpty() ? QString() : kCrLf + failure),
                   vbOKOnly + vbExclamation);
        }
    } catch (const SaveRefused& e) {
        g.gJobDBPath = oldDb;
        SetJobMapName(oldDb);
        MsgBox(QStringLiteral("Save Failed!") + kCrLf + e.text, vbOKOnly + vbExclamation);
        result = false;
    } catch (...) {
        if (nameChosen && g.gJobDBPath != oldDb && !oldDb.isEmpty() && step < 6) {
            g.gJobDBPath = oldDb;
            SetJobMapName(oldDb);
        }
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
        o.confirmOverwrite = true;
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
