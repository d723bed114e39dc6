#pragma once
// The plan layout of an AM directional array: each tower's spacing (in
// electrical degrees, 360 to the wavelength) and orientation (degrees true)
// resolved to the array's reference point, then to metres east and north.

#include "app/jobs/modAMStationFile.h"
#include "components/am/records/AmTowerGeometry.h"

#include <vector>

namespace modAM {

// Element i - 1 holds tower i.
struct TowerLayout_Type {
    std::vector<double> Spacing;       // from the reference point: electrical degrees, metres after LoadTowers
    std::vector<double> Orientation;   // degrees true from the reference point
    std::vector<double> X;             // metres east
    std::vector<double> Y;             // metres north
    double Wavelength_m = 0;           // at the facility's frequency
    int TowerCount = 0;
};

// Free-space wavelength in metres of a frequency in kHz: 299,698.0951 / f,
// the speed of light in air the AM rules' electrical degrees assume
// (1000 kHz: 299.69809 m). Non-positive or non-numeric: FLT_MAX.
float GetWavelength(float freq_khz);

// Bearing and distance to offsets east and north: the layout's own step.
using ::PolarToXY;

// The layout in metres at the facility's frequency (LayOutAmTowers, whose
// refusals it passes on: an empty array among them), and the wavelength the
// tower map draws each tower's quarter-wave ring with. One tower stands at the
// reference point whatever its record says, but its frequency is still read:
// one that is missing, not a number or not above 0 kHz is refused with a
// message (std::invalid_argument), as for an array.
TowerLayout_Type LoadTowers(const AmTowerArray& towers, const AmFacility_Type& facility);

}  // namespace modAM
