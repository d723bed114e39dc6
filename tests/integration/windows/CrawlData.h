#pragma once
// The records the crawl's jobs hold beside their stations, made as the user
// makes them, so that the lists and grids the crawl reaches hold rows when
// their keys are judged (a double-click on the first and on the last row
// then meets two records).

#include <QString>
#include <QStringList>

class ScriptedDialogService;
class frmMain;

namespace crawldata {

// Two polygons of the user's group about the map's centre, put there as the
// Polygon Manager's Add New puts those of a file: a small triangle to the
// north-east and a larger four-sided tract to the south-west. "" when both
// are there, else what went wrong.
QString AddPolygons();

// The contours of the open job's stations, each by the station table's "Add
// to Contour List" (the job's own station first, then the table's order),
// the levels its question offers taken as they stand (where none is ticked:
// AM the first level, TV the service contour), into the contour manager's
// current group of the service, until it holds two; TV one, the job's own
// (the crawl's terrain lies under no other TV station; with a second level
// of the same station, the editor opened again on the first row after its OK
// showed another value than it closed on: cause not found). "" when it does,
// else what went wrong.
QString AddStationContours(frmMain& w, int mode);

// Two propagation result files of the open FM job, made as the user makes
// them: the path-loss server's "Add New..." for the job's site, under the
// grid ID `jobId`, and for a second site 17 km north-west of it (both on the
// crawl's terrain, a coarse grid of 8 km round each), the
// queue worked by the server's own loop, then the propagation manager's
// "Build Prop Job" of each grid, saved in `folder` (its save dialog answered
// from `dialogs`); `files` gets their paths, the job's own first. "" when
// both were made, else what went wrong.
QString MakeCoverageResults(ScriptedDialogService& dialogs, const QString& folder, const QString& jobId, QStringList& files);

// Whether the Coverage Manager's three lists are empty (as a job opens: the
// lists are let go as a job closes, and no job file keeps them).
bool CoverageListsEmpty();

// The two files added by the Coverage Manager's Add buttons, their file
// dialogs answered from `dialogs`, to the coverage and best-server lists and
// to the interference list (the job's own the carrier), so that the three
// grids hold two rows each; the manager closed again. "" when they do, else
// what went wrong.
QString AddCoverageResults(frmMain& w, ScriptedDialogService& dialogs, const QStringList& files);

// A coverage file (.cov) of the two propagation results `files`, as a user
// who made it in an FM job's Coverage Manager hands it on: both stations in
// the coverage and best-server lists, the first the interference list's
// carrier and the second its interferer, written by the program's own
// writer to `cov`, and the lists let go again as the job's close lets them
// go. "" when written, else what went wrong.
QString MakeCoverageFile(const QStringList& files, const QString& cov);

// The coverage file read by Tools > Import > Coverage from COV, its open
// dialog answered from `dialogs`, as a TV user brings coverage into a job
// whose Coverage Manager is refused. "" when the three lists hold its
// stations, else what went wrong.
QString ImportCoverageFile(frmMain& w, ScriptedDialogService& dialogs, const QString& cov);

}  // namespace crawldata
