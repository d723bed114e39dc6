/*
 * Keeps one row per table in records_, holding the table's name, its CREATE text and a digest.
 * Record adds three triggers that delete that row when the table's rows change; Read returns the
 * digest only if the CREATE text still matches and all three triggers are there. Update rewrites
 * the row alone, so it has to come after the last change to the table's rows, or the triggers
 * remove it again.
 */
#include "platform/db/TableDigest.h"

#include <exception>
#include <utility>

namespace db {

TableDigest::TableDigest(Database& db, QString records, QString table)
    : db_(db), records_(std::move(records)), table_(std::move(table))
{
}

QString TableDigest::trigger(const char* event) const
{
    return table_ + QStringLiteral("_changed_") + QLatin1String(event);
}

std::optional<QString> TableDigest::Read() const
{
    if (!db_.TableExists(records_))
        return std::nullopt;
    try {
        // For a table that does not exist the subquery gives NULL, which equals nothing, so no row
        // comes back.
        Statement st = db_.Prepare(QStringLiteral(
            "SELECT f.digest FROM %1 f WHERE f.table_name = ?1 AND "
            "f.table_sql = (SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1) AND "
            "(SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ?1 AND "
            "name IN (?2, ?3, ?4)) = 3;").arg(records_));
        st.BindAll(table_, trigger("insert"), trigger("update"), trigger("delete"));
        if (!st.Step())
            return std::nullopt;
        return st.GetValue(0).toString();
    } catch (const std::exception&) {
        return std::nullopt;  // an unreadable record only costs a rewrite
    }
}

void TableDigest::Forget()
{
    if (db_.TableExists(records_))
        db_.Execute(QStringLiteral("DELETE FROM %1 WHERE table_name = ?1;").arg(records_),
                    table_);
}

void TableDigest::Record(const QString& digest)
{
    if (digest.isEmpty())
        return;
    const QString& records = records_;
    db_.Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (table_name TEXT PRIMARY KEY, table_sql TEXT, "
                            "digest TEXT);").arg(records));
    // Trigger bodies take no parameters: the name goes in as a literal.
    const QString literal =
        QLatin1Char('\'') + QString(table_).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
    // CREATE TRIGGER fails if the name is taken, so the table must not have these triggers yet;
    // where it has them, Update is the call to use.
    for (const char* event : {"insert", "update", "delete"})
        db_.Exec(QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 BEGIN DELETE FROM %4 WHERE table_name = %5; END;")
                     .arg(Database::QuoteIdentifier(trigger(event)), QString::fromLatin1(event).toUpper(),
                          Database::QuoteIdentifier(table_), records, literal));
    Update(digest);
}

void TableDigest::Update(const QString& digest)
{
    db_.Execute(QStringLiteral("INSERT OR REPLACE INTO %1 (table_name, table_sql, digest) VALUES "
                               "(?1, (SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1), ?2);")
                    .arg(records_),
                table_, digest);
}

}  // namespace db
