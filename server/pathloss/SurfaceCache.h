// The node slopes of a job's terrain surface, kept beside its height cache so that the
// servers of a machine build them once and all read the same copy: each server maps the file
// read-only, so the system holds one copy of the slopes in memory and in the processor's
// shared cache, not one a server (four servers' own copies of a 25 km box of 3" terrain,
// 13.5 MB each, did not fit in the cache together).
//
// File "<height cache name without .hts>.slopes" (little-endian, as the slopes lie in memory):
//
//   offset          size             field
//   -------------   --------------   ------------------------------------------------------
//   0               32 x nRows nCols  node slopes z, z_x, z_y, z_xy (doubles), the heights'
//                                     order: southernmost row first, west to east within it
//   32 nRows nCols  8                 "ORBXSLP1"
//   + 8             4                 nCols, uint32
//   + 12            4                 nRows, uint32
//   + 16            8                 digest of the axes and heights the slopes were made from
//   + 24            8                 digest of the node slopes
//   + 32            8                 digest of the 32 bytes before it
//
// The slopes come first, so that they start on a 2 MB boundary of the file and the system can
// map them in 2 MB pages. Only a file on a local disk is mapped: there a file renamed over or
// removed keeps its pages for those who map it. On a network folder (a cluster's shared cache)
// another machine's server may rename its own file over this one at any time, and the pages
// of a mapping could then no longer be read back (the server would die of it): such a file,
// and one on any filesystem not known to be local, is read into this server's own memory.
// A file is written under a temporary name, synced and renamed into place, never rewritten
// where it lies (nor a temporary name shared: it names the writer's host and process). One is
// used only when its size, its trailer and both digests fit and every node holds its own
// height; any other (cut short, damaged, made from other heights) is passed over and the
// slopes built and written again. A grid with a void is never kept. Processors that store numbers big-endian keep no such files. The mark names the
// way the slopes are worked out: a build that works them out otherwise must change it, so that
// it never reads another's.
#pragma once

#include "platform/akima/itplbv.h"
#include "server/pathloss/Digest64.h"
#include "server/pathloss/HeightGrid.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace pathloss {

// The bytes free for this user on the disk of a path (AvailableBytes, or a test's stand-in).
using FreeSpaceHook = std::function<std::optional<std::uint64_t>(const std::filesystem::path&)>;

// A slopes file mapped and shared with the machine's other servers. The servers replace such
// a file only by renaming a new one over it, which leaves a mapping its pages; but another tool
// (a copy over it, a cut, an editor) may change it where it lies. Pages past a new, shorter end
// are gone from every mapping, and reading one is a bus error: a handler of this module takes
// the bus errors that fall within a mapping of its own and puts zeros in the whole mapping's
// place (the read goes on). That, as every other change, shows in the digest of the slopes. A
// job asks Intact() before it records any cell computed over them, so a changed file costs the
// cells since the last check, never the server, and never a wrong cell.
class MappedSlopes {
public:
    MappedSlopes(const MappedSlopes&) = delete;
    MappedSlopes& operator=(const MappedSlopes&) = delete;
    ~MappedSlopes();

    // The first `bytes` of the open file `fd` mapped read-only on a 2 MB boundary, watched for
    // bus errors; `digest` is the slopes' digest the file's trailer gives. nullptr when it cannot
    // be mapped or every watch is taken.
    static std::shared_ptr<MappedSlopes> Map(int fd, std::size_t bytes, const std::filesystem::path& file,
                                             std::uint64_t digest);

    const AkimaGrid::NodeSlopes* Nodes() const { return nodes_; }
    const std::filesystem::path& File() const { return file_; }
    // True while the slopes mapped still have their digest (a lost page leaves zeros in their
    // place, which the digest sees).
    bool Intact() const;
    // Removes the file, where its name still holds the file that was mapped (not a sound one
    // another server has renamed over it since).
    void Drop() const;
    // Gives back this process's pages of the mapping: they stay in the system's cache (and in
    // other servers' mappings), and a later read maps them again with the same bytes. For a job
    // whose paths read the table of the cells' polynomials rather than the nodes.
    void Release() const;

private:
    MappedSlopes() = default;
    const AkimaGrid::NodeSlopes* nodes_ = nullptr;
    std::size_t bytes_ = 0;
    std::filesystem::path file_;
    std::uint64_t digest_ = 0, device_ = 0, inode_ = 0;
    int watch_ = -1;
};

// The digest of a grid's counts, axes and heights.
std::uint64_t HeightsDigest(const HeightArray& grid);

// The slopes file that goes with a height cache file.
std::filesystem::path SurfaceFileFor(const std::filesystem::path& height_cache);

// How a slopes file is read: mapped (shared with the machine's other servers) or copied.
enum class SlopesAccess { Mapped, Copied };

// Mapped where the file's folder lies on a filesystem known to be local; copied anywhere else,
// or when the filesystem cannot be told.
SlopesAccess SlopesAccessFor(const std::filesystem::path& path);

// The surface of the grid (z its heights as doubles) over the slopes of the file, read as
// SlopesAccessFor says (or as `access` says); nullptr when the file is missing or does not fit
// the grid (see above).
std::shared_ptr<const AkimaGrid> ReadSurfaceFile(const std::filesystem::path& path, const HeightArray& grid,
                                                 std::span<const double> z);
std::shared_ptr<const AkimaGrid> ReadSurfaceFile(const std::filesystem::path& path, const HeightArray& grid,
                                                 std::span<const double> z, SlopesAccess access);
// The same; a mapped file's watch into `mapping` (left empty for a copied one).
std::shared_ptr<const AkimaGrid> ReadSurfaceFile(const std::filesystem::path& path, const HeightArray& grid,
                                                 std::span<const double> z, SlopesAccess access,
                                                 std::shared_ptr<const MappedSlopes>* mapping);

// Writes the surface's slopes by temporary name, sync and rename. False when the grid holds a
// void or the file could not be written.
bool PutSurfaceInFile(const std::filesystem::path& path, const HeightArray& grid, const AkimaGrid& surface);

// A cache folder keeps slopes files of this many bytes at most (some 150 boxes of 25 km of 3"
// terrain): the last used stay, the others are removed as new ones are written.
inline constexpr std::uintmax_t kSlopesBudget = std::uintmax_t{2} << 30;
// A slopes file is written only where its disk keeps at least this much free after it (well
// above the free space below which a server stops taking jobs).
inline constexpr std::uintmax_t kSlopesFreeFloor = std::uintmax_t{256} << 20;

// Removes the folder's slopes files, the least recently used first (by modification time),
// until those left hold `budget` bytes at most; `keep` is never removed. Temporary files of a
// write that stopped (an hour old) go too.
void PruneSlopes(const std::filesystem::path& folder, std::uintmax_t budget, const std::filesystem::path& keep);

// The surface of a grid without voids: from the slopes file beside its height cache when one
// fits (its time then set to now, as used), else built (on `threads` threads) and written
// there when the disk keeps kSlopesFreeFloor free after it (as `free_space` tells, by default
// AvailableBytes), older files then pruned to kSlopesBudget; where the file is mapped it is
// read back, so that this server too reads the copy the others will share (the built one when
// the file is not written, or not mapped). Where the surface reads a mapped file, its watch
// goes into `mapping` (else it is left empty).
std::shared_ptr<const AkimaGrid> SharedSurface(const std::filesystem::path& height_cache, const HeightArray& grid,
                                               std::span<const double> z, int threads,
                                               const FreeSpaceHook& free_space = {},
                                               std::shared_ptr<const MappedSlopes>* mapping = nullptr);

}  // namespace pathloss
