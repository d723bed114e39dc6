/*
 * Reads a whole query result into memory and serves it to Qt views. Fill replaces captions, rows,
 * formats and name flags inside one model reset, and data() then picks the display form of a cell
 * by its column. formats_ and names_ run parallel to columns_, so they must be rebuilt whenever
 * the columns change.
 */
#include "app/jobview/StationTableModel.h"

#include "app/jobview/modStationTables.h"
#include "app/core/StationNames.h"
#include "platform/db/Database.h"
#include "platform/db/Statement.h"

// Formats set earlier are dropped here, so setFormat belongs after Fill. An SQL error reaches the
// caller, but only after the model is consistent again.
void StationTableModel::Fill(db::Database& database, const QString& sql)
{
    beginResetModel();
    columns_.clear();
    rows_.clear();
    try {
        db::Statement st = database.Prepare(sql);
        const int n = st.ColumnCount();
        for (int c = 0; c < n; ++c)
            columns_ << st.ColumnName(c);
        while (st.Step()) {
            std::vector<QVariant> row;
            row.reserve(static_cast<std::size_t>(n));
            for (int c = 0; c < n; ++c)
                row.push_back(st.GetValue(c));
            rows_.push_back(std::move(row));
        }
    } catch (...) {
        // Rows read before the error stay. The per-column vectors still have to match columns_,
        // since data() indexes them with at(), and the reset must be closed before the exception
        // leaves or attached views would stay in mid-reset.
        formats_.assign(static_cast<std::size_t>(columns_.size()), QString());
        MarkNameColumns();
        endResetModel();
        throw;
    }
    formats_.assign(static_cast<std::size_t>(columns_.size()), QString());
    MarkNameColumns();
    endResetModel();
}

void StationTableModel::Clear()
{
    beginResetModel();
    columns_.clear();
    rows_.clear();
    formats_.clear();
    names_.clear();
    endResetModel();
}

void StationTableModel::MarkNameColumns()
{
    names_.clear();
    for (const QString& caption : columns_)
        names_.push_back(stationnames::IsNameColumn(caption));
}

int StationTableModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is a cell, and cells of a flat table have no children.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int StationTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant StationTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    const QVariant v = value(index.row(), index.column());
    // The name flag wins over the number format, so a format set on a name column has no effect on
    // display.
    if (names_.at(static_cast<std::size_t>(index.column())))
        return stationnames::NameCell(v);
    return stationtables::FormatCell(formats_.at(static_cast<std::size_t>(index.column())), v);
}

QVariant StationTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return section >= 0 && section < columns_.size() ? QVariant(columns_.at(section)) : QVariant();
    // Row headers count from 1 while sections count from 0.
    return section + 1;
}

int StationTableModel::column(const QString& name) const
{
    // When two captions differ only in case or are equal, the leftmost column is found.
    for (int c = 0; c < columns_.size(); ++c)
        if (columns_.at(c).compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

QVariant StationTableModel::value(int row, int col) const
{
    // A column of -1 from column() lands here too, so looking up an unknown name yields an invalid
    // QVariant.
    if (row < 0 || row >= static_cast<int>(rows_.size()) || col < 0 || col >= columns_.size())
        return {};
    return rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
}

void StationTableModel::setValue(int row, const QString& name, const QVariant& v)
{
    const int col = column(name);
    if (row < 0 || row >= static_cast<int>(rows_.size()) || col < 0)
        return;
    // Only the snapshot changes; nothing is written back to the database.
    rows_[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = v;
    emit dataChanged(index(row, col), index(row, col));
}

QString StationTableModel::format(int col) const
{
    return col >= 0 && col < static_cast<int>(formats_.size()) ? formats_[static_cast<std::size_t>(col)] : QString();
}

void StationTableModel::setFormat(int col, const QString& format)
{
    if (col >= 0 && col < static_cast<int>(formats_.size()))
        formats_[static_cast<std::size_t>(col)] = format;
}
