// The census data builder: census points into the index database (table Geo:
// Lat, Lon, RecNo, GeoId), and one packed tile per 2 x 2 degrees of the 2010
// layout P1 table (the points' counts), each in its table's folder; when the
// points carry the race tables (redistricting blocks), also the P2 and P4
// tiles, zero records for the points that have none:
//
//   <out>/c2010geo.mdb
//   <out>/P1_2010/W124N46_P1.Z10 ...
//   <out>/P2_2010/W124N46_P2.Z10 ...   <out>/P4_2010/W124N46_P4.Z10 ...
//
// Everything is written under a temporary name in <out> and renamed into place
// when complete, so a refused input or a failure leaves the earlier data as it
// was.
#pragma once

#include "tools/censusdb/Inputs.h"

#include <ostream>
#include <string>
#include <vector>

namespace censusdb {

struct BuildSummary {
    int points = 0;  // census points (a point of many people may take several records)
    std::int64_t population = 0;
    int tiles = 0;
};

// The most people one data record holds (a signed 16-bit count).
inline constexpr std::int32_t kMaxRecordCount = 32767;

// Builds the data set of `points` into `outFolder` (created when missing).
// Throws std::runtime_error on a failure to write.
BuildSummary BuildCensusData(const std::vector<CensusPoint>& points, const QString& outFolder,
                             const std::string& title);

// Writes the spread population grid of `points` at `cellsPerDegree` (120 or
// 300) into the folder `gridFolder`, replacing it only once complete. Returns
// the number of one-degree tiles.
int BuildPopulationGrid(const std::vector<CensusPoint>& points, const QString& gridFolder, int cellsPerDegree);

// The program: censusdb [--grids GRIDFOLDER] OUTFOLDER {INPUT.csv | --pl GEO SEG1 SEG2}...
// (exit 0 done, 1 refused, 2 usage)
int RunCensusDb(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace censusdb
