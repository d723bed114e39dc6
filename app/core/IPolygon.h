#pragma once
// IPolygon: the read-only view of a closed plane outline shared by Polygon and
// Contour, so that containment, extent and area code can take either.
//
// Plane coordinates are kilometres about the outline's origin. Axis 1 (x) is
// the east-west coordinate and axis 2 (y) the north-south one; outlines built
// with GeoCalc's local projection have x growing WESTWARD and y northward.

#include <cstdint>

class IPolygon {
public:
    virtual ~IPolygon() = default;

    // Number of vertices (never above 32767).
    virtual std::int16_t pointcount() const = 0;
    // Coordinate of vertex index (1..pointcount) on axis 1 (x) or 2 (y), km.
    virtual float Point(int axis, int index) const = 0;
    // Area inside the outline, km².
    virtual float Area() const = 0;
    // Extent grown by 1 km on every side: north = max y + 1, south = min y - 1,
    // east = min x - 1, west = max x + 1 (x grows westward). Returns false, with
    // north < south and east > west, for an outline without vertices.
    virtual bool BoundingRect(float& north, float& east, float& south, float& west) const = 0;
    // True inside by the even-odd crossing rule or on an edge (closing edge
    // included); false for fewer than three vertices.
    virtual bool ContainsPoint(float x, float y) const = 0;

protected:
    IPolygon() = default;
    IPolygon(const IPolygon&) = default;
    IPolygon& operator=(const IPolygon&) = default;
};
