#include "app/options/ElidedLinesLabel.h"

#include <QPainter>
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
    QSize s = QLabel::minimumSizeHint();
    // About twenty characters of a line: enough to show its start and its end.
    s.setWidth(std::min(s.width(), 20 * fontMetrics().averageCharWidth() + 2 * margin()));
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
