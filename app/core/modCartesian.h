#pragma once
// modCartesian: plane geometry helpers used by the geometry classes and the map
// code. Plane units are whatever the caller works in (kilometres in the
// program's local plane); the fixed tolerances below are in those units.

namespace modCartesian {

// Plane distance sqrt((x2-x1)² + (y2-y1)²), single precision.
float CartesianDistance(float x1, float y1, float x2, float y2);

// True when (x, y) lies on the (infinite) line through (x1, y1) and (x2, y2):
// |(y - y1)(x2 - x1) - (x - x1)(y2 - y1)| < 0.00001.
bool DIsPointInLine(double x, double y, double x1, double y1, double x2, double y2);

// Intersection of the line through (x1, y1)-(x2, y2) with the line through
// (x3, y3)-(x4, y4). False, with X and Y unchanged, when the lines are
// parallel (|(x2 - x1)(y4 - y3) - (y2 - y1)(x4 - x3)| < 0.00001).
bool DIntersectionOfTwoLines(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                             double y4, double& X, double& Y);

// Whether segment (x1, y1)-(x2, y2) meets segment (x3, y3)-(x4, y4), in
// 32-bit arithmetic. False when the lines are parallel (the determinant
// (x2 - x1)(y4 - y3) - (y2 - y1)(x4 - x3) below 0.001 in size). Otherwise X, Y
// receive the intersection of the two lines, and the result is true when that
// point lies on both segments: with IncludeEnds false, strictly inside each
// segment's bounding box, so a crossing exactly at an end point does not
// count; with IncludeEnds true, inside or on the box. Along a vertical or
// horizontal segment (extent below 0.001) the fixed coordinate is compared
// with a tolerance of 0.001.
bool DoesSegmentIntersectSegment(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                                 bool IncludeEnds, float& X, float& Y);

// Angle of (X, Y) in radians, in (-pi, pi]: t = |atan(Y / X)| when |X| is at
// least 1e-7, else pi/2; then t = pi - t when X < 0 and t = -t when Y < 0.
// X = Y = 0 gives pi/2. (Y first, as in the usual atan2.)
double ATan2(double Y, double X);

}  // namespace modCartesian
