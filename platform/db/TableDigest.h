// What a database knows of a table it holds: a digest text recorded when the
// table was last stored whole, kept only while the table is as it was stored.
// A change to the table's rows (triggers), to its columns (its recorded
// make-up) or the table dropped (its triggers with it) leaves no digest.
#pragma once

#include "platform/db/Database.h"

#include <QString>

#include <optional>

namespace db {

class TableDigest {
public:
    // `records`: the table that holds the digests (one row per table),
    // made when the first is recorded; a plain name of the program's own,
    // written into the SQL as it stands.
    TableDigest(Database& db, QString records, QString table);

    // The digest recorded for the table as it is; nullopt when there is none
    // (or the record cannot be read).
    std::optional<QString> Read() const;
    void Forget();
    // After the table is stored whole (an empty digest records nothing).
    void Record(const QString& digest);
    // The table kept as it is (its record and triggers in place), known now
    // by this digest.
    void Update(const QString& digest);

private:
    QString trigger(const char* event) const;
    Database& db_;
    QString records_;
    QString table_;
};

}  // namespace db
