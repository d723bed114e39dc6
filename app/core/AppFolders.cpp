/*
 * Finds the user's data folder and provides a temporary work folder for each run. An override,
 * when set, wins over both defaults. The work folder is made at the first request, carries its
 * owner's process id in a file and is removed at exit. RemoveStaleTempWorkFolders uses that id to
 * clear folders whose process has ended. All shared state sits behind one mutex that is not
 * recursive, so no function here may call another that locks while holding it.
 */
#include "app/core/AppFolders.h"


#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace AppFolders {
namespace {

struct State {
    std::mutex mutex;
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

std::string TempBase()
{
    std::string base = Env("TMPDIR");
    // TMPDIR counts only if it names an existing directory.
    if (base.empty() || !fs::is_directory(base))
        base = "/tmp";
    return base;
}

// "orbalyx-" and six characters of mkdtemp's alphabet: nothing else is ours.
bool IsWorkFolderName(const std::string& name)
{
    const std::string prefix = "orbalyx-";
    // The prefix has 8 characters, so a name must have exactly 14: "orbalyx-a1B2c3" passes,
    // "orbalyx-old" does not.
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0)
        return false;
    for (std::size_t i = prefix.size(); i < name.size(); ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i])))
            return false;
    return true;
}

bool ProcessAlive(long pid)
{
    if (pid <= 0)
        return true;   // no usable record: treated as alive, never removed
    // Signal 0 sends nothing and only tests for the process. Any error but ESRCH, such as EPERM
    // for another user's process, still counts as alive.
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

}  // namespace

fs::path UserFolder()
{
    fs::path folder;
    {
        std::lock_guard lock(S().mutex);
        folder = S().userOverride;
    }
    if (folder.empty()) {
        // A relative XDG_DATA_HOME is ignored; with /data the folder is /data/orbalyx.
        if (const std::string xdg = Env("XDG_DATA_HOME"); !xdg.empty() && fs::path(xdg).is_absolute())
            folder = fs::path(xdg) / "orbalyx";
        else
            folder = fs::path(Env("HOME")) / ".local" / "share" / "orbalyx";
    }
    std::error_code ec;
    // A failure is not reported: the path is returned even if the folder could not be made.
    fs::create_directories(folder, ec);
    return folder;
}

fs::path TempWorkFolder()
{
    // Held to the end, so two threads asking at once get the same folder.
    std::lock_guard lock(S().mutex);
    if (!S().tempOverride.empty()) {
        std::error_code ec;
        fs::create_directories(S().tempOverride, ec);
        // An override is never stored in madeTemp, so RemoveTempWorkFolder leaves it alone.
        return S().tempOverride;
    }
    // A folder deleted during the run is replaced by a new one.
    if (!S().madeTemp.empty() && fs::is_directory(S().madeTemp))
        return S().madeTemp;
    const std::string base = TempBase();
    // Private (mode 0700) and unique per run: never a fixed shared name.
    std::string templ = (fs::path(base) / "orbalyx-XXXXXX").string();
    // mkdtemp writes the final name over the X characters in templ itself.
    if (::mkdtemp(templ.data()) == nullptr)
        throw std::runtime_error("Cannot create the temporary work folder under " + base);
    S().madeTemp = templ;
    if (std::FILE* f = std::fopen((fs::path(templ) / kWorkFolderOwnerFile).c_str(), "w")) {
        std::fprintf(f, "%ld\n", static_cast<long>(::getpid()));
        std::fclose(f);
    }
    if (!S().atexitRegistered) {
        S().atexitRegistered = true;
        // Registered after S() built its state, so the handler runs before that state is
        // destroyed.
        std::atexit(RemoveAtExit);
    }
    return S().madeTemp;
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
    ::SetResourceFolderOverride({});
    std::lock_guard lock(S().mutex);
    S().userOverride.clear();
    S().tempOverride.clear();
}

int RemoveStaleTempWorkFolders()
{
    int removed = 0;
    std::error_code ec;
    fs::path mine;
    {
        std::lock_guard lock(S().mutex);
        mine = S().madeTemp;
    }
    // If the base cannot be opened, ec takes the error and the loop has no entries.
    for (const auto& entry : fs::directory_iterator(TempBase(), ec)) {
        const fs::path folder = entry.path();
        if (!IsWorkFolderName(folder.filename().string()) || folder == mine)
            continue;
        struct stat st {};
        // lstat does not follow links, so a link with a matching name is skipped, as is another
        // user's folder.
        if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
            continue;
        long pid = 0;
        if (std::FILE* f = std::fopen((folder / kWorkFolderOwnerFile).c_str(), "r")) {
            // A missing or unreadable id leaves pid at 0, which keeps the folder. This also covers
            // a run that has made its folder but not yet written the file.
            if (std::fscanf(f, "%ld", &pid) != 1)
                pid = 0;
            std::fclose(f);
        }
        if (ProcessAlive(pid))
            continue;
        std::error_code rm;
        fs::remove_all(folder, rm);
        if (!rm)
            ++removed;
    }
    return removed;
}

void RemoveTempWorkFolder()
{
    std::lock_guard lock(S().mutex);
    if (S().madeTemp.empty())
        return;
    std::error_code ec;
    fs::remove_all(S().madeTemp, ec);
    // Cleared so that a second call does nothing and a later request makes a new folder.
    S().madeTemp.clear();
}

}  // namespace AppFolders
