// Rows of values laid out in memory, to be stored later (or on another
// thread) without a call per value: a row image is its values one after the
// other, each a tag byte and the value's bytes.
//
//   tag  bytes that follow
//   'i'  8: a signed 64-bit integer, in the host's byte order
//   'd'  8: an IEEE double, in the host's byte order
//   't'  8 + n: the byte count n (unsigned 64-bit), then n bytes of UTF-8
//   'n'  0: Null
//
// An image is read only by the process that made it (never stored as bytes).
#pragma once

#include "platform/db/Database.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace db {

namespace rowimage {

inline void PutInt(std::string& out, std::int64_t v)
{
    out.push_back('i');
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}
inline void PutDouble(std::string& out, double v)
{
    out.push_back('d');
    out.append(reinterpret_cast<const char*>(&v), sizeof v);
}
inline void PutText(std::string& out, std::string_view utf8)
{
    out.push_back('t');
    const auto n = static_cast<std::uint64_t>(utf8.size());
    out.append(reinterpret_cast<const char*>(&n), sizeof n);
    out.append(utf8);
}
inline void PutNull(std::string& out) { out.push_back('n'); }

template <class T>
T Take(const char*& p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    p += sizeof v;
    return v;
}

// Moves `p` past one value.
inline void SkipValue(const char*& p)
{
    switch (*p++) {
    case 'i': p += sizeof(std::int64_t); break;
    case 'd': p += sizeof(double); break;
    case 't': p += static_cast<std::size_t>(Take<std::uint64_t>(p)); break;
    default: break;
    }
}

}  // namespace rowimage

// Binds the `count` values of the image at `p` to parameters 1..count and
// moves `p` past them. Texts are bound where they lie: the image must stay
// until the statement has stepped.
void BindRowImage(Statement& st, const char*& p, std::size_t count);

// Stores row images into a table with one statement per run of rows
// (INSERT ... SELECT from a table-valued function over the images), where a
// prepared INSERT per row would bind, step and reset each.
class ImageTransfer;

class RowImageInserter {
public:
    // `columns`: the table's columns the images' values go to, in order.
    // Throws DbError when the insert cannot be prepared. `transfer`, when
    // given (and outliving the transaction the rows are stored in): a run of
    // rows that covers all the table's columns may be laid out as SQLite
    // stores them and copied in whole (TableImage.h), the same rows.
    RowImageInserter(Database& database, const QString& table, const QStringList& columns,
                     ImageTransfer* transfer = nullptr);
    // Stores the rows `next` gives, in order, until it gives nullptr. Each is
    // read straight from its image, which must stay where it is until the
    // call returns.
    void Insert(const std::function<const char*()>& next);

    // The most values a row of the one-statement form may have; a table of
    // more columns is stored row by row.
    static constexpr std::size_t kMaxColumns = 64;

private:
    void insertRun(const std::function<const char*()>& next);
    // True when the rows `next` gives were stored as a table image; `taken`
    // holds them otherwise, to be stored the ordinary way.
    bool transferred(const std::function<const char*()>& next, std::vector<const char*>& taken);

    Database& database_;
    QString table_;
    QStringList columnNames_;
    ImageTransfer* transfer_ = nullptr;
    std::size_t columns_;
    std::optional<Statement> rows_;  // the one-statement form
    std::optional<Statement> row_;   // row by row
};

}  // namespace db
