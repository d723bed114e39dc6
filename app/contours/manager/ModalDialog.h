// How the manager's modal dialogs are shown: exec() in the program; tests put a
// driver in its place that answers the dialog and closes it.
#pragma once

#include <QDialog>

#include <functional>

namespace contourmgr {

using ModalDriver = std::function<void(QDialog&)>;
// The driver in use (empty: exec()).
ModalDriver& ModalDriverForTesting();
// Shows the dialog modally (or hands it to the driver).
void ShowModalDialog(QDialog& dialog);

}  // namespace contourmgr
