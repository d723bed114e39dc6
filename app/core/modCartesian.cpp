/*
 * Answers plane-geometry questions with cross products of coordinate differences. Both
 * intersection routines first form the determinant of the two directions, give up when it is near
 * zero, and otherwise solve for a fraction along the first line. The line version stops there; the
 * segment version works in single precision and then passes the point to a box test for both
 * segments. No state is kept, so calls may come in any order.
 */
#include "app/core/modCartesian.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace modCartesian {

float CartesianDistance(float x1, float y1, float x2, float y2)
{
    const float dx = x2 - x1;
    const float dy = y2 - y1;
    return std::sqrt(dx * dx + dy * dy);
}

// The product is twice the area of the triangle of the three points, so the tolerance is an area:
// the farther apart the two line points are, the closer the third must lie. Coincident line points
// give 0 and thus true.
bool DIsPointInLine(double x, double y, double x1, double y1, double x2, double y2)
{
    return std::fabs((y - y1) * (x2 - x1) - (x - x1) * (y2 - y1)) < 0.00001;
}

bool DIntersectionOfTwoLines(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                             double y4, double& X, double& Y)
{
    const double den = (x2 - x1) * (y4 - y3) - (y2 - y1) * (x4 - x3);
    if (std::fabs(den) < 0.00001)
        return false;
    // Fraction of the way from point 1 to point 2. For (0,0)-(4,0) and (1,-1)-(1,1), den is 8 and
    // ua 2/8 = 0.25, giving (1, 0). Values outside 0 to 1 are kept, as the lines are infinite.
    const double ua = ((x4 - x3) * (y1 - y3) - (y4 - y3) * (x1 - x3)) / den;
    X = x1 + ua * (x2 - x1);
    Y = y1 + ua * (y2 - y1);
    return true;
}

namespace {

constexpr float kTol = 0.001f;

// Whether (X, Y), already known to be on the segment's line, lies on the
// segment (a, b) under the rules of DoesSegmentIntersectSegment.
bool OnSegment(float ax, float ay, float bx, float by, float X, float Y, bool includeEnds)
{
    const float lox = std::min(ax, bx), hix = std::max(ax, bx);
    const float loy = std::min(ay, by), hiy = std::max(ay, by);
    const auto within = [includeEnds](float v, float lo, float hi) {
        return includeEnds ? (v >= lo && v <= hi) : (v > lo && v < hi);
    };
    // A vertical or horizontal segment has a box of almost no width, where the strict comparison
    // could not succeed, so its fixed coordinate gets a tolerance instead.
    const bool vertical = hix - lox < kTol;
    const bool horizontal = hiy - loy < kTol;
    if (vertical && horizontal)  // a point-like segment
        return includeEnds && std::fabs(X - ax) < kTol && std::fabs(Y - ay) < kTol;
    if (vertical)
        return std::fabs(X - ax) < kTol && within(Y, loy, hiy);
    if (horizontal)
        return std::fabs(Y - ay) < kTol && within(X, lox, hix);
    return within(X, lox, hix) && within(Y, loy, hiy);
}

}  // namespace

bool DoesSegmentIntersectSegment(float x1, float y1, float x2, float y2, float x3, float y3, float x4, float y4,
                                 bool IncludeEnds, float& X, float& Y)
{
    const float den = (x2 - x1) * (y4 - y3) - (y2 - y1) * (x4 - x3);
    if (std::fabs(den) < kTol)
        return false;
    const float ua = ((x4 - x3) * (y1 - y3) - (y4 - y3) * (x1 - x3)) / den;
    X = x1 + ua * (x2 - x1);
    Y = y1 + ua * (y2 - y1);
    // X and Y are already written here, even when the result is false.
    return OnSegment(x1, y1, x2, y2, X, Y, IncludeEnds) && OnSegment(x3, y3, x4, y4, X, Y, IncludeEnds);
}

double ATan2(double Y, double X)
{
    // The small-X branch avoids dividing by zero. The signs then choose the quadrant: Y = -1, X =
    // -1 gives pi/4, then 3pi/4, then -3pi/4.
    double t = std::fabs(X) >= 1e-7 ? std::fabs(std::atan(Y / X)) : std::numbers::pi / 2.0;
    if (X < 0)
        t = std::numbers::pi - t;
    if (Y < 0)
        t = -t;
    return t;
}

}  // namespace modCartesian
