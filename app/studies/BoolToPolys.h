#pragma once
// Interference grid to outline polygons.
//
// A study grid holds one value per cell, the column (longitude) index varying
// fastest, indexes 0..nx by 0..ny; cell (i, j) stands for the point at
// latitude south + (j - 1) c and longitude west + (i - 1) c. A cell is marked
// (an interference point) when its value is above -1; the value is then the
// cell's population.
//
// Each 4-connected region of marked cells gets one outline: a walk through
// the unmarked cells round it, stepping between eight-neighbours with the
// region on its left (so a single cell gives a diamond through its four edge
// neighbours). The polygon lies in the kilometre plane about the grid origin
// (cell (1, 1)): x = -(i - 1) dx, y = (j - 1) dy, with dx and dy the cell's
// size in km at the origin latitude. The grid is walked inside a border of
// unmarked cells of its own, so a region touching the grid's edge is traced
// like any other; every region gets its outline, and its population and area
// are those of its own marked cells (an island inside another region's hole
// is not counted twice).
//
// Unmarked cells a region closes in (8-connected, so that they are exactly the
// cells no 4-connected region reaches from outside) are its holes: each gets
// its own ring, walked through the hole's cells along the region's inner
// edge, so that the outline and its holes together cut out the area the
// region does not cover.

#include <QString>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class GeoCalc;
class Polygon;

struct StudyGrid {
    int nx = 0, ny = 0;                 // upper indexes
    std::vector<float> cells;           // (nx + 1) * (ny + 1); -1 unmarked

    StudyGrid() = default;
    StudyGrid(int nx_, int ny_)
        : nx(nx_), ny(ny_), cells(static_cast<std::size_t>(nx_ + 1) * static_cast<std::size_t>(ny_ + 1), -1.0f)
    {
    }
    std::size_t Index(int i, int j) const
    {
        return static_cast<std::size_t>(j) * static_cast<std::size_t>(nx + 1) + static_cast<std::size_t>(i);
    }
    float& at(int i, int j) { return cells[Index(i, j)]; }
    float at(int i, int j) const { return cells[Index(i, j)]; }
    bool Marked(int i, int j) const { return cells[Index(i, j)] > -1.0f; }
    // The marks as the files store them: -1 (true) where marked, else 0.
    std::vector<std::int16_t> Marks() const;
};

struct TracedRegion {
    std::shared_ptr<Polygon> polygon;
    // The rings of the region's holes, about the same origin as `polygon`.
    std::vector<std::shared_ptr<Polygon>> holes;
    std::int64_t cellCount = 0;
    double population = 0;              // sum of the region's cell values
    double area_km2 = 0;                // sum of its cells' areas
};

// Area in km² of one cell of size cell_deg centred on a latitude, on the earth
// of geo (GeoCalc::OutlineArea_km2).
double CellArea_km2(double lat_deg, double cell_deg, const GeoCalc& geo);

// The regions in the order their first cells come row by row from the south
// (each row west to east). Throws std::runtime_error when an outline would
// hold more points than a polygon can.
std::vector<TracedRegion> TraceRegions(const StudyGrid& grid, double southLat, double westLon, double cell_deg,
                                       const GeoCalc& geo);
// The outlines only.
std::vector<std::shared_ptr<Polygon>> BoolToPolys(const StudyGrid& grid, double southLat, double westLon,
                                                  double cell_deg, const GeoCalc& geo);
