// The values a damaged or edited database can hold in a column, and the edit
// of a fresh copy of the file that each case of a walk starts from: the walks
// of bad values share them, so each gives every column the same values.
#pragma once

#include "platform/db/Database.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace testutil {

// Whatever a column's declared type: SQLite keeps what it is given (a text
// stays a text in an int column unless it reads as a number).
struct BadValue {
    const char* name;
    QVariant value;
};
inline const std::vector<BadValue>& BadValues()
{
    static const std::vector<BadValue> v{{"NULL", QVariant()},
                                         {"empty", QVariant(QStringLiteral(""))},
                                         {"zero", QVariant(0)},
                                         {"negative", QVariant(-1)},
                                         {"out of range", QVariant(1e300)},
                                         {"text", QVariant(QStringLiteral("abc"))},
                                         {"long text", QVariant(QString(300, QLatin1Char('x')))}};
    return v;
}

// A station's row in a table of `columns`: the first of `keys` the table has,
// as "column = value"; empty where it has none of them (no row of the station).
inline QString RowByKeys(const QStringList& columns, std::initializer_list<std::pair<const char*, qint64>> keys)
{
    for (const auto& [column, value] : keys)
        if (columns.contains(QLatin1String(column), Qt::CaseInsensitive))
            return QStringLiteral("%1 = %2").arg(QLatin1String(column)).arg(value);
    return {};
}

// Every bad value given to each of `columns` in the row `where` of `table`,
// then that row deleted (a row without its key): `edit(what, sql, value, bind)`.
template <class Edit>
void EachBadEdit(const QString& table, const QStringList& columns, const QString& where, Edit&& edit)
{
    for (const QString& c : columns)
        for (const BadValue& b : BadValues())
            edit((table + QLatin1Char('.') + c).toStdString() + " " + b.name,
                 QStringLiteral("UPDATE %1 SET %2 = ?1 WHERE %3;").arg(table, c, where), b.value, true);
    edit(table.toStdString() + " row missing", QStringLiteral("DELETE FROM %1 WHERE %2;").arg(table, where),
         QVariant(), false);
}

// `work` made a fresh copy of `pristine` with `sql` run on it (bound to
// `value` where `bind`). False where the schema refuses the edit (a NOT NULL
// column: no file of this schema holds it), where it reached no row, or
// where the copy could not be made (a failure of the test).
inline bool EditedCopy(const QString& pristine, const QString& work, const QString& sql, const QVariant& value,
                       bool bind)
{
    QFile::remove(work);
    if (!QFile::copy(pristine, work)) {
        ADD_FAILURE() << "no copy of " << pristine.toStdString() << " at " << work.toStdString();
        return false;
    }
    db::Database d(work, db::OpenMode::ReadWrite);
    try {
        if (bind)
            d.Execute(sql, value);
        else
            d.Exec(sql);
    } catch (const db::DbError&) {
        return false;
    }
    // An edit that reached no row (the station has none in that table) is
    // no case: a walk counts only the edits that changed the file.
    return d.Changes() > 0;
}

}  // namespace testutil
