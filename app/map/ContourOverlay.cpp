/*
 * Draws contour outlines for FM, TV and AM records on a picture or a printer. A From function
 * turns each record into the common Outline, Draw rejects impossible sites and picks the output
 * path, and both paths take their radials from OutlineBearings, so a failed radial is dropped
 * alike on each. DrawAllContours picks the records by program mode and sends them through the same
 * entry points that draw a single contour. An Outline reads distances from the caller's record by
 * reference, so it is good only during the call. Exceptions raised inside the two drawing paths go
 * to Trap.
 */
#include "app/map/ContourOverlay.h"
#include "app/am/AMContourGroup.h"

#include "app/contours/ContourEngine.h"
#include "app/contours/TVContourEngine.h"
#include "app/core/BasicVal.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modUtils.h"
#include "app/draw/modCircle.h"
#include "app/draw/modGDI.h"
#include "app/map/MapSettings.h"
#include "app/map/modLabelPlacement.h"
#include "app/map/modMapState.h"
#include "app/map/modMapping.h"
#include "platform/tools/ShownName.h"
#include "platform/tools/GeoCalc.h"
#include "platform/ui/DrawSurface.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace MapOverlays {
namespace {

constexpr double kDegToRad = 3.14159265358979323846 / 180.0;

// The kind decides the fill pattern, the printed label size and mark radius, and whether a
// highlighted name thickens the printed line.
enum class Kind { FM, TV, AM };

// What the drawing needs of a record of any of the three kinds.
struct Outline {
    Kind kind = Kind::FM;
    QString id;
    double lat = 0, lon = 0;
    std::int32_t color = 0;
    // FromTV and FromAM leave this at 360, which gives a step of one degree.
    int numRads = 360;
    std::function<double(int)> dist;  // km to the contour on the whole degree
    bool labelAllowed = true;          // visibility lets the label and mark be drawn
};

// Has to be called inside a catch block: std::current_exception returns null elsewhere, and the
// error would be lost.
void Trap(const char* procedure)
{
    bool show = true;
    modErrorTrap::ErrTrap(std::string("frmDispJobMap:") + procedure + ":0", show, std::current_exception());
}

QString NameOf(const QString& id)
{
    QString name, key;
    SplitContourID(id, name, key);
    return name;
}

// A leading asterisk asks for the label and mark, a trailing one for a thicker line. The two are
// independent, and the one-character name "*" counts as both.
bool IsLabelled(const QString& name) { return name.startsWith(QLatin1Char('*')); }
bool IsHighlighted(const QString& name) { return name.endsWith(QLatin1Char('*')); }

// The radial step: 360 \ n, never 0 (a count above 360 draws every degree).
int RadialStep(int n) { return n >= 360 ? 1 : 360 / n; }

// The degrees that make the outline: every step from 0, leaving out a radial
// whose distance is negative (the curves' "no answer") or no number at all, so
// a failed radial never draws a spoke thousands of kilometres long. A site
// that is no number draws nothing.
std::vector<int> OutlineBearings(const Outline& c)
{
    std::vector<int> out;
    // Zero or negative counts must stop here, because RadialStep divides by the count.
    if (c.numRads <= 0 || !std::isfinite(c.lat) || !std::isfinite(c.lon))
        return out;
    // A count of 72 gives a step of 5. A count that does not divide 360 gives more radials than
    // asked for: 100 gives a step of 3 and so 120 bearings.
    const int step = RadialStep(c.numRads);
    for (int a = 0; a <= 359; a += step) {
        // NaN already fails d >= 0; infinity passes it and needs isfinite. A distance of 0 is kept
        // and puts the point on the site.
        const double d = c.dist(a);
        if (d >= 0 && std::isfinite(d))
            out.push_back(a);
    }
    // A dropped radial leaves no gap: if 10 and 11 fail at a step of 1, the outline runs straight
    // from 9 to 12.
    return out;
}

// Whole pixels, rounding halves to even. A point far off the target is held
// at a distance an int and the painter still take (a contour of a site on the
// far side of the globe); a value that is no number becomes 0.
int RoundEven(double v)
{
    constexpr double kFarPx = 1 << 24;
    // NaN has to be caught first: std::clamp lets it through, and converting it to int is
    // undefined.
    if (std::isnan(v))
        return 0;
    // In the default rounding mode 2.5 gives 2 and 3.5 gives 4. Infinity is held at 16777216,
    // which fits an int.
    return static_cast<int>(std::nearbyint(std::clamp(v, -kFarPx, kFarPx)));
}

// Works in target pixels: the site and the radial ends become pixels, are painted into an image
// cropped to what the contour touches, and are copied back in one step. Distances are laid out
// flat from the site, where DrawToPrinter places each end geodesically.
void DrawToScreen(DrawSurface& target, const Outline& c, double cntrLat, double cntrLon, const char* procedure)
{
    try {
        if (c.numRads == 0 || !std::isfinite(c.lat) || !std::isfinite(c.lon))
            return;
        const int W = target.PixelWidth();
        const int H = target.PixelHeight();
        // Pixels per km. The user scale can run negative, since x grows to the west and y to the
        // north, so abs keeps both factors positive.
        const double xs = W / std::abs(target.ScaleWidth());
        const double ys = H / std::abs(target.ScaleHeight());
        const int cx = RoundEven(W / 2.0);
        const int cy = RoundEven(H / 2.0);
        double north = 0, west = 0;
        GeoCalc::Instance().LatLonToKm(cntrLat, cntrLon, c.lat, c.lon, north, west);
        // West and north grow towards the left and top, pixels towards the right and bottom, hence
        // the subtraction. With W 800 and 20 pixels per km, a site 5 km west of the centre lands
        // at 800 - (100 + 400) = 300, which is 100 pixels left of the middle.
        const int px = RoundEven(W - (xs * west + cx));
        const int py = RoundEven(H - (ys * north + cy));
        auto radialPoint = [&](int a) {
            const double d = c.dist(a);
            // Bearings run clockwise from north: 0 degrees moves up by ys * d, 90 degrees moves
            // right by xs * d.
            return QPointF(RoundEven(px + xs * d * std::sin(a * kDegToRad)),
                           RoundEven(py - ys * d * std::cos(a * kDegToRad)));
        };

        const QString name = NameOf(c.id);
        int width = MapSettings::LineWeight(target, 9);
        if (IsHighlighted(name))
            width += 3;
        const QPen pen(VbToQColor(c.color), std::max(width, 1), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);

        const std::vector<int> bearings = OutlineBearings(c);
        QPainterPath path;
        if (!bearings.empty()) {
            // Bearing 0 may have been dropped, so the path starts at the first one kept and
            // returns to it.
            path.moveTo(radialPoint(bearings.front()));
            for (int a : bearings)
                path.lineTo(radialPoint(a));
            path.lineTo(radialPoint(bearings.front()));
            path.closeSubpath();
        }
        // On a picture the text and the mark share this condition; on the printer CallYes governs
        // the text alone.
        const bool label = IsLabelled(name) && c.labelAllowed && MapState().CallYes;
        QFont font(QStringLiteral("Tahoma"));
        font.setPixelSize(14);  // a 17-pixel character cell
        font.setWeight(QFont::Medium);
        font.setStyleStrategy(QFont::NoAntialias);
        const QFontMetrics fm(font);
        const QString text = ContourLabelText(name);

        // The off-screen image covers what this contour can touch; the rest
        // of the target would only be copied as transparent black.
        const int pad = std::max(width, 1) + 2;
        // Part of the pen's width falls outside the path, so the box grows by the full width plus
        // two pixels; without that the stroke would be cut at the edges.
        QRect box = path.boundingRect().toAlignedRect().adjusted(-pad, -pad, pad, pad);
        if (label)
            box = box.united(QRect(px - pad, py - pad, fm.horizontalAdvance(text) + 2 * pad, fm.height() + 2 * pad));
        // Clipping to the target bounds the image's size however far the contour reaches. An empty
        // result means nothing of it is in view.
        box = box.intersected(QRect(0, 0, W, H));
        if (box.isEmpty())
            return;
        modGDI::MemorySurface mem;
        if (!modGDI::CreateMemoryDC(target, box.width(), box.height(), mem))
            return;
        mem.surface.reset();  // painted directly in pixels below
        mem.image.fill(Qt::black);

        QPainter p(&mem.image);
        // Exact pixels: a blended fringe would be neither the contour's
        // colour nor the transparent black.
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setRenderHint(QPainter::TextAntialiasing, false);
        // The path and label keep their target coordinates; this shift puts the box's corner at
        // pixel 0,0 of the image.
        p.translate(-box.x(), -box.y());
        p.setPen(pen);
        // The gaps of the FM hatch are left unpainted in this mode, so they stay black and the map
        // shows through them after the copy.
        p.setBackgroundMode(Qt::TransparentMode);
        const bool fill = MapState().FillYes;
        QBrush brush(Qt::NoBrush);
        if (fill)
            brush = QBrush(VbToQColor(modMapping::ReduceColor(c.color, 50)),
                           c.kind == Kind::FM ? Qt::DiagCrossPattern : Qt::SolidPattern);
        p.setBrush(brush);
        p.drawPath(path);

        if (label) {
            p.setFont(font);
            // Over a fill the text takes the inverted colour, since the fill is a shade of the
            // contour's own colour.
            p.setPen(VbToQColor(fill ? modMapping::InvertColor(c.color) : c.color));
            // drawText expects the baseline, so adding the ascent puts the top left corner of the
            // text at the site.
            p.drawText(QPoint(px, py + fm.ascent()), text);
            p.setPen(pen);
            p.setBrush(fill ? brush : QBrush(Qt::white));
            // Both corners are inclusive, which makes the mark's rectangle 5 by 5 pixels centred
            // on the site.
            p.drawEllipse(QRect(QPoint(px - 2, py - 2), QPoint(px + 2, py + 2)));
        }
        // Painting must be finished before the image is read for the copy.
        p.end();
        modGDI::TransparentCopy(target, target.FromPixelX(box.x()), target.FromPixelY(box.y()), mem.image, 0);
    } catch (...) {
        Trap(procedure);
    }
}

void DrawToPrinter(DrawSurface& target, const Outline& c, double cntrLat, double cntrLon, double sff,
                   const char* procedure)
{
    try {
        maplabels::SetPBoxDefault(target);
        target.DrawMode = vbCopyPen;
        const std::int32_t colour = MapSettings::PrintColor(target, c.color);
        const double left = target.ScaleLeft(), right = target.ScaleLeft() + target.ScaleWidth();
        const double top = target.ScaleTop(), bottom = target.ScaleTop() + target.ScaleHeight();
        // The min and max serve a scale running either way: a left of 20 with a width of -40 gives
        // a right of -20, and an x of 5 is still in view.
        auto inView = [&](double x, double y) {
            return std::min(left, right) <= x && x <= std::max(left, right) && std::min(top, bottom) <= y &&
                   y <= std::max(top, bottom);
        };
        const GeoCalc& geo = GeoCalc::Instance();
        auto project = [&](double lat, double lon) {
            // LatLonToKm gives north first, while x on the target is west, so the pair is swapped
            // on return.
            double north = 0, west = 0;
            geo.LatLonToKm(cntrLat, cntrLon, lat, lon, north, west);
            return QPointF(west, north);
        };
        auto radialPoint = [&](int a) {
            double lat = 0, lon = 0;
            geo.DestinationPoint(c.lat, c.lon, lat, lon, c.dist(a), a);
            return project(lat, lon);
        };

        const QString name = NameOf(c.id);
        if (IsLabelled(name) && c.labelAllowed) {
            const QPointF site = project(c.lat, c.lon);
            // A site out of view loses its text and mark, but the outline below is still drawn.
            if (inView(site.x(), site.y())) {
                if (MapState().CallYes) {
                    // The size falls as a millimetre covers more km: an sff of 0.5 gives 17.5
                    // points, and from 17 upwards it stays at 1. FM keeps the font already in
                    // force.
                    if (c.kind != Kind::FM)
                        target.Font.setPointSizeF(std::max(1.0, 18.0 - sff));
                    target.CurrentX = site.x();
                    target.CurrentY = site.y();
                    target.ForeColor = colour;
                    target.FontTransparent = true;
                    target.Print(ContourLabelText(name), false);
                }
                // As sff is one millimetre in km, the radius is a third of a millimetre for FM and
                // a tenth for TV and AM.
                modCircle::DrawFillCircle(target, site.x(), site.y(), c.kind == Kind::FM ? sff / 3 : sff / 10, colour,
                                          vbDiagonalCross);
            }
        }

        int width = static_cast<int>(modUtils::GetLineWeight(
            target, std::lround(
                        MapSettings::Number(QStringLiteral("PrinterLineWt"), QStringLiteral("9"), 1))));
        // Halves go to the even number: a width of 3 becomes 4.5 and then 4, a width of 5 becomes
        // 7.5 and then 8.
        if (c.kind != Kind::FM && IsHighlighted(name))
            width = RoundEven(width * 1.5);
        target.DrawWidth = width;

        const std::vector<int> bearings = OutlineBearings(c);
        if (bearings.empty())
            return;
        const QPointF start = radialPoint(bearings.front());
        QPointF prev = start;
        auto segment = [&](const QPointF& a, const QPointF& b) {
            if (inView(a.x(), a.y()) || inView(b.x(), b.y()))
                target.Line(a.x(), a.y(), b.x(), b.y(), colour);
        };
        // The first pass joins the start to itself; the segment after the loop closes the outline.
        for (int a : bearings) {
            const QPointF cur = radialPoint(a);
            segment(prev, cur);
            prev = cur;
        }
        segment(prev, start);
    } catch (...) {
        Trap(procedure);
    }
}

Outline FromFM(const FMContourInfo& r)
{
    Outline c;
    c.kind = Kind::FM;
    c.id = r.ID;
    c.lat = r.Site.Lat();
    c.lon = r.Site.Lon();
    c.color = r.Color;
    c.numRads = r.numRads;
    // The lambda holds a reference to the record, so the Outline must not outlive it.
    // OutlineBearings passes whole degrees from 0 to 359, and the array needs an entry for each
    // one used.
    c.dist = [&r](int a) { return static_cast<double>(r.Dist_to_Cont[static_cast<std::size_t>(a)]); };
    c.labelAllowed = !IsHiddenContourCode(r.Visible);
    return c;
}

Outline FromTV(const TVContourInfo& r)
{
    Outline c;
    c.kind = Kind::TV;
    c.id = r.ID;
    c.lat = r.Site.Lat();
    c.lon = r.Site.Lon();
    c.color = r.Color;
    // No Visible code is read for TV, so labelAllowed keeps its default of true.
    c.dist = [&r](int a) { return static_cast<double>(r.Dist_to_Cont[static_cast<std::size_t>(a)]); };
    return c;
}

Outline FromAM(const AMContourInfo& r)
{
    Outline c;
    c.kind = Kind::AM;
    c.id = r.ID;
    c.lat = r.Site.Lat();
    c.lon = r.Site.Lon();
    c.color = r.Color;
    c.dist = [&r](int a) { return r.Dist_to_Cont[static_cast<std::size_t>(a)]; };
    // A hidden code withholds the label and mark only; a caller that asks for this contour still
    // gets its outline.
    c.labelAllowed = !IsHiddenContourCode(r.Visible);
    return c;
}

// The printer is drawn on with its own lines; every other target through
// the off-screen image.
void Draw(DrawSurface& target, const Outline& c, double cntrLat, double cntrLon, double sff,
          const char* printerProcedure, const char* screenProcedure)
{
    // A record that is no contour of a place on the globe (NaN, infinity or
    // an absurd number in a damaged file) is not drawn: every drawing step
    // turns the site into pixels.
    if (!(std::abs(c.lat) <= 90 && std::abs(c.lon) <= 360))
        return;
    if (target.IsPrinter())
        DrawToPrinter(target, c, cntrLat, cntrLon, sff, printerProcedure);
    else
        DrawToScreen(target, c, cntrLat, cntrLon, screenProcedure);
}

}  // namespace

bool IsHiddenContourCode(int v)
{
    // Only these exact values hide a contour; another negative number such as -1 counts as shown.
    return v == 0 || v == -10 || v == -11 || v == -12 || v == -13001 || v == -999;
}

QString ContourLabelText(const QString& name)
{
    // For "*ABC*" the steps give "*ABC" and then "ABC". The first character is dropped without a
    // check, so the drawing code tests IsLabelled before calling.
    QString t = name;
    if (t.endsWith(QLatin1Char('*')))
        t.chop(1);
    t = t.mid(1);
    const QString& mark = Globals().gHighlightMark;
    // The isEmpty test is needed because every string contains the empty string, and each label
    // would otherwise lose its first letter.
    if (!mark.isEmpty() && t.contains(mark))
        t = t.mid(1);
    return ListedName(t);
}

void DrawContour(DrawSurface& target, const FMContourInfo& contour, double cntrLat, double cntrLon, double sff)
{
    Draw(target, FromFM(contour), cntrLat, cntrLon, sff, "DrawContourtoPrinter", "DrawContourToScreen");
}

void DrawTVContour(DrawSurface& target, const TVContourInfo& contour, double cntrLat, double cntrLon, double sff)
{
    Draw(target, FromTV(contour), cntrLat, cntrLon, sff, "DrawTVContourtoPrinter", "DrawTVContourToScreen");
}

void DrawAMContour(DrawSurface& target, const AMContourInfo& contour, double cntrLat, double cntrLon, double sff)
{
    Draw(target, FromAM(contour), cntrLat, cntrLon, sff, "DrawAMContourtoPrinter", "DrawAMContourToScreen");
}

void DrawAllContours(DrawSurface& target, double cntrLat, double cntrLon, double sff)
{
    try {
        // Mode 1 draws the AM records, 2 the TV records, and any other value the FM records.
        switch (Globals().gProgramMode) {
        case 1:
            // Only 0 leaves an AM record out here. One with -10 still gets its outline, while
            // FromAM withholds its label and mark.
            for (const AMContourInfo& r : AMContours().gAMContours)
                if (r.Visible != 0)
                    DrawAMContour(target, r, cntrLat, cntrLon, sff);
            break;
        case 2:
            for (const TVContourInfo& r : TVContourEngine().gTVContours)
                DrawTVContour(target, r, cntrLat, cntrLon, sff);
            break;
        default:
            for (const FMContourInfo& r : ContourEngine().gContours)
                if (!IsHiddenContourCode(r.Visible))
                    DrawContour(target, r, cntrLat, cntrLon, sff);
            break;
        }
    } catch (...) {
        Trap("DrawAllContours");
    }
}

}  // namespace MapOverlays
