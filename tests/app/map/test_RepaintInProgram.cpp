// The map repaint in the running program: stations where the scale puts
// them, through zooms, recentres and undo; the quick repaint of the scale
// slider; a change in the job control panel reaching the map as one repaint
// after the panel's wait.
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
#include "app/core/windows/modUtilForm.h"
#include "app/jobs/JobHooks.h"
#include "app/jobs/JobSchema.h"
#include "app/jobs/windows/frmProcessing.h"
#include "app/jobview/MapLink.h"
#include "app/jobview/windows/frmDispJobControl.h"
#include "app/map/windows/frmDispJobMap.h"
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
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace {

// Runs an event loop for the given time, so that timers fire and queued paint events are handled.
// A plain sleep would hold up the very repaints the test waits for.
void Wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}


// One long run in which each step starts from the picture and the state that the step before left
// behind. The steps therefore cannot be reordered: the slider step, for example, counts on the
// earlier zoom step.
TEST(RepaintInProgram, StationsKeepTheirPlaceAndAPanelChangeIsOneRepaintASecondLater)
{
    QTemporaryDir root;
    QDir r(root.path());
    const auto run =
        programtest::StartProgramTest(r, {"user", "work", "config", "res", "jobs", "build"}, 14400, ModeFM);
    modPanelState::ResetPanelState();
    modStationList::ResetForTests();
    modJobLayers::ResetLayers();
    auto& g = Globals();
    modMinSep::ResetForTests();
    // The separation tables' log output is swallowed, and the reader below gives a fixed answer in
    // place of a setting.
    modMinSep::SetLogSink([](const std::string&) {});
    modMinSep::SetCZasC0Reader([] { return false; });
    ASSERT_TRUE(
        modMinSep::LoadMinSeps(std::filesystem::path(ORBALYX_DATA_DIR) / "separations", std::filesystem::path()).ok());
    auto& s = Settings();
    // The probes further down count any pixel that is not white, so extra map decoration near a
    // probed point would spoil the checks that expect no ink.
    for (const char* k : {"gMapOptCrosshair", "gMapOptLatLon", "gMapOptScale", "gMapOptShpFiles"})
        s.SaveSetting(g.AppTitle, "Map", k, "0");
    // 255 has its red in the lowest byte, while an image pixel has it in the highest. The county
    // line is therefore looked for as 0xFF0000 below.
    s.SaveSetting(g.AppTitle, "Colors", "cCounty", "255");
    // A picture of 480 x 360 pixels: the station stays in it one step zoomed in.
    s.SaveSetting(g.AppTitle, "Map", "WidthTwips", "7200");
    // 7200 by 5400 twips at 15 twips a pixel gives the 480 by 360 pixels.
    s.SaveSetting(g.AppTitle, "Map", "HeightTwips", "5400");

    const QString db = r.filePath("build/Alpha.tdb");
    ASSERT_TRUE(CreateEmptyJobDB(db, true));
    {
        // The block closes this connection before the program opens the same file.
        db::Database d(db, db::OpenMode::ReadWrite);
        d.Exec("INSERT INTO information (CDate, Comments, Source, TChan, TLat, TLon, TClass, TIClass, OffSetN, "
               "OffSetW, ScanRange, iGUID) VALUES ('2024-01-02', 'c', 's', 250, 30.0, 140.0, 'A', 'A', 0, 0, "
               "100, '{00000000-0000-0000-0000-000000000000}')");
        // A co-channel station 20 km east and 10 km north of the site
        // (positions in 1/14400 degree, west longitudes positive).
        double lat = 0, lon = 0;
        // The offsets are kilometres north, then east. The longitude goes in and comes out
        // negative for west, hence the -lon when the station is stored: -140 degrees would become
        // 2,016,000.
        GeoCalc::Instance().LocalToLatLon(30.0, -140.0, 10, 20, lat, lon);
        d.Exec("INSERT INTO party (party_id, party_name) VALUES (1, 'Owner')");
        d.Execute("INSERT INTO fm_data (application_id, party_id, lat, lon, fac_callsign, border_code, fm_dom_status, "
                  "station_channel, station_class, horiz_erp, vert_erp, facility_id, asd_service, app_service, "
                  "haat_horiz_rc_mtr, comm_city, comm_state) VALUES (11, 1, ?1, ?2, 'WAAA', '', 'LIC', 250, "
                  "'A', 6, 6, 1, 'FM', 'FM', 100, 'Town', 'PA')",
                  static_cast<qint64>(std::llround(lat * 14400)), static_cast<qint64>(std::llround(-lon * 14400)));
    }

    RegisterEverything();
    modMapping::InitDrawOrder("FM");
    int repaints = 0;
    // The hook is copied after registration and then wrapped. The wrapper counts each call and
    // passes it on, so the map still draws as in the program.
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
        // Lets events queued by the load run before the map window is looked up.
        QCoreApplication::processEvents();
        frmDispJobMap* map = frmDispJobMap::Instance();
        // Message texts and the error log are gathered here, so that a map window that failed to
        // load says why in the assertion below.
        QStringList early;
        for (const auto& a : run.boxes->asked())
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
        // End points 60 km north and 60 km south of the centre. At 1:1,000,000 a pixel is about
        // 0.265 km, so the line is some 453 pixels long and crosses the whole height of 360.
        double lat1 = 0, lon1 = 0, lat2 = 0, lon2 = 0;
        GeoCalc::Instance().LocalToLatLon(MapState().Centre().Lat(), MapState().Centre().Lon(), 60, 0, lat1, lon1);
        GeoCalc::Instance().LocalToLatLon(MapState().Centre().Lat(), MapState().Centre().Lon(), -60, 0, lat2, lon2);
        layer.points = {{static_cast<float>(lon1), static_cast<float>(lat1)},
                        {static_cast<float>(lon2), static_cast<float>(lat2)},
                        {0, 0}};
        // Two points count; the zero pair after them is not part of the line.
        layer.count = 2;
        layer.ok = true;
        programtest::ClearQuitRequest();
        // The county points were put in after the windows had loaded, so the picture needs time
        // for a repaint that includes them.
        Wait(1700);
        EXPECT_TRUE(modStationList::Current().NewDataCurrent);
        EXPECT_GT(repainttest::Count(map->Map1->image, 0xFF0000), 20);

        // The station on the pixel the scale gives: 56,700,000 twips to the
        // km at 1:1, the picture's twips per pixel, x to the right for east.
        const auto inked = [map](double eastKm, double northKm) {
            // Scale and picture size are read at each call, so the same probe holds after a zoom.
            // At 1:1,000,000 and 15 twips a pixel, 20 km east and 10 km north is 76 pixels right
            // and 38 up, which is pixel (316, 142).
            const double kmPerPixel = map->TwipsPerPixel() * map->ScaleDenominator() / 56'700'000.0;
            const int px = static_cast<int>(std::lround(map->Map1->image.width() / 2.0 + eastKm / kmPerPixel));
            const int py = static_cast<int>(std::lround(map->Map1->image.height() / 2.0 - northKm / kmPerPixel));
            int n = 0;
            // A box of 5 by 5 pixels allows for rounding and for gaps in the symbol. Pixels
            // outside the picture add nothing, so a point off the map reads as 0.
            for (int y = py - 2; y <= py + 2; ++y)
                for (int x = px - 2; x <= px + 2; ++x)
                    n += map->Map1->image.valid(x, y) && (map->Map1->image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
            return n;
        };
        EXPECT_EQ(map->ScaleDenominator(), 1'000'000);
        EXPECT_GT(inked(20, 10), 0);
        // The mirrored point must be blank, which shows that east is drawn to the right.
        EXPECT_EQ(inked(-20, 10), 0);
        map->cmdScale_Click(0);   // one step in
        Wait(800);
        EXPECT_LT(map->ScaleDenominator(), 1'000'000);
        EXPECT_GT(inked(20, 10), 0);
        // This is where the station will stand after the recentre, so it has to be blank
        // beforehand for the next check to mean anything.
        EXPECT_EQ(inked(10, 10), 0);
        // Recentred 10 km east, the station is 10 km east of the centre; the
        // undo brings it back.
        double lat = 0, lon = 0;
        // Zero north and 10 east of the present centre. The station, 20 km east until now, is then
        // left 10 km east.
        GeoCalc::Instance().LocalToLatLon(MapState().Centre().Lat(), MapState().Centre().Lon(), 0, 10, lat, lon);
        map->RecenterMap(GeoPlace::Nad83(lat, lon));
        Wait(600);
        EXPECT_GT(inked(10, 10), 0);
        EXPECT_EQ(inked(20, 10), 0);
        map->RDQchange(QStringLiteral("UndoMove"));
        Wait(600);
        EXPECT_GT(inked(20, 10), 0);
        EXPECT_EQ(inked(10, 10), 0);

        // Dragging the slider: the quick repaint, station symbols only.
        map->sliderDragging = true;
        map->sliderScale->setValue(map->sliderScale->value() + 1);
        Wait(150);
        EXPECT_EQ(map->ScaleDenominator(), 1'000'000);   // back to the first step
        // No red at all: the quick repaint leaves out the county line, while the station is drawn
        // at the new scale.
        EXPECT_EQ(repainttest::Count(map->Map1->image, 0xFF0000), 0);
        EXPECT_GT(inked(20, 10), 0);
        // setValue does not send this signal, so the end of the drag is signalled here.
        emit map->sliderScale->sliderReleased();
        Wait(700);   // the release's full repaint
        EXPECT_GT(repainttest::Count(map->Map1->image, 0xFF0000), 20);

        // Unticking "County Borders" (and ticking it off again in the same
        // breath): one repaint, a second later, without the county.
        repaints = 0;
        auto& p = modPanelState::Panel();
        // Stops the test if row 2 is another entry; otherwise the wrong layer would be unticked.
        ASSERT_EQ(p.rows[static_cast<std::size_t>(modPanelState::PanelList::lbVectorC)].value(2), "County Borders");
        // The row is unselected once and the click handler then runs twice on that state. That
        // makes two requests for a change, which must end in a single repaint.
        p.setRowSelected(modPanelState::PanelList::lbVectorC, 2, false);
        panel->lbVector_Click(modPanelState::PanelList::lbVectorC, 2);
        panel->lbVector_Click(modPanelState::PanelList::lbVectorC, 2);
        Wait(600);
        // At 600 ms the wait is still running, so the old picture with its red line must still be
        // there.
        EXPECT_EQ(repaints, 0);
        EXPECT_GT(repainttest::Count(map->Map1->image, 0xFF0000), 20);
        // Now 1500 ms after the clicks, well past the one-second wait. A second repaint for the
        // second click would show up as a count of 2.
        Wait(900);
        EXPECT_EQ(repaints, 1);
        EXPECT_EQ(repainttest::Count(map->Map1->image, 0xFF0000), 0);

        // The map and the panel are closed while the main window and the hooks still exist; the
        // resets below take those away.
        frmMain::UnloadRegisteredForm(QStringLiteral("frmDispJobMap"));
        if (JobWindows().releaseStationTables)
            JobWindows().releaseStationTables();
        frmDispJobControl::Unload();
        QStringList shown;
        for (const auto& a : run.boxes->asked())
            shown << a.text;
        // A message box asked at any point of the run fails the test, and its text is printed.
        EXPECT_TRUE(shown.isEmpty()) << shown.join(" | ").toStdString();
    }
    UnloadMainWindow();
    frmMain::ClearCommands();
    frmMain::ClearForms();
    JobMap() = JobMapHooks{};
    MapShell() = MapShellLink{};
    // The link holds the counting wrapper, which refers to the local counter, so it must not
    // outlive this test.
    jobview::ResetMapLink();
    ResetJobHooks();
    ResetStartupForTesting();
    modMinSep::ResetForTests();
    modStationList::ResetForTests();
    modJobLayers::ResetLayers();
    // Services and overrides are shared by the whole process, so they are taken back here for the
    // tests that follow.
    SetMsgBoxService(nullptr);
    SetDialogService(nullptr);
    SetSettingsStoreForTesting(nullptr);
    modUtilForm::SetScreenSizeTwipsOverride(0, 0);
    AppFolders::ResetOverrides();
    modErrorTrap::ResetForTests();
    ResetGlobals();
}

}  // namespace
