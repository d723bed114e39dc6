/*
 * Paints filled discs by copying pixels recorded from an earlier identical call. FillCircle has
 * Plain check the target and bring the scratch surface to the target's state, then asks Find for a
 * stamp; LayDown copies it, and without one modCircle draws on the target. Plain must come before
 * Find, which relies on the scratch surface and on stamps_ holding nothing from another state.
 */
#include "app/map/SymbolStamps.h"

#include "app/core/modFormState.h"
#include "app/draw/modCircle.h"
#include "platform/ui/DrawSurface.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace MapOverlays {

namespace {

// Kept calls beyond this are forgotten at once: a map has a few thousand.
constexpr qsizetype kMostKept = 200'000;

}  // namespace

std::size_t qHash(const SymbolStamps::Key& k, std::size_t seed)
{
    return qHashMulti(seed, k.x, k.y, k.r, k.colour, k.style);
}

SymbolStamps::SymbolStamps() = default;
// Defined here because unique_ptr needs the complete DrawSurface to delete it. Members are
// destroyed in reverse order, so scratchSurface_ goes before the image it paints on.
SymbolStamps::~SymbolStamps() = default;

QImage* SymbolStamps::Plain(DrawSurface& t)
{
    if (t.IsPrinter() || t.DrawMode != vbCopyPen)
        return nullptr;
    QPainter& p = t.Painter();
    if (!p.isActive() || !p.device() || p.device()->devType() != QInternal::Image)
        return nullptr;
    auto* image = static_cast<QImage*>(p.device());
    // LayDown writes 32-bit pixels straight into the image. A shared image would make bits() copy
    // it first, and a size other than the surface's would make the recorded positions wrong.
    if ((image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32_Premultiplied) ||
        !image->isDetached() || image->width() != t.PixelWidth() || image->height() != t.PixelHeight())
        return nullptr;
    // Copied pixels bypass the painter, so anything there that would cut, shift or blend a drawing
    // rules stamps out.
    if (p.hasClipping() || !p.transform().isIdentity() || p.opacity() != 1.0 ||
        p.backgroundMode() != Qt::TransparentMode || p.brushOrigin() != QPoint(0, 0))
        return nullptr;
    const State now{t.PixelWidth(),  t.PixelHeight(),  t.LogicalDpiX(), t.LogicalDpiY(),
                    t.ScaleLeft(),   t.ScaleTop(),     t.ScaleWidth(),  t.ScaleHeight(),
                    modUtilForm::TwipsPerPixelX(),     t.DrawWidth,     t.DrawStyle};
    if (!(now == state_) || !scratchSurface_) {
        stamps_.clear();
        if (!scratchSurface_ || scratch_.width() != now.w || scratch_.height() != now.h) {
            // The old surface is let go before the image under it is replaced.
            scratchSurface_.reset();
            scratch_ = QImage(now.w, now.h, QImage::Format_ARGB32_Premultiplied);
            scratch_.fill(Qt::transparent);
            scratchSurface_ = std::make_unique<DrawSurface>(scratch_);
        }
        state_ = now;
    }
    // The scratch draws as the target does (its painter's hints are the
    // surface's own; anything else set on the target's painter is drawn).
    if (p.renderHints() != scratchSurface_->Painter().renderHints())
        return nullptr;
    DrawSurface& s = *scratchSurface_;
    s.SetScaleLeft(t.ScaleLeft());
    s.SetScaleTop(t.ScaleTop());
    s.SetScaleWidth(t.ScaleWidth());
    s.SetScaleHeight(t.ScaleHeight());
    return image;
}

SymbolStamps::Stamp* SymbolStamps::Find(DrawSurface& t, const Key& key,
                                        const std::function<void(DrawSurface&)>& draw, const QRect& window)
{
    // Done before the lookup, as clearing would invalidate the reference taken from the hash. The
    // pointer returned likewise lasts only until stamps_ changes.
    if (stamps_.size() > kMostKept)
        stamps_.clear();
    Stamp& s = stamps_[key];
    if (s.kept)
        return &s;
    if (s.never || ++s.seen < 2)
        return nullptr;
    DrawSurface& d = *scratchSurface_;
    d.ForeColor = t.ForeColor;
    d.FillColor = t.FillColor;
    d.FillStyle = t.FillStyle;
    d.BackColor = t.BackColor;
    d.DrawWidth = t.DrawWidth;
    d.DrawStyle = t.DrawStyle;
    d.DrawMode = t.DrawMode;
    d.CurrentX = t.CurrentX;
    d.CurrentY = t.CurrentY;
    draw(d);
    // What the call set lies inside the window; a pixel on the window's
    // edge means it may reach beyond, and the call is left to the target.
    const QRect area = window.intersected(scratch_.rect());
    bool alone = true, oneInk = true;
    s.pixels.clear();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(scratch_.scanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb v = line[x];
            if (v == 0)
                continue;
            // Compared with the unclipped window: for a disc cut off by the image border, that
            // window edge lies outside the image and is not met, so the visible part can still be
            // kept.
            if (x == window.left() || x == window.right() || y == window.top() || y == window.bottom())
                alone = false;
            if (qAlpha(v) != 255 || (!s.pixels.empty() && v != s.ink))
                oneInk = false;
            s.ink = v;
            s.pixels.emplace_back(x, y);
            line[x] = 0;
        }
    }
    // Pixels may remain outside the window, where the loop did not clear them, and would show up
    // in the next recording.
    if (!alone)
        scratch_.fill(Qt::transparent);
    if (!alone || !oneInk) {
        s.never = true;
        s.pixels = {};
        return nullptr;
    }
    s.afterX = d.CurrentX;
    s.afterY = d.CurrentY;
    s.kept = true;
    return &s;
}

void SymbolStamps::LayDown(QImage& image, const Stamp& s)
{
    uchar* bits = image.bits();
    const qsizetype bpl = image.bytesPerLine();
    // No bounds check is needed: positions come from a scratch image of the same size. The ink has
    // alpha 255, so its value is the same in both accepted formats.
    for (const auto& [x, y] : s.pixels)
        reinterpret_cast<QRgb*>(bits + y * bpl)[x] = s.ink;
}

void SymbolStamps::FillCircle(DrawSurface& t, double x, double y, double r, std::int32_t colour, std::int32_t style)
{
    QImage* image = Plain(t);
    // Only discs well inside the size the surface's own circle draws.
    const int dpi = t.LogicalDpiX() > 0 ? t.LogicalDpiX() : 96;
    // Example: 800 pixels at 96 dpi are 12,000 twips; over a scale width of 40 at 15 twips per
    // pixel that is 20 pixels per unit. The negated test below also sends NaN to the ordinary
    // drawing.
    const double pixelsPerUnit = t.PixelWidth() * 1440.0 / dpi / t.ScaleWidth() / modUtilForm::TwipsPerPixelX();
    if (!image || !(std::abs(r * pixelsPerUnit) < 2000.0)) {
        modCircle::DrawFillCircle(t, x, y, r, colour, style);
        return;
    }
    const double cx = t.ToPixelX(x), cy = t.ToPixelY(y);
    const double reach = std::abs(r * t.PixelWidth() / t.ScaleWidth()) + std::max(t.DrawWidth, 1) + 4;
    const QRect window(QPoint(static_cast<int>(std::floor(cx - reach)), static_cast<int>(std::floor(cy - reach))),
                       QPoint(static_cast<int>(std::ceil(cx + reach)), static_cast<int>(std::ceil(cy + reach))));
    const Stamp* s = Find(t, Key{x, y, r, colour, style},
                          [&](DrawSurface& d) { modCircle::DrawFillCircle(d, x, y, r, colour, style); }, window);
    if (!s) {
        modCircle::DrawFillCircle(t, x, y, r, colour, style);
        return;
    }
    LayDown(*image, *s);
    // No drawing call ran on the target, so its colours, fill style and current point are set by
    // hand.
    t.FillStyle = style;
    t.FillColor = colour;
    t.ForeColor = colour;
    t.CurrentX = s->afterX;
    t.CurrentY = s->afterY;
}

}  // namespace MapOverlays
