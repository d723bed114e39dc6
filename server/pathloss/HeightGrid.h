// The terrain height grid of a job's box and its cache file (".hts").
//
// Cache file layout (little-endian, no head):
//
//   offset               size             field
//   ------------------   --------------   -----------------------------------------
//   0                    2                nRows, int16
//   2                    2                nCols, int16
//   4                    8 x nRows        row latitudes, doubles, south to north
//   4 + 8 nRows          8 x nCols        column longitudes, doubles, west to east
//   4 + 8 (nRows+nCols)  4 x nRows nCols  heights, floats, southernmost row first,
//                                         west to east within a row
//
// The name is "_" + five base-57 fields (spacing code, north-east longitude and latitude,
// south-west longitude and latitude, 4 characters each) + "~" + the terrain code + "v" + 16
// hex digits + ".hts": the terrain code keeps two databases of equal spacing (GLOBE and FCC 30")
// apart, the "v" keeps out caches of earlier builds, which stored missing terrain as 0 m, and
// the digits are the digest of what the heights were read from (the reader's SourceStamp: the
// terrain folders and each tile's path, inode, size and times), so that a tile replaced or
// written into, a tile added in front of another, or another terrain folder (two servers
// sharing one cache folder) names another cache, built anew. A cache is written under a
// temporary name and renamed into place, and only when the tiles were the same before and
// after the read; a cache whose size or counts do not fit its box, or that holds a void, is
// rebuilt. A grid not read from files (no stamp) has no digits.
//
// Missing terrain is never 0 m: a node the reader has no height for (outside every tile, a
// void of the data set, a no-data mark below -1000 m) is a void (NaN) in the grid, and a grid
// with a void is never cached, so tiles added later are read at the next job.
#pragma once

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class RasterGrid;

namespace pathloss {

struct HeightArray {
    int nRows = 0;
    int nCols = 0;
    std::vector<double> Lats;     // nRows, ascending (south to north)
    std::vector<double> Lons;     // nCols, ascending (west to east)
    std::vector<float> Heights;   // nRows x nCols, column index fastest, southern row first; NaN: void

    float At(int col, int row) const { return Heights[static_cast<std::size_t>(row) * nCols + col]; }
    bool IsVoid(int col, int row) const { return std::isnan(At(col, row)); }
    bool HasVoids() const;
};

struct Corner {
    double lat = 0.0;
    double lon = 0.0;
};

// Largest grid the server builds (heights, node slopes and the interpolation copy, about
// 44 bytes a node): boxes beyond it are refused when the job is queued.
inline constexpr std::uint64_t kMaxGridBytes = 2ull << 30;

// The counts of the grid over a box at a data spacing (arc-seconds), as the build makes it.
void GridCounts(const Corner& ne, const Corner& sw, int spacing_arcsec, int& nRows, int& nCols);

// Empty when a box at that spacing can be computed; otherwise the reason it cannot.
std::string CheckGridBox(const Corner& ne, const Corner& sw, int spacing_arcsec);

// Cache file name for the box, the reader's spacing, the terrain code and the source stamp.
std::string EncodeBoundFileName(const Corner& ne, const Corner& sw, int spacing_arcsec, int terrain_code,
                                const std::string& source_stamp = {});

// Reads a cache file; nullopt when it is missing, short, of the wrong size, not of the
// expected counts (expect_rows / expect_cols; 0 accepts any) or holds a void or a non-finite axis.
std::optional<HeightArray> GetHeightArrayFromFile(const std::filesystem::path& path, int expect_rows = 0,
                                                  int expect_cols = 0);
// Writes the cache by temporary name and rename. False when it could not be written or the
// grid holds a void (a void is never kept).
bool PutHeightArrayInFile(const std::filesystem::path& path, const HeightArray& grid);

// The grid of the box from the reader, or from its cache file in cache_folder when one fits.
// read_from_cache tells which; cache_file, when given, gets the cache file's path (whether or
// not it was read or could be written). Sea (-500 m, GLOBE's ocean) is 0 m; missing terrain is a void. Throws std::runtime_error for a box beyond the limits.
HeightArray GetHeightArrayFromBounds(const Corner& ne, const Corner& sw, const RasterGrid& reader,
                                     int terrain_code, const std::filesystem::path& cache_folder,
                                     bool* read_from_cache = nullptr, std::filesystem::path* cache_file = nullptr);

}  // namespace pathloss
