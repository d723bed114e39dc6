#include "platform/db/TableImage.h"

#include "platform/db/DbError.h"
#include "platform/db/FileMoment.h"
#include "platform/db/RowImage.h"

#include <sqlite3.h>

#include <array>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <new>
#include <utility>

namespace db {

namespace {

constexpr std::size_t kPage = 65536;
// The largest record a table leaf of this page size holds whole (the page
// less 35 bytes, SQLite's rule); a larger one would spill to overflow pages.
constexpr std::size_t kMaxRecord = kPage - 35;
constexpr std::size_t kLeafHeader = 8;
constexpr std::size_t kInteriorHeader = 12;

constexpr char kBlob = 'A', kText = 'B', kReal = 'E';

// SQLite's varint: big-endian groups of 7 bits, the high bit set on all but
// the last; a ninth byte, when needed, holds 8 bits.
inline int VarintSize(std::uint64_t v)
{
    if (v <= 0x7f)
        return 1;
    if (v <= 0x3fff)
        return 2;
    int n = 1;
    while (n < 9 && v > 0x7f) {
        v >>= 7;
        ++n;
    }
    return n;
}

unsigned char* PutLongVarint(unsigned char* p, std::uint64_t v)
{
    if (v & (std::uint64_t{0xff} << 56)) {
        p[8] = static_cast<unsigned char>(v);
        v >>= 8;
        for (int i = 7; i >= 0; --i) {
            p[i] = static_cast<unsigned char>((v & 0x7f) | 0x80);
            v >>= 7;
        }
        return p + 9;
    }
    unsigned char groups[9];
    int n = 0;
    do {
        groups[n++] = static_cast<unsigned char>((v & 0x7f) | 0x80);
        v >>= 7;
    } while (v != 0);
    groups[0] &= 0x7f;
    for (int i = 0; i < n; ++i)
        p[i] = groups[n - 1 - i];
    return p + n;
}

inline unsigned char* PutVarint(unsigned char* p, std::uint64_t v)
{
    if (v <= 0x7f) {
        *p = static_cast<unsigned char>(v);
        return p + 1;
    }
    if (v <= 0x3fff) {
        p[0] = static_cast<unsigned char>(0x80 | (v >> 7));
        p[1] = static_cast<unsigned char>(v & 0x7f);
        return p + 2;
    }
    return PutLongVarint(p, v);
}

// The low `bytes` bytes of v, big-endian (bytes 0, 1, 2, 3, 4, 6 or 8).
inline void PutBigEndian(unsigned char* p, std::uint64_t v, std::size_t bytes)
{
    switch (bytes) {
    case 8: {
        const std::uint64_t b = __builtin_bswap64(v);
        std::memcpy(p, &b, 8);
        break;
    }
    case 6: {
        const std::uint64_t b = __builtin_bswap64(v << 16);
        std::memcpy(p, &b, 6);
        break;
    }
    case 4: {
        const std::uint32_t b = __builtin_bswap32(static_cast<std::uint32_t>(v));
        std::memcpy(p, &b, 4);
        break;
    }
    case 3:
        p[0] = static_cast<unsigned char>(v >> 16);
        p[1] = static_cast<unsigned char>(v >> 8);
        p[2] = static_cast<unsigned char>(v);
        break;
    case 2:
        p[0] = static_cast<unsigned char>(v >> 8);
        p[1] = static_cast<unsigned char>(v);
        break;
    case 1:
        p[0] = static_cast<unsigned char>(v);
        break;
    default:  // 0 and 1 are in their serial types
        break;
    }
}

// A short copy done in place (most texts of a row are a few bytes long): two
// overlapping words where the length allows, the library's copy beyond.
inline void CopyShort(unsigned char* to, const char* from, std::size_t n)
{
    if (n >= 16) {
        std::memcpy(to, from, n);
    } else if (n >= 8) {
        std::uint64_t a, b;
        std::memcpy(&a, from, 8);
        std::memcpy(&b, from + n - 8, 8);
        std::memcpy(to, &a, 8);
        std::memcpy(to + n - 8, &b, 8);
    } else if (n >= 4) {
        std::uint32_t a, b;
        std::memcpy(&a, from, 4);
        std::memcpy(&b, from + n - 4, 4);
        std::memcpy(to, &a, 4);
        std::memcpy(to + n - 4, &b, 4);
    } else {
        for (std::size_t i = 0; i < n; ++i)
            to[i] = static_cast<unsigned char>(from[i]);
    }
}

std::uint32_t GetBigEndian32(const unsigned char* p)
{
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// The serial type and size of an integer in its shortest form, by the bits
// its magnitude needs: up to 7 in 1 byte, 15 in 2, 23 in 3, 31 in 4, 47 in 6,
// else 8.
struct IntegerForm {
    std::uint8_t type, size;
};
constexpr std::array<IntegerForm, 65> kIntegerForms = [] {
    std::array<IntegerForm, 65> f{};
    for (int bits = 0; bits <= 64; ++bits)
        f[static_cast<std::size_t>(bits)] = bits <= 7    ? IntegerForm{1, 1}
                                            : bits <= 15 ? IntegerForm{2, 2}
                                            : bits <= 23 ? IntegerForm{3, 3}
                                            : bits <= 31 ? IntegerForm{4, 4}
                                            : bits <= 47 ? IntegerForm{5, 6}
                                                         : IntegerForm{6, 8};
    return f;
}();

inline void IntegerType(std::int64_t i, bool zeroAndOne, std::uint64_t& type, std::uint32_t& size)
{
    if ((i == 0 || i == 1) && zeroAndOne) {
        type = 8 + static_cast<std::uint64_t>(i);
        size = 0;
        return;
    }
    const std::uint64_t u = i < 0 ? ~static_cast<std::uint64_t>(i) : static_cast<std::uint64_t>(i);
    const IntegerForm f = kIntegerForms[static_cast<std::size_t>(u == 0 ? 0 : 64 - __builtin_clzll(u))];
    type = f.type;
    size = f.size;
}

// A failure that only says this way is not open here (SQLite's plain error:
// a pragma an older SQLite lacks, the most databases already attached): the
// rows go the ordinary way. Any other (interrupted, out of memory, the disk)
// fails the store, as it would fail the ordinary way.
void RethrowUnlessUnavailable(const DbError& e)
{
    if ((e.code() & 0xff) != SQLITE_ERROR)
        throw e;
}

}  // namespace

char AffinityOf(const QString& declaredType)
{
    const QString t = declaredType.toUpper();
    if (t.contains(QLatin1String("INT")))
        return 'D';
    if (t.contains(QLatin1String("CHAR")) || t.contains(QLatin1String("CLOB")) || t.contains(QLatin1String("TEXT")))
        return kText;
    if (t.contains(QLatin1String("BLOB")) || t.trimmed().isEmpty())
        return kBlob;
    if (t.contains(QLatin1String("REAL")) || t.contains(QLatin1String("FLOA")) || t.contains(QLatin1String("DOUB")))
        return kReal;
    return 'C';
}

std::optional<RecordLayout> LayoutOf(Database& db, const QString& table, const QStringList& columns)
{
    try {
        // Trailing Nulls left out of a record would be a layout of its own.
        if (sqlite3_compileoption_used("ENABLE_NULL_TRIM"))
            return std::nullopt;
        const auto encoding = db.QueryValue(QStringLiteral("PRAGMA main.encoding;"));
        if (!encoding || encoding->toString() != QLatin1String("UTF-8"))
            return std::nullopt;
        // Bytes 44-47: the schema format; 0 and 1 have value-less forms from 4 on.
        const std::optional<std::array<unsigned char, 100>> header = MainFileHeader(db);
        if (!header)
            return std::nullopt;
        const std::uint32_t format = GetBigEndian32(header->data() + 44);
        if (format < 1 || format > 4)
            return std::nullopt;
        const auto indexes = db.QueryValue(QStringLiteral("SELECT count(*) FROM pragma_index_list(?1, 'main');"), table);
        if (!indexes || indexes->toLongLong() != 0)
            return std::nullopt;
        const auto list = db.QueryValue(
            QStringLiteral("SELECT type = 'table' AND strict = 0 AND wr = 0 FROM pragma_table_list(?1) WHERE schema = 'main';"), table);
        if (!list || list->toLongLong() != 1)
            return std::nullopt;
        RecordLayout layout;
        layout.zeroAndOne = format >= 4;
        QStringList definitions;
        Statement st = db.Prepare(QStringLiteral(
            "SELECT name, type, \"notnull\", dflt_value IS NOT NULL, pk, hidden FROM pragma_table_xinfo(?1, 'main');"));
        st.Bind(1, table);
        int at = 0;
        while (st.Step()) {
            const QString name = st.GetValue(0).toString();
            const QString type = st.GetValue(1).toString();
            if (at >= columns.size() || columns.at(at) != name || st.GetValue(2).toLongLong() != 0 ||
                st.GetValue(3).toLongLong() != 0 || st.GetValue(4).toLongLong() != 0 || st.GetValue(5).toLongLong() != 0)
                return std::nullopt;
            layout.affinity.push_back(AffinityOf(type));
            // A type is made of names and numbers in brackets: kept as declared.
            definitions << QStringLiteral("c%1 %2").arg(at).arg(type);
            ++at;
        }
        if (at != columns.size() || at == 0)
            return std::nullopt;
        layout.columnDefinitions = definitions.join(QStringLiteral(", "));
        return layout;
    } catch (const DbError& e) {
        RethrowUnlessUnavailable(e);
        return std::nullopt;
    }
}

namespace {

TableImage::File& Spare()
{
    thread_local TableImage::File spare;
    return spare;
}

}  // namespace

void TableImage::GiveBack(File file)
{
    File& spare = Spare();
    if (file.capacity > spare.capacity)
        spare = std::move(file);
}

TableImage::TableImage(RecordLayout layout) : layout_(std::move(layout)), file_(std::exchange(Spare(), File{}))
{
    // A serial type takes at most 9 bytes; a value beyond the most a record
    // holds is refused before it is written, so the values' room needs only
    // a number's width more.
    types_.resize(9 * layout_.affinity.size());
    values_.resize(kMaxRecord + 8);
    // Pages 1 and 2 are made from SQLite's own once the rows are laid out.
    file_.size = 0;
    file_.records.clear();
    if (!room(2 * kPage))
        refused_ = true;
    else
        file_.size = 2 * kPage;
}

TableImage::~TableImage()
{
    if (file_.data)
        GiveBack(std::move(file_));
}

bool TableImage::room(std::size_t bytes)
{
    const std::size_t size = static_cast<std::size_t>(file_.size);
    if (size + bytes <= file_.capacity)
        return true;
    std::size_t capacity = std::max<std::size_t>(file_.capacity + file_.capacity / 2, 64 * kPage);
    while (capacity < size + bytes)
        capacity += capacity / 2;
    std::unique_ptr<unsigned char[]> grown(new (std::nothrow) unsigned char[capacity]);
    if (!grown)
        return false;
    if (size > 0)
        std::memcpy(grown.get(), file_.data.get(), size);
    file_.data = std::move(grown);
    file_.capacity = capacity;
    return true;
}

void TableImage::newLeaf()
{
    leaf_ = static_cast<std::size_t>(file_.size);
    file_.size += static_cast<std::int64_t>(kPage);
    cells_ = 0;
    top_ = kPage;
    leaves_.push_back(static_cast<std::uint32_t>(leaf_ / kPage + 1));
    lastRowids_.push_back(0);
}

void TableImage::closeLeaf()
{
    if (leaf_ == 0)
        return;
    unsigned char* page = file_.data.get() + leaf_;
    page[0] = 13;
    PutBigEndian(page + 1, 0, 2);
    PutBigEndian(page + 3, cells_, 2);
    PutBigEndian(page + 5, top_ == kPage ? 0 : top_, 2);
    page[7] = 0;
    leaf_ = 0;
}

namespace {

// Reads SQLite's varint at p into v; returns its size.
inline int GetVarint(const unsigned char* p, std::uint64_t& v)
{
    if (p[0] < 0x80) {
        v = p[0];
        return 1;
    }
    std::uint64_t x = 0;
    for (int i = 0; i < 8; ++i) {
        x = (x << 7) | (p[i] & 0x7f);
        if ((p[i] & 0x80) == 0) {
            v = x;
            return i + 1;
        }
    }
    v = (x << 8) | p[8];
    return 9;
}

// The bytes a value of this serial type takes in the record's body; -1 for
// the types SQLite keeps for itself.
constexpr std::int64_t SerialSize(std::uint64_t type)
{
    constexpr std::int8_t kSizes[12] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0, -1, -1};
    if (type < 12)
        return kSizes[type];
    return static_cast<std::int64_t>((type - 12) / 2);
}

// Lays out the value of a row image at `p` (moved past it) as SQLite stores
// it into a column of affinity `a`: its serial type at `types`, its bytes at
// `values`, both moved on. A double with no fraction in a numeric column is
// stored as an integer (read back as a real in a real column, and kept a real
// where the integer would take all 8 bytes), a NaN as Null; false (refused)
// for a conversion between text and number, or a value past `valuesEnd`.
inline bool LayValue(char a, bool zeroAndOne, const char*& p, unsigned char*& types, unsigned char*& values,
                     const unsigned char* valuesEnd)
{
    const auto integer = [&](std::int64_t i, bool real) {
        std::uint64_t type = 0;
        std::uint32_t size = 0;
        IntegerType(i, zeroAndOne, type, size);
        if (real && type == 6) {
            // As an 8-byte integer it would be no shorter: the real itself.
            std::uint64_t bits = 0;
            const double d = static_cast<double>(i);
            std::memcpy(&bits, &d, sizeof bits);
            *types++ = 7;
            PutBigEndian(values, bits, 8);
            values += 8;
            return;
        }
        *types++ = static_cast<unsigned char>(type);
        PutBigEndian(values, static_cast<std::uint64_t>(i), size);
        values += size;
    };
    const bool numeric = a != kText && a != kBlob;
    switch (*p++) {
    case 'i':
        if (a == kText)
            return false;
        integer(rowimage::Take<std::int64_t>(p), a == kReal);
        break;
    case 'd': {
        if (a == kText)
            return false;
        const double d = rowimage::Take<double>(p);
        if (std::isnan(d)) {
            *types++ = 0;
            break;
        }
        if (numeric) {
            constexpr double kTwo63 = 9223372036854775808.0;
            const std::int64_t i = d <= -kTwo63 ? std::numeric_limits<std::int64_t>::min()
                                   : d >= kTwo63 ? std::numeric_limits<std::int64_t>::max()
                                                 : static_cast<std::int64_t>(d);
            if (d == static_cast<double>(i) && i > std::numeric_limits<std::int64_t>::min() &&
                i < std::numeric_limits<std::int64_t>::max()) {
                integer(i, a == kReal);
                break;
            }
        }
        std::uint64_t bits = 0;
        std::memcpy(&bits, &d, sizeof bits);
        *types++ = 7;
        PutBigEndian(values, bits, 8);
        values += 8;
        break;
    }
    case 't': {
        if (numeric)
            return false;
        const auto size = rowimage::Take<std::uint64_t>(p);
        if (size > static_cast<std::uint64_t>(valuesEnd - values))
            return false;
        types = PutVarint(types, 2 * size + 13);
        CopyShort(values, p, static_cast<std::size_t>(size));
        values += size;
        p += size;
        break;
    }
    default:
        *types++ = 0;
        break;
    }
    return values <= valuesEnd;
}

}  // namespace

bool TableImage::Add(const char* p)
{
    if (refused_)
        return false;
    // The serial types and the values are laid out apart, in one pass, and
    // copied into the page once the record's size is known.
    unsigned char* types = types_.data();
    unsigned char* values = values_.data();
    const unsigned char* const valuesEnd = values_.data() + kMaxRecord;
    for (const char a : layout_.affinity) {
        if (!LayValue(a, layout_.zeroAndOne, p, types, values, valuesEnd))
            return refused_ = true, false;
    }
    return place(static_cast<std::size_t>(types - types_.data()), static_cast<std::size_t>(values - values_.data()));
}

bool TableImage::AddEdited(const File& from, std::size_t row, const std::uint16_t* columns, std::size_t count,
                           const char* values)
{
    if (refused_ || row >= from.records.size() || count == 0)
        return refused_ = true, false;
    // The record's serial types and values are copied a run at a time, up
    // to each column made anew, which is laid out in its place. Where the
    // first such column lies is known when the record was made so: the
    // columns before it are copied whole, unread.
    const RecordPlace& r = from.records[row];
    const unsigned char* const record = from.data.get() + r.at;
    const unsigned char* const recordEnd = record + r.size;
    std::uint64_t headerSize = 0;
    const unsigned char* const typesStart = record + GetVarint(record, headerSize);
    const unsigned char* const typesEnd = record + headerSize;
    if (typesEnd > recordEnd)
        return refused_ = true, false;
    const bool placeKnown = r.column == columns[0] && r.column != kNoColumn;
    const unsigned char* in = placeKnown ? record + r.typeAt : typesStart;
    const unsigned char* body = placeKnown ? record + r.valueAt : typesEnd;
    std::size_t c = placeKnown ? r.column : 0;
    unsigned char* types = types_.data();
    unsigned char* out = values_.data();
    const unsigned char* const valuesEnd = values_.data() + kMaxRecord;
    const unsigned char* runTypes = typesStart;
    const unsigned char* runBody = typesEnd;
    const auto copyRun = [&](const unsigned char* typesTo, const unsigned char* bodyTo) {
        if (typesTo < runTypes || bodyTo < runBody || bodyTo > recordEnd)
            return false;
        const auto typeBytes = static_cast<std::size_t>(typesTo - runTypes);
        const auto bodyBytes = static_cast<std::size_t>(bodyTo - runBody);
        if (bodyBytes > static_cast<std::size_t>(valuesEnd - out) ||
            typeBytes > static_cast<std::size_t>(types_.data() + types_.size() - 9 - types))
            return false;
        // (Mostly a few bytes, often none.)
        CopyShort(types, reinterpret_cast<const char*>(runTypes), typeBytes);
        types += typeBytes;
        CopyShort(out, reinterpret_cast<const char*>(runBody), bodyBytes);
        out += bodyBytes;
        return true;
    };
    // Most serial types take one byte; their values' sizes are looked up,
    // and a longer type read in full.
    static constexpr auto kOneByteSizes = [] {
        std::array<std::int8_t, 256> sizes{};
        for (int b = 0; b < 256; ++b)
            sizes[static_cast<std::size_t>(b)] =
                b >= 0x80 || b == 10 || b == 11 ? std::int8_t{-1} : static_cast<std::int8_t>(SerialSize(b));
        return sizes;
    }();
    std::size_t firstTypeAt = 0, firstValueAt = 0;
    std::size_t next = 0;
    const std::size_t columnCount = layout_.affinity.size();
    // Up to the last column made anew; the rest is copied whole.
    for (; next < count; ++c) {
        if (in >= typesEnd || c >= columnCount)
            return refused_ = true, false;
        const unsigned char* const typeAt = in;
        std::int64_t size = kOneByteSizes[*in];
        if (size >= 0) {
            ++in;
        } else {
            std::uint64_t type = 0;
            in += GetVarint(in, type);
            size = SerialSize(type);
            if (size < 0)
                return refused_ = true, false;
        }
        if (columns[next] == c) {
            if (!copyRun(typeAt, body))
                return refused_ = true, false;
            if (next == 0) {
                firstTypeAt = static_cast<std::size_t>(types - types_.data());
                firstValueAt = static_cast<std::size_t>(out - values_.data());
            }
            body += size;
            if (!LayValue(layout_.affinity[c], layout_.zeroAndOne, values, types, out, valuesEnd))
                return refused_ = true, false;
            runTypes = in;
            runBody = body;
            ++next;
        } else {
            body += size;
        }
    }
    if (!copyRun(typesEnd, recordEnd))
        return refused_ = true, false;
    return place(static_cast<std::size_t>(types - types_.data()), static_cast<std::size_t>(out - values_.data()),
                 columns[0], firstTypeAt, firstValueAt);
}

bool TableImage::place(std::size_t typeBytes, std::size_t body, std::uint16_t column, std::size_t typeAt,
                       std::size_t valueAt)
{
    // The header's own size leads it (SQLite's rule for a size that needs
    // more than one byte).
    std::size_t header = typeBytes;
    if (header <= 126) {
        header += 1;
    } else {
        const int own = VarintSize(header);
        header += static_cast<std::size_t>(own);
        if (own < VarintSize(header))
            ++header;
    }
    const std::size_t record = header + body;
    if (record > kMaxRecord)
        return refused_ = true, false;
    const std::int64_t rowid = static_cast<std::int64_t>(rows_) + 1;
    const std::size_t cell =
        static_cast<std::size_t>(VarintSize(record) + VarintSize(static_cast<std::uint64_t>(rowid))) + record;
    if (leaf_ == 0 || top_ < kLeafHeader + 2 * (cells_ + 1) + cell) {
        closeLeaf();
        if (!room(kPage))
            return refused_ = true, false;
        newLeaf();
    }
    unsigned char* page = file_.data.get() + leaf_;
    top_ -= cell;
    unsigned char* out = page + top_;
    out = PutVarint(out, record);
    out = PutVarint(out, static_cast<std::uint64_t>(rowid));
    unsigned char* const start = out;
    out = PutVarint(out, header);
    std::memcpy(out, types_.data(), typeBytes);
    std::memcpy(out + typeBytes, values_.data(), body);
    PutBigEndian(page + kLeafHeader + 2 * cells_, top_, 2);
    // (The header's own size leads the serial types.)
    const std::size_t lead = header - typeBytes;
    file_.records.push_back(RecordPlace{static_cast<std::uint32_t>(start - file_.data.get()),
                                        static_cast<std::uint32_t>(record), column,
                                        static_cast<std::uint16_t>(lead + typeAt),
                                        static_cast<std::uint32_t>(header + valueAt)});
    if (digest_)
        digest_->Add(start, record);
    ++cells_;
    lastRowids_.back() = rowid;
    ++rows_;
    return true;
}

TableImage::File TableImage::Finish()
{
    if (refused_)
        return {};
    refused_ = true;
    closeLeaf();
    // Pages 1 and 2 as SQLite makes them for the table, empty.
    std::unique_ptr<sqlite3, int (*)(sqlite3*)> scratch(nullptr, sqlite3_close);
    {
        sqlite3* h = nullptr;
        const int rc = sqlite3_open_v2(":memory:", &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        scratch.reset(h);
        if (rc != SQLITE_OK)
            return {};
    }
    const QByteArray make = QStringLiteral("PRAGMA page_size = %1; PRAGMA auto_vacuum = 0; CREATE TABLE %2 (%3);")
                                .arg(kPage)
                                .arg(QLatin1String(kTable), layout_.columnDefinitions)
                                .toUtf8();
    if (sqlite3_exec(scratch.get(), make.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        return {};
    sqlite3_int64 size = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> empty(sqlite3_serialize(scratch.get(), "main", &size, 0),
                                                          sqlite3_free);
    // Its table's root is page 2, the page size this one's, no bytes reserved.
    if (!empty || size != static_cast<sqlite3_int64>(2 * kPage) || empty.get()[16] != 0 || empty.get()[17] != 1 ||
        empty.get()[20] != 0)
        return {};
    unsigned char* data = file_.data.get();
    std::memcpy(data, empty.get(), 2 * kPage);
    unsigned char* root = data + kPage;
    if (leaves_.size() == 1) {
        // One leaf: the root itself.
        std::memcpy(root, data + 2 * kPage, kPage);
        file_.size = 2 * kPage;
        for (RecordPlace& r : file_.records)
            r.at -= static_cast<std::uint32_t>(kPage);
    } else if (leaves_.size() > 1) {
        std::memset(root, 0, kPage);
        std::size_t top = kPage;
        const std::size_t cells = leaves_.size() - 1;
        for (std::size_t i = 0; i < cells; ++i) {
            const std::size_t cell = 4 + static_cast<std::size_t>(VarintSize(static_cast<std::uint64_t>(lastRowids_[i])));
            if (top < kInteriorHeader + 2 * (i + 1) + cell)
                return {};  // more leaves than one root holds
            top -= cell;
            PutBigEndian(root + top, leaves_[i], 4);
            PutVarint(root + top + 4, static_cast<std::uint64_t>(lastRowids_[i]));
            PutBigEndian(root + kInteriorHeader + 2 * i, top, 2);
        }
        root[0] = 5;
        PutBigEndian(root + 3, cells, 2);
        PutBigEndian(root + 5, top == kPage ? 0 : top, 2);
        PutBigEndian(root + 8, leaves_.back(), 4);
    }
    // The header's page count, made valid by the version it is valid for
    // (bytes 92-95) matching the change counter (24-27).
    PutBigEndian(data + 28, static_cast<std::uint64_t>(file_.size) / kPage, 4);
    std::memcpy(data + 92, data + 24, 4);
    file_.layout = layout_;
    return std::exchange(file_, File{});
}

ImageTransfer::~ImageTransfer()
{
    if (schema_.isEmpty())
        return;
    try {
        db_.Exec(QStringLiteral("DETACH DATABASE %1;").arg(schema_));
    } catch (const std::exception&) {
        // Still read by an open transaction: the connection lets go of it
        // when it closes, and its bytes must stay until then.
        (void)file_.data.release();
        return;
    }
    if (file_.data)
        TableImage::GiveBack(std::move(file_));
}

TableImage::File ImageTransfer::Release()
{
    if (schema_.isEmpty())
        return {};
    try {
        db_.Exec(QStringLiteral("DETACH DATABASE %1;").arg(schema_));
    } catch (const std::exception&) {
        return {};  // still read: the destructor sees to it
    }
    schema_.clear();
    return std::exchange(file_, TableImage::File{});
}

bool ImageTransfer::Copy(TableImage& image, const QString& table)
{
    if (!schema_.isEmpty())
        return false;
    TableImage::File file = image.Finish();
    if (!file.data)
        return false;
    const QString schema = QStringLiteral("orbalyx_table_image");
    try {
        const auto taken =
            db_.QueryValue(QStringLiteral("SELECT count(*) FROM pragma_database_list WHERE name = ?1;"), schema);
        if (!taken || taken->toLongLong() != 0) {
            TableImage::GiveBack(std::move(file));
            return false;
        }
        db_.Exec(QStringLiteral("ATTACH DATABASE ':memory:' AS %1;").arg(schema));
    } catch (const DbError& e) {
        TableImage::GiveBack(std::move(file));
        RethrowUnlessUnavailable(e);
        return false;
    }
    schema_ = schema;
    // The bytes are read where they lie, until the database is detached.
    file_ = std::move(file);
    const QByteArray name = schema.toUtf8();
    const int rc = sqlite3_deserialize(db_.handle(), name.constData(), file_.data.get(), file_.size, file_.size,
                                       SQLITE_DESERIALIZE_READONLY);
    if (rc != SQLITE_OK) {
        RethrowUnlessUnavailable(DbError(QString::fromUtf8(sqlite3_errstr(rc)), rc));
        return false;
    }
    // The same make-up of columns: SQLite copies each row's bytes as they stand.
    db_.Exec(QStringLiteral("INSERT INTO %1 SELECT * FROM %2.%3;")
                 .arg(Database::QuoteIdentifier(table), schema, QLatin1String(TableImage::kTable)));
    return true;
}

}  // namespace db
