#include "app/draw/modCircle.h"

#include "app/core/modErrorTrap.h"
#include "app/core/modUtilForm.h"

#include <cmath>
#include <numbers>
#include <string>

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

void DrawCircle(DrawSurface& surface, double x, double y, double radius, std::int32_t colour)
{
    try {
        surface.ForeColor = colour;
        surface.FillStyle = vbFSTransparent;
        surface.DrawMode = vbCopyPen;
        const double wx = 2.0 * std::abs(surface.ScaleWidth());
        const double wy = 2.0 * std::abs(surface.ScaleHeight());
        const auto inside = [wx, wy](double px, double py) { return std::abs(px) < wx && std::abs(py) < wy; };

        const double startX = x, startY = y + radius;
        double prevX = startX, prevY = startY;
        const double twoPi = 2.0 * std::numbers::pi;
        for (double t = 0.0; t <= twoPi; t += 0.05) {
            const double px = x + radius * std::sin(t);
            const double py = y + radius * std::cos(t);
            if (inside(prevX, prevY) || inside(px, py))
                surface.Line(prevX, prevY, px, py, colour);
            prevX = px;
            prevY = py;
        }
        surface.Line(prevX, prevY, startX, startY, colour);
    } catch (const std::exception& e) {
        Trap("DrawCircle", e);
    }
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
