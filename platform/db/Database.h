// One SQLite database connection (job .tdb, unpacked station databases, local
// and index databases). RAII: closed by the destructor. Errors throw DbError
// with SQLite's message.
#pragma once

#include "platform/db/DbError.h"
#include "platform/db/Statement.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

struct sqlite3;

namespace db {

enum class OpenMode {
    ReadOnly,         // the file must exist
    // Read only, and used by one thread at a time (whichever): SQLite takes
    // no lock of the connection's own in each call.
    ReadOnlyOneThread,
    ReadWrite,        // the file must exist
    ReadWriteCreate,  // created when missing
};

class Database {
public:
    Database() = default;
    explicit Database(const QString& path, OpenMode mode = OpenMode::ReadWriteCreate);
    ~Database();
    Database(Database&& other) noexcept;
    Database& operator=(Database&& other) noexcept;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // ":memory:" opens a private in-memory database.
    void Open(const QString& path, OpenMode mode = OpenMode::ReadWriteCreate);
    void Close();
    bool IsOpen() const { return db_ != nullptr; }
    const QString& path() const { return path_; }

    // Runs SQL text that carries no values (schema scripts, several statements
    // separated by ";"). Values go through Execute or Prepare.
    void Exec(const QString& sql);
    Statement Prepare(const QString& sql);
    // Prepares, binds the arguments to ?1, ?2, ... and runs it; returns the
    // rows changed.
    template <typename... Args>
    int Execute(const QString& sql, const Args&... args)
    {
        Statement st = Prepare(sql);
        st.BindAll(args...);
        return st.Execute();
    }
    // First column of the first row, or nullopt when there is no row.
    template <typename... Args>
    std::optional<QVariant> QueryValue(const QString& sql, const Args&... args)
    {
        Statement st = Prepare(sql);
        st.BindAll(args...);
        if (!st.Step())
            return std::nullopt;
        return st.GetValue(0);
    }

    qint64 LastInsertRowId() const;
    int Changes() const;

    // Schema helpers; names compared without regard to case.
    bool TableExists(const QString& table);
    bool ViewExists(const QString& view);
    bool IndexExists(const QString& index);
    bool ColumnExists(const QString& table, const QString& column);
    QStringList Tables();                       // user tables, by name
    QStringList Columns(const QString& table);  // in table order
    // A quoted identifier ("my ""odd"" name") for table/column names that come
    // from the program's own tables; user text is bound, not quoted.
    static QString QuoteIdentifier(const QString& name);

    sqlite3* handle() const { return db_; }

private:
    void requireOpen() const;
    sqlite3* db_ = nullptr;
    QString path_;
};

// Transaction guard: BEGIN on construction, Commit() to keep the work, ROLLBACK
// when destroyed uncommitted (an exception on the way).
class Transaction {
public:
    explicit Transaction(Database& db, bool immediate = false);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit();
    void Rollback();

private:
    Database& db_;
    bool open_ = true;
};

}  // namespace db
