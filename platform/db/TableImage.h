// A table's rows laid out as a database file of their own in memory, in
// SQLite's file format, and copied from there into a table of a database
// whole: SQLite copies a row it reads from a table of the same make-up as
// the bytes it stands in (no value decoded, converted or encoded again),
// where storing values has it run every value of every row through its
// virtual machine, which is most of the cost of storing a large table.
//
// The rows are laid out as SQLite itself would store them into the table,
// byte for byte: each value's storage class after the column's affinity,
// integers in their shortest form. Where SQLite could store a row otherwise
// (a text given to a numeric column, a table with keys or defaults, a row
// too large for one page), the image refuses it and the caller stores the
// rows the ordinary way.
//
// The file (SQLite's documented format, page size 65536):
//   page 1   the header and the schema, as SQLite makes them for the table
//   page 2   the table's root: an interior page over the leaves (a single
//            leaf lies here itself, as does the empty table)
//   3..      the leaves, rows in order, packed
//
// A leaf page (table b-tree leaf):
//   offset size field
//   0      1    13
//   1      2    first free block: 0
//   3      2    cells
//   5      2    start of the cell content (0 for 65536)
//   7      1    fragmented free bytes: 0
//   8      2n   cell offsets, in row order
//   ...         the cells, from the end of the page down: the record's size
//               (varint), the rowid (varint), the record
// The root (table b-tree interior): 5, the same fields, the rightmost child
// (4 bytes) at 8, offsets from 12, cells of a child page number (4 bytes)
// and the largest rowid under it (varint).
// A record: its header's size (varint), each value's serial type (varint),
// then the values: 0 Null; 1-6 an integer of 1, 2, 3, 4, 6, 8 bytes; 7 a
// double; 8 and 9 the integers 0 and 1 (schema format 4); 2n+13 a text of n
// bytes. Numbers are big-endian.
#pragma once

#include "platform/db/ByteDigest.h"
#include "platform/db/Database.h"

#include <QString>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace db {

// What decides how SQLite lays out a row of a table: each column's affinity
// (SQLite's letters: 'A' blob, 'B' text, 'C' numeric, 'D' integer, 'E' real)
// and whether the file's schema format has the value-less 0 and 1.
struct RecordLayout {
    std::vector<char> affinity;
    bool zeroAndOne = true;
    QString columnDefinitions;  // the columns' names and declared types, for the image's table
    bool operator==(const RecordLayout&) const = default;
};

// The layout of `table` of the main database, where `columns` are all its
// columns in order and nothing but their affinities decides how a row is
// stored: no key, index, default, NOT NULL, generated or STRICT column, in
// a file of UTF-8 text whose header can be read. Nullopt otherwise.
std::optional<RecordLayout> LayoutOf(Database& db, const QString& table, const QStringList& columns);

// A column's affinity from its declared type, by SQLite's documented rules.
char AffinityOf(const QString& declaredType);

class TableImage {
public:
    explicit TableImage(RecordLayout layout);
    TableImage(const TableImage&) = delete;
    TableImage& operator=(const TableImage&) = delete;
    ~TableImage();

    // Adds the row whose image (RowImage.h) starts at `p`; false, with
    // nothing added, where SQLite would store it otherwise than the image
    // can (a value its column's affinity would convert, or a row too large
    // for a page). Once refused, the image takes no more rows.
    bool Add(const char* p);
    struct File;
    // Adds a row that is row `row` (from 0) of `from` (an image of the same
    // layout, made whole) with the values of `count` of its columns made
    // anew: `columns` their indexes, ascending, and `values` their values, a
    // row image of `count` values in that order. The row is laid out as Add
    // would lay it out from the whole row's image; refused as Add would
    // refuse it.
    bool AddEdited(const File& from, std::size_t row, const std::uint16_t* columns, std::size_t count,
                   const char* values);
    std::size_t Rows() const { return rows_; }
    // From here on, each row's record is folded into a digest as it is laid
    // out (while its bytes are at hand): the same rows give the same digest.
    void DigestRecords() { digest_.emplace(); }
    // The digest of the records added since DigestRecords; nullopt without.
    const std::optional<WideDigest>& RecordDigest() const { return digest_; }

    // The file, made whole: its bytes and size; no bytes where it cannot be
    // made (its schema, or more leaves than one root holds). The image takes
    // no rows after.
    // Where a row's record lies in the file, and where the first column
    // made anew lies in it when the row was made by AddEdited: a row of a
    // later image made from it with the same first column is read from
    // there on.
    static constexpr std::uint16_t kNoColumn = 0xffff;
    struct RecordPlace {
        std::uint32_t at = 0;  // the record's offset in the file
        std::uint32_t size = 0;
        std::uint16_t column = kNoColumn;
        std::uint16_t typeAt = 0;  // its serial type's offset in the record
        std::uint32_t valueAt = 0;  // its value's
    };
    struct File {
        std::unique_ptr<unsigned char[]> data;
        std::int64_t size = 0;
        std::size_t capacity = 0;
        // Each row's record, by rowid less one: a row of a later image may be
        // made from it (AddEdited).
        std::vector<RecordPlace> records;
        RecordLayout layout;  // the records'
    };
    File Finish();
    // Bytes of a file no longer read, kept for the next image made on this
    // thread: memory fresh from the system costs more than filling it.
    static void GiveBack(File file);
    // The table of the image's schema that holds the rows.
    static constexpr const char* kTable = "orbalyx_image_rows";

private:
    bool room(std::size_t bytes);
    bool place(std::size_t typeBytes, std::size_t body, std::uint16_t column = kNoColumn, std::size_t typeAt = 0,
               std::size_t valueAt = 0);
    void newLeaf();
    void closeLeaf();

    RecordLayout layout_;
    File file_;
    bool refused_ = false;
    std::size_t rows_ = 0;
    std::size_t leaf_ = 0;  // where the open leaf starts; 0: none open
    std::size_t cells_ = 0;  // of the open leaf
    std::size_t top_ = 0;   // start of its cell content, from the leaf's start
    std::vector<std::uint32_t> leaves_;  // page numbers
    std::vector<std::int64_t> lastRowids_;
    // The current row's serial types and values, laid out apart.
    std::vector<unsigned char> types_;
    std::vector<unsigned char> values_;
    std::optional<WideDigest> digest_;
};

// Copies images' rows into a connection's tables through a database attached
// for it, which is let go of once the connection's transaction is over (it
// stays read until then): so this lives outside the transaction.
class ImageTransfer {
public:
    explicit ImageTransfer(Database& db) : db_(db) {}
    ImageTransfer(const ImageTransfer&) = delete;
    ImageTransfer& operator=(const ImageTransfer&) = delete;
    ~ImageTransfer();

    // Appends the image's rows to `table` (of the layout the image was made
    // for), as one statement; false, with nothing stored, where the image
    // cannot be attached (one copy per transaction). Throws DbError when the
    // copy itself fails (the statement stores nothing then).
    bool Copy(TableImage& image, const QString& table);
    // Once the connection's transaction is over: lets go of the database
    // attached and gives the file it read (no bytes where none was attached,
    // or where it could not be let go of yet).
    TableImage::File Release();

private:
    Database& db_;
    QString schema_;  // the attached database's name, while attached
    TableImage::File file_;  // what it reads, until let go of
};

}  // namespace db
