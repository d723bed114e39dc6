#pragma once
// The message box of a program with windows: QMessageBox with the icon and
// buttons of the flags, centred on the window it belongs to. Linking this
// library makes it the default service (platform/ui/MsgBox.h) from the moment
// the program loads, before main() runs.

#include "platform/ui/MsgBox.h"

// Closing the box with the window's close button or Escape gives Cancel when
// offered, else No when offered, else the default answer.
class QtMsgBoxService final : public MsgBoxService {
public:
    int Show(const QString& text, int buttons, const QString& title) override;
    // Only a widgets application can show a box.
    bool CanShow() const override;
};
