// Makes the Qt message box and dialogs the default services of every program
// that links this library, before its main() runs: the code below the windows
// asks through platform/ui's services and cannot know that windows exist.
//
// A static library's object file is linked only when something names one of
// its symbols, and nothing names this one; so the library asks the linker to
// keep it (CMakeLists.txt: --undefined=orbalyx_platform_ui_windows_anchor).
// The services' own state is constant-initialised, so it is ready before any
// dynamic initialiser, this one included, runs. The controls' habits with
// the wheel, Tab and the focus (DesktopInput.h) are installed on the
// application as soon as it is made.

#include "platform/ui/windows/DesktopInput.h"
#include "platform/ui/windows/QtDialogService.h"
#include "platform/ui/windows/QtMsgBoxService.h"

#include <QApplication>
#include <QCoreApplication>

#include <memory>

extern "C" void orbalyx_platform_ui_windows_anchor() {}

namespace {

const bool kWindowServicesInstalled = [] {
    SetDefaultMsgBoxService(std::make_shared<QtMsgBoxService>());
    SetDefaultDialogService(std::make_shared<QtDialogService>());
    return true;
}();

void InstallHabits() { InstallDesktopInput(qobject_cast<QApplication*>(QCoreApplication::instance())); }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(InstallHabits)
