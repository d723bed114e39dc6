#pragma once
// The ticks of the settings windows against what the program takes: each
// window of the Options menu opened as the user opens it, every stored tick
// and choice it shows, on every page of its tabs, turned over at once, OK, then what the program's one
// reader of each flag takes compared with the ticks left at OK, and the
// window opened again to compare the ticks it shows; then all turned back
// and judged the same way, so a reader that takes one value whatever is
// stored is met too, and the settings are left as they were.

#include <QStringList>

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

}  // namespace crawlticks
