// The AM side's part of the wiring: the new-job wizard's AM build.
#include "app/shell/Registrations.h"

#include "app/am/modAMNewJob.h"
#include "app/core/modErrorTrap.h"
#include "app/database/frmNewJob.h"
#include "app/jobs/modDbState.h"
#include "app/shell/frmMain.h"

#include <QFileInfo>

#include <exception>

namespace {

// The job database of a new AM job from the unpacked AM station database;
// with none unpacked the user is asked to choose one first.
bool MakeAMJobDb(const AMJobRequest& r, const JobFileNames& names, QString& comments)
{
    if (DbState().gAMWorkDBPath.isEmpty() || !QFileInfo(DbState().gAMWorkDBPath).isFile()) {
        if (frmMain* m = MainForm())
            m->RunItem(QStringLiteral("SearchDB"), QString());
        if (DbState().gAMWorkDBPath.isEmpty() || !QFileInfo(DbState().gAMWorkDBPath).isFile())
            return false;
    }
    if (comments.isEmpty())
        comments = QStringLiteral("No Comments");
    modAMNewJob::NewJob job;
    job.stationDb = DbState().gAMWorkDBPath;
    job.sourcePath = DbState().gAMDBPath;
    job.sourceVersion = QString::number(static_cast<double>(DbState().gAMDBVersion));
    job.scanRange_km = static_cast<float>(r.scanRange_km);
    job.lat = r.lat;
    job.lon = r.lon;
    job.opHours = r.opHours;
    job.channelSpan = r.channelSpan;
    job.freq_kHz = static_cast<float>(r.freq_kHz);
    job.comments = comments;
    try {
        modAMNewJob::MakeNewAMJob(job, names.dbPath);
        return true;
    } catch (const std::exception& e) {
        // Logged only: the wizard itself says the build failed.
        bool show = false;
        modErrorTrap::ErrTrap("modAMFunction MakeNewAMJob1", show, e);
        return false;
    }
}

}  // namespace

void RegisterAm()
{
    NewJobHosts().buildAMJob = [](frmNewJob& wizard) { wizard.BuildAMJobWith(MakeAMJobDb); };
}
