/*
 * Draws lines, boxes, circles, fills and text on an image or another paint device through one
 * QPainter that stays open as long as the surface. Callers give coordinates in a scale of their
 * own, which the ToPixel functions turn into device pixels. Drawing steps leave early on
 * SkipDrawing, then call ApplyMode and build pen or brush from the current style fields, so a
 * changed field takes effect with the next call. Raster modes, Point and FloodFill need an image.
 * Measuring and printing text share a per-thread cache of metrics, widths and shaped glyphs.
 */
#include "platform/ui/DrawSurface.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QTextLayout>
#include <QTextOption>
#include <QHash>
#include <QImage>
#include <QBitmap>
#include <QPainterPath>
#include <QPolygonF>
#include <QRegion>
#include <QPaintDevice>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <optional>
#include <vector>

namespace {

// The formats drawn on as they are; the constructor converts an image in another format to RGB32,
// which has no alpha channel.
bool RasterOpsWork(QImage::Format f)
{
    return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32_Premultiplied;
}

}  // namespace

DrawSurface::DrawSurface(QImage& image) : image_(&image), device_(&image)
{
    // The caller's image is replaced in place, so the addresses already held in image_ and device_
    // stay right. This must happen before Begin opens a painter on it. The image has to outlive
    // the surface.
    if (!RasterOpsWork(image.format()))
        image = image.convertToFormat(QImage::Format_RGB32);
    Begin();
}

DrawSurface::DrawSurface(QPaintDevice& device, bool isPrinter) : device_(&device), isPrinter_(isPrinter)
{
    Begin();
}

DrawSurface::~DrawSurface()
{
    End();
}

void DrawSurface::Begin()
{
    // The size is read once, here, and ScalePixels needs it, so it comes first.
    pixelWidth_ = device_->width();
    pixelHeight_ = device_->height();
    ScalePixels();
    painter_ = std::make_unique<QPainter>(device_);
    // Exact pixels, as the classic raster drawing: XOR drawn twice restores.
    painter_->setRenderHint(QPainter::Antialiasing, false);
    painter_->setRenderHint(QPainter::TextAntialiasing, false);
    Font = painter_->font();
}

void DrawSurface::End()
{
    if (painter_ && painter_->isActive())
        painter_->end();
}

int DrawSurface::LogicalDpiX() const { return device_->logicalDpiX(); }
int DrawSurface::LogicalDpiY() const { return device_->logicalDpiY(); }

// --- scale --------------------------------------------------------------------

void DrawSurface::SetScaleWidth(double v)
{
    // Zero is ignored because ToPixelX divides by the width. A negative width is allowed and
    // mirrors the axis.
    if (v != 0)
        scaleWidth_ = v;
}

void DrawSurface::SetScaleHeight(double v)
{
    if (v != 0)
        scaleHeight_ = v;
}

void DrawSurface::Scale(double x1, double y1, double x2, double y2)
{
    if (x2 == x1 || y2 == y1)
        return;  // a zero extent would divide by zero; keep the old scale
    // The extents are signed, so the y axis can point upwards. On 400 by 200 pixels, Scale(0, 100,
    // 200, 0) gives width 200 and height -100; the point (50, 25) then falls on pixel x = 50 * 400
    // / 200 = 100 and y = (25 - 100) * 200 / -100 = 150.
    scaleLeft_ = x1;
    scaleTop_ = y1;
    scaleWidth_ = x2 - x1;
    scaleHeight_ = y2 - y1;
}

void DrawSurface::ScalePixels()
{
    scaleLeft_ = 0;
    scaleTop_ = 0;
    // One unit per pixel; a device without extent gets 1, so that the conversion to pixels never
    // divides by zero.
    scaleWidth_ = pixelWidth_ > 0 ? pixelWidth_ : 1;
    scaleHeight_ = pixelHeight_ > 0 ? pixelHeight_ : 1;
}

double DrawSurface::ToPixelX(double x) const { return (x - scaleLeft_) * pixelWidth_ / scaleWidth_; }
double DrawSurface::ToPixelY(double y) const { return (y - scaleTop_) * pixelHeight_ / scaleHeight_; }
double DrawSurface::FromPixelX(double px) const { return scaleLeft_ + px * scaleWidth_ / pixelWidth_; }
double DrawSurface::FromPixelY(double py) const { return scaleTop_ + py * scaleHeight_ / pixelHeight_; }
// A length, not a position: the origin plays no part and the sign of a mirrored scale is removed.
// With a scale height of -100 over 200 pixels, 10 pixels are 5 units.
double DrawSurface::PixelsToScaleX(double pixels) const { return std::abs(pixels * scaleWidth_ / pixelWidth_); }
double DrawSurface::PixelsToScaleY(double pixels) const { return std::abs(pixels * scaleHeight_ / pixelHeight_); }

// --- pens, brushes, modes ------------------------------------------------------

std::int32_t DrawSurface::ModeColor(std::int32_t color) const
{
    // These two modes have no raster operation in ApplyMode; they work by replacing the colour and
    // drawing it normally.
    if (DrawMode == vbBlackness)
        return vbBlack;
    if (DrawMode == vbWhiteness)
        return vbWhite;
    return color;
}

void DrawSurface::ApplyMode()
{
    // The mode stays set on the painter, so it is chosen anew before drawing. A device without an
    // image keeps plain painting whatever DrawMode says. With vbXorPen, white over 0x123456 gives
    // 0xEDCBA9, and the same line again brings 0x123456 back.
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    if (image_) {
        switch (DrawMode) {
        case vbNotMergePen: mode = QPainter::RasterOp_NotSourceAndNotDestination; break;
        case vbMaskNotPen: mode = QPainter::RasterOp_NotSourceAndDestination; break;
        case vbNotCopyPen: mode = QPainter::RasterOp_NotSource; break;
        case vbMaskPenNot: mode = QPainter::RasterOp_SourceAndNotDestination; break;
        case vbInvert: mode = QPainter::RasterOp_NotDestination; break;
        case vbXorPen: mode = QPainter::RasterOp_SourceXorDestination; break;
        case vbNotMaskPen: mode = QPainter::RasterOp_NotSourceOrNotDestination; break;
        case vbMaskPen: mode = QPainter::RasterOp_SourceAndDestination; break;
        case vbNotXorPen: mode = QPainter::RasterOp_NotSourceXorDestination; break;
        case vbMergeNotPen: mode = QPainter::RasterOp_NotSourceOrDestination; break;
        case vbMergePenNot: mode = QPainter::RasterOp_SourceOrNotDestination; break;
        case vbMergePen: mode = QPainter::RasterOp_SourceOrDestination; break;
        default: break;  // copy pen, blackness, whiteness
        }
    }
    painter_->setCompositionMode(mode);
}

QPen DrawSurface::MakePen(std::int32_t color) const
{
    if (DrawStyle == vbInvisible)
        return Qt::NoPen;
    QPen pen(VbToQColor(ModeColor(color)));
    // A width of zero or less draws as one pixel. Qt would take 0 as a cosmetic pen.
    const int width = DrawWidth < 1 ? 1 : DrawWidth;
    pen.setWidth(width);
    // Broken styles apply to one-pixel lines only, as on the classic surface.
    Qt::PenStyle style = Qt::SolidLine;
    if (width == 1) {
        switch (DrawStyle) {
        case vbDash: style = Qt::DashLine; break;
        case vbDot: style = Qt::DotLine; break;
        case vbDashDot: style = Qt::DashDotLine; break;
        case vbDashDotDot: style = Qt::DashDotDotLine; break;
        default: break;
        }
    }
    pen.setStyle(style);
    // The square cap makes a thin line include its end pixel; wide lines get round ends and
    // corners.
    pen.setCapStyle(width > 1 ? Qt::RoundCap : Qt::SquareCap);
    pen.setJoinStyle(width > 1 ? Qt::RoundJoin : Qt::MiterJoin);
    return pen;
}

QBrush DrawSurface::MakeFillBrush() const
{
    const QColor c = VbToQColor(ModeColor(FillColor));
    switch (FillStyle) {
    case vbFSSolid: return QBrush(c, Qt::SolidPattern);
    case vbHorizontalLine: return QBrush(c, Qt::HorPattern);
    case vbVerticalLine: return QBrush(c, Qt::VerPattern);
    case vbUpwardDiagonal: return QBrush(c, Qt::BDiagPattern);
    case vbDownwardDiagonal: return QBrush(c, Qt::FDiagPattern);
    case vbCross: return QBrush(c, Qt::CrossPattern);
    case vbDiagonalCross: return QBrush(c, Qt::DiagCrossPattern);
    // Other values, transparent among them, leave the shape unfilled.
    default: return Qt::NoBrush;
    }
}

// --- drawing -------------------------------------------------------------------

void DrawSurface::Line(double x1, double y1, double x2, double y2, std::int32_t color, BoxMode box)
{
    // The current point moves even when nothing is drawn, so a chain of LineTo calls keeps its
    // place.
    CurrentX = x2;
    CurrentY = y2;
    if (SkipDrawing())
        return;
    // A negative colour stands for ForeColor, here and in Circle and PSet.
    const std::int32_t c = color < 0 ? ForeColor : color;
    ApplyMode();
    // Rounded to whole pixels, so that the same call hits the same pixels again, as erasing by XOR
    // requires.
    const QPointF p1(std::round(ToPixelX(x1)), std::round(ToPixelY(y1)));
    const QPointF p2(std::round(ToPixelX(x2)), std::round(ToPixelY(y2)));
    if (box == BoxMode::None) {
        painter_->setPen(MakePen(c));
        if (p1 == p2)
            painter_->drawPoint(p1);
        else
            painter_->drawLine(p1, p2);
        return;
    }
    // The corners may come in any order, and a mirrored scale swaps them as well.
    const QRectF r = QRectF(p1, p2).normalized();
    if (box == BoxMode::BF) {
        // Filled with the line colour, corners included.
        painter_->fillRect(QRectF(r.left(), r.top(), r.width() + 1, r.height() + 1), VbToQColor(ModeColor(c)));
        return;
    }
    painter_->setPen(MakePen(c));
    painter_->setBrush(MakeFillBrush());
    painter_->drawRect(r);
    // The brush is taken off again so that it does not fill the shapes drawn later.
    painter_->setBrush(Qt::NoBrush);
}

void DrawSurface::LineTo(double x2, double y2, std::int32_t color, BoxMode box)
{
    // The current point is passed by value, so Line can overwrite CurrentX and CurrentY without
    // disturbing its own start.
    Line(CurrentX, CurrentY, x2, y2, color, box);
}

void DrawSurface::Circle(double x, double y, double radius, std::int32_t color, double start, double end,
                         double aspect)
{
    CurrentX = x;
    CurrentY = y;
    if (SkipDrawing() || radius == 0)
        return;
    const std::int32_t c = color < 0 ? ForeColor : color;
    ApplyMode();
    const QPointF centre(ToPixelX(x), ToPixelY(y));
    // The horizontal scale alone sets the radius for both axes, so a circle stays round when the
    // two scales differ.
    const double r = std::abs(radius * pixelWidth_ / scaleWidth_);
    // The radius is the longer axis: horizontal for aspect <= 1, vertical above.
    const double a = aspect > 0 ? aspect : 1.0;
    // With r = 100 pixels, aspect 2 gives rx = 50 and ry = 100, and aspect 0.5 gives rx = 100 and
    // ry = 50.
    const double rx = a <= 1 ? r : r / a;
    const double ry = a <= 1 ? r * a : r;
    const QRectF rect(centre.x() - rx, centre.y() - ry, 2 * rx, 2 * ry);
    painter_->setPen(MakePen(c));

    // Both angles zero means the full ellipse, the one unbroken outline that is filled.
    if (start == 0 && end == 0) {
        painter_->setBrush(MakeFillBrush());
        painter_->drawEllipse(rect);
        painter_->setBrush(Qt::NoBrush);
        return;
    }
    // Angles in radians counter-clockwise from 3 o'clock; a negative angle
    // also draws the radius to that end of the arc (a pie edge).
    constexpr double kDegPerRad = 180.0 / std::numbers::pi;
    const double s = std::abs(start) * kDegPerRad;
    // The arc runs counter-clockwise from start to end. From 270 to 90 degrees the difference is
    // -180, and adding 360 gives 180, passing through 3 o'clock. Equal non-zero angles give a full
    // turn.
    double span = std::abs(end) * kDegPerRad - s;
    if (span <= 0)
        span += 360.0;
    QPainterPath path;
    if (start < 0) {
        // arcTo joins the current point to the start of the arc by a straight line, so starting at
        // the centre draws the first radius. The other branch uses arcMoveTo to avoid that line.
        path.moveTo(centre);
        path.arcTo(rect, s, span);
    } else {
        path.arcMoveTo(rect, s);
        path.arcTo(rect, s, span);
    }
    if (end < 0)
        path.lineTo(centre);
    const bool pie = start < 0 && end < 0;
    if (pie)
        path.closeSubpath();
    // Only a closed pie is filled. Qt closes an open path for filling, so a brush would fill a
    // plain arc too.
    painter_->setBrush(pie ? MakeFillBrush() : QBrush(Qt::NoBrush));
    painter_->drawPath(path);
    painter_->setBrush(Qt::NoBrush);
}

void DrawSurface::PSet(double x, double y, std::int32_t color)
{
    CurrentX = x;
    CurrentY = y;
    if (SkipDrawing())
        return;
    const std::int32_t c = ModeColor(color < 0 ? ForeColor : color);
    ApplyMode();
    const QPointF p(std::round(ToPixelX(x)), std::round(ToPixelY(y)));
    if (DrawWidth <= 1) {
        painter_->setPen(QPen(VbToQColor(c), 1));
        painter_->drawPoint(p);
        return;
    }
    // A wide point is a disc of DrawWidth pixels across; without a pen no outline adds to that
    // size.
    painter_->setPen(Qt::NoPen);
    painter_->setBrush(VbToQColor(c));
    painter_->drawEllipse(p, DrawWidth / 2.0, DrawWidth / 2.0);
    painter_->setBrush(Qt::NoBrush);
}

// Gives -1 where there is no pixel to read: on a device that is not an image, or outside it.
std::int32_t DrawSurface::Point(double x, double y) const
{
    if (!image_)
        return -1;
    // Rounded down, not cut towards zero: -0.3 becomes -1 and is rejected, where a plain cast
    // would give 0 and read the edge pixel.
    const int px = static_cast<int>(std::floor(ToPixelX(x)));
    const int py = static_cast<int>(std::floor(ToPixelY(y)));
    if (!image_->valid(px, py))
        return -1;
    return QColorToVb(QColor::fromRgb(image_->pixel(px, py)));
}

// Fills the pixels joined to the start through equal colour, sideways or up and down but not
// diagonally. False means that the start is not on an image; true is also returned when
// SkipDrawing suppresses the fill.
bool DrawSurface::FloodFill(double x, double y)
{
    if (!image_)
        return false;
    const int px = static_cast<int>(std::floor(ToPixelX(x)));
    const int py = static_cast<int>(std::floor(ToPixelY(y)));
    if (!image_->valid(px, py))
        return false;
    if (SkipDrawing())
        return true;
    const int w = image_->width();
    const int h = image_->height();
    // Compared exactly; a neighbour of a slightly different shade ends the area.
    const QRgb seed = image_->pixel(px, py);
    // The mask marks the area; a scan-line stack keeps the walk iterative.
    QImage mask(w, h, QImage::Format_Mono);
    mask.setColor(0, qRgb(255, 255, 255));  // outside (bitmap colour 0)
    mask.setColor(1, qRgb(0, 0, 0));        // inside (bitmap colour 1)
    mask.fill(0);
    std::vector<QPoint> stack{QPoint(px, py)};
    while (!stack.empty()) {
        const QPoint p = stack.back();
        stack.pop_back();
        int left = p.x();
        const int row = p.y();
        // A pixel can be stacked from more than one side or be covered by a run done meanwhile;
        // such entries are dropped here, which also lets the loop end.
        if (mask.pixelIndex(left, row) != 0 || image_->pixel(left, row) != seed)
            continue;
        // Goes back to the left end of the run first, so that the loop below marks the whole run
        // in one pass.
        while (left > 0 && image_->pixel(left - 1, row) == seed && mask.pixelIndex(left - 1, row) == 0)
            --left;
        int right = left;
        for (; right < w && image_->pixel(right, row) == seed && mask.pixelIndex(right, row) == 0; ++right) {
            // The image itself stays untouched during the walk, so the colour tests keep seeing
            // the old picture. A pattern or raster mode could otherwise paint the seed colour
            // again.
            mask.setPixel(right, row, 1);
            for (const int r : {row - 1, row + 1}) {
                if (r >= 0 && r < h && mask.pixelIndex(right, r) == 0 && image_->pixel(right, r) == seed)
                    stack.emplace_back(right, r);
            }
        }
    }
    ApplyMode();
    // Saved and restored so that the clip does not restrict later drawing.
    painter_->save();
    painter_->setClipRegion(QRegion(QBitmap::fromImage(mask)));
    painter_->fillRect(QRect(0, 0, w, h), MakeFillBrush());
    painter_->restore();
    return true;
}

void DrawSurface::FillArea(const std::vector<QPointF>& points)
{
    // Fewer than three points enclose no area.
    if (SkipDrawing() || points.size() < 3)
        return;
    QPolygonF poly;
    poly.reserve(static_cast<qsizetype>(points.size()));
    for (const QPointF& p : points)
        poly << QPointF(ToPixelX(p.x()), ToPixelY(p.y()));
    ApplyMode();
    painter_->save();
    painter_->setPen(Qt::NoPen);
    painter_->setBrush(MakeFillBrush());
    painter_->drawPolygon(poly);
    painter_->restore();
}

void DrawSurface::Cls()
{
    // Source mode writes BackColor regardless of DrawMode. The next drawing step sets its own mode
    // again through ApplyMode.
    painter_->setCompositionMode(QPainter::CompositionMode_Source);
    painter_->fillRect(QRect(0, 0, pixelWidth_, pixelHeight_), VbToQColor(BackColor));
    // Back to the start corner of the scale, which is not (0, 0) when the scale has an origin of
    // its own.
    CurrentX = scaleLeft_;
    CurrentY = scaleTop_;
}

// --- text -----------------------------------------------------------------------

namespace {

// Labels are measured over and over during a repaint (the no-overlap test
// measures the placed labels again whenever the font changes, and the map's
// layers take turns with a handful of fonts): the metrics of the last few
// fonts and resolutions asked for, and the widths of the texts measured in
// each, are kept. A font is compared whole, so any change of family, size or
// style is a font of its own.
struct TextMetricsCache {
    QFont font;
    int dpiX = 0, dpiY = 0;  // the metrics depend on the device only through these
    // Optional because QFontMetricsF has no default constructor; MetricsCacheFor fills it before
    // the entry is stored.
    std::optional<QFontMetricsF> metrics;
    // Widths in device pixels, so they stay right when the scale changes.
    QHash<QString, qreal> advances;
    // Each line's shaped glyphs, positioned from its start on the baseline;
    // empty for a line the painter must write itself.
    QHash<QString, QList<QGlyphRun>> runs;
};

TextMetricsCache& MetricsCacheFor(const QFont& font, const QPaintDevice* device)
{
    // Most recently used first; a few entries cover every font of a map.
    constexpr std::size_t kFonts = 8;
    // One list per thread, so no lock is needed. The entries are held by pointer: reordering the
    // list leaves references to them valid, and only dropping an entry ends them.
    thread_local std::vector<std::unique_ptr<TextMetricsCache>> caches;
    const int dpiX = device->logicalDpiX(), dpiY = device->logicalDpiY();
    for (std::size_t i = 0; i < caches.size(); ++i) {
        TextMetricsCache& c = *caches[i];
        if (c.dpiX == dpiX && c.dpiY == dpiY && c.font == font) {
            // Moves the hit to the front and shifts the ones before it back by one: a hit on C in
            // A, B, C gives C, A, B.
            if (i > 0)
                std::rotate(caches.begin(), caches.begin() + static_cast<std::ptrdiff_t>(i),
                            caches.begin() + static_cast<std::ptrdiff_t>(i) + 1);
            return *caches.front();
        }
    }
    // The last entry is the one unused for longest. Dropping it before the insert keeps the list
    // at eight.
    if (caches.size() >= kFonts)
        caches.pop_back();
    auto c = std::make_unique<TextMetricsCache>();
    c->metrics.emplace(font, device);
    c->font = font;
    c->dpiX = dpiX;
    c->dpiY = dpiY;
    caches.insert(caches.begin(), std::move(c));
    return *caches.front();
}

const QFontMetricsF& MetricsOf(const QFont& font, const QPaintDevice* device)
{
    return *MetricsCacheFor(font, device).metrics;
}

qreal AdvanceOf(TextMetricsCache& cache, const QString& line)
{
    const auto found = cache.advances.constFind(line);
    if (found != cache.advances.constEnd())
        return *found;
    // Bounds the memory when texts keep changing; starting over costs only measuring again.
    if (cache.advances.size() > 20000)
        cache.advances.clear();
    const qreal w = cache.metrics->horizontalAdvance(line);
    cache.advances.insert(line, w);
    return w;
}

// The glyphs of one line as QPainter::drawText would shape them in this font
// on this device, with positions relative to the start of the baseline, so
// that a line written again is not shaped again. Lines whose decoration
// (underline, overline, strike-out) or shaping the runs would not carry whole
// are left to drawText (an empty list).
const QList<QGlyphRun>& GlyphRunsOf(TextMetricsCache& cache, QPaintDevice* device, const QString& line)
{
    const auto found = cache.runs.constFind(line);
    if (found != cache.runs.constEnd())
        return *found;
    // Clearing ends the references returned earlier, so a caller must finish with one line's runs
    // before it asks for the next.
    if (cache.runs.size() > 20000)
        cache.runs.clear();
    QList<QGlyphRun> runs;
    const QFont& f = cache.font;
    bool plain = !f.underline() && !f.overline() && !f.strikeOut() && !line.isEmpty();
    for (const QChar c : line)
        plain = plain && c.unicode() >= 0x20 && c.unicode() < 0x7F;  // printable ASCII: left to right, no marks
    if (plain) {
        QTextLayout layout(line, f, device);
        QTextOption option;
        option.setTextDirection(Qt::LeftToRight);
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine tl = layout.createLine();
        layout.endLayout();
        const qreal baseline = tl.isValid() ? tl.y() + tl.ascent() : 0;
        runs = layout.glyphRuns();
        // The layout counts y from its top. With an ascent of 12 a glyph at y = 12 moves to 0, and
        // Print can then place the run at any baseline.
        for (QGlyphRun& r : runs) {
            QList<QPointF> at = r.positions();
            for (QPointF& p : at)
                p.ry() -= baseline;
            r.setPositions(at);
        }
    }
    // An empty list is stored too, so the decision to leave a line to drawText is not made again.
    return *cache.runs.insert(line, runs);
}

}  // namespace

double DrawSurface::TextWidth(const QString& text) const
{
    TextMetricsCache& cache = MetricsCacheFor(Font, device_);
    // A label is one line; only a text that has several is split.
    if (!text.contains(QLatin1Char('\n')))
        return PixelsToScaleX(AdvanceOf(cache, text));
    // The widest line counts, as the lines are written below each other from the same left edge.
    double widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, AdvanceOf(cache, line));
    return PixelsToScaleX(widest);
}

double DrawSurface::TextHeight(const QString& text) const
{
    const QFontMetricsF& fm = MetricsOf(Font, device_);
    // "A" counts one line and "A", newline, "B" two; a newline at the end adds an empty line, and
    // an empty text still has the height of one.
    const auto lines = text.count(QLatin1Char('\n')) + 1;
    return PixelsToScaleY(fm.lineSpacing() * static_cast<double>(lines));
}

void DrawSurface::Print(const QString& text, bool newLine)
{
    if (!SkipDrawing()) {
        ApplyMode();
        // Setting the painter's font builds a resolved copy each time; the
        // labels of a layer share one font.
        if (!(painter_->font() == Font))
            painter_->setFont(Font);
        painter_->setPen(VbToQColor(ModeColor(ForeColor)));
        TextMetricsCache& cache = MetricsCacheFor(Font, device_);
        const QFontMetricsF& fm = *cache.metrics;
        // The current point is the top left corner of the text, while Qt writes from the baseline;
        // the ascent is added for each line below.
        double py = ToPixelY(CurrentY);
        const double px = ToPixelX(CurrentX);
        auto write = [&](const QString& line) {
            const QPointF baseline(px, py + fm.ascent());
            const QList<QGlyphRun>& runs = GlyphRunsOf(cache, device_, line);
            if (runs.isEmpty())
                painter_->drawText(baseline, line);
            for (const QGlyphRun& r : runs)
                painter_->drawGlyphRun(baseline, r);
            // Moves on in pixels, so the lines run down the device even on a scale whose y axis
            // points up.
            py += fm.lineSpacing();
        };
        if (!text.contains(QLatin1Char('\n')))
            write(text);
        else
            for (const QString& line : text.split(QLatin1Char('\n')))
                write(line);
    }
    if (newLine) {
        // TextHeight is positive, so the sign of the scale is put back. With height -100 over 200
        // pixels, a 20-pixel line is 10 units: CurrentY goes from 80 to 70, which is pixel 40 to
        // 60. This also happens when drawing is skipped.
        CurrentY = CurrentY + (scaleHeight_ < 0 ? -1 : 1) * TextHeight(text);
        CurrentX = scaleLeft_;
    } else {
        // Without a new line the next text follows on the right, past the widest line, and
        // CurrentY stays at the top of this text.
        CurrentX = CurrentX + (scaleWidth_ < 0 ? -1 : 1) * TextWidth(text);
    }
}
