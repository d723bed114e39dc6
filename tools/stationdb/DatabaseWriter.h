// Writing the packed station databases of a StationSet.
//
// FM  <date>.fmd  fm_data, am_data, tv6_data, tv6x_data, party, places,
//                 information; with <date>.pat and <date>.fam beside it
// TV  <date>.tvd  tv_eng_data, application, facility, dtv_facility,
//                 dtv_allotment, fac_party, gen_app_indicators, party, am_data,
//                 information
// AM  <date>.amd  am_ant_sys, am_eng_data, am_towers, am_augs, amcmnts,
//                 application, facility, party, fac_party, intl_tracking,
//                 information: the station tables of an AM job, column for
//                 column, with the database's information row
//
// FM-side positions are whole units of 1/14400 degree, TV-side biased degrees
// (latitude + 90, longitude + 180), longitude positive west, NAD 27. AM sites
// are dLat/dLon degrees NAD 27, longitude east positive, as AM jobs keep them. A service
// is written when the set holds stations of it (the FM database also takes the
// AM stations and the channel 6 TV stations that an FM study looks at).
//
// Every file is first written whole under a temporary name in the output
// folder; only when all are complete are they renamed to their dated names, so
// a failed build leaves the folder as it was.
#pragma once

#include "tools/stationdb/StationSet.h"

#include <QString>

#include <string>
#include <utility>
#include <vector>

namespace stationdb {

struct WriteOptions {
    std::string folder;       // output folder (made when missing)
    QString dateName;         // "2025_Oct_29": the dated base name of every file
    QString version = QStringLiteral("1.6");   // information.version
    QString source;           // information.Source: what the build read
};

struct WriteResult {
    std::vector<std::string> files;                    // final paths
    std::vector<std::pair<std::string, long>> rows;    // "fmd fm_data" -> rows written
};

// A valid dated base name: yyyy_Mmm_dd with an English month abbreviation.
bool IsDateName(const QString& name);
// Today's (UTC) dated base name.
QString TodayDateName();

WriteResult WriteDatabases(const StationSet& set, const WriteOptions& options);

}  // namespace stationdb
