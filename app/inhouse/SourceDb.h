#pragma once
// The in-house tools read databases made outside the program (CDBS, ULS,
// ship and reserved call lists) and their own study databases: each is
// checked before use, and a missing file, table or column is named in the
// error (std::runtime_error) rather than met half-way through a run.

#include "platform/db/Database.h"

#include <QString>
#include <QStringList>

namespace sourcedb {

// `what` names the database in messages ("CDBS database", "study database").
void RequireFile(const QString& path, const QString& what);
db::Database OpenReadOnly(const QString& path, const QString& what);
void RequireTable(db::Database& d, const QString& what, const QString& table);
void RequireColumns(db::Database& d, const QString& what, const QString& table, const QStringList& columns);

}  // namespace sourcedb
