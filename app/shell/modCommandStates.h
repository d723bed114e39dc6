// Command enabling (frmMain.My_Buttons) as a pure computation: from the facts
// of the moment (active window, open job, mode, the map's undo queue, ...) the
// enabled state of the toolbar buttons and the enabled and visible states of
// the menu items, in the order they are applied. The main window derives the
// facts from its windows and applies the result; tests check the result.
#pragma once

#include <QString>
#include <QStringList>

#include <vector>

struct EnableFacts {
    int mode = 0;                   // 0 FM, 1 AM, 2 TV
    QString activeForm;             // name of the active window ("" when none)
    bool activeVisibleNotMinimized = false;  // the active window is visible and not minimized
    bool jobMapVisible = false;
    bool jobMapMinimized = false;
    bool stationTableMinimized = false;   // the current mode's station table
    bool closeupLoadedVisible = false;
    QString caller;                 // gCaller
    int rdqCount = 0;               // frmDispJobMap.RDQs entries
    int rdqCurrent = 0;             // frmDispJobMap.RDQcc
    QString jobClass;               // frmDispJobMap.JobClass
    bool profileOpen = false;
    bool jobOpen = false;           // gJobDBPath not empty
    bool localDbOpen = false;       // gLocalDBPath not empty
    bool tv6AnalyserLoaded = false;
};

struct DerivedConditions {
    bool searchResultsShown = false;
    bool jobViewShown = false;
    bool closeupFocused = false;
    bool undoAvailable = false;
    bool redoAvailable = false;
};
DerivedConditions DeriveConditions(const EnableFacts& facts);
// Whether the activation of the window of that name changes the states: the
// job windows (station tables, panel, map, contour windows, close-up), the
// FM and TV search results and the master database editor. Another window
// coming forward (a key, a tool palette) leaves them as they are.
bool ActivationTakesStates(const QString& formName);

struct MenuItemState {
    QString item;   // control name
    enum Prop { Enabled, Visible } prop = Enabled;
    bool value = false;
    bool ignoreErrors = false;
};

struct CommandStates {
    std::vector<std::pair<QString, bool>> buttons;   // toolbar key, enabled
    std::vector<MenuItemState> items;                // in application order
};

CommandStates ComputeCommandStates(const EnableFacts& facts);
