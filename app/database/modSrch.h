// The station searches and lookups without their windows: the basic search's
// input checks and queries, the FM and TV result tables (tmpTbl,
// tmpTVDisplay), the display table behind a results grid (datadisptbl), the
// CSV export of a result, the lookups of one record by application id and the
// AM details work table.
//
// Every text the user typed reaches SQLite as a bound parameter; LIKE
// conditions escape "%", "_" and "\" so a pasted character only ever matches
// itself.
#pragma once

#include "platform/tools/Range.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

struct DispField_Type;

namespace modSrch {

struct SearchInputs {
    QString callSign, owner, city, state, channel;   // as typed
};

// A query with its bound values.
struct Query {
    QString sql;
    std::vector<QVariant> params;
};

// The channels the basic search takes: the FM band's 200 to 300 (47 CFR
// 73.201) and the TV channels 2 to 69 of the TV station data.
inline constexpr valuerange::Range kFMSearchChannels{200, 300, false, true};
inline constexpr valuerange::Range kTVSearchChannels{2, 69, false, true};

// The channels of the mode (FM, mode 0: 200..300; any other: 2..69).
const valuerange::Range& SearchChannels(int mode);

enum class ChannelCheck { Counts, NotCounted, Invalid };
// The whole text, read by the one reader of numbers ("+5", "5 " and "1e1" are
// 5, 5 and 10), counts when it is a channel of the mode; an empty text neither
// counts nor is refused; anything else ("-5", "25" in FM, "6,5", digits of
// another script) is refused, whatever its length.
ChannelCheck CheckChannel(int mode, const QString& channel);
// The channel a text that counts reads as; nullopt for any other.
std::optional<int> ChannelOf(int mode, const QString& channel);
// What the user is told of a channel CheckChannel refuses: "Invalid channel
// number", then the box by its caption with what it holds and the channels
// of the mode.
QString ChannelRefusal(int mode, const QString& channel);
// True when some input counts (a text box not blank, or a channel that counts).
bool InputsCount(int mode, const SearchInputs& in);

// The basic FM search: the select list of the FM result columns and the
// conditions of the inputs present. fmDataColumns: the columns fm_data has
// ("" to assume all).
Query FMSearchQuery(const SearchInputs& in, const QStringList& fmDataColumns = {});
// The basic TV search: the application ids, facility ids and associated
// facility ids of the matching applications.
Query TVSearchQuery(const SearchInputs& in);
// The lookups of one record by application id.
Query FMLookupQuery(std::int32_t applicationId, const QStringList& fmDataColumns = {});
Query TVLookupQuery(std::int32_t applicationId);

// Fills tmpTbl of the database: dropped, created from the column definition,
// one row per query row in the query's order, each value stored as its text
// with surrounding blanks removed (a Null stays Null). Throws on failure.
void FillFMResult(const QString& dbPath, const Query& q, const QString& columnDefinition);
// Fills tmpTVDisplay with one row per application the key query returns, in
// its order. Each of the 92 columns takes its value from the source table its
// field names; a column whose table is not among the sources read takes the
// first source row that has the field. Tables the database lacks count as
// having no row. Returns the number of applications; with none the previous
// table is left as it was.
int FillTVResult(const QString& dbPath, const Query& q);

// The shown captions of a display-field table in display order: positions
// counted up from 0 without a gap, the first entry of each position wins.
QStringList ShownCaptions(const std::vector<DispField_Type>& fields);
// Rebuilds datadisptbl from the result table of the service (tv false: FM).
// ordering: "" or "[Caption] asc|desc". fromJob: the result came from a job
// database (NAD 83), so the FM coordinates are shown converted to NAD 27.
// Returns the number of rows.
int BuildDisplayTable(const QString& dbPath, bool tv, const QString& ordering, bool fromJob);
// "250 : 97.9 MHz".
QString FormatChan(int channel);

// Writes datadisptbl of the database as CSV (all columns, hidden keys too).
// A path shorter than five characters writes nothing. Throws on failure.
void ExportDataToCSV(const QString& dbPath, const QString& csvPath);
// One CSV cell (Null: one blank; a leading hidden or highlight mark dropped;
// quoted when it holds a comma).
QString CsvCell(const QVariant& value);

// fm_dom_status / facility_id of one FM record as text, "" when none. path is
// in and out: empty or missing means the FM master database, asked for when
// it is not there. While the program is busy: "" and nothing opened.
QString GetApplicationStatus(std::int32_t applicationId, QString& path);
QString GetApplicationFID(std::int32_t applicationId, QString& path);

// The AM details of the facility of one application: tmpTbl of the database
// (the AM master work database when path is empty) gets one row per antenna
// system. Returns the database used. Throws on failure.
QString FillAMDetails(std::int32_t applicationId, const QString& path);
// Display texts of the AM details.
QString AMPatternKind(const QVariant& code);
QString AMOpHours(const QVariant& code);
QString AMAntMode(const QVariant& mode);

}  // namespace modSrch
