// modWhiteGray: the white/gray area study's engine. For every census block in
// a square box around the study centre it counts how many of the studied FM
// stations' contours cover the block (0, 1, 2 or more servers), keeps the
// counts in an analysis database and sums population by number of servers.
//
// The analysis database (SQLite):
//   CensusBlocks (RecNo int, Servers int, Lat double, Lon double, Pop integer)
//                 index s_RecNo; Pop is never written
//   Information  (NLat, SLat, ELon, WLon double): the analysis box, degrees
//   Information2 (CLat, CLon double, dBu single, NCE, Comm, ClsD, LP char(1)):
//                 the centre, the contour value and the kinds studied ('Y'/'N')
//   Servers      (ServerID Varchar(60), AppID integer): one row per station counted
#pragma once

#include "app/core/CensusTypes.h"
#include "app/core/Polygon.h"
#include "platform/tools/Nad83Place.h"
#include "platform/tools/Range.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace modWhiteGray {

struct WGBox {
    double NLat = 0, SLat = 0, ELon = 0, WLon = 0;  // degrees
};
// The square of half-width range_km about the centre, in NAD 83 degrees.
WGBox AnalysisBox(const Nad83Place& centre, float range_km);
// The analysis range (km) a study takes: above 0, to 2000 km, past any
// station's reach. The study refuses another; the window's box reads it.
inline constexpr valuerange::Range kRange_km{0, 2000, true};

struct WGSettings {
    Nad83Place centre;  // the study's centre, the map's
    float contour_dBu = 60;
    float range_km = 60;
    bool nce = true, comm = false, clsD = false, lp = false;
};

// One studied station: its name (call sign), application id and contour
// polygon (kilometres about any origin of its own).
struct WGStation {
    QString serverId;
    std::int32_t appId = 0;
    Polygon contour;
    bool selected = true;  // unticked in the selection window: left out of the counts
    // Ticked, but no contour could be computed (its terrain could not be
    // read, say): where it reaches, the number of servers is unknown.
    bool contourUnknown = false;
};

// The names of the ticked stations whose contour is unknown, in list order.
QStringList StationsWithoutContour(const std::vector<WGStation>& stations);
// What the user is told when a study is refused for them.
QString WithoutContourMessage(const QStringList& names);

// The contour group a study's contours go to: the analysis file's base name,
// "_" and the smallest number from 1 not already used ("Study_1").
QString NextGroupName(const QString& analysisPath, const QStringList& existingGroups);
// The groups with `name` placed just ahead of "Deleted" (at the end when
// there is no "Deleted").
QStringList WithGroupBeforeDeleted(QStringList groups, const QString& name);

// Runs a study into `path`: the blocks of the box (from `blocks`, as the
// census gives them for the box), each station whose contour's rectangle
// meets the box recorded and counted. Written under a temporary name and put
// in place only when complete (an earlier file there is replaced then).
// Returns the highest Servers value. Throws on a database failure, leaving
// any earlier file as it was. A ticked station whose contour is unknown is
// refused (std::invalid_argument, nothing written): a block it may serve
// would otherwise be saved as served by fewer stations than it is. A range
// outside kRange_km is refused by name (std::out_of_range, nothing written).
// `progress`, when given, hears the stage and the share done (0 to 100)
// between steps; answering false stops the study: nothing is put in place,
// any earlier file stays as it was, and the result is -1.
// `counted`, when given, hears each station recorded and counted (its index
// in `stations`) once the study is in place, so its contour can join the
// study's contour group.
using WGProgress = std::function<bool(int percent, const QString& stage)>;
using WGCounted = std::function<void(std::size_t index)>;
int RunStudy(const QString& path, const WGSettings& settings, const std::vector<CensusBlock_Type>& blocks,
             const std::vector<WGStation>& stations, const WGProgress& progress = {}, const WGCounted& counted = {});

// Adds one to Servers of every block of the database inside the polygon;
// returns the highest Servers value afterwards.
int IncrementCblksInPoly(const QString& path, const Polygon& poly);

struct WGPopCounts {
    std::vector<std::int64_t> population;  // [k]: people in blocks k stations cover; at least 0..7
    std::vector<int> blocks;               // [k]: blocks k stations cover
    QStringList servers;                   // the stations studied
};
// The population inside the polygon by number of covering stations, with
// the census population of each block.
// Throws std::runtime_error when blocks lie inside but their census counts
// cannot be read (no census data installed, say).
WGPopCounts GetWGPopCounts(const QString& path, const Polygon& poly);

// The ZIP codes whose centroids lie inside the polygon, from a ZIP-code
// database (table Zipcodes: Zip, Lat, Lon), in table order. Nothing when no
// database is installed at `zipDbPath` (the caller says "No ZIP code data.");
// an empty list when none lies inside (never a made-up "00000").
std::optional<std::vector<std::int32_t>> GetZipsInPoly(const QString& zipDbPath, const Polygon& poly);

}  // namespace modWhiteGray

namespace modWhiteGray {

// A station that can reach the analysis area.
struct WGCandidate {
    std::int32_t appId = 0;
    std::int16_t channel = 0;
    QString stationClass;
};
struct WGCandidates {
    bool tooOld = false;  // the database predates the fields the query needs (day code below 7123)
    bool noFacilityTypes = false;  // no FM record has a facility type: NCE and commercial cannot be told
    std::vector<WGCandidate> stations;
    // The stations whose power no study can use, each named with its field,
    // value and why ("KBAD: horiz_erp '-5.5' is a negative power (kW)"): left out.
    QStringList setAside;
};
// The FM stations of the kinds `settings` ticks and of the status codes
// given ("LIC", "CP", ...) whose F(50,50) contour at the study's value, with
// 1600 m of height, reaches past the distance to the centre less the range
// (measured to the station's NAD 83 site, where its contour will stand).
// Nothing when no kind or no status is chosen. Throws when the database
// cannot be read.
WGCandidates GetNCEKeys(const QString& fmDbPath, const WGSettings& settings, const QStringList& statusCodes);

}  // namespace modWhiteGray
