// Closing the AM contour manager of an open AM job in the running program
// unloads the manager only: the job's "Job Control" panel and its station
// table stay open.
#include "app/am/windows/frmContourAM.h"
#include "app/am/jobdb/modAMJobDb.h"
#include "app/core/AppFolders.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modMainWindow.h"
#include "app/core/windows/modUtilForm.h"
#include "app/jobs/JobHooks.h"
#include "app/jobs/windows/frmProcessing.h"
#include "app/jobview/windows/FrmDispGridOnly.h"
#include "app/jobview/windows/frmDispJobControl.h"
#include "app/jobview/windows/modStationGrid.h"
#include "app/map/windows/frmDispJobMap.h"
#include "app/shell/Registrations.h"
#include "app/shell/frmMain.h"
#include "platform/db/Database.h"
#include "platform/tools/Archiver.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"
#include "tests/app/shell/ProgramJob.h"
#include "tests/app/shell/ProgramTestState.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Runs the posted work, the deferred deletes and the short map redraw timer.
void SettleEvents()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QEventLoop loop;
    QTimer::singleShot(400, &loop, &QEventLoop::quit);
    loop.exec();
}

}  // namespace

TEST(AmContourManagerInProgram, ClosingTheManagerLeavesTheJobsPanelAndStationTableOpen)
{
    QTemporaryDir root;
    QDir r(root.path());
    const auto run =
        programtest::StartProgramTest(r, {"user", "work", "config", "res", "jobs", "build"}, 14400, ModeAM);
    const auto& g = Globals();

    // The AM job of one licensed station, WTST on 660 kHz.
    const QString job = programtest::MakeKiloAMJob(r);

    frmMain* program = programtest::OpenJobInProgram(job);
    {
        ASSERT_NE(program, nullptr);
        frmMain& w = *program;
        ASSERT_NE(frmDispJobMap::Instance(), nullptr);
        QPointer<frmDispJobControl> panel = frmDispJobControl::Instance();
        ASSERT_FALSE(panel.isNull());
        ASSERT_TRUE(panel->isVisible());
        QPointer<FrmDispGridOnly> table = stationgrid::gAMGrid();
        ASSERT_FALSE(table.isNull());
        ASSERT_TRUE(table->isVisible());

        w.RunItem("Contours");
        QPointer<frmContourAM> manager = frmContourAM::Instance();
        ASSERT_FALSE(manager.isNull());
        EXPECT_TRUE(manager->isVisible());
        manager->close();   // the title bar's close box unloads it
        SettleEvents();

        EXPECT_TRUE(manager.isNull());
        EXPECT_EQ(frmContourAM::Instance(), nullptr);
        EXPECT_FALSE(g.gJobDBPath.isEmpty());
        ASSERT_FALSE(panel.isNull());
        EXPECT_EQ(frmDispJobControl::Instance(), panel.data());
        EXPECT_TRUE(panel->isVisible());
        ASSERT_FALSE(table.isNull());
        EXPECT_TRUE(table->isVisible());

        // Opened again, it comes back over the same job; its "Close" button
        // hides it and the map redraw it asks for leaves the job's windows.
        w.RunItem("Contours");
        manager = frmContourAM::Instance();
        ASSERT_FALSE(manager.isNull());
        EXPECT_TRUE(manager->isVisible());
        manager->cmdQuit_Click();
        SettleEvents();
        ASSERT_FALSE(manager.isNull());
        EXPECT_FALSE(manager->isVisible());
        ASSERT_FALSE(panel.isNull());
        EXPECT_TRUE(panel->isVisible());
        ASSERT_FALSE(table.isNull());
        EXPECT_TRUE(table->isVisible());

        w.RunItem("CloseJob");
        EXPECT_EQ(frmContourAM::Instance(), nullptr);
        EXPECT_EQ(frmDispJobControl::Instance(), nullptr);
        QStringList shown;
        for (const auto& a : run.boxes->asked())
            shown << a.text;
        EXPECT_TRUE(shown.isEmpty()) << shown.join(" | ").toStdString();
    }
    programtest::EndProgramTest();
}
