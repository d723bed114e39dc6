#pragma once
// The program's own icon for its windows: the renderings of
// packaging/orbalyx.svg in the resource folder's icons/ (data/icons), since an
// SVG cannot be read without Qt's SVG plugin.

#include <QIcon>

// The icon at every size shipped; a null icon when none of the files can be
// read (the windows then keep the platform's default).
QIcon ProgramIcon();
// Makes the program's icon the application's window icon, which every window
// without one of its own shows (top-level and MDI children alike), once:
// later calls leave an icon already set. False when no icon could be read.
bool InstallProgramIcon();
