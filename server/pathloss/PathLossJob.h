// Computing one path-loss job: its terrain, its rows of cells and its files in the output
// folder (BASE.working: header + whole rows so far; BASE.paused: header with the next row;
// BASE.pathloss: the finished result).
//
// Rows are kept in memory and appended together, flushed to disk before the pause file is
// replaced (every RunControl::flushRows rows or flushSeconds, at a stop and at the end). A
// resumed job takes its next row from the whole rows of the working file (a cut-off row is
// dropped), so a stop, a crash, a kill or a power cut at any moment costs at most the rows
// since the last flush, which are computed again, and never repeats or corrupts a row.
#pragma once

#include "platform/akima/itplbv.h"
#include "platform/tools/GeoCalc.h"
#include "server/pathloss/HeightGrid.h"
#include "server/pathloss/PatchSurface.h"
#include "server/pathloss/PathLossHead.h"
#include "server/pathloss/SurfaceCache.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

class RasterGrid;

namespace pathloss {

// A job that can never be computed as it stands (unreadable header, impossible bounds, no
// terrain at the site): the server holds it rather than retrying.
struct JobRefused : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A fault of the machine the server runs on, not of the job: a terrain tile this node lacks, a
// folder it cannot write, a full disk. The job goes back to the queue for another server; the
// message names the file and the system's reason.
struct NodeFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The node has no terrain at the job's site: the tile (named by its south-west corner, as
// "N46W122") of that terrain code.
struct TerrainMissing : NodeFault {
    TerrainMissing(std::string tile_name, int terrain_code)
        : NodeFault("Terrain Not Found: no terrain tile " + tile_name + " of terrain code " + std::to_string(terrain_code)),
          tile(std::move(tile_name)), code(terrain_code)
    {
    }
    std::string tile;
    int code;
};

// A file a job reads was changed where it lies while the job read it: not this node's fault,
// so any server may take the job again (this one too, a few times).
struct ChangedInUse : NodeFault {
    using NodeFault::NodeFault;
};

// The slopes file a job's surface reads was changed where it lies while the job ran (see
// MappedSlopes): the cells since the last check are not kept, the file is removed, and the job
// goes back to the queue, to be resumed over slopes made again.
struct SurfaceChanged : ChangedInUse {
    explicit SurfaceChanged(const std::filesystem::path& file)
        : ChangedInUse("Slopes changed in use: " + file.string() +
                       ": cut short or written over where it lies; removed, to be made again")
    {
    }
};

// A terrain tile of the job went on changing while the job read it (copied over where it
// lies): no cell is computed over it; the job goes back to the queue, to be read again.
struct TerrainChanged : ChangedInUse {
    explicit TerrainChanged(const std::filesystem::path& tile)
        : ChangedInUse("Terrain tile changed while it was read: " + tile.string() +
                       ": written over where it lies; the job is given back to be read again")
    {
    }
};

// "FILE: REASON" with the system's text of errno_value.
std::string FileFault(const std::filesystem::path& file, int errno_value);

// Cell values besides losses in hundredths of a dB.
inline constexpr std::int16_t kNoValue = 32767;     // not computed, 475 km or farther, the site
                                                    // cell itself, a path through missing
                                                    // terrain, or 327.67 dB and more
inline constexpr double kMaxDistanceKm = 475.0;
// A cell nearer the site than this fraction of a bin is the site cell: a grid node placed on
// the site by arithmetic lies a rounding residue away from it, and a path that short has no
// loss to give (the model returns a negative one).
inline constexpr double kSiteCellFraction = 1e-3;

// Opens the terrain reader of a terrain code (1 GLOBE 30", 2 3", 3 FCC 30", 9 1");
// nullptr when that data is not available.
using TerrainOpener = std::function<std::unique_ptr<RasterGrid>(int code)>;

// Everything one job's cells need, read-only while rows are computed.
struct JobContext {
    PathLossHead_Type head;
    HeightArray grid;
    // Shared with the server's next job over the same heights (see PrepareJob).
    std::shared_ptr<const AkimaGrid> surface;
    // Where the surface's slopes are a mapped file's: its watch, asked before cells are kept.
    std::shared_ptr<const MappedSlopes> slopesFile;
    // The surface's cells as polynomials, built patch by patch as paths reach them; none for a
    // job whose paths cross each terrain cell only a few times.
    std::unique_ptr<PatchSurface> patches;
    GeoCalc geo{true};
    float siteElevation = 0.0f;
    float binWidthKm = 0.0f;
    double confidenceDeviate = 0.0;
    double reliabilityDeviate = 0.0;
    // Per grid node (row-major as grid.Heights): 1 where the interpolated height between that
    // node and its north-east neighbours leans on a void (Akima's surface in a cell uses the
    // nodes two beyond each corner). Empty when the grid has no void.
    std::vector<std::uint8_t> voidCells;
    // The 1-degree tiles ("N47W122", named by their south-west corner) holding a void node.
    std::vector<std::string> missingTiles;
};

// What a profile from the site to a point is.
enum class Profile { Path, Site, Void };

// What one worker reuses from cell to cell: the profile's heights, and its points and (built
// by BuildProfile) their surface values unrounded on the way. A cache line of its own: the
// workers' scratches lie side by side, and each resizes its vectors every cell.
struct alignas(64) ProfileScratch {
    std::vector<float> heights;
    std::vector<double> lats, lons, values;
    std::vector<double> turnCos, turnSin;   // the cosine and sine of each point's angle from the site
};

// How a profile's points are placed and their heights found: stepped along the great circle
// (small angles by series) and asked of the surface a stretch at a time (the server's way); the
// same steps with every angle by asin and atan2 and each point asked alone (the reference the
// server's grid is checked against, cell by cell); or every point by the direct formula
// (GeoCalc::DestinationPoint; the stepping's reference).
enum class ProfileWay { Stepped, SteppedPointByPoint, Direct };

// The terrain profile from the site to a point: n + 1 points from the site to the point itself,
// spacing distance / n, n two per bin width (10 to 1000). Fills scratch.heights (n + 1 values)
// and gives the spacing in metres. Site: the point is the site cell (kSiteCellFraction); Void:
// a profile point has no terrain under it (a void, or beyond the grid by more than a bin).
// The points are placed as `way` says; stepped, they stay within a micrometre of the direct
// formula's.
Profile BuildProfile(const JobContext& ctx, double lat, double lon, ProfileScratch& scratch, double& spacing_m,
                     ProfileWay way = ProfileWay::Stepped);

// True when the terrain height at a point leans on missing terrain.
bool OnVoid(const JobContext& ctx, double lat, double lon);

// The message that tells which tiles a job misses; empty when it misses none.
std::string MissingTerrainMessage(const JobContext& ctx);

// The cell value at a point over the profile built the given way.
std::int16_t CellValue(const JobContext& ctx, double lat, double lon, ProfileScratch& scratch,
                       ProfileWay way = ProfileWay::Stepped);

// CellValue for up to kCellBatch cells of one row at once (the longitudes of the cells, a
// scratch for each, their values into out); each value is the one CellValue gives. The
// neighbours' heights are asked of the surface together.
inline constexpr std::size_t kCellBatch = 4;
void CellValues(const JobContext& ctx, double lat, std::span<const double> lons, ProfileScratch* scratch,
                std::span<std::int16_t> out, ProfileWay way = ProfileWay::Stepped);

// Loads the job's terrain, grid and deviates (the grid's surface built on that many threads).
// The surface of the last grid without voids is kept for the process's next job: a job whose
// grid holds the very same heights (a queue of jobs from one site, say) takes it rather than
// building its node slopes again.
// Throws JobRefused for a job that cannot be computed anywhere (impossible bounds, ...) and
// TerrainMissing when this node has no terrain at the site.
// free_space: the free space of the cache's disk (SharedSurface; by default AvailableBytes).
void PrepareJob(JobContext& ctx, const TerrainOpener& open, const std::filesystem::path& cache_folder,
                int threads = 1, const FreeSpaceHook& free_space = {});

// Empty when the header describes a job that can be computed; else the reason.
std::string CheckJobHeader(const PathLossHead_Type& h);

struct RunControl {
    int threads = 1;
    const std::atomic<bool>* stop = nullptr;          // a stop lands after the row in progress
    std::function<bool()> stillOwner;                 // false: another server took the job over
    std::function<void(const std::string& status, double remaining)> status;
    std::filesystem::path propLog;                    // PropLog.dat; empty: no log
    // Told once when a job starts (not when it resumes) with the message of its missing tiles.
    std::function<void(const std::string& message)> notice;
    // Rows computed are written to disk after this many rows or seconds, whichever comes first.
    int flushRows = 4096;
    double flushSeconds = 10.0;
    // How the profiles are built (another way than Stepped: references, for checks and timing).
    ProfileWay profiles = ProfileWay::Stepped;
    // The free space of a disk (by default AvailableBytes).
    FreeSpaceHook freeSpace;
};

enum class JobOutcome { Finished, Stopped, Lost };

// Computes (or resumes) the job of a queue file into output_folder. The queue file is left
// where it is. Throws std::runtime_error on failure (the job's files stay resumable), and
// SurfaceChanged when the mapped slopes changed under it (checked before every write of rows).
JobOutcome RunJob(const std::filesystem::path& queue_file, const std::filesystem::path& output_folder,
                  const std::filesystem::path& cache_folder, const TerrainOpener& open, const RunControl& control);

// The number of rows of a job: North, North - bin, ... while not below South.
int RowCount(const PathLossHead_Type& h);

}  // namespace pathloss
