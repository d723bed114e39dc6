#pragma once
// Layer 18 "City Boundaries": the outlines of the places the user chose from
// the job's place file (".mpl"). A place is the pair (county code, place
// code); the place code alone repeats across counties. Choosing places loads
// their points into one chain array and adds each ring as a polygon of the
// job's polygon group "Cities".

#include "app/map/files/JobMapFiles.h"

#include <cstdint>
#include <vector>

class DrawSurface;

namespace CityBoundaries {

// True when the pair is in the selection lists.
bool InFIPSArrays(const std::vector<std::int32_t>& counties, const std::vector<std::int32_t>& places,
                  std::int32_t county, std::int32_t place);

// The places of the file, in file order.
std::vector<JobMapFiles::PlaceRecord> ExtractPlacesFromJob(const QString& placeFile);

// The points of the chosen places (each place closed by a (-999, -999) row;
// ring breaks stay; no 16-bit limit on the rows) and their rings added as
// polygons to the group "Cities", named "place, county, state", each about
// its county's box centre from fips.mdb of nationalFolder. The job control
// panel's SetCityOfLicense calls it (registered at start-up) with the
// shipped national folder.
void ExtractPlaceBorderFromJob(const QString& placeFile, const std::vector<std::int32_t>& counties,
                               const std::vector<std::int32_t>& places, ChainArray& out,
                               const QString& nationalFolder = JobMapFiles::NationalMapFolder());

// Draws the chosen outlines of the job control panel (gCOLArray,
// NumCOLFields): Map/gMapOptCOL, colour Colors/cCOL, line weight family 3.
void DrawCityOfLicense(DrawSurface& target, double mapWidth_km, double mapHeight_km, double cntrLat, double cntrLon,
                       double scale, bool ignoreFlag);

}  // namespace CityBoundaries
