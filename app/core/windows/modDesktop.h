// Small desktop services of the program: handing a document, address or
// program to the desktop, and keeping a window above the others.
#pragma once

#include <QString>

class QWidget;

// Opens the file or address with the desktop's handler (a web address in the
// user's browser); an executable file is started with the parameters (split
// like a shell would) and not waited for. Result and errors are ignored, as the
// callers expect; returns whether something was started, for tests.
bool OpenThisDoc(QWidget* owner, const QString& fileOrAddress, const QString& parameters);
// Puts the window into (true) or out of (false) the band of topmost windows
// without moving, resizing or activating it.
void SetTopMostForm(QWidget* form, bool topMost);
