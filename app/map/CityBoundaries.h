#pragma once
// Layer 18 "City Boundaries": the outlines of the places the user chose from
// the job's place file (".mpl"). A place is the pair (county code, place
// code); the place code alone repeats across counties. Choosing places loads
// their points into one chain array and adds each ring as a polygon of the
// job's polygon group "Cities".

#include "app/map/JobMapFiles.h"

#include <cstdint>
#include <vector>

class DrawSurface;

namespace CityBoundaries {

// The current selection and its points (gCOLStCo, gCOLPlace, gCOLArray):
// empty when a job's map opens. The point array ends each place with a
// (-999, -999) row; ring breaks inside a place stay as they are. Its size is
// not limited to 16-bit row indexes.
struct Selection {
    std::vector<std::int32_t> counties;
    std::vector<std::int32_t> places;
    ChainArray points;
    // Index of the last point row (NumCOLFields): 0 when nothing is chosen.
    std::int32_t Count() const { return points.empty() ? 0 : static_cast<std::int32_t>(points.size()) - 1; }
};
Selection& gCityBoundaries();
void ClearSelection();

// True when the pair is in the selection lists.
bool InFIPSArrays(const std::vector<std::int32_t>& counties, const std::vector<std::int32_t>& places,
                  std::int32_t county, std::int32_t place);

// The places of the file, in file order.
std::vector<JobMapFiles::PlaceRecord> ExtractPlacesFromJob(const QString& placeFile);

// The points of the chosen places (each place closed by a (-999, -999) row)
// and their rings added as polygons to the group "Cities", named "place,
// county, state", each about its county's box centre from fips.mdb of
// nationalFolder.
ChainArray ExtractPlaceBorderFromJob(const QString& placeFile, const std::vector<std::int32_t>& counties,
                                     const std::vector<std::int32_t>& places, const QString& nationalFolder);

// Applies a choice (SetCityOfLicense): the lists are replaced, the points
// loaded (or emptied for an empty choice).
void SetCityOfLicense(const QString& placeFile, const std::vector<std::int32_t>& counties,
                      const std::vector<std::int32_t>& places, const QString& nationalFolder);

// Draws the chosen outlines (Map/gMapOptCOL, colour Colors/cCOL, line
// weight family 3).
void DrawCityOfLicense(DrawSurface& target, double mapWidth_km, double mapHeight_km, double cntrLat, double cntrLon,
                       double scale, bool ignoreFlag);

}  // namespace CityBoundaries
