// The M3 ground conductivity at a point for the map read-out, the map-centre
// window and path-loss requests, from the map in the program's map folder
// (parsed once until the file changes).
#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace modConductivity {

// mS/m; nullopt when there is no map, the map is refused, or no value can be
// decided at the point (never -1 or 0 passed off as a conductivity).
std::optional<float> GetM3ValueAtPoint(double lat, double lon, const QString& mapFolder);
std::optional<float> GetM3ValueAtPoint(double lat, double lon);
// "Conductivity = 15mS/m", or "???" without a value.
QString ConductivityText(std::optional<float> sigma);

// One boundary between conductivity zones of a map, ends in degrees.
struct Segment {
    double lat1 = 0, lon1 = 0, lat2 = 0, lon2 = 0;
};
// The boundaries of the map of the kind in mapFolder whose first end lies
// within range_km of the centre, in file order; none without a map or when
// the map is refused.
std::vector<Segment> LoadSegments(bool r2, double lat, double lon, double range_km, const QString& mapFolder);

}  // namespace modConductivity
