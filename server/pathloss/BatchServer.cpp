#include "server/pathloss/BatchServer.h"

#include "platform/geodata/TerrainReader.h"
#include "server/pathloss/JobQueue.h"
#include "server/pathloss/PropLog.h"

#include <chrono>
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

int RunBatch(const BatchOptions& o, const std::atomic<bool>& stop, std::ostream& log)
{
    std::error_code ec;
    fs::create_directories(o.queue, ec);
    fs::create_directories(o.output, ec);
    fs::create_directories(o.cache, ec);
    JobQueue queue(o.queue, o.leaseSeconds);
    const TerrainOpener open = FolderOpener(o.terrain, o.cache);
    int finished = 0;
    while (!stop.load()) {
        if (!DriveSpaceCheck(AvailableBytes(o.output), 100)) {
            log << kNoSpaceMessage << std::endl;
            return -1;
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
        control.stop = &stop;
        control.stillOwner = [&] { return !lost.load() && queue.StillOwned(*claim); };
        control.propLog = o.output / "PropLog.dat";
        try {
            switch (RunJob(claim->file, o.output, o.cache, open, control)) {
            case JobOutcome::Finished:
                lease.request_stop();
                lease.join();
                queue.Finish(*claim);
                ++finished;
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
            log << "held " << claim->base << ": " << e.what() << std::endl;
        } catch (const std::exception& e) {
            lease.request_stop();
            lease.join();
            const bool held = queue.Fail(*claim, e.what());
            log << (held ? "held after three failures " : "failed ") << claim->base << ": " << e.what() << std::endl;
        }
    }
    return finished;
}

}  // namespace pathloss
