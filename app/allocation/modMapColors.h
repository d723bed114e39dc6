// The colours of the job's stations on the map: by channel relation to the
// proposed station, or by separation clearance. Both read the user's choice
// from settings section "Colors" at every call, so a changed colour shows on
// the next redraw. Colours are Windows RGB values (red in the lowest byte).
#pragma once

#include <QString>

#include <cstdint>

namespace modMapColors {

// Relation codes: 0 co-channel, 1 first, 2 second, 3 third adjacent, 4
// intermediate frequency (53/54 channels), 5 TV channel 6; others black (0).
std::int32_t ColorForAdjacency(std::int16_t adjacency);
// Clearance states: 0 clear (10 km or more), 1 close (0 to under 10 km), 2
// short; others black (0).
std::int32_t ColorForClearance(std::int16_t clearance);

// A settings text as a colour number: the leading decimal number (or "&H" hex),
// rounded half to even; 0 when there is none. Throws beyond 32 bits.
std::int32_t ColorValue(const QString& text);

}  // namespace modMapColors
