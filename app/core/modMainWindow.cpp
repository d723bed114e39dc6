#include "app/core/modMainWindow.h"

#include <utility>

namespace {
MainWindowFactory& factory()
{
    static MainWindowFactory f;
    return f;
}
// A plain pointer, not a static owner: the window behind the interface is a
// widget, and a static destructor run by a library's exit() (Xlib and Qt's
// display connection end the process so when the display goes away) would
// destroy it after Qt's own state is gone.
MainWindowInterface*& window()
{
    static MainWindowInterface* w = nullptr;
    return w;
}
} // namespace

void SetMainWindowFactory(MainWindowFactory f) { factory() = std::move(f); }

MainWindowInterface* MainWindow()
{
    if (!window() && factory())
        window() = factory()().release();
    return window();
}

bool MainWindowLoaded() { return window() != nullptr; }

void UnloadMainWindow() { delete std::exchange(window(), nullptr); }
