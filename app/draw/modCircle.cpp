#include "app/draw/modCircle.h"

#include "app/core/modErrorTrap.h"
#include "app/core/modFormState.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <unordered_map>
#include <vector>

namespace modCircle {

namespace {

void Trap(const char* procedure, const std::exception& e)
{
    bool ask = true;
    modErrorTrap::ErrTrap(std::string("modCircle:") + procedure + ":1", ask, e);
}

// -1 a < b, 0 equal, 1 a > b.
int Compare(const VariantValue& a, const VariantValue& b)
{
    const bool at = a.isText(), bt = b.isText();
    if (at && bt) {
        const std::string x = a.toText(), y = b.toText();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (at != bt)
        return at ? 1 : -1;  // a number sorts below any text
    const double x = a.toDouble(), y = b.toDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
}

bool Given(const VariantValue& c)
{
    return !c.isEmpty() && !(c.isText() && c.toText().empty());
}

// The surface's width in twips (1440 a logical inch), the unit the classic
// picture box gives its Width in.
double WidthTwips(const DrawSurface& s)
{
    const int dpi = s.LogicalDpiX() > 0 ? s.LogicalDpiX() : 96;
    return s.PixelWidth() * 1440.0 / dpi;
}

}  // namespace

VariantValue Min(const VariantValue& a, const VariantValue& b, const VariantValue& c)
{
    try {
        const VariantValue& m = Compare(a, b) < 0 ? a : b;
        if (Given(c) && Compare(c, m) < 0)
            return c;
        return m;
    } catch (const std::exception& e) {
        Trap("Min", e);
        return VariantValue();
    }
}

VariantValue Max(const VariantValue& a, const VariantValue& b, const VariantValue& c)
{
    try {
        const VariantValue& m = Compare(a, b) > 0 ? a : b;
        if (Given(c) && Compare(c, m) > 0)
            return c;
        return m;
    } catch (const std::exception& e) {
        Trap("Max", e);
        return VariantValue();
    }
}

namespace {

// One chord as the surface draws it: its ends rounded to whole pixels.
struct PixelChord {
    long x1, y1, x2, y2;
};

// The outline's chords (t = 0, 0.05, ... and the closing one), those with
// both ends outside the window left out.
template <class Sink>
void WalkChords(const DrawSurface& surface, double x, double y, double radius, Sink&& sink)
{
    const double wx = 2.0 * std::abs(surface.ScaleWidth());
    const double wy = 2.0 * std::abs(surface.ScaleHeight());
    const auto inside = [wx, wy](double px, double py) { return std::abs(px) < wx && std::abs(py) < wy; };
    // The angles are the same for every circle (t = 0, 0.05, ... summed as
    // the steps go), so their sines and cosines are worked out once.
    static const std::vector<std::pair<double, double>> sinCos = [] {
        std::vector<std::pair<double, double>> v;
        const double twoPi = 2.0 * std::numbers::pi;
        for (double t = 0.0; t <= twoPi; t += 0.05)
            v.emplace_back(std::sin(t), std::cos(t));
        return v;
    }();
    const double startX = x, startY = y + radius;
    double prevX = startX, prevY = startY;
    for (const auto& [sinT, cosT] : sinCos) {
        const double px = x + radius * sinT;
        const double py = y + radius * cosT;
        if (inside(prevX, prevY) || inside(px, py))
            sink(prevX, prevY, px, py);
        prevX = px;
        prevY = py;
    }
    sink(prevX, prevY, startX, startY);
}

// The pixels one solid line of a given pen width sets, relative to its first
// end, for a line from (0, 0) to (dx, dy) in whole pixels. The raster
// engine's result moves with the line by whole pixels, so one drawing of
// each length and direction serves every chord of that shape; the stamps
// are those drawings, made with the pen the surface makes for the line.
class ChordStamps {
public:
    const std::vector<std::pair<int, int>>& Get(int dx, int dy, int width)
    {
        const std::int64_t key = (static_cast<std::int64_t>(width) << 40) +
                                 (static_cast<std::int64_t>(dx + (1 << 19)) << 20) + (dy + (1 << 19));
        auto it = stamps_.find(key);
        if (it != stamps_.end())
            return it->second;
        const int margin = width + 2;
        const int ox = margin + std::max(0, -dx), oy = margin + std::max(0, -dy);
        QImage scratch(std::abs(dx) + 2 * margin + 1, std::abs(dy) + 2 * margin + 1, QImage::Format_RGB32);
        scratch.fill(Qt::black);
        {
            QPainter p(&scratch);
            p.setRenderHint(QPainter::Antialiasing, false);
            QPen pen(Qt::white);
            pen.setWidth(width);
            pen.setStyle(Qt::SolidLine);
            pen.setCapStyle(width > 1 ? Qt::RoundCap : Qt::SquareCap);
            pen.setJoinStyle(width > 1 ? Qt::RoundJoin : Qt::MiterJoin);
            p.setPen(pen);
            const QPointF a(ox, oy), b(ox + dx, oy + dy);
            if (a == b)
                p.drawPoint(a);
            else
                p.drawLine(a, b);
        }
        std::vector<std::pair<int, int>> pixels;
        for (int row = 0; row < scratch.height(); ++row) {
            const auto* line = reinterpret_cast<const QRgb*>(scratch.constScanLine(row));
            for (int col = 0; col < scratch.width(); ++col)
                if ((line[col] & 0xFFFFFF) != 0)
                    pixels.emplace_back(col - ox, row - oy);
        }
        return stamps_.emplace(key, std::move(pixels)).first->second;
    }

private:
    std::unordered_map<std::int64_t, std::vector<std::pair<int, int>>> stamps_;
};

// A ring of many short chords on an image is the costliest thing on a map
// of markers (each wide chord is stroked with round caps). On an image in
// copy mode with a solid pen the ring is put together from the stamps of
// its chords and laid on the picture at once: the same pixels, in the
// ring's colour. Anything else (printers, broken or invisible lines, other
// draw modes, a clipped painter) draws chord by chord.
bool DrawRingAtOnce(DrawSurface& surface, double x, double y, double radius, std::int32_t colour)
{
    QPainter& painter = surface.Painter();
    if (surface.IsPrinter() || !painter.device() || painter.device()->devType() != QInternal::Image ||
        painter.hasClipping() || !painter.transform().isIdentity() || surface.DrawMode != vbCopyPen ||
        painter.testRenderHint(QPainter::Antialiasing))
        return false;
    const int width = surface.DrawWidth < 1 ? 1 : surface.DrawWidth;
    const bool solid = surface.DrawStyle == vbSolid || surface.DrawStyle == vbInsideSolid ||
                       (width > 1 && surface.DrawStyle != vbInvisible);
    if (!solid)
        return false;
    // Chords wholly on the picture come from the stamps; chords wholly off
    // it draw nothing either way. A chord across the picture's edge is
    // clipped by the raster engine where it enters, so a ring with one is
    // drawn chord by chord; so is a ring of long chords.
    const long imgW = surface.PixelWidth(), imgH = surface.PixelHeight();
    const long margin = width + 2;
    std::vector<PixelChord> chords;
    chords.reserve(128);
    bool byChords = false;
    WalkChords(surface, x, y, radius, [&](double x1, double y1, double x2, double y2) {
        if (byChords)
            return;
        const double px1 = std::round(surface.ToPixelX(x1)), py1 = std::round(surface.ToPixelY(y1));
        const double px2 = std::round(surface.ToPixelX(x2)), py2 = std::round(surface.ToPixelY(y2));
        const auto in = [&](double px, double py) {
            return px >= margin && py >= margin && px < imgW - margin && py < imgH - margin;
        };
        if (std::max(px1, px2) < -margin || std::max(py1, py2) < -margin || std::min(px1, px2) > imgW + margin ||
            std::min(py1, py2) > imgH + margin)
            return;   // wholly off the picture
        if (!in(px1, py1) || !in(px2, py2) || std::abs(px2 - px1) > 64 || std::abs(py2 - py1) > 64) {
            byChords = true;
            return;
        }
        chords.push_back({static_cast<long>(px1), static_cast<long>(py1), static_cast<long>(px2),
                          static_cast<long>(py2)});
    });
    if (byChords)
        return false;
    surface.CurrentX = x;
    surface.CurrentY = y + radius;
    if (chords.empty())
        return true;
    long left = chords[0].x1, right = left, top = chords[0].y1, bottom = top;
    for (const PixelChord& c : chords) {
        left = std::min({left, c.x1, c.x2});
        right = std::max({right, c.x1, c.x2});
        top = std::min({top, c.y1, c.y2});
        bottom = std::max({bottom, c.y1, c.y2});
    }
    const long x0 = left - margin, y0 = top - margin;
    const long x1 = right + margin, y1 = bottom + margin;
    // A ring much larger than its chords costs more as a picture than as
    // chords.
    if ((x1 - x0 + 1) * (y1 - y0 + 1) > 65536) {
        DrawCircleByChords(surface, x, y, radius, colour);
        return true;
    }
    thread_local ChordStamps stamps;
    QImage ring(static_cast<int>(x1 - x0 + 1), static_cast<int>(y1 - y0 + 1), QImage::Format_ARGB32_Premultiplied);
    ring.fill(Qt::transparent);
    const QRgb ink = VbToQColor(colour).rgba();
    auto* bits = reinterpret_cast<QRgb*>(ring.bits());
    const long stride = ring.bytesPerLine() / static_cast<long>(sizeof(QRgb));
    const long w = ring.width(), h = ring.height();
    for (const PixelChord& c : chords) {
        for (const auto& [ddx, ddy] : stamps.Get(static_cast<int>(c.x2 - c.x1), static_cast<int>(c.y2 - c.y1), width)) {
            const long px = c.x1 + ddx - x0, py = c.y1 + ddy - y0;
            if (px >= 0 && py >= 0 && px < w && py < h)
                bits[py * stride + px] = ink;
        }
    }
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.drawImage(QPoint(static_cast<int>(x0), static_cast<int>(y0)), ring);
    return true;
}

}  // namespace

void DrawCircle(DrawSurface& surface, double x, double y, double radius, std::int32_t colour)
{
    try {
        surface.ForeColor = colour;
        surface.FillStyle = vbFSTransparent;
        surface.DrawMode = vbCopyPen;
        if (DrawRingAtOnce(surface, x, y, radius, colour))
            return;
        DrawCircleByChords(surface, x, y, radius, colour);
    } catch (const std::exception& e) {
        Trap("DrawCircle", e);
    }
}

void DrawCircleByChords(DrawSurface& surface, double x, double y, double radius, std::int32_t colour)
{
    surface.ForeColor = colour;
    surface.FillStyle = vbFSTransparent;
    surface.DrawMode = vbCopyPen;
    WalkChords(surface, x, y, radius,
               [&](double x1, double y1, double x2, double y2) { surface.Line(x1, y1, x2, y2, colour); });
}

void DrawFillCircle(DrawSurface& surface, double x, double y, double radius, std::int32_t colour,
                    std::int32_t fillStyle)
{
    try {
        if (surface.ScaleWidth() == 0.0)
            throw ErrObject(11, "Division by zero", "modCircle.DrawFillCircle");
        const double twipsPerPixel = modUtilForm::TwipsPerPixelX();
        const double k = WidthTwips(surface) / surface.ScaleWidth() / twipsPerPixel;  // pixels per unit
        if (std::abs(radius * k) < 4000.0) {
            surface.FillStyle = fillStyle;
            surface.FillColor = colour;
            surface.ForeColor = colour;
            surface.Circle(x, y, radius, colour);
            return;
        }
        const double step = std::abs(1.0 / k);
        const double sw = std::abs(surface.ScaleWidth());
        const double sh = std::abs(surface.ScaleHeight());
        const double firstX = Max(x - radius, -sw);
        const double lastX = Min(x + radius, sw);
        const double lowY = Max(y - radius, -sh);
        const double highY = Min(y + radius, sh);
        surface.ForeColor = colour;
        surface.FillStyle = fillStyle;
        for (double cx = firstX; cx <= lastX; cx += step) {
            const double h = std::sqrt(Max(radius * radius - (cx - x) * (cx - x), 0.0));
            surface.Line(cx, Max(y - h, lowY), cx, Min(y + h, highY), colour);
        }
    } catch (const std::exception& e) {
        Trap("DrawFillCircle", e);
    }
}

}  // namespace modCircle
