/*
 * Stops a run early when a database lacks something it needs, with the first missing thing in the
 * error. The checks build on each other: opening tests the file first, and the column check tests
 * the table first, so a wrong database is reported by its missing table rather than by a column.
 */
#include "app/inhouse/SourceDb.h"

#include <QDir>
#include <QFileInfo>

#include <stdexcept>

namespace sourcedb {

void RequireFile(const QString& path, const QString& what)
{
    // A blank path and a path that names a folder fail here just like a missing file.
    if (path.trimmed().isEmpty() || !QFileInfo(path).isFile())
        throw std::runtime_error(
            QStringLiteral("The %1 %2 was not found.").arg(what, QDir::toNativeSeparators(path)).toStdString());
}

db::Database OpenReadOnly(const QString& path, const QString& what)
{
    RequireFile(path, what);
    return db::Database(path, db::OpenMode::ReadOnly);
}

void RequireTable(db::Database& d, const QString& what, const QString& table)
{
    if (!d.TableExists(table))
        throw std::runtime_error(QStringLiteral("The %1 %2 has no table %3.")
                                     .arg(what, QDir::toNativeSeparators(d.path()), table)
                                     .toStdString());
}

void RequireColumns(db::Database& d, const QString& what, const QString& table, const QStringList& columns)
{
    RequireTable(d, what, table);
    for (const QString& c : columns)
        if (!d.ColumnExists(table, c))
            throw std::runtime_error(
                QStringLiteral("The %1's table %2 has no column %3.").arg(what, table, c).toStdString());
}

}  // namespace sourcedb
