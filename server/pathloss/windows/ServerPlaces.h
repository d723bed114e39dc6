#pragma once
// The server's windows keep their places through the program's one
// window-place utility (frame corner saved, frame corner restored, so a
// dialog never creeps by its title bar), under names of their own: the
// desktop program has windows of the same names in the same place file.
#include "app/core/windows/modUtilForm.h"

#include <QWidget>

#include <string>

namespace pathloss {

inline std::string PlaceName(const QWidget* w) { return "Quellbox01_" + w->objectName().toStdString(); }

// A window never placed before is left where the window manager puts it.
inline void RestorePlace(QWidget* w)
{
    const std::string name = PlaceName(w);
    if (modUtilForm::HasScrnPosn(name))
        modUtilForm::RestoreFormPosn(w, name, false);
}

inline void SavePlace(const QWidget* w) { modUtilForm::SaveFormPosn(w, PlaceName(w), false); }

}  // namespace pathloss
