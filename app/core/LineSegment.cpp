/*
 * Answers length, direction, distance and crossing questions by treating a segment as its start
 * plus t times the difference to its end, with t from 0 to 1. The nearest point and the crossing
 * point both come from PointAt.
 */
#include "app/core/LineSegment.h"

#include <algorithm>
#include <cmath>

#include "app/core/modCartesian.h"

double LineSegment::Magnitude() const
{
    return std::hypot(b_.x - a_.x, b_.y - a_.y);
}

double LineSegment::Angle() const
{
    return modCartesian::ATan2(b_.y - a_.y, b_.x - a_.x);
}

double LineSegment::DistanceTo(double x, double y) const
{
    const double dx = b_.x - a_.x, dy = b_.y - a_.y;
    const double len2 = dx * dx + dy * dy;
    double t = 0.0;
    // With zero length t stays 0, so the distance is measured to the start point and nothing is
    // divided by zero.
    if (len2 > 0.0)
        t = std::clamp(((x - a_.x) * dx + (y - a_.y) * dy) / len2, 0.0, 1.0);
    const PlanePoint p = PointAt(t);
    return std::hypot(x - p.x, y - p.y);
}

bool LineSegment::ContainsPoint(double x, double y, double tolerance) const
{
    return DistanceTo(x, y) <= tolerance;
}

bool LineSegment::Intersects(const ILineSegment& other, bool includeEnds, PlanePoint& at) const
{
    const PlanePoint c = other.StartPoint(), d = other.EndPoint();
    const double rx = b_.x - a_.x, ry = b_.y - a_.y;
    const double sx = d.x - c.x, sy = d.y - c.y;
    const double den = rx * sy - ry * sx;
    const double scale = std::max({std::fabs(rx), std::fabs(ry), std::fabs(sx), std::fabs(sy)});
    // The cross product grows with the square of the lengths, so the parallel limit does too.
    if (scale == 0.0 || std::fabs(den) <= 1e-12 * scale * scale)
        return false;
    // For (0,0)-(4,0) against (1,-1)-(1,3), den is 16, t and u are both 0.25, and the meeting
    // point is (1,0).
    const double t = ((c.x - a_.x) * sy - (c.y - a_.y) * sx) / den;
    const double u = ((c.x - a_.x) * ry - (c.y - a_.y) * rx) / den;
    constexpr double eps = 1e-12;
    const bool onBoth = includeEnds ? (t >= -eps && t <= 1 + eps && u >= -eps && u <= 1 + eps)
                                    : (t > eps && t < 1 - eps && u > eps && u < 1 - eps);
    if (!onBoth)
        return false;
    at = PointAt(t);
    return true;
}
