#pragma once
// ILineSegment: a straight piece of the kilometre plane between two end points
// (see Polygon.h for the axes), as the drawing and hit-test code sees it.

#include "app/core/PlanePoint.h"

class ILineSegment {
public:
    virtual ~ILineSegment() = default;

    virtual PlanePoint StartPoint() const = 0;
    virtual PlanePoint EndPoint() const = 0;
    // Length, km.
    virtual double Magnitude() const = 0;
    // Direction from the start to the end, radians in (-pi, pi], measured from
    // the +x axis toward +y (modCartesian::ATan2 of the differences).
    virtual double Angle() const = 0;
    // True when the point lies on the segment: within `tolerance` km of the
    // segment, end points included.
    virtual bool ContainsPoint(double x, double y, double tolerance = 0.001) const = 0;
    // True when the two segments meet; `at` receives the meeting point. With
    // includeEnds false a meeting exactly at an end point does not count.
    // Parallel segments (overlapping or not) report false.
    virtual bool Intersects(const ILineSegment& other, bool includeEnds, PlanePoint& at) const = 0;

protected:
    ILineSegment() = default;
    ILineSegment(const ILineSegment&) = default;
    ILineSegment& operator=(const ILineSegment&) = default;
};
