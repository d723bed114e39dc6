// The program-wide state a main-window test starts from: its settings, per-user
// and work folders inside the test's own folder, and every module the main
// window touches back to a fresh run's state.
#pragma once

#include "app/core/AppFolders.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modMainWindow.h"
#include "app/core/modSettings.h"
#include "app/core/windows/modUtilForm.h"
#include "app/draw/DrawLayer.h"
#include "app/jobs/JobHooks.h"
#include "app/jobs/modDbState.h"
#include "app/jobs/windows/frmProcessing.h"
#include "app/map/modMapState.h"
#include "app/map/windows/frmDispJobMap.h"
#include "app/shell/frmMain.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>

#include <initializer_list>
#include <memory>

namespace programtest {

// A shutdown run by an earlier test asked the event loop to quit, and
// QCoreApplication::exit also marks the thread so that every later event loop
// returns at once: a short application loop clears both before a test runs a
// modal loop of its own.
inline void ClearQuitRequest()
{
    QCoreApplication::removePostedEvents(qApp, QEvent::Quit);
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

// Makes the named folders under root, keeps the settings in root/config and
// the per-user and work folders in root/user and root/work, on a screen of
// 19200 twips by screenHeightTwips. The caller keeps the store alive.
inline std::unique_ptr<SettingsStore> UseTestFolders(const QDir& root, std::initializer_list<const char*> folders,
                                                     int screenHeightTwips)
{
    for (const char* d : folders)
        root.mkpath(QString::fromLatin1(d));
    auto store = std::make_unique<SettingsStore>(root.filePath("config"));
    SetSettingsStoreForTesting(store.get());
    AppFolders::SetUserFolderOverride(root.filePath("user").toStdString());
    AppFolders::SetTempWorkFolderOverride(root.filePath("work").toStdString());
    modUtilForm::SetScreenSizeTwipsOverride(19200, screenHeightTwips);
    return store;
}

// Globals, database state, job hooks, the error trap (which never ends the
// test program), the drawing layer and the main window's registries.
inline void ResetProgramState()
{
    ResetGlobals();
    ResetDbState();
    ResetJobHooks();
    modErrorTrap::ResetForTests();
    modErrorTrap::SetEndProgramHook([](int) {});
    ResetDrawLayer();
    frmMain::ClearCommands();
    frmMain::ClearForms();
    JobMap() = JobMapHooks{};
}

// What a test that starts the program keeps for its run: the settings store
// UseTestFolders made, and the scripted services that answer its boxes and
// dialogs.
struct ProgramTestRun {
    std::unique_ptr<SettingsStore> store;
    std::shared_ptr<ScriptedMsgBoxService> boxes;
    std::shared_ptr<ScriptedDialogService> dialogs;
};

// The start of a main-window test: a fresh run's state with the settings, the
// per-user, resource and job work folders under root (root/user, root/res,
// root/work/_35fmjs) and the program in programMode. EndProgramTest undoes it.
inline ProgramTestRun StartProgramTest(const QDir& root, std::initializer_list<const char*> folders,
                                       int screenHeightTwips, int programMode)
{
    ClearQuitRequest();
    ProgramTestRun run;
    run.store = UseTestFolders(root, folders, screenHeightTwips);
    ResetProgramState();
    ResetProcessingTasks();
    ResetMapState();
    auto& g = Globals();
    g.gUserFolder = root.filePath("user");
    g.gResourceFolder = root.filePath("res");
    g.gJobsTempFolder = root.filePath("work/_35fmjs");
    g.gProgramMode = programMode;
    run.boxes = std::make_shared<ScriptedMsgBoxService>();
    SetMsgBoxService(run.boxes);
    run.dialogs = std::make_shared<ScriptedDialogService>();
    SetDialogService(run.dialogs);
    return run;
}

// Closes the program a test opened and puts back what UseTestFolders and the
// test's scripted services changed, so the next test starts from a fresh run.
inline void EndProgramTest()
{
    UnloadMainWindow();
    frmMain::ClearCommands();
    frmMain::ClearForms();
    JobMap() = JobMapHooks{};
    MapShell() = MapShellLink{};
    ResetJobHooks();
    SetMsgBoxService(nullptr);
    SetDialogService(nullptr);
    SetSettingsStoreForTesting(nullptr);
    modUtilForm::SetScreenSizeTwipsOverride(0, 0);
    AppFolders::ResetOverrides();
    modErrorTrap::ResetForTests();
    ResetGlobals();
}

}  // namespace programtest
