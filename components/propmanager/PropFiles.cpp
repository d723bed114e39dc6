/*
 * Reads and writes the binary files of a propagation job and converts levels between field
 * strength and received power. Numbers pass through two small little-endian helpers, so a record's
 * layout is simply the order of the calls in its writer, and its reader must make them in the same
 * order. Readers load the whole file, parse the header and check that enough bytes follow before
 * decoding the record. A grid is opened with PathLoss::Init, after which SetPoint chooses the cell
 * the getters report. Unpacking tests the grid and the key before a member reaches the target
 * folder.
 */
#include "components/propmanager/PropFiles.h"

#include "app/core/ValueRange.h"
#include "platform/itm/itm.h"
#include "platform/tools/Archiver.h"
#include "platform/tools/FileTools.h"
#include "platform/tools/GeoCalc.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <bit>
#include <cmath>
#include <chrono>
#include <cstring>
#include <random>

namespace propmgr {

const char* const kYearMark2011 = "Copyright 2011.";
const char* const kYearMark2006 = "Copyright 2006.";
const char* const kYearMark2004 = "Copyright 2004.";
const char* const kPropSetTitle = "Zorvane Propagation Set File";

namespace {

// Byte buffer that grows as numbers are appended low byte first, whatever the byte order of the
// machine. It keeps no check on the total, so a caller that needs a fixed size has to add up its
// own fields.
class Out {
public:
    template <typename T>
    void Num(T v)
    {
        using U = std::conditional_t<sizeof(T) == 8, std::uint64_t,
                                     std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint16_t>>;
        // bit_cast keeps the exact bit pattern of a float, where a cast would convert its value. U
        // is picked by size, so T must be 2, 4 or 8 bytes wide; a one-byte type would be paired
        // with uint16_t and fail to compile.
        const auto u = std::bit_cast<U>(v);
        // The 16-bit value 0x1234 is appended as 0x34, 0x12.
        for (std::size_t i = 0; i < sizeof(T); ++i)
            bytes.push_back(static_cast<std::uint8_t>(u >> (8 * i)));
    }
    template <std::size_t N>
    void Fixed(const FixedText<N>& t)
    {
        bytes.insert(bytes.end(), t.bytes().begin(), t.bytes().end());
    }
    void Counted(const std::string& s)
    {
        Num(static_cast<std::int16_t>(s.size()));
        bytes.insert(bytes.end(), s.begin(), s.end());
    }
    std::vector<std::uint8_t> bytes;
};

// Cursor over a borrowed span: the bytes must outlive it. Num tests no bounds, so callers first
// prove the length, either through a fixed-size span or by comparing the file size with the record
// size.
class In {
public:
    explicit In(std::span<const std::uint8_t> b) : b_(b) {}
    bool Has(std::size_t n) const { return pos_ + n <= b_.size(); }
    template <typename T>
    T Num()
    {
        using U = std::conditional_t<sizeof(T) == 8, std::uint64_t,
                                     std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint16_t>>;
        // The bytes are joined in the unsigned type and reinterpreted at the end, so a sign bit
        // needs no special care: 0xFE, 0xFF becomes 0xFFFE, which as int16 is -2.
        U u = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            u |= static_cast<U>(static_cast<U>(b_[pos_ + i]) << (8 * i));
        pos_ += sizeof(T);
        return std::bit_cast<T>(u);
    }
    template <std::size_t N>
    void Fixed(FixedText<N>& t)
    {
        std::memcpy(t.bytes().data(), b_.data() + pos_, N);
        pos_ += N;
    }
    void Skip(std::size_t n) { pos_ += n; }
    std::size_t pos() const { return pos_; }

private:
    std::span<const std::uint8_t> b_;
    std::size_t pos_ = 0;
};

// A file that cannot be opened gives the same empty vector as an empty file. The readers need no
// separate test for it, because their header or size check refuses zero bytes.
std::vector<std::uint8_t> ReadAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray a = f.readAll();
    return {reinterpret_cast<const std::uint8_t*>(a.constData()),
            reinterpret_cast<const std::uint8_t*>(a.constData()) + a.size()};
}

// Cuts a file name by the same rule that Init applies to the stored job path, so the two can be
// compared.
std::string Base(const QString& path) { return JobBaseName(path.toStdString()); }

QByteArray ToBytes(const std::vector<std::uint8_t>& v)
{
    return QByteArray(reinterpret_cast<const char*>(v.data()), static_cast<qsizetype>(v.size()));
}

// Halves to even, as the grid index rule wants.
long RoundEven(double v) { return std::lrint(v); }

}  // namespace

QString ModelName(int code)
{
    switch (code) {
    case 0: return QStringLiteral("Longley-Rice");
    case 1: return QStringLiteral("FCC Curves");
    case 2: return QStringLiteral("Okamura-Hata");
    case 3: return QStringLiteral("Cost-231");
    case 4: return QStringLiteral("Generic");
    default: return QStringLiteral("Unknown");
    }
}

// Zero, negative and NaN arguments give a finite -999 in place of minus infinity or NaN, so sums
// built on the result remain ordinary numbers.
double LOG10(double x) { return x > 0.0 ? std::log(x) / std::log(10.0) : -999.0; }

namespace {
// The frequency of a level the Longley-Rice model gave: one outside the
// model's range gave no level, so it is refused, never held to a bound.
double ModelFrequency(double f_mhz)
{
    valuerange::Require(itm::kFrequency_MHz, f_mhz, QStringLiteral("The frequency (MHz)"));
    return f_mhz;
}
}  // namespace

// At 100 MHz the logarithm term is 40, so -55.1 dB(mW) becomes 60 dB(uV/m), and the inverse below
// takes 60 back to -55.1. The two must keep the same constant, or a converted level would not
// return to its start.
double dBmW_to_dBuV(double level, double f_mhz) { return level + 20.0 * LOG10(ModelFrequency(f_mhz)) + 75.1; }
double dBuV_to_dBmW(double level, double f_mhz) { return level - 20.0 * LOG10(ModelFrequency(f_mhz)) - 75.1; }

// ---------------------------------------------------------------------------------------------
// PathLoss

void PathLoss::Clear()
{
    valid_ = false;
    distance_ = azimuth_ = bin_ = 0.0;
    curLat_ = curLon_ = centerLat_ = centerLon_ = 0.0;
    radius_ = 0.0;
    loss_ = 0.0f;
    fileName_.clear();
    cells_.clear();
    columns_ = rows_ = 0;
}

bool PathLoss::Init(const QString& propFile)
{
    // The old grid is dropped first, so a refused file leaves valid_ false and no cells. The new
    // header stays in a local until the last check has passed and is copied to the members after
    // that.
    Clear();
    head_ = PathLossHead_Type{};
    head_.Site.ErrorFlag = -1;
    const auto bytes = ReadAll(propFile);
    auto head = ReadPathLossHead(bytes);
    // A renamed or foreign file (its stored job path names another base) is refused.
    if (!head || head->Site.ErrorFlag == -1 || JobBaseName(head->Site.FilePath.trimmed()) != Base(QFileInfo(propFile).fileName()))
        return false;
    // The negated comparisons also refuse NaN, for which a plain "greater than" is false. A
    // positive finite bin is essential: the row loop subtracts it and SetPoint divides by it.
    if (!(head->Site.BinSize > 0.0) || !std::isfinite(head->Site.BinSize) || head->LastColumn < 0 ||
        !(head->RowLat > head->South) || !std::isfinite(head->RowLat) || !std::isfinite(head->South))
        return false;
    // LastColumn is an index, so 0 means a grid of one column.
    const int cols = head->LastColumn + 1;
    // Rows are read down to the one on South, as the server computes them (its last row is the
    // last one not below South): stopping north of it would leave the grid's south edge, which the
    // job paid for, without values in every map, count and export. The tolerance keeps a row that
    // drifted a hair below South by the repeated subtraction counted.
    const double eps = head->Site.BinSize * 1e-6;
    // With a first row at 40.0, South at 39.0 and a bin of 0.1, the rows lie at 40.0, 39.9 and so
    // on to 39.0, which makes 11. The first row is counted before the test, and the cap of 32767
    // ends the loop when the bin is tiny.
    int rows = 0;
    double lat = head->RowLat;
    do {
        ++rows;
        lat -= head->Site.BinSize;
    } while (lat >= head->South - eps && rows < 32767);
    // A short file is not read as data: one row less than the rule (a writer that stopped at a
    // drifted South) is accepted, anything shorter is refused.
    const std::size_t rowBytes = static_cast<std::size_t>(cols) * 2;
    // Whole rows present after the header; the division drops a partial last row. The size
    // comparison comes first because the subtraction is unsigned and would wrap to a huge count.
    // Where 11 rows are expected, 10 are accepted and 9 refused.
    const std::size_t available = bytes.size() < head->Size() ? 0 : (bytes.size() - head->Size()) / rowBytes;
    if (available < 1 || available + 1 < static_cast<std::size_t>(rows))
        return false;
    // Surplus rows are ignored, such as the additional one at the end of an ".index" file.
    rows = std::min(rows, static_cast<int>(available));
    head_ = *head;
    cells_.resize(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols));
    const std::uint8_t* p = bytes.data() + head->Size();
    // Cells are stored low byte first, and the cast to int16 restores the sign: 0xFF, 0x7F is the
    // mark 32767.
    for (std::size_t i = 0; i < cells_.size(); ++i)
        cells_[i] = static_cast<std::int16_t>(p[2 * i] | (p[2 * i + 1] << 8));
    columns_ = cols;
    rows_ = rows;
    bin_ = head->Site.BinSize;
    // The current point starts at the site, but no cell has been looked up yet, so the loss stays
    // 0 until SetPoint runs.
    curLat_ = centerLat_ = head->Site.Lat;
    curLon_ = centerLon_ = head->Site.Lon;
    north_ = head->North;
    south_ = head->South;
    east_ = head->East;
    west_ = head->West;
    radius_ = head->Site.Radius;
    model_ = ModelName(head->ModelCode());
    loss_ = 0.0f;
    fileName_ = propFile;
    valid_ = true;
    return true;
}

std::int16_t PathLoss::Cell(int column, int row) const
{
    // A position outside the grid returns the same mark as a stored cell without a value, so
    // callers need one test for both cases.
    if (column < 0 || row < 0 || column >= columns_ || row >= rows_)
        return 32767;
    return cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column)];
}

void PathLoss::SetPoint(double lat, double lon)
{
    // Without a loaded grid there is no bin size to divide by, so the call leaves the current
    // point and loss as they were.
    if (!valid_)
        return;
    // The grid's own cells: rows southward from North, columns eastward from West, one bin
    // apart. The server's edges need not lie on the bin's grid (a job's bounds are the user's),
    // so a point is not snapped to that grid first: a snap of up to half a bin before the
    // rounding would land a row edge on the neighbouring row.
    const double r = (north_ - lat) / bin_;
    const double c = (lon - west_) / bin_;
    // Bounds the offsets before they are rounded and narrowed to int; NaN and infinity fail the
    // test too. Such a point keeps its own coordinates as the current ones and gets no value.
    const bool near = std::abs(r) < 40000.0 && std::abs(c) < 40000.0;
    // With North at 40.0 and a bin of 0.1, latitude 39.74 gives r = 2.6, so row 3 and a current
    // latitude of 39.7.
    const long row = near ? RoundEven(r) : 0;
    const long col = near ? RoundEven(c) : 0;
    curLat_ = near ? north_ - static_cast<double>(row) * bin_ : lat;
    curLon_ = near ? west_ + static_cast<double>(col) * bin_ : lon;
    GeoCalc::Instance().RangeBearing(centerLat_, curLon_, curLat_, centerLon_, distance_, azimuth_);
    const std::int16_t v = near ? Cell(static_cast<int>(col), static_cast<int>(row)) : std::int16_t{32767};
    // The largest real cell, 32766, gives 327.66, so a caller can tell a value from the no-value
    // mark with loss < 327.67f.
    loss_ = v == 32767 ? 327.67f : static_cast<float>(v) / 100.0f;
}

void PathLoss::GetDistance(float& km, float& degrees) const
{
    km = static_cast<float>(distance_);
    degrees = static_cast<float>(azimuth_);
}

void PathLoss::GetBorders(double& north, double& south, double& east, double& west) const
{
    north = north_;
    south = south_;
    east = east_;
    west = west_;
}

// ---------------------------------------------------------------------------------------------
// Coverage key

std::array<std::uint8_t, CoverageKey_Type::kSize> WriteCoverageKey(const CoverageKey_Type& k)
{
    // The sizes in call order are 2 for the units, 28 and 28 for levels and colours, 12 for the
    // flags, 8 for BstSvrMax and BstSvrColor, 32 for the two Int arrays, 12 for three colours and
    // 16 for Freq: 138 in all.
    Out o;
    o.Num(k.Units);
    for (float v : k.Level) o.Num(v);
    for (auto c : k.LevelColor) o.Num(c);
    for (int i = 1; i <= 6; ++i) o.Num(k.LevelDisabled[static_cast<std::size_t>(i)]);
    o.Num(k.BstSvrMax);
    o.Num(k.BstSvrColor);
    for (float v : k.IntModerate) o.Num(v);
    for (float v : k.IntSevere) o.Num(v);
    o.Num(k.IntNoneColor);
    o.Num(k.IntModerateColor);
    o.Num(k.IntSevereColor);
    for (float v : k.Freq) o.Num(v);
    // This array is fixed while the buffer grows freely, so a field added above without raising
    // kSize would be copied past its end.
    std::array<std::uint8_t, CoverageKey_Type::kSize> out{};
    std::copy(o.bytes.begin(), o.bytes.end(), out.begin());
    return out;
}

CoverageKey_Type ReadCoverageKey(std::span<const std::uint8_t, CoverageKey_Type::kSize> b)
{
    In in(b);
    CoverageKey_Type k;
    k.Units = in.Num<std::int16_t>();
    for (auto& v : k.Level) v = in.Num<float>();
    for (auto& c : k.LevelColor) c = in.Num<std::int32_t>();
    // Entry 0 is not in the record and keeps its default of 0, so a value set there does not
    // survive a round trip.
    for (int i = 1; i <= 6; ++i) k.LevelDisabled[static_cast<std::size_t>(i)] = in.Num<std::int16_t>();
    k.BstSvrMax = in.Num<float>();
    k.BstSvrColor = in.Num<std::int32_t>();
    for (auto& v : k.IntModerate) v = in.Num<float>();
    for (auto& v : k.IntSevere) v = in.Num<float>();
    k.IntNoneColor = in.Num<std::int32_t>();
    k.IntModerateColor = in.Num<std::int32_t>();
    k.IntSevereColor = in.Num<std::int32_t>();
    for (auto& v : k.Freq) v = in.Num<float>();
    return k;
}

CoverageKey_Type ReadCoverageKeyV1(std::span<const std::uint8_t, CoverageKey_Type::kSizeV1> b)
{
    // Same field order as the current record, but the levels, limits and frequencies are int16 and
    // widen to float without loss. Twenty values at 2 bytes less each account for the difference,
    // 138 - 40 = 98.
    In in(b);
    CoverageKey_Type k;
    k.Units = in.Num<std::int16_t>();
    for (auto& v : k.Level) v = in.Num<std::int16_t>();
    for (auto& c : k.LevelColor) c = in.Num<std::int32_t>();
    for (int i = 1; i <= 6; ++i) k.LevelDisabled[static_cast<std::size_t>(i)] = in.Num<std::int16_t>();
    k.BstSvrMax = in.Num<std::int16_t>();
    k.BstSvrColor = in.Num<std::int32_t>();
    for (auto& v : k.IntModerate) v = in.Num<std::int16_t>();
    for (auto& v : k.IntSevere) v = in.Num<std::int16_t>();
    k.IntNoneColor = in.Num<std::int32_t>();
    k.IntModerateColor = in.Num<std::int32_t>();
    k.IntSevereColor = in.Num<std::int32_t>();
    for (auto& v : k.Freq) v = in.Num<std::int16_t>();
    return k;
}

CoverageKeyFile ReadCoverageKeyFile(const QString& path)
{
    const auto bytes = ReadAll(path);
    const auto head = ReadPathLossHead(bytes);
    if (!head)
        throw PropFileError("Not a coverage key file: " + path.toStdString());
    CoverageKeyFile f;
    f.head = *head;
    const std::string mark = head->Head.Key1.trimmed();
    // Year mark and block byte must both fit. A header with a matching year but another value in
    // block byte 3 is taken to carry the older record.
    f.current = (mark == kYearMark2011 || mark == kYearMark2006) && head->Head.Block[3] == 3;
    const std::size_t need = f.current ? CoverageKey_Type::kSize : CoverageKey_Type::kSizeV1;
    // The spans below have a fixed extent and must not reach past the bytes behind them, so this
    // test has to precede them.
    if (bytes.size() < head->Size() + need)
        throw PropFileError("The coverage key file is too short: " + path.toStdString());
    const std::uint8_t* p = bytes.data() + head->Size();
    if (f.current)
        f.key = ReadCoverageKey(std::span<const std::uint8_t, CoverageKey_Type::kSize>(p, CoverageKey_Type::kSize));
    else
        f.key = ReadCoverageKeyV1(std::span<const std::uint8_t, CoverageKey_Type::kSizeV1>(p, CoverageKey_Type::kSizeV1));
    return f;
}

void WriteCoverageKeyFile(const QString& path, PathLossHead_Type head, const CoverageKey_Type& key)
{
    // The header is a copy, so the caller's keeps its own marks. ReadCoverageKeyFile tests exactly
    // Key1 and Block[3]; with either one unset, the 138-byte record would be decoded as the
    // 98-byte one.
    head.Head.Key1 = kYearMark2011;
    head.Head.Block[3] = 3;
    for (int i = 10; i <= 19; ++i)
        head.Head.Block[static_cast<std::size_t>(i)] = 0;
    auto bytes = WritePathLossHead(head);
    const auto rec = WriteCoverageKey(key);
    bytes.insert(bytes.end(), rec.begin(), rec.end());
    FileTools::WriteFileAtomic(path, ToBytes(bytes));
}

// ---------------------------------------------------------------------------------------------
// Population file

PopFile ReadPopFile(const QString& path)
{
    const auto bytes = ReadAll(path);
    const auto head = ReadPathLossHead(bytes);
    // The 96 bytes are eight records of 4 + 8 bytes.
    if (!head || bytes.size() < head->Size() + 96)
        throw PropFileError("Not a population file: " + path.toStdString());
    PopFile f;
    f.head = *head;
    f.census2010 = head->Head.Block[20] == 1;
    f.censusBlocks = head->Head.Block[21] == 1;
    In in(std::span<const std::uint8_t>(bytes).subspan(head->Size(), 96));
    // Fields are decoded one by one because the struct in memory may have padding between the
    // int32 and the double, which the 12-byte record lacks.
    for (auto& r : f.ranges) {
        r.Population = in.Num<std::int32_t>();
        r.Threshold = in.Num<double>();
    }
    return f;
}

void WritePopFile(const QString& path, PathLossHead_Type head, bool census2010, bool censusBlocks,
                  const PopRanges& ranges)
{
    head.Head.Block[20] = census2010 ? 1 : 0;
    head.Head.Block[21] = censusBlocks ? 1 : 0;
    Out o;
    // The buffer starts as the encoded header and the records are appended behind it, so the block
    // bytes had to be set before this line.
    o.bytes = WritePathLossHead(head);
    for (const auto& r : ranges) {
        o.Num(r.Population);
        o.Num(r.Threshold);
    }
    FileTools::WriteFileAtomic(path, ToBytes(o.bytes));
}

// ---------------------------------------------------------------------------------------------
// Propagation set file

namespace {
std::mt19937& Filler()
{
    // Created at the first call, be it a draw or a SeedFiller, which then replaces the clock's
    // seed.
    static std::mt19937 gen(static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    return gen;
}
}  // namespace

std::uint8_t NextFillerByte() { return static_cast<std::uint8_t>(Filler()() & 0xFF); }
void SeedFiller(std::uint32_t seed) { Filler().seed(seed); }

PropSetFile ReadPropSetFile(const QString& path)
{
    const auto bytes = ReadAll(path);
    if (bytes.size() < BinHead_Type::kSize)
        throw PropFileError("Not a propagation set file: " + path.toStdString());
    const BinHead_Type head = ReadBinHead(bytes);
    // The title in the head identifies this kind of file; its name and extension are not looked
    // at.
    if (QString::fromLatin1(head.Memo.trimmed().c_str()).trimmed() != QLatin1String(kPropSetTitle))
        throw PropFileError("Not a propagation set file: " + path.toStdString());
    PropSetFile f;
    // The test is looser than the one for key files: whatever mark the head has, the record counts
    // as current unless it is the 2004 one.
    f.current = head.Key1.trimmed() != kYearMark2004;
    f.census2010 = head.Block[20] == 1;
    f.censusBlocks = head.Block[21] == 1;
    const std::size_t need = f.current ? CoverageKey_Type::kSize : CoverageKey_Type::kSizeV1;
    if (bytes.size() < BinHead_Type::kSize + need)
        throw PropFileError("The propagation set file is too short: " + path.toStdString());
    const std::uint8_t* p = bytes.data() + BinHead_Type::kSize;
    f.key = f.current ? ReadCoverageKey(std::span<const std::uint8_t, CoverageKey_Type::kSize>(p, CoverageKey_Type::kSize))
                      : ReadCoverageKeyV1(std::span<const std::uint8_t, CoverageKey_Type::kSizeV1>(p, CoverageKey_Type::kSizeV1));
    return f;
}

void WritePropSetFile(const QString& path, const PropSetFile& set)
{
    BinHead_Type head;
    head.CoName = "Zorvane,Inc.";
    head.Key1 = kYearMark2011;
    head.Key2 = "All rights reserved.";
    head.Block[20] = set.census2010 ? 1 : 0;
    head.Block[21] = set.censusBlocks ? 1 : 0;
    // The filler takes 42 draws, so two files saved from equal settings can differ here. Compare
    // the decoded settings, not the bytes.
    for (std::size_t i = 22; i < 64; ++i)
        head.Block[i] = NextFillerByte();
    const QFileInfo fi(path);
    head.Filename = (fi.completeBaseName() + fi.suffix()).toStdString();
    head.Memo = kPropSetTitle;
    const auto h = WriteBinHead(head);
    const auto k = WriteCoverageKey(set.key);
    QByteArray out(reinterpret_cast<const char*>(h.data()), static_cast<qsizetype>(h.size()));
    out.append(reinterpret_cast<const char*>(k.data()), static_cast<qsizetype>(k.size()));
    FileTools::WriteFileAtomic(path, out);
}

// ---------------------------------------------------------------------------------------------
// The archive

void PackPropFile(const QString& qvpropPath, const PropFileMembers& m)
{
    const QStringList files{m.index, m.key, m.bmp, m.pop};
    // Checked before packing so that the error can name the absent member.
    for (const auto& f : files)
        if (!QFileInfo::exists(f))
            throw PropFileError("A member of the propagation file is missing: " + f.toStdString());
    try {
        Archiver a;
        if (a.Pack(qvpropPath, files) != files.size())
            throw PropFileError("The propagation file could not be packed: " + qvpropPath.toStdString());
    } catch (const PropFileError&) {
        // PropFileError is itself a std::exception, so this handler must stand before the general
        // one; otherwise the message thrown just above would be wrapped in the same words again.
        throw;
    } catch (const std::exception& e) {
        throw PropFileError(std::string("The propagation file could not be packed: ") + e.what());
    }
}

PropFileMembers UnpackPropFile(const QString& qvpropPath, const QString& folder)
{
    // Members are unpacked into a subfolder first, so an archive refused by the checks below has
    // not replaced a file of the same name in the target folder.
    const QString stage = QDir(folder).filePath(QStringLiteral(".unpack"));
    // Clears what an interrupted earlier run may have left there.
    QDir(stage).removeRecursively();
    PropFileMembers m;
    QStringList written;
    try {
        Archiver a;
        written = a.Unpack(qvpropPath, stage);
    } catch (const std::exception& e) {
        QDir(stage).removeRecursively();
        throw PropFileError("Not a propagation file: " + qvpropPath.toStdString() + " (" + e.what() + ")");
    }
    for (const auto& f : written) {
        const QString suffix = QFileInfo(f).suffix().toLower();
        // The suffix decides a member's role, whatever its case or place in the archive. Of two
        // members with the same suffix the first listed is kept; the other, like a file of an
        // unknown suffix, stays in the staging folder and is deleted with it.
        QString* slot = suffix == u"index" ? &m.index : suffix == u"key" ? &m.key
                      : suffix == u"bmp"   ? &m.bmp   : suffix == u"pop" ? &m.pop : nullptr;
        if (slot && slot->isEmpty())
            *slot = f;
    }
    // The code after each call relies on this not returning: it clears the staging folder and
    // throws.
    auto fail = [&](const std::string& why) {
        QDir(stage).removeRecursively();
        throw PropFileError(why + ": " + qvpropPath.toStdString());
    };
    // The picture and the population file may be absent; their paths then come back empty.
    if (m.index.isEmpty() || m.key.isEmpty())
        fail("The propagation file holds no level grid or key");
    // Applies Init's checks, including the match between file name and stored job path, so an
    // archive whose grid was renamed is refused here.
    PathLoss probe;
    if (!probe.Init(m.index))
        fail("The level grid of the propagation file is not usable");
    // Decoded just to learn whether it throws; the result is dropped.
    try {
        (void)ReadCoverageKeyFile(m.key);
    } catch (const PropFileError&) {
        fail("The key of the propagation file is not usable");
    }
    // Accepted: move the members out of the staging folder.
    PropFileMembers out;
    QDir().mkpath(folder);
    // Pairs each staged path with the field of the result that receives its final path.
    for (auto [from, to] : {std::pair{&m.index, &out.index}, {&m.key, &out.key}, {&m.bmp, &out.bmp}, {&m.pop, &out.pop}}) {
        if (from->isEmpty())
            continue;
        const QString dest = QDir(folder).filePath(QFileInfo(*from).fileName());
        // QFile::rename does not overwrite, so an older file of that name has to go first.
        QFile::remove(dest);
        if (!QFile::rename(*from, dest))
            fail("The propagation file could not be unpacked");
        *to = dest;
    }
    QDir(stage).removeRecursively();
    return out;
}

}  // namespace propmgr
