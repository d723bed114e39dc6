// Small helpers the main program's windows share: design sizes in twips to
// pixels, and the saved window position in FormPosn.xml.
#pragma once

#include "app/core/windows/modUtilForm.h"

#include <QString>

class QWidget;

namespace ShellUi {

using modUtilForm::PxX;
using modUtilForm::PxY;
using modUtilForm::TwipsX;
using modUtilForm::TwipsY;
// Moves the window to its saved left and top (and size when sizeToo and a
// size is stored); returns the stored width and height in twips (-1: none).
void RestorePosition(QWidget* w, const QString& name, bool sizeToo, long* widthTwips = nullptr,
                     long* heightTwips = nullptr);
// Saves left and top, and the size (or -1, -1 for a fixed-size window).
void SavePosition(const QWidget* w, const QString& name, bool sizeToo);

}  // namespace ShellUi
