// The TV station a TV job was built around: the job database's engineering
// row on the job's channel at the job's site. A job built from a station
// (the search results' "Build This Job", or the station's own coordinates
// typed in) has one; a job built on a bare site has none.
//
// The wizard takes the site from the station database as it stands while
// the job's copy of the row is moved to NAD 83, so the two may lie some tens
// of metres apart: a row within kOwnStationReach_km of the site counts, the
// nearest when several do (a licence and its modification share a site).
#pragma once

#include <QString>

#include <cstdint>
#include <optional>
#include <utility>

namespace db {
class Database;
}

inline constexpr double kOwnStationReach_km = 1.0;

struct JobTVStation {
    std::int32_t applicationId = 0;
    std::int32_t facilityId = 0;
    int channel = 0;
    // The row's channel is no TV channel (a Null, 0, 99, a text): `channel`
    // is then the job's own, which the row is taken to be on.
    bool channelLost = false;
    QString service;                     // vsd_service ("DT", "LD", "TX", "DC", "CA")
    double lat = 0, lon = 0;             // NAD 83, east positive
    std::optional<float> rcamsl_m;       // radiation centre above mean sea level
    std::optional<float> agl_m;          // radiation centre above ground
    double distance_km = 0;              // from the site asked about
};

// The job's own station at its information row's site (TLat, TLon positive
// west) and channel (TChan), or at `site` (latitude, longitude east
// positive) when given. Empty when no row of that channel lies within reach
// or the job has no information row. A row at the site whose channel is
// no TV channel counts as on the job's channel (channelLost) where no row on
// that channel lies there. Throws on a database that cannot be read.
std::optional<JobTVStation> FindJobTVStation(db::Database& job,
                                             std::optional<std::pair<double, double>> site = std::nullopt);
// The station at the job's site whatever channel the job studies now: the
// own station on the job's channel when there is one, else the nearest row
// of any channel within reach of the site (the channel a damaged job is
// repaired to, named when a job's channel holds no station of its own).
std::optional<JobTVStation> FindJobTVStationAtSite(db::Database& job);
