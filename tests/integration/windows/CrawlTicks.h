#pragma once
// The ticks of the settings windows against what the program takes: each
// window of the Options menu opened as the user opens it, every stored tick
// and choice it shows, on every page of its tabs, turned over at once, OK, then what the program's one
// reader of each flag takes compared with the ticks left at OK, and the
// window opened again to compare the ticks it shows; then all turned back
// and judged the same way, so a reader that takes one value whatever is
// stored is met too, and the settings are left as they were.

#include <QSet>
#include <QStringList>

#include <functional>

class QAction;
class QWidget;
class frmMain;

namespace crawlticks {

// Each window is first opened to name its check boxes, options and combo
// boxes that name neither a stored entry nor the mark of one nothing keeps,
// and closed with Cancel; the Folders and Cache windows (which move the
// program's folders) are judged that way alone.
// One fault per tick taken or shown otherwise than chosen, each naming the
// menu item, the window and the control. `walked` gets the menu items that
// opened a window.
QStringList WalkOptionTicks(frmMain& w, int mode, QStringList& walked);

// The shown widgets named as forms (the main window aside).
QSet<QWidget*> ShownForms();

// The window an item opened, `before` the forms shown before it: the modal
// one come since, else the outermost form shown now that was not before.
QWidget* OpenedWindow(const QSet<QWidget*>& before);

// Opens the item's window as the user does and hands it to `work` (which
// closes it), whether the window is modal (the work then runs inside its own
// loop) or not. False when no window came; any other window or box the item
// opened is closed.
bool WithWindow(QAction* item, const std::function<void(QWidget*)>& work);

// The dialogs of settings a window opens by its buttons captioned "..." (or
// "…"): each opened, its check boxes, options and combo boxes that name no
// stored entry named as UnnamedChoices names them, `where` leading, and left
// by its Cancel; a file, colour or font dialog or a message box such a
// button opens is closed unchanged and not judged. `walked` gets each
// dialog judged, by its button's caption and its title.
QStringList WalkSettingsDialogs(QWidget* window, const QString& where, QStringList& walked);

}  // namespace crawlticks
