// What start-up, the mode switch and shutdown need of the main window, so that
// they run without knowing which main window the program has (the small one of
// the shell today, the full one later) and tests can stand in a recorder.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class MainWindowInterface {
public:
    virtual ~MainWindowInterface() = default;
    // Rebuilds the toolbar for Globals().gProgramMode.
    virtual void initMainButtons() = 0;
    // Refreshes one toolbar button (picture, tooltip) through the key table entry.
    virtual void SetButtonState(const QString& key, const QString& tag, int value) = 0;
    // Sets the enabled state of the buttons and menu items.
    virtual void My_Buttons() = 0;
    // The five recent-job items of the File menu: "" hides an item.
    virtual void ShowMRU(const QStringList& paths) = 0;
    // The command dispatcher.
    virtual void RunItem(const QString& key, const QString& param = QString()) = 0;
    // Unloads every window of the program except the main window itself.
    virtual void UnloadAllWindows() = 0;
    // Shows the main window (end of start-up).
    virtual void ShowMain() = 0;
    // Closes the main window for good (end of shutdown).
    virtual void CloseMain() = 0;
};

// The main window is created on first use by the factory the shell installs.
using MainWindowFactory = std::function<std::unique_ptr<MainWindowInterface>()>;
void SetMainWindowFactory(MainWindowFactory factory);
// The main window, created on first call; nullptr when no factory is installed.
MainWindowInterface* MainWindow();
// True once the main window exists.
bool MainWindowLoaded();
// Destroys the main window (shutdown, tests).
void UnloadMainWindow();
