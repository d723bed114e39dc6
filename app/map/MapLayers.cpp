/*
 * Paints the layers of the job map onto a drawing surface, from outlines and graticule to scale
 * bar, names, airports and quiet zones. A typical routine checks its layer switch unless
 * ignoreFlag is set, converts latitude and longitude to kilometres about the map centre, with x
 * growing west and y north, and then draws; an exception ends the layer in a catch block. The text
 * routines share maplabels::gPlacedLabels(): what is recorded there takes its space from later
 * labels that test for overlap, so the order in which layers are called decides which names
 * appear.
 */
#include "app/core/StoredFlags.h"
#include "app/map/MapLayers.h"

#include "app/allocation/modNCESearchDatabase.h"
#include "app/core/BasicVal.h"
#include "app/core/modDatedNames.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modUtils.h"
#include "app/draw/modCircle.h"
#include "app/map/files/JobMapFiles.h"
#include "app/map/MapPlaces.h"
#include "app/map/MapSettings.h"
#include "app/map/MapTarget.h"
#include "app/map/modLabelPlacement.h"
#include "app/map/modMapScale.h"
#include "app/map/modMapping.h"
#include "platform/db/Database.h"
#include "platform/geodata/ShapeFileSet.h"
#include "platform/tools/GeoPlace.h"
#include "platform/tools/GeoCalc.h"
#include "platform/ui/DrawSurface.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <vector>

namespace MapLayers {
namespace {

const QString kMap = QStringLiteral("Map");

void Trap(const char* procedure)
{
    bool show = true;
    modErrorTrap::ErrTrap(std::string("frmDispJobMap:") + procedure + ":0", show, std::current_exception());
}

// What sets one outline layer apart from another: the name for the trap, the entry in
// modJobLayers::Layers(), and the setting keys with their fallback colour. A further outline needs
// only one more of these and a call to DrawOutline.
struct OutlineLayer {
    const char* procedure;
    modJobLayers::LayerId layer;
    const char* switchKey;
    const char* colorKey;
    std::int32_t defaultColor;
    int weightFamily;
};

void DrawOutline(const OutlineLayer& l, DrawSurface& target, double w, double h, double cLat, double cLon,
                 double scale, bool ignoreFlag)
{
    try {
        const modJobLayers::Layer& layer = modJobLayers::Layers().layers[static_cast<std::size_t>(l.layer)];
        // Tested before the switch: ignoreFlag can force a layer that is switched off, but not one
        // whose ok flag is down.
        if (!layer.ok)
            return;
        if (!MapSettings::LayerOn(QLatin1String(l.switchKey), QStringLiteral("1")) && !ignoreFlag)
            return;
        const std::int32_t color = MapSettings::Color(QLatin1String(l.colorKey), l.defaultColor);
        maplabels::SetPBoxDefault(target);
        target.DrawWidth = MapSettings::LineWeight(target, l.weightFamily);
        MapPrimitives::DrawVectorArray(target, w, h, layer.points, layer.count, cLat, cLon, scale, color, -1,
                                       target.DrawWidth, -1, -1);
    } catch (...) {
        Trap(l.procedure);
    }
}

// Writes one label at its top-left corner and records it.
void PlaceLabel(const std::shared_ptr<DrawSurface>& t, const QString& text, double x, double y)
{
    t->CurrentX = x;
    t->CurrentY = y;
    // No overlap test is made here, so the text is printed whatever lies below it. The record
    // joins the list after Print, and a print that throws leaves no claim on the space.
    auto record = MapTarget::MakeLabel(t, text, x, y);
    t->Print(text, false);
    maplabels::gPlacedLabels().push_back(std::move(record));
}

}  // namespace

// --- outlines -------------------------------------------------------------------

void DrawCountyMap(DrawSurface& target, double w, double h, double cLat, double cLon, double scale, bool ignoreFlag)
{
    static const OutlineLayer county{"DrawCountyMap", modJobLayers::Counties, "gMapOptCounty", "cCounty", 8421504, 1};
    DrawOutline(county, target, w, h, cLat, cLon, scale, ignoreFlag);
}

void DrawStateMap(DrawSurface& target, double w, double h, double cLat, double cLon, double scale, bool ignoreFlag)
{
    static const OutlineLayer state{"DrawStateMap", modJobLayers::States, "gMapOptState", "cState", 32896, 2};
    DrawOutline(state, target, w, h, cLat, cLon, scale, ignoreFlag);
}

// The roads have no switch and no reset of the target here: the caller decides whether they are
// drawn and sets DrawWidth beforehand, since whatever width the target carries is used.
void DrawRoadMap(DrawSurface& target, double w, double h, const ChainArray& roads, std::int32_t fieldCount,
                 double cLat, double cLon, double scale, std::int32_t lineColor)
{
    try {
        MapPrimitives::DrawVectorArray(target, w, h, roads, fieldCount, cLat, cLon, scale, lineColor, -1,
                                       target.DrawWidth, -1, -1);
    } catch (...) {
        Trap("DrawRoadMap");
    }
}

// --- shape files ---------------------------------------------------------------------

void DrawESRI(DrawSurface& target, double w, double h, double cLat, double cLon, double scale, bool ignoreFlag)
{
    try {
        if (!MapSettings::LayerOn(QStringLiteral("gMapOptShpFiles"), QStringLiteral("1")) && !ignoreFlag)
            return;
        // The lines come as one flat list in which a separator row closes each part.
        const std::vector<ShapeFileSet::PointRecord> lines = ShapeFileSet::Instance().GetLines();
        if (lines.empty())
            return;
        const std::int32_t color = MapSettings::Color(QStringLiteral("cShapefile"), 65280);
        target.DrawWidth = MapSettings::LineWeight(target, 10);
        ChainArray part;
        for (const ShapeFileSet::PointRecord& r : lines) {
            // Points gather in part until a separator arrives and the part is drawn: A, B,
            // separator, C, D, E, separator makes two calls, with last-row indexes 1 and 2 as
            // counts. The list has to end with a separator for its last part to show.
            if (r.lat != ShapeFileSet::kSeparator) {
                part.push_back({static_cast<float>(r.lon), static_cast<float>(r.lat)});
                continue;
            }
            MapPrimitives::DrawVectorArray(target, w, h, part, static_cast<std::int32_t>(part.size()) - 1, cLat, cLon,
                                           scale, color, -1, target.DrawWidth, -1, -1);
            part.clear();
        }
    } catch (...) {
        Trap("DrawESRI");
    }
}

// --- graticule --------------------------------------------------------------------

double GraticuleStep(double wDeg)
{
    struct Row {
        double above;
        double step;
    };
    static const Row rows[] = {{128, 45},  {64, 30},  {32, 15},     {16, 10},       {8, 5},          {4, 2},
                               {2, 1},     {1, 0.5},  {0.5, 0.25},  {0.25, 7.5 / 60}, {0.125, 2.5 / 60}};
    for (const Row& r : rows) {
        if (wDeg > r.above)
            return r.step;
    }
    return 1.25 / 60;
}

void DrawLatLon(DrawSurface& target, double W, double H, double cntrLat, double cntrLon, bool ignoreFlag)
{
    try {
        if (!MapSettings::LayerOn(QStringLiteral("gMapOptLatLon"), QStringLiteral("1")) && !ignoreFlag)
            return;
        // A view without extent has no lines to step along.
        if (!(W > 0) || !(H > 0))
            return;
        maplabels::SetPBoxDefault(target);
        // The centre arrives in NAD83. Unless that datum is chosen it is shifted to NAD27 first,
        // and since the lines are projected about the shifted centre, they and their labels count
        // in the chosen datum.
        GeoPlace centre = GeoPlace::Nad83(cntrLat, cntrLon);
        if (!storedflags::Read(storedflags::kDatumNAD83))
            centre = centre.ToNad27();
        const double cLat = centre.Lat(), cLon = centre.Lon();
        target.DrawWidth = MapSettings::LineWeight(target, 0);
        const std::int32_t color =
            MapSettings::PrintColor(target, MapSettings::Color(QStringLiteral("cLonLat"), 8421376));

        const GeoCalc& geo = GeoCalc::Instance();
        const double kLat = geo.KmPerDegLat(cLat);
        const double kLon = geo.KmPerDegLon(cLat);
        const double w = W / kLat;
        const double step = GraticuleStep(w);
        // A line is drawn in short pieces of this size rather than in one stroke, so it can follow
        // a bend in the projection.
        const double fineLon = H / kLon / 120;
        const double fineLat = w / 120;

        // The limit is rounded down to a multiple of step and moved out by two more: with a step
        // of 0.5, 38.3 becomes 38.0 and then 37.0. floor also rounds negative longitudes down,
        // -97.3 to -97.5.
        double latStart = std::floor((cLat - W / 1.9 / kLat) / step) * step - 2 * step;
        double latEnd = std::floor((cLat + W / 1.9 / kLat) / step) * step + 2 * step;
        bool labels = true;
        // A span this wide is laid out anew about the centre and held within 89 degrees, short of
        // the poles. With a centre of 40 and a step of 30, the end is trunc(140 / 30) * 30 = 120,
        // cut to 89, and the start is -60.
        if (latEnd - latStart > 90) {
            labels = false;
            latEnd = std::min(89.0, std::trunc((cLat + 100) / step) * step);
            latStart = std::max(-89.0, std::trunc((cLat - 100) / step) * step);
        }
        double lonStart = std::floor((cLon - H / 1.9 / kLon) / step) * step - 2 * step;
        double lonEnd = std::floor((cLon + H / 1.9 / kLon) / step) * step + 2 * step;
        if (lonEnd - lonStart > 120) {
            labels = false;
            lonEnd = std::trunc((cLon + 120) / step) * step;
            lonStart = std::trunc((cLon - 120) / step) * step;
        }
        target.ForeColor = color;
        target.Font.setPointSizeF(8);

        // On paper a label stands on a clearing of the paper's white, so the
        // lines drawn before it do not run through its text. (The screen's
        // background is the map's own colour, which the surface does not
        // know: its labels stay as they were.)
        // Labels wait until every line is drawn, so no later line crosses one.
        struct Label {
            double x, y;
            QString text;
        };
        std::vector<Label> pending;
        // Takes the target's current point as the label's place, so CurrentX and CurrentY have to
        // be set before each call.
        const auto label = [&target, &pending](const QString& text) {
            pending.push_back({target.CurrentX, target.CurrentY, text});
        };
        const auto printLabel = [&target](const Label& l) {
            const QString& text = l.text;
            target.CurrentX = l.x;
            target.CurrentY = l.y;
            if (target.IsPrinter()) {
                const double x = target.CurrentX, y = target.CurrentY;
                // The fill is changed for the clearing alone and put back, so what is drawn next
                // does not inherit white.
                const int fill = target.FillStyle;
                const std::int32_t fillColour = target.FillColor;
                target.FillStyle = vbFSSolid;
                target.FillColor = 0xFFFFFF;
                // The text runs right and down on the page, whichever way
                // the user scale counts.
                const double w = target.ScaleWidth() < 0 ? -target.TextWidth(text) : target.TextWidth(text);
                const double h = target.ScaleHeight() < 0 ? -target.TextHeight(text) : target.TextHeight(text);
                target.Line(x, y, x + w, y + h, 0xFFFFFF, BoxMode::BF);
                target.FillStyle = fill;
                target.FillColor = fillColour;
                target.CurrentX = x;
                target.CurrentY = y;
            }
            target.Print(text, false);
        };
        auto project = [&](double lat, double lon) {
            double north = 0, west = 0;
            geo.LatLonToKm(cLat, cLon, lat, lon, north, west);
            return std::pair<double, double>(west, north);
        };
        for (double lat = latStart; lat <= latEnd; lat += step) {
            auto prev = project(lat, lonStart);
            for (double lon = lonStart; lon <= lonEnd; lon += fineLon) {
                const auto p = project(lat, lon);
                target.Line(prev.first, prev.second, p.first, p.second, color);
                prev = p;
            }
            if (labels) {
                // x grows west, so W / 2 is the left edge of the view; the height is that of the
                // last point drawn on this parallel.
                target.CurrentX = W / 2;
                target.CurrentY = prev.second;
                if (std::abs(target.CurrentY) < H / 2)
                    label(modMapping::fDDtoDMS(lat).mid(2));
            }
        }
        // More than nine intervals are thinned out to nine: 60 degrees at a step of 5 would make
        // 12, so the spacing becomes 60 / 9, about 6.67 degrees.
        const double mstep = std::abs(lonStart - lonEnd) / step > 9 ? std::abs(lonStart - lonEnd) / 9 : step;
        for (double lon = lonStart; lon <= lonEnd; lon += mstep) {
            auto prev = project(latStart, lon);
            // Declared outside the loop because its value after the last piece, just past latEnd,
            // is used below for the label.
            double lat = latStart;
            for (; lat <= latEnd; lat += fineLat) {
                const auto p = project(lat, lon);
                target.Line(prev.first, prev.second, p.first, p.second, color);
                prev = p;
            }
            if (labels) {
                const double kTop = geo.KmPerDegLat(lat);
                // The label's latitude lies half the view's height above the centre, which brings
                // it to about the top edge at this meridian.
                const auto p = project(cLat + (H / 2) / kTop, lon);
                target.CurrentY = p.second;
                target.CurrentX = p.first;
                if (std::abs(target.CurrentX) < W / 2)
                    label(modMapping::fDDtoDMS(lon).mid(1) + QLatin1Char(' '));
            }
        }
        for (const Label& l : pending)
            printLabel(l);
    } catch (...) {
        Trap("DrawLatLon");
    }
}

// --- crosshair, asterisk, border ---------------------------------------------------

void DrawCrosshair(DrawSurface& target, bool ignoreFlag)
{
    try {
        if (!MapSettings::LayerOn(QStringLiteral("gMapOptCrosshair"), QStringLiteral("1")) && !ignoreFlag)
            return;
        maplabels::SetPBoxDefault(target);
        // 7 mm are turned into inches, pixels and then user units, so an arm keeps its physical
        // length at each zoom: at 96 dpi it is 7 / 25.4 * 96, about 26 pixels.
        const double s = target.PixelsToScaleX(7.0 / 25.4 * target.LogicalDpiX());
        const std::int32_t c1 = MapSettings::PrintColor(target, MapSettings::Color(QStringLiteral("cCross1"), 16711680));
        const std::int32_t c2 = MapSettings::PrintColor(target, MapSettings::Color(QStringLiteral("cCross2"), 33023));
        target.DrawWidth = static_cast<int>(modUtils::GetLineWeight(target, 1));
        target.DrawMode = vbCopyPen;
        target.Line(s, 0, -s, 0, c1);
        target.Line(0, s, 0, -s, c2);
        target.FillStyle = vbDiagonalCross;
        const double pi = GeoCalc::Pi(), halfPi = GeoCalc::HalfPi();
        // The ring has half the radius of the arms and is made of four quarter arcs, in radians,
        // whose colours alternate; the last one closes at 0, where the first began.
        target.Circle(0, 0, s / 2, c1, 0, halfPi);
        target.Circle(0, 0, s / 2, c2, halfPi, pi);
        target.Circle(0, 0, s / 2, c1, pi, 3 * halfPi);
        target.Circle(0, 0, s / 2, c2, 3 * halfPi, 0);
    } catch (...) {
        Trap("DrawCrosshair");
    }
}

void DrawAsterisk(DrawSurface& target, double dLat, double dLon, double cntrLat, double cntrLon, double scale,
                  int sliderValue)
{
    try {
        maplabels::SetPBoxDefault(target);
        constexpr std::int32_t kColor = 65535;
        if (target.IsPrinter())
            scale = std::nearbyint(MapSettings::Number(kMap, QStringLiteral("gMapPrintScale"), 1000000));
        // The arm shrinks as the slider rises: slider 10 at scale 1000000 gives 20 * 0.0000001 *
        // 1000000 = 2 km, and slider 30 gives a length of zero.
        const double s = (30 - sliderValue) * 0.0000001 * scale;
        // 0.707 is close to the cosine of 45 degrees, so the diagonal arms come out as long as the
        // upright ones.
        const double d = s * 0.707;
        double y = 0, x = 0;
        GeoCalc::Instance().LatLonToKm(cntrLat, cntrLon, dLat, dLon, y, x);
        target.CurrentX = x;
        target.CurrentY = y;
        // With the exclusive-or pen a second call with the same arguments takes the mark off
        // again.
        target.DrawMode = vbXorPen;
        target.Line(x + s, y, x - s, y, kColor);
        target.Line(x, y + s, x, y - s, kColor);
        target.Line(x + d, y + d, x - d, y - d, kColor);
        target.Line(x + d, y - d, x - d, y + d, kColor);
    } catch (...) {
        Trap("DrawAsterisk");
    }
}

void DrawBorder(DrawSurface& target, double w, double h, int lineWt, std::int32_t lineColor, std::int32_t fillColor)
{
    const int keptWidth = target.DrawWidth;
    const std::int32_t keptFore = target.ForeColor;
    const int keptMode = target.DrawMode;
    const std::int32_t keptFill = target.FillColor;
    try {
        target.DrawWidth = lineWt;
        target.ForeColor = lineColor;
        target.DrawMode = vbCopyPen;
        target.FillColor = fillColor;
        // A solid fill would cover the map inside the frame.
        target.FillStyle = vbFSTransparent;
        target.Line(w / 2, h / 2, -w / 2, -h / 2, -1, BoxMode::B);
    } catch (...) {
        return;  // the frame is decoration: a failure ends it silently
    }
    target.DrawWidth = keptWidth;
    target.ForeColor = keptFore;
    target.DrawMode = keptMode;
    target.FillColor = keptFill;
}

// --- scale bar ------------------------------------------------------------------------

double AutoScaleLength(double W)
{
    // The first row whose width is exceeded wins, so the rows must stay in falling order. A 100 km
    // view gives a 40 km bar, and 60 km exactly gives 20. Above a width of 6 km the bar takes at
    // most five sixths of the view (200 of 240), which leaves room for the margin.
    struct Row {
        double above;
        double length;
    };
    static const Row rows[] = {{5000, 2400}, {2500, 1600}, {1500, 1200}, {1000, 800}, {800, 600}, {500, 400},
                               {240, 200},   {120, 100},   {60, 40},     {24, 20},    {12, 8},    {6, 4}};
    for (const Row& r : rows) {
        if (W > r.above)
            return r.length;
    }
    return 1;
}

void DrawMapScale(const std::shared_ptr<DrawSurface>& t, double W, double H, bool ignoreFlag)
{
    try {
        if (!MapSettings::LayerOn(QStringLiteral("gMapOptScale"), QStringLiteral("1")) && !ignoreFlag)
            return;
        DrawSurface& s = *t;
        maplabels::SetPBoxDefault(s);
        s.ForeColor = MapSettings::PrintColor(s, MapSettings::Color(QStringLiteral("cScale"), 2039583));
        s.FillColor = s.ForeColor;
        s.FillStyle = vbFSTransparent;
        s.DrawWidth = static_cast<int>(modUtils::GetLineWeight(s, 1));
        s.DrawMode = vbCopyPen;
        s.Font.setPointSizeF(8);

        // The bar starts 5 % in from the left edge and runs right, towards lower x, in the rows
        // below.
        const float xR = static_cast<float>(W / 2 - 0.05 * W);
        const float yB = static_cast<float>(-(H / 2 - 0.1 * H));
        const float th = static_cast<float>(H / 100);
        const bool automatic = storedflags::Read(storedflags::kMapScaleAuto);
        double L = AutoScaleLength(W);
        if (!automatic) {
            const double manual =
                MapSettings::Number(kMap, QStringLiteral("MapScaleVal"), 600);
            // A manual length counts only while it fits in 90 % of the view: a 600 km view has
            // room for 540, so the default of 600 is refused and the automatic 400 stays.
            if (0.9 * W >= manual)
                L = manual;
        }
        constexpr double k = 1.0 / 1.609344;  // miles per km
        if (storedflags::Read(storedflags::kMileScale)) {
            const double h000 = maplabels::MapTextHeight(s, QStringLiteral("000"));
            // The miles stand one text height off the kilometre row so that both can be read; for
            // a 400 km bar the four values are about 62.14, 124.27, 186.41 and 248.55.
            const double y = yB - h000;
            const QString kMiles = QStringLiteral("#,###.## miles");
            PlaceLabel(t, QStringLiteral(" (") + mapscale::FormatNumber(L * k / 4, kMiles) + QLatin1Char(')'), xR - L / 4, y);
            PlaceLabel(t, QStringLiteral("(") + mapscale::FormatNumber(L * k / 2, kMiles) + QLatin1Char(')'), xR - L / 2, y);
            PlaceLabel(t, QStringLiteral("(") + mapscale::FormatNumber(3 * L / 4 * k, kMiles) + QLatin1Char(')'),
                       xR - 3 * L / 4, y);
            PlaceLabel(t, QStringLiteral("(") + mapscale::FormatNumber(L * k, kMiles) + QLatin1Char(')'), xR - L, y);
        }
        const QString kKm = QStringLiteral("#,###.## km");
        PlaceLabel(t, QStringLiteral("0 km"), xR, yB);
        const int keptStyle = s.FillStyle;
        const std::int32_t keptFill = s.FillColor;
        // The second and fourth quarters are outlined boxes with the inverse fill, the first and
        // third filled ones. The inverse is taken from keptFill, and restore has to run before the
        // next filled quarter.
        auto alternate = [&] {
            s.FillStyle = vbFSSolid;
            s.FillColor = modMapping::InvertColor(keptFill);
        };
        auto restore = [&] {
            s.FillStyle = keptStyle;
            s.FillColor = keptFill;
        };
        s.Line(xR, yB, xR - L / 4, yB + th, -1, BoxMode::BF);
        PlaceLabel(t, mapscale::FormatNumber(L / 4, kKm), xR - L / 4, yB);
        alternate();
        s.Line(xR - L / 4, yB, xR - L / 2, yB + th, -1, BoxMode::B);
        PlaceLabel(t, mapscale::FormatNumber(L / 2, kKm), xR - L / 2, yB);
        restore();
        s.Line(xR - L / 2, yB, xR - 3 * L / 4, yB + th, -1, BoxMode::BF);
        PlaceLabel(t, mapscale::FormatNumber(3 * L / 4, kKm), xR - 3 * L / 4, yB);
        alternate();
        s.Line(xR - 3 * L / 4, yB, xR - L, yB + th, -1, BoxMode::B);
        PlaceLabel(t, QString::number(L, 'g', 15) + QStringLiteral(" km"), xR - L, yB);
        restore();

        // x falls towards the right, so the north arrow stands 5 % in from the right edge, level
        // with the bar at the left.
        const float xN = static_cast<float>(-W / 2 + 0.05 * W);
        const float yN = yB;
        const double aw = W / 20, ah = H / 20;
        s.DrawWidth = static_cast<int>(modUtils::GetLineWeight(s, 2));
        // Blackness ignores the pen colour, so the arrow comes out black whatever cScale is set
        // to.
        s.DrawMode = vbBlackness;
        s.Line(xN, yN, xN, yN + ah);
        s.Line(xN, yN + ah, xN - 0.2 * aw, yN + 0.2 * ah);
        s.Line(xN - 0.2 * aw, yN + 0.2 * ah, xN + 0.1 * aw, yN + 0.6 * ah);

        s.Font.setPointSizeF(16);
        s.Font.setBold(true);
        s.Font.setFamily(QStringLiteral("Times"));
        const double hN = maplabels::MapTextHeight(s, QStringLiteral("N"));
        const double wN = maplabels::MapTextWidth(s, QStringLiteral("N"));
        // Text is not a raster operation: the letter keeps the pen colour.
        s.DrawMode = vbCopyPen;
        PlaceLabel(t, QStringLiteral("N"), xN - wN / 2, yN + ah + hN);
        s.DrawMode = vbBlackness;
    } catch (...) {
        Trap("DrawMapScale");
    }
}

// --- text on the map -------------------------------------------------------------------

bool TextOnMap(double lat, double lon, const QString& text, const std::shared_ptr<DrawSurface>& target,
               double ctrLat, double ctrLon, std::int32_t& tColor, bool center, bool disableOverlap)
{
    // The result tells whether the text was printed: false stands for an overlap or for an
    // exception, a null target among them, which is thrown and caught in here.
    try {
        if (!target)
            throw std::invalid_argument("no target");
        DrawSurface& s = *target;
        double y = 0, x = 0;
        GeoCalc::Instance().LatLonToKm(ctrLat, ctrLon, lat, lon, y, x);
        // -1 asks for a colour to be chosen: 0 on a printer with the flag set, otherwise the
        // inverse of the map background. The choice is written back through the reference, so a
        // caller that keeps its variable passes a fixed colour from the second call on.
        if (tColor == -1) {
            if (s.IsPrinter() &&
                storedflags::Read(storedflags::kPrintWhiteAsBlack))
                tColor = 0;
            else
                tColor = modMapping::InvertColor(MapSettings::Color(QStringLiteral("cBackground"), 16777215));
        }
        double x1 = x;
        if (center)
            x1 = x - std::nearbyint(maplabels::MapTextWidth(s, text) / 2);
        auto record = MapTarget::MakeLabel(target, text, x1, y);
        // disableOverlap works both ways: such a text prints over others, and it is not recorded
        // further down, so later labels may print over it.
        if (!disableOverlap && maplabels::DoesLabelOverlap(*record))
            return false;
        s.CurrentY = record->y1();
        s.ForeColor = tColor;
        s.CurrentX = record->x1();
        s.Print(text.trimmed(), false);
        if (!disableOverlap)
            maplabels::gPlacedLabels().push_back(std::move(record));
        return true;
    } catch (...) {
        Trap("TextOnMap");
        return false;
    }
}

// --- cities ----------------------------------------------------------------------------

void DrawCities(const std::shared_ptr<DrawSurface>& t, double W, double H, double sff, double cntrLat, double cntrLon,
                bool ignoreFlag)
{
    try {
        const bool bigOn = MapSettings::LayerOn(QStringLiteral("gMapOptbCities"), QStringLiteral("0"));
        const bool smallOn = MapSettings::LayerOn(QStringLiteral("gMapOptCities"), QStringLiteral("0"));
        if (!bigOn && !smallOn && !ignoreFlag)
            return;
        const MapPlaces::CityLists lists = MapPlaces::LoadCities(cntrLat, cntrLon, H, W);
        const bool useCensus =
            storedflags::Read(storedflags::kUseCensusCities);
        DrawSurface& s = *t;
        auto drawClass = [&](const std::vector<MapPlaces::CityType>& list, const char* maxKey, double r,
                             const char* colorKey, bool large) {
            int n = static_cast<int>(list.size());
            if (useCensus)
                n = std::min<int>(n, static_cast<int>(std::lround(
                                         MapSettings::Number(kMap, QLatin1String(maxKey), 5))));
            if (large)
                maplabels::SetPBoxDefault(s);
            s.Font.setPointSizeF(large ? 15 : 9);
            if (large)
                s.Font.setBold(false);
            const std::int32_t color = MapSettings::PrintColor(s, MapSettings::Color(QLatin1String(colorKey), 16777215));
            s.ForeColor = color;
            int drawn = 0;
            for (const MapPlaces::CityType& c : list) {
                // The limit counts cities drawn, not rows read: one that is out of view or has no
                // room for its name leaves its place to the next in the list.
                if (drawn >= n)
                    break;
                double y = 0, x = 0;
                GeoCalc::Instance().LatLonToKm(cntrLat, cntrLon, c.Lat, c.Lon, y, x);
                if (!(std::abs(x) < W / 2 && std::abs(y) < H / 2))
                    continue;
                // Tried before the dot is drawn, so that no dot is left standing without its name.
                if (maplabels::DoesLabelOverlap(*MapTarget::MakeLabel(t, c.Name, x - r, y - r)))
                    continue;
                modCircle::DrawFillCircle(s, x, y, r, color, vbDiagonalCross);
                s.ForeColor = color;
                MapTarget::PlaceLabelIfFree(t, c.Name, x - r, y - r);
                ++drawn;
            }
        };
        // The big cities go first and claim their label space before the small ones are tested.
        if (ignoreFlag || bigOn)
            drawClass(lists.big, "gMapCityCount", sff / 3, "bcCOL", true);
        if (ignoreFlag || smallOn)
            drawClass(lists.small, "gMapTownCount", sff / 4, "cCOL", false);
    } catch (...) {
        Trap("DrawCities");
    }
}

// --- county and state names ----------------------------------------------------------

QString CountyLabel(const QString& pname)
{
    // The suffix is cut at its first occurrence: Polk County becomes Polk. A match at position 0
    // is not accepted, since it would leave an empty name.
    for (const QLatin1String suffix : {QLatin1String(" County"), QLatin1String(" Parrish")}) {
        const qsizetype at = pname.indexOf(suffix);
        if (at >= 1)
            return pname.left(at);
    }
    return pname;
}

namespace {

void DrawNames(const char* procedure, const char* table, const std::shared_ptr<DrawSurface>& t, double w, double h,
               double cLat, double cLon, bool ignoreFlag, const char* colorKey, const QFont& font, bool county)
{
    try {
        const QString path = QDir(JobMapFiles::NationalMapFolder()).filePath(QStringLiteral("census2k.mdb"));
        if (!QFileInfo::exists(path))
            return;
        const MapTarget::Bounds b = MapTarget::GetBounds(w, h, cLat, cLon);
        std::int32_t color = MapSettings::Color(QLatin1String(colorKey), 8421504);
        db::Database d(path, db::OpenMode::ReadOnly);
        // The table name is put into the text because SQL cannot bind one as a parameter; it comes
        // from the literals in the two callers below, while the values of the box are bound.
        db::Statement st = d.Prepare(QStringLiteral("SELECT pname, Lat, Lon FROM %1 WHERE Lon BETWEEN ?1 AND ?2 "
                                                    "AND Lat BETWEEN ?3 AND ?4")
                                         .arg(QLatin1String(table)));
        // Longitude comes first in this query. min and max put the bounds in order, since BETWEEN
        // -96 AND -98 matches no row.
        st.BindAll(std::min(b.west, b.east), std::max(b.west, b.east), std::min(b.south, b.north),
                   std::max(b.south, b.north));
        const QFont kept = t->Font;
        t->Font = font;
        // Two flags do double duty here: county also asks for centred text, and ignoreFlag also
        // turns the overlap test off, so a forced layer prints each name it finds.
        while (st.Step()) {
            const QString pname = st.GetText(0);
            TextOnMap(st.GetDouble(1), st.GetDouble(2), county ? CountyLabel(pname) : pname, t, cLat, cLon, color,
                      county, ignoreFlag);
        }
        t->Font = kept;
    } catch (...) {
        Trap(procedure);
    }
}

QFont NameFont(const char* family, double points)
{
    QFont f{QString::fromLatin1(family)};
    f.setPointSizeF(points);
    f.setWeight(QFont::Normal);
    return f;
}

}  // namespace

void DrawCountyNames(const std::shared_ptr<DrawSurface>& t, double w, double h, double cLat, double cLon,
                     double mapRange, bool ignoreFlag)
{
    if (!ignoreFlag && !MapSettings::LayerOn(QStringLiteral("gMapOptCountyNm"), QStringLiteral("1")))
        return;
    // The area is limited to three times mapRange: with a range of 100, a view 1000 km wide gets
    // names only in the middle 300 km.
    DrawNames("DrawCountyNames", "County", t, std::min(w, 3 * mapRange), std::min(h, 3 * mapRange), cLat, cLon,
              ignoreFlag, "cCounty", NameFont("Tahoma", 9), true);
}

void DrawStateNames(const std::shared_ptr<DrawSurface>& t, double w, double h, double cLat, double cLon,
                    bool ignoreFlag)
{
    if (!ignoreFlag && !MapSettings::LayerOn(QStringLiteral("gMapOptStateNm"), QStringLiteral("1")))
        return;
    DrawNames("DrawStateNames", "State", t, w, h, cLat, cLon, ignoreFlag, "cState", NameFont("Times New Roman", 16),
              false);
}

// --- NCE openings ------------------------------------------------------------------------

std::int32_t NCEDotColor(int status)
{
    // 0 means no dot to DrawALLNCEOpenings, which skips a colour of 0 or less. 1 is thus the
    // lowest value that still draws.
    switch (status) {
    case 0: case 8: case 9: case 10: return 1;
    case 1: case 2: case 5: case 6: case 7: return 255;
    case 3: return 65280;
    case 4: return 16776960;
    default: return 0;
    }
}

// An empty mark makes the caller skip the opening. Status 0, 8, 9 and 10 have no mark although
// NCEDotColor gives them a colour, so they are seen only at scales drawn with dots.
QString NCEMark(int status, int channel)
{
    switch (status) {
    case 1: case 2: return QStringLiteral("?");
    case 3: return QString::number(channel);
    case 4: return QStringLiteral("o");
    case 5: case 6: case 7: return QStringLiteral("X");
    default: return QString();
    }
}

void DrawALLNCEOpenings(const std::shared_ptr<DrawSurface>& t, double w, double h, double cLat, double cLon,
                        const QString& nceScanFile, std::int64_t mapScale)
{
    try {
        // There is no ignoreFlag in this layer, so the setting alone decides, and without it the
        // layer is off.
        if (!MapSettings::ToBool(MapSettings::Get(kMap, QStringLiteral("gMapOptNCEScan"), QStringLiteral("0"))))
            return;
        if (nceScanFile.isEmpty() || !QFileInfo(nceScanFile).isFile())
            return;
        const GeoCalc& geo = GeoCalc::Instance();
        const float kLat = geo.KmPerDegLat(cLat), kLon = geo.KmPerDegLon(cLat);
        const double north = cLat + h / kLat / 2, south = cLat - h / kLat / 2;
        const double east = cLon + w / kLon / 2, west = cLon - w / kLon / 2;
        // The file given serves to find the folder: each .mdb file in it is read, in order of
        // name, not just that one.
        const QDir folder = QFileInfo(nceScanFile).dir();
        DrawSurface& s = *t;
        for (const QString& name : folder.entryList(QDir::Files, QDir::Name)) {
            if (QFileInfo(name).suffix().toUpper() != QLatin1String("MDB"))
                continue;
            for (const NCEOpening_Type& p :
                 modNCESearchDatabase::GetNCEOpenings(folder.filePath(name), north, south, east, west)) {
                // The reader's placeholder for "nothing here" is an all-zero
                // record; a single real point is drawn like any other.
                if (p.Latitude == 0 && p.Longitude == 0)
                    continue;
                if (mapScale <= 300000) {
                    const QString mark = NCEMark(p.Status, p.Chan);
                    if (mark.isEmpty())
                        continue;
                    s.Font.setPointSizeF(6);
                    // Set anew for each opening, as TextOnMap replaces -1 with the colour it
                    // picks.
                    std::int32_t color = -1;
                    TextOnMap(p.Latitude, p.Longitude, mark, t, cLat, cLon, color, false, true);
                } else {
                    const std::int32_t color = NCEDotColor(p.Status);
                    if (color <= 0)
                        continue;
                    double y = 0, x = 0;
                    geo.LatLonToKm(cLat, cLon, p.Latitude, p.Longitude, y, x);
                    // Bounds in degrees match the view only roughly, so the projected point is
                    // tested again; the negated form also drops a value that is not a number.
                    if (!(std::abs(x) < w / 2) || !(std::abs(y) < h / 2))
                        continue;
                    maplabels::SetPBoxDefault(s);
                    s.ForeColor = color;
                    modCircle::DrawFillCircle(s, x, y, 0.3, color, vbDiagonalCross);
                }
            }
        }
    } catch (...) {
        Trap("DrawALLNCEOpenings");
    }
}

// --- airports and runways ------------------------------------------------------------

QString AirportDatabase()
{
    // The database GetLatestAirportDB names is preferred. Failing that, the last by name in the
    // national map folder is taken, b_airport.mdb over a_airport.mdb; an empty string tells
    // AirportRows that there is none.
    const QString latest = GetLatestAirportDB();
    if (!latest.isEmpty())
        return latest;
    const QDir shipped(JobMapFiles::NationalMapFolder());
    const QStringList found = shipped.entryList({QStringLiteral("*_airport.mdb")}, QDir::Files, QDir::Name);
    return found.isEmpty() ? QString() : shipped.filePath(found.last());
}

namespace {

// The rows of the view's box; BETWEEN takes the smaller bound first.
db::Statement BoxQuery(db::Database& d, const QString& sql, const MapTarget::Bounds& b)
{
    // A query passed in must name latitude as ?1 and ?2 and longitude as ?3 and ?4, the reverse of
    // the order in DrawNames.
    db::Statement st = d.Prepare(sql);
    st.BindAll(std::min(b.south, b.north), std::max(b.south, b.north), std::min(b.west, b.east),
               std::max(b.west, b.east));
    return st;
}

void SetAirportColor(DrawSurface& s)
{
    s.ForeColor = MapSettings::PrintColor(s, MapSettings::Color(QStringLiteral("cAirport"), 16777215));
}

// The rows of one airport-database query over the view's box, when the
// layer's switch is on and a database is there; `first` marks the first row.
void AirportRows(const char* switchKey, const QString& sql, double w, double h, double cLat, double cLon,
                 bool ignoreFlag, const std::function<void(const db::Statement& st, bool first)>& row)
{
    if (!MapSettings::LayerOn(QLatin1String(switchKey), QStringLiteral("0")) && !ignoreFlag)
        return;
    const QString path = AirportDatabase();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return;
    // The database is declared before the statement so that it is destroyed after it.
    db::Database d(path, db::OpenMode::ReadOnly);
    db::Statement st = BoxQuery(d, sql, MapTarget::GetBounds(w, h, cLat, cLon));
    // With no rows the callback never runs, which leaves the target's font and colour as they
    // were.
    for (bool first = true; st.Step(); first = false)
        row(st, first);
}

}  // namespace

void DrawAirports(const std::shared_ptr<DrawSurface>& t, double w, double h, double sff, double cLat, double cLon,
                  bool ignoreFlag)
{
    try {
        DrawSurface& s = *t;
        const double dd = 0.4 * sff;
        AirportRows("gMapOptAirport",
                    QStringLiteral("SELECT airport_facility_name, lat, lon FROM Airport WHERE lat BETWEEN ?1 AND ?2 "
                                   "AND lon BETWEEN ?3 AND ?4"),
                    w, h, cLat, cLon, ignoreFlag, [&](const db::Statement& st, bool first) {
                        if (first) {
                            maplabels::SetPBoxDefault(s);
                            s.Font.setPointSizeF(8);
                            SetAirportColor(s);
                        }
                        double y = 0, x = 0;
                        GeoCalc::Instance().LatLonToKm(cLat, cLon, st.GetDouble(1), st.GetDouble(2), y, x);
                        // The dot is drawn for each airport, and only the name gives way when
                        // there is no room.
                        modCircle::DrawFillCircle(s, x, y, dd, s.ForeColor, vbDiagonalCross);
                        MapTarget::PlaceLabelIfFree(t, st.GetText(0).trimmed(), x - dd, y - dd);
                    });
    } catch (...) {
        Trap("DrawAirports");
    }
}

void DrawRunways(DrawSurface& s, double w, double h, double /*sff*/, double cLat, double cLon, bool ignoreFlag)
{
    try {
        const GeoCalc& geo = GeoCalc::Instance();
        // The box is tested against one end of the runway. Mind the order of columns: 0 and 2 are
        // that end, 1 and 3 the other.
        AirportRows("gMapOptRunway",
                    QStringLiteral("SELECT blat, rlat, blon, rlon FROM Runway WHERE blat BETWEEN ?1 AND ?2 AND "
                                   "blon BETWEEN ?3 AND ?4"),
                    w, h, cLat, cLon, ignoreFlag, [&](const db::Statement& st, bool first) {
                        if (first) {
                            maplabels::SetPBoxDefault(s);
                            SetAirportColor(s);
                        }
                        double yb = 0, xb = 0, yr = 0, xr = 0;
                        geo.LatLonToKm(cLat, cLon, st.GetDouble(0), st.GetDouble(2), yb, xb);
                        geo.LatLonToKm(cLat, cLon, st.GetDouble(1), st.GetDouble(3), yr, xr);
                        // The far end is not bounded by the query: a damaged row may hold no number.
                        if (std::isfinite(xr) && std::isfinite(yr) && std::isfinite(xb) && std::isfinite(yb))
                            s.Line(xr, yr, xb, yb);
                    });
    } catch (...) {
        Trap("DrawRunways");
    }
}

// --- radio quiet zones (47 CFR 73.1030) --------------------------------------------------

namespace {

// Degrees, with western longitudes negative, so east is the larger of the two.
struct Zone {
    double north, south, east, west;
};
// 73.1030(a): the National Radio Astronomy Observatory quiet zone.
constexpr Zone kObservatory{39.25, 37.5, -78.5, -80.5};
// 73.1030(b): the Table Mountain Radio Receiving Zone.
constexpr Zone kTableMountain{40.1528, 40.1181, -105.2253, -105.2536};
// 80 km in degrees of latitude and longitude at the zone.
constexpr double kMarginLat = 0.720492276655853, kMarginLon = 0.938593155757397;

std::pair<double, double> ToMap(double cLat, double cLon, double lat, double lon)
{
    double y = 0, x = 0;
    GeoCalc::Instance().LatLonToKm(cLat, cLon, lat, lon, y, x);
    return {x, y};
}

}  // namespace

void Draw1030a(DrawSurface& target, double w, double h, double cLat, double cLon, bool ignoreFlag)
{
    try {
        if (!MapSettings::LayerOn(QStringLiteral("gMapOpt1030a"), QStringLiteral("0")) && !ignoreFlag)
            return;
        const MapTarget::Bounds b = MapTarget::GetBounds(w, h, cLat, cLon);
        // Two boxes overlap unless one lies wholly beyond the other on some side. A view from 36
        // to 38 north and 80 to 78 west passes: 36 <= 39.25, 38 >= 37.5, -78 >= -80.5 and -80 <=
        // -78.5.
        if (!(b.south <= kObservatory.north && b.north >= kObservatory.south && b.east >= kObservatory.west &&
              b.west <= kObservatory.east))
            return;
        maplabels::SetPBoxDefault(target);
        target.DrawWidth = MapSettings::LineWeight(target, 3);
        const auto ne = ToMap(cLat, cLon, kObservatory.north, kObservatory.east);
        const auto sw = ToMap(cLat, cLon, kObservatory.south, kObservatory.west);
        const int keptStyle = target.FillStyle;
        const std::int32_t keptFill = target.FillColor;
        target.FillColor = 255;
        target.FillStyle = vbDiagonalCross;
        target.Line(ne.first, ne.second, sw.first, sw.second, 4, BoxMode::B);
        target.FillStyle = keptStyle;
        target.FillColor = keptFill;
    } catch (...) {
        Trap("Draw1030a");
    }
}

void Draw1030b(DrawSurface& target, double w, double h, double cLat, double cLon, bool ignoreFlag)
{
    try {
        if (!MapSettings::LayerOn(QStringLiteral("gMapOpt1030b"), QStringLiteral("0")) && !ignoreFlag)
            return;
        MapTarget::Bounds b = MapTarget::GetBounds(w, h, cLat, cLon);
        // The view is widened by the 80 km margin, or the outer outline would vanish as soon as
        // the zone itself left the view.
        b.north += kMarginLat;
        b.south -= kMarginLat;
        b.east += kMarginLon;
        b.west -= kMarginLon;
        if (!(b.south <= kTableMountain.north && b.north >= kTableMountain.south && b.east >= kTableMountain.west &&
              b.west <= kTableMountain.east))
            return;
        maplabels::SetPBoxDefault(target);
        target.DrawWidth = MapSettings::LineWeight(target, 3);
        const auto ne = ToMap(cLat, cLon, kTableMountain.north, kTableMountain.east);
        const auto sw = ToMap(cLat, cLon, kTableMountain.south, kTableMountain.west);
        target.Line(ne.first, ne.second, sw.first, sw.second, 255, BoxMode::B);
        struct Outline {
            double km;
            std::int32_t color;
        };
        // 80 km is the farthest outline and matches the margin above; a wider one here needs
        // larger kMarginLat and kMarginLon.
        static const Outline outlines[] = {{2.4, 65535}, {4.8, 16776960}, {16, 16711680}, {80, 65280}};
        for (const Outline& o : outlines)
            drawDistFromRectangle(target, ne.first, sw.first, ne.second, sw.second, o.km, 2, o.color);
    } catch (...) {
        Trap("Draw1030b");
    }
}

// Draws the line that keeps distance r from a rectangle: four straight sides moved out by r,
// joined by quarter circles about the corners. It expects o1 <= o2 and u1 >= u2; Draw1030b gets
// there by passing the north-east corner first, as x grows west.
void drawDistFromRectangle(DrawSurface& t, double o1, double o2, double u1, double u2, double r, int wt,
                           std::int32_t color)
{
    try {
        maplabels::SetPBoxDefault(t);
        t.DrawWidth = wt;
        t.ForeColor = color;
        const double pi = GeoCalc::Pi();
        // Half a degree, which makes about 180 chords in a quarter circle.
        const double s = (pi / 2) / 180;
        auto arc = [&](double cx, double cy, double a, double b) {
            for (double th = a; th <= b; th += s)
                t.Line(cx + r * std::cos(th), cy + r * std::sin(th), cx + r * std::cos(th + s),
                       cy + r * std::sin(th + s), color);
        };
        arc(o1, u1, pi / 2, pi);
        t.Line(o1 - r, u1, o1 - r, u2, color);
        arc(o1, u2, pi, 3 * pi / 2);
        t.Line(o2 + r, u1, o2 + r, u2, color);
        arc(o2, u2, 3 * pi / 2, 2 * pi);
        t.Line(o1, u1 + r, o2, u1 + r, color);
        // The angles are 0 to pi / 2 moved on by one turn, which carries on from the arc before
        // and keeps a below b for the loop.
        arc(o2, u1, 2 * pi, 5 * pi / 2);
        t.Line(o1, u2 - r, o2, u2 - r, color);
    } catch (...) {
        Trap("drawDistFromRectangle");
    }
}

}  // namespace MapLayers
