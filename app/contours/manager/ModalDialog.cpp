/*
 * Shows dialogs through a replaceable driver, or through ExecHeld() when none is set, and builds
 * framed rows of controls.
 */
#include "app/contours/manager/ModalDialog.h"

#include "platform/ui/windows/QuestionOwners.h"

#include <QGroupBox>
#include <QHBoxLayout>

namespace contourmgr {

ModalDriver& ModalDriverForTesting()
{
    // One static object returned by reference: a driver assigned through it serves every later
    // dialog until it is emptied.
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
    ExecHeld(dialog);
}

QGroupBox* Framed(QWidget* parent, const char* caption, std::initializer_list<QWidget*> widgets)
{
    auto* g = new QGroupBox(QString::fromLatin1(caption), parent);
    auto* l = new QHBoxLayout(g);
    for (QWidget* w : widgets) {
        w->setParent(g);
        l->addWidget(w);
    }
    return g;
}

}  // namespace contourmgr
