// A prepared SQLite statement. Values always travel as bound parameters
// (1-based "?" positions or ":name"), never spliced into the SQL text, so user
// text with quotes or wildcards is stored and matched as it is.
#pragma once

#include "platform/db/DbError.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

class Statement {
public:
    Statement(sqlite3* db, const QString& sql);
    ~Statement();
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&& other) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Binding (index 1-based). Text is bound as UTF-8.
    Statement& Bind(int index, int value);
    Statement& Bind(int index, qint64 value);
    Statement& Bind(int index, double value);
    Statement& Bind(int index, bool value);  // 1 / 0
    // A null QString binds the empty text; bind nullptr or a null QVariant for NULL.
    Statement& Bind(int index, const QString& value);
    Statement& Bind(int index, const char* value);
    Statement& Bind(int index, std::string_view value);
    Statement& Bind(int index, std::nullptr_t);
    // Text bound where it lies, not copied: it must stay until the statement
    // has stepped (or is bound again).
    Statement& BindInPlace(int index, std::string_view utf8);
    // Other whole-number types (long, unsigned, short, ...) as 64-bit.
    template <typename T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, int> &&
                 !std::is_same_v<T, qint64> && !std::is_same_v<T, char>)
    Statement& Bind(int index, T value)
    {
        return Bind(index, static_cast<qint64>(value));
    }
    Statement& BindBlob(int index, const QByteArray& bytes);
    // A null QVariant binds NULL; numbers, text, byte arrays by their type.
    Statement& Bind(int index, const QVariant& value);
    // ":name" / "@name" / "$name" parameters; throws when the SQL has no such name.
    template <typename T>
    Statement& Bind(const char* name, const T& value) { return Bind(ParameterIndex(name), value); }
    int ParameterIndex(const char* name) const;
    int ParameterCount() const;

    // Binds the arguments to positions 1, 2, ... in order.
    template <typename... Args>
    Statement& BindAll(const Args&... args)
    {
        int i = 0;
        (Bind(++i, args), ...);
        return *this;
    }

    // Runs one step: true while a row is available.
    bool Step();
    // Runs a statement that returns no rows; returns the rows changed.
    int Execute();
    void Reset();          // keeps the bindings
    void ClearBindings();

    int ColumnCount() const;
    QString ColumnName(int col) const;
    // Index of a result column by name, compared without regard to case; -1
    // when there is none.
    int FindColumn(const QString& name) const;
    // Same, throwing DbError when there is none.
    int ColumnIndex(const QString& name) const;

    // Typed reads of the current row (0-based column). NULL reads as 0 / "" /
    // empty; IsNull tells them apart.
    bool IsNull(int col) const;
    int GetInt(int col) const;
    qint64 GetInt64(int col) const;
    double GetDouble(int col) const;
    QString GetText(int col) const;
    QByteArray GetBlob(int col) const;
    QVariant GetValue(int col) const;  // null QVariant for NULL

    bool IsNull(const QString& column) const { return IsNull(ColumnIndex(column)); }
    int GetInt(const QString& column) const { return GetInt(ColumnIndex(column)); }
    qint64 GetInt64(const QString& column) const { return GetInt64(ColumnIndex(column)); }
    double GetDouble(const QString& column) const { return GetDouble(ColumnIndex(column)); }
    QString GetText(const QString& column) const { return GetText(ColumnIndex(column)); }
    QByteArray GetBlob(const QString& column) const { return GetBlob(ColumnIndex(column)); }
    QVariant GetValue(const QString& column) const { return GetValue(ColumnIndex(column)); }

    // The current row's values as SQLite holds them, for loops over many
    // rows: no conversion, and no check of the column (a valid one of a row
    // that Step has just given). Text and Blob views hold until the next step.
    // (The numbers are SQLite's own type codes.)
    enum class ValueType : int { Integer = 1, Float = 2, Text = 3, Blob = 4, Null = 5 };
    bool HasRowValues() const;  // false before the first row and after the last
    ValueType TypeAt(int col) const;
    std::int64_t Int64At(int col) const;
    double DoubleAt(int col) const;
    std::string_view TextAt(int col) const;  // UTF-8; empty for Null
    std::string_view BlobAt(int col) const;

    QString Sql() const;
    sqlite3_stmt* handle() const { return stmt_; }

private:
    void check(int rc) const;
    void checkColumn(int col) const;

    sqlite3* db_ = nullptr;
    sqlite3_stmt* stmt_ = nullptr;
    bool hasRow_ = false;
};

}  // namespace db
