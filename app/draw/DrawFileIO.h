#pragma once
// Byte-level helpers shared by the drawing layer's binary files (map labels
// ".mlf", lines ".ldf"/".line.bin", polygon groups ".pgr"): little-endian
// numbers with no alignment gaps, 16-bit Booleans (-1 true, 0 false),
// single-byte texts (Latin-1 here, the 8-bit code page the files were made
// in), the tagged value that keeps a variant field, and the common file head.
//
// Tagged value: a 16-bit kind code (the OLE Automation variant type) and the
// value in that kind's width:
//
//   code  kind         bytes that follow
//   ----  -----------  -----------------------------------------------
//      0  empty        none
//      1  null         none
//      2  16-bit int   2
//      3  32-bit int   4
//      4  single       4, IEEE 754
//      5  double       8, IEEE 754
//      6  currency     8, a 64-bit integer of ten-thousandths
//      7  date         8, a double counting days from 30 December 1899
//      8  text         a 16-bit length L in bytes, then L bytes
//     11  Boolean      2, 0 false, -1 true
//     17  byte         1
//
// VariantValue has no null, currency, date or byte kind: reading gives empty
// for null, a double for currency (the amount) and date (the day count), and a
// 16-bit integer for a byte.

#include "app/core/BinHead.h"
#include "app/core/VariantValue.h"

#include "platform/tools/FileTools.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>

// A file shorter than its layout says, or a field that cannot be what it is.
class DrawFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ByteWriter {
public:
    void I16(std::int16_t v);
    void I32(std::int32_t v);
    void I64(std::int64_t v);
    void U8(std::uint8_t v);
    void F32(float v);
    void F64(double v);
    void Bool16(bool v) { I16(v ? -1 : 0); }
    // A 16-bit byte length and the text's Latin-1 bytes. Throws when the text
    // is longer than 32767 bytes or holds a character outside Latin-1.
    void Text16(const QString& text);
    void Raw(const void* data, std::size_t n);
    void Head(const BinHead_Type& head);
    void Tagged(const VariantValue& v);

    const QByteArray& bytes() const { return buf_; }

private:
    QByteArray buf_;
};

class ByteReader {
public:
    explicit ByteReader(const QByteArray& bytes) : buf_(bytes) {}

    std::int16_t I16();
    std::int32_t I32();
    std::int64_t I64();
    std::uint8_t U8();
    float F32();
    double F64();
    bool Bool16() { return I16() != 0; }
    QString Text16();
    BinHead_Type Head();
    VariantValue Tagged();

    qsizetype Position() const { return pos_; }
    qsizetype Remaining() const { return buf_.size() - pos_; }
    bool AtEnd() const { return pos_ >= buf_.size(); }

private:
    const char* Take(qsizetype n);

    const QByteArray& buf_;
    qsizetype pos_ = 0;
};

// The head of the drawing layer's files: company name, copyright and rights
// texts, record count, 64
// random bytes (the generator reseeded from the clock, each byte a random
// fraction times 255 rounded half to even), the path written to, and the
// title followed at once by the current date and time.
BinHead_Type MakeDrawFileHead(const QString& title, const QString& path, std::int16_t numRecs);

// "Zorvane,Inc.": the maker's name in every head; Key1 holds the copyright
// text and Key2 the rights text. Nothing reads Key1 or Key2 back.
inline constexpr const char* kDrawFileCompany = "Zorvane,Inc.";
inline constexpr const char* kDrawFileCopyright = "Copyright 2026";
inline constexpr const char* kDrawFileRights = "All Rights Reserved";

// The head's Memo as text (trailing blanks kept).
QString MemoText(const BinHead_Type& head);

// A position a drawing file may hold: latitude -90..90 and longitude
// -180..180 degrees (east positive), both finite.
bool OnTheGlobe(double lat_deg, double lon_deg);

// The reason of a file error without its trailing path, for a message that
// names the file on its own line.
QString ReasonOf(const FileError& e);

// The whole file when it exists and is not empty; nullopt for a missing or
// empty file, which the readers pass over without a word.
std::optional<QByteArray> ReadDrawFile(const QString& path);
