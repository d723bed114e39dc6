#include "app/core/windows/modUtilsWindows.h"

#include "app/core/modErrorTrap.h"
#include "app/core/windows/modUtilForm.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/VbColor.h"

#include <QApplication>

#include <exception>

namespace modUtils {

std::int32_t getColorDialog(std::int32_t& color)
{
    try {
        const auto chosen = CurrentDialogService().GetColor(QStringLiteral("Select Color"), VbToQColor(color),
                                                             modUtilForm::MainWindow());
        if (!chosen)
            return -1;
        return QColorToVb(*chosen);
    } catch (...) {
        bool show = true;
        modErrorTrap::ErrTrap("modUtils:getColorDialog:1", show, std::current_exception());
    }
    return -1;
}

int numbersOnly(int keyAscii)
{
    if (keyAscii == 8 || keyAscii == '.' || (keyAscii >= '0' && keyAscii <= '9'))
        return keyAscii;
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        QApplication::beep();
    return 0;
}

}  // namespace modUtils
