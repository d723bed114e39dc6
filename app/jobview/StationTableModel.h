// A read-only snapshot of one query's rows for a station table: the column
// names as the query gives them (captions), the raw values, and a number
// format per column for display. A column of names shows each name isolated
// and with its hidden characters by code; value() keeps the bytes as read.
#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace db {
class Database;
}

class StationTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Runs the query on the database and keeps every row.
    void Fill(db::Database& database, const QString& sql);
    void Clear();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const QStringList& columns() const { return columns_; }
    // The column of a name, compared without case; -1 when none.
    int column(const QString& name) const;
    QVariant value(int row, int col) const;
    QVariant value(int row, const QString& name) const { return value(row, column(name)); }
    void setValue(int row, const QString& name, const QVariant& v);
    void setFormat(int col, const QString& format);
    // The number format the column is shown with ("" none).
    QString format(int col) const;

private:
    void MarkNameColumns();

    QStringList columns_;
    std::vector<bool> names_;
    std::vector<QString> formats_;
    std::vector<std::vector<QVariant>> rows_;
};
