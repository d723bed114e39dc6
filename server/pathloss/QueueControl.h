// What the queue window does to the job files, without the window: list queued and held jobs,
// hold and requeue them (renames, which keep the modification time and so the queue place),
// delete a held job, re-stamp the queue order, and replace a queued job by an edited one.
//
// A job a server has claimed is no longer BASE.queued (it is BASE.running~HOST~PID), so none of
// these touches it: every operation works on the file it was given and does nothing when that
// file has gone since the listing.
#pragma once

#include "server/pathloss/PathLossHead.h"

#include <filesystem>
#include <string>
#include <vector>

namespace pathloss {

struct QueueFile_Type {
    std::filesystem::path Path;
    std::string ID;  // the header's 26 characters as stored
    int Index = -1;  // line in the list, 0 at the top
};

// Files of the folder with exactly that extension ("queued", "unqueued", "template"), oldest
// modification time first (then by name); Index numbers them from 0. A folder that cannot be
// listed gives none, and `fault` (when given) the folder and the system's reason; else empty.
std::vector<QueueFile_Type> GetFileNamesFromDisk(const std::filesystem::path& folder, const std::string& extension,
                                                 std::string* fault = nullptr);

// The base name of a job file (its name without the extension).
std::string JobBase(const std::filesystem::path& job_file);

// Why a job waits: for a held job the last reason of BASE.failures, for a queued one the node
// fault it was last given back for (BASE.givenback); empty when none is noted.
std::string JobNote(const std::filesystem::path& job_file);

// True when the output folder holds the job's paused file (started and not finished).
bool IsPaused(const std::filesystem::path& output_folder, const QueueFile_Type& job);

// The outcome of a queue command: done, nothing to do (the file has gone), or refused with the
// message to show.
struct QueueResult {
    enum Kind { Done, Nothing, Refused } kind = Nothing;
    std::string message;
};

QueueResult HoldJob(const QueueFile_Type& queued);
QueueResult RequeueJob(const QueueFile_Type& held);
// Deletes a held job; its partial results go too unless the same base name is still queued or
// running.
QueueResult DeleteHeldJob(const std::filesystem::path& output_folder, const QueueFile_Type& held);

// Stamps the files so that their modification-time order is the order given, top first: the
// last gets now, each one above it one second earlier.
void RestampQueue(const std::vector<std::filesystem::path>& top_first);

// Replaces a queued job by the edited request. The old file is set aside (a rename a server
// cannot claim) while the new one is written, and comes back unchanged when the new one is
// refused; with drop_previous_work the old job's partial results are removed only once the new
// file is written whole. A job that a server has taken meanwhile is not changed.
QueueResult ReplaceQueuedJob(const std::filesystem::path& output_folder, const QueueFile_Type& queued,
                             const PathLossHead_Type& edited, bool drop_previous_work);

}  // namespace pathloss
