#include "server/pathloss/BatchServer.h"

#include "platform/geodata/TerrainReader.h"
#include "server/pathloss/JobQueue.h"
#include "server/pathloss/PropLog.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <chrono>
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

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

std::vector<std::string> MissingJobTiles(const PathLossHead_Type& h, const RasterGrid* reader)
{
    std::vector<std::string> out;
    const double north = std::max(h.North, h.Site.Lat), south = std::min(h.South, h.Site.Lat);
    const double east = std::max(h.East, h.Site.Lon), west = std::min(h.West, h.Site.Lon);
    if (!(north >= south && east >= west) || north - south > 20.0 || east - west > 20.0) return out;
    for (int la = static_cast<int>(std::floor(north)); la >= static_cast<int>(std::floor(south)); --la)
        for (int lo = static_cast<int>(std::floor(west)); lo <= static_cast<int>(std::floor(east)); ++lo) {
            // The middle of the box's part of this tile (clear of a neighbour's edge posts); a
            // tile the box only touches at its edge is read from its neighbour.
            const double s0 = std::max(south, static_cast<double>(la)), n0 = std::min(north, la + 1.0);
            const double w0 = std::max(west, static_cast<double>(lo)), e0 = std::min(east, lo + 1.0);
            if (!(s0 < n0 || (north == south && s0 == n0)) || !(w0 < e0 || (east == west && w0 == e0))) continue;
            const double plat = (s0 + n0) / 2.0, plon = (w0 + e0) / 2.0;
            if (reader && reader->SampleAt(plat, plon).kind != GridSample::Outside) continue;
            char name[32];
            std::snprintf(name, sizeof name, "%c%02d%c%03d", la < 0 ? 'S' : 'N', std::abs(la), lo < 0 ? 'W' : 'E', std::abs(lo));
            out.emplace_back(name);
        }
    return out;
}

std::string MissingTerrainNotice(const PathLossHead_Type& h, const TerrainOpener& open,
                                 const std::map<int, fs::path>& folders)
{
    const int code = h.Site.TerrainCode;
    const std::unique_ptr<RasterGrid> reader = open ? open(code) : nullptr;
    const std::vector<std::string> tiles = MissingJobTiles(h, reader.get());
    if (tiles.empty()) return {};
    std::string list;
    for (const std::string& t : tiles) list += (list.empty() ? "" : ", ") + t;
    const auto it = folders.find(code);
    const std::string folder = it == folders.end() || it->second.empty() ? std::string("(no folder is set for it)")
                                                                          : it->second.string();
    return "No terrain data of terrain code " + std::to_string(code) + " in " + list + ". Put " +
           (tiles.size() == 1 ? "this tile" : "these tiles") + " in " + folder +
           "; until then the cells whose path crosses them hold no value.";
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
    if (!r.noFolder.empty()) return 5;
    if (r.noSpace) return 1;
    if (r.givenBack > 0) return 6;
    return r.held > 0 ? 4 : 0;
}

namespace {

std::string NodeName()
{
    char buf[256] = {};
    if (::gethostname(buf, sizeof buf - 1) != 0 || !buf[0]) return "host";
    return buf;
}

// Empty when a new file can be made in the folder (made first if need be); else why not.
std::string FolderProblem(const char* what, const fs::path& folder)
{
    if (folder.empty()) return std::string("no ") + what + " folder is given";
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return std::string("the ") + what + " folder cannot be made: " + FileFault(folder, ec.value());
    const fs::path probe = folder / (".write-probe~" + NodeName() + "~" + std::to_string(::getpid()));
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return std::string("the ") + what + " folder cannot be written: " + FileFault(folder, errno);
    const bool written = ::write(fd, "x", 1) == 1;
    const int e = errno;
    ::close(fd);
    ::unlink(probe.c_str());
    if (!written) return std::string("the ") + what + " folder cannot be written: " + FileFault(folder, e);
    return {};
}

// The reason a job is given back, naming the node, the file and the system's text.
std::string NodeFaultText(const BatchOptions& o, const NodeFault& fault)
{
    std::string text = "node " + NodeName() + ": ";
    if (const auto* t = dynamic_cast<const TerrainMissing*>(&fault)) {
        const auto it = o.terrain.find(t->code);
        if (it == o.terrain.end() || it->second.empty())
            return text + t->what() + " (no folder for terrain code " + std::to_string(t->code) + ")";
        struct stat st{};
        const int e = ::stat(it->second.c_str(), &st) != 0 ? errno : ENOENT;
        return text + "Terrain Not Found: " + FileFault(it->second / t->tile, e) + " (the tile " + t->tile +
               " of terrain code " + std::to_string(t->code) + " belongs in " + it->second.string() + ")";
    }
    return text + fault.what();
}

void Say(const QueueHooks& h, const std::string& line)
{
    if (h.log) h.log(line);
}

}  // namespace

std::string CheckFolders(const BatchOptions& o)
{
    for (const auto& [what, folder] : {std::pair<const char*, const fs::path*>{"output", &o.output}, {"cache", &o.cache}})
        if (std::string p = FolderProblem(what, *folder); !p.empty()) return "Cannot work: " + p + ".";
    return {};
}

BatchResult WorkQueue(const BatchOptions& o, const std::atomic<bool>& stop, const QueueHooks& hooks)
{
    BatchResult result;
    // A server that cannot write its results would give back every job it claims: it claims none.
    result.noFolder = CheckFolders(o);
    if (!result.noFolder.empty()) {
        Say(hooks, result.noFolder);
        return result;
    }
    std::error_code ec;
    fs::create_directories(o.queue, ec);
    JobQueue queue(o.queue, o.leaseSeconds);
    const TerrainOpener open = FolderOpener(o.terrain, o.cache);
    const auto available = hooks.availableBytes ? hooks.availableBytes : AvailableBytes;
    // Jobs this server gave back: another server takes them; this one does not claim them again.
    std::set<std::string> givenBack;
    while (!stop.load()) {
        if (!DriveSpaceCheck(available(o.output), 100)) {
            Say(hooks, kNoSpaceMessage);
            if (hooks.status) hooks.status(kNoSpaceMessage, 0.0);
            result.noSpace = true;
            return result;
        }
        auto claim = queue.ClaimNext(givenBack);
        if (!claim) {
            // Jobs that other servers hold may still come back (a holder that dies): wait while any
            // run. Jobs this server gave back are another's to do.
            bool waiting = false;
            for (const auto& r : queue.RunningJobs()) waiting = waiting || !givenBack.count(r.base);
            for (const auto& q : queue.QueuedFiles()) waiting = waiting || !givenBack.count(q.stem().string());
            if (!waiting) break;
            const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(o.pollSeconds);
            while (!stop.load() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        Say(hooks, "claimed " + claim->base);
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
        const auto endLease = [&] {
            lease.request_stop();
            lease.join();
        };
        RunControl control;
        control.threads = o.threads;
        control.flushSeconds = o.flushSeconds;
        control.stop = &stop;
        control.stillOwner = [&] { return !lost.load() && queue.StillOwned(*claim); };
        control.propLog = o.output / "PropLog.dat";
        control.status = hooks.status;
        control.notice = hooks.notice;
        try {
            const JobOutcome outcome = RunJob(claim->file, o.output, o.cache, open, control);
            endLease();
            switch (outcome) {
            case JobOutcome::Finished:
                queue.Finish(*claim);
                ++result.finished;
                Say(hooks, "finished " + claim->base);
                break;
            case JobOutcome::Stopped:
                queue.Release(*claim);
                Say(hooks, "stopped " + claim->base);
                break;
            case JobOutcome::Lost:
                Say(hooks, "lost " + claim->base + " to another server");
                break;
            }
        } catch (const JobRefused& e) {
            endLease();
            queue.Hold(*claim, e.what());
            ++result.held;
            Say(hooks, "held " + claim->base + ": " + e.what());
        } catch (const NodeFault& e) {
            endLease();
            const std::string why = NodeFaultText(o, e);
            queue.GiveBack(*claim, why);
            givenBack.insert(claim->base);
            ++result.givenBack;
            result.nodeFault = why;
            Say(hooks, "gave back " + claim->base + ": " + why);
            if (result.givenBack >= kMaxGiveBacks) {
                Say(hooks, "claims no more jobs: " + std::to_string(result.givenBack) +
                               " given back for faults of this node");
                break;
            }
        } catch (const std::exception& e) {
            endLease();
            const bool held = queue.Fail(*claim, e.what());
            if (held) ++result.held;
            Say(hooks, (held ? "held after three failures " : "failed ") + claim->base + ": " + e.what());
        }
    }
    return result;
}

BatchResult RunBatch(const BatchOptions& o, const std::atomic<bool>& stop, std::ostream& log)
{
    QueueHooks hooks;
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
