// Rewriting a large table whole inside one transaction: a new copy made
// under a name of its own, the old one dropped, the copy renamed.
#pragma once

#include "platform/db/Database.h"

#include <QString>

namespace db {

// Connection settings while a large table is rewritten. A page cache that
// holds the whole table, so that no page is written out and read back before
// the commit (the default holds about 2 MB); it stays so for the connection,
// as the next rewrite drops this copy and would otherwise read every page of
// it back in first. And the old copy's pages freed without first being
// overwritten with zeros (secure delete would write and journal each of them
// once more), as it was again afterwards. Neither touches the journal or its
// syncing: an interrupted rewrite still rolls back whole. Failures to read or
// set them are ignored (they only cost speed).
class BulkRewriteSettings {
public:
    explicit BulkRewriteSettings(Database& db);
    BulkRewriteSettings(const BulkRewriteSettings&) = delete;
    BulkRewriteSettings& operator=(const BulkRewriteSettings&) = delete;
    ~BulkRewriteSettings();

private:
    static constexpr qint64 kCacheKiB = 64 * 1024;
    Database& db_;
    qint64 secureDelete_ = 0;
    bool restoreSecureDelete_ = false;
};

// Renames only the table itself, nothing that names it: the check of the
// whole schema that a rename makes otherwise would fail on a view that reads
// the table, which is for this moment gone.
void RenameTableOnly(Database& db, const QString& from, const QString& to);

}  // namespace db
