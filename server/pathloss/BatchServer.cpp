#include "server/pathloss/BatchServer.h"

#include "platform/geodata/TerrainReader.h"
#include "server/pathloss/JobQueue.h"
#include "server/pathloss/PropLog.h"

#include <algorithm>
#include <chrono>
#include <sched.h>
#include <thread>

namespace pathloss {
namespace fs = std::filesystem;

TerrainOpener FolderOpener(std::map<int, fs::path> folders, fs::path cache)
{
    return [folders = std::move(folders), cache = std::move(cache)](int code) -> std::unique_ptr<RasterGrid> {
        const auto it = folders.find(code);
        if (it == folders.end() || it->second.empty()) return nullptr;
        std::unique_ptr<TerrainFolderReader> r;
        switch (code) {
        case 2: r = std::make_unique<TerrainReader2>(); break;
        case 9: r = std::make_unique<TerrainReader3>(); break;
        case 1:
        case 3: r = std::make_unique<TerrainReader1>(code); break;
        default: return nullptr;
        }
        if (!r->Open(it->second, cache)) return nullptr;
        return r;
    };
}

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

std::string CheckTerrain(const BatchOptions& o)
{
    const TerrainOpener open = FolderOpener(o.terrain, o.cache);
    std::string problems;
    bool any = false;
    for (const auto& [code, folder] : o.terrain) {
        if (folder.empty()) continue;
        const bool tiles = open(code) != nullptr;
        any = any || tiles;
        if (!tiles && o.namedTerrain.count(code))
            problems += (problems.empty() ? "" : "; ") + std::to_string(code) + "=" + folder.string() + " holds no terrain tiles";
    }
    if (!problems.empty()) return "No terrain: " + problems + ".";
    if (!any) {
        std::string folders;
        for (const auto& [code, folder] : o.terrain)
            if (!folder.empty()) folders += (folders.empty() ? " (" : ", ") + std::to_string(code) + "=" + folder.string();
        return "No terrain: no terrain folder holds tiles" + (folders.empty() ? std::string() : folders + ")") +
               ". Give --terrain CODE=DIR (1 GLOBE 30\", 2 3\", 3 FCC 30\", 9 1\").";
    }
    return {};
}

int BatchExitStatus(const BatchResult& r)
{
    if (!r.noTerrain.empty()) return 3;
    if (r.noSpace) return 1;
    return r.held > 0 ? 4 : 0;
}

BatchResult RunBatch(const BatchOptions& o, const std::atomic<bool>& stop, std::ostream& log)
{
    BatchResult result;
    // A server without terrain would hold every job it claims: it claims none.
    result.noTerrain = CheckTerrain(o);
    if (!result.noTerrain.empty()) {
        log << result.noTerrain << std::endl;
        return result;
    }
    std::error_code ec;
    fs::create_directories(o.queue, ec);
    fs::create_directories(o.output, ec);
    fs::create_directories(o.cache, ec);
    JobQueue queue(o.queue, o.leaseSeconds);
    const TerrainOpener open = FolderOpener(o.terrain, o.cache);
    while (!stop.load()) {
        if (!DriveSpaceCheck(AvailableBytes(o.output), 100)) {
            log << kNoSpaceMessage << std::endl;
            result.noSpace = true;
            return result;
        }
        auto claim = queue.ClaimNext();
        if (!claim) {
            // Jobs that other servers hold may still come back (a holder that dies): wait while any run.
            if (queue.RunningJobs().empty() && queue.QueuedFiles().empty()) break;
            std::this_thread::sleep_for(std::chrono::duration<double>(o.pollSeconds));
            continue;
        }
        log << "claimed " << claim->base << std::endl;
        std::atomic<bool> lost{false};
        std::jthread lease([&](std::stop_token st) {
            const auto step = std::chrono::duration<double>(o.renewSeconds);
            while (!st.stop_requested()) {
                auto next = std::chrono::steady_clock::now() + step;
                while (!st.stop_requested() && std::chrono::steady_clock::now() < next)
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                if (st.stop_requested()) break;
                if (!queue.Renew(*claim)) lost = true;
            }
        });
        RunControl control;
        control.threads = o.threads;
        control.flushSeconds = o.flushSeconds;
        control.stop = &stop;
        control.stillOwner = [&] { return !lost.load() && queue.StillOwned(*claim); };
        control.propLog = o.output / "PropLog.dat";
        control.notice = [&log](const std::string& message) { log << message << std::endl; };
        try {
            switch (RunJob(claim->file, o.output, o.cache, open, control)) {
            case JobOutcome::Finished:
                lease.request_stop();
                lease.join();
                queue.Finish(*claim);
                ++result.finished;
                log << "finished " << claim->base << std::endl;
                break;
            case JobOutcome::Stopped:
                lease.request_stop();
                lease.join();
                queue.Release(*claim);
                log << "stopped " << claim->base << std::endl;
                break;
            case JobOutcome::Lost:
                log << "lost " << claim->base << " to another server" << std::endl;
                break;
            }
        } catch (const JobRefused& e) {
            lease.request_stop();
            lease.join();
            queue.Hold(*claim, e.what());
            ++result.held;
            log << "held " << claim->base << ": " << e.what() << std::endl;
        } catch (const std::exception& e) {
            lease.request_stop();
            lease.join();
            const bool held = queue.Fail(*claim, e.what());
            if (held) ++result.held;
            log << (held ? "held after three failures " : "failed ") << claim->base << ": " << e.what() << std::endl;
        }
    }
    return result;
}

}  // namespace pathloss
