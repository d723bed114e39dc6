#include "platform/tools/ResourcePath.h"

#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

std::filesystem::path ResourceFolder()
{
    if (const char* env = std::getenv("ORBALYX_DATA_DIR"); env && *env)
        return fs::path(env);

#ifdef ORBALYX_DATA_DIR
    {
        std::error_code ec;
        const fs::path built(ORBALYX_DATA_DIR);
        if (fs::is_directory(built, ec))
            return built;
    }
#endif

    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && exe.has_parent_path())
        return exe.parent_path().parent_path() / "share" / "orbalyx";
    return fs::path("/usr/share/orbalyx");
}
