#pragma once
// Terrain database definitions: "dbdefn.bin" in the resource folder holds one
// 628-byte record per terrain source code after the common 466-byte head.
//
//   offset  size  field
//        0    72  DBName    display name, blank padded
//       72     2  DBInt1    int16 LE (carried)
//       74     2  DBInt2    int16 LE (carried)
//       76   256  DBText1   text (carried; GetDBDefn's message on refusal)
//      332   256  DBText2   text (carried)
//      588     8  DBValue1  8 bytes each (carried)
//      596     8  DBValue2
//      604     8  DBValue3
//      612     8  DBValue4
//      620     2  DBInt3    int16 LE (carried)
//      622     2  DBInt4
//      624     2  DBInt5
//      626     2  DBDatum   int16 LE: 27 = NAD-27, anything else = NAD-83
#include "app/core/BinHead.h"

#include <QString>

#include <array>
#include <cstdint>
#include <span>

struct DBDefn {
    static constexpr std::size_t kSize = 628;
    FixedText<72> DBName;
    std::int16_t DBInt1 = 0;
    std::int16_t DBInt2 = 0;
    FixedText<256> DBText1;
    FixedText<256> DBText2;
    std::array<std::array<std::uint8_t, 8>, 4> DBValue{};
    std::int16_t DBInt3 = 0;
    std::int16_t DBInt4 = 0;
    std::int16_t DBInt5 = 0;
    std::int16_t DBDatum = 0;
    bool operator==(const DBDefn&) const = default;
};

std::array<std::uint8_t, DBDefn::kSize> WriteDBDefn(const DBDefn& rec);
DBDefn ReadDBDefn(std::span<const std::uint8_t> bytes);  // throws when shorter than 628 bytes

namespace modBinDB {
// The definition record of a terrain source code. An empty path asks for
// "dbdefn.bin" in the resource folder and receives that path. Refusals come
// back as texts: "Unknown Database" with "Database Undefined" (code -1),
// "Database Missing" or "Data Record Missing". A short or damaged file is
// reported through the error trap and gives an empty record.
DBDefn GetDBDefn(std::int16_t code, QString& path);
// The same with the default file.
DBDefn GetDBDefn(std::int16_t code);
// How often a definition file has been looked for and read by this process (a long computation reads it
// once, not per point).
long DefnFileReads();
}  // namespace modBinDB
