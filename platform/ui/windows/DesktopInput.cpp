#include "platform/ui/windows/DesktopInput.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QContextMenuEvent>
#include <QCursor>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleOptionFocusRect>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVariant>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

constexpr char kInstalled[] = "orbalyxDesktopInput";
// A window shown that is to take the keys once it is on the screen.
constexpr char kKeysWhenExposed[] = "orbalyxKeysWhenExposed";

// A control whose value a wheel turns. A scroll bar is its scroll area's
// own way of taking the wheel and keeps it.
bool TurnsByWheel(const QWidget* w)
{
    if (qobject_cast<const QScrollBar*>(w))
        return false;
    return qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractSlider*>(w);
}

// The control a wheel sent to `w` turns: `w` itself, or the control whose
// edit `w` is (a spin box's or an editable combo box's line edit).
QWidget* ControlOf(QWidget* w)
{
    if (!w || w->isWindow())
        return nullptr;
    if (TurnsByWheel(w))
        return w;
    QWidget* p = w->parentWidget();
    return p && !w->isWindow() && TurnsByWheel(p) ? p : nullptr;
}

bool HoldsFocus(const QWidget* control)
{
    const QWidget* f = QApplication::focusWidget();
    return control->hasFocus() || (f && control->isAncestorOf(f));
}

// A button that deletes or clears (its caption's first word says so) is
// never a dialog's default: Return typed in a box of the dialog would ask
// to delete every line, or clear a drawn polygon at once. It is pressed by
// a click, Space, or Return on the button itself.
bool Destroys(const QPushButton* b)
{
    QString first = b->text().remove(QLatin1Char('&')).trimmed().section(QLatin1Char(' '), 0, 0);
    while (first.endsWith(QLatin1Char('.')))
        first.chop(1);
    for (const char* word : {"Delete", "Clear", "Remove", "Erase", "Purge", "Discard"})
        if (first.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// A dialog's buttons that destroy made neither its default nor one Qt may
// make its default as the focus passes over it.
void DemoteDestroyers(QWidget* dialog)
{
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->window() == dialog && Destroys(b)) {
            b->setAutoDefault(false);
            b->setDefault(false);
        }
}

// The place of a pop-up asked for by the keyboard, while its right click
// is being handed to the control.
std::optional<QPoint>& KeyboardPopupAt()
{
    static std::optional<QPoint> at;
    return at;
}

// A control that shows a menu of its own for the context-menu key (a text
// box's edit menu, a view that asks for its menu by signal or by its
// actions, a scroll bar's): Qt's own handling is left to it. A view that
// prevents Qt's menu takes its right presses itself, and is given one.
bool HasOwnContextMenu(const QWidget* w)
{
    if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
        qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
        qobject_cast<const QLabel*>(w) || qobject_cast<const QScrollBar*>(w) || qobject_cast<const QMdiSubWindow*>(w) ||
        (qobject_cast<const QComboBox*>(w) && static_cast<const QComboBox*>(w)->isEditable()))
        return true;
    // A menu asked for by a window or panel around the control comes to it
    // as Qt hands the key on.
    for (; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        const Qt::ContextMenuPolicy p = w->contextMenuPolicy();
        if (p == Qt::CustomContextMenu || p == Qt::ActionsContextMenu)
            return true;
    }
    return false;
}

// The pop-ups of the program's tables, lists and map come from a right
// press on the row or place (as their users know them); the context-menu
// key gives the focused control that press, on its current row (a view) or
// at its middle.
bool RightClickForKeyboard(QWidget* w, Qt::KeyboardModifiers mods)
{
    if (!w || w->isWindow() || !w->isVisible() || HasOwnContextMenu(w))
        return false;
    QWidget* target = w;
    QPoint local = w->rect().center();
    // A form's middle belongs to the control drawn there (the map's
    // picture), whose press it is.
    if (QWidget* inner = w->childAt(local); inner && !qobject_cast<QAbstractItemView*>(w)) {
        local = inner->mapFrom(w, local);
        target = inner;
    }
    if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
        target = view->viewport();
        const QRect cell = view->visualRect(view->currentIndex());
        local = cell.isValid() && target->rect().intersects(cell) ? cell.intersected(target->rect()).center()
                                                                   : target->rect().center();
    }
    const QPoint global = target->mapToGlobal(local);
    QPointer<QWidget> alive(target);
    KeyboardPopupAt() = global;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(local), QPointF(global), Qt::RightButton, Qt::RightButton, mods);
    QApplication::sendEvent(target, &press);
    if (alive) {
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(local), QPointF(global), Qt::RightButton, Qt::NoButton,
                            mods);
        QApplication::sendEvent(target, &release);
    }
    KeyboardPopupAt().reset();
    return true;
}

// The view whose inside `o` is, when that view holds the focus with no
// current row: the style draws a view's focus only round its current row,
// so such a view shows none. A pop-up's list (a completer's) is left alone:
// its focus is the box's it serves.
QAbstractItemView* FocusedWithoutRow(QObject* o)
{
    auto* inside = qobject_cast<QWidget*>(o);
    auto* view = inside ? qobject_cast<QAbstractItemView*>(inside->parentWidget()) : nullptr;
    if (!view || view->viewport() != inside || QApplication::focusWidget() != view ||
        view->window()->windowType() == Qt::Popup)
        return nullptr;
    return view->currentIndex().isValid() ? nullptr : view;
}

// The inside being painted by PaintWithFocus, whose paint event goes on to
// the view untouched.
QWidget*& PaintingInside()
{
    static QWidget* inside = nullptr;
    return inside;
}

// Paints the view's inside as the view does, then its focus over it: the
// filter sees the paint event before the view, so the view is handed it
// here first (it repaints its whole inside as it gains and loses the focus).
void PaintWithFocus(QAbstractItemView* view, QEvent* paint)
{
    QPointer<QWidget> inside(view->viewport());
    PaintingInside() = inside;
    QApplication::sendEvent(inside, paint);
    PaintingInside() = nullptr;
    if (!inside)
        return;
    QPainter p(inside);
    QStyleOptionFocusRect focus;
    focus.initFrom(view);
    focus.rect = inside->rect().adjusted(1, 1, -1, -1);
    focus.backgroundColor = inside->palette().color(inside->backgroundRole());
    view->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, view);
}

class DesktopInput final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::Polish:
            Polished(o);
            return false;
        case QEvent::FocusIn:
            // Qt draws the focus only once a window has seen a Tab; here it
            // is drawn from the first focus on, wherever it came from.
            if (auto* w = qobject_cast<QWidget*>(o))
                if (QWidget* win = w->window(); win && !win->testAttribute(Qt::WA_KeyboardFocusChange))
                    win->setAttribute(Qt::WA_KeyboardFocusChange);
            return false;
        case QEvent::Paint:
            if (o != PaintingInside())
                if (QAbstractItemView* view = FocusedWithoutRow(o)) {
                    PaintWithFocus(view, e);
                    return true;
                }
            return false;
        case QEvent::ContextMenu: {
            const auto* c = static_cast<QContextMenuEvent*>(e);
            return c->reason() == QContextMenuEvent::Keyboard &&
                   RightClickForKeyboard(qobject_cast<QWidget*>(o), c->modifiers());
        }
        case QEvent::KeyPress: {
            // Return handed on to a dialog by a box presses its default
            // button: one that destroys (its caption changed since it was
            // shown) is not pressed, and no longer the default.
            if (auto* dialog = qobject_cast<QDialog*>(o)) {
                const auto* k = static_cast<QKeyEvent*>(e);
                if ((k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) && !(k->modifiers() & ~Qt::KeypadModifier))
                    for (QPushButton* b : dialog->findChildren<QPushButton*>())
                        if (b->window() == dialog && b->isDefault() && b->isVisible() && Destroys(b)) {
                            DemoteDestroyers(dialog);
                            return true;
                        }
            }
            // Shift+F10 is the context-menu key of desktops that have no
            // Menu key; the window system makes no menu event of it.
            if (const auto* k = static_cast<QKeyEvent*>(e);
                k->key() == Qt::Key_F10 && k->modifiers() == Qt::ShiftModifier && !k->isAutoRepeat() &&
                o == QApplication::focusWidget()) {
                auto* w = qobject_cast<QWidget*>(o);
                if (w && !HasOwnContextMenu(w))
                    return RightClickForKeyboard(w, Qt::NoModifier);
                if (w) {
                    QContextMenuEvent menu(QContextMenuEvent::Keyboard, w->rect().center(),
                                           w->mapToGlobal(w->rect().center()));
                    QApplication::sendEvent(w, &menu);
                    return true;
                }
            }
            // Return on the focused button presses that button, in every
            // window: Qt presses it only where it is a dialog's automatic
            // default, and hands Return on any other to the dialog's default
            // button, a different one (OK where the user stood on Cancel).
            // A tool button the focus reaches (a colour's swatch) is pressed
            // by Return as a push button is.
            auto* push = qobject_cast<QPushButton*>(o);
            auto* tool = qobject_cast<QToolButton*>(o);
            QAbstractButton* b = push ? static_cast<QAbstractButton*>(push) : tool;
            const auto* k = static_cast<QKeyEvent*>(e);
            const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
            if (!b || !enter || (k->modifiers() & ~Qt::KeypadModifier) || k->isAutoRepeat() || b->window()->focusWidget() != b ||
                !b->isEnabled())
                return false;
            // A button that opens a menu is pressed by Space or a click, as
            // its arrow says: Return on it neither opens the menu (Qt would,
            // as an automatic default) nor goes on to the window's default.
            if ((push && push->menu()) || (tool && tool->menu()))
                return true;
            if (push && (push->autoDefault() || push->isDefault()))
                return false;
            b->click();
            return true;
        }
        case QEvent::Show:
            if (auto* dialog = qobject_cast<QDialog*>(o); dialog && !e->spontaneous())
                DemoteDestroyers(dialog);
            // Asked for once the window is on the screen: the window
            // manager gives the keys only to a window it has mapped.
            if (auto* w = qobject_cast<QWidget*>(o); w && !e->spontaneous() && TakesKeysWhenShown(w)) {
                w->setProperty(kKeysWhenExposed, true);
                NoteOpener(w);
            }
            return false;
        case QEvent::Hide:
            if (auto* w = qobject_cast<QWidget*>(o); w && !e->spontaneous() && w->isWindow())
                GiveKeysBackToOpener(w);
            return false;
        case QEvent::Expose:
            if (auto* window = qobject_cast<QWindow*>(o); window && window->isExposed())
                TakeKeysOnceExposed(window);
            return false;
        case QEvent::Wheel: {
            QWidget* control = ControlOf(qobject_cast<QWidget*>(o));
            if (!control || HoldsFocus(control))
                return false;
            // Not taken: Qt hands a user's wheel on to the parents (the
            // scroll area around the control); a wheel sent by code stops.
            e->ignore();
            return true;
        }
        default:
            return false;
        }
    }

private:
    // The window that held the keys when a window was shown, and its
    // focused control, kept until the window shown hides again.
    struct Opener {
        QPointer<QWidget> shown;
        QPointer<QWidget> window;
        QPointer<QWidget> focus;
        unsigned long serial = 0;
    };
    std::vector<Opener> openers_;
    unsigned long shows_ = 0;

    void NoteOpener(QWidget* w)
    {
        openers_.erase(std::remove_if(openers_.begin(), openers_.end(),
                                      [w](const Opener& o) { return !o.shown || o.shown == w; }),
                       openers_.end());
        QWidget* from = QApplication::activeWindow();
        // With no window holding the keys (they are outside the program),
        // the window it was opened over.
        if (!from && w->parentWidget())
            from = w->parentWidget()->window();
        if (!from || from == w || !from->isVisible())
            return;
        openers_.push_back({w, from, from->focusWidget(), ++shows_});
    }

    // The window that opened `w` takes the keys back as `w` hides, with the
    // focus where it was: the window manager gives them to a window of its
    // own choosing (the main window, for a tool window's question), and the
    // user's next key, Esc among it, would go there. Left alone when `w`
    // had lost the keys to another window already, or a window shown after
    // it is still up (the next one the user works in).
    void GiveKeysBackToOpener(QWidget* w)
    {
        const auto at = std::find_if(openers_.begin(), openers_.end(), [w](const Opener& o) { return o.shown == w; });
        if (at == openers_.end())
            return;
        const Opener o = *at;
        openers_.erase(at);
        const bool later = std::any_of(openers_.begin(), openers_.end(), [&o](const Opener& other) {
            return other.serial > o.serial && other.shown && other.shown->isVisible();
        });
        QWidget* active = QApplication::activeWindow();
        if (later || !o.window || !o.window->isVisible() || o.window->isMinimized() || (active && active != w))
            return;
        const QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != w && modal != o.window && !modal->isAncestorOf(o.window))
            return;
        TakeBack(o.window, o.focus);
        // The window manager hands the keys on as it unmaps the window that
        // went, which may come after this request (a file dialog over a tool
        // window gives them to the main window): asked once more after it,
        // unless another window has been shown since or a window other than
        // the main one (the window manager's choice) holds them.
        const QPointer<QWidget> window(o.window), focus(o.focus);
        const unsigned long shown = shows_;
        QTimer::singleShot(kTakeBackAgainMs, o.window, [this, window, focus, shown] {
            QWidget* active = QApplication::activeWindow();
            if (!window || shows_ != shown || active == window || !window->isVisible() || window->isMinimized())
                return;
            if (active && !qobject_cast<QMainWindow*>(active))
                return;
            if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
                return;
            TakeBack(window, focus);
        });
    }

    static constexpr int kTakeBackAgainMs = 150;

    static void TakeBack(QWidget* window, QWidget* focus)
    {
        if (focus && focus->window() == window && focus->isVisible() && focus->isEnabled())
            focus->setFocus(Qt::ActiveWindowFocusReason);
        window->activateWindow();
    }

    // A window the program shows takes the keys, as a window opened does on
    // the desktop: what the user types next, Esc among it, goes to it. The
    // window manager gives the focus to a tool window (one kept above its
    // owner) only when asked, so it is asked for every window; one shown
    // without taking the keys by design (a key beside the map, a panel the
    // job opens) keeps to that.
    static bool TakesKeysWhenShown(const QWidget* w)
    {
        if (!w->isWindow() || w->testAttribute(Qt::WA_ShowWithoutActivating))
            return false;
        switch (w->windowType()) {
        case Qt::Window:
        case Qt::Dialog:
        case Qt::Tool:
            return true;
        default:
            return false;
        }
    }

    static void TakeKeysOnceExposed(const QWindow* window)
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->windowHandle() != window || !w->property(kKeysWhenExposed).toBool())
                continue;
            w->setProperty(kKeysWhenExposed, QVariant());
            if (!w->isVisible() || w->isMinimized() || w == QApplication::activeWindow())
                return;
            const QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal != w && !modal->isAncestorOf(w))
                return;
            w->activateWindow();
            return;
        }
    }

    static void Polished(QObject* o)
    {
        auto* w = qobject_cast<QWidget*>(o);
        if (!w)
            return;
        // Tab and Shift+Tab leave a table, list or tree for the next and the
        // previous control; the arrows move within it. A cell being edited
        // in place keeps Tab still: its editor hands it on to the next cell.
        if (auto* view = qobject_cast<QAbstractItemView*>(w))
            view->setTabKeyNavigation(false);
        // Qt gives a spin box and a combo box the focus by the wheel itself,
        // before any filter sees it; without that the wheel finds them
        // unfocused and passes over them.
        if (TurnsByWheel(w) && w->focusPolicy() == Qt::WheelFocus)
            w->setFocusPolicy(Qt::StrongFocus);
        if (w->property(kTabbedText).toBool())
            return;
        if (auto* t = qobject_cast<QPlainTextEdit*>(w))
            t->setTabChangesFocus(true);
        else if (auto* t = qobject_cast<QTextEdit*>(w))
            t->setTabChangesFocus(true);
    }
};

}  // namespace

QPoint PopupPosition() { return KeyboardPopupAt().value_or(QCursor::pos()); }

void InstallDesktopInput(QApplication* app)
{
    if (!app || app->property(kInstalled).toBool())
        return;
    app->setProperty(kInstalled, true);
    app->installEventFilter(new DesktopInput(app));
}
