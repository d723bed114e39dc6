/*
 * Keeps a HOME that is set to anything but "/", else takes the folder from the account's passwd
 * entry, and returns an error text when that fails too.
 */
#include "platform/tools/AccountHome.h"

#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AccountHome {

namespace {

// A folder of its own for the user's files: an absolute path other than "/".
bool IsHomeFolder(const char* path)
{
    struct stat st {};
    // stat follows links, so a link to a folder passes.
    return path && path[0] == '/' && path[1] != '\0' && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string Settle()
{
    const char* home = std::getenv("HOME");
    if (home && *home && std::string(home) != "/")
        return {};
    // Looked up by real user id; the record is the C library's own storage, so it is not freed.
    const passwd* account = ::getpwuid(::getuid());
    if (account && IsHomeFolder(account->pw_dir)) {
        ::setenv("HOME", account->pw_dir, 1);
        return {};
    }
    // A non-empty HOME can only be "/" here, since any other value returned earlier.
    return std::string(home && *home ? "HOME names \"/\"" : "HOME is not set") +
           " and the account has no home folder of its own, so there is nowhere to keep the settings and data "
           "(nothing is written under \"/\"). Set HOME to a folder of yours, then start the program again.";
}

}  // namespace AccountHome
