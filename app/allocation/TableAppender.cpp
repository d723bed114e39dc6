/*
 * Builds rows for one table and stores them through a single prepared INSERT. The constructor
 * reads the column list and sizes three parallel arrays by column index: a value, a text, and a
 * flag telling which of the two counts. AddNew clears the row and rewinds the position counter,
 * Set and SetText turn a name into an index and fill that slot, and Update binds the slots and
 * executes. Set, SetText and Update throw unless AddNew has started a row.
 */
#include "app/allocation/TableAppender.h"

#include "platform/db/DbError.h"

#include <algorithm>
#include <string_view>

namespace stationlist {

TableAppender::TableAppender(db::Database& database, const QString& table) : table_(table)
{
    columns_ = database.Columns(table);
    if (columns_.isEmpty())
        throw db::DbError(QStringLiteral("no such table: %1").arg(table), 1);
    // Names and marks are built in the same order, so column i is bound as parameter i + 1:
    // columns a and b give VALUES (?1, ?2).
    QStringList names, marks;
    for (int i = 0; i < columns_.size(); ++i) {
        byName_.insert(columns_.at(i), i);
        names << db::Database::QuoteIdentifier(columns_.at(i));
        marks << QStringLiteral("?%1").arg(i + 1);
    }
    // The three texts go into one arg call, so a percent sign inside a table or column name is not
    // taken for a place mark.
    insert_.emplace(database.Prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);")
                                         .arg(db::Database::QuoteIdentifier(table), names.join(QStringLiteral(", ")),
                                              marks.join(QStringLiteral(", ")))));
    values_.resize(static_cast<std::size_t>(columns_.size()));
    texts_.resize(values_.size());
    isText_.assign(values_.size(), 0);
}

// The n-th name of this row is usually the n-th name of the row before: that
// column is compared first, and a name that is not it is looked up and
// remembered in its place.
int TableAppender::index(const QString& column) const
{
    // The counter moves on before lookup can throw, so a refused name still uses up its position
    // in the row.
    const std::size_t n = nextSet_++;
    if (n < order_.size() && columns_.at(order_[n]) == column)
        return order_[n];
    const int i = lookup(column);
    if (n < order_.size())
        order_[n] = i;
    else if (n == order_.size())
        order_.push_back(i);
    return i;
}

int TableAppender::lookup(const QString& column) const
{
    const auto it = byName_.constFind(column);
    if (it != byName_.constEnd())
        return *it;
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_.at(i).compare(column, Qt::CaseInsensitive) == 0)
            return i;
    throw db::DbError(QStringLiteral("Item not found in this collection: %1.%2").arg(table_, column), 3265);
}

void TableAppender::AddNew()
{
    // A row that was started but not stored is dropped here without an error. order_ is kept,
    // since it is what spares the next row its lookups.
    for (auto& v : values_)
        if (!v.isNull())
            v = QVariant();
    std::fill(isText_.begin(), isText_.end(), 0);
    nextSet_ = 0;
    started_ = true;
}

void TableAppender::Set(const QString& column, const QVariant& value)
{
    if (!started_)
        throw db::DbError(QStringLiteral("Update or CancelUpdate without AddNew or Edit."), 3020);
    const auto i = static_cast<std::size_t>(index(column));
    values_[i] = value;
    isText_[i] = 0;
}

void TableAppender::SetText(const QString& column, const std::string& text)
{
    if (!started_)
        throw db::DbError(QStringLiteral("Update or CancelUpdate without AddNew or Edit."), 3020);
    const auto i = static_cast<std::size_t>(index(column));
    // Only plain ASCII is bound as it stands: other bytes go through QString,
    // which replaces a malformed sequence exactly as Set's copy would.
    const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
    if (!ascii) {
        values_[i] = QString::fromStdString(text);
        isText_[i] = 0;
        return;
    }
    if (!values_[i].isNull())
        values_[i] = QVariant();
    texts_[i] = text;
    isText_[i] = 1;
}

QVariant TableAppender::Get(const QString& column) const
{
    // A read goes through lookup, not index, because it must not advance nextSet_ or change the
    // remembered order.
    const auto i = static_cast<std::size_t>(lookup(column));
    return isText_[i] ? QVariant(QString::fromStdString(texts_[i])) : values_[i];
}

void TableAppender::Update()
{
    if (!started_)
        throw db::DbError(QStringLiteral("Update or CancelUpdate without AddNew or Edit."), 3020);
    insert_->Reset();
    for (std::size_t i = 0; i < values_.size(); ++i) {
        if (isText_[i])
            insert_->Bind(static_cast<int>(i) + 1, std::string_view(texts_[i]));
        else
            insert_->Bind(static_cast<int>(i) + 1, values_[i]);
    }
    // If Execute throws, started_ stays true and added_ is not raised, so the row keeps its values
    // and Update can be called again.
    insert_->Execute();
    started_ = false;
    ++added_;
}

}  // namespace stationlist
