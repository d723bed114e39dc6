// The terrain subsystem as the user reaches it: "Check Antenna Pattern" on
// the Tools menu writes the pattern report, and What-If has its terrain.
#include "app/allocation/modWhatIf.h"
#include "app/core/AppFolders.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modMainWindow.h"
#include "app/core/modSettings.h"
#include "app/core/modStartup.h"
#include "app/shell/Registrations.h"
#include "app/shell/frmMain.h"
#include "app/terrain/AntPatterns.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Runs the antenna pattern check from its menu item, with folders, settings, message boxes and
// file dialogs replaced by test ones, then reads back the report it wrote. The replacements are
// program-wide state, so they go in before RegisterEverything and come out after the main window
// is unloaded.
TEST(TerrainWiring, CheckAntennaPatternMenuWritesTheReport)
{
    // Declared before the store, so destroyed after it: the folder outlives the settings kept in
    // it.
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QDir r(root.path());
    for (const char* d : {"install", "user", "work", "config"})
        r.mkpath(d);
    SettingsStore store(r.filePath("config"));
    SetSettingsStoreForTesting(&store);
    AppFolders::SetResourceFolderOverride(r.filePath("install").toStdString());
    AppFolders::SetUserFolderOverride(r.filePath("user").toStdString());
    AppFolders::SetTempWorkFolderOverride(r.filePath("work").toStdString());
    auto boxes = std::make_shared<ScriptedMsgBoxService>();
    auto previous = SetMsgBoxService(boxes);
    auto dialogs = std::make_shared<ScriptedDialogService>();
    auto previousDialogs = SetDialogService(dialogs);
    modErrorTrap::ResetForTests();
    modErrorTrap::SetEndProgramHook([](int) {});
    ResetGlobals();
    ResetStartupForTesting();
    frmMain::ClearCommands();

    RegisterEverything();
    EXPECT_NE(modWhatIf::CurrentTerrainSource(), nullptr);
    ASSERT_NE(MainWindow(), nullptr);
    ASSERT_NE(MainForm(), nullptr);

    std::vector<float> pattern(360, 1.0f);
    // One dip in a full pattern gives a row with known figures: a relative field of 0.1 is
    // 20*log10(1/0.1) = 20 dB down, the 0.100 and 20.00 expected at 090.
    pattern[90] = 0.1f;
    modFMdb::PutAntPat(r.filePath("dip.apf"), 0, pattern);
    // Answers are queued in the order the command asks: the pattern to read, then the report to
    // write. Both must be waiting before trigger(), which runs the command before it returns.
    dialogs->Queue(r.filePath("dip.apf"));
    dialogs->Queue(r.filePath("check.txt"));
    QAction* item = MainForm()->menuItem(QStringLiteral("mnuToolsChkAntPat"));
    ASSERT_NE(item, nullptr);
    item->trigger();
    QFile report(r.filePath("check.txt"));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    const QByteArray text = report.readAll();
    EXPECT_TRUE(text.startsWith("Antenna Pattern Analysis For: check.txt\r\n"));
    EXPECT_TRUE(text.contains("  090  |0.100| 20.00 |X*i    "));
    EXPECT_TRUE(boxes->asked().empty());  // no "not available yet"

    UnloadMainWindow();
    // Objects released with deleteLater go only when this event is delivered, and no event loop
    // runs here to do it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    SetMainWindowFactory({});
    frmMain::ClearCommands();
    ResetStartupForTesting();
    ResetGlobals();
    // The store is a local, so the global pointer to it must be cleared before the test returns.
    SetSettingsStoreForTesting(nullptr);
    AppFolders::ResetOverrides();
    SetMsgBoxService(previous);
    SetDialogService(previousDialogs);
    modErrorTrap::ResetForTests();
}
