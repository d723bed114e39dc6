// The terrain a path-loss server reads: its readers over the folders of each terrain code (a
// user's folder, then the shipped one), and what it says when tiles are missing.
#pragma once

#include "server/pathloss/BatchOptions.h"
#include "server/pathloss/PathLossJob.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace pathloss {

// Opens the terrain readers of the folders given (codes 1 and 3: 30", 2: 3", 9: 1"); a code's
// folder of `shipped` is searched after its folder of `folders`, whose tiles answer first.
TerrainOpener FolderOpener(std::map<int, std::filesystem::path> folders, std::filesystem::path cache,
                           std::map<int, std::filesystem::path> shipped = {});

// The 1-degree tiles (named by their south-west corner, "N46W123") under the job's box and site
// that the reader has no data for (no tile; a void inside a tile is not a missing tile), in
// order from the north-west. A null reader lacks them all.
std::vector<std::string> MissingJobTiles(const PathLossHead_Type& job, const RasterGrid* reader);

// What a user adding the job is told about its terrain: which tiles of its terrain code are
// missing and the folder they go in; empty when none is.
std::string MissingTerrainNotice(const PathLossHead_Type& job, const TerrainOpener& open,
                                 const std::map<int, std::filesystem::path>& folders);

// Empty when the server has terrain to compute with: every folder of namedTerrain holds tiles
// and at least one folder of any code does. Otherwise the reason, naming the folders.
std::string CheckTerrain(const BatchOptions& options);

}  // namespace pathloss
