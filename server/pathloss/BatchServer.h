// The headless server: works the shared queue until no job is queued or running, then returns.
#pragma once

#include "server/pathloss/PathLossJob.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace pathloss {

struct BatchOptions {
    std::filesystem::path queue;
    std::filesystem::path output;
    std::filesystem::path cache;
    std::map<int, std::filesystem::path> terrain;  // terrain code -> data folder (where a user puts tiles)
    // terrain code -> the shipped, read-only folder searched after the code's folder of `terrain`
    std::map<int, std::filesystem::path> shippedTerrain;
    std::set<int> namedTerrain;                    // codes given on the command line: each must hold tiles
    int threads = 1;
    double leaseSeconds = 300.0;
    double renewSeconds = 30.0;
    double pollSeconds = 2.0;
    double flushSeconds = 10.0;   // the longest rows computed wait before they go to disk
};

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

// The CPUs this process may run on (its affinity, as a batch system or taskset grants it), at
// least 1.
int UsableCpus();

// Empty when the server has terrain to compute with: every folder of namedTerrain holds tiles
// and at least one folder of any code does. Otherwise the reason, naming the folders.
std::string CheckTerrain(const BatchOptions& options);

// A server gives back this many jobs for faults of its own node, then claims no more.
inline constexpr int kMaxGiveBacks = 3;

struct BatchResult {
    int finished = 0;        // jobs this server finished
    int held = 0;            // jobs it claimed and put on hold (cannot be computed, or failed three times)
    int givenBack = 0;       // jobs it gave back for a fault of its node (a tile it lacks, a folder it cannot write)
    bool noSpace = false;    // stopped: the output drive has 100 MB or less free
    std::string noTerrain;   // refused to start (CheckTerrain's reason); nothing was claimed
    std::string noFolder;    // refused to start (CheckFolders' reason); nothing was claimed
    std::string nodeFault;   // the last node fault a job was given back for
    std::string queueGone;   // stopped: the queue folder was renamed or removed under the server
};

// The headless server: CheckTerrain, then the queue loop (JobRunner.h) with log lines to `log`;
// the output drive's free space from availableBytes (AvailableBytes when empty).
BatchResult RunBatch(const BatchOptions& options, const std::atomic<bool>& stop, std::ostream& log,
                     std::function<std::optional<std::uint64_t>(const std::filesystem::path&)> availableBytes = {});

// The exit status of a batch server: 0 every job it claimed is done, 1 no disk space, 3 no
// terrain, 4 a job it claimed was put on hold, 5 its output or cache folder cannot be written
// (nothing claimed), 6 it gave jobs back for faults of its node (a missing tile, a folder it
// cannot write), 7 its queue folder went (renamed or removed) while it worked. The first that
// applies in the order 3, 5, 7, 1, 6, 4.
int BatchExitStatus(const BatchResult& result);

}  // namespace pathloss
