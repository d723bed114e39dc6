#pragma once
// The job's station table written out: as CSV, column by column as the table
// holds it, and as a LatLon file (the program's point exchange text that
// "Markers from TXT..." reads back), one station a line. Numbers never follow
// the locale; a cell holding a comma, a quote or a line end is quoted with its
// quotes doubled; the hidden and highlight marks before a call sign are dropped.

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <optional>
#include <vector>

namespace stationexport {

// A snapshot of a station table: its column captions and its rows in table order.
struct StationTable {
    QStringList columns;
    std::vector<std::vector<QVariant>> rows;
    // An AM station table: its status words are spelled out ("Licen" is
    // "Licensed") and its Q factor -9999, no custom Q, is written "None".
    bool am = false;
    // The positions behind DMS columns as the job holds them, by caption, one
    // a row (NaN where unknown): the decimal-degree column beside the DMS text
    // is written from these to six places (0.1 m), finer than whole seconds.
    QHash<QString, std::vector<double>> exactDegrees;
    // The number format of each column as the table shows it ("0.00", "000",
    // "" none), by column: a formatted number is written as it is shown, so
    // a clearance the table gives as 12.35 is 12.35 in the file too.
    QStringList formats;
};

// One CSV cell of a table value: a null value, and the databases' -9999
// sentinel of an unknown number, are one blank; a real number has up to 15
// significant digits (7 for a single-precision value kept in a double) and
// "." as its point.
QString TableCell(const QVariant& value);

// A position of the station tables' DMS text ("N40:34:58", "W 96:37:16.3")
// in decimal degrees, south and west negative; `decimals` the places that
// keep the text's precision (4 for whole seconds, one more per decimal of
// the seconds). nullopt for any other text.
std::optional<double> DmsDegrees(const QString& text, int& decimals);

// The head line of the captions and one line a row; no line at all when the
// table has no columns. Numeric columns known by their caption carry their
// unit ("ERP (kW)", "HAAT (m)", distances in km); each "Latitude (datum)" and
// "Longitude (datum)" column of DMS text is followed by the same position in
// decimal degrees under "Latitude datum (decimal degrees)", written to the
// precision of the text.
QStringList StationTableCsvLines(const StationTable& table);
// Nothing for a path shorter than 5 characters (false then). Throws when the
// file cannot be written (the old file stays).
bool ExportJobToCSV(const QString& path, const StationTable& table);

// The LatLon file's head line: the datum of its figures, which are the map's
// (markers are NAD 83). It holds no comma, so the marker reader passes over it.
inline constexpr const char* kLatLonHead = "NAD 83 decimal degrees: latitude; longitude (west negative); call sign";
// One line a station of the keys (application numbers in table order), read
// from the job's tempdisplay table of any mode: `lat,lon,"CALL",12, 1, 1`,
// the station's site in NAD 83, after the head line (none for no station). A
// key the table does not hold is left out. Throws when the job database cannot
// be opened.
QStringList StationLatLonLines(const std::vector<std::int32_t>& keys, const QString& jobDbPath);
// Nothing for a path shorter than 5 characters (false then); otherwise the
// file is written, empty when no station could be read.
bool ExportJobGridtoLatLonFile(const QString& path, const std::vector<std::int32_t>& keys, const QString& jobDbPath);

}  // namespace stationexport
