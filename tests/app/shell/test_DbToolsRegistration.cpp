// The small tools reached from the main window: the range and bearing
// calculator behind the "Calc" and "Prof" commands, with the map datum and
// the job map's centre handed over.
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/shell/Registrations.h"
#include "app/shell/frmMain.h"
#include "app/shell/modShellHooks.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "components/tools/rngbear/Comm.h"
#include "components/tools/rngbear/frmRngBear.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/MsgBox.h"
#include "tests/app/shell/ProgramTestState.h"

#include <QDir>
#include <QGroupBox>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace {

class DbToolsRegistrationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root.isValid());
        QDir r(root.path());
        store = programtest::UseTestFolders(r, {"user", "work", "config", "res"}, 14400);
        programtest::ResetProgramState();
        InstallShellHooks();
        boxes = std::make_shared<ScriptedMsgBoxService>();
        SetMsgBoxService(boxes);
        RegisterDbTools();
    }
    void TearDown() override
    {
        Comm().UnloadForm();
        main.reset();
        frmMain::ClearCommands();
        frmMain::ClearForms();
        JobMap() = JobMapHooks{};
        ResetShellHooks();
        SetMsgBoxService(nullptr);
        SetSettingsStoreForTesting(nullptr);
        ResetGlobals();
    }

    QTemporaryDir root;
    std::unique_ptr<SettingsStore> store;
    std::shared_ptr<ScriptedMsgBoxService> boxes;
    std::unique_ptr<frmMain> main;
};

}  // namespace

TEST_F(DbToolsRegistrationTest, CalcAndProfOpenTheCalculatorAtTheMapCentre)
{
    EXPECT_TRUE(frmMain::FormRegistered(QStringLiteral("frmRngBear")));
    EXPECT_TRUE(frmMain::FormRegistered(QStringLiteral("frmEditDatabase")));
    Settings().SaveSetting(Globals().AppTitle, QStringLiteral("Map"), QStringLiteral("gMapDatum"),
                           QStringLiteral("NAD-27"));
    JobMap().isLoaded = [] { return true; };
    JobMap().jobCentre = [] { return std::pair<double, double>(38.5, -77.25); };
    main = std::make_unique<frmMain>();
    for (const char* key : {"Calc", "Prof"}) {
        main->RunItem(QString::fromLatin1(key));
        frmRngBear* w = Comm::Window();
        ASSERT_NE(w, nullptr) << key;
        EXPECT_EQ(w->fraA->title(), QStringLiteral("Location A NAD-27"));
        EXPECT_DOUBLE_EQ(w->QVXLatLonA->LatDDeg(), 38.5);
        EXPECT_DOUBLE_EQ(w->QVXLatLonA->LonDDeg(), -77.25);
        EXPECT_EQ(w->QVXLatLonB->LatDDeg(), -999.0);
    }
    EXPECT_TRUE(boxes->asked().empty());
}
