#include "server/pathloss/JobRunner.h"

#include "server/pathloss/JobQueue.h"
#include "server/pathloss/PropLog.h"
#include "server/pathloss/Temporaries.h"
#include "server/pathloss/TerrainFolders.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <cstring>
#include <map>
#include <set>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#if defined(__linux__)
#include <sys/inotify.h>
#endif

namespace pathloss {
namespace fs = std::filesystem;

std::chrono::steady_clock::time_point NextRenewal(std::chrono::steady_clock::time_point due,
                                                  std::chrono::steady_clock::time_point now,
                                                  std::chrono::steady_clock::duration period)
{
    if (period <= std::chrono::steady_clock::duration::zero()) return now;
    if (now < due) return due + period;
    return due + (1 + (now - due) / period) * period;
}

namespace {

std::string NodeName()
{
    char buf[256] = {};
    if (::gethostname(buf, sizeof buf - 1) != 0 || !buf[0]) return "host";
    return buf;
}

// Empty when a new file can be made in the folder (made first if need be) and, with `listed`,
// the folder can be listed; else why not.
std::string FolderProblem(const char* what, const fs::path& folder, bool listed)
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
    // A folder that takes files but shows none (a drop box of mode 0333, an ACL or an export that
    // allows only that) would look empty for ever: the run would end at once, its jobs untouched.
    std::string fault;
    if (listed) ListFolder(folder, fault);
    if (!fault.empty()) return std::string("the ") + what + " folder cannot be listed: " + fault;
    return {};
}

// What a server says when its queue folder cannot be listed.
std::string UnlistedText(const std::string& fault)
{
    return "Cannot work: node " + NodeName() + ": the queue folder cannot be listed: " + fault + ".";
}

// The reason a job is given back, naming the node, the file and the system's text.
std::string NodeFaultText(const BatchOptions& o, const NodeFault& fault)
{
    std::string text = "node " + NodeName() + ": ";
    if (const auto* t = dynamic_cast<const TerrainMissing*>(&fault)) {
        const auto it = o.terrain.find(t->code);
        if (it == o.terrain.end() || it->second.empty())
            return text + t->what() + " (no folder is set for " + TerrainKind(t->code) + " terrain)";
        struct stat st{};
        const int e = ::stat(it->second.c_str(), &st) != 0 ? errno : ENOENT;
        return text + "Terrain Not Found: " + FileFault(it->second / t->tile, e) + " (the " + TerrainKind(t->code) +
               " tile " + t->tile + " belongs in " + it->second.string() + ")";
    }
    return text + fault.what();
}

// Renews a claim's lease on a thread of its own, on the schedule of NextRenewal, from its
// construction until Stop (or its end); Lost() while the last renewal found the claim gone.
class LeaseKeeper {
public:
    LeaseKeeper(const JobQueue& queue, const Claim& claim, double renew_s)
        : thread_([this, &queue, &claim, renew_s](std::stop_token st) {
              using clock = std::chrono::steady_clock;
              const auto period = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(renew_s));
              auto due = clock::now() + period;
              while (!st.stop_requested()) {
                  // One tick at least between renewals, whatever the period.
                  do std::this_thread::sleep_for(std::chrono::milliseconds(20));
                  while (!st.stop_requested() && clock::now() < due);
                  if (st.stop_requested()) break;
                  // The last renewal's word: a claim missed while its folder was away for a
                  // moment is still this server's when the folder is back under its name.
                  lost_ = !queue.Renew(claim);
                  due = NextRenewal(due, clock::now(), period);
              }
          })
    {
    }
    LeaseKeeper(const LeaseKeeper&) = delete;
    LeaseKeeper& operator=(const LeaseKeeper&) = delete;
    ~LeaseKeeper() { Stop(); }

    // Ends the renewals before the claim is settled, so none touches a claim renamed away.
    void Stop()
    {
        if (!thread_.joinable()) return;
        thread_.request_stop();
        thread_.join();
    }
    bool Lost() const { return lost_.load(); }

private:
    std::atomic<bool> lost_{false};
    std::jthread thread_;   // last: started once lost_ exists
};

// Changes to the queue folder while a server waits for other servers' claims to end: told
// at once where the system tells them (a local disk), so a server does not go on waiting a
// whole poll after the last claim ended; on a network folder, whose changes on other machines
// the system does not tell, the poll alone serves.
class FolderWatch {
public:
    explicit FolderWatch(const fs::path& folder)
    {
#if defined(__linux__)
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ >= 0 && ::inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO) < 0) {
            ::close(fd_);
            fd_ = -1;
        }
#else
        (void)folder;
#endif
    }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;
    ~FolderWatch()
    {
        if (fd_ >= 0) ::close(fd_);
    }

    // Waits up to `wait` for a job file made, removed or renamed in the folder since the last
    // call (a queued file, a claim); true when one was. Other files do not count: the lease
    // clock's probe that every waiting server makes and removes at each look would wake them
    // all again at once.
    bool Wait(std::chrono::milliseconds wait)
    {
#if defined(__linux__)
        if (fd_ >= 0) {
            const auto until = std::chrono::steady_clock::now() + wait;
            for (auto left = wait; left.count() > 0;
                 left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now())) {
                pollfd p{fd_, POLLIN, 0};
                if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
                if (TakeJobEvents()) return true;
            }
            return false;
        }
#endif
        std::this_thread::sleep_for(wait);
        return false;
    }

private:
#if defined(__linux__)
    // Reads every event waiting; true when one names a job file.
    bool TakeJobEvents()
    {
        bool job = false;
        alignas(inotify_event) char buf[4096];
        for (ssize_t n; (n = ::read(fd_, buf, sizeof buf)) > 0;)
            for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
                const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
                const std::string_view name(e->len > 0 ? e->name : "", e->len > 0 ? std::strlen(e->name) : 0);
                job = job || (e->mask & IN_Q_OVERFLOW) || name.find(".running~") != std::string_view::npos ||
                      name.ends_with(".queued");
                at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            }
        return job;
    }
#endif
    int fd_ = -1;
};

// What a server says when its queue folder went: the job it computed (if any) and where that
// job now stands.
std::string QueueGoneText(const fs::path& queue, const std::string& base, bool given_back)
{
    std::string text = "Queue folder gone: " + queue.string() + " was renamed or removed while this server worked it";
    if (!base.empty())
        text += given_back ? "; " + base + " was given back to it (queued again wherever it now lies)"
                           : "; " + base + " was stopped";
    return text + ". The server stops; start it again once the folder is back.";
}

void Say(const QueueHooks& h, const std::string& line)
{
    if (h.log) h.log(line);
}

}  // namespace

std::string CheckFolders(const BatchOptions& o)
{
    for (const auto& [what, folder] : {std::pair<const char*, const fs::path*>{"output", &o.output}, {"cache", &o.cache},
                                       {"queue", &o.queue}})
        if (std::string p = FolderProblem(what, *folder, folder == &o.queue); !p.empty())
            return "Cannot work: node " + NodeName() + ": " + p + ".";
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
    // What servers of this host killed while they wrote left behind (and another host's, an
    // hour old); a server that still writes keeps its own.
    for (const fs::path* folder : {&o.queue, &o.output, &o.cache}) RemoveAbandonedTemporaries(*folder);
    JobQueue queue(o.queue, o.leaseSeconds);
    const TerrainOpener open = FolderOpener(o.terrain, o.cache, o.shippedTerrain);
    const auto available = hooks.availableBytes ? hooks.availableBytes : AvailableBytes;
    // Jobs this server gave back: another server takes them; this one does not claim them again.
    std::set<std::string> givenBack;
    // Jobs given back because a file they read (slopes, a tile) changed under them, and how often.
    std::map<std::string, int> surfaceChanges;
    FolderWatch watch(o.queue);
    std::set<fs::path> arrivingSaid;   // entries named as still being written, each once
    while (!stop.load()) {
        if (const auto free = available(o.output); !DriveSpaceCheck(free, kNeededFreeMb)) {
            result.noSpaceText = NoSpaceText(o.output, free);
            Say(hooks, result.noSpaceText);
            if (hooks.status) hooks.status(result.noSpaceText, 0.0);
            result.noSpace = true;
            return result;
        }
        if (queue.FolderGone()) {
            result.queueGone = QueueGoneText(o.queue, {}, false);
            Say(hooks, result.queueGone);
            return result;
        }
        auto claim = queue.ClaimNext(givenBack);
        if (!claim && !queue.ListFault().empty()) {
            // Taken for an empty queue, it would end the run as done, every job left waiting.
            result.noFolder = UnlistedText(queue.ListFault());
            Say(hooks, result.noFolder);
            return result;
        }
        if (!claim && !queue.ClaimFault().empty()) {
            // A queue it cannot claim in would be listed again and again for ever.
            result.noFolder = "Cannot work: node " + NodeName() + ": the queue folder cannot be written: " +
                              queue.ClaimFault() + ".";
            Say(hooks, result.noFolder);
            return result;
        }
        if (!claim) {
            for (const auto& p : queue.Arriving())
                if (arrivingSaid.insert(p).second)
                    Say(hooks, "passed over " + p.string() + ": still being written (not yet a whole job, and changed in "
                                                             "the last " + std::to_string(static_cast<int>(JobQueue::kSettleSeconds)) +
                                   " seconds); taken once whole");
            std::string unlisted;
            for (const auto& p : queue.PassedOverFiles())
                if (const std::string line = p.file.string() + ": " + p.why + ", not a job file";
                    std::find(result.passedOver.begin(), result.passedOver.end(), line) == result.passedOver.end()) {
                    result.passedOver.push_back(line);
                    Say(hooks, "passed over " + line);
                }
            // Jobs that other servers hold may still come back (a holder that dies): wait while any
            // run. Jobs this server gave back are another's to do.
            if (unlisted.empty()) unlisted = queue.ListFault();
            bool waiting = false;
            for (const auto& r : queue.RunningJobs()) waiting = waiting || !givenBack.count(r.base);
            if (unlisted.empty()) unlisted = queue.ListFault();
            for (const auto& q : queue.QueuedFiles()) waiting = waiting || !givenBack.count(q.stem().string());
            if (unlisted.empty()) unlisted = queue.ListFault();
            if (!unlisted.empty()) {
                result.noFolder = UnlistedText(unlisted);
                Say(hooks, result.noFolder);
                return result;
            }
            if (!waiting) break;
            // Until the poll is up or the queue changes (a claim ended, a job came back).
            const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(o.pollSeconds);
            while (!stop.load() && std::chrono::steady_clock::now() < until)
                if (watch.Wait(std::chrono::milliseconds(20))) break;
            continue;
        }
        Say(hooks, "claimed " + claim->base);
        LeaseKeeper lease(queue, *claim, o.renewSeconds);
        RunControl control;
        control.threads = o.threads;
        control.flushSeconds = o.flushSeconds;
        control.stop = &stop;
        control.stillOwner = [&] { return !lease.Lost() && queue.StillOwned(*claim); };
        control.propLog = o.output / "PropLog.dat";
        control.status = hooks.status;
        control.notice = hooks.notice;
        control.freeSpace = available;
        try {
            const JobOutcome outcome = RunJob(claim->file, o.output, o.cache, open, control);
            lease.Stop();
            switch (outcome) {
            case JobOutcome::Finished:
                if (const std::string kept = queue.Finish(*claim); !kept.empty()) {
                    // The claim stays behind under a process that ends: a later server of this
                    // host would take it over at once and compute the job again.
                    ++result.finished;
                    Say(hooks, "finished " + claim->base);
                    std::string fault = FolderWriteFault(o.queue);
                    if (fault.empty()) fault = claim->file.string() + ": " + kept;
                    result.noFolder = "Cannot work: node " + NodeName() + ": the queue folder cannot be written: " +
                                      fault + ". The job " + claim->base + " is finished (its grid is " +
                                      (o.output / (claim->base + ".pathloss")).string() + "), but its claim file " +
                                      claim->file.string() + " could not be removed (" + kept +
                                      "): remove it once the folder can be written, or a later server on this host "
                                      "computes the job again.";
                    Say(hooks, result.noFolder);
                    return result;
                }
                ++result.finished;
                Say(hooks, "finished " + claim->base);
                break;
            case JobOutcome::Stopped:
                queue.Release(*claim);
                result.stopped = true;
                result.stoppedJob = claim->base;
                Say(hooks, "stopped " + claim->base);
                break;
            case JobOutcome::Lost:
                if (queue.FolderGone()) {
                    // Nobody took the job: its folder went. Given back inside it, wherever it is.
                    const bool back = queue.ReleaseWhereverTheFolderWent(*claim);
                    result.queueGone = QueueGoneText(o.queue, claim->base, back);
                    Say(hooks, result.queueGone);
                    return result;
                }
                // A claim still under this server's name was taken by nobody: the folder refused
                // its renewal (made read-only, no permission), and would refuse the next claim.
                if (const std::string fault = queue.StillOwned(*claim) ? FolderWriteFault(o.queue) : std::string();
                    !fault.empty()) {
                    result.noFolder = "Cannot work: node " + NodeName() + ": the queue folder cannot be written: " +
                                      fault + ".";
                    Say(hooks, result.noFolder);
                    return result;
                }
                Say(hooks, "lost " + claim->base + " to another server");
                break;
            }
        } catch (const JobRefused& e) {
            lease.Stop();
            queue.Hold(*claim, e.what());
            ++result.held;
            Say(hooks, "held " + claim->base + ": " + e.what());
        } catch (const ChangedInUse& e) {
            lease.Stop();
            const std::string why = NodeFaultText(o, e);
            queue.GiveBack(*claim, why);
            Say(hooks, "gave back " + claim->base + ": " + why);
            // Not this node's fault, and the file is made again: any server may take the job
            // again, this one too, but not for ever (a tool that changes the file each time).
            if (++surfaceChanges[claim->base] >= kMaxGiveBacks) {
                givenBack.insert(claim->base);
                ++result.givenBack;
                result.nodeFault = why;
            }
        } catch (const NodeFault& e) {
            lease.Stop();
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
            lease.Stop();
            const bool held = queue.Fail(*claim, e.what());
            if (held) ++result.held;
            Say(hooks, (held ? "held after three failures " : "failed ") + claim->base + ": " + e.what());
        }
    }
    // A stop that came between jobs or while it waited for other servers' claims leaves work
    // undone as surely as one in a job.
    if (stop.load()) result.stopped = true;
    return result;
}

}  // namespace pathloss
