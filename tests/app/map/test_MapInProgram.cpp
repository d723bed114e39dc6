// The map window in the running program: a job opened from the main window
// opens its map in the MDI area, the status bar follows the mouse, and
// closing the job takes the map and the job's database copy along.
#include "app/core/AppFolders.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modMainWindow.h"
#include "app/core/modSettings.h"
#include "app/core/modUtilForm.h"
#include "app/draw/DrawLayer.h"
#include "app/jobs/JobHooks.h"
#include "app/jobs/JobSchema.h"
#include "app/jobs/frmProcessing.h"
#include "app/jobs/modDbState.h"
#include "app/map/frmDispJobMap.h"
#include "app/shell/Registrations.h"
#include "app/shell/frmMain.h"
#include "platform/db/Database.h"
#include "platform/tools/Archiver.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"
#include "tests/app/shell/ProgramTestState.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

TEST(MapInProgram, OpeningAJobOpensItsMapAndTheStatusBarFollowsTheMouse)
{
    QTemporaryDir root;
    programtest::ClearQuitRequest();
    QDir r(root.path());
    const auto store = programtest::UseTestFolders(r, {"user", "work", "config", "res", "jobs", "build"}, 14400);
    programtest::ResetProgramState();
    ResetProcessingTasks();
    ResetMapState();
    auto& g = Globals();
    g.gUserFolder = r.filePath("user");
    g.gResourceFolder = r.filePath("res");
    g.gJobsTempFolder = r.filePath("work/_35fmjs");
    g.gProgramMode = 0;
    auto boxes = std::make_shared<ScriptedMsgBoxService>();
    SetMsgBoxService(boxes);
    SetDialogService(std::make_shared<ScriptedDialogService>());

    // A fixture FM job: site 40.5 N, 75.25 W, channel 250, class A.
    const QString db = r.filePath("build/Alpha.tdb");
    ASSERT_TRUE(CreateEmptyJobDB(db, true));
    {
        db::Database d(db, db::OpenMode::ReadWrite);
        d.Exec("INSERT INTO information (CDate, Comments, Source, TChan, TLat, TLon, TClass, TIClass, OffSetN, "
               "OffSetW, ScanRange, iGUID) VALUES ('2024-01-02', 'c', 's', 250, 40.5, 75.25, 'A', 'A', 0, 0, "
               "100, '{00000000-0000-0000-0000-000000000000}')");
    }
    const QString job = r.filePath("jobs/Alpha.fmj");
    Archiver().Pack(job, {db});

    RegisterEverything();
    {
        ASSERT_NE(MainWindow(), nullptr);
        frmMain& w = *MainForm();
        w.initMainButtons();
        w.show();
        w.RunItem("OpenJob", job);
        QCoreApplication::processEvents();
        frmDispJobMap* map = frmDispJobMap::Instance();
        ASSERT_NE(map, nullptr);
        ASSERT_TRUE(MapState().gMapLoaded);
        EXPECT_EQ(w.mdiArea()->subWindowList().size(), 1);
        EXPECT_EQ(w.mdiArea()->subWindowList().value(0)->widget(), map);
        EXPECT_FLOAT_EQ(MapState().joblat, 40.5f);
        EXPECT_FLOAT_EQ(MapState().joblon, -75.25f);
        EXPECT_EQ(map->Panel(9), "1,000,000");
        // The map picture takes the fixed size: 2880 twips (2 inches) a side.
        EXPECT_EQ(map->Map1->width(), qRound(2880 / map->TwipsPerPixel()));
        EXPECT_EQ(map->Map1->height(), qRound(2880 / map->TwipsPerPixel()));
        EXPECT_EQ(JobMap().jobChan(), 250);

        // The mouse over the map: the status bar follows it.
        QWidget* pic = map->Map1;
        const QPointF at(pic->width() * 0.75, pic->height() * 0.25);
        QMouseEvent move(QEvent::MouseMove, at, pic->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(pic, &move);
        EXPECT_FALSE(map->Panel(1).isEmpty());
        // North-east of the centre.
        EXPECT_GT(map->Panel(4).toInt(), 0);
        EXPECT_LT(map->Panel(4).toInt(), 90);
        EXPECT_TRUE(map->Panel(6).endsWith(" N"));
        EXPECT_TRUE(map->Panel(7).endsWith(" W"));
        if (qEnvironmentVariableIsSet("ORBALYX_MAP_SHOT"))
            w.grab().save(qEnvironmentVariable("ORBALYX_MAP_SHOT"));

        // The user's close minimises the map.
        w.mdiArea()->subWindowList().value(0)->close();
        EXPECT_NE(frmDispJobMap::Instance(), nullptr);

        const QString jobDb = MapState().JobName;
        w.RunItem("CloseJob");
        EXPECT_EQ(frmDispJobMap::Instance(), nullptr);
        EXPECT_FALSE(MapState().gMapLoaded);
        EXPECT_FALSE(QFile::exists(jobDb));
        QStringList shown;
        for (const auto& a : boxes->asked())
            shown << a.text;
        EXPECT_TRUE(shown.isEmpty()) << shown.join(" | ").toStdString();
    }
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
