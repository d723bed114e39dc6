#pragma once
// Clearances of a proposed FM station against other stations: the channel
// relation of two FM channels, and distance minus minimum separation (km), a
// negative clearance marking a short-spaced pair. The job station list and
// the What-If preview form their rows with these.

#include "app/allocation/FMStation.h"

#include <cstdint>
#include <vector>

namespace modSpacing {

// 0 co-channel, 1..3 first to third adjacent, 4 IF (53 or 54 channels apart,
// 10.6 or 10.8 MHz), -1 none.
std::int16_t ChannelRelation(int proposedChannel, int otherChannel);

struct Clearance {
    double distanceKm = 0;
    std::int16_t sep207 = 0;
    double clearance207 = 0;   // distance - 73.207 separation
    std::int16_t sep215 = 0;   // only for channels 221 and above, else 0
    double clearance215 = 0;
};

// For each other FM station (its chan_adj filled from the channels here):
// distance from the proposed site (73.208 flat earth), the 73.207 and, for
// stations on channel 221 or above, the 73.215 separations and clearances.
std::vector<Clearance> Clearances(const FMStation_Type& proposed, std::vector<FMStation_Type>& others);

}  // namespace modSpacing
