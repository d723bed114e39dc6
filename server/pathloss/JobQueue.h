// The shared queue folder. Any number of servers (one machine, or machines sharing the folder
// over NFS, or array jobs of a batch system) work it together without locks:
//
//   BASE.queued                 waiting; queue order is the modification time, oldest first
//   BASE.running~HOST~PID       claimed by that server: the claim is the rename of BASE.queued,
//                               which one claimant wins; the file's change time is the lease,
//                               renewed by the holder (a chmod) every 30 s
//   BASE.unqueued               held (by hand, or after three failures)
//   BASE.failures               how often the job failed, one reason a line
//   BASE.givenback              why a server last gave the job back for a fault of its own
//                               node (a tile it lacks, a folder it cannot write)
//
// A claim whose lease is older than the lease time, measured against the file server's own
// clock (the change time of a file just written there), may be taken over by a rename to the
// new holder's name; the job then resumes from its working file. A claim of this very host whose
// process has ended is taken over at once. Releasing a claim renames it
// back to BASE.queued; a rename keeps the modification time, so the job keeps its place.
#pragma once

#include "server/pathloss/PathLossHead.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace pathloss {

struct Claim {
    std::filesystem::path file;  // BASE.running~HOST~PID
    std::string base;
};

class JobQueue {
public:
    explicit JobQueue(std::filesystem::path folder, double lease_seconds = 300.0);

    const std::filesystem::path& Folder() const { return folder_; }

    // Queued job files, oldest first (modification time, then name). This and the two listings
    // below list the folder; one the folder refuses (no permission to read it, as a drop box of
    // mode 0333; too many open files) lists nothing, and ListFault() says why.
    std::vector<std::filesystem::path> QueuedFiles() const;
    // Entries named as queued jobs that are no job file (a FIFO, a folder, a link to a device or
    // to nothing): no server takes them. Each with why, by name.
    struct PassedOver {
        std::filesystem::path file;
        std::string why;   // "a FIFO", "a symbolic link to a character device", ...
    };
    std::vector<PassedOver> PassedOverFiles() const;
    // Claims held by any server: (file, host, pid).
    struct Running {
        std::filesystem::path file;
        std::string base, host;
        long pid = 0;
    };
    std::vector<Running> RunningJobs() const;
    // Why the last listing of the folder failed ("FOLDER: Permission denied"); empty when it was
    // listed whole. A folder that is not there lists empty (FolderGone tells it went).
    const std::string& ListFault() const { return listFault_; }

    // Claims the oldest queued job whose base name is not in `skip`, or else takes over a claim
    // whose lease has run out or whose process on this host has ended. A claim refused by the
    // folder itself (read-only, no permission, full) is no race lost to another server: nothing
    // is claimed and ClaimFault() says why; nor is anything when the folder cannot be listed
    // (ListFault() says why).
    std::optional<Claim> ClaimNext(const std::set<std::string>& skip = {});
    // Queued entries the last ClaimNext passed over as still being written: not yet a whole job
    // (shorter than its header says, or its stored name not yet its own) and changed within the
    // last kSettleSeconds by the folder's clock. One that stays so longer is claimed, and held.
    const std::vector<std::filesystem::path>& Arriving() const { return arriving_; }
    static constexpr double kSettleSeconds = 5.0;
    // Why the last ClaimNext could not claim in the folder ("FOLDER: Read-only file system");
    // empty when it could (whether or not it found a job).
    const std::string& ClaimFault() const { return claimFault_; }
    // Renews the lease; false when the claim is no longer ours (taken over or removed).
    bool Renew(const Claim& c) const;
    bool StillOwned(const Claim& c) const;
    // Gives the job back to the queue at its old place.
    void Release(const Claim& c) const;
    // The job is done: its claim goes. Empty when it went, else why it could not be removed.
    std::string Finish(const Claim& c) const;
    // Records a failure; after three the job is held (renamed to BASE.unqueued). True when held.
    bool Fail(const Claim& c, const std::string& reason) const;
    // Holds the job at once (a job that can never be computed).
    void Hold(const Claim& c, const std::string& reason) const;
    // Gives the job back at its old place for a fault of this node, noting why in BASE.givenback.
    void GiveBack(const Claim& c, const std::string& reason) const;

    // True when the folder's name no longer leads to the folder this queue was opened on (it was
    // renamed, removed or replaced): a claim found gone then was not taken by another server.
    bool FolderGone() const;
    // Gives the job back at its old place in the folder this queue was opened on, wherever that
    // folder now lies (through a handle held since the opening), so that no claim of this
    // server is left for a later one to wait out when the folder comes back. False when the
    // claim is not there either.
    bool ReleaseWhereverTheFolderWent(const Claim& c) const;

    // Names the holder other than by this host and process (several holders in one process).
    void SetHolder(const std::string& host, long pid) { suffix_ = "running~" + host + "~" + std::to_string(pid); }
    // This machine's name as claims spell it.
    static std::string ThisHost();
    // This server's claim suffix "running~HOST~PID".
    std::string Suffix() const { return suffix_; }

private:
    std::optional<Claim> TryClaim(const std::filesystem::path& from, const std::string& base);

    struct Handle;
    std::filesystem::path folder_;
    std::shared_ptr<const Handle> handle_;   // the folder as opened; none when it did not exist then
    double lease_;
    std::string suffix_;
    std::string claimFault_;
    mutable std::string listFault_;
    // The folder's entries, the whole listing or none with listFault_ set.
    std::vector<std::filesystem::directory_entry> Entries() const;
    std::vector<std::filesystem::path> arriving_;
    // The file server's clock: the change time of a probe written in the folder (nullopt with
    // the system's error in `refused` when none can be written).
    std::optional<double> FolderClock(int& refused) const;
};

// Empty when a new file can be made in the folder (made first if need be); else the folder and
// the system's reason ("FOLDER: Read-only file system").
std::string FolderWriteFault(const std::filesystem::path& folder);

// The entries of a folder, read to the end; none, with the folder and the system's reason in
// `fault` ("FOLDER: Too many open files"), when it cannot be opened or read. A folder that is not
// there has no entries and no fault.
std::vector<std::filesystem::directory_entry> ListFolder(const std::filesystem::path& folder, std::string& fault);

}  // namespace pathloss
namespace pathloss {

// What makes two job headers the same computation: every parameter of the job, not its ID nor
// where its file lies.
struct JobKey {
    PathLossITM_Type itm;
    double lat = 0, lon = 0;
    float rxHeightAGL = 0, txHeightAMSL = 0, frequency = 0;
    std::int16_t terrainCode = 0, radius = 0;
    double binSize = 0;
    double north = 0, south = 0, east = 0, west = 0;
    std::uint8_t bound = 0, model = 0;
    bool operator==(const JobKey&) const = default;
};
JobKey JobKeyOf(const PathLossHead_Type& h);
struct JobKeyHash {
    std::size_t operator()(const JobKey& k) const;
};

// The job names of a queue folder and of its output folder, each listed once, for an import of
// many jobs. MakeQueueFile, given them, settles a name already taken and finds the same job
// already queued or finished in memory (the jobs of a coded name are read the first time the
// name comes up) and notes each name it takes: a list of N lines costs N job files, not N
// listings of a folder that grows with each. Jobs another writer queues in the same folder
// meanwhile are not seen as duplicates; their names are, since the new file never replaces one.
class QueueNames {
public:
    QueueNames(const std::filesystem::path& queue_folder, const std::filesystem::path& output_folder);
    // Why the queue folder could not be listed ("FOLDER: Permission denied"); empty when it was.
    const std::string& Fault() const { return fault_; }

    // One coded name's numbered names ("-2", "-3") taken and the jobs known under it.
    struct Known {
        std::string id;
        bool finished = false;   // a grid in the output folder, not a queue file
    };
    struct Sharing {
        std::set<int> taken;
        int next = 1;   // no number below it is free
        std::unordered_map<JobKey, Known, JobKeyHash> jobs;
    };
    // The sharing of the coded name `stem` (without its closing "."), read from the listings the
    // first time.
    Sharing& Of(const std::string& stem);

private:
    std::filesystem::path queue_, output_;
    std::set<std::string> queueNames_, outputNames_;
    std::string fault_;
    std::unordered_map<std::string, Sharing> sharings_;
};

// Writes a request as a new job file BASE.<extension> ("queued" or "template") in the queue
// folder, by temporary name and rename. Returns the path, or empty with the reason in `error`:
// a model other than Longley-Rice, a job that cannot be computed, or a job whose parameters
// equal those of a queued or finished job. A name already used by a job with other parameters
// (the name codes whole MHz and leaves out the radius, model and ID) gets a suffix "-2", "-3".
// before_publish runs when the file is written whole, just before it appears under its name
// (where a server may take it at once): an edit removes the old job's partial results there.
// With `names` (queued jobs only) the folders are not listed again: see QueueNames.
std::filesystem::path MakeQueueFile(const std::filesystem::path& queue_folder,
                                    const std::filesystem::path& output_folder, PathLossHead_Type request,
                                    const std::string& extension, std::string& error,
                                    const std::function<void()>& before_publish = {}, QueueNames* names = nullptr);

// True when two job headers ask for the same computation.
bool SameJob(const PathLossHead_Type& a, const PathLossHead_Type& b);

}  // namespace pathloss
