#pragma once
// The crawl's judge of a keyboard user's reach in one window, taken from
// outside: the controls are Qt's own list of the window's children and the
// menus' items the menus' own, never a list the program keeps.
//  - Every enabled control the user sees (a button, box, list, slider or tab
//    strip) is reached by Tab going forward and by Shift+Tab going back, or
//    by an access key shown on it (its own caption's, or its label's); a
//    choice of an exclusive set is reached where the set is (the arrows move
//    within it). A tool bar's buttons run menu items, and are left to those.
//  - Every access key of a menu opens its item: no two items shown in one
//    menu (or the menu bar) share a letter, which would only move between
//    them; the same among the window's own controls, and a label's access
//    key has a control to go to. Each letter is pressed too: Alt with the
//    menu's letter on the menu bar opens the menu, the item's letter in the
//    open menu triggers that item (or opens its submenu), nothing else.
//  - An access key never types into a box: Alt with a letter no access key
//    of the window has leaves each box, spin box and combo box's text as it
//    was.
// Controls on the pages of a tab strip not shown as the window opens are
// judged too, each page turned to as the user clicks its tab.
// Each fault is one line naming the window and the control (or the menu and
// its items) and the key.

#include <QString>
#include <QStringList>

class QWidget;

namespace crawlkeys {

// Tab forward and back round the window, and the access keys shown on its
// controls: the controls neither reaches.
QStringList UnreachedControls(QWidget* window, const QString& where);

// Access keys shared within a menu, the menu bar or the window's controls,
// and a label's access key with no control to go to.
QStringList AccessKeyClashes(QWidget* window, const QString& where);

// Alt with a letter that is no access key of the window, given to each box
// the user can type into: the boxes it typed into (the text given back).
QStringList AltLettersTyped(QWidget* window, const QString& where);

// Every access key of every menu of the window's menu bar pressed as the
// user presses it, each item's own effect held back (its signals blocked, a
// shortcut it fires taken before it runs): the items whose key triggered
// nothing, another item, or did not open the item's submenu. `judged`: the
// number of keys pressed on items.
QStringList MenuKeyFaults(QWidget* window, const QString& where, int* judged = nullptr);

// All of them, the first three on every page of the window's tab strips.
QStringList KeyReachFaults(QWidget* window, const QString& where);

// The access key of a caption ("&Print" -> 'P'), or a null QChar.
QChar AccessKeyOf(const QString& caption);

}  // namespace crawlkeys
