// An off-centre, lopsided outline for the tests of points in a polygon, and
// points that only the right axis order and signs put inside.
//
// The outline lies in the program's plane about 41 N 96 W (x west, y north,
// km): the rectangle 3..5 km west by 10..14 km north, away from the origin
// and from both axes, so a point with north and west swapped, with west taken
// as east or with north taken as south falls outside it. Each decoy below is
// the image of the inside point under one of those slips.
//
// Latitudes and longitudes by the flat-earth rule of 47 CFR 73.208(c) worked
// by hand (km per degree at the mean latitude: 111.054 of latitude and 84.01
// of longitude at 41.05 N), to 1e-5 degree; every point lies at least 1 km
// from the outline, far beyond any projection's difference.
#pragma once

#include "app/core/Polygon.h"

#include <array>

namespace offcentre {

inline constexpr double kOriginLat = 41.0, kOriginLon = -96.0;

struct ShapePoint {
    const char* name;
    double lat, lon;
    bool inside;
};

inline constexpr std::array<ShapePoint, 4> kPoints{{
    {"12 km north, 4 km west (inside)", 41.10806, -96.04758, true},
    {"north and west swapped: 4 km north, 12 km west", 41.03602, -96.14266, false},
    {"west taken as east: 12 km north, 4 km east", 41.10806, -95.95242, false},
    {"north taken as south: 12 km south, 4 km west", 40.89194, -96.04750, false},
}};

// The outline, counter-clockwise on the map (x grows westward).
inline Polygon Shape()
{
    Polygon p;
    p.SetZeroLat(kOriginLat);
    p.SetZeroLon(kOriginLon);
    p.AddPoint(3.0f, 10.0f);
    p.AddPoint(5.0f, 10.0f);
    p.AddPoint(5.0f, 14.0f);
    p.AddPoint(3.0f, 14.0f);
    return p;
}

}  // namespace offcentre
