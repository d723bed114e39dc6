/*
 * Each activation in the work area runs a full sweep: the menu bar's shortcuts are gathered afresh
 * into a set, then matching ones are struck from the actions of all the frames, with nothing
 * cached between sweeps.
 */
#include "app/shell/MenuKeysOverFrames.h"

#include <QAction>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

namespace menukeys {

namespace {

QSet<QKeySequence> MenuKeys(const QMainWindow& window)
{
    QSet<QKeySequence> keys;
    if (!window.menuBar())
        return keys;
    // The search is recursive, so it reaches submenu items, but only actions owned by the bar or
    // its descendants.
    for (const QAction* a : window.menuBar()->findChildren<QAction*>())
        for (const QKeySequence& k : a->shortcuts())
            keys.insert(k);
    return keys;
}

// The frame's own actions: its system menu's and any it holds itself.
QList<QAction*> FrameActions(QMdiSubWindow& frame)
{
    QList<QAction*> actions = frame.actions();
    if (QMenu* menu = frame.systemMenu())
        for (QAction* a : menu->actions())
            if (!actions.contains(a))
                actions << a;
    return actions;
}

}  // namespace

void GiveMenuKeysBack(QMainWindow& window, QMdiArea& area)
{
    const QSet<QKeySequence> menuKeys = MenuKeys(window);
    if (menuKeys.isEmpty())
        return;
    for (QMdiSubWindow* frame : area.subWindowList())
        for (QAction* a : FrameActions(*frame)) {
            QList<QKeySequence> kept = a->shortcuts();
            // With Ctrl+W in the menu, a Close holding Ctrl+F4 and Ctrl+W keeps Ctrl+F4; actions
            // without a match are not written.
            if (kept.removeIf([&](const QKeySequence& k) { return menuKeys.contains(k); }) > 0)
                a->setShortcuts(kept);
        }
}

void KeepMenuKeysOverFrames(QMainWindow& window, QMdiArea& area)
{
    // Either object's destruction ends the connection, so the captured references do not outlive
    // them.
    QObject::connect(&area, &QMdiArea::subWindowActivated, &window,
                     [&window, &area](QMdiSubWindow*) { GiveMenuKeysBack(window, area); });
}

}  // namespace menukeys
