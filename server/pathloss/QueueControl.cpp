#include "server/pathloss/QueueControl.h"

#include "server/pathloss/JobQueue.h"
#include "server/pathloss/PathLossJob.h"

#include <QString>

#include "platform/tools/FileTools.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace pathloss {

namespace {

fs::path WithExtension(const fs::path& job_file, const std::string& ext)
{
    return job_file.parent_path() / (JobBase(job_file) + "." + ext);
}

// True when a server holds a claim of the job, or the folder cannot be listed to tell: partial
// results are removed only when surely no server works on them.
bool RunningExists(const fs::path& queue_folder, const std::string& base)
{
    std::string fault;
    for (const auto& e : ListFolder(queue_folder, fault))
        if (e.path().filename().string().rfind(base + ".running~", 0) == 0) return true;
    return !fault.empty();
}

// The result of a rename of a job in the queue window: done; nothing when the file went first
// (a server claimed it); else refused with the folder's own reason.
QueueResult Moved(const std::error_code& ec, const char* refused, const fs::path& file)
{
    if (!ec) return {QueueResult::Done, {}};
    if (ec == std::errc::no_such_file_or_directory) return {};
    return {QueueResult::Refused, std::string(refused) + ": " + FileFault(file.parent_path(), ec.value()) + "."};
}

}  // namespace

std::string JobBase(const fs::path& job_file) { return job_file.stem().string(); }

std::vector<QueueFile_Type> GetFileNamesFromDisk(const fs::path& folder, const std::string& extension, std::string* fault)
{
    std::vector<std::pair<fs::file_time_type, fs::path>> found;
    std::error_code ec;
    std::string refused;
    const auto entries = ListFolder(folder, refused);
    if (fault) *fault = refused;
    for (const auto& e : entries) {
        if (!e.is_regular_file(ec) || e.path().extension() != "." + extension) continue;
        const auto t = fs::last_write_time(e.path(), ec);
        if (!ec) found.emplace_back(t, e.path());
    }
    std::sort(found.begin(), found.end());
    std::vector<QueueFile_Type> out;
    for (auto& [t, p] : found) {
        QueueFile_Type q;
        q.Path = p;
        const auto h = ReadHeaderFile(p);
        q.ID = h ? h->Site.ID.raw() : std::string(26, ' ');
        q.Index = static_cast<int>(out.size());
        out.push_back(std::move(q));
    }
    return out;
}

std::string JobNote(const fs::path& job_file)
{
    const bool held = job_file.extension() == ".unqueued";
    std::ifstream in(WithExtension(job_file, held ? "failures" : "givenback"));
    std::string last;
    // A note is a few lines a server wrote; a line is cut at a sane length for the list.
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) last = line.substr(0, 400);
    return last;
}

bool IsPaused(const fs::path& output_folder, const QueueFile_Type& job)
{
    std::error_code ec;
    return fs::exists(output_folder / (JobBase(job.Path) + ".paused"), ec);
}

QueueResult HoldJob(const QueueFile_Type& queued)
{
    std::error_code ec;
    if (!fs::exists(queued.Path, ec)) return {};
    const fs::path held = WithExtension(queued.Path, "unqueued");
    if (fs::exists(held, ec)) return {QueueResult::Refused, "An identical file is already being held!"};
    // A server's claim renames the same file: if it won, this rename finds nothing to move.
    fs::rename(queued.Path, held, ec);
    return Moved(ec, "The job could not be put on hold", queued.Path);
}

QueueResult RequeueJob(const QueueFile_Type& held)
{
    std::error_code ec;
    if (!fs::exists(held.Path, ec)) return {};
    const fs::path queued = WithExtension(held.Path, "queued");
    if (fs::exists(queued, ec)) return {QueueResult::Refused, "An identical file is already in the queue!"};
    fs::rename(held.Path, queued, ec);
    return Moved(ec, "The job could not be queued again", held.Path);
}

QueueResult DeleteHeldJob(const fs::path& output_folder, const QueueFile_Type& held)
{
    std::error_code ec;
    if (!fs::exists(held.Path, ec)) return {};
    const std::string base = JobBase(held.Path);
    const fs::path queue_folder = held.Path.parent_path();
    // Partial results stay for an identical job that is still queued or being computed.
    if (!fs::exists(WithExtension(held.Path, "queued"), ec) && !RunningExists(queue_folder, base)) {
        fs::remove(output_folder / (base + ".working"), ec);
        fs::remove(output_folder / (base + ".paused"), ec);
    }
    if (!fs::remove(held.Path, ec) || ec)
        return {QueueResult::Refused, ec ? "The held job could not be deleted: " + FileFault(queue_folder, ec.value()) + "."
                                         : std::string("The held job could not be deleted.")};
    return {QueueResult::Done, {}};
}

void RestampQueue(const std::vector<fs::path>& top_first)
{
    const qint64 n = static_cast<qint64>(top_first.size());
    for (qint64 j = 0; j < n; ++j) {
        try {
            FileTools::SetFileDate(QString::fromStdString(top_first[static_cast<std::size_t>(j)].string()), j - (n - 1));
        } catch (const std::exception&) {
            // A file taken by a server meanwhile has no place in the queue any more.
        }
    }
}

QueueResult ReplaceQueuedJob(const fs::path& output_folder, const QueueFile_Type& queued,
                             const PathLossHead_Type& edited, bool drop_previous_work)
{
    std::error_code ec;
    const std::string base = JobBase(queued.Path);
    const fs::path aside = queued.Path.parent_path() / (".editing~" + std::to_string(::getpid()) + "~" + base);
    fs::rename(queued.Path, aside, ec);
    if (ec == std::errc::no_such_file_or_directory)
        return {QueueResult::Refused, "The job has been started by a server and was not changed."};
    if (ec) return Moved(ec, "The job could not be changed", queued.Path);
    std::string error;
    const fs::path written = MakeQueueFile(queued.Path.parent_path(), output_folder, edited, "queued", error, [&] {
        if (!drop_previous_work) return;
        std::error_code e;
        fs::remove(output_folder / (base + ".paused"), e);
        fs::remove(output_folder / (base + ".working"), e);
    });
    if (written.empty()) {
        fs::rename(aside, queued.Path, ec);  // the old job back at its place
        return {QueueResult::Refused, error};
    }
    fs::remove(aside, ec);
    return {QueueResult::Done, {}};
}

}  // namespace pathloss
