// A private world for start-up tests: install, per-user and work folders under
// a temporary folder, a settings store of its own, scripted message boxes, an
// error trap that never ends the test, and a main window that records what
// start-up asks of it.
#pragma once

#include "app/core/AppFolders.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modMRU.h"
#include "app/core/modMainWindow.h"
#include "app/core/modSettings.h"
#include "app/core/modStartup.h"
#include "platform/tools/GeoCalc.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/MsgBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

struct RecordingMainWindow final : MainWindowInterface {
    struct Log {
        QStringList calls;
        QStringList lastMRU;
        int showMRUCount = 0;
        QStringList runItems;   // "key|param"
    };
    explicit RecordingMainWindow(std::shared_ptr<Log> log) : log_(std::move(log)) {}
    void initMainButtons() override { log_->calls << "initMainButtons"; }
    void SetButtonState(const QString& key, const QString& tag, int value) override
    {
        log_->calls << QStringLiteral("SetButtonState %1 %2 %3").arg(key, tag).arg(value);
    }
    void My_Buttons() override { log_->calls << "My_Buttons"; }
    void ShowMRU(const QStringList& paths) override
    {
        log_->lastMRU = paths;
        ++log_->showMRUCount;
    }
    void RunItem(const QString& key, const QString& param) override { log_->runItems << key + "|" + param; }
    void UnloadAllWindows() override { log_->calls << "UnloadAllWindows"; }
    void ShowMain() override { log_->calls << "ShowMain"; }
    void CloseMain() override { log_->calls << "CloseMain"; }

private:
    std::shared_ptr<Log> log_;
};

class StartupFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        QDir r(root.path());
        for (const char* d : {"install", "user", "work", "config"})
            r.mkpath(d);
        install = r.filePath("install");
        user = r.filePath("user");
        work = r.filePath("work");
        store = std::make_unique<SettingsStore>(r.filePath("config"));
        SetSettingsStoreForTesting(store.get());
        AppFolders::SetResourceFolderOverride(install.toStdString());
        AppFolders::SetUserFolderOverride(user.toStdString());
        AppFolders::SetTempWorkFolderOverride(work.toStdString());
        boxes = std::make_shared<ScriptedMsgBoxService>();
        previousBoxes = SetMsgBoxService(boxes);
        modErrorTrap::ResetForTests();
        modErrorTrap::SetEndProgramHook([this](int code) { endedWith = code; });
        ResetGlobals();
        ResetStartupForTesting();
        ClearMRU();
        log = std::make_shared<RecordingMainWindow::Log>();
        SetMainWindowFactory([l = log] { return std::make_unique<RecordingMainWindow>(l); });
    }

    void TearDown() override
    {
        UnloadMainWindow();
        SetMainWindowFactory({});
        ResetStartupForTesting();
        ResetGlobals();
        ClearMRU();
        SetSettingsStoreForTesting(nullptr);
        AppFolders::ResetOverrides();
        SetMsgBoxService(previousBoxes);
        modErrorTrap::ResetForTests();
        GeoCalc::Instance().SetSphericalEarth(false);
    }

    // Ends a run as a restart would: shutdown, then a fresh process state.
    void Restart()
    {
        ShutDownProgram();
        ResetGlobals();
        ClearMRU();
        QDir(root.path()).mkpath("work");
    }

    // A database folder of the test's own, made the program's database folder.
    QString UseDatabaseFolder() const
    {
        const QString db = QDir(root.path()).filePath(QStringLiteral("db"));
        QDir().mkpath(db);
        Globals().DatabaseFolder = db;
        return db;
    }
    // An empty file, its folder made when missing.
    static bool Touch(const QString& path)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        return f.open(QIODevice::WriteOnly);
    }

    // A path below a plain file of the test's folder: nothing can be made there.
    QString UnmakeablePath(const QString& name) const
    {
        const QString blocker = QDir(root.path()).filePath(QStringLiteral("blocker"));
        QFile f(blocker);
        if (!f.exists() && f.open(QIODevice::WriteOnly))
            f.close();
        return QDir(blocker).filePath(name);
    }

    QTemporaryDir root;
    QString install, user, work;
    std::unique_ptr<SettingsStore> store;
    std::shared_ptr<ScriptedMsgBoxService> boxes;
    std::shared_ptr<MsgBoxService> previousBoxes;
    std::shared_ptr<RecordingMainWindow::Log> log;
    std::optional<int> endedWith;
};
