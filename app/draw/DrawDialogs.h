#pragma once
// The main window services the drawing layer's dialogs call, through the
// host's hooks, with a plain fallback when the main window has not
// registered them (the common save dialog with the same filters; the
// degrees:minutes:seconds text).

#include <QString>

namespace DrawDialogs {

// frmMain.GetGEODialog: the chosen path, "" on cancel.
QString GetGEODialog(const QString& defaultName);
// frmMain.GetKMLDialog: the chosen path, "" on cancel.
QString GetKMLDialog();

}  // namespace DrawDialogs
