/*
 * Turns Census text files into the CensusPoint lists that the builder makes tiles from. The Read
 * functions load whole files, expanding gzip data by its content, and hand the bytes to the Parse
 * functions, which need no file access. One path reads a comma-separated table whose columns are
 * found by header name; the other joins three bar-separated files by record number. Input is taken
 * whole or not at all: the first bad value throws an InputError, and no partial list is returned.
 * Messages about a field carry the file, the 1-based line and the field name.
 */
#include "tools/censusdb/Inputs.h"

#include <QFile>
#include <QHash>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace censusdb {

namespace {

// Never returns, so callers use the checked value straight after the test without an else branch.
[[noreturn]] void Refuse(const QString& file, int line, const QString& field, const QString& why)
{
    throw InputError(QStringLiteral("%1, line %2, field %3: %4").arg(file).arg(line).arg(field, why).toStdString());
}

// Reads one decimal field, ignoring blanks around it and one leading plus sign, so "+41.25" gives
// 41.25. Refusals quote the text as it stood in the file, before trimming.
double Number(const QByteArray& text, const QString& file, int line, const QString& field)
{
    QByteArray t = text.trimmed();
    if (t.startsWith('+'))
        t = t.mid(1);
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || t.isEmpty() || !std::isfinite(v))
        Refuse(file, line, field, QStringLiteral("\"%1\" is not a number").arg(QString::fromLatin1(text)));
    return v;
}

}  // namespace

// Columns may stand in any order and extra ones are ignored. Fields are split at each comma, with
// no handling of quotes. Points with a population of 0 are kept here, while ParseRedistricting
// drops them.
std::vector<CensusPoint> ParseCentersOfPopulation(const QByteArray& bytes, const QString& name)
{
    QList<QByteArray> lines = bytes.split('\n');
    if (lines.isEmpty() || lines.front().trimmed().isEmpty())
        Refuse(name, 1, QStringLiteral("(header)"), QStringLiteral("no header line"));
    QByteArray header = lines.front().trimmed();
    // A UTF-8 byte order mark would otherwise stick to the first column name, and that column
    // would be reported as missing.
    if (header.startsWith("\xEF\xBB\xBF"))
        header = header.mid(3);
    const QList<QByteArray> cols = header.split(',');
    // Gives the 0-based index of a column, matched without regard to case. A missing required
    // column is refused; a missing optional one gives -1, which must be tested before it is used
    // as an index.
    auto column = [&](const char* want, bool required) {
        for (int i = 0; i < cols.size(); ++i)
            if (cols[i].trimmed().toUpper() == want)
                return i;
        if (required)
            Refuse(name, 1, QString::fromLatin1(want), QStringLiteral("the column is missing"));
        return -1;
    };
    const int cState = column("STATEFP", true), cCounty = column("COUNTYFP", true), cTract = column("TRACTCE", true);
    // Tract files have no block group column, so this one may be -1.
    const int cGroup = column("BLKGRPCE", false);
    const int cPop = column("POPULATION", true), cLat = column("LATITUDE", true), cLon = column("LONGITUDE", true);
    // One more than the highest index used, so a single length check per line covers every field
    // read below. An absent block group column (-1) cannot raise the maximum.
    const int needed = std::max({cState, cCounty, cTract, cGroup, cPop, cLat, cLon}) + 1;

    std::vector<CensusPoint> points;
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        const int lineNo = i + 1;
        const QList<QByteArray> f = line.split(',');
        // The field count of a short line is also the index of its first missing column. With
        // seven columns needed and five fields present, the message names the column at index 5.
        if (f.size() < needed)
            Refuse(name, lineNo, QString::fromLatin1(cols[std::min<qsizetype>(f.size(), cols.size() - 1)].trimmed()),
                   QStringLiteral("the line ends before this field"));
        CensusPoint p;
        // The codes are joined as text so that leading zeros survive: "31", "055", "000200" and
        // "1" give "310550002001". Without a block group column the id ends after the tract.
        p.geoId = QString::fromLatin1(f[cState].trimmed() + f[cCounty].trimmed() + f[cTract].trimmed() +
                                      (cGroup >= 0 ? f[cGroup].trimmed() : QByteArray()));
        p.lat_deg = Number(f[cLat], name, lineNo, QStringLiteral("LATITUDE"));
        p.lon_deg = Number(f[cLon], name, lineNo, QStringLiteral("LONGITUDE"));
        if (std::fabs(p.lat_deg) > 90)
            Refuse(name, lineNo, QStringLiteral("LATITUDE"), QStringLiteral("outside -90..90"));
        if (std::fabs(p.lon_deg) > 180)
            Refuse(name, lineNo, QStringLiteral("LONGITUDE"), QStringLiteral("outside -180..180"));
        const double pop = Number(f[cPop], name, lineNo, QStringLiteral("POPULATION"));
        // The count is read as a double, so "12.0" passes and "12.5" is refused.
        if (pop < 0 || pop != std::floor(pop))
            Refuse(name, lineNo, QStringLiteral("POPULATION"), QStringLiteral("not a whole count"));
        // Tested while the value is still a double, before the cast to 32 bits, where a value out
        // of range would be undefined behaviour.
        if (pop > kMaxPointPopulation)
            Refuse(name, lineNo, QStringLiteral("POPULATION"),
                   QStringLiteral("%1 people, more than any tract or block group holds (at most %2 taken)")
                       .arg(QString::number(pop, 'f', 0), QString::number(kMaxPointPopulation)));
        p.population = static_cast<std::int32_t>(pop);
        points.push_back(std::move(p));
    }
    return points;
}

namespace {

// The whole file, expanded when it is gzip-compressed.
QByteArray ReadWhole(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw InputError(QStringLiteral("%1: cannot be read").arg(path).toStdString());
    QByteArray bytes = f.readAll();
    // The leading bytes decide, not the file name, so a compressed file without a .gz ending is
    // expanded too.
    return LooksGzipped(bytes) ? Gunzip(bytes, path) : bytes;
}

// Field positions (1-based) of the 2020 P.L. 94-171 files, as given in the
// Census Bureau's "2020 Census State Redistricting Data (Public Law 94-171)
// Summary File" technical documentation: the geographic header record (98
// fields) and the data segments, which start FILEID|STUSAB|CHARITER|CIFSN|
// LOGRECNO and then hold their tables' cells in order.
struct PlField {
    // The name serves only for messages. The position is 1-based as in the documentation, so code
    // that indexes a split record subtracts 1.
    const char* name;
    int position;
};
namespace pl {
constexpr PlField kGeoSumLev{"SUMLEV", 3};
constexpr PlField kGeoLogRecNo{"LOGRECNO", 8};
constexpr PlField kGeoId{"GEOID", 9};
constexpr PlField kGeoIntPtLat{"INTPTLAT", 94};
constexpr PlField kGeoIntPtLon{"INTPTLON", 95};
constexpr PlField kSegLogRecNo{"LOGRECNO", 5};
constexpr PlField kSeg1P1{"P0010001", 6};   // P1: 71 cells, 6..76
constexpr PlField kSeg1P2{"P0020001", 77};  // P2: 73 cells, 77..149
constexpr PlField kSeg2P4{"P0040001", 77};  // segment 2: P3 6..76, P4 77..149, H1 150..152
constexpr const char* kBlockLevel = "750";
}  // namespace pl

// A record's fields (the trailing line end removed), refusing a line too short
// to hold `lastField` (1-based).
QList<QByteArray> PipeFields(const QByteArray& line, const QString& file, int lineNo, int lastField,
                             const char* lastName)
{
    // Empty fields between bars are kept by split, so positions do not shift when a field is
    // blank.
    QList<QByteArray> f = line.split('|');
    if (f.size() < lastField)
        Refuse(file, lineNo, QString::fromLatin1(lastName), QStringLiteral("the record ends before this field"));
    return f;
}

// A cell name of a table in the Bureau's form ("P0020005").
QString CellName(char table, int cell)
{
    return QStringLiteral("P00%1%2").arg(QChar::fromLatin1(table)).arg(cell, 4, 10, QChar(u'0'));
}

// Reads a count that must fit a signed 16-bit record. The upper limit is tested before the cast,
// which could not hold 32,768.
std::int16_t Count(const QByteArray& text, const QString& file, int lineNo, const QString& field)
{
    const double v = Number(text, file, lineNo, field);
    if (v < 0 || v != std::floor(v))
        Refuse(file, lineNo, field, QStringLiteral("not a whole count"));
    if (v > 32767)
        Refuse(file, lineNo, field, QStringLiteral("above 32,767, more than a record holds"));
    return static_cast<std::int16_t>(v);
}

}  // namespace

bool LooksGzipped(const QByteArray& bytes)
{
    // The size test comes first because the bytes are indexed. The casts matter where char is
    // signed: 0x8B would then compare as a negative number.
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1F &&
           static_cast<unsigned char>(bytes[1]) == 0x8B;
}

// Expands gzip data in chunks of 1 MiB, member after member, until the input is used up exactly.
// Truncated input, stray bytes after a member and output past the size limit are all refused.
QByteArray Gunzip(const QByteArray& bytes, const QString& name)
{
    // Always throws, so the loop below relies on nothing after a call to it being run.
    auto damaged = [&](const QString& why) {
        throw InputError(QStringLiteral("%1: the gzip stream is damaged (%2)").arg(name, why).toStdString());
    };
    if (!LooksGzipped(bytes))
        damaged(QStringLiteral("no gzip header"));
    z_stream zs{};
    // 16 + MAX_WBITS: a gzip wrapper, not a bare zlib stream.
    if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK)
        throw InputError(QStringLiteral("%1: no memory to expand it").arg(name).toStdString());
    // Frees zlib's state on every way out, including the exceptions thrown from inside the loop.
    // It is declared after inflateInit2 has succeeded, so it never ends a stream that was not set
    // up.
    struct End {
        z_stream& zs;
        ~End() { inflateEnd(&zs); }
    } end{zs};

    QByteArray out;
    constexpr qsizetype kChunk = qsizetype{1} << 20;
    const auto* in = reinterpret_cast<const Bytef*>(bytes.constData());
    qsizetype consumed = 0;
    bool ended = false;
    while (true) {
        const qsizetype left = bytes.size() - consumed;
        if (ended) {
            if (left == 0)
                break;
            // Members one after another make one file, as gzip itself reads them.
            if (!LooksGzipped(bytes.mid(consumed, 2)))
                damaged(QStringLiteral("%1 bytes after the end of the stream").arg(left));
            if (inflateReset(&zs) != Z_OK)
                damaged(QStringLiteral("cannot start the next member"));
            ended = false;
        }
        // Checked before each new chunk, so a small file that expands enormously is stopped at
        // most one chunk past the limit.
        if (out.size() >= kMaxExpandedBytes)
            damaged(QStringLiteral("it expands beyond %1 bytes").arg(kMaxExpandedBytes));
        const qsizetype before = out.size();
        out.resize(before + kChunk);
        // The pointers are set afresh each round: resizing may move the output buffer, and the
        // input position is kept in `consumed`. The const_cast only satisfies zlib's declaration,
        // as inflate does not write to its input.
        zs.next_in = const_cast<Bytef*>(in + consumed);
        // zlib counts input in a uInt, which can be narrower than qsizetype, so one round offers
        // no more than that type holds.
        zs.avail_in = static_cast<uInt>(std::min<qsizetype>(left, std::numeric_limits<uInt>::max()));
        zs.next_out = reinterpret_cast<Bytef*>(out.data() + before);
        zs.avail_out = static_cast<uInt>(kChunk);
        const uInt inBefore = zs.avail_in;
        const int rc = inflate(&zs, Z_NO_FLUSH);
        consumed += inBefore - zs.avail_in;
        // Cuts the chunk back to what inflate produced: with 1,000,000 of the 1,048,576 bytes
        // unused, 48,576 stay. The next round appends right behind them.
        out.resize(before + (kChunk - static_cast<qsizetype>(zs.avail_out)));
        if (rc == Z_STREAM_END) {
            ended = true;
            // Back to the top, where either the input is used up or another member must follow.
            continue;
        }
        // Z_OK with output room left means the input ran out mid-stream; so
        // does Z_BUF_ERROR (no progress possible with this much output room).
        if (rc == Z_BUF_ERROR || (rc == Z_OK && zs.avail_out != 0))
            damaged(QStringLiteral("it ends before its last block"));
        if (rc != Z_OK)
            damaged(QString::fromLatin1(zs.msg ? zs.msg : "not a deflate stream"));
    }
    return out;
}

std::vector<CensusPoint> ReadCentersOfPopulation(const QString& path)
{
    return ParseCentersOfPopulation(ReadWhole(path), path);
}

// The geographic file has to come first: it fills `rows` and `blocks`, through which the segment
// records find their points. The segments then add counts in place, and the last pass checks that
// each block got both. Points come out in the order of the geographic file.
std::vector<CensusPoint> ParseRedistricting(const RedistrictingFiles& files)
{
    // Every geographic row by its record number; blocks also get a point.
    struct GeoRow {
        int block = -1;  // index into `blocks`, or -1 for other summary levels
        // Kept so that a block found incomplete at the end can still be reported by its line.
        int line = 0;
    };
    // Keys are compared as text, so the files must write a record number alike, leading zeros
    // included.
    QHash<QByteArray, GeoRow> rows;
    std::vector<CensusPoint> blocks;
    std::vector<char> seen1, seen2;
    {
        const QList<QByteArray> lines = files.geo.split('\n');
        for (int i = 0; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            if (line.isEmpty())
                continue;
            const int lineNo = i + 1;
            // The longitude is the last field read here, so this one length check covers the
            // others too.
            const QList<QByteArray> f =
                PipeFields(line, files.geoName, lineNo, pl::kGeoIntPtLon.position, pl::kGeoIntPtLon.name);
            const QByteArray recNo = f[pl::kGeoLogRecNo.position - 1].trimmed();
            if (recNo.isEmpty())
                Refuse(files.geoName, lineNo, QString::fromLatin1(pl::kGeoLogRecNo.name), QStringLiteral("empty"));
            GeoRow row{-1, lineNo};
            if (f[pl::kGeoSumLev.position - 1].trimmed() == pl::kBlockLevel) {
                CensusPoint p;
                p.geoId = QString::fromLatin1(f[pl::kGeoId.position - 1].trimmed());
                const QString latName = QString::fromLatin1(pl::kGeoIntPtLat.name);
                const QString lonName = QString::fromLatin1(pl::kGeoIntPtLon.name);
                p.lat_deg = Number(f[pl::kGeoIntPtLat.position - 1], files.geoName, lineNo, latName);
                p.lon_deg = Number(f[pl::kGeoIntPtLon.position - 1], files.geoName, lineNo, lonName);
                if (std::fabs(p.lat_deg) > 90)
                    Refuse(files.geoName, lineNo, latName, QStringLiteral("outside -90..90"));
                if (std::fabs(p.lon_deg) > 180)
                    Refuse(files.geoName, lineNo, lonName, QStringLiteral("outside -180..180"));
                // Taken before the push_back, so it is the index the new point is about to get.
                row.block = static_cast<int>(blocks.size());
                blocks.push_back(std::move(p));
            }
            // Applies to all summary levels, not only blocks, since a second row would replace the
            // first in the hash and misdirect segment records.
            if (rows.contains(recNo))
                Refuse(files.geoName, lineNo, QString::fromLatin1(pl::kGeoLogRecNo.name),
                       QStringLiteral("record number %1 given twice").arg(QString::fromLatin1(recNo)));
            rows.insert(recNo, row);
        }
        // Sized only now, when the number of blocks is known; each flag shares its index with
        // `blocks`.
        seen1.assign(blocks.size(), 0);
        seen2.assign(blocks.size(), 0);
    }

    // One data segment: each record finds its geographic row; a block's
    // record fills `cells` counts from the table's first field.
    auto readSegment = [&](const QByteArray& bytes, const QString& name, PlField first, char table,
                           std::vector<char>& seen, auto&& store) {
        const QList<QByteArray> lines = bytes.split('\n');
        // The table's last cell, 1-based. It also covers the record number and, in segment 1, the
        // P1 total, which stand at lower positions.
        const int last = first.position + kRaceCells - 1;
        const QString lastName = CellName(table, kRaceCells);
        for (int i = 0; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            if (line.isEmpty())
                continue;
            const int lineNo = i + 1;
            const QList<QByteArray> f = PipeFields(line, name, lineNo, last, lastName.toLatin1().constData());
            const QByteArray recNo = f[pl::kSegLogRecNo.position - 1].trimmed();
            const auto it = rows.find(recNo);
            if (it == rows.end())
                Refuse(name, lineNo, QString::fromLatin1(pl::kSegLogRecNo.name),
                       QStringLiteral("record number %1 has no row in %2")
                           .arg(QString::fromLatin1(recNo), files.geoName));
            // Rows of other levels are skipped before their cells are read. Totals of a state or
            // county may well exceed 32,767, and Count would refuse them.
            if (it->block < 0)
                continue;
            const auto b = static_cast<std::size_t>(it->block);
            if (seen[b])
                Refuse(name, lineNo, QString::fromLatin1(pl::kSegLogRecNo.name),
                       QStringLiteral("record number %1 given twice").arg(QString::fromLatin1(recNo)));
            seen[b] = 1;
            std::vector<std::int16_t> cells(kRaceCells);
            // Cell c = 0 of a table that starts at field 77 is f[76] and is named with number 1 in
            // messages.
            for (int c = 0; c < kRaceCells; ++c)
                cells[c] = Count(f[first.position - 1 + c], name, lineNo, CellName(table, c + 1));
            store(blocks[b], f, lineNo, std::move(cells));
        }
    };
    readSegment(files.seg1, files.seg1Name, pl::kSeg1P2, '2', seen1,
                [&](CensusPoint& p, const QList<QByteArray>& f, int lineNo, std::vector<std::int16_t> cells) {
                    // The total comes from P1 and passes through Count, so a block is limited to
                    // 32,767 people, whereas the centers files are held to kMaxPointPopulation.
                    p.population = Count(f[pl::kSeg1P1.position - 1], files.seg1Name, lineNo,
                                         QString::fromLatin1(pl::kSeg1P1.name));
                    p.p2 = std::move(cells);
                });
    readSegment(files.seg2, files.seg2Name, pl::kSeg2P4, '4', seen2,
                [&](CensusPoint& p, const QList<QByteArray>&, int, std::vector<std::int16_t> cells) {
                    p.p4 = std::move(cells);
                });

    // Every block has its counts in both segments; blocks without people add
    // nothing to any table and are left out.
    std::vector<int> blockLine(blocks.size());
    // as_const keeps the loop from detaching the hash. The pass turns the lookup round, from block
    // index to line number.
    for (const GeoRow& row : std::as_const(rows))
        if (row.block >= 0)
            blockLine[static_cast<std::size_t>(row.block)] = row.line;
    std::vector<CensusPoint> out;
    out.reserve(blocks.size());
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        // Tested before the population, so a block without people still needs both records. When
        // both are missing, segment 1 is named.
        if (!seen1[b] || !seen2[b])
            Refuse(files.geoName, blockLine[b], QString::fromLatin1(pl::kGeoLogRecNo.name),
                   QStringLiteral("the block has no record in %1").arg(!seen1[b] ? files.seg1Name : files.seg2Name));
        if (blocks[b].population > 0)
            out.push_back(std::move(blocks[b]));
    }
    return out;
}

std::vector<CensusPoint> ReadRedistricting(const QString& geoPath, const QString& seg1Path, const QString& seg2Path)
{
    // All three files are held in memory at once, and each may be plain or gzip-compressed
    // independently of the others.
    return ParseRedistricting(
        {geoPath, ReadWhole(geoPath), seg1Path, ReadWhole(seg1Path), seg2Path, ReadWhole(seg2Path)});
}

}  // namespace censusdb
