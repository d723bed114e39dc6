#include "platform/tools/ResourcePath.h"

#include <cstdlib>
#include <mutex>
#include <system_error>

namespace fs = std::filesystem;

namespace {
std::mutex g_mutex;
fs::path g_override;
}  // namespace

void SetResourceFolderOverride(const std::filesystem::path& folder)
{
    std::lock_guard lock(g_mutex);
    g_override = folder;
}

std::filesystem::path ResourceFolder()
{
    {
        std::lock_guard lock(g_mutex);
        if (!g_override.empty())
            return g_override;
    }
    if (const char* env = std::getenv("ORBALYX_DATA_DIR"); env && *env)
        return fs::path(env);

    // An installed program (<prefix>/bin/orbalyx beside <prefix>/share/orbalyx)
    // reads its prefix even on the machine it was built on, where the source
    // tree it was compiled from may still exist.
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && exe.has_parent_path()) {
        const fs::path installed = exe.parent_path().parent_path() / "share" / "orbalyx";
        if (fs::is_directory(installed, ec))
            return installed;
    }

#ifdef ORBALYX_DATA_DIR
    {
        const fs::path built(ORBALYX_DATA_DIR);
        if (fs::is_directory(built, ec))
            return built;
    }
#endif

    if (!exe.empty() && exe.has_parent_path())
        return exe.parent_path().parent_path() / "share" / "orbalyx";
    return fs::path("/usr/share/orbalyx");
}

std::filesystem::path GeneratedDataFolder()
{
    const fs::path resources = ResourceFolder();
#if defined(ORBALYX_DATA_DIR) && defined(ORBALYX_BUILT_DATA_DIR)
    std::error_code ec;
    if (fs::equivalent(resources, fs::path(ORBALYX_DATA_DIR), ec))
        return fs::path(ORBALYX_BUILT_DATA_DIR);
#endif
    return resources;
}
