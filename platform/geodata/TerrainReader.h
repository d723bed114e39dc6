#pragma once
// Terrain elevation readers over a folder of public elevation tiles.
//
// Formats (a folder may hold several; each reader takes the tiles whose
// spacing is its own and skips the others):
//   - SRTM / NASADEM ".hgt": named after the south-west corner ("N46W122.hgt"),
//     N x N signed 16-bit big-endian samples, row 0 north, column 0 west,
//     samples on the grid lines (posts); N = 1201 at 3", 3601 at 1";
//     -32768 marks a void. The same tile zipped, as SRTM tiles are
//     distributed ("N46W122.hgt.zip", "N46W122.SRTMGL1.hgt.zip"), is read in
//     place (ZippedTile.h); where a folder holds a tile both ways, the plain
//     file is read.
//   - USGS GridFloat: "<name>.flt" (32-bit floats) with an ESRI "<name>.hdr"
//     (ncols, nrows, xllcorner/xllcenter, yllcorner/yllcenter, cellsize,
//     NODATA_value, byteorder LSBFIRST/MSBFIRST).
//   - GLOBE 30" tiles "a10g" .. "p10g": 10800 columns, 4800 or 6000 rows of
//     signed 16-bit little-endian cell-centre samples, -500 for ocean.
//   - raw 16-bit grids ("<name>.dem" or ".bil") with a GTOPO30-style ".hdr"
//     (BYTEORDER M/I, NROWS, NCOLS, NBITS 16, ULXMAP, ULYMAP, XDIM, YDIM,
//     NODATA), ULXMAP/ULYMAP being the centre of the north-west sample.
//
// Nodes. Every reader answers on a lattice of nodes at whole multiples of its
// spacing S (arc-seconds) from 0 degrees on both axes, as the callers rely on.
// Where a tile's samples are posts (they sit on nodes) a node is its sample.
// Where the samples are cell centres half a cell off the lattice (GLOBE,
// GTOPO30, GridFloat whose corner says so) a node is the mean of its four
// cells, rounded to whole metres: void when one of them is void or missing,
// ocean (-500) counting as 0 unless all four are ocean, when the node is -500.
//
// A tile that is truncated, malformed, of a size no tile has, or whose cell
// size is not whole arc-seconds is logged once and left out (its area reads
// as outside). A sample outside -500..9,000 m reads as a void, and its tile
// is logged once as damaged. Every logged problem also goes to the problem
// hook, through which the program tells the user.
// A zipped tile whose archive is damaged is logged the same way, naming the
// archive, and its area reads as outside.
// Tiles are read into memory whole on first use (2.9 MB at 3", 25.9 MB at 1",
// 130 MB a GLOBE tile) and held until the reader is opened again or
// destroyed; a zipped tile is expanded into memory the same way, once for
// the readers of the process one after another (ZippedTile.h's ExpandKept; a value
// asked alone, SingleValueAt, is read alone from a plain tile). A tile is
// read, never mapped: a tile copied over where it lies while it is read
// would take a mapping's pages away (a bus error, the program's end) or mix
// two tiles' samples. A read during which the file changed (its size, times
// or inode moved, or it came short) is made again a few times; one that
// never holds still is logged ("changed while it was read"), its area reads
// as outside and UnsteadyFile names it. A tile read in two ways (one value alone, then whole)
// that the reads found to be two files, or that is no longer the file read, is named by
// ChangedFile, so that nothing made of its answers is taken for one tile's. Reads are safe from several threads
// and take no lock once their tile is held.
#include "platform/geodata/RasterGrid.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

// Receives each problem with a tile once per run: the file and what is wrong.
// Called on the thread that met the problem, possibly while a reader's lock
// is held: the listener must not read terrain or wait on the user there.
using TerrainProblemHook = std::function<void(const std::filesystem::path& file, const std::string& what)>;
void SetTerrainProblemHook(TerrainProblemHook hook);

// How often the terrain readers of this process have looked at their folders:
// `looks` each look at one folder (one stat, when a reader opens or asks
// FolderChanged), `listings` each folder whose entries were read.
struct TerrainFolderLooks {
    std::uint64_t looks = 0;
    std::uint64_t listings = 0;
};
TerrainFolderLooks TerrainFolderLookCount();

namespace terrain_marks {
inline constexpr std::int32_t kVoid = -9998;     // the data set marks the node as holding no value
inline constexpr std::int32_t kOutside = -9999;  // no tile covers the node
inline constexpr std::int32_t kOcean = -500;     // GLOBE's sea surface
}  // namespace terrain_marks

// The samples of one 16-bit post tile as they lie in memory, for a caller
// that reads many neighbouring nodes (four for each of the 108,000 points of
// a site's radials): TerrainFolderReader::NodeValue's answers without its
// tile search and its layers for each node. Copied freely; valid while the
// reader it came from stays open.
class TerrainPostTile {
public:
    bool Holds(std::int64_t latIndex, std::int64_t lonIndex) const
    {
        return data_ && latIndex <= north_ && north_ - latIndex < rows_ && lonIndex >= west_ &&
               lonIndex - west_ < cols_;
    }
    // The value of a node the tile holds: whole metres or terrain_marks::kVoid.
    // False for a height no land has: NodeValue answers it (a void) and
    // reports the damaged tile.
    bool Read(std::int64_t latIndex, std::int64_t lonIndex, std::int32_t& value) const
    {
        const std::uint8_t* p = data_ + 2 * ((north_ - latIndex) * cols_ + (lonIndex - west_));
        const auto s = static_cast<std::int16_t>(bigEndian_ ? (p[0] << 8) | p[1] : (p[1] << 8) | p[0]);
        if (s == -32768 || (hasNodata_ && s == nodata_)) {
            value = terrain_marks::kVoid;
            return true;
        }
        if (s < -500 || s > 9000)
            return false;
        value = s;
        return true;
    }

private:
    friend class TerrainFolderReader;
    const std::uint8_t* data_ = nullptr;
    std::int64_t north_ = 0, west_ = 0, rows_ = 0, cols_ = 0;
    bool bigEndian_ = true;
    bool hasNodata_ = false;
    double nodata_ = 0;
};

class TerrainFolderReader : public RasterGrid {
public:
    // spacing_arcsec: the reader's node spacing; postCode / gridFloatCode: the
    // terrain source code reported when ".hgt"-style post tiles or GridFloat
    // tiles make up most of the folder.
    TerrainFolderReader(int spacing_arcsec, int postCode, int gridFloatCode);
    ~TerrainFolderReader() override;

    bool Open(const std::filesystem::path& dataPath, const std::filesystem::path& cacheFolder) override;
    // Opens the reader over several folders searched in turn: where tiles of
    // two folders cover the same node, the earlier folder's answers, and an
    // SRTM tile of a name already found in an earlier folder is left out (a
    // user's own folder first, the read-only shipped one after it). A folder
    // that does not exist yet is watched like the others (FolderChanged).
    bool Open(const std::vector<std::filesystem::path>& folders, const std::filesystem::path& cacheFolder);
    bool IsOpen() const override;
    // True when a tile may have been added to, removed from or renamed in
    // the folder (or one of the sub-folders searched) since Open, or the
    // folder has come or gone: the reader's tile list is then out of date and
    // a new reader should be opened on the folder. One look at each folder
    // searched (its inode and times), no listing unless the folder changed
    // within the last two seconds: cheap enough to ask once per request, not
    // once per point of one.
    bool FolderChanged() const;
    // Final: callers that read many nodes take them through NodeValue and
    // PostTileAt, which must answer as these do.
    std::optional<double> ValueAt(double lat_deg, double lon_deg) const final;
    GridSample SampleAt(double lat_deg, double lon_deg) const final;
    // ValueAt's answer; a node of a plain post tile not yet held is read alone (its sample's bytes,
    // where ValueAt reads the 2.9 MB of a 3" tile), the tile left unread.
    std::optional<double> SingleValueAt(double lat_deg, double lon_deg) const final;
    double CellSize_deg() const override { return spacing_ / 3600.0; }
    void GetSpacing(int& lonSpacing_arcsec, int& latSpacing_arcsec) const override
    {
        lonSpacing_arcsec = latSpacing_arcsec = spacing_;
    }
    // -1 for a folder without usable tiles.
    int SourceCode() const override;
    GeoBounds Bounds() const override;
    std::filesystem::path Name() const override;

    // The whole-metre value of the node nearest the position, or
    // terrain_marks::kVoid / kOutside.
    std::int32_t ElevationAt(double lat_deg, double lon_deg) const;
    // The value of node (lat index, lon index), indexes in units of the spacing.
    std::int32_t NodeValue(std::int64_t latIndex, std::int64_t lonIndex) const;
    // The 16-bit post tile NodeValue reads node (lat index, lon index) from,
    // as held in memory; an empty one (holding no node) where the node lies in
    // no such tile, or in one that cannot be read.
    TerrainPostTile PostTileAt(std::int64_t latIndex, std::int64_t lonIndex) const;

    int TileCount() const;

    std::string SourceStamp(const GeoBounds& area) const override;
    std::filesystem::path UnsteadyFile() const override;
    std::filesystem::path ChangedFile() const override;

private:
    struct Impl;
    void AddFolder(Impl& impl, const std::filesystem::path& folder, std::set<std::string>& taken) const;
    void IndexTiles(Impl& impl) const;
    int spacing_;
    int postCode_;
    int gridFloatCode_;
    std::unique_ptr<Impl> d_;
};

// The 30" reader (GLOBE, GTOPO30-style raw grids); the program keeps two, one
// for each 30" source code (1 and 3).
class TerrainReader1 : public TerrainFolderReader {
public:
    explicit TerrainReader1(int sourceCode = 1) : TerrainFolderReader(30, sourceCode, sourceCode) {}
};
// The 3" reader: ".hgt" (code 2) or GridFloat (code 8).
class TerrainReader2 : public TerrainFolderReader {
public:
    TerrainReader2() : TerrainFolderReader(3, 2, 8) {}
};
// The 1" reader: ".hgt" (code 9) or GridFloat (code 7).
class TerrainReader3 : public TerrainFolderReader {
public:
    TerrainReader3() : TerrainFolderReader(1, 9, 7) {}
};
