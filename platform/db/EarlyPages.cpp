#include "platform/db/EarlyPages.h"

#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <charconv>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

namespace db {

namespace {

// A descriptor this process has open on the file; -1 when none is found.
int DescriptorOf(const char* file)
{
    struct stat want {};
    if (::stat(file, &want) != 0)
        return -1;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        int fd = -1;
        const std::string name = entry.path().filename().string();
        const auto [end, err] = std::from_chars(name.data(), name.data() + name.size(), fd);
        struct stat st {};
        if (err == std::errc() && end == name.data() + name.size() && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) &&
            st.st_dev == want.st_dev && st.st_ino == want.st_ino)
            return fd;
    }
    return -1;
}

}  // namespace

EarlyPages::EarlyPages(Database& db) : db_(db.handle())
{
    const char* name = sqlite3_db_filename(db_, "main");
    if (!name || !*name)
        return;
    try {
        if (const auto wait = db.QueryValue(QStringLiteral("PRAGMA busy_timeout;")))
            wait_ms_ = wait->toInt();
    } catch (const std::exception&) {
        return;
    }
    if (wait_ms_ >= 0)
        fd_ = DescriptorOf(name);
}

void EarlyPages::Write()
{
    if (fd_ < 0)
        return;
    sqlite3_busy_timeout(db_, 0);
    const int rc = sqlite3_db_cacheflush(db_);
    sqlite3_busy_timeout(db_, wait_ms_);
    if (rc != SQLITE_OK) {
        fd_ = -1;
        return;
    }
    // (The descriptor is SQLite's own: the file is neither opened nor closed
    // here, which would let go of its locks.)
    ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
    ++writes_;
}

}  // namespace db
