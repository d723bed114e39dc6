#include "platform/ui/windows/DesktopInput.h"

#include <QAbstractButton>
#include <QAbstractNativeEventFilter>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QContextMenuEvent>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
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
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#if defined(ORBALYX_HAVE_XCB) && QT_CONFIG(xcb)
#include <xcb/xcb.h>
#define ORBALYX_ASKS_WINDOW_MANAGER 1
#endif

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

// A button that destroys what the user has (its caption's verb says so:
// deletes, clears, overwrites, resets) is never a dialog's default: Return
// typed in a box of the dialog would ask to delete every line, clear a
// drawn polygon or reset a pattern at once. It is pressed by a click,
// Space, or Return on the button itself. The verb is the caption's first
// word, past an arrow or mark before it ("<---- Remove from Display List");
// a name run together with digits is no verb.
bool Destroys(const QPushButton* b)
{
    const QString text = b->text().remove(QLatin1Char('&'));
    qsizetype at = 0;
    QString first;
    while (at < text.size() && first.isEmpty()) {
        while (at < text.size() && !text[at].isLetterOrNumber() && text[at] != QLatin1Char('_'))
            ++at;
        const qsizetype from = at;
        while (at < text.size() && (text[at].isLetterOrNumber() || text[at] == QLatin1Char('_')))
            ++at;
        const QString word = text.mid(from, at - from);
        if (std::any_of(word.begin(), word.end(), [](QChar c) { return c.isLetter(); }))
            first = word;
    }
    for (const char* word : {"Delete", "Clear", "Remove", "Erase", "Purge", "Discard", "Wipe", "Kill", "Overwrite",
                             "Replace", "Reset", "Revert"})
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

// A control that takes typed characters as its text or its search (a box,
// a spin box, a combo box, a list's type-ahead).
bool TakesTypedText(const QObject* o)
{
    return qobject_cast<const QLineEdit*>(o) || qobject_cast<const QAbstractSpinBox*>(o) ||
           qobject_cast<const QTextEdit*>(o) || qobject_cast<const QPlainTextEdit*>(o) ||
           qobject_cast<const QComboBox*>(o) || qobject_cast<const QAbstractItemView*>(o);
}

// Alt with a character is an access key: one that matches none of the
// window's reaches the control holding the focus as a plain key, and a box
// would type its letter ("51.1n" for a user's Alt+N towards a Next that has
// none). It is taken here and does nothing. Ctrl+Alt is AltGr on some
// desktops, which types the characters it makes, and is left alone; a
// menu's own letters come to the menu, which is no box.
bool AccessKeyMissed(const QObject* o, const QKeyEvent* k)
{
    const Qt::KeyboardModifiers mods = k->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (mods != Qt::AltModifier || k->text().isEmpty() || !k->text().at(0).isPrint())
        return false;
    return TakesTypedText(o);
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

#if defined(ORBALYX_ASKS_WINDOW_MANAGER)
// The window manager's answer to all the program has asked of it so far,
// and where the keys stand at that answer, read on the program's own
// connection to the X server in the order the server sends them. A request
// for the frame extents of a window of the program's own, never shown, is
// answered (the property set) once the window manager has come to it, so
// after it has handled every earlier event and request: a window unmapped,
// the keys it handed on for it, an activation asked for. The keys are
// followed by the focus events of the program's windows, and the user's
// presses in them by the pointer events, so that both are read as they
// stood when the answer came, not as they stand when the program gets to
// look (the window manager may have moved on by then).
class WindowManagerAnswers final : public QAbstractNativeEventFilter {
public:
    // Called with each answer, from within the reading of the events.
    std::function<void()> answered;

    // Asks the window manager for its answer; false where it cannot be
    // asked (no X11 display, a window manager that does not answer the
    // request), the caller then going by its own means.
    bool Ask()
    {
        if (!Ready())
            return false;
        xcb_client_message_event_t e{};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = probe_;
        e.type = request_;
        xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&e));
        xcb_flush(c_);
        ++asked_;
        return true;
    }

    // The X window that held the keys, of the program's windows, as the
    // events read so far have them; 0 where none of them does.
    std::uint32_t KeysAt() const { return keysAt_; }
    // The X windows the user pressed a pointer button in while an answer
    // was awaited, since ForgetPresses.
    const std::vector<std::uint32_t>& Presses() const { return presses_; }
    void ForgetPresses() { presses_.clear(); }
    // The client window the window manager has active (its
    // _NET_ACTIVE_WINDOW), 0 for none.
    std::uint32_t ActiveClient() const
    {
        std::uint32_t client = 0;
        if (xcb_get_property_reply_t* r =
                xcb_get_property_reply(c_, xcb_get_property(c_, 0, root_, active_, XCB_ATOM_WINDOW, 0, 1), nullptr)) {
            if (xcb_get_property_value_length(r) >= 4)
                std::memcpy(&client, xcb_get_property_value(r), sizeof client);
            std::free(r);
        }
        return client;
    }

    // Asks the window manager to give `window` the keys, from the window
    // `from` that holds them, as of the last answer: the request Qt makes
    // for a window of the one holding the keys goes to the X server with
    // the time of the last event Qt read, which the server ignores once
    // the window manager has moved the keys since.
    void Activate(std::uint32_t window, std::uint32_t from)
    {
        xcb_client_message_event_t e{};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = window;
        e.type = active_;
        e.data.data32[0] = 1;   // source: an application
        e.data.data32[1] = answeredAt_;
        e.data.data32[2] = from;
        xcb_send_event(c_, 0, root_, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&e));
        xcb_flush(c_);
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t" || !c_)
            return false;
        const auto* ev = static_cast<const xcb_generic_event_t*>(message);
        switch (ev->response_type & 0x7f) {
        case XCB_FOCUS_IN: {
            const auto* f = reinterpret_cast<const xcb_focus_in_event_t*>(ev);
            // A grab's focus is the grabbing client's for a moment (a
            // menu of the window manager's), not a change of who has the
            // keys; the pointer's focus below the window is no window's.
            if (f->mode != XCB_NOTIFY_MODE_GRAB && f->detail != XCB_NOTIFY_DETAIL_POINTER)
                keysAt_ = f->event;
            break;
        }
        case XCB_FOCUS_OUT: {
            const auto* f = reinterpret_cast<const xcb_focus_out_event_t*>(ev);
            if (f->mode != XCB_NOTIFY_MODE_GRAB && f->detail != XCB_NOTIFY_DETAIL_INFERIOR &&
                f->detail != XCB_NOTIFY_DETAIL_POINTER && keysAt_ == f->event)
                keysAt_ = 0;
            break;
        }
        case XCB_BUTTON_PRESS:
            if (asked_ > 0)
                presses_.push_back(reinterpret_cast<const xcb_button_press_event_t*>(ev)->event);
            break;
        case XCB_GE_GENERIC: {
            // The pointer's presses come by the input extension where Qt
            // uses it: its button press event, whose window is the fifth
            // word after the common head (type, extension, sequence,
            // length, event type, device, time, detail, root, event).
            const auto* g = reinterpret_cast<const xcb_ge_generic_event_t*>(ev);
            constexpr std::uint16_t kInputButtonPress = 4;
            if (asked_ > 0 && input_ && g->extension == input_ && g->event_type == kInputButtonPress) {
                std::uint32_t window = 0;
                std::memcpy(&window, reinterpret_cast<const char*>(ev) + 24, sizeof window);
                presses_.push_back(window);
            }
            break;
        }
        case XCB_PROPERTY_NOTIFY: {
            const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(ev);
            if (p->window == probe_ && p->atom == extents_ && asked_ > 0) {
                --asked_;
                answeredAt_ = p->time;
                // Only the answer to the last ask speaks for all of them.
                if (asked_ == 0 && answered)
                    answered();
            }
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    bool Ready()
    {
        if (tried_)
            return c_ != nullptr;
        tried_ = true;
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return false;
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t* c = x11 ? x11->connection() : nullptr;
        if (!c || xcb_connection_has_error(c))
            return false;
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        const auto atom = [c](const char* name) {
            xcb_intern_atom_reply_t* r =
                xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
            const xcb_atom_t a = r ? r->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
            std::free(r);
            return a;
        };
        request_ = atom("_NET_REQUEST_FRAME_EXTENTS");
        active_ = atom("_NET_ACTIVE_WINDOW");
        extents_ = atom("_NET_FRAME_EXTENTS");
        // Asked only of a window manager that says it answers.
        bool answers = false;
        if (xcb_get_property_reply_t* r = xcb_get_property_reply(
                c, xcb_get_property(c, 0, root, atom("_NET_SUPPORTED"), XCB_ATOM_ATOM, 0, 4096), nullptr)) {
            const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
            const int n = xcb_get_property_value_length(r) / static_cast<int>(sizeof(xcb_atom_t));
            answers = request_ != XCB_ATOM_NONE && std::find(atoms, atoms + n, request_) != atoms + n &&
                      std::find(atoms, atoms + n, active_) != atoms + n;
            std::free(r);
        }
        if (!answers)
            return false;
        if (xcb_query_extension_reply_t* r =
                xcb_query_extension_reply(c, xcb_query_extension(c, 15, "XInputExtension"), nullptr)) {
            input_ = r->present ? r->major_opcode : 0;
            std::free(r);
        }
        probe_ = xcb_generate_id(c);
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, probe_, root, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        c_ = c;
        root_ = root;
        // Where the keys stand now; the focus events keep it from here on.
        if (xcb_get_input_focus_reply_t* f = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)) {
            keysAt_ = f->focus;
            std::free(f);
        }
        QCoreApplication::instance()->installNativeEventFilter(this);
        return true;
    }

    bool tried_ = false;
    xcb_connection_t* c_ = nullptr;
    xcb_window_t root_ = 0;
    xcb_window_t probe_ = 0;
    xcb_atom_t request_ = 0;
    xcb_atom_t extents_ = 0;
    xcb_atom_t active_ = 0;
    xcb_timestamp_t answeredAt_ = XCB_CURRENT_TIME;
    std::uint8_t input_ = 0;
    int asked_ = 0;
    std::uint32_t keysAt_ = 0;
    std::vector<std::uint32_t> presses_;
};
#endif

class DesktopInput final : public QObject {
public:
    explicit DesktopInput(QObject* parent) : QObject(parent)
    {
#if defined(ORBALYX_ASKS_WINDOW_MANAGER)
        answers_.answered = [this] { KeysWhereTheWindowManagerLeftThem(); };
#endif
    }
    ~DesktopInput() override
    {
#if defined(ORBALYX_ASKS_WINDOW_MANAGER)
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeNativeEventFilter(&answers_);
#endif
    }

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
            if (AccessKeyMissed(o, static_cast<QKeyEvent*>(e)))
                return true;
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
        case QEvent::ShowToParent:
            // A window of a work area the program shows (a search's results)
            // is made the area's active one by the area; noted so that a
            // hand-back of the keys to the window around the area leaves
            // them there, in front, rather than with the control that held
            // them before.
            if (auto* sub = qobject_cast<QMdiSubWindow*>(o); sub && !sub->testAttribute(Qt::WA_ShowWithoutActivating)) {
                innerShown_ = sub;
                ++innerShows_;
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
        unsigned long innerSerial = 0;
    };
    std::vector<Opener> openers_;
    unsigned long shows_ = 0;
    // The work-area window the program showed last, and the count of them.
    QPointer<QMdiSubWindow> innerShown_;
    unsigned long innerShows_ = 0;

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
        openers_.push_back({w, from, from->focusWidget(), ++shows_, innerShows_});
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
        Opener o = *at;
        openers_.erase(at);
        // A work-area window the program showed in the opener since (the
        // results the closing window asked for) takes the keys there, not
        // the control that held them before: its area's active window.
        if (innerShows_ != o.innerSerial && innerShown_ && innerShown_->isVisible() &&
            innerShown_->window() == o.window) {
            if (QMdiArea* area = innerShown_->mdiArea())
                area->setActiveSubWindow(innerShown_);
            o.focus = innerShown_->widget() && innerShown_->widget()->focusWidget() ? innerShown_->widget()->focusWidget()
                                                                                  : innerShown_->focusWidget();
        }
        const bool later = std::any_of(openers_.begin(), openers_.end(), [&o](const Opener& other) {
            return other.serial > o.serial && other.shown && other.shown->isVisible();
        });
        QWidget* active = QApplication::activeWindow();
        if (later || !o.window || !o.window->isVisible() || o.window->isMinimized() || (active && active != w))
            return;
        const QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != w && modal != o.window && !modal->isAncestorOf(o.window))
            return;
        handBack_ = {o.window, shows_};
#if defined(ORBALYX_ASKS_WINDOW_MANAGER)
        // The window manager hands the keys on as it unmaps the window that
        // went (to the main window, for a tool window's question), later
        // still on a loaded machine: the keys are taken back once it has
        // answered, from the window it gave them to, unless the user
        // pressed in another window meanwhile or another window has been
        // shown since. Asked before, the request would be answered first and
        // undone by the window manager's own choice; and Qt's request for
        // the owner of the window holding the keys goes to the X server
        // with a time that can come after a user's click still waiting on
        // the window manager, so the click would be lost.
        answers_.ForgetPresses();
        if (answers_.Ask()) {
            if (o.focus && o.focus->window() == o.window && o.focus->isVisible() && o.focus->isEnabled())
                o.focus->setFocus(Qt::ActiveWindowFocusReason);
            return;
        }
#endif
        TakeBack(o.window, o.focus);
        // A window manager that cannot be asked: asked once more after a
        // while, unless a window other than the main one (the window
        // manager's choice) holds them.
        const QPointer<QWidget> window(o.window);
        const unsigned long shown = shows_;
        QTimer::singleShot(kTakeBackAgainMs, o.window, [this, window, shown] {
            QWidget* active = QApplication::activeWindow();
            if (!window || handBack_.window != window || handBack_.shown != shown || active == window)
                return;
            if (active && !qobject_cast<QMainWindow*>(active))
                return;
            TakeBackAgain(active);
        });
    }

#if defined(ORBALYX_ASKS_WINDOW_MANAGER)
    // The window manager has answered the hand-back: the keys where it left
    // them are taken back to the opener when they went to another window
    // of the program that the user did not press in. Keys outside the
    // program (another program's window the user chose) are left there.
    void KeysWhereTheWindowManagerLeftThem()
    {
        if (!handBack_.window)
            return;
        const QWidget* opener = handBack_.window;
        QWidget* holder = nullptr;
        if (const std::uint32_t keys = answers_.KeysAt(); keys > 1)
            if (QWidget* w = QWidget::find(static_cast<WId>(keys)))
                holder = w->window();
        const auto elsewhere = [opener](std::uint32_t pressed) {
            const QWidget* w = QWidget::find(static_cast<WId>(pressed));
            return w && w->window() != opener;
        };
        const bool chosen = std::any_of(answers_.Presses().begin(), answers_.Presses().end(), elsewhere);
        // Keys outside the program are taken back only from no window at
        // all (the window manager's own, where it keeps them when it gives
        // them to none).
        if (holder == opener || chosen || (!holder && answers_.ActiveClient() != 0)) {
            handBack_ = {};
            return;
        }
        TakeBackAgain(holder, [this, holder](QWidget* window) {
            answers_.Activate(static_cast<std::uint32_t>(window->winId()),
                              holder ? static_cast<std::uint32_t>(holder->winId()) : 0);
        });
    }
#endif

    // The keys taken back once more by the window that opened the one
    // closed, from `holder`, the window they went to instead, by `activate`
    // (Qt's request where none is given). Its focus is left where it
    // stands: the focus was put back as the window closed, and the program
    // may have moved it since.
    void TakeBackAgain(QWidget* holder, const std::function<void(QWidget*)>& activate = {})
    {
        const HandBack h = handBack_;
        handBack_ = {};
        if (!h.window || shows_ != h.shown || holder == h.window || !h.window->isVisible() || h.window->isMinimized())
            return;
        if (QApplication::activeModalWidget() || QApplication::activePopupWidget())
            return;
        if (activate)
            activate(h.window);
        else
            h.window->activateWindow();
    }

    // The hand-back waiting on the window manager: the window that takes
    // the keys back, and the count of windows shown as it began.
    struct HandBack {
        QPointer<QWidget> window;
        unsigned long shown = 0;
    };
    HandBack handBack_;
#if defined(ORBALYX_ASKS_WINDOW_MANAGER)
    WindowManagerAnswers answers_;
#endif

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
