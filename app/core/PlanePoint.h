#pragma once
// A point of the kilometre plane (see Polygon.h for the axes).

struct PlanePoint {
    double x = 0.0;
    double y = 0.0;
    bool operator==(const PlanePoint&) const = default;
};
