/*
 * Turns numbers, texts, tagged values and the common head into bytes and back for the drawing
 * layer's files. ByteWriter appends each field to its buffer, and ByteReader takes fields from the
 * front of a buffer it only refers to, so reads must follow the order of the writes. Each read
 * goes through Take, which checks the length and moves the position. The free functions build a
 * new head, load a file whole, check a position and trim an error text for display.
 */
#include "app/draw/DrawFileIO.h"

#include "platform/tools/FileTools.h"
#include "platform/tools/ShownName.h"

#include <QDateTime>
#include <QFileInfo>
#include <QLocale>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <random>

static_assert(std::endian::native == std::endian::little, "the file layouts are written on a little-endian host");

namespace {

// Appends the value's own memory image, so no padding comes between fields. The byte order is the
// host's, which is why the build is held to little-endian above.
template <class T>
void Put(QByteArray& buf, T v)
{
    char bytes[sizeof(T)];
    std::memcpy(bytes, &v, sizeof(T));
    buf.append(bytes, static_cast<qsizetype>(sizeof(T)));
}

}  // namespace

void ByteWriter::I16(std::int16_t v) { Put(buf_, v); }
void ByteWriter::I32(std::int32_t v) { Put(buf_, v); }
void ByteWriter::I64(std::int64_t v) { Put(buf_, v); }
void ByteWriter::U8(std::uint8_t v) { Put(buf_, v); }
void ByteWriter::F32(float v) { Put(buf_, v); }
void ByteWriter::F64(double v) { Put(buf_, v); }

// Both checks come before the first append, so a refused text leaves the buffer as it was. Latin-1
// takes one byte per character: "Ab" is written as 02 00 41 62.
void ByteWriter::Text16(const QString& text)
{
    // A character outside Latin-1 would be written as another one ('?'):
    // the file would keep a text other than the one the user sees.
    for (const QChar c : text)
        if (c.unicode() > 0xFF)
            throw DrawFileError("The text " + QuotedName(text, 40).toStdString() +
                                " holds characters a drawing file cannot keep (only Latin-1 letters and signs); "
                                "type it again without them");
    const QByteArray b = text.toLatin1();
    if (b.size() > 32767)
        throw DrawFileError("Text too long for a 16-bit length: " + std::to_string(b.size()) + " bytes");
    I16(static_cast<std::int16_t>(b.size()));
    buf_.append(b);
}

void ByteWriter::Raw(const void* data, std::size_t n)
{
    buf_.append(static_cast<const char*>(data), static_cast<qsizetype>(n));
}

void ByteWriter::Head(const BinHead_Type& head)
{
    const auto bytes = WriteBinHead(head);
    Raw(bytes.data(), bytes.size());
}

// The visitor's overload for the stored alternative picks the kind code, which goes out before the
// value because the reader needs it to know the width. Codes 1, 6, 7 and 17 are never written, so
// a currency or date that was read goes back out as a double, code 5.
void ByteWriter::Tagged(const VariantValue& v)
{
    struct Visitor {
        ByteWriter& w;
        void operator()(std::monostate) const { w.I16(0); }
        void operator()(const std::string& s) const
        {
            w.I16(8);
            w.Text16(QString::fromStdString(s));
        }
        void operator()(std::int16_t x) const { w.I16(2); w.I16(x); }
        void operator()(std::int32_t x) const { w.I16(3); w.I32(x); }
        void operator()(float x) const { w.I16(4); w.F32(x); }
        void operator()(double x) const { w.I16(5); w.F64(x); }
        void operator()(bool x) const { w.I16(11); w.Bool16(x); }
    };
    std::visit(Visitor{*this}, v.storage());
}

// The one place where the position moves. The check comes first, so a failed call does not move
// it, though a length or kind code read just before stays consumed. The returned pointer points
// into the buffer and is good only while that buffer lives unchanged.
const char* ByteReader::Take(qsizetype n)
{
    if (n < 0 || Remaining() < n)
        throw DrawFileError("The file ends inside a record (offset " + std::to_string(pos_) + ")");
    const char* p = buf_.constData() + pos_;
    pos_ += n;
    return p;
}

namespace {
// Copies the bytes instead of casting the pointer, since a field may start at an offset that is
// not aligned for its type.
template <class T>
T Get(const char* p)
{
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}
}  // namespace

std::int16_t ByteReader::I16() { return Get<std::int16_t>(Take(2)); }
std::int32_t ByteReader::I32() { return Get<std::int32_t>(Take(4)); }
std::int64_t ByteReader::I64() { return Get<std::int64_t>(Take(8)); }
std::uint8_t ByteReader::U8() { return Get<std::uint8_t>(Take(1)); }
float ByteReader::F32() { return Get<float>(Take(4)); }
double ByteReader::F64() { return Get<double>(Take(8)); }

QString ByteReader::Text16()
{
    // The length is unsigned on reading, so a text written by another program
    // with more than 32767 bytes still reads whole.
    const auto n = static_cast<std::uint16_t>(I16());
    const char* p = Take(n);
    return QString::fromLatin1(p, n);
}

BinHead_Type ByteReader::Head()
{
    const char* p = Take(static_cast<qsizetype>(BinHead_Type::kSize));
    return ReadBinHead(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(p), BinHead_Type::kSize));
}

VariantValue ByteReader::Tagged()
{
    const std::int16_t code = I16();
    switch (code) {
    case 0:
    case 1:
        return VariantValue();
    case 2:
        return VariantValue(I16());
    case 3:
        return VariantValue(I32());
    case 4:
        return VariantValue(F32());
    case 5:
        return VariantValue(F64());
    case 6:
        // A stored 12345 gives 1.2345.
        return VariantValue(static_cast<double>(I64()) / 10000.0);
    case 7:
        return VariantValue(F64());
    case 8:
        // VariantValue texts are UTF-8 inside the program.
        return VariantValue(Text16().toStdString());
    case 11:
        // Any nonzero value counts as true, not just the -1 that the writer stores.
        return VariantValue(I16() != 0);
    case 17:
        return VariantValue(static_cast<std::int16_t>(U8()));
    default:
        // The position is already past the two-byte code, so 2 is taken off to report where the
        // code starts.
        throw DrawFileError("Unknown value kind " + std::to_string(code) + " at offset " + std::to_string(pos_ - 2));
    }
}

BinHead_Type MakeDrawFileHead(const QString& title, const QString& path, std::int16_t numRecs)
{
    BinHead_Type head;
    // The general date and time form, e.g. "12/16/2026 7:46:03 PM".
    const QString created = QLocale::c().toString(QDateTime::currentDateTime(), QStringLiteral("M/d/yyyy h:mm:ss AP"));
    head.Memo = (title + created).toLatin1().toStdString();
    std::mt19937 rng(static_cast<std::uint32_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    std::uniform_real_distribution<double> fraction(0.0, 1.0);
    head.CoName = kDrawFileCompany;
    head.Key1 = kDrawFileCopyright;
    head.numRecs = numRecs;
    head.Key2 = kDrawFileRights;
    // The fraction stays below 1, so the product rounds to 0..255 and fits the byte; 0.5 gives
    // 127.5, which rounds to 128.
    for (auto& b : head.Block)
        b = static_cast<std::uint8_t>(std::nearbyint(fraction(rng) * 255.0));
    head.Filename = path.toLatin1().toStdString();
    return head;
}

QString MemoText(const BinHead_Type& head)
{
    const std::string raw = head.Memo.raw();
    return QString::fromLatin1(raw.data(), static_cast<qsizetype>(raw.size()));
}

std::optional<QByteArray> ReadDrawFile(const QString& path)
{
    const QFileInfo info(path);
    // A folder is treated like a missing file.
    if (!info.exists() || !info.isFile() || info.size() <= 0)
        return std::nullopt;
    return FileTools::ReadFile(path);
}

// The limits themselves pass, so -180 and 180 are both accepted.
bool OnTheGlobe(double lat_deg, double lon_deg)
{
    return std::isfinite(lat_deg) && std::isfinite(lon_deg) && std::abs(lat_deg) <= 90.0 &&
           std::abs(lon_deg) <= 180.0;
}

// With the path "a.ldf", "Cannot read: a.ldf" becomes "Cannot read". A text without that exact
// ending comes back whole.
QString ReasonOf(const FileError& e)
{
    QString reason = QString::fromStdString(e.what());
    const QString tail = QStringLiteral(": ") + e.path();
    if (reason.endsWith(tail))
        reason.chop(tail.size());
    return reason;
}
