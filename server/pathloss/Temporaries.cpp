#include "server/pathloss/Temporaries.h"

#include "platform/tools/TempMark.h"

#include <chrono>
#include <system_error>

namespace pathloss {
namespace fs = std::filesystem;

fs::path TemporaryFor(const fs::path& target) { return target.string() + "." + TempMark::Mark(); }

int RemoveAbandonedTemporaries(const fs::path& folder, const std::string& target, double stale_seconds)
{
    int removed = 0;
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::size_t at = 0;
        if (!target.empty()) {
            if (name.size() <= target.size() + 4 || name.compare(0, target.size() + 4, target + ".tmp") != 0) continue;
            at = target.size() + 1;
        } else {
            at = name.find(".tmp~");
            if (at == std::string::npos || at == 0 || !TempMark::NamesWriter(std::string_view(name).substr(at + 1)))
                continue;
            ++at;
        }
        std::error_code fe;
        if (!it->is_regular_file(fe) || fe) continue;
        const auto modified = fs::last_write_time(it->path(), fe);
        if (fe) continue;
        const double age = std::chrono::duration<double>(now - modified).count();
        if (TempMark::Abandoned(std::string_view(name).substr(at), age, stale_seconds) && fs::remove(it->path(), fe))
            ++removed;
    }
    return removed;
}

}  // namespace pathloss
