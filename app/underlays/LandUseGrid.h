#pragma once
// LandUseGrid: land-use/land-cover classes (the 24 categories of the USGS
// classification) from any georeferenced raster that GDAL opens (GeoTIFF and
// the like). A raster in a projected system is read through GDAL's warped
// view in latitude and longitude, nearest neighbour, so the classes stay
// whole. Values outside 1..24 are no data.
//
// The data path is a raster file, or a folder whose first raster (by name)
// that GDAL opens is used.

#include "platform/geodata/RasterGrid.h"

#include <QString>

#include <memory>

class LandUseGrid : public RasterGrid {
public:
    LandUseGrid();
    ~LandUseGrid() override;

    bool Open(const std::filesystem::path& dataPath, const std::filesystem::path& cacheFolder) override;
    bool IsOpen() const override;
    std::optional<double> ValueAt(double lat_deg, double lon_deg) const override;
    // One read for the whole block, sampled at the block's cell centres.
    RasterBlock ReadBlock(const GeoBounds& area) const override;
    double CellSize_deg() const override;
    GeoBounds Bounds() const override;
    std::filesystem::path Name() const override;

    // Why the last Open failed ("" after a success).
    QString LastError() const;
    // False when the program was built without GDAL.
    static bool Available();

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};
