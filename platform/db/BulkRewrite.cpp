#include "platform/db/BulkRewrite.h"

#include <exception>

namespace db {

BulkRewriteSettings::BulkRewriteSettings(Database& db) : db_(db)
{
    try {
        const qint64 cache = db_.QueryValue(QStringLiteral("PRAGMA cache_size;")).value_or(QVariant()).toLongLong();
        secureDelete_ = db_.QueryValue(QStringLiteral("PRAGMA secure_delete;")).value_or(QVariant()).toLongLong();
        // A negative cache_size counts KiB, a positive one pages, taken here as 4 KiB each: -2000
        // becomes -65536, while 16384 pages (65536 KiB) stay as they are.
        if (cache > -kCacheKiB && (cache < 0 || cache * 4 < kCacheKiB))
            db_.Exec(QStringLiteral("PRAGMA cache_size = %1;").arg(-kCacheKiB));
        if (secureDelete_ == 1) {
            db_.Exec(QStringLiteral("PRAGMA secure_delete = FAST;"));
            restoreSecureDelete_ = true;
        }
    } catch (const std::exception&) {
    }
}

BulkRewriteSettings::~BulkRewriteSettings()
{
    if (!restoreSecureDelete_)
        return;
    try {
        db_.Exec(QStringLiteral("PRAGMA secure_delete = %1;").arg(secureDelete_));
    } catch (const std::exception&) {
    }
}

void RenameTableOnly(Database& db, const QString& from, const QString& to)
{
    const qint64 legacy = db.QueryValue(QStringLiteral("PRAGMA legacy_alter_table;")).value_or(QVariant()).toLongLong();
    if (legacy == 0)
        db.Exec(QStringLiteral("PRAGMA legacy_alter_table = ON;"));
    try {
        db.Exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2;")
                    .arg(Database::QuoteIdentifier(from), Database::QuoteIdentifier(to)));
    } catch (...) {
        if (legacy == 0)
            db.Exec(QStringLiteral("PRAGMA legacy_alter_table = OFF;"));
        throw;
    }
    if (legacy == 0)
        db.Exec(QStringLiteral("PRAGMA legacy_alter_table = OFF;"));
}

}  // namespace db
