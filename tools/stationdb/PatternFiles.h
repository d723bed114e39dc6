// The FCC pattern database that comes with an FM station database: a pattern
// file (".pat") of 454-byte records and a description file (".fam") of 67-byte
// records, both without a header.
//
// Pattern record:
//   offset  size  field
//   0       4     pattern number (the station database's antenna_id), int32 LE
//   4       450   90 groups of 5 bytes; group g holds azimuths 4g..4g+3, each
//                 relative field as q = field x 1000 (rounded half to even) in
//                 10 bits: bits 10k..10k+9 of the group read as a 40-bit
//                 little-endian number hold azimuth 4g+k
// Records stand in ascending order of pattern number, which the readers'
// binary search relies on.
//
// Description record:
//   0       4     pattern number, int32 LE
//   4       3     manufacturer code, blank-filled
//   7       60    model text, blank-filled
#pragma once

#include "tools/stationdb/StationSet.h"

#include <QByteArray>

#include <array>
#include <cstdint>
#include <map>

namespace stationdb {

// One pattern record; a field outside 0..1.023 is held at the nearer end.
QByteArray PatternRecord(std::int32_t number, const std::array<float, 360>& field);
QByteArray DescriptionRecord(std::int32_t number, const QString& make, const QString& model);

// The two files' bytes for a set of patterns, in ascending pattern number.
QByteArray PatternFileBytes(const std::map<std::int32_t, Pattern>& patterns);
QByteArray DescriptionFileBytes(const std::map<std::int32_t, Pattern>& patterns);

}  // namespace stationdb
