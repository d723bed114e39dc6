#pragma once
// Contour: a station contour, a closed outline of 360 points (one per whole
// degree of bearing) around its centre, held as a Polygon in the kilometre
// plane of a projection origin (x west, y north; see Polygon.h).
//
// Two contours, or a contour and a polygon, can only be compared when both
// were built about the same origin; the comparing members check it.

#include <cstdint>
#include <span>
#include <vector>

#include "app/core/IPolygon.h"
#include "app/core/PlanePoint.h"
#include "app/core/Polygon.h"
#include "platform/tools/GeoCalc.h"

class DrawSurface;
class RasterGrid;

class Contour : public IPolygon {
public:
    static constexpr int kRadials = 360;

    // The contour's outline; its ZeroLat/ZeroLon are the projection origin.
    Polygon MyPolygon;
    // The centre given to Create (decimal degrees).
    double MyCenterLat = 0.0;
    double MyCenterLon = 0.0;

    // Clears the contour and builds it from 360 radial distances: point k is
    // radials[k] km from the centre on the true bearing of k degrees
    // (GeoCalc::DestinationPoint), projected into the plane about the origin
    // (GeoCalc::LatLonToKm: x west, y north). `count` is not used (callers pass
    // the record's radial count); the outline always has 360 points. Throws
    // ErrObject 9 when fewer than 360 distances are given.
    void Create(std::int16_t count, std::span<const float> radials, double centerLon, double centerLat,
                double zeroLon, double zeroLat, const GeoCalc& geo = GeoCalc::Instance());

    // Empties the contour (no points, origin and centre 0, 0).
    void Clear();

    // The centre projected into the contour's plane (km, x west, y north).
    PlanePoint CenterXY() const { return centerXY_; }

    // ---- IPolygon, through MyPolygon ----
    std::int16_t pointcount() const override { return MyPolygon.pointcount(); }
    float Point(int axis, int index) const override { return MyPolygon.Point(axis, index); }
    float Area() const override { return MyPolygon.Area(); }
    bool BoundingRect(float& north, float& east, float& south, float& west) const override
    {
        return MyPolygon.BoundingRect(north, east, south, west);
    }
    bool ContainsPoint(float x, float y) const override { return MyPolygon.ContainsPoint(x, y); }

    // Draws the closed outline in `color`, in the contour's own plane.
    void Draw(DrawSurface& target, std::int32_t color) const
    {
        MyPolygon.Draw(target, color, 999.0, 999.0, false, true);
    }

    // Population of the grid inside the contour (Polygon::CalcPop).
    std::int32_t CalcPop(const RasterGrid& grid, const GeoCalc& geo = GeoCalc::Instance()) const
    {
        return MyPolygon.CalcPop(grid, geo);
    }

    // The overlap of this contour and another built about the same origin.
    // `pieces` receives the overlap polygons (0-based here; the count is the
    // number the callers index 1..n) and the count is returned:
    //   0 (pieces empty) when the bounding rectangles do not meet or nothing
    //     overlaps;
    //   1 with a copy of the other's MyPolygon when the whole of the other
    //     lies inside this one; else 1 with a copy of this MyPolygon when the
    //     whole of this lies inside the other (both tested with edges, not
    //     vertices alone, so a non-convex outline is not taken as contained);
    //   otherwise the pieces of the common area (see IntersectPolygons).
    // Pieces carry this contour's origin. Throws ErrObject 5 when the origins
    // differ.
    std::int16_t IntersectionWithContour(const Contour& other, std::vector<Polygon>& pieces) const;
    // The overlap of the contour with a polygon of the same origin; 0 when the
    // polygon has no points or the bounding rectangles do not meet.
    std::int16_t IntersectionWithPoly(const Polygon& poly, std::vector<Polygon>& pieces) const;

    // Where this contour's outline crosses the other's:
    //   0 when the bounding rectangles do not meet (or no crossing is found);
    //  -1 when the whole of the other lies inside this one;
    //  -2 when the whole of this lies inside the other;
    //   else the number of crossing points, whose latitudes and longitudes
    //   (decimal degrees) fill lats and lons (0-based here).
    // Containment is tested with the edges as well as the vertices. Throws
    // ErrObject 5 when the origins differ.
    std::int16_t ContourCrossingPoints(const Contour& other, std::vector<double>& lats, std::vector<double>& lons,
                                       const GeoCalc& geo = GeoCalc::Instance()) const;

private:
    PlanePoint centerXY_;
};

// The common area of two outlines in the same plane (Clipper, even-odd
// fill), one Polygon per separate piece, with the origin of `a`. Two simple
// outlines meet in pieces without holes; holes that a self-crossing outline
// could produce are not returned.
std::vector<Polygon> IntersectPolygons(const Polygon& a, const Polygon& b);
