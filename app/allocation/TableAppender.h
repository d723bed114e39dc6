#pragma once
// Appending rows to one table, the way a table-type recordset does: AddNew
// starts a row with every column Null, Set fills columns by name (compared
// without case), Update stores it with one prepared INSERT whose values are
// all bound. The column list is read from the table once.

#include "platform/db/Database.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <vector>

namespace stationlist {

class TableAppender {
public:
    TableAppender(db::Database& database, const QString& table);

    void AddNew();
    // Throws db::DbError for a column the table does not have, or when no row
    // has been started.
    void Set(const QString& column, const QVariant& value);
    QVariant Get(const QString& column) const;
    // Stores the started row; the next Set needs a new AddNew.
    void Update();
    // Forgets the started row.
    void CancelUpdate() { started_ = false; }

    bool Started() const { return started_; }
    int RowsAdded() const { return added_; }
    const QString& Table() const { return table_; }

private:
    int index(const QString& column) const;

    QString table_;
    QStringList columns_;
    QHash<QString, int> byName_;  // exact names; other letter cases are searched
    std::optional<db::Statement> insert_;
    std::vector<QVariant> values_;
    bool started_ = false;
    int added_ = 0;
};

}  // namespace stationlist
