// The white/gray study's candidate stations as the user sees and picks them:
// the list the selection window edits, the text of each grid row, the kind
// and colour of a counted station, and the ".WGb" list file.
//
// The list file (little-endian, single-byte text):
//   0    466  BinHead_Type: CoName "Zorvane, Inc.", numRecs = N (16-bit),
//             Key1, Key2 and the 64-byte block zero, Filename the path
//             written to, Memo "WG List File."
//   466  ...  N entries, each: channel relation (16-bit), facility id,
//             antenna system id, application id (32-bit each), station
//             class (16-bit length + characters), selected (16-bit, -1 true)
#pragma once

#include "platform/tools/Nad83Place.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace modWhiteGray {

// One candidate of a study: the selection window's row and tick.
struct WGStation_Type {
    std::int16_t Channel = 0;
    std::int32_t AppID = 0;  // fm_data application_id; -1 in entry 1 marks a cancelled selection
    QString StationClass;
    bool Selected = true;
};

// The grid's order: entries with AppID 0 dropped, then by channel ascending,
// equal channels keeping their order. A list without any non-zero AppID is
// returned as it was.
std::vector<WGStation_Type> GridOrder(const std::vector<WGStation_Type>& list);

// The eleven cells of a station's grid row (Use, Call, Status, Distance,
// Azimuth, Class, Chan, ERP, City, HAAT, Ant) from fm_data of the FM
// database, distance and bearing from the map centre (NAD 83) to the
// station's site as its contour stands, the database's NAD 27 site through
// the datum conversion; "Use" is empty. An
// empty list when the database is missing or holds no such station.
QStringList StationRowCells(const QString& fmDbPath, std::int32_t appId, const Nad83Place& centre);

// Distance and bearing as the grid shows them: at least one whole digit and
// exactly one decimal (5 -> "5.0", 1234.56 -> "1234.6").
QString FormatTenths(double value);

// The kind of a station for the study's colours: "Comm" (facility type H),
// "Low-Power" (class L1), "NCE" (facility type ED), "Class D" (class DM) or
// "Unknown"; rows are tested in that order, facility type first. "Unknown"
// when the database is missing or holds no such station.
QString GetRecordType(const QString& fmDbPath, std::int32_t appId);

// The contour colour of a kind (VB colour value, red in the low byte); any
// other text counts as "Unknown" (red).
std::int32_t KindColor(const QString& kind);

// One entry of a list file.
struct WGListEntry {
    std::int16_t ChanRelation = 0;
    std::int32_t FacilityID = 0;
    std::int32_t AntennaID = 0;
    std::int32_t AppID = 0;
    QString StationClass;
    bool Selected = true;
};

inline constexpr int kWGListMaxEntries = 32767;

// Writes the list file whole (temporary name, then renamed into place).
// Nothing is written for an empty path or list; more than 32,767 entries
// are refused before anything is written. Throws on a write failure.
void SaveToBookFile(const QString& path, const std::vector<WGListEntry>& list);

// Reads a list file into `list`: true when the file carries the list head
// and at least one entry, and every entry is whole. Otherwise (no file,
// another kind of file, no entries, entries cut short) false with `list`
// unchanged.
bool ReadFromBookFile(const QString& path, std::vector<WGListEntry>& list);
// The same over bytes already read.
bool ReadBookBytes(const QByteArray& bytes, std::vector<WGListEntry>& list);

}  // namespace modWhiteGray
