/*
 * Draws markers, lines with arrow heads, polygons and circles on a map surface. Position turns
 * latitude and longitude into km west and north of a reference point, and shapes are drawn in
 * those units on the target's user scale. Markers and the shown polygons take their centre from
 * the arguments, while DrawAnArrow, DrawArrows and DrawAPolygonOnMap read it from MapState(),
 * which must therefore be up to date before they are called. Layer switches are read from
 * MapSettings at each draw.
 */
#include "app/map/DrawLayerOverlay.h"

#include "app/allocation/modJobLayers.h"
#include "app/core/Polygon.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modUtils.h"
#include "app/draw/DrawLayer.h"
#include "app/draw/modCircle.h"
#include "app/draw/modLineFile.h"
#include "app/map/MapPrimitives.h"
#include "app/map/MapSettings.h"
#include "app/map/modLabelPlacement.h"
#include "app/map/modMapState.h"
#include "platform/tools/GeoCalc.h"
#include "platform/ui/DrawSurface.h"

#include <cmath>
#include <exception>

namespace MapOverlays {
namespace {

constexpr std::int32_t kBlue = 0xFF0000;   // &H00BBGGRR
// The markers' colour until the user picks one: the colour dialog's own
// default (red 191, green 0, blue 32). White would vanish on the white map.
constexpr std::int32_t kMarkerDefault = 2097343;

// Has to run inside a catch block, where std::current_exception still refers to the error being
// handled.
void Trap(const char* where)
{
    bool show = true;
    modErrorTrap::ErrTrap(where, show, std::current_exception());
}

// (x west, y north) of a point about a reference, km.
std::pair<double, double> Position(double refLat, double refLon, double lat, double lon)
{
    // LatLonToKm fills north before west, so y is passed ahead of x; the returned pair is in x, y
    // order.
    double y = 0, x = 0;
    GeoCalc::Instance().LatLonToKm(refLat, refLon, lat, lon, y, x);
    return {x, y};
}

// One arrow head: barbs from the tip back towards `from`, size in map units.
void Head(DrawSurface& t, double size, double fromX, double fromY, double tipX, double tipY, std::int32_t color)
{
    // modMapping::ArrowHead works in float and returns the outer ends of the two barbs; each barb
    // is then a line from the tip.
    float c1x = 0, c1y = 0, c2x = 0, c2y = 0;
    modMapping::ArrowHead(static_cast<float>(size), 15.0f, static_cast<float>(fromX), static_cast<float>(fromY),
                          static_cast<float>(tipX), static_cast<float>(tipY), c1x, c1y, c2x, c2y);
    t.Line(tipX, tipY, c1x, c1y, color);
    t.Line(tipX, tipY, c2x, c2y, color);
}

}  // namespace

void DrawMarkers(DrawSurface& target, double w, double h, double sff, double cntrLat, double cntrLon, bool fillCircles,
                 bool ignoreFlag)
{
    try {
        if (!MapSettings::LayerOn(QStringLiteral("gMapOptMarkers"), QStringLiteral("1")) && !ignoreFlag)
            return;
        const double d = sff / 10;
        maplabels::SetPBoxDefault(target);
        // The text shrinks as a millimetre covers more km, but not below 6 points: an sff of 2
        // gives 12, and an sff of 10 would give 4 and is held at 6.
        target.Font.setPointSizeF(modCircle::Max(14.0 - sff, 6.0));
        const std::int32_t c =
            MapSettings::PrintColor(target, MapSettings::Color(QStringLiteral("cMarker"), kMarkerDefault));
        target.DrawWidth = static_cast<int>(modUtils::GetLineWeight(target, 2));
        const auto& markers = modJobLayers::Layers().gMarkers;
        // Markers are counted from 1 and element 0 is passed over; an empty list runs no pass.
        for (std::size_t i = 1; i < markers.size(); ++i) {
            const modJobLayers::Marker_Type& m = markers[i];
            const auto [x, y] = Position(cntrLat, cntrLon, m.lat, m.lon);
            // A RingRadius of 250 is 2.5 km.
            const double r = m.RingRadius / 100.0;
            const bool inside = std::abs(x) < w / 2 && std::abs(y) < h / 2;
            // The view is widened by the radius on each side: with w 40 and r 5, a ring counts
            // while its centre is within 25 km east or west. This is a box test, so a ring just
            // off a corner can pass without touching the view.
            const bool ringShows = m.ShowRing && std::abs(x) < w / 2 + r && std::abs(y) < h / 2 + r;
            if (!inside && !ringShows)
                continue;
            target.FontTransparent = true;
            if (m.ShowRing) {
                if (fillCircles)
                    modCircle::DrawFillCircle(target, x, y, r, modUtils::DimColor(c), 7);
                modCircle::DrawCircle(target, x, y, r, c);
            }
            // From here on only markers with their centre in view are left, so a ring reaching in
            // from outside brings no dot or name with it.
            if (!inside)
                continue;
            if (m.ShowDot) {
                modCircle::DrawFillCircle(target, x, y, d, c, 7);
                // x grows to the west and y to the north, so subtracting d starts the name to the
                // right of and below the dot's centre.
                target.CurrentX = x - d;
                target.CurrentY = y - d;
            } else {
                target.CurrentX = x;
                target.CurrentY = y;
            }
            target.ForeColor = c;
            target.Print(m.name.trimmed(), false);
        }
    } catch (...) {
        Trap("frmDispJobMap:DrawMarkers:0");
    }
}

void DrawAnArrow(DrawSurface& target, const clsArrow& line, bool xorPen, bool invert)
{
    try {
        maplabels::SetPBoxDefault(target);
        target.DrawStyle = line.DrawStyle();
        const long weight = static_cast<long>(line.Weight().toDouble());
        // xorPen takes precedence when both flags are set. The inverting pen uses the line's own
        // weight whatever its style.
        if (xorPen) {
            target.DrawMode = vbXorPen;
            target.DrawWidth = 6;
        } else if (invert) {
            target.DrawMode = vbInvert;
            target.DrawWidth = static_cast<int>(modUtils::GetLineWeight(target, weight));
        } else {
            target.DrawMode = vbCopyPen;
            target.DrawWidth = line.DrawStyle() == vbSolid ? static_cast<int>(modUtils::GetLineWeight(target, weight)) : 1;
        }
        const auto& m = MapState();
        const auto [x1, y1] = Position(m.Centre().Lat(), m.Centre().Lon(), line.YStartLat(), line.XStartLon());
        const auto [x2, y2] = Position(m.Centre().Lat(), m.Centre().Lon(), line.YEndLat(), line.XEndLon());
        target.Line(x1, y1, x2, y2, line.Color());
        // Set back to solid before the heads, so that the barbs of a dashed line are drawn
        // unbroken.
        target.DrawStyle = vbSolid;
        // A head of size 1 is 100 twips long on every target.
        const auto headLength = [&](int size) {
            // There are 1440 twips to the inch, so a size of 2 at 96 dpi is 200 / 1440 * 96, about
            // 13.3 pixels, before conversion to map units. The user scale may run negative, hence
            // abs.
            return std::abs(target.PixelsToScaleX(size * 100.0 / 1440.0 * target.LogicalDpiX()));
        };
        if (line.HeadPct() > 0)
            Head(target, headLength(line.HeadPct()), x1, y1, x2, y2, line.Color());
        // The ends are swapped, which puts the tip at the line's start with the barbs pointing
        // back towards its end.
        if (line.HeadBack() >= 1)
            Head(target, headLength(line.HeadBack()), x2, y2, x1, y1, line.Color());
    } catch (...) {
        Trap("frmDispJobMap:DrawAnArrow:0");
    }
}

// A null collection is allowed: no lines are drawn, and the polygon part still runs.
void DrawArrows(DrawSurface& target, const KeyedCollection<clsArrow>* lines, bool ignoreFlag)
{
    try {
        // The line layer's switch governs the lines only: the polygon being
        // drawn or just imported with the polygon tool is shown whatever it
        // says, or the user would draw (or import) an outline that never shows.
        const bool linesOn = MapSettings::LayerOn(QStringLiteral("gMapOptArrow"), QStringLiteral("0")) || ignoreFlag;
        maplabels::SetPBoxDefault(target);
        // The edit set is recognised by being the very same object, not by equal contents; a copy
        // of it would be drawn as ordinary lines.
        const bool editSet = lines && gEditLines() && lines == gEditLines().get();
        // Remembers whether the lines went out in the XOR pen, so that the polygon follows in the
        // same pen.
        bool xorLeft = false;
        if (lines && linesOn) {
            for (const auto& e : *lines) {
                if (!e.item)
                    continue;
                if (editSet) {
                    DrawAnArrow(target, *e.item, true, false);
                    xorLeft = true;
                } else if (e.item->Visible()) {
                    DrawAnArrow(target, *e.item, false, false);
                    xorLeft = false;
                }
            }
        }
        const std::shared_ptr<Polygon> poly = gUserPolygon();
        if (poly && poly->pointcount() >= 1) {
            const bool creating = MapSettings::ToBool(MapSettings::Get(QStringLiteral("Map"),
                                                                       QStringLiteral("ArrowPolyCreate"),
                                                                       QStringLiteral("False")));
            const auto& m = MapState();
            // The polygon may change the drawing mode, so the present one is kept and put back
            // after the vertices are drawn.
            const int mode = target.DrawMode;
            target.DrawMode = xorLeft ? vbXorPen : vbCopyPen;
            const std::int32_t colour = poly->DrawColor.toInt32();
            // A single vertex has no edge to draw; while creating, it shows only as the square
            // below.
            if (poly->pointcount() > 1)
                poly->Draw(target, colour, m.Centre().Lat(), m.Centre().Lon(), false, !creating,
                           creating ? Polygon::OpenEdge::Dotted : Polygon::OpenEdge::Omit);
            if (creating) {
                // Each vertex clicked so far as a small filled square (1.5 mm
                // of the target), so the first click already shows.
                double north = 0.0, west = 0.0;
                // The vertices are offsets in km from the polygon's own zero point, so its
                // distance from the map centre is added to each one.
                GeoCalc::Instance().LatLonToKm(m.Centre().Lat(), m.Centre().Lon(), poly->ZeroLat(), poly->ZeroLon(), north, west);
                // With 0.4 km to the millimetre, half is 0.3 km and the square measures 0.6 km.
                const double half = 0.75 * m.ScaleFudgeFactor;
                // Vertices are numbered from 1; the first index of Point selects west (1) or north
                // (2).
                for (int i = 1; i <= poly->pointcount(); ++i) {
                    const double x = poly->Point(1, i) + west;
                    const double y = poly->Point(2, i) + north;
                    target.Line(x - half, y - half, x + half, y + half, colour, BoxMode::BF);
                }
            }
            target.DrawMode = mode;
        }
    } catch (...) {
        Trap("frmDispJobMap:DrawArrows:0");
    }
}

void DrawAllUsrPolys(DrawSurface& target, double w, double h, double cntrLat, double cntrLon, double scale, bool close)
{
    try {
        if (!MapSettings::LayerOn(QStringLiteral("gMapOptUsrVect"), QStringLiteral("1")))
            return;
        // Without a shown group there is nothing to draw; empty entries within a group are passed
        // over too.
        const auto& shown = gShownPolys();
        if (!shown)
            return;
        for (const auto& p : *shown)
            if (p)
                MapPrimitives::DrawPolygon(*p, target, w, h, cntrLat, cntrLon, scale, p->DrawColor.toInt32(), close);
    } catch (...) {
        Trap("Form=frmDispJobMap|Procedure=DrawAllUsrPolys|Line=0");
    }
}

void DrawAPolygonOnMap(DrawSurface& target, const Polygon& p)
{
    // The scale comes from the map state, never from the status bar's text.
    const auto& m = MapState();
    MapPrimitives::DrawPolygon(p, target, m.MapWidth, m.MapHeight, m.Centre().Lat(), m.Centre().Lon(), m.scaleDenominator, kBlue,
                               false);
}

void DrawACircle(DrawSurface& target, double w, double h, double ptLat, double ptLon, double radius_km,
                 std::int32_t color, double refLat, double refLon, bool fill, std::int32_t fillStyle)
{
    try {
        const auto& m = MapState();
        // Each coordinate is replaced on its own, and only when it is exactly -999.
        if (refLat == -999)
            refLat = m.Centre().Lat();
        if (refLon == -999)
            refLon = m.Centre().Lon();
        maplabels::SetPBoxDefault(target);
        target.ForeColor = color;
        const auto [x, y] = Position(refLat, refLon, ptLat, ptLon);
        const double r = std::abs(radius_km);
        // Drawn whenever some of it can show: a centre off the view with a
        // ring reaching into it is drawn too.
        const double dx = modCircle::Max(std::abs(x) - w / 2, 0.0), dy = modCircle::Max(std::abs(y) - h / 2, 0.0);
        // dx and dy measure from the centre to the nearest point of the view. With w and h 20 and
        // a centre at 13, 14 they are 3 and 4, so the distance is 5: a radius of 6 is drawn, one
        // of 5 only touches the corner and is not. The second test keeps a circle of radius 0
        // whose centre is in view.
        if (std::hypot(dx, dy) >= r && !(std::abs(x) < w / 2 && std::abs(y) < h / 2))
            return;
        target.CurrentX = x - radius_km;
        target.CurrentY = y - radius_km;
        target.FontTransparent = true;
        if (fill)
            modCircle::DrawFillCircle(target, x, y, radius_km, color, fillStyle);
        else
            modCircle::DrawCircle(target, x, y, radius_km, color);
    } catch (...) {
        Trap("frmDispJobMap:DrawACircle:0");
    }
}

}  // namespace MapOverlays
