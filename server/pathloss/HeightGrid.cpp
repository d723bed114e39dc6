/*
 * Builds the terrain height grid of a box, or reads it back from a cache file.
 * GetHeightArrayFromBounds drives the rest: it checks the box, names the cache file from the box,
 * the terrain code and the reader's stamp, and tries that file first. On a miss it samples the
 * reader node by node, and stores the grid only if it has no void and the stamp still holds. The
 * size check, GridCounts and the build all count through MakeBox, so the size checked is the size
 * built.
 */
#include "server/pathloss/HeightGrid.h"

#include "platform/geodata/RasterGrid.h"
#include "platform/tools/GeoCalc.h"
#include "server/pathloss/PathLossHead.h"
#include "server/pathloss/Digest64.h"
#include "server/pathloss/Temporaries.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <unistd.h>

namespace pathloss {
namespace {

// Pads on the left to a fixed width; a longer string comes back whole, not cut.
std::string Right(const std::string& s, std::size_t width)
{
    return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

// Shifts the value's bits out lowest byte first, so the file is the same whatever the host's byte
// order.
template <typename T>
void PutLE(std::vector<char>& out, T v)
{
    using U = std::conditional_t<sizeof(T) == 8, std::uint64_t,
                                 std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint16_t>>;
    const U u = std::bit_cast<U>(v);
    for (std::size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<char>(u >> (8 * i)));
}

template <typename T>
T GetLE(const unsigned char* p)
{
    using U = std::conditional_t<sizeof(T) == 8, std::uint64_t,
                                 std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint16_t>>;
    U u = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) u |= static_cast<U>(static_cast<U>(p[i]) << (8 * i));
    return std::bit_cast<T>(u);
}

struct Box {
    double dLat, dLon;
    int nRows, nCols;
};

// The snapped box is widened by one step on each side: 1 degree of latitude on whole steps at 30"
// is 120 steps, so 122 rows. The build starts its rows at the north-east latitude and its columns
// at the south-west longitude, so the surplus falls to the south and east.
Box MakeBox(const Corner& ne, const Corner& sw, int spacing_arcsec)
{
    Box b{};
    b.dLat = b.dLon = spacing_arcsec / 3600.0;
    const double north = GeoCalc::SnapToStep(ne.lat, b.dLat) + b.dLat;
    const double west = GeoCalc::SnapToStep(sw.lon, b.dLon) - b.dLon;
    const double south = GeoCalc::SnapToStep(sw.lat, b.dLat) - b.dLat;
    const double east = GeoCalc::SnapToStep(ne.lon, b.dLon) + b.dLon;
    const double cols = std::round(std::max(std::abs(west - east) / b.dLon, 1.0));
    const double rows = std::round(std::max(std::abs(north - south) / b.dLat, 1.0));
    // Capped before the cast, as a double beyond int's range has no defined conversion; the capped
    // count still fails CheckGridBox's limit.
    b.nCols = cols > 1e9 ? 1000000000 : static_cast<int>(cols);
    b.nRows = rows > 1e9 ? 1000000000 : static_cast<int>(rows);
    return b;
}

}  // namespace

void GridCounts(const Corner& ne, const Corner& sw, int spacing_arcsec, int& nRows, int& nCols)
{
    const Box b = MakeBox(ne, sw, spacing_arcsec);
    nRows = b.nRows;
    nCols = b.nCols;
}

std::string CheckGridBox(const Corner& ne, const Corner& sw, int spacing_arcsec)
{
    if (spacing_arcsec <= 0) return "The terrain data has no spacing.";
    // Written as negated comparisons so that a NaN corner is refused too.
    if (!(ne.lat >= sw.lat) || !(ne.lon >= sw.lon) || std::abs(ne.lat) > 90.0 || std::abs(sw.lat) > 90.0)
        return "The job's bounds are impossible.";
    const Box b = MakeBox(ne, sw, spacing_arcsec);
    // The cache file stores both counts as int16, whose greatest value is 32767.
    if (b.nRows > 32767 || b.nCols > 32767)
        return "The job's box holds more than 32767 terrain rows or columns.";
    // Multiplied in 64 bits, since the largest counts would overflow 32. At 44 bytes a node, 6986
    // x 6986 nodes fit the limit and 6987 x 6987 do not.
    const std::uint64_t bytes = static_cast<std::uint64_t>(b.nRows) * static_cast<std::uint64_t>(b.nCols) * 44u;
    if (bytes > kMaxGridBytes) return "The job's box needs more terrain memory than the server allows.";
    return {};
}

std::string EncodeBoundFileName(const Corner& ne, const Corner& sw, int spacing_arcsec, int terrain_code,
                                const std::string& source_stamp)
{
    // The spacing times 101: 30" gives 3030, 3" gives 303.
    const double spacing_code = spacing_arcsec * 100 + spacing_arcsec;
    std::string source;
    if (!source_stamp.empty()) {
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llx",
                      static_cast<unsigned long long>(Digest64(source_stamp.data(), source_stamp.size())));
        source = hex;
    }
    // The offsets are 180 and 90 degrees in arc-seconds, which keep the coded numbers from going
    // negative: longitude -122 becomes 208800, latitude 47 becomes 493200.
    return "_" + Right(TenToX57(spacing_code), 4) + Right(TenToX57(ne.lon * 3600.0 + 648000.0), 4) +
           Right(TenToX57(ne.lat * 3600.0 + 324000.0), 4) + Right(TenToX57(sw.lon * 3600.0 + 648000.0), 4) +
           Right(TenToX57(sw.lat * 3600.0 + 324000.0), 4) + "~" + std::to_string(terrain_code) + "v" + source + ".hts";
}

bool HeightArray::HasVoids() const
{
    return std::any_of(Heights.begin(), Heights.end(), [](float h) { return std::isnan(h); });
}

// Any failed check reads as a miss, so the caller builds the grid again rather than stopping the
// job.
std::optional<HeightArray> GetHeightArrayFromFile(const std::filesystem::path& path, int expect_rows, int expect_cols)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size < 4) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<unsigned char> bytes(size);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size));
    if (in.gcount() != static_cast<std::streamsize>(size)) return std::nullopt;
    HeightArray g;
    g.nRows = GetLE<std::int16_t>(bytes.data());
    g.nCols = GetLE<std::int16_t>(bytes.data() + 2);
    if (g.nRows <= 0 || g.nCols <= 0) return std::nullopt;
    if ((expect_rows && g.nRows != expect_rows) || (expect_cols && g.nCols != expect_cols)) return std::nullopt;
    // The exact size the counts call for, checked before the arrays are filled so that no read
    // below runs past the buffer. A 122 x 122 grid takes 4 + 1952 + 59536 = 61492 bytes.
    const std::uint64_t want = 4 + 8ull * (g.nRows + g.nCols) + 4ull * g.nRows * g.nCols;
    if (size != want) return std::nullopt;
    const unsigned char* p = bytes.data() + 4;
    g.Lats.resize(g.nRows);
    g.Lons.resize(g.nCols);
    g.Heights.resize(static_cast<std::size_t>(g.nRows) * g.nCols);
    for (double& v : g.Lats) { v = GetLE<double>(p); p += 8; }
    for (double& v : g.Lons) { v = GetLE<double>(p); p += 8; }
    for (float& v : g.Heights) {
        v = GetLE<float>(p);
        p += 4;
        // A cache never keeps a void: one that holds a non-finite height is damaged, and rebuilt.
        if (!std::isfinite(v)) return std::nullopt;
    }
    // Axes must be finite and ascend for the interpolation; a damaged file is rebuilt.
    for (double v : g.Lats) if (!std::isfinite(v)) return std::nullopt;
    for (double v : g.Lons) if (!std::isfinite(v)) return std::nullopt;
    for (int i = 1; i < g.nRows; ++i) if (!(g.Lats[i] > g.Lats[i - 1])) return std::nullopt;
    for (int i = 1; i < g.nCols; ++i) if (!(g.Lons[i] > g.Lons[i - 1])) return std::nullopt;
    // Marks the file as just used; an error here is ignored and the grid still returned.
    std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now(), ec);
    return g;
}

bool PutHeightArrayInFile(const std::filesystem::path& path, const HeightArray& g)
{
    if (g.HasVoids()) return false;
    std::vector<char> out;
    out.reserve(4 + 8 * (g.nRows + g.nCols) + 4 * g.Heights.size());
    PutLE(out, static_cast<std::int16_t>(g.nRows));
    PutLE(out, static_cast<std::int16_t>(g.nCols));
    for (double v : g.Lats) PutLE(out, v);
    for (double v : g.Lons) PutLE(out, v);
    for (float v : g.Heights) PutLE(out, v);
    const std::filesystem::path tmp = TemporaryFor(path);
    {
        // Flushed and checked inside this block, which closes the stream before the rename puts
        // the file in place.
        std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
        f.write(out.data(), static_cast<std::streamsize>(out.size()));
        f.flush();
        if (!f) {
            std::error_code ec;
            std::filesystem::remove(tmp, ec);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    if (ec) std::filesystem::remove(tmp, ec);
    return !ec;
}

HeightArray GetHeightArrayFromBounds(const Corner& ne, const Corner& sw, const RasterGrid& reader, int terrain_code,
                                     const std::filesystem::path& cache_folder, bool* read_from_cache,
                                     std::filesystem::path* cache_file)
{
    int lonSpacing = 0, latSpacing = 0;
    reader.GetSpacing(lonSpacing, latSpacing);
    const std::string problem = CheckGridBox(ne, sw, lonSpacing);
    if (!problem.empty()) throw std::runtime_error(problem);
    const Box b = MakeBox(ne, sw, lonSpacing);
    // The grid's nodes lie from the south-west corner up to the north-east latitude (below).
    const GeoBounds area{ne.lat - (b.nRows - 1) * b.dLat, sw.lon, ne.lat, sw.lon + (b.nCols - 1) * b.dLon};
    // Taken before any height of the grid is read, to be compared with a second stamp after the
    // last one.
    const std::string stamp = reader.SourceStamp(area);
    const std::filesystem::path path = cache_folder / EncodeBoundFileName(ne, sw, lonSpacing, terrain_code, stamp);
    if (cache_file) *cache_file = path;
    if (auto cached = GetHeightArrayFromFile(path, b.nRows, b.nCols)) {
        if (read_from_cache) *read_from_cache = true;
        return std::move(*cached);
    }
    if (read_from_cache) *read_from_cache = false;
    HeightArray g;
    g.nRows = b.nRows;
    g.nCols = b.nCols;
    g.Lats.resize(g.nRows);
    g.Lons.resize(g.nCols);
    // Every node starts as a void, so one skipped in the loop below stays missing instead of
    // becoming 0 m.
    g.Heights.assign(static_cast<std::size_t>(g.nRows) * g.nCols, std::numeric_limits<float>::quiet_NaN());
    // Multiplied from the corner rather than summed, so rounding does not build up along the row.
    for (int j = 0; j < g.nCols; ++j) g.Lons[j] = sw.lon + j * b.dLon;
    for (int i = g.nRows - 1; i >= 0; --i) {
        // The top row lies at the north-east latitude itself.
        const double lat = ne.lat - (g.nRows - 1 - i) * b.dLat;
        g.Lats[i] = lat;
        for (int j = 0; j < g.nCols; ++j) {
            const auto v = reader.ValueAt(lat, g.Lons[j]);
            // GLOBE's sea surface (-500) is sea level; a no-data mark below -1000 m is no terrain.
            if (!v || !std::isfinite(*v) || *v < -1000.0) continue;
            // Only exactly -500 becomes 0; other heights down to -1000 m, such as land at -430 m,
            // are kept.
            g.Heights[static_cast<std::size_t>(i) * g.nCols + j] = static_cast<float>(*v == -500.0 ? 0.0 : *v);
        }
    }
    // Kept only where the tiles were what the name says all along: a tile read before the name
    // was made (the site's ground) or changed during the read would tie the heights to a
    // stamp that is not theirs.
    if (!g.HasVoids() && reader.SourceStamp(area) == stamp) {
        // A folder or file that cannot be written costs only the cache: the grid is returned
        // either way.
        std::error_code ec;
        std::filesystem::create_directories(cache_folder, ec);
        PutHeightArrayInFile(path, g);
    }
    return g;
}

}  // namespace pathloss
