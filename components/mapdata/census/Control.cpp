#include "components/mapdata/census/Control.h"

#include "platform/tools/FileExpander.h"
#include "platform/trap/ComponentErrTrap.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <type_traits>

namespace census {

namespace {

struct SharedState {
    std::array<QString, kTableCount> folders;
    QString tempFolder;
    QString statusText;
    std::string title;
    std::set<QString> reportedFiles;  // tiles already named in the log
};

SharedState& Shared()
{
    thread_local SharedState state;
    return state;
}

QString& Folder(Table t) { return Shared().folders[static_cast<std::size_t>(t)]; }

// The probe's order and weights.
struct ProbeStep {
    Table table;
    std::int32_t weight;
};
constexpr std::array<ProbeStep, 6> kProbe = {{
    {Table::P1_2000, 2},
    {Table::P1_2010, 32},
    {Table::P2_2010, 32},
    {Table::P3_2000, 4},
    {Table::P4_2000, 8},
    {Table::P4_2010, 32},
}};

// The title of the first packed file of the table's folder (names in order),
// or nothing.
std::optional<std::string> FirstPackedTitle(Table table)
{
    const QString& folder = Folder(table);
    if (folder.isEmpty())
        return std::nullopt;
    const QDir dir(folder);
    if (!dir.exists())
        return std::nullopt;
    const QString ext = QString::fromLatin1(Layout(table).packedSuffix).right(4);
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        if (name.right(4).toUpper() != ext)
            continue;
        const auto head = ReadPackedHead(dir.filePath(name), static_cast<int>(Layout(table).dataStart));
        if (!head)
            return std::nullopt;
        return ReadTitle(*head);
    }
    return std::nullopt;
}

void LogOnce(const QString& path, const std::string& what)
{
    if (!Shared().reportedFiles.insert(path).second)
        return;
    ComponentErrTrap::WriteErrorLog("qvxCensus01: " + path.toStdString() + ": " + what);
}

// Why a record read from a tile is none: cut short, or a count below 0.
// Empty for a whole record of counts.
QString RecordFault(const char* bytes, qint64 got, int recordSize, std::int32_t recNo)
{
    if (got <= 0)
        return QStringLiteral("record %1 lies past the end: the file is cut short; its block is unknown").arg(recNo);
    if (got < recordSize)
        return QStringLiteral("record %1 is cut short (%2 of %3 bytes); its block is unknown")
            .arg(recNo)
            .arg(got)
            .arg(recordSize);
    for (int k = 0; k < recordSize / 2; ++k) {
        std::int16_t count = 0;
        std::memcpy(&count, bytes + 2 * k, sizeof count);
        if (count < 0)
            return QStringLiteral("record %1 holds the count %2 in its field %3; its block is unknown")
                .arg(recNo)
                .arg(count)
                .arg(k + 1);
    }
    return {};
}

template <typename Rec>
void CopyRecord(Rec& rec, const char* bytes, qint64 n)
{
    static_assert(std::is_trivially_copyable_v<Rec>);
    // Counts are little-endian on disk; so is every target of this program.
    std::memcpy(&rec, bytes, static_cast<std::size_t>(std::min<qint64>(n, sizeof(Rec))));
}

}  // namespace

Control::Control() = default;

std::int32_t Control::GetStatus()
{
    std::int32_t status = 0;
    std::string title2010, title2000;
    for (const ProbeStep& step : kProbe) {
        const auto title = FirstPackedTitle(step.table);
        if (!title || !TitleFits(step.table, *title))
            continue;
        status += step.weight;
        std::string& keep = Layout(step.table).census2010 ? title2010 : title2000;
        if (keep.empty())
            keep = *title;
    }
    Shared().statusText = status == 0 ? QStringLiteral("Not Ready") : QString();
    Shared().title = !title2010.empty() ? title2010 : title2000;
    return status;
}

QString Control::GetDataError() const { return Shared().statusText; }
std::string Control::DataTitle() const { return Shared().title; }

void Control::P1DataFile(const QString& folder) { Folder(Table::P1_2000) = folder; }
void Control::P3DataFile(const QString& folder) { Folder(Table::P3_2000) = folder; }
void Control::P4DataFile(const QString& folder) { Folder(Table::P4_2000) = folder; }
void Control::P1DataFile2010(const QString& folder) { Folder(Table::P1_2010) = folder; }
void Control::P2DataFile2010(const QString& folder) { Folder(Table::P2_2010) = folder; }
void Control::P4DataFile2010(const QString& folder) { Folder(Table::P4_2010) = folder; }
void Control::TempDataLocation(const QString& folder) { Shared().tempFolder = folder; }

void Control::ResetForTesting() { Shared() = SharedState{}; }

template <typename Rec>
BlockRecords<Rec> Control::Read(Table table, std::span<const CensusBlock_Type> blocks)
{
    BlockRecords<Rec> out;
    if (GetStatus() == 0)
        return out;
    out.ready = true;
    out.records.assign(blocks.size(), Rec{});
    out.known.assign(blocks.size(), false);
    const TableLayout& layout = Layout(table);
    auto missing = [&out](const QString& file) {
        if (std::find(out.missingFiles.begin(), out.missingFiles.end(), file) == out.missingFiles.end())
            out.missingFiles.push_back(file);
    };

    // One open tile per call: a tile is expanded at most once into the work
    // folder and its header checked once, whatever the number of its blocks.
    struct OpenTile {
        std::unique_ptr<QFile> file;  // null: no data for this tile
        bool titleFits = false;
        int records = 0;  // the record count its header gives
        QString source;   // the packed tile of the data set, which the user can mend
    };
    std::map<QString, OpenTile> tiles;
    auto tileFor = [&](const QString& tileName) -> OpenTile& {
        auto it = tiles.find(tileName);
        if (it != tiles.end())
            return it->second;
        OpenTile& t = tiles[tileName];
        const QString unpacked = QDir(Shared().tempFolder).filePath(tileName + QString::fromLatin1(layout.unpackedSuffix));
        const QString packed = QDir(Folder(table)).filePath(tileName + QString::fromLatin1(layout.packedSuffix));
        // The work copy is the program's own; a damaged record is the data
        // set's, so that is the file named.
        t.source = Folder(table).isEmpty() ? unpacked : packed;
        if (!QFileInfo::exists(unpacked)) {
            if (Folder(table).isEmpty() || !QFileInfo::exists(packed)) {
                missing(packed);
                return t;
            }
            try {
                FileExpander::Unpack(packed, unpacked);
            } catch (const std::exception& e) {
                LogOnce(packed, std::string("cannot be expanded: ") + e.what());
                missing(packed);
                return t;
            }
        }
        auto f = std::make_unique<QFile>(unpacked);
        // Unbuffered: records are read one by one at scattered offsets, and a
        // buffered read would refill a whole buffer for each two-byte count.
        if (!f->open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            LogOnce(unpacked, "cannot be opened");
            missing(unpacked);
            return t;
        }
        const QByteArray head = f->read(layout.dataStart);
        const auto title = ReadTitle(head);
        t.titleFits = title && TitleFits(table, *title);
        t.records = ReadRecordCount(head).value_or(0);
        if (!t.titleFits) {
            LogOnce(unpacked, "the header's title does not fit the table; its blocks are unknown");
            missing(unpacked);
        }
        t.file = std::move(f);
        return t;
    };

    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const CensusBlock_Type& b = blocks[i];
        OpenTile& t = tileFor(GetTileName(b.Lat, b.Lon));
        if (!t.file)
            continue;  // no tile: zero counts
        const auto offset = RecordOffset(table, b.RecNo);
        if (!t.titleFits || !offset) {
            ++out.unknownBlocks;
            continue;
        }
        // Past the end: a record the header counts is one the file was cut
        // short of; past the count, the tile has no such record.
        std::array<char, 146> buf{};
        const qint64 got = *offset < t.file->size() && t.file->seek(*offset)
                               ? t.file->read(buf.data(), layout.recordSize)
                               : 0;
        if (got <= 0 && b.RecNo > t.records)
            continue;
        // A record cut short, or one holding a negative count (no block has
        // fewer than no people), is no record: its block is unknown, not a
        // count made of it, and the tile is named as one that cannot be read.
        if (const QString fault = RecordFault(buf.data(), got, layout.recordSize, b.RecNo); !fault.isEmpty()) {
            LogOnce(t.source, fault.toStdString());
            missing(t.source);
            ++out.unknownBlocks;
            continue;
        }
        CopyRecord(out.records[i], buf.data(), got);
        out.known[i] = true;
    }
    return out;
}

BlockRecords<P1_Type> Control::GetP1(std::span<const CensusBlock_Type> b) { return Read<P1_Type>(Table::P1_2000, b); }
BlockRecords<P3_Type> Control::GetP3(std::span<const CensusBlock_Type> b) { return Read<P3_Type>(Table::P3_2000, b); }
BlockRecords<P4_Type> Control::Get2000P4(std::span<const CensusBlock_Type> b) { return Read<P4_Type>(Table::P4_2000, b); }
BlockRecords<P1_Type> Control::Get2010P1(std::span<const CensusBlock_Type> b) { return Read<P1_Type>(Table::P1_2010, b); }
BlockRecords<P4_Type> Control::Get2010P2(std::span<const CensusBlock_Type> b) { return Read<P4_Type>(Table::P2_2010, b); }
BlockRecords<P4_Type> Control::Get2010P4(std::span<const CensusBlock_Type> b) { return Read<P4_Type>(Table::P4_2010, b); }

// ---------------------------------------------------------------------------
// Field codes and their census descriptions

namespace {

constexpr std::array<char, 6> kRaceLetters = {'W', 'B', 'I', 'A', 'H', 'O'};
const char* RaceName(char letter)
{
    switch (letter) {
    case 'W': return "White";
    case 'B': return "Black or African American";
    case 'I': return "American Indian and Alaska Native";
    case 'A': return "Asian";
    case 'H': return "Native Hawaiian and Other Pacific Islander";
    default: return "Some other race";
    }
}

// Every combination of k race letters, letters in W B I A H O order,
// combinations in lexicographic order of that alphabet.
void Combinations(int k, int from, std::string& prefix, std::vector<std::string>& out)
{
    if (static_cast<int>(prefix.size()) == k) {
        out.push_back(prefix);
        return;
    }
    for (int i = from; i < 6; ++i) {
        prefix.push_back(kRaceLetters[static_cast<std::size_t>(i)]);
        Combinations(k, i + 1, prefix, out);
        prefix.pop_back();
    }
}

// The P3 codes after TotalPop: Pop1, the six races, Pop2_6, then Popk and
// every k-race combination for k = 2..6.
std::vector<std::string> RaceCodes()
{
    std::vector<std::string> codes{"Pop1"};
    for (char c : kRaceLetters)
        codes.emplace_back(1, c);
    codes.emplace_back("Pop2_6");
    for (int k = 2; k <= 6; ++k) {
        codes.push_back("Pop" + std::to_string(k));
        std::string prefix;
        Combinations(k, 0, prefix, codes);
    }
    return codes;
}

std::string RaceCodeText(const std::string& code)
{
    static const char* popTexts[] = {"", "one race", "two races", "three races", "four races", "five races",
                                     "six races"};
    if (code == "Pop2_6")
        return "Population of two or more races";
    if (code.size() == 4 && code.rfind("Pop", 0) == 0)
        return std::string("Population of ") + popTexts[code[3] - '0'];
    if (code.size() == 1)
        return std::string(RaceName(code[0])) + " alone";
    std::string text;
    for (char c : code) {
        if (!text.empty())
            text += "; ";
        text += RaceName(c);
    }
    return text;
}

const std::map<QString, QString>& NameTable()
{
    static const std::map<QString, QString> table = [] {
        std::map<QString, QString> t;
        auto put = [&](const std::string& key, const std::string& text) {
            t.emplace(QString::fromStdString(key), QString::fromStdString(text));
        };
        put("TotalPop", "Block Level Count");
        put("PopAll", "Block Level Count");
        put("HL", "Hispanic or Latino");
        put("NHL", "Not Hispanic or Latino");
        for (const std::string& code : RaceCodes()) {
            put(code, RaceCodeText(code));
            put("NHL" + code, RaceCodeText(code) + ", not Hispanic or Latino");
        }
        // The one exception of the published captions: no "alone" here.
        t[QStringLiteral("NHLA")] = QStringLiteral("Asian, not Hispanic or Latino");
        return t;
    }();
    return table;
}

}  // namespace

QString Control::GetCensusName(const QString& code)
{
    const auto& t = NameTable();
    const auto it = t.find(code);
    return it == t.end() ? QStringLiteral("Unknown.") : it->second;
}

const std::vector<QString>& Control::P3FieldNames()
{
    static const std::vector<QString> names = [] {
        std::vector<QString> n{QStringLiteral("TotalPop")};
        for (const std::string& c : RaceCodes())
            n.push_back(QString::fromStdString(c));
        return n;
    }();
    return names;
}

const std::vector<QString>& Control::P4FieldNames()
{
    static const std::vector<QString> names = [] {
        std::vector<QString> n{QStringLiteral("TotalPop"), QStringLiteral("HL"), QStringLiteral("NHL")};
        for (const std::string& c : RaceCodes())
            n.push_back(QStringLiteral("NHL") + QString::fromStdString(c));
        return n;
    }();
    return names;
}

}  // namespace census
