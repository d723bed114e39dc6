#pragma once
// LineSegment: the plain value implementation of ILineSegment.

#include "app/core/ILineSegment.h"

class LineSegment : public ILineSegment {
public:
    LineSegment() = default;
    LineSegment(double x1, double y1, double x2, double y2) : a_{x1, y1}, b_{x2, y2} {}
    LineSegment(PlanePoint a, PlanePoint b) : a_(a), b_(b) {}

    void SetStartPoint(PlanePoint p) { a_ = p; }
    void SetEndPoint(PlanePoint p) { b_ = p; }

    PlanePoint StartPoint() const override { return a_; }
    PlanePoint EndPoint() const override { return b_; }
    double Magnitude() const override;
    double Angle() const override;
    bool ContainsPoint(double x, double y, double tolerance = 0.001) const override;
    bool Intersects(const ILineSegment& other, bool includeEnds, PlanePoint& at) const override;

    // Distance from the point to the nearest point of the segment, km.
    double DistanceTo(double x, double y) const;
    // The point at fraction t (0 start, 1 end) along the segment.
    PlanePoint PointAt(double t) const { return {a_.x + t * (b_.x - a_.x), a_.y + t * (b_.y - a_.y)}; }

private:
    PlanePoint a_;
    PlanePoint b_;
};
