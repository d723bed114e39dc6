// The tagged-value encoding of AM station records, shared by the two AM
// station files that carry the extension ".amsd" (the job's and the station
// editor component's): each field is a 16-bit type code followed by its value.
//
//   code  kind      value bytes (little-endian)
//      0  Empty     none
//      1  Null      none
//      2  Integer   2 (signed 16-bit)
//      3  Long      4 (signed 32-bit)
//      4  Single    4 (IEEE single)
//      5  Double    8 (IEEE double)
//      6  Currency  8 (signed 64-bit, 1/10000 units)
//      7  Date      8 (IEEE double, days since 30 Dec 1899)
//      8  String    16-bit length n, then n single-byte characters
//     11  Boolean   2 (True = -1)
//     17  Byte      1
//
// The two files differ only in their heads; AmStationFileKindOf tells them apart
// so that each reader can refuse the other's file by name.
#pragma once

#include "components/am/records/AmRecords.h"

#include <QByteArray>

#include <cstdint>

namespace amcodec {

// Appends one tagged value; throws std::length_error for a text over 65535
// characters and std::invalid_argument for an unknown kind.
void PutVariant(QByteArray& out, const AmVariant& v);
void PutText(QByteArray& out, const QByteArray& text);  // 16-bit count, then the characters

template <typename Rec>
void PutRecord(QByteArray& out, const Rec& r)
{
    for (const AmVariant* f : r.Fields())
        PutVariant(out, *f);
}

// Reads values from a byte block; every read past its end throws
// std::runtime_error("Input past end of file"), an unknown type code
// std::runtime_error("Bad file format: unknown field type").
class Reader {
public:
    explicit Reader(const QByteArray& bytes) : b_(bytes) {}
    const char* Take(qsizetype n);
    std::uint16_t U16();
    std::int16_t I16();
    QByteArray Text();
    AmVariant Variant();
    template <typename Rec>
    void Record(Rec& r)
    {
        for (AmVariant* f : r.Fields())
            *f = Variant();
    }
    qsizetype Pos() const { return pos_; }

private:
    const QByteArray& b_;
    qsizetype pos_ = 0;
};

enum class AmStationFileKind {
    Unknown,
    Job,     // the main program's: a fixed 466-byte head starting with the company text
    Editor,  // the station editor component's: a head of counted texts
};
inline constexpr const char* kCompanyText = "Zorvane, Inc.";
inline constexpr const char* kDescriptionText = "AM Station Information File.";
// Which head the bytes begin with (only the leading company text is looked at).
AmStationFileKind AmStationFileKindOf(const QByteArray& bytes);

}  // namespace amcodec
