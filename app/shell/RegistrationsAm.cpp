// The AM side's part of the wiring: the AM start-up, the new-job wizard's AM
// build, the selected AM station and the station table's contour request.
#include "app/shell/Registrations.h"
#include "app/shell/RegistrationTables.h"

#include "app/allocation/modPanelState.h"
#include "app/am/AMColumnTables.h"
#include "app/am/modAM.h"
#include "app/am/modAMContour.h"
#include "app/am/modAMNewJob.h"
#include "app/am/modAMRequest.h"
#include "app/am/windows/frmDispAMData.h"
#include "app/core/StoredFlags.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/modStartup.h"
#include "app/contours/ContourRequest.h"
#include "app/core/windows/modUtilForm.h"
#include "app/database/windows/frmNewJob.h"
#include "app/jobs/windows/frmProcessing.h"
#include "app/jobs/DbSelect.h"
#include "app/jobs/NewFMJob.h"
#include "app/jobs/modDbState.h"
#include "app/map/modMapping.h"
#include "app/shell/frmMain.h"
#include "app/shell/modShellHooks.h"
#include "platform/db/Database.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/MsgBox.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QInputDialog>

#include <exception>
#include <optional>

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
    job.site = r.centre;
    job.opHours = r.opHours;
    job.channelSpan = r.channelSpan;
    job.freq_kHz = static_cast<float>(r.freq_kHz);
    job.comments = comments;
    try {
        modAMNewJob::MakeNewAMJob(job, names.dbPath);
        if (!StagedJobOpens(names.dbPath, ModeAM)) {
            DiscardStagedJob(names.dbPath);
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        // Logged only: the wizard itself says the build failed.
        bool show = false;
        modErrorTrap::ErrTrap("modAMFunction MakeNewAMJob1", show, e);
        return false;
    }
}

// Without the AM request dialog the user picks one of the proposed
// station's interfering contours; the choice is left in the settings the
// dialog would leave.
void AskProposedContour()
{
    const QString app = Globals().AppTitle;
    const QString section = QStringLiteral("AMContour");
    QStringList labels;
    for (int k = 0; k <= 6; ++k) {
        const auto& kind = modAMContour::ContourKinds()[static_cast<std::size_t>(k)];
        labels << QStringLiteral("%1 (%2 mV/m)").arg(QString::fromLatin1(kind.label),
                                                     modAMContour::FormatMvm(kind.level_mVm));
    }
    bool ok = false;
    const QString choice = QInputDialog::getItem(modUtilForm::MainWindow(), QStringLiteral("AM Contours"),
                                                 QStringLiteral("Contour to compute:"), labels, 2, false, &ok);
    Settings().SaveSetting(app, section, QStringLiteral("Con_Cancel"), ok ? "False" : "True");
    if (!ok)
        return;
    Settings().SaveSetting(app, section, QStringLiteral("Con_Proposed"), "True");
    for (int k = 0; k <= 6; ++k)
        Settings().SaveSetting(app, section, modAMContour::ProposedSelectKey(k), labels[k] == choice ? 1 : 0);
}

// The selected station of the open AM job, loaded as the current station.
bool ReadSelectedAMStation(AmFacility_Type& fac, AmAntSys_Type& sys, AmTowerArray& towers, AmAugArray& augs)
{
    const auto& p = modPanelState::Panel();
    modAM::AMState& s = modAM::State();
    try {
        AmPattern_Type pattern;
        AmAntSys_Type a = s.gAMAntSys;
        AmTowerArray t;
        AmAugArray g;
        AmFacility_Type f;
        modAM::InitAMAnt(Globals().gJobDBPath, p.gSelAntSysID, a, t, g, pattern, s.gAMGWave);
        modAM::InitAMFac(Globals().gJobDBPath, p.gSelFacID, f);
        modAM::InitAMApp(Globals().gJobDBPath, static_cast<int>(a.application_id.ToDouble()), f);
        s.gAMAntSys = sys = a;
        s.gAMTowers = towers = t;
        s.gAMAugs = augs = g;
        s.gAMFac = fac = f;
        s.gAMPattern = pattern;
        return true;
    } catch (const std::exception& e) {
        bool show = false;
        modErrorTrap::ErrTrap("modAM:InitAMAnt:", show, e);
        return false;
    }
}

// An AM station of an FM job: the job holds no AM contour data, so the
// station's facility is listed from the AM station database (the user picks
// one when none is open) in the AM search results, whose pop-up then adds the
// contour to the FM job.
void ListTheAMStationOfAnFMJob(std::int32_t applicationId)
{
    if (DbState().gAMWorkDBPath.isEmpty()) {
        QString name;
        GetAMDDialog(true, name);
    }
    const QString db = DbState().gAMWorkDBPath;
    if (db.isEmpty())
        return;
    // A station of CDBS keeps its application's number in the FM job's AM
    // table, but one filed in LMS only is numbered there apart from the AM
    // database: it is found by its call sign among the AM database's
    // facilities, and a station the database lacks is said, not listed as
    // an empty search.
    std::optional<long long> facility;
    try {
        db::Database am(db, db::OpenMode::ReadOnly);
        if (!am.QueryValue(QStringLiteral("SELECT 1 FROM application WHERE application_id = ?1"),
                           static_cast<qint64>(applicationId))) {
            QString call;
            {
                db::Database job(Globals().gJobDBPath, db::OpenMode::ReadOnly);
                if (const auto v = job.QueryValue(
                        QStringLiteral("SELECT fac_callsign FROM am_data WHERE application_id = ?1"),
                        static_cast<qint64>(applicationId)))
                    call = v->toString().trimmed();
            }
            if (!call.isEmpty())
                if (const auto v = am.QueryValue(
                        QStringLiteral("SELECT facility_id FROM facility WHERE TRIM(fac_callsign) = ?1 "
                                       "ORDER BY facility_id"),
                        call);
                    v && !v->isNull())
                    facility = v->toLongLong();
            if (!facility) {
                MsgBox(QStringLiteral("%1 is not in the AM database %2: its AM contour cannot be listed. Choose the AM "
                                      "database that holds it (Tools > Select Database...).")
                           .arg(call.isEmpty() ? QStringLiteral("The AM station") : call,
                                QFileInfo(DbState().gAMDBPath.isEmpty() ? db : DbState().gAMDBPath).fileName()),
                       vbOKOnly + vbInformation);
                return;
            }
        }
    } catch (const std::exception& e) {
        bool show = true;
        modErrorTrap::ErrTrap("modAM:ListTheAMStationOfAnFMJob:", show, e);
        return;
    }
    frmDispAMData* w = frmDispAMData::Get();
    w->hide();
    w->setEnabled(true);
    if (facility)
        w->NewAMSearchByFacility(*facility, db);
    else
        w->NewAMSearch(applicationId, db);
}

// The station table's "Add to Contour List" on an AM job's station.
void AddToContourList()
{
    if (Globals().gBusy)
        return;
    // The AM search results' pop-up speaks for an AM station, never for
    // the TV job's selected station.
    const bool amStation = Globals().gCallingForm == QLatin1String("frmDispJobMap:AMinFMContour|Grid");
    if (Globals().gProgramMode == ModeTV && !Globals().gJobDBPath.isEmpty() && !amStation) {
        AddTVStationContours();
        return;
    }
    // An AM station shown beside an FM job's map: one AM contour into the FM job.
    if (Globals().gProgramMode == ModeFM && !Globals().gJobDBPath.isEmpty() && amStation) {
        const auto& p = modPanelState::Panel();
        modAMContour::GetAMContourInfoFromFM(p.gSelAntSysID, p.gSelFacID);
        return;
    }
    // An FM or TV channel 6 station of an FM job: its contours join the job's.
    if (Globals().gProgramMode == ModeFM && !Globals().gJobDBPath.isEmpty()) {
        const auto key = static_cast<std::int32_t>(modPanelState::Panel().gSelAppID);
        if (!AddFMJobStationContours(key))
            ListTheAMStationOfAnFMJob(key);
        return;
    }
    if (Globals().gProgramMode != ModeAM || Globals().gJobDBPath.isEmpty()) {
        MsgBox(QStringLiteral("Open an AM job first: the station's contours join the open job."),
               vbOKOnly + vbInformation);
        return;
    }
    const auto& p = modPanelState::Panel();
    modAMContour::GetAMContourInfo(p.gSelAntSysID, p.gSelFacID);
}

// The contour computation runs in the progress window; the work of the
// request in hand is left here just before the window is shown.
std::function<void(const modAMContour::RequestHooks::Progress&)>& PendingAMContourWork()
{
    static std::function<void(const modAMContour::RequestHooks::Progress&)> pending;
    return pending;
}

void RunPendingAMContourWork(frmProcessing& runner)
{
    if (!PendingAMContourWork())
        return;
    PendingAMContourWork()([&runner](const QString& caption, int percent) {
        runner.SetNumber(caption);
        runner.SetProgress(percent);
        QCoreApplication::processEvents();
    });
}

// What the AM contour requests ask of the program.
void InstallAMContourRequests()
{
    modAMContour::RequestHooks& r = modAMContour::Requests();
    r.askRequest = [] {
        // The request dialog's registration shows it modally.
        if (!frmMain::OpenRegisteredForm(QStringLiteral("frmContourAMAsk")))
            AskProposedContour();
    };
    r.groupChanged = [] { modMapping::UpdateDisplay(100, false); };
    r.askInFMRequest = [] { frmMain::OpenRegisteredForm(QStringLiteral("frmContourAMinFMAsk")); };
    // The contour and the conductivity radial files of its site.
    for (const char* task : {"MakeAMContour", "MakeM3SigmaFile", "MakeR2SigmaFile"})
        RegisterProcessingTask(QString::fromLatin1(task), RunPendingAMContourWork);
    r.runTask = [](const QString& task, const std::function<void(const modAMContour::RequestHooks::Progress&)>& work) {
        PendingAMContourWork() = work;
        RunSharedProcessingTask(task);
        PendingAMContourWork() = nullptr;
    };
    r.report = [](const QString& text) { MsgBox(text, vbOKOnly + vbExclamation, QStringLiteral("AM Contours")); };
}

const CommandRow kAmCommands[] = {
    {"AddToContourList", commandrules::kAnyState, AddToContourList},
};

}  // namespace

void RegisterAm()
{
    RegisterStartupStep(kHookTables, QStringLiteral("AMInit"), [] { modAM::AMInit(); });
    storedflags::SetDefault(storedflags::kCondSource, [] { return modAMContour::DefaultCondSource().toInt(); });
    amcolumns::RegisterColumnTables();
    NewJobHosts().buildAMJob = [](frmNewJob& wizard) { wizard.BuildAMJobWith(MakeAMJobDb); };
    ShellHooks().readSelectedAMStation = ReadSelectedAMStation;
    InstallAMContourRequests();
    RegisterCommands(kAmCommands);
}
