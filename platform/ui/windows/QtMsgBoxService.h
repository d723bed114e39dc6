#pragma once
// The message box of a program with windows: QMessageBox with the icon and
// buttons of the flags, centred on the window it belongs to. Linking this
// library makes it the default service (platform/ui/MsgBox.h) from the moment
// the program loads, before main() runs.

#include "platform/ui/MsgBox.h"

#include <QString>

class QMessageBox;
class QWidget;

// The width a box needs for its title to stand whole in its title bar (px).
int TitleRoomPx(const QWidget& box, const QString& title);
// Keeps a box at least that wide, however short its text.
void WidenForTitle(QMessageBox& box, const QString& title);

// Closing the box with the window's close button or Escape gives Cancel when
// offered, else No when offered, else the default answer.
class QtMsgBoxService final : public MsgBoxService {
public:
    int Show(const QString& text, int buttons, const QString& title) override;
    // Only a widgets application can show a box.
    bool CanShow() const override;
};
