// Whether a database file may have changed since a moment, without reading
// it: the file (its path and inode) and the change counter in its header,
// which every commit that changes the file advances by one, whichever
// connection or process made it.
#pragma once

#include "platform/db/Database.h"

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace db {

// The connection's main file, where it is a file and the connection has no
// objects of its own (temporary tables or views) that a query of the file's
// tables could mean instead; nullopt otherwise.
std::optional<std::string> MainFileAlone(Database& db);

// The first 100 bytes of the connection's main file as they lie on the disk
// (what the last commit left there); nullopt where it is no file or cannot be
// read.
std::optional<std::array<unsigned char, 100>> MainFileHeader(Database& db);

struct FileMoment {
    std::string file;
    dev_t device = 0;
    ino_t inode = 0;
    std::uint32_t counter = 0;
    bool operator==(const FileMoment&) const = default;

    // Read inside a transaction that has read the file (no other commit can
    // then come before this connection's own). Nullopt where the counter
    // does not tell, and the file is to be taken as changed: a file with a
    // write-ahead log, a connection in the exclusive locking mode (where the
    // counter moves once per session), an attached database, or objects of
    // the connection's own (MainFileAlone).
    static std::optional<FileMoment> Read(Database& db);
    // The moment once the transaction, which changes the file, commits.
    static std::optional<FileMoment> AfterCommit(std::optional<FileMoment> m)
    {
        if (m)
            ++m->counter;
        return m;
    }
};

}  // namespace db
