#include "CrawlKeeps.h"

#include "WindowManagerSession.h"

#include "app/draw/windows/frmLabel.h"
#include "app/draw/windows/frmMarkerAdd.h"
#include "app/draw/windows/frmMarkerEdit.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QRadioButton>
#include <QSlider>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QThread>
#include <QTimer>

#include <iostream>
#include <map>
#include <set>

namespace crawlkeeps {
namespace {

// The windows that store a setting, each opened again by the command that
// opened it.
const std::set<QString>& Commands()
{
    static const std::set<QString> commands{
        "mnuToolsOptionsITM", "mnuToolsOptionsContours", "mnuMapOptions", "MapOptions",
        "mnuToolsOptionsColors", "mnuToolsOptionsFolders", "mnuToolsOptionsGPS", "mnuSelFields",
        "SelFields", "mnuOptionsLineWt", "mnuOptionsDatabase", "mnuOptionsProfiler", "mnuOptionsScale",
        // The rest of the Options menu that stores what its window shows.
        "mnuOptCities", "mnuOptionsCache", "mnuOptionsCensusBlocks", "mnuOptDrawOrder", "mnuOptionsToolbar",
        // Outside the Options menu: the field measurements' values.
        "mnuToolsFieldSetVal",
    };
    return commands;
}

// Windows that do not keep what they were given, with the reason they are
// left so; the crawl says what it found and goes on.
const std::map<QString, QString>& KnownFaults()
{
    static const std::map<QString, QString> faults{
    };
    return faults;
}

void SettleFor(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

bool Gone(const QPointer<QWidget>& win)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 3000) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!win || !win->isVisible())
            return true;
        QThread::msleep(5);
    }
    return false;
}

// What each box, tick, choice and list of the window holds, by its kind,
// name and place among its namesakes.
using State = std::map<QString, QString>;

State StateOf(const QWidget* window)
{
    State out;
    std::map<QString, int> seen;
    auto key = [&](const QWidget* w) {
        const QString k = QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
        return k + QLatin1Char('#') + QString::number(seen[k]++);
    };
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (auto* e = qobject_cast<const QLineEdit*>(w)) {
            if (qobject_cast<QAbstractSpinBox*>(e->parentWidget()) || qobject_cast<QComboBox*>(e->parentWidget()))
                continue;
            out[key(w)] = e->text();
        } else if (auto* b = qobject_cast<const QAbstractButton*>(w)) {
            if (b->isCheckable() && (qobject_cast<const QCheckBox*>(b) || qobject_cast<const QRadioButton*>(b)))
                out[key(w) + QLatin1Char(' ') + b->text()] = b->isChecked() ? QStringLiteral("ticked") : QStringLiteral("clear");
        } else if (auto* c = qobject_cast<const QComboBox*>(w)) {
            out[key(w)] = c->currentText();
        } else if (auto* sl = qobject_cast<const QSlider*>(w)) {
            out[key(w)] = QString::number(sl->value());
        } else if (auto* s = qobject_cast<const QAbstractSpinBox*>(w)) {
            out[key(w)] = s->text();
        }
    }
    return out;
}

// A number one step from the one shown, in the box's own last digit.
QString Nudged(const QString& text)
{
    const QString t = text.trimmed();
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    const int places = dot < 0 ? 0 : static_cast<int>(t.size() - dot - 1);
    double step = 1;
    for (int i = 0; i < places; ++i)
        step /= 10;
    return QString::number(t.toDouble() + step, 'f', places);
}

// A tab clicked as the user clicks it (a strip that answers the press, as
// the windows that switch their pages themselves do).
void ClickTab(QTabBar* bar, int index)
{
    const QPoint at = bar->tabRect(index).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(bar, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, bar->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(bar, &release);
    SettleFor(100);
}

// `text` in place of what the box holds, typed key by key as the user
// types it over the box's selected text.
void TypeInto(QLineEdit* e, const QString& text)
{
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(e, &in);
    e->selectAll();
    for (const QChar c : text) {
        QKeyEvent k(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(e, &k);
    }
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(e, &out);
    SettleFor(100);
}

// One new value in one box, as the user types it: the first number box
// given a number one step from its own, else the first tick turned over.
// Says what it did; empty when the window has nothing to change.
QString TypeOne(QWidget* window)
{
    for (QLineEdit* e : window->findChildren<QLineEdit*>()) {
        if (!e->isVisible() || !e->isEnabled() || e->isReadOnly() || qobject_cast<QAbstractSpinBox*>(e->parentWidget()) ||
            qobject_cast<QComboBox*>(e->parentWidget()))
            continue;
        bool ok = false;
        e->text().trimmed().toDouble(&ok);
        if (!ok)
            continue;
        const QString now = Nudged(e->text());
        TypeInto(e, now);
        return QStringLiteral("box ") + (e->objectName().isEmpty() ? QStringLiteral("(unnamed)") : e->objectName()) +
               QStringLiteral(" \"") + now + QLatin1Char('"');
    }
    for (QCheckBox* b : window->findChildren<QCheckBox*>()) {
        // A tick on a page of its own: the page brought to the front, as
        // the user finds it.
        for (QWidget* p = b; p && p != window && !b->isVisible(); p = p->parentWidget())
            if (auto* pages = qobject_cast<QStackedWidget*>(p->parentWidget()))
                pages->setCurrentWidget(p);
        // A page the window shows by hiding the others behind a tab strip
        // of its own: each tab clicked until the tick is shown.
        for (QTabBar* bar : window->findChildren<QTabBar*>()) {
            if (b->isVisible() || !bar->isVisible() || qobject_cast<QTabWidget*>(bar->parentWidget()))
                continue;
            for (int i = 0; i < bar->count() && !b->isVisible(); ++i)
                ClickTab(bar, i);
        }
        if (!b->isVisible() || !b->isEnabled())
            continue;
        b->click();
        SettleFor(100);
        return QStringLiteral("tick \"") + b->text() + QLatin1Char('"') + (b->isChecked() ? " on" : " off");
    }
    // A slider one step on, as the arrow key moves it.
    for (QSlider* sl : window->findChildren<QSlider*>()) {
        if (!sl->isVisible() || !sl->isEnabled() || sl->minimum() == sl->maximum())
            continue;
        sl->triggerAction(sl->value() < sl->maximum() ? QAbstractSlider::SliderSingleStepAdd
                                                      : QAbstractSlider::SliderSingleStepSub);
        SettleFor(100);
        return QStringLiteral("slider ") + sl->objectName() + QStringLiteral(" at ") + QString::number(sl->value());
    }
    return {};
}

// `inside` run on the window `open` brings up, modal (from within its own
// loop) or not; false when no window came.
bool WithWindow(const std::function<void()>& open, const std::function<void(QWidget*)>& inside)
{
    // A window closed a moment ago goes as the program's own loop would
    // delete it: left, the command finds it still loaded and brings up none.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::set<const QWidget*> before;
    for (const QWidget* t : QApplication::topLevelWidgets())
        if (t->isVisible())
            before.insert(t);
    bool done = false;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* m = QApplication::activeModalWidget();
        if (done || !m || before.count(m) || !m->isVisible())
            return;
        done = true;
        poll.stop();
        SettleFor(150);
        inside(m);
    });
    poll.start();
    open();
    poll.stop();
    SettleFor(150);
    if (done)
        return true;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (t->isVisible() && !before.count(t) && !qobject_cast<QMenu*>(t)) {
            done = true;
            inside(t);
            break;
        }
    return done;
}

void PressCancel(QWidget* window)
{
    QPointer<QWidget> win(window);
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        const QString t = b->text().remove(QLatin1Char('&'));
        if (b->isVisible() && b->isEnabled() && (t == "Cancel" || t == "Close")) {
            b->click();
            break;
        }
    }
    if (!Gone(win) && win)
        win->close();
}

enum class Way { OK, Apply, Cancel, Esc, TitleBar };

const char* NameOf(Way way)
{
    switch (way) {
    case Way::OK: return "OK";
    case Way::Apply: return "Apply, then Cancel";
    case Way::Cancel: return "Cancel";
    case Way::Esc: return "Esc";
    case Way::TitleBar: return "the title bar";
    }
    return "";
}

}  // namespace

bool Judged(const QString& command)
{
    return Commands().count(command) > 0;
}

void Judge(const QString& where, const std::function<void()>& open, const QStringList& asked)
{
    // Ticks turned over and kept (by OK or Apply): an odd count is turned
    // back at the end, so the walk after goes on with the settings it had.
    int ticksKept = 0;
    for (const Way way : {Way::OK, Way::Apply, Way::Cancel, Way::Esc, Way::TitleBar}) {
        State expected;
        QString typed, klass, title;
        bool judged = false;
        const bool came = WithWindow(open, [&](QWidget* window) {
            QPointer<QWidget> win(window);
            klass = QString::fromLatin1(window->metaObject()->className());
            title = window->windowTitle();
            const State before = StateOf(window);
            typed = TypeOne(window);
            if (typed.isEmpty() || !win || !win->isVisible()) {
                std::cout << "[ keeps    ] " << where.toStdString() << ": " << klass.toStdString() << " \""
                          << title.toStdString() << "\" not judged for " << NameOf(way)
                          << ": no number box holding a number and no tick or slider to change shown\n";
                if (win)
                    PressCancel(win);
                return;
            }
            const State atClose = StateOf(window);
            const qsizetype told = asked.size();
            // Apply takes what the window holds and leaves it open; Cancel
            // after it gives up nothing Apply took.
            if (way == Way::Apply) {
                QAbstractButton* apply = nullptr;
                for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
                    if (b->isVisible() && b->isEnabled() && b->text().remove(QLatin1Char('&')) == "Apply")
                        apply = b;
                if (!apply) {
                    PressCancel(win);
                    return;
                }
                apply->click();
                SettleFor(150);
                if (!win || !win->isVisible()) {
                    std::cout << "[ keeps    ] " << where.toStdString() << ": " << klass.toStdString()
                              << " closed by Apply; not judged\n";
                    return;
                }
                const State atApply = StateOf(window);
                PressCancel(win);
                if (win && win->isVisible()) {
                    std::cout << "[ keeps    ] " << where.toStdString() << ": " << klass.toStdString()
                              << " stayed after Cancel; not judged\n";
                    return;
                }
                expected = atApply;
                judged = true;
                if (typed.startsWith(QLatin1String("tick")))
                    ++ticksKept;
                return;
            }
            switch (way) {
            case Way::Apply:   // taken above
                return;
            case Way::OK:
            case Way::Cancel: {
                QAbstractButton* button = nullptr;
                for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
                    const QString t = b->text().remove(QLatin1Char('&'));
                    if (b->isVisible() && b->isEnabled() &&
                        (way == Way::OK ? t == "OK" : (t == "Cancel" || t == "Close")))
                        button = b;
                }
                if (!button) {
                    std::cout << "[ keeps    ] " << where.toStdString() << ": " << klass.toStdString() << " has no "
                              << NameOf(way) << " button\n";
                    PressCancel(win);
                    return;
                }
                button->click();
                break;
            }
            case Way::Esc: {
                if (!qobject_cast<QDialog*>(window)) {
                    PressCancel(win);
                    return;
                }
                QWidget* to = window->focusWidget() ? window->focusWidget() : window;
                QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(to, &press);
                break;
            }
            case Way::TitleBar:
                RequestCloseByWindowManager(CurrentWindowManager()->Display(), static_cast<std::uint32_t>(window->winId()));
                break;
            }
            if (!Gone(win)) {
                std::cout << "[ keeps    ] " << where.toStdString() << ": " << klass.toStdString() << " stayed after "
                          << NameOf(way) << " with " << typed.toStdString() << " (messages: "
                          << asked.mid(told).join(" | ").toStdString() << "); not judged\n";
                if (win)
                    PressCancel(win);
                return;
            }
            expected = way == Way::OK ? atClose : before;
            judged = true;
            if (way == Way::OK && typed.startsWith(QLatin1String("tick")))
                ++ticksKept;
        });
        if (!came)
            std::cout << "[ keeps    ] " << where.toStdString() << ": not judged for " << NameOf(way)
                      << ": no window of its own came up\n";
        if (!came || !judged)
            continue;
        QStringList wrong;
        const bool again = WithWindow(open, [&](QWidget* window) {
            const State now = StateOf(window);
            for (const auto& [k, held] : expected) {
                const auto it = now.find(k);
                const QString is = it == now.end() ? QStringLiteral("(gone)") : it->second;
                if (is != held)
                    wrong << k + QStringLiteral(": \"") + is + QStringLiteral("\", not \"") + held + QLatin1Char('"');
            }
            PressCancel(window);
        });
        const QString what = where + QStringLiteral(": ") + klass + QStringLiteral(" \"") + title + QStringLiteral("\" ") +
                             typed + QStringLiteral(", closed by ") + QString::fromLatin1(NameOf(way));
        if (!again) {
            ADD_FAILURE() << what.toStdString() << ": the command did not open it again";
            continue;
        }
        if (wrong.isEmpty()) {
            std::cout << "[ keeps    ] " << what.toStdString() << ": kept\n";
        } else if (const auto known = KnownFaults().find(klass + QLatin1Char('/') + QString::fromLatin1(NameOf(way)));
                   known != KnownFaults().end()) {
            std::cout << "[ known    ] " << what.toStdString() << ": opened again " << wrong.join("; ").toStdString()
                      << " (" << known->second.toStdString() << ")\n";
        } else {
            ADD_FAILURE() << what.toStdString() << ": opened again " << wrong.join("; ").toStdString();
        }
    }
    if (ticksKept % 2 == 1)
        WithWindow(open, [&](QWidget* window) {
            QPointer<QWidget> win(window);
            TypeOne(window);
            for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
                if (win && b->isVisible() && b->isEnabled() && b->text().remove(QLatin1Char('&')) == "OK") {
                    b->click();
                    break;
                }
            if (!Gone(win) && win)
                PressCancel(win);
        });
}

namespace {

// What a marker's window shows of it: its name, ring radius and ticks.
struct MarkerShown {
    QString name, radius;
    bool ring = false, dot = false;
};

template <class F>
MarkerShown ShownBy(const F* f)
{
    return {f->tbxName->text(), f->tbxRingRad->text(), f->ckRing->isChecked(), f->ckDot->isChecked()};
}

// The boxes of `shown` that do not hold what `kept` says, each by name.
QStringList Differences(const MarkerShown& shown, const MarkerShown& kept)
{
    QStringList wrong;
    auto tick = [](bool on) { return on ? QStringLiteral("ticked") : QStringLiteral("clear"); };
    if (shown.name != kept.name)
        wrong << QStringLiteral("tbxName: \"%1\", not \"%2\"").arg(shown.name, kept.name);
    if (shown.radius != kept.radius)
        wrong << QStringLiteral("tbxRingRad: \"%1\", not \"%2\"").arg(shown.radius, kept.radius);
    if (shown.ring != kept.ring)
        wrong << QStringLiteral("ckRing: %1, not %2").arg(tick(shown.ring), tick(kept.ring));
    if (shown.dot != kept.dot)
        wrong << QStringLiteral("ckDot: %1, not %2").arg(tick(shown.dot), tick(kept.dot));
    return wrong;
}

void SetTick(QCheckBox* b, bool on)
{
    if (b->isChecked() != on)
        b->click();
    SettleFor(50);
}

}  // namespace

void JudgeMarkers(const QString& where, const std::function<void()>& openAdd, const std::function<void()>& openEditor)
{
    // A marker no job holds (its name), with a ring and no dot (the window
    // comes with a dot and no ring): what is found again is what was typed.
    const MarkerShown added{QStringLiteral("Keeps Mast 7"), QStringLiteral("3.25"), true, false};
    bool stored = false;
    const bool came = WithWindow(openAdd, [&](QWidget* window) {
        auto* f = qobject_cast<frmMarkerAdd*>(window);
        if (!f) {
            ADD_FAILURE() << where.toStdString() << ": the marker's adding window did not come, "
                          << window->metaObject()->className() << " did";
            PressCancel(window);
            return;
        }
        QPointer<QWidget> win(window);
        TypeInto(f->tbxName, added.name);
        SetTick(f->ckRing, added.ring);
        SetTick(f->ckDot, added.dot);
        TypeInto(f->tbxRingRad, added.radius);
        f->cmdOK->click();
        stored = Gone(win);
        if (!stored) {
            ADD_FAILURE() << where.toStdString() << ": frmMarkerAdd stayed after OK with tbxName \""
                          << added.name.toStdString() << "\", tbxRingRad \"" << added.radius.toStdString() << '"';
            if (win)
                PressCancel(win);
        }
    });
    if (!came)
        ADD_FAILURE() << where.toStdString() << ": the marker's adding window did not come";
    if (!stored)
        return;
    // The editor lists the job's markers in the order they were added: the
    // new one is the last.
    auto inEditor = [&](const std::function<void(frmMarkerEdit*)>& inside) {
        const bool shown = WithWindow(openEditor, [&](QWidget* window) {
            auto* f = qobject_cast<frmMarkerEdit*>(window);
            if (!f) {
                ADD_FAILURE() << where.toStdString() << ": the marker editor did not come, "
                              << window->metaObject()->className() << " did";
                PressCancel(window);
                return;
            }
            QPointer<QWidget> win(window);
            f->nav[3]->click();
            SettleFor(100);
            inside(f);
            if (win && win->isVisible())
                f->cmdClose->click();
            Gone(win);
        });
        if (!shown)
            ADD_FAILURE() << where.toStdString() << ": the marker editor did not come";
    };
    inEditor([&](frmMarkerEdit* f) {
        const QStringList wrong = Differences(ShownBy(f), added);
        if (wrong.isEmpty())
            std::cout << "[ keeps    ] " << where.toStdString() << ": frmMarkerAdd's OK kept, frmMarkerEdit shows it\n";
        else
            ADD_FAILURE() << where.toStdString() << ": frmMarkerAdd's OK, the marker in frmMarkerEdit: "
                          << wrong.join("; ").toStdString();
    });
    // The editor's own store: Edit, new values, Edit (then "Save") again;
    // the window closed and opened as the user opens it.
    const MarkerShown changed{QStringLiteral("Keeps Mast 7 moved"), QStringLiteral("4.75"), true, true};
    bool updated = false;
    inEditor([&](frmMarkerEdit* f) {
        if (f->tbxName->text() != added.name)
            return;   // said above
        f->cmdEdit->click();
        SettleFor(100);
        TypeInto(f->tbxName, changed.name);
        SetTick(f->ckRing, changed.ring);
        SetTick(f->ckDot, changed.dot);
        TypeInto(f->tbxRingRad, changed.radius);
        f->cmdEdit->click();
        SettleFor(150);
        updated = f->cmdEdit->text() == QLatin1String("Edit");
        if (!updated) {
            ADD_FAILURE() << where.toStdString() << ": frmMarkerEdit refused its Update with tbxName \""
                          << changed.name.toStdString() << "\", tbxRingRad \"" << changed.radius.toStdString() << '"';
            f->cmdClose->click();   // the window's Cancel while it saves
            SettleFor(100);
        }
    });
    if (!updated)
        return;
    inEditor([&](frmMarkerEdit* f) {
        const QStringList wrong = Differences(ShownBy(f), changed);
        if (wrong.isEmpty())
            std::cout << "[ keeps    ] " << where.toStdString() << ": frmMarkerEdit's Update kept\n";
        else
            ADD_FAILURE() << where.toStdString() << ": frmMarkerEdit's Update, opened again: "
                          << wrong.join("; ").toStdString();
    });
}

void JudgeLabels(const QString& where, const std::function<void()>& open)
{
    // A label no job holds: its text, a box of its own size (the window
    // offers 2.5 by 1) and a transparent background (it offers none).
    const QString text = QStringLiteral("Keeps label 7B");
    const QString width = QStringLiteral("3.5"), height = QStringLiteral("1.25");
    bool saved = false;
    const bool came = WithWindow(open, [&](QWidget* window) {
        auto* f = qobject_cast<frmLabel*>(window);
        if (!f) {
            ADD_FAILURE() << where.toStdString() << ": the label tool did not come, " << window->metaObject()->className()
                          << " did";
            PressCancel(window);
            return;
        }
        QPointer<QWidget> win(window);
        f->cmdAddNew->click();
        SettleFor(100);
        f->tbxLabel->setFocus(Qt::MouseFocusReason);
        f->tbxLabel->selectAll();
        for (const QChar c : text) {
            QKeyEvent k(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(f->tbxLabel, &k);
        }
        TypeInto(f->tbxWidth, width);
        TypeInto(f->tbxHeight, height);
        SetTick(f->CkTransparent, true);
        saved = f->cmdSave->isEnabled();
        if (!saved)
            ADD_FAILURE() << where.toStdString() << ": frmLabel's Save greyed with tbxLabel \"" << text.toStdString()
                          << "\", tbxWidth \"" << width.toStdString() << "\", tbxHeight \"" << height.toStdString() << '"';
        else
            f->cmdSave->click();
        SettleFor(150);
        if (win)
            f->cmdClose->click();
        Gone(win);
    });
    if (!came)
        ADD_FAILURE() << where.toStdString() << ": the label tool did not come";
    if (!saved)
        return;
    // The label saved last is the collection's last.
    const bool again = WithWindow(open, [&](QWidget* window) {
        auto* f = qobject_cast<frmLabel*>(window);
        if (!f) {
            ADD_FAILURE() << where.toStdString() << ": the label tool did not come again";
            PressCancel(window);
            return;
        }
        QPointer<QWidget> win(window);
        f->cmdLabel[3]->click();
        SettleFor(100);
        QStringList wrong;
        if (f->tbxLabel->toPlainText() != text)
            wrong << QStringLiteral("tbxLabel: \"%1\", not \"%2\"").arg(f->tbxLabel->toPlainText(), text);
        if (f->tbxWidth->text() != width)
            wrong << QStringLiteral("tbxWidth: \"%1\", not \"%2\"").arg(f->tbxWidth->text(), width);
        if (f->tbxHeight->text() != height)
            wrong << QStringLiteral("tbxHeight: \"%1\", not \"%2\"").arg(f->tbxHeight->text(), height);
        if (!f->CkTransparent->isChecked())
            wrong << QStringLiteral("CkTransparent: clear, not ticked");
        if (wrong.isEmpty())
            std::cout << "[ keeps    ] " << where.toStdString() << ": frmLabel's Save kept\n";
        else
            ADD_FAILURE() << where.toStdString() << ": frmLabel after Save, opened again: " << wrong.join("; ").toStdString();
        if (win)
            f->cmdClose->click();
        Gone(win);
    });
    if (!again)
        ADD_FAILURE() << where.toStdString() << ": the label tool did not come again";
}

}  // namespace crawlkeeps
