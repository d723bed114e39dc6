#include "app/core/modMainWindow.h"

namespace {
MainWindowFactory& factory()
{
    static MainWindowFactory f;
    return f;
}
std::unique_ptr<MainWindowInterface>& window()
{
    static std::unique_ptr<MainWindowInterface> w;
    return w;
}
} // namespace

void SetMainWindowFactory(MainWindowFactory f) { factory() = std::move(f); }

MainWindowInterface* MainWindow()
{
    if (!window() && factory())
        window() = factory()();
    return window().get();
}

bool MainWindowLoaded() { return window() != nullptr; }

void UnloadMainWindow() { window().reset(); }
