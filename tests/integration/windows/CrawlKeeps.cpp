#include "CrawlKeeps.h"
#include "CrawlSettle.h"

#include "CrawlJudge.h"
#include "WindowManagerSession.h"

#include "app/core/AppFolders.h"
#include "app/core/modFormState.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/dbeditor/frmEditDatabase.h"
#include "app/draw/windows/frmLabel.h"
#include "app/draw/windows/frmMarkerAdd.h"
#include "app/draw/windows/frmMarkerEdit.h"
#include "app/jobs/JobHooks.h"
#include "app/map/files/JobMapFiles.h"
#include "app/map/windows/frmEditCityLic.h"
#include "app/map/windows/frmShapeFiles.h"
#include "app/options/frmSelectCity.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/Dialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCryptographicHash>
#include <QDialog>
#include <QDir>
#include <QDateTime>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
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
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <shapefil.h>

#include <iostream>
#include <map>
#include <set>
#include <vector>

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
        "mnuOptionsCache", "mnuOptionsCensusBlocks", "mnuOptDrawOrder", "mnuOptionsToolbar",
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

}  // namespace

// The storing windows the crawl does not open again to compare what they
// stored, by title, each with its reason: the judge changes one number, one
// tick or one slider, and these show none it can change.
const std::map<QString, QString>& NotReopenedWindows()
{
    static const std::map<QString, QString> windows{
        {"Cache Folder", "its box holds a folder, and OK refuses one that does not exist; what OK stores is held by FolderItmTest.MissingFoldersAreNamedAndMadeOnlyWhenAsked"},
        {"Folders", "its boxes hold folders, and OK refuses one that does not exist; what OK stores is held by FolderItmTest.MissingFoldersAreNamedAndMadeOnlyWhenAsked"},
        {"Search and Display Options", "it edits the column tables in memory, which reach the settings at the program's exit, not at OK; held by FieldOptionsTest.OkWritesTheListOrderAndCancelWritesNothing"},
        {"Drawing Order", "its one choice is the order of its list (Move Up, Move Down); the draw-order file its OK and Apply write is held by DrawOrderDialog.ListsTheOrderTopDownAndApplyWritesPlacesFromTheTop and CancelAfterApplyKeepsTheAppliedOrder"},
        {"Scales", "its boxes show scales with thousands' separators (\"24,000\"), not numbers the judge steps; what OK stores is held by MapScalesTest.DefaultsAndOkWriteTheFileTheMapReads"},
        {"Create an AM Station:", "its OK adds the station it shows to the job as a new What-If station, each press another, so opened again it offers a new station, not the one stored; the station OK stores, with its row in the job's table, is held by AmMapCenterStation.OkKeepsTheStationAndItsContour"},
        {"Short Station Info:", "it is reached through a row of the contour short list, whose station record its OK stores into the job under that row's key; what OK stores, opened again, is held by EditShort.OkKeepsWhatWasTypedForTheNextOpeningAndCancelKeepsNothing"},
        {"Add Markers", "each OK adds another marker to the job, so opened again it offers a new one; the marker it stored is found in the marker editor by the walk's marker judge (Edit > Markers, a marker added at the map's centre) and held by MarkerTest.WindowAddsAtTheMapCentreAndStaysOpenOnADuplicate"},
        {"Customize Toolbar", "its one choice is the ticks of its list's rows; the toolbar it stores is held, through the main window's own call, by MainWindowTest.CustomisedToolbarIsSavedUnderItsKeyAndEachBuildAppliesIt"},
    };
    return windows;
}

QString NotReopened(const QString& title)
{
    const auto it = NotReopenedWindows().find(title);
    return it == NotReopenedWindows().end() ? QString() : it->second;
}

namespace {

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
    AwaitSettled();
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
        AwaitSettled();
        return QStringLiteral("tick \"") + b->text() + QLatin1Char('"') + (b->isChecked() ? " on" : " off");
    }
    // A slider one step on, as the arrow key moves it.
    for (QSlider* sl : window->findChildren<QSlider*>()) {
        if (!sl->isVisible() || !sl->isEnabled() || sl->minimum() == sl->maximum())
            continue;
        sl->triggerAction(sl->value() < sl->maximum() ? QAbstractSlider::SliderSingleStepAdd
                                                      : QAbstractSlider::SliderSingleStepSub);
        AwaitSettled();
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
        AwaitSettled();
        inside(m);
    });
    poll.start();
    open();
    poll.stop();
    AwaitSettled();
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

// The window of class F `open` brings up, `inside` run on it; a failure
// names `step` when none, or another window, came.
template <class F>
void InWindow(const QString& where, const char* step, const std::function<void()>& open,
              const std::function<void(F*)>& inside)
{
    const bool came = WithWindow(open, [&](QWidget* window) {
        if (auto* f = qobject_cast<F*>(window)) {
            inside(f);
            return;
        }
        ADD_FAILURE() << where.toStdString() << ": " << F::staticMetaObject.className() << " did not come " << step
                      << ", " << window->metaObject()->className() << " did";
        PressCancel(window);
    });
    if (!came)
        ADD_FAILURE() << where.toStdString() << ": " << F::staticMetaObject.className() << " did not come " << step;
}

}  // namespace

void TypeInto(QLineEdit* box, const QString& text)
{
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(box, &in);
    box->selectAll();
    for (const QChar c : text) {
        QKeyEvent k(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &k);
    }
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(box, &out);
    AwaitSettled();
}

bool Judged(const QString& command)
{
    return Commands().count(command) > 0;
}

void Judge(const QString& where, const std::function<void()>& open, const QStringList& asked)
{
    // Ticks turned over and kept (by OK or Apply): an odd count is turned
    // back at the end, so the walk after goes on with the settings it had.
    int ticksKept = 0;
    // The ways the window was judged, and its title when it came.
    int judgedWays = 0;
    QString shownTitle, shownClass;
    for (const Way way : {Way::OK, Way::Apply, Way::Cancel, Way::Esc, Way::TitleBar}) {
        State expected;
        QString typed, klass, title;
        bool judged = false;
        const bool came = WithWindow(open, [&](QWidget* window) {
            QPointer<QWidget> win(window);
            klass = QString::fromLatin1(window->metaObject()->className());
            title = window->windowTitle();
            shownTitle = title;
            shownClass = klass;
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
                AwaitSettled();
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
                // A window of any kind: one that Esc does not close is said
                // to have stayed, below.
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
        ++judgedWays;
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
    // A storing window judged no way at all is not opened again to compare
    // what it stored: the crawl says why, or fails naming it.
    if (judgedWays == 0 && !shownTitle.isNull()) {
        if (const QString why = NotReopened(shownTitle); !why.isEmpty())
            std::cout << "[ not kept ] " << where.toStdString() << ": " << shownClass.toStdString() << " \""
                      << shownTitle.toStdString() << "\" not opened again after it stores: " << why.toStdString() << '\n';
        else
            ADD_FAILURE() << where.toStdString() << ": " << shownClass.toStdString() << " \"" << shownTitle.toStdString()
                          << "\" stores what it shows, and was opened again after none of OK, Apply, Cancel, Esc and "
                             "the title bar, nor named among the windows not opened again with its reason";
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

bool CloseBy(const QString& where, QWidget* window, Way way);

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
    AwaitSettled();
}

}  // namespace

void JudgeMarkers(const QString& where, const std::function<void()>& openAdd, const std::function<void()>& openEditor)
{
    // A marker no job holds (its name), with a ring and no dot (the window
    // comes with a dot and no ring): what is found again is what was typed.
    const MarkerShown added{QStringLiteral("Keeps Mast 7"), QStringLiteral("3.25"), true, false};
    bool stored = false;
    InWindow<frmMarkerAdd>(where, "to add a marker", openAdd, [&](frmMarkerAdd* f) {
        QPointer<QWidget> win(f);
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
    if (!stored)
        return;
    // The editor lists the job's markers in the order they were added: the
    // new one is the last.
    auto inEditor = [&](const std::function<void(frmMarkerEdit*)>& inside) {
        InWindow<frmMarkerEdit>(where, "with the marker", openEditor, [&](frmMarkerEdit* f) {
            QPointer<QWidget> win(f);
            f->nav[3]->click();
            AwaitSettled();
            inside(f);
            if (win && win->isVisible())
                f->cmdClose->click();
            Gone(win);
        });
    };
    inEditor([&](frmMarkerEdit* f) {
        const QStringList wrong = Differences(ShownBy(f), added);
        if (wrong.isEmpty())
            std::cout << "[ keeps    ] " << where.toStdString() << ": frmMarkerAdd's OK kept, frmMarkerEdit shows it\n";
        else
            ADD_FAILURE() << where.toStdString() << ": frmMarkerAdd's OK, the marker in frmMarkerEdit: "
                          << wrong.join("; ").toStdString();
    });
    // Another marker typed and given up by Cancel, Esc or the title bar is
    // not added: the editor's last marker is still the one OK stored.
    for (const Way way : {Way::Cancel, Way::Esc, Way::TitleBar}) {
        bool closed = false;
        InWindow<frmMarkerAdd>(where, "to give a marker up", openAdd, [&](frmMarkerAdd* f) {
            TypeInto(f->tbxName, QStringLiteral("Keeps Mast 7 by ") + QString::fromLatin1(NameOf(way)));
            TypeInto(f->tbxRingRad, QStringLiteral("6.5"));
            closed = CloseBy(where, f, way);
        });
        if (!closed)
            return;
    }
    inEditor([&](frmMarkerEdit* f) {
        const QStringList wrong = Differences(ShownBy(f), added);
        if (wrong.isEmpty())
            std::cout << "[ keeps    ] " << where.toStdString()
                      << ": frmMarkerAdd's Cancel, Esc and the title bar kept nothing, frmMarkerEdit shows the marker OK stored last\n";
        else
            ADD_FAILURE() << where.toStdString() << ": frmMarkerAdd given up by Cancel, Esc and the title bar, the last marker in frmMarkerEdit: "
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
        AwaitSettled();
        TypeInto(f->tbxName, changed.name);
        SetTick(f->ckRing, changed.ring);
        SetTick(f->ckDot, changed.dot);
        TypeInto(f->tbxRingRad, changed.radius);
        // Its Update (the button's "Save" while it edits), watched as the
        // walk watches every storing action: the editor is opened again below.
        PressWatchingStores(where, f, f->cmdEdit, true);
        updated = f->cmdEdit->text() == QLatin1String("Edit");
        if (!updated) {
            ADD_FAILURE() << where.toStdString() << ": frmMarkerEdit refused its Update with tbxName \""
                          << changed.name.toStdString() << "\", tbxRingRad \"" << changed.radius.toStdString() << '"';
            f->cmdClose->click();   // the window's Cancel while it saves
            AwaitSettled();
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

namespace {

// The label tool has no Cancel: Esc, its title bar and its Quit each close
// it and give up what was typed since the last Save. A new label typed key
// by key and given up each way is not added: opened again, the tool's last
// label is still `saved`, and it counts as many as `counted` says.
void JudgeLabelsGivenUp(const QString& where, const std::function<void()>& open, const QString& saved,
                        const QString& counted)
{
    std::cout << "[ keeps    ] " << where.toStdString()
              << ": frmLabel has no Cancel button; Esc, the title bar and Quit give up what was typed\n";
    for (const char* way : {"Esc", "the title bar", "Quit"}) {
        bool closed = false;
        InWindow<frmLabel>(where, "to give a label up", open, [&](frmLabel* f) {
            QPointer<QWidget> win(f);
            f->cmdAddNew->click();
            AwaitSettled();
            f->activateWindow();
            f->tbxLabel->setFocus(Qt::MouseFocusReason);
            for (const QChar c : QStringLiteral("Given up by ") + QString::fromLatin1(way)) {
                QKeyEvent k(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                QApplication::sendEvent(f->tbxLabel, &k);
            }
            AwaitSettled();
            if (QLatin1String(way) == QLatin1String("Quit")) {
                f->cmdClose->click();
                closed = Gone(win);
                if (!closed) {
                    ADD_FAILURE() << where.toStdString() << ": frmLabel stayed after Quit";
                    if (win)
                        win->close();
                }
            } else {
                closed = CloseBy(where, f, QLatin1String(way) == QLatin1String("Esc") ? Way::Esc : Way::TitleBar);
            }
        });
        if (!closed)
            return;
        InWindow<frmLabel>(where, "again", open, [&](frmLabel* f) {
            QPointer<QWidget> win(f);
            f->cmdLabel[3]->click();
            AwaitSettled();
            QStringList wrong;
            if (f->tbxLabel->toPlainText() != saved)
                wrong << QStringLiteral("tbxLabel: \"%1\", not \"%2\"").arg(f->tbxLabel->toPlainText(), saved);
            if (f->tbxLabelNo->text() != counted)
                wrong << QStringLiteral("tbxLabelNo: \"%1\", not \"%2\"").arg(f->tbxLabelNo->text(), counted);
            if (wrong.isEmpty())
                std::cout << "[ keeps    ] " << where.toStdString() << ": frmLabel given up by " << way << ": kept nothing\n";
            else
                ADD_FAILURE() << where.toStdString() << ": frmLabel after a new label was typed and given up by " << way
                              << ", opened again: " << wrong.join("; ").toStdString();
            if (win)
                f->cmdClose->click();
            Gone(win);
        });
    }
}

}  // namespace

void JudgeLabels(const QString& where, const std::function<void()>& open)
{
    // A label no job holds: its text, a box of its own size (the window
    // offers 2.5 by 1) and a transparent background (it offers none).
    const QString text = QStringLiteral("Keeps label 7B");
    const QString width = QStringLiteral("3.5"), height = QStringLiteral("1.25");
    bool saved = false;
    InWindow<frmLabel>(where, "to add a label", open, [&](frmLabel* f) {
        QPointer<QWidget> win(f);
        f->cmdAddNew->click();
        AwaitSettled();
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
        AwaitSettled();
        if (win)
            f->cmdClose->click();
        Gone(win);
    });
    if (!saved)
        return;
    // The label saved last is the collection's last.
    QString counted;
    InWindow<frmLabel>(where, "again", open, [&](frmLabel* f) {
        QPointer<QWidget> win(f);
        f->cmdLabel[3]->click();
        AwaitSettled();
        counted = f->tbxLabelNo->text();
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
    JudgeLabelsGivenUp(where, open, text, counted);
}

namespace {

// The texts of a list's rows that stand for something (a greyed "none"
// line aside), in the list's order.
QStringList Listed(const QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->flags() & Qt::ItemIsSelectable)
            out << list->item(i)->text();
    return out;
}

// `window` closed the way the user closes it; false (said) when it stayed.
bool CloseBy(const QString& where, QWidget* window, Way way)
{
    QPointer<QWidget> win(window);
    const QString klass = QString::fromLatin1(window->metaObject()->className());
    switch (way) {
    case Way::OK:
    case Way::Cancel:
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
            const QString t = b->text().remove(QLatin1Char('&'));
            if (b->isVisible() && b->isEnabled() && (way == Way::OK ? t == "OK" : t == "Cancel")) {
                b->click();
                break;
            }
        }
        break;
    case Way::Esc: {
        QWidget* to = window->focusWidget() ? window->focusWidget() : window;
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(to, &press);
        break;
    }
    case Way::TitleBar:
        RequestCloseByWindowManager(CurrentWindowManager()->Display(), static_cast<std::uint32_t>(window->winId()));
        break;
    case Way::Apply:
        break;
    }
    if (Gone(win))
        return true;
    ADD_FAILURE() << where.toStdString() << ": " << klass.toStdString() << " stayed after " << NameOf(way);
    if (win)
        PressCancel(win);
    return false;
}

// `row` of `list` picked as the user picks it: the list given the focus
// (the windows' Add and Remove follow the list that has it), the row clicked.
void PickRow(QListWidget* list, const QString& row)
{
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QApplication::sendEvent(list, &in);
    const auto found = list->findItems(row, Qt::MatchExactly);
    if (!found.isEmpty())
        list->setCurrentItem(found.front());
    AwaitSettled();
}

// A failure naming the window, the list and what it held when it should hold
// `expected`, after the step that left it so.
void ExpectListed(const QString& where, const char* klass, const char* list, const QListWidget* shown,
                  const QStringList& expected, const QString& after)
{
    const QStringList now = Listed(shown);
    if (now == expected)
        std::cout << "[ keeps    ] " << where.toStdString() << ": " << klass << "'s " << after.toStdString() << " kept\n";
    else
        ADD_FAILURE() << where.toStdString() << ": " << klass << " after " << after.toStdString() << ", opened again: "
                      << list << " \"" << now.join(" | ").toStdString() << "\", not \"" << expected.join(" | ").toStdString()
                      << '"';
}

// A one-square polygon file with its index and a table of one name, as the
// map's shape layer draws it.
QString WriteOutline(const QString& folder)
{
    const QString base = QDir(folder).filePath(QStringLiteral("crawl-keeps-outline"));
    SHPHandle h = SHPCreate(base.toLocal8Bit().constData(), SHPT_POLYGON);
    double x[] = {-96.60, -96.55, -96.55, -96.60, -96.60};
    double y[] = {40.65, 40.65, 40.70, 40.70, 40.65};
    SHPObject* o = SHPCreateSimpleObject(SHPT_POLYGON, 5, x, y, nullptr);
    SHPWriteObject(h, -1, o);
    SHPDestroyObject(o);
    SHPClose(h);
    DBFHandle d = DBFCreate(base.toLocal8Bit().constData());
    DBFAddField(d, "NAME", FTString, 20, 0);
    DBFWriteStringAttribute(d, 0, 0, "Keeps Outline");
    DBFClose(d);
    return base + QStringLiteral(".shp");
}

}  // namespace

void JudgeShapeFiles(const QString& where, const std::function<void()>& open)
{
    auto* dialogs = dynamic_cast<ScriptedDialogService*>(&CurrentDialogService());
    QTemporaryDir dir;
    if (!dialogs || !dir.isValid()) {
        ADD_FAILURE() << where.toStdString() << ": no scripted file dialog or folder to add a shape file by";
        return;
    }
    const QString shp = WriteOutline(dir.path());
    QStringList before, expected;
    bool stored = false;
    InWindow<frmShapeFiles>(where, "to add a file", open, [&](frmShapeFiles* f) {
        before = Listed(f->lstFiles);
        dialogs->Queue(QStringList{shp});
        f->cmdAdd->click();
        AwaitSettled();
        if (!Listed(f->lstFiles).contains(shp)) {
            ADD_FAILURE() << where.toStdString() << ": frmShapeFiles's Add did not list " << shp.toStdString();
            PressCancel(f);
            return;
        }
        stored = CloseBy(where, f, Way::OK);
    });
    if (!stored)
        return;
    // Each opening sees what the one before left, then takes the file out
    // and closes the next way; the last OK leaves the list as it was.
    expected = before + QStringList{shp};
    QString after = QStringLiteral("OK with ") + QFileInfo(shp).fileName() + QStringLiteral(" added");
    for (const Way way : {Way::Cancel, Way::Esc, Way::TitleBar, Way::OK}) {
        bool closed = false;
        InWindow<frmShapeFiles>(where, "again", open, [&](frmShapeFiles* f) {
            ExpectListed(where, "frmShapeFiles", "lstFiles", f->lstFiles, expected, after);
            PickRow(f->lstFiles, shp);
            f->cmdRemove->click();
            AwaitSettled();
            closed = CloseBy(where, f, way);
        });
        if (!closed)
            return;
        if (way == Way::OK)
            expected = before;
        after = QString::fromLatin1(NameOf(way)) + QStringLiteral(" with it removed");
    }
    InWindow<frmShapeFiles>(where, "again", open, [&](frmShapeFiles* f) {
        ExpectListed(where, "frmShapeFiles", "lstFiles", f->lstFiles, expected, after);
        CloseBy(where, f, Way::Cancel);
    });
}

void JudgeCityBoundaries(const QString& where, const std::function<void()>& open)
{
    // Two places of the job's county (the records as the job's builder
    // writes them: a 4-byte lead, the state-county and place codes, the
    // name, state and county fields, the outline, a closing zero slot).
    const QString file = modCityLic::PlacesFilePath(JobFiles().gJobWorkFolder, Globals().gJobFilePath);
    const bool given = !QFileInfo::exists(file);
    if (given) {
        QByteArray b;
        auto place = [&b](std::int32_t county, std::int32_t code, const char* name, float lon, float lat) {
            JobMapFiles::AppendInt32(b, 0);
            JobMapFiles::AppendInt32(b, county);
            JobMapFiles::AppendInt32(b, code);
            for (auto [text, width] : {std::pair{name, 52}, {"NE", 2}, {"Lancaster", 22}}) {
                QByteArray field(text);
                b += field + QByteArray(width - field.size(), ' ');
            }
            for (auto [x, y] : {std::pair{lon, lat}, {lon + 0.05f, lat}, {lon + 0.05f, lat + 0.05f}, {lon, lat}}) {
                JobMapFiles::AppendFloat(b, x);
                JobMapFiles::AppendFloat(b, y);
            }
        };
        place(31109, 11111, "Crawlton", -96.70f, 40.80f);
        place(31109, 22222, "Keepsville", -96.60f, 40.70f);
        JobMapFiles::AppendInt32(b, 0);
        JobMapFiles::AppendInt32(b, 0);
        QFile f(file);
        if (!f.open(QIODevice::WriteOnly) || f.write(b) != b.size()) {
            ADD_FAILURE() << where.toStdString() << ": the job's places file " << file.toStdString() << " could not be written";
            return;
        }
    }
    QStringList before, expected;
    QString chosen;
    bool stored = false;
    InWindow<frmEditCityLic>(where, "to choose a place", open, [&](frmEditCityLic* f) {
        before = Listed(f->lstSelected);
        const QStringList offered = Listed(f->lstCity);
        if (offered.isEmpty()) {
            ADD_FAILURE() << where.toStdString() << ": frmEditCityLic offers no place of " << file.toStdString();
            PressCancel(f);
            return;
        }
        chosen = offered.front();
        PickRow(f->lstCity, chosen);
        f->cmdAdd->click();
        AwaitSettled();
        stored = CloseBy(where, f, Way::OK);
    });
    if (stored) {
        expected = before + QStringList{chosen};
        expected.sort();   // the chosen list is sorted
        QString after = QStringLiteral("OK with \"") + chosen + QStringLiteral("\" chosen");
        for (const Way way : {Way::Cancel, Way::Esc, Way::TitleBar, Way::Apply}) {
            bool closed = false;
            InWindow<frmEditCityLic>(where, "again", open, [&](frmEditCityLic* f) {
                ExpectListed(where, "frmEditCityLic", "lstSelected", f->lstSelected, expected, after);
                PickRow(f->lstSelected, chosen);
                f->cmdRemove->click();
                AwaitSettled();
                if (way == Way::Apply) {
                    f->cmdApply->click();
                    AwaitSettled();
                }
                closed = CloseBy(where, f, way == Way::Apply ? Way::Cancel : way);
            });
            if (!closed)
                break;
            if (way == Way::Apply)
                expected = before;
            after = QString::fromLatin1(NameOf(way)) + QStringLiteral(" with it taken out");
        }
        InWindow<frmEditCityLic>(where, "again", open, [&](frmEditCityLic* f) {
            ExpectListed(where, "frmEditCityLic", "lstSelected", f->lstSelected, expected, after);
            CloseBy(where, f, Way::Cancel);
        });
    }
    if (given)
        QFile::remove(file);
}

void JudgeDatabaseEditor(const QString& where, const std::function<void()>& open)
{
    // The editor is a child of the work area, not a window of its own: found
    // among the program's widgets, and left by its Exit.
    auto inEditor = [&](const char* step, const std::function<void(frmEditDatabase*)>& inside) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        open();
        frmEditDatabase* e = nullptr;
        QElapsedTimer waited;
        waited.start();
        while (!e && waited.elapsed() < 5000) {
            AwaitSettled();
            for (QWidget* w : QApplication::allWidgets())
                if (auto* f = qobject_cast<frmEditDatabase*>(w); f && f->isVisible())
                    e = f;
        }
        if (!e) {
            ADD_FAILURE() << where.toStdString() << ": frmEditDatabase did not come " << step;
            return;
        }
        QPointer<QWidget> win(e);
        inside(e);
        if (win && win->isVisible())
            e->cmdExit->click();
        if (!Gone(win))
            ADD_FAILURE() << where.toStdString() << ": frmEditDatabase stayed after Exit";
        AwaitSettled();
    };
    const QString field = QStringLiteral("comm_city");
    const QString key = QStringLiteral("fac_callsign");
    const QString typed = QStringLiteral("KEEPS CITY 7");
    auto edit = [&](frmEditDatabase* e, const QString& text) {
        e->cmdEdit->click();
        AwaitSettled();
        TypeInto(e->LocalBox(field), text);
    };
    QString record, original;
    bool added = false, stored = false;
    inEditor("to edit a record", [&](frmEditDatabase* e) {
        if (!e->LocalBox(field) || !e->MasterBox(key)) {
            ADD_FAILURE() << where.toStdString() << ": frmEditDatabase shows no " << field.toStdString() << " or " << key.toStdString() << " of "
                          << e->lstTables->currentText().toStdString();
            return;
        }
        record = e->MasterBox(key)->text();
        // The master record copied to the local side when it has none there.
        added = e->cmdAdd->isEnabled();
        if (added) {
            e->cmdAdd->click();
            e->cmdUpdate->click();
            AwaitSettled();
        }
        original = e->LocalBox(field)->text();
        edit(e, typed.toLower());
        // Watched as the walk watches every storing action: the editor is
        // opened again below to compare.
        PressWatchingStores(where, e, e->cmdUpdate, true);
        stored = e->PendingOp().isEmpty() && e->LocalBox(field)->text() == typed;
        if (!stored)
            ADD_FAILURE() << where.toStdString() << ": frmEditDatabase's Update of " << field.toStdString() << " \""
                          << typed.toLower().toStdString() << "\" left \"" << e->LocalBox(field)->text().toStdString()
                          << "\" (pending \"" << e->PendingOp().toStdString() << "\")";
    });
    if (!stored)
        return;
    // Each opening sees what the one before left, edits again and gives
    // the edit up the next way; the last puts the local side back.
    QString after = QStringLiteral("Update");
    for (const char* way : {"Cancel", "Esc", "Exit", ""}) {
        inEditor("again", [&](frmEditDatabase* e) {
            const QString call = e->MasterBox(key)->text();
            const QString now = e->LocalBox(field)->text();
            if (call != record || now != typed)
                ADD_FAILURE() << where.toStdString() << ": frmEditDatabase after " << after.toStdString()
                              << ", opened again: " << key.toStdString() << " \"" << call.toStdString() << "\", " << field.toStdString() << " \""
                              << now.toStdString() << "\", not \"" << record.toStdString() << "\", \"" << typed.toStdString()
                              << '"';
            else
                std::cout << "[ keeps    ] " << where.toStdString() << ": frmEditDatabase's " << after.toStdString()
                          << " kept\n";
            if (!*way) {
                if (added) {
                    e->cmdKill->click();
                    e->cmdUpdate->click();
                } else {
                    edit(e, original);
                    e->cmdUpdate->click();
                }
                return;
            }
            edit(e, QStringLiteral("given up 7"));
            if (QLatin1String(way) == QLatin1String("Cancel")) {
                e->cmdCancel->click();
            } else if (QLatin1String(way) == QLatin1String("Esc")) {
                // Esc leaves the editor once the focus is off its boxes.
                e->setFocus(Qt::MouseFocusReason);
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(e, &esc);
            }
        });
        after = QString::fromLatin1(way) + QStringLiteral(" while an edit was pending");
    }
}

namespace {

// What Select Cities shows of its choices, and what it stored of them.
struct CityChoices {
    bool census = true;
    QString large, small;
};

CityChoices ShownBy(const frmSelectCity* f)
{
    return {f->optCensus->isChecked(), f->cboCityCount->currentText(), f->cboTownCount->currentText()};
}

CityChoices Stored()
{
    auto read = [](const char* key) {
        return Settings().GetSetting(Globals().AppTitle, QStringLiteral("Map"), QString::fromLatin1(key));
    };
    const QString census = read("gMapOptUseCensusCity").trimmed();
    return {census.compare(QLatin1String("False"), Qt::CaseInsensitive) != 0 && census != QLatin1String("0"),
            read("gMapCityCount").trimmed(), read("gMapTownCount").trimmed()};
}

QStringList Differences(const CityChoices& shown, const CityChoices& chosen)
{
    QStringList wrong;
    auto source = [](bool census) { return census ? QStringLiteral("optCensus") : QStringLiteral("optUserFile"); };
    if (shown.census != chosen.census)
        wrong << source(shown.census) + QStringLiteral(" ticked, not ") + source(chosen.census);
    if (shown.large != chosen.large)
        wrong << QStringLiteral("cboCityCount: \"%1\", not \"%2\"").arg(shown.large, chosen.large);
    if (shown.small != chosen.small)
        wrong << QStringLiteral("cboTownCount: \"%1\", not \"%2\"").arg(shown.small, chosen.small);
    return wrong;
}

// The choices of `f` made as the user makes them: the other source clicked,
// each count typed over.
void Choose(frmSelectCity* f, const CityChoices& c)
{
    QRadioButton* source = c.census ? f->optCensus : f->optUserFile;
    if (!source->isChecked())
        source->click();
    TypeInto(f->cboCityCount->lineEdit(), c.large);
    TypeInto(f->cboTownCount->lineEdit(), c.small);
}

// `first`, or `second` when the box holds `first` now.
QString OtherCount(const QString& now, const char* first, const char* second)
{
    return now == QLatin1String(first) ? QString::fromLatin1(second) : QString::fromLatin1(first);
}

}  // namespace

void JudgeSelectCities(const QString& where, const std::function<void()>& open)
{
    CityChoices original, chosen;
    bool stored = false;
    InWindow<frmSelectCity>(where, "to choose its cities", open, [&](frmSelectCity* f) {
        original = ShownBy(f);
        // The other source, and counts neither stored nor equal to each other.
        chosen = {!original.census, OtherCount(original.large, "17", "13"), OtherCount(original.small, "23", "29")};
        Choose(f, chosen);
        stored = CloseBy(where, f, Way::OK);
    });
    if (!stored)
        return;
    // What OK stored is what was chosen; each opening after shows it, makes
    // other choices and gives them up the next way. The window has no
    // Cancel: Esc and its title bar are its ways of giving up.
    const QStringList kept = Differences(Stored(), chosen);
    if (!kept.isEmpty())
        ADD_FAILURE() << where.toStdString() << ": frmSelectCity after OK, stored: " << kept.join("; ").toStdString();
    std::cout << "[ keeps    ] " << where.toStdString() << ": frmSelectCity has no Cancel button; Esc and the title bar give up\n";
    const CityChoices givenUp{original.census, OtherCount(chosen.large, "41", "43"), OtherCount(chosen.small, "47", "53")};
    QString after = QStringLiteral("OK");
    for (const Way way : {Way::Esc, Way::TitleBar, Way::OK}) {
        bool closed = false;
        InWindow<frmSelectCity>(where, "again", open, [&](frmSelectCity* f) {
            const QStringList wrong = Differences(ShownBy(f), chosen);
            if (wrong.isEmpty())
                std::cout << "[ keeps    ] " << where.toStdString() << ": frmSelectCity after " << after.toStdString() << ": kept\n";
            else
                ADD_FAILURE() << where.toStdString() << ": frmSelectCity after " << after.toStdString() << ", opened again: "
                              << wrong.join("; ").toStdString();
            // The last opening puts back what the window held at first.
            Choose(f, way == Way::OK ? original : givenUp);
            closed = CloseBy(where, f, way);
        });
        if (!closed)
            return;
        if (way != Way::OK) {
            const QStringList wrong = Differences(Stored(), chosen);
            if (!wrong.isEmpty())
                ADD_FAILURE() << where.toStdString() << ": frmSelectCity after " << NameOf(way) << " with other choices, stored: "
                              << wrong.join("; ").toStdString();
        }
        after = QString::fromLatin1(NameOf(way)) + QStringLiteral(" with other choices");
    }
}

namespace {

// The program's log of trapped errors, in the user's folder.
constexpr char kErrorLogName[] = "qvxErrorLog.txt";

// The settings of an INI text, by "[section] key" (spelt as the store
// first wrote them, and keeps them).
std::map<QString, QString> SettingsOf(const QByteArray& bytes)
{
    std::map<QString, QString> out;
    QString section;
    for (const QString& raw : QString::fromUtf8(bytes).split(QLatin1Char('\n'))) {
        const QString t = raw.trimmed();
        if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#')))
            continue;
        if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
            section = t.mid(1, t.size() - 2);
            continue;
        }
        const qsizetype eq = t.indexOf(QLatin1Char('='));
        if (eq > 0)
            out[QLatin1Char('[') + section + QStringLiteral("] ") + t.left(eq).trimmed()] = t.mid(eq + 1);
    }
    return out;
}

// The files of `folder` and its subfolders (`except` by name aside), each
// by what it holds: a settings file whole, another by its digest, a large
// one (a database the user keeps) by its size and time.
void AddFilesOf(Stores& out, const QString& folder, const QString& as, const std::set<QString>& except = {})
{
    if (folder.isEmpty())
        return;
    const QDir top(folder);
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo f(it.next());
        const QString name = top.relativeFilePath(f.filePath());
        // The store's lock files come and go with every write.
        if (except.count(name) || except.count(name.section(QLatin1Char('/'), 0, 0)) ||
            f.suffix() == QLatin1String("lock"))
            continue;
        if (f.size() > (4 << 20)) {
            out[as + name] = QByteArray::number(f.size()) + ' ' + QByteArray::number(f.lastModified().toMSecsSinceEpoch());
            continue;
        }
        QFile file(f.filePath());
        if (file.open(QIODevice::ReadOnly))
            out[as + name] = f.suffix() == QLatin1String("ini") || f.fileName() == QLatin1String(kErrorLogName)
                                 ? file.readAll()
                                 : QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
    }
}

}  // namespace

Stores StoresNow()
{
    Stores out;
    AddFilesOf(out, SettingsStore::instance().folder(), QStringLiteral("settings "));
    // The places every closing stores, and the terrain the program reads.
    AddFilesOf(out, QString::fromStdString(AppFolders::UserFolder().string()), QStringLiteral("user's "),
               {QString::fromLatin1(modUtilForm::kFormPosnFile), QStringLiteral("terrain")});
    AddFilesOf(out, JobFiles().gJobWorkFolder, QStringLiteral("job's "));
    if (const QString db = Globals().gJobDBPath; !db.isEmpty() && QFileInfo(db).dir() != QDir(JobFiles().gJobWorkFolder)) {
        QFile file(db);
        if (file.open(QIODevice::ReadOnly))
            out[QStringLiteral("job's ") + QFileInfo(db).fileName()] =
                QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1);
    }
    return out;
}

QStringList StoredSince(const Stores& before)
{
    QStringList out;
    const Stores now = StoresNow();
    std::set<QString> names;
    for (const Stores* s : {&before, &now})
        for (const auto& [name, bytes] : *s)
            names.insert(name);
    for (const QString& name : names) {
        const auto was = before.find(name);
        const auto is = now.find(name);
        const QByteArray a = was == before.end() ? QByteArray() : was->second;
        const QByteArray b = is == now.end() ? QByteArray() : is->second;
        if (a == b)
            continue;
        // The program's log is no store of a window's: a trapped error shows
        // its report window, which fails the walk by itself; its notes (a
        // missing map, a late server) may come at any time, the more so on a
        // loaded machine. What it gained is said.
        if (name.endsWith(QLatin1String(kErrorLogName))) {
            std::cout << "[ logged   ] " << QString::fromUtf8(b.mid(a.size())).trimmed().toStdString() << "\n";
            continue;
        }
        if (!name.endsWith(QLatin1String(".ini"))) {
            out << name;
            continue;
        }
        const auto sa = SettingsOf(a), sb = SettingsOf(b);
        std::set<QString> keys;
        for (const auto* m : {&sa, &sb})
            for (const auto& [k, v] : *m)
                keys.insert(k);
        for (const QString& k : keys) {
            const auto x = sa.find(k), y = sb.find(k);
            if (x == sa.end() || y == sb.end() || x->second != y->second)
                out << name + QLatin1Char(' ') + k;
        }
    }
    return out;
}

bool Reopened(const QString& command)
{
    static const std::set<QString> own{"mnuEditMarkers", "mnuEditLabels", "mnuManageESRI",
                                       "mnuCityLic",     "mnuOptCities",  "editor:EditContour"};
    return Judged(command) || own.count(command) > 0;
}

QStringList PressWatchingStores(const QString& where, QWidget* window, QAbstractButton* action, bool reopened,
                                const std::map<QString, QString>& named)
{
    QPointer<QWidget> win(window);
    const QString klass = crawljudge::ClassOf(window);
    const QString title = window->windowTitle();
    const QString caption = action->text().remove(QLatin1Char('&'));
    const Stores before = StoresNow();
    // A record the action puts into the open job marks it changed: the mark
    // the walk keeps set is cleared around the action, and set again after.
    const bool marked = JobFiles().gJobChanged;
    JobFiles().gJobChanged = false;
    action->click();
    AwaitSettled();
    // Apply, Update and an editor's Save leave the window open by design; OK
    // and the rest may close it.
    QElapsedTimer t;
    t.start();
    const bool staysOpen = caption == QLatin1String("Apply") || caption == QLatin1String("Update") ||
                           caption == QLatin1String("Save");
    while (!staysOpen && win && win->isVisible() && t.elapsed() < 3000)
        AwaitSettled();
    QStringList stored = StoredSince(before);
    if (JobFiles().gJobChanged)
        stored << QStringLiteral("a record of the job (the job marked changed)");
    JobFiles().gJobChanged = marked || JobFiles().gJobChanged;
    if (stored.isEmpty())
        return {};
    // The first few by name: an Apply may store a whole table.
    QString list = stored.mid(0, 4).join(QStringLiteral(", "));
    if (stored.size() > 4)
        list += QStringLiteral(" and %1 more").arg(stored.size() - 4);
    const std::string what = where.toStdString() + ": " + klass.toStdString() + " \"" + title.toStdString() + "\"'s " +
                             caption.toStdString() + " stored " + list.toStdString();
    if (reopened) {
        std::cout << "[ stores   ] " << what << "; opened again to compare\n";
        return {};
    }
    if (const auto it = named.find(title); it != named.end()) {
        std::cout << "[ not kept ] " << what << "; not opened again: " << it->second.toStdString() << '\n';
        return {};
    }
    return {QString::fromStdString(what + "; it is neither opened again to compare what it stored nor named among the "
                                          "windows not opened again with its reason")};
}

namespace {

// A window given up as the user gives it up: its Cancel, else as a dialog
// is rejected, else closed.
void GiveUp(QWidget* window)
{
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>())
        if (b->isVisible() && b->isEnabled() && b->text().remove(QLatin1Char('&')) == QLatin1String("Cancel")) {
            b->click();
            return;
        }
    if (auto* d = qobject_cast<QDialog*>(window))
        d->reject();
    else
        window->close();
}

}  // namespace

QStringList PressOkOfWhatOpens(const QString& where, const std::function<void()>& open,
                               const std::set<QString>& classes, const std::map<QString, QString>& named,
                               std::set<QString>* pressed)
{
    QStringList faults;
    // A window closed a moment ago is deleted first, as the user's next
    // click comes after the program's event loop has deleted it: one kept
    // for its next opening would otherwise be shown and deleted at once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::set<QWidget*> before;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (t->isVisible())
            before.insert(t);
    std::set<const QWidget*> met;
    const auto press = [&](QWidget* m) {
        met.insert(m);
        QPointer<QWidget> win(m);
        const QString klass = crawljudge::ClassOf(m);
        const QString name = klass + QStringLiteral(" \"") + m->windowTitle() + QLatin1Char('"');
        QAbstractButton* ok = nullptr;
        for (QAbstractButton* b : m->findChildren<QAbstractButton*>())
            if (b->isVisible() && b->text().remove(QLatin1Char('&')) == QLatin1String("OK"))
                ok = b;
        if (ok && ok->isEnabled()) {
            std::cout << "[ step     ] " << where.toStdString() << ": " << name.toStdString() << " > OK (what it stores)"
                      << std::endl;
            // A window the OK asks in (a file chooser for what it saves) is
            // given up, said: what is watched is what OK itself stores.
            QTimer asks;
            asks.setInterval(50);
            std::set<const QWidget*> askedIn;
            QObject::connect(&asks, &QTimer::timeout, [&] {
                QWidget* a = QApplication::activeModalWidget();
                if (!a || a == win || before.count(a) || !a->isVisible())
                    return;
                if (askedIn.insert(a).second)
                    std::cout << "[ asked    ] " << where.toStdString() << ": " << name.toStdString() << "'s OK asked in "
                              << crawljudge::ClassOf(a).toStdString() << " \"" << a->windowTitle().toStdString()
                              << "\": given up by its Cancel\n";
                GiveUp(a);
            });
            asks.start();
            faults << PressWatchingStores(where, m, ok, false, named);
            asks.stop();
            if (pressed)
                pressed->insert(klass);
        } else {
            std::cout << "[ no OK    ] " << where.toStdString() << ": " << name.toStdString()
                      << (ok ? ": its OK not enabled as it comes" : ": no OK") << "; closed\n";
        }
        // OK may start what the window is for and leave it open: closed as
        // Cancel closes it.
        if (win && win->isVisible()) {
            GiveUp(win);
            AwaitSettled();
        }
    };
    // A modal window of another class the step leaves unanswered for 3 s
    // is given up, said.
    std::map<const QWidget*, QElapsedTimer> waiting;
    QTimer modal;
    modal.setInterval(50);
    QObject::connect(&modal, &QTimer::timeout, [&] {
        QWidget* m = QApplication::activeModalWidget();
        if (!m || before.count(m) || met.count(m) || !m->isVisible())
            return;
        modal.stop();
        if (classes.count(crawljudge::ClassOf(m))) {
            press(m);
        } else if (auto [at, fresh] = waiting.try_emplace(m); fresh) {
            at->second.start();
        } else if (at->second.elapsed() > 3000) {
            std::cout << "[ no OK    ] " << where.toStdString() << ": " << crawljudge::ClassOf(m).toStdString() << " \""
                      << m->windowTitle().toStdString() << "\" left unanswered: given up by its Cancel\n";
            met.insert(m);
            GiveUp(m);
        }
        modal.start();
    });
    modal.start();
    open();
    AwaitSettled();
    modal.stop();
    std::vector<QPointer<QWidget>> shown;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (t->isVisible() && !before.count(t) && !met.count(t) && !qobject_cast<QMenu*>(t))
            shown.emplace_back(t);
    for (const QPointer<QWidget>& t : shown) {
        if (!t || !t->isVisible() || met.count(t))
            continue;
        if (classes.count(crawljudge::ClassOf(t))) {
            press(t);
        } else {
            met.insert(t);
            GiveUp(t);
        }
    }
    if (met.empty()) {
        // What is shown instead (a window the step brings to the front was shown before it).
        QStringList showing;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->isVisible() && !qobject_cast<QMenu*>(t))
                showing << crawljudge::ClassOf(t) + QStringLiteral(" \"") + t->windowTitle() + QLatin1Char('"');
        std::cout << "[ no OK    ] " << where.toStdString() << ": no window came the second time; shown: "
                  << showing.join(QStringLiteral(", ")).toStdString() << "\n";
    }
    return faults;
}

}  // namespace crawlkeeps
