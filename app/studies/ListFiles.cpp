/*
 * Turns shorts lists and NIF station lists into bytes and back, and moves those bytes to and from
 * disk. Encoders and decoders work purely in memory; the Save and Read functions wrap them with
 * the file access. Each decoder takes the fields through one running position in exactly the order
 * its encoder put them, so a field changed on one side must change on the other. Unacceptable
 * content comes back as nullopt or false, while a file that exists but cannot be opened, or cannot
 * be written, throws.
 */
#include "app/studies/ListFiles.h"

#include "app/core/BinHead.h"
#include "app/studies/StudyRecords.h"

#include <QFile>
#include "platform/tools/FileTools.h"

#include <limits>
#include <stdexcept>

using namespace studybytes;

namespace {

// The head keeps the count in a signed 16-bit field. One more entry, 32768, would wrap to -32768,
// and Accept refuses counts that are not above 0.
constexpr std::size_t kMaxRecords = 32767;

// The path goes into the head as Latin-1 for information only: Accept compares just CoName and
// Memo, so a moved or renamed file still reads.
std::vector<std::uint8_t> Head(std::size_t count, const QString& path, const char* title)
{
    if (count > kMaxRecords)
        throw std::runtime_error("a list holds at most 32767 entries");
    BinHead_Type h;
    h.CoName = kListCompany;
    h.numRecs = static_cast<std::int16_t>(count);
    h.Filename = path.toLatin1().toStdString();
    h.Memo = title;
    const auto b = WriteBinHead(h);
    return std::vector<std::uint8_t>(b.begin(), b.end());
}

// The count of an accepted head; nullopt otherwise.
std::optional<std::size_t> Accept(std::span<const std::uint8_t> bytes, const char* title, std::size_t minRecord)
{
    if (bytes.size() < BinHead_Type::kSize)
        return std::nullopt;
    const BinHead_Type h = ReadBinHead(bytes);
    auto trim = [](const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())).trimmed(); };
    if (trim(h.CoName.raw()) != QLatin1String(kListCompany) || trim(h.Memo.raw()) != QLatin1String(title) ||
        h.numRecs <= 0)
        return std::nullopt;
    // The count is known to be positive here, so the unsigned cast cannot wrap.
    const auto n = static_cast<std::size_t>(h.numRecs);
    // Dividing the bytes after the head by the smallest record gives the most records that could
    // fit. With 40 bytes and an 18-byte minimum, 40 / 18 = 2, so a count of 2 passes and 3 is
    // refused. Longer texts can still make the records run out, which the decoders catch
    // themselves; bytes left over after the last record are ignored.
    if ((bytes.size() - BinHead_Type::kSize) / minRecord < n)
        return std::nullopt;
    return n;
}

// The decoders test for anything other than 0, so they would also take 1 as true.
void PutBool(std::vector<std::uint8_t>& out, bool v) { PutI16(out, v ? std::int16_t{-1} : std::int16_t{0}); }

// The conditions run in order: commit is reached only after the open succeeded and the full byte
// count was accepted, and a failure at any step ends in the same exception.
void WriteAll(const QString& path, const std::vector<std::uint8_t>& bytes)
{
    SaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) ||
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size()) ||
        !out.commit())
        throw std::runtime_error("cannot write " + path.toStdString());
}

// A missing file is an ordinary result and gives nullopt; one that is there but cannot be opened
// is an error and throws.
std::optional<QByteArray> ReadAll(const QString& path)
{
    if (path.isEmpty() || !QFile::exists(path))
        return std::nullopt;
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot open " + path.toStdString());
    return in.readAll();
}

// A view, not a copy: the byte array must outlive it and stay unchanged. The readers hold theirs
// in a local until decoding is done.
std::span<const std::uint8_t> Span(const QByteArray& b)
{
    return {reinterpret_cast<const std::uint8_t*>(b.constData()), static_cast<std::size_t>(b.size())};
}

}  // namespace

std::vector<std::uint8_t> EncodeShortsList(const ShortsList& list, const QString& path)
{
    std::vector<std::uint8_t> out = Head(list.size(), path, kShortsListTitle);
    for (const ShortsListEntry& e : list) {
        PutI16(out, e.Relation);
        PutI32(out, e.Aux);
        PutI32(out, e.AltKey);
        PutI32(out, e.Key);
        PutText(out, e.StnClassText);
        PutBool(out, e.Use);
    }
    return out;
}

std::optional<ShortsList> DecodeShortsList(std::span<const std::uint8_t> bytes)
{
    // 18 bytes is an entry with an empty StnClassText: 2 + 4 + 4 + 4, then 2 for the text length
    // and 2 for Use.
    const auto n = Accept(bytes, kShortsListTitle, 18);
    if (!n)
        return std::nullopt;
    ShortsList list;
    list.reserve(*n);
    std::size_t pos = BinHead_Type::kSize;
    try {
        for (std::size_t k = 0; k < *n; ++k) {
            ShortsListEntry e;
            e.Relation = TakeI16(bytes, pos);
            e.Aux = TakeI32(bytes, pos);
            e.AltKey = TakeI32(bytes, pos);
            e.Key = TakeI32(bytes, pos);
            e.StnClassText = TakeText(bytes, pos);
            e.Use = TakeI16(bytes, pos) != 0;
            list.push_back(std::move(e));
        }
    } catch (const std::runtime_error&) {
        return std::nullopt;   // shorter than its count promises
    }
    return list;
}

std::vector<std::uint8_t> EncodeNIFList(const AmNifStationList& list, const QString& path)
{
    std::vector<std::uint8_t> out = Head(list.size(), path, kNIFListTitle);
    for (const AmNifStation_Type& s : list) {
        PutText(out, s.Call);
        PutI32(out, s.App_ID);
        PutI32(out, s.Ant_ID);
        PutI32(out, s.Fac_ID);
        PutBool(out, s.Include);
        PutText(out, s.Country);
        PutI16(out, s.Freq_kHz);
        // The order in these braces is the order in the file; the pointer lists in DecodeNIFList
        // have to match it.
        for (double v : {s.Dist, s.Azimuth, s.El1, s.El2, s.ElSvc, s.Elpk, s.Field1, s.Field10})
            PutF64(out, v);
        PutText(out, s.Class);
        PutText(out, s.Status);
        PutI32(out, s.RSS50_Inc);
        PutI32(out, s.RSS25_Inc);
        PutText(out, s.Comments);
        PutF32(out, s.SlantDist);
        for (double v : {s.MidPtLat, s.GeoMPL, s.FieldHoriz, s.SkyWaveMult, s.NightLimit})
            PutF64(out, v);
    }
    return out;
}

std::optional<AmNifStationList> DecodeNIFList(std::span<const std::uint8_t> bytes)
{
    // 142 bytes is a record with all five texts empty: 10 for their lengths, 20 for the five int32
    // values, 4 for Include and Freq_kHz, 104 for the thirteen doubles and 4 for SlantDist.
    const auto n = Accept(bytes, kNIFListTitle, 142);
    if (!n)
        return std::nullopt;
    AmNifStationList list;
    list.reserve(*n);
    std::size_t pos = BinHead_Type::kSize;
    try {
        for (std::size_t k = 0; k < *n; ++k) {
            AmNifStation_Type s;
            s.Call = TakeText(bytes, pos);
            s.App_ID = TakeI32(bytes, pos);
            s.Ant_ID = TakeI32(bytes, pos);
            s.Fac_ID = TakeI32(bytes, pos);
            s.Include = TakeI16(bytes, pos) != 0;
            s.Country = TakeText(bytes, pos);
            s.Freq_kHz = TakeI16(bytes, pos);
            for (double* v : {&s.Dist, &s.Azimuth, &s.El1, &s.El2, &s.ElSvc, &s.Elpk, &s.Field1, &s.Field10})
                *v = TakeF64(bytes, pos);
            s.Class = TakeText(bytes, pos);
            s.Status = TakeText(bytes, pos);
            s.RSS50_Inc = TakeI32(bytes, pos);
            s.RSS25_Inc = TakeI32(bytes, pos);
            s.Comments = TakeText(bytes, pos);
            s.SlantDist = TakeF32(bytes, pos);
            for (double* v : {&s.MidPtLat, &s.GeoMPL, &s.FieldHoriz, &s.SkyWaveMult, &s.NightLimit})
                *v = TakeF64(bytes, pos);
            list.push_back(std::move(s));
        }
    } catch (const std::runtime_error&) {
        // A record that runs past the end discards the whole list, including the records already
        // decoded.
        return std::nullopt;
    }
    return list;
}

void SaveShortsListFile(const QString& path, const ShortsList& list)
{
    // An empty list would be stored with count 0, which the reader refuses. Returning early also
    // means that an existing file at this path keeps its earlier records.
    if (path.isEmpty() || list.empty())
        return;
    WriteAll(path, EncodeShortsList(list, path));
}

bool ReadShortsListFile(const QString& path, ShortsList& list)
{
    const auto bytes = ReadAll(path);
    if (!bytes)
        return false;
    auto got = DecodeShortsList(Span(*bytes));
    if (!got)
        return false;
    list = std::move(*got);
    return true;
}

void SaveNIFListFile(const QString& path, const AmNifStationList& list)
{
    if (path.isEmpty() || list.empty())
        return;
    WriteAll(path, EncodeNIFList(list, path));
}

bool ReadNIFListFile(const QString& path, AmNifStationList& list)
{
    // An exception from opening the file passes on to the caller, so false means only that the
    // file was missing, the path was empty or the content was refused.
    const auto bytes = ReadAll(path);
    if (!bytes)
        return false;
    auto got = DecodeNIFList(Span(*bytes));
    if (!got)
        return false;
    list = std::move(*got);
    return true;
}
