// Vertical radiation factor f(theta) of every tower of an AM array: the
// tower's radiation at an elevation angle relative to its radiation along the
// ground, by the formula of its type (47 CFR 73.160 for the regular and
// top-loaded towers; the sectionalized formulas as filed for the stations that
// name them).
#pragma once

#include "components/am/records/AmRecords.h"

#include <vector>

namespace qvxAMField {

// Degrees to radians as the AM engines convert (not pi/180 to full precision).
inline constexpr double kDegToRad = 0.0174532925;
inline constexpr double kRadToDeg = 57.29578;

// theta_rad: elevation above the horizontal plane, radians. Fills f with one
// factor per tower (f[i] for towers[i]), each 0 or positive. Returns 0 when
// every tower was evaluated, 14 when one could not be (unknown type code, a
// null or non-numeric field, a division by zero): that tower and the later
// ones keep 0 and the error is logged.
int GetFth(double theta_rad, const AmTowerArray& towers, std::vector<double>& f);

} // namespace qvxAMField
