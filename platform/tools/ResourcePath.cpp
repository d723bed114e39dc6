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

    // An installed program reads its prefix even on the machine it was built
    // on, where the source tree it was compiled from may still exist: the
    // programs in <prefix>/bin and the builders in <prefix>/libexec/orbalyx.
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    const fs::path exeFolder = !ec && exe.has_parent_path() ? exe.parent_path() : fs::path();
    if (!exeFolder.empty()) {
        for (const fs::path& prefix : {exeFolder.parent_path(), exeFolder.parent_path().parent_path()}) {
            const fs::path installed = prefix / "share" / "orbalyx";
            if (fs::is_directory(installed, ec))
                return installed;
        }
    }

#if defined(ORBALYX_DATA_DIR) && defined(ORBALYX_BUILD_TREE)
    {
        // Only a program that runs from the build tree reads the source tree.
        const fs::path tree = fs::weakly_canonical(fs::path(ORBALYX_BUILD_TREE), ec);
        const fs::path rel = exeFolder.empty() ? fs::path() : exeFolder.lexically_relative(tree);
        const bool inTree = !rel.empty() && *rel.begin() != "..";
        const fs::path built(ORBALYX_DATA_DIR);
        if ((inTree || exeFolder.empty()) && fs::is_directory(built, ec))
            return built;
    }
#endif

    if (!exeFolder.empty())
        return exeFolder.filename() == "orbalyx" && exeFolder.parent_path().filename() == "libexec"
                   ? exeFolder.parent_path().parent_path() / "share" / "orbalyx"
                   : exeFolder.parent_path() / "share" / "orbalyx";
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
