#include "app/core/AppFolders.h"

#if __has_include("platform/tools/ResourcePath.h")
#include "platform/tools/ResourcePath.h"
#define ORBALYX_HAVE_RESOURCE_PATH 1
#endif

#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>

#include <unistd.h>

namespace fs = std::filesystem;

namespace AppFolders {
namespace {

struct State {
    std::mutex mutex;
    fs::path resourceOverride;
    fs::path userOverride;
    fs::path tempOverride;
    fs::path madeTemp;  // the folder this run made with mkdtemp
    bool atexitRegistered = false;
};

State& S()
{
    static State s;
    return s;
}

std::string Env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

void RemoveAtExit()
{
    RemoveTempWorkFolder();
}

}  // namespace

fs::path ResourceFolder()
{
    {
        std::lock_guard lock(S().mutex);
        if (!S().resourceOverride.empty())
            return S().resourceOverride;
    }
#ifdef ORBALYX_HAVE_RESOURCE_PATH
    return ::ResourceFolder();
#else
    if (const std::string env = Env("ORBALYX_DATA_DIR"); !env.empty())
        return fs::path(env);
    return fs::path(ORBALYX_DATA_DIR);
#endif
}

fs::path UserFolder()
{
    fs::path folder;
    {
        std::lock_guard lock(S().mutex);
        folder = S().userOverride;
    }
    if (folder.empty()) {
        if (const std::string xdg = Env("XDG_DATA_HOME"); !xdg.empty() && fs::path(xdg).is_absolute())
            folder = fs::path(xdg) / "orbalyx";
        else
            folder = fs::path(Env("HOME")) / ".local" / "share" / "orbalyx";
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    return folder;
}

fs::path TempWorkFolder()
{
    std::lock_guard lock(S().mutex);
    if (!S().tempOverride.empty()) {
        std::error_code ec;
        fs::create_directories(S().tempOverride, ec);
        return S().tempOverride;
    }
    if (!S().madeTemp.empty() && fs::is_directory(S().madeTemp))
        return S().madeTemp;
    std::string base = Env("TMPDIR");
    if (base.empty() || !fs::is_directory(base))
        base = "/tmp";
    // Private (mode 0700) and unique per run: never a fixed shared name.
    std::string templ = (fs::path(base) / "orbalyx-XXXXXX").string();
    if (::mkdtemp(templ.data()) == nullptr)
        throw std::runtime_error("Cannot create the temporary work folder under " + base);
    S().madeTemp = templ;
    if (!S().atexitRegistered) {
        S().atexitRegistered = true;
        std::atexit(RemoveAtExit);
    }
    return S().madeTemp;
}

void SetResourceFolderOverride(const fs::path& folder)
{
    std::lock_guard lock(S().mutex);
    S().resourceOverride = folder;
}

void SetUserFolderOverride(const fs::path& folder)
{
    std::lock_guard lock(S().mutex);
    S().userOverride = folder;
}

void SetTempWorkFolderOverride(const fs::path& folder)
{
    std::lock_guard lock(S().mutex);
    S().tempOverride = folder;
}

void ResetOverrides()
{
    std::lock_guard lock(S().mutex);
    S().resourceOverride.clear();
    S().userOverride.clear();
    S().tempOverride.clear();
}

void RemoveTempWorkFolder()
{
    std::lock_guard lock(S().mutex);
    if (S().madeTemp.empty())
        return;
    std::error_code ec;
    fs::remove_all(S().madeTemp, ec);
    S().madeTemp.clear();
}

}  // namespace AppFolders
