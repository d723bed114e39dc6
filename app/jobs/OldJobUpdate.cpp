/*
 * Brings an older job archive up to date in place: it is backed up, unpacked into the work folder,
 * changed in its database, given recalculated contours and packed again under its own name. The
 * contour work is done by a function registered through SetOldJobContourUpdate, which must be set
 * beforehand or that stage is skipped. UpdateJobTo140 leaves the global job file and job database
 * paths pointing at this job, while the global task name is put back on return. The database has
 * to be closed before the contour and packing stages read the files.
 */
#include "app/jobs/OldJobUpdate.h"

#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/jobs/JobDbCheck.h"
#include "app/jobs/JobHooks.h"
#include "app/jobs/SchemaUpgrade.h"
#include "app/jobs/modDbState.h"
#include "platform/db/Database.h"
#include "platform/tools/Archiver.h"
#include "platform/tools/GeoPlace.h"
#include "platform/tools/FileTools.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>
#include <optional>
#include <tuple>
#include <vector>

namespace {

OldJobContourUpdate& contourHook()
{
    // Being a local static, the hook is created on first use, so it can be registered during
    // program start whatever the order in which other static objects are built. It is empty until
    // then.
    static OldJobContourUpdate h;
    return h;
}

// The job name: the file name less its ".fmj" (further dots stay).
QString jobNameOf(const QString& jobPath)
{
    const QString name = QFileInfo(jobPath).fileName();
    // Four characters are cut whatever they are, so "site.v2.fmj" gives "site.v2". A name of four
    // characters or fewer is returned whole, never as an empty text.
    return name.size() > 4 ? name.left(name.size() - 4) : name;
}

// These files lie in the work folder under the job's name. An extension left out of this list
// would not be packed again when the job is updated.
const QStringList kCompanions{QStringLiteral(".mco"), QStringLiteral(".mst"), QStringLiteral(".mr1"),
                              QStringLiteral(".mr2"), QStringLiteral(".mrr"), QStringLiteral(".mhy"),
                              QStringLiteral(".mpl"), QStringLiteral(".ctr")};

// lat/lon columns in 1/14400 degree, longitude positive west.
void convertStations(db::Database& job, const QString& table)
{
    std::vector<std::tuple<qint64, double, double>> rows;
    {
        // Rows lacking either coordinate are left out of the list and keep what they have. A
        // stored lat of 583200 is read as 40.5 degrees.
        auto st = job.Prepare(QStringLiteral("SELECT rowid, lat, lon FROM %1 WHERE lat IS NOT NULL AND lon IS NOT NULL").arg(table));
        while (st.Step())
            rows.emplace_back(st.GetInt64(0), st.GetDouble(1) / 14400.0, st.GetDouble(2) / 14400.0);
    }
    auto upd = job.Prepare(QStringLiteral("UPDATE %1 SET lat = ?1, lon = ?2 WHERE rowid = ?3").arg(table));
    for (const auto& [rowid, lat27, lonW27] : rows) {
        const auto site = GeoPlace::Nad27(lat27, -lonW27).In(Datum::NAD83);
        if (!site)
            continue;
        upd.Reset();
        // The columns hold whole units, so the result is rounded to the nearest one, a quarter of
        // an arc second. Longitude returns to positive west here.
        upd.BindAll(static_cast<qint64>(std::nearbyint(site->Lat() * 14400.0)),
                    static_cast<qint64>(std::nearbyint(-site->Lon() * 14400.0)), rowid);
        upd.Execute();
    }
}

// The processing runner's display, when one is showing: failures to show
// progress never stop the update.
void showProgress(int percent, const QString& text)
{
    try {
        if (RunnerDisplay* r = ActiveRunnerDisplay()) {
            r->SetProgress(percent);
            r->SetDoing(text);
            r->Pump();
        }
    } catch (...) {
    }
}

void hideRunner()
{
    try {
        if (RunnerDisplay* r = ActiveRunnerDisplay())
            r->HideRunner();
    } catch (...) {
    }
}

// The job could not be unpacked or opened: the job file goes back to what the
// backup holds, and the backup goes.
void restoreFromBackup(const QString& backup, const QString& jobPath)
{
    hideRunner();
    try {
        // The backup is deleted only after the copy has succeeded; if the copy throws, the delete
        // is skipped and the backup remains as the good copy.
        FileTools::CopyFile(backup, jobPath, true);
        FileTools::DeleteFile(backup);
    } catch (const std::exception&) {
    }
}

}  // namespace

void SetOldJobContourUpdate(OldJobContourUpdate update) { contourHook() = std::move(update); }

QString NextJobBackupPath(const QString& jobPath)
{
    QString stem = QDir(QFileInfo(jobPath).path()).filePath(jobNameOf(jobPath));
    const int cut = stem.indexOf(QLatin1String("_bkup_"));
    // Backing up a job that is itself a backup continues the series instead of nesting names:
    // "site_bkup_001.fmj" is cut to "site" and the next free name may be "site_bkup_002.fmj".
    if (cut >= 0)
        stem = stem.left(cut);
    for (int n = 1;; ++n) {
        // The number is padded to at least three digits and simply grows longer after 999. The
        // first gap is taken, so the highest number need not be the newest backup.
        const QString candidate = stem + QStringLiteral("_bkup_%1.fmj").arg(n, 3, 10, QLatin1Char('0'));
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

bool UpdateJobTo140(const QString& jobPath, const QString& workFolder, const QString& jobVersion)
{
    auto& g = Globals();
    if (g.gBusy)
        return false;
    int step = 2;
    QString backup;
    try {
        g.gJobFilePath = jobPath;
        const QString jobName = jobNameOf(jobPath);
        step = 3;
        backup = NextJobBackupPath(jobPath);
        FileTools::CopyFile(jobPath, backup, false);
        step = 4;
        g.gJobDBPath = QDir(workFolder).filePath(jobName + QStringLiteral(".tdb"));
        // A database left in the work folder from earlier work must go before unpacking, or the
        // check below could pass on that file instead of the one from this archive.
        FileTools::DeleteFile(g.gJobDBPath);
    } catch (...) {
        FMdbTrap("Sub UpdateJobTo140" + std::to_string(step), std::current_exception());
        return false;
    }

    const QString jobName = jobNameOf(jobPath);
    try {
        step = 5;
        Archiver().Unpack(jobPath, workFolder);
    } catch (const std::exception&) {
        restoreFromBackup(backup, jobPath);
        return false;
    }
    step = 6;
    if (!ValidJobFile(g.gJobDBPath)) {
        hideRunner();
        return false;
    }

    step = 7;
    MakeReadWrite(g.gJobDBPath);
    // Held in an optional so that opening can fail in a try of its own, while the open database
    // lives on past it and can still be closed midway by reset().
    std::optional<db::Database> opened;
    try {
        opened.emplace(g.gJobDBPath, db::OpenMode::ReadWrite);
    } catch (const std::exception&) {
        restoreFromBackup(backup, jobPath);
        return false;
    }

    // The versions are compared as text, which works while they are three digits with leading
    // zeros: "081" is below "082" and "140" is not. This decides whether coordinates are shifted,
    // and shifting a job already in NAD 83 would move it twice.
    const bool fromNad27 = jobVersion < QLatin1String("082");
    // The runner shows the update's progress; its display-only task.
    const QString previousTask = g.gProcessingTask;
    g.gProcessingTask = QStringLiteral("UpdateJob");
    // The destructor puts the old task name back on each way out from here, including the return
    // from the catch.
    struct TaskBack {
        QString& task;
        QString previous;
        ~TaskBack() { task = previous; }
    } taskBack{g.gProcessingTask, previousTask};
    try {
        step = 8;
        showProgress(10, QStringLiteral("Updating Stations"));
        {
            db::Database& job = *opened;
            // Stations and site are changed in one transaction, so a failure between them cannot
            // leave shifted stations around an unshifted site.
            db::Transaction tx(job);
            step = 9;
            if (fromNad27)
                for (const QString& t : {QStringLiteral("fm_data"), QStringLiteral("am_data"), QStringLiteral("tv6_data")})
                    convertStations(job, t);
            step = 10;
            auto info = job.Prepare(QStringLiteral("SELECT rowid, TLat, TLon, Source FROM information ORDER BY rowid LIMIT 1"));
            if (!info.Step())
                throw ErrObject(3021, "No current record.", "modFMdb.UpdateJobTo140");
            const qint64 rowid = info.GetInt64(0);
            double lat = info.GetDouble(1);
            double lonW = info.GetDouble(2);
            const QString source = info.GetText(3);
            const int bar = source.indexOf(QLatin1Char('|'));
            if (bar < 0)
                throw ErrObject(5, "Invalid procedure call or argument: Source without '|'", "modFMdb.UpdateJobTo140");
            if (fromNad27) {
                if (const auto site = GeoPlace::Nad27(lat, -lonW).In(Datum::NAD83)) {
                    lat = site->Lat();
                    lonW = -site->Lon();
                }
            }
            // Only the part of Source before the first bar is replaced; mid(bar) keeps the bar and
            // all that follows, so the database path and version survive. For a job already in NAD
            // 83 the site is written back unchanged.
            job.Execute(QStringLiteral("UPDATE information SET TLat = ?1, TLon = ?2, Source = ?3 WHERE rowid = ?4"), lat,
                        lonW, SourceTag() + source.mid(bar), rowid);
            tx.Commit();
        }
        opened.reset();   // closed before the contour code and the packer read the file
        step = 12;
        const QString contourFile = QDir(workFolder).filePath(jobName + QStringLiteral(".ctr"));
        // Both the hook and an unpacked contour file are needed. The hook is told whether the
        // coordinates were shifted, since it receives the file alone and not the job version.
        if (contourHook() && QFileInfo(contourFile).isFile()) {
            showProgress(10, QStringLiteral("Recalculating Contours"));
            contourHook()(contourFile, fromNad27);
        }
        step = 13;
        showProgress(95, QStringLiteral("Repacking Job"));
        step = 15;
        QStringList files{g.gJobDBPath};
        for (const QString& ext : kCompanions)
            files << QDir(workFolder).filePath(jobName + ext);
        // In a run without errors this is the first write to the job file itself; the earlier
        // stages change only the work folder and the backup.
        Archiver().Pack(jobPath, files);
        hideRunner();
        return true;
    } catch (...) {
        FMdbTrap("Sub UpdateJobTo140" + std::to_string(step), std::current_exception());
        return false;
    }
}
