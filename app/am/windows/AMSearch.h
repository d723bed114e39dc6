// The AM station searches without their window: the AM grid field table
// (56 columns, the user's choice of shown columns, their order and widths
// kept in the settings), the work table tmpTbl filled by location or by
// station particulars, the display table datadisptbl the results grid shows,
// and its CSV export.
//
// Everything the user typed reaches SQLite as a bound parameter; LIKE
// patterns escape "%", "_" and "\" so a typed character matches only itself.
#pragma once

#include "app/core/modSettings.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace amsrch {

// The site of an antenna system (latitude, longitude positive west) in
// either layout of the station tables; nullopt when there is no such system.
std::optional<std::pair<double, double>> SiteOf(const QString& dbPath, std::int32_t antSysId);

// The 56 entries in index order (Caption, SqlType; FieldName = Caption).
std::vector<DispField_Type>& gAMDispFields();
void ResetAMDispFields();
// The settings' view of the table: "Display", "gAMdisp<n>", "gAMdispOrdr<n>",
// "gAMColWidth<n>".
DisplayFieldTable AMDisplayFieldTable();

// "[Caption] type, " for every entry, then the three integer keys.
QString TableDefinition();
// The shown captions in display order.
QStringList ShownCaptions();

// The search by location: every antenna system within range_km of the
// centre (latitude north positive, longitude positive west, as the search
// window takes it; the database keeps west negative), one row each. A system whose engineering or facility row
// is missing is left out. Returns the number of rows. Throws on failure.
int SearchByLocation(const QString& dbPath, double range_km, double lat, double lon);

struct VariousCriteria {
    QString owner, callSign, city, state;  // "contains", case aside
    double freq_kHz = 0;                   // 500..2000, else none
    // Operating-hours codes ("C", "D", "R", "U", "P", "N", and "?" for any
    // other code); empty: every system.
    QStringList hours;
};
// The hours codes of the basic search's filter text; throws on any other text.
QStringList HoursCodesOf(const QString& filter);
// Texts the basic search hands over have their apostrophes doubled; this
// gives the typed text back.
QString Undouble(const QString& text);
// The search by station particulars. Returns the number of rows, or -1 when
// no criterion was given (tmpTbl is then left as it was). Throws on failure.
int SearchByVarious(const QString& dbPath, const VariousCriteria& c);

// Rebuilds datadisptbl from tmpTbl with the shown columns in display order
// and the three keys last. ordering: "" or "[Caption] asc|desc" of a shown
// caption (anything else throws). Returns the number of rows.
int BuildDisplayTable(const QString& dbPath, const QString& ordering);

// One CSV cell: quoted when it holds a comma, a quote or a line break, the
// inner quotes doubled; null as one blank.
QString CsvCell(const QVariant& value);
// Writes datadisptbl (header row, then every row) to the file, whole or not
// at all. Throws on failure.
void ExportCsv(const QString& dbPath, const QString& csvPath);

}  // namespace amsrch
