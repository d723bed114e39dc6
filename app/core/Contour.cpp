/*
 * Builds contour outlines in the kilometre plane and compares them. The comparing methods run from
 * cheap to costly: origins must agree, bounding rectangles must meet, containment is tested
 * between two contours, and only then are outlines clipped or their crossings searched. Clipping
 * works on the polygons' raw integer points, so the pieces come back in the units they went in
 * with.
 */
#include "app/core/Contour.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <polyclipping/clipper.hpp>

#include "app/core/modErrorTrap.h"

namespace {

constexpr long kErrInvalidCall = 5;
constexpr long kErrSubscript = 9;

// Rectangles that only touch count as meeting, and an outline without a rectangle meets nothing.
// Example in x: a from 2 (east) to 10 (west) and b from 8 to 15 meet, since 10 >= 8 and 15 >= 2.
bool RectsMeet(const IPolygon& a, const IPolygon& b)
{
    float an = 0, ae = 0, as = 0, aw = 0, bn = 0, be = 0, bs = 0, bw = 0;
    if (!a.BoundingRect(an, ae, as, aw) || !b.BoundingRect(bn, be, bs, bw))
        return false;
    // x grows westward: east is the small x, west the large one.
    return an >= bs && bn >= as && aw >= be && bw >= ae;
}

// Plane coordinates are offsets from the origin, so with different origins equal numbers would
// mean different places. The tolerance is roughly a tenth of a millimetre on the ground.
void RequireSameOrigin(const Polygon& a, const Polygon& b, const char* source)
{
    constexpr double tol = 1e-9;  // degrees
    if (std::fabs(a.ZeroLat() - b.ZeroLat()) > tol || std::fabs(a.ZeroLon() - b.ZeroLon()) > tol)
        throw ErrObject(kErrInvalidCall, "Outlines built about different origins", source);
}

ClipperLib::Path ToPath(const Polygon& p)
{
    ClipperLib::Path path;
    path.reserve(p.RawPoints().size());
    for (const auto& v : p.RawPoints())
        path.emplace_back(v[0], v[1]);
    return path;
}

}  // namespace

std::vector<Polygon> IntersectPolygons(const Polygon& a, const Polygon& b)
{
    std::vector<Polygon> pieces;
    if (a.pointcount() < 3 || b.pointcount() < 3)
        return pieces;
    ClipperLib::Clipper clipper;
    clipper.AddPath(ToPath(a), ClipperLib::ptSubject, true);
    clipper.AddPath(ToPath(b), ClipperLib::ptClip, true);
    ClipperLib::PolyTree tree;
    if (!clipper.Execute(ClipperLib::ctIntersection, tree, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd))
        return pieces;
    for (const ClipperLib::PolyNode* node = tree.GetFirst(); node; node = node->GetNext()) {
        // The common area of two simple outlines has no holes (the union of
        // their two connected outsides is connected); a hole can only come
        // from a self-crossing outline and is left out.
        if (node->IsHole() || node->Contour.size() < 3)
            continue;
        Polygon piece;
        // The raw points below are coordinates in a's plane, so the piece must carry that plane
        // for them to mean the same places.
        piece.TakePlaneOf(a);
        for (const auto& ip : node->Contour)
            piece.AddRawPoint(static_cast<std::int32_t>(ip.X), static_cast<std::int32_t>(ip.Y));
        pieces.push_back(std::move(piece));
    }
    return pieces;
}

void Contour::Create(std::int16_t /*count: the outline always has 360 points*/, std::span<const float> radials,
                     double centerLon, double centerLat, double zeroLon, double zeroLat, const GeoCalc& geo)
{
    // Tested before Clear, so a call that throws here leaves the previous contour as it was.
    // Distances beyond the first 360 are ignored.
    if (radials.size() < static_cast<std::size_t>(kRadials))
        throw ErrObject(kErrSubscript, "Subscript out of range: " + std::to_string(radials.size()) +
                                           " radial distances, 360 needed", "Contour.Create");
    Clear();
    MyCenterLat = centerLat;
    MyCenterLon = centerLon;
    MyPolygon.SetZeroLat(zeroLat);
    MyPolygon.SetZeroLon(zeroLon);
    MyPolygon.SetPlaneEarth(geo.SphericalEarth());
    double north = 0.0, west = 0.0;
    geo.LatLonToKm(zeroLat, zeroLon, centerLat, centerLon, north, west);
    centerXY_ = {west, north};
    for (int k = 0; k < kRadials; ++k) {
        double lat = 0.0, lon = 0.0;
        // With the origin at the centre, k = 90 and 10 km give a point due east, at x about -10
        // and y about 0.
        geo.DestinationPoint(centerLat, centerLon, lat, lon, radials[static_cast<std::size_t>(k)], k);
        geo.LatLonToKm(zeroLat, zeroLon, lat, lon, north, west);
        MyPolygon.AddPoint(static_cast<float>(west), static_cast<float>(north));
    }
}

void Contour::Clear()
{
    MyPolygon.Clear();
    MyCenterLat = 0.0;
    MyCenterLon = 0.0;
    centerXY_ = {};
}

std::int16_t Contour::IntersectionWithContour(const Contour& other, std::vector<Polygon>& pieces) const
{
    pieces.clear();
    RequireSameOrigin(MyPolygon, other.MyPolygon, "Contour.IntersectionWithContour");
    if (!RectsMeet(*this, other))
        return 0;
    // A contained contour is returned as a copy, without clipping. When both tests fail, the
    // outlines may cross or merely lie near each other, and the clipper decides, possibly with no
    // pieces.
    if (MyPolygon.ContainsPolygon(other.MyPolygon)) {
        pieces.push_back(other.MyPolygon);
        return 1;
    }
    if (other.MyPolygon.ContainsPolygon(MyPolygon)) {
        pieces.push_back(MyPolygon);
        return 1;
    }
    pieces = IntersectPolygons(MyPolygon, other.MyPolygon);
    return static_cast<std::int16_t>(pieces.size());
}

std::int16_t Contour::IntersectionWithPoly(const Polygon& poly, std::vector<Polygon>& pieces) const
{
    pieces.clear();
    // An empty polygon returns before the origin check, so it gives 0 whatever its origin instead
    // of throwing.
    if (poly.pointcount() == 0)
        return 0;
    RequireSameOrigin(MyPolygon, poly, "Contour.IntersectionWithPoly");
    if (!RectsMeet(MyPolygon, poly))
        return 0;
    pieces = IntersectPolygons(MyPolygon, poly);
    return static_cast<std::int16_t>(pieces.size());
}

std::int16_t Contour::ContourCrossingPoints(const Contour& other, std::vector<double>& lats,
                                            std::vector<double>& lons, const GeoCalc& geo) const
{
    lats.clear();
    lons.clear();
    RequireSameOrigin(MyPolygon, other.MyPolygon, "Contour.ContourCrossingPoints");
    if (!RectsMeet(*this, other))
        return 0;
    // The negative codes leave both lists empty, so callers must test the sign before using the
    // result as a count.
    if (MyPolygon.ContainsPolygon(other.MyPolygon))
        return -1;
    if (other.MyPolygon.ContainsPolygon(MyPolygon))
        return -2;
    const auto points = MyPolygon.CrossingPoints(other.MyPolygon);
    for (const auto& p : points) {
        double lat = 0.0, lon = 0.0;
        // Plane x grows westward; LocalToLatLon takes an eastward offset.
        geo.LocalToLatLon(MyPolygon.ZeroLat(), MyPolygon.ZeroLon(), p.y, -p.x, lat, lon);
        lats.push_back(lat);
        lons.push_back(lon);
    }
    // The returned count is capped at what 16 bits can hold; the lists still receive every point.
    return static_cast<std::int16_t>(std::min<std::size_t>(points.size(), 32767));
}
