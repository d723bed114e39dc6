#pragma once
// Appending rows to one table, the way a table-type recordset does: AddNew
// starts a row with every column Null, Set fills columns by name (compared
// without case), Update stores it with one prepared INSERT whose values are
// all bound. The column list is read from the table once.
//
// A list writes tens of thousands of rows of some forty columns, the same
// columns in the same order each row: the appender remembers which column the
// n-th Set of the previous row named, so a row's names are found without a
// search, and SetText binds a UTF-8 text as it is, without a QString between.

#include "platform/db/Database.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <string>
#include <vector>

namespace stationlist {

class TableAppender {
public:
    TableAppender(db::Database& database, const QString& table);

    void AddNew();
    // Throws db::DbError for a column the table does not have, or when no row
    // has been started.
    void Set(const QString& column, const QVariant& value);
    // The same for a text given as UTF-8: stored exactly as Set would store
    // QString::fromStdString(text).
    void SetText(const QString& column, const std::string& text);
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
    int lookup(const QString& column) const;

    QString table_;
    QStringList columns_;
    QHash<QString, int> byName_;  // exact names; other letter cases are searched
    std::optional<db::Statement> insert_;
    std::vector<QVariant> values_;
    // The UTF-8 text of a column set by SetText (its QVariant then stays
    // Null); texts_[i] is meaningful only while isText_[i].
    std::vector<std::string> texts_;
    std::vector<char> isText_;
    // The columns named by the Sets of the previous row, in order.
    mutable std::vector<int> order_;
    mutable std::size_t nextSet_ = 0;
    bool started_ = false;
    int added_ = 0;
};

}  // namespace stationlist
