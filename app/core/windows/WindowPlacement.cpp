#include "app/core/windows/WindowPlacement.h"

#include "app/core/modErrorTrap.h"
#include "app/core/windows/modUtilForm.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QMoveEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QScopedValueRollback>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <string>
#include <vector>

namespace modUtilForm {
namespace {

void PlacementTrap(const char* procedure, int step)
{
    bool show = true;
    modErrorTrap::ErrTrap(std::string("modUtilForm:") + procedure + ":" + std::to_string(step), show,
                          std::current_exception());
}

}  // namespace

QList<QRect> AvailableScreenAreas()
{
    QList<QRect> areas;
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        for (const QScreen* s : QGuiApplication::screens())
            areas.push_back(s->availableGeometry());
    return areas;
}

namespace {

// The MDI frame around a child window, or the window itself.
QWidget* FrameOf(QWidget* form)
{
    if (form->isWindow())
        return form;
    auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget());
    return sub ? static_cast<QWidget*>(sub) : form;
}

const QWidget* FrameOf(const QWidget* form)
{
    return FrameOf(const_cast<QWidget*>(form));
}

// The border as the widget's own copy has it: what frameGeometry() and pos()
// report. Qt refreshes that copy only when the window moves or is resized,
// and a window placed by its client corner is framed where it stands: the
// copy can then go on saying "no border" for as long as the window is left
// alone, and pos() is the client corner, a title bar low.
QMargins CopiedMarginsOf(const QWidget* w)
{
    const QRect f = w->frameGeometry(), g = w->geometry();
    return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
}

// The border a window manager puts around a top-level window, as the window
// system has it now (the native window asks again whenever the window
// manager announces new frame extents). None before the window is framed.
QMargins MarginsOf(const QWidget* w)
{
    if (w->isWindow())
        if (const QWindow* h = w->windowHandle(); h && h->handle())
            return h->frameMargins();
    return CopiedMarginsOf(w);
}

// A border whose title bar is its widest part. For a moment while a window
// is being framed, a border can be reported that is no border (the title
// height showing at the bottom): neither placing by it nor noting it.
bool Plausible(const QMargins& m)
{
    return m.top() > 0 && m.left() >= 0 && m.right() >= 0 && m.bottom() >= 0 && m.top() >= m.left() &&
           m.top() >= m.right() && m.top() >= m.bottom();
}

// Framed: shown, with a plausible border.
bool Framed(const QWidget* w)
{
    return w->isWindow() && w->isVisible() && Plausible(MarginsOf(w));
}

// Brings the widget's copy of a framed window's border up to date. The
// native window hands its border to the widget at each move event it
// receives, so one for the place the window already has is all it takes;
// nothing moves.
void RefreshCopiedMargins(QWidget* w)
{
    static bool busy = false;
    QWindow* h = w->windowHandle();
    if (busy || !h || !Framed(w) || CopiedMarginsOf(w) == MarginsOf(w))
        return;
    const QScopedValueRollback<bool> handingOn(busy, true);
    QMoveEvent e(h->position(), h->position());
    QCoreApplication::sendEvent(h, &e);
}

// The outer (frame) corner of a window: for a framed top-level window, its
// client corner less the border the window system reports, so that a stale
// copy in the widget cannot shift it.
QPoint OuterCorner(const QWidget* w)
{
    if (!Framed(w))
        return w->pos();
    const QMargins m = MarginsOf(w);
    return w->geometry().topLeft() - QPoint(m.left(), m.top());
}

// True where a window manager frames top-level windows (X11); the off-screen
// and minimal platforms draw no frames at all.
bool PlatformFrames()
{
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// The frame of the last framed window seen: the window manager gives a
// window not yet framed the same border, as near as can be known.
QMargins& KnownMargins()
{
    static QMargins m;
    return m;
}

void NoteMargins(const QWidget* w)
{
    if (Framed(w))
        KnownMargins() = MarginsOf(w);
}

// The outer corner a window was placed at before the window manager framed
// it: what it is saved as until it is framed, and where it is put back
// should the guessed border have been wrong.
constexpr const char* kPendingCorner = "orbalyxPendingFrameCorner";
// Set on a window from its showing until it has been fitted to its screen
// by the border the window manager gave it (see ScreenFitter).
constexpr const char* kScreenFitOpening = "orbalyxScreenFitOpening";
// The client size and the client corner the program last gave a shown
// top-level window: its own resizes and moves, not the window system's
// reports of them.
constexpr const char* kAskedSize = "orbalyxAskedSize";
constexpr const char* kAskedPlace = "orbalyxAskedPlace";

// Where the program has put the window (client rectangle). While a window
// opens, the window system's reports of the places and sizes asked for come
// behind the asks, on a loaded machine far behind, and Qt takes each for the
// window's geometry: an early one (the window's first size and place, before
// its layout and its fit) can come after later asks. What the program asks
// next is reckoned from what it asked last; reckoned from such a report, it
// asked for the old size (narrower than the title) or the old place (off the
// screen) again, and got it, as its ask came last. A window the program has
// not moved since its showing stands where the window system put it.
QRect AskedGeometry(const QWidget* w)
{
    QRect r = w->geometry();
    if (!w->property(kScreenFitOpening).toBool() && !w->property(kPendingCorner).isValid())
        return r;
    if (const QVariant size = w->property(kAskedSize); size.isValid())
        r.setSize(size.toSize());
    if (const QVariant place = w->property(kAskedPlace); place.isValid())
        r.moveTopLeft(place.toPoint());
    return r;
}

// Asks the window system again for the client rectangle `r` of a shown
// top-level window. Qt resizes a window at the native window's copy of its
// place, the window system's last report, which reaches the native window a
// moment before the widget: on a loaded machine it can be a late one (the
// window's first place, before it was put where it stands) that came in after
// the asks, and a resize then asks for that place again. The widget's copy
// being `r` does not say the native window was asked for `r`.
void AskAgainFor(QWidget* w, const QRect& r)
{
    if (w->geometry() != r)
        w->setGeometry(r);
    if (QWindow* h = w->windowHandle(); h && h->handle() && h->geometry() != r)
        h->setGeometry(r);
}

// Puts a top-level window's client corner where its outer corner lands at
// `corner` with border `m`. Placing by the client corner does not depend on
// Qt's copy of the border, which may be stale.
void PutClientFor(QWidget* w, const QPoint& corner, const QMargins& m)
{
    w->setGeometry(QRect(corner + QPoint(m.left(), m.top()), AskedGeometry(w).size()));
}

// Set on a dialog from its showing until Qt has had its chance to centre it
// (see ScreenFitter).
constexpr const char* kQtCentring = "orbalyxQtCentring";
// The outer corner the window last had while shown and framed. Once hidden,
// an X11 window is no longer framed and Qt's idea of its corner can be off
// by the border, so a window closed after hiding is saved by this one.
constexpr const char* kLastCorner = "orbalyxLastFrameCorner";

// Watches one window: once the window manager has framed it, moves it so
// that its outer corner is exactly the one asked for; then keeps note of
// where it stands while it is shown.
class FramePin final : public QObject {
public:
    explicit FramePin(QWidget* w) : QObject(w) { w->installEventFilter(this); }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // The window manager's frame arrives without moving the client, so
        // the first activation is also a moment to look.
        const QEvent::Type t = e->type();
        if (t != QEvent::Move && t != QEvent::Show && t != QEvent::Resize && t != QEvent::WindowActivate &&
            t != QEvent::ActivationChange)
            return false;
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || !w->isVisible())
            return false;
        Check(w);
        if (t == QEvent::Show)
            LookUntilSettled(w);
        return false;
    }

public:
    // The frame extents may come with no event to the window at all: looked
    // for again and again, from a showing (or a placing while shown) until
    // the window is framed, placed and its border copied, or hidden. No time
    // is set on it: on an idle machine the window manager frames a window
    // within a few hundred milliseconds, on a loaded one it can take many
    // seconds, and a window given up on would stay where the guessed border
    // put it.
    void LookUntilSettled(QWidget* w)
    {
        // A look that ended stays until its deferred deletion, which a modal
        // loop opened meanwhile holds back: only a running one counts.
        if ((looking_ && looking_->isActive()) || !PlatformFrames() || !w->isVisible() || Settled(w))
            return;
        QPointer<QWidget> guarded(w);
        looking_ = new QTimer(this);
        QTimer* timer = looking_;
        timer->setInterval(50);
        connect(timer, &QTimer::timeout, this, [guarded, timer] {
            if (guarded && guarded->isVisible())
                Check(guarded);
            if (!guarded || !guarded->isVisible() || Settled(guarded)) {
                timer->stop();
                timer->deleteLater();
            }
        });
        timer->start();
    }

private:
    // Framed where it was asked to be, and the widget's copy of the border
    // matching the window system's.
    static bool Settled(const QWidget* w)
    {
        return !w->property(kPendingCorner).isValid() && Framed(w) && CopiedMarginsOf(w) == MarginsOf(w);
    }

    static void Check(QWidget* w)
    {
        const QVariant want = w->property(kPendingCorner);
        if (Framed(w)) {
            RefreshCopiedMargins(w);
            NoteMargins(w);
            if (want.isValid()) {
                w->setProperty(kPendingCorner, QVariant());
                if (OuterCorner(w) != want.toPoint()) {
                    w->setProperty(kLastCorner, want);
                    PutClientFor(w, want.toPoint(), MarginsOf(w));
                    return;
                }
            }
            w->setProperty(kLastCorner, OuterCorner(w));
        } else if (want.isValid() && !PlatformFrames()) {
            w->setProperty(kPendingCorner, QVariant());
        }
    }

    QPointer<QTimer> looking_;
};

void Watch(QWidget* w)
{
    // The window's one pin, kept by it (the pin is a child of the window and
    // goes with it).
    auto* pin = static_cast<FramePin*>(w->property("orbalyxFramePin").value<QObject*>());
    if (!pin) {
        pin = new FramePin(w);
        w->setProperty("orbalyxFramePin", QVariant::fromValue<QObject*>(pin));
    }
    // Placed while already shown: its showing's look may be over.
    pin->LookUntilSettled(w);
}

// Puts a window's outer corner (frame included) at `corner`. Qt's move()
// means the outer corner only once the window manager has framed the window
// and Qt has taken note of the frame; a window not yet framed would be
// placed by its client corner and so land a title bar higher at every
// opening. A top-level window is therefore placed by its client rectangle,
// offset by the border the window manager gives (as reported once framed,
// else as last seen on another window), and set right once framed.
void PlaceFrameAt(QWidget* frame, const QPoint& corner)
{
    // A place the program gives supersedes Qt's centring still to come.
    frame->setProperty(kQtCentring, QVariant());
    if (!frame->isWindow() || !PlatformFrames()) {
        frame->setProperty(kPendingCorner, QVariant());
        frame->move(corner);
        return;
    }
    if (Framed(frame)) {
        RefreshCopiedMargins(frame);
        NoteMargins(frame);
        frame->setProperty(kPendingCorner, QVariant());
        PutClientFor(frame, corner, MarginsOf(frame));
        frame->setProperty(kLastCorner, corner);
        Watch(frame);
        return;
    }
    if (KnownMargins().isNull() && qobject_cast<QApplication*>(QCoreApplication::instance()))
        for (const QWidget* w : QApplication::topLevelWidgets())
            if (Framed(w)) {
                NoteMargins(w);
                break;
            }
    PutClientFor(frame, corner, KnownMargins());
    frame->setProperty(kPendingCorner, corner);
    frame->setProperty(kLastCorner, corner);
    Watch(frame);
}

// The strip of the main window that holds its title, menus and toolbars.
QRect MainBarsStrip()
{
    const auto* main = qobject_cast<const QMainWindow*>(MainWindow());
    if (!main || !main->isVisible() || main->isMinimized())
        return {};
    const QRect outer(OuterCorner(main), main->size().grownBy(MarginsOf(main)));
    int bottom = main->geometry().top();
    if (const QWidget* menu = main->menuWidget(); menu && menu->isVisible())
        bottom = std::max(bottom, menu->mapToGlobal(QPoint(0, menu->height())).y());
    if (const QWidget* central = main->centralWidget(); central && central->isVisible())
        bottom = std::max(bottom, central->mapToGlobal(QPoint(0, 0)).y());
    return QRect(QPoint(outer.left(), outer.top()), QPoint(outer.right(), bottom - 1));
}

}  // namespace

namespace {

// A top-level window of outer rectangle `outer` (border `m`) moved below the
// main window's menus and toolbars; where the room between them and the foot
// of the window's screen is shorter than the window, the window is made as
// short as that room (never below what its content needs), so that it lies
// both clear of the menus and wholly on its screen. Only a window whose size
// is its own to keep (`sizeToo`) is made shorter.
QRect ClearOfBarsOnScreen(QWidget* frame, const QRect& outer, const QMargins& m, const QList<QRect>& screens,
                          bool sizeToo)
{
    QRect cleared = KeepClearOfBars(outer, MainBarsStrip());
    if (!sizeToo)
        return cleared;
    for (const QRect& area : screens) {
        if (!area.intersects(cleared) || cleared.bottom() <= area.bottom() || cleared.top() > area.bottom())
            continue;
        const int room = area.bottom() + 1 - cleared.top();
        const int least = std::max(frame->minimumSizeHint().height(), frame->minimumHeight());
        const int client = std::max(room - m.top() - m.bottom(), least);
        if (client < frame->height()) {
            frame->resize(frame->width(), client);
            cleared.setHeight(frame->height() + m.top() + m.bottom());
        }
        break;
    }
    return cleared;
}

// The windows kept above the main window's work area (Job Control, the
// station tables, the managers: tool windows of the main window) other than
// `self`, as rectangles in the coordinates of `self`'s MDI area, or of the
// screen for a top-level window.
QList<QRect> ToolWindowsOver(const QWidget* self)
{
    QList<QRect> over;
    const QWidget* area = self->isWindow() ? nullptr : self->parentWidget();
    const QWidget* main = area ? area->window() : MainWindow();
    if (!main)
        return over;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == main || w == self || !w->isVisible() || w->isMinimized() || w->windowType() != Qt::Tool ||
            w->parentWidget() != main)
            continue;
        // Where it will stand once framed, for one not framed yet.
        const QVariant pending = w->property(kPendingCorner);
        const QMargins m = Framed(w) ? MarginsOf(w) : PlatformFrames() ? KnownMargins() : QMargins();
        const QRect frame(pending.isValid() ? pending.toPoint() : OuterCorner(w), w->size().grownBy(m));
        over << (area ? QRect(area->mapFromGlobal(frame.topLeft()), frame.size()) : frame);
    }
    return over;
}

// An MDI child's frame `outer` placed by ClearOfCovers in its work area, out
// from under the tool windows kept above it (made smaller only when its size
// is its own to keep).
QRect ClearOfToolWindows(QWidget* frame, const QRect& outer, bool resizable)
{
    const QSize least = resizable ? frame->minimumSizeHint().expandedTo(frame->minimumSize()) : outer.size();
    const QRect best = ClearOfCovers(outer, ToolWindowsOver(frame), frame->parentWidget()->rect(), least);
    if (best.size() != frame->size())
        frame->resize(best.size());
    return best;
}

bool IsToolWindowOfMain(const QWidget* w)
{
    const QWidget* main = MainWindow();
    return main && w != main && w->windowType() == Qt::Tool && w->parentWidget() == main;
}

// A top-level window's outer rectangle `outer` (border `m`) placed on its
// screen out from under the other tool windows of the main window and its
// menus (ClearOfMostCovers), made smaller to the room only as far as its
// content allows.
QRect ClearOfOtherToolWindows(QWidget* frame, const QRect& outer, const QMargins& m, const QList<QRect>& screens)
{
    if (screens.isEmpty())
        return outer;
    const QRect fitted = FitOnScreen(outer, screens);
    QRect area = screens.first();
    for (const QRect& a : screens)
        if (a.contains(fitted.topLeft()))
            area = a;
    const QList<QRect> covers = ToolWindowsOver(frame);
    if (covers.isEmpty())
        return outer;
    QList<QRect> bars;
    if (const QRect strip = MainBarsStrip(); !strip.isEmpty())
        bars << strip;
    const bool resizable = frame->minimumSize() != frame->maximumSize();
    const QSize least = resizable ? frame->minimumSizeHint().expandedTo(frame->minimumSize()).grownBy(m) : outer.size();
    // On a small screen Job Control, the largest, is the first given up.
    const QRect placed = ClearOfMostCovers(outer, covers, bars, area, least);
    if (placed.size() != outer.size())
        frame->resize(placed.size().shrunkBy(m));
    return placed;
}

}  // namespace

void RestoreFormPosn(QWidget* form, const std::string& formName, bool sizeToo, bool scrolls)
{
    int step = 1;
    try {
        if (!form)
            return;
        long top = 0, left = 0, width = -1, height = -1;
        const bool placeStored = HasScrnPosn(formName);
        GetScrnPosn(formName, top, left, width, height);
        step = 2;
        QWidget* frame = FrameOf(form);
        QSize size = frame->size();
        const bool sizeRestored = sizeToo && width > 0 && height > 0;
        if (sizeRestored)
            size = QSize(PxX(width), PxY(height));
        // The outer rectangle the window will have once framed.
        QMargins margins;
        if (frame->isWindow())
            margins = Framed(frame) ? MarginsOf(frame) : PlatformFrames() ? KnownMargins() : QMargins();
        const QList<QRect> areas = frame->isWindow() || !frame->parentWidget()
                                       ? AvailableScreenAreas()
                                       : QList<QRect>{frame->parentWidget()->rect()};
        // A place saved on a larger screen (or at a smaller scale) is fitted
        // to the screen the window opens on: no larger than it, and wholly on
        // it, so that its title bar, buttons and status line stay in reach.
        // The screen the program is told of, where it is told one (a first
        // run's arrangement is sized from it), else the screens there are.
        QList<QRect> screens = areas;
        if (frame->isWindow() && ScreenSizeTwipsOverridden()) {
            long sw = 0, sh = 0;
            ScreenSizeTwips(sw, sh);
            screens = {QRect(0, 0, PxX(sw), PxY(sh))};
        }
        if (frame->isWindow() && sizeRestored)
            size = FitToScreen(QRect(QPoint(PxX(left), PxY(top)), size.grownBy(margins)), screens)
                       .size()
                       .shrunkBy(margins);
        // Never smaller than the content needs, whatever was stored.
        size = size.expandedTo(frame->minimumSizeHint()).expandedTo(frame->minimumSize()).boundedTo(frame->maximumSize());
        if (size != frame->size())
            frame->resize(size);
        step = 3;
        QRect outer(QPoint(PxX(left), PxY(top)), frame->size().grownBy(margins));
        outer = frame->isWindow() && sizeRestored ? FitOnScreen(outer, screens) : KeepOnScreen(outer, areas);
        // A window kept above the main window must not hide its menus.
        if (frame->isWindow() && frame != MainWindow())
            outer = ClearOfBarsOnScreen(frame, outer, margins, screens, sizeRestored || scrolls);
        // A window kept above the work area that the user has never placed
        // (a manager's first open) does not open over the others kept there:
        // the user goes on working in Job Control and the station table
        // beside it (a manager's next step is a station table's row).
        if (frame->isWindow() && !placeStored && IsToolWindowOfMain(frame))
            outer = ClearOfOtherToolWindows(frame, outer, margins, screens);
        // A window of the work area opens where the windows kept above the
        // area leave it in view (its title and first columns not under Job
        // Control or a station table).
        if (!frame->isWindow() && frame->parentWidget())
            outer = ClearOfToolWindows(frame, outer, frame->minimumSize() != frame->maximumSize());
        PlaceFrameAt(frame, outer.topLeft());
    } catch (...) {
        PlacementTrap("RestoreFormPosn", step);
    }
}

void SaveFormPosn(const QWidget* form, const std::string& formName, bool sizeToo)
{
    try {
        if (!form)
            return;
        const QWidget* frame = FrameOf(form);
        if (frame->isMinimized() || form->isMinimized())
            return;
        // A window not yet framed keeps the corner it was placed at, and one
        // no longer framed (hidden) the corner it last stood at.
        const QVariant pending = frame->property(kPendingCorner);
        const QVariant last = frame->property(kLastCorner);
        QPoint p = OuterCorner(frame);
        if (pending.isValid())
            p = pending.toPoint();
        else if (frame->isWindow() && !Framed(frame) && last.isValid())
            p = last.toPoint();
        NoteMargins(frame);
        const QSize s = frame->size();
        SaveScrnPosn(formName, TwipsY(p.y()), TwipsX(p.x()), sizeToo ? TwipsX(s.width()) : -1,
                     sizeToo ? TwipsY(s.height()) : -1);
    } catch (...) {
        PlacementTrap("SaveFormPosn", 1);
    }
}

void PlaceForm(QWidget* form)
{
    try {
        QWidget* main = MainWindow();
        if (!form || !main)
            return;
        QWidget* frame = qobject_cast<QMdiSubWindow*>(form->parentWidget()) ? form->parentWidget() : form;
        const QWidget* over = main;
        QPoint origin(0, 0);
        // A top-level window is placed in screen coordinates over the main
        // window; an MDI child in its area's coordinates.
        if (frame->isWindow())
            origin = OuterCorner(main);
        else if (frame->parentWidget())
            over = frame->parentWidget();
        const int left = std::max(0, (over->width() - frame->width()) / 2);
        const int top = std::max(0, static_cast<int>((over->height() - frame->height()) * 0.33));
        PlaceFrameAt(frame, origin + QPoint(left, top));
    } catch (...) {
        PlacementTrap("PlaceForm", 1);
    }
}

void FitInWorkArea(QWidget* form)
{
    try {
        auto* sub = form ? qobject_cast<QMdiSubWindow*>(form->parentWidget()) : nullptr;
        if (!sub || !sub->parentWidget() || sub->isMaximized() || sub->isMinimized())
            return;
        const QRect area = sub->parentWidget()->rect();
        if (area.isEmpty())
            return;
        QRect fitted = FitToScreen(sub->geometry(), {area});
        fitted.setSize(fitted.size().expandedTo(sub->minimumSizeHint()).expandedTo(sub->minimumSize()));
        if (fitted != sub->geometry())
            sub->setGeometry(fitted);
    } catch (...) {
        PlacementTrap("FitInWorkArea", 1);
    }
}

void KeepClearOfToolWindows(QWidget* form)
{
    try {
        if (!form)
            return;
        QWidget* frame = FrameOf(form);
        if (!frame->isVisible() || frame->isMinimized() || frame->isMaximized())
            return;
        const bool resizable = frame->minimumSize() != frame->maximumSize();
        if (!frame->isWindow()) {
            if (!frame->parentWidget())
                return;
            const QRect outer = frame->geometry();
            const QRect placed = ClearOfToolWindows(frame, outer, resizable);
            if (placed.topLeft() != outer.topLeft())
                frame->move(placed.topLeft());
            return;
        }
        const QMargins m = Framed(frame) ? MarginsOf(frame) : PlatformFrames() ? KnownMargins() : QMargins();
        const QVariant pending = frame->property(kPendingCorner);
        const QRect outer(pending.isValid() ? pending.toPoint() : OuterCorner(frame), frame->size().grownBy(m));
        const QList<QRect> screens = AvailableScreenAreas();
        if (screens.isEmpty())
            return;
        // The screen it stands on, as FitOnScreen takes it.
        const QRect fitted = FitOnScreen(outer, screens);
        QRect area = screens.first();
        for (const QRect& a : screens)
            if (a.contains(fitted.topLeft()))
                area = a;
        const QSize least = resizable ? frame->minimumSizeHint().expandedTo(frame->minimumSize()).grownBy(m) : outer.size();
        const QRect placed = ClearOfCovers(outer, ToolWindowsOver(frame), area, least);
        if (placed.size() != outer.size())
            frame->resize(placed.size().shrunkBy(m));
        if (placed.topLeft() != outer.topLeft())
            PlaceFrameAt(frame, placed.topLeft());
    } catch (...) {
        PlacementTrap("KeepClearOfToolWindows", 1);
    }
}

namespace {

// Saves a remembered window's place each time it is hidden or closed.
class PlaceKeeper final : public QObject {
public:
    PlaceKeeper(QWidget* w, std::string name, bool sizeToo) : QObject(w), name_(std::move(name)), sizeToo_(sizeToo)
    {
        w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Close || e->type() == QEvent::Hide)
            if (auto* w = qobject_cast<QWidget*>(o); w && w->isWindow())
                SaveFormPosn(w, name_, sizeToo_);
        return false;
    }

private:
    std::string name_;
    bool sizeToo_;
};

}  // namespace

void PutFrameAt(QWidget* form, const QPoint& corner)
{
    try {
        if (form)
            PlaceFrameAt(FrameOf(form), corner);
    } catch (...) {
        PlacementTrap("PutFrameAt", 1);
    }
}

QSize OuterSize(const QWidget* form)
{
    if (!form)
        return {};
    const QWidget* frame = FrameOf(form);
    if (!frame->isWindow())
        return frame->size();
    const QMargins m = Framed(frame) ? MarginsOf(frame) : PlatformFrames() ? KnownMargins() : QMargins();
    return frame->size().grownBy(m);
}

void RememberPlace(QWidget* form, const std::string& formName, bool sizeToo)
{
    try {
        if (!form)
            return;
        if (!form->property("orbalyxPlaceKept").toBool()) {
            form->setProperty("orbalyxPlaceKept", true);
            new PlaceKeeper(form, formName, sizeToo);
        }
        if (HasScrnPosn(formName)) {
            RestoreFormPosn(form, formName, sizeToo);
            return;
        }
        PlaceForm(form);
        if (!form->isWindow())
            return;
        // PlaceForm's corner, kept on a screen and below the main window's
        // menus.
        QVariant pending = form->property(kPendingCorner);
        const QPoint corner = pending.isValid() ? pending.toPoint() : OuterCorner(form);
        const QMargins m = Framed(form) ? MarginsOf(form) : PlatformFrames() ? KnownMargins() : QMargins();
        QRect outer(corner, form->size().grownBy(m));
        const QList<QRect> screens = AvailableScreenAreas();
        outer = ClearOfBarsOnScreen(form, FitOnScreen(outer, screens), m, screens, sizeToo);
        if (outer.topLeft() != corner)
            PlaceFrameAt(form, outer.topLeft());
    } catch (...) {
        PlacementTrap("RememberPlace", 1);
    }
}



namespace {

// Every top-level window, as it is shown, fitted to the screen it opens on:
// a window laid out for a larger screen (or a larger font, or a scale
// factor) is cut to the screen and moved wholly onto it, so that its title
// bar and its OK, Cancel and Close stay within reach. A window whose content
// cannot be made that small keeps its minimum and is put with its top-left
// corner in view.
//
// A window is opening from its showing until the window manager has framed
// it and it has been fitted by its real border. While it opens it is fitted
// again whenever its size changes (its layout taking the captions' new
// heights, a list filled): on a loaded machine the frame can come seconds
// after such a change, and a window fitted only at its showing and at its
// framing would in between stand, and be mapped, at the place fitted for a
// smaller size. Nothing here waits a set time.
//
// A dialog shown with no place given it is centred by Qt in its own show
// event, after this filter has fitted it, by a move meant for its outer
// corner. Before the window manager has framed the dialog, Qt takes that
// corner for the client's, kept on the screen as such: a dialog taller than
// the room above its owner's middle is then asked for with its title bar
// above the screen, and only the fit once it is framed brings it back. On a
// loaded machine the frame comes late, and the dialog stood (and was mapped,
// and could be left) off the screen. Qt's move is therefore taken as what it
// means, an outer corner, kept wholly on the screen, before the dialog is
// mapped. A window that centres itself by its outer rectangle (the message
// boxes) says so with "orbalyxCentresItself" and is left to it.
class ScreenFitter final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Only a real screen has a size to keep to: the off-screen platform
        // of the tests has a nominal one that no window is made for.
        const QEvent::Type t = e->type();
        if ((t != QEvent::Show && t != QEvent::Resize && t != QEvent::Move) || !PlatformFrames())
            return false;
        auto* w = qobject_cast<QWidget*>(o);
        if (!w || !w->isWindow())
            return false;
        // The program's own place and size are noted; a report of the window
        // system's (spontaneous) answers an ask already made, and is neither
        // noted nor fitted: a fit reckoned from it would ask for it again.
        if (e->spontaneous())
            return false;
        // A move asks for a place, a resize for a size: the other half of
        // Qt's copy may still be a report behind. A place given before the
        // window is shown is its outer corner (a move() before the first
        // showing is taken by the window manager for the frame's), which
        // the window system alone turns into the client's: only a move of a
        // shown window says where its client goes.
        if (t == QEvent::Show) {
            w->setProperty(kAskedSize, w->size());
            w->setProperty(kAskedPlace, QVariant());
        } else if (t == QEvent::Resize) {
            w->setProperty(kAskedSize, w->size());
        } else if (w->isVisible()) {
            w->setProperty(kAskedPlace, w->geometry().topLeft());
        }
        if (w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip ||
            w->windowType() == Qt::SplashScreen || w->isMaximized() || w->isFullScreen() ||
            w->property("orbalyxNoScreenFit").toBool())
            return false;
        if (t == QEvent::Move) {
            if (!busy_ && w->property(kQtCentring).toBool()) {
                w->setProperty(kQtCentring, QVariant());
                busy_ = true;
                PlaceAsCentred(w);
                busy_ = false;
            }
            return false;
        }
        if (t == QEvent::Resize) {
            if (w->isVisible() && w->property(kScreenFitOpening).toBool() && !busy_)
                FitGuarded(w);
            else if (w->isVisible() && !busy_ && GrownByItsContent(w, *static_cast<QResizeEvent*>(e)))
                KeepOnScreen(w);
            // The resize asked for the new size at the native window's copy
            // of the place: asked again where the program has the window.
            if (w->isVisible() && !busy_)
                AskAgainFor(w, AskedGeometry(w));
            return false;
        }
        WidenCutTexts(w);
        // The minimum heights just given take effect now, not at a later
        // layout pass the fit would not see.
        if (QLayout* l = w->layout())
            l->activate();
        w->setProperty(kScreenFitOpening, true);
        FitGuarded(w);
        FitOnceFramed(QPointer<QWidget>(w));
        if (qobject_cast<QDialog*>(w) && !w->testAttribute(Qt::WA_Moved) && !w->property("orbalyxCentresItself").toBool()) {
            // Qt's centring, if it moves the dialog at all, comes within this
            // showing; once it is over no later move is taken for it.
            w->setProperty(kQtCentring, true);
            QTimer::singleShot(0, w, [w] { w->setProperty(kQtCentring, QVariant()); });
        }
        return false;
    }

private:
    // The window manager's frame comes a moment later (on a loaded machine,
    // seconds later): fitted again once it is there, since the fits before
    // could only guess its border. Looked for until the window is framed or
    // hidden.
    void FitOnceFramed(QPointer<QWidget> w)
    {
        QTimer::singleShot(50, w, [this, w] {
            if (!w || !w->isVisible() || w->isMaximized()) {
                if (w)
                    w->setProperty(kScreenFitOpening, QVariant());
                return;
            }
            if (!Framed(w)) {
                FitOnceFramed(w);
                return;
            }
            FitGuarded(w);
            w->setProperty(kScreenFitOpening, QVariant());
        });
    }

    // The window manager's border round `w`: its own once framed, else the
    // one the last framed window had (none where no window manager frames).
    static QMargins BorderOf(const QWidget* w)
    {
        return Framed(w) ? MarginsOf(w) : PlatformFrames() ? KnownMargins() : QMargins();
    }

    // A shown window made larger by what it shows (a wizard's taller page,
    // a caption grown): the layout gives it its new least size, or its
    // size hint. A size the user drags it to is larger than both.
    static bool GrownByItsContent(const QWidget* w, const QResizeEvent& e)
    {
        const QSize now = e.size(), was = e.oldSize();
        if (!was.isValid())
            return false;
        const bool wider = now.width() > was.width(), taller = now.height() > was.height();
        const auto made = [](int size, int least, int hint) { return size == least || size == hint; };
        return (wider && made(now.width(), w->minimumWidth(), w->sizeHint().width())) ||
               (taller && made(now.height(), w->minimumHeight(), w->sizeHint().height()));
    }

    // Moved back wholly onto the screen where its growth took it past an
    // edge (its title bar, Next and Close out of reach otherwise); kept
    // where it stands while it still fits.
    void KeepOnScreen(QWidget* w)
    {
        const QPoint corner = OuterCorner(w);
        // A window still wholly on a screen comes back from this unmoved.
        const QRect placed = FitOnScreen(QRect(corner, w->size().grownBy(BorderOf(w))), AvailableScreenAreas());
        if (placed.topLeft() == corner)
            return;
        busy_ = true;
        PlaceFrameAt(w, placed.topLeft());
        busy_ = false;
    }

    // A fit's own resize is not fitted again from within it.
    void FitGuarded(QWidget* w)
    {
        busy_ = true;
        Fit(w);
        busy_ = false;
    }

    // Qt has just moved the dialog's outer corner, as it means it, to
    // where it centres the dialog: put there by its outer rectangle, on the
    // screen.
    static void PlaceAsCentred(QWidget* w)
    {
        const QMargins m = Framed(w) ? MarginsOf(w) : KnownMargins();
        const QRect placed = FitOnScreen(QRect(w->pos(), w->size().grownBy(m)), AvailableScreenAreas());
        PlaceFrameAt(w, placed.topLeft());
    }

    static void Fit(QWidget* w)
    {
        const bool framed = Framed(w);
        const QMargins m = BorderOf(w);
        const QVariant pending = w->property(kPendingCorner);
        const QRect asked = AskedGeometry(w);
        const QPoint corner = pending.isValid() ? pending.toPoint()
                              : framed          ? asked.topLeft() - QPoint(m.left(), m.top())
                                                : asked.topLeft();
        const QRect outer(corner, asked.size().grownBy(m));
        const QList<QRect> areas = AvailableScreenAreas();
        const QRect fitted = FitToScreen(outer, areas);
        if (fitted.size() != outer.size()) {
            const QSize client = fitted.size().shrunkBy(m).expandedTo(w->minimumSize());
            // At the asked corner: a resize alone keeps Qt's copy of it,
            // which may be a report behind the asks.
            if (client != asked.size())
                w->setGeometry(QRect(asked.topLeft(), client));
        }
        const QRect placed = FitOnScreen(QRect(corner, AskedGeometry(w).size().grownBy(m)), areas);
        if (placed.topLeft() != corner)
            PlaceFrameAt(w, placed.topLeft());
        else if (w->property(kScreenFitOpening).toBool())
            // A resize of the program's own asks for it at Qt's copy of its
            // place, which may be a report behind: asked again where the
            // program put it.
            AskAgainFor(w, AskedGeometry(w));
    }

    bool busy_ = false;
};

}  // namespace

bool PlacementSettled(const QWidget* form)
{
    if (!form)
        return false;
    const QWidget* w = FrameOf(form);
    if (!w->isWindow() || !PlatformFrames())
        return true;
    return w->isVisible() && Framed(w) && !w->property(kPendingCorner).isValid() &&
           !w->property(kScreenFitOpening).toBool() && CopiedMarginsOf(w) == MarginsOf(w);
}

void FitWindowsToScreens()
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || app->property("orbalyxScreenFitter").toBool())
        return;
    app->setProperty("orbalyxScreenFitter", true);
    app->installEventFilter(new ScreenFitter(app));
}

}  // namespace modUtilForm

namespace {

// Every program with windows (the main program, the path-loss server's
// windows) fits its windows to the screen from the moment its application
// is made: a dialog or window shown before the main window exists, or in a
// program without it, is fitted as well.
void InstallScreenFitter() { modUtilForm::FitWindowsToScreens(); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallScreenFitter)
