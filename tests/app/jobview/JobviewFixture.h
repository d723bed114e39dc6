// Shared set-up of the job view tests: a private settings store, the panel
// and map state back at their start, scripted message boxes.
#pragma once

#include "app/allocation/modPanelState.h"
#include "app/allocation/modStationList.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/jobs/modDbState.h"
#include "app/jobview/MapLink.h"
#include "app/map/modMapState.h"
#include "app/jobview/modStationTables.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/MsgBox.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace jvtest {

class JobviewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here ends SetUp, and the test framework then skips the test body, so
        // nothing runs without a folder for its files.
        ASSERT_TRUE(tmp.isValid());
        ResetGlobals();
        ResetDbState();
        store = std::make_unique<SettingsStore>(tmp.filePath(QStringLiteral("settings")));
        // The settings code gets a plain pointer; the fixture keeps ownership. TearDown takes the
        // pointer out again before the members are destroyed.
        SetSettingsStoreForTesting(store.get());
        modPanelState::ResetPanelState();
        modStationList::ResetForTests();
        jobview::ResetMapLink();
        ResetMapState();
        ResetMapPanel();
        stationtables::ResetColumnTables();
        msg = std::make_shared<ScriptedMsgBoxService>();
        SetMsgBoxService(msg);
        modErrorTrap::ResetForTests();
        // An empty hook, so that an error path that ends the program does not end the test
        // process.
        modErrorTrap::SetEndProgramHook([](int) {});
    }
    void TearDown() override
    {
        SetMsgBoxService(nullptr);
        SetSettingsStoreForTesting(nullptr);
        modErrorTrap::ResetForTests();
    }
    void Set(const char* section, const char* key, const QString& value)
    {
        Settings().SaveSetting(Globals().AppTitle, QString::fromLatin1(section), QString::fromLatin1(key), value);
    }
    QString Get(const char* section, const char* key)
    {
        // The default marks a key that was never stored, which an empty string could not tell from
        // a stored empty value.
        return Settings().GetSetting(Globals().AppTitle, QString::fromLatin1(section), QString::fromLatin1(key),
                                     QStringLiteral("<none>"));
    }

    // Declared before the store, so it is destroyed after it: the folder is removed once the store
    // is gone.
    QTemporaryDir tmp;
    std::unique_ptr<SettingsStore> store;
    std::shared_ptr<ScriptedMsgBoxService> msg;
};

}  // namespace jvtest
