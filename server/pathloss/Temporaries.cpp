/*
 * Builds the name a file is written through and clears away such files once their writers have
 * left them. Both removal functions pass each entry to one helper with a single clock reading, so
 * ages within a sweep are measured from the same moment. The helper matches the name, then lets
 * TempMark decide from the mark and the age. An entry whose type or time cannot be read is left in
 * place and not counted.
 */
#include "server/pathloss/Temporaries.h"

#include "platform/tools/TempMark.h"

#include <chrono>
#include <system_error>

namespace pathloss {
namespace fs = std::filesystem;

fs::path TemporaryFor(const fs::path& target) { return target.string() + "." + TempMark::Mark(); }

namespace {

// True when the entry is a temporary (of `target`, or any that names its writer) its writer left,
// and it went.
bool RemoveIfAbandoned(const fs::directory_entry& entry, const std::string& target, double stale_seconds,
                       fs::file_time_type now)
{
    const std::string name = entry.path().filename().string();
    std::size_t at = 0;
    if (!target.empty()) {
        if (name.size() <= target.size() + 4 || name.compare(0, target.size() + 4, target + ".tmp") != 0) return false;
        // Skips the dot, so the mark starts at "tmp": for target "a.slopes" (8 characters) it
        // starts at index 9.
        at = target.size() + 1;
    } else {
        at = name.find(".tmp~");
        if (at == std::string::npos || at == 0 || !TempMark::NamesWriter(std::string_view(name).substr(at + 1)))
            return false;
        ++at;
    }
    std::error_code fe;
    if (!entry.is_regular_file(fe) || fe) return false;
    const auto modified = fs::last_write_time(entry.path(), fe);
    if (fe) return false;
    const double age = std::chrono::duration<double>(now - modified).count();
    return TempMark::Abandoned(std::string_view(name).substr(at), age, stale_seconds) && fs::remove(entry.path(), fe);
}

}  // namespace

int RemoveAbandonedTemporaries(const fs::path& folder, const std::string& target, double stale_seconds)
{
    int removed = 0;
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    // An error opening or advancing ends the walk; the count so far is still returned.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (RemoveIfAbandoned(*it, target, stale_seconds, now)) ++removed;
    return removed;
}

int RemoveAbandonedTemporariesAmong(const std::vector<fs::directory_entry>& entries, double stale_seconds)
{
    int removed = 0;
    const auto now = fs::file_time_type::clock::now();
    for (const fs::directory_entry& e : entries)
        if (RemoveIfAbandoned(e, {}, stale_seconds, now)) ++removed;
    return removed;
}

}  // namespace pathloss
