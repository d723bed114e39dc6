#pragma once
// Storing FM-set rows (tempdisplay, TempCloseUpDisplay) straight from the
// record: one INSERT prepared over the table's columns, the record's fields
// bound to it each row, with no per-column names, QVariants or QStrings. A
// list stores tens of thousands of rows of some forty columns.
//
// The rows are those FMStationToDBRec writes through a TableAppender, value
// for value and type for type. A record that this path cannot store the same
// way is refused (Write returns false), and the caller stores it through
// FMStationToDBRec: a class number outside -1..19, whose row is stored
// part-written after a reported failure.

#include "app/allocation/FMStation.h"
#include "platform/db/Database.h"
#include "platform/db/RowImage.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace stationlist {

class FMRowWriter {
public:
    // The texts of a row's latdms, londms, lat27dms and lon27dms columns.
    using PositionTexts = std::array<std::string, 4>;
    static PositionTexts TextsOf(const StationSite& site);

    // Throws db::DbError when the table does not exist.
    FMRowWriter(db::Database& database, const QString& table);

    // Stores one row for the record; false (nothing stored) for a record the
    // caller must store through FMStationToDBRec.
    bool Write(const FMStation_Type& s);

    // The values Write would bind for the record, appended to `image` (a tag
    // and the value, column by column); false (nothing appended) for a record
    // Write would refuse. A list is made whole in memory this way, and stored
    // only when it differs from the one the table holds.
    // `texts`, when given, are TextsOf the record's four positions, made
    // earlier.
    bool Encode(const FMStation_Type& s, std::string& image, const PositionTexts* texts = nullptr);
    // Stores the row at `p` (made by Encode of a writer over the same
    // columns) and moves `p` past it.
    void WriteEncoded(const char*& p);
    // The values of a row that depend on where the list is measured from,
    // in this order.
    enum MeasureValue : int {
        kMeasureDistance, kMeasureBearing, kMeasureUp, kMeasureRight, kMeasureClearance207,
        kMeasureClearance215, kMeasureClear207, kMeasureClear215, kMeasureValues
    };
    // Where those values' bytes lie (after their tags) in the row image made
    // by Encode at `image`, from its start; nullopt when a column of them is
    // missing. Each is an 8-byte double (distance, offsets, clearances) or
    // integer (bearing, clearance states), as Encode wrote it.
    std::optional<std::array<std::uint32_t, kMeasureValues>> MeasureOffsets(const char* image) const;
    // The table's columns (from 0) that hold those values; nullopt when a
    // column of them is missing.
    std::optional<std::array<std::uint16_t, kMeasureValues>> MeasureColumns() const;
    // Moves `p` past the row made by Encode that starts there.
    void Skip(const char*& p) const;
    // Stores rows made by Encode, in order, with one statement: `next` gives
    // the start of each row in turn, and nullptr after the last. Each row is
    // read straight from its image, with no binding, reset and step of its
    // own; an image must stay where it is until the call returns.
    void WriteEncodedRows(const std::function<const char*()>& next);
    // Rows written by WriteEncodedRows from here on may go through this
    // (which outlives the transaction they are stored in): the same rows.
    void TransferThrough(db::ImageTransfer* transfer) { transfer_ = transfer; }

    // The table lacks a column the record writes: every record is refused,
    // so each goes through FMStationToDBRec, which reports the column.
    bool Usable() const { return usable_; }

private:
    template <class Sink>
    void putValues(const FMStation_Type& s, Sink& sink, const PositionTexts& positions);
    bool Accepts(const FMStation_Type& s) const;

    db::Database& database_;
    QString table_;
    QString columnList_;  // the table's columns, quoted, in order
    std::optional<db::Statement> insert_;
    QStringList columns_;  // the table's, in order
    std::optional<db::RowImageInserter> insertRows_;  // made at its first use
    db::ImageTransfer* transfer_ = nullptr;
    // fields_[i]: which record field the (i+1)-th parameter takes; -1 for a
    // column the record never writes (it stays Null).
    std::vector<int> fields_;
    bool usable_ = true;
    // The class texts of class numbers -1..19 and the channel texts of FM
    // channels 200..300, as UTF-8, made once.
    // (nullopt: stored as Null).
    std::array<std::optional<std::string>, 21> classText_;
    std::array<std::optional<std::string>, 101> channelText_;
    std::optional<std::string> scratch_;  // a channel text outside 200..300
    PositionTexts positions_;  // of the row being written
};

}  // namespace stationlist
