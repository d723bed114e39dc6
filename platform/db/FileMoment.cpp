/*
 * Identifies the file behind a connection and its last commit from stat and the header, without
 * reading the tables. FileMoment::Read runs its checks in turn, using MainFileAlone and
 * MainFileHeader, and gives nullopt at the first that fails.
 */
#include "platform/db/FileMoment.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <array>
#include <exception>

namespace db {

std::optional<std::string> MainFileAlone(Database& db)
{
    const char* file = sqlite3_db_filename(db.handle(), "main");
    // In-memory and temporary databases have a null or empty file name.
    if (!file || !*file)
        return std::nullopt;
    try {
        const auto own = db.QueryValue(QStringLiteral("SELECT count(*) FROM temp.sqlite_master;"));
        if (!own || own->toLongLong() != 0)
            return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return std::string(file);
}

std::optional<std::array<unsigned char, 100>> MainFileHeader(Database& db)
{
    sqlite3* h = db.handle();
    std::array<unsigned char, 100> header{};
    // Keeps other threads off the connection while its file object is fetched and read; on a
    // connection without a mutex both calls do nothing.
    sqlite3_mutex_enter(sqlite3_db_mutex(h));
    sqlite3_file* f = nullptr;
    // xRead goes to the file past the page cache, so changes still held in memory do not show. A
    // file shorter than 100 bytes, such as a new empty database, is a short read and gives
    // nullopt.
    const bool read = sqlite3_file_control(h, "main", SQLITE_FCNTL_FILE_POINTER, &f) == SQLITE_OK && f &&
                      f->pMethods &&
                      f->pMethods->xRead(f, header.data(), static_cast<int>(header.size()), 0) == SQLITE_OK;
    sqlite3_mutex_leave(sqlite3_db_mutex(h));
    if (!read)
        return std::nullopt;
    return header;
}

std::optional<FileMoment> FileMoment::Read(Database& db)
{
    const std::optional<std::string> name = MainFileAlone(db);
    if (!name)
        return std::nullopt;
    try {
        const auto mode = db.QueryValue(QStringLiteral("PRAGMA main.locking_mode;"));
        const auto attached = db.QueryValue(
            QStringLiteral("SELECT count(*) FROM pragma_database_list WHERE name NOT IN ('main', 'temp');"));
        if (!mode || mode->toString() != QLatin1String("normal") || !attached || attached->toLongLong() != 0)
            return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    struct stat st {};
    if (::stat(name->c_str(), &st) != 0)
        return std::nullopt;
    const std::optional<std::array<unsigned char, 100>> read = MainFileHeader(db);
    // Header bytes 18 and 19 are 1 for a rollback journal, 2 for a
    // write-ahead log; bytes 24-27 the change counter, big-endian.
    if (!read || (*read)[18] != 1 || (*read)[19] != 1)
        return std::nullopt;
    const std::array<unsigned char, 100>& header = *read;
    FileMoment m;
    m.file = *name;
    m.device = st.st_dev;
    m.inode = st.st_ino;
    // Each byte is widened to 32 unsigned bits before the shift, as a plain int could overflow at
    // 24. Bytes 0, 0, 1, 2 give 258.
    m.counter = (std::uint32_t{header[24]} << 24) | (std::uint32_t{header[25]} << 16) |
                (std::uint32_t{header[26]} << 8) | std::uint32_t{header[27]};
    return m;
}

}  // namespace db
