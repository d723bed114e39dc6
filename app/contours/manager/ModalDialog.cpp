#include "app/contours/manager/ModalDialog.h"

namespace contourmgr {

ModalDriver& ModalDriverForTesting()
{
    static ModalDriver d;
    return d;
}

void ShowModalDialog(QDialog& dialog)
{
    if (ModalDriverForTesting()) {
        dialog.show();
        ModalDriverForTesting()(dialog);
        return;
    }
    dialog.exec();
}

}  // namespace contourmgr
