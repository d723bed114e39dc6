// Holding a connection's own mutex for a long run of small calls on one
// thread (binding, stepping and reading tens of thousands of rows).
#pragma once

#include "platform/db/Database.h"

struct sqlite3_mutex;

namespace db {

// SQLite takes the connection's mutex inside every bind, step and column read
// of a connection that may be shared between threads; while this guard holds
// it, each of those is a re-entry of a lock this thread already owns instead
// of a full acquire and release. Another thread using the same connection
// meanwhile waits until the guard ends, so the run is also never interleaved
// with its calls.
class ConnectionLock {
public:
    explicit ConnectionLock(Database& db);
    ~ConnectionLock();
    ConnectionLock(const ConnectionLock&) = delete;
    ConnectionLock& operator=(const ConnectionLock&) = delete;

private:
    sqlite3_mutex* mutex_ = nullptr;
};

}  // namespace db
