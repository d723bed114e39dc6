// Bringing an FM job file (.fmj) of an older release up to the current
// conventions, in place: a numbered backup "<job>_bkup_001.fmj" is kept
// beside it; jobs of releases before 1.3 (version code below "082") have their
// station and site coordinates moved from NAD 27 to NAD 83; every job is
// stamped with the running program's source tag; the contours are recomputed;
// and the job file is packed again from the job database, the seven layer
// files and the contour file.
#pragma once

#include <QString>

#include <functional>

// The contour engine's part: recompute every contour of the job's contour
// file in place (fromNad27: the job predates release 1.3, so each computed
// contour's centre moves to NAD 83 and its terrain source code changes). The
// contour code installs it; without one the contour file is carried over as
// it is.
using OldJobContourUpdate = std::function<void(const QString& contourFile, bool fromNad27)>;
void SetOldJobContourUpdate(OldJobContourUpdate update);

// workFolder: an existing work folder for the job; jobVersion: the job's
// version code (characters 2 to 4 of its source tag, "000" when unknown).
// Sets gJobFilePath and gJobDBPath; leaves the updated files in the work
// folder. True when the job file was repacked. Refused while the program is
// busy. When the job cannot be unpacked or opened the job file is restored
// from the backup. While it runs, gProcessingTask is "UpdateJob" and the
// active runner display (if any) shows "Updating Stations" (10 %),
// "Recalculating Contours" and "Repacking Job" (95 %).
bool UpdateJobTo140(const QString& jobPath, const QString& workFolder, const QString& jobVersion);

// The backup path of a job file: the job's stem (cut before any "_bkup_")
// with "_bkup_" and the first free three-digit number.
QString NextJobBackupPath(const QString& jobPath);
