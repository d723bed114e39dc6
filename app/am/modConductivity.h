// The M3 ground conductivity at a point for the map read-out, the map-centre
// window and path-loss requests, from the map in the program's map folder
// (parsed once until the file changes).
#pragma once

#include <QString>

#include <optional>

namespace modConductivity {

// mS/m; nullopt when there is no map, the map is refused, or no value can be
// decided at the point (never -1 or 0 passed off as a conductivity).
std::optional<float> GetM3ValueAtPoint(double lat, double lon, const QString& mapFolder);
std::optional<float> GetM3ValueAtPoint(double lat, double lon);
// "Conductivity = 15mS/m", or "???" without a value.
QString ConductivityText(std::optional<float> sigma);

}  // namespace modConductivity
