/*
 * Keeps an outline as whole-metre vertices about an origin and answers geometric, area and
 * population questions from them. Vertices given in km pass through ToStored, which rounds and
 * range-checks them, and an edit of vertices or origin drops the kept census figures. Point tests
 * end in ContainsPoint: ContainsLatLon first projects a latitude and longitude into the plane, and
 * BlocksInside and CalcPop build on it. The crossing tests share EdgeAt, BoxesMeet and SegmentHit.
 * The census getters turn to the one source held in SourceSlot when nothing is kept, so it has to
 * be installed before they can give figures.
 */
#include "app/core/Polygon.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "app/core/modErrorTrap.h"
#include "platform/geodata/RasterGrid.h"

// ---------------------------------------------------------------------------
// PolyPointArray

float& PolyPointArray::operator()(int row, int col)
{
    if (row < 0 || row > 2 || col < 0 || col > upper_)
        throw std::out_of_range("Points array index out of range");
    // Row-major with upper_ + 1 columns to a row, since column 0 exists too: with upper_ 4, (2, 3)
    // is element 2 * 5 + 3 = 13 of 15.
    return v_[static_cast<std::size_t>(row) * static_cast<std::size_t>(upper_ + 1) + static_cast<std::size_t>(col)];
}

float PolyPointArray::operator()(int row, int col) const
{
    // The other overload only checks and indexes, so casting const away changes nothing here, and
    // the value leaves as a copy.
    return const_cast<PolyPointArray&>(*this)(row, col);
}

// ---------------------------------------------------------------------------
// Population source

namespace {
std::shared_ptr<IPopulationSource>& SourceSlot()
{
    // Function-local, so it is built on first use and does not depend on the order in which other
    // translation units initialise their globals.
    static std::shared_ptr<IPopulationSource> source;
    return source;
}

// A double, so dividing a stored integer by it keeps the fraction: 1500 becomes 1.5 km.
constexpr double kMetresPerKm = 1000.0;
// Classic run-time error numbers.
constexpr long kErrInvalidCall = 5;  // "Null Polygon"
constexpr long kErrOverflow = 6;

// Edge of stored vertices i -> i+1 (the last joined back to the first), in km.
struct Edge {
    double x1, y1, x2, y2;
};

// The modulo makes the closing edge, so p must not be empty. One vertex gives a zero-length edge;
// two give the same segment twice, once each way.
inline Edge EdgeAt(const std::vector<std::array<std::int32_t, 2>>& p, std::size_t i)
{
    const auto& a = p[i];
    const auto& b = p[(i + 1) % p.size()];
    return {a[0] / kMetresPerKm, a[1] / kMetresPerKm, b[0] / kMetresPerKm, b[1] / kMetresPerKm};
}

// On-edge rule: the point on the edge's line (the two cross products equal
// within 0.001) and within the edge's box grown by 0.001, ends included.
inline bool PointOnEdge(const Edge& e, double x, double y)
{
    constexpr double tol = 0.001;
    if (x < std::min(e.x1, e.x2) - tol || x > std::max(e.x1, e.x2) + tol || y < std::min(e.y1, e.y2) - tol ||
        y > std::max(e.y1, e.y2) + tol)
        return false;
    // The cross product is the edge's length times the point's distance from its line, so the
    // distance allowed shrinks as edges grow: 0.1 m on a 10 km edge. On a zero-length edge it is 0
    // and the box test alone decides.
    return std::fabs((y - e.y1) * (e.x2 - e.x1) - (x - e.x1) * (e.y2 - e.y1)) <= tol;
}

// Segment intersection in double precision with end points included. Returns
// the parameter along the first segment (0..1) and the point; nothing for
// parallel or disjoint segments. eps guards the parameter range.
struct Hit {
    // Parameter along the first segment; u is the one along the second. Either may lie outside
    // 0..1 by up to eps, so a caller that needs the strict range clamps it.
    double t;
    double u;
    PlanePoint p;
};

std::optional<Hit> SegmentHit(const Edge& a, const Edge& b)
{
    const double dax = a.x2 - a.x1, day = a.y2 - a.y1;
    const double dbx = b.x2 - b.x1, dby = b.y2 - b.y1;
    const double den = dax * dby - day * dbx;
    // Squared below, this makes the parallel test relative to the size of the edges rather than an
    // absolute area. The 1e-12 floor keeps it above zero when both edges have no length. Collinear
    // edges that overlap count as parallel too and give no hit.
    const double scale = std::max({std::fabs(dax), std::fabs(day), std::fabs(dbx), std::fabs(dby), 1e-12});
    if (std::fabs(den) <= 1e-12 * scale * scale)
        return std::nullopt;  // parallel or degenerate
    // Cramer's rule for a + t * da = b + u * db. Example: a from (0,0) to (4,0) and b from (1,-1)
    // to (1,3) give den 16, t = 4/16 = 0.25 and u = 4/16 = 0.25, so the point is (1,0).
    const double t = ((b.x1 - a.x1) * dby - (b.y1 - a.y1) * dbx) / den;
    const double u = ((b.x1 - a.x1) * day - (b.y1 - a.y1) * dax) / den;
    constexpr double eps = 1e-9;
    if (t < -eps || t > 1 + eps || u < -eps || u > 1 + eps)
        return std::nullopt;
    return Hit{t, u, {a.x1 + t * dax, a.y1 + t * day}};
}

// Cheap rejection before SegmentHit. The comparisons include equality because boxes that only
// touch may belong to edges that share an end point, which counts as a hit.
bool BoxesMeet(const Edge& a, const Edge& b)
{
    return std::max(a.x1, a.x2) >= std::min(b.x1, b.x2) && std::max(b.x1, b.x2) >= std::min(a.x1, a.x2) &&
           std::max(a.y1, a.y2) >= std::min(b.y1, b.y2) && std::max(b.y1, b.y2) >= std::min(a.y1, a.y2);
}

}  // namespace

std::int32_t gCurrentCensus = 2;
bool gCensusAvailable = true;

// Replaces the source for the whole program; null removes it. Figures that a polygon already keeps
// are not dropped by this, only by a change to that polygon.
void SetPopulationSource(std::shared_ptr<IPopulationSource> source)
{
    SourceSlot() = std::move(source);
}

std::shared_ptr<IPopulationSource> PopulationSource()
{
    // Returned as a shared_ptr copy, so the source stays alive through a caller's query even if
    // another is installed meanwhile.
    return SourceSlot();
}

// ---------------------------------------------------------------------------
// Polygon: origin and vertices

void Polygon::SetZeroLat(double lat)
{
    // The vertices keep their plane coordinates, so a new origin moves the outline on the earth
    // rather than describing the same place anew.
    zeroLat_ = lat;
    TieToEarth();
    Changed();
}

void Polygon::SetZeroLon(double lon)
{
    zeroLon_ = lon;
    TieToEarth();
    Changed();
}

void Polygon::TakePlaneOf(const Polygon& other)
{
    // Copied field by field because the setters would tie the plane to the earth and take the
    // program-wide model. A plain plane thus stays plain. The vertices are not converted.
    zeroLat_ = other.zeroLat_;
    zeroLon_ = other.zeroLon_;
    onEarth_ = other.onEarth_;
    sphericalPlane_ = other.sphericalPlane_;
    Changed();
}

void Polygon::TieToEarth()
{
    // Only the first origin set picks the earth model; later changes keep it, so the latitude and
    // longitude setters cannot end up with different models. SetPlaneEarth has to come after that
    // first setting, or its choice is overwritten here.
    if (onEarth_)
        return;
    onEarth_ = true;
    sphericalPlane_ = GeoCalc::Instance().SphericalEarth();
}

float Polygon::Point(int axis, int index) const
{
    // Callers count axes and vertices from 1, the storage from 0, hence the two subtractions
    // below.
    if (axis < 1 || axis > 2 || index < 1 || index > static_cast<int>(pts_.size()))
        throw std::out_of_range("Polygon.Point: index out of range");
    return static_cast<float>(pts_[static_cast<std::size_t>(index - 1)][static_cast<std::size_t>(axis - 1)] /
                              kMetresPerKm);
}

PolyPointArray Polygon::Points() const
{
    // Vertices fill columns 1..n; an empty polygon gives upper bound 0, which AddPointArray takes
    // as nothing to add.
    PolyPointArray a(static_cast<int>(pts_.size()));
    for (std::size_t i = 0; i < pts_.size(); ++i) {
        a(1, static_cast<int>(i + 1)) = static_cast<float>(pts_[i][0] / kMetresPerKm);
        a(2, static_cast<int>(i + 1)) = static_cast<float>(pts_[i][1] / kMetresPerKm);
    }
    return a;
}

std::array<std::int32_t, 2> Polygon::ToStored(float x, float y, const char* source)
{
    const auto one = [source](float v) {
        // Range and finiteness are tested on the double, because converting an out-of-range or NaN
        // value to int32 is undefined. Halves go to the even neighbour: 0.0625 km is 62.5 and is
        // stored as 62, 0.1875 km is 187.5 and is stored as 188.
        const double m = std::nearbyint(static_cast<double>(v) * kMetresPerKm);  // halves to even
        if (!std::isfinite(m) || m < std::numeric_limits<std::int32_t>::min() ||
            m > std::numeric_limits<std::int32_t>::max())
            throw ErrObject(kErrOverflow, "Overflow", source);
        return static_cast<std::int32_t>(m);
    };
    return {one(x), one(y)};
}

void Polygon::AppendStored(const std::array<std::int32_t, 2>& p, const char* source)
{
    // Keeps the count within what pointcount can return as a signed 16-bit number. The test comes
    // before the push, so a refused vertex leaves the outline and its census figures as they were.
    if (pts_.size() >= static_cast<std::size_t>(kMaxPoints))
        throw ErrObject(kErrOverflow, "Overflow", source);
    pts_.push_back(p);
    Changed();
}

void Polygon::AddPoint(float x, float y)
{
    AppendStored(ToStored(x, y, "Polygon.AddPoint"), "Polygon.AddPoint");
}

void Polygon::AddRawPoint(std::int32_t x_m, std::int32_t y_m)
{
    AppendStored({x_m, y_m}, "Polygon.AddRawPoint");
}

void Polygon::AddPointArray(const PolyPointArray& points)
{
    const int n = points.UpperBound();
    if (n <= 0)
        return;
    // The whole count is checked first, so an array with too many vertices is refused before any
    // of them is appended.
    if (pts_.size() + static_cast<std::size_t>(n) > static_cast<std::size_t>(kMaxPoints))
        throw ErrObject(kErrOverflow, "Overflow", "Polygon.AddPointArray");
    for (int i = 1; i <= n; ++i)
        AppendStored(ToStored(points(1, i), points(2, i), "Polygon.AddPointArray"), "Polygon.AddPointArray");
}

// Converts the wanted range into a separate list and leaves the polygon alone. AddSequence and
// InsertSequence touch pts_ only after this returns, so a bad index, too many vertices or an
// overflowing coordinate leaves the outline unchanged.
std::vector<std::array<std::int32_t, 2>> Polygon::TakeSequence(const PolyPointArray& points, int from, int to,
                                                               const char* source) const
{
    const int n = points.UpperBound();
    if (from < 1 || from > n || to < 1 || to > n)
        throw ErrObject(kErrInvalidCall, "Null Polygon", source);
    // Both ends are included: from 5 to 2 is 4 vertices, taken as 5, 4, 3, 2; equal ends give one.
    const std::size_t count = static_cast<std::size_t>(std::abs(to - from) + 1);
    if (pts_.size() + count > static_cast<std::size_t>(kMaxPoints))
        throw ErrObject(kErrOverflow, "Overflow", source);
    std::vector<std::array<std::int32_t, 2>> seq;
    seq.reserve(count);
    const int step = to >= from ? 1 : -1;
    // The end test stands after the push because the loop may run either way and must still take
    // the vertex at `to`.
    for (int i = from;; i += step) {
        seq.push_back(ToStored(points(1, i), points(2, i), source));
        if (i == to)
            break;
    }
    return seq;
}

void Polygon::AddSequence(const PolyPointArray& points, int from, int to)
{
    const auto seq = TakeSequence(points, from, to, "Polygon.AddSequence");
    pts_.insert(pts_.end(), seq.begin(), seq.end());
    Changed();
}

void Polygon::InsertSequence(const PolyPointArray& points, int from, int to)
{
    const auto seq = TakeSequence(points, from, to, "Polygon.InsertSequence");
    // The block goes in front in its own order: 7, 8 put before 1, 2 gives 7, 8, 1, 2.
    pts_.insert(pts_.begin(), seq.begin(), seq.end());
    Changed();
}

void Polygon::RemoveLastPoint()
{
    if (pts_.empty())
        return;
    pts_.pop_back();
    Changed();
}

// Assigning a fresh polygon also resets the tie to the earth and the kept census figures, so the
// next origin set picks the earth model anew.
void Polygon::Clear()
{
    *this = Polygon();
}

void Polygon::Offset(double dx_km, double dy_km)
{
    // The shift is rounded once, not per vertex, so all vertices move by the same whole metres and
    // the shape is kept exactly. The origin stays.
    const double dx = std::nearbyint(dx_km * kMetresPerKm);
    const double dy = std::nearbyint(dy_km * kMetresPerKm);
    // Built aside and moved in at the end, so an overflow at a late vertex leaves the outline as
    // it was.
    std::vector<std::array<std::int32_t, 2>> moved(pts_.size());
    for (std::size_t i = 0; i < pts_.size(); ++i) {
        const double x = pts_[i][0] + dx, y = pts_[i][1] + dy;
        if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x) > std::numeric_limits<std::int32_t>::max() ||
            std::fabs(y) > std::numeric_limits<std::int32_t>::max())
            throw ErrObject(kErrOverflow, "Overflow", "Polygon.Offset");
        moved[i] = {static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)};
    }
    pts_ = std::move(moved);
    Changed();
}

// ---------------------------------------------------------------------------
// Measures

double Polygon::PlaneArea() const
{
    if (pts_.size() < 3)
        return 0.0;
    // Shoelace sum over whole metres, then m² -> km².
    double twice = 0.0;
    // Products are taken in double because two metre values soon exceed int32. Example: (0,0),
    // (2000,0), (2000,1000), (0,1000) sums to 4,000,000, halved and divided by 1e6 to 2 km². The
    // absolute value below removes the winding direction; in a self-crossing outline, loops wound
    // opposite ways cancel.
    for (std::size_t i = 0; i < pts_.size(); ++i) {
        const auto& a = pts_[i];
        const auto& b = pts_[(i + 1) % pts_.size()];
        twice += static_cast<double>(a[0]) * b[1] - static_cast<double>(b[0]) * a[1];
    }
    return std::fabs(twice) / 2.0 / (kMetresPerKm * kMetresPerKm);
}

float Polygon::Area() const
{
    if (!onEarth_)
        return static_cast<float>(PlaneArea());
    if (pts_.size() < 3)
        return 0.0f;
    // The plane's offsets grow distorted away from its origin (the 73.208
    // flat-earth offsets are 1.7 % off in area 245 km out), so each vertex
    // is taken back to its latitude and longitude and the outline measured
    // on the earth the plane placed it on: the sphere for the spherical
    // plane, the WGS-84 ellipsoid for the flat-earth one.
    const GeoCalc geo(sphericalPlane_);
    // geo is built from the plane's own model, not taken from the program-wide instance, since
    // undoing the projection needs the model the plane carries.
    std::vector<std::pair<double, double>> latLon(pts_.size());
    // LocalToLatLon takes north before east, and x grows westward: stored (3000, 5000) goes in as
    // 5 km north and -3 km east.
    for (std::size_t i = 0; i < pts_.size(); ++i)
        geo.LocalToLatLon(zeroLat_, zeroLon_, pts_[i][1] / kMetresPerKm, -pts_[i][0] / kMetresPerKm, latLon[i].first,
                          latLon[i].second);
    return static_cast<float>(GeoCalc::OutlineArea_km2(latLon, sphericalPlane_));
}

bool Polygon::BoundingRect(float& north, float& east, float& south, float& west) const
{
    if (pts_.empty()) {
        // Meets no other rectangle.
        north = -std::numeric_limits<float>::max();
        // Since x grows westward, east is normally the smaller x. Putting it at the top of the
        // range and west at the bottom, with south above north, turns the box inside out.
        south = std::numeric_limits<float>::max();
        east = std::numeric_limits<float>::max();
        west = -std::numeric_limits<float>::max();
        return false;
    }
    std::int32_t minx = pts_[0][0], maxx = minx, miny = pts_[0][1], maxy = miny;
    for (const auto& p : pts_) {
        minx = std::min(minx, p[0]);
        maxx = std::max(maxx, p[0]);
        miny = std::min(miny, p[1]);
        maxy = std::max(maxy, p[1]);
    }
    // Each side is pushed out by 1 km. Vertices with x from 2 to 5 km and y from -1 to 4 km give
    // north 5, south -2, east 1 and west 6.
    north = static_cast<float>(maxy / kMetresPerKm + 1.0);
    south = static_cast<float>(miny / kMetresPerKm - 1.0);
    east = static_cast<float>(minx / kMetresPerKm - 1.0);
    west = static_cast<float>(maxx / kMetresPerKm + 1.0);
    return true;
}

bool Polygon::OnEdge(float x, float y) const
{
    if (pts_.empty())
        return false;
    for (std::size_t i = 0; i < pts_.size(); ++i)
        if (PointOnEdge(EdgeAt(pts_, i), x, y))
            return true;
    return false;
}

bool Polygon::ContainsPoint(float xf, float yf) const
{
    const std::size_t n = pts_.size();
    // Fewer than three vertices enclose nothing, so even a point on a two-vertex line is outside
    // here, though OnEdge accepts it.
    if (n < 3)
        return false;
    // Worked in the stored unit (metres), so the loop needs no divisions: the
    // 0.001 km box tolerance is 1 m and the 0.001 km² cross-product tolerance
    // is 1000 m².
    constexpr double boxTol = 1.0;
    constexpr double crossTol = 1000.0;
    const double x = static_cast<double>(xf) * kMetresPerKm, y = static_cast<double>(yf) * kMetresPerKm;
    bool inside = false;
    // Edges from the last vertex to the first, then onward.
    double xj = pts_[n - 1][0], yj = pts_[n - 1][1];
    // The crossing test counts an edge only when its ends lie on different sides of y, with
    // "above" strict. A vertex exactly at the ray's height is therefore not counted twice, and a
    // level edge never reaches the division by yj - yi. In a 4 km square from (0,0), the point
    // (1,1) has only the side x = 4 to its +x side: one crossing, so inside.
    for (std::size_t i = 0; i < n; ++i) {
        const double xi = pts_[i][0], yi = pts_[i][1];
        // An edge whose y-range (grown by the tolerance) misses the point can
        // neither hold it nor be crossed by its ray: most edges stop here.
        if (y >= std::min(yi, yj) - boxTol && y <= std::max(yi, yj) + boxTol) {
            // On the edge: inside its box grown by the tolerance and on its line.
            if (x >= std::min(xi, xj) - boxTol && x <= std::max(xi, xj) + boxTol &&
                std::fabs((y - yj) * (xi - xj) - (x - xj) * (yi - yj)) <= crossTol)
                return true;
            // Crossing-number rule: a ray toward +x crosses the edge.
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
                inside = !inside;
        }
        // Done outside the test above, so an edge that was skipped still hands its end vertex to
        // the next one.
        xj = xi;
        yj = yi;
    }
    return inside;
}

Polygon Polygon::FilledDuplicate() const
{
    // Starts in a plain plane, not tied to the earth; a caller that needs this polygon's plane has
    // to call TakePlaneOf on the result.
    Polygon out;
    const std::size_t n = pts_.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Edge e = EdgeAt(pts_, i);
        const double len = std::hypot(e.x2 - e.x1, e.y2 - e.y1);
        // An edge of 1 km gives 5 points at 0, 0.2, 0.4, 0.6 and 0.8 km; its far end comes as the
        // next edge's first point. A zero-length edge still gives 1, so the division by steps
        // holds. At about four points a km, a perimeter beyond some 8000 km passes kMaxPoints and
        // AddPoint throws.
        const auto steps = static_cast<long>(std::nearbyint(len / 0.25 + 1.0));  // halves to even
        for (long k = 0; k < steps; ++k) {
            const double f = static_cast<double>(k) / static_cast<double>(steps);
            out.AddPoint(static_cast<float>(e.x1 + f * (e.x2 - e.x1)), static_cast<float>(e.y1 + f * (e.y2 - e.y1)));
        }
    }
    return out;
}

std::vector<PlanePoint> Polygon::CrossingPoints(const Polygon& other) const
{
    std::vector<PlanePoint> found;
    if (pts_.size() < 2 || other.pts_.size() < 2)
        return found;
    constexpr double same = 1e-6;  // km: one point reported by two adjoining edges
    for (std::size_t i = 0; i < pts_.size(); ++i) {
        const Edge a = EdgeAt(pts_, i);
        for (std::size_t j = 0; j < other.pts_.size(); ++j) {
            const Edge b = EdgeAt(other.pts_, j);
            if (!BoxesMeet(a, b))
                continue;
            if (const auto h = SegmentHit(a, b)) {
                // Compared with all points found so far, not just the last: where two vertices
                // touch, up to four edge pairs report the same place, and not one after another.
                const bool dup = std::any_of(found.begin(), found.end(), [&](const PlanePoint& q) {
                    return std::fabs(q.x - h->p.x) < same && std::fabs(q.y - h->p.y) < same;
                });
                if (!dup)
                    found.push_back(h->p);
            }
        }
    }
    return found;
}

bool Polygon::EdgesCross(const Polygon& other) const
{
    if (pts_.size() < 2 || other.pts_.size() < 2)
        return false;
    // Stops at the first contact. False does not mean the outlines are apart: one may lie wholly
    // within the other.
    for (std::size_t i = 0; i < pts_.size(); ++i) {
        const Edge a = EdgeAt(pts_, i);
        for (std::size_t j = 0; j < other.pts_.size(); ++j) {
            const Edge b = EdgeAt(other.pts_, j);
            if (BoxesMeet(a, b) && SegmentHit(a, b))
                return true;
        }
    }
    return false;
}

bool Polygon::ContainsPolygon(const Polygon& inner) const
{
    if (pts_.size() < 3 || inner.pts_.empty())
        return false;
    for (const auto& p : inner.pts_)
        if (!ContainsPoint(static_cast<float>(p[0] / kMetresPerKm), static_cast<float>(p[1] / kMetresPerKm)))
            return false;
    if (inner.pts_.size() < 2)
        return true;
    // Every vertex inside is not enough for a non-convex outline: an edge of
    // `inner` may still leave through a notch. Cut each edge of `inner` where
    // it meets this outline and test the middle of every piece.
    std::vector<double> cuts;
    for (std::size_t i = 0; i < inner.pts_.size(); ++i) {
        const Edge a = EdgeAt(inner.pts_, i);
        // The ends 0 and 1 are always cuts, so an edge that meets nothing is still tested once, at
        // its middle.
        cuts.assign({0.0, 1.0});
        for (std::size_t j = 0; j < pts_.size(); ++j) {
            const Edge b = EdgeAt(pts_, j);
            if (!BoxesMeet(a, b))
                continue;
            // The clamp takes off the eps that SegmentHit allows beyond the ends, so no piece
            // reaches outside the edge.
            if (const auto h = SegmentHit(a, b))
                cuts.push_back(std::clamp(h->t, 0.0, 1.0));
        }
        // Hits arrive in the order of this outline's edges, not along `a`, and pieces are formed
        // from neighbouring cuts. Cuts 0, 0.4, 0.6, 1 give the middles 0.2, 0.5 and 0.8; if 0.5
        // lies in a notch, the answer is false.
        std::sort(cuts.begin(), cuts.end());
        for (std::size_t k = 1; k < cuts.size(); ++k) {
            // Repeated cuts, as from a crossing at a vertex shared by two edges, leave pieces of
            // no length that have no middle to test.
            if (cuts[k] - cuts[k - 1] < 1e-12)
                continue;
            const double m = (cuts[k] + cuts[k - 1]) / 2.0;
            const double x = a.x1 + m * (a.x2 - a.x1), y = a.y1 + m * (a.y2 - a.y1);
            if (!ContainsPoint(static_cast<float>(x), static_cast<float>(y)))
                return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------------------
// Latitude/longitude helpers

bool Polygon::LatLonBox(double& northLat, double& southLat, double& eastLon, double& westLon,
                        const GeoCalc& geo) const
{
    if (pts_.empty())
        return false;
    bool first = true;
    for (const auto& p : pts_) {
        double lat = 0.0, lon = 0.0;
        // The plane's x grows westward; LocalToLatLon takes an eastward offset.
        geo.LocalToLatLon(zeroLat_, zeroLon_, p[1] / kMetresPerKm, -p[0] / kMetresPerKm, lat, lon);
        // The first vertex seeds all four outputs, so their values on entry do not matter. For an
        // empty polygon they are left untouched.
        if (first) {
            northLat = southLat = lat;
            eastLon = westLon = lon;
            first = false;
        }
        northLat = std::max(northLat, lat);
        southLat = std::min(southLat, lat);
        eastLon = std::max(eastLon, lon);
        westLon = std::min(westLon, lon);
    }
    return true;
}

bool Polygon::ContainsLatLon(double lat_deg, double lon_deg, const GeoCalc& geo) const
{
    double north_km = 0.0, west_km = 0.0;
    // The offset comes back as westward km, the plane's own x direction, so no sign is changed
    // here. The projection is that of geo, not the plane's stored earth model, so the two have to
    // agree for the vertices and the point to be comparable.
    geo.LatLonToKm(zeroLat_, zeroLon_, lat_deg, lon_deg, north_km, west_km);
    return ContainsPoint(static_cast<float>(west_km), static_cast<float>(north_km));
}

std::vector<CensusBlock_Type> Polygon::BlocksInside(std::span<const CensusBlock_Type> candidates,
                                                    const GeoCalc& geo) const
{
    std::vector<CensusBlock_Type> inside;
    for (const auto& b : candidates)
        if (ContainsLatLon(b.Lat, b.Lon, geo))
            inside.push_back(b);
    // Stable, so candidates with equal RecNo keep their given order; duplicates are not removed.
    std::stable_sort(inside.begin(), inside.end(),
                     [](const CensusBlock_Type& a, const CensusBlock_Type& b) { return a.RecNo < b.RecNo; });
    return inside;
}

// ---------------------------------------------------------------------------
// Population from a grid

std::int32_t Polygon::CalcPop(const RasterGrid& grid, const GeoCalc& geo) const
{
    if (pts_.size() < 3 || !grid.IsOpen())
        return 0;
    double north = 0.0, south = 0.0, east = 0.0, west = 0.0;
    LatLonBox(north, south, east, west, geo);
    const double cell = grid.CellSize_deg();
    // Written as a negation so that a NaN cell size is refused along with zero and negative ones.
    if (!(cell > 0.0))
        return 0;
    // Widened by one cell each way so that cells at the border of the vertex box are read as well;
    // the outline test below decides which of them count.
    const GeoBounds area{south - cell, west - cell, north + cell, east + cell};
    const RasterBlock block = grid.ReadBlock(area);
    double sum = 0.0;
    for (int r = 0; r < block.Rows(); ++r) {
        // The half cell moves from the block's north edge to the row's centre: with north 40 and
        // cell 0.5, row 0 is at 39.75 and row 1 at 39.25.
        const double lat = block.North_deg() - (r + 0.5) * block.CellSize_deg();
        for (int c = 0; c < block.Cols(); ++c) {
            // Cells without a value, zero, negative or NaN are passed over before the costlier
            // projection and outline test.
            const auto v = block.At(r, c);
            if (!v || !(*v > 0.0))
                continue;
            const double lon = block.West_deg() + (c + 0.5) * block.CellSize_deg();
            if (ContainsLatLon(lat, lon, geo))
                sum += *v;
        }
    }
    // Rounded once at the end, so small cells still add up: three of 0.4 make 1.2 and count 1,
    // where rounding each would give 0. Only positive values were added, so the upper limit alone
    // needs a check.
    const double rounded = std::nearbyint(sum);
    if (rounded > std::numeric_limits<std::int32_t>::max())
        throw ErrObject(kErrOverflow, "Overflow", "Polygon.CalcPop");
    return static_cast<std::int32_t>(rounded);
}

// ---------------------------------------------------------------------------
// Census figures

std::int32_t Polygon::P1Total()
{
    if (!fRecalcP1)
        return p1_;
    const auto source = PopulationSource();
    if (!source)
        return kNoCensusBlocks;  // stays stale: a source installed later answers
    const auto v = source->P1Total(*this);
    // A query that fails is kept as kNoCensusBlocks as well, so the source is not asked again
    // until the polygon changes or fRecalcP1 is set.
    p1_ = v ? *v : kNoCensusBlocks;
    fRecalcP1 = false;
    return p1_;
}

std::vector<P4_Type> Polygon::CensusRecords(std::optional<std::vector<P4_Type>>& cache,
                                             CensusRecordQuery query)
{
    // Tests whether an answer is held, not whether it has records: an empty list is a valid answer
    // and is not asked for again.
    if (!cache) {
        const auto source = PopulationSource();
        if (!source)
            return {P4_Type{}};  // no blocks known yet; not kept, a later source answers
        // The member pointer picks the query, so P4Data and P2Data share these rules while each
        // fills its own cache.
        auto v = ((*source).*query)(*this);
        // Blocks that cannot be determined give one all-zero record.
        cache = v ? std::move(*v) : std::vector<P4_Type>{P4_Type{}};
    }
    // Handed out as a copy, so a caller may alter its records without changing the kept ones.
    return *cache;
}

std::vector<P4_Type> Polygon::P4Data()
{
    return CensusRecords(p4_, &IPopulationSource::P4Data);
}

std::vector<P4_Type> Polygon::P2Data()
{
    return CensusRecords(p2_, &IPopulationSource::P2Data);
}

std::vector<CensusBlock_Type> Polygon::CensusBlocks()
{
    if (!blocks_) {
        const auto source = PopulationSource();
        if (!source)
            return {};
        auto v = source->CensusBlocks(*this);
        // A failed search is kept as an empty list, just like a search that found nothing; it is
        // repeated only after the outline or origin changes.
        blocks_ = v ? std::move(*v) : std::vector<CensusBlock_Type>{};
    }
    return *blocks_;
}
