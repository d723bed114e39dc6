#include "tests/integration/windows/CrawlKeyReach.h"
#include "tests/integration/windows/CrawlJudge.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>

#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <vector>

// Qt's own road for a key the window system hands on: the shortcut map first
// (the menu bar's letters and the buttons' access keys are shortcuts), the
// focus widget after. QtGui exports it for Qt's test library.
bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods, const QString& text,
                                  bool autorep, ushort count);

namespace crawlkeys {

namespace {

using crawljudge::Drain;

void Press(QWidget* to, Qt::Key key, Qt::KeyboardModifiers mods, const QString& text = {})
{
    QPointer<QWidget> w(to);
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(to, &press);
    if (w) {
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QApplication::sendEvent(w, &release);
    }
}

QString Named(const QWidget* w)
{
    QString n = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        n += QLatin1Char('(') + w->objectName() + QLatin1Char(')');
    if (auto* b = qobject_cast<const QAbstractButton*>(w); b && !b->text().isEmpty())
        n += QStringLiteral(" \"") + b->text() + QLatin1Char('"');
    return n;
}

// Inside a control Qt composes of others (a spin box's edit, a combo box's
// list, a calendar's buttons, a tab strip's scroll arrows), inside a list's
// cells (an editor, a widget shown in a cell), or in a menu or tool bar.
bool InsideAnother(const QWidget* w, const QWidget* window)
{
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget()) {
        if (qobject_cast<const QAbstractSpinBox*>(p) || qobject_cast<const QComboBox*>(p) ||
            qobject_cast<const QCalendarWidget*>(p) || qobject_cast<const QTabBar*>(p) ||
            qobject_cast<const QAbstractItemView*>(p) || qobject_cast<const QScrollBar*>(p) ||
            qobject_cast<const QMenu*>(p) || qobject_cast<const QMenuBar*>(p) || qobject_cast<const QToolBar*>(p))
            return true;
    }
    return false;
}

// A control a keyboard user is to reach: what the user sees and can use.
bool Judged(const QWidget* w, const QWidget* window)
{
    if (w->isWindow() || w->window() != window || !w->isVisible() || !w->isEnabled() || InsideAnother(w, window))
        return false;
    if (qobject_cast<const QScrollBar*>(w) || qobject_cast<const QHeaderView*>(w))
        return false;
    if (auto* bar = qobject_cast<const QTabBar*>(w))
        return bar->count() > 1;
    return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w) ||
           qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QAbstractSlider*>(w);
}

std::vector<QWidget*> JudgedControls(QWidget* window)
{
    std::vector<QWidget*> out;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (Judged(w, window))
            out.push_back(w);
    return out;
}

// The controls the focus stands in when it is on `f`: `f` and each control
// round it whose part it is (a spin box round its edit).
void MarkReached(const QWidget* f, const QWidget* window, std::set<const QWidget*>& reached)
{
    for (const QWidget* p = f; p && p != window; p = p->parentWidget())
        reached.insert(p);
}

// The controls the focus stands on going round the window by `key`, from
// the first that takes it, until it is back or has gone round once more
// than the window has controls.
std::set<const QWidget*> Round(QWidget* window, Qt::Key key, Qt::KeyboardModifiers mods)
{
    std::set<const QWidget*> reached;
    QPointer<QWidget> win(window);
    std::vector<QWidget*> takers;
    for (QWidget* w : window->findChildren<QWidget*>())
        if (!w->isWindow() && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
            w->window() == window)
            takers.push_back(w);
    if (takers.empty())
        return reached;
    takers.front()->setFocus(Qt::TabFocusReason);
    Drain();
    const std::size_t bound = takers.size() + 2;
    for (std::size_t i = 0; i <= bound && win && win->isVisible(); ++i) {
        // The window's own focus: the window manager may not yet have
        // given the window the keys the judge asked for.
        QWidget* f = win->focusWidget();
        if (!f || f->window() != window)
            break;
        MarkReached(f, window, reached);
        Press(f, key, mods);
        Drain();
    }
    return reached;
}

// A choice of an exclusive set (option buttons, or checkable buttons of an
// exclusive group) is reached with its set: the arrows move between them,
// Tab only onto the one chosen.
bool SetReached(const QWidget* w, const std::set<const QWidget*>& reached)
{
    auto* r = qobject_cast<const QAbstractButton*>(w);
    if (!r || !r->isCheckable())
        return false;
    std::vector<const QAbstractButton*> set;
    if (QButtonGroup* g = r->group(); g && g->exclusive()) {
        for (const QAbstractButton* b : g->buttons())
            set.push_back(b);
    } else if (qobject_cast<const QRadioButton*>(r) && r->autoExclusive() && r->parentWidget()) {
        for (const QRadioButton* b : r->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly))
            if (b->autoExclusive())
                set.push_back(b);
    }
    for (const QAbstractButton* b : set)
        if (b != w && reached.count(b))
            return true;
    return false;
}

struct AccessKey {
    QChar key;
    QString on;   // the control or item it is shown on
};

// The access keys shown on the window's controls, and the controls each
// leads to.
std::vector<std::pair<AccessKey, const QWidget*>> ControlKeys(QWidget* window)
{
    std::vector<std::pair<AccessKey, const QWidget*>> out;
    for (QWidget* w : JudgedControls(window)) {
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            if (const QChar k = AccessKeyOf(b->text()); !k.isNull())
                out.push_back({{k, Named(b)}, b});
        } else if (auto* bar = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < bar->count(); ++i)
                if (const QChar k = AccessKeyOf(bar->tabText(i)); !k.isNull() && bar->isTabEnabled(i) && bar->isTabVisible(i))
                    out.push_back({{k, Named(bar) + QStringLiteral(" tab \"") + bar->tabText(i) + QLatin1Char('"')}, bar});
        }
    }
    for (QLabel* l : window->findChildren<QLabel*>()) {
        if (l->window() != window || !l->isVisible() || InsideAnother(l, window))
            continue;
        const QChar k = AccessKeyOf(l->text());
        if (k.isNull() || l->textFormat() == Qt::RichText)
            continue;
        out.push_back({{k, QStringLiteral("QLabel \"") + l->text() + QLatin1Char('"')}, l->buddy()});
    }
    return out;
}

QList<QMenuBar*> MenuBarsOf(QWidget* window)
{
    QList<QMenuBar*> bars;
    for (QMenuBar* b : window->findChildren<QMenuBar*>())
        if (b->window() == window)
            bars << b;
    return bars;
}

// Items of one menu (or bar) that share an access key.
void MenuClashes(const QString& where, const QString& menuName, const QList<QAction*>& actions, QStringList& out,
                 std::set<const QMenu*>& seen)
{
    std::map<QChar, QStringList> byKey;
    for (QAction* a : actions) {
        if (a->isSeparator() || !a->isVisible())
            continue;
        if (const QChar k = AccessKeyOf(a->text()); !k.isNull())
            byKey[k.toLower()] << QLatin1Char('"') + a->text() + QLatin1Char('"');
        if (QMenu* sub = a->menu(); sub && !seen.count(sub)) {
            seen.insert(sub);
            MenuClashes(where, a->text(), sub->actions(), out, seen);
        }
    }
    for (const auto& [k, items] : byKey)
        if (items.size() > 1)
            out << where + QStringLiteral(": menu \"") + menuName + QStringLiteral("\": the access key ") + k.toUpper() +
                       QStringLiteral(" is on ") + items.join(QStringLiteral(" and ")) +
                       QStringLiteral(": it moves between them and opens none");
}

QString Text(const QWidget* box)
{
    if (auto* e = qobject_cast<const QLineEdit*>(box))
        return e->text();
    if (auto* t = qobject_cast<const QPlainTextEdit*>(box))
        return t->toPlainText();
    if (auto* t = qobject_cast<const QTextEdit*>(box))
        return t->toPlainText();
    return {};
}

void GiveBack(QWidget* box, const QString& text)
{
    if (auto* e = qobject_cast<QLineEdit*>(box))
        e->setText(text);
    else if (auto* t = qobject_cast<QPlainTextEdit*>(box))
        t->setPlainText(text);
    else if (auto* t = qobject_cast<QTextEdit*>(box))
        t->setPlainText(text);
}

// The boxes the user types into, each with the control it belongs to (a
// spin box's or combo box's edit under the spin box or combo box).
std::vector<std::pair<QWidget*, QWidget*>> TypedBoxes(QWidget* window)
{
    std::vector<std::pair<QWidget*, QWidget*>> out;
    for (QWidget* w : JudgedControls(window)) {
        if (auto* e = qobject_cast<QLineEdit*>(w); e && !e->isReadOnly())
            out.push_back({e, e});
        else if (auto* s = qobject_cast<QAbstractSpinBox*>(w); s && !s->isReadOnly()) {
            if (auto* e = s->findChild<QLineEdit*>())
                out.push_back({e, s});
        } else if (auto* c = qobject_cast<QComboBox*>(w); c && c->isEditable() && c->lineEdit())
            out.push_back({c->lineEdit(), c});
        else if (auto* t = qobject_cast<QPlainTextEdit*>(w); t && !t->isReadOnly())
            out.push_back({t, t});
        else if (auto* t = qobject_cast<QTextEdit*>(w); t && !t->isReadOnly())
            out.push_back({t, t});
    }
    return out;
}

// A key typed as the window system hands it on: a shortcut it matches takes
// it, else the widget gets it.
void Type(QWidget* to, QChar letter, Qt::KeyboardModifiers mods)
{
    QPointer<QWidget> w(to);
    const QString text(letter.toLower());
    const auto key = static_cast<Qt::Key>(letter.toUpper().unicode());
    if (!qt_sendShortcutOverrideEvent(to, 0, key, mods, text, false, 1) && w) {
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(w, &press);
    }
    if (w) {
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        QApplication::sendEvent(w, &release);
    }
}

// The modifiers Qt holds as pressed given back to none (the road above
// takes them from each key it is given).
void ModifiersLetGo()
{
    QObject nobody;
    qt_sendShortcutOverrideEvent(&nobody, 0, Qt::Key_Shift, Qt::NoModifier, QString(), false, 1);
}

QString Caption(const QAction* a) { return QLatin1Char('"') + a->text() + QLatin1Char('"'); }

// What a key did among the menus: the item a menu (or the bar) says it
// triggered, the shortcuts it fired elsewhere (taken before they ran), and
// the menu in front after it.
struct Outcome {
    QPointer<QAction> triggered;
    QStringList shortcuts;
    QPointer<QMenu> opened;
};

// Takes every shortcut but the menu bar's own, naming what it went to.
class ShortcutsHeld final : public QObject {
public:
    ShortcutsHeld(const QObject* bar, QStringList& taken) : bar_(bar), taken_(taken) { qApp->installEventFilter(this); }
    ~ShortcutsHeld() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() != QEvent::Shortcut || o == bar_)
            return false;
        if (auto* a = qobject_cast<QAction*>(o))
            taken_ << QStringLiteral("the item ") + Caption(a);
        else if (auto* w = qobject_cast<QWidget*>(o))
            taken_ << Named(w);
        else
            taken_ << QString::fromLatin1(o->metaObject()->className());
        return true;
    }

private:
    const QObject* bar_;
    QStringList& taken_;
};

// `letter` typed to `to` with the effect of every item of `within` held
// back: their signals blocked (a checked item's state given back after).
Outcome Press(QWidget* to, QChar letter, Qt::KeyboardModifiers mods, QMenuBar* bar, const std::vector<QMenu*>& path,
              QMenu* within)
{
    Outcome out;
    std::vector<std::unique_ptr<QSignalBlocker>> held;
    std::vector<std::pair<QPointer<QAction>, bool>> checked;
    if (within)
        for (QAction* a : within->actions())
            if (!a->menu()) {
                held.push_back(std::make_unique<QSignalBlocker>(a));
                checked.emplace_back(a, a->isChecked());
            }
    QObject watcher;
    const auto note = [&out](QAction* a) {
        if (!out.triggered)
            out.triggered = a;
    };
    QObject::connect(bar, &QMenuBar::triggered, &watcher, note);
    for (QMenu* m : path)
        QObject::connect(m, &QMenu::triggered, &watcher, note);
    {
        ShortcutsHeld shortcuts(bar, out.shortcuts);
        Type(to, letter, mods);
        Drain();
    }
    for (const auto& [a, was] : checked)
        if (a && a->isChecked() != was)
            a->setChecked(was);
    out.opened = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return out;
}

// What an outcome did instead of what the key's item was to do (the menu
// the key was typed in, still open, is no menu it opened).
QString Instead(const Outcome& o, const QMenu* expected, const QMenu* typedIn = nullptr)
{
    QStringList did;
    if (o.triggered)
        did << QStringLiteral("triggered ") + Caption(o.triggered);
    for (const QString& s : o.shortcuts)
        did << QStringLiteral("went to ") + s;
    if (o.opened && o.opened != expected && o.opened != typedIn && o.opened->menuAction())
        did << QStringLiteral("opened the menu ") + Caption(o.opened->menuAction());
    return did.isEmpty() ? QStringLiteral("did nothing") : did.join(QStringLiteral(" and "));
}

void CloseMenus(QMenuBar* bar)
{
    for (int i = 0; i < 16 && QApplication::activePopupWidget(); ++i) {
        QApplication::activePopupWidget()->close();
        Drain();
    }
    // The bar keeps the keys after its menu went; Esc gives them back to
    // the control that had them, as the user's second Esc does.
    if (bar && bar->hasFocus()) {
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(bar, &esc);
        Drain();
    }
}

bool MadeActive(QWidget* window)
{
    if (QApplication::activeWindow() == window)
        return true;
    window->activateWindow();
    QElapsedTimer bound;
    bound.start();
    while (QApplication::activeWindow() != window && bound.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return QApplication::activeWindow() == window;
}

// The items of a menu whose access key is theirs alone (a shared one is the
// clash judge's), shown and enabled.
std::vector<std::pair<QAction*, QChar>> KeyedItems(const QList<QAction*>& actions)
{
    std::map<QChar, int> uses;
    for (const QAction* a : actions)
        if (!a->isSeparator() && a->isVisible())
            if (const QChar k = AccessKeyOf(a->text()); !k.isNull())
                ++uses[k.toLower()];
    std::vector<std::pair<QAction*, QChar>> out;
    for (QAction* a : actions)
        if (!a->isSeparator() && a->isVisible() && a->isEnabled())
            if (const QChar k = AccessKeyOf(a->text()); !k.isNull() && uses[k.toLower()] == 1)
                out.emplace_back(a, k);
    return out;
}

QString PathName(const QStringList& path)
{
    QStringList names;
    for (const QString& c : path)
        names << QLatin1Char('"') + c + QLatin1Char('"');
    return names.join(QStringLiteral(" > "));
}

QAction* ItemCaptioned(const QList<QAction*>& actions, const QString& caption)
{
    for (QAction* a : actions)
        if (!a->isSeparator() && a->isVisible() && a->text() == caption)
            return a;
    return nullptr;
}

// A menu's road is kept by its items' captions: a menu that fills itself as
// it opens makes its items anew each time.
class MenuKeys {
public:
    MenuKeys(QWidget* window, QMenuBar* bar, const QString& where) : window_(window), bar_(bar), where_(where) {}

    QStringList Walk(int* judged)
    {
        judged_ = judged;
        QStringList tops;
        for (const auto& [top, key] : KeyedItems(bar_->actions()))
            if (top->menu())
                tops << top->text();
        for (const QString& top : tops)
            WalkMenu({top}, 0);
        CloseMenus(bar_);
        ModifiersLetGo();
        return faults_;
    }

private:
    // The menus of `path` opened by their keys, the menus returned (empty,
    // a fault said, where one did not open).
    std::vector<QMenu*> Open(const QStringList& path)
    {
        CloseMenus(bar_);
        if (!window_ || !MadeActive(window_)) {
            Say(PathName(path.mid(0, 1)) + QStringLiteral(": the window could not be made the active one, its keys not pressed"));
            return {};
        }
        QWidget* at = QApplication::focusWidget();
        if (!at || at->window() != window_)
            at = window_;
        std::vector<QMenu*> menus;
        for (qsizetype i = 0; i < path.size(); ++i) {
            QAction* item = ItemCaptioned(i == 0 ? bar_->actions() : menus.back()->actions(), path[i]);
            if (!item || !item->menu())
                return {};
            QMenu* to = item->menu();
            const QChar key = AccessKeyOf(path[i]);
            const Outcome o = i == 0 ? Press(at, key, Qt::AltModifier, bar_, menus, nullptr)
                                     : Press(menus.back(), key, Qt::NoModifier, bar_, menus, menus.back());
            if (o.opened != to || !o.triggered.isNull() || !o.shortcuts.isEmpty()) {
                Say(PathName(path.mid(0, i + 1)) + QStringLiteral(": ") +
                    (i == 0 ? QStringLiteral("Alt+") + key.toUpper() : QStringLiteral("its access key ") + key.toUpper()) +
                    QStringLiteral(" ") + Instead(o, to, menus.empty() ? nullptr : menus.back()) +
                    QStringLiteral(", where it opens its menu"));
                return {};
            }
            menus.push_back(to);
        }
        return menus;
    }

    void WalkMenu(const QStringList& path, int depth)
    {
        QStringList submenus;
        for (std::size_t at = 0;; ++at) {
            const std::vector<QMenu*> menus = Open(path);
            if (menus.empty())
                return;
            QMenu* menu = menus.back();
            const std::vector<std::pair<QAction*, QChar>> items = KeyedItems(menu->actions());
            if (at >= items.size())
                break;
            const auto [item, key] = items[at];
            const QString caption = item->text();
            QPointer<QMenu> sub = item->menu();
            const bool hasMenu = !sub.isNull();
            const Outcome o = Press(menu, key, Qt::NoModifier, bar_, menus, menu);
            if (judged_)
                ++*judged_;
            QStringList to(path);
            to << caption;
            // The item (or its menu) judged by its caption: the menu may
            // have made its items anew meanwhile.
            const bool itsItem = (o.triggered && o.triggered->text() == caption) ||
                                 (!o.triggered && o.shortcuts == QStringList{QStringLiteral("the item \"") + caption + QLatin1Char('"')});
            const bool fine = hasMenu ? sub && o.opened == sub && !o.triggered && o.shortcuts.isEmpty()
                                      : itsItem && (!o.triggered || o.shortcuts.isEmpty());
            if (!fine)
                Say(PathName(to) + QStringLiteral(": its access key ") + key.toUpper() + QLatin1Char(' ') +
                    (hasMenu ? Instead(o, sub, menu) + QStringLiteral(", where it opens its menu")
                     : itsItem ? QStringLiteral("triggered it but also ") + Instead({{}, o.shortcuts, {}}, nullptr)
                               : Instead(o, nullptr, menu) + QStringLiteral(", where it triggers the item")));
            else if (hasMenu && depth < 4)
                submenus << caption;
        }
        for (const QString& s : submenus)
            WalkMenu(QStringList(path) << s, depth + 1);
    }

    void Say(const QString& fault) { faults_ << where_ + QStringLiteral(": menu ") + fault; }

    QPointer<QWidget> window_;
    QMenuBar* bar_;
    QString where_;
    QStringList faults_;
    int* judged_ = nullptr;
};

// A tab clicked as the user clicks it; a window the click opened modally is
// closed again (the input walk judges what a click on a tab opens).
void TurnTo(QTabBar* bar, int tab)
{
    QPointer<QWidget> modalBefore = QApplication::activeModalWidget();
    QTimer closer;
    closer.setInterval(50);
    QObject::connect(&closer, &QTimer::timeout, [&] {
        if (QWidget* m = QApplication::activeModalWidget(); m && m != modalBefore)
            m->close();
    });
    closer.start();
    const QPoint at = bar->tabRect(tab).center();
    QPointer<QTabBar> b(bar);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        if (!b)
            break;
        QMouseEvent e(type, at, bar->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(bar, &e);
    }
    Drain();
}

// Every page reached by turning the window's tab strips (nested too), each
// judged; every strip turned back to the tab it showed.
void OtherPages(QWidget* window, const QString& page, std::set<const QTabBar*>& seen,
                const std::function<void(const QString&)>& judge)
{
    QPointer<QWidget> win(window);
    std::vector<QPointer<QTabBar>> strips;
    for (QTabBar* bar : window->findChildren<QTabBar*>())
        if (!seen.count(bar) && bar->window() == window && bar->isVisible() && bar->isEnabled() && bar->count() > 1)
            strips.emplace_back(bar);
    for (const QPointer<QTabBar>& bar : strips) {
        if (!bar || seen.count(bar.data()) || !bar->isVisible())
            continue;
        seen.insert(bar.data());
        const int shown = bar->currentIndex();
        for (int tab = 0; bar && win && win->isVisible() && tab < bar->count(); ++tab) {
            if (tab == shown || !bar->isTabEnabled(tab) || !bar->isTabVisible(tab))
                continue;
            TurnTo(bar, tab);
            if (!bar || !win || !win->isVisible() || bar->currentIndex() != tab)
                continue;
            const QString here = (page.isEmpty() ? QString() : page + QStringLiteral(" > ")) + QLatin1Char('"') +
                                 bar->tabText(tab).remove(QLatin1Char('&')) + QLatin1Char('"');
            judge(here);
            OtherPages(window, here, seen, judge);
        }
        if (bar && win && win->isVisible())
            TurnTo(bar, shown);
    }
}

}  // namespace

QChar AccessKeyOf(const QString& caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&'))
            continue;
        if (caption[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return caption[i + 1].isSpace() ? QChar() : caption[i + 1];
    }
    return {};
}

QStringList UnreachedControls(QWidget* window, const QString& where)
{
    QStringList out;
    QPointer<QWidget> win(window);
    QPointer<QWidget> focusBefore = QApplication::focusWidget();
    const std::vector<QWidget*> before = JudgedControls(window);
    std::vector<QPointer<QWidget>> controls(before.begin(), before.end());
    const std::set<const QWidget*> forward = Round(window, Qt::Key_Tab, Qt::NoModifier);
    if (!win || !win->isVisible())
        return out;
    const std::set<const QWidget*> back = Round(window, Qt::Key_Backtab, Qt::ShiftModifier);
    if (!win || !win->isVisible())
        return out;
    std::set<const QWidget*> byKey;
    for (const auto& [key, to] : ControlKeys(window))
        if (to) {
            byKey.insert(to);
            if (QWidget* proxy = to->focusProxy())
                byKey.insert(proxy);
        }
    for (const QPointer<QWidget>& c : controls) {
        if (!c || !Judged(c, window) || byKey.count(c))
            continue;
        const bool fwd = forward.count(c) || SetReached(c, forward);
        const bool bwd = back.count(c) || SetReached(c, back);
        if (fwd && bwd)
            continue;
        const QString how = !fwd && !bwd ? QStringLiteral("reached neither by Tab nor by Shift+Tab")
                            : !fwd       ? QStringLiteral("reached by Shift+Tab but not by Tab")
                                         : QStringLiteral("reached by Tab but not by Shift+Tab");
        out << where + QStringLiteral(": ") + Named(c) + QStringLiteral(": ") + how +
                   QStringLiteral(", and no access key is shown on it");
    }
    if (focusBefore && focusBefore->window() == window && focusBefore->isVisible())
        focusBefore->setFocus(Qt::OtherFocusReason);
    return out;
}

QStringList AccessKeyClashes(QWidget* window, const QString& where)
{
    QStringList out;
    std::set<const QMenu*> seen;
    std::map<QChar, QStringList> byKey;
    for (QMenuBar* bar : MenuBarsOf(window)) {
        if (!bar->isVisible())
            continue;
        MenuClashes(where, QStringLiteral("(the menu bar)"), bar->actions(), out, seen);
        for (QAction* a : bar->actions())
            if (const QChar k = AccessKeyOf(a->text()); !k.isNull() && a->isVisible() && !a->isSeparator())
                byKey[k.toLower()] << QStringLiteral("the menu \"") + a->text() + QLatin1Char('"');
    }
    for (const auto& [key, to] : ControlKeys(window)) {
        byKey[key.key.toLower()] << key.on;
        if (!to && key.on.startsWith(QLatin1String("QLabel")))
            out << where + QStringLiteral(": ") + key.on + QStringLiteral(": its access key ") + key.key.toUpper() +
                       QStringLiteral(" goes to no control");
    }
    for (const auto& [k, on] : byKey) {
        // A bar's menus share no key with each other (said above); one shared
        // with a control of the window is this window's clash.
        if (on.size() > 1 && on.filter(QStringLiteral("the menu \"")).size() < on.size())
            out << where + QStringLiteral(": the access key ") + k.toUpper() + QStringLiteral(" is on ") +
                       on.join(QStringLiteral(" and ")) + QStringLiteral(": Alt+") + k.toUpper() +
                       QStringLiteral(" reaches neither at once");
    }
    return out;
}

QStringList AltLettersTyped(QWidget* window, const QString& where)
{
    QStringList out;
    QPointer<QWidget> win(window);
    std::set<QChar> used;
    for (const auto& [key, to] : ControlKeys(window))
        used.insert(key.key.toLower());
    for (QMenuBar* bar : MenuBarsOf(window))
        for (QAction* a : bar->actions())
            if (const QChar k = AccessKeyOf(a->text()); !k.isNull())
                used.insert(k.toLower());
    QChar letter;
    for (const char c : {'q', 'j', 'z', 'x', 'k', 'y', 'w', 'v'})
        if (!used.count(QLatin1Char(c))) {
            letter = QLatin1Char(c);
            break;
        }
    if (letter.isNull())
        return out;
    const Qt::Key key = static_cast<Qt::Key>(Qt::Key_A + (letter.unicode() - 'a'));
    QPointer<QWidget> focusBefore = QApplication::focusWidget();
    for (const auto& [box, control] : TypedBoxes(window)) {
        QPointer<QWidget> b(box);
        if (!win || !win->isVisible() || !b || !b->isVisible())
            break;
        b->setFocus(Qt::TabFocusReason);
        const QString before = Text(b);
        Press(b, key, Qt::AltModifier, QString(letter));
        Drain();
        if (!b)
            continue;
        if (const QString after = Text(b); after != before) {
            out << where + QStringLiteral(": ") + Named(control) + QStringLiteral(": Alt+") + letter.toUpper() +
                       QStringLiteral(", no access key of the window, typed into the box: \"") + before +
                       QStringLiteral("\" became \"") + after + QLatin1Char('"');
            GiveBack(b, before);
        }
    }
    if (focusBefore && win && focusBefore->window() == window && focusBefore->isVisible())
        focusBefore->setFocus(Qt::OtherFocusReason);
    return out;
}

QStringList MenuKeyFaults(QWidget* window, const QString& where, int* judged)
{
    QStringList out;
    QPointer<QWidget> win(window);
    QPointer<QWidget> focusBefore = QApplication::focusWidget();
    for (QMenuBar* bar : MenuBarsOf(window))
        if (win && win->isVisible() && bar->isVisible())
            out << MenuKeys(window, bar, where).Walk(judged);
    if (focusBefore && win && focusBefore->window() == window && focusBefore->isVisible())
        focusBefore->setFocus(Qt::OtherFocusReason);
    return out;
}

QStringList KeyReachFaults(QWidget* window, const QString& where)
{
    QPointer<QWidget> win(window);
    QStringList out;
    std::set<QString> said;
    // A fault the page shown first had is said once, not again on each page.
    const auto judge = [&](const QString& page) {
        if (!page.isEmpty())
            std::cout << "[ reach on ] " << where.toStdString() << ": the page of tab " << page.toStdString() << "\n";
        const QString on = page.isEmpty() ? QString() : QStringLiteral(" (on the page of tab ") + page + QLatin1Char(')');
        QStringList found = AccessKeyClashes(window, where);
        if (win && win->isVisible())
            found << AltLettersTyped(window, where);
        if (win && win->isVisible())
            found << UnreachedControls(window, where);
        for (const QString& f : found)
            if (said.insert(f).second)
                out << f + on;
    };
    judge({});
    if (win && win->isVisible())
        out << MenuKeyFaults(window, where);
    std::set<const QTabBar*> seen;
    if (win && win->isVisible())
        OtherPages(window, {}, seen, judge);
    return out;
}

}  // namespace crawlkeys
