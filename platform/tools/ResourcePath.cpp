#include "platform/tools/ResourcePath.h"

#include "platform/tools/BuildTreePaths.h"

#include <cstdlib>
#include <mutex>
#include <system_error>

namespace fs = std::filesystem;

// The build tree's folders (empty in an installed program).
#if defined(ORBALYX_BUILD_TREE)
ORBALYX_BUILD_TREE_TEXT(orbalyx_build_tree, ORBALYX_BUILD_TREE)
#endif
#if defined(ORBALYX_DATA_DIR)
ORBALYX_BUILD_TREE_TEXT(orbalyx_source_data, ORBALYX_DATA_DIR)
#endif
#if defined(ORBALYX_BUILT_DATA_DIR)
ORBALYX_BUILD_TREE_TEXT(orbalyx_built_data, ORBALYX_BUILT_DATA_DIR)
#endif

namespace {
std::mutex g_mutex;
fs::path g_override;
}  // namespace

void SetResourceFolderOverride(const std::filesystem::path& folder)
{
    std::lock_guard lock(g_mutex);
    g_override = folder;
}

namespace {

// The folder of the running program (resolved once: it does not move).
const fs::path& ExeFolder()
{
    static const fs::path folder = [] {
        std::error_code ec;
        const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
        return !ec && exe.has_parent_path() ? exe.parent_path() : fs::path();
    }();
    return folder;
}

// The prefix of an installed program: above bin/ for the programs, above
// libexec/orbalyx/ for the builders and the server's program with windows.
// Only the one its own folder names is looked at.
fs::path PrefixOf(const fs::path& exeFolder)
{
    return exeFolder.filename() == "orbalyx" && exeFolder.parent_path().filename() == "libexec"
               ? exeFolder.parent_path().parent_path()
               : exeFolder.parent_path();
}

}  // namespace

bool RunsFromBuildTree()
{
#if defined(ORBALYX_BUILD_TREE)
    static const bool inTree = [] {
        // An installed program's copy of the path is empty.
        const std::string tree = BuildTreeText(orbalyx_build_tree);
        if (tree.empty())
            return false;
        const fs::path& exeFolder = ExeFolder();
        if (exeFolder.empty())
            return true;
        // Both paths have their links resolved (the build tree's by the
        // build): compared as written, without a look at the disk.
        const fs::path rel = exeFolder.lexically_relative(fs::path(tree).lexically_normal());
        return !rel.empty() && *rel.begin() != "..";
    }();
    return inTree;
#else
    return false;
#endif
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
    // on, where the source tree it was compiled from may still exist.
    const fs::path& exeFolder = ExeFolder();
    std::error_code ec;
    const fs::path installed = exeFolder.empty() ? fs::path() : PrefixOf(exeFolder) / "share" / "orbalyx";
    if (!installed.empty() && fs::is_directory(installed, ec))
        return installed;

#if defined(ORBALYX_DATA_DIR)
    // Only a program that runs from the build tree reads the source tree.
    if (RunsFromBuildTree()) {
        const fs::path built(BuildTreeText(orbalyx_source_data));
        if (fs::is_directory(built, ec))
            return built;
    }
#endif

    if (!installed.empty())
        return installed;
    return fs::path("/usr/share/orbalyx");
}

std::filesystem::path GeneratedDataFolder()
{
    const fs::path resources = ResourceFolder();
#if defined(ORBALYX_DATA_DIR) && defined(ORBALYX_BUILT_DATA_DIR)
    // Only the build tree's programs can be reading the source tree's data/;
    // an installed program never looks at the path compiled into it.
    if (RunsFromBuildTree()) {
        std::error_code ec;
        const fs::path source(BuildTreeText(orbalyx_source_data));
        if (resources == source || fs::equivalent(resources, source, ec))
            return fs::path(BuildTreeText(orbalyx_built_data));
    }
#endif
    return resources;
}
