// The temporaries the server writes its files through (pause and working files, the log, the
// slopes, new queue files), named for their writer as every temporary of the program is
// (platform/tools/TempMark.h), and the removal of those their writers left.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pathloss {

// "<target>.tmp~HOST~PID": the one name this process writes the target through.
std::filesystem::path TemporaryFor(const std::filesystem::path& target);

// A temporary of another host (a shared folder), whose writer cannot be asked, is taken for
// left once untouched this long: a write through a temporary takes seconds at most.
inline constexpr double kForeignTemporarySeconds = 3600.0;

// Removes the temporaries in `folder` that their writers left: at once where the writer was a
// process of this host that has ended, never while it runs, another host's once untouched for
// stale_seconds. With `target` (a file name) only that file's, including those named before
// temporaries named their writer ("<target>.tmpPID", taken as another host's); without it
// every temporary the folder holds that names its writer. Returns how many went.
int RemoveAbandonedTemporaries(const std::filesystem::path& folder, const std::string& target = {},
                               double stale_seconds = kForeignTemporarySeconds);
// The same, every temporary that names its writer, among the entries of a folder already listed
// (an import lists its queue folder once, not once a job).
int RemoveAbandonedTemporariesAmong(const std::vector<std::filesystem::directory_entry>& entries,
                                    double stale_seconds = kForeignTemporarySeconds);

}  // namespace pathloss
