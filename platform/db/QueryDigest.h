// The rows of one or more queries, hashed as they are read: the same rows
// give the same digest whether they are only read or made into something.
// The rows are hashed on their own and joined with a setting only in Hex, so
// that the rows' part may be kept and joined with the setting again later.
#pragma once

#include "platform/db/ByteDigest.h"
#include "platform/db/Statement.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

namespace db {

class QueryDigest {
public:
    explicit QueryDigest(QString setting) : setting_(std::move(setting)) {}
    // A query: its column names, then each row as Row reads it.
    void Begin(Statement& st)
    {
        st_ = &st;
        ++query_;
        columns_ = st.ColumnCount();
        d_.AddValue(columns_);
        for (int c = 0; c < columns_; ++c)
            d_.AddText(st.ColumnName(c));
    }
    // The current row of the query begun last: every value with its kind
    // (its bytes, RowBytes, hashed). Reading many rows, the caller holds the
    // connection's lock (ConnectionLock).
    void Row()
    {
        using T = Statement::ValueType;
        bytes_.clear();
        bytes_.push_back(static_cast<char>(query_));
        for (int c = 0; c < columns_; ++c) {
            const T type = st_->TypeAt(c);
            bytes_.push_back(static_cast<char>(type));
            switch (type) {
            case T::Integer: {
                const std::int64_t i = st_->Int64At(c);
                bytes_.append(reinterpret_cast<const char*>(&i), sizeof i);
                break;
            }
            case T::Float: {
                const double x = st_->DoubleAt(c);
                bytes_.append(reinterpret_cast<const char*>(&x), sizeof x);
                break;
            }
            case T::Text:
            case T::Blob: {
                const std::string_view v = type == T::Text ? st_->TextAt(c) : st_->BlobAt(c);
                const auto size = static_cast<std::uint64_t>(v.size());
                bytes_.append(reinterpret_cast<const char*>(&size), sizeof size);
                bytes_.append(v);
                break;
            }
            default: break;
            }
        }
        // Hashed whole: the kinds and sizes in it keep two rows apart.
        d_.Add(bytes_.data(), bytes_.size());
        ++rows_;
    }
    // A mark of the caller's among the rows (a query that could not be made).
    template <class T>
    void AddMark(const T& v)
    {
        d_.AddValue(v);
    }
    std::size_t Rows() const { return rows_; }
    // Rows read that are not to be counted (rows of a side query).
    void SetRows(std::size_t rows) { rows_ = rows; }
    // The query the row read last came from (its values valid until it
    // steps on).
    const Statement& Query() const { return *st_; }
    // The row read last, as bytes: which query it came from, and each value
    // with its kind.
    const std::string& RowBytes() const { return bytes_; }
    QString Hex() const { return Joined(setting_, RowsHex(), rows_); }
    QString RowsHex() const { return d_.Hex(static_cast<std::uint64_t>(rows_)); }
    // What Hex gives under `setting` for rows whose RowsHex is `rowsHex`.
    static QString Joined(const QString& setting, const QString& rowsHex, std::size_t rows)
    {
        ByteDigest d;
        d.AddText(setting);
        d.AddText(rowsHex);
        return d.Hex(static_cast<std::uint64_t>(rows));
    }

private:
    QString setting_;
    ByteDigest d_;
    const Statement* st_ = nullptr;
    int columns_ = 0;
    std::size_t rows_ = 0;
    std::string bytes_;  // of the row read last
    int query_ = 0;      // queries begun
};

}  // namespace db
