// The close that asks to save the job, and the refresh that rebuilds the
// job's files and saves it.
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

// --- Closing and refreshing ----------------------------------------------------

int CloseJob(bool silent)
{
    auto& st = JobFiles();
    auto& g = Globals();
    // The result stays 1 unless a return below gives 2 or the catch sets 0. step goes to Trap, so
    // a reported error names the stage the close had reached.
    int result = 1;
    int step = 2;
    // The hook may be unset and may throw. Both are passed over, so a main window that can't be
    // shown does not turn a finished close into result 0.
    auto showMain = [] {
        if (JobWindows().showMain) {
            try {
                JobWindows().showMain();
            } catch (...) {
            }
        }
    };
    try {
        // ClosingJob is set from the save question until the close ends, so a close called
        // meanwhile returns 1 at once and asks nothing.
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
        // This must run before ReleaseJob, which drops the kept map values it compares.
        // gJobChanged alone is not enough: with TChan kept as "250" and the map window now at 251,
        // the job counts as changed though the flag is false.
        if (JobHasUnsavedChanges()) {
            st.ClosingJob = true;
            // A silent close goes straight on to the release, and changes not yet saved are
            // dropped without a word.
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
                // No skips the save and the changes go with the job. A save that returns false,
                // cancelled or failed, leads to a second question, and No there gives 2 just like
                // Cancel, with the job still open.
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
        // Not every step of ReleaseJob swallows exceptions. One thrown there skips the two lines
        // below and gives 0, possibly before the job's paths are emptied.
        ReleaseJob();
        st.gJobChanged = false;
        showMain();
    } catch (...) {
        Trap("CloseJob", step);
        result = 0;
    }
    // Reached after an error too; a flag left set would make the next close return without
    // releasing anything.
    st.ClosingJob = false;
    return result;
}

void RefreshJob()
{
    auto& st = JobFiles();
    auto& g = Globals();
    if (st.SaveInProgress)
        return;
    // Tested before SaveInProgress is set, so this return has no flag to clear.
    if (g.gProgramMode != ModeFM) {
        // The refresh rebuilds from the FM station database with the FM job
        // builder; a TV or AM job would be refused half way.
        MsgBox(QStringLiteral("Refresh is available for FM jobs only."), vbOKOnly + vbInformation);
        return;
    }
    // The flag stays set through the reopen at the end. Nothing clears it automatically, so a
    // return added below must do so itself, as the cancelled dialog does.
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
        // The rebuild happens in a sibling of the work folder, so the open job keeps its own files
        // while the new set is put together.
        const QString saveFolder = JobArchive::MakeFreshFolder(FolderOf(work));
        const QString newBase = QDir(saveFolder).filePath(JobBaseOf(chosen));
        const QString oldBase = QDir(saveFolder).filePath(BaseNameOf(g.gJobDBPath));
        step = 4;
        JobArchive::CopyFolderFiles(work, saveFolder);
        RenameMembers(oldBase, newBase);
        DeleteOldContourFiles(saveFolder);
        step = 8;
        // Refreshed under its own name, the job has oldBase equal to newBase, and the copied
        // database would lie at the very path MakeNewJob is given.
        FileTools::DeleteFile(oldBase + QStringLiteral(".tdb"));
        step = 9;
        std::int16_t scan = 0;
        double lat = 0, lon = 0;
        QString cls, icls, chan;
        {
            // The build starts from the values stored in the work database. Those of the map
            // window come in later, through UpdateInfoTable. The block closes this connection
            // before the same file is opened again below.
            db::Database d(g.gJobDBPath, db::OpenMode::ReadWrite);
            db::Statement s = d.Prepare(QStringLiteral("SELECT ScanRange, TLat, TLon, TClass, TIClass, TChan FROM information"));
            // Without an information row there is nothing to build from; the throw ends in Trap
            // before any job file is written.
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
        // The folder and name passed here must add up to newBase plus ".tdb", the path that the
        // steps below read, update and pack.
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
            // Only the row with the lowest rowid is stamped: of rows 3 and 7, row 3.
            d.Execute(QStringLiteral("UPDATE information SET CDate = ?1, Source = ?2 "
                                     "WHERE rowid = (SELECT min(rowid) FROM information)"),
                      QDate::currentDate().toString(Qt::ISODate), source);
        }
        step = 14;
        QString why;
        // Packing comes last because the list needs the contour, label and line files already
        // written. If the build or the update fails, ok stays false and why stays empty, so the
        // user gets the message but no reason is logged.
        if (built && UpdateInfoTable(newBase + QStringLiteral(".tdb"))) {
            step = 15;
            const QString contours = WriteContourFiles(saveFolder, false);
            step = 16;
            WriteLabelsAndLines(newBase);
            step = 17;
            ok = JobArchive::PackJobFile(chosen, JobArchive::BuildPackList(newBase, contours, QString(), false), &why);
        }
        step = 18;
        // The open job is closed only once the new file is complete; after a failure it stays
        // open. The close must come before OpenJob, which expects no open job, and it is silent
        // because the refreshed job has just been packed.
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
        // SaveRefused carries a text meant for the user, so it is shown directly; other exceptions
        // go to Trap with the step.
        MsgBox(QStringLiteral("Refresh Failed!") + kCrLf + e.text);
    } catch (...) {
        Trap("RefreshJob", step);
    }
    st.SaveInProgress = false;
}

}  // namespace modJobFile
