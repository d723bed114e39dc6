#include "tests/integration/windows/CrawlTicks.h"
#include "tests/integration/windows/CrawlSettle.h"

#include "tests/integration/windows/CrawlJudge.h"

#include "app/core/StoredFlags.h"
#include "app/shell/frmMain.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <functional>
#include <iostream>
#include <map>
#include <set>

namespace crawlticks {

namespace {

// The shown windows named as forms (the main window aside), each once: its
// nearest ancestor named as a form, or the top-level window.
QSet<QWidget*> ShownForms()
{
    QSet<QWidget*> forms;
    for (QWidget* x : QApplication::allWidgets())
        if (x->isVisible() && x->objectName().startsWith(QLatin1String("frm")) && !qobject_cast<frmMain*>(x))
            forms.insert(x);
    return forms;
}

// The window the item opened: the modal one come since, else the outermost
// form shown now that was not before, whatever its controls carry.
QWidget* OpenedWindow(const QSet<QWidget*>& before)
{
    const QSet<QWidget*> now = ShownForms();
    if (QWidget* modal = QApplication::activeModalWidget(); modal && now.contains(modal) && !before.contains(modal))
        return modal;
    for (QWidget* f : now) {
        if (before.contains(f))
            continue;
        bool outer = true;
        for (QWidget* p = f->parentWidget(); p && outer; p = p->parentWidget())
            outer = !(now.contains(p) && !before.contains(p));
        if (outer)
            return f;
    }
    return nullptr;
}

QPushButton* ButtonCaptioned(QWidget* window, const QString& caption)
{
    for (QPushButton* b : window->findChildren<QPushButton*>())
        if (b->isVisibleTo(window) && b->isEnabled() && b->text().remove(QLatin1Char('&')) == caption)
            return b;
    return nullptr;
}

// Opens the item's window as the user does and hands it to `work` (which
// closes it), whether the window is modal (the work then runs inside its own
// loop) or not. False when no window came (a file dialog, a toolbar's
// switch); any other window or box the item opened is closed.
bool WithWindow(QAction* item, const std::function<void(QWidget*)>& work)
{
    bool done = false, found = false;
    const QSet<QWidget*> before = [] {
        QSet<QWidget*> s;
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->isVisible())
                s.insert(t);
        return s;
    }();
    const QSet<QWidget*> formsBefore = ShownForms();
    auto run = [&] {
        if (done)
            return;
        done = true;
        if (QWidget* f = OpenedWindow(formsBefore)) {
            found = true;
            work(f);
            return;
        }
        if (QWidget* modal = QApplication::activeModalWidget())
            modal->close();
    };
    QTimer::singleShot(400, qApp, run);
    item->trigger();
    SettleFor(450);
    run();
    SettleFor(100);
    if (!found)
        for (QWidget* t : QApplication::topLevelWidgets())
            if (t->isVisible() && !before.contains(t) && !qobject_cast<frmMain*>(t))
                t->close();
    return found;
}

// Settings windows whose options take effect as they are clicked and that
// show them afresh each time they open, by form, and why: judged by what the
// program takes while the window is still open, and not opened again.
const std::map<QString, QString>& AppliesAtOnce()
{
    static const std::map<QString, QString> table{
        {"frmOptionsGPS", "the GPS tracking window: a tracking option takes effect at its click, and each opening of the "
                          "window starts tracking by the map centre again"},
    };
    return table;
}

}  // namespace

QStringList WalkOptionTicks(frmMain& w, int mode, QStringList& walked)
{
    QStringList faults;
    QMenu* options = w.menu(QStringLiteral("mnuToolsOptions"));
    if (!options)
        return {QStringLiteral("no Options menu")};
    emit options->aboutToShow();
    std::map<QString, std::vector<crawljudge::StoredChoice>> shownFirst;
    const auto closeWithCancel = [](QWidget* f) {
        if (QPushButton* cancel = ButtonCaptioned(f, QStringLiteral("Cancel")))
            cancel->click();
        else if (f)
            f->close();
        SettleFor(200);
    };
    for (QAction* item : options->actions()) {
        if (item->isSeparator() || !item->isVisible() || !item->isEnabled() || item->menu())
            continue;
        const QString name = item->objectName();
        // The Folders and Cache windows write the program's folders: OK'd,
        // they would move the walk's own. Their controls' marks are judged
        // and they are closed with Cancel.
        const bool cancelOnly =
            name == QLatin1String("mnuToolsOptionsFolders") || name == QLatin1String("mnuOptionsCache");
        // Every control of the window names what keeps it, or that nothing
        // does: a settings control nobody named would go unjudged below.
        bool stored = false;
        const bool opened = WithWindow(item, [&](QWidget* window) {
            const QPointer<QWidget> f(window);
            // Every page of its tabs, whichever the window opens on.
            const std::set<const QWidget*> reached = crawljudge::ReachedOnEveryPage(f);
            faults << crawljudge::UnnamedChoices(f, QStringLiteral("mode %1 %2: %3").arg(mode).arg(name, f->objectName()),
                                                 reached);
            stored = !crawljudge::StoredTicks(f, reached).empty() || !crawljudge::StoredChoices(f, reached).empty();
            closeWithCancel(f);
        });
        if (!opened)
            continue;
        walked << name;
        if (!stored || cancelOnly)
            continue;
        for (int round = 0; round < 2; ++round) {
            const QString where = QStringLiteral("mode %1 %2 (%3)").arg(mode).arg(name,
                                                                                   round == 0 ? QStringLiteral("turned over")
                                                                                              : QStringLiteral("turned back"));
            std::vector<crawljudge::StoredTick> chosen, shown;
            std::vector<crawljudge::StoredChoice> picked, shownChoices;
            QString windowName;
            bool atOnce = false, refused = false;
            const bool came = WithWindow(item, [&](QWidget* window) {
                // The window may be deleted as OK closes it.
                const QPointer<QWidget> f(window);
                windowName = f->objectName();
                // The first round picks another value of each choice, the
                // second the value the window first showed; every tick is
                // turned over, on whichever page of the window's tabs.
                const std::set<const QWidget*> atOpening = crawljudge::ReachedOnEveryPage(f);
                shown = crawljudge::StoredTicks(f, atOpening);
                shownChoices = crawljudge::StoredChoices(f, atOpening);
                if (round == 0)
                    shownFirst[name] = shownChoices;
                crawljudge::TurnOverOnEveryPage(f, round == 0 ? nullptr : &shownFirst[name]);
                SettleFor(50);
                if (!f)
                    return;
                const std::set<const QWidget*> reached = crawljudge::ReachedOnEveryPage(f);
                chosen = crawljudge::StoredTicks(f, reached);
                picked = crawljudge::StoredChoices(f, reached);
                if (const auto why = AppliesAtOnce().find(windowName); why != AppliesAtOnce().end()) {
                    atOnce = true;
                    const QString at = where + QStringLiteral(": ") + windowName;
                    faults << crawljudge::TickTakenFaults(at, chosen);
                    faults << crawljudge::ChoiceTakenFaults(at, picked);
                    std::cout << "[ at once  ] " << at.toStdString() << ": " << why->second.toStdString() << "\n";
                    f->close();
                    SettleFor(200);
                    return;
                }
                // A window that stores as its controls change (the drawing
                // tool) is left by its Done.
                QPushButton* ok = ButtonCaptioned(f, QStringLiteral("OK"));
                if (!ok)
                    ok = ButtonCaptioned(f, QStringLiteral("Done"));
                if (!ok) {
                    // An OK the window greys for what was turned over (a
                    // rule it holds, said here): the user can only cancel,
                    // and the program must take what the window showed.
                    for (QPushButton* b : f->findChildren<QPushButton*>()) {
                        const QString caption = b->text().remove(QLatin1Char('&'));
                        if (b->isVisibleTo(f) && !b->isEnabled() &&
                            (caption == QLatin1String("OK") || caption == QLatin1String("Done")))
                            refused = true;
                    }
                    if (!refused) {
                        faults << where + QStringLiteral(": %1 has no OK").arg(windowName);
                        return;
                    }
                    std::cout << "[ refused  ] " << where.toStdString() << ": " << windowName.toStdString()
                              << ": its OK is greyed with what was turned over; closed with Cancel, the program must "
                                 "take what it showed as it opened\n";
                    closeWithCancel(f);
                    return;
                }
                ok->click();
                SettleFor(200);
                if (f && f->isVisible())
                    faults << where + QStringLiteral(": %1 stayed open after OK").arg(windowName);
            });
            if (!came)
                break;
            if (atOnce)
                continue;
            const QString at = where + QStringLiteral(": ") + windowName;
            if (refused) {
                chosen = shown;
                picked = shownChoices;
            }
            faults << crawljudge::TickTakenFaults(at, chosen);
            faults << crawljudge::ChoiceTakenFaults(at, picked);
            std::vector<crawljudge::StoredTick> again;
            std::vector<crawljudge::StoredChoice> pickedAgain;
            WithWindow(item, [&](QWidget* window) {
                const QPointer<QWidget> f(window);
                const std::set<const QWidget*> reached = crawljudge::ReachedOnEveryPage(f);
                again = crawljudge::StoredTicks(f, reached);
                pickedAgain = crawljudge::StoredChoices(f, reached);
                closeWithCancel(f);
            });
            faults << crawljudge::TickShownFaults(at, chosen, again);
            faults << crawljudge::ChoiceShownFaults(at, picked, pickedAgain);
            // Nothing was stored: turning back would meet the same refusal.
            if (refused)
                break;
        }
    }
    return faults;
}

}  // namespace crawlticks
