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

namespace {

// Where the loop goes after a step: on to the next turn, out of the loop (nothing left to
// claim, or claims given up), or back to the caller with the result as it stands.
enum class Next { Go, Leave, End };

using FreeBytes = std::function<std::optional<std::uint64_t>(const fs::path&)>;

// What one run of the queue keeps from job to job.
struct QueueRun {
    const BatchOptions& o;
    const std::atomic<bool>& stop;
    const QueueHooks& hooks;
    JobQueue& queue;
    const TerrainOpener& open;
    const FreeBytes& available;
    BatchResult& result;
    // Jobs this server gave back: another server takes them; this one does not claim them again.
    std::set<std::string> givenBack;
    // Jobs given back because a file they read (slopes, a tile) changed under them, and how often.
    std::map<std::string, int> surfaceChanges;
    std::set<fs::path> arrivingSaid;   // entries named as still being written, each once
};

// Before each claim: a full output drive or a vanished queue folder end the run.
bool CannotClaim(QueueRun& r)
{
    if (const auto free = r.available(r.o.output); !DriveSpaceCheck(free, kNeededFreeMb)) {
        r.result.noSpaceText = NoSpaceText(r.o.output, free);
        Say(r.hooks, r.result.noSpaceText);
        if (r.hooks.status) r.hooks.status(r.result.noSpaceText, 0.0);
        r.result.noSpace = true;
        return true;
    }
    if (r.queue.FolderGone()) {
        r.result.queueGone = QueueGoneText(r.o.queue, {}, false);
        Say(r.hooks, r.result.queueGone);
        return true;
    }
    return false;
}

// A claim that came back empty because the folder failed, not because it held nothing.
bool ClaimFailed(QueueRun& r)
{
    if (!r.queue.ListFault().empty()) {
        // Taken for an empty queue, it would end the run as done, every job left waiting.
        r.result.noFolder = UnlistedText(r.queue.ListFault());
        Say(r.hooks, r.result.noFolder);
        return true;
    }
    if (!r.queue.ClaimFault().empty()) {
        // A queue it cannot claim in would be listed again and again for ever.
        r.result.noFolder = "Cannot work: node " + NodeName() + ": the queue folder cannot be written: " +
                            r.queue.ClaimFault() + ".";
        Say(r.hooks, r.result.noFolder);
        return true;
    }
    return false;
}

// Nothing to claim: names what it passed over, then waits while other servers' jobs may still
// come back, or leaves when none can.
Next NothingToClaim(QueueRun& r, FolderWatch& watch)
{
    for (const auto& p : r.queue.Arriving())
        if (r.arrivingSaid.insert(p).second)
            Say(r.hooks, "passed over " + p.string() + ": still being written (not yet a whole job, and changed in "
                                                       "the last " + std::to_string(static_cast<int>(JobQueue::kSettleSeconds)) +
                             " seconds); taken once whole");
    std::string unlisted;
    for (const auto& p : r.queue.PassedOverFiles())
        if (const std::string line = p.file.string() + ": " + p.why + ", not a job file";
            std::find(r.result.passedOver.begin(), r.result.passedOver.end(), line) == r.result.passedOver.end()) {
            r.result.passedOver.push_back(line);
            Say(r.hooks, "passed over " + line);
        }
    // Jobs that other servers hold may still come back (a holder that dies): wait while any
    // run. Jobs this server gave back are another's to do.
    if (unlisted.empty()) unlisted = r.queue.ListFault();
    bool waiting = false;
    for (const auto& job : r.queue.RunningJobs()) waiting = waiting || !r.givenBack.count(job.base);
    if (unlisted.empty()) unlisted = r.queue.ListFault();
    for (const auto& q : r.queue.QueuedFiles()) waiting = waiting || !r.givenBack.count(q.stem().string());
    if (unlisted.empty()) unlisted = r.queue.ListFault();
    if (!unlisted.empty()) {
        r.result.noFolder = UnlistedText(unlisted);
        Say(r.hooks, r.result.noFolder);
        return Next::End;
    }
    if (!waiting) return Next::Leave;
    // Until the poll is up or the queue changes (a claim ended, a job came back).
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(r.o.pollSeconds);
    while (!r.stop.load() && std::chrono::steady_clock::now() < until)
        if (watch.Wait(std::chrono::milliseconds(20))) break;
    return Next::Go;
}

// A finished job: its claim is removed, or the run ends saying why it could not be.
Next Finished(QueueRun& r, const Claim& claim)
{
    if (const std::string kept = r.queue.Finish(claim); !kept.empty()) {
        // The claim stays behind under a process that ends: a later server of this
        // host would take it over at once and compute the job again.
        ++r.result.finished;
        Say(r.hooks, "finished " + claim.base);
        std::string fault = FolderWriteFault(r.o.queue);
        if (fault.empty()) fault = claim.file.string() + ": " + kept;
        r.result.noFolder = "Cannot work: node " + NodeName() + ": the queue folder cannot be written: " + fault +
                            ". The job " + claim.base + " is finished (its grid is " +
                            (r.o.output / (claim.base + ".pathloss")).string() + "), but its claim file " +
                            claim.file.string() + " could not be removed (" + kept +
                            "): remove it once the folder can be written, or a later server on this host "
                            "computes the job again.";
        Say(r.hooks, r.result.noFolder);
        return Next::End;
    }
    ++r.result.finished;
    Say(r.hooks, "finished " + claim.base);
    return Next::Go;
}

// A job whose claim went: to another server, or with the folder, or to a folder that refused
// the claim's renewal.
Next Lost(QueueRun& r, const Claim& claim)
{
    if (r.queue.FolderGone()) {
        // Nobody took the job: its folder went. Given back inside it, wherever it is.
        const bool back = r.queue.ReleaseWhereverTheFolderWent(claim);
        r.result.queueGone = QueueGoneText(r.o.queue, claim.base, back);
        Say(r.hooks, r.result.queueGone);
        return Next::End;
    }
    // A claim still under this server's name was taken by nobody: the folder refused
    // its renewal (made read-only, no permission), and would refuse the next claim.
    if (const std::string fault = r.queue.StillOwned(claim) ? FolderWriteFault(r.o.queue) : std::string();
        !fault.empty()) {
        r.result.noFolder = "Cannot work: node " + NodeName() + ": the queue folder cannot be written: " + fault + ".";
        Say(r.hooks, r.result.noFolder);
        return Next::End;
    }
    Say(r.hooks, "lost " + claim.base + " to another server");
    return Next::Go;
}

// One claimed job, run under its lease, and what its end (or its fault) does to the claim.
Next RunClaimed(QueueRun& r, const Claim& claim)
{
    Say(r.hooks, "claimed " + claim.base);
    LeaseKeeper lease(r.queue, claim, r.o.renewSeconds);
    RunControl control;
    control.threads = r.o.threads;
    control.flushSeconds = r.o.flushSeconds;
    control.stop = &r.stop;
    control.stillOwner = [&] { return !lease.Lost() && r.queue.StillOwned(claim); };
    control.propLog = r.o.output / "PropLog.dat";
    control.status = r.hooks.status;
    control.notice = r.hooks.notice;
    control.freeSpace = r.available;
    try {
        const JobOutcome outcome = RunJob(claim.file, r.o.output, r.o.cache, r.open, control);
        lease.Stop();
        switch (outcome) {
        case JobOutcome::Finished:
            return Finished(r, claim);
        case JobOutcome::Stopped:
            r.queue.Release(claim);
            r.result.stopped = true;
            r.result.stoppedJob = claim.base;
            Say(r.hooks, "stopped " + claim.base);
            return Next::Go;
        case JobOutcome::Lost:
            return Lost(r, claim);
        }
    } catch (const JobRefused& e) {
        lease.Stop();
        r.queue.Hold(claim, e.what());
        ++r.result.held;
        Say(r.hooks, "held " + claim.base + ": " + e.what());
    } catch (const ChangedInUse& e) {
        lease.Stop();
        const std::string why = NodeFaultText(r.o, e);
        r.queue.GiveBack(claim, why);
        Say(r.hooks, "gave back " + claim.base + ": " + why);
        // Not this node's fault, and the file is made again: any server may take the job
        // again, this one too, but not for ever (a tool that changes the file each time).
        if (++r.surfaceChanges[claim.base] >= kMaxGiveBacks) {
            r.givenBack.insert(claim.base);
            ++r.result.givenBack;
            r.result.nodeFault = why;
        }
    } catch (const NodeFault& e) {
        lease.Stop();
        const std::string why = NodeFaultText(r.o, e);
        r.queue.GiveBack(claim, why);
        r.givenBack.insert(claim.base);
        ++r.result.givenBack;
        r.result.nodeFault = why;
        Say(r.hooks, "gave back " + claim.base + ": " + why);
        if (r.result.givenBack >= kMaxGiveBacks) {
            Say(r.hooks, "claims no more jobs: " + std::to_string(r.result.givenBack) +
                             " given back for faults of this node");
            return Next::Leave;
        }
    } catch (const std::exception& e) {
        lease.Stop();
        const bool held = r.queue.Fail(claim, e.what());
        if (held) ++r.result.held;
        Say(r.hooks, (held ? "held after three failures " : "failed ") + claim.base + ": " + e.what());
    }
    return Next::Go;
}

}  // namespace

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
    const FreeBytes available = hooks.availableBytes ? hooks.availableBytes : AvailableBytes;
    QueueRun run{o, stop, hooks, queue, open, available, result, {}, {}, {}};
    FolderWatch watch(o.queue);
    while (!stop.load()) {
        if (CannotClaim(run)) return result;
        auto claim = queue.ClaimNext(run.givenBack);
        Next next;
        if (!claim) next = ClaimFailed(run) ? Next::End : NothingToClaim(run, watch);
        else next = RunClaimed(run, *claim);
        if (next == Next::End) return result;
        if (next == Next::Leave) break;
    }
    // A stop that came between jobs or while it waited for other servers' claims leaves work
    // undone as surely as one in a job.
    if (stop.load()) result.stopped = true;
    return result;
}

}  // namespace pathloss

