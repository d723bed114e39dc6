// The headless server: works the shared queue until no job is queued or running, then returns.
#pragma once

#include "server/pathloss/PathLossJob.h"

#include <atomic>
#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <string>

namespace pathloss {

struct BatchOptions {
    std::filesystem::path queue;
    std::filesystem::path output;
    std::filesystem::path cache;
    std::map<int, std::filesystem::path> terrain;  // terrain code -> data folder
    std::set<int> namedTerrain;                    // codes given on the command line: each must hold tiles
    int threads = 1;
    double leaseSeconds = 300.0;
    double renewSeconds = 30.0;
    double pollSeconds = 2.0;
    double flushSeconds = 10.0;   // the longest rows computed wait before they go to disk
};

// Opens the terrain readers of the folders given (codes 1 and 3: 30", 2: 3", 9: 1").
TerrainOpener FolderOpener(std::map<int, std::filesystem::path> folders, std::filesystem::path cache);

// The CPUs this process may run on (its affinity, as a batch system or taskset grants it), at
// least 1.
int UsableCpus();

// Empty when the server has terrain to compute with: every folder of namedTerrain holds tiles
// and at least one folder of any code does. Otherwise the reason, naming the folders.
std::string CheckTerrain(const BatchOptions& options);

struct BatchResult {
    int finished = 0;        // jobs this server finished
    int held = 0;            // jobs it claimed and put on hold (cannot be computed, or failed three times)
    bool noSpace = false;    // stopped: the output drive has 100 MB or less free
    std::string noTerrain;   // refused to start (CheckTerrain's reason); nothing was claimed
};

// Works the queue until no job is queued or held by a live server; log lines go to `log`.
BatchResult RunBatch(const BatchOptions& options, const std::atomic<bool>& stop, std::ostream& log);

// The exit status of a batch server: 0 every job it claimed is done, 1 no disk space, 3 no
// terrain, 4 a job it claimed was put on hold.
int BatchExitStatus(const BatchResult& result);

}  // namespace pathloss
