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
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>

#include <map>
#include <memory>
#include <set>
#include <vector>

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

QStringList KeyReachFaults(QWidget* window, const QString& where)
{
    QPointer<QWidget> win(window);
    QStringList out = AccessKeyClashes(window, where);
    if (win && win->isVisible())
        out << AltLettersTyped(window, where);
    if (win && win->isVisible())
        out << UnreachedControls(window, where);
    return out;
}

}  // namespace crawlkeys
