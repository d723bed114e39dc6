/*
 * Builds default block and point reads on ValueAt, so a reader that implements just the pure
 * virtual methods has both.
 */
#include "platform/geodata/RasterGrid.h"

#include <algorithm>

RasterBlock RasterGrid::ReadBlock(const GeoBounds& area) const
{
    const double cell = CellSize_deg();
    // The negated test also turns away a NaN cell size, giving a block of no rows.
    if (!(cell > 0) || area.Empty() || !PositionOnGlobe(area.south_deg, area.west_deg) ||
        !PositionOnGlobe(area.north_deg, area.east_deg))
        return {};
    // Whole cells covering the area, aligned to the grid's cell edges so that
    // repeated reads of overlapping areas agree cell for cell.
    const double north = std::ceil(area.north_deg / cell) * cell;
    const double west = std::floor(area.west_deg / cell) * cell;
    // The quotient is whole but for rounding error, which a bare cast could turn into a lost row:
    // cell 0.5 and latitudes 10.2 to 11.1 give edges 10.0 and 11.5, so 3 rows.
    const int rows = std::max(1, static_cast<int>(std::lround((north - std::floor(area.south_deg / cell) * cell) / cell)));
    const int cols = std::max(1, static_cast<int>(std::lround((std::ceil(area.east_deg / cell) * cell - west) / cell)));
    RasterBlock block(rows, cols, north, west, cell);
    for (int r = 0; r < rows; ++r) {
        const double lat = north - (r + 0.5) * cell;
        for (int c = 0; c < cols; ++c)
            block.Set(r, c, ValueAt(lat, west + (c + 0.5) * cell));
    }
    return block;
}

GridSample RasterGrid::SampleAt(double lat_deg, double lon_deg) const
{
    if (!PositionOnGlobe(lat_deg, lon_deg))
        return {GridSample::Outside, 0};
    if (const auto v = ValueAt(lat_deg, lon_deg))
        return {GridSample::Value, *v};
    // Contains counts the edges as inside, so a valueless point exactly on one is a void.
    return {Bounds().Contains(lat_deg, lon_deg) ? GridSample::Void : GridSample::Outside, 0};
}
