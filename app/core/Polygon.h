#pragma once
// Polygon: a latitude/longitude outline held as plane coordinates in kilometres
// about an origin (ZeroLat, ZeroLon). Vertices are kept as 32-bit integers of
// the kilometre value times 1000 (whole metres) at indexes 1..pointcount; the
// last vertex is joined back to the first.
//
// Axis 1 (x) is the east-west coordinate, axis 2 (y) the north-south one. In
// the program's local plane (GeoCalc's projection about the origin) x grows
// WESTWARD and y northward; BoundingRect's east/west outputs follow that.
// Some callers store other plane units (state outlines keep longitude and
// latitude as x and y); the class does not care.
//
// The vertex count is a signed 16-bit number: adding a vertex beyond 32767
// throws ErrObject 6 "Overflow" (modErrorTrap.h) instead of wrapping.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/core/CensusTypes.h"
#include "app/core/IPolygon.h"
#include "app/core/IPopulationSource.h"
#include "app/core/PlanePoint.h"
#include "app/core/VariantValue.h"
#include "platform/tools/GeoCalc.h"

class DrawSurface;
class RasterGrid;

// The vertex array that Polygon::Points gives and AddSequence, InsertSequence
// and AddPointArray take: single precision, bounds (0 To 2, 0 To n), vertices
// in kilometres in rows 1 (x) and 2 (y), row 0 and column 0 zero.
class PolyPointArray {
public:
    explicit PolyPointArray(int upper = 0)
        : upper_(upper < 0 ? 0 : upper), v_(3 * static_cast<std::size_t>(upper_ + 1), 0.0f)
    {
    }
    // The second upper bound n (the number of vertices held).
    int UpperBound() const { return upper_; }
    // row 0..2, col 0..n; throws std::out_of_range outside the bounds.
    float& operator()(int row, int col);
    float operator()(int row, int col) const;

private:
    int upper_;
    std::vector<float> v_;
};

class Polygon : public IPolygon {
public:
    static constexpr int kMaxPoints = 32767;

    Polygon() = default;

    // ---- attributes: keep whatever kind of value is assigned, unchecked ----
    VariantValue Name{std::string()};
    VariantValue Description{std::string()};
    VariantValue DataSource{std::string()};
    VariantValue DrawColor{std::int32_t{0}};
    VariantValue DrawWeight{std::int16_t{1}};
    VariantValue FillColor{std::int32_t{0xFFFFFF}};  // white; -1 means no fill

    // True while the census figures (P1Total, P4Data, P2Data, CensusBlocks)
    // are not worked out or out of date; every vertex or origin change sets it.
    bool fRecalcP1 = true;

    // ---- origin of the plane (decimal degrees) ----
    double ZeroLat() const { return zeroLat_; }
    double ZeroLon() const { return zeroLon_; }
    // Setting either ties the plane to the earth: about the origin, in the
    // projection of the program-wide GeoCalc as it stands then (SetPlaneEarth
    // names another).
    void SetZeroLat(double lat);
    void SetZeroLon(double lon);
    // The earth model of the plane's projection (GeoCalc::SphericalEarth), for
    // outlines built with a GeoCalc of their own.
    void SetPlaneEarth(bool spherical) { sphericalPlane_ = spherical; }
    bool PlaneSpherical() const { return sphericalPlane_; }
    // True once an origin was set: the vertices are places on the earth.
    bool OnEarth() const { return onEarth_; }
    // The plane of `other` (origin, earth model, on the earth or not), for a
    // polygon cut from it or built beside it.
    void TakePlaneOf(const Polygon& other);

    // ---- vertices ----
    std::int16_t pointcount() const override { return static_cast<std::int16_t>(pts_.size()); }
    // axis 1 (x) or 2 (y), index 1..pointcount; km (stored integer / 1000).
    // Throws std::out_of_range outside those bounds.
    float Point(int axis, int index) const override;
    // Stored vertex (0-based) in metres, for code that works on the integers.
    const std::array<std::int32_t, 2>& RawPoint(int zeroBasedIndex) const { return pts_.at(static_cast<std::size_t>(zeroBasedIndex)); }
    const std::vector<std::array<std::int32_t, 2>>& RawPoints() const { return pts_; }

    // A new array (0 To 2, 0 To pointcount) of the vertices in km.
    PolyPointArray Points() const;

    // Appends a vertex given in km; each coordinate is stored as x*1000
    // rounded to the nearest whole number (halves to even).
    void AddPoint(float x, float y);
    // Appends a vertex given as stored values (whole metres).
    void AddRawPoint(std::int32_t x_m, std::int32_t y_m);
    // Appends vertices 1..UpperBound of a Points array, in order.
    void AddPointArray(const PolyPointArray& points);
    // Appends points(., from) .. points(., to) in that order, stepping
    // backwards when to < from. Throws ErrObject 5 "Null Polygon" (source
    // "Polygon.AddSequence") when from or to lies outside 1..UpperBound, so
    // that no vertex could be taken.
    void AddSequence(const PolyPointArray& points, int from, int to);
    // The same sequence placed before the existing vertices; source
    // "Polygon.InsertSequence".
    void InsertSequence(const PolyPointArray& points, int from, int to);
    // Removes the last vertex (nothing when empty).
    void RemoveLastPoint();
    // Removes every vertex, sets the origin to 0, 0 and the attributes to
    // their defaults.
    void Clear();
    // Moves every vertex by dx, dy km.
    void Offset(double dx_km, double dy_km);

    // ---- measures ----
    // Area in km². A polygon on the earth (OnEarth) is measured from its
    // vertices' positions, taken back from the plane, on the earth the plane
    // placed them on (GeoCalc::OutlineArea_km2: the sphere of the spherical
    // plane, the WGS-84 ellipsoid of the flat-earth one), so the figure does
    // not depend on the origin (the job centre) the plane is built about; a
    // plain plane outline gets the absolute shoelace area of its vertices.
    float Area() const override;
    // The absolute shoelace area of the vertices in the plane, km².
    double PlaneArea() const;
    bool BoundingRect(float& north, float& east, float& south, float& west) const override;
    bool ContainsPoint(float x, float y) const override;
    // True when the point lies on one of the edges (closing edge included):
    // the two cross products of the edge's line equal within 0.001 and the
    // point within the edge's box grown by 0.001, ends included.
    bool OnEdge(float x, float y) const;

    // A new polygon that samples every edge (closing edge included): an edge
    // of length L km gets n = L / 0.25 + 1 points (nearest whole number,
    // halves to even), the first at its first vertex and then at steps of
    // L / n. The copy has the origin 0, 0 and default attributes.
    Polygon FilledDuplicate() const;
    // An exact copy (vertices, origin, attributes, census state).
    Polygon Duplicate() const { return *this; }

    // Points where an edge of this polygon crosses an edge of the other, in
    // this polygon's edge order (both in the same plane). Touching at a
    // vertex counts once.
    std::vector<PlanePoint> CrossingPoints(const Polygon& other) const;
    // True when the two outlines cross or touch anywhere.
    bool EdgesCross(const Polygon& other) const;
    // True when the whole of `inner` lies inside this polygon: every vertex of
    // inner inside (or on the outline) AND no edge of inner passing outside,
    // which for a non-convex outline needs the edge test too.
    bool ContainsPolygon(const Polygon& inner) const;

    // ---- drawing ----
    // How Draw treats the closing edge (last vertex back to the first) when
    // `closed` is false: left out, or drawn dotted with weight 1 (the
    // drawing tool shows the edge that will close a polygon being drawn).
    enum class OpenEdge { Omit, Dotted };
    // Draws the outline on the target in `color` (&H00BBGGRR) with DrawWidth
    // set to DrawWeight. When refLat and refLon both differ from 999 every
    // vertex is shifted by the position of this polygon's origin about
    // (refLat, refLon) in the plane of `geo`, so outlines built about
    // different origins land on one map; else the vertices are drawn as they
    // are. With `closed` the closing edge is drawn like the others; with
    // `refresh` the target is refreshed at the end. The target's draw width,
    // style and mode are as before afterwards.
    void Draw(DrawSurface& target, std::int32_t color, double refLat, double refLon, bool refresh = false,
              bool closed = false, OpenEdge openEdge = OpenEdge::Omit,
              const GeoCalc& geo = GeoCalc::Instance()) const;

    // ---- population from a grid ----
    // Sum of the grid's positive values at its sample points (cell centres,
    // row by row at the grid's own resolution) that lie inside the outline,
    // rounded to a whole number. The outline is taken about (ZeroLat,
    // ZeroLon) in the plane of `geo`. Errors of the grid propagate; a partial
    // sum is never returned as the answer.
    std::int32_t CalcPop(const RasterGrid& grid, const GeoCalc& geo = GeoCalc::Instance()) const;

    // ---- latitude/longitude helpers for the census and grid work ----
    // The latitude/longitude box of the vertices (decimal degrees, east
    // positive), each vertex taken back from the plane about (ZeroLat,
    // ZeroLon). False for a polygon without vertices.
    bool LatLonBox(double& northLat, double& southLat, double& eastLon, double& westLon,
                   const GeoCalc& geo = GeoCalc::Instance()) const;
    // The one rule for a point given by latitude and longitude (a census
    // block, a ZIP centre, a station, a field measurement): the point taken
    // into the polygon's plane about (ZeroLat, ZeroLon) by `geo`, north as y
    // and west as x, then ContainsPoint (a point on the outline is inside).
    // Every count of points in a polygon goes through it, so two studies of
    // one outline count the same points.
    bool ContainsLatLon(double lat_deg, double lon_deg, const GeoCalc& geo = GeoCalc::Instance()) const;
    // The candidates (e.g. the census blocks of the box above) whose point
    // lies inside the polygon, in ascending RecNo.
    std::vector<CensusBlock_Type> BlocksInside(std::span<const CensusBlock_Type> candidates,
                                               const GeoCalc& geo = GeoCalc::Instance()) const;

    // ---- census figures (through the installed IPopulationSource) ----
    // Total census population inside; -1 (kNoCensusBlocks) when the blocks
    // cannot be determined or no source is installed. Worked out again when
    // fRecalcP1 is set. Callers that add totals use PopulationSum.
    std::int32_t P1Total();
    // One record per block inside; one all-zero record when the blocks cannot
    // be determined; empty for a census without P4 data.
    std::vector<P4_Type> P4Data();
    // 2010 all-ages records, same rules.
    std::vector<P4_Type> P2Data();
    // Blocks of the census in use inside the polygon; empty when none or
    // when the search fails.
    std::vector<CensusBlock_Type> CensusBlocks();

private:
    void Changed()
    {
        fRecalcP1 = true;
        p4_.reset();
        p2_.reset();
        blocks_.reset();
    }
    using CensusRecordQuery = std::optional<std::vector<P4_Type>> (IPopulationSource::*)(const Polygon&);
    std::vector<P4_Type> CensusRecords(std::optional<std::vector<P4_Type>>& cache, CensusRecordQuery query);
    static std::array<std::int32_t, 2> ToStored(float x, float y, const char* source);
    std::vector<std::array<std::int32_t, 2>> TakeSequence(const PolyPointArray& points, int from, int to,
                                                          const char* source) const;
    void AppendStored(const std::array<std::int32_t, 2>& p, const char* source);
    void TieToEarth();

    bool onEarth_ = false;
    bool sphericalPlane_ = false;
    double zeroLat_ = 0.0;
    double zeroLon_ = 0.0;
    std::vector<std::array<std::int32_t, 2>> pts_;

    // Census figures kept until the outline changes.
    std::int32_t p1_ = kNoCensusBlocks;
    std::optional<std::vector<P4_Type>> p4_;
    std::optional<std::vector<P4_Type>> p2_;
    std::optional<std::vector<CensusBlock_Type>> blocks_;
};
