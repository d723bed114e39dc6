// Where the towers of an AM directional array stand, from their records.
#pragma once

#include "components/am/records/AmRecords.h"

#include <vector>

// Spacing (electrical degrees, 360 to the wavelength) and orientation
// (degrees true, a negative one plus 360) of every tower from the array's
// reference point; element i is tower i + 1. A tower whose reference switch is
// 1 is given from the tower before it and is resolved by adding the two
// vectors, so a chain adds up tower by tower; the first tower and a switch
// without a value (AmIsAbsent) measure from the reference point.
//
// The fields are read once, here, for every engine and window: the first
// tower without a spacing or orientation stands at the origin; a later tower
// without one, or a text that is not a number, throws std::invalid_argument
// naming the tower ("Tower 2 has no spacing."), since a guess would misplace
// it and every tower chained to it.
void am_tower_ref(const AmTowerArray& towers, std::vector<double>& spacing_deg, std::vector<double>& orientation_deg);
