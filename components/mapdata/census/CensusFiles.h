// Census block data tiles: one file per 2 x 2 degree tile and table, a short
// header and then fixed-size records of little-endian signed 16-bit counts,
// one record per block of the tile, numbered from 1 (RecNo).
//
// Header (each text is a 16-bit little-endian length n and n bytes):
//
//   order  field      on disk
//   1      CoName     text
//   2      Key1       text
//   3      numRecs    int16
//   4      Key2       text
//   5      (block)    64 bytes
//   6      Filename   text
//   7      Memo       text: the title, which says what the file holds
//
// The records start at a fixed byte for each census (148 for 2000, 158 for
// 2010 and 2020), never at an offset computed from the header; a writer makes
// the four texts other than the title hold 34 characters together.
#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace census {

enum class Table { P1_2000, P3_2000, P4_2000, P1_2010, P2_2010, P4_2010 };
inline constexpr int kTableCount = 6;
// Every table a reader reads, in the order of Table.
inline constexpr std::array<Table, kTableCount> kTables = {Table::P1_2000, Table::P3_2000, Table::P4_2000,
                                                           Table::P1_2010, Table::P2_2010, Table::P4_2010};

struct TableLayout {
    const char* unpackedSuffix;  // "_P1.C10"
    const char* packedSuffix;    // "_P1.Z10"
    std::int64_t dataStart;      // byte where record 1 starts
    int recordSize;              // bytes per record
    bool census2010;             // 2010-layout tables (2010 or 2020 counts)
};
const TableLayout& Layout(Table table);

// Titles a reader accepts. The 2020 redistricting counts ship in the 2010
// layout; their title is as long as the 2010 one, so their records also start
// at byte 158.
inline const std::string kTitle2000 = "Data from the 2000 US Census SF1 Files";
inline const std::string kTitle2010 = "Data from the 2010 US Census Redistricting Files";
inline const std::string kTitle2020 = "Data from the 2020 US Census Redistricting Files";
bool TitleFits(Table table, const std::string& title);

// The tile holding a point: longitude letter and three digits, latitude letter
// and two digits; both numbers even ((34.5, -84.3) is "W086N34").
QString GetTileName(double lat_deg, double lon_deg);

// The title of a header held in `bytes` (the start of a file); nothing when
// the header's lengths run past the bytes given.
std::optional<std::string> ReadTitle(const QByteArray& bytes);

// The record count a header held in `bytes` gives (numRecs; a writer gives
// at most 32,767 for a tile of more); nothing when the header is cut or the
// count is below 0.
std::optional<int> ReadRecordCount(const QByteArray& bytes);

// A whole header with the given title for a tile's file; its size is the
// data start of the table (throws std::invalid_argument when the title or the
// names do not make that size).
QByteArray MakeHeader(const QString& tileName, Table table, const std::string& title, std::int16_t numRecs);

// Byte where record recNo starts; nothing for a record number below 1.
std::optional<std::int64_t> RecordOffset(Table table, std::int32_t recNo);

// The first bytes of a packed (zlib) file, expanded; at most `count` bytes
// (fewer when the stream is shorter). Nothing when the file cannot be read or
// is not a zlib stream.
std::optional<QByteArray> ReadPackedHead(const QString& path, int count);

}  // namespace census
