// The spread population grids: person counts on a regular latitude/longitude
// grid, read through RasterGrid. PopulationGrid is the 30-arc-second grid
// (the 1990/2000 census layout), PopulationGrid2 the 12-arc-second grid (the
// 2010 layout, which also carries 2020 counts).
//
// A grid is a folder of one-degree data tiles named by their south-west
// corner ("N47W123.pgd"). Each tile is sparse, since most cells hold nobody
// (little-endian):
//
//   8 bytes  "OXPOPGR1"
//   int32    cells per degree (120 or 300)
//   int32    south edge, whole degrees
//   int32    west edge, whole degrees (east positive)
//   uint32   n, the number of occupied cells
//   n x      { uint32 cell = row * cells + column (row 0 along the north edge),
//              int32 persons (> 0) }, cells strictly ascending
//
// A point in a tile that is present but names no cell holds 0 persons; a
// point in no tile has no value (the grid does not cover it).
#pragma once

#include "platform/geodata/RasterGrid.h"

#include <QByteArray>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace census {

// One decoded data tile.
struct PopulationTile {
    int cellsPerDegree = 0;
    int southDeg = 0;
    int westDeg = 0;
    std::vector<std::pair<std::uint32_t, std::int32_t>> cells;  // ascending cell index
};

// Decodes a tile file's bytes; nullopt for anything malformed (wrong magic,
// wrong cell size, a length that does not match n, an index out of the tile,
// cells out of order, a count not above zero).
std::optional<PopulationTile> DecodePopulationTile(const QByteArray& bytes, int expectedCellsPerDegree);
QByteArray EncodePopulationTile(const PopulationTile& tile);

// "N47W123.pgd" for the tile whose south-west corner is 47 N, 123 W.
std::string PopulationTileFileName(int southDeg, int westDeg);

class PopulationGridBase : public RasterGrid {
public:
    ~PopulationGridBase() override;

    bool Open(const std::filesystem::path& dataPath, const std::filesystem::path& cacheFolder) override;
    bool IsOpen() const override { return open_; }
    std::optional<double> ValueAt(double lat_deg, double lon_deg) const override;
    RasterBlock ReadBlock(const GeoBounds& area) const override;
    double CellSize_deg() const override { return 1.0 / cellsPerDegree_; }
    GeoBounds Bounds() const override { return bounds_; }

    int CellsPerDegree() const { return cellsPerDegree_; }

protected:
    explicit PopulationGridBase(int cellsPerDegree);

private:
    const PopulationTile* Tile(int southDeg, int westDeg) const;  // null when absent or unreadable

    int cellsPerDegree_;
    bool open_ = false;
    std::filesystem::path folder_;
    std::set<std::pair<int, int>> present_;  // (south, west) of the tile files found at Open
    GeoBounds bounds_;
    mutable std::mutex mutex_;
    mutable std::map<std::pair<int, int>, std::unique_ptr<PopulationTile>> loaded_;
};

// 30 arc-seconds (the 1990/2000 layout).
class PopulationGrid : public PopulationGridBase {
public:
    PopulationGrid() : PopulationGridBase(120) {}
};

// 12 arc-seconds (the 2010 layout).
class PopulationGrid2 : public PopulationGridBase {
public:
    PopulationGrid2() : PopulationGridBase(300) {}
};

}  // namespace census
