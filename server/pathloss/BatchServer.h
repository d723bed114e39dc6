// The headless server: works the shared queue until no job is queued or running, then returns.
#pragma once

#include "server/pathloss/BatchOptions.h"
#include "server/pathloss/TerrainFolders.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace pathloss {

// The CPUs this process may run on (its affinity, as a batch system or taskset grants it), at
// least 1.
int UsableCpus();

// The headless server: CheckTerrain, then the queue loop (JobRunner.h) with log lines to `log`;
// the output drive's free space from availableBytes (AvailableBytes when empty).
BatchResult RunBatch(const BatchOptions& options, const std::atomic<bool>& stop, std::ostream& log,
                     std::function<std::optional<std::uint64_t>(const std::filesystem::path&)> availableBytes = {});

// The exit status of a batch server: 0 every job it claimed is done, 1 no disk space, 3 no
// terrain, 4 a job it claimed was put on hold, 5 its output or cache folder cannot be written
// (nothing claimed), 6 it gave jobs back for faults of its node (a missing tile, a folder it
// cannot write), 7 its queue folder went (renamed or removed) while it worked, 128 + N when
// signal N stopped it before its work was done (SIGTERM when no signal is named). The first that
// applies in the order 3, 5, 7, stopped, 1, 6, 4.
int BatchExitStatus(const BatchResult& result);

}  // namespace pathloss
