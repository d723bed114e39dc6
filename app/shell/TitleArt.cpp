/*
 * Paints the title picture from back to front: the sky, the mark on the left, then the text beside
 * it. One length, s, limited by both height and width, sets the mark's size, its line widths and
 * the left edge of the text, so the layout holds as the picture changes shape. The title's font is
 * then fitted by measuring.
 */
#include "app/shell/TitleArt.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace TitleArt {

QPixmap TitlePicture(const QSize& size, const QString& title, const QString& version)
{
    QPixmap pm(size);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const double w = size.width(), h = size.height();
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, QColor(11, 45, 91));
    sky.setColorAt(1, QColor(58, 123, 213));
    p.fillRect(pm.rect(), sky);

    // The mark: a mast with its radiating arcs, ringed by a tilted orbit.
    const double s = std::min(h * 0.8, w * 0.3);
    // At 600 by 200, s is min(160, 180) = 160: the centre is (104, 100), the orbit reaches x = 184
    // at most and the text starts at 208.
    const QPointF c(s * 0.65, h / 2);
    p.save();
    p.translate(c);
    p.rotate(-18);
    p.setPen(QPen(QColor(255, 214, 90), s * 0.035));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(0, 0), s * 0.5, s * 0.2);
    p.restore();
    p.setPen(QPen(Qt::white, s * 0.03, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF top(c.x(), c.y() - s * 0.32);
    p.drawLine(top, QPointF(c.x() - s * 0.14, c.y() + s * 0.34));
    p.drawLine(top, QPointF(c.x() + s * 0.14, c.y() + s * 0.34));
    p.drawLine(QPointF(c.x() - s * 0.09, c.y() + s * 0.12), QPointF(c.x() + s * 0.09, c.y() + s * 0.12));
    p.drawLine(QPointF(c.x() - s * 0.05, c.y() - s * 0.04), QPointF(c.x() + s * 0.05, c.y() - s * 0.04));
    for (int i = 1; i <= 3; ++i) {
        const double r = s * 0.09 * i;
        p.setPen(QPen(QColor(255, 255, 255, 230 - 50 * i), s * 0.022, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, so this runs from 30 to 150 degrees,
        // over the mast's top.
        p.drawArc(QRectF(top.x() - r, top.y() - r, 2 * r, 2 * r), 30 * 16, 120 * 16);
    }
    p.setBrush(QColor(255, 80, 60));
    p.setPen(Qt::NoPen);
    p.drawEllipse(top, s * 0.025, s * 0.025);

    // The name and version, right of the mark, sized to the space they have.
    const QRectF text(s * 1.3, 0, w - s * 1.3 - w * 0.04, h);
    QFont name = p.font();
    name.setBold(true);
    name.setPixelSize(std::max(10, static_cast<int>(h * 0.3)));
    // Shrinking stops at 10 pixels, even if the title is still too wide.
    while (name.pixelSize() > 10 && QFontMetricsF(name).horizontalAdvance(title) > text.width())
        name.setPixelSize(name.pixelSize() - 1);
    p.setFont(name);
    p.setPen(Qt::white);
    const double nameHeight = QFontMetricsF(name).height();
    p.drawText(QRectF(text.left(), h / 2 - nameHeight * (version.isEmpty() ? 0.5 : 0.75), text.width(), nameHeight),
               Qt::AlignLeft | Qt::AlignVCenter, title);
    if (!version.isEmpty()) {
        QFont small = p.font();
        // The painter's font is the bold title font by now, so the copy must drop the weight.
        small.setBold(false);
        small.setPixelSize(std::max(9, name.pixelSize() / 3));
        p.setFont(small);
        p.setPen(QColor(200, 222, 255));
        p.drawText(QRectF(text.left(), h / 2 + nameHeight * 0.3, text.width(), QFontMetricsF(small).height()),
                   Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Version ") + version);
    }
    return pm;
}

}  // namespace TitleArt
