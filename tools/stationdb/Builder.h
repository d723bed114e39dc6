// The station-database builder as a whole: its command line, the reading of
// every input named there, the writing of the databases and the summary.
//
//   stationdb [--date yyyy_Mmm_dd] --out FOLDER INPUT...
//     --query FILE        FM Query / AM Query pipe-delimited rows (NAD 83; the
//                         older 37-field FM layout NAD 27 as filed)
//     --tv-baseline FILE  the 2015 incentive-auction TV baseline CSV (NAD 83)
//     --tv-post-auction FILE  the post-auction (repack) channel assignment,
//                         joined with the baseline on facility id (NAD 83)
//     --cdbs FOLDER       a folder of CDBS .dat files (NAD 27)
//     --lms FOLDER        a folder of LMS .dat files (NAD 83)
//     --nadcon FOLDER     the NADCON grids (default: the program's data/nadcon)
#pragma once

#include "tools/stationdb/DatabaseWriter.h"
#include "tools/stationdb/StationSet.h"

#include <ostream>
#include <string>
#include <vector>

namespace stationdb {

struct BuildInputs {
    std::vector<std::string> query, tvBaseline, tvPostAuction, cdbs, lms;
};

// Reads every input, reporting the records read per table on `progress`.
StationSet ReadInputs(const BuildInputs& inputs, std::ostream& progress);

// Rows written per table, rows skipped by kind, rows refused grouped by reason
// (a malformed row named one by one) and the post-auction join's account.
void WriteSummary(const StationSet& set, const WriteResult& result, std::ostream& out);

// The whole program; returns its exit status (0 built or --help answered, 1
// bad input or failed build, 2 bad command line). The usage asked for with
// --help goes to `out`; everything else it says goes to `err`.
int RunStationDb(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// The same with one stream for both.
inline int RunStationDb(const std::vector<std::string>& args, std::ostream& err)
{
    return RunStationDb(args, err, err);
}

}  // namespace stationdb
