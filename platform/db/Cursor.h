// A recordset-like cursor for windows that walk rows: the query runs once, its
// rows are held in memory, and the caller moves over them (MoveFirst, MoveNext,
// MovePrevious, MoveLast) testing Eof()/Bof() and reading fields by name or
// index. Read-only: changes go through bound UPDATE/INSERT statements.
#pragma once

#include "platform/db/Database.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace db {

class Cursor {
public:
    Cursor() = default;
    // Runs the statement from its current bindings.
    explicit Cursor(Statement& st);
    template <typename... Args>
    Cursor(Database& database, const QString& sql, const Args&... args)
    {
        Statement st = database.Prepare(sql);
        st.BindAll(args...);
        load(st);
    }

    int RecordCount() const { return static_cast<int>(rows_.size()); }
    bool Eof() const { return pos_ >= RecordCount(); }
    bool Bof() const { return pos_ < 0 || rows_.empty(); }
    // Current row, 0-based; RecordCount() past the end, -1 before the start.
    int AbsolutePosition() const { return pos_; }
    void MoveFirst() { pos_ = 0; }
    void MoveLast() { pos_ = rows_.empty() ? 0 : RecordCount() - 1; }
    void MoveNext();
    void MovePrevious();
    void Move(int row);  // to a row number, clamped to -1 .. RecordCount()

    int FieldCount() const { return static_cast<int>(names_.size()); }
    QString FieldName(int index) const;
    const QStringList& FieldNames() const { return names_; }
    bool HasField(const QString& name) const { return findField(name) >= 0; }

    // Fields of the current row; throws DbError outside the rows or for an
    // unknown field name (compared without regard to case).
    QVariant Field(const QString& name) const;
    QVariant Field(int index) const;
    // The current row's field itself, not a copy, for loops over many rows:
    // it stays as it is while the cursor lives (moving does not change it).
    const QVariant& FieldRef(int index) const;
    bool IsNull(const QString& name) const { return Field(name).isNull(); }
    QString Text(const QString& name) const { return Field(name).toString(); }
    int Int(const QString& name) const { return Field(name).toInt(); }
    qint64 Int64(const QString& name) const { return Field(name).toLongLong(); }
    double Double(const QString& name) const { return Field(name).toDouble(); }

private:
    void load(Statement& st);
    int findField(const QString& name) const;
    int fieldIndex(const QString& name) const;
    const std::vector<QVariant>& row() const;

    QStringList names_;
    std::vector<std::vector<QVariant>> rows_;
    int pos_ = 0;
};

}  // namespace db
