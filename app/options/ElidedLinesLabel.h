#pragma once

#include <QLabel>
#include <QStringList>

// A label of a few lines, each shown whole where the label has room and cut in its middle
// ("...") where it has not. A folder path has no blank to wrap at, and a dialog cannot grow
// past its screen: the line is shortened to the label's width instead of being cut at its
// end, and the whole text stays the label's text (its tip shows it). The label asks for the
// room of its whole lines wherever its screen can give it.
class ElidedLinesLabel : public QLabel {
public:
    using QLabel::QLabel;

    // The lines as drawn at the label's present width.
    QStringList ShownLines() const;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
