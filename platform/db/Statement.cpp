/*
 * Wraps one sqlite3_stmt: the constructor prepares it, the Bind overloads fill its parameters,
 * Step moves from row to row and the destructor finalizes it. The connection is borrowed and must
 * outlive the statement. Failures in preparing, binding and stepping become a DbError with
 * message, code and SQL. Step sets hasRow_ and Reset clears it; the Get readers refuse to work
 * without a row, while the At readers do not test for one. After a Step, call Reset before binding
 * again, since SQLite refuses new bindings on a running statement.
 */
#include "platform/db/Statement.h"

#include "platform/db/StatementObserver.h"

#include <sqlite3.h>

#include <atomic>
#include <limits>
#include <memory>
#include <utility>

namespace db {

namespace {

QString lastError(sqlite3* db) { return QString::fromUtf8(sqlite3_errmsg(db)); }

// Read on every prepare: an atomic pointer keeps the common case (no observer) one load.
std::atomic<std::shared_ptr<const std::function<void(const QString&)>>> g_observer;

}  // namespace

void SetStatementObserverForTests(std::function<void(const QString& sql)> observer)
{
    g_observer.store(observer ? std::make_shared<const std::function<void(const QString&)>>(std::move(observer))
                              : nullptr);
}

Statement::Statement(sqlite3* db, const QString& sql) : db_(db)
{
    if (!db_)
        throw DbError(QStringLiteral("Database is not open"), SQLITE_MISUSE, sql);
    const QByteArray text = sql.toUtf8();
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v2(db_, text.constData(), static_cast<int>(text.size()), &stmt_, &tail);
    if (rc != SQLITE_OK)
        throw DbError(lastError(db_), rc, sql);
    // Blank text or a lone comment prepares without error but yields no statement.
    if (!stmt_)
        throw DbError(QStringLiteral("No SQL statement"), SQLITE_MISUSE, sql);
    // One statement per Statement: text after it would be silently ignored.
    for (; tail && *tail; ++tail)
        if (*tail != ' ' && *tail != '\t' && *tail != '\n' && *tail != '\r' && *tail != ';') {
            // The destructor does not run when a constructor throws, so the statement is finalized
            // here. Only blanks and semicolons may follow it: even "SELECT 1; -- note" is refused.
            sqlite3_finalize(stmt_);
            stmt_ = nullptr;
            throw DbError(QStringLiteral("More than one SQL statement"), SQLITE_MISUSE, sql);
        }
    // The loaded shared pointer keeps the observer alive through the call, even if another thread
    // replaces it meanwhile.
    if (const auto observe = g_observer.load())
        (*observe)(sql);
}

Statement::~Statement()
{
    // sqlite3_close refuses to close a connection with statements left on it, so this has to run
    // first. stmt_ is null after a move.
    if (stmt_)
        sqlite3_finalize(stmt_);
}

Statement::Statement(Statement&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)),
      stmt_(std::exchange(other.stmt_, nullptr)),
      hasRow_(std::exchange(other.hasRow_, false))
{
}

Statement& Statement::operator=(Statement&& other) noexcept
{
    if (this != &other) {
        if (stmt_)
            sqlite3_finalize(stmt_);
        db_ = std::exchange(other.db_, nullptr);
        stmt_ = std::exchange(other.stmt_, nullptr);
        hasRow_ = std::exchange(other.hasRow_, false);
    }
    return *this;
}

void Statement::check(int rc) const
{
    // Typical failures here are an index outside 1 to ParameterCount and a bind after Step without
    // Reset.
    if (rc != SQLITE_OK)
        throw DbError(lastError(db_), rc, Sql());
}

Statement& Statement::Bind(int index, int value)
{
    check(sqlite3_bind_int(stmt_, index, value));
    return *this;
}

Statement& Statement::Bind(int index, qint64 value)
{
    check(sqlite3_bind_int64(stmt_, index, value));
    return *this;
}

Statement& Statement::Bind(int index, double value)
{
    check(sqlite3_bind_double(stmt_, index, value));
    return *this;
}

Statement& Statement::Bind(int index, bool value) { return Bind(index, value ? 1 : 0); }

Statement& Statement::Bind(int index, const QString& value)
{
    if (value.isNull())
        return Bind(index, std::string_view(""));
    // utf8 is destroyed on return, so SQLITE_TRANSIENT has SQLite take its own copy.
    const QByteArray utf8 = value.toUtf8();
    check(sqlite3_bind_text64(stmt_, index, utf8.constData(), static_cast<sqlite3_uint64>(utf8.size()),
                              SQLITE_TRANSIENT, SQLITE_UTF8));
    return *this;
}

Statement& Statement::Bind(int index, const char* value)
{
    if (!value)
        return Bind(index, nullptr);
    return Bind(index, std::string_view(value));
}

Statement& Statement::Bind(int index, std::string_view value)
{
    // A view whose data() is null binds NULL, while an empty view with a pointer, such as one made
    // from "", binds empty text.
    check(sqlite3_bind_text64(stmt_, index, value.data(), static_cast<sqlite3_uint64>(value.size()),
                              SQLITE_TRANSIENT, SQLITE_UTF8));
    return *this;
}

Statement& Statement::BindInPlace(int index, std::string_view utf8)
{
    check(sqlite3_bind_text64(stmt_, index, utf8.data(), static_cast<sqlite3_uint64>(utf8.size()), SQLITE_STATIC,
                              SQLITE_UTF8));
    return *this;
}

Statement& Statement::Bind(int index, std::nullptr_t)
{
    check(sqlite3_bind_null(stmt_, index));
    return *this;
}

Statement& Statement::BindBlob(int index, const QByteArray& bytes)
{
    check(sqlite3_bind_blob64(stmt_, index, bytes.constData(), static_cast<sqlite3_uint64>(bytes.size()),
                              SQLITE_TRANSIENT));
    return *this;
}

Statement& Statement::Bind(int index, const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return Bind(index, nullptr);
    // Types that may exceed int go through the 64-bit overload: an unsigned 3000000000 would not
    // fit int. Types not listed, dates among them, are bound as the text toString gives.
    switch (value.typeId()) {
    case QMetaType::Bool: return Bind(index, value.toBool());
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar: return Bind(index, value.toInt());
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong: return Bind(index, value.toLongLong());
    case QMetaType::Float:
    case QMetaType::Double: return Bind(index, value.toDouble());
    case QMetaType::QByteArray: return BindBlob(index, value.toByteArray());
    default: return Bind(index, value.toString());
    }
}

int Statement::ParameterIndex(const char* name) const
{
    // SQLite answers 0 for an unknown name. The prefix counts: "id" does not find ":id".
    int i = sqlite3_bind_parameter_index(stmt_, name);
    if (i == 0)
        throw DbError(QStringLiteral("No parameter named ") + QString::fromUtf8(name), SQLITE_RANGE, Sql());
    return i;
}

// This is the highest parameter number, not how many are written: "?3" alone gives 3.
int Statement::ParameterCount() const { return sqlite3_bind_parameter_count(stmt_); }

bool Statement::Step()
{
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
        hasRow_ = true;
        return true;
    }
    hasRow_ = false;
    if (rc == SQLITE_DONE)
        return false;
    // sqlite3_reset gives the statement's own error code and leaves the
    // statement usable again.
    const QString msg = lastError(db_);
    sqlite3_reset(stmt_);
    throw DbError(msg, rc, Sql());
}

int Statement::Execute()
{
    while (Step()) {
    }
    // sqlite3_changes belongs to the connection and is set only by INSERT, UPDATE and DELETE;
    // after other statements it still holds an earlier count.
    const int changed = sqlite3_changes(db_);
    Reset();
    return changed;
}

void Statement::Reset()
{
    hasRow_ = false;
    sqlite3_reset(stmt_);
}

void Statement::ClearBindings() { sqlite3_clear_bindings(stmt_); }

int Statement::ColumnCount() const { return sqlite3_column_count(stmt_); }

QString Statement::ColumnName(int col) const
{
    if (col < 0 || col >= ColumnCount())
        throw DbError(QStringLiteral("No column %1").arg(col), SQLITE_RANGE, Sql());
    return QString::fromUtf8(sqlite3_column_name(stmt_, col));
}

int Statement::FindColumn(const QString& name) const
{
    // With duplicate names the first column wins. Each call scans the names again, so look the
    // index up once before a long loop.
    const int n = ColumnCount();
    for (int i = 0; i < n; ++i)
        if (QString::fromUtf8(sqlite3_column_name(stmt_, i)).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int Statement::ColumnIndex(const QString& name) const
{
    const int i = FindColumn(name);
    if (i < 0)
        throw DbError(QStringLiteral("No column named ") + name, SQLITE_RANGE, Sql());
    return i;
}

void Statement::checkColumn(int col) const
{
    if (!hasRow_)
        throw DbError(QStringLiteral("No current row"), SQLITE_MISUSE, Sql());
    if (col < 0 || col >= ColumnCount())
        throw DbError(QStringLiteral("No column %1").arg(col), SQLITE_RANGE, Sql());
}

bool Statement::IsNull(int col) const
{
    checkColumn(col);
    return sqlite3_column_type(stmt_, col) == SQLITE_NULL;
}

int Statement::GetInt(int col) const
{
    // Values beyond 32 bits do not fit this reader; GetInt64 is the one for them.
    checkColumn(col);
    return sqlite3_column_int(stmt_, col);
}

qint64 Statement::GetInt64(int col) const
{
    checkColumn(col);
    return sqlite3_column_int64(stmt_, col);
}

double Statement::GetDouble(int col) const
{
    checkColumn(col);
    return sqlite3_column_double(stmt_, col);
}

QString Statement::GetText(int col) const
{
    checkColumn(col);
    // The text call comes first because it may convert the value, and the byte count must be that
    // of the UTF-8 result.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    const int n = sqlite3_column_bytes(stmt_, col);
    return p ? QString::fromUtf8(p, n) : QString();
}

QByteArray Statement::GetBlob(int col) const
{
    checkColumn(col);
    // SQLite returns null for a zero-length blob as well as for NULL, so both come back as a null
    // QByteArray.
    const void* p = sqlite3_column_blob(stmt_, col);
    const int n = sqlite3_column_bytes(stmt_, col);
    return p ? QByteArray(static_cast<const char*>(p), n) : QByteArray();
}

QVariant Statement::GetValue(int col) const
{
    checkColumn(col);
    // The type is read before any value, as a conversion by a column read would make it
    // unreliable.
    switch (sqlite3_column_type(stmt_, col)) {
    case SQLITE_INTEGER: return QVariant::fromValue<qint64>(sqlite3_column_int64(stmt_, col));
    case SQLITE_FLOAT: return sqlite3_column_double(stmt_, col);
    case SQLITE_TEXT: return GetText(col);
    case SQLITE_BLOB: return GetBlob(col);
    default: return QVariant();
    }
}

// Asks SQLite itself rather than hasRow_; ColumnCount would not do, as it is the same with or
// without a row.
bool Statement::HasRowValues() const { return sqlite3_data_count(stmt_) != 0; }

Statement::ValueType Statement::TypeAt(int col) const
{
    return static_cast<ValueType>(sqlite3_column_type(stmt_, col));
}

std::int64_t Statement::Int64At(int col) const { return sqlite3_column_int64(stmt_, col); }

double Statement::DoubleAt(int col) const { return sqlite3_column_double(stmt_, col); }

std::string_view Statement::TextAt(int col) const
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    if (!p)
        return {};
    return {p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col))};
}

std::string_view Statement::BlobAt(int col) const
{
    const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, col));
    if (!p)
        return {};
    return {p, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col))};
}

// Gives the text as prepared, with placeholders and no bound values; after a move it is empty.
QString Statement::Sql() const { return stmt_ ? QString::fromUtf8(sqlite3_sql(stmt_)) : QString(); }

}  // namespace db
