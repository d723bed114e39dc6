// Reading the FCC's text files record by record, with every field reachable by
// column name and every fault reported as file, line and field.
//
//   "|"-separated dump files (CDBS and LMS): fields separated by "|", each
//   record ended by "|^|"; line breaks inside a record belong to a free-text
//   field and are dropped, as the FCC's own readers do. CDBS files have no
//   header (the column order is the table's layout); LMS files name their
//   columns in the first record.
//   Comma-separated text with double-quoted fields (the TV baseline).
#pragma once

#include "tools/stationdb/StationSet.h"

#include <QString>

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace stationdb {

// Column names of one table in file order, looked up by lower-case name.
class Columns {
public:
    Columns() = default;
    explicit Columns(std::vector<std::string> names);
    // -1 when the table has no such column.
    int Find(std::string_view name) const;
    const std::vector<std::string>& Names() const { return names_; }

private:
    std::vector<std::string> names_;
    std::unordered_map<std::string, int> index_;
};

// One record: its fields, where it starts, and its table's columns.
class Record {
public:
    Record(const std::string& file, long line, std::vector<std::string_view> fields, const Columns& columns);

    const std::string& File() const { return *file_; }
    long Line() const { return line_; }
    Origin From() const { return {*file_, line_}; }
    std::size_t Size() const { return fields_.size(); }
    bool Has(std::string_view column) const;

    // The field as written; InputError when the table has no such column or
    // the record ends before it (a short record).
    std::string_view Raw(std::string_view column) const;
    // Trimmed text; "" for an empty field.
    QString Text(std::string_view column) const;
    // Trimmed text, "" also for a column the table lacks.
    QString TextOr(std::string_view column) const;
    // A number: empty (or "-") gives nothing, anything else that is not a
    // number is an InputError. With a unit, the text after the number must
    // be that unit ("88.1  MHz"); a field that is only the unit has no value.
    OptD Number(std::string_view column, std::string_view unit = {}) const;
    // The same for a whole number.
    OptI Integer(std::string_view column) const;
    // Required values: an empty field is an InputError too.
    double NeedNumber(std::string_view column, std::string_view unit = {}) const;
    std::int64_t NeedInteger(std::string_view column) const;

    [[noreturn]] void Fail(std::string_view column, const std::string& what) const;

private:
    const std::string* file_;
    long line_;
    std::vector<std::string_view> fields_;
    const Columns* columns_;
};

std::string_view Trim(std::string_view s);
// Degrees, minutes, seconds and a hemisphere letter ("N"/"S", "W"/"E") to
// degrees, north and WEST positive. InputError on a bad hemisphere or range.
double DmsToDegrees(const Record& r, std::string_view degCol, std::string_view minCol, std::string_view secCol,
                    std::string_view dirCol, bool longitude);

// Calls back once per line that is not blank, with its number (from 1) and
// its text less the line end; returns the number of lines.
long ForEachTextLine(std::string_view text, const std::function<void(long line, std::string_view row)>& each);

// Reads the whole file; InputError (line 0) when it cannot be read.
std::string ReadWholeFile(const std::string& path);

// Calls back once per "|^|"-ended record. The text after the last "|^|" must
// be blank, else the file is truncated (an InputError at its line).
// headerLine true: the first line names the columns (LMS), with or without a
// record end; `columns` then receives them.
void ForEachDumpRecord(const std::string& path, const std::string& text, Columns& columns, bool headerLine,
                       const std::function<void(const Record&)>& each);

// Splits one comma-separated line, honouring double quotes.
std::vector<std::string> SplitCsvLine(std::string_view line);

}  // namespace stationdb
