// The headless server: works the shared queue until no job is queued or running, then returns.
#pragma once

#include "server/pathloss/PathLossJob.h"

#include <atomic>
#include <filesystem>
#include <map>
#include <ostream>

namespace pathloss {

struct BatchOptions {
    std::filesystem::path queue;
    std::filesystem::path output;
    std::filesystem::path cache;
    std::map<int, std::filesystem::path> terrain;  // terrain code -> data folder
    int threads = 1;
    double leaseSeconds = 300.0;
    double renewSeconds = 30.0;
    double pollSeconds = 2.0;
};

// Opens the terrain readers of the folders given (codes 1 and 3: 30", 2: 3", 9: 1").
TerrainOpener FolderOpener(std::map<int, std::filesystem::path> folders, std::filesystem::path cache);

// Works the queue; log lines go to `log`. Returns the number of jobs finished by this server, or
// -1 when the output drive has 100 MB or less free (or its space cannot be read).
int RunBatch(const BatchOptions& options, const std::atomic<bool>& stop, std::ostream& log);

}  // namespace pathloss
