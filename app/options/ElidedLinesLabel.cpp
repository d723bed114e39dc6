#include "app/options/ElidedLinesLabel.h"

#include <QPainter>
#include <QScreen>
#include <QStyle>

#include <algorithm>

QStringList ElidedLinesLabel::ShownLines() const
{
    const int width = contentsRect().width();
    QStringList shown;
    for (const QString& line : text().split(QLatin1Char('\n')))
        shown << fontMetrics().elidedText(line, Qt::ElideMiddle, width);
    return shown;
}

QSize ElidedLinesLabel::minimumSizeHint() const
{
    // The whole lines where the screen can hold them, so that the window grows to them; a
    // window is not made wider than two thirds of its screen (as Qt sizes a top-level window),
    // and past that the lines are shortened, though never to less than about twenty characters.
    QSize s = QLabel::minimumSizeHint();
    const QScreen* shownOn = screen();
    const int room = shownOn ? shownOn->availableGeometry().width() * 2 / 3 : 0;
    s.setWidth(std::min(s.width(), std::max(room, 20 * fontMetrics().averageCharWidth() + 2 * margin())));
    return s;
}

void ElidedLinesLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = contentsRect();
    const int step = fontMetrics().lineSpacing();
    int y = r.top();
    for (const QString& line : ShownLines()) {
        style()->drawItemText(&p, QRect(r.left(), y, r.width(), step), Qt::AlignLeft | Qt::AlignVCenter, palette(),
                              isEnabled(), line, foregroundRole());
        y += step;
    }
}
