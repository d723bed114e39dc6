/*
 * Hands a window's position to modUtilForm under the given name; restoring also reads the stored
 * numbers itself first, since RestoreFormPosn is given nowhere to put the width and height the
 * caller may want.
 */
#include "app/shell/ShellUi.h"

#include "app/core/windows/modUtilForm.h"

#include <QWidget>

namespace ShellUi {


void RestorePosition(QWidget* w, const QString& name, bool sizeToo, long* widthTwips, long* heightTwips)
{
    long top = 0, left = 0, width = -1, height = -1;
    modUtilForm::GetScrnPosn(name.toStdString(), top, left, width, height);
    modUtilForm::RestoreFormPosn(w, name.toStdString(), sizeToo);
    if (widthTwips)
        *widthTwips = width;
    if (heightTwips)
        *heightTwips = height;
}

void SavePosition(const QWidget* w, const QString& name, bool sizeToo)
{
    modUtilForm::SaveFormPosn(w, name.toStdString(), sizeToo);
}

}  // namespace ShellUi
