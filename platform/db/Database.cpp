/*
 * Opens and closes the SQLite connection, runs SQL on it and answers questions about its schema. A
 * non-null db_ is what marks it open: Exec, Prepare and the two row counters check that first, and
 * the schema helpers get the same check through Prepare. Transaction keeps a reference to its
 * Database and sends its statements through Exec, so the Database must outlive it.
 */
#include "platform/db/Database.h"

#include <sqlite3.h>

#include <QFile>

#include <utility>

namespace db {

Database::Database(const QString& path, OpenMode mode) { Open(path, mode); }

Database::~Database() { Close(); }

// The source is left with a null handle, so its destructor closes nothing and the connection keeps
// a single owner.
Database::Database(Database&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), path_(std::move(other.path_))
{
}

Database& Database::operator=(Database&& other) noexcept
{
    if (this != &other) {
        Close();
        db_ = std::exchange(other.db_, nullptr);
        path_ = std::move(other.path_);
    }
    return *this;
}

void Database::Open(const QString& path, OpenMode mode)
{
    // The present connection is given up before the new one is tried; when opening fails, the
    // object stays closed.
    Close();
    int flags = SQLITE_OPEN_FULLMUTEX;
    switch (mode) {
    case OpenMode::ReadOnly: flags |= SQLITE_OPEN_READONLY; break;
    // Assigned rather than or-ed in, because NOMUTEX and FULLMUTEX exclude each other.
    case OpenMode::ReadOnlyOneThread: flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX; break;
    case OpenMode::ReadWrite: flags |= SQLITE_OPEN_READWRITE; break;
    case OpenMode::ReadWriteCreate: flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE; break;
    }
    sqlite3* handle = nullptr;
    const QByteArray name = path == QStringLiteral(":memory:") ? QByteArray(":memory:") : QFile::encodeName(path);
    const int rc = sqlite3_open_v2(name.constData(), &handle, flags, nullptr);
    if (rc != SQLITE_OK) {
        // SQLite normally hands back a handle even when opening fails. It holds the message, so
        // the text is copied before the handle is closed; closing a null one does nothing.
        const QString msg = handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QStringLiteral("out of memory");
        sqlite3_close_v2(handle);
        throw DbError(msg + QStringLiteral(": ") + path, rc);
    }
    // Result codes are extended from here on: a unique constraint gives 2067, not 19. Comparing
    // DbError::code() with a primary code needs its low byte only (2067 & 0xFF = 19).
    sqlite3_extended_result_codes(handle, 1);
    // Another process (the path-loss server, a second window) may hold the
    // file briefly; wait rather than fail at once.
    sqlite3_busy_timeout(handle, 5000);
    // Set before the check below, since Exec refuses to run while db_ is null.
    db_ = handle;
    path_ = path;
    try {
        // Opening does not read the file; make a file that is not a database
        // fail here rather than at the first query.
        Exec(QStringLiteral("PRAGMA schema_version"));
    } catch (...) {
        Close();
        throw;
    }
}

void Database::Close()
{
    if (db_) {
        // Statements are owned by their Statement objects; close_v2 defers the
        // close until the last one is finalized rather than failing.
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

void Database::requireOpen() const
{
    if (!db_)
        throw DbError(QStringLiteral("Database is not open"), SQLITE_MISUSE);
}

void Database::Exec(const QString& sql)
{
    requireOpen();
    char* err = nullptr;
    // Statements run one by one up to the first that fails; outside a transaction those before it
    // stay done.
    const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const QString msg = err ? QString::fromUtf8(err) : QString::fromUtf8(sqlite3_errmsg(db_));
        sqlite3_free(err);
        throw DbError(msg, rc, sql);
    }
}

Statement Database::Prepare(const QString& sql)
{
    requireOpen();
    return Statement(db_, sql);
}

qint64 Database::LastInsertRowId() const
{
    requireOpen();
    return sqlite3_last_insert_rowid(db_);
}

int Database::Changes() const
{
    requireOpen();
    return sqlite3_changes(db_);
}

namespace {

bool schemaObjectExists(Database& d, const char* type, const QString& name)
{
    Statement st = d.Prepare(QStringLiteral(
        "SELECT 1 FROM sqlite_master WHERE type = ?1 AND name = ?2 COLLATE NOCASE LIMIT 1"));
    st.BindAll(type, name);
    return st.Step();
}

}  // namespace

bool Database::TableExists(const QString& table) { return schemaObjectExists(*this, "table", table); }
bool Database::ViewExists(const QString& view) { return schemaObjectExists(*this, "view", view); }
bool Database::IndexExists(const QString& index) { return schemaObjectExists(*this, "index", index); }

bool Database::ColumnExists(const QString& table, const QString& column)
{
    // An unknown table lists no columns, so the answer is false rather than an error.
    for (const QString& c : Columns(table))
        if (c.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QStringList Database::Tables()
{
    QStringList out;
    // In LIKE a bare underscore stands for any one character; escaped, it hides sqlite_sequence
    // but not a user table named sqlites.
    Statement st = Prepare(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' "
        "ORDER BY name COLLATE NOCASE"));
    while (st.Step())
        out << st.GetText(0);
    return out;
}

QStringList Database::Columns(const QString& table)
{
    QStringList out;
    // The table-valued form takes the table name as a bound value.
    Statement st = Prepare(QStringLiteral("SELECT name FROM pragma_table_info(?1) ORDER BY cid"));
    st.Bind(1, table);
    while (st.Step())
        out << st.GetText(0);
    return out;
}

QString Database::QuoteIdentifier(const QString& name)
{
    QString q = name;
    // Doubling keeps a quote inside the name from ending it: a"b becomes "a""b".
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// ---------------------------------------------------------------- Transaction

Transaction::Transaction(Database& db, bool immediate) : db_(db)
{
    // IMMEDIATE takes the write lock now, so a busy database fails here and not at a later write.
    // If this throws, the destructor does not run and no ROLLBACK is sent.
    db_.Exec(immediate ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"));
}

Transaction::~Transaction()
{
    if (open_) {
        try {
            Rollback();
        } catch (...) {
            // Nothing more can be done while unwinding; SQLite rolls back an
            // open transaction when the connection closes.
        }
    }
}

void Transaction::Commit()
{
    if (!open_)
        throw DbError(QStringLiteral("Transaction already ended"), SQLITE_MISUSE);
    db_.Exec(QStringLiteral("COMMIT"));
    // Reached only when COMMIT succeeded. After a failed one the guard still counts as open, so
    // the caller can try again or the destructor rolls back.
    open_ = false;
}

void Transaction::Rollback()
{
    if (!open_)
        return;
    // Cleared first, so that a ROLLBACK that throws is not tried a second time by the destructor.
    open_ = false;
    // After some errors, such as a full disk, SQLite may already have rolled back by itself;
    // autocommit is then on again and a ROLLBACK would fail for want of a transaction.
    if (db_.IsOpen() && !sqlite3_get_autocommit(db_.handle()))
        db_.Exec(QStringLiteral("ROLLBACK"));
}

}  // namespace db
