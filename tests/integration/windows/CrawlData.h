#pragma once
// The records the crawl's jobs hold beside their stations, made as the user
// makes them, so that the lists and grids the crawl reaches hold rows when
// their keys are judged (a double-click on the first and on the last row
// then meets two records).

#include <QString>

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

}  // namespace crawldata
