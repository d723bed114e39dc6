#include "server/pathloss/BatchServer.h"

#include "server/pathloss/JobRunner.h"

#include <algorithm>
#include <csignal>
#include <sched.h>
#include <thread>

namespace pathloss {
namespace fs = std::filesystem;

int UsableCpus()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return n;
    }
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

int BatchExitStatus(const BatchResult& r)
{
    if (!r.noTerrain.empty()) return 3;
    if (!r.noFolder.empty()) return 5;
    if (!r.queueGone.empty()) return 7;
    // As a shell gives a command a signal ended, so that a batch system records the task as
    // stopped, not done.
    if (r.stopped) return 128 + (r.stopSignal > 0 ? r.stopSignal : SIGTERM);
    if (r.noSpace) return 1;
    if (r.givenBack > 0) return 6;
    return r.held > 0 ? 4 : 0;
}

BatchResult RunBatch(const BatchOptions& o, const std::atomic<bool>& stop, std::ostream& log,
                     std::function<std::optional<std::uint64_t>(const fs::path&)> availableBytes)
{
    QueueHooks hooks;
    hooks.availableBytes = std::move(availableBytes);
    hooks.log = [&log](const std::string& line) { log << line << std::endl; };
    hooks.notice = hooks.log;
    // A server without terrain would give back every job it claims: it claims none.
    const std::string noTerrain = CheckTerrain(o);
    if (!noTerrain.empty()) {
        log << noTerrain << std::endl;
        BatchResult result;
        result.noTerrain = noTerrain;
        return result;
    }
    return WorkQueue(o, stop, hooks);
}

}  // namespace pathloss
