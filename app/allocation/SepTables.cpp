/*
 * Maps table ids to the arrays in SepTables and to their file descriptions, and turns tables into
 * file images and back. Writing runs from WriteSepFile through EncodeSepFile, which puts the head
 * from MakeSepHead before the entries; reading runs from ReadSepFile through DecodeSepFile, which
 * reports its finding as a status. Both directions take the entry count from the SepFileSpec,
 * since the file itself carries none. Nothing here sets the availability flags, so a caller has to
 * do that after judging the result.
 */
#include "app/allocation/SepTables.h"

#include "platform/tools/FileTools.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <stdexcept>

namespace minsep {

std::int16_t ClassNumber(std::string_view text) { return ::ClassStrToNum(text); }

// Returns a reference into this object without looking at the availability flag. The switch has no
// default; an id cast from an integer outside the enum falls through to the throw.
Table& SepTables::get(TableId id)
{
    switch (id) {
    case TableId::US207: return us207;
    case TableId::US215: return us215;
    case TableId::Canada: return canada;
    case TableId::Mexico: return mexico;
    case TableId::PRVI: return prvi;
    case TableId::TV6: return tv6;
    case TableId::LPTV6: return lptv6;
    case TableId::LPLPTV6: return lplptv6;
    case TableId::TV: return tv;
    case TableId::NCESearch: return nceSearch;
    case TableId::TxSearch: return txSearch;
    }
    throw std::invalid_argument("unknown separation table");
}

const Table& SepTables::get(TableId id) const
{
    // The cast is sound because the non-const overload only selects a member and changes nothing;
    // it must stay that way.
    return const_cast<SepTables*>(this)->get(id);
}

// The reference points at a namespace constant, so it stays valid for the whole run. NCESearch and
// TxSearch have no file and end in the throw.
const SepFileSpec& FileSpecOf(TableId id)
{
    for (const auto& fileSpec : kReadFiles)
        if (fileSpec.table == id)
            return fileSpec;
    if (id == TableId::TV)
        return kTVFile;
    throw std::invalid_argument("separation table has no file");
}

BinHead_Type MakeSepHead(std::string_view fileName)
{
    BinHead_Type head;
    head.CoName = kCompanyText;
    head.Key1 = kCopyrightText;
    head.numRecs = 0;
    head.Key2 = kRightsText;
    head.Block[0] = 1;
    head.Block[1] = 3;
    head.Block[2] = 0;
    head.Filename = fileName;
    // Memo is never set: it stays 256 zero bytes.
    return head;
}

std::vector<std::uint8_t> EncodeSepFile(const SepFileSpec& fileSpec, const Table& table)
{
    if (static_cast<int>(table.size()) != fileSpec.entries)
        throw std::invalid_argument("table size does not match " + std::string(fileSpec.name));
    const auto head = WriteBinHead(MakeSepHead(fileSpec.name));
    std::vector<std::uint8_t> out(head.begin(), head.end());
    out.reserve(BinHead_Type::kSize + 2 * table.size());
    for (std::int16_t v : table) {
        // Going through unsigned keeps the shift free of sign bits: 290 (0x0122) becomes 22 01,
        // and -1 becomes FF FF.
        const auto u = static_cast<std::uint16_t>(v);
        out.push_back(static_cast<std::uint8_t>(u & 0xFF));
        out.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    return out;
}

// Compares only the leading characters, so the blank padding after the name does not matter. The
// length test keeps the index inside the field.
bool HeadNameMatches(const BinHead_Type& head, std::string_view fileName)
{
    const auto& bytes = head.Filename.bytes();
    if (fileName.size() > bytes.size())
        return false;
    for (std::size_t i = 0; i < fileName.size(); ++i)
        if (bytes[i] != static_cast<std::uint8_t>(fileName[i]))
            return false;
    return true;
}

SepReadResult DecodeSepFile(const SepFileSpec& fileSpec, std::span<const std::uint8_t> bytes)
{
    SepReadResult result;
    if (bytes.size() < BinHead_Type::kSize) {
        result.status = SepReadStatus::Truncated;
        return result;
    }
    result.head = ReadBinHead(bytes.first(BinHead_Type::kSize));
    result.haveHead = true;
    const std::size_t need = BinHead_Type::kSize + 2 * static_cast<std::size_t>(fileSpec.entries);
    // The body is decoded even under a wrong name: the LPFM-to-LPTV6 file is
    // still read as it stands then (its writer sets every entry afterwards).
    if (bytes.size() >= need) {
        result.body.resize(static_cast<std::size_t>(fileSpec.entries));
        for (int i = 0; i < fileSpec.entries; ++i) {
            const std::size_t at = BinHead_Type::kSize + 2 * static_cast<std::size_t>(i);
            // The unsigned step restores the sign: bytes FF FF give 65535, then -1.
            const auto u = static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
            result.body[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(u);
        }
        result.haveBody = true;
    }
    // A wrong name outranks a short body, so WrongName can come with an empty body; haveBody tells
    // whether the entries were decoded.
    if (!HeadNameMatches(result.head, fileSpec.name))
        result.status = SepReadStatus::WrongName;
    else if (!result.haveBody)
        result.status = SepReadStatus::Truncated;
    else
        result.status = SepReadStatus::Ok;
    return result;
}

SepReadResult ReadSepFile(const SepFileSpec& fileSpec, const std::filesystem::path& path)
{
    SepReadResult result;
    std::error_code ec;
    // With the error code the test does not throw: a path that cannot be examined, or is a
    // directory, counts as Missing.
    if (!std::filesystem::is_regular_file(path, ec)) {
        result.status = SepReadStatus::Missing;
        return result;
    }
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly)) {
        result.status = SepReadStatus::Unreadable;
        return result;
    }
    // The files are a few kilobytes; anything far larger is not ours, and only
    // the head and the body are needed anyway.
    const qint64 want = static_cast<qint64>(BinHead_Type::kSize) + 2 * fileSpec.entries;
    // Reads at most the expected size, 4466 bytes for 2000 entries. A shorter file is no read
    // error here; DecodeSepFile finds the shortage.
    const QByteArray data = file.read(want);
    if (file.error() != QFileDevice::NoError) {
        result.status = SepReadStatus::Unreadable;
        return result;
    }
    const auto* p = reinterpret_cast<const std::uint8_t*>(data.constData());
    return DecodeSepFile(fileSpec, std::span<const std::uint8_t>(p, static_cast<std::size_t>(data.size())));
}

void WriteSepFile(const SepFileSpec& fileSpec, const Table& table, const std::filesystem::path& path)
{
    // Encoding comes first, so a table of the wrong size throws before the disk is touched.
    const auto bytes = EncodeSepFile(fileSpec, table);
    std::error_code ec;
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), ec);
    FileTools::WriteFileAtomic(QString::fromStdString(path.string()),
                               QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                          static_cast<qsizetype>(bytes.size())));
}

}  // namespace minsep
