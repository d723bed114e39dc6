#pragma once
// Map markers of the open job (table `markers` of the job database):
// positions in 1/14400 degree, ring radii in 1/100 km, and the one
// duplicate test every window that adds a marker uses.

#include "platform/tools/GeoPlace.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace modMarkers {

// Degrees to 1/14400 degree, a half to the even neighbour.
std::int32_t MarkerUnits(double deg);

struct Marker {
    QString name;
    std::int32_t lat = 0, lon = 0;   // 1/14400 degree, NAD-83
    bool showDot = true, showRing = true;
    std::int32_t ringRadius = 0;     // 1/100 km
};

// True when a marker of this name (letter case aside, no pattern
// characters) stands at this position; every row is looked at.
bool MarkerExists(const QString& jobDbPath, const QString& name, std::int32_t lat, std::int32_t lon);
// Adds the marker unless it exists; false for a duplicate. Throws when the
// database cannot be opened or written.
bool AddMarker(const QString& jobDbPath, const Marker& m);

// One stored row of a marker table, in the table's own order; `rowid`
// finds it again. Null ShowDot/ShowRing read false; a null radius reads 0
// and is remembered so that a copy keeps it null.
struct MarkerRow {
    std::int64_t rowid = 0;
    Marker m;
    bool radiusNull = false;
};
std::vector<MarkerRow> ReadMarkers(const QString& dbPath);
// Writes the six values into the row; throws when it cannot.
void UpdateMarker(const QString& dbPath, std::int64_t rowid, const Marker& m);
void DeleteMarker(const QString& dbPath, std::int64_t rowid);
// Adds the row to the other database unless a marker of its name (letter
// case aside) stands there at its position; true when a row was added.
bool CopyMarker(const MarkerRow& row, const QString& toDbPath);

// What the marker windows read of the job and the map above them.
struct MarkerHooks {
    std::function<std::optional<GeoPlace>()> jobSite;   // the open job's site
    std::function<void()> reloadMarkers;                                 // LoadMapArray
};
MarkerHooks& Hooks();

}  // namespace modMarkers
