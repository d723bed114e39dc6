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
    int TowerCount = 0;
};

// Free-space wavelength in metres of a frequency in kHz: 299,698.0951 / f,
// the speed of light in air the AM rules' electrical degrees assume
// (1000 kHz: 299.69809 m). Non-positive or non-numeric: FLT_MAX.
float GetWavelength(float freq_khz);

// East and north offsets of a bearing (degrees true) and distance, in the
// distance's unit.
void PolarToXY(double bearing_deg, double dist, double& x_east, double& y_north);

// The layout in metres at the facility's frequency. One tower stands at the
// reference point whatever its record says. Throws on an empty array, a
// frequency that is not a number, or a tower refused by am_tower_ref.
TowerLayout_Type LoadTowers(const AmTowerArray& towers, const AmFacility_Type& facility);

}  // namespace modAM
