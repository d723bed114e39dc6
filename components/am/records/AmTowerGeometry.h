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

// Metres of one electrical degree at f_khz: the wavelength in air,
// 299,792.5 km/s over 1.000315 over the frequency (1000 kHz: 299.698 m),
// over 360. Throws std::invalid_argument unless f_khz is finite and above 0.
double MetresPerElectricalDegree(double f_khz);

// The facility's frequency in kHz, read once and exactly (a stored number, or
// a text that is one number as a whole). Throws std::invalid_argument naming
// the field when it is missing or not a number; its range is the caller's.
double AmFrequency_kHz(const AmFacility_Type& facility);

// Offsets east and north of a bearing (degrees true) and distance, in the
// distance's unit.
void PolarToXY(double bearing_deg, double dist, double& x_east, double& y_north);

// The plan of an array; element i is tower i + 1.
struct AmTowerLayout {
    std::vector<double> spacing_m;        // from the reference point
    std::vector<double> orientation_deg;  // degrees true from the reference point
    std::vector<double> x_east_m;
    std::vector<double> y_north_m;
};

// Every tower's place in metres from the array's reference point at the
// facility's frequency (kHz), by am_tower_ref and MetresPerElectricalDegree.
// A single tower stands at the reference point whatever its record says, and
// the frequency is not read for it. Throws std::invalid_argument for no
// towers (nothing to place), more than a 16-bit count holds, a frequency
// that is missing, not one number as a whole (a text such as "1000 kHz" is
// named, not read for its leading number) or not above 0, and where
// am_tower_ref refuses a tower.
AmTowerLayout LayOutAmTowers(const AmTowerArray& towers, const AmFacility_Type& facility);
