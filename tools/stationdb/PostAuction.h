// The FCC's post-auction TV channel assignment (the 2017 repack) and its join
// with the 2015 baseline: the channels US full-power and Class A stations are
// on today, with the fields and antenna patterns the assignment does not give
// taken from the baseline record of the same facility.
#pragma once

#include "tools/stationdb/StationSet.h"

#include <QString>

#include <optional>
#include <string>

namespace stationdb {

// Reads the assignment CSV (header "FacID,Site,Call,Ch,PC,City,St,Lat,Lon,
// RCAMSL,HAAT,ERP,DA,AntID,Az", positions DDMMSS NAD 83, longitude positive
// west) into set.tvAssignments, positions shifted to NAD 27. A row it cannot
// use is refused on its own, naming its line; a file without the header is an
// InputError.
void ReadTvPostAuction(const std::string& path, StationSet& set);

// Puts the TV stations of the set on their assigned channels. A US station the
// assignment does not list (it left the air or shares another's channel since
// the auction) is left out; stations of other countries, which the assignment
// does not cover, keep their baseline channels. A single-site station takes its
// assigned site, heights, power and antenna as well; a distributed-
// transmission station keeps the baseline's records but for the channel, and
// its transmitter sites are the assignment's (each with its own power, height
// and antenna, the rest of its record its station's), in place of the
// baseline's. Every
// station in one file and not the other is named in the set's account.
void JoinPostAuction(StationSet& set);

// "612009" -> 61 deg 20 min 09 s in degrees (a leading "-" kept); nothing for
// a text that is not DDMMSS or DDDMMSS.
std::optional<double> DdmmssToDegrees(const QString& text);

}  // namespace stationdb
