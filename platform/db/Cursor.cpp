/*
 * Copies a statement's whole result into memory and then serves it by position. Loading fills the
 * names and rows and puts the position on row 0; the moves keep it within -1 .. RecordCount(), and
 * the field readers go through row(), which throws at either of those ends.
 */
#include "platform/db/Cursor.h"

#include <sqlite3.h>

namespace db {

Cursor::Cursor(Statement& st) { load(st); }

void Cursor::load(Statement& st)
{
    const int n = st.ColumnCount();
    names_.clear();
    for (int i = 0; i < n; ++i)
        names_ << st.ColumnName(i);
    rows_.clear();
    while (st.Step()) {
        std::vector<QVariant> row;
        row.reserve(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            row.push_back(st.GetValue(i));
        rows_.push_back(std::move(row));
    }
    st.Reset();
    // Without rows 0 equals RecordCount(), so Eof() and Bof() are both true at once.
    pos_ = 0;
}

void Cursor::MoveNext()
{
    // With 3 rows the position goes from 2 to 3, which is Eof(), and further calls leave it there.
    if (pos_ < RecordCount())
        ++pos_;
}

void Cursor::MovePrevious()
{
    if (pos_ >= 0)
        --pos_;
}

void Cursor::Move(int row)
{
    if (row < -1)
        row = -1;
    if (row > RecordCount())
        row = RecordCount();
    pos_ = row;
}

QString Cursor::FieldName(int index) const
{
    if (index < 0 || index >= FieldCount())
        throw DbError(QStringLiteral("No field %1").arg(index), SQLITE_RANGE);
    return names_[index];
}

// The first match wins: where two columns share a name, the later one can be read by index only.
int Cursor::findField(const QString& name) const
{
    // Case folding here maps each UTF-16 unit to one unit, so names of another
    // length never match: only the few of the same length are compared.
    for (int i = 0; i < names_.size(); ++i)
        if (names_[i].size() == name.size() && names_[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int Cursor::fieldIndex(const QString& name) const
{
    const int i = findField(name);
    if (i < 0)
        throw DbError(QStringLiteral("No field named ") + name, SQLITE_RANGE);
    return i;
}

const std::vector<QVariant>& Cursor::row() const
{
    if (pos_ < 0 || pos_ >= RecordCount())
        throw DbError(QStringLiteral("No current record (BOF or EOF)"), SQLITE_MISUSE);
    return rows_[static_cast<size_t>(pos_)];
}

QVariant Cursor::Field(const QString& name) const
{
    // The name is looked up before the row, so an unknown name gives SQLITE_RANGE even when there
    // is no current row.
    const int i = fieldIndex(name);
    return row()[static_cast<size_t>(i)];
}

QVariant Cursor::Field(int index) const
{
    return FieldRef(index);
}

const QVariant& Cursor::FieldRef(int index) const
{
    if (index < 0 || index >= FieldCount())
        throw DbError(QStringLiteral("No field %1").arg(index), SQLITE_RANGE);
    return row()[static_cast<size_t>(index)];
}

}  // namespace db
