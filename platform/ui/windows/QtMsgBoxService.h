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

// The window a box is owned by, so that the window manager keeps it above
// that window: the modal window that is up; else the window whose code asks
// (ScopedPromptSpeaker); else the active window when it is one of the main
// window's own (kept above it in turn); else the main window. A window that
// is not the main window's own, or none active (the user's focus in another
// program), gives the main window: a box over a window that can fall behind
// the main window would fall behind with it, and hold the main window's
// menus until found.
QWidget* PromptOwner();

// While it lives, a box asked with no modal window up speaks for `speaker`'s
// window, whichever window is active: the main window's commands are run under
// one, so their "Job Saved." is the main window's even with a tool window
// active. Scopes nest; the innermost speaks.
class ScopedPromptSpeaker {
public:
    explicit ScopedPromptSpeaker(QWidget* speaker);
    ~ScopedPromptSpeaker();
    ScopedPromptSpeaker(const ScopedPromptSpeaker&) = delete;
    ScopedPromptSpeaker& operator=(const ScopedPromptSpeaker&) = delete;
};

// Closing the box with the window's close button or Escape gives Cancel when
// offered, else No when offered, else the default answer.
class QtMsgBoxService final : public MsgBoxService {
public:
    int Show(const QString& text, int buttons, const QString& title) override;
    // Only a widgets application can show a box.
    bool CanShow() const override;
};
