/*
 * Turns record fields into tagged little-endian bytes and back. PutVariant and Reader::Variant
 * mirror each other case by case, so a width changed in one must be changed in the other, or the
 * fields after it are read from the wrong offset. Reads go through Take, which checks the length
 * and moves the position. Writing appends straight to the caller's array, so a throw leaves there
 * what was already appended.
 */
#include "components/am/records/AmVariantCodec.h"

#include <QtEndian>

#include <cstring>
#include <stdexcept>

namespace amcodec {
namespace {

template <typename T>
void Put(QByteArray& out, T v)
{
    char b[sizeof(T)];
    // Fixes the byte order whatever the host's own is, so T must have exactly the width the format
    // gives the field.
    qToLittleEndian(v, b);
    out.append(b, sizeof(T));
}

}  // namespace

void PutText(QByteArray& out, const QByteArray& text)
{
    // The count has 16 bits: a text of 65536 characters would be counted as 0 and its characters
    // read back as the next fields.
    if (text.size() > 65535)
        throw std::length_error("A text field is longer than 65535 characters");
    Put<std::uint16_t>(out, static_cast<std::uint16_t>(text.size()));
    out.append(text);
}

void PutVariant(QByteArray& out, const AmVariant& v)
{
    Put<std::uint16_t>(out, v.vt);
    switch (v.vt) {
    case AmVariant::Empty: case AmVariant::Null:
        break;
    case AmVariant::Integer: case AmVariant::Boolean:
        Put<std::int16_t>(out, static_cast<std::int16_t>(v.i));
        break;
    case AmVariant::Long:
        Put<std::int32_t>(out, static_cast<std::int32_t>(v.i));
        break;
    case AmVariant::Single: {
        // The value is held as a double and narrowed here. Its bits then travel as an integer so
        // that Put can order the bytes: 1.0 is 0x3F800000 and is written 00 00 80 3F.
        const float f = static_cast<float>(v.d);
        std::uint32_t bits;
        std::memcpy(&bits, &f, 4);
        Put<std::uint32_t>(out, bits);
        break;
    }
    case AmVariant::Double: case AmVariant::Date: {
        std::uint64_t bits;
        std::memcpy(&bits, &v.d, 8);
        Put<std::uint64_t>(out, bits);
        break;
    }
    case AmVariant::Currency:
        Put<std::int64_t>(out, v.i);
        break;
    case AmVariant::Byte:
        out.append(static_cast<char>(v.i & 0xFF));
        break;
    case AmVariant::String:
        PutText(out, v.s);
        break;
    default:
        throw std::invalid_argument("Variable uses an Automation type not supported");
    }
}

const char* Reader::Take(qsizetype n)
{
    // Comparing n with what is left, not pos_ + n with the size, cannot overflow. A refused read
    // leaves the position where it was.
    if (n < 0 || n > b_.size() - pos_)
        throw std::runtime_error("Input past end of file");
    const char* p = b_.constData() + pos_;
    pos_ += n;
    return p;
}

std::uint16_t Reader::U16() { return qFromLittleEndian<std::uint16_t>(Take(2)); }
std::int16_t Reader::I16() { return qFromLittleEndian<std::int16_t>(Take(2)); }

QByteArray Reader::Text()
{
    const std::uint16_t n = U16();
    // Take answers a pointer into the block, and QByteArray copies the n bytes, so the text does
    // not depend on the block afterwards.
    return QByteArray(Take(n), n);
}

AmVariant Reader::Variant()
{
    AmVariant v;
    v.vt = U16();
    switch (v.vt) {
    case AmVariant::Empty: case AmVariant::Null:
        break;
    case AmVariant::Integer: case AmVariant::Boolean:
        v.i = I16();
        break;
    case AmVariant::Long:
        v.i = qFromLittleEndian<std::int32_t>(Take(4));
        break;
    case AmVariant::Single: {
        const std::uint32_t bits = qFromLittleEndian<std::uint32_t>(Take(4));
        float f;
        std::memcpy(&f, &bits, 4);
        v.d = f;
        break;
    }
    case AmVariant::Double: case AmVariant::Date: {
        const std::uint64_t bits = qFromLittleEndian<std::uint64_t>(Take(8));
        std::memcpy(&v.d, &bits, 8);
        break;
    }
    case AmVariant::Currency:
        v.i = qFromLittleEndian<std::int64_t>(Take(8));
        break;
    case AmVariant::Byte:
        // Goes through unsigned char so that a stored 200 reads back as 200 and not as -56 where
        // char is signed.
        v.i = static_cast<unsigned char>(*Take(1));
        break;
    case AmVariant::String:
        v.s = Text();
        break;
    // An unknown code gives no width, so the start of the next field could not be found.
    default:
        throw std::runtime_error("Bad file format: unknown field type");
    }
    return v;
}

AmStationFileKind AmStationFileKindOf(const QByteArray& bytes)
{
    const QByteArray company(kCompanyText);
    if (bytes.startsWith(company))
        return AmStationFileKind::Job;
    // A counted text begins with its length, low byte first: 13 and 0 for the 13 characters of the
    // company text. The size test comes first so that both count bytes exist when they are read.
    if (bytes.size() >= 2 + company.size() && static_cast<unsigned char>(bytes[0]) == company.size() &&
        bytes[1] == 0 && bytes.mid(2, company.size()) == company)
        return AmStationFileKind::Editor;
    return AmStationFileKind::Unknown;
}

}  // namespace amcodec
