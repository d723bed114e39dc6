#pragma once
// clsMouseTrack: tells the map window when the pointer has come to rest over
// a widget (MouseHover) and when it has left it (MouseLeave). It watches the
// widget through an event filter, so the widget itself still receives every
// event.
//
// Methods (Method()):
//   0  hover and leave tracking: Qt's enter/leave events and a hover timer
//      (the pointer resting HoverTimeMs without moving) - the automatic choice
//   1  the same service (kept as its own number for callers that force it)
//   2  mouse capture: the widget grabs the mouse; a move or button release
//      outside it while no button is held ends the capture with MouseLeave,
//      a button release inside re-arms the capture. No MouseHover is raised.
// Any other forced number uses the tracking service and reports that number.
//
// Tracking goes true with StartMouseTracking and false with each hover, each
// leave and (capture method) each release inside; the map window re-arms it.

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class clsMouseTrack : public QObject {
    Q_OBJECT
public:
    explicit clsMouseTrack(QObject* parent = nullptr);
    ~clsMouseTrack() override;

    int Method() const { return method_; }
    bool Tracking() const { return tracking_; }

    // Watches the widget; eForceMethod -1 chooses automatically (0 here).
    void AttachMouseTracking(QWidget* objTo, int eForceMethod = -1);
    void StartMouseTracking();
    void DetachMouseTracking();

    // The classic masks: Button 1 left, 2 right, 4 middle; Shift 1 Shift,
    // 2 Ctrl.
    static int ButtonMask(Qt::MouseButtons buttons);
    static int ShiftMask(Qt::KeyboardModifiers modifiers);

    // The time the pointer must rest for a hover (the classic default 400 ms).
    int HoverTimeMs = 400;

signals:
    void MouseHover(int Button, int Shift, float x, float y);
    void MouseLeave();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ChooseTrackingMethod();
    void OnHoverTimeout();
    bool PointerInside(const QPoint& local) const;

    QPointer<QWidget> window_;
    QPointer<QWidget> parentWindow_;
    bool comctl32_ = false;
    bool capture_ = false;
    int method_ = 0;
    bool tracking_ = false;
    QTimer hoverTimer_;
    QPoint lastPos_;
    Qt::MouseButtons lastButtons_;
    Qt::KeyboardModifiers lastModifiers_;
};
