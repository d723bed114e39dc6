#include "tests/integration/windows/CrawlJudge.h"
#include "tests/integration/windows/CrawlKeyReach.h"
#include "tests/integration/windows/CrawlReaders.h"

#include "app/core/StoredFlags.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/core/windows/LinkedControls.h"
#include "app/core/windows/NumberBox.h"
#include "app/print/modPrintDialog.h"
#include "platform/tools/SettingsStore.h"
#include "tests/integration/windows/WindowManagerSession.h"
#include "platform/ui/windows/DesktopInput.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QActionEvent>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QFocusFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRubberBand>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSizeGrip>
#include <QSlider>
#include <QSpinBox>
#include <QButtonGroup>
#include <QSplitter>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QTableWidget>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolBox>
#include <QValidator>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <map>
#include <set>
#include <vector>

#include <unistd.h>

namespace crawljudge {
namespace {

QString Named(const QWidget* w)
{
    QString n = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        n += QLatin1Char('(') + w->objectName() + QLatin1Char(')');
    if (auto* b = qobject_cast<const QAbstractButton*>(w); b && !b->text().isEmpty())
        n += QStringLiteral(" \"") + b->text().remove(QLatin1Char('&')) + QLatin1Char('"');
    else if (auto* e = qobject_cast<const QLineEdit*>(w); e && !CaptionOf(e).isEmpty())
        n += QStringLiteral(" \"") + CaptionOf(e) + QLatin1Char('"');
    return n;
}

}  // namespace

void Drain()
{
    auto done = std::make_shared<bool>(false);
    QTimer::singleShot(0, qApp, [done] { *done = true; });
    QElapsedTimer bound;
    bound.start();
    while (!*done && bound.elapsed() < 2000)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

namespace {

// The input under way, for the line a signal that ends the process writes:
// kept in a fixed buffer, read by the signal's handler with write(2) alone.
char gInputUnderWay[2048];

void NoteInputUnderWay(const QString& name)
{
    const QByteArray b = name.toUtf8();
    const std::size_t n = std::min<std::size_t>(sizeof gInputUnderWay - 2, static_cast<std::size_t>(b.size()));
    std::memcpy(gInputUnderWay, b.constData(), n);
    gInputUnderWay[n] = n ? '\n' : '\0';
    gInputUnderWay[n + 1] = '\0';
}

extern "C" void SayInputAndDie(int sig)
{
    const auto say = [](const char* text) { (void)!::write(2, text, std::strlen(text)); };
    say("\n[ died     ] during the input: ");
    say(gInputUnderWay[0] ? gInputUnderWay : "(none under way)\n");
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// The lists, tables and trees the last JudgeInput pressed its keys on while
// they held no row, by "<window class>/<control name>".
std::vector<QString>& EmptyKeyed()
{
    static std::vector<QString> empty;
    return empty;
}

bool IsInput(QEvent::Type t)
{
    switch (t) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Wheel:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

// The re-entry counter: each input event handed to one receiver during one
// of the judge's inputs is counted; past the bound the event is held back,
// which ends a handler's sending to itself, and the receiver is named.
class ReentryGuard final : public QObject {
public:
    ReentryGuard() { qApp->installEventFilter(this); }
    ~ReentryGuard() override { qApp->removeEventFilter(this); }
    void Begin()
    {
        counts_.clear();
        looped_.clear();
    }
    // The receiver that was handed one event round without end, if any.
    QString Looped() const { return looped_; }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (!IsInput(e->type()))
            return false;
        if (++counts_[{o, e->type()}] <= kMostRounds)
            return false;
        if (looped_.isEmpty()) {
            auto* w = qobject_cast<QWidget*>(o);
            looped_ = (w ? Named(w) : QString::fromLatin1(o->metaObject()->className())) +
                      QStringLiteral(" handed its event back to itself more than %1 times").arg(kMostRounds);
        }
        return true;
    }

private:
    // One key reaches a control and its frames a few times at most
    // (override, press, the parents it is handed up to).
    static constexpr int kMostRounds = 40;
    std::map<std::pair<const QObject*, int>, int> counts_;
    QString looped_;
};

// Return, Enter and Escape that reach the window itself, not taken by a
// control: held back, the window's default button and its closing being the
// walk's own steps.
class HoldWindowKeys final : public QObject {
public:
    explicit HoldWindowKeys(QWidget* window) : window_(window) { window->installEventFilter(this); }
    ~HoldWindowKeys() override
    {
        if (window_)
            window_->removeEventFilter(this);
    }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (o != window_ || (e->type() != QEvent::KeyPress && e->type() != QEvent::ShortcutOverride))
            return false;
        const int key = static_cast<QKeyEvent*>(e)->key();
        return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
    }

private:
    QPointer<QWidget> window_;
};

// A context-menu item that takes away what the user made, closes what is
// open or ends the program: left, as the walk leaves such commands.
bool TakesAway(const QAction* a)
{
    const QString t = a->text().remove(QLatin1Char('&'));
    for (const char* word : {"Delete", "Remove", "Clear", "Exit", "Erase", "Close"})
        if (t.contains(QLatin1String(word), Qt::CaseInsensitive))
            return true;
    return false;
}

// A list's, table's or tree's viewport hands its focus to the view it is
// part of: the keys go to the view, which is the control the user reaches,
// not to a part of it.
bool ProxyIsTheList(const QWidget* w)
{
    auto* view = qobject_cast<const QAbstractItemView*>(w->focusProxy());
    return view && view->viewport() == w;
}

// A multi-line text box's viewport hands its focus to the box, as a list's
// does: the box is the control the user reaches.
bool ProxyIsTheTextBox(const QWidget* w)
{
    auto* area = qobject_cast<const QAbstractScrollArea*>(w->focusProxy());
    return area && area->viewport() == w &&
           (qobject_cast<const QPlainTextEdit*>(area) || qobject_cast<const QTextEdit*>(area));
}

// The controls of the window the user reaches with the focus: a composite's
// focus proxy stands for it (the spin box, not its edit).
std::vector<QWidget*> FocusControls(QWidget* window)
{
    std::vector<QWidget*> out;
    std::set<const QWidget*> proxies;
    const QList<QWidget*> all = window->findChildren<QWidget*>();
    for (const QWidget* w : all)
        if (w->focusProxy() && !ProxyIsTheList(w) && !ProxyIsTheTextBox(w))
            proxies.insert(w->focusProxy());
    for (QWidget* w : all) {
        if (w->isWindow() || !w->isVisible() || !w->isEnabled() || proxies.count(w) || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        if (qobject_cast<QScrollBar*>(w))
            continue;
        out.push_back(w);
    }
    return out;
}

// A key as the user presses it, and as the window system hands it on: a
// press and a release, nothing more. (Shift+F10 comes as a key, not as a
// request for a menu: where it opens one, the program made it so, and the
// judge does not make it for the program.)
void Press(QWidget* to, Qt::Key key, Qt::KeyboardModifiers mods)
{
    QPointer<QWidget> w(to);
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(to, &press);
    if (w) {
        QKeyEvent release(QEvent::KeyRelease, key, mods);
        QApplication::sendEvent(w, &release);
    }
}

void Click(QWidget* to, const QPoint& at, Qt::MouseButton button, bool twice)
{
    QPointer<QWidget> w(to);
    const QPointF p(at);
    auto send = [&](QEvent::Type type, Qt::MouseButtons held) {
        if (!w)
            return;
        QMouseEvent e(type, p, w->mapToGlobal(p), button, held, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    send(QEvent::MouseButtonPress, button);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    if (twice) {
        send(QEvent::MouseButtonPress, button);
        send(QEvent::MouseButtonDblClick, button);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
    }
    if (w && button == Qt::RightButton) {
        QContextMenuEvent menu(QContextMenuEvent::Mouse, at, w->mapToGlobal(at));
        QApplication::sendEvent(w, &menu);
    }
}

void Wheel(QWidget* to, const QPoint& at, int notches)
{
    const QPointF p(at);
    QWheelEvent e(p, to->mapToGlobal(p), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(to, &e);
}

// A control's value that is not its own: a slider or spin box past its
// range, a combo or list whose current entry it does not hold.
QString ValueFault(const QWidget* w)
{
    if (auto* s = qobject_cast<const QAbstractSlider*>(w); s && (s->value() < s->minimum() || s->value() > s->maximum()))
        return QStringLiteral("value %1 outside %2..%3").arg(s->value()).arg(s->minimum()).arg(s->maximum());
    if (auto* c = qobject_cast<const QComboBox*>(w); c && (c->currentIndex() >= c->count() || (c->count() > 0 && c->currentIndex() < -1)))
        return QStringLiteral("current entry %1 of %2").arg(c->currentIndex()).arg(c->count());
    if (auto* l = qobject_cast<const QListWidget*>(w); l && (l->currentRow() >= l->count() || l->currentRow() < -1))
        return QStringLiteral("current row %1 of %2").arg(l->currentRow()).arg(l->count());
    if (auto* v = qobject_cast<const QAbstractItemView*>(w); v && v->model()) {
        const QModelIndex i = v->currentIndex();
        if (i.isValid() && (i.row() >= v->model()->rowCount(i.parent()) || i.model() != v->model()))
            return QStringLiteral("current row %1 of %2").arg(i.row()).arg(v->model()->rowCount(i.parent()));
    }
    return {};
}

// What the after-input judges read before an input, to compare after it.
struct BeforeInput {
    QString title;
    bool home = false;                      // the window held the application's keys
    std::map<const QWidget*, QString> ticks; // the window's ticks and choices
    std::map<const QWidget*, QString> values; // the values the user sets: combos, spin boxes, boxes
    QString step;                           // the control's value and range, if it steps
    double stepValue = 0, stepLeast = 0, stepMost = 0;
    std::map<QString, long> records;
    long asked = 0;
    std::map<QString, QString> study;        // where the window has a Cancel
    // The control's own state, for what Qt's contract says the input does to it.
    double singleStep = 0, pageStep = 0;     // a spin box's or slider's steps
    bool exactSteps = false;                 // its step is fixed (no wrapping, no adaptive step)
    int decimals = 0;                        // a double spin box's
    QString text;                            // a box's text, cursor and selection
    int cursor = 0, selectionStart = -1;
    QString selected;
    bool box = false;
    int check = -1;                          // a tick's Qt::CheckState
    bool tristate = false;
    int scroll = 0, scrollLeast = 0, scrollMost = 0;   // a view's or text area's vertical bar
    bool scrolls = false;
    QPersistentModelIndex current;           // a view's current row
    bool view = false;
};
BeforeInput SeeBeforeInput(QWidget* window, const QWidget* control, bool cancels);
QStringList JudgeAfterInput(QWidget* window, const QWidget* control, const QString& name, const QString& what,
                            const BeforeInput& before, const std::set<const QWidget*>& openedSince, bool tookItem,
                            bool cancels, bool openedNow);
bool HasCancel(const QWidget* window);
bool WaitHome(QWidget* window);
// Where the keys are: the program's active window and focus, the window system's focus window.
QString KeysNow();
QString FocusFault(const QWidget* window, const QString& name);
bool StoresAtOnce(const QWidget* window, const QWidget* control);

// What a window with a Cancel is to give back as it closes without
// accepting: the study as the window was shown, taken again as each
// accepting action (a button's click other than Cancel's or Close's, a menu
// item, an action of the judge's own) done while it is open ends, and once
// more as the next input reaches the program or the window is closed,
// whichever comes first: what the action does a moment later (a study it
// started marking the job changed, a map redrawn) is the action's. So is
// what was under way as the window opened.
struct Baseline {
    QPointer<const QWidget> window;
    std::map<QString, QString> study;
    // What the study is as of: as the window opened, or after an action.
    QString since = QStringLiteral("as the window opened");
    // An action was done since, whose later doings are taken with it.
    bool settling = false;
};

std::map<const QWidget*, Baseline>& Baselines()
{
    static std::map<const QWidget*, Baseline> baselines;
    return baselines;
}

// Every open window's baseline taken again (those settling alone, unless
// `what` names the action that ended).
void TakeBaselinesAgain(const QString& what = {})
{
    std::optional<std::map<QString, QString>> now;
    for (auto it = Baselines().begin(); it != Baselines().end();) {
        Baseline& b = it->second;
        if (!b.window) {
            it = Baselines().erase(it);
            continue;
        }
        if (!what.isEmpty() || b.settling) {
            if (!now)
                now = StudyNow();
            b.study = *now;
            if (!what.isEmpty())
                b.since = QStringLiteral("after ") + what;
            b.settling = !what.isEmpty();
        }
        ++it;
    }
}

// An accepting action was done: what every open window's Cancel gives back
// is the study as the action leaves it.
void Accepted(const QString& what) { TakeBaselinesAgain(what); }

// The window's baseline, settled; null for a window that has none.
const Baseline* BaselineOf(const QWidget* window)
{
    const auto it = Baselines().find(window);
    if (it == Baselines().end() || it->second.window != window)
        return nullptr;
    if (it->second.settling)
        TakeBaselinesAgain();
    return &it->second;
}

constexpr char kWatchedForCancel[] = "crawlWatchedForCancel";

// A click on a push or tool button other than Cancel or Close, and a menu
// item or tool button's action taken, are accepting actions; a tick's or
// choice's turn is an input of its own.
bool Accepts(const QAbstractButton* b)
{
    if (b->isCheckable())
        return false;
    const QString t = b->text().remove(QLatin1Char('&')).trimmed();
    return t != QLatin1String("Cancel") && t != QLatin1String("Close");
}

class CancelWatch final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
            // An input reaches the program: what the last action did is
            // done, and what comes now is the input's.
            for (const auto& [window, b] : Baselines())
                if (b.settling) {
                    TakeBaselinesAgain();
                    break;
                }
            break;
        case QEvent::Show: {
            auto* w = qobject_cast<QWidget*>(o);
            if (w && !e->spontaneous() && (w->isWindow() || qobject_cast<QMdiSubWindow*>(w->parentWidget())) &&
                HasCancel(w))
            {
                // What was under way as it opened (a station list the last
                // command set rebuilding) settles with it: taken again as
                // the first input reaches the program, or as it closes.
                Baseline b;
                b.window = w;
                b.study = StudyNow();
                b.settling = true;
                Baselines()[w] = std::move(b);
            }
            break;
        }
        case QEvent::Polish:
            if (auto* b = qobject_cast<QAbstractButton*>(o); b && !b->property(kWatchedForCancel).isValid()) {
                b->setProperty(kWatchedForCancel, true);
                QPointer<QAbstractButton> button(b);
                connect(b, &QAbstractButton::clicked, this, [button] {
                    if (button && Accepts(button))
                        Accepted(QStringLiteral("a click on ") + Named(button) + QStringLiteral(" of ") + ClassOf(button->window()));
                });
            }
            break;
        case QEvent::ActionAdded:
            if (QAction* a = static_cast<QActionEvent*>(e)->action(); a && !a->property(kWatchedForCancel).isValid()) {
                a->setProperty(kWatchedForCancel, true);
                QPointer<QAction> action(a);
                connect(a, &QAction::triggered, this, [action] {
                    if (action && !action->isCheckable())
                        Accepted(QStringLiteral("the menu item \"") + action->text().remove(QLatin1Char('&')) + QLatin1Char('"'));
                });
            }
            break;
        default:
            break;
        }
        return false;
    }
};

// One input run under the guard and the watch: each modal window or menu it
// brings is dealt with (a menu's first untaken item taken, anything else
// closed), and what it left is judged.
class Inputs {
public:
    Inputs(QWidget* window, const QString& where, std::function<bool(const QAction*)> walkedElsewhere)
        : win_(window), where_(where), walkedElsewhere_(std::move(walkedElsewhere)), hold_(window)
    {
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->isVisible())
                before_.emplace(t, t);
        watch_.setInterval(20);
        QObject::connect(&watch_, &QTimer::timeout, [this] { DealWithPopups(); });
    }

    // The windows the inputs opened (and closed again), said.
    ~Inputs()
    {
        NoteInputUnderWay({});
        for (const QString& o : opened_)
            std::cout << "[ opened   ] " << where_.toStdString() << ": " << o.toStdString() << "\n";
    }

    bool Alive() const { return win_ && win_->isVisible(); }

    // Runs `input`, named `what` on `control`; false once the window has gone.
    bool Run(QWidget* control, const QString& what, const std::function<void()>& input)
    {
        if (!Alive())
            return false;
        const QString name = where_ + QStringLiteral(": ") + Named(control) + QStringLiteral(": ") + what;
        QPointer<QWidget> c(control);
        NoteInputUnderWay(name);
        under_ = name;
        if (home_ < 0)
            home_ = WaitHome(win_) ? 1 : 0;
        // A user types in the window that holds the keys. Where they left it
        // since the last input with nothing of the window's doing (the walk's
        // keys go to the program, not through the window system, so the
        // window manager may refuse a window's asking for them back), the
        // window is given them first, as a user clicks it before typing;
        // one that cannot take them is judged no more for where they go.
        if (home_ == 1 && QApplication::activeWindow() != win_->window()) {
            std::cout << "[ keys away ] before " << name.toStdString() << ": " << KeysNow().toStdString() << "\n";
            home_ = WaitHome(win_) ? 1 : 0;
        }
        const BeforeInput seen = SeeBeforeInput(win_, control, cancels_);
        // What the window's Cancel gives back, should this input close it.
        const Baseline* base = cancels_ && CancelsOnClose(win_) ? BaselineOf(win_) : nullptr;
        const std::map<QString, QString> given = base ? base->study : std::map<QString, QString>{};
        const QString since = base ? base->since : QString();
        const bool storesAtOnce = StoresAtOnce(win_, control);
        *tookItem_ = false;
        guard_.Begin();
        watch_.start();
        input();
        // A menu the input brought has its item taken whether or not the
        // watch came round while it was up (on a loaded machine it does,
        // on a free one the menu would be put away first): the item queued
        // runs before the menus left are put away.
        for (int round = 0; round < 8; ++round) {
            Drain();
            DealWithPopups();
            if (!*taking_)
                break;
        }
        watch_.stop();
        // An action (a menu's item, a Return in a box, a double-click on a
        // row, a control that stores as it moves by design) is done as a
        // button's press is: Cancel gives back what came after it.
        const bool accepting = *tookItem_ || what == QLatin1String("Return") ||
                               what.startsWith(QLatin1String("double-click")) || storesAtOnce;
        if (accepting)
            Accepted(name);
        else if (base && !Alive())
            if (const QString f = CancelKeptFault(name, given, true, since); !f.isEmpty())
                faults_ << f;
        if (!guard_.Looped().isEmpty())
            faults_ << name + QStringLiteral(": ") + guard_.Looped();
        // A window the input opened (an editor a double-click opens) closed
        // again. Closing one may take others with it (an editor's companion
        // windows): each is held by a guard and passed over once gone.
        std::vector<QPointer<QWidget>> tops;
        for (QWidget* t : QApplication::topLevelWidgets())
            tops.emplace_back(t);
        for (const QPointer<QWidget>& guard : tops) {
            QWidget* t = guard.data();
            if (!t || !t->isVisible() || WasBefore(t) || t == win_)
                continue;
            if (auto* combo = ComboOf(t)) {
                combo->hidePopup();
                continue;
            }
            if (qobject_cast<QMenu*>(t) || QtHelpers().count(QString::fromLatin1(t->metaObject()->className()))) {
                t->hide();
                continue;
            }
            opened_ << Named(t) + QStringLiteral(" \"") + t->windowTitle() + QStringLiteral("\" by ") + what;
            openedNow_.emplace_back(t);
            Close(t);
        }
        for (const QPointer<QWidget>& o : openedNow_)
            if (o)
                openedSince_.insert(o.data());
        // The keys stay in the window: a window this input or the one
        // before opened hands them back as it closes, which is judged of
        // its own; the window manager's answer to a window that asks for
        // them is waited for before they are read.
        const bool openedAny = !openedNow_.empty() || *tookItem_;
        if (home_ == 1 && Alive())
            if (const QString f = FocusFault(win_, name); !f.isEmpty()) {
                if (!openedAny && !openedLast_)
                    faults_ << f;
                home_ = WaitHome(win_) ? 1 : 0;
            }
        openedLast_ = openedAny;
        JudgeCopies(c, name);
        if (!Alive())
            return false;
        faults_ << JudgeAfterInput(win_, c, name, what, seen, openedSince_, *tookItem_, cancels_, openedAny);
        if (!Alive())
            return false;
        for (const QWidget* w : win_->findChildren<QWidget*>())
            if (const QString f = ValueFault(w); !f.isEmpty())
                faults_ << name + QStringLiteral(": ") + Named(w) + QStringLiteral(" ") + f;
        return Alive();
    }

    QStringList faults_;
    QStringList opened_;

private:
    static QComboBox* ComboOf(QWidget* popup)
    {
        for (QObject* p = popup->parent(); p; p = p->parent())
            if (auto* c = qobject_cast<QComboBox*>(p))
                return c;
        return nullptr;
    }

    static void Close(QWidget* t)
    {
        QPointer<QWidget> w(t);
        if (auto* d = qobject_cast<QDialog*>(t))
            d->reject();
        if (w && w->isVisible())
            w->close();
        if (w && w->isVisible())
            w->hide();
    }

    void DealWithPopups()
    {
        if (*taking_)
            return;
        if (QWidget* p = QApplication::activePopupWidget()) {
            if (auto* menu = qobject_cast<QMenu*>(p)) {
                const QString klass = ClassOf(win_ ? win_.data() : p);
                for (QAction* a : menu->actions()) {
                    if (a->isSeparator() || !a->isVisible() || !a->isEnabled() || a->menu() || TakesAway(a) ||
                        (walkedElsewhere_ && walkedElsewhere_(a)))
                        continue;
                    const QString key = klass + QLatin1Char('/') + a->text();
                    if (Taken().insert(key).second) {
                        // Taken from the event loop, not from this watch: a
                        // window the item opens modally is then closed by
                        // the watch's next round.
                        QPointer<QMenu> m(menu);
                        QPointer<QAction> item(a);
                        *taking_ = true;
                        *tookItem_ = true;
                        QMetaObject::invokeMethod(menu, [m, item, taking = taking_, under = under_] {
                            *taking = false;
                            if (!m || !item || !m->isVisible())
                                return;
                            NoteInputUnderWay(under + QStringLiteral(" > menu item \"") +
                                              item->text().remove(QLatin1Char('&')) + QLatin1Char('"'));
                            m->setActiveAction(item);
                            QKeyEvent ret(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
                            QApplication::sendEvent(m, &ret);
                        }, Qt::QueuedConnection);
                        return;
                    }
                }
            }
            p->close();
            return;
        }
        if (QWidget* m = QApplication::activeModalWidget(); m && m != win_ && !WasBefore(m) && m->isVisible()) {
            opened_ << Named(m) + QStringLiteral(" \"") + m->windowTitle() + QLatin1Char('"');
            openedNow_.emplace_back(m);
            Close(m);
        }
    }

    // A window the input on `control` opened, of a class an input on it
    // opened before while that one is still there, closed: a second copy,
    // modal or not, where the first should have been reused or deleted.
    void JudgeCopies(const QPointer<QWidget>& control, const QString& name)
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::vector<QPointer<QWidget>>& earlier = copies_[control.data()];
        for (const QPointer<QWidget>& now : openedNow_) {
            if (!now)
                continue;
            const char* klass = now->metaObject()->className();
            for (const QPointer<QWidget>& first : earlier)
                if (first && first != now && std::strcmp(first->metaObject()->className(), klass) == 0) {
                    faults_ << name + QStringLiteral(": opened a second copy of ") + Named(now) + QStringLiteral(" \"") +
                                   now->windowTitle() + QStringLiteral("\", the first still there (") +
                                   (first->isVisible() ? QStringLiteral("shown") : QStringLiteral("hidden")) +
                                   QLatin1Char(')');
                    break;
                }
            if (std::find(earlier.begin(), earlier.end(), now) == earlier.end())
                earlier.push_back(now);
        }
        openedNow_.clear();
    }

    // The context-menu items taken in this run, by window class and caption.
    static std::set<QString>& Taken()
    {
        static std::set<QString> taken;
        return taken;
    }

    QPointer<QWidget> win_;
    QString where_;
    // The input being run, by its name.
    QString under_;
    std::function<bool(const QAction*)> walkedElsewhere_;
    // The windows shown before the inputs, each with a guard: a window made
    // later where one of them was freed is not one of them.
    std::map<const QWidget*, QPointer<QWidget>> before_;
    bool WasBefore(const QWidget* t) const
    {
        const auto it = before_.find(t);
        return it != before_.end() && it->second;
    }
    // The windows this input opened, and those each control's inputs
    // opened before, by control.
    std::vector<QPointer<QWidget>> openedNow_;
    std::map<const QWidget*, std::vector<QPointer<QWidget>>> copies_;
    // A menu item is being taken: the watch waits for it.
    std::shared_ptr<bool> taking_ = std::make_shared<bool>(false);
    // The input took a context menu's item: an action, as a button's press.
    std::shared_ptr<bool> tookItem_ = std::make_shared<bool>(false);
    // The windows the inputs opened on purpose: the keys may go there.
    std::set<const QWidget*> openedSince_;
    // The window has a Cancel: what its controls do is given up by it.
    bool cancels_ = HasCancel(win_);
    // The window holds the application's keys (-1 until first seen): where
    // it never gets them the focus is not judged.
    int home_ = -1;
    bool openedLast_ = false;
    ReentryGuard guard_;
    HoldWindowKeys hold_;
    QTimer watch_;
};

// A list's or table's first, middle and last rows, as points of its viewport.
std::vector<QPoint> RowsOf(QAbstractItemView* v)
{
    std::vector<QPoint> out;
    if (!v->model())
        return out;
    const int rows = v->model()->rowCount(v->rootIndex());
    std::set<int> picked;
    for (int r : {0, rows / 2, rows - 1})
        if (r >= 0 && r < rows)
            picked.insert(r);
    for (int r : picked) {
        const QModelIndex i = v->model()->index(r, 0, v->rootIndex());
        v->scrollTo(i);
        const QRect rect = v->visualRect(i);
        if (!rect.isEmpty())
            out.push_back(rect.center());
    }
    return out;
}

struct KeyPress {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    const char* name;
};

const std::vector<KeyPress>& Keys()
{
    static const std::vector<KeyPress> keys{
        {Qt::Key_Up, Qt::NoModifier, "Up"},          {Qt::Key_Down, Qt::NoModifier, "Down"},
        {Qt::Key_Left, Qt::NoModifier, "Left"},      {Qt::Key_Right, Qt::NoModifier, "Right"},
        {Qt::Key_PageUp, Qt::NoModifier, "Page Up"}, {Qt::Key_PageDown, Qt::NoModifier, "Page Down"},
        {Qt::Key_Home, Qt::NoModifier, "Home"},      {Qt::Key_End, Qt::NoModifier, "End"},
        {Qt::Key_Space, Qt::NoModifier, "Space"},    {Qt::Key_Return, Qt::NoModifier, "Return"},
        {Qt::Key_Delete, Qt::NoModifier, "Delete"},  {Qt::Key_Backspace, Qt::NoModifier, "Backspace"},
        {Qt::Key_Escape, Qt::NoModifier, "Escape"},  {Qt::Key_F1, Qt::NoModifier, "F1"},
        {Qt::Key_F10, Qt::ShiftModifier, "Shift+F10"},
    };
    return keys;
}

// The text a multi-line box the user can type into holds; null for any other
// control.
QString EditableText(const QWidget* w)
{
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(w); plain && !plain->isReadOnly())
        return plain->toPlainText();
    if (auto* rich = qobject_cast<const QTextEdit*>(w); rich && !rich->isReadOnly())
        return rich->toHtml();
    return {};
}

// The keys a control is given: a multi-line box the user types into holds
// the job's texts (comments, a label), and gets those that move through the
// text and edit none of it; Tab is judged by TabLeavesBoxes.
const std::vector<KeyPress>& KeysFor(const QWidget* w)
{
    static const std::vector<KeyPress> moving{
        {Qt::Key_Up, Qt::NoModifier, "Up"},          {Qt::Key_Down, Qt::NoModifier, "Down"},
        {Qt::Key_Left, Qt::NoModifier, "Left"},      {Qt::Key_Right, Qt::NoModifier, "Right"},
        {Qt::Key_PageUp, Qt::NoModifier, "Page Up"}, {Qt::Key_PageDown, Qt::NoModifier, "Page Down"},
        {Qt::Key_Home, Qt::NoModifier, "Home"},      {Qt::Key_End, Qt::NoModifier, "End"},
        {Qt::Key_Home, Qt::ControlModifier, "Ctrl+Home"}, {Qt::Key_End, Qt::ControlModifier, "Ctrl+End"},
        {Qt::Key_F1, Qt::NoModifier, "F1"},
    };
    return EditableText(w).isNull() ? Keys() : moving;
}

// The tab a tab strip shows (-1 for any other control).
int TabOf(const QWidget* w)
{
    auto* bar = qobject_cast<const QTabBar*>(w);
    return bar ? bar->currentIndex() : -1;
}

// A tab strip the keys moved to another tab brought back to `tab`, as the
// user clicks it: the page it showed is where the controls after it in the
// window are, and they are given their keys there.
void BackToTab(QWidget* w, int tab)
{
    auto* bar = qobject_cast<QTabBar*>(w);
    if (!bar || tab < 0 || tab >= bar->count() || bar->currentIndex() == tab)
        return;
    const QPoint at = bar->tabRect(tab).center();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, at, bar->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &e);
    }
    Drain();
}

// A multi-line box whose text a key that edits nothing changed: the box and
// the key named, and the text given back.
QString TextKeptFault(QWidget* w, const QString& where, const QString& before, const char* key)
{
    const QString now = EditableText(w);
    if (now.isNull() || now == before)
        return {};
    if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
        plain->setPlainText(before);
    else if (auto* rich = qobject_cast<QTextEdit*>(w))
        rich->setHtml(before);
    return where + QStringLiteral(": ") + Named(w) + QStringLiteral(": ") + QString::fromLatin1(key) +
           QStringLiteral(" changed the box's text, which only moves through it");
}

bool Wheeled(const QWidget* w)
{
    return qobject_cast<const QAbstractSlider*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractScrollArea*>(w);
}

// Parents whose children Qt lays out itself as parts of one control.
bool Composite(const QWidget* p)
{
    return qobject_cast<const QAbstractScrollArea*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
           qobject_cast<const QComboBox*>(p) || qobject_cast<const QTabWidget*>(p) || qobject_cast<const QTabBar*>(p) ||
           qobject_cast<const QMdiSubWindow*>(p) || qobject_cast<const QToolBar*>(p) ||
           qobject_cast<const QStatusBar*>(p) || qobject_cast<const QSplitter*>(p) ||
           qobject_cast<const QCalendarWidget*>(p) || qobject_cast<const QLineEdit*>(p) ||
           qobject_cast<const QAbstractButton*>(p) || qobject_cast<const QToolBox*>(p) ||
           qobject_cast<const QDockWidget*>(p) || qobject_cast<const QMenuBar*>(p) ||
           qobject_cast<const QHeaderView*>(p) || qobject_cast<const QAbstractSlider*>(p);
}

// Drawn: shown, and not an overlay Qt places over others by design, nor a
// label that draws nothing.
bool Drawn(const QWidget* w)
{
    if (w->isWindow() || !w->isVisible() || w->width() <= 0 || w->height() <= 0)
        return false;
    if (qobject_cast<const QSizeGrip*>(w) || qobject_cast<const QRubberBand*>(w) || qobject_cast<const QFocusFrame*>(w))
        return false;
    // A label with no text, picture or frame draws nothing, unless it fills
    // its background (a colour's sample, a style sheet's).
    if (auto* l = qobject_cast<const QLabel*>(w); l && l->text().isEmpty() && l->pixmap().isNull() && !l->movie() &&
                                                  l->frameShape() == QFrame::NoFrame && !l->autoFillBackground() &&
                                                  !l->styleSheet().contains(QLatin1String("background"), Qt::CaseInsensitive) &&
                                                  !l->styleSheet().contains(QLatin1String("border"), Qt::CaseInsensitive))
        return false;
    return true;
}

std::vector<QPointer<QWidget>> Guarded(QWidget* window)
{
    const QList<QWidget*> all = window->findChildren<QWidget*>();
    return {all.begin(), all.end()};
}

// A frame, a group box or a page that wholly covers another control holds
// it (a panel drawn behind a tab's page); a control does not (a box drawn
// over a label hides it), nor a frame that only meets it. The places are
// the two's in the window's pixels.
bool Holds(const QWidget* outer, const QRect& outerSeen, const QRect& innerSeen)
{
    const QString klass = QString::fromLatin1(outer->metaObject()->className());
    const bool container = qobject_cast<const QGroupBox*>(outer) || qobject_cast<const QStackedWidget*>(outer) ||
                           qobject_cast<const QTabWidget*>(outer) || klass == QLatin1String("QFrame") ||
                           klass == QLatin1String("QWidget");
    return container && outerSeen.contains(innerSeen);
}

// A list, table or tree about to be given the keys, made ready as the user
// has it: its rows said, and the current row set by a click on the first
// (the keys then move from a row the user chose). One holding no row is
// noted in EmptyKeyed(). False once the window has gone.
bool ListReady(Inputs& in, QAbstractItemView* view, const QString& where)
{
    const int rows = view->model() ? view->model()->rowCount(view->rootIndex()) : 0;
    std::cout << "[ keys on  ] " << where.toStdString() << ": " << Named(view).toStdString() << ": " << rows
              << (rows == 1 ? " row" : " rows") << "\n";
    if (rows == 0) {
        EmptyKeyed().push_back(ClassOf(view->window()) + QLatin1Char('/') +
                               (view->objectName().isEmpty() ? QStringLiteral("(unnamed)") : view->objectName()));
        return in.Alive();
    }
    QPointer<QAbstractItemView> v(view);
    const QModelIndex first = view->model()->index(0, 0, view->rootIndex());
    view->scrollTo(first);
    const QPoint at = view->visualRect(first).center();
    if (!in.Run(view, QStringLiteral("click on row at %1,%2").arg(at.x()).arg(at.y()), [&] {
            if (v)
                Click(v->viewport(), at, Qt::LeftButton, false);
        }))
        return false;
    if (v && v->model() && !v->currentIndex().isValid() && v->model()->rowCount(v->rootIndex()) > 0)
        v->setCurrentIndex(v->model()->index(0, 0, v->rootIndex()));
    return in.Alive();
}

std::function<bool()>& ProgramIdle()
{
    static std::function<bool()> idle;
    return idle;
}

// What the input started finished, within a bound (a rebuild waits for its
// timer of up to a second and a half, then runs; a loaded machine is slow).
void WaitProgramIdle()
{
    if (!ProgramIdle())
        return;
    QElapsedTimer bound;
    bound.start();
    while (!ProgramIdle()() && bound.elapsed() < 8000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

std::function<std::map<QString, long>()>& RecordCounts()
{
    static std::function<std::map<QString, long>()> counts;
    return counts;
}

std::function<long()>& QuestionsAsked()
{
    static std::function<long()> asked;
    return asked;
}

// The stepping state of a spin box or slider the keys and the wheel move
// (not a scroll bar, the way a view takes the wheel), as "value least most".
struct Step {
    bool steps = false;
    bool wraps = false;
    double value = 0, least = 0, most = 0;
};

Step StepOf(const QWidget* w)
{
    // The keys given to a spin box's edit step the spin box.
    if (w && qobject_cast<const QLineEdit*>(w) && qobject_cast<const QAbstractSpinBox*>(w->parentWidget()))
        w = w->parentWidget();
    if (auto* s = qobject_cast<const QSpinBox*>(w); s && !s->isReadOnly())
        return {true, s->wrapping(), double(s->value()), double(s->minimum()), double(s->maximum())};
    if (auto* s = qobject_cast<const QDoubleSpinBox*>(w); s && !s->isReadOnly())
        return {true, s->wrapping(), s->value(), s->minimum(), s->maximum()};
    if (auto* s = qobject_cast<const QSlider*>(w); s && !s->invertedControls() && !s->invertedAppearance())
        return {true, false, double(s->value()), double(s->minimum()), double(s->maximum())};
    return {};
}

QString StepText(const Step& s)
{
    return QStringLiteral("%1 in %2..%3").arg(s.value).arg(s.least).arg(s.most);
}

// The way an input moves a stepping control: +1 up, -1 down, 0 none. The
// wheel may move nothing, but never the wrong way: without the focus the
// program's habits hold it, and with it Qt nets a notch against the one
// before that an end held.
int WayOf(const QString& what, bool* mayStay)
{
    *mayStay = what.startsWith(QLatin1String("the wheel"));
    if (what == QLatin1String("Up") || what == QLatin1String("Page Up") || what.startsWith(QLatin1String("the wheel up")))
        return 1;
    if (what == QLatin1String("Down") || what == QLatin1String("Page Down") || what.startsWith(QLatin1String("the wheel down")))
        return -1;
    return 0;
}

// What in the study changed, was added or was taken away, by name.
QStringList StudyChanged(const std::map<QString, QString>& before, const std::map<QString, QString>& now)
{
    QStringList out;
    for (const auto& [name, was] : before) {
        const auto at = now.find(name);
        if (at == now.end())
            out << name + QStringLiteral(" (taken away)");
        else if (at->second != was)
            out << name;
    }
    for (const auto& [name, is] : now)
        if (!before.count(name))
            out << name + QStringLiteral(" (added)");
    return out;
}

// A tick or choice another control's input may turn: the other buttons of
// the same exclusive set as the control, which turn as one.
bool TurnsWith(const QAbstractButton* other, const QWidget* control)
{
    auto* b = qobject_cast<const QAbstractButton*>(control);
    if (!b)
        return false;
    if (other->group() && other->group() == b->group())
        return other->group()->exclusive();
    return other->autoExclusive() && b->autoExclusive() && other->parentWidget() == b->parentWidget();
}

// Windows whose ticks mark the fields an input edited, by class, and why:
// a tick turned by a key in a box is theirs by design.
const std::map<QString, QString>& TicksTurnedWith()
{
    static const std::map<QString, QString> table{
        {"frmEditMultiContour", "each field's tick marks it as one to apply to every contour chosen: editing the field ticks it"},
        {"frmTVEditMultiContour", "each field's tick marks it as one to apply to every contour chosen: editing the field ticks it"},
    };
    return table;
}

// Windows whose title names what they show, by class, and why.
const std::map<QString, QString>& RetitledByDesign()
{
    static const std::map<QString, QString> table{
        {"frmAntPattern", "its title names the pattern shown (\"FCC Pattern\", \"Omni\") and its number, as the pattern changes"},
    };
    return table;
}

// Controls of windows with a Cancel that store their setting as they move,
// by "<window class>/<control name or class>", and why: Cancel keeps them.
const std::map<QString, QString>& StoredAtOnce()
{
    static const std::map<QString, QString> table{
        {"frmOptionsMap/QSlider", "the label overlap is stored as the slider moves, and Cancel keeps it"},
        {"frmOptionsMap/Show Miles on Scale", "the miles on the scale bar are stored as the tick turns, and Cancel keeps them"},
    };
    return table;
}

bool StoresAtOnce(const QWidget* window, const QWidget* control)
{
    if (!window || !control)
        return false;
    const QString klass = ClassOf(window) + QLatin1Char('/');
    auto* button = qobject_cast<const QAbstractButton*>(control);
    for (const QString& key : {control->objectName(), QString::fromLatin1(control->metaObject()->className()),
                               button ? button->text().remove(QLatin1Char('&')) : QString()})
        if (!key.isEmpty() && StoredAtOnce().count(klass + key))
            return true;
    return false;
}

// A value the user sets in the window, as text: a combo box's entry, a spin
// box's or an editable box's text; null for any other control and for one
// the user cannot set as it stands (hidden, disabled, read only: what the
// window shows of its own).
QString SetValueOf(const QWidget* w)
{
    if (!w->isVisible() || !w->isEnabled())
        return {};
    // A combo's entry, not the text of its edit, which the entry gives back
    // as the focus leaves it.
    if (auto* c = qobject_cast<const QComboBox*>(w))
        return QStringLiteral("entry %1 \"%2\"").arg(c->currentIndex()).arg(c->itemText(c->currentIndex()));
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(w))
        return s->isReadOnly() ? QString() : QLatin1Char('"') + s->text() + QLatin1Char('"');
    if (auto* e = qobject_cast<const QLineEdit*>(w)) {
        if (e->isReadOnly() || qobject_cast<const QAbstractSpinBox*>(e->parentWidget()) ||
            qobject_cast<const QComboBox*>(e->parentWidget()))
            return {};
        return QLatin1Char('"') + e->text() + QLatin1Char('"');
    }
    return {};
}

// A box's text still holds the value it held: the same text, or the same
// number written otherwise ("4" and "04", "10." and "10.0", as a window
// writes back what it read). A box that held nothing (the judge's keys
// emptied it) holds no value to keep, and the window filling it again with
// what it holds gives none away.
bool SameValue(const QString& was, const QString& now)
{
    if (was == now)
        return true;
    const auto inner = [](const QString& v) {
        return v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')) ? v.mid(1, v.size() - 2).trimmed()
                                                                                             : QString();
    };
    if (!was.startsWith(QLatin1Char('"')) || !now.startsWith(QLatin1Char('"')))
        return false;
    const QString a = inner(was), b = inner(now);
    if (a.isEmpty())
        return true;
    bool okA = false, okB = false;
    const double x = QLocale::c().toDouble(a, &okA), y = QLocale::c().toDouble(b, &okB);
    return okA && okB && x == y;
}

// The control that holds the value an input on `control` sets: a spin box
// or combo box for its own edit; null for a control that sets no value (a
// list, a tab strip, a button, a slider choosing what the window shows).
const QWidget* ValueControlOf(const QWidget* control)
{
    if (!control)
        return nullptr;
    if (qobject_cast<const QLineEdit*>(control) &&
        (qobject_cast<const QAbstractSpinBox*>(control->parentWidget()) || qobject_cast<const QComboBox*>(control->parentWidget())))
        return control->parentWidget();
    if (qobject_cast<const QCheckBox*>(control) || qobject_cast<const QRadioButton*>(control) ||
        qobject_cast<const QComboBox*>(control) || qobject_cast<const QAbstractSpinBox*>(control) ||
        qobject_cast<const QLineEdit*>(control))
        return control;
    return nullptr;
}

// A box the user types into as Qt's line edit takes keys: editable, and no
// mask (whose blanks Qt fills by rules of its own).
const QLineEdit* TypedBox(const QWidget* w)
{
    auto* e = qobject_cast<const QLineEdit*>(w);
    if (!e || e->isReadOnly() || !e->inputMask().isEmpty() || qobject_cast<const QAbstractSpinBox*>(e->parentWidget()) ||
        qobject_cast<const QComboBox*>(e->parentWidget()))
        return nullptr;
    return e;
}

// The vertical bar a wheel over the control turns, by Qt's contract: a
// view's, a text area's, a scroll area's.
const QScrollBar* ScrolledBar(const QWidget* w)
{
    if (!qobject_cast<const QAbstractItemView*>(w) && !qobject_cast<const QPlainTextEdit*>(w) &&
        !qobject_cast<const QTextEdit*>(w) && !qobject_cast<const QScrollArea*>(w))
        return nullptr;
    return static_cast<const QAbstractScrollArea*>(w)->verticalScrollBar();
}

void SeeOwnState(const QWidget* control, BeforeInput& b)
{
    // The keys given to a spin box's edit step the spin box.
    const QWidget* stepped = control;
    if (stepped && qobject_cast<const QLineEdit*>(stepped) && qobject_cast<const QAbstractSpinBox*>(stepped->parentWidget()))
        stepped = stepped->parentWidget();
    if (auto* s = qobject_cast<const QSpinBox*>(stepped)) {
        b.singleStep = s->singleStep();
        b.exactSteps = !s->wrapping() && s->stepType() == QAbstractSpinBox::DefaultStepType;
    } else if (auto* d = qobject_cast<const QDoubleSpinBox*>(stepped)) {
        b.singleStep = d->singleStep();
        b.decimals = d->decimals();
        b.exactSteps = !d->wrapping() && d->stepType() == QAbstractSpinBox::DefaultStepType;
    } else if (auto* l = qobject_cast<const QSlider*>(control)) {
        b.singleStep = l->singleStep();
        b.pageStep = l->pageStep();
        b.exactSteps = true;
    }
    if (const QLineEdit* e = TypedBox(control)) {
        b.box = true;
        b.text = e->text();
        b.cursor = e->cursorPosition();
        b.selectionStart = e->selectionStart();
        b.selected = e->selectedText();
    }
    if (auto* t = qobject_cast<const QCheckBox*>(control)) {
        b.check = t->checkState();
        b.tristate = t->isTristate();
    }
    if (const QScrollBar* bar = ScrolledBar(control); bar && bar->maximum() > bar->minimum()) {
        b.scrolls = true;
        b.scroll = bar->value();
        b.scrollLeast = bar->minimum();
        b.scrollMost = bar->maximum();
    }
    if (auto* v = qobject_cast<const QAbstractItemView*>(control)) {
        b.view = true;
        b.current = v->currentIndex();
    }
}

BeforeInput SeeBeforeInput(QWidget* window, const QWidget* control, bool cancels)
{
    BeforeInput b;
    if (!window)
        return b;
    b.title = window->windowTitle();
    for (const QAbstractButton* t : window->findChildren<QAbstractButton*>())
        if ((qobject_cast<const QCheckBox*>(t) || qobject_cast<const QRadioButton*>(t)) && t->isVisible())
            b.ticks[t] = t->isChecked() ? QStringLiteral("on") : QStringLiteral("off");
    if (ValueControlOf(control))
        for (const QWidget* w : window->findChildren<QWidget*>())
            if (const QString v = SetValueOf(w); !v.isNull())
                b.values[w] = v;
    const Step s = StepOf(control);
    if (s.steps) {
        b.step = StepText(s);
        b.stepValue = s.value;
        b.stepLeast = s.least;
        b.stepMost = s.most;
    }
    SeeOwnState(control, b);
    if (RecordCounts()) {
        WaitProgramIdle();
        b.records = RecordCounts()();
    }
    b.asked = QuestionsAsked() ? QuestionsAsked()() : 0;
    if (cancels)
        b.study = StudyNow();
    (void)b.home;
    return b;
}

// The window's title still names it: an input that retitles it (with
// another window's title) is named with both titles.
QString TitleFault(const QWidget* window, const QString& name, const BeforeInput& before)
{
    if (window->windowTitle() == before.title || RetitledByDesign().count(ClassOf(window)))
        return {};
    return name + QStringLiteral(": retitled the window from \"%1\" to \"%2\"").arg(before.title, window->windowTitle());
}

// The input changed only the control given it: another tick or choice of
// the window that turned with it (not one of the same exclusive set) is
// named beside it.
QStringList OtherControlFaults(const QWidget* window, const QWidget* control, const QString& name, const BeforeInput& before)
{
    QStringList out;
    if (TicksTurnedWith().count(ClassOf(window)))
        return out;
    // An arrow key on a choice moves to the next choice and takes it, as Qt
    // moves among a window's choices: the one it moved to and its set turn,
    // and what the window shows is the new choice's (another database's
    // record, its ticks its own).
    const QWidget* movedTo = QApplication::focusWidget();
    if (auto* r = qobject_cast<const QRadioButton*>(movedTo); r && r != control && qobject_cast<const QRadioButton*>(control))
        if (const auto was = before.ticks.find(r); was != before.ticks.end() && was->second != (r->isChecked() ? QStringLiteral("on") : QStringLiteral("off")))
            return out;
    // So does a click that takes a choice: the window shows the new
    // choice's (its levels in the unit chosen, its place in the format
    // chosen, the other choices of the set it makes by hand unchosen).
    if (auto* r = qobject_cast<const QRadioButton*>(control))
        if (const auto was = before.ticks.find(r); was != before.ticks.end() && was->second == QLatin1String("off") && r->isChecked())
            return out;
    for (const QAbstractButton* t : window->findChildren<QAbstractButton*>()) {
        const auto was = before.ticks.find(t);
        if (was == before.ticks.end() || t == control || (control && control->isAncestorOf(t)) || TurnsWith(t, control) ||
            (qobject_cast<const QRadioButton*>(control) && (t == movedTo || TurnsWith(t, movedTo))))
            continue;
        const QString now = t->isChecked() ? QStringLiteral("on") : QStringLiteral("off");
        if (now != was->second)
            out << name + QStringLiteral(": also turned ") + Named(t) + QStringLiteral(" from %1 to %2").arg(was->second, now);
    }
    // The values the user sets: an input on a tick, a choice, a combo, a
    // spin box or a box leaves every other such value as it was, unless
    // that control declares it follows the one given the input (a level in
    // one unit beside the same in another). An input on a list or a slider
    // chooses what the window shows, and all its values with it.
    const QWidget* given = ValueControlOf(control);
    if (!given)
        return out;
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        const auto was = before.values.find(w);
        if (was == before.values.end() || w == given || given->isAncestorOf(w) || w->isAncestorOf(given) ||
            linkedcontrols::FollowsOf(w).contains(given->objectName()))
            continue;
        const QString now = SetValueOf(w);
        if (!now.isNull() && !SameValue(was->second, now))
            out << name + QStringLiteral(": also changed ") + Named(w) + QStringLiteral(" from %1 to %2").arg(was->second, now);
    }
    return out;
}

// A spin box's or slider's range is still a range after a step, and the
// value moved the way of the key, or sat at the end it was at.
QString StepFault(const QWidget* control, const QString& name, const QString& what, const BeforeInput& before)
{
    if (before.step.isEmpty())
        return {};
    const Step now = StepOf(control);
    if (!now.steps)
        return {};
    const QWidget* stepped = qobject_cast<const QLineEdit*>(control) ? control->parentWidget() : control;
    const QString of = stepped == control ? QString() : QStringLiteral(": ") + Named(stepped);
    const double was = before.stepValue, wasLeast = before.stepLeast, wasMost = before.stepMost;
    // A range set backwards is kept by Qt as its one end: no key moves it.
    if (now.least > now.most || (now.least == now.most && wasLeast < wasMost))
        return name + of + QStringLiteral(": left no range to step in, %1 (was %2)").arg(StepText(now), before.step);
    bool mayStay = false;
    const int way = WayOf(what, &mayStay);
    if (way == 0)
        return {};
    const double wasEnd = way > 0 ? wasMost : wasLeast;
    const bool wrong = way > 0 ? now.value < was : now.value > was;
    const bool stayed = now.value == was;
    if ((wrong && !now.wraps) || (stayed && !mayStay && was != wasEnd))
        return name + of + QStringLiteral(": moved the value %1 from %2 to %3").arg(way > 0 ? QStringLiteral("up") : QStringLiteral("down"),
                                                                            before.step, StepText(now));
    return {};
}

// A record the window shows or edits, gone after an input with no question
// asked, is named by its kind.
QStringList RecordsGoneFaults(const QString& name, const BeforeInput& before, bool opened)
{
    QStringList out;
    if (!RecordCounts())
        return out;
    WaitProgramIdle();
    if (opened || (QuestionsAsked() && QuestionsAsked()() != before.asked))
        return out;
    const std::map<QString, long> now = RecordCounts()();
    for (const auto& [kind, was] : before.records) {
        // A kind counted under a scope (the station list about a centre) that
        // the input moved is no longer counted: what it lists now is another
        // list, nothing of the one before is gone.
        const auto at = now.find(kind);
        if (at == now.end() && kind.endsWith(QLatin1Char(')')))
            continue;
        const long is = at == now.end() ? 0 : at->second;
        if (is < was)
            out << name + QStringLiteral(": %1 of %2 gone with no question asked (%3 left of %4)").arg(was - is).arg(kind).arg(is).arg(was);
    }
    return out;
}

// In a window with a Cancel, what its controls do is given up by Cancel:
// a key, click or wheel on a control that changes the program's state
// (what Cancel cannot give back) is named. An action (a context menu's
// item, a Return in a box, a double-click on a row) acts as a button does.
QString CancelKeepsFault(const QWidget* window, const QWidget* control, const QString& name, const QString& what,
                         const BeforeInput& before, bool tookItem, bool cancels)
{
    if (!cancels || tookItem || what == QLatin1String("Return") || what.startsWith(QLatin1String("double-click")))
        return {};
    if (StoresAtOnce(window, control))
        return {};
    const QStringList changed = StudyChanged(before.study, StudyNow());
    if (changed.isEmpty())
        return {};
    return name + QStringLiteral(": changed ") + changed.join(QStringLiteral(", ")) +
           QStringLiteral(" though the window's Cancel is to give it up");
}

// The text Qt's line edit shows after `typed` is put at the cursor (over
// the selection), or after Backspace or Delete took the character before or
// after it: what its validator makes of the text, or the text before where
// the validator or the box's length refuses it.
QString TypedText(const QLineEdit* e, const BeforeInput& b, const QString& what)
{
    QString text = b.text;
    int at = b.cursor;
    if (b.selectionStart >= 0 && !b.selected.isEmpty()) {
        text.remove(b.selectionStart, b.selected.size());
        at = b.selectionStart;
        if (what == QLatin1String("Backspace") || what == QLatin1String("Delete"))
            return text;
    }
    if (what.startsWith(QLatin1String("typing \""))) {
        const QString typed = what.section(QLatin1Char('"'), 1, 1);
        text.insert(at, typed);
        at += typed.size();
    } else if (what == QLatin1String("Backspace") && b.selected.isEmpty() && at > 0) {
        text.remove(--at, 1);
    } else if (what == QLatin1String("Delete") && b.selected.isEmpty() && at < text.size()) {
        text.remove(at, 1);
    }
    if (text.size() > e->maxLength())
        return b.text;
    // Qt gives back an edit its validator refuses only where the text was
    // one it took.
    if (const QValidator* v = e->validator()) {
        QString checked = text, was = b.text;
        int pos = at, wasAt = b.cursor;
        if (v->validate(checked, pos) != QValidator::Invalid)
            return checked;
        return v->validate(was, wasAt) != QValidator::Invalid ? b.text : text;
    }
    return text;
}

// The input's own effect on the control given it, against what Qt's
// contract says that kind of control does for that input: a character typed
// in a box, or Backspace and Delete, change its text at the cursor; an arrow
// or a page key on a spin box or slider steps it by its single or page step
// within its range (Home and End of a slider to its ends); Space on a tick
// turns it to its next state; a click on a choice checks it and unchecks the
// others of its exclusive set; the wheel over a list or text area scrolls
// it its way (or leaves it at the end it was at) and leaves the list's
// current row. An input that asked a question or opened a window is the
// program's dialogue with the user, not judged here.
QStringList OwnEffectFaults(const QWidget* window, const QWidget* control, const QString& name, const QString& what,
                            const BeforeInput& before)
{
    QStringList out;
    if (!control || !control->isVisible() || !control->isEnabled())
        return out;
    const auto said = [&](const QString& fault) { out << name + QStringLiteral(": ") + fault; };
    if (const QLineEdit* e = TypedBox(control); e && before.box &&
        (what.startsWith(QLatin1String("typing \"")) || what == QLatin1String("Backspace") || what == QLatin1String("Delete"))) {
        const QString expected = TypedText(e, before, what);
        if (e->text() != expected)
            said(QStringLiteral("the box shows \"%1\" where Qt's box shows \"%2\" (it held \"%3\", the cursor at %4)")
                     .arg(e->text(), expected, before.text).arg(before.cursor));
    }
    if (before.exactSteps && !before.step.isEmpty()) {
        const Step now = StepOf(control);
        double steps = 0;
        std::optional<double> to;
        const bool slider = qobject_cast<const QSlider*>(control) != nullptr;
        const QString of = slider || !control->parentWidget() ? QString() : Named(control->parentWidget()) + QStringLiteral(": ");
        const bool horizontal = slider && static_cast<const QSlider*>(control)->orientation() == Qt::Horizontal;
        if (what == QLatin1String("Up") || (horizontal && what == QLatin1String("Right")))
            steps = before.singleStep;
        else if (what == QLatin1String("Down") || (horizontal && what == QLatin1String("Left")))
            steps = -before.singleStep;
        else if (what == QLatin1String("Page Up"))
            steps = slider ? before.pageStep : 10 * before.singleStep;
        else if (what == QLatin1String("Page Down"))
            steps = slider ? -before.pageStep : -10 * before.singleStep;
        else if (slider && what == QLatin1String("Home"))
            to = before.stepLeast;
        else if (slider && what == QLatin1String("End"))
            to = before.stepMost;
        if (steps != 0)
            to = std::clamp(before.stepValue + steps, before.stepLeast, before.stepMost);
        // A double spin box shows its value to its decimals.
        const double tolerance = before.decimals > 0 ? 0.5 * std::pow(10.0, -before.decimals) : 1e-9;
        if (to && now.steps && now.least == before.stepLeast && now.most == before.stepMost &&
            std::abs(now.value - *to) > tolerance)
            said(of + QStringLiteral("the value went from %1 to %2, where Qt's %3 goes to %4 (steps of %5, page %6)")
                     .arg(before.stepValue).arg(now.value)
                     .arg(slider ? QStringLiteral("slider") : QStringLiteral("spin box"))
                     .arg(*to).arg(before.singleStep).arg(slider ? before.pageStep : 10 * before.singleStep));
    }
    if (auto* t = qobject_cast<const QCheckBox*>(control); t && before.check >= 0 && what.startsWith(QLatin1String("Space"))) {
        const int next = before.tristate ? (before.check + 1) % 3 : (before.check == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        if (int(t->checkState()) != next)
            said(QStringLiteral("the tick is %1 where Space turns Qt's tick from %2 to %3")
                     .arg(int(t->checkState())).arg(before.check).arg(next));
    }
    if (auto* r = qobject_cast<const QAbstractButton*>(control);
        r && qobject_cast<const QRadioButton*>(control) && what.startsWith(QLatin1String("a click"))) {
        if (!r->isChecked())
            said(QStringLiteral("the click left the choice unchecked"));
        for (const QAbstractButton* other : window->findChildren<QAbstractButton*>())
            if (other != r && other->isChecked() && TurnsWith(other, control))
                said(QStringLiteral("the click left ") + Named(other) + QStringLiteral(" of its exclusive set checked too"));
    }
    if (what.startsWith(QLatin1String("the wheel"))) {
        if (const QScrollBar* bar = ScrolledBar(control); bar && before.scrolls) {
            const bool up = what.startsWith(QLatin1String("the wheel up"));
            const int now = bar->value();
            const bool atEnd = up ? before.scroll <= before.scrollLeast : before.scroll >= before.scrollMost;
            const bool itsWay = up ? now < before.scroll : now > before.scroll;
            if (!itsWay && !(atEnd && now == before.scroll))
                said(QStringLiteral("the wheel %1 left the scroll at %2 from %3 in %4..%5, where Qt's %6 scrolls %1")
                         .arg(up ? QStringLiteral("up") : QStringLiteral("down")).arg(now).arg(before.scroll)
                         .arg(before.scrollLeast).arg(before.scrollMost)
                         .arg(QString::fromLatin1(control->metaObject()->className())));
        }
        if (auto* v = qobject_cast<const QAbstractItemView*>(control); v && before.view && v->currentIndex() != before.current)
            said(QStringLiteral("the wheel moved the current row from %1 to %2, where Qt's view only scrolls")
                     .arg(before.current.isValid() ? before.current.row() : -1)
                     .arg(v->currentIndex().isValid() ? v->currentIndex().row() : -1));
    }
    return out;
}

QStringList JudgeAfterInput(QWidget* window, const QWidget* control, const QString& name, const QString& what,
                            const BeforeInput& before, const std::set<const QWidget*>& openedSince, bool tookItem,
                            bool cancels, bool openedNow)
{
    QStringList out;
    if (!window)
        return out;
    if (!tookItem && !openedNow && (!QuestionsAsked() || QuestionsAsked()() == before.asked))
        out << OwnEffectFaults(window, control, name, what, before);
    const bool opened = !openedSince.empty() && tookItem;
    if (const QString f = TitleFault(window, name, before); !f.isEmpty())
        out << f;
    if (!tookItem && what != QLatin1String("Return") && !what.startsWith(QLatin1String("double-click")))
        out << OtherControlFaults(window, control, name, before);
    if (const QString f = StepFault(control, name, what, before); !f.isEmpty())
        out << f;
    out << RecordsGoneFaults(name, before, opened);
    if (const QString f = CancelKeepsFault(window, control, name, what, before, tookItem, cancels); !f.isEmpty())
        out << f;
    return out;
}

// The window (its top-level window, for a work-area child) is active and
// the application's focus is in it, within a bound.
bool WaitHome(QWidget* window)
{
    if (!window)
        return false;
    window->activateWindow();
    QElapsedTimer bound;
    bound.start();
    do {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        if (window && window->isActiveWindow())
            return true;
        QThread::msleep(5);
    } while (window && bound.elapsed() < 1000);
    return false;
}

// The application's active window and focus widget are those of the window
// the input was given to: one elsewhere is named.
QString FocusFault(const QWidget* window, const QString& name)
{
    if (QApplication::activePopupWidget() || QApplication::activeModalWidget())
        return {};
    // A popup of the window's own (a combo box's list) that the input closed
    // hands the keys back as it goes, a moment later on a loaded machine:
    // waited for, within a bound, so that one that keeps them is still named.
    const auto ownPopupHoldsTheKeys = [window] {
        const QWidget* f = QApplication::focusWidget();
        const QWidget* popup = f ? f->window() : nullptr;
        return popup && popup != window->window() && popup->windowType() == Qt::Popup && popup->parentWidget() &&
               (popup->parentWidget() == window || window->isAncestorOf(popup->parentWidget()));
    };
    const auto handedBack = [&ownPopupHoldsTheKeys] {
        QElapsedTimer bound;
        bound.start();
        while (ownPopupHoldsTheKeys() && !bound.hasExpired(1000)) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
    };
    handedBack();
    // A window that asked the window manager for the keys has them once the
    // manager has answered, late on a loaded machine: its answer is waited
    // for, through the manager itself, before the keys are read. Qt puts the
    // focus back from a closed popup only into a window that holds the keys,
    // so a popup's hand-back is waited for again after the answer.
    if (CurrentWindowManager()) {
        WaitWindowManagerAnswered();
        handedBack();
    }
    const QWidget* active = QApplication::activeWindow();
    const QWidget* focus = QApplication::focusWidget();
    if (active && active != window->window())
        return name + QStringLiteral(": the keys went to another window, ") + ClassOf(active) + QStringLiteral(" \"") +
               active->windowTitle() + QLatin1Char('"');
    if (focus && focus != window && !window->isAncestorOf(focus))
        return name + QStringLiteral(": the keys went to ") + Named(focus) + QStringLiteral(" outside the window (") +
               KeysNow() + QLatin1Char(')');
    return {};
}

QString KeysNow()
{
    const QWindow* fw = QGuiApplication::focusWindow();
    return QStringLiteral("active %1, focus %2, window system's focus %3")
        .arg(QApplication::activeWindow() ? Named(QApplication::activeWindow()) : QStringLiteral("none"),
             QApplication::focusWidget() ? Named(QApplication::focusWidget()) : QStringLiteral("none"),
             fw ? QString::fromLatin1(fw->metaObject()->className()) + QLatin1Char(' ') + fw->objectName()
                : QStringLiteral("none"));
}

// Windows whose Cancel stops what runs and gives back nothing, by class,
// and why.
const std::map<QString, QString>& CancelStopsOnly()
{
    static const std::map<QString, QString> table{
        {"frmProcessing", "the progress of the job being opened: what was read when it closes stays open, as the job"},
    };
    return table;
}

// Windows that store how they show their lists as they close, however they
// close, by class, and why: their Esc and title bar store that too.
const std::map<QString, QString>& StoredAsItCloses()
{
    static const std::map<QString, QString> table{
        {"amstation::frmAMCreate", "its four show/hide ticks of the station's tables are stored as it unloads, "
                                   "whatever closes it: how it shows the station, not the station"},
    };
    return table;
}

bool HasCancel(const QWidget* window)
{
    if (!window || CancelStopsOnly().count(ClassOf(window)))
        return false;
    for (const QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->text().remove(QLatin1Char('&')).trimmed() == QLatin1String("Cancel"))
            return true;
    return false;
}

}  // namespace

QString CancelKeptFault(const QString& what, const std::map<QString, QString>& studyBefore, bool cancels,
                        const QString& since)
{
    if (!cancels)
        return {};
    const QStringList changed = StudyChanged(studyBefore, StudyNow());
    if (changed.isEmpty())
        return {};
    return what + QStringLiteral(" closed the window but changed ") + changed.join(QStringLiteral(", ")) +
           (since.isEmpty() ? QString() : QStringLiteral(" from the study ") + since) +
           QStringLiteral(", which it was to give up");
}

void WatchCancelBaselines()
{
    static CancelWatch* watch = nullptr;
    if (!watch) {
        watch = new CancelWatch(qApp);
        qApp->installEventFilter(watch);
    }
}

std::map<QString, QString> CancelBaseline(const QWidget* window, QString* since)
{
    if (const Baseline* b = BaselineOf(window)) {
        if (since)
            *since = b->since;
        return b->study;
    }
    if (since)
        *since = QStringLiteral("just before it closed");
    return StudyNow();
}

bool CancelsOnClose(const QWidget* window) { return HasCancel(window) && !StoredAsItCloses().count(ClassOf(window)); }

void SetProgramIdle(std::function<bool()> idle) { ProgramIdle() = std::move(idle); }
bool ProgramIdleNow() { return !ProgramIdle() || ProgramIdle()(); }

void SetRecordCounts(std::function<std::map<QString, long>()> counts, std::function<long()> asked)
{
    RecordCounts() = std::move(counts);
    QuestionsAsked() = std::move(asked);
}

const char* InputUnderWay() { return gInputUnderWay; }

void SayInputOnDeath()
{
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
        std::signal(sig, SayInputAndDie);
}

std::vector<QString> EmptyListsKeyed() { return EmptyKeyed(); }

QStringList JudgeInput(QWidget* window, const QString& where, const std::function<bool(const QAction*)>& walkedElsewhere)
{
    QPointer<QWidget> win(window);
    Inputs in(window, where, walkedElsewhere);
    EmptyKeyed().clear();
    window->activateWindow();
    Drain();
    // A keyboard user's reach: every control by Tab or an access key, the
    // access keys each to one item, none typed into a box.
    in.faults_ << crawlkeys::KeyReachFaults(window, where);
    if (!in.Alive())
        return in.faults_;
    const std::vector<QWidget*> controls = FocusControls(window);
    std::vector<QPointer<QWidget>> guarded(controls.begin(), controls.end());
    // Tab and Shift+Tab round the window: the focus stays in it, on a
    // control the user sees.
    if (!controls.empty()) {
        controls.front()->setFocus(Qt::TabFocusReason);
        for (const auto& [key, mods, name] : {std::tuple{Qt::Key_Tab, Qt::NoModifier, "Tab"},
                                              std::tuple{Qt::Key_Backtab, Qt::ShiftModifier, "Shift+Tab"}}) {
            for (std::size_t i = 0; i <= controls.size() && in.Alive(); ++i) {
                QWidget* at = win->focusWidget() ? win->focusWidget() : win.data();
                if (!in.Run(at, QString::fromLatin1(name), [&] { Press(at, key, mods); }))
                    break;
                const QWidget* now = win->focusWidget();
                if (now && (!now->isVisible() || (now != win && !win->isAncestorOf(now))))
                    in.faults_ << where + QStringLiteral(": ") + QString::fromLatin1(name) + QStringLiteral(" took the focus to ") +
                                      Named(now) + (now->isVisible() ? QStringLiteral(" outside the window") : QStringLiteral(", hidden"));
            }
        }
    }
    // Each control's keys; false once the window is gone or a key's fault
    // ended the judging.
    std::set<const QWidget*> keyed;
    const auto giveKeys = [&](const QPointer<QWidget>& c) {
        keyed.insert(c.data());
        if (auto* view = qobject_cast<QAbstractItemView*>(c.data()); view && c->isVisible() && c->isEnabled() &&
                                                                     !ListReady(in, view, where))
            return false;
        if (c && c->isVisible() && c->isEnabled() && !EditableText(c).isNull())
            std::cout << "[ keys on  ] " << where.toStdString() << ": " << Named(c).toStdString()
                      << ": the keys that move through its text\n";
        const int tab = TabOf(c);
        for (const KeyPress& k : KeysFor(c.data())) {
            if (!in.Alive())
                return false;
            if (!c || !c->isVisible() || !c->isEnabled())
                break;
            // A tick is turned by Space as the user turns it, and turned back
            // by a second: each judged (one input, one thing).
            const bool tick = qobject_cast<QCheckBox*>(c.data()) && k.key == Qt::Key_Space;
            if (qobject_cast<QAbstractButton*>(c.data()) && (k.key == Qt::Key_Space || k.key == Qt::Key_Return) && !tick)
                continue;
            c->setFocus(Qt::OtherFocusReason);
            const QString text = EditableText(c);
            if (!in.Run(c, QString::fromLatin1(k.name), [&] { Press(c, k.key, k.mods); }))
                return false;
            if (tick && c && c->isVisible() && c->isEnabled() &&
                !in.Run(c, QStringLiteral("Space again"), [&] { Press(c, k.key, k.mods); }))
                return false;
            if (c)
                if (const QString fault = TextKeptFault(c, where, text, k.name); !fault.isEmpty())
                    in.faults_ << fault;
        }
        BackToTab(c, tab);
        // A character typed in a box, at a cursor inside its text, and taken
        // out again by Backspace: each judged against Qt's box.
        if (auto* e = qobject_cast<QLineEdit*>(c.data()); e && TypedBox(e) && e->isVisible() && e->isEnabled()) {
            const QString was = e->text();
            e->setFocus(Qt::OtherFocusReason);
            e->setCursorPosition(int(was.size() / 2));
            if (!in.Run(c, QStringLiteral("typing \"7\""), [&] {
                    QKeyEvent press(QEvent::KeyPress, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
                    QApplication::sendEvent(c, &press);
                    if (c) {
                        QKeyEvent release(QEvent::KeyRelease, Qt::Key_7, Qt::NoModifier, QStringLiteral("7"));
                        QApplication::sendEvent(c, &release);
                    }
                }))
                return false;
            if (c && e->isVisible() && e->isEnabled() && e->text() != was &&
                !in.Run(c, QStringLiteral("Backspace"), [&] { Press(c, Qt::Key_Backspace, Qt::NoModifier); }))
                return false;
        }
        // A choice clicked as the user clicks it, on its circle or caption,
        // and the one chosen before clicked back.
        if (auto* r = qobject_cast<QRadioButton*>(c.data()); r && r->isVisible() && r->isEnabled() && !r->isChecked()) {
            QPointer<QAbstractButton> was;
            for (QAbstractButton* other : window->findChildren<QAbstractButton*>())
                if (other != r && other->isChecked() && TurnsWith(other, r))
                    was = other;
            const auto clickOn = [](QAbstractButton* b) {
                QStyleOptionButton option;
                option.initFrom(b);
                option.text = b->text();
                const QRect rect = b->style()->subElementRect(QStyle::SE_RadioButtonClickRect, &option, b);
                Click(b, rect.isEmpty() ? b->rect().center() : rect.center(), Qt::LeftButton, false);
            };
            if (!in.Run(c, QStringLiteral("a click"), [&] {
                    if (c)
                        clickOn(static_cast<QAbstractButton*>(c.data()));
                }))
                return false;
            if (was && was->isVisible() && was->isEnabled() && !was->isChecked() &&
                !in.Run(was, QStringLiteral("a click back"), [&] {
                    if (was)
                        clickOn(was);
                }))
                return false;
        }
        return true;
    };
    for (const QPointer<QWidget>& c : guarded)
        if (!giveKeys(c))
            return in.faults_;
    // The pages a tab strip hides as the window opens: each tab clicked as
    // the user clicks it, the controls its page shows given their keys, and
    // the strip clicked back to the tab it showed.
    std::vector<QPointer<QTabBar>> strips;
    for (QTabBar* bar : window->findChildren<QTabBar*>())
        if (bar->isVisible() && bar->isEnabled() && bar->count() > 1)
            strips.emplace_back(bar);
    for (const QPointer<QTabBar>& bar : strips) {
        const int shown = bar ? bar->currentIndex() : -1;
        for (int tab = 0; bar && tab < bar->count(); ++tab) {
            if (tab == shown || !bar->isTabEnabled(tab) || !bar->isTabVisible(tab))
                continue;
            if (!in.Run(bar, QStringLiteral("a click on tab \"%1\"").arg(bar->tabText(tab).remove(QLatin1Char('&'))),
                        [&] { BackToTab(bar, tab); }))
                return in.faults_;
            if (!bar || bar->currentIndex() != tab)
                continue;
            std::cout << "[ keys on  ] " << where.toStdString() << ": " << Named(bar).toStdString() << ": the page of tab \""
                      << bar->tabText(tab).remove(QLatin1Char('&')).toStdString() << "\"\n";
            for (QWidget* c : FocusControls(window))
                if (!keyed.count(c) && !giveKeys(QPointer<QWidget>(c)))
                    return in.faults_;
        }
        BackToTab(bar, shown);
    }
    // The wheel and the right-click on the page shown, then on each page a
    // tab strip hides, each control once.
    std::set<const QWidget*> wheeled, clicked;
    const auto mouse = [&]() -> bool {
        // The wheel, with the focus elsewhere and then on the control. An input
        // may make the window build its controls anew: each is held by a guard.
        for (const QPointer<QWidget>& c : Guarded(window)) {
            QWidget* w = c.data();
            if (!w || !Wheeled(w) || !w->isVisible() || !w->isEnabled() || !wheeled.insert(w).second)
                continue;
            auto* area = qobject_cast<QAbstractScrollArea*>(w);
            QWidget* over = area ? area->viewport() : w;
            for (const bool focused : {false, true})
                for (const int notches : {1, -1}) {
                    if (!c || !in.Alive())
                        break;
                    if (focused)
                        c->setFocus(Qt::MouseFocusReason);
                    else if (c->hasFocus())
                        c->clearFocus();
                    const QString what = QStringLiteral("the wheel %1%2").arg(notches > 0 ? QStringLiteral("up") : QStringLiteral("down"),
                                                                              focused ? QStringLiteral(" (focused)") : QString());
                    QPointer<QWidget> o(over);
                    // A list or text scrolled to its middle first, as the user
                    // has it: neither end holds the wheel, which must scroll it.
                    if (auto* bar = const_cast<QScrollBar*>(ScrolledBar(c)); bar && bar->maximum() > bar->minimum())
                        bar->setValue(bar->minimum() + (bar->maximum() - bar->minimum()) / 2);
                    const QString valueBefore = focused ? QString() : WheelValue(w);
                    const std::map<QString, QString> studyBefore = focused || valueBefore.isEmpty() ? std::map<QString, QString>{} : StudyNow();
                    if (!in.Run(c, what, [&] {
                            if (o)
                                Wheel(o, o->rect().center(), notches);
                        }))
                        return false;
                    if (!valueBefore.isEmpty() && c)
                        if (const QString fault = WheelWithoutFocusFault(where, c, what, valueBefore, studyBefore); !fault.isEmpty())
                            in.faults_ << fault;
                }
        }
        // A right-click on every control; on a list's rows, a right-click and a double-click.
        for (const QPointer<QWidget>& c : Guarded(window)) {
            QWidget* w = c.data();
            if (!w || !Drawn(w) || !w->isEnabled() || Composite(w->parentWidget()) || !clicked.insert(w).second)
                continue;
            if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
                std::vector<QPoint> rows = RowsOf(view);
                // A list of one row is double-clicked on it twice, as a user
                // opens a row again: a window opened anew at each double-click
                // shows only at the second.
                if (rows.size() == 1)
                    rows.push_back(rows.front());

                for (std::size_t r = 0; r < rows.size(); ++r) {
                    const QPoint at = rows[r];
                    QPointer<QWidget> vp(view->viewport());
                    for (const bool twice : {false, true}) {
                        if (!c || !vp || !in.Alive())
                            break;
                        const QString what = (twice ? QStringLiteral("double-click on row at %1,%2") : QStringLiteral("right-click on row at %1,%2"))
                                                 .arg(at.x()).arg(at.y());
                        if (!in.Run(c, what, [&] {
                                if (vp)
                                    Click(vp, at, twice ? Qt::LeftButton : Qt::RightButton, twice);
                            }))
                            return false;
                    }
                }
                continue;
            }
            if (!(w->focusPolicy() & Qt::ClickFocus) && !qobject_cast<QLabel*>(w) && w->contextMenuPolicy() == Qt::DefaultContextMenu &&
                !qobject_cast<QAbstractButton*>(w))
                continue;
            if (!in.Run(w, QStringLiteral("right-click"), [&] {
                    if (c)
                        Click(c, c->rect().center(), Qt::RightButton, false);
                }))
                return false;
        }
        return true;
    };
    if (!mouse())
        return in.faults_;
    for (const QPointer<QTabBar>& bar : strips) {
        const int shown = bar ? bar->currentIndex() : -1;
        for (int tab = 0; bar && tab < bar->count(); ++tab) {
            if (tab == shown || !bar->isTabEnabled(tab) || !bar->isTabVisible(tab))
                continue;
            if (!in.Run(bar, QStringLiteral("a click on tab \"%1\"").arg(bar->tabText(tab).remove(QLatin1Char('&'))),
                        [&] { BackToTab(bar, tab); }))
                return in.faults_;
            if (bar && bar->currentIndex() == tab && !mouse())
                return in.faults_;
        }
        BackToTab(bar, shown);
    }
    return in.faults_;
}

namespace {

// Return in each box of a window whose default button closes it, that
// button held: what one Return makes is the box's own doing (an action
// applied on the key's press and on its release), named with the count.
QStringList ReturnBesideItsDefault(QWidget* window, const QString& where, const QList<QPointer<QPushButton>>& closing,
                                   const std::function<long()>& made,
                                   const std::function<void(const std::function<void()>&)>& settle)
{
    QStringList out;
    QPointer<QWidget> win(window);
    QList<QPointer<QLineEdit>> boxes;
    for (QLineEdit* e : window->findChildren<QLineEdit*>())
        if (!qobject_cast<QAbstractSpinBox*>(e->parentWidget()) && !qobject_cast<QComboBox*>(e->parentWidget()))
            boxes << e;
    for (const QPointer<QLineEdit>& box : boxes) {
        if (!win || !win->isVisible())
            break;
        if (!box || !box->isVisible() || !box->isEnabled() || box->isReadOnly())
            continue;
        box->setFocus(Qt::OtherFocusReason);
        const long before = made();
        QString pressed = QStringLiteral("the default button");
        for (const QPointer<QPushButton>& b : closing)
            if (b && b->isDefault())
                pressed = Named(b);
        {
            std::vector<std::unique_ptr<QSignalBlocker>> held;
            for (const QPointer<QPushButton>& b : closing)
                if (b)
                    held.push_back(std::make_unique<QSignalBlocker>(b.data()));
            settle([&] { Press(box, Qt::Key_Return, Qt::NoModifier); });
        }
        const long byReturn = made() - before;
        if (byReturn > 0 && box)
            out << where + QStringLiteral(": ") + Named(box) + QStringLiteral(": one Return made %1 of its own beside pressing ").arg(byReturn) +
                       pressed + QStringLiteral(", which was held");
    }
    return out;
}

}  // namespace

QStringList ReturnAppliesOnce(QWidget* window, const QString& where, const std::function<long()>& made)
{
    // Its Returns and presses are the window's action: what a Cancel gives
    // back is as they leave it.
    const struct AcceptedAtEnd {
        QString what;
        ~AcceptedAtEnd() { Accepted(what); }
    } atEnd{where + QStringLiteral(": Return in its boxes")};
    QStringList out;
    QPointer<QWidget> win(window);
    // A window a Return or the action opens (a message, a file chooser) is
    // closed: what is compared is what the action made.
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&win] {
        if (QWidget* p = QApplication::activePopupWidget())
            p->close();
        if (QWidget* m = QApplication::activeModalWidget(); m && m != win && m->isVisible()) {
            if (auto* d = qobject_cast<QDialog*>(m))
                d->reject();
            else
                m->close();
        }
    });
    auto settle = [&](const std::function<void()>& input) {
        watch.start();
        input();
        Drain();
        watch.stop();
    };
    // A Return that presses OK or Close ends the window (that is the walk's
    // own OK step): the button is held, its press doing nothing, and one
    // Return in a box must then make nothing of its own.
    // (All the closing buttons are held: the dialog's default moves to the
    // button the focus was on last.)
    QList<QPointer<QPushButton>> closing;
    bool closes = false;
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
        const QString t = b->text().remove(QLatin1Char('&')).trimmed();
        for (const char* word : {"OK", "Close", "Cancel", "Exit", "Done", "Yes", "No", "Save"})
            if (t == QLatin1String(word) && b->isVisible()) {
                closing << b;
                closes = closes || (b->isDefault() && b->isEnabled());
            }
    }
    if (closes)
        return ReturnBesideItsDefault(window, where, closing, made, settle);
    QList<QPointer<QLineEdit>> boxes;
    for (QLineEdit* e : window->findChildren<QLineEdit*>())
        if (!qobject_cast<QAbstractSpinBox*>(e->parentWidget()) && !qobject_cast<QComboBox*>(e->parentWidget()))
            boxes << e;
    for (const QPointer<QLineEdit>& box : boxes) {
        if (!win || !win->isVisible())
            break;
        if (!box || !box->isVisible() || !box->isEnabled() || box->isReadOnly())
            continue;
        // The buttons the Return pressed, in order.
        std::vector<QPointer<QAbstractButton>> pressed;
        std::vector<QMetaObject::Connection> watching;
        for (QAbstractButton* b : win->findChildren<QAbstractButton*>())
            watching.push_back(QObject::connect(b, &QAbstractButton::clicked, b, [&pressed, b] { pressed.emplace_back(b); }));
        box->setFocus(Qt::OtherFocusReason);
        const long before = made();
        settle([&] { Press(box, Qt::Key_Return, Qt::NoModifier); });
        const long byReturn = made() - before;
        for (const QMetaObject::Connection& c : watching)
            QObject::disconnect(c);
        // A window the Return closed was closed by its action: compared by
        // the walk's own OK step, not here.
        if (!win || !win->isVisible() || byReturn <= 0 || pressed.empty() || !pressed.front())
            continue;
        QPointer<QAbstractButton> action = pressed.front();
        const long again = made();
        settle([&] {
            if (action)
                action->click();
        });
        const long byButton = made() - again;
        if (byReturn > byButton)
            out << where + QStringLiteral(": ") + Named(box) + QStringLiteral(": one Return made %1, one press of ").arg(byReturn) +
                       (action ? Named(action) : QStringLiteral("its button")) + QStringLiteral(" makes %1").arg(byButton);
    }
    return out;
}

namespace {

std::function<std::map<QString, QString>()>& StudyState()
{
    static std::function<std::map<QString, QString>()> state;
    return state;
}

}  // namespace

void SetStudyState(std::function<std::map<QString, QString>()> state) { StudyState() = std::move(state); }

std::map<QString, QString> StudyNow() { return StudyState() ? StudyState()() : std::map<QString, QString>{}; }

QString WheelValue(const QWidget* w)
{
    // A scroll bar is its area's way of taking the wheel: it turns without
    // the focus by design.
    if (!w || qobject_cast<const QScrollBar*>(w))
        return {};
    if (auto* s = qobject_cast<const QAbstractSlider*>(w))
        return QStringLiteral("%1").arg(s->value());
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(w))
        return QLatin1Char('"') + s->text() + QLatin1Char('"');
    if (auto* c = qobject_cast<const QComboBox*>(w))
        return QStringLiteral("entry %1 \"%2\"").arg(c->currentIndex()).arg(c->currentText());
    return {};
}

QString WheelWithoutFocusFault(const QString& where, const QWidget* control, const QString& wheel,
                               const QString& valueBefore, const std::map<QString, QString>& studyBefore)
{
    QStringList changed;
    const QString now = WheelValue(control);
    if (now != valueBefore)
        changed << QStringLiteral("its value from %1 to %2").arg(valueBefore, now);
    if (!studyBefore.empty())
        changed << StudyChanged(studyBefore, StudyNow());
    if (changed.isEmpty())
        return {};
    return where + QStringLiteral(": ") + Named(control) + QStringLiteral(": ") + wheel +
           QStringLiteral(" without the focus changed ") + changed.join(QStringLiteral(", "));
}

QStringList TabLeavesBoxes(QWidget* window, const QString& where)
{
    QStringList faults;
    QPointer<QWidget> win(window);
    std::vector<QPointer<QAbstractScrollArea>> boxes;
    for (QAbstractScrollArea* a : window->findChildren<QAbstractScrollArea*>())
        if (qobject_cast<QPlainTextEdit*>(a) || qobject_cast<QTextEdit*>(a))
            boxes.emplace_back(a);
    for (const QPointer<QAbstractScrollArea>& box : boxes) {
        if (!win || !win->isVisible())
            break;
        if (!box || !box->isVisible() || !box->isEnabled() || !(box->focusPolicy() & Qt::TabFocus) ||
            box->property(kTabbedText).toBool())
            continue;
        auto* plain = qobject_cast<QPlainTextEdit*>(box.data());
        auto* rich = qobject_cast<QTextEdit*>(box.data());
        if ((plain && plain->isReadOnly()) || (rich && rich->isReadOnly()))
            continue;
        const auto text = [&] { return plain ? plain->toPlainText() : rich->toPlainText(); };
        const QString before = text();
        box->setFocus(Qt::TabFocusReason);
        // With its character, as the keyboard sends it: a box that keeps
        // Tab types it.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
        QApplication::sendEvent(box, &press);
        if (box) {
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"));
            QApplication::sendEvent(box, &release);
        }
        Drain();
        if (!box || !win)
            continue;
        const bool kept = win->focusWidget() == box.data() || box->isAncestorOf(win->focusWidget());
        const bool typed = text() != before;
        if (kept || typed)
            faults << where + QStringLiteral(": ") + Named(box) + QStringLiteral(": Tab ") +
                          (typed ? QStringLiteral("typed a TAB into the box") : QStringLiteral("kept the focus in the box"));
        if (typed) {
            const QSignalBlocker quiet(box.data());
            if (plain)
                plain->setPlainText(before);
            else
                rich->setPlainText(before);
        }
    }
    return faults;
}

namespace {

// A view Qt builds inside a control of its own (a calendar's days) is that
// control's to move through.
bool InsideComposite(const QWidget* view, const QWidget* window)
{
    for (const QWidget* p = view->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QCalendarWidget*>(p) || qobject_cast<const QComboBox*>(p))
            return true;
    return false;
}

}  // namespace

QStringList TabLeavesItemViews(QWidget* window, const QString& where)
{
    QStringList faults;
    QPointer<QWidget> win(window);
    std::vector<QPointer<QAbstractItemView>> views;
    for (QAbstractItemView* v : window->findChildren<QAbstractItemView*>())
        if (v->window() == window && !InsideComposite(v, window))
            views.emplace_back(v);
    for (const QPointer<QAbstractItemView>& view : views) {
        if (!win || !win->isVisible())
            break;
        if (!view || !view->isVisible() || !view->isEnabled() || !(view->focusPolicy() & Qt::TabFocus))
            continue;
        const std::vector<QWidget*> controls = FocusControls(window);
        if (std::none_of(controls.begin(), controls.end(),
                         [&](const QWidget* c) { return c != view && !view->isAncestorOf(c); }))
            continue;
        const QPersistentModelIndex before = view->currentIndex();
        for (const auto& [key, mods, name] : {std::tuple{Qt::Key_Tab, Qt::NoModifier, "Tab"},
                                              std::tuple{Qt::Key_Backtab, Qt::ShiftModifier, "Shift+Tab"}}) {
            if (!view || !win || !win->isVisible())
                break;
            // From its first row, where a view that moves by Tab has cells
            // ahead of it to move to.
            view->setFocus(Qt::TabFocusReason);
            if (QItemSelectionModel* s = view->selectionModel(); s && view->model() &&
                                                                 view->model()->rowCount(view->rootIndex()) > 0) {
                const QSignalBlocker quiet(s);
                s->setCurrentIndex(view->model()->index(0, 0, view->rootIndex()), QItemSelectionModel::NoUpdate);
            }
            Press(view, key, mods);
            Drain();
            if (!view || !win)
                break;
            const QWidget* now = win->focusWidget();
            if (now == view || view->isAncestorOf(now))
                faults << where + QStringLiteral(": ") + Named(view) + QStringLiteral(": ") + QString::fromLatin1(name) +
                              QStringLiteral(" kept the focus in the view");
        }
        if (view && view->selectionModel()) {
            const QSignalBlocker quiet(view->selectionModel());
            view->selectionModel()->setCurrentIndex(before, QItemSelectionModel::NoUpdate);
        }
    }
    return faults;
}

QString KeysBackFault(const QWidget* opener, const QWidget* focus, const QString& closed, const QString& where,
                      QString* unjudged)
{
    if (!opener || !opener->isVisible())
        return {};
    QPointer<const QWidget> o(opener);
    QPointer<const QWidget> f(focus);
    const auto home = [&] {
        const bool focusShown = f && f->isVisible() && f->isEnabled() && f->window() == o;
        return o && QApplication::activeWindow() == o && (!focusShown || QApplication::focusWidget() == f);
    };
    QElapsedTimer bound;
    bound.start();
    while (!home() && bound.elapsed() < 5000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    if (home() || !o || !o->isVisible())
        return {};
    const QWidget* active = QApplication::activeWindow();
    if (!active) {
        if (unjudged)
            *unjudged = where + QStringLiteral(": ") + closed + QStringLiteral(" closed and no window holds the keys");
        return {};
    }
    const QString opened = where + QStringLiteral(": once ") + closed + QStringLiteral(" closed, ");
    if (active != o)
        return opened + QStringLiteral("the keys went to ") + ClassOf(active) + QStringLiteral(" \"") +
               active->windowTitle() + QStringLiteral("\", not to ") + ClassOf(o) + QStringLiteral(", which opened it");
    const QWidget* now = QApplication::focusWidget();
    return opened + ClassOf(o) + QStringLiteral(" has the keys but its focus went to ") +
           (now ? Named(now) : QStringLiteral("no control")) + QStringLiteral(", not back to ") + Named(f);
}

const std::map<QString, QString>& KeptOpenByEsc()
{
    static const std::map<QString, QString> table{
        {"frmMain", "the main window: the program ends by its File menu or its close box, never by a stray key"},
        {"frmDispJobControl", "the job's control panel stays open as long as the job is; closing the job closes it"},
        {"FrmDispGridOnly", "the job's station table stays open as long as the job is; closing the job closes it"},
        {"frmDispJobMap", "the job's map stays open as long as the job is; closing the job closes it"},
        {"frmHelp", "the Help is read beside the program as a document is; it has no Cancel or Close, and its "
                    "title bar closes it"},
        {"fieldwin::frmKey", "the field measurements' key is the layer's legend beside the map: it has no Cancel or "
                             "Close and stays while the layer is shown, its title bar closing it"},
        {"amengines::frmRMSReport", "the RMS report is read beside the program as a document is; it has no Cancel or "
                                    "Close, and its title bar closes it"},
        {"amengines::frmSkyWaveTest", "the sky-wave test bench is a calculator kept open beside the program; it has no "
                                      "Cancel or Close, and its title bar closes it"},
    };
    return table;
}

namespace {

// The control Esc is pressed to: the one holding the window's focus, else
// the window itself (the focus is not moved: a control given the focus can
// act on it, a list choosing its first row).
QWidget* EscTarget(QWidget* window)
{
    QWidget* f = window->focusWidget();
    if (f && f != window && f->isVisible() && f->isEnabled())
        return f;
    return window;
}

// The window's Cancel or Close button, if it has one shown.
QAbstractButton* CancelOrClose(const QWidget* window)
{
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        const QString t = b->text().remove(QLatin1Char('&')).trimmed();
        if (b->isVisible() && (t == QLatin1String("Cancel") || t == QLatin1String("Close")))
            return b;
    }
    return nullptr;
}

}  // namespace

QString EscFault(QWidget* window, const QString& where, QString* keptWhy, const std::map<QString, QString>& kept)
{
    if (!window || !window->isVisible())
        return {};
    QPointer<QWidget> win(window);
    const QString klass = ClassOf(window);
    const QPointer<QAbstractButton> cancel(CancelOrClose(window));
    const QString cancelName = cancel ? Named(cancel) : QString();
    QPointer<QWidget> to(EscTarget(window));
    const QString toName = to ? Named(to) : QString();
    const bool cancels = HasCancel(window) && !StoredAsItCloses().count(klass);
    QString since;
    const std::map<QString, QString> studyBefore = cancels ? CancelBaseline(window, &since) : std::map<QString, QString>{};
    // A window without a Cancel keeps what its controls did as they did it;
    // Esc itself gives up the window and applies nothing more of it (a
    // place typed, a choice made, its action).
    // (A window whose Esc stops only its own progress leaves the work going.)
    const bool storesAsItCloses = StoredAsItCloses().count(klass) != 0 || CancelStopsOnly().count(klass) != 0;
    const std::map<QString, QString> studyAtEsc = cancels || storesAsItCloses ? std::map<QString, QString>{} : StudyNow();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(to.data(), &press);
    if (to) {
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(to.data(), &release);
    }
    // A window closed by Esc may hide a moment later (a question asked, a
    // place saved): waited for within a bound.
    QElapsedTimer bound;
    bound.start();
    while (win && win->isVisible() && bound.elapsed() < 2000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    if (!win || !win->isVisible()) {
        if (!cancels && !storesAsItCloses) {
            Drain();
            if (const QStringList changed = StudyChanged(studyAtEsc, StudyNow()); !changed.isEmpty())
                return where + QStringLiteral(": Esc pressed to ") + toName + QStringLiteral(" closed ") + klass +
                       QStringLiteral(" but applied ") + changed.join(QStringLiteral(", ")) +
                       QStringLiteral(", which Esc was to give up");
            return {};
        }
        return CancelKeptFault(where + QStringLiteral(": Esc pressed to ") + toName, studyBefore, cancels, since);
    }
    if (!cancelName.isEmpty())
        return where + QStringLiteral(": ") + klass + QStringLiteral(" has ") + cancelName +
               QStringLiteral(" but Esc pressed to ") + toName + QStringLiteral(" did not close it");
    if (const auto k = kept.find(klass); k != kept.end()) {
        if (keptWhy)
            *keptWhy = k->second;
        return {};
    }
    return where + QStringLiteral(": Esc pressed to ") + toName + QStringLiteral(" did not close ") + klass +
           QStringLiteral(", and it is not named as a window Esc keeps open");
}

namespace {

constexpr char kChoseDefault[] = "crawlChoseDefault";

// The dialog's default button, if one is shown (its own, not a child
// window's).
QPushButton* DefaultOf(const QWidget* dialog)
{
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->window() == dialog && b->isDefault() && b->isVisible())
            return b;
    return nullptr;
}

// Notes, as each dialog is first shown, whether it chose a default button:
// Qt makes its own choice only once the dialog is shown, after the dialog's
// show event and the one that says it is shown to its parent.
class DefaultWatch final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::ShowToParent)
            return false;
        auto* dialog = qobject_cast<QDialog*>(o);
        if (!dialog || !dialog->isWindow() || dialog->property(kChoseDefault).isValid())
            return false;
        bool chose = false;
        for (const QPushButton* b : dialog->findChildren<QPushButton*>())
            chose = chose || (b->window() == dialog && b->isDefault());
        // A dialog none of whose buttons Qt may make its default chose none.
        if (!chose) {
            chose = true;
            for (const QPushButton* b : dialog->findChildren<QPushButton*>())
                chose = chose && !(b->window() == dialog && b->autoDefault() && b->focusPolicy() != Qt::NoFocus);
        }
        dialog->setProperty(kChoseDefault, chose);
        return false;
    }
};

}  // namespace

void WatchDefaultButtons()
{
    static DefaultWatch* watch = nullptr;
    if (!watch) {
        watch = new DefaultWatch(qApp);
        qApp->installEventFilter(watch);
    }
}

const std::map<QString, QString>& DefaultsLeftToQt()
{
    static const std::map<QString, QString> table{
        {"frmAMAnt", "Close is its only button: Return closes the pattern, as Close does"},
        {"frmCalcERP", "Close is its only button: Return closes the calculator, as Close does"},
        {"frmRadProfile", "Close is its only button: Return closes the profile, as Close does"},
        {"frmTopoInfo", "Close is its only button: Return closes the window, as Close does"},
        {"frmUnitConvert", "Close is its only button: Return closes the converter, as Close does"},
        {"frmWG", "OK, its first button, is the one that takes what it shows"},
        {"frmExportData", "OK, its first button, is the one that takes what it shows"},
        {"fieldwin::frmInclude", "OK, its first button, is the one that takes what it shows"},
        {"frmInfoMapCenter", "OK, its first button, is the one that takes what it shows"},
        {"frmPosn", "\"New Center\", its first button, is the one that takes the centre typed"},
    };
    return table;
}

QString DefaultButtonFault(const QWidget* window, const QString& where, QString* leftWhy,
                           const std::map<QString, QString>& left)
{
    const auto* dialog = qobject_cast<const QDialog*>(window);
    // Qt's own dialogs (a message box, a file dialog) choose by their own rules.
    const QString klass = QString::fromLatin1(dialog ? dialog->metaObject()->className() : "");
    if (!dialog || (klass.startsWith(QLatin1Char('Q')) && klass != QLatin1String("QDialog")) ||
        !dialog->property(kChoseDefault).isValid() || dialog->property(kChoseDefault).toBool())
        return {};
    const QPushButton* pressed = DefaultOf(dialog);
    if (!pressed)
        return {};
    if (const auto l = left.find(ClassOf(dialog)); l != left.end()) {
        if (leftWhy)
            *leftWhy = l->second;
        return {};
    }
    return where + QStringLiteral(": ") + ClassOf(dialog) + QStringLiteral(" chose no default button: Return presses ") +
           Named(pressed) + QStringLiteral(", which Qt made the default");
}

QStringList KeysPressButtons(QWidget* window, const QString& where)
{
    QStringList faults;
    QPointer<QWidget> win(window);
    std::vector<QPointer<QPushButton>> buttons;
    for (QPushButton* b : window->findChildren<QPushButton*>())
        buttons.emplace_back(b);
    for (const QPointer<QPushButton>& b : buttons) {
        if (!win || !win->isVisible())
            break;
        if (!b || !b->isVisible() || !b->isEnabled() || b->isCheckable() || b->menu() || !(b->focusPolicy() & Qt::TabFocus))
            continue;
        for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
            if (!b || !win)
                break;
            const QSignalBlocker held(b.data());
            b->setCheckable(true);
            b->setChecked(false);
            b->setFocus(Qt::TabFocusReason);
            const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QStringLiteral("\r");
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
            QApplication::sendEvent(b, &press);
            if (b) {
                QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
                QApplication::sendEvent(b, &release);
            }
            if (!b)
                break;
            if (!b->isChecked())
                faults << where + QStringLiteral(": ") + Named(b) + QStringLiteral(": ") +
                              (key == Qt::Key_Space ? QStringLiteral("Space") : QStringLiteral("Return")) +
                              QStringLiteral(" did not press the button");
            b->setDown(false);
            b->setChecked(false);
            b->setCheckable(false);
        }
    }
    return faults;
}

const std::map<QString, QString>& DestroyingVerbs()
{
    // A command button is labelled with the imperative verb of what it does,
    // first (the desktops' writing guidelines for buttons: GNOME's and KDE's
    // human interface guidelines, Apple's, Microsoft's). These are the verbs
    // those guidelines, and their confirmations of a destructive action,
    // give for one that takes away what the user has, keyed in lower case
    // with where the judge takes each from.
    static const std::map<QString, QString> verbs{
        {"delete", "the guidelines' first example of a destructive action"},
        {"remove", "a destructive action in the guidelines (Remove a row, an account)"},
        {"erase", "a destructive action in the guidelines (Erase a disk)"},
        {"discard", "the guidelines' button for giving up unsaved changes"},
        {"clear", "empties what the user filled in or drew (Clear History, Clear All)"},
        {"purge", "deletes for good, as Delete does"},
        {"wipe", "erases, as Erase does"},
        {"kill", "ends or deletes for good (kill a record, a process), as Purge does"},
        {"overwrite", "the guidelines' button for writing over a file that exists"},
        {"replace", "the guidelines' button for a file that exists: what was there is lost"},
        {"reset", "gives up what the user set for the defaults, which is lost"},
        {"revert", "gives up the changes made since the last save"},
    };
    return verbs;
}

// Left out on purpose: "Empty" (in this program an adjective: Empty
// Circles draws circles unfilled), "Cut" (what is cut stays on the
// clipboard) and "Undo" (it gives back).
bool CaptionDestroys(const QString& caption)
{
    // The verb: the first word, past a mnemonic's '&' and whatever stands
    // before it that is no word (an arrow, "<---- Remove from Display
    // List"). A name run together with digits ("Clear207", a column's) is a
    // word of its own, not the verb.
    QString text = caption;
    text.remove(QLatin1Char('&'));
    QString word;
    for (const QChar ch : text + QLatin1Char(' ')) {
        if (ch.isLetterOrNumber() || ch == QLatin1Char('_')) {
            word += ch.toLower();
            continue;
        }
        if (std::any_of(word.begin(), word.end(), [](QChar c) { return c.isLetter(); }))
            return DestroyingVerbs().count(word) > 0;
        word.clear();
    }
    return false;
}

namespace {
void OnEveryPage(QWidget* window, const std::function<void()>& atPage, bool back);
}  // namespace

QStringList ReturnPressesNoDestroyer(QWidget* window, const QString& where)
{
    QStringList faults;
    QPointer<QWidget> win(window);
    // The boxes of every page a tab strip shows, each once: a caption may
    // turn destructive with its page ("Clear Polygon" beside the polygons).
    std::set<const QWidget*> done;
    OnEveryPage(window, [&] {
        QList<QPointer<QWidget>> boxes;
        for (QWidget* w : FocusControls(window)) {
            // The focus reaches a spin box's (or an editable combo box's) own edit, whose focus
            // goes to its owner: the owner is the box the user reads, and the one a fault names.
            if (qobject_cast<QLineEdit*>(w) && w->parentWidget() &&
                (qobject_cast<QAbstractSpinBox*>(w->parentWidget()) || qobject_cast<QComboBox*>(w->parentWidget())))
                w = w->parentWidget();
            if ((qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w) ||
                 qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w)) && done.insert(w).second)
                boxes << w;
        }
        for (const QPointer<QWidget>& box : boxes) {
            if (!win || !win->isVisible())
                break;
            if (!box || !box->isVisible() || !box->isEnabled())
                continue;
            // Held: every push button (checkable for the moment, its press a
            // check) and the box with the control it is part of.
            struct Held {
                QPointer<QPushButton> button;
                bool checkable;
            };
            std::vector<Held> buttons;
            std::vector<std::unique_ptr<QSignalBlocker>> held;
            for (QPushButton* b : window->findChildren<QPushButton*>()) {
                held.push_back(std::make_unique<QSignalBlocker>(b));
                buttons.push_back({b, b->isCheckable()});
                if (!b->isCheckable()) {
                    b->setCheckable(true);
                    b->setChecked(false);
                }
            }
            std::map<const QPushButton*, bool> checkedBefore;
            for (const Held& h : buttons)
                checkedBefore[h.button] = h.button->isChecked();
            held.push_back(std::make_unique<QSignalBlocker>(box.data()));
            for (QWidget* inner : box->findChildren<QWidget*>())
                held.push_back(std::make_unique<QSignalBlocker>(inner));
            // The one that takes the key: the spin box's or combo box's edit.
            QWidget* to = box->focusProxy() ? box->focusProxy() : box.data();
            if (auto* spin = qobject_cast<QAbstractSpinBox*>(box.data()))
                to = spin->findChild<QLineEdit*>() ? static_cast<QWidget*>(spin->findChild<QLineEdit*>()) : to;
            else if (auto* combo = qobject_cast<QComboBox*>(box.data()); combo && combo->lineEdit())
                to = combo->lineEdit();
            box->setFocus(Qt::TabFocusReason);
            QStringList pressed;
            const QString defaultBefore = [&] {
                for (const Held& h : buttons)
                    if (h.button && h.button->isDefault() && h.button->isVisible())
                        return Named(h.button);
                return QString();
            }();
            Press(to, Qt::Key_Return, Qt::NoModifier);
            for (const Held& h : buttons) {
                if (!h.button)
                    continue;
                if (h.button->isChecked() != checkedBefore[h.button] && CaptionDestroys(h.button->text()))
                    pressed << Named(h.button);
                h.button->setDown(false);
                if (!h.checkable) {
                    h.button->setChecked(false);
                    h.button->setCheckable(false);
                } else {
                    h.button->setChecked(checkedBefore[h.button]);
                }
            }
            held.clear();
            if (!pressed.isEmpty() && box)
                faults << where + QStringLiteral(": Return in ") + Named(box) + QStringLiteral(" pressed ") +
                              pressed.join(QStringLiteral(", ")) + QStringLiteral(", which deletes or clears") +
                              (pressed == QStringList{defaultBefore} ? QStringLiteral(", the window's default") : QString());
        }
    }, true);
    return faults;
}

QStringList Overlaps(const QWidget* window, const QString& where)
{
    // Places given in twips round to whole pixels, and a frame's border is a
    // few pixels no caption is drawn in: a meeting this thin is no overlap.
    constexpr int kRounding = 4;
    QStringList out;
    // Every drawn control of the window, whatever its parent, with the part
    // of it its frames let be seen, in the window's pixels.
    std::vector<std::pair<const QWidget*, QRect>> drawn;
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (!Drawn(w) || !w->parentWidget() || Composite(w->parentWidget()))
            continue;
        QRect seen(w->mapTo(window, QPoint(0, 0)), w->size());
        for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
            seen &= QRect(p->mapTo(window, QPoint(0, 0)), p->size());
        if (!seen.isEmpty())
            drawn.emplace_back(w, seen);
    }
    for (std::size_t i = 0; i < drawn.size(); ++i)
        for (std::size_t j = i + 1; j < drawn.size(); ++j) {
            const auto& [a, ra] = drawn[i];
            const auto& [b, rb] = drawn[j];
            // A control inside a container it sits in is the container's.
            if (a->isAncestorOf(b) || b->isAncestorOf(a))
                continue;
            const QRect meet = ra.intersected(rb);
            if (meet.width() <= kRounding || meet.height() <= kRounding)
                continue;
            // The frames of the two below the one that holds both: a
            // stacked layout's widgets share one place by design, the one in
            // front the one to press, and so do the parts of a control Qt
            // lays out itself.
            const QWidget* common = a->parentWidget();
            while (common && !common->isAncestorOf(b))
                common = common->parentWidget();
            if (!common || Composite(common) || qobject_cast<const QStackedLayout*>(common->layout()))
                continue;
            if (Holds(a, ra, rb) || Holds(b, rb, ra))
                continue;
            out << where + QStringLiteral(": ") + Named(a) + QStringLiteral(" and ") + Named(b) +
                       QStringLiteral(" drawn one over the other (%1x%2 at %3,%4 of %5)")
                           .arg(meet.width()).arg(meet.height()).arg(meet.x()).arg(meet.y())
                           .arg(common == window ? QStringLiteral("the window") : Named(common));
        }
    return out;
}

const std::map<QString, QString>& QtHelpers()
{
    static const std::map<QString, QString> helpers{
        {"QTipLabel", "a tool tip: Qt makes one and keeps it for the next tip"},
        {"QComboBoxPrivateContainer", "a combo box's drop-down: it goes with its combo box"},
        {"QWhatsThat", "a \"What's This?\" text: it closes at the next click"},
        {"QMdi::ControlLabel", "a maximised work-area child's icon in the menu bar: Qt keeps it for the next one"},
        {"QMdi::ControllerWidget", "a maximised work-area child's buttons in the menu bar: Qt keeps them for the next one"},
    };
    return helpers;
}

Alive AliveNow()
{
    Alive now;
    std::vector<const QObject*> owners{qApp};
    for (const QWidget* t : QApplication::topLevelWidgets()) {
        now.windows.insert(t);
        owners.push_back(t);
    }
    for (const QObject* o : owners)
        for (const QTimer* t : o->findChildren<QTimer*>(Qt::FindChildrenRecursively))
            if (t->isActive() && !t->isSingleShot())
                now.timers.insert(t);
    return now;
}

QStringList Leftovers(const Alive& before, const std::map<QString, QString>& kept, const std::set<const QWidget*>& ignored)
{
    QStringList out;
    const Alive now = AliveNow();
    std::set<const QObject*> ownersIgnored(ignored.begin(), ignored.end());
    for (const QWidget* t : now.windows) {
        const QString klass = QString::fromLatin1(t->metaObject()->className());
        if (before.windows.count(t) || kept.count(klass) || QtHelpers().count(klass))
            continue;
        // A pop-up of the caller's windows (a new job's work-area children
        // with their menus, the main window's own menus) or of a window kept
        // for the next opening (its pop-up menu) is theirs. A window of its
        // own is not, whoever its parent: a dialog of the main window's that
        // its Close only hid is still the command's.
        bool owned = ignored.count(t) > 0;
        if (t->windowType() == Qt::Popup)
            for (const QWidget* p = t; p && !owned; p = p->parentWidget())
                owned = ignored.count(p) > 0 || kept.count(QString::fromLatin1(p->metaObject()->className())) > 0;
        if (owned)
            continue;
        // A menu is Qt's while it is open; one left made and closed is the program's.
        if (qobject_cast<const QMenu*>(t) && t->isVisible())
            continue;
        out << QStringLiteral("left behind ") + Named(t) + QStringLiteral(" \"") + t->windowTitle() + QLatin1Char('"') +
                   (t->isVisible() ? QStringLiteral(" (shown)") : QStringLiteral(" (hidden)"));
    }
    for (const QTimer* t : now.timers) {
        if (before.timers.count(t))
            continue;
        const QObject* owner = t->parent();
        const QWidget* win = qobject_cast<const QWidget*>(owner);
        if (win && ignored.count(win->window()))
            continue;
        out << QStringLiteral("left a timer running (") +
                   (win ? Named(win->window()) : owner ? QString::fromLatin1(owner->metaObject()->className()) : QStringLiteral("no owner")) +
                   QStringLiteral(", every %1 ms)").arg(t->interval());
    }
    return out;
}

QString CaptionOf(const QLineEdit* e)
{
    const QRect box(e->mapToGlobal(QPoint(0, 0)), e->size());
    const QList<QLineEdit*> others = e->window()->findChildren<QLineEdit*>();
    auto rectOf = [](const QWidget* w) { return QRect(w->mapToGlobal(QPoint(0, 0)), w->size()); };
    auto hidden = [&](const QLabel* l) {
        const QRect r = rectOf(l);
        for (const QLineEdit* o : others) {
            if (o == e || !o->isVisible())
                continue;
            const QRect other = rectOf(o);
            if (other.contains(r.center()))
                return true;
            // Just after the other box, and before this one: its unit.
            if (r.left() >= other.right() - 2 && r.left() - other.right() <= 40 && r.right() <= box.left() + 4 &&
                std::abs(r.center().y() - other.center().y()) < other.height() / 2)
                return true;
        }
        return false;
    };
    QString left, above;
    int bestLeft = 1 << 30, bestAbove = 1 << 30;
    for (const QLabel* l : e->window()->findChildren<QLabel*>()) {
        if (!l->isVisible() || l->text().trimmed().isEmpty() || hidden(l))
            continue;
        const QRect r = rectOf(l);
        if (r.right() <= box.left() + 4 && std::abs(r.center().y() - box.center().y()) < box.height() / 2 + 2) {
            if (box.left() - r.right() < bestLeft) {
                bestLeft = box.left() - r.right();
                left = l->text();
            }
        } else if (r.bottom() <= box.top() + 2 && r.left() < box.right() && r.right() > box.left()) {
            if (box.top() - r.bottom() < bestAbove) {
                bestAbove = box.top() - r.bottom();
                above = l->text();
            }
        }
    }
    QString near = !left.isEmpty() ? left : bestAbove < 3 * box.height() ? above : QString();
    if (near.isEmpty())
        if (auto* frame = qobject_cast<const QGroupBox*>(e->parentWidget());
            frame && frame->findChildren<QLineEdit*>().size() == 1)
            near = frame->title();
    near.remove(QLatin1Char('&'));
    near = near.trimmed();
    while (near.endsWith(QLatin1Char(':')))
        near.chop(1);
    return near.trimmed();
}

QString KeyOf(const QLineEdit* e)
{
    if (!e->objectName().isEmpty())
        return e->objectName();
    QString frame;
    for (const QWidget* p = e->parentWidget(); p && frame.isEmpty(); p = p->parentWidget())
        if (!p->isWindow())
            frame = p->objectName();
    const QList<QLineEdit*> all = e->window()->findChildren<QLineEdit*>();
    return frame + QLatin1Char('#') + QString::number(all.indexOf(const_cast<QLineEdit*>(e)));
}

QString ClassOf(const QWidget* window)
{
    const QString klass = QString::fromLatin1(window->metaObject()->className());
    if ((klass == QLatin1String("QWidget") || klass == QLatin1String("QDialog")) && !window->objectName().isEmpty())
        return window->objectName();
    return klass;
}

const std::map<QString, QString>& TextBoxes()
{
    static const std::map<QString, QString> table{
        {"frmOptionsContour/tbxUserConductivityFile", "the path of the user's conductivity file: any text names a file"},
        {"frmOptionsAMContour/tbxUserConductivityFile",
         "the path of the user's conductivity file: any text names a file"},
        {"frmSelectCity/tbxUserFile", "the path of the user's own city file: any text names a file"},
        {"frmMarkerAdd/#0", "the marker's name: any text is a name"},
        {"frmLRPopStudy/tbxID", "the station's ID, a text the report carries as typed"},
        {"frmContourUserDef/tbxID", "the contour's ID: any text names it"},
        {"frmContourUserDef/tbxCurve", "the curve's label the contour carries: any text names it"},
        {"frmContourAMinFMAsk/tbxIdent", "the AM contour's identifier: any text is a name"},
        {"frmContourAMinFMAsk/tbxDescript", "the AM contour's description: any text describes it"},
        {"QPrintDialog/filename", "the print dialog's output file: any text names a file"},
        {"QPrintPreviewDialog/#0", "the preview's page box: Qt's own, its validator keeps it to the pages there are"},
        {"QPrintPreviewDialog/#1", "the preview's zoom box: Qt's own, its validator keeps it to the zooms it draws"},
        {"amstation::frmAMCreate/#0", "the station's ID: any text names it"},
        {"frmEditAnt/qt_scrollarea_viewport#2", "the antenna's maker: any text names it"},
        {"frmEditAnt/qt_scrollarea_viewport#3", "the antenna's model or description: any text describes it"},
        {"frmEditContourAM/qt_tabwidget_stackedwidget#2", "the contour's ID: any text names it"},
        {"frmEditContourAM/qt_tabwidget_stackedwidget#3", "the contour's description: any text describes it"},
        {"frmTVEditContour/qt_tabwidget_stackedwidget#0", "the contour's ID: any text names it"},
        {"frmEditMultiContour/#0", "the contours' ID: any text names them"},
        {"frmEditMultiContour/#1", "the contours' description: any text describes them"},
        {"frmEditMultiContour/#4", "the terrain resolution's list: its entries name the terrain grids"},
        {"frmTVEditMultiContour/#0", "the contours' ID: any text names them"},
        {"frmTVEditMultiContour/#1", "the contours' description: any text describes them"},
        {"frmOptionsMap/#0", "the topo maps' list: its entries name the map series"},
        {"frmEditPolygon/#0", "the polygon's identity: any text names it"},
        {"frmEditShort/#0", "the station's call sign or ID: any text names it"},
        {"frmExportLayers/#1", "the output file's name: any text names a file"},
        {"frmExportLayers/#4", "the output folder: any text names a folder"},
        {"frmFolders/txtCacheFolder", "the cache folder: any text names a folder"},
        {"frmFolders/txtResourceFolder", "the resources' folder: any text names a folder"},
        {"frmFolders/txtUSGSTerFolder", "a terrain folder: any text names a folder"},
        {"frmFolders/txtSRTM01TerFolder", "a terrain folder: any text names a folder"},
        {"frmFolders/txtgGlobeDIR", "a terrain folder: any text names a folder"},
        {"frmFolders/txtFCCTerFolder", "a terrain folder: any text names a folder"},
        {"frmFolders/txtPopulationFolder", "a population folder: any text names a folder"},
        {"frmFolders/txtHRPopFolder", "a population folder: any text names a folder"},
        {"frmFolders/txtPathLossFolder", "the path-loss results' folder: any text names a folder"},
        {"frmEditFind/tbxFind", "the text searched for in the database: any text is searched for"},
        {"frmEditFind/lstFields#1", "the field searched in: its entries name the database's fields"},
        {"frmPrint/txtDesc", "the printout's description: any text describes it"},
        {"frmSrchBasic/CallSign", "a call sign searched for, with its wildcards"},
        {"frmSrchBasic/Owner", "an owner searched for, with its wildcards"},
        {"frmSrchBasic/City", "a city searched for, with its wildcards"},
        {"frmSrchBasic/State", "a state searched for, with its wildcards"},
        {"frmSrchBasicAM/#8", "a call sign searched for, with its wildcards"},
        {"frmSrchBasicAM/#9", "a call sign searched for, with its wildcards"},
        {"frmSrchBasicAM/#10", "an owner searched for, with its wildcards"},
        {"frmSrchBasicAM/#11", "a city searched for, with its wildcards"},
        {"frmSrchBasicAM/#12", "a state searched for, with its wildcards"},
        {"frmTV6Input/#0", "the station's ID: any text names it"},
        {"frmTest/#0", "the source list file: any text names a file"},
        {"frmTest/#1", "the station database: any text names a file"},
        {"underlaywin::frmCreate/#0", "the underlay's picture file: any text names a file"},
        {"frmWhatIf/#0", "the proposal's call sign: any text names it"},
    };
    return table;
}

const std::map<QString, Range>& Ranges()
{
    // least, most, least itself refused, whole numbers only, and why. A
    // caption one window gives a range of its own goes by
    // "<window class>/<caption>"; a box whose caption the user reads
    // elsewhere by "<window class>/<box key>".
    constexpr const char* kAmBand = "the AM broadcast band, 530 to 1700 kHz (47 CFR 73.14), in whole kHz";
    constexpr const char* kItmQuantile = "Longley-Rice's quantiles, 1 % to 99 %";
    constexpr const char* kItmHeight = "Longley-Rice's terminal heights above ground, 0.5 to 3000 m";
    constexpr const char* kFmErp = "above nothing, to FM's most of 100 kW for a class C station (47 CFR 73.211)";
    constexpr const char* kRms = "an AM pattern's RMS at 1 km, above nothing, below any real antenna's 20 V/m";
    constexpr const char* kSiteAmsl = "a site in the US and its waters, Death Valley (-86 m) to Denali (6190 m)";
    constexpr const char* kHaat = "a site's height over its terrain, a deep valley to the highest";
    constexpr const char* kTvErp = "above nothing, to UHF TV's most of 1000 kW (47 CFR 73.622(f))";
    constexpr const char* kFieldDbu = "a field from 0 dB(uV/m), past any station's at its site";
    constexpr const char* kAmField = "an AM field above nothing, to 1 V/m";
    constexpr const char* kAmSearch = "a search distance of whole km, none to the record's most";
    constexpr const char* kPopRadius = "a population study's radius, above nothing, past any FM or TV contour";
    constexpr const char* kItmFrequency = "Longley-Rice's frequencies, 20 MHz to 20 GHz";
    constexpr const char* kPatternId = "the FCC's antenna pattern IDs, whole and above nothing, as the record holds them";
    static const std::map<QString, Range> ranges = [&] {
        std::map<QString, Range> table{
            {"Frequency (kHz)", {530, 1700, false, true, kAmBand}},
            {"Frequency kHz", {530, 1700, false, true, kAmBand}},
            {"Studied Station Frequency (kHz)", {530, 1700, false, true, kAmBand}},
            {"Channels", {0, 117, false, true, "a count of the AM band's 118 channels 10 kHz apart, past the first"}},
            {"Latitude (deg)", {-90, 90, false, false, "the poles"}},
            {"Longitude (deg, east +)", {-180, 180, false, false, "the date line"}},
            {"Lat", {-90, 90, false, false, "the poles"}},
            {"Lon", {-180, 180, false, false, "the date line"}},
            {"Bearing to A (degrees)", {0, 360, false, false, "a bearing from north, the full circle"}},
            {"Bearing to B (degrees)", {0, 360, false, false, "a bearing from north, the full circle"}},
            {"Confidence (fraction)", {0.01, 0.99, false, false, kItmQuantile}},
            {"Time (fraction)", {0.01, 0.99, false, false, kItmQuantile}},
            {"Surface refractivity (N-units)", {250, 400, false, false, "Longley-Rice's surface refractivity, 250 to 400 N-units"}},
            {"Relative permittivity", {1, 100, false, false, "free space's 1 to beyond sea water's 81"}},
            {"Ground conductivity (S/m)", {0, 100, true, false, "above nothing, past sea water's 5 S/m"}},
            {"Antenna height at A (m above ground)", {0.5, 3000, false, false, kItmHeight}},
            {"Antenna height at B (m above ground)", {0.5, 3000, false, false, kItmHeight}},
            {"frmLRPopStudy/Frequency (MHz)", {20, 20000, false, false, "Longley-Rice's frequencies, 20 MHz to 20 GHz"}},
            {"frmLRPopStudy/ERP (kW)", {0, 5000, true, false, "above nothing, to a UHF TV station's most with margin"}},
            {"Facility ID", {1, 9999999, false, true, "the FCC's facility numbers, whole and of seven digits at most"}},
            {"Number of data points", {50, 300, false, true, "the points a pattern's trace is drawn with"}},
            {"Max Gain Change (dB per degree)", {0, 20, true, false, "a pattern's change between neighbours, above nothing"}},
            {"Study Radius (km)", {0, 500, true, false, "a population study's radius, above nothing, past any FM or TV contour"}},
            {"Study Resolution (s)", {0.1, 30, false, false, "the census grid's step, a tenth to 30 arc seconds"}},
            {"Vector Scan Radius (km)", {0, 1000, true, false, "a job's search radius, above nothing"}},
            {"Ring Radius (km)", {0, 420, false, false, "a ring about a station within the FM and TV search radius"}},
            {"Line Weight", {1, 8, false, true, "a pen of whole pixels the map draws with"}},
            {"Arrow Head", {0, 3, false, true, "the map's four arrow head sizes"}},
            {"Max Large Cities", {0, 100, false, true, "a count of cities, none to the list's hundred"}},
            {"Max Small Cities", {0, 32767, false, true, "a count of towns, none to the list's most"}},
            {"Map Size (inches) Ht", {2, 100, false, false, "a printed map, 2 in to a plotter's 100 in"}},
            {"Map Size (inches) Wd", {2, 100, false, false, "a printed map, 2 in to a plotter's 100 in"}},
            {"Scale (km)", {1, 99999999, false, false, "the map's span, a kilometre and up"}},
            {"Bandwidth (kHz)", {0, 8000, true, false, "a channel's width above nothing, to an 8 MHz TV channel"}},
            {"Center Frequency (MHz)", {944.0125, 951.9875, false, false,
                                        "the 944 to 952 MHz aural studio-transmitter band's channel centres (47 CFR 74.502)"}},
            {"Height Above Average Terrain", {-5000, 5000, false, false, "a site's height over its terrain, below or above"}},
            {"Height Above Mean Sea-Level", {-500, 10000, false, false, "a tower's top over the sea"}},
            {"Height above Ground", {0, 2000, false, false, "a tower's height, to the tallest masts with margin"}},
            {"Site Elevation (meters AMSL)", {-500, 9000, false, false, "the ground over the sea, the lowest and highest land"}},
            {"AMSL (m)", {-100, 7000, false, true, kSiteAmsl}},
            {"AMSL (meters)", {-100, 7000, false, true, kSiteAmsl}},
            {"Conductivity (mS/m)", {0.1, 5000, false, false, "ground conductivity, dry rock to sea water's 5000 mS/m"}},
            {"Use Constant Value (mS/m)", {0.1, 5000, false, false, "ground conductivity, dry rock to sea water's 5000 mS/m"}},
            {"frmWGask/Contour Value (dBu)", {0, 150, false, false, "a field above 0 dBu, past any station's at its site"}},
            {"frmTest/Contour Value (dBu)", {0, 120, false, false, "a field above 0 dBu, past any protected contour"}},
            {"TV Protected Contour (dBu)", {0, 120, false, false, "a field above 0 dBu, past any protected contour"}},
            {"D/U Ratio (dB)", {-100, 100, false, false, "a desired-to-undesired ratio either way"}},
            {"Power (kW)", {0, 1000, true, false, "above nothing; the band's foreign stations reach hundreds of kW"}},
            {"Radial Length (wavelengths)", {0.1501, 2, false, false, "a ground system's radials, past 0.15 wavelength to 2"}},
            {"Standard RMS Database Value (mV/m)", {0, 20000, true, false, kRms}},
            {"Augmented RMS Database Value (mV/m)", {0, 20000, true, false, kRms}},
            {"Theo RMS@1kW Database Value (mV/m)", {0, 20000, true, false, kRms}},
            {"Theo RMS@00kW Database Value (mV/m)", {0, 20000, true, false, kRms}},
            {"frmWhatIf/ERP (kW)", {0, 100, true, false, kFmErp}},
            {"frmEditShort/ERP (kW)", {0, 100, true, false, kFmErp}},
            {"frmTV6Input/ERP (kW)", {0, 100, true, false, kFmErp}},
            {"frmEditContour/ERP (kW)", {0, 100, true, false, kFmErp}},
            {"frmTVEditContour/ERP (kW)", {0, 1000, true, false, "above nothing, to UHF TV's most of 1000 kW (47 CFR 73.622(f))"}},
            {"HAAT (meters)", {-500, 3000, false, false, "a site's height over its terrain, a deep valley to the highest"}},
            {"HAAT (m)", {-500, 3000, false, true, "a site's height over its terrain in the record's whole metres, a valley to the highest"}},
            {"frmCalcERP/Antenna HAAT", {-500, 3000, false, false, kHaat}},
            {"frmMouseContour/Antenna Height", {-500, 3000, false, false, kHaat}},
            {"frmMouseContour/ERP", {0, 1000, true, false, kTvErp}},
            {"frmMouseContour/Meters", {0, 150, false, false, kFieldDbu}},
            // The contour editors' and the job centre's.
            {"Rotation", {0, 359, false, true, "a pattern's turn from north, whole degrees of the circle"}},
            {"frmTV6Input/Antenna Rotation (degrees)",
             {-32767, 32767, false, true, "a pattern's turn in whole degrees, any number of turns, as its 16-bit field holds it"}},
            {"frmEditContour/Channel", {1, 300, false, true, "the FM channels to 300 (47 CFR 73.201) and the TV channels below them"}},
            {"frmTVEditContour/Channel", {2, 83, false, true, "the TV channels 2 to 83 a record can carry (47 CFR 73.603 and the old UHF band)"}},
            {"Signal Level dB(uV)", {0, 150, false, false, kFieldDbu}},
            {"Signal Level (mV/m)", {0, 31623, true, false, "above nothing, to the 150 dB(uV/m) of the level in dB"}},
            {"frmEditContourAM/Signal Level (mV/m)", {0, 1000, true, false, kAmField}},
            {"frmEditContourAM/Signal Level dB(uV)", {0, 120, false, false, "an AM field above 0 dB(uV/m), to 1 V/m"}},
            {"frmEditMultiContour/ERP (kW)", {0, 100, true, false, kFmErp}},
            {"frmTVEditMultiContour/ERP (kW)", {0, 1000, true, false, kTvErp}},
            {"frmContourJCDetails/ERP (kW)", {0, 100, true, false, kFmErp}},
            {"frmTVContourJCDetails/ERP (kW)", {0, 1000, true, false, kTvErp}},
            {"User Defined dBu", {0, 150, false, false, kFieldDbu}},
            {"Digital TV: User Defined dBu", {0, 150, false, false, kFieldDbu}},
            {"Contour Value (mV/m)", {0, 1000, true, false, kAmField}},
            {"User Level 1 (mV/m)", {0, 1000, true, false, kAmField}},
            {"User Level 2 (mV/m)", {0, 1000, true, false, kAmField}},
            {"User Defined (mV/m)", {0, 1000, true, false, kAmField}},
            {"Field (dB(uV/m))", {0, 150, false, false, kFieldDbu}},
            {"Make Circle : Radius (km)", {0, 1000, true, false, "a contour's radius, above nothing, past any station's reach"}},
            {"Make Line : Length (km)", {0, 1000, false, false, "a radial's length, none to past any station's reach"}},
            {"Make Line : Bearing", {0, 359, false, true, "a bearing from north in whole degrees"}},
            {"Co Channel (km)", {0, 32767, false, true, kAmSearch}},
            {"1st Adjacent (km)", {0, 32767, false, true, kAmSearch}},
            {"2nd Adjacent (km)", {0, 32767, false, true, kAmSearch}},
            {"3rd Adjacent (km)", {0, 32767, false, true, kAmSearch}},
            {"Increase Range to A's by (percent)", {0, 1000, false, true, "a widening of the search in whole percent, none to tenfold"}},
            {"Protected Limit (dBu)", {0, 150, false, false, kFieldDbu}},
            {"Interference Thld (dBu)",
             {-100, 250, false, false, "a protected field less a desired-to-undesired ratio either way"}},
            {"Step By", {0, 73, true, false, "a step above nothing, within the 73 dB the interference tables span"}},
            {"frmWGask/Contour Value", {0, 150, false, false, kFieldDbu}},
            {"frmWGask/Analysis Range", {0, 2000, true, false, "an analysis radius above nothing, past any station's reach"}},
            {"frmWGask/Analysis Range (km)", {0, 2000, true, false, "an analysis radius above nothing, past any station's reach"}},
            {"frmLRPopStudy/Station 1: Study Radius (km)", {0, 500, true, false, kPopRadius}},
            {"frmLRPopStudy/Station 2: Study Radius (km)", {0, 500, true, false, kPopRadius}},
            {"frmLRPopStudy/Station 1: Latitude (deg)", {-90, 90, false, false, "the poles"}},
            {"frmLRPopStudy/Station 2: Latitude (deg)", {-90, 90, false, false, "the poles"}},
            {"frmLRPopStudy/Station 1: Longitude (deg, east +)", {-180, 180, false, false, "the date line"}},
            {"frmLRPopStudy/Station 2: Longitude (deg, east +)", {-180, 180, false, false, "the date line"}},
            {"frmLRPopStudy/Station 1: Antenna Height (meters AMSL)", {-500, 10000, false, false, "a tower's top over the sea"}},
            {"frmLRPopStudy/Station 2: Antenna Height (meters AMSL)", {-500, 10000, false, false, "a tower's top over the sea"}},
            {"frmLRPopStudy/Station 1: ERP (kW)", {0, 5000, true, false, "above nothing, to a UHF TV station's most with margin"}},
            {"frmLRPopStudy/Station 2: ERP (kW)", {0, 5000, true, false, "above nothing, to a UHF TV station's most with margin"}},
            {"frmLRPopStudy/Station 1: Frequency (MHz)", {20, 20000, false, false, kItmFrequency}},
            {"frmLRPopStudy/Station 2: Frequency (MHz)", {20, 20000, false, false, kItmFrequency}},
            {"frmLRPopStudy/Station 1: FCC Antenna Pattern Number", {1, 2147483647, false, true, kPatternId}},
            {"frmLRPopStudy/Station 2: FCC Antenna Pattern Number", {1, 2147483647, false, true, kPatternId}},
            {"Antenna Pattern Number", {1, 2147483647, false, true, kPatternId}},
            {"frmAntPattern/Pattern Number", {0, 9999999, false, true, "the FCC's antenna pattern IDs, whole, 0 for none"}},
            {"frmProfileOptions/Frequency (MHz)", {20, 20000, false, false, kItmFrequency}},
            {"frmProfile/Frequency (MHz)", {20, 20000, false, false, kItmFrequency}},
            {"Effective earth radius factor k", {0.1, 100, false, false, "a ray's bending, a tenth to a flat earth's near-straight path"}},
            {"Distance (km)", {0, 20000, false, false, "a path on the earth, none to half its circumference"}},
            {"Antenna AMSL (meters)", {-100, 7000, false, false, kSiteAmsl}},
            {"Electrical Height (degrees)", {0, 360, false, false, "a tower's electrical height, up to a whole wavelength"}},
            {"Freq (kHz)", {530, 1700, false, true, kAmBand}},
            {"Number of Radials", {90, 32767, false, true, "a ground system's buried radials, from the fewest an efficiency is computed for"}},
            {"frmTRough/Radials from 10 km out to (km)", {11, 300, false, false, "ten points of 0.1 km past the radials' first 10 km, to 300 km"}},
            {"frmTRough/Number of radials", {1, 360, false, true, "whole radials, one to one a degree"}},
            {"frmUnitConvert/Value", {-1e300, 1e300, false, false, "any number a unit is converted from"}},
            {"frmDispZoom/Zoom Level", {1, 100, false, true, "the close-up's enlargement, whole times to a hundred"}},
            {"frmOptionsGPS/Rate (s)", {5, 3600, false, false, "a receiver polled every 5 s to once an hour"}},
            {"frmPrint/Copies", {1, 99, false, true, "whole copies, one to the printer's 99"}},
            {"frmPrint/txtScale",
             {printdialog::kScaleBoxRange.least, printdialog::kScaleBoxRange.most, printdialog::kScaleBoxRange.aboveLeast,
              printdialog::kScaleBoxRange.whole, "a printed map's scale 1:N as the box's nine digits hold it, whole"}},
            {"frmExportLayers/Width (cm)", {0, 500, true, false, "a layer's width in cm above nothing, to a plotter's 5 m"}},
            {"frmExportLayers/Scale (millions)",
             {0, 100, true, false, "a scale of millions, above nothing, to a continent on a sheet"}},
            {"frmExportLayers/Height (cm)", {0, 500, true, false, "a layer's height in cm above nothing, to a plotter's 5 m"}},
            {"frmAutoScanContour/txtPower", {0, 100, true, false, kFmErp}},
            // A box whose range is its service's goes by "<window class>/<box key> <service>".
            {"frmSrchBasic/tbxChan FM", {200, 300, false, true, "an FM channel searched for, 200 to 300 (47 CFR 73.201)"}},
            {"frmSrchBasic/tbxChan TV", {2, 69, false, true, "a TV channel searched for, 2 to 69 of the TV station data"}},
            {"frmAutoScanContourTranslator/txtPower", {0, 0.25, true, false, "an FM translator's most of 250 W (47 CFR 74.1235)"}},
        };
        // The map scales of each service's twenty zoom steps.
        for (const char* service : {"FM", "AM"})
            for (int k = 1; k <= 20; ++k)
                table[QStringLiteral("frmMapScales/%1 scale %2").arg(QString::fromLatin1(service)).arg(k)] = {
                    1, 75000000, false, true, "a map's scale 1:N, to a continent on a sheet"};
        // The site's boxes, as the latitude and longitude control holds them:
        // magnitudes, the hemisphere being its button's, minutes and seconds
        // short of a carry.
        constexpr const char* kDegrees = "a magnitude of whole degrees, the hemisphere its button's";
        constexpr const char* kMinutes = "whole minutes of a degree, short of a carry";
        constexpr const char* kSeconds = "seconds of a minute, short of a carry";
        // A window that names no owner calls its halves "Latitude" and "Longitude".
        auto site = [&](const QString& owner, double latMost, double seconds) {
            const bool named = !owner.endsWith(QLatin1Char('/'));
            const QString lat = named ? QStringLiteral("latitude") : QStringLiteral("Latitude");
            const QString lon = named ? QStringLiteral("longitude") : QStringLiteral("Longitude");
            table[owner + lat + " degrees"] = {0, latMost, false, true, kDegrees};
            table[owner + lon + " degrees"] = {0, 180, false, true, kDegrees};
            for (const QString& half : {lat, lon}) {
                table[owner + half + " minutes"] = {0, 59, false, true, kMinutes};
                table[owner + half + " seconds"] = {0, seconds, false, false, kSeconds};
            }
        };
        for (const char* owner : {"Job Center ", "TX ", "RX ", "Site ", "Transmitter ", "Receiver ", "Reference Site "})
            site(QString::fromLatin1(owner), 90, 59.99);
        // A control showing decimal degrees: one box a half, its magnitude.
        for (const char* owner : {"Site ", "Contour Center ", "Station 1 ", "Station 2 "}) {
            table[QString::fromLatin1(owner) + "latitude (degrees)"] = {0, 90, false, false, "a magnitude of degrees, the hemisphere its button's"};
            table[QString::fromLatin1(owner) + "longitude (degrees)"] = {0, 180, false, false, "a magnitude of degrees, the hemisphere its button's"};
        }
        // The range and bearing tool refuses a latitude of 75 degrees or
        // more.
        site(QStringLiteral("Location A "), 74, 59.99);
        site(QStringLiteral("Location B "), 74, 59.99);
        // Seconds kept to a tenth, and to the last thousandth short of 60.
        site(QStringLiteral("amstation::frmAMCreate/"), 90, 59.9);
        site(QStringLiteral("frmTV6Input/"), 90, 59.999);
        // A pattern's relative field by azimuth, above nothing to the editor's
        // margin over the pattern's maximum of 1, and the same in dB.
        for (int az = 0; az < 360; ++az) {
            const QString at = QStringLiteral(" at azimuth %1").arg(az, 3, 10, QLatin1Char('0'));
            table[QStringLiteral("Field") + at] = {0, 1.023, true, false, "a relative field above nothing, to 1.023 over the pattern's maximum"};
            table[QStringLiteral("dB") + at] = {-100, 0.198, false, false, "a relative field in dB, to 0.198 dB over the pattern's maximum"};
        }
        for (int row = 1; row <= 7; ++row)
            table[QStringLiteral("Greater Than or Equal To, row %1").arg(row)] = {
                -999, 9999, false, true, "a key's thresholds of whole units, wider than any field, power or scale"};
        // The field import's columns of a user's comma-separated file, counted
        // from 0 as a line's fields are, to 255, past any drive test's export.
        for (const char* column : {"Lat", "Lon", "Data", "Freq"})
            table[QStringLiteral("fieldwin::frmImport/%1 Column").arg(QLatin1String(column))] = {
                0, 255, false, true, "a field of the user's file, counted from 0, to 255"};
        // Boxes the site control holds with captions of its own for both halves
        // ("Deg", "Min", "Sec"): by their key.
        for (const char* window : {"frmAutoScanContour/", "frmAutoScanContourTranslator/", "underlaywin::frmCreate/"}) {
            const QString w = QString::fromLatin1(window);
            table[w + "txtLatD"] = {0, 90, false, true, kDegrees};
            table[w + "txtLonD"] = {0, 180, false, true, kDegrees};
            for (const char* box : {"txtLatM", "txtLonM"})
                table[w + box] = {0, 59, false, true, kMinutes};
            for (const char* box : {"txtLatS", "txtLonS"})
                table[w + box] = {0, 59.99, false, false, kSeconds};
        }
        return table;
    }();
    return ranges;
}

std::optional<Range> RangeOf(const QLineEdit* box)
{
    const auto declared = numberbox::DeclaredOf(box);
    const QString caption = declared ? declared->boxName : CaptionOf(box);
    const QString klass = ClassOf(box->window()) + QLatin1Char('/');
    // A box whose caption the user reads elsewhere (one caption for two
    // boxes, a label not beside it) goes by "<window class>/<box key>"; a
    // caption one window gives its own range by "<window class>/<caption>".
    const int mode = Globals().gProgramMode;
    const QString service = mode == ModeFM ? QStringLiteral(" FM") : mode == ModeTV ? QStringLiteral(" TV") : QStringLiteral(" AM");
    auto it = Ranges().find(klass + KeyOf(box) + service);
    if (it == Ranges().end())
        it = Ranges().find(klass + KeyOf(box));
    if (it == Ranges().end())
        it = Ranges().find(klass + caption);
    if (it == Ranges().end())
        it = Ranges().find(caption);
    if (it == Ranges().end())
        return std::nullopt;
    return it->second;
}

QStringList RangeFaults(const QWidget* window, const QString& where)
{
    QStringList out;
    const QString klass = ClassOf(window);
    auto said = [](double least, double most, bool above, bool whole) {
        return QStringLiteral("%1%2 to %3%4").arg(above ? QStringLiteral("above ") : QString()).arg(least).arg(most)
            .arg(whole ? QStringLiteral(", whole") : QString());
    };
    for (const QLineEdit* e : window->findChildren<QLineEdit*>()) {
        if (!e->isVisible() || e->isReadOnly() || !e->isEnabled() || qobject_cast<QAbstractSpinBox*>(e->parentWidget()) ||
            e->echoMode() != QLineEdit::Normal)
            continue;
        if (TextBoxes().count(klass + QLatin1Char('/') + KeyOf(e)))
            continue;
        const auto declared = numberbox::DeclaredOf(e);
        const QString caption = declared ? declared->boxName : CaptionOf(e);
        const auto range = RangeOf(e);
        const QString box = QStringLiteral("box ") + KeyOf(e) + QStringLiteral(" \"") + caption + QLatin1Char('"');
        if (!range) {
            out << where + QStringLiteral(": ") + box + QStringLiteral(" has no range of the judge's and is named no text box");
            continue;
        }
        if (declared && (declared->range.least != range->least || declared->range.most != range->most ||
                         declared->range.aboveLeast != range->aboveLeast || declared->range.whole != range->whole))
            out << where + QStringLiteral(": ") + box + QStringLiteral(" declares ") +
                       said(declared->range.least, declared->range.most, declared->range.aboveLeast, declared->range.whole) +
                       QStringLiteral(", the judge holds ") + said(range->least, range->most, range->aboveLeast, range->whole) +
                       QStringLiteral(" (") + QString::fromLatin1(range->why) + QLatin1Char(')');
    }
    return out;
}

namespace {

QString OnOff(bool on) { return on ? QStringLiteral("on") : QStringLiteral("off"); }

// A control's mark that names a table entry: not empty, not the mark of a
// control nothing keeps.
bool NamesEntry(const QString& mark) { return !mark.isEmpty() && mark != QLatin1String(storedflags::kKeptByNothing); }

// The flag a tick names and whether the tick shows its opposite.
const storedflags::Flag* FlagOfTick(const QString& name, bool* opposite)
{
    *opposite = name.endsWith(QLatin1Char('!'));
    return storedflags::ByName(*opposite ? name.chopped(1) : name);
}

}  // namespace

namespace {

bool Reachable(const QWidget* w, const QWidget* window) { return w->isVisibleTo(window) && w->isEnabled(); }

// Whether `w` is reached: shown and enabled now, or (given the controls the
// tabs' pages reached) one of those.
using Reach = std::function<bool(const QWidget*)>;
Reach ReachNow(const QWidget* window)
{
    return [window](const QWidget* w) { return Reachable(w, window); };
}
Reach ReachIn(const std::set<const QWidget*>& reached)
{
    return [&reached](const QWidget* w) { return reached.count(w) > 0; };
}

// The flag a control shows: a check box or option button by its tick, a
// combo box by its entry (0 off, 1 on).
std::optional<StoredTick> TickOf(const QWidget* w)
{
    const QString flag = w->property(storedflags::kControlProperty).toString();
    if (!NamesEntry(flag))
        return std::nullopt;
    if (const auto* b = qobject_cast<const QAbstractButton*>(w); b && b->isCheckable())
        return StoredTick{b->objectName(), b->text(), flag, b->isChecked()};
    if (const auto* c = qobject_cast<const QComboBox*>(w); c && c->currentIndex() >= 0)
        return StoredTick{c->objectName(), c->currentText(), flag, c->currentIndex() == 1};
    return std::nullopt;
}

std::vector<StoredTick> TicksIn(const QWidget* window, const Reach& reach)
{
    std::vector<StoredTick> ticks;
    for (const QWidget* w : window->findChildren<QWidget*>())
        if (const auto t = TickOf(w); t && reach(w))
            ticks.push_back(*t);
    return ticks;
}

// `turned`: the flags already turned over (lower case, no "!"), each turned once.
std::vector<QAbstractButton*> TogglersIn(const QWidget* window, std::set<QString>& turned)
{
    std::vector<QAbstractButton*> out;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        QString flag = b->property(storedflags::kControlProperty).toString();
        if (!NamesEntry(flag) || !b->isCheckable() || !Reachable(b, window))
            continue;
        if (flag.endsWith(QLatin1Char('!')))
            flag.chop(1);
        // A choice's button already chosen turns nothing over.
        if (b->autoExclusive() && b->isChecked())
            continue;
        if (turned.insert(flag.toLower()).second)
            out.push_back(b);
    }
    return out;
}

// Each combo box showing a flag turned to its other entry, as the user picks
// it; says what was picked.
QStringList TurnFlagCombos(QWidget* window, std::set<QString>& turned)
{
    QStringList picked;
    for (QComboBox* c : window->findChildren<QComboBox*>()) {
        QString flag = c->property(storedflags::kControlProperty).toString();
        if (!NamesEntry(flag) || !Reachable(c, window) || c->count() < 2)
            continue;
        if (flag.endsWith(QLatin1Char('!')))
            flag.chop(1);
        if (!turned.insert(flag.toLower()).second)
            continue;
        const int next = c->currentIndex() == 1 ? 0 : 1;
        c->setCurrentIndex(next);
        emit c->activated(next);
        picked << c->objectName() + QStringLiteral(": ") + c->currentText();
    }
    return picked;
}

// Every page the user reaches by turning the window's tabs, nested too: the
// page shown first, then each other tab of each tab strip shown clicked as
// the user clicks it; `back`: each strip clicked back to the tab it showed.
void VisitPages(QWidget* window, const std::function<void()>& atPage, bool back, std::set<const QTabBar*>& seen)
{
    atPage();
    std::vector<QPointer<QTabBar>> strips;
    for (QTabBar* bar : window->findChildren<QTabBar*>())
        if (!seen.count(bar) && bar->isVisible() && bar->isEnabled() && bar->count() > 1)
            strips.emplace_back(bar);
    for (const QPointer<QTabBar>& bar : strips) {
        if (!bar || seen.count(bar.data()) || !bar->isVisible())
            continue;
        seen.insert(bar.data());
        const int shown = bar->currentIndex();
        for (int tab = 0; bar && tab < bar->count(); ++tab) {
            if (tab == shown || !bar->isTabEnabled(tab) || !bar->isTabVisible(tab))
                continue;
            BackToTab(bar, tab);
            if (bar && bar->currentIndex() == tab)
                VisitPages(window, atPage, back, seen);
        }
        if (back && bar)
            BackToTab(bar, shown);
    }
}

void OnEveryPage(QWidget* window, const std::function<void()>& atPage, bool back)
{
    std::set<const QTabBar*> seen;
    VisitPages(window, atPage, back, seen);
}

}  // namespace

std::vector<StoredTick> StoredTicks(const QWidget* window) { return TicksIn(window, ReachNow(window)); }

std::vector<StoredTick> StoredTicks(const QWidget* window, const std::set<const QWidget*>& reached)
{
    return TicksIn(window, ReachIn(reached));
}

std::vector<QAbstractButton*> TickTogglers(const QWidget* window)
{
    std::set<QString> turned;
    return TogglersIn(window, turned);
}

std::set<const QWidget*> ReachedOnEveryPage(QWidget* window)
{
    std::set<const QWidget*> reached;
    OnEveryPage(
        window,
        [&] {
            for (const QWidget* w : window->findChildren<QWidget*>())
                if (Reachable(w, window))
                    reached.insert(w);
        },
        true);
    return reached;
}

QStringList TickTakenFaults(const QString& where, const std::vector<StoredTick>& chosen)
{
    QStringList faults;
    for (const StoredTick& t : chosen) {
        if (!NamesEntry(t.flag))
            continue;
        bool opposite = false;
        const storedflags::Flag* f = FlagOfTick(t.flag, &opposite);
        if (!f) {
            faults << where + QStringLiteral(": %1 \"%2\" names %3, which no stored flag is")
                                  .arg(t.control, t.caption, t.flag);
            continue;
        }
        // Every reader of its setting takes it as the shared one does.
        faults << crawlreaders::OwnReadingFaults(where, t.control + QStringLiteral(" \"") + t.caption + QLatin1Char('"'), *f);
        const bool taken = storedflags::Read(*f) != opposite;
        if (taken == t.ticked)
            continue;
        const QString stored = Settings().GetSetting(Globals().AppTitle, QString::fromLatin1(f->section),
                                                     QString::fromLatin1(f->key), QStringLiteral("(none)"));
        faults << where + QStringLiteral(": %1 \"%2\" left %3 at OK, the program takes it %4 (%5 stored \"%6\")")
                              .arg(t.control, t.caption, OnOff(t.ticked), OnOff(taken), storedflags::Name(*f), stored);
    }
    return faults;
}

namespace {

// "Section/key" and the value of an option button's "Section/key=value".
std::pair<QString, std::optional<int>> ChoiceOfButton(const QAbstractButton* b)
{
    const QString named = b->property(storedflags::kChoiceProperty).toString();
    if (!NamesEntry(named))
        return {QString(), std::nullopt};
    const qsizetype eq = named.lastIndexOf(QLatin1Char('='));
    if (eq < 0)
        return {named, std::nullopt};
    bool ok = false;
    const int v = named.mid(eq + 1).toInt(&ok);
    return {named.left(eq), ok ? std::optional<int>(v) : std::nullopt};
}

QString ValueText(const std::optional<int>& v) { return v ? QString::number(*v) : QStringLiteral("none"); }

// The number a text begins with ("72 (5 deg)", "9600", "4 Desert").
std::optional<int> LeadingNumber(const QString& text)
{
    const QString t = text.trimmed();
    qsizetype n = 0;
    while (n < t.size() && t[n].isDigit())
        ++n;
    bool ok = false;
    const int v = t.left(n).toInt(&ok);
    return n > 0 && ok ? std::optional<int>(v) : std::nullopt;
}

// A terrain database by the words the user reads on its entry: who made it
// and its spacing ("GLOBE 30 Arc-Second", "1 arc-second NED (GridFloat)",
// "No FCC Data", "No 3-Sec Data"), as the terrain source codes the engines
// take stand for them: 1 NGDC GLOBE 30", 2 USGS 3", 3 FCC 30", 7 NED 1",
// 8 NED 3", 9 SRTM 1". A spacing named alone is the national elevation
// dataset's at that spacing (the one database at 1" and 3" besides those
// named by their makers).
std::optional<int> TerrainEntry(const QString& text)
{
    static const QRegularExpression spacing(QStringLiteral("(\\d+)\\s*-?\\s*(?:arc[ -]?)?sec"),
                                            QRegularExpression::CaseInsensitiveOption);
    const auto names = [&](const char* maker) { return text.contains(QLatin1String(maker), Qt::CaseInsensitive); };
    const QRegularExpressionMatch m = spacing.match(text);
    const int seconds = m.hasMatch() ? m.captured(1).toInt() : 30;
    if (seconds == 30)
        return names("FCC") ? std::optional<int>(3) : names("GLOBE") || names("NGDC") ? std::optional<int>(1) : std::nullopt;
    if (seconds == 3)
        return names("USGS") ? std::optional<int>(2) : names("SRTM") ? std::nullopt : std::optional<int>(8);
    if (seconds == 1)
        return names("SRTM") ? std::optional<int>(9) : names("USGS") ? std::nullopt : std::optional<int>(7);
    return std::nullopt;
}

// What an entry of a stored choice's combo box stands for, read from the
// words on it by what the setting means to the engines that read it (their
// documented codes), never by the window's own list or the program's table
// of the choice: an entry listed out of its place, or holding another code,
// then shows one thing and stores another, and is named. None: an entry that
// stands for no value (a greyed "No GLOBE Data"), or one the judge cannot
// read, which it names as shown.
std::optional<int> EntryStandsFor(const QString& choice, const QString& text)
{
    const QString t = text.trimmed();
    const auto oneOf = [&](std::initializer_list<std::pair<const char*, int>> words) -> std::optional<int> {
        for (const auto& [word, value] : words)
            if (t.compare(QLatin1String(word), Qt::CaseInsensitive) == 0)
                return value;
        return std::nullopt;
    };
    if (choice == QLatin1String("Contour/Con_NumRads") || choice == QLatin1String("GPS/Baud"))
        return LeadingNumber(t);
    if (choice == QLatin1String("ITM/iRadioClimate")) {
        // The Longley-Rice model's radio climates, by its own numbering.
        static const char* const climates[] = {"equatorial", "continental subtropical", "maritime subtropical", "desert",
                                               "continental temperate", "maritime temperate over land",
                                               "maritime temperate over sea"};
        const std::optional<int> code = LeadingNumber(t);
        QString words = t.toLower();
        words.remove(QLatin1Char(','));
        if (!code || *code < 1 || *code > 7 || !words.endsWith(QLatin1String(climates[*code - 1])))
            return std::nullopt;
        return code;
    }
    if (choice == QLatin1String("ITM/iHor"))
        return oneOf({{"Horizontal", 0}, {"Vertical", 1}});
    if (choice == QLatin1String("Contour/Con_CalcMeth"))
        return oneOf({{"Slope Method", 0}, {"FCC Method", 1}});
    if (choice == QLatin1String("AMContour/Cond_Source"))
        // The AM contour engine takes 3 as the user's own conductivity file.
        return oneOf({{"M3", 0}, {"R2", 1}, {"Constant", 2}, {"User File", 3}});
    if (choice == QLatin1String("GPS/Source"))
        return t.startsWith(QLatin1String("gpsd"), Qt::CaseInsensitive)     ? std::optional<int>(0)
               : t.startsWith(QLatin1String("Serial"), Qt::CaseInsensitive) ? std::optional<int>(1)
                                                                             : std::nullopt;
    if (choice == QLatin1String("Profile/Prf_TRes") && t.startsWith(QLatin1String("As the contours")))
        return 0;
    if (choice == QLatin1String("Map/Map_iTRes") || choice == QLatin1String("Contour/Con_TRes") ||
        choice == QLatin1String("Profile/Prf_TRes"))
        return TerrainEntry(t);
    return std::nullopt;
}

}  // namespace

namespace {

std::vector<StoredChoice> ChoicesIn(const QWidget* window, const Reach& reach)
{
    std::vector<StoredChoice> out;
    for (const QComboBox* c : window->findChildren<QComboBox*>()) {
        const QString name = c->property(storedflags::kChoiceProperty).toString();
        if (!NamesEntry(name) || !reach(c))
            continue;
        const storedflags::Choice* choice = storedflags::ChoiceByName(name);
        std::optional<int> v;
        if (choice && c->currentIndex() >= 0)
            v = EntryStandsFor(name, c->currentText());
        out.push_back({c->objectName(), c->currentText(), name, v});
    }
    // A group of option buttons: one entry per choice, the button chosen.
    std::map<QString, StoredChoice> groups;
    std::vector<QString> order;
    for (const QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        const auto [name, value] = ChoiceOfButton(b);
        if (name.isEmpty() || !value || !reach(b))
            continue;
        if (!groups.count(name)) {
            groups[name] = {QString(), QString(), name, std::nullopt};
            order.push_back(name);
        }
        if (b->isChecked())
            groups[name] = {b->objectName(), b->text(), name, value};
    }
    for (const QString& name : order)
        out.push_back(groups[name]);
    return out;
}

}  // namespace

std::vector<StoredChoice> StoredChoices(const QWidget* window) { return ChoicesIn(window, ReachNow(window)); }

std::vector<StoredChoice> StoredChoices(const QWidget* window, const std::set<const QWidget*>& reached)
{
    return ChoicesIn(window, ReachIn(reached));
}

namespace {

// `done`: the choices already picked, each picked once.
QStringList PickIn(QWidget* window, const std::vector<StoredChoice>* back, std::set<QString>& done)
{
    QStringList picked;
    const auto wasShown = [&](const QString& name) -> std::optional<int> {
        if (back)
            for (const StoredChoice& c : *back)
                if (c.choice == name)
                    return c.value;
        return std::nullopt;
    };
    for (QComboBox* c : window->findChildren<QComboBox*>()) {
        const QString name = c->property(storedflags::kChoiceProperty).toString();
        if (!NamesEntry(name) || !Reachable(c, window) || c->count() < 2 || !done.insert(name).second)
            continue;
        const storedflags::Choice* choice = storedflags::ChoiceByName(name);
        // An item the user can pick that stands for a value (a greyed "No
        // ... Data" entry is neither).
        const auto pickable = [&](int i) {
            const auto* model = qobject_cast<const QStandardItemModel*>(c->model());
            const QStandardItem* item = model ? model->item(i) : nullptr;
            return (!item || item->isEnabled()) &&
                   (!choice || EntryStandsFor(name, c->itemText(i)).has_value());
        };
        int next = -1;
        for (int step = 1; step <= c->count() && next < 0; ++step)
            if (const int i = (std::max(0, c->currentIndex()) + step) % c->count(); pickable(i))
                next = i;
        if (choice && wasShown(name))
            for (int i = 0; i < c->count(); ++i)
                if (pickable(i) && EntryStandsFor(name, c->itemText(i)) == *wasShown(name))
                    next = i;
        if (next < 0 || next == c->currentIndex())
            continue;
        c->setCurrentIndex(next);
        emit c->activated(next);
        picked << c->objectName() + QStringLiteral(": ") + c->currentText();
    }
    std::map<QString, std::vector<QAbstractButton*>> groups;
    std::vector<QString> order;
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        const auto [name, value] = ChoiceOfButton(b);
        if (name.isEmpty() || !value || !Reachable(b, window))
            continue;
        if (!groups.count(name))
            order.push_back(name);
        groups[name].push_back(b);
    }
    for (const QString& name : order) {
        const std::vector<QAbstractButton*>& buttons = groups[name];
        if (buttons.size() < 2 || !done.insert(name).second)
            continue;
        std::size_t at = 0;
        for (std::size_t i = 0; i < buttons.size(); ++i)
            if (buttons[i]->isChecked())
                at = i + 1;
        if (const std::optional<int> was = wasShown(name))
            for (std::size_t i = 0; i < buttons.size(); ++i)
                if (ChoiceOfButton(buttons[i]).second == was)
                    at = i;
        QAbstractButton* b = buttons[at % buttons.size()];
        b->click();
        picked << b->objectName() + QStringLiteral(": ") + b->text();
    }
    return picked;
}

}  // namespace

QStringList PickOtherChoices(QWidget* window, const std::vector<StoredChoice>* back)
{
    std::set<QString> done;
    return PickIn(window, back, done);
}

QStringList TurnOverOnEveryPage(QWidget* window, const std::vector<StoredChoice>* back)
{
    QStringList turnedOver;
    std::set<QString> turned, picked;
    // Left on the last page turned to, whose OK the user presses next.
    OnEveryPage(
        window,
        [&] {
            for (QAbstractButton* b : TogglersIn(window, turned)) {
                b->click();
                turnedOver << b->objectName() + QStringLiteral(": ") + b->text();
            }
            turnedOver << TurnFlagCombos(window, turned);
            turnedOver << PickIn(window, back, picked);
        },
        false);
    return turnedOver;
}

QStringList ChoiceTakenFaults(const QString& where, const std::vector<StoredChoice>& chosen)
{
    QStringList faults;
    for (const StoredChoice& c : chosen) {
        if (!NamesEntry(c.choice))
            continue;
        const storedflags::Choice* choice = storedflags::ChoiceByName(c.choice);
        if (!choice) {
            faults << where + QStringLiteral(": %1 \"%2\" names %3, which no stored choice is")
                                  .arg(c.control, c.caption, c.choice);
            continue;
        }
        const int taken = storedflags::Read(*choice);
        if (c.value && *c.value == taken)
            continue;
        const QString stored = Settings().GetSetting(Globals().AppTitle, QString::fromLatin1(choice->section),
                                                     QString::fromLatin1(choice->key), QStringLiteral("(none)"));
        faults << where + QStringLiteral(": %1 \"%2\" showed %3 at OK, the program takes %4 (%5 stored \"%6\")")
                              .arg(c.control, c.caption, ValueText(c.value), QString::number(taken),
                                   storedflags::Name(*choice), stored);
    }
    return faults;
}

QStringList ChoiceShownFaults(const QString& where, const std::vector<StoredChoice>& chosen,
                              const std::vector<StoredChoice>& shownAgain)
{
    QStringList faults;
    for (const StoredChoice& c : chosen) {
        const auto again = std::find_if(shownAgain.begin(), shownAgain.end(),
                                        [&](const StoredChoice& s) { return s.choice == c.choice; });
        if (again == shownAgain.end())
            faults << where + QStringLiteral(": %1 \"%2\" (%3) is not shown when the window opens again")
                                  .arg(c.control, c.caption, c.choice);
        else if (again->value != c.value)
            faults << where + QStringLiteral(": %1 \"%2\" (%3) showed %4 at OK, shows %5 \"%6\" when the window opens again")
                                  .arg(c.control, c.caption, c.choice, ValueText(c.value), ValueText(again->value),
                                       again->caption);
    }
    return faults;
}

namespace {

QStringList UnnamedIn(const QWidget* window, const QString& where, const Reach& reach)
{
    QStringList faults;
    const auto marked = [](const QWidget* w) {
        return !w->property(storedflags::kControlProperty).toString().isEmpty() ||
               !w->property(storedflags::kChoiceProperty).toString().isEmpty();
    };
    const auto named = [&](const QWidget* w, const QString& caption, const char* kind) {
        const QString control = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                           : w->objectName();
        faults << where + QStringLiteral(": %1 \"%2\" is %3 the walk cannot judge: it names no stored flag or choice")
                              .arg(control, caption, QString::fromLatin1(kind));
    };
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (!reach(w))
            continue;
        // A stored choice's entry the user can pick whose words stand for no
        // value of the setting: the judge cannot say what it stores.
        if (const auto* c = qobject_cast<const QComboBox*>(w); c && marked(w)) {
            const QString choice = c->property(storedflags::kChoiceProperty).toString();
            const auto* model = qobject_cast<const QStandardItemModel*>(c->model());
            for (int i = 0; NamesEntry(choice) && i < c->count(); ++i) {
                const QStandardItem* item = model ? model->item(i) : nullptr;
                if ((!item || item->isEnabled()) && !EntryStandsFor(choice, c->itemText(i)))
                    faults << where + QStringLiteral(": %1 (%2) offers \"%3\", whose words stand for no value of the setting")
                                          .arg(c->objectName(), choice, c->itemText(i));
            }
        }
        if (marked(w))
            continue;
        if (const auto* b = qobject_cast<const QAbstractButton*>(w); b && b->isCheckable()) {
            named(b, b->text(), qobject_cast<const QCheckBox*>(b) ? "a tick" : "an option");
        } else if (const auto* c = qobject_cast<const QComboBox*>(w)) {
            if (c->isEditable() && c->lineEdit() && numberbox::DeclaredOf(c->lineEdit()))
                continue;
            // An editable box of words (a map series typed or picked) keeps
            // its text, judged as the boxes of text are: no choice of values.
            if (c->isEditable()) {
                bool words = false;
                for (int i = 0; i < c->count() && !words; ++i) {
                    bool number = false;
                    QLocale::c().toDouble(c->itemText(i).trimmed(), &number);
                    words = !number;
                }
                if (words)
                    continue;
            }
            named(c, c->currentText(), "a choice");
        }
    }
    return faults;
}

}  // namespace

QStringList UnnamedChoices(const QWidget* window, const QString& where) { return UnnamedIn(window, where, ReachNow(window)); }

QStringList UnnamedChoices(const QWidget* window, const QString& where, const std::set<const QWidget*>& reached)
{
    return UnnamedIn(window, where, ReachIn(reached));
}

QStringList TickShownFaults(const QString& where, const std::vector<StoredTick>& chosen,
                            const std::vector<StoredTick>& shownAgain)
{
    QStringList faults;
    for (const StoredTick& t : chosen) {
        const auto again = std::find_if(shownAgain.begin(), shownAgain.end(),
                                        [&](const StoredTick& s) { return s.control == t.control && s.flag == t.flag; });
        if (again == shownAgain.end())
            faults << where + QStringLiteral(": %1 \"%2\" is not shown when the window opens again").arg(t.control, t.caption);
        else if (again->ticked != t.ticked)
            faults << where + QStringLiteral(": %1 \"%2\" left %3 at OK shows %4 when the window opens again")
                                  .arg(t.control, t.caption, OnOff(t.ticked), OnOff(again->ticked));
    }
    return faults;
}

}  // namespace crawljudge
