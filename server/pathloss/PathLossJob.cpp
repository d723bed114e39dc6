#include "server/pathloss/PathLossJob.h"

#include "platform/geodata/RasterGrid.h"
#include "platform/itm/VectorUnits.h"
#include "platform/itm/itm.h"
#include "server/pathloss/PropLog.h"
#include "server/pathloss/SurfaceCache.h"
#include "server/pathloss/Temporaries.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <utility>
#include <fcntl.h>
#if defined(__x86_64__)
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <unistd.h>

namespace pathloss {
namespace fs = std::filesystem;

std::string FileFault(const fs::path& file, int errno_value)
{
    return file.string() + ": " + std::strerror(errno_value);
}

namespace {

int SpacingOfCode(int code)
{
    switch (code) {
    case 2: return 3;
    case 9: return 1;
    default: return 30;
    }
}

// Writes a whole file under a temporary name, flushed to disk, then renames it into place.
void ReplaceFile(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    const fs::path tmp = TemporaryFor(path);
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) throw NodeFault("Cannot write " + FileFault(tmp, errno));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            const int e = n < 0 ? errno : ENOSPC;
            ::close(fd);
            ::unlink(tmp.c_str());
            throw NodeFault("Cannot write " + FileFault(tmp, e));
        }
        done += static_cast<std::size_t>(n);
    }
    ::fsync(fd);
    ::close(fd);
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        const int e = errno;
        ::unlink(tmp.c_str());
        throw NodeFault("Cannot replace " + FileFault(path, e));
    }
}

// Appends whole rows and flushes them to disk before anything records them as done.
void AppendRows(const fs::path& path, const std::vector<std::int16_t>& cells)
{
    std::vector<std::uint8_t> bytes(cells.size() * 2);
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const auto u = static_cast<std::uint16_t>(cells[i]);
        bytes[2 * i] = static_cast<std::uint8_t>(u & 0xFF);
        bytes[2 * i + 1] = static_cast<std::uint8_t>(u >> 8);
    }
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) throw NodeFault("Cannot open " + FileFault(path, errno));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            const int e = n < 0 ? errno : ENOSPC;
            ::close(fd);
            throw NodeFault("Cannot append rows to " + FileFault(path, e));
        }
        done += static_cast<std::size_t>(n);
    }
    const bool synced = ::fsync(fd) == 0;
    const int e = errno;
    ::close(fd);
    if (!synced) throw NodeFault("Cannot flush " + FileFault(path, e));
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

// The workers of a job, started once and kept for every row. Each takes the next few cells
// not yet taken, row after row, up to a window of rows beyond the row the writer waits for;
// the writer (the caller's thread, which works too while its row is not whole) takes the rows
// whole and in order. No worker waits for another at a row's end: on a busy machine a worker
// put aside for a while would otherwise hold every other one at each row.
class RowWorkers {
public:
    // Computes cells col to col + count - 1 (count at most kChunk) of a row into out, with a
    // scratch for each.
    using Cells = std::function<void(double lat, std::size_t col, std::size_t count, ProfileScratch* scratch,
                                     std::int16_t* out)>;
    // lats: the latitude of each row to compute, in order.
    RowWorkers(int threads, Cells cells, std::vector<double> lats, std::size_t cols)
        : cells_(std::move(cells)), lats_(std::move(lats)), cols_(cols), total_(lats_.size() * cols),
          window_(static_cast<std::size_t>(std::max(8, 2 * threads))), ring_(window_ * cols), filled_(window_),
          scratch_(static_cast<std::size_t>(threads))
    {
        for (auto& batch : scratch_)
            for (auto& s : batch) s.heights.reserve(1001);
        for (int t = 1; t < threads; ++t)
            pool_.emplace_back([this, t] {
                Scratch& scratch = scratch_[static_cast<std::size_t>(t)];
                for (;;) {
                    // The quit flag is read after the row count: a quit that bumps the count
                    // after this read also ends the wait below.
                    const std::size_t seen = taken_.load();
                    if (quit_.load()) return;
                    if (Work(scratch)) continue;
                    if (next_.load() >= total_) return;   // every cell is taken
                    taken_.wait(seen);                      // the window is full: wait for a row to go
                }
            });
    }
    ~RowWorkers()
    {
        quit_ = true;
        taken_.fetch_add(1);
        taken_.notify_all();
    }
    RowWorkers(const RowWorkers&) = delete;
    RowWorkers& operator=(const RowWorkers&) = delete;

    // Row k (0 for the first of lats) into out (cols cells), once it is whole. Rows are taken in
    // order, each once. A cell that failed fails its row here, once the row is whole.
    void TakeRow(std::size_t k, std::vector<std::int16_t>& out)
    {
        std::atomic<std::size_t>& filled = filled_[k % window_];
        for (;;) {
            const std::size_t f = filled.load(std::memory_order_acquire);
            if (f == cols_) break;
            if (!Work(scratch_[0])) filled.wait(f, std::memory_order_acquire);
        }
        const std::int16_t* row = &ring_[(k % window_) * cols_];
        out.assign(row, row + cols_);
        filled.store(0, std::memory_order_relaxed);
        taken_.fetch_add(1, std::memory_order_release);
        taken_.notify_all();
        if (failed_.load()) {
            std::lock_guard lock(failure_mutex_);
            if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
        }
    }

private:
    // Takes a few cells of one row within the window and computes them; false when there are
    // none to take now.
    using Scratch = std::array<ProfileScratch, kCellBatch>;

    bool Work(Scratch& scratch)
    {
        std::size_t k = next_.load();
        std::size_t n = 0;
        do {
            const std::size_t limit = std::min(total_, (taken_.load(std::memory_order_acquire) + window_) * cols_);
            if (k >= limit) return false;
            n = std::min<std::size_t>({kChunk, cols_ - k % cols_, limit - k});
        } while (!next_.compare_exchange_weak(k, k + n));
        const std::size_t row = k / cols_;
        std::int16_t* out = &ring_[(row % window_) * cols_];
        const std::size_t c = k % cols_;
        try {
            cells_(lats_[row], c, n, scratch.data(), out + c);
        } catch (...) {
            std::lock_guard lock(failure_mutex_);
            if (!failure_) failure_ = std::current_exception();
            failed_ = true;
            std::fill_n(out + c, n, kNoValue);
        }
        std::atomic<std::size_t>& filled = filled_[row % window_];
        if (filled.fetch_add(n, std::memory_order_acq_rel) + n == cols_) filled.notify_all();
        return true;
    }

    // Neighbouring cells' paths run side by side: a worker takes a few together.
    static constexpr std::size_t kChunk = kCellBatch;
    Cells cells_;
    std::vector<double> lats_;
    std::size_t cols_, total_, window_;
    std::vector<std::int16_t> ring_;                    // window_ rows, row k in slot k % window_
    std::vector<std::atomic<std::size_t>> filled_;      // cells written in each slot
    std::vector<Scratch> scratch_;   // kChunk for each worker
    std::atomic<std::size_t> next_{0};                  // the next cell to take (row * cols + col)
    std::atomic<std::size_t> taken_{0};                 // rows the writer has taken
    std::atomic<bool> quit_{false}, failed_{false};
    std::mutex failure_mutex_;
    std::exception_ptr failure_;
    std::vector<std::jthread> pool_;   // last: joined before the rest goes
};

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
    return ctx.head.Site.ID.trimmed() + ": no terrain data in " + list +
           "; the cells whose path crosses them hold no value.";
}

int RowCount(const PathLossHead_Type& h)
{
    if (!(h.Site.BinSize > 0.0)) return 0;
    int n = 0;
    for (double lat = h.North; lat >= h.South && n <= 40000; lat -= h.Site.BinSize) ++n;
    return n;
}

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
    if (!(h.Site.Frequency > 0.0f && h.Site.Frequency <= 20000.0f)) return "The job's frequency is impossible.";
    // The fields coded into the job's file name, bounded to what the model takes: a value from a
    // damaged or foreign file never reaches the name's digit conversion.
    if (!(bin <= 1.0)) return "The job's bin size is larger than 1 degree.";
    if (!(h.Site.TxHeightAMSL >= -500.0f && h.Site.TxHeightAMSL <= 11000.0f) ||
        !(h.Site.RxHeightAGL >= 0.0f && h.Site.RxHeightAGL <= 11000.0f))
        return "The job's antenna heights are impossible.";
    if (!(h.ITM.SurfRef >= 200.0 && h.ITM.SurfRef <= 450.0)) return "The job's surface refractivity is not between 200 and 450.";
    if (!(h.ITM.Dielectric > 0.0 && h.ITM.Dielectric <= 100.0)) return "The job's dielectric constant is not between 0 and 100.";
    if (!(h.ITM.Conductivity > 0.0 && h.ITM.Conductivity <= 100.0))
        return "The job's conductivity is not between 0 and 100 S/m.";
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

// On an uneven terrain grid a cell's polynomial costs about as much to work out as a dozen
// heights asked of the nodes: worth it where the job's paths cross each terrain cell more often
// than this (bins as fine as the terrain's spacing); a coarse job asks the nodes themselves. An
// even grid (every terrain source's) needs no polynomials at all.
constexpr double kPatchWorthPoints = 16.0;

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
    if (reader) ground = reader->ValueAt(h.Site.Lat, h.Site.Lon);
    for (int other : {9, 2, 3, 1}) {
        if (ground || other == code) continue;
        if (auto r = open(other)) ground = r->ValueAt(h.Site.Lat, h.Site.Lon);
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

    h.LastColumn = static_cast<std::int16_t>(std::nearbyint(std::abs(
        GeoCalc::SnapToStep(h.East, bin) - GeoCalc::SnapToStep(h.West, bin)) / bin));
    h.RowLat = h.North;
    h.SetRunByte(1);
    const double mid = h.North - (h.North - h.South) / 2.0;
    ctx.binWidthKm = ctx.geo.KmPerDegLat(mid) * static_cast<float>(bin);
    const auto& table = NormalDeviate();
    ctx.confidenceDeviate = table[static_cast<std::size_t>(std::nearbyint(h.ITM.Confidence))];
    ctx.reliabilityDeviate = table[static_cast<std::size_t>(std::nearbyint(h.ITM.Reliability))];
    ctx.patches.reset();
    if (ctx.grid.nRows >= 2 && ctx.grid.nCols >= 2)
        ctx.patches = std::make_unique<PatchSurface>(*ctx.surface, std::span<const double>(ctx.grid.Lons),
                                                     std::span<const double>(ctx.grid.Lats),
                                                     ProfilePointsPerTerrainCell(ctx) >= kPatchWorthPoints);
}

namespace {

// The profile's point count and spacing: n + 1 points, two per bin width (10 to 1000 intervals).
struct ProfileSteps {
    double dist_km = 0, bearing = 0, step_km = 0;
    int intervals = 0;
};

// From the point's distance and bearing from the site.
bool PlanProfile(const JobContext& ctx, double dist_km, double bearing, ProfileSteps& p)
{
    p.dist_km = dist_km;
    p.bearing = bearing;
    if (!(p.dist_km >= kSiteCellFraction * ctx.binWidthKm) || !(p.dist_km > 0.0)) return false;
    const double n = std::clamp(std::nearbyint(p.dist_km / ctx.binWidthKm * 2.0), 10.0, 1000.0);
    p.intervals = static_cast<int>(n);
    p.step_km = p.dist_km / p.intervals;
    return true;
}

}  // namespace

namespace {

Profile BuildProfileDirect(const JobContext& ctx, const ProfileSteps& p, std::vector<float>& heights)
{
    const auto& site = ctx.head.Site;
    for (int i = 0; i <= p.intervals; ++i) {
        double plat = site.Lat, plon = site.Lon;
        if (i > 0) ctx.geo.DestinationPoint(site.Lat, site.Lon, plat, plon, p.step_km * i, p.bearing);
        if (OnVoid(ctx, plat, plon)) return Profile::Void;
        heights[static_cast<std::size_t>(i)] = static_cast<float>(ctx.surface->Value(plon, plat));
    }
    return Profile::Path;
}

// asin(w) for |w| <= kSmallAngle by its series (terms to w^17, the rest below 1e-21 of w).
constexpr double kSmallAngle = 0.08;
double SmallAsin(double w)
{
    const double w2 = w * w;
    return w + w * w2 * (1.0 / 6 + w2 * (3.0 / 40 + w2 * (5.0 / 112 + w2 * (35.0 / 1152 + w2 * (63.0 / 2816 +
                         w2 * (231.0 / 13312 + w2 * (143.0 / 10240 + w2 * (6435.0 / 557056))))))));
}

// atan(q) for |q| <= kSmallAngle by its series (terms to q^19, the rest below 1e-22 of q).
double SmallAtan(double q)
{
    const double q2 = q * q;
    return q - q * q2 * (1.0 / 3 - q2 * (1.0 / 5 - q2 * (1.0 / 7 - q2 * (1.0 / 9 - q2 * (1.0 / 11 -
                         q2 * (1.0 / 13 - q2 * (1.0 / 15 - q2 * (1.0 / 17 - q2 * (1.0 / 19)))))))));
}

// The points lie on the great circle from the site at whole steps: the angle travelled grows
// by one step's angle a point, its cosine and sine turned on by the angle-sum rule instead of
// computed anew (the direct formula's other terms are the same each point). A point's latitude
// and longitude differ from the site's by small angles, which short series give to a few units
// in the last place of asin's and atan2's own answers (so the heights, rounded to floats, come
// out the same) at a fraction of their cost; far from the site, or near a pole, asin and atan2
// themselves (always, when libm is set). Fills lats and lons; Void when a point has no terrain
// under it.
Profile SteppedPoints(const JobContext& ctx, const ProfileSteps& p, std::vector<double>& lats, std::vector<double>& lons,
                      bool libm)
{
    const auto& site = ctx.head.Site;
    const std::size_t n = static_cast<std::size_t>(p.intervals) + 1;
    lats.resize(n);
    lons.resize(n);
    constexpr double kDeg = GeoCalc::DegToRad(), kPerRad = 1.0 / kDeg;
    const double p1 = site.Lat * kDeg, t = p.bearing * kDeg;
    const double sp1 = std::sin(p1), cp1 = std::cos(p1), ct = std::cos(t), st = std::sin(t);
    const double step = p.step_km / GeoCalc::EarthRadiusKm;
    const double cs = std::cos(step), ss = std::sin(step);
    // Without a void in the grid OnVoid is its bounds test alone, taken here with the bounds
    // worked out once a path.
    const HeightArray& g = ctx.grid;
    const bool boundsOnly = ctx.voidCells.empty() && g.nRows > 0 && g.nCols > 0;
    const double bin = ctx.head.Site.BinSize;
    const double south = boundsOnly ? g.Lats.front() - bin : 0.0, north = boundsOnly ? g.Lats.back() + bin : 0.0;
    const double west = boundsOnly ? g.Lons.front() - bin : 0.0, east = boundsOnly ? g.Lons.back() + bin : 0.0;
    double cd = 1.0, sd = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        double plat = site.Lat, plon = site.Lon;
        if (i > 0) {
            const double c = cd * cs - sd * ss;
            sd = sd * cs + cd * ss;
            cd = c;
            const double sp2 = std::clamp(sp1 * cd + cp1 * sd * ct, -1.0, 1.0);
            const double y = st * sd * cp1, x = cd - sp1 * sp2;
            // sin(lat - site lat) by the angle-difference rule.
            const double w = sp2 * cp1 - std::sqrt((1.0 - sp2) * (1.0 + sp2)) * sp1;
            const bool small = !libm && std::abs(w) <= kSmallAngle && x > 0.0 && std::abs(y) <= kSmallAngle * x;
            if (small) {
                // Degrees by a product rather than a quotient: a unit in the last place at most.
                plat = (p1 + SmallAsin(w)) * kPerRad;
                plon = site.Lon + SmallAtan(y / x) * kPerRad;
            } else {
                plat = std::asin(sp2) / kDeg;
                plon = site.Lon + std::atan2(y, x) / kDeg;
            }
            if (!(std::abs(plon) <= 180.0)) plon = std::remainder(plon, 360.0);
        }
        if (boundsOnly ? !(plat >= south && plat <= north && plon >= west && plon <= east) : OnVoid(ctx, plat, plon))
            return Profile::Void;
        lats[i] = plat;
        lons[i] = plon;
    }
    return Profile::Path;
}

// Short paths: every point within this angle of the site (about 64 km), where asin and atan
// by their series to w^9 and q^11 are exact to the last bit (the rest is below 1e-21 of them).
constexpr double kShortAngle = 0.01;

#if defined(__x86_64__)
__attribute__((target("avx2"))) void SquareRootsAvx2(const double* in, double* out, std::size_t n)
{
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) _mm256_storeu_pd(out + i, _mm256_sqrt_pd(_mm256_loadu_pd(in + i)));
    for (; i < n; ++i) out[i] = std::sqrt(in[i]);
}
#endif

// Square roots of a run of numbers, none negative; out may be in.
void SquareRoots(const double* in, double* out, std::size_t n)
{
#if defined(__x86_64__)
    if (vectorunits::Avx2()) {
        SquareRootsAvx2(in, out, n);
        return;
    }
#endif
    std::size_t i = 0;
#if defined(__SSE2__)
    // The instruction itself: std::sqrt keeps a loop scalar for the errno it might set.
    for (; i + 2 <= n; i += 2) _mm_storeu_pd(out + i, _mm_sqrt_pd(_mm_loadu_pd(in + i)));
#endif
    for (; i < n; ++i) out[i] = std::sqrt(in[i]);
}

// SteppedPoints' points for a path whose every point lies within kShortAngle of the site, in
// the grid's bounds, on a grid without voids; false (nothing decided) for any other path. The
// angles from the site are turned on in eight interleaved runs (each by eight steps), and
// every point is then worked out alone, so that the loops run four or eight points at once
// where the processor can.
__attribute__((target_clones("avx2", "default")))
bool SteppedPointsShort(const JobContext& ctx, const ProfileSteps& p, ProfileScratch& scratch, bool& inside)
{
    const auto& site = ctx.head.Site;
    const HeightArray& g = ctx.grid;
    if (!ctx.voidCells.empty() || g.nRows < 1 || g.nCols < 1) return false;
    const std::size_t n = static_cast<std::size_t>(p.intervals) + 1;
    constexpr std::size_t kRuns = 8;
    if (n < kRuns) return false;
    constexpr double kDeg = GeoCalc::DegToRad(), kPerRad = 1.0 / kDeg;
    const double step = p.step_km / GeoCalc::EarthRadiusKm;
    if (!(step * static_cast<double>(n) < kShortAngle)) return false;
    scratch.turnCos.resize(n);
    scratch.turnSin.resize(n);
    scratch.lats.resize(n);
    scratch.lons.resize(n);
    double* __restrict tc = scratch.turnCos.data();
    double* __restrict ts = scratch.turnSin.data();
    double* __restrict lat = scratch.lats.data();
    double* __restrict lon = scratch.lons.data();
    const double cs = std::cos(step), ss = std::sin(step);
    tc[0] = 1.0;
    ts[0] = 0.0;
    for (std::size_t i = 1; i < kRuns; ++i) {
        tc[i] = tc[i - 1] * cs - ts[i - 1] * ss;
        ts[i] = ts[i - 1] * cs + tc[i - 1] * ss;
    }
    const double cr = std::cos(kRuns * step), sr = std::sin(kRuns * step);
    // The runs' angles kept in registers from one point of a run to its next (read back from
    // memory, each waited on the store of the one before); four runs a vector.
    using Four = double __attribute__((vector_size(32)));
    Four c0, c1, s0, s1;
    std::memcpy(&c0, tc, sizeof c0);
    std::memcpy(&c1, tc + 4, sizeof c1);
    std::memcpy(&s0, ts, sizeof s0);
    std::memcpy(&s1, ts + 4, sizeof s1);
    std::size_t i = kRuns;
    for (; i + kRuns <= n; i += kRuns) {
        const Four n0 = c0 * cr - s0 * sr, n1 = c1 * cr - s1 * sr;
        s0 = s0 * cr + c0 * sr;
        s1 = s1 * cr + c1 * sr;
        c0 = n0;
        c1 = n1;
        std::memcpy(tc + i, &c0, sizeof c0);
        std::memcpy(tc + i + 4, &c1, sizeof c1);
        std::memcpy(ts + i, &s0, sizeof s0);
        std::memcpy(ts + i + 4, &s1, sizeof s1);
    }
    for (; i < n; ++i) {
        tc[i] = tc[i - kRuns] * cr - ts[i - kRuns] * sr;
        ts[i] = ts[i - kRuns] * cr + tc[i - kRuns] * sr;
    }
    const double p1 = site.Lat * kDeg, t = p.bearing * kDeg;
    const double sp1 = std::sin(p1), cp1 = std::cos(p1), ct = std::cos(t), st = std::sin(t);
    const double bin = site.BinSize;
    const double south = g.Lats.front() - bin, north = g.Lats.back() + bin;
    const double west = g.Lons.front() - bin, east = g.Lons.back() + bin;
    const double siteLon = site.Lon;
    // The cosine of each point's latitude, by way of its sine (kept in lat meanwhile).
    scratch.values.resize(n);
    double* __restrict root = scratch.values.data();
    for (std::size_t i = 0; i < n; ++i) {
        // Not clamped to [-1, 1]: a rounding beyond it (near a pole) makes a NaN below, which
        // sends the path to SteppedPoints, which clamps.
        const double sp2 = sp1 * tc[i] + cp1 * ts[i] * ct;
        lat[i] = sp2;
        root[i] = (1.0 - sp2) * (1.0 + sp2);
    }
    SquareRoots(root, root, n);
    // Counted rather than left at the first: the loop stays one the processor runs a vector at a time.
    long outside = 0, far = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double cd = tc[i], sd = ts[i], sp2 = lat[i];
        const double y = st * sd * cp1, x = cd - sp1 * sp2;
        // sin(lat - site lat) by the angle-difference rule.
        const double w = sp2 * cp1 - root[i] * sp1;
        const double q = y / x;
        // The series of asin(w) and atan(q), written out here: a call would keep the loop scalar.
        const double w2 = w * w, q2 = q * q;
        const double asinW = w + w * w2 * (1.0 / 6 + w2 * (3.0 / 40 + w2 * (5.0 / 112 + w2 * (35.0 / 1152))));
        const double atanQ = q - q * q2 * (1.0 / 3 - q2 * (1.0 / 5 - q2 * (1.0 / 7 - q2 * (1.0 / 9 - q2 * (1.0 / 11)))));
        const double plat = (p1 + asinW) * kPerRad;
        const double plon = siteLon + atanQ * kPerRad;
        // Bitwise, not short-circuit: no branch in the loop.
        far += !((__builtin_fabs(w) <= kShortAngle) & (x > 0.0) & (__builtin_fabs(q) <= kShortAngle) &
                 (__builtin_fabs(plon) <= 180.0));
        outside += !((plat >= south) & (plat <= north) & (plon >= west) & (plon <= east));
        lat[i] = plat;
        lon[i] = plon;
    }
    if (far != 0) return false;
    // The site itself, as the other ways give it.
    lat[0] = site.Lat;
    lon[0] = site.Lon;
    inside = outside == 0;
    return true;
}

// A long short path's points by a polynomial in the point's number: the latitude's and the
// longitude's distance from the site's, less their first-order part (the bearing's cosine, and
// its sine over the site latitude's cosine, times the angle travelled), are smooth to many
// orders over an angle this short, and degree kCurveDegree through their exact values at
// Chebyshev's nodes of the path holds them to some 1e-19 radians (the rounding of the sum is
// the larger part, as it was). The points within a few units in the last place of
// SteppedPointsShort's, at a handful of multiply-adds each in place of a square root, a division
// and two series.
constexpr int kCurveDegree = 6;
constexpr std::size_t kCurveNodes = kCurveDegree + 1;
// Paths of fewer points are stepped: the nodes cost about what that many points save.
constexpr std::size_t kCurvePoints = 48;

// The Chebyshev nodes on [0, 1] and the matrix from the curve's values there to its
// coefficients by powers (the Vandermonde system solved once, in extended precision).
struct CurveNodes {
    double x[kCurveNodes];
    double toPowers[kCurveNodes][kCurveNodes];
    CurveNodes()
    {
        long double v[kCurveNodes][2 * kCurveNodes] = {};
        for (std::size_t j = 0; j < kCurveNodes; ++j) {
            const long double xj =
                (1.0L - std::cos((2.0L * j + 1.0L) * 3.141592653589793238462643383279503L / (2.0L * kCurveNodes))) / 2.0L;
            x[j] = static_cast<double>(xj);
            long double power = 1.0L;
            for (std::size_t k = 0; k < kCurveNodes; ++k, power *= x[j]) v[j][k] = power;
            v[j][kCurveNodes + j] = 1.0L;
        }
        // Gauss-Jordan with the largest pivot of each column.
        for (std::size_t c = 0; c < kCurveNodes; ++c) {
            std::size_t best = c;
            for (std::size_t r = c + 1; r < kCurveNodes; ++r)
                if (std::abs(v[r][c]) > std::abs(v[best][c])) best = r;
            for (std::size_t k = 0; k < 2 * kCurveNodes; ++k) std::swap(v[c][k], v[best][k]);
            const long double pivot = v[c][c];
            for (std::size_t k = 0; k < 2 * kCurveNodes; ++k) v[c][k] /= pivot;
            for (std::size_t r = 0; r < kCurveNodes; ++r) {
                if (r == c) continue;
                const long double f = v[r][c];
                for (std::size_t k = 0; k < 2 * kCurveNodes; ++k) v[r][k] -= f * v[c][k];
            }
        }
        // Power k of the curve = sum over nodes j of toPowers[k][j] * value at node j.
        for (std::size_t k = 0; k < kCurveNodes; ++k)
            for (std::size_t j = 0; j < kCurveNodes; ++j) toPowers[k][j] = static_cast<double>(v[k][kCurveNodes + j]);
    }
};

// A path's curves: the rests' coefficients by powers of the point's number, the first-order
// parts per point, the site, and the bounds a point must keep (the grid's, a bin beyond).
struct CurveTerms {
    double lat[kCurveNodes], lon[kCurveNodes];
    double latPer, lonPer, siteLat, siteLon;   // siteLat in radians, siteLon in degrees
    double south, north, west, east;
};

// The points of numbers 0 to count - 1 in degrees; counts those beyond the bounds and those
// whose longitude left [-180, 180].
void CurvePointsPlain(const CurveTerms& c, double* __restrict lat, double* __restrict lon, int count, long& outside,
                      long& far)
{
    constexpr double kPerRad = 1.0 / GeoCalc::DegToRad();
    for (int i = 0; i < count; ++i) {
        const double di = static_cast<double>(i);
        double a = c.lat[kCurveDegree], b = c.lon[kCurveDegree];
        for (int k = kCurveDegree - 1; k >= 0; --k) {
            a = a * di + c.lat[k];
            b = b * di + c.lon[k];
        }
        const double plat = (c.siteLat + (c.latPer * di + a)) * kPerRad;
        const double plon = c.siteLon + (c.lonPer * di + b) * kPerRad;
        far += !(std::abs(plon) <= 180.0);
        outside += !(plat >= c.south && plat <= c.north && plon >= c.west && plon <= c.east);
        lat[i] = plat;
        lon[i] = plon;
    }
}

#if defined(__x86_64__)
// CurvePointsPlain four points at once, each product fused into its sum; count >= 4.
__attribute__((target("avx2,fma"))) void CurvePointsFma(const CurveTerms& c, double* __restrict lat,
                                                        double* __restrict lon, int count, long& outside, long& far)
{
    constexpr double kPerRad = 1.0 / GeoCalc::DegToRad();
    __m256d la[kCurveNodes], lo[kCurveNodes];
    for (std::size_t k = 0; k < kCurveNodes; ++k) {
        la[k] = _mm256_set1_pd(c.lat[k]);
        lo[k] = _mm256_set1_pd(c.lon[k]);
    }
    const __m256d latPer = _mm256_set1_pd(c.latPer), lonPer = _mm256_set1_pd(c.lonPer);
    const __m256d siteLat = _mm256_set1_pd(c.siteLat), siteLon = _mm256_set1_pd(c.siteLon);
    const __m256d perRad = _mm256_set1_pd(kPerRad), steps = _mm256_set_pd(3.0, 2.0, 1.0, 0.0);
    const __m256d four = _mm256_set1_pd(4.0);
    const __m256d south = _mm256_set1_pd(c.south), north = _mm256_set1_pd(c.north);
    const __m256d west = _mm256_set1_pd(c.west), east = _mm256_set1_pd(c.east);
    const __m256d half = _mm256_set1_pd(180.0), sign = _mm256_set1_pd(-0.0);
    __m256d in = _mm256_castsi256_pd(_mm256_set1_epi64x(-1)), near = in;
    // The last four points are taken together, some of them again (count >= 4): the same
    // operations give them the same numbers. (A loop over a count of fours worked out ahead,
    // the same work, took two thirds longer here.)
    __m256d di = steps;
    for (int i = 0;;) {
        __m256d a = la[kCurveDegree], b = lo[kCurveDegree];
        for (int k = kCurveDegree - 1; k >= 0; --k) {
            a = _mm256_fmadd_pd(a, di, la[k]);
            b = _mm256_fmadd_pd(b, di, lo[k]);
        }
        const __m256d plat = _mm256_mul_pd(_mm256_add_pd(siteLat, _mm256_fmadd_pd(latPer, di, a)), perRad);
        const __m256d plon = _mm256_fmadd_pd(_mm256_fmadd_pd(lonPer, di, b), perRad, siteLon);
        near = _mm256_and_pd(near, _mm256_cmp_pd(_mm256_andnot_pd(sign, plon), half, _CMP_LE_OQ));
        in = _mm256_and_pd(in, _mm256_and_pd(_mm256_and_pd(_mm256_cmp_pd(plat, south, _CMP_GE_OQ),
                                                           _mm256_cmp_pd(plat, north, _CMP_LE_OQ)),
                                             _mm256_and_pd(_mm256_cmp_pd(plon, west, _CMP_GE_OQ),
                                                           _mm256_cmp_pd(plon, east, _CMP_LE_OQ))));
        _mm256_storeu_pd(lat + i, plat);
        _mm256_storeu_pd(lon + i, plon);
        if (i + 4 >= count) break;
        if (i + 8 <= count) {
            i += 4;
            di = _mm256_add_pd(di, four);
        } else {
            i = count - 4;
            di = _mm256_add_pd(_mm256_set1_pd(static_cast<double>(i)), steps);
        }
    }
    outside += _mm256_movemask_pd(in) != 0xF;
    far += _mm256_movemask_pd(near) != 0xF;
    _mm256_zeroupper();
}
#endif

// SteppedPointsShort's points for a path of kCurvePoints or more whose every point lies within
// kShortAngle of the site, off the poles, in the grid's bounds, on a grid without voids; false
// (nothing decided) for any other path.
bool SteppedPointsCurve(const JobContext& ctx, const ProfileSteps& p, ProfileScratch& scratch, bool& inside)
{
    const auto& site = ctx.head.Site;
    const HeightArray& g = ctx.grid;
    if (!ctx.voidCells.empty() || g.nRows < 1 || g.nCols < 1) return false;
    const std::size_t n = static_cast<std::size_t>(p.intervals) + 1;
    if (n < kCurvePoints || !(std::abs(site.Lat) <= 60.0)) return false;
    constexpr double kDeg = GeoCalc::DegToRad();
    const double step = p.step_km / GeoCalc::EarthRadiusKm;
    if (!(step * static_cast<double>(n) < kShortAngle)) return false;
    const double p1 = site.Lat * kDeg, t = p.bearing * kDeg;
    const double sp1 = std::sin(p1), cp1 = std::cos(p1), ct = std::cos(t), st = std::sin(t);
    const double whole = step * p.intervals;
    // The first-order parts, per point.
    const double latPer = ct * step, lonPer = st / cp1 * step;
    static const CurveNodes nodes;
    double latRest[kCurveNodes], lonRest[kCurveNodes];
    for (std::size_t j = 0; j < kCurveNodes; ++j) {
        // The node's angle is below kShortAngle: its cosine and sine by their series, exact
        // to the last bit there (the rest is below 1e-26), at a fraction of a library call.
        const double a = nodes.x[j] * whole, a2 = a * a;
        const double cd = 1.0 - a2 * (1.0 / 2 - a2 * (1.0 / 24 - a2 * (1.0 / 720 - a2 * (1.0 / 40320))));
        const double sd = a - a * a2 * (1.0 / 6 - a2 * (1.0 / 120 - a2 * (1.0 / 5040 - a2 * (1.0 / 362880))));
        const double sp2 = sp1 * cd + cp1 * sd * ct;
        const double y = st * sd * cp1, x = cd - sp1 * sp2;
        const double w = sp2 * cp1 - std::sqrt((1.0 - sp2) * (1.0 + sp2)) * sp1;
        if (!(std::abs(w) <= kShortAngle && x > 0.0 && std::abs(y) <= kShortAngle * x)) return false;
        const double i = nodes.x[j] * p.intervals;
        latRest[j] = SmallAsin(w) - latPer * i;
        lonRest[j] = SmallAtan(y / x) - lonPer * i;
    }
    // The rests' coefficients by powers of the point's number.
    double latC[kCurveNodes], lonC[kCurveNodes];
    double scale = 1.0;
    const double perInterval = 1.0 / p.intervals;
    for (std::size_t k = 0; k < kCurveNodes; ++k, scale *= perInterval) {
        double a = 0.0, b = 0.0;
        for (std::size_t j = 0; j < kCurveNodes; ++j) {
            a += nodes.toPowers[k][j] * latRest[j];
            b += nodes.toPowers[k][j] * lonRest[j];
        }
        latC[k] = a * scale;
        lonC[k] = b * scale;
    }
    scratch.lats.resize(n);
    scratch.lons.resize(n);
    double* __restrict lat = scratch.lats.data();
    double* __restrict lon = scratch.lons.data();
    const double bin = site.BinSize;
    const double south = g.Lats.front() - bin, north = g.Lats.back() + bin;
    const double west = g.Lons.front() - bin, east = g.Lons.back() + bin;
    const CurveTerms terms{{latC[0], latC[1], latC[2], latC[3], latC[4], latC[5], latC[6]},
                           {lonC[0], lonC[1], lonC[2], lonC[3], lonC[4], lonC[5], lonC[6]},
                           latPer, lonPer, p1, site.Lon, south, north, west, east};
    long outside = 0, far = 0;
#if defined(__x86_64__)
    if (vectorunits::Avx2Fma()) CurvePointsFma(terms, lat, lon, static_cast<int>(n), outside, far);
    else
#endif
        CurvePointsPlain(terms, lat, lon, static_cast<int>(n), outside, far);
    if (far != 0) return false;
    // The site itself, as the other ways give it.
    lat[0] = site.Lat;
    lon[0] = site.Lon;
    inside = outside == 0;
    return true;
}

}  // namespace

namespace {

// The profile's points for a point at that distance and bearing from the site, and their
// heights where the way finds them a point at a time. Path with pending set: the points lie in
// scratch.lats and scratch.lons, their heights still to be asked of the surface (AskHeights).
Profile PlaceProfile(const JobContext& ctx, double dist_km, double bearing, ProfileScratch& scratch, double& spacing_m,
                     ProfileWay way, bool& pending)
{
    pending = false;
    ProfileSteps p;
    if (!PlanProfile(ctx, dist_km, bearing, p)) return Profile::Site;
    std::vector<float>& heights = scratch.heights;
    const std::size_t n = static_cast<std::size_t>(p.intervals) + 1;
    heights.resize(n);
    spacing_m = p.step_km * 1000.0;
    if (way == ProfileWay::Direct) return BuildProfileDirect(ctx, p, heights);
    const bool reference = way == ProfileWay::SteppedPointByPoint;
    bool inside = true;
    if (reference || (!SteppedPointsCurve(ctx, p, scratch, inside) && !SteppedPointsShort(ctx, p, scratch, inside))) {
        inside = SteppedPoints(ctx, p, scratch.lats, scratch.lons, reference) == Profile::Path;
    }
    if (!inside) return Profile::Void;
    if (reference) {
        for (std::size_t i = 0; i < n; ++i) heights[i] = static_cast<float>(ctx.surface->Value(scratch.lons[i], scratch.lats[i]));
        return Profile::Path;
    }
    pending = true;
    return Profile::Path;
}

// The surface's values at pending profiles' points into their heights: the whole of each path
// at once (a long path's cells are far apart in memory, and fetched together they cost little
// more than one), and several paths side by side where the surface takes them so. With
// values, each profile's unrounded values are kept in its scratch.values as well.
void AskHeights(const JobContext& ctx, ProfileScratch* const* pending, std::size_t count, bool values = false)
{
    if (ctx.patches && !values) {
        PatchSurface::Path paths[kCellBatch];
        for (std::size_t k = 0; k < count; ++k) paths[k] = {pending[k]->lons, pending[k]->lats, {}, pending[k]->heights};
        ctx.patches->Values(std::span<const PatchSurface::Path>(paths, count));
        return;
    }
    for (std::size_t k = 0; k < count; ++k) {
        ProfileScratch& s = *pending[k];
        s.values.resize(s.heights.size());
        if (ctx.patches) ctx.patches->Values(s.lons, s.lats, s.values);
        else ctx.surface->Values(s.lons, s.lats, s.values);
        for (std::size_t i = 0; i < s.heights.size(); ++i) s.heights[i] = static_cast<float>(s.values[i]);
    }
}

// BuildProfile for a point at that distance and bearing from the site.
Profile BuildProfileAt(const JobContext& ctx, double dist_km, double bearing, ProfileScratch& scratch, double& spacing_m,
                       ProfileWay way)
{
    bool pending = false;
    const Profile made = PlaceProfile(ctx, dist_km, bearing, scratch, spacing_m, way, pending);
    ProfileScratch* const one = &scratch;
    if (pending) AskHeights(ctx, &one, 1, true);
    return made;
}

// The loss over a profile built, in stored units (kNoValue where the model gives none).
std::int16_t ProfileLoss(const JobContext& ctx, const ProfileScratch& scratch, double spacing_m)
{
    const auto& h = ctx.head;
    const std::vector<float>& heights = scratch.heights;
    double tx_agl = static_cast<double>(h.Site.TxHeightAMSL) - ctx.siteElevation;
    if (tx_agl < 1.0) tx_agl = 0.1;
    double loss = 0;
    const int code = itm::CalcITM(static_cast<std::int16_t>(heights.size()), static_cast<float>(spacing_m), heights.data(),
                                  tx_agl, h.Site.RxHeightAGL, h.ITM.Polarization, h.ITM.RadioClimate, h.ITM.Dielectric,
                                  h.ITM.Conductivity, h.Site.Frequency, h.ITM.SurfRef, &ctx.confidenceDeviate, 1,
                                  &ctx.reliabilityDeviate, 1, &loss);
    if (code < 0 || !std::isfinite(loss) || loss > 327.67 || loss < -327.67) return kNoValue;
    return static_cast<std::int16_t>(std::nearbyint(loss * 100.0));
}

}  // namespace

Profile BuildProfile(const JobContext& ctx, double lat, double lon, ProfileScratch& scratch, double& spacing_m,
                     ProfileWay way)
{
    const auto& site = ctx.head.Site;
    double dist_km = 0.0, bearing = 0.0;
    ctx.geo.RangeBearing(site.Lat, lon, lat, site.Lon, dist_km, bearing);
    return BuildProfileAt(ctx, dist_km, bearing, scratch, spacing_m, way);
}

void CellValues(const JobContext& ctx, double lat, std::span<const double> lons, ProfileScratch* scratch,
                std::span<std::int16_t> out, ProfileWay way)
{
    const auto& h = ctx.head;
    const std::size_t count = std::min({lons.size(), out.size(), kCellBatch});
    double spacing[kCellBatch] = {};
    bool path[kCellBatch] = {};
    ProfileScratch* pending[kCellBatch];
    std::size_t waiting = 0;
    for (std::size_t k = 0; k < count; ++k) {
        out[k] = kNoValue;
        double dist_km = 0, bearing = 0;
        ctx.geo.RangeBearing(h.Site.Lat, lons[k], lat, h.Site.Lon, dist_km, bearing);
        if (dist_km >= kMaxDistanceKm) continue;
        // Only the Longley-Rice model is computed; other model codes hold no value.
        if (h.ModelCode() != 0) continue;
        // The site cell has no path; a path over missing terrain has no loss.
        bool asks = false;
        path[k] = PlaceProfile(ctx, dist_km, bearing, scratch[k], spacing[k], way, asks) == Profile::Path;
        if (asks) pending[waiting++] = &scratch[k];
    }
    if (waiting != 0) AskHeights(ctx, pending, waiting);
    for (std::size_t k = 0; k < count; ++k)
        if (path[k]) out[k] = ProfileLoss(ctx, scratch[k], spacing[k]);
}

std::int16_t CellValue(const JobContext& ctx, double lat, double lon, ProfileScratch& scratch, ProfileWay way)
{
    std::int16_t value = kNoValue;
    CellValues(ctx, lat, std::span<const double>(&lon, 1), &scratch, std::span<std::int16_t>(&value, 1), way);
    return value;
}

namespace {

// False when the job's surface reads a mapped file that no longer holds what it did at its
// opening; the surface is then kept no more and the file removed, to be made again.
bool SlopesIntact(const JobContext& ctx)
{
    if (!ctx.slopesFile || ctx.slopesFile->Intact()) return true;
    ForgetSurface(ctx.surface);
    ctx.slopesFile->Drop();
    return false;
}

}  // namespace

JobOutcome RunJob(const fs::path& queue_file, const fs::path& output_folder, const fs::path& cache_folder,
                  const TerrainOpener& open, const RunControl& control)
{
    const auto stored = GetCurrentHeaderInfo(queue_file);
    if (!stored) throw JobRefused("The queue file is short or its stored name differs from its own: " + queue_file.string());
    const std::string base = JobBaseName(queue_file.string());
    JobContext ctx;
    ctx.head = *stored;
    // The canonical queue path, whichever server holds the job, so every server writes the same bytes.
    ctx.head.QueuePath = (queue_file.parent_path() / (base + ".queued")).string();
    ctx.head.OutputBase = (output_folder / base).string();
    if (control.status) control.status("Loading Data", 1.0);
    PrepareJob(ctx, open, cache_folder, std::max(1, control.threads), control.freeSpace);

    {
        std::error_code made;
        fs::create_directories(output_folder, made);
        if (made) throw NodeFault("Cannot create " + FileFault(output_folder, made.value()));
    }
    const fs::path working = ctx.head.OutputBase + ".working";
    const fs::path paused = ctx.head.OutputBase + ".paused";
    const fs::path result = ctx.head.OutputBase + ".pathloss";
    // What a server killed while it replaced them left (this job is this server's now).
    for (const fs::path* p : {&working, &paused}) RemoveAbandonedTemporaries(output_folder, p->filename().string());
    const std::vector<std::uint8_t> header = WriteHeader(ctx.head);
    const int rows = RowCount(ctx.head);
    const std::size_t cols = static_cast<std::size_t>(ctx.head.LastColumn) + 1;
    const std::size_t rowBytes = cols * 2;

    // Resume from the whole rows of a working file of this very job, else start afresh.
    std::size_t done = 0;
    bool resumed = false;
    std::error_code ec;
    if (fs::exists(working)) {
        std::ifstream in(working, std::ios::binary);
        std::vector<std::uint8_t> head(header.size());
        in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
        const auto size = fs::file_size(working, ec);
        if (!ec && in.gcount() == static_cast<std::streamsize>(head.size()) && head == header) {
            done = std::min<std::size_t>((size - header.size()) / rowBytes, static_cast<std::size_t>(rows));
            fs::resize_file(working, header.size() + done * rowBytes);
            resumed = true;
        }
    }
    PathLossHead_Type pause = ctx.head;
    std::string section = ctx.head.Site.ID.trimmed();
    section.erase(0, section.find_first_not_of(' '));
    if (section.empty()) section = "NoID";
    const std::string missing = MissingTerrainMessage(ctx);
    if (!resumed) {
        ReplaceFile(paused, WriteHeader(pause));
        ReplaceFile(working, header);
        if (!missing.empty() && control.notice) control.notice(missing);
        if (!control.propLog.empty()) {
            const auto& s = ctx.head.Site;
            const double bin = s.BinSize;
            double rowsCounted = std::nearbyint(std::abs(GeoCalc::SnapToStep(ctx.head.North, bin) -
                                                         GeoCalc::SnapToStep(ctx.head.South, bin)) / bin);
            if (rowsCounted == 0) rowsCounted = 1;
            std::vector<std::pair<std::string, std::string>> keys = {
                {"Started", LogNow()},
                {"    Bin_Resolution", LogNumber(bin * 3600.0)},
                {"    Site_Latitude", LogNumber(s.Lat)},
                {"    Site_Longitude", LogNumber(s.Lon)},
                {"    Frequency", LogNumber(s.Frequency, 7)},
                {"    ID", s.ID.raw()},
                {"    Number_of_Bins", LogNumber(rowsCounted * ctx.head.LastColumn)},
                {"    Transmitter_Height_AMSL", LogNumber(s.TxHeightAMSL, 7)},
                {"    Receiver_Height_AGL", LogNumber(s.RxHeightAGL, 7)},
                {"    Terrain_Resolution", std::to_string(s.TerrainCode)},
            };
            // The tiles the job misses, for the program to show with the job's result.
            std::string tiles;
            for (const std::string& t : ctx.missingTiles) tiles += (tiles.empty() ? "" : " ") + t;
            if (!tiles.empty()) keys.emplace_back("Missing_Terrain", tiles);
            // One edit of the log shared by every server, not one a key; the section whole, so
            // that nothing of an earlier run of the ID (a tile it missed) outlives it, but its
            // Complete, which stands until this run completes.
            PutSection(control.propLog, section, keys, {"Complete"});
        }
    }
    double rowLat = ctx.head.North;
    for (std::size_t k = 0; k < done; ++k) rowLat -= ctx.head.Site.BinSize;

    std::vector<std::int16_t> row(cols);
    const int nthreads = std::max(1, std::min<int>(control.threads, static_cast<int>(cols)));
    // Rows wait in memory and go to disk together: a flush costs two disk syncs, which once
    // per row took as long as computing it. A kill or a power cut loses the rows since the
    // last flush; a resumed run computes them again from the working file's whole rows.
    std::vector<std::int16_t> pending;
    std::size_t pendingRows = 0;
    const std::size_t flushRows = static_cast<std::size_t>(std::max(1, control.flushRows));
    auto lastFlush = std::chrono::steady_clock::now();
    // False when another server took the job over: nothing more is written.
    const auto flush = [&]() {
        if (pendingRows == 0) return true;
        if (control.stillOwner && !control.stillOwner()) return false;
        // The rows were computed over a mapped file that others may change where it lies: kept
        // only while it still holds what was read at its opening. Else they are not written, the
        // job resumes after the last rows that were, over slopes made again.
        if (!SlopesIntact(ctx)) throw SurfaceChanged(ctx.slopesFile->File());
        AppendRows(working, pending);
        pending.clear();
        pendingRows = 0;
        lastFlush = std::chrono::steady_clock::now();
        return true;
    };
    std::vector<double> lats;
    for (double lat = rowLat; lats.size() + done < static_cast<std::size_t>(rows); lat -= ctx.head.Site.BinSize)
        lats.push_back(lat);
    RowWorkers workers(nthreads, [&](double lat, std::size_t c, std::size_t count, ProfileScratch* scratch,
                                     std::int16_t* out) {
        double lons[kCellBatch];
        for (std::size_t k = 0; k < count; ++k) lons[k] = (c + k) * ctx.head.Site.BinSize + ctx.head.West;
        CellValues(ctx, lat, std::span<const double>(lons, count), scratch, std::span<std::int16_t>(out, count),
                   control.profiles);
    }, std::move(lats), cols);
    try {
        for (std::size_t r = done; r < static_cast<std::size_t>(rows); ++r) {
            if (control.stop && control.stop->load()) {
                if (!flush()) return JobOutcome::Lost;
                pause.RowLat = rowLat;
                pause.SetRunByte(0);
                ReplaceFile(paused, WriteHeader(pause));
                return JobOutcome::Stopped;
            }
            workers.TakeRow(r - done, row);
            pending.insert(pending.end(), row.begin(), row.end());
            ++pendingRows;
            rowLat -= ctx.head.Site.BinSize;
            const bool more = r + 1 < static_cast<std::size_t>(rows);
            const std::chrono::duration<double> since = std::chrono::steady_clock::now() - lastFlush;
            if (!more || pendingRows >= flushRows || since.count() >= control.flushSeconds) {
                if (!flush()) return JobOutcome::Lost;
                if (more) {
                    pause.RowLat = rowLat;
                    pause.SetRunByte(1);
                    ReplaceFile(paused, WriteHeader(pause));
                }
            }
            if (more && control.status) {
                const double span = std::abs(ctx.head.North - ctx.head.South);
                const double left = span > 0 ? std::abs(rowLat - ctx.head.South) / span : 0.0;
                char pct[16];
                std::snprintf(pct, sizeof pct, "%02d%%", static_cast<int>(std::nearbyint(left * 100.0)));
                control.status(ctx.head.Site.ID.trimmed() + " " + pct + " remaining.", left);
            }
        }
    } catch (const NodeFault&) {
        throw;
    } catch (const std::exception&) {
        // Slopes written over with numbers no terrain has may fail the model: the file's fault.
        if (!SlopesIntact(ctx)) throw SurfaceChanged(ctx.slopesFile->File());
        throw;
    }
    if (::rename(working.c_str(), result.c_str()) != 0) throw NodeFault("Cannot rename " + FileFault(working, errno));
    fs::remove(paused, ec);
    if (!control.propLog.empty()) PutParm(control.propLog, section, "Complete", LogNow());
    if (control.status) control.status(ctx.head.Site.ID.trimmed() + " Complete.", 0.0);
    return JobOutcome::Finished;
}

}  // namespace pathloss
