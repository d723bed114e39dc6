// The CDBS tables the in-house list tools read (facility, application,
// fm_eng_data, ant_pattern, intl_tracking), written from the FM stations of a
// build into one SQLite database. Positions stay in the stations' datum and
// are stored biased as CDBS keeps them: latitude + 90, west longitude + 180.
#pragma once

#include "tools/stationdb/StationSet.h"

#include <string>

namespace stationdb {

// Writes the database whole under a temporary name, then renames it. Returns
// the number of fm_eng_data rows.
long WriteCdbsListTables(const StationSet& set, const std::string& path);

}  // namespace stationdb
