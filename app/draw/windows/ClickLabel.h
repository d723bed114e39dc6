#pragma once
// A label that reports clicks and double clicks: the colour swatches and the
// unit captions of the drawing layer's dialogs.

#include <QLabel>
#include <QMouseEvent>

class ClickLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    // The 0x00BBGGRR colour shown as the background (swatches).
    std::int32_t Colour() const { return colour_; }
    void SetColour(std::int32_t colour);

signals:
    void clicked();
    void doubleClicked();

protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            emit clicked();
        QLabel::mousePressEvent(e);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            emit doubleClicked();
        QLabel::mouseDoubleClickEvent(e);
    }

private:
    std::int32_t colour_ = 0;
};
