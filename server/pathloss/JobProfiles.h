// The cells of a path-loss job's grid: the terrain profile from the site to each cell and the
// Longley-Rice loss over it.
#pragma once

#include "server/pathloss/JobContext.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace pathloss {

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

// The cell value at a point over the profile built the given way.
std::int16_t CellValue(const JobContext& ctx, double lat, double lon, ProfileScratch& scratch,
                       ProfileWay way = ProfileWay::Stepped);

// CellValue for up to kCellBatch cells of one row at once (the longitudes of the cells, a
// scratch for each, their values into out); each value is the one CellValue gives. The
// neighbours' heights are asked of the surface together. lonTerms, when given on the spherical
// earth, holds each cell's longitude terms from the site (GeoCalc::SphereLongitudeTerms of the
// site's longitude and the cell's, which a job takes once a column): each cell's distance and
// bearing are then finished from them, the very values RangeBearing gives.
inline constexpr std::size_t kCellBatch = 8;
void CellValues(const JobContext& ctx, double lat, std::span<const double> lons, ProfileScratch* scratch,
                std::span<std::int16_t> out, ProfileWay way = ProfileWay::Stepped,
                const GeoCalc::SphereLongitude* lonTerms = nullptr);

}  // namespace pathloss
