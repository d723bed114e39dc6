// The job file life cycle: open, save, quick save, Save As, refresh and close
// of FM, TV and AM jobs, and the schema upgrades run while a job opens. These
// are the main window's job operations (frmMain.OpenJob, .SaveJob, ...); the
// window forwards to them so they can be driven without widgets.
//
// A job is open while Globals().gJobDBPath is not empty: its job file
// (gJobFilePath) is unpacked into a fresh work folder under gJobsTempFolder,
// the job database is used in place there, and the companion files live in
// memory (through the hooks of JobHooks.h) until a save writes them back and
// packs everything into the job file again.
//
// Every job file the program writes is packed whole under a temporary name and
// renamed over the old file only when complete, so a failed save never costs
// the user the previous job file; a failed pack is always reported.
#pragma once

#include <QString>

namespace modJobFile {

// --- Opening -----------------------------------------------------------------

// The opener of a mode (0 FM, 1 AM, 2 TV) on a job file path. The caller has
// closed any open job first. When the open fails part way the job is not left
// counted as open: the paths are emptied and the reason has been shown (by the
// validator, the error trap, or here for a job file that cannot be unpacked).
void OpenJob(const QString& path);
void OpenTVJob(const QString& path);
void OpenAMJob(const QString& path);
void OpenJobOfMode(const QString& path, int mode);
// Before the open job is closed for another: the job file is unpacked on
// trial (an unsafe, damaged or oversized archive is refused with the reason
// shown) and its lock made, or the user asked about the program holding it.
// False when the file will not open: the job open till then stays open. The
// open of that file that follows asks nothing more.
bool CheckJobFileForOpen(const QString& path);
// True when a plain file is at the path; else the user is told what is there
// now (nothing, a folder, a pipe...), the file named, and nothing is opened.
bool JobFileIsThere(const QString& path);
// The checked file will not be opened after all (the close was cancelled):
// its lock goes.
void ForgetCheckedOpen();

// The service a job file's name says it holds (".fmj" FM, ".amj" AM, ".tvj"
// TV, in any case); -1 for another name. A job is only read in its own
// service's mode: another mode's reader takes it for a damaged file.
int ServiceOfJobFile(const QString& path);

// The open dialog ("Open Job DataBase"); "" when cancelled.
QString OpenJobDialog();

// The fm_data field step of an FM open: adds vert_erp, facility_id and
// asd_service to the table named exactly "fm_data" where they are missing.
void FmDataFieldStep(const QString& path);
// Adds information.iGUID (and, in AM mode, the application and am_ant_sys
// columns) where missing. True when nothing was added; False when something
// was added or the database could not be opened.
bool IsV300Job(const QString& path);

// --- Saving ------------------------------------------------------------------

// The full save; silent: no question and no message. True when written.
bool SaveJob(bool silent);
// The short save run at the end of an open (no question, Information update or
// compaction). A failed pack is reported ("Save Failed!").
void QuickSave();
// Saves under a chosen name, then reopens the new job file. The new file is
// a job of its own (a new identity), unless the name is the job's own file;
// a recovery copy the job was opened from goes once its changes are saved
// there, and the user is told. With reopen
// false the open job simply carries on under the new file: nothing is closed,
// for a save made as the program ends.
bool SaveAsJob(bool reopen = true);
// The save dialog ("Save Job File"); "" when cancelled.
QString SaveJobDialog(QString fileName);
// Writes the map window's channel, frequency, class and map-centre offsets
// into the Information row of the job database at path. True when written.
bool UpdateInfoTable(const QString& path);

// Writes the contour files of the current mode's groups (all but "Deleted")
// into the folder; the paths, each preceded by one NUL. Throws when a group
// name cannot be a file name. Without a registered contour store the contour
// files already in the folder are listed as they are.
QString WriteContourFiles(const QString& folder, bool rememberCurrent);

// --- Closing and refreshing ----------------------------------------------------

// 1 closed (or no job open), 2 cancelled by the user, 0 after an error.
// Unless silent, a job with unsaved changes is not closed without asking
// "Save changes to <job>?": Yes saves to the job's own file (Save As only for
// a job that has none), Cancel keeps the job open.
int CloseJob(bool silent);
// Rebuilds the open job's database from the FM station database in use and
// reopens it under a chosen name.
void RefreshJob();

// True when the open job holds changes its job file does not: gJobChanged is
// set, or a value the save writes into the job database (channel, class,
// frequency, map centre) differs from the one the job file holds.
bool JobHasUnsavedChanges();
// The program is ended with no one to ask (a termination signal, a closed
// terminal, a logout): the open job with its changes is written as a recovery
// copy beside its file, "<job> recovered <date> <time>.<ending>" (in the
// program's data folder when the job's folder takes no file), the job file
// itself untouched; a copy never replaces a file (two programs ended in one
// second keep one each, the second numbered). The copy notes the job's
// identity and the paths it was opened under, so that only that job is
// offered it. The copy's path, or "" when none could be written (*why tells
// why in the system's words, per folder).
QString SaveRecoveryCopy(QString* why = nullptr);
// The recovery copies named for the job file, newest first (beside it and in
// the program's data folder). Whose changes each keeps is the open's to
// judge: a job of the same name in another folder finds the same copies.
QStringList RecoveryCopiesOf(const QString& jobFile);
// At start: what recovery copies' writers that have ended left half written
// beside each job of the recent files of every service (and in the data
// folder) goes, as it goes beside a job at its opening.
void RemoveStaleRecoveryTemporariesOfRecentJobs();
// When the recovery copy was written, as its name says ("2026-12-31 15:04:05");
// "" for a name that is no recovery copy's.
QString RecoveryCopyTime(const QString& copy);

// True while a job is open (gJobDBPath not empty).
bool JobIsOpen();
// The open job's lock let go, nothing else touched: the job's windows and
// database are left as they are. For a process being ended from under the
// program (the display went away), where closing the job is no longer possible.
void ReleaseJobLock();
// The folder the job work folders live in (gJobsTempFolder, made when missing).
QString JobsTempFolder();

}  // namespace modJobFile
