// What one path-loss job's cells are computed from: its header, terrain grid and surface, its
// voids and deviates (filled by PrepareJob, JobPreparation.h), read-only while rows are computed.
#pragma once

#include "platform/akima/itplbv.h"
#include "platform/tools/GeoCalc.h"
#include "server/pathloss/HeightGrid.h"
#include "server/pathloss/PatchSurface.h"
#include "server/pathloss/PathLossHead.h"
#include "server/pathloss/SurfaceCache.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class RasterGrid;

namespace pathloss {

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

// True when the terrain height at a point leans on missing terrain.
bool OnVoid(const JobContext& ctx, double lat, double lon);

}  // namespace pathloss
