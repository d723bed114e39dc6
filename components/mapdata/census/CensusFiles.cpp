/*
 * Names census tiles, reads and writes their headers, and works out where records lie. Both header
 * readers walk the bytes with one bounds-checked cursor, and MakeHeader writes the same field
 * order, so they must change together. RecordOffset goes by the table alone, so the caller has to
 * check the title and the file's length itself.
 */
#include "components/mapdata/census/CensusFiles.h"

#include <QFile>

#include <zlib.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

namespace census {

const TableLayout& Layout(Table table)
{
    // Rows follow the order of Table, whose value is the index. Record sizes are two bytes per
    // count: 142 is 71 counts, 146 is 73.
    static const std::array<TableLayout, kTableCount> layouts = {{
        {"_P1.C2K", "_P1.Z2K", 148, 2, false},
        {"_P3.C2K", "_P3.Z2K", 148, 142, false},
        {"_P4.C2K", "_P4.Z2K", 148, 146, false},
        {"_P1.C10", "_P1.Z10", 158, 2, true},
        {"_P2.C10", "_P2.Z10", 158, 146, true},
        {"_P4.C10", "_P4.Z10", 158, 146, true},
    }};
    return layouts[static_cast<std::size_t>(table)];
}

bool TitleFits(Table table, const std::string& title)
{
    if (Layout(table).census2010)
        return title == kTitle2010 || title == kTitle2020;
    return title == kTitle2000;
}

QString GetTileName(double lat_deg, double lon_deg)
{
    const char latLetter = lat_deg < 0 ? 'S' : 'N';
    const char lonLetter = lon_deg < 0 ? 'W' : 'E';
    // For a northern point the even number is the tile's southern edge: 35.2 floors to 35 and
    // drops to 34.
    long a = std::labs(static_cast<long>(std::floor(lat_deg)));
    if (a % 2 == 1)
        a -= 1;
    // West of Greenwich the floor moves away from zero, and an odd number goes up to the western
    // edge: -82.3 gives 83, then 84.
    long o = std::labs(static_cast<long>(std::floor(lon_deg)));
    if (o % 2 == 1)
        o += 1;
    return QStringLiteral("%1%2%3%4")
        .arg(QChar::fromLatin1(lonLetter))
        .arg(o, 3, 10, QChar('0'))
        .arg(QChar::fromLatin1(latLetter))
        .arg(a, 2, 10, QChar('0'));
}

namespace {

// Keeps a reference, so the bytes must outlive the cursor. A failed Text may already have moved
// past the length, so reading stops at the first failure.
struct HeaderCursor {
    const QByteArray& bytes;
    qsizetype pos = 0;

    bool Skip(qsizetype n)
    {
        if (n < 0 || bytes.size() - pos < n)
            return false;
        pos += n;
        return true;
    }
    std::optional<int> Length()
    {
        if (bytes.size() - pos < 2)
            return std::nullopt;
        // Through unsigned char, since a signed char of 0x80 or more would turn negative and spoil
        // the high bits. Bytes 2C 01 give 300.
        const auto lo = static_cast<unsigned char>(bytes[pos]);
        const auto hi = static_cast<unsigned char>(bytes[pos + 1]);
        pos += 2;
        return lo | (hi << 8);
    }
    std::optional<std::string> Text()
    {
        const auto n = Length();
        if (!n || bytes.size() - pos < *n)
            return std::nullopt;
        std::string s(bytes.constData() + pos, static_cast<std::size_t>(*n));
        pos += *n;
        return s;
    }
};

void PutText(QByteArray& out, const QByteArray& text)
{
    // Only 16 bits of the length are stored, so a text may hold at most 65,535 bytes.
    out.append(static_cast<char>(text.size() & 0xFF));
    out.append(static_cast<char>((text.size() >> 8) & 0xFF));
    out.append(text);
}

}  // namespace

std::optional<std::string> ReadTitle(const QByteArray& bytes)
{
    HeaderCursor c{bytes};
    // CoName, Key1, numRecs, Key2, the 64-byte block, Filename, then the title.
    if (!c.Text() || !c.Text() || !c.Skip(2) || !c.Text() || !c.Skip(64) || !c.Text())
        return std::nullopt;
    return c.Text();
}

std::optional<int> ReadRecordCount(const QByteArray& bytes)
{
    HeaderCursor c{bytes};
    if (!c.Text() || !c.Text())
        return std::nullopt;
    // Not a length, but stored in the same two bytes; the cast below restores the sign, so FF FF
    // becomes -1 and is refused.
    const auto n = c.Length();
    if (!n)
        return std::nullopt;
    const int count = static_cast<std::int16_t>(*n);
    return count < 0 ? std::nullopt : std::optional<int>(count);
}

QByteArray MakeHeader(const QString& tileName, Table table, const std::string& title, std::int16_t numRecs)
{
    const TableLayout& layout = Layout(table);
    const QByteArray fileName = (tileName + QString::fromLatin1(layout.unpackedSuffix)).toLatin1();
    QByteArray header;
    PutText(header, "Orbalyx");
    PutText(header, "CENSUS");
    header.append(static_cast<char>(numRecs & 0xFF));
    header.append(static_cast<char>((numRecs >> 8) & 0xFF));
    PutText(header, tileName.toLatin1());
    header.append(QByteArray(64, '\0'));
    PutText(header, fileName);
    PutText(header, QByteArray::fromStdString(title));
    // Five lengths, numRecs and the block take 76 bytes; with 34 for the names and 38 for the 2000
    // title that makes 148.
    if (header.size() != layout.dataStart)
        throw std::invalid_argument("census tile header of " + std::to_string(header.size()) +
                                    " bytes does not end where the records start");
    return header;
}

std::optional<std::int64_t> RecordOffset(Table table, std::int32_t recNo)
{
    if (recNo < 1)
        return std::nullopt;
    const TableLayout& layout = Layout(table);
    // Widened before multiplying, as a high record number times 146 exceeds 32 bits. Record 3 of
    // P2_2010 starts at 158 + 2 * 146 = 450.
    return layout.dataStart + static_cast<std::int64_t>(recNo - 1) * layout.recordSize;
}

std::optional<QByteArray> ReadPackedHead(const QString& path, int count)
{
    QFile f(path);
    if (count < 0 || !f.open(QIODevice::ReadOnly))
        return std::nullopt;
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return std::nullopt;
    QByteArray out(count, '\0');
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(count);
    std::array<char, 4096> in{};
    int rc = Z_OK;
    while (zs.avail_out > 0 && rc == Z_OK) {
        const qint64 got = f.read(in.data(), in.size());
        if (got <= 0)
            break;
        zs.next_in = reinterpret_cast<Bytef*>(in.data());
        zs.avail_in = static_cast<uInt>(got);
        // Uses up the block before the next read replaces it, or stops once the output is full.
        while (zs.avail_in > 0 && zs.avail_out > 0) {
            rc = inflate(&zs, Z_NO_FLUSH);
            if (rc != Z_OK)
                break;
        }
    }
    const qsizetype produced = count - static_cast<qsizetype>(zs.avail_out);
    inflateEnd(&zs);
    // A file that ends early leaves Z_OK, so the bytes expanded so far are returned; an empty file
    // gives an empty array, not nothing.
    if (rc != Z_OK && rc != Z_STREAM_END)
        return std::nullopt;
    out.truncate(produced);
    return out;
}

}  // namespace census
