/*
 * Converts database definition records to and from a fixed byte layout, and fetches one by its
 * zero-based number from a file made of a header followed by equal-sized records. GetDBDefn opens
 * the file anew on each call that gets that far and keeps no record between calls. Expected
 * failures come back as a record carrying the reason in its text; exceptions go to the error trap
 * and yield a blank record.
 */
#include "app/core/modBinDB.h"

#include <atomic>

#include "app/core/AppFolders.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <stdexcept>

namespace {

// Stores the low byte first whatever the machine's own byte order: -2 is 0xFFFE and is written as
// FE FF, which GetI16 turns back into -2.
void PutI16(std::uint8_t* p, std::int16_t v)
{
    const auto u = static_cast<std::uint16_t>(v);
    p[0] = static_cast<std::uint8_t>(u & 0xFF);
    p[1] = static_cast<std::uint8_t>(u >> 8);
}

std::int16_t GetI16(const std::uint8_t* p) { return static_cast<std::int16_t>(p[0] | (p[1] << 8)); }

template <std::size_t N>
void PutText(std::uint8_t* p, const FixedText<N>& t)
{
    std::memcpy(p, t.bytes().data(), N);
}

template <std::size_t N>
void GetText(const std::uint8_t* p, FixedText<N>& t)
{
    std::memcpy(t.bytes().data(), p, N);
}

DBDefn Refusal(const char* text)
{
    DBDefn r;
    r.DBName = "Unknown Database";
    r.DBText1 = text;
    return r;
}

// An empty record: blank texts, zero numbers.
DBDefn Blank()
{
    DBDefn r;
    r.DBName = "";
    r.DBText1 = "";
    r.DBText2 = "";
    return r;
}

}  // namespace

// The offsets here and in ReadDBDefn must change together, or files already written will be
// misread. The two long texts take 256 bytes each (76 to 331, 332 to 587), the four 8-byte values
// follow from 588, and the last integer ends at byte 627.
std::array<std::uint8_t, DBDefn::kSize> WriteDBDefn(const DBDefn& rec)
{
    std::array<std::uint8_t, DBDefn::kSize> b{};
    PutText(b.data() + 0, rec.DBName);
    PutI16(b.data() + 72, rec.DBInt1);
    PutI16(b.data() + 74, rec.DBInt2);
    PutText(b.data() + 76, rec.DBText1);
    PutText(b.data() + 332, rec.DBText2);
    for (std::size_t i = 0; i < 4; ++i)
        std::memcpy(b.data() + 588 + 8 * i, rec.DBValue[i].data(), 8);
    PutI16(b.data() + 620, rec.DBInt3);
    PutI16(b.data() + 622, rec.DBInt4);
    PutI16(b.data() + 624, rec.DBInt5);
    PutI16(b.data() + 626, rec.DBDatum);
    return b;
}

DBDefn ReadDBDefn(std::span<const std::uint8_t> bytes)
{
    // Checked before any fixed offset is read; bytes beyond one record are ignored.
    if (bytes.size() < DBDefn::kSize)
        throw std::runtime_error("Input past end of file");
    DBDefn r;
    const std::uint8_t* b = bytes.data();
    GetText(b + 0, r.DBName);
    r.DBInt1 = GetI16(b + 72);
    r.DBInt2 = GetI16(b + 74);
    GetText(b + 76, r.DBText1);
    GetText(b + 332, r.DBText2);
    for (std::size_t i = 0; i < 4; ++i)
        std::memcpy(r.DBValue[i].data(), b + 588 + 8 * i, 8);
    r.DBInt3 = GetI16(b + 620);
    r.DBInt4 = GetI16(b + 622);
    r.DBInt5 = GetI16(b + 624);
    r.DBDatum = GetI16(b + 626);
    return r;
}

namespace modBinDB {

namespace {
std::atomic<long> gDefnReads{0};
}  // namespace

long DefnFileReads() { return gDefnReads.load(); }

DBDefn GetDBDefn(std::int16_t code, QString& path)
{
    if (code == -1)
        return Refusal("Database Undefined");
    // Tracks progress so that the trap's label tells where a failure arose: a file that cannot be
    // opened is reported as "modBinDB:GetDBDefn:4".
    int step = 2;
    try {
        // An empty path is filled in for the caller, who can pass it again to skip the folder
        // lookup.
        if (path.isEmpty()) {
            QString folder = Globals().gResourceFolder;
            if (folder.isEmpty())
                folder = QString::fromStdString(AppFolders::ResourceFolder().string());
            path = QDir(folder).filePath(QStringLiteral("dbdefn.bin"));
        }
        step = 3;
        // Counted before the file is looked for, so a missing file counts as well, but code -1
        // does not.
        ++gDefnReads;
        if (!QFileInfo(path).isFile())
            return Refusal("Database Missing");
        step = 4;
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            throw std::runtime_error("Permission denied: " + path.toStdString());
        const QByteArray head = f.read(BinHead_Type::kSize);
        const BinHead_Type h = ReadBinHead(std::span(reinterpret_cast<const std::uint8_t*>(head.constData()),
                                                     static_cast<std::size_t>(head.size())));
        step = 5;
        // Records are numbered from 0: with numRecs 5, code 4 is the last accepted and 5 is
        // refused.
        if (code > h.numRecs - 1)
            return Refusal("Data Record Missing");
        step = 6;
        DBDefn last = Blank();
        // Codes below -1 end here, before they could give a negative offset into the buffer.
        if (code < 0)
            return last;
        // Reading continues just after the header and takes in every record up to the wanted one:
        // code 2 reads three records and decodes the third.
        const QByteArray recs = f.read(static_cast<qint64>(DBDefn::kSize) * (code + 1));
        if (recs.size() < static_cast<qsizetype>(DBDefn::kSize) * (code + 1))
            throw std::runtime_error("Input past end of file");
        last = ReadDBDefn(std::span(reinterpret_cast<const std::uint8_t*>(recs.constData()) +
                                        static_cast<std::size_t>(code) * DBDefn::kSize,
                                    DBDefn::kSize));
        return last;
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("modBinDB:GetDBDefn:" + std::to_string(step), show, std::current_exception());
        return Blank();
    }
}

DBDefn GetDBDefn(std::int16_t code)
{
    // Starts empty, so this form looks up the default file on every call that needs it.
    QString path;
    return GetDBDefn(code, path);
}

}  // namespace modBinDB
