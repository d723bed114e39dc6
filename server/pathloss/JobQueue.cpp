#include "server/pathloss/JobQueue.h"

#include "server/pathloss/PathLossJob.h"
#include "server/pathloss/Temporaries.h"

#include "app/core/PathLossProtocol.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <tuple>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pathloss {
namespace fs = std::filesystem;

namespace {

std::string HostName() { return PathLossProtocol::ClaimHostName(); }

// Change time in seconds since the epoch; nullopt for a missing file.
std::optional<double> ChangeTime(const fs::path& p)
{
    struct stat st{};
    if (::stat(p.c_str(), &st) != 0) return std::nullopt;
    return static_cast<double>(st.st_ctim.tv_sec) + st.st_ctim.tv_nsec * 1e-9;
}

std::optional<double> ModTime(const fs::path& p)
{
    struct stat st{};
    if (::stat(p.c_str(), &st) != 0) return std::nullopt;
    return static_cast<double>(st.st_mtim.tv_sec) + st.st_mtim.tv_nsec * 1e-9;
}

const char* KindOf(mode_t mode)
{
    switch (mode & S_IFMT) {
    case S_IFIFO: return "a FIFO";
    case S_IFCHR: return "a character device";
    case S_IFBLK: return "a block device";
    case S_IFSOCK: return "a socket";
    case S_IFDIR: return "a folder";
    case S_IFLNK: return "a symbolic link";
    default: return "not a regular file";
    }
}

// Why an entry is no job file a server can take; empty for a regular file (or a link to one).
std::string NotAJob(const fs::path& p)
{
    struct stat own{}, target{};
    if (::lstat(p.c_str(), &own) != 0) return {};   // gone meanwhile: nothing to say
    const bool link = S_ISLNK(own.st_mode);
    if (link && ::stat(p.c_str(), &target) != 0)
        return std::string("a symbolic link that leads to no file (") + std::strerror(errno) + ")";
    const mode_t mode = link ? target.st_mode : own.st_mode;
    if (S_ISREG(mode)) return {};
    return link ? std::string("a symbolic link to ") + KindOf(mode) : std::string(KindOf(mode));
}

// A rename that failed for want of its source lost a race: another server took the file first
// (on NFS the name may also have gone stale). Every other failure is the folder's.
bool LostRace(int e) { return e == ENOENT || e == ESTALE; }

}  // namespace

std::string JobQueue::ThisHost() { return HostName(); }

// The queue folder held open: its device and inode tell it from another of its name, and the
// descriptor reaches it wherever it is renamed to.
struct JobQueue::Handle {
    int fd = -1;
    dev_t device = 0;
    ino_t inode = 0;
    explicit Handle(const fs::path& folder)
    {
        fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat st{};
        if (fd >= 0 && ::fstat(fd, &st) == 0) {
            device = st.st_dev;
            inode = st.st_ino;
        } else if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ~Handle()
    {
        if (fd >= 0) ::close(fd);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
};

JobQueue::JobQueue(fs::path folder, double lease_seconds)
    : folder_(std::move(folder)), handle_(std::make_shared<const Handle>(folder_)), lease_(lease_seconds),
      suffix_("running~" + HostName() + "~" + std::to_string(::getpid()))
{
}

bool JobQueue::FolderGone() const
{
    if (handle_->fd < 0) return false;
    struct stat st{};
    if (::stat(folder_.c_str(), &st) != 0) return true;
    return st.st_dev != handle_->device || st.st_ino != handle_->inode;
}

bool JobQueue::ReleaseWhereverTheFolderWent(const Claim& c) const
{
    if (handle_->fd < 0) return false;
    const std::string from = c.file.filename().string(), to = c.base + ".queued";
    return ::renameat(handle_->fd, from.c_str(), handle_->fd, to.c_str()) == 0;
}

std::vector<fs::directory_entry> ListFolder(const fs::path& folder, std::string& fault)
{
    fault.clear();
    std::vector<fs::directory_entry> out;
    std::error_code ec;
    // The error of a read past the first (a descriptor limit met, an NFS read refused) ends the
    // listing as the opening's does: a part of the folder is never taken for all of it.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) out.push_back(*it);
    if (ec && ec != std::errc::no_such_file_or_directory) fault = FileFault(folder, ec.value());
    if (ec) out.clear();
    return out;
}

std::vector<fs::directory_entry> JobQueue::Entries() const
{
    return ListFolder(folder_, listFault_);
}

std::vector<fs::path> JobQueue::QueuedFiles() const
{
    std::vector<std::pair<double, fs::path>> found;
    std::error_code ec;
    // Every queued job is taken, whatever its date: a date is the clock of whoever wrote it (the
    // file server, or a client that reordered the queue by its own clock) and only orders the
    // jobs. Held against this node's clock, a date ahead of it (a node whose clock is behind)
    // once left such a job untaken, and a batch server ended with nothing done.
    for (const auto& e : Entries()) {
        if (!e.is_regular_file(ec) || e.path().extension() != ".queued") continue;
        if (auto t = ModTime(e.path())) found.emplace_back(*t, e.path());
    }
    std::sort(found.begin(), found.end());
    std::vector<fs::path> out;
    for (auto& f : found) out.push_back(std::move(f.second));
    return out;
}

std::vector<JobQueue::PassedOver> JobQueue::PassedOverFiles() const
{
    std::vector<PassedOver> out;
    for (const auto& e : Entries())
        if (e.path().extension() == ".queued")
            if (std::string why = NotAJob(e.path()); !why.empty()) out.push_back({e.path(), std::move(why)});
    std::sort(out.begin(), out.end(), [](const PassedOver& a, const PassedOver& b) { return a.file < b.file; });
    return out;
}

std::vector<JobQueue::Running> JobQueue::RunningJobs() const
{
    std::vector<Running> out;
    for (const auto& e : Entries()) {
        const std::string name = e.path().filename().string();
        const std::size_t at = name.rfind(".running~");
        if (at == std::string::npos) continue;
        Running r;
        r.file = e.path();
        r.base = name.substr(0, at);
        const std::string rest = name.substr(at + 9);
        const std::size_t tilde = rest.rfind('~');
        r.host = rest.substr(0, tilde);
        if (tilde != std::string::npos) r.pid = std::atol(rest.c_str() + tilde + 1);
        out.push_back(std::move(r));
    }
    return out;
}

std::optional<double> JobQueue::FolderClock(int& refused) const
{
    refused = 0;
    const fs::path probe = folder_ / (".probe~" + suffix_);
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        refused = errno;
        return std::nullopt;
    }
    const bool written = ::write(fd, "lease clock\n", 12) == 12;
    const int e = errno;
    ::close(fd);
    const auto now = ChangeTime(probe);
    ::unlink(probe.c_str());
    if (!written) {
        refused = e;
        return std::nullopt;
    }
    return now;
}

std::optional<Claim> JobQueue::TryClaim(const fs::path& from, const std::string& base)
{
    const fs::path to = folder_ / (base + "." + suffix_);
    // rename(2) is atomic, also on an NFS server: of several claimants exactly one finds the
    // source still there.
    if (::rename(from.c_str(), to.c_str()) != 0) {
        if (const int e = errno; !LostRace(e)) claimFault_ = FileFault(folder_, e);
        return std::nullopt;
    }
    Claim c{to, base};
    Renew(c);
    return c;
}

std::optional<Claim> JobQueue::ClaimNext(const std::set<std::string>& skip)
{
    claimFault_.clear();
    arriving_.clear();
    std::optional<double> clock;   // the folder's clock, asked only when an entry is not whole
    bool asked = false;
    const std::vector<fs::path> queued = QueuedFiles();
    if (!listFault_.empty()) return std::nullopt;
    for (const fs::path& q : queued)
        if (!skip.count(q.stem().string())) {
            // A copy still coming in (cp, scp, a shell's >>) is no bad job yet: held now, it
            // would be held for good and the rest of the copy would land beside it.
            if (!GetCurrentHeaderInfo(q)) {
                if (!asked) {
                    int refused = 0;
                    clock = FolderClock(refused);
                    // A folder that takes no probe: this machine's clock stands in.
                    if (!clock)
                        clock = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
                    asked = true;
                }
                const auto changed = ChangeTime(q);
                if (changed && *clock - *changed < kSettleSeconds) {
                    arriving_.push_back(q);
                    continue;
                }
            }
            if (auto c = TryClaim(q, q.stem().string())) return c;
            if (!claimFault_.empty()) return std::nullopt;   // no other file fares better
        }
    // Claims whose holder stopped renewing: compare their lease with the file server's clock.
    const auto running = RunningJobs();
    if (running.empty()) return std::nullopt;   // (or not listed: ListFault says why)
    int refused = 0;
    const auto now = FolderClock(refused);
    if (refused) {
        claimFault_ = FileFault(folder_, refused);
        return std::nullopt;
    }
    if (!now) return std::nullopt;
    const std::string host = HostName();
    for (const Running& r : running) {
        if (r.file.filename().string() == r.base + "." + suffix_ || skip.count(r.base)) continue;
        // A holder on this host whose process is gone renews nothing: no lease to wait for.
        const bool ended = r.host == host && r.pid > 0 && PathLossProtocol::ClaimHolderEnded(r.pid);
        const auto lease = ChangeTime(r.file);
        if (ended || (lease && *now - *lease > lease_)) {
            if (auto c = TryClaim(r.file, r.base)) return c;
            if (!claimFault_.empty()) return std::nullopt;
        }
    }
    return std::nullopt;
}

std::string FolderWriteFault(const fs::path& folder)
{
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) return FileFault(folder, ec.value());
    const fs::path probe = folder / (".write-probe~" + HostName() + "~" + std::to_string(::getpid()));
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return FileFault(folder, errno);
    const bool written = ::write(fd, "x", 1) == 1;
    const int e = errno;
    ::close(fd);
    ::unlink(probe.c_str());
    return written ? std::string() : FileFault(folder, e);
}

bool JobQueue::Renew(const Claim& c) const
{
    struct stat st{};
    if (::stat(c.file.c_str(), &st) != 0) return false;
    // chmod sets the change time to the file server's clock and leaves the modification time,
    // the job's place in the queue, alone.
    return ::chmod(c.file.c_str(), st.st_mode & 07777) == 0;
}

bool JobQueue::StillOwned(const Claim& c) const
{
    struct stat st{};
    return ::stat(c.file.c_str(), &st) == 0;
}

void JobQueue::Release(const Claim& c) const
{
    const fs::path to = folder_ / (c.base + ".queued");
    ::rename(c.file.c_str(), to.c_str());
}

std::string JobQueue::Finish(const Claim& c) const
{
    std::error_code ec;
    // A claim already gone (taken away by hand) is no fault: the job is done either way.
    const std::string fault = !fs::remove(c.file, ec) && ec && ec != std::errc::no_such_file_or_directory
                                  ? ec.message()
                                  : std::string();
    fs::remove(folder_ / (c.base + ".failures"), ec);
    fs::remove(folder_ / (c.base + ".givenback"), ec);
    return fault;
}

void JobQueue::GiveBack(const Claim& c, const std::string& reason) const
{
    {
        std::ofstream(folder_ / (c.base + ".givenback"), std::ios::trunc) << reason << "\n";
    }
    Release(c);
}

bool JobQueue::Fail(const Claim& c, const std::string& reason) const
{
    const fs::path log = folder_ / (c.base + ".failures");
    {
        std::ofstream(log, std::ios::app) << reason << "\n";
    }
    int count = 0;
    std::ifstream in(log);
    for (std::string line; std::getline(in, line);) ++count;
    if (count >= 3) {
        const fs::path to = folder_ / (c.base + ".unqueued");
        ::rename(c.file.c_str(), to.c_str());
        return true;
    }
    Release(c);
    return false;
}

void JobQueue::Hold(const Claim& c, const std::string& reason) const
{
    {
        std::ofstream(folder_ / (c.base + ".failures"), std::ios::app) << reason << "\n";
    }
    const fs::path to = folder_ / (c.base + ".unqueued");
    ::rename(c.file.c_str(), to.c_str());
}

JobKey JobKeyOf(const PathLossHead_Type& h)
{
    JobKey k;
    k.itm = h.ITM;
    k.lat = h.Site.Lat;
    k.lon = h.Site.Lon;
    k.rxHeightAGL = h.Site.RxHeightAGL;
    k.txHeightAMSL = h.Site.TxHeightAMSL;
    k.frequency = h.Site.Frequency;
    k.terrainCode = h.Site.TerrainCode;
    k.radius = h.Site.Radius;
    k.binSize = h.Site.BinSize;
    k.north = h.North;
    k.south = h.South;
    k.east = h.East;
    k.west = h.West;
    k.bound = h.BoundFlag();
    k.model = h.ModelCode();
    return k;
}

std::size_t JobKeyHash::operator()(const JobKey& k) const
{
    // The fields that part jobs of one coded name; equal keys hash alike (std::hash gives 0 and
    // -0 one value), and the rest is left to the key's comparison.
    std::size_t seed = 0;
    for (double v : {k.lat, k.lon, static_cast<double>(k.frequency), static_cast<double>(k.txHeightAMSL),
                     static_cast<double>(k.rxHeightAGL), k.north, k.south, k.east, k.west, k.itm.Reliability})
        seed = (seed ^ std::hash<double>{}(v)) * 1099511628211ull;
    return seed ^ static_cast<std::size_t>(k.radius);
}

bool SameJob(const PathLossHead_Type& a, const PathLossHead_Type& b) { return JobKeyOf(a) == JobKeyOf(b); }

namespace {

// The number a job-file name of the coded name `prefix` carries, and whether it names a job file
// of its folder ("queued", "unqueued", "running~HOST~PID"; "pathloss" in the output folder):
// PREFIX.EXT is 1, PREFIX<sep>K.EXT is K.
std::optional<int> NumberOfJobName(std::string_view name, std::string_view prefix, char sep, bool output)
{
    std::string_view rest = name.substr(prefix.size());
    int k = 1;
    if (!rest.empty() && rest[0] == sep) {
        std::size_t digits = 1;
        while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
        if (digits == 1 || digits > 8) return std::nullopt;
        k = std::stoi(std::string(rest.substr(1, digits - 1)));
        if (k < 2) return std::nullopt;
        rest = rest.substr(digits);
    }
    if (rest.empty() || rest[0] != '.') return std::nullopt;
    const std::string_view ext = rest.substr(1);
    const bool job = output ? ext == "pathloss" : ext == "queued" || ext == "unqueued" || ext.starts_with("running~");
    return job ? std::optional<int>(k) : std::nullopt;
}

// The names a coded name (without its closing ".") takes: BASE and BASE-K as files are named
// now, STEM and STEM~K as they were named before names were made safe.
std::string NumberedName(const std::string& stem, int k) { return SafeFileName(k == 1 ? stem : stem + "-" + std::to_string(k)); }
std::string LegacyName(const std::string& stem, int k) { return k == 1 ? stem : stem + "~" + std::to_string(k); }

// Most jobs of one coded name (parameters that differ below its codes' steps, as 0.001 MHz).
constexpr int kMostSharingOneName = 99999999;

enum class Published { Done, NameTaken, Failed };

// Writes the job's file under `base` by a hidden temporary and a rename. With `no_replace`, a file
// of that name that appeared meanwhile is left whole (NameTaken) rather than replaced.
Published Publish(const fs::path& queue_folder, const std::string& base, const std::string& extension,
                  PathLossHead_Type& request, std::string& error, const std::function<void()>& before_publish,
                  bool no_replace, fs::path& target)
{
    std::error_code ec;
    target = queue_folder / (base + "." + extension);
    const std::uint8_t bound = request.BoundFlag(), model = request.ModelCode();
    request.Head = MakeBinHead(target.string());
    request.Head.Block[1] = bound;
    request.Head.Block[2] = model;
    request.Site.FilePath = target.string();
    request.Site.ErrorFlag = 0;
    request.QueuePath.clear();
    request.OutputBase.clear();
    request.RowLat = 0.0;
    request.LastColumn = 0;
    const auto bytes = WriteHeader(request);
    // Hidden, and of an extension no server takes, until it is renamed into place.
    const std::string hidden = "." + base + "." + extension;
    if (!no_replace) RemoveAbandonedTemporaries(queue_folder, hidden);
    const fs::path tmp = TemporaryFor(queue_folder / hidden);
    {
        errno = 0;
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            const int e = errno ? errno : EIO;
            fs::remove(tmp, ec);
            error = "The queue file could not be written: " + FileFault(queue_folder, e) + ".";
            return Published::Failed;
        }
    }
    if (before_publish) before_publish();
    int e = 0;
    if (no_replace) {
        // A folder whose file system cannot refuse to replace (an older NFS) is asked first.
        if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) != 0) {
            e = errno;
            if (e == EINVAL || e == ENOSYS) {
                e = fs::exists(target, ec) ? EEXIST : (::rename(tmp.c_str(), target.c_str()) == 0 ? 0 : errno);
            }
        }
    } else {
        e = ::rename(tmp.c_str(), target.c_str()) == 0 ? 0 : errno;
    }
    if (e != 0) {
        fs::remove(tmp, ec);
        if (e == EEXIST) return Published::NameTaken;
        error = "The queue file could not be written: " + FileFault(queue_folder, e) + ".";
        return Published::Failed;
    }
    return Published::Done;
}

}  // namespace

QueueNames::QueueNames(const fs::path& queue_folder, const fs::path& output_folder)
    : queue_(queue_folder), output_(output_folder)
{
    const auto entries = ListFolder(queue_folder, fault_);
    for (const auto& e : entries) queueNames_.insert(e.path().filename().string());
    // The temporaries an import or an editor of this host left when it was ended, once for all.
    RemoveAbandonedTemporariesAmong(entries);
    std::string outputFault;   // an output folder not yet made, or unreadable, holds no grid known here
    for (const auto& e : ListFolder(output_folder, outputFault)) outputNames_.insert(e.path().filename().string());
}

QueueNames::Sharing& QueueNames::Of(const std::string& stem)
{
    auto [at, fresh] = sharings_.try_emplace(stem);
    Sharing& s = at->second;
    if (!fresh) return s;
    std::set<fs::path> read;   // a name both spellings give (no character made safe) is read once
    const auto scan = [&](const std::set<std::string>& names, const fs::path& folder, const std::string& prefix,
                          char sep, bool output) {
        for (auto it = names.lower_bound(prefix); it != names.end() && it->compare(0, prefix.size(), prefix) == 0;
             ++it) {
            const auto k = NumberOfJobName(*it, prefix, sep, output);
            if (!k || !read.insert(folder / *it).second) continue;
            if (sep == '-') s.taken.insert(*k);   // names of before take no number of today's
            if (const auto other = ReadHeaderFile(folder / *it))
                s.jobs.try_emplace(JobKeyOf(*other), Known{other->Site.ID.trimmed(), output});
        }
    };
    const std::string safe = SafeFileName(stem);
    for (bool output : {false, true}) {
        const auto& names = output ? outputNames_ : queueNames_;
        const fs::path& folder = output ? output_ : queue_;
        scan(names, folder, safe, '-', output);
        scan(names, folder, stem, '~', output);
    }
    return s;
}

fs::path MakeQueueFile(const fs::path& queue_folder, const fs::path& output_folder, PathLossHead_Type request,
                       const std::string& extension, std::string& error, const std::function<void()>& before_publish,
                       QueueNames* names)
{
    error.clear();
    if (request.ModelCode() != 0) {
        error = "Only the Longley-Rice model is computed.";
        return {};
    }
    if (const std::string problem = CheckJobHeader(request); !problem.empty()) {
        error = problem;
        return {};
    }
    const std::string name = EncodePathLossFileName(request);
    if (name.empty()) {
        error = "The job's parameters cannot be coded into a file name.";
        return {};
    }
    const std::string stem = name.substr(0, name.size() - 1);  // without the closing "."
    std::error_code ec;
    fs::create_directories(queue_folder, ec);
    if (extension != "template") {
        // A running job of the same parameters is only found in a listing: without one, a
        // duplicate would be queued unseen. One job alone lists the folders here.
        std::optional<QueueNames> own;
        if (!names) names = &own.emplace(queue_folder, output_folder);
        if (!names->Fault().empty()) {
            error = "The queue folder cannot be listed: " + names->Fault() + ".";
            return {};
        }
        QueueNames::Sharing& s = names->Of(stem);
        const JobKey key = JobKeyOf(request);
        if (const auto same = s.jobs.find(key); same != s.jobs.end()) {
            error = (same->second.finished ? "The Pathloss file " : "The Queue file ") + same->second.id +
                    " contains the same information.";
            return {};
        }
        const std::string id = request.Site.ID.trimmed();
        for (;;) {
            while (s.taken.count(s.next)) ++s.next;
            if (s.next > kMostSharingOneName) break;
            fs::path target;
            switch (Publish(queue_folder, NumberedName(stem, s.next), extension, request, error, before_publish, true,
                            target)) {
            case Published::Failed: return {};
            case Published::NameTaken: s.taken.insert(s.next); continue;   // queued by another meanwhile
            case Published::Done:
                s.taken.insert(s.next);
                s.jobs.try_emplace(key, QueueNames::Known{id, false});
                return target;
            }
        }
        error = "Too many jobs share this name.";
        return {};
    }
    // A template: a file of its own name, by either spelling.
    for (int k = 1; k <= kMostSharingOneName; ++k) {
        const std::string base = NumberedName(stem, k);
        // Files queued before names were made safe carry the raw code (and "~k"): a job among
        // them is still found as a duplicate.
        const std::string legacy = LegacyName(stem, k);
        bool taken = false;
        const fs::path candidates[] = {queue_folder / (base + "." + extension), queue_folder / (legacy + "." + extension)};
        for (std::size_t at = 0; at < std::size(candidates); ++at) {
            const fs::path& p = candidates[at];
            const bool old = at >= 1;
            if (old && legacy == base) continue;
            if (!fs::exists(p)) continue;
            const auto other = ReadHeaderFile(p);
            if (other && SameJob(*other, request)) {
                error = "The Queue file " + other->Site.ID.trimmed() + " contains the same information.";
                return {};
            }
            if (!old) taken = true;
        }
        if (taken) continue;
        fs::path target;
        if (Publish(queue_folder, base, extension, request, error, before_publish, false, target) != Published::Done)
            return {};
        return target;
    }
    error = "Too many jobs share this name.";
    return {};
}

}  // namespace pathloss
