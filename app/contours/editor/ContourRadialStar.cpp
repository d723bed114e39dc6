/*
 * Draws a star of bearing lines with labels and reports clicks on the labels. InitStar lays the
 * spokes out in twips, independent of the widget's size; ToPixel converts them whenever they are
 * painted or hit-tested, so a resize needs no new layout. Painting and LabelAt share LabelRect,
 * which keeps the clickable area equal to the drawn label. The methods that change spokes end in
 * update() to have the star repainted.
 */
#include "app/contours/editor/ContourRadialStar.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <numbers>
#include <stdexcept>

ContourRadialStar::ContourRadialStar(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(160, 160);
}

void ContourRadialStar::InitStar(int count)
{
    if (count < 7)
        return;
    // Whole-degree steps need not close the circle: 7 radials stand 51 degrees apart, the last at
    // 306, which leaves 54 degrees to north.
    const int step = static_cast<int>(std::nearbyint(360.0 / count));  // halves to even
    for (int i = 0; i < count; ++i) {
        if (i >= kMaxLines)
            throw std::out_of_range("the star holds at most 12 radials");
        // Narrowing to float decides the sign at the axes. Bearing 180 becomes slightly more than
        // pi, its sine slightly negative, and so its label takes the shift of 100 twips to the
        // left below.
        const auto t = static_cast<float>(step * i * std::numbers::pi / 180.0);
        const double s = std::sin(static_cast<double>(t)), c = std::cos(static_cast<double>(t));
        Spoke& k = spokes_[static_cast<std::size_t>(i)];
        k.visible = true;
        k.red = false;
        // Sine gives x and cosine y because bearings run clockwise from north: bearing 90 ends at
        // about (450, 0).
        k.end = {450 * s, 450 * c};
        // This is the label's top-left corner, and the text runs right and down from it, so labels
        // left of or above the centre need the extra room. At bearing 330 the left edge moves from
        // about -237 to -468.
        double left = 475 * s, top = 475 * c;
        if (left < 0)
            left = left * 1.55 - 100;
        if (top > 0)
            top = top * 1.55 + 100;
        k.label = {left, top};
        // The float angle does not convert back to an exact degree, so it is rounded; 51 is then
        // padded to "051".
        const long degrees = std::lround(static_cast<double>(t) * 180.0 / std::numbers::pi);
        k.caption = QStringLiteral("%1").arg(degrees, 3, 10, QLatin1Char('0'));
    }
    // Hides spokes left over from an earlier layout with more radials.
    for (int i = count; i < kMaxLines; ++i)
        spokes_[static_cast<std::size_t>(i)].visible = false;
    spokes_[0].red = true;
    update();
}

void ContourRadialStar::Highlight(int index)
{
    // An index that matches no spoke, such as -1, turns every line black.
    for (int i = 0; i < kMaxLines; ++i)
        spokes_[static_cast<std::size_t>(i)].red = i == index;
    update();
}

void ContourRadialStar::SetWidth(int index, int pixels)
{
    spokes_.at(static_cast<std::size_t>(index)).width = pixels;
    update();
}

int ContourRadialStar::VisibleCount() const
{
    int n = 0;
    for (const Spoke& k : spokes_)
        n += k.visible ? 1 : 0;
    return n;
}

QPointF ContourRadialStar::ToPixel(QPointF twips) const
{
    // The shorter side sets the scale, which keeps the star round and centred. In a 320 x 160
    // widget the scale is 0.1 and the twips point (450, 0) lands on pixel (205, 80); y is
    // subtracted because pixels count downwards.
    const double side = std::min(width(), height());
    const double scale = side / (2 * kHalfSize);
    const QPointF centre(width() / 2.0, height() / 2.0);
    return {centre.x() + twips.x() * scale, centre.y() - twips.y() * scale};
}

QRectF ContourRadialStar::LabelRect(int index) const
{
    const Spoke& k = spokes_.at(static_cast<std::size_t>(index));
    const QFontMetricsF fm(font());
    return {ToPixel(k.label), QSizeF(fm.horizontalAdvance(QStringLiteral("0000")), fm.height())};
}

int ContourRadialStar::LabelAt(QPointF pixel) const
{
    // Where two labels overlap, the lower index wins.
    for (int i = 0; i < kMaxLines; ++i)
        if (spokes_[static_cast<std::size_t>(i)].visible && LabelRect(i).contains(pixel))
            return i;
    return -1;
}

void ContourRadialStar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = ToPixel({0, 0});
    for (int i = 0; i < kMaxLines; ++i) {
        const Spoke& k = spokes_[static_cast<std::size_t>(i)];
        if (!k.visible)
            continue;
        p.setPen(QPen(k.red ? Qt::red : Qt::black, k.width));
        p.drawLine(centre, ToPixel(k.end));
    }
    p.setPen(Qt::black);
    // Labels need a loop of their own after all the lines; in a single loop a later line could
    // cross a label already drawn.
    for (int i = 0; i < kMaxLines; ++i) {
        const Spoke& k = spokes_[static_cast<std::size_t>(i)];
        if (!k.visible)
            continue;
        const QRectF r = LabelRect(i);
        p.fillRect(r, palette().window());  // opaque, over the lines
        p.drawText(r, Qt::AlignCenter, k.caption);
    }
}

void ContourRadialStar::mousePressEvent(QMouseEvent* event)
{
    const int i = LabelAt(event->position());
    if (i >= 0)
        emit LabelClicked(i);
}
