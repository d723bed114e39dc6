/*
 * Draws measured and live positions on a map surface and toggles the terrain radials. Positions in
 * degrees go through Project, which turns them into kilometres from the map centre, x growing west
 * and y growing north, and headings are mirrored to match. The trail in MapState() links the two
 * GPS routines: DrawGPSTarget packs heading and dot colour into one text value, and DrawGPSTrail
 * unpacks the colour to repaint each point. The radials depend on gRadialDrawn agreeing with what
 * is on the picture, because the exclusive-or pen removes a line by drawing it again.
 */
#include "app/map/GpsOverlay.h"

#include "app/allocation/modMapColors.h"
#include "app/allocation/modPanelState.h"
#include "app/contours/ContourEngine.h"
#include "app/core/modErrorTrap.h"
#include "app/draw/modCircle.h"
#include "app/map/MapSettings.h"
#include "app/map/MapTarget.h"
#include "app/map/OverlayData.h"
#include "app/map/modLabelPlacement.h"
#include "app/map/modMapState.h"
#include "app/terrain/HATRadInfo.h"
#include "app/terrain/TerrainUi.h"
#include "app/terrain/modPropagation.h"
#include "platform/tools/GeoCalc.h"
#include "platform/ui/DrawSurface.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <string>

namespace MapOverlays {
namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

void Trap(const char* procedure)
{
    bool show = true;
    modErrorTrap::ErrTrap(std::string("frmDispJobMap:") + procedure + ":0", show, std::current_exception());
}

QPointF Project(double cntrLat, double cntrLon, double lat, double lon)
{
    double north = 0, west = 0;
    GeoCalc::Instance().LatLonToKm(cntrLat, cntrLon, lat, lon, north, west);
    return {west, north};
}

double SinD(double deg) { return std::sin(deg * kDegToRad); }
double CosD(double deg) { return std::cos(deg * kDegToRad); }

// The heading dart: from the position to the left wing, the tip, the right
// wing and back; d is the drawing heading, u the unit (km).
void Dart(DrawSurface& t, const QPointF& p, double d, double u)
{
    // One subtraction is enough because d is at most 360: 270 + 210 = 480 becomes 120.
    auto reduce = [](double a) { return a > 360 ? a - 360 : a; };
    const double x = p.x(), y = p.y();
    // The wings lie one unit out at 150 degrees to either side of the heading (d + 210 is d -
    // 150), the tip two units straight ahead.
    const QPointF p1(x + u * SinD(reduce(d + 210)), y + u * CosD(reduce(d + 210)));
    const QPointF tip(x + 2 * u * SinD(d), y + 2 * u * CosD(d));
    const QPointF p3(x + u * SinD(reduce(d + 150)), y + u * CosD(reduce(d + 150)));
    t.Line(x, y, p1.x(), p1.y());
    t.Line(p1.x(), p1.y(), tip.x(), tip.y());
    t.Line(p3.x(), p3.y(), tip.x(), tip.y());
    t.Line(p3.x(), p3.y(), x, y);
}

// Fixed widths let the readers cut by position: heading 270 with colour 65280 gives 270|000065280,
// read back with left(3) and right(9).
QString TrailValue(int heading, std::int32_t colour)
{
    return QStringLiteral("%1|%2").arg(heading, 3, 10, QLatin1Char('0')).arg(colour, 9, 10, QLatin1Char('0'));
}

}  // namespace

void DrawFieldMeasurements(DrawSurface& target, double mapH, double mapV, double sff, double cntrLat,
                           double cntrLon)
{
    try {
        const auto& panel = modPanelState::Panel();
        if (!panel.rowSelected(modPanelState::PanelList::LbAnalysisA, panel.gFieldMeasRow))
            return;
        const FieldMeasurementLink& field = Overlays().field;
        if (!field.displayList)
            return;
        const MapTarget::Bounds view = MapTarget::GetBounds(mapH, mapV, cntrLat, cntrLon);
        const FieldDataType list = field.displayList(view.north, view.east, view.south, view.west);
        const std::optional<float> dotSize = field.keyDotSize ? field.keyDotSize() : std::nullopt;
        // A positive key size divides the unit, so sff 2 with size 8 gives 0.25 km; no size, or
        // one of zero or less, falls back to a twentieth of sff.
        const double R = dotSize && *dotSize > 0 ? sff / *dotSize : sff / 20;
        maplabels::SetPBoxDefault(target);
        const double pixelsPerKm = target.PixelWidth() / std::abs(target.ScaleWidth());
        const int n = std::min<int>(list.NumRecs, static_cast<int>(list.Data.size()));
        for (int i = 0; i < n; ++i) {
            const FieldTestDataType& pt = list.Data[static_cast<std::size_t>(i)];
            if (pt.Color <= 0)
                continue;
            const QPointF p = Project(cntrLat, cntrLon, pt.Lat, pt.Lon);
            // The limit is on the radius in pixels: at 10 pixels per km a 400 km radius is already
            // left out.
            if (std::abs(R * pixelsPerKm) < 4000) {
                target.FillStyle = field.DotFill;
                target.FillColor = pt.Color;
                target.ForeColor = pt.Color;
                target.Circle(p.x(), p.y(), R);
            }
        }
        if (dotSize) {
            if (field.keyInit)
                field.keyInit();
        } else if (field.showKey) {
            field.showKey();
        }
    } catch (...) {
        Trap("DrawFieldMeasurements");
    }
}

void DrawGPSTarget(DrawSurface& target, float oneUnit, double lat, double lon, double az, const QString& cFrom)
{
    try {
        // Leaving here also keeps a print run from adding points to the trail.
        if (target.IsPrinter())
            return;
        MapStateData& map = MapState();
        auto& trail = map.gGPSTrail;
        const double u = oneUnit;
        // This must run before the push below, while the trail's last point is still the previous
        // position; its dart is redrawn with the inverted pen.
        if (cFrom == QLatin1String("frmOptionsGPS") && !trail.empty()) {
            const clsLatLon& last = trail.back();
            const QPointF p = Project(map.Centre().Lat(), map.Centre().Lon(), last.Lat, last.Lon);
            target.DrawMode = vbNotCopyPen;
            const double heading = QString::fromStdString(last.Value.toText()).left(3).toDouble();
            Dart(target, p, heading, u);
        }
        const std::int32_t oldFore = target.ForeColor;
        target.ForeColor = modMapColors::ColorValue(
            MapSettings::Get(QStringLiteral("Settings"), QStringLiteral("gGPStgtColor"), QStringLiteral("16777215")));
        // x grows west, so the heading is mirrored: az 90 gives 270, whose sine is -1 and puts the
        // tip at lower x, to the east. An az of 400 gives -40, then 320.
        double d = 360 - az;
        if (d < 0)
            d += 360;
        if (d > 360)
            d -= 360;
        const GpsFix& fix = Overlays().gps;
        // Without a valid fix the HDOP is not looked at; with one, 1.5 gives 65280 and 2 gives
        // 65535.
        const std::int32_t dot = !fix.FixValid ? 255 : (fix.HDOP < 2 ? 65280 : 65535);
        clsLatLon point;
        point.Lat = lat;
        point.Lon = lon;
        point.Value = TrailValue(static_cast<int>(std::lround(d)), dot).toStdString();
        // A receiver standing still is drawn at every repaint; the trail
        // keeps one point for it rather than growing without bound.
        if (trail.empty() || !(trail.back() == point))
            trail.push_back(point);
        target.DrawMode = vbCopyPen;
        const QPointF p = Project(map.Centre().Lat(), map.Centre().Lon(), lat, lon);
        // Outside the window only the drawing is dropped; the point is already in the trail and
        // can show once the map is moved to it.
        if (std::abs(p.x()) < map.MapWidth / 2 && std::abs(p.y()) < map.MapHeight / 2) {
            target.Circle(p.x(), p.y(), 0.1 * u, dot);
            Dart(target, p, d, u);
        }
        target.ForeColor = oldFore;
    } catch (...) {
        Trap("DrawGPSTarget");
    }
}

void DrawGPSTrail(DrawSurface& target, float oneUnit)
{
    try {
        const MapStateData& map = MapState();
        for (const clsLatLon& pt : map.gGPSTrail) {
            const QPointF p = Project(map.Centre().Lat(), map.Centre().Lon(), pt.Lat, pt.Lon);
            const QString value = QString::fromStdString(pt.Value.toText());
            bool ok = false;
            // A value whose last nine characters are not a number throws, which ends the trail at
            // that point through the trap.
            const std::int32_t colour = value.right(9).toInt(&ok);
            if (!ok)
                throw std::invalid_argument("trail point without a colour");
            target.Circle(p.x(), p.y(), 0.1 * oneUnit, colour);
        }
    } catch (...) {
        Trap("DrawGPSTrail");
    }
}

void DrawRadial(DrawSurface& target, const std::vector<HATRadInfo>& radials, int numRads,
                const std::array<bool, 12>& ticked, double cntrLat, double cntrLon, double sff)
{
    try {
        maplabels::SetPBoxDefault(target);
        target.DrawMode = vbXorPen;
        const int p = RoundInt(ContourSettingNumber(QStringLiteral("Con_NumPoints"), QStringLiteral("51")));
        const GeoCalc& geo = GeoCalc::Instance();
        for (int i = 0; i < numRads; ++i) {
            // Checked before anything is drawn for this radial, so its tick state and the picture
            // stay in step.
            if (i >= static_cast<int>(gRadialDrawn.size()) || i >= static_cast<int>(radials.size()))
                throw std::out_of_range("radial index beyond the radial set");
            const HATRadInfo& r = radials[static_cast<std::size_t>(i)];
            const QPointF start = Project(cntrLat, cntrLon, r.FirstLat, r.FirstLon);
            QPointF end;
            if (r.NumPoints == p) {
                end = Project(cntrLat, cntrLon, r.LastLat, r.LastLon);
            } else {
                double lat = 0, lon = 0;
                // A radial cut to NumPoints points ends at its last point, as the picker lays them out.
                const double cut = modPropagation::PointDistance(13.0f, p, std::max(0, r.NumPoints - 1));
                // Radials are spread evenly over the circle: with 12 of them, index 3 leaves at
                // 360 / 12 * 3 = 90 degrees.
                geo.DestinationPoint(r.FirstLat, r.FirstLon, lat, lon, cut, 360.0 / numRads * i);
                end = Project(cntrLat, cntrLon, lat, lon);
            }
            const bool tick = ticked[static_cast<std::size_t>(i)];
            // A new tick draws the radial and a cleared one draws it again, which the exclusive-or
            // pen turns into erasing; an unchanged tick must not draw, or it would flip the line.
            if (tick != (gRadialDrawn[static_cast<std::size_t>(i)] != 0)) {
                modCircle::DrawFillCircle(target, start.x(), start.y(), sff / 2, 65535, vbDiagonalCross);
                modCircle::DrawFillCircle(target, end.x(), end.y(), sff / 2, 65535, vbDiagonalCross);
                target.Line(start.x(), start.y(), end.x(), end.y(), 65535);
            }
            gRadialDrawn[static_cast<std::size_t>(i)] = tick ? -1 : 0;
        }
    } catch (...) {
        Trap("DrawRadial");
    }
}

MapPictureDraw& JobMapPicture()
{
    static MapPictureDraw hook;
    return hook;
}

void DrawRadial()
{
    const MapPictureDraw& onMap = JobMapPicture();
    const RadialPickState& pick = RadialPick();
    if (!onMap || !pick.loaded)
        return;
    // If the hook does not run the callback, gRadialDrawn stays as it was and the ticks are still
    // pending for the next call.
    onMap([&pick](DrawSurface& picture) {
        const MapStateData& state = MapState();
        DrawRadial(picture, gHATRadInfo, pick.numRads, pick.ticked, state.Centre().Lat(), state.Centre().Lon(),
                   state.ScaleFudgeFactor);
    });
}

}  // namespace MapOverlays
