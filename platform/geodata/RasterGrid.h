#pragma once
// RasterGrid: the one interface through which the program reads geographic
// grids (terrain elevations, population counts, land-use classes). Readers for
// the real formats (SRTM/NASADEM .hgt, GLOBE/GTOPO30-style raw grids, USGS
// GridFloat, the population and land-use grids) implement it.
//
// Coordinates are decimal degrees, longitude east-positive. A cell with no
// value (void, outside the data set, ocean without data) is std::nullopt.

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

// A position any grid can be asked about: finite, latitude -90..90 and
// longitude -180..360 (grids of the whole globe may run 0..360 east). Every
// reader answers "outside" for any other, before the position becomes a row
// or column number, so no huge or non-finite number reaches an integer.
inline bool PositionOnGlobe(double lat_deg, double lon_deg)
{
    return lat_deg >= -90.0 && lat_deg <= 90.0 && lon_deg >= -180.0 && lon_deg <= 360.0;
}

struct GeoBounds {
    double south_deg = 0;
    double west_deg = 0;
    double north_deg = 0;
    double east_deg = 0;

    bool Contains(double lat_deg, double lon_deg) const
    {
        return lat_deg >= south_deg && lat_deg <= north_deg && lon_deg >= west_deg && lon_deg <= east_deg;
    }
    bool Empty() const { return !(north_deg > south_deg && east_deg > west_deg); }
};

// A block of cell values read in one call, row 0 along the north edge and
// column 0 along the west edge.
class RasterBlock {
public:
    RasterBlock() = default;
    RasterBlock(int rows, int cols, double north_deg, double west_deg, double cellSize_deg)
        : rows_(rows), cols_(cols), north_deg_(north_deg), west_deg_(west_deg), cellSize_deg_(cellSize_deg),
          values_(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols),
                  std::numeric_limits<float>::quiet_NaN())
    {
    }

    int Rows() const { return rows_; }
    int Cols() const { return cols_; }
    double North_deg() const { return north_deg_; }
    double West_deg() const { return west_deg_; }
    double CellSize_deg() const { return cellSize_deg_; }

    std::optional<double> At(int row, int col) const
    {
        if (row < 0 || col < 0 || row >= rows_ || col >= cols_)
            return std::nullopt;
        const float v = values_[Index(row, col)];
        if (std::isnan(v))
            return std::nullopt;
        return v;
    }
    void Set(int row, int col, std::optional<double> value)
    {
        if (row < 0 || col < 0 || row >= rows_ || col >= cols_)
            return;
        values_[Index(row, col)] =
            value ? static_cast<float>(*value) : std::numeric_limits<float>::quiet_NaN();
    }

private:
    std::size_t Index(int row, int col) const
    {
        return static_cast<std::size_t>(row) * static_cast<std::size_t>(cols_) + static_cast<std::size_t>(col);
    }

    int rows_ = 0;
    int cols_ = 0;
    double north_deg_ = 0;
    double west_deg_ = 0;
    double cellSize_deg_ = 0;
    std::vector<float> values_;  // NaN = no data
};

// One read of a grid: a value, a cell the data set marks as holding none
// (void), or a point that no part of the data set covers.
struct GridSample {
    enum Kind { Value, Void, Outside };
    Kind kind = Outside;
    double value = 0;
};

class RasterGrid {
public:
    virtual ~RasterGrid() = default;

    // Opens the data set in dataPath; cacheFolder is the program's cache
    // folder, where a reader may keep derived files (tiles, indexes). False
    // when the data set cannot be used.
    virtual bool Open(const std::filesystem::path& dataPath, const std::filesystem::path& cacheFolder) = 0;
    virtual bool IsOpen() const = 0;

    // The value of the cell holding the point: elevation in metres for
    // terrain, a land-use class code 1..24, a person count for population.
    virtual std::optional<double> ValueAt(double lat_deg, double lon_deg) const = 0;
    // ValueAt for a caller that asks this one value of the area (a site's ground): a reader
    // that would otherwise read and hold the whole file around it may read the value alone.
    virtual std::optional<double> SingleValueAt(double lat_deg, double lon_deg) const
    {
        return ValueAt(lat_deg, lon_deg);
    }

    // The same read, telling a void apart from a point outside the data set.
    // The default takes a point inside Bounds() without a value as a void;
    // readers that know better (tiled folders with gaps) override it.
    virtual GridSample SampleAt(double lat_deg, double lon_deg) const;

    // Cells of the grid over the area at the grid's own resolution.
    // The default samples ValueAt at cell centres; readers override it with a
    // direct read.
    virtual RasterBlock ReadBlock(const GeoBounds& area) const;

    // Cell size in degrees (both axes).
    virtual double CellSize_deg() const = 0;
    // Longitude and latitude spacing in whole arc-seconds (1, 3 or 30 for the
    // terrain sets); derived from the cell size unless a reader knows better.
    virtual void GetSpacing(int& lonSpacing_arcsec, int& latSpacing_arcsec) const
    {
        lonSpacing_arcsec = latSpacing_arcsec = static_cast<int>(std::lround(CellSize_deg() * 3600.0));
    }
    // The terrain source code of the data set a terrain reader reads
    // (1 "NGDC-30", 2 "USGS-03", 3 "FCC-30", 7/9 1-second, 8 "NED-03");
    // less than 1 when it has none (and for non-terrain grids).
    virtual int SourceCode() const { return 0; }
    // The area the data set covers (empty before Open).
    virtual GeoBounds Bounds() const = 0;
    // The cache sub-folder of this grid's derived files (tile bitmaps).
    virtual std::filesystem::path Name() const { return {}; }
    // What the grid's answers over the area are read from, for a cache of them to be tied to:
    // each file that may answer there (its path, device, inode, size, modification and change
    // times; as read, for a file already read) in the order the files answer. Two stamps differ
    // when such a file was replaced, written into, added or taken away, or another folder is
    // read. Empty for a grid not read from files.
    virtual std::string SourceStamp(const GeoBounds& area) const
    {
        (void)area;
        return {};
    }
    // A file of the grid that could not be read whole (it went on changing while it was read,
    // as a tile copied over where it lies): its area reads as outside. Empty when there is none.
    virtual std::filesystem::path UnsteadyFile() const { return {}; }
    // A file of the grid that was read and is no longer what was read of it, or whose reads found
    // it two ways (a tile copied over where it lies between a read of one value and the read of
    // it whole, or since): answers given from it may mix two files. The file's identity (device,
    // inode, size, modification and change times to the nanosecond) as each read found it is
    // held against the others and against the file now. Empty when every file read is the same.
    virtual std::filesystem::path ChangedFile() const { return {}; }
};
