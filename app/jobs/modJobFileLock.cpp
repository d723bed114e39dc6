// The job file's lock: taken before an open, asked about before a save
// writes over the file, released with the job; and the map values the job
// file is known to hold.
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
namespace modJobFile {

using namespace detail;

namespace detail {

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
    JobFiles().recoveredFrom.clear();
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

}  // namespace detail

namespace {

// What an open needs of the system beyond the job itself: the threads the
// window system's painting starts (a painter waits for them, so one that
// cannot be started would hold the program for good) and room for the job's
// database and windows. Asked of the system before the open starts: "" when
// both can be had, else what cannot, in the user's words.
constexpr int kOpenProbeThreads = 8;
constexpr std::size_t kOpenProbeBytes = std::size_t(96) << 20;

QString OpenResourceShortage() { return ResourceShortage(kOpenProbeThreads, kOpenProbeBytes); }

}  // namespace

namespace detail {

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

}  // namespace detail

namespace {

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
    GeoCalc::Instance().LatLonToKm(v.site.Lat(), v.site.Lon(), v.centre.ToNad83().Lat(), v.centre.ToNad83().Lon(),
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

}  // namespace

namespace detail {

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

}  // namespace detail

namespace {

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

}  // namespace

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

void ForgetCheckedOpen()
{
    QString& checked = CheckedForOpen();
    if (!checked.isEmpty() && !JobLock::SameLock(checked, JobFiles().lockedJobFile))
        JobLock::Release(checked);
    checked.clear();
}

}  // namespace modJobFile
