#pragma once
// Text reports made from a CDBS station database (SQLite, read only): the
// international coordination status of one facility's applications, and the
// paged lists of all four-letter K and W call signs with the facilities, ship
// stations and reservations that hold each.
//
// Report files are plain text with CR LF line ends. Each is written whole
// under a temporary name and only then takes the place of an earlier file, so
// a failed run leaves no report that looks complete.

#include <QString>
#include <QStringList>
#include <QVariant>

#include <cstdint>
#include <functional>

namespace ModInHouseTools {

// The tools' question for their report file ("Save Analysis To:", text
// files); a file of that name is replaced without asking. Empty: cancelled.
QString AskReportName();

// --- international coordination status ---

// A tracking date as the report writes it: mm/dd/yyyy; the zero date
// (12/30/1899), an unset date and a text that reads as no date give
// "--/--/----". Accepts the CDBS dump form "MM/DD/YYYY" and ISO dates.
QString IntlDate(const QVariant& value);

// The report's lines (without line ends) for one facility. Throws
// std::runtime_error naming what failed when the database cannot be read.
QStringList IntlReportLines(std::int32_t facilityId, const QString& cdbsPath);

// The panel's tool: asks where to save ("Save Analysis To:"), writes the
// report and says "done". A cancelled question ends it silently; a failure is
// shown and nothing is written.
void Inhouse_MakeIntlFromFID(std::int32_t facilityId, const QString& cdbsPath);

// --- unassigned call signs ---

inline constexpr int kCallSignPages = 338;  // 17,576 call signs, 52 a page

// Where the reserved call list (table RC: callsign, resby) is kept, and the
// publisher named in the foot of every page: settings of the tool.
QString ReservedCallListPath();
QString ListPublisher();

struct UnassignedListInputs {
    QString cdbsPath;      // table facility: fac_callsign, facility_id
    QString shipPath;      // table SH: callsign
    QString reservedPath;  // table RC: callsign, resby
    QString publisher;
    int year = 0;          // the copyright year of the foot
};

// The K and W list files for a chosen name: "K_" and "W_" before its base
// name, in its folder, with its extension.
QString LetterListPath(const QString& chosen, QChar letter);

// Writes the two lists. `goOn` is asked after every call sign (the count
// done of 35,152) and stops the run when it answers false; nothing is then
// replaced. Throws std::runtime_error when a database cannot be read.
// Returns false when stopped.
bool WriteUnassignedCallSignLists(const UnassignedListInputs& in, const QString& kPath, const QString& wPath,
                                  const std::function<bool(int)>& goOn = {});

// The panel's tool: asks for the name, writes K_ and W_ lists, says "done".
void Inhouse_MakeUnassignedCallSignList(const QString& cdbsPath, const QString& shipPath);

}  // namespace ModInHouseTools
