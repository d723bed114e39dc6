#pragma once
// Clearances of a proposed FM station against other stations: distance minus
// minimum separation (km), a negative clearance marking a short-spaced pair.
// The job station list and the What-If preview form their rows with these.

#include "app/allocation/FMStation.h"

#include <cstdint>
#include <vector>

namespace modSpacing {

struct Clearance {
    double distanceKm = 0;
    std::int16_t sep207 = 0;
    double clearance207 = 0;   // distance - 73.207 separation
    std::int16_t sep215 = 0;   // only for channels 221 and above, else 0
    double clearance215 = 0;
};

// For each other FM station (its chan_adj filled with the lists' channel
// relation, stationlist::ChannelRelation): distance from the proposed site
// (73.208 flat earth), the 73.207 and, for stations on channel 221 or above,
// the 73.215 separations and clearances. Positions east positive.
std::vector<Clearance> Clearances(const FMStation_Type& proposed, std::vector<FMStation_Type>& others);

}  // namespace modSpacing
