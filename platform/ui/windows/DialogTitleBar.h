#pragma once
// A dialog's title bar with its close button only: neither minimise nor
// maximise, and no entry in the task bar.
//
// Qt's window flags ask for it through the Motif hints, which most window
// managers read. Some (openbox among them) keep the minimise and maximise
// buttons of every dialog whatever those hints say, and leave them off
// only for a window that declares itself a tool window torn off the
// program's main window (_NET_WM_WINDOW_TYPE_TOOLBAR); on X11 the dialog
// declares itself so, ahead of its kind as a dialog, which window managers
// that know no tool windows take instead.
class QWidget;

// Call before the window is first shown.
void UseCloseOnlyTitleBar(QWidget* dialog);
