/*
 * Draws an antenna pattern as a polar or rectangular graph and reads it back under the mouse. The
 * setters store fields, units or orientation and call redraw, which paints grid, curve and caption
 * into an off-screen image; paintEvent only copies that image and lays the marker over it, so
 * moving the marker costs no redrawing of the curve. Drawing, marker and mouse handling share the
 * one transform from GraphToPixels, so a pointer position maps back to the units the curve was
 * drawn in. Each redraw hides the marker until the next read-out.
 */
#include "components/antenna/antdisp/qvXAntDisp.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr std::uint32_t kBlueWord = 0xFF0000;  // Windows colour word: blue in bits 16..23
constexpr double kFloor = 0.001;                 // -60 dB

// Widths in pixels whatever the user scale.
QPen Pen(const QColor& c, int width, Qt::PenStyle style = Qt::SolidLine)
{
    QPen pen(c, width, style);
    // Cosmetic pens ignore the painter's transform; otherwise a width of 2 would mean two graph
    // units, nearly the whole relative-field plot.
    pen.setCosmetic(true);
    return pen;
}

QColor FromColorWord(std::uint32_t w)
{
    // Red sits in the low byte, so 0xFF0000 gives QColor(0, 0, 255).
    return QColor(int(w & 0xFF), int((w >> 8) & 0xFF), int((w >> 16) & 0xFF));
}

// An angle in degrees rounded to one decimal, as a Single.
float Tenth(double deg)
{
    // Halves round away from zero: -0.25 becomes -0.3.
    return static_cast<float>(std::round(deg * 10.0) / 10.0);
}

}  // namespace

qvXAntDisp::qvXAntDisp(QWidget* parent) : QWidget(parent)
{
    hField_.fill(1.0);
    hColor_.assign(360, kBlueWord);
    // 41 tenths match the initial range, -1.0 to 3.0 degrees with vLow_ at -10.
    vField_.assign(41, 1.0);
    // Without tracking, Qt delivers moves only while a button is held, and the read-out would not
    // follow the pointer.
    setMouseTracking(true);
    QSizePolicy sp(QSizePolicy::Preferred, QSizePolicy::Preferred);
    sp.setHeightForWidth(true);
    setSizePolicy(sp);
}

void qvXAntDisp::setHPatColor(const std::vector<std::uint32_t>& colors)
{
    if (colors.size() == 360) {
        hColor_ = colors;
        redraw();
    } else {
        // The vector keeps exactly 360 entries on both paths, which drawHorizontal relies on when
        // it indexes by azimuth.
        hColor_.assign(360, kBlueWord);
    }
}

void qvXAntDisp::setText(const QString& text)
{
    text_ = text;
    redraw();
}

void qvXAntDisp::setUnits(AntUnit_Enum units)
{
    units_ = units;
    redraw();
}

void qvXAntDisp::setOrient(AntOrient_Enum orient)
{
    orient_ = orient;
    redraw();
}

double qvXAntDisp::Field(int az) const
{
    az %= 360;
    // The C++ remainder keeps the sign of its left operand: -370 gives -10, and this step turns it
    // into 350.
    if (az < 0)
        az += 360;
    return hField_[az];
}

void qvXAntDisp::SetField(std::span<const double> newValue)
{
    const std::size_t n = std::min<std::size_t>(newValue.size(), 360);
    for (std::size_t i = 0; i < n; ++i) {
        const double v = newValue[i];
        // NaN needs its own test because NaN < kFloor is false. The floor also keeps the logarithm
        // finite and the decibel radius from going negative.
        hField_[i] = (std::isnan(v) || v < kFloor) ? kFloor : v;
    }
    if (n < 360)
        return;
    orient_ = Azimuth;
    redraw();
}

double qvXAntDisp::VertField(float belowHorizontal_deg) const
{
    const float a = Tenth(belowHorizontal_deg);
    if (a < vertMin_ || a > vertMax_)
        return 0.0;
    // Index by rounded tenths, as a decimal angle is not exact in binary: 2.3 degrees with vLow_
    // at -10 gives 23 + 10 = 33.
    const int i = int(std::lround(double(a) * 10.0)) - vLow_;
    if (i < 0 || i >= int(vField_.size()))
        return 0.0;
    return vField_[i];
}

void qvXAntDisp::SetVertField(int lowerBound_tenths, std::span<const double> values)
{
    if (values.empty())
        return;
    const int upper = lowerBound_tenths + int(values.size()) - 1;
    // Clamping can move the first entry away from the caller's: a lower bound of -1800 gives
    // vertMin_ -179.9 and vLow_ -1799, so the loop below starts reading at values[1].
    vertMin_ = std::max(Tenth(lowerBound_tenths / 10.0), -179.9f);
    vertMax_ = std::min(Tenth(upper / 10.0), 180.0f);
    vLow_ = int(std::lround(double(vertMin_) * 10.0));
    const int vHigh = int(std::lround(double(vertMax_) * 10.0));
    vField_.assign(std::max(0, vHigh - vLow_ + 1), 0.0);
    for (int i = vLow_; i <= vHigh; ++i) {
        const double v = values[i - lowerBound_tenths];
        vField_[i - vLow_] = (std::isnan(v) || v < kFloor) ? kFloor : v;
    }
    orient_ = Elevation;
    redraw();
}

QRectF qvXAntDisp::graphRect() const
{
    if (orient_ == Azimuth) {
        const double e = units_ == RelativeField ? 1.1 : 3.3;
        // The height is negative so that y grows upward; GraphToPixels depends on that sign, and
        // normalising the rectangle would turn the graph upside down.
        return QRectF(-e, e, 2 * e, -2 * e);
    }
    const double span = std::abs(vertMin_) + vertMax_;
    const double left = vertMin_ - 0.1 * span, right = vertMax_ + 0.1 * span;
    const double top = units_ == RelativeField ? 1.1 : 0.3;
    const double bottom = units_ == RelativeField ? -0.1 : -3.3;
    return QRectF(left, top, right - left, bottom - top);
}

QRect qvXAntDisp::plotRect() const
{
    // The drawing area sits a pixel in from the top left and is three pixels
    // smaller than the control, like a bordered picture box.
    return QRect(1, 1, std::max(0, width() - 3), std::max(0, height() - 3));
}

QTransform qvXAntDisp::GraphToPixels() const
{
    const QRectF g = graphRect();
    const QRect r = plotRect();
    if (r.isEmpty() || g.width() == 0 || g.height() == 0)
        return {};
    // With a 300 by 300 control in relative field the plot is 297 pixels, so sx is 297 / 2.2 = 135
    // and sy is -135, which puts graph point (0, 0) at pixel (149.5, 149.5).
    const double sx = r.width() / g.width(), sy = r.height() / g.height();
    return QTransform(sx, 0, 0, sy, r.left() - g.left() * sx, r.top() - g.top() * sy);
}

double qvXAntDisp::radius(double field) const
{
    // A field of 0.1 gives radius 2 and the floor of 0.001 gives 0, the centre.
    return units_ == deciBel ? LOG10(field) + 3.0 : field;
}

void qvXAntDisp::drawHorizontal(QPainter& p) const
{
    const double R = units_ == RelativeField ? 1.0 : 3.0;
    if (lRefresh_) {
        p.setPen(Pen(Qt::black, 2));
        p.drawEllipse(QPointF(0, 0), R, R);
        p.setPen(Pen(Qt::black, 1));
        const std::vector<double> rings = units_ == RelativeField ? std::vector<double>{0.8, 0.6, 0.4, 0.2}
                                                                  : std::vector<double>{1.0, 2.0};
        for (double r : rings)
            p.drawEllipse(QPointF(0, 0), r, r);
        const double s = std::sqrt(0.5);
        p.drawLine(QPointF(0, R), QPointF(0, -R));
        p.drawLine(QPointF(R, 0), QPointF(-R, 0));
        p.drawLine(QPointF(-R * s, -R * s), QPointF(R * s, R * s));
        p.drawLine(QPointF(-R * s, R * s), QPointF(R * s, -R * s));
    }
    const double toRad = std::numbers::pi / 180.0;
    auto point = [&](int i) {
        const double rho = radius(hField_[i]);
        // Sine on x and cosine on y put azimuth 0 at the top and run clockwise, 90 to the right;
        // ReadOut inverts this.
        return QPointF(rho * std::sin(i * toRad), rho * std::cos(i * toRad));
    };
    for (int i = 1; i <= 360; ++i) {
        // The last pass wraps to azimuth 0, closing the curve from 359 with the colour of entry 0.
        const int k = i % 360;
        p.setPen(Pen(FromColorWord(hColor_[k]), drawWidth_));
        p.drawLine(point(i - 1), point(k));
    }
}

void qvXAntDisp::drawVertical(QPainter& p) const
{
    const bool rf = units_ == RelativeField;
    const double base = rf ? 0.0 : -3.0, top = rf ? 1.0 : 0.0;
    p.setPen(Pen(Qt::black, 2));
    p.drawLine(QPointF(vertMin_, base), QPointF(vertMin_, top));
    p.drawLine(QPointF(vertMin_, base), QPointF(vertMax_, base));
    p.setPen(Pen(Qt::black, 1, Qt::DashLine));
    p.drawLine(QPointF(0, base), QPointF(0, top));
    p.setPen(Pen(Qt::black, 1, Qt::DotLine));
    for (double y : rf ? std::array<double, 3>{0.3, 0.6, 1.0} : std::array<double, 3>{-2, -1, 0})
        p.drawLine(QPointF(vertMin_, y), QPointF(vertMax_, y));
    p.setPen(Pen(FromColorWord(kBlueWord), drawWidth_));
    auto value = [&](int tenths) {
        const int i = tenths - vLow_;
        const double v = (i >= 0 && i < int(vField_.size())) ? vField_[i] : 0.0;
        if (rf)
            return v;
        const double l = LOG10(v);
        // LOG10 answers -999 for zero; drawing it on the -60 dB base line keeps the curve within
        // the scale.
        return l == -999.0 ? -3.0 : l;
    };
    const int n0 = int(std::lround(double(vertMin_) * 10.0));
    const int n1 = int(std::lround(double(vertMax_) * 10.0));
    QPointF prev(vertMin_, value(n0));
    for (int i = n0; i <= n1; ++i) {
        const QPointF next(i / 10.0, value(i));
        p.drawLine(prev, next);
        prev = next;
    }
}

void qvXAntDisp::redraw()
{
    const QSize sz = size();
    if (sz.isEmpty())
        return;
    // Without lRefresh a horizontal graph is drawn over what the surface shows.
    const bool keep = orient_ == Azimuth && !lRefresh_ && surface_.size() == sz;
    if (!keep) {
        surface_ = QImage(sz, QImage::Format_RGB32);
        surface_.fill(Qt::white);
    }
    // The old marker position belongs to the previous pattern or scale.
    markerShown_ = false;
    QPainter p(&surface_);
    p.setRenderHint(QPainter::Antialiasing);
    p.setTransform(GraphToPixels());
    if (orient_ == Azimuth)
        drawHorizontal(p);
    else if (orient_ == Elevation)
        drawVertical(p);
    // The caption: at (-1.1, 1.1) on the polar graph (inside the chart in
    // decibels), at the top-left corner of the scale on the vertical graph.
    const QPointF at = orient_ == Azimuth ? QPointF(-1.1, 1.1) : graphRect().topLeft();
    // Map the anchor first, then drop the transform, or the text would be scaled and flipped with
    // the graph.
    const QPointF px = GraphToPixels().map(at);
    p.resetTransform();
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(QRectF(px, QSizeF(sz.width(), fontMetrics().height() + 2)), Qt::AlignLeft | Qt::AlignTop, text_);
    update();
}

void qvXAntDisp::ReadOut(double x, double y)
{
    if (orient_ == Azimuth) {
        const double r = std::hypot(x, y);
        // At the centre the pointer has no direction, so the marker stays where it was.
        if (r < 0.0001)
            return;
        // Swapped arguments measure clockwise from the top: (1, 0) gives 90 degrees.
        double az = std::atan2(x, y) * 180.0 / std::numbers::pi;
        if (az < 0)
            az += 360.0;
        float azs = static_cast<float>(az);
        // Readings from 359.5 up snap to 0, so both the reported angle and the marker sit at
        // north.
        if (azs >= 359.5f)
            azs = 0.0f;
        const int k = int(std::nearbyint(double(azs))) % 360;  // halves to even
        const double v = hField_[k];
        // Graph units: 0.09 of 6.6 and 0.03 of 2.2 are the same share of the plot, so the marker
        // keeps its pixel size in either unit.
        markerSize_ = units_ == deciBel ? 0.09 : 0.03;
        const double rho = radius(v);
        const double a = double(azs) * std::numbers::pi / 180.0;
        markerX_ = rho * std::sin(a);
        markerY_ = rho * std::cos(a);
        markerShown_ = true;
        update();
        emit AzChange(azs, v);
        return;
    }
    markerSize_ = 0.013 * (vertMax_ - vertMin_);
    double v = 0.0;
    if (x >= vertMin_ && x <= vertMax_) {
        const int i = int(std::lround(x * 10.0)) - vLow_;
        if (i >= 0 && i < int(vField_.size()))
            v = vField_[i];
    }
    // Stored fields are never below 0.001, so zero here means outside the range; the marker stays
    // and no signal is raised.
    if (v == 0.0)
        return;
    const float a = Tenth(x * 10.0);
    markerX_ = x;
    markerY_ = units_ == deciBel ? LOG10(v) : v;
    markerShown_ = true;
    update();
    emit AzChange(a, v);
}

void qvXAntDisp::paintEvent(QPaintEvent*)
{
    // Catches a size for which no image was drawn yet, including the first paint.
    if (surface_.size() != size())
        redraw();
    QPainter p(this);
    p.drawImage(0, 0, surface_);
    if (markerShown_) {
        p.setRenderHint(QPainter::Antialiasing);
        const QTransform t = GraphToPixels();
        const QPointF c = t.map(QPointF(markerX_, markerY_));
        const double rx = std::abs(markerSize_ * t.m11()), ry = std::abs(markerSize_ * t.m22());
        p.setPen(Pen(QColor(0x00, 0xFF, 0xFF), 1));  // colour word FFFF00: cyan
        p.setBrush(Qt::white);
        p.drawEllipse(c, rx, ry);
    }
}

void qvXAntDisp::resizeEvent(QResizeEvent* event)
{
    // The control keeps itself square: its height follows its width.
    if (height() != width()) {
        // This brings a second resize event with equal sides, and that one does the drawing.
        resize(width(), width());
        return;
    }
    QWidget::resizeEvent(event);
    redraw();
}

void qvXAntDisp::mouseMoveEvent(QMouseEvent* event)
{
    bool ok = false;
    const QTransform inv = GraphToPixels().inverted(&ok);
    if (!ok)
        return;
    const QPointF g = inv.map(event->position());
    ReadOut(g.x(), g.y());
}
