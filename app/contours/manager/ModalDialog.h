// How the manager's modal dialogs are shown: exec() in the program; tests put a
// driver in its place that answers the dialog and closes it. Also the framed
// row of controls the dialogs are laid out with.
#pragma once

#include <QDialog>

#include <functional>
#include <initializer_list>

class QGroupBox;

namespace contourmgr {

using ModalDriver = std::function<void(QDialog&)>;
// The driver in use (empty: exec()).
ModalDriver& ModalDriverForTesting();
// Shows the dialog modally (or hands it to the driver).
void ShowModalDialog(QDialog& dialog);

// A group box titled caption holding the widgets side by side.
QGroupBox* Framed(QWidget* parent, const char* caption, std::initializer_list<QWidget*> widgets);

}  // namespace contourmgr
