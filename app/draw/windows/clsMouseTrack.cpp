/*
 * An event filter on one widget turns its mouse events into MouseHover and MouseLeave.
 * AttachMouseTracking picks the method and installs the filter, and StartMouseTracking arms it
 * with either a hover timer or a mouse grab. From then on eventFilter and OnHoverTimeout share
 * tracking_, which they clear before raising a signal. The last position, buttons and modifiers
 * are kept because the timer's timeout carries none of its own.
 */
#include "app/draw/windows/clsMouseTrack.h"

#include <QApplication>
#include <QMouseEvent>

clsMouseTrack::clsMouseTrack(QObject* parent) : QObject(parent)
{
    hoverTimer_.setSingleShot(true);
    connect(&hoverTimer_, &QTimer::timeout, this, &clsMouseTrack::OnHoverTimeout);
}

clsMouseTrack::~clsMouseTrack()
{
    DetachMouseTracking();
}

void clsMouseTrack::ChooseTrackingMethod()
{
    // The platform always offers enter/leave tracking: the tracking service.
    comctl32_ = false;
    capture_ = false;
    method_ = 0;
}

void clsMouseTrack::AttachMouseTracking(QWidget* objTo, int eForceMethod)
{
    comctl32_ = false;
    capture_ = false;
    if (eForceMethod == -1) {
        ChooseTrackingMethod();
    } else {
        comctl32_ = eForceMethod == 1;
        capture_ = eForceMethod == 2;
        method_ = eForceMethod;
    }
    DetachMouseTracking();
    window_ = objTo;
    if (!window_)
        return;
    window_->setMouseTracking(true);
    window_->installEventFilter(this);
    if (capture_) {
        // window() returns the widget itself when it is top-level. The comparison below then skips
        // the second filter, and eventFilter handles the widget's own events alone.
        parentWindow_ = window_->window();
        if (parentWindow_ && parentWindow_ != window_)
            parentWindow_->installEventFilter(this);
    }
}

void clsMouseTrack::StartMouseTracking()
{
    if (tracking_)
        return;
    if (capture_) {
        if (window_)
            window_->grabMouse();
    } else {
        hoverTimer_.start(HoverTimeMs);
    }
    tracking_ = true;
}

void clsMouseTrack::DetachMouseTracking()
{
    if (!window_)
        return;
    hoverTimer_.stop();
    if (capture_)
        window_->releaseMouse();
    window_->removeEventFilter(this);
    if (parentWindow_)
        parentWindow_->removeEventFilter(this);
    parentWindow_ = nullptr;
    window_ = nullptr;
}

// The bits add up: left and middle held together give 1 + 4 = 5.
int clsMouseTrack::ButtonMask(Qt::MouseButtons buttons)
{
    int mask = 0;
    if (buttons & Qt::LeftButton)
        mask |= 1;
    if (buttons & Qt::RightButton)
        mask |= 2;
    if (buttons & Qt::MiddleButton)
        mask |= 4;
    return mask;
}

int clsMouseTrack::ShiftMask(Qt::KeyboardModifiers modifiers)
{
    int mask = 0;
    if (modifiers & Qt::ControlModifier)
        mask |= 2;
    if (modifiers & Qt::ShiftModifier)
        mask |= 1;
    return mask;
}

void clsMouseTrack::OnHoverTimeout()
{
    if (!tracking_ || capture_ || !window_)
        return;
    // Cleared before the signal, so a directly connected slot can call StartMouseTracking again;
    // with the flag still set that call would return at once.
    tracking_ = false;
    emit MouseHover(ButtonMask(lastButtons_), ShiftMask(lastModifiers_), static_cast<float>(lastPos_.x()),
                    static_cast<float>(lastPos_.y()));
}

bool clsMouseTrack::PointerInside(const QPoint& local) const
{
    if (!window_ || !window_->rect().contains(local))
        return false;
    // Another window lying over the point hides the widget there.
    const QWidget* top = QApplication::widgetAt(window_->mapToGlobal(local));
    // widgetAt gives null where none of this application's widgets lies, and that counts as
    // inside. A child of the watched widget counts as inside too.
    return top == nullptr || top == window_ || window_->isAncestorOf(top);
}

bool clsMouseTrack::eventFilter(QObject* watched, QEvent* event)
{
    if (!window_)
        return false;
    if (watched == parentWindow_ && watched != window_) {
        if (capture_ && event->type() == QEvent::WindowDeactivate && tracking_) {
            tracking_ = false;
            window_->releaseMouse();
            emit MouseLeave();
        }
        return false;
    }
    if (watched != window_)
        return false;

    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease: {
        const auto* me = static_cast<QMouseEvent*>(event);
        lastPos_ = me->position().toPoint();
        lastButtons_ = me->buttons();
        lastModifiers_ = me->modifiers();
        if (capture_) {
            if (!tracking_)
                break;
            if (!PointerInside(lastPos_)) {
                // buttons() on a release leaves out the button just let go, so releasing the last
                // one outside ends the capture. A drag that goes outside with a button held keeps
                // it.
                if (me->buttons() == Qt::NoButton) {
                    tracking_ = false;
                    window_->releaseMouse();
                    emit MouseLeave();
                }
            } else if (event->type() == QEvent::MouseButtonRelease) {
                // StartMouseTracking does nothing while the flag is set, so it is cleared first to
                // have the mouse grabbed again.
                tracking_ = false;
                StartMouseTracking();
            }
        } else if (tracking_ && event->type() == QEvent::MouseMove) {
            // The pointer moved: the rest period starts again.
            hoverTimer_.start(HoverTimeMs);
        }
        break;
    }
    case QEvent::Leave:
        if (!capture_ && tracking_) {
            tracking_ = false;
            hoverTimer_.stop();
            emit MouseLeave();
        }
        break;
    default:
        break;
    }
    // False on each path lets the event go on to the widget.
    return false;
}
