// The distances to the contour of one record recomputed from what the record
// already holds: its pattern, rotation, power, curve, level, channel, antenna
// height and per-radial average terrain. No terrain is read and no database
// touched, so derived contours (the 70/60/54 dBu coverage set of an edited
// contour) cost only the curve look-ups.
#pragma once

#include "app/contours/FMContourInfo.h"

// Writes all 360 `Dist_to_Cont` values of the record (km); `numRads` plays no
// part. The ERP of each bearing is `ErpPerDegree` (rotation taken modulo 360,
// "Omni" or a pattern not found computed omnidirectional); the height of
// each radial is `Ant_AMSL` - `Radial_HAT`[bearing]. A radial without power
// gets the curves' smallest distance.
void UpdateLocalContour(FMContourInfo& record);

// The record copied with curve F(50,50) and the given level (dBu), its
// distances recomputed as above. The record itself is not changed.
FMContourInfo LocalContourAtLevel(const FMContourInfo& record, float dBu);
