#include "app/allocation/TableAppender.h"

#include "platform/db/DbError.h"

namespace stationlist {

TableAppender::TableAppender(db::Database& database, const QString& table) : table_(table)
{
    columns_ = database.Columns(table);
    if (columns_.isEmpty())
        throw db::DbError(QStringLiteral("no such table: %1").arg(table), 1);
    QStringList names, marks;
    for (int i = 0; i < columns_.size(); ++i) {
        byName_.insert(columns_.at(i), i);
        names << db::Database::QuoteIdentifier(columns_.at(i));
        marks << QStringLiteral("?%1").arg(i + 1);
    }
    insert_.emplace(database.Prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3);")
                                         .arg(db::Database::QuoteIdentifier(table), names.join(QStringLiteral(", ")),
                                              marks.join(QStringLiteral(", ")))));
    values_.resize(static_cast<std::size_t>(columns_.size()));
}

int TableAppender::index(const QString& column) const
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
    for (auto& v : values_)
        v = QVariant();
    started_ = true;
}

void TableAppender::Set(const QString& column, const QVariant& value)
{
    if (!started_)
        throw db::DbError(QStringLiteral("Update or CancelUpdate without AddNew or Edit."), 3020);
    values_[static_cast<std::size_t>(index(column))] = value;
}

QVariant TableAppender::Get(const QString& column) const
{
    return values_[static_cast<std::size_t>(index(column))];
}

void TableAppender::Update()
{
    if (!started_)
        throw db::DbError(QStringLiteral("Update or CancelUpdate without AddNew or Edit."), 3020);
    insert_->Reset();
    for (std::size_t i = 0; i < values_.size(); ++i)
        insert_->Bind(static_cast<int>(i) + 1, values_[i]);
    insert_->Execute();
    started_ = false;
    ++added_;
}

}  // namespace stationlist
