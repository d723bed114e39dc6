#include "server/pathloss/JobPreparation.h"

#include "platform/geodata/RasterGrid.h"
#include "platform/itm/itm.h"
#include "server/pathloss/JobEstimate.h"
#include "server/pathloss/JobFaults.h"
#include "server/pathloss/SurfaceCache.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <optional>
#include <set>

namespace pathloss {
namespace fs = std::filesystem;

namespace {

int SpacingOfCode(int code)
{
    switch (code) {
    case 2: return 3;
    case 9: return 1;
    default: return 30;
    }
}


// The 1-degree tile a point lies in, named by its south-west corner as the tile files are.
std::string TileName(double lat, double lon)
{
    const int la = static_cast<int>(std::floor(lat)), lo = static_cast<int>(std::floor(lon));
    char name[32];
    std::snprintf(name, sizeof name, "%c%02d%c%03d", la < 0 ? 'S' : 'N', std::abs(la), lo < 0 ? 'W' : 'E', std::abs(lo));
    return name;
}

// Marks the grid cells whose interpolated height leans on a void, and names the tiles of the
// voids. A void node (r, c) reaches the cells whose south-west node lies 3 rows and columns
// below it to 2 above: Akima's surface in a cell takes its corners' slopes from the nodes two
// beyond each corner.
void MarkVoids(JobContext& ctx)
{
    const HeightArray& g = ctx.grid;
    ctx.voidCells.clear();
    ctx.missingTiles.clear();
    if (!g.HasVoids()) return;
    const int R = g.nRows, C = g.nCols;
    const auto at = [C](int r, int c) { return static_cast<std::size_t>(r) * C + c; };
    std::set<std::string> tiles;
    std::vector<std::uint8_t> across(static_cast<std::size_t>(R) * C, 0);
    for (int r = 0; r < R; ++r)
        for (int c = 0; c < C; ++c) {
            if (!g.IsVoid(c, r)) continue;
            tiles.insert(TileName(g.Lats[r], g.Lons[c]));
            for (int k = std::max(0, c - 3); k <= std::min(C - 1, c + 2); ++k) across[at(r, k)] = 1;
        }
    ctx.voidCells.assign(across.size(), 0);
    for (int r = 0; r < R; ++r)
        for (int c = 0; c < C; ++c) {
            if (!across[at(r, c)]) continue;
            for (int k = std::max(0, r - 3); k <= std::min(R - 1, r + 2); ++k) ctx.voidCells[at(k, c)] = 1;
        }
    ctx.missingTiles.assign(tiles.begin(), tiles.end());
}

}  // namespace

bool OnVoid(const JobContext& ctx, double lat, double lon)
{
    const HeightArray& g = ctx.grid;
    if (g.nRows < 1 || g.nCols < 1) return true;
    // Beyond the grid by more than a bin there is no terrain read: a cell of the job lies at
    // most half a bin outside it (its edges snap to the bin).
    const double bin = ctx.head.Site.BinSize;
    const double lat0 = g.Lats.front(), latN = g.Lats.back(), lon0 = g.Lons.front(), lonN = g.Lons.back();
    if (!(lat >= lat0 - bin && lat <= latN + bin && lon >= lon0 - bin && lon <= lonN + bin)) return true;
    if (ctx.voidCells.empty()) return false;
    const double dLat = g.nRows > 1 ? (latN - lat0) / (g.nRows - 1) : 1.0;
    const double dLon = g.nCols > 1 ? (lonN - lon0) / (g.nCols - 1) : 1.0;
    const int r = static_cast<int>(std::clamp(std::floor((lat - lat0) / dLat), 0.0, g.nRows - 1.0));
    const int c = static_cast<int>(std::clamp(std::floor((lon - lon0) / dLon), 0.0, g.nCols - 1.0));
    return ctx.voidCells[static_cast<std::size_t>(r) * g.nCols + c] != 0;
}

std::string MissingTerrainMessage(const JobContext& ctx)
{
    if (ctx.missingTiles.empty()) return {};
    std::string list;
    const std::size_t shown = std::min<std::size_t>(ctx.missingTiles.size(), 12);
    for (std::size_t i = 0; i < shown; ++i) list += (i ? ", " : "") + ctx.missingTiles[i];
    if (shown < ctx.missingTiles.size())
        list += " and " + std::to_string(ctx.missingTiles.size() - shown) + " more";
    const bool one = ctx.missingTiles.size() == 1;
    return ctx.head.Site.ID.trimmed() + ": no " + TerrainKind(ctx.head.Site.TerrainCode) + " terrain data in " + list +
           "; the cells whose path crosses " + (one ? "it" : "them") + " hold no value.";
}

int RowCount(const PathLossHead_Type& h)
{
    const std::int64_t rows = CountGrid({h.North, h.South, h.East, h.West}, h.Site.BinSize).rows;
    return static_cast<int>(std::min<std::int64_t>(rows, 40001));
}

namespace {

// The greatest dielectric constant and conductivity (S/m) a job's name codes.
constexpr double kGroundMost = 100.0;

// A bound as the refusals write it: 250, 0.5 (the point whatever the locale).
std::string Shown(double v)
{
    char text[32];
    const auto end = std::to_chars(text, text + sizeof text, v).ptr;
    return std::string(text, end);
}

}  // namespace

std::string CheckJobHeader(const PathLossHead_Type& h)
{
    const double bin = h.Site.BinSize;
    if (!(bin > 0.0) || !std::isfinite(bin)) return "The job's bin size is not greater than 0.";
    for (double v : {h.North, h.South, h.East, h.West, h.Site.Lat, h.Site.Lon})
        if (!std::isfinite(v)) return "The job's bounds are impossible.";
    if (!(h.North >= h.South) || !(h.East >= h.West) || std::abs(h.North) > 90.0 || std::abs(h.South) > 90.0 ||
        std::abs(h.Site.Lat) > 90.0 || std::abs(h.East - h.West) >= 360.0)
        return "The job's bounds are impossible.";
    const double conf = std::nearbyint(h.ITM.Confidence), rel = std::nearbyint(h.ITM.Reliability);
    if (!(conf >= 1.0 && conf <= 99.0) || !(rel >= 1.0 && rel <= 99.0))
        return "The job's confidence and reliability must lie between 1 and 99 per cent.";
    if (!itm::kFrequency_MHz.Holds(h.Site.Frequency)) return "The job's frequency is impossible.";
    // The fields coded into the job's file name, bounded to what the model takes: a value from a
    // damaged or foreign file never reaches the name's digit conversion.
    if (!(bin <= 1.0)) return "The job's bin size is larger than 1 degree.";
    if (!(h.Site.TxHeightAMSL >= -500.0f && h.Site.TxHeightAMSL <= 11000.0f) ||
        !(h.Site.RxHeightAGL >= 0.0f && h.Site.RxHeightAGL <= 11000.0f))
        return "The job's antenna heights are impossible.";
    // The model's own ranges, so that a value it gives no loss for is refused here by name and
    // not left as an empty grid; the ground constants, which the model takes without a greatest
    // value, are held to 100 for the name.
    if (!itm::kRefractivity_N.Holds(h.ITM.SurfRef))
        return "The job's surface refractivity is not between " + Shown(itm::kRefractivity_N.least) + " and " +
               Shown(itm::kRefractivity_N.most) + ".";
    if (!itm::kPermittivity.Holds(h.ITM.Dielectric) || !(h.ITM.Dielectric <= kGroundMost))
        return "The job's dielectric constant is not between " + Shown(itm::kPermittivity.least) + " and " +
               Shown(kGroundMost) + ".";
    if (!itm::kConductivity_S_m.Holds(h.ITM.Conductivity) || !(h.ITM.Conductivity <= kGroundMost))
        return "The job's conductivity is not between " + Shown(itm::kConductivity_S_m.least) + " and " +
               Shown(kGroundMost) + " S/m.";
    if (h.ModelCode() == 0 && (h.ITM.RadioClimate < 1 || h.ITM.RadioClimate > 7))
        return "The job's radio climate is not 1 to 7.";
    const Corner ne{GeoCalc::SnapToStep(std::max(h.North, h.Site.Lat), bin),
                    GeoCalc::SnapToStep(std::max(h.East, h.Site.Lon), bin)};
    const Corner sw{GeoCalc::SnapToStep(std::min(h.South, h.Site.Lat), bin),
                    GeoCalc::SnapToStep(std::min(h.West, h.Site.Lon), bin)};
    if (RowCount(h) > 32767 || std::abs(h.East - h.West) / bin > 32766.0)
        return "The job's grid has more than 32767 rows or columns.";
    return CheckGridBox(ne, sw, SpacingOfCode(h.Site.TerrainCode));
}

namespace {

// About how many profile points of the job fall in each cell of its terrain grid: the cells'
// mean profile length from an 8 x 8 sample of the box.
double ProfilePointsPerTerrainCell(const JobContext& ctx)
{
    const PathLossHead_Type& h = ctx.head;
    const HeightArray& g = ctx.grid;
    if (g.nRows < 2 || g.nCols < 2 || !(ctx.binWidthKm > 0.0f)) return 0.0;
    double points = 0.0;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c) {
            double km = 0.0, bearing = 0.0;
            const double lat = h.North - (r + 0.5) / 8.0 * (h.North - h.South);
            const double lon = h.West + (c + 0.5) / 8.0 * (h.East - h.West);
            ctx.geo.RangeBearing(h.Site.Lat, lon, lat, h.Site.Lon, km, bearing);
            points += std::clamp(std::nearbyint(km / ctx.binWidthKm * 2.0), 10.0, 1000.0) + 1.0;
        }
    const double cells = static_cast<double>(RowCount(h)) * (h.LastColumn + 1.0);
    return cells * points / 64.0 / ((g.nRows - 1.0) * (g.nCols - 1.0));
}

}  // namespace

namespace {

// The last surface built over a grid without voids, and that grid's axes and heights.
struct KeptSurface {
    std::mutex lock;
    std::vector<double> lats, lons;
    std::vector<float> heights;
    std::shared_ptr<const AkimaGrid> surface;
    std::shared_ptr<const MappedSlopes> mapping;
};

KeptSurface& Kept()
{
    static KeptSurface kept;
    return kept;
}

// The kept surface when it was built over exactly these axes and heights (compared bit for
// bit); else none.
std::shared_ptr<const AkimaGrid> LastSurface(const HeightArray& g, std::shared_ptr<const MappedSlopes>& mapping)
{
    KeptSurface& k = Kept();
    const std::lock_guard hold(k.lock);
    const auto same = [](const auto& a, const auto& b) {
        return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0);
    };
    if (!k.surface || !same(k.lats, g.Lats) || !same(k.lons, g.Lons) || !same(k.heights, g.Heights)) return nullptr;
    mapping = k.mapping;
    return k.surface;
}

void KeepSurface(const HeightArray& g, std::shared_ptr<const AkimaGrid> surface,
                 std::shared_ptr<const MappedSlopes> mapping)
{
    KeptSurface& k = Kept();
    const std::lock_guard hold(k.lock);
    k.lats = g.Lats;
    k.lons = g.Lons;
    k.heights = g.Heights;
    k.surface = std::move(surface);
    k.mapping = std::move(mapping);
}

// A surface whose slopes changed is kept no longer: the next job over its heights builds it again.
void ForgetSurface(const std::shared_ptr<const AkimaGrid>& surface)
{
    KeptSurface& k = Kept();
    const std::lock_guard hold(k.lock);
    if (k.surface != surface) return;
    k.surface.reset();
    k.mapping.reset();
}

}  // namespace

void PrepareJob(JobContext& ctx, const TerrainOpener& open, const fs::path& cache_folder, int threads,
                const FreeSpaceHook& free_space)
{
    PathLossHead_Type& h = ctx.head;
    const std::string problem = CheckJobHeader(h);
    if (!problem.empty()) throw JobRefused(problem);
    const int code = h.Site.TerrainCode;
    std::unique_ptr<RasterGrid> reader = open(code);
    // The site's ground: the job's own terrain first, then the others, finest first.
    std::optional<double> ground;
    if (reader) ground = reader->SingleValueAt(h.Site.Lat, h.Site.Lon);
    for (int other : {9, 2, 3, 1}) {
        if (ground || other == code) continue;
        if (auto r = open(other)) ground = r->SingleValueAt(h.Site.Lat, h.Site.Lon);
    }
    if (reader)
        if (const fs::path tile = reader->UnsteadyFile(); !tile.empty()) throw TerrainChanged(tile);
    if (!reader || !ground) throw TerrainMissing(TileName(h.Site.Lat, h.Site.Lon), code);
    ctx.siteElevation = static_cast<float>(*ground);

    const double bin = h.Site.BinSize;
    const double north = GeoCalc::SnapToStep(std::max(h.North, h.Site.Lat), bin);
    const double east = GeoCalc::SnapToStep(std::max(h.East, h.Site.Lon), bin);
    const double south = GeoCalc::SnapToStep(std::min(h.South, h.Site.Lat), bin);
    const double west = GeoCalc::SnapToStep(std::min(h.West, h.Site.Lon), bin);
    fs::path heightCache;
    ctx.grid = GetHeightArrayFromBounds({north, east}, {south, west}, *reader, code, cache_folder, nullptr, &heightCache);
    if (const fs::path tile = reader->UnsteadyFile(); !tile.empty()) throw TerrainChanged(tile);
    // The site's ground and the grid of one tile each: a tile copied over where it lies between
    // the read of the ground and the read of the grid (or since) would give a grid that is
    // neither tile's. Given back, the job is read again over the tile as it then is.
    if (const fs::path tile = reader->ChangedFile(); !tile.empty()) throw TerrainChanged(tile);
    MarkVoids(ctx);
    ctx.slopesFile.reset();
    ctx.surface = LastSurface(ctx.grid, ctx.slopesFile);
    if (!ctx.surface) {
        // The surface needs a number at every node; a void's stand-in reaches only cells marked
        // as leaning on it, whose paths hold no value.
        std::vector<double> z(ctx.grid.Heights.begin(), ctx.grid.Heights.end());
        for (double& v : z)
            if (std::isnan(v)) v = 0.0;
        if (ctx.voidCells.empty()) {
            // Without voids, the one copy the servers of this machine share (SurfaceCache.h),
            // kept for this server's next job too.
            ctx.surface = SharedSurface(heightCache, ctx.grid, z, threads, free_space, &ctx.slopesFile);
            KeepSurface(ctx.grid, ctx.surface, ctx.slopesFile);
        } else {
            ctx.surface = std::make_shared<const AkimaGrid>(std::span<const double>(ctx.grid.Lons),
                                                            std::span<const double>(ctx.grid.Lats),
                                                            std::span<const double>(z), threads);
        }
    }

    h.LastColumn = static_cast<std::int16_t>(std::min<std::int64_t>(LastColumnOf({h.North, h.South, h.East, h.West}, bin), 32767));
    h.RowLat = h.North;
    h.SetRunByte(1);
    const double mid = h.North - (h.North - h.South) / 2.0;
    ctx.binWidthKm = ctx.geo.KmPerDegLat(mid) * static_cast<float>(bin);
    const auto& table = NormalDeviate();
    ctx.confidenceDeviate = table[static_cast<std::size_t>(std::nearbyint(h.ITM.Confidence))];
    ctx.reliabilityDeviate = table[static_cast<std::size_t>(std::nearbyint(h.ITM.Reliability))];
    ctx.patches.reset();
    if (ctx.grid.nRows >= 2 && ctx.grid.nCols >= 2) {
        // A mapped file's pages given back as the table of the cells' polynomials is made.
        std::function<void()> nodesRead;
        if (ctx.slopesFile) nodesRead = [slopes = ctx.slopesFile] { slopes->Release(); };
        ctx.patches = std::make_unique<PatchSurface>(*ctx.surface, std::span<const double>(ctx.grid.Lons),
                                                     std::span<const double>(ctx.grid.Lats),
                                                     ProfilePointsPerTerrainCell(ctx), threads, std::move(nodesRead));
    }
}

bool SlopesIntact(const JobContext& ctx)
{
    if (!ctx.slopesFile || ctx.slopesFile->Intact()) return true;
    ForgetSurface(ctx.surface);
    ctx.slopesFile->Drop();
    return false;
}

}  // namespace pathloss
