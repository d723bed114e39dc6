// The path-loss server's one queue loop, behind both of its entry points: the headless batch
// server (RunBatch) and the socket server that clients drive (Communications). Each job it
// claims is run under a lease renewed on a thread of its own, then finished, given back to the
// queue at its place, given back for a fault of this node, held, or counted as failed.
#pragma once

#include "server/pathloss/BatchOptions.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace pathloss {

// What the queue loop tells its server as it goes (any may be empty).
struct QueueHooks {
    std::function<void(const std::string& line)> log;                     // one line of the log
    std::function<void(const std::string& status, double remaining)> status;
    std::function<void(const std::string& message)> notice;               // a job's missing tiles
    std::function<std::optional<std::uint64_t>(const std::filesystem::path&)> availableBytes;  // default AvailableBytes
};

// Empty when the output, cache and queue folders exist (or can be made) and take a new file, and
// the queue folder can be listed; else the reason, naming the folder and the system's error text.
std::string CheckFolders(const BatchOptions& options);

// Checks the output and cache folders, then claims and computes jobs until none is queued or
// held by a live server (claims of other servers are waited for, every pollSeconds), the stop
// flag is set, the output drive fills (measured before every claim), or kMaxGiveBacks jobs were
// given back for faults of this node. A job no server could compute is held with its reason.
BatchResult WorkQueue(const BatchOptions& options, const std::atomic<bool>& stop, const QueueHooks& hooks);

// When the lease renewal after the one due at `due` falls due, given that it was made at `now`:
// the first slot of the fixed schedule due + k * period later than now. The schedule does not
// drift by the time each renewal takes, and slots missed while a renewal stalled (a slow file
// server) are skipped rather than made up in a burst.
std::chrono::steady_clock::time_point NextRenewal(std::chrono::steady_clock::time_point due,
                                                  std::chrono::steady_clock::time_point now,
                                                  std::chrono::steady_clock::duration period);

}  // namespace pathloss
