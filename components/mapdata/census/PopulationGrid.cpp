/*
 * Serves person counts from a folder of one-degree tile files, for one point or as a raster block.
 * Open looks only at file names; Tile reads and decodes a tile when it is first needed and keeps
 * the outcome in loaded_, which ValueAt and ReadBlock share. The mutex guards that cache, since
 * const readers fill it. Both readers turn degrees into whole cell indices counted from the
 * equator and the prime meridian, then floor them to find the tile. The encoder and the decoder
 * share one byte layout and must change together.
 */
#include "components/mapdata/census/PopulationGrid.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace census {

namespace {

constexpr char kMagic[8] = {'O', 'X', 'P', 'O', 'P', 'G', 'R', '1'};
// The magic, then four 4-byte numbers (cell size, south, west, n): 24 bytes.
constexpr int kHeadBytes = 8 + 4 * 4;

// Goes through memcpy because p need not be aligned for T; reading through a cast pointer would be
// undefined.
template <typename T>
T ReadLE(const char* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return qFromLittleEndian(v);
}

template <typename T>
void AppendLE(QByteArray& out, T v)
{
    const T le = qToLittleEndian(v);
    out.append(reinterpret_cast<const char*>(&le), sizeof le);
}

// Grid cell indices: latitude index j covers [j, j+1) / cells per degree,
// longitude index i likewise. The tolerance keeps a bound that lies on a cell
// edge from taking in the neighbouring cell through rounding.
long long FloorIndex(double deg, int cpd) { return static_cast<long long>(std::floor(deg * cpd + 1e-7)); }
long long CeilIndex(double deg, int cpd) { return static_cast<long long>(std::ceil(deg * cpd - 1e-7)); }

}  // namespace

std::optional<PopulationTile> DecodePopulationTile(const QByteArray& bytes, int expectedCellsPerDegree)
{
    if (bytes.size() < kHeadBytes || std::memcmp(bytes.constData(), kMagic, sizeof kMagic) != 0)
        return std::nullopt;
    const char* p = bytes.constData() + 8;
    PopulationTile t;
    t.cellsPerDegree = ReadLE<std::int32_t>(p);
    t.southDeg = ReadLE<std::int32_t>(p + 4);
    t.westDeg = ReadLE<std::int32_t>(p + 8);
    const std::uint32_t n = ReadLE<std::uint32_t>(p + 12);
    if (t.cellsPerDegree != expectedCellsPerDegree || t.cellsPerDegree <= 0)
        return std::nullopt;
    if (t.southDeg < -90 || t.southDeg > 89 || t.westDeg < -180 || t.westDeg > 179)
        return std::nullopt;
    // Works in 64 bits, so a huge n cannot wrap to a small product. Passing this test also makes n
    // fit for the reserve below.
    if (static_cast<std::uint64_t>(bytes.size() - kHeadBytes) != static_cast<std::uint64_t>(n) * 8u)
        return std::nullopt;
    const std::uint64_t cellsInTile =
        static_cast<std::uint64_t>(t.cellsPerDegree) * static_cast<std::uint64_t>(t.cellsPerDegree);
    t.cells.reserve(n);
    p = bytes.constData() + kHeadBytes;
    for (std::uint32_t k = 0; k < n; ++k, p += 8) {
        const std::uint32_t cell = ReadLE<std::uint32_t>(p);
        const std::int32_t persons = ReadLE<std::int32_t>(p + 4);
        // Strictly ascending order is what lets ValueAt use a binary search, and it rules out a
        // cell listed twice. At 300 cells per degree the last valid index is 89999.
        if (cell >= cellsInTile || persons <= 0 || (!t.cells.empty() && cell <= t.cells.back().first))
            return std::nullopt;
        t.cells.emplace_back(cell, persons);
    }
    return t;
}

// Writes the cells as they stand, without sorting or checking them; DecodePopulationTile accepts
// the result only if they were ascending, in range and above zero.
QByteArray EncodePopulationTile(const PopulationTile& tile)
{
    QByteArray out;
    out.reserve(kHeadBytes + static_cast<int>(tile.cells.size()) * 8);
    out.append(kMagic, sizeof kMagic);
    AppendLE<std::int32_t>(out, tile.cellsPerDegree);
    AppendLE<std::int32_t>(out, tile.southDeg);
    AppendLE<std::int32_t>(out, tile.westDeg);
    AppendLE<std::uint32_t>(out, static_cast<std::uint32_t>(tile.cells.size()));
    for (const auto& [cell, persons] : tile.cells) {
        AppendLE<std::uint32_t>(out, cell);
        AppendLE<std::int32_t>(out, persons);
    }
    return out;
}

// The letter carries the sign, and zero counts as north and east: (-5, 7) gives "S05E007.pgd", (0,
// 0) gives "N00E000.pgd". Tile builds its paths with this, so it must agree with the pattern in
// Open.
std::string PopulationTileFileName(int southDeg, int westDeg)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%c%02d%c%03d.pgd", southDeg < 0 ? 'S' : 'N', std::abs(southDeg),
                  westDeg < 0 ? 'W' : 'E', std::abs(westDeg));
    return buf;
}

PopulationGridBase::PopulationGridBase(int cellsPerDegree) : cellsPerDegree_(cellsPerDegree) {}

PopulationGridBase::~PopulationGridBase() = default;

bool PopulationGridBase::Open(const std::filesystem::path& dataPath, const std::filesystem::path& /*cacheFolder*/)
{
    // State from an earlier folder is cleared first, so a failed call leaves the grid closed and
    // without tiles. Pointers that Tile gave out earlier end here with loaded_.
    std::lock_guard lock(mutex_);
    open_ = false;
    present_.clear();
    loaded_.clear();
    bounds_ = {};
    folder_ = dataPath;
    const QDir dir(QString::fromStdString(dataPath.string()));
    if (!dir.exists())
        return false;
    static const QRegularExpression name(QStringLiteral("^([NS])(\\d{2})([EW])(\\d{3})\\.pgd$"),
                                         QRegularExpression::CaseInsensitiveOption);
    for (const QString& file : dir.entryList({QStringLiteral("*")}, QDir::Files)) {
        const auto m = name.match(file);
        if (!m.hasMatch())
            continue;
        int south = m.captured(2).toInt();
        int west = m.captured(4).toInt();
        if (m.captured(1).compare(QLatin1String("S"), Qt::CaseInsensitive) == 0)
            south = -south;
        if (m.captured(3).compare(QLatin1String("W"), Qt::CaseInsensitive) == 0)
            west = -west;
        // The digits can spell corners off the globe, such as N95 or E200.
        if (south < -90 || south > 89 || west < -180 || west > 179)
            continue;
        present_.insert({south, west});
    }
    if (present_.empty())
        return false;
    // Starts inside out, so the first tile sets all four edges: (47, -123) alone gives 47 to 48
    // and -123 to -122. Several tiles give their enclosing rectangle, which may contain gaps.
    bounds_ = {90.0, 180.0, -90.0, -180.0};
    for (const auto& [s, w] : present_) {
        bounds_.south_deg = std::min<double>(bounds_.south_deg, s);
        bounds_.north_deg = std::max<double>(bounds_.north_deg, s + 1);
        bounds_.west_deg = std::min<double>(bounds_.west_deg, w);
        bounds_.east_deg = std::max<double>(bounds_.east_deg, w + 1);
    }
    open_ = true;
    return true;
}

const PopulationTile* PopulationGridBase::Tile(int southDeg, int westDeg) const
{
    const std::pair<int, int> key{southDeg, westDeg};
    // Held through the file read as well, so two threads asking for the same tile decode it once.
    // The pointer returned belongs to loaded_ and lasts until the next Open.
    std::lock_guard lock(mutex_);
    if (const auto it = loaded_.find(key); it != loaded_.end())
        return it->second.get();
    if (!present_.count(key))
        return nullptr;
    std::unique_ptr<PopulationTile> tile;
    QFile f(QString::fromStdString((folder_ / PopulationTileFileName(southDeg, westDeg)).string()));
    if (f.open(QIODevice::ReadOnly)) {
        auto decoded = DecodePopulationTile(f.readAll(), cellsPerDegree_);
        // A tile that names another place than its file is as unusable as a
        // damaged one: its counts would land in the wrong cells.
        if (decoded && decoded->southDeg == southDeg && decoded->westDeg == westDeg)
            tile = std::make_unique<PopulationTile>(std::move(*decoded));
    }
    // An unreadable tile is remembered as missing, so it is not read again.
    return (loaded_[key] = std::move(tile)).get();
}

std::optional<double> PopulationGridBase::ValueAt(double lat_deg, double lon_deg) const
{
    if (!open_ || !std::isfinite(lat_deg) || !std::isfinite(lon_deg))
        return std::nullopt;
    // Plain floor without the tolerance of FloorIndex. At 120 cells per degree, 47.51 N gives j =
    // 5701 and 122.255 W gives i = -14671.
    const long long j = static_cast<long long>(std::floor(lat_deg * cellsPerDegree_));
    const long long i = static_cast<long long>(std::floor(lon_deg * cellsPerDegree_));
    // Integer division would round toward zero and put i = -14671 in tile -122; the floor gives
    // -123.
    const int south = static_cast<int>(std::floor(static_cast<double>(j) / cellsPerDegree_));
    const int west = static_cast<int>(std::floor(static_cast<double>(i) / cellsPerDegree_));
    const PopulationTile* tile = Tile(south, west);
    if (!tile)
        return std::nullopt;
    // Rows count down from the north edge while j counts up. For the point above, row = 5760 - 1 -
    // 5701 = 58, col = -14671 + 14760 = 89 and cell = 58 * 120 + 89 = 7049.
    const long long row = static_cast<long long>(south + 1) * cellsPerDegree_ - 1 - j;
    const long long col = i - static_cast<long long>(west) * cellsPerDegree_;
    const auto cell = static_cast<std::uint32_t>(row * cellsPerDegree_ + col);
    const auto it = std::lower_bound(tile->cells.begin(), tile->cells.end(), cell,
                                     [](const auto& e, std::uint32_t c) { return e.first < c; });
    if (it != tile->cells.end() && it->first == cell)
        return it->second;
    return 0.0;
}

namespace {

// Fills `block` (rows from latitude index n0 - 1 down, columns from longitude
// index w0) from one tile: zero over the tile's part, then its occupied cells.
void FillFromTile(RasterBlock& block, const PopulationTile& tile, long long n0, long long w0)
{
    const long long cpd = tile.cellsPerDegree;
    const long long tileS = tile.southDeg * cpd, tileN = tileS + cpd;
    const long long tileW = tile.westDeg * cpd, tileE = tileW + cpd;
    const long long s0 = n0 - block.Rows(), e0 = w0 + block.Cols();
    const long long jLo = std::max(tileS, s0), jHi = std::min(tileN, n0);
    const long long iLo = std::max(tileW, w0), iHi = std::min(tileE, e0);
    if (jLo >= jHi || iLo >= iHi)
        return;
    // The zeros must go in before the counts, or they would wipe them.
    for (long long j = jLo; j < jHi; ++j)
        for (long long i = iLo; i < iHi; ++i)
            block.Set(static_cast<int>(n0 - 1 - j), static_cast<int>(i - w0), 0.0);
    for (const auto& [cell, persons] : tile.cells) {
        // Undoes the numbering used in ValueAt: cell 7049 of tile (47, -123) is row 58, column 89,
        // so j = 5701 and i = -14671.
        const long long row = cell / cpd, col = cell % cpd;
        const long long j = tileN - 1 - row, i = tileW + col;
        if (j >= jLo && j < jHi && i >= iLo && i < iHi)
            block.Set(static_cast<int>(n0 - 1 - j), static_cast<int>(i - w0), persons);
    }
}

}  // namespace

RasterBlock PopulationGridBase::ReadBlock(const GeoBounds& area) const
{
    if (!open_ || area.Empty())
        return {};
    // Only the covered part can hold values; outside it every cell is no data.
    const double south = std::max(area.south_deg, bounds_.south_deg);
    const double north = std::min(area.north_deg, bounds_.north_deg);
    const double west = std::max(area.west_deg, bounds_.west_deg);
    const double east = std::min(area.east_deg, bounds_.east_deg);
    // Written as a negation so that a NaN edge would end here too, before it is turned into an
    // index.
    if (!(north > south && east > west))
        return {};
    const int cpd = cellsPerDegree_;
    // Rounds outward to whole cells: 47.501 to 47.51 at 120 cells per degree gives s0 = 5700 and
    // n0 = 5702, two rows.
    const long long n0 = CeilIndex(north, cpd), s0 = FloorIndex(south, cpd);
    const long long w0 = FloorIndex(west, cpd), e0 = CeilIndex(east, cpd);
    const long long rows = n0 - s0, cols = e0 - w0;
    // At 300 cells per degree the limit is about 2222 square degrees; a larger area gives an empty
    // block, not a coarser one.
    if (rows <= 0 || cols <= 0 || rows * cols > 200'000'000LL)
        return {};
    RasterBlock block(static_cast<int>(rows), static_cast<int>(cols), static_cast<double>(n0) / cpd,
                      static_cast<double>(w0) / cpd, 1.0 / cpd);
    const int tS = static_cast<int>(std::floor(static_cast<double>(s0) / cpd));
    // n0 and e0 lie one past the last cell, hence the - 1: a block that ends at n0 = 5760 stops in
    // tile 47 and does not load tile 48.
    const int tN = static_cast<int>(std::floor(static_cast<double>(n0 - 1) / cpd));
    const int tW = static_cast<int>(std::floor(static_cast<double>(w0) / cpd));
    const int tE = static_cast<int>(std::floor(static_cast<double>(e0 - 1) / cpd));
    for (int s = tS; s <= tN; ++s)
        for (int w = tW; w <= tE; ++w)
            if (const PopulationTile* tile = Tile(s, w))
                FillFromTile(block, *tile, n0, w0);
    return block;
}

}  // namespace census
