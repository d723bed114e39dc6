/*
 * Projects latitude/longitude points to km offsets from the map centre and sends the visible steps
 * between them to a drawing surface. Single segments go through DrawVector, while chain arrays and
 * polygon outlines share DrawChains, which pulls its points from a projector callback. Polygons
 * add a per-thread cache, so a repaint of an unchanged polygon at the same view skips both
 * coordinate conversions. Exceptions inside the drawing loops are reported through Trap rather
 * than passed on to the caller.
 */
#include "app/map/MapPrimitives.h"

#include "app/core/Polygon.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modFormState.h"
#include "app/map/MapSettings.h"
#include "app/map/modMapState.h"
#include "platform/tools/GeoCalc.h"
#include "platform/ui/DrawSurface.h"

#include <QPointF>

#include <array>
#include <cmath>
#include <exception>
#include <string>
#include <unordered_map>
#include <vector>

namespace MapPrimitives {
namespace {

// 567 twips per cm times 100,000 cm per km.
constexpr double kTwipsPerKm = 56'700'000.0;

// A point in km from the map centre, x to the west and y to the north, with its region codes; code
// 2, the default, means inside on that axis.
struct Projected {
    double x = 0;
    double y = 0;
    int xc = 2;
    int yc = 2;
};

// LatLonToKm fills north before west, hence the crossed assignment to y and x. The region codes
// are stored with the point, so a chain's shared vertex is classified once for both of its
// segments.
Projected Project(float cLat, float cLon, float lat, float lon, double halfW, double halfH)
{
    double north = 0, west = 0;
    GeoCalc::Instance().LatLonToKm(static_cast<double>(cLat), static_cast<double>(cLon), static_cast<double>(lat),
                                   static_cast<double>(lon), north, west);
    Projected p;
    p.x = west;
    p.y = north;
    p.xc = XCode(west, halfW);
    p.yc = YCode(north, halfH);
    return p;
}

// Squared km, narrowed to float so that it compares with PixelThreshold2 without a square root.
float Distance2(const Projected& a, const Projected& b)
{
    const double dx = a.x - b.x;
    const double dy = a.y - b.y;
    return static_cast<float>(dx * dx + dy * dy);
}

// Call only from a catch block: elsewhere std::current_exception() is null and the report would
// lose its cause.
void Trap(const char* procedure)
{
    bool show = true;
    modErrorTrap::ErrTrap(std::string("frmDispJobMap:") + procedure + ":0", show, std::current_exception());
}

}  // namespace

int XCode(double x, double halfWidth)
{
    if (x < -halfWidth)
        return 1;
    if (x > halfWidth)
        return 3;
    return 2;
}

// The order is reversed against XCode: with halfHeight 40, 41 gives 1 and -41 gives 3.
int YCode(double y, double halfHeight)
{
    if (y > halfHeight)
        return 1;
    if (y < -halfHeight)
        return 3;
    return 2;
}

// The test is coarse: a segment from above the window (y 1, x 2) to beside it (y 2, x 1) may pass
// a corner without entering, yet it counts as visible. The y code comes before the x code for each
// end.
bool Visible(int y1Code, int x1Code, int y2Code, int x2Code)
{
    const bool sameSide = (y1Code == 1 && y2Code == 1) || (y1Code == 3 && y2Code == 3) ||
                          (x1Code == 1 && x2Code == 1) || (x1Code == 3 && x2Code == 3);
    return !sameSide;
}

// At 15 twips per pixel and scale 1,000,000, t is about 0.265 km and the result about 0.07. The
// printer's 0 drops only steps of zero length, because the callers test with a strict
// greater-than.
float PixelThreshold2(const DrawSurface& target, double scale)
{
    if (target.IsPrinter())
        return 0.0f;
    const float t = static_cast<float>(modUtilForm::TwipsPerPixelX() * scale / kTwipsPerKm);
    return t * t;
}

// The line takes whatever DrawWidth the surface has on entry. The width goes back to 1 afterwards,
// so a caller that wants another width sets it before each call.
void DrawVector(DrawSurface& target, double mapWidth, double mapHeight, float startLat, float startLon, float endLat,
                float endLon, double cntrLat, double cntrLon, double scale, std::int32_t lineColor)
{
    try {
        const std::int32_t color = MapSettings::PrintColor(target, lineColor);
        const float threshold2 = PixelThreshold2(target, scale);
        const float cLat = static_cast<float>(cntrLat);
        const float cLon = static_cast<float>(cntrLon);
        const double halfW = mapWidth / 2, halfH = mapHeight / 2;
        const Projected a = Project(cLat, cLon, startLat, startLon, halfW, halfH);
        target.DrawMode = vbCopyPen;
        const Projected b = Project(cLat, cLon, endLat, endLon, halfW, halfH);
        if (Distance2(a, b) > threshold2 && Visible(a.yc, a.xc, b.yc, b.xc))
            target.Line(a.x, a.y, b.x, b.y, color);
        target.DrawWidth = 1;
    } catch (...) {
        Trap("DrawVector");
    }
}

void DrawLineOnMap(double sLat, double sLon, double eLat, double eLon, DrawSurface& pbox, std::int16_t lineWt,
                   std::int32_t lineColor)
{
    const MapStateData& map = MapState();
    // Must come before DrawVector, which draws in the current width and then resets it.
    pbox.DrawWidth = lineWt;
    DrawVector(pbox, map.MapWidth, map.MapHeight, static_cast<float>(sLat), static_cast<float>(sLon),
               static_cast<float>(eLat), static_cast<float>(eLon), map.Centre().Lat(), map.Centre().Lon(),
               map.scaleDenominator > 0 ? map.scaleDenominator : 1'000'000.0, lineColor);
}

namespace {

// The chain drawing of DrawVectorArray over any source of projected points:
// project(i) is chain point i on the map plane.
template <class Projector>
std::int32_t DrawChains(DrawSurface& target, const ChainArray& chains, std::int32_t count, double scale,
                        std::int32_t lineColor, std::int32_t fillColor, std::int32_t lineWidth, std::int32_t fillX,
                        std::int32_t fillY, Projector&& project)
{
    // Leaves before PrintColor is asked, so the colour comes back here exactly as it was passed.
    if (count < 1)
        return lineColor;
    std::int32_t color = lineColor;
    try {
        // The count is an index, not a size: count 5 needs at least 6 rows. The throw lands in
        // this function's own catch, so a short array is reported and nothing is drawn.
        if (chains.empty() || static_cast<std::size_t>(count) >= chains.size())
            throw std::out_of_range("chain array shorter than its count");
        color = MapSettings::PrintColor(target, lineColor);
        const float threshold2 = PixelThreshold2(target, scale);
        Projected prev = project(0);
        target.DrawWidth = lineWidth;
        target.DrawMode = vbCopyPen;
        // A printer's pixels cannot be read back for a flood fill, so there
        // the chain just drawn is filled as a polygon instead.
        const bool fillChains = fillColor > -1 && target.IsPrinter();
        std::vector<QPointF> chain;
        if (fillChains)
            chain.emplace_back(prev.x, prev.y);
        bool newChain = false;
        for (std::int32_t i = 1; i <= count; ++i) {
            const ChainPoint& pt = chains[static_cast<std::size_t>(i)];
            // Filling happens only at a separator, so a last chain with no separator after it is
            // outlined but not filled.
            if (pt.lon == 0.0f || pt.lon == -999.0f) {
                if (fillChains) {
                    target.FillColor = fillColor;
                    target.FillStyle = vbFSSolid;
                    target.FillArea(chain);
                    chain.clear();
                } else if (fillColor > -1) {
                    FillPolygon(target, fillX, fillY, fillColor);
                }
                newChain = true;
                continue;
            }
            const Projected p = project(static_cast<std::size_t>(i));
            // Collected before the pixel test, so the filled shape gets each vertex, including the
            // first of a new chain.
            if (fillChains)
                chain.emplace_back(p.x, p.y);
            // The first point after a separator only sets the start; otherwise a line would join
            // it to the previous chain.
            if (newChain) {
                prev = p;
                newChain = false;
                continue;
            }
            // prev stays put on a short step, so short steps add up instead of vanishing: with a
            // threshold of 0.265 km, points at 0, 0.1, 0.2 and 0.3 km give one line from 0 to 0.3.
            // The negated form also skips a NaN distance.
            if (!(Distance2(prev, p) > threshold2))
                continue;
            if (Visible(prev.yc, prev.xc, p.yc, p.xc))
                target.Line(prev.x, prev.y, p.x, p.y, color);
            // Moves on even when the segment was not visible, because the next one starts here.
            prev = p;
        }
    } catch (...) {
        Trap("DrawVectorArrayToPrinter");
    }
    return color;
}

}  // namespace

// The projector runs on demand inside DrawChains, so separator rows after the first are never
// projected.
std::int32_t DrawVectorArray(DrawSurface& target, double mapWidth, double mapHeight, const ChainArray& chains,
                             std::int32_t count, double cntrLat, double cntrLon, double scale,
                             std::int32_t lineColor, std::int32_t fillColor, std::int32_t lineWidth,
                             std::int32_t fillX, std::int32_t fillY)
{
    const float cLat = static_cast<float>(cntrLat);
    const float cLon = static_cast<float>(cntrLon);
    const double halfW = mapWidth / 2, halfH = mapHeight / 2;
    return DrawChains(target, chains, count, scale, lineColor, fillColor, lineWidth, fillX, fillY,
                      [&](std::size_t i) { return Project(cLat, cLon, chains[i].lat, chains[i].lon, halfW, halfH); });
}

// FillColor and FillStyle stay changed on the surface. The local try keeps a failed fill from
// ending the chain loop of DrawChains.
void FillPolygon(DrawSurface& target, std::int32_t x, std::int32_t y, std::int32_t fillColor)
{
    try {
        target.FillColor = fillColor;
        target.FillStyle = vbFSSolid;
        target.FloodFill(x, y);  // a fill that cannot be done is ignored
    } catch (...) {
        Trap("FillPolygon");
    }
}

namespace {

// A polygon's vertices as latitude/longitude: the same for every repaint
// until the polygon, its origin or the earth model changes, and the costliest
// part of drawing a large one (each vertex is an iterated inverse of the
// flat-earth formula). Kept per polygon with the vertices it was made from,
// so that an edited polygon is worked out afresh.
struct VertexChain {
    // The origin, the earth model and the raw points together decide whether the entry still fits
    // its polygon.
    double zeroLat = 0, zeroLon = 0;
    bool spherical = false;
    std::vector<std::array<std::int32_t, 2>> points;
    ChainArray chain;
    // The chain on the map plane of the last centre and extent it was drawn
    // at (a repaint without a move draws it again there).
    bool projected = false;
    // Held in single precision, as passed to Project, so the equality test in DrawPolygon compares
    // like with like.
    float cLat = 0, cLon = 0;
    double halfW = 0, halfH = 0;
    // Runs parallel to chain: plane[i] is the projection of chain[i], without a closing point.
    std::vector<Projected> plane;
};

// The map is keyed by address, but the stored origin and points are compared too, so a different
// polygon at a reused address gets fresh vertices. Each thread has its own map and needs no lock.
// The returned reference holds only until a later call on the same thread clears the map.
VertexChain& LatLonChain(const Polygon& poly)
{
    thread_local std::unordered_map<const Polygon*, VertexChain> chains;
    const bool spherical = GeoCalc::Instance().SphericalEarth();
    auto it = chains.find(&poly);
    if (it != chains.end() && it->second.zeroLat == poly.ZeroLat() && it->second.zeroLon == poly.ZeroLon() &&
        it->second.spherical == spherical && it->second.points == poly.RawPoints())
        return it->second;
    // Must run before the entry is looked up below, since clearing afterwards would destroy what v
    // refers to.
    if (chains.size() > 4096)
        chains.clear();   // polygons long gone leave entries behind
    VertexChain& v = chains[&poly];
    v.zeroLat = poly.ZeroLat();
    v.zeroLon = poly.ZeroLon();
    v.spherical = spherical;
    v.points = poly.RawPoints();
    v.chain.clear();
    // The plane points came from the old vertices, so DrawPolygon has to project again even at an
    // unchanged view.
    v.projected = false;
    const int m = poly.pointcount();
    v.chain.reserve(static_cast<std::size_t>(m) + 1);
    // Point numbers its vertices from 1 and takes the coordinate index first.
    for (int j = 1; j <= m; ++j) {
        double lat = 0, lon = 0;
        GeoCalc::Instance().LocalToLatLon(poly.ZeroLat(), poly.ZeroLon(), static_cast<double>(poly.Point(2, j)),
                                          -static_cast<double>(poly.Point(1, j)), lat, lon);
        v.chain.push_back({static_cast<float>(lon), static_cast<float>(lat)});
    }
    return v;
}

}  // namespace

void DrawPolygon(const Polygon& poly, DrawSurface& target, double mapWidth, double mapHeight, double cntrLat,
                 double cntrLon, double scale, std::int32_t lineColor, bool close)
{
    try {
        const int m = poly.pointcount();
        // Also guarantees that chain.front() exists when the outline is closed.
        if (m - 1 <= 0)
            return;
        VertexChain& v = LatLonChain(poly);
        const float cLat = static_cast<float>(cntrLat);
        const float cLon = static_cast<float>(cntrLon);
        const double halfW = mapWidth / 2, halfH = mapHeight / 2;
        // Exact comparison is intended: the smallest change of centre or extent projects the
        // vertices again. The scale is not part of the test because it affects only the pixel
        // threshold.
        if (!v.projected || v.cLat != cLat || v.cLon != cLon || v.halfW != halfW || v.halfH != halfH) {
            v.plane.clear();
            v.plane.reserve(v.chain.size());
            for (const ChainPoint& pt : v.chain)
                v.plane.push_back(Project(cLat, cLon, pt.lat, pt.lon, halfW, halfH));
            v.projected = true;
            v.cLat = cLat;
            v.cLon = cLon;
            v.halfW = halfW;
            v.halfH = halfH;
        }
        // A copy, because the closing row must not enter the cache: the next call may pass a
        // different `close`.
        ChainArray chain = v.chain;
        if (close)
            chain.push_back(chain.front());
        // The index of the last row: 4 vertices give 4 when closed (5 rows) and 3 when open.
        const std::int32_t count = close ? m : m - 1;
        // The closing point is the first one again.
        const std::vector<Projected>& plane = v.plane;
        // The chain supplies the row count and separator test, the plane the points. With 4
        // vertices, closing index 4 is past the plane and wraps to 0.
        DrawChains(target, chain, count, scale, lineColor, poly.FillColor.toInt32(), poly.DrawWeight.toInt32(), -1,
                   -1, [&plane](std::size_t i) { return plane[i < plane.size() ? i : 0]; });
    } catch (...) {
        Trap("DrawPolygon");
    }
}

}  // namespace MapPrimitives
