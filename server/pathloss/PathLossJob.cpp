// Running a path-loss job: its rows computed by a pool of workers and written in order, its
// pause and working files kept so that it can be resumed (PathLossJob.h). The run sits above its
// parts, which never include it: reading the job is in JobPreparation, the cells in JobProfiles
// (both over JobContext), the file writes in JobOutput, the faults in JobFaults.
#include "server/pathloss/PathLossJob.h"

#include "server/pathloss/JobOutput.h"
#include "server/pathloss/PropLog.h"
#include "server/pathloss/Temporaries.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace pathloss {
namespace fs = std::filesystem;

namespace {

// The workers of a job, started once and kept for every row. Each takes the next few cells
// not yet taken, tile after tile of a band of rows (Place), up to a window of whole bands
// beyond the row the writer waits for;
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
          window_((static_cast<std::size_t>(std::max(8, 2 * threads)) + kBand - 1) / kBand * kBand), ring_(window_ * cols),
          filled_(window_),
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
        std::size_t n = 0, row = 0, c = 0;
        do {
            // Whole bands only within the window, so that no cell taken lies beyond it.
            const std::size_t limit =
                std::min(total_, (taken_.load(std::memory_order_acquire) + window_) / kBand * kBand * cols_);
            if (k >= limit) return false;
            Place(k, row, c, n);
        } while (!next_.compare_exchange_weak(k, k + n));
        std::int16_t* out = &ring_[(row % window_) * cols_];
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
    // Cells are taken a band of kBand rows at a time, in tiles of kBand rows by kTile columns
    // (the tile's rows in turn, kChunk cells at a time): the paths of a tile's cells run within
    // a narrow wedge from the site, whose terrain nodes stay in the processor's nearer caches
    // from one of the tile's cells to the next, where a row's paths fan out over half the grid.
    static constexpr std::size_t kBand = 8, kTile = 8;
    // The row, first column and count (at most kChunk, within one row) of the cells from the
    // k-th taken.
    void Place(std::size_t k, std::size_t& row, std::size_t& col, std::size_t& count) const
    {
        const std::size_t rows = lats_.size();
        const std::size_t band = k / (kBand * cols_), first = band * kBand;
        const std::size_t height = std::min(kBand, rows - first);
        const std::size_t in = k - first * cols_;   // within the band
        const std::size_t tile = in / (height * kTile), tileCol = tile * kTile;
        const std::size_t width = std::min(kTile, cols_ - tileCol);
        const std::size_t at = in - tileCol * height;   // within the tile, row by row
        row = first + at / width;
        col = tileCol + at % width;
        count = std::min(kChunk, tileCol + width - col);
    }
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

// The whole rows a working file of this very job holds (it is cut back to them), or nothing
// when there is no such file and the job starts afresh.
std::optional<std::size_t> ResumedRows(const fs::path& working, const std::vector<std::uint8_t>& header,
                                       std::size_t rowBytes, int rows)
{
    if (!fs::exists(working)) return std::nullopt;
    std::error_code ec;
    std::ifstream in(working, std::ios::binary);
    std::vector<std::uint8_t> head(header.size());
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    const auto size = fs::file_size(working, ec);
    if (ec || in.gcount() != static_cast<std::streamsize>(head.size()) || head != header) return std::nullopt;
    const std::size_t done = std::min<std::size_t>((size - header.size()) / rowBytes, static_cast<std::size_t>(rows));
    fs::resize_file(working, header.size() + done * rowBytes);
    return done;
}

// The job's section of the shared log: the site's ID without its padding.
std::string LogSection(const JobContext& ctx)
{
    std::string section = ctx.head.Site.ID.trimmed();
    section.erase(0, section.find_first_not_of(' '));
    if (section.empty()) section = "NoID";
    return section;
}

// The start of a fresh run in the shared log: the site, the grid and the tiles it misses.
void LogJobStart(const fs::path& propLog, const JobContext& ctx, const std::string& section, int rows,
                 std::size_t cols)
{
    const auto& s = ctx.head.Site;
    const double bin = s.BinSize;
    // The cells of the grid as it is stored: rows x (LastColumn + 1).
    const double cells = static_cast<double>(rows) * static_cast<double>(cols);
    std::vector<std::pair<std::string, std::string>> keys = {
        {"Started", LogNow()},
        {"    Bin_Resolution", LogNumber(bin * 3600.0)},
        {"    Site_Latitude", LogNumber(s.Lat, 0)},
        {"    Site_Longitude", LogNumber(s.Lon, 0)},
        {"    Frequency", LogNumber(s.Frequency, 7)},
        {"    ID", s.ID.raw()},
        {"    Number_of_Bins", LogNumber(cells)},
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
    PutSection(propLog, section, keys, {"Complete"});
}

// The share of the grid still to compute, from the latitude of the next row.
void SayRemaining(const RunControl& control, const PathLossHead_Type& head, double rowLat)
{
    const double span = std::abs(head.North - head.South);
    const double left = span > 0 ? std::abs(rowLat - head.South) / span : 0.0;
    char pct[16];
    std::snprintf(pct, sizeof pct, "%02d%%", static_cast<int>(std::nearbyint(left * 100.0)));
    control.status(head.Site.ID.trimmed() + " " + pct + " remaining.", left);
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
    const std::optional<std::size_t> resumedRows = ResumedRows(working, header, rowBytes, rows);
    const bool resumed = resumedRows.has_value();
    const std::size_t done = resumedRows.value_or(0);
    PathLossHead_Type pause = ctx.head;
    const std::string section = LogSection(ctx);
    const std::string missing = MissingTerrainMessage(ctx);
    if (!resumed) {
        ReplaceFile(paused, WriteHeader(pause));
        ReplaceFile(working, header);
        if (!missing.empty() && control.notice) control.notice(missing);
        if (!control.propLog.empty()) LogJobStart(control.propLog, ctx, section, rows, cols);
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
    const auto columnLon = [&](std::size_t c) { return static_cast<double>(c) * ctx.head.Site.BinSize + ctx.head.West; };
    // Every column's longitude terms from the site, taken once for the job rather than once a cell.
    std::vector<GeoCalc::SphereLongitude> lonTerms;
    if (ctx.geo.SphericalEarth()) {
        lonTerms.reserve(cols);
        for (std::size_t c = 0; c < cols; ++c) lonTerms.push_back(GeoCalc::SphereLongitudeTerms(ctx.head.Site.Lon, columnLon(c)));
    }
    RowWorkers workers(nthreads, [&](double lat, std::size_t c, std::size_t count, ProfileScratch* scratch,
                                     std::int16_t* out) {
        double lons[kCellBatch];
        for (std::size_t k = 0; k < count; ++k) lons[k] = columnLon(c + k);
        CellValues(ctx, lat, std::span<const double>(lons, count), scratch, std::span<std::int16_t>(out, count),
                   control.profiles, lonTerms.empty() ? nullptr : lonTerms.data() + c);
    }, std::move(lats), cols);
    // With the table of the cells' polynomials made, the paths read the slopes only for their
    // points beyond the grid's outer nodes (the surface's continuation from its edge), and each
    // such read maps a whole large page of them back: the mapping's pages are given back after
    // each row (the system's cache keeps them), as the table's making gave them back while it
    // grew: the server never holds the table and all the slopes at once.
    const auto tableServes = [&ctx] { return ctx.slopesFile && ctx.patches && ctx.patches->CellTable(); };
    if (tableServes()) ctx.slopesFile->Release();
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
            if (tableServes()) ctx.slopesFile->Release();
            pending.insert(pending.end(), row.begin(), row.end());
            ++pendingRows;
            rowLat -= ctx.head.Site.BinSize;
            const bool more = r + 1 < static_cast<std::size_t>(rows);
            const std::chrono::duration<double> since = std::chrono::steady_clock::now() - lastFlush;
            if (!more || pendingRows >= flushRows || since.count() >= control.flushSeconds) {
                // Every cell is computed once the last row is whole: the table goes before the
                // last check of the slopes reads them all back.
                if (!more) ctx.patches.reset();
                if (!flush()) return JobOutcome::Lost;
                if (more) {
                    pause.RowLat = rowLat;
                    pause.SetRunByte(1);
                    ReplaceFile(paused, WriteHeader(pause));
                }
            }
            if (more && control.status) SayRemaining(control, ctx.head, rowLat);
        }
    } catch (const NodeFault&) {
        throw;
    } catch (const std::exception&) {
        // Slopes written over with numbers no terrain has may fail the model: the file's fault.
        if (!SlopesIntact(ctx)) throw SurfaceChanged(ctx.slopesFile->File());
        throw;
    }
    if (::rename(working.c_str(), result.c_str()) != 0) throw NodeFault("Cannot rename " + FileFault(working, errno));
    std::error_code ec;
    fs::remove(paused, ec);
    if (!control.propLog.empty()) PutParm(control.propLog, section, "Complete", LogNow());
    if (control.status) control.status(ctx.head.Site.ID.trimmed() + " Complete.", 0.0);
    return JobOutcome::Finished;
}

}  // namespace pathloss
