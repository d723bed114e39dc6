// Building the database of a new FM job around a site.
//
// The FM, TV channel 6 and AM stations of the FM station database that lie in
// the search box and nearer than the scan range are copied into the job, their
// coordinates moved from NAD 27 to NAD 83; the user's own stations of the local
// user database take the place of station database rows (while the setting
// gDBoptUseLocal is on) and are added when the station database lacks them;
// FM rows get the marks of the exclusion and facility-id lists in front of
// their call sign; the station tables are completed, the information row is
// written, and the parties of the stations, the places and the local markers
// within 350 km are copied.
//
// The job database is built under a temporary name beside its target and
// renamed into place only when the whole build has succeeded, so a failed
// build never costs the user an existing job database of the same name, and an
// input refused at the start leaves no file at all.
#pragma once

#include <QString>

#include <cstdint>
#include <exception>

// The new-job wizard's texts the builder reads and writes. In a job refresh
// the wizard is not on screen and these are blank.
struct NewJobWizardText {
    QString JobComments;   // in: the user's comments; out: the composed comments
    QString tbxExclude;    // the exclusion list path (read only)
    QString Label10;       // out: the number of FM stations taken
};

// scanRange km; site latitude and longitude in degrees NAD 83, longitude
// positive west. cls may come back as "A" (an unknown class, or "DB").
// True when the job database is complete at jobFolder/jobDbName.
bool MakeNewJob(std::int16_t scanRange, double siteLat, double siteLonW, QString& cls, const QString& intlClass,
                const QString& channel, const QString& jobFolder, const QString& jobDbName,
                const QString& fmWorkFolder, const QString& stationDbName, bool keepFolder,
                NewJobWizardText& wizard);

// The job comments: "No Comments" when both texts are blank; the exclusion
// sentence when only an exclusion file is named; with comments, the sentence,
// a line break and the comments.
QString ComposeJobComments(const QString& comments, const QString& excludePath);

// The search box of a new job in whole 1/14400 degree units, each bound
// rounded half to even: north limited to 75 degrees, south to southLimit.
// The site is given in the datum of the rows the box selects (the station
// database's NAD 27), longitude positive west.
struct SearchBox {
    double north = 0, south = 0, upper = 0, lower = 0;   // degrees
    qint64 N = 0, S = 0, U = 0, L = 0;                   // 1/14400 degree
};
SearchBox FMSearchBox(double siteLat, double siteLonW, float scanRange_km);

// The shortest decimal text of a single-precision value (1.6f -> "1.6").
QString ShortestText(float value);

// Shared by the FM and TV job builders.
//
// Errors a build passes over (an object the engine cannot find, a column the
// source row lacks, a required field left empty, an unset object).
bool PassableBuildError(const std::exception& e);
// The channel text as a whole number; a text that is no number (or does not
// fit 16 bits) throws a type mismatch from `source`.
int JobChannelNumber(const QString& channel, const char* source);
// The staged job database beside its target ("<job>.tdb.part", a name no
// clean-up touches); a leftover of an interrupted build is removed first.
QString StagedJobPath(const QString& jobPath);
// A whole build: clears the folder of stale job files unless keepFolder, then
// renames the staged file over the target.
void PutStagedJobInPlace(const QString& stagedPath, const QString& jobFolder, const QString& jobPath, bool keepFolder);
// A failed build: the staged file goes, errors ignored; "" does nothing.
void DiscardStagedJob(const QString& stagedPath);
// The job check's verdict on a staged job database of the mode (0 FM, 1 AM,
// 2 TV), before it is put in place: true when the job will open; otherwise
// the refused value of the job's own record is shown and false, so no job
// is written that cannot be opened. The caller discards the staged file.
bool StagedJobOpens(const QString& stagedPath, int mode);
// True when a build refused since the last call has told the user why (the
// box that names the row): the builder's caller then adds no box of its own.
bool TakeBuildRefusalTold();
