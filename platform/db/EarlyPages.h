// The pages of a large table being stored, written to the database file
// while the rest is stored, and the system asked to start putting them on
// the disk: the commit then finds most of them there already and waits only
// for the last, where it would otherwise write and flush all of them at once.
// The commit's journal and syncs are as they were: SQLite writes early only
// pages that were free when the transaction began (no page whose old content
// the journal must hold before the journal is synced), so the file on disk is
// a valid database at every moment. Writing takes the file's exclusive lock,
// so it happens only once no other connection reads the file; where one is
// reading, the write is not waited for (the connection's wait for a lock is
// set aside meanwhile) and the rest is left to the commit, which waits as ever.
#pragma once

#include "platform/db/Database.h"

struct sqlite3;

namespace db {

class EarlyPages {
public:
    // Does nothing where the connection's main database is no file.
    explicit EarlyPages(Database& db);
    void Write();
    // Once the rows are stored: the last pages too, where earlier ones went
    // early (a short table is left to the commit whole, which syncs its
    // journal once).
    void Last()
    {
        if (writes_ > 0)
            Write();
    }

private:
    sqlite3* db_;
    int wait_ms_ = -1;  // the connection's wait for a lock
    int fd_ = -1;
    int writes_ = 0;
};

}  // namespace db
