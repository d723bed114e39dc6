#pragma once
// What the wheel, Tab and the focus do in every window of a program with
// windows, set once for the whole application as it is made (a window need
// do nothing of its own):
// - a spin box, combo box or slider takes the wheel only while it holds the
//   focus; a wheel turned over it without the focus goes on to the scroll
//   area around it, or nowhere, so a pointer passing over a panel changes
//   nothing the user did not aim at;
// - Tab leaves a multi-line box, as it leaves any other control, unless the
//   box is for tabbed text and says so with kTabbedText;
// - Tab and Shift+Tab leave a table, list or tree for the next and the
//   previous control, the arrows moving within it; a cell edited in place
//   keeps Tab while it is being edited;
// - Return on the focused push button or tool button presses that button,
//   whatever window it is in and whichever button is the window's default;
//   on a button that opens a menu it presses none (Space opens the menu);
// - a button that destroys what the user has (Delete, Clear, Remove, Erase,
//   Purge, Discard, Wipe, Kill, Overwrite, Replace, Reset or Revert as its
//   caption's first word, past an arrow before it) is never a dialog's
//   default, so Return in a box of the dialog never presses it;
// - the focus is drawn in every window, however it came there (a click, a
//   window's own setFocus, Ctrl+Tab), not only after a Tab; a list, table
//   or tree that holds the focus with no current row (an empty one, or one
//   whose first row cannot be chosen) draws it round its inside, as the
//   style draws it round a row, and no row is made current for it;
// - a window the program shows takes the keys (the window manager gives a
//   tool window none of its own accord), unless it is made to show without
//   them (Qt::WA_ShowWithoutActivating: a key beside the map, a panel the
//   job opens) or a modal window holds them; when it hides (a dialog, a
//   file dialog, a message box closed), the window that held the keys as
//   it was shown takes them back, with the focus where it was: on X11 once
//   the window manager has answered the close (it may hand them to another
//   window of the program of its own choice, late on a loaded machine),
//   and never from a window the user pressed in meanwhile;
// - the context-menu key (Menu, or Shift+F10) opens the pop-up of the
//   focused table, list or view as a right click on its current row would,
//   where the program's pop-ups come from right clicks; controls with a menu
//   of their own (text boxes, the views that ask for their menus) keep it.
class QApplication;
class QPoint;

// A multi-line box whose text holds tab characters by design keeps Tab
// when it carries this property set true before it is first shown.
inline constexpr char kTabbedText[] = "orbalyxTabbedText";

// Installs the habits on `app` (once; a second call does nothing).
void InstallDesktopInput(QApplication* app);

// Where a pop-up menu opens: at the focused row when the context-menu key
// asked for it, at the pointer otherwise.
QPoint PopupPosition();
