#pragma once
// The minimum-separation tables: eleven arrays of signed 16-bit kilometre
// values, the FM class and channel-relation numbering that indexes them, and
// the byte layout of the separation files (MS207US.DAT and friends).
//
// A value is a distance in whole kilometres; 0 means no separation required.
//
// Index formulas (p proposed class, o other class, r relation, c class,
// z TV zone column, ch proposed FM channel 201..220, k column, d channel
// difference):
//
//   table     file               entries  index
//   us207     MS207US.DAT          2000   p + 20 o + 400 r
//   us215     MS215US.DAT          2000   p + 20 o + 400 r
//   canada    MS207CAN.DAT         2000   p + 20 o + 400 r  (international classes)
//   mexico    MS207MEX.DAT         2000   p + 20 o + 400 r  (international classes)
//   prvi      MS207PRVI.DAT         200   p + 2 o + 40 r    (p only L2 or L1)
//   tv6       MS207TV6.DAT           40   c + 20 z
//   lptv6     MS207LPTV6.DAT         60   k + 3 (ch - 201)  (k 0 L2, 1 L1, 2 any other)
//   lplptv6   MS207LPLPTV6.DAT       40   c + 2 (ch - 201)  (c only L2 or L1)
//   tv        MSTV.DAT (written)     32   k + 2 d           (k 0 D2D, 1 D2A)
//   nceSearch (no file)            2000   p + 20 o + 400 r
//   txSearch  (no file)             100   c + 20 r
//
// Separation file layout: the 466-byte common head (BinHead_Type) followed at
// once by the entries in index order, each a little-endian signed 16-bit
// integer; no count or trailer.
//
//   offset  size  field      value written
//        0    36  CoName     "Zorvane,Inc." blank-padded
//       36    16  Key1       copyright-year text
//       52     2  numRecs    0
//       54    20  Key2       rights text
//       74    64  Block      1, 3, 0, then 61 zero bytes
//      138    72  Filename   the file's own name, blank-padded
//      210   256  Memo       never set: 256 zero bytes
//      466  2 n   body       the n entries
//
// A reader accepts a file when the first len(name) characters of Filename are
// exactly the file's name (case-sensitive) and the body is complete.

#include "app/core/BinHead.h"

#include "app/core/modLookupTables.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace minsep {

// FM class numbers (the positions of the FM class-name table).
inline constexpr std::int16_t L2 = 0, L1 = 1, A3 = 2, A1 = 3, A = 4, AA = 5, B1 = 6, B = 7,
                              C3 = 8, C2 = 9, C1 = 10, C0 = 11, C = 12, D = 13, DM = 14,
                              DX = 15, DB = 16, CStar = 17, X2 = 18, X3 = 19;
inline constexpr int kClassCount = 20;
inline constexpr std::int16_t kNoClass = -1;

// Class texts by number: the program's one FM class table.
inline constexpr const auto& kClassText = kFMClassText;
static_assert(kFMClassText.size() == kClassCount);

// The class number of a class text (the program's one class lookup).
std::int16_t ClassNumber(std::string_view text);

// Channel relations.
inline constexpr std::int16_t CoChannel = 0, FirstAdj = 1, SecondAdj = 2, ThirdAdj = 3, IF = 4,
                              TV6 = 5, NoRelation = -1;
inline constexpr int kFMRelationCount = 5;  // the FM tables hold relations 0..4

// First and last FM channel of the reserved (noncommercial) band.
inline constexpr int kReservedFirst = 201;
inline constexpr int kReservedLast = 220;

using Table = std::vector<std::int16_t>;

constexpr int FMIndex(int p, int o, int r) { return p + 20 * o + 400 * r; }
constexpr int PRVIIndex(int p, int o, int r) { return p + 2 * o + 40 * r; }
constexpr int TV6Index(int c, int z) { return c + 20 * z; }
constexpr int LPTV6Index(int k, int ch) { return k + 3 * (ch - kReservedFirst); }
constexpr int LPLPTV6Index(int c, int ch) { return c + 2 * (ch - kReservedFirst); }
constexpr int TVIndex(int k, int d) { return k + 2 * d; }
constexpr int TxSearchIndex(int c, int r) { return c + 20 * r; }

// The eleven tables, identified for availability and file handling.
enum class TableId {
    US207, US215, Canada, Mexico, PRVI, TV6, LPTV6, LPLPTV6, TV, NCESearch, TxSearch
};
inline constexpr int kTableCount = 11;

struct SepTables {
    Table us207 = Table(2000, 0);
    Table us215 = Table(2000, 0);
    Table canada = Table(2000, 0);
    Table mexico = Table(2000, 0);
    Table prvi = Table(200, 0);
    Table tv6 = Table(40, 0);
    Table lptv6 = Table(60, 0);
    Table lplptv6 = Table(40, 0);
    Table tv = Table(32, 0);
    Table nceSearch = Table(2000, 0);
    Table txSearch = Table(100, 0);

    // A table is available when its values are complete: read from a sound
    // file and completed by its writer, or set whole by its writer. Lookups
    // refuse to answer from a table that is not available, so a table that
    // failed to load can never make a station look clear.
    std::array<bool, kTableCount> available{};

    Table& get(TableId id);
    const Table& get(TableId id) const;
    bool isAvailable(TableId id) const { return available[static_cast<int>(id)]; }
    void setAvailable(TableId id, bool on) { available[static_cast<int>(id)] = on; }

    bool operator==(const SepTables&) const = default;
};

// One separation file: its name, its table and its entry count.
struct SepFileSpec {
    std::string_view name;
    TableId table;
    int entries;
};

// The eight files read at start-up, in reading order.
inline constexpr std::array<SepFileSpec, 8> kReadFiles = {{
    {"MS207US.DAT", TableId::US207, 2000},
    {"MS215US.DAT", TableId::US215, 2000},
    {"MS207CAN.DAT", TableId::Canada, 2000},
    {"MS207MEX.DAT", TableId::Mexico, 2000},
    {"MS207TV6.DAT", TableId::TV6, 40},
    {"MS207LPTV6.DAT", TableId::LPTV6, 60},
    {"MS207LPLPTV6.DAT", TableId::LPLPTV6, 40},
    {"MS207PRVI.DAT", TableId::PRVI, 200},
}};
// The TV separation file, written only.
inline constexpr SepFileSpec kTVFile = {"MSTV.DAT", TableId::TV, 32};

// The file description of a table.
const SepFileSpec& FileSpecOf(TableId id);

// Head texts of every separation file.
inline constexpr std::string_view kCompanyText = "Zorvane,Inc.";
inline constexpr std::string_view kCopyrightText = "Copyright 2026";
inline constexpr std::string_view kRightsText = "All Rights Reserved";

// The head a writer puts on a separation file.
BinHead_Type MakeSepHead(std::string_view fileName);

// The whole file image: head then body. Throws std::invalid_argument when the
// table does not have the file's entry count.
std::vector<std::uint8_t> EncodeSepFile(const SepFileSpec& fileSpec, const Table& table);

// What reading one file found.
enum class SepReadStatus {
    Ok,
    Missing,      // no file at the path
    Unreadable,   // the file exists but cannot be read
    Truncated,    // shorter than the head plus the full body
    WrongName,    // the head's Filename does not begin with the file's name
};

struct SepReadResult {
    SepReadStatus status = SepReadStatus::Missing;
    BinHead_Type head;       // as read (when at least a whole head was there)
    bool haveHead = false;
    Table body;              // the entries (complete when status is Ok or WrongName)
    bool haveBody = false;
};

// Decodes a file image. Never throws.
SepReadResult DecodeSepFile(const SepFileSpec& fileSpec, std::span<const std::uint8_t> bytes);
// Reads and decodes the file at the path. Never throws.
SepReadResult ReadSepFile(const SepFileSpec& fileSpec, const std::filesystem::path& path);
// Writes the file whole (temporary name, then rename). Throws on failure; the
// previous file, if any, is then left as it was.
void WriteSepFile(const SepFileSpec& fileSpec, const Table& table, const std::filesystem::path& path);

// True when the head's Filename begins with exactly the file's name.
bool HeadNameMatches(const BinHead_Type& head, std::string_view fileName);

}  // namespace minsep
