// The map repaint in the running program: a change in the job control panel
// reaches the map as one repaint after the panel's wait.
#include "app/allocation/modJobLayers.h"
#include "app/allocation/modMinSep.h"
#include "app/allocation/modPanelState.h"
#include "app/allocation/modStationList.h"
#include "app/core/AppFolders.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modMainWindow.h"
#include "app/core/modSettings.h"
#include "app/core/modStartup.h"
#include "app/core/modUtilForm.h"
#include "app/jobs/JobHooks.h"
#include "app/jobs/JobSchema.h"
#include "app/jobs/frmProcessing.h"
#include "app/jobview/MapLink.h"
#include "app/jobview/frmDispJobControl.h"
#include "app/map/frmDispJobMap.h"
#include "app/map/modDrawOrder.h"
#include "app/shell/Registrations.h"
#include "app/shell/frmMain.h"
#include "platform/db/Database.h"
#include "platform/tools/GeoCalc.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"
#include "tests/app/map/RepaintTestSupport.h"
#include "tests/app/shell/ProgramTestState.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QEventLoop>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

void Wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}


TEST(RepaintInProgram, UntickingCountyBordersRemovesThemAtTheOneRepaintASecondLater)
{
    QTemporaryDir root;
    programtest::ClearQuitRequest();
    QDir r(root.path());
    const auto store = programtest::UseTestFolders(r, {"user", "work", "config", "res", "jobs", "build"}, 14400);
    programtest::ResetProgramState();
    ResetProcessingTasks();
    ResetMapState();
    modPanelState::ResetPanelState();
    modStationList::ResetForTests();
    modJobLayers::ResetLayers();
    auto& g = Globals();
    g.gUserFolder = r.filePath("user");
    g.gResourceFolder = r.filePath("res");
    g.gJobsTempFolder = r.filePath("work/_35fmjs");
    g.gProgramMode = ModeFM;
    auto boxes = std::make_shared<ScriptedMsgBoxService>();
    SetMsgBoxService(boxes);
    SetDialogService(std::make_shared<ScriptedDialogService>());
    modMinSep::ResetForTests();
    modMinSep::SetLogSink([](const std::string&) {});
    modMinSep::SetCZasC0Reader([] { return false; });
    ASSERT_TRUE(
        modMinSep::LoadMinSeps(std::filesystem::path(ORBALYX_DATA_DIR) / "separations", std::filesystem::path()).ok());
    auto& s = Settings();
    for (const char* k : {"gMapOptCrosshair", "gMapOptLatLon", "gMapOptScale", "gMapOptShpFiles"})
        s.SaveSetting(g.AppTitle, "Map", k, "0");
    s.SaveSetting(g.AppTitle, "Colors", "cCounty", "255");

    const QString db = r.filePath("build/Alpha.tdb");
    ASSERT_TRUE(CreateEmptyJobDB(db, true));
    {
        db::Database d(db, db::OpenMode::ReadWrite);
        d.Exec("INSERT INTO information (CDate, Comments, Source, TChan, TLat, TLon, TClass, TIClass, OffSetN, "
               "OffSetW, ScanRange, iGUID) VALUES ('2024-01-02', 'c', 's', 250, 30.0, 140.0, 'A', 'A', 0, 0, "
               "100, '{00000000-0000-0000-0000-000000000000}')");
    }

    RegisterEverything();
    modMapping::InitDrawOrder("FM");
    int repaints = 0;
    auto repaint = jobview::Map().repaint;
    jobview::Map().repaint = [&repaints, repaint](bool scaling) {
        ++repaints;
        repaint(scaling);
    };
    {
        ASSERT_NE(MainWindow(), nullptr);
        frmMain& w = *MainForm();
        w.initMainButtons();
        w.show();
        // The job as the open command leaves it: its database unpacked, then
        // its windows loaded.
        g.gJobDBPath = db;
        g.gJobFilePath = r.filePath("jobs/Alpha.fmj");
        JobMap().loadJobWindows(ModeFM);
        QCoreApplication::processEvents();
        frmDispJobMap* map = frmDispJobMap::Instance();
        QStringList early;
        for (const auto& a : boxes->asked())
            early << a.text;
        {
            QFile log(QDir(g.gUserFolder).filePath("qvxErrorLog.txt"));
            if (log.open(QIODevice::ReadOnly))
                early << QString::fromUtf8(log.readAll());
        }
        ASSERT_NE(map, nullptr) << early.join(" | ").toStdString() << " job " << Globals().gJobDBPath.toStdString()
                                << " loaded " << (JobMap().isLoaded ? JobMap().isLoaded() : -1);
        frmDispJobControl* panel = frmDispJobControl::Instance();
        ASSERT_NE(panel, nullptr);
        // A county line through the centre.
        auto& layer = modJobLayers::Layers().layers[modJobLayers::Counties];
        double lat1 = 0, lon1 = 0, lat2 = 0, lon2 = 0;
        GeoCalc::Instance().LocalToLatLon(MapState().joblat, MapState().joblon, 60, 0, lat1, lon1);
        GeoCalc::Instance().LocalToLatLon(MapState().joblat, MapState().joblon, -60, 0, lat2, lon2);
        layer.points = {{static_cast<float>(lon1), static_cast<float>(lat1)},
                        {static_cast<float>(lon2), static_cast<float>(lat2)},
                        {0, 0}};
        layer.count = 2;
        layer.ok = true;
        programtest::ClearQuitRequest();
        Wait(1700);
        EXPECT_TRUE(modStationList::Current().NewDataCurrent);
        EXPECT_GT(repainttest::Count(map->Map1->image, 0xFF0000), 20);

        // Unticking "County Borders" (and ticking it off again in the same
        // breath): one repaint, a second later, without the county.
        repaints = 0;
        auto& p = modPanelState::Panel();
        ASSERT_EQ(p.rows[static_cast<std::size_t>(modPanelState::PanelList::lbVectorC)].value(2), "County Borders");
        p.setRowSelected(modPanelState::PanelList::lbVectorC, 2, false);
        panel->lbVector_Click(modPanelState::PanelList::lbVectorC, 2);
        panel->lbVector_Click(modPanelState::PanelList::lbVectorC, 2);
        Wait(600);
        EXPECT_EQ(repaints, 0);
        EXPECT_GT(repainttest::Count(map->Map1->image, 0xFF0000), 20);
        Wait(900);
        EXPECT_EQ(repaints, 1);
        EXPECT_EQ(repainttest::Count(map->Map1->image, 0xFF0000), 0);

        frmMain::UnloadRegisteredForm(QStringLiteral("frmDispJobMap"));
        if (JobWindows().releaseStationTables)
            JobWindows().releaseStationTables();
        frmDispJobControl::Unload();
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
    jobview::ResetMapLink();
    ResetJobHooks();
    ResetStartupForTesting();
    modMinSep::ResetForTests();
    modStationList::ResetForTests();
    modJobLayers::ResetLayers();
    SetMsgBoxService(nullptr);
    SetDialogService(nullptr);
    SetSettingsStoreForTesting(nullptr);
    modUtilForm::SetScreenSizeTwipsOverride(0, 0);
    AppFolders::ResetOverrides();
    modErrorTrap::ResetForTests();
    ResetGlobals();
}

}  // namespace
