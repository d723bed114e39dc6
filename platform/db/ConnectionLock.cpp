#include "platform/db/ConnectionLock.h"

#include <sqlite3.h>

namespace db {

ConnectionLock::ConnectionLock(Database& db)
{
    // Null for a connection opened without its own mutex (or a closed one);
    // entering a null mutex does nothing.
    mutex_ = db.IsOpen() ? sqlite3_db_mutex(db.handle()) : nullptr;
    sqlite3_mutex_enter(mutex_);
}

ConnectionLock::~ConnectionLock() { sqlite3_mutex_leave(mutex_); }

}  // namespace db
