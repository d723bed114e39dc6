// The map window in the running program: a job opened from the main window
// opens its map in the MDI area, the status bar follows the mouse, and
// closing the job takes the map and the job's database copy along.
#include "app/core/AppFolders.h"
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modMainWindow.h"
#include "app/core/modSettings.h"
#include "app/core/windows/modUtilForm.h"
#include "app/draw/DrawLayer.h"
#include "app/jobs/JobHooks.h"
#include "app/jobs/JobSchema.h"
#include "app/jobs/windows/frmProcessing.h"
#include "app/jobs/modDbState.h"
#include "app/map/windows/frmDispJobMap.h"
#include "app/coverage/windows/stations/frmCoverage.h"
#include "app/coverage/stations/modCoverageStations.h"
#include "app/allocation/modPanelState.h"
#include "app/map/GpsOverlay.h"
#include "app/map/modDrawOrder.h"
#include "app/jobview/windows/frmDispJobControl.h"
#include "app/terrain/modPropagation.h"
#include "platform/ui/VbColor.h"
#include "app/terrain/TerrainUi.h"
#include "app/map/windows/frmOneClickSiteInfo.h"
#include "app/map/modMapState.h"
#include "components/tools/latlon/QVXLatLon.h"
#include "app/shell/Registrations.h"
#include "app/shell/frmMain.h"
#include "platform/db/Database.h"
#include "platform/tools/Archiver.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/MsgBox.h"
#include "tests/app/shell/ProgramTestState.h"
#include "tests/testmain/CoverageFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QFile>
#include <QMdiArea>
#include <QMenu>
#include <QAction>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <cmath>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A fixture FM job (site 40.5 N, 75.25 W, channel 250, class A) in the test's
// own folders, and the whole program registered.
class MapInProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        QDir r(root.path());
        run = programtest::StartProgramTest(r, {"user", "work", "config", "res", "jobs", "build"}, 14400, 0);

        const QString db = r.filePath("build/Alpha.tdb");
        ASSERT_TRUE(CreateEmptyJobDB(db, true));
        {
            db::Database d(db, db::OpenMode::ReadWrite);
            d.Exec("INSERT INTO information (CDate, Comments, Source, TChan, TLat, TLon, TClass, TIClass, OffSetN, "
                   "OffSetW, ScanRange, iGUID) VALUES ('2024-01-02', 'c', 's', 250, 40.5, 75.25, 'A', 'A', 0, 0, "
                   "100, '{00000000-0000-0000-0000-000000000000}')");
        }
        job = r.filePath("jobs/Alpha.fmj");
        Archiver().Pack(job, {db});
        RegisterEverything();
    }
    void TearDown() override
    {
        programtest::EndProgramTest();
        // Notices queued here (the clicks' terrain, none installed) are not
        // a later test's to give.
        ResetTerrainUi();
    }
    QStringList Shown() const
    {
        QStringList shown;
        for (const auto& a : run.boxes->asked())
            shown << a.text;
        return shown;
    }
    // The pointer moved to a fraction of the map picture, then a left click.
    static void ClickAt(QWidget* pic, double fx, double fy)
    {
        const QPointF at(pic->width() * fx, pic->height() * fy);
        const QPointF global = pic->mapToGlobal(at);
        QMouseEvent move(QEvent::MouseMove, at, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(pic, &move);
        QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(pic, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(pic, &release);
    }

    QTemporaryDir root;
    programtest::ProgramTestRun run;
    QString job;
};

}  // namespace

TEST_F(MapInProgram, OpeningAJobOpensItsMapAndTheStatusBarFollowsTheMouse)
{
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
        EXPECT_FLOAT_EQ(MapState().Centre().Lat(), 40.5f);
        EXPECT_FLOAT_EQ(MapState().Centre().Lon(), -75.25f);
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
        EXPECT_TRUE(Shown().isEmpty()) << Shown().join(" | ").toStdString();
    }
}

// A click on the map while the one-click window is open fills it with the
// clicked site, marks the site for the repaint and moves with the next click.
TEST_F(MapInProgram, AClickFillsTheOneClickSiteWindow)
{
    ASSERT_NE(MainWindow(), nullptr);
    frmMain& w = *MainForm();
    w.initMainButtons();
    w.show();
    w.RunItem("OpenJob", job);
    QCoreApplication::processEvents();
    frmDispJobMap* map = frmDispJobMap::Instance();
    ASSERT_NE(map, nullptr);
    QWidget* pic = map->Map1;

    // Without the window a click changes nothing.
    ClickAt(pic, 0.5, 0.5);
    EXPECT_EQ(Settings().GetSetting(Globals().AppTitle, "Map", "lLastLat", "none"), "none");

    ASSERT_TRUE(frmMain::OpenRegisteredForm(QStringLiteral("frmOneClickSiteInfo")));
    frmOneClickSiteInfo* site = frmOneClickSiteInfo::Instance();
    ASSERT_NE(site, nullptr);
    EXPECT_FALSE(site->cmdCenter->isEnabled());
    map->RepaintMap(false, QString());
    const QImage before = map->Map1->image.copy();

    struct Click {
        double fx, fy;
        bool north, east;
    } clicks[] = {{0.75, 0.25, true, true}, {0.2, 0.7, false, false}};
    for (const Click& c : clicks) {
        ClickAt(pic, c.fx, c.fy);
        const double lat = MapState().Pointer().Lat(), lon = MapState().Pointer().Lon();
        EXPECT_EQ(lat > 40.5, c.north);
        EXPECT_EQ(lon > -75.25, c.east);
        // Distance and bearing are the status bar's read-out of the point.
        EXPECT_EQ(site->lFromCenter->text(), modSiteInfo::OneDecimal(map->Panel(1).toDouble()) + " km @ " +
                                                 modSiteInfo::OneDecimal(map->Panel(4).toDouble()) + " degrees");
        EXPECT_GT(map->Panel(1).toDouble(), 1.0);
        EXPECT_NEAR(site->LatLon->LatDDeg(), lat, 3e-4);   // shown to the second
        EXPECT_NEAR(site->LatLon->LonDDeg(), lon, 3e-4);
        EXPECT_EQ(site->fraPosition->title(), "Position NAD-83");
        // No terrain database is installed for the test: the elevation reads 0.
        EXPECT_EQ(site->lAMSL->text(), "0 meters");
        EXPECT_EQ(site->lM3->text(), "0 mmhos/meter");
        EXPECT_TRUE(site->cmdCenter->isEnabled());
        const auto stored = [](const char* key) {
            return Settings().GetSetting(Globals().AppTitle, "Map", QString::fromLatin1(key), "none");
        };
        EXPECT_EQ(stored("OldSiteInfo"), "True");
        EXPECT_NEAR(stored("lLastLat").toDouble(), lat, 1e-9);
        EXPECT_NEAR(stored("lLastLon").toDouble(), lon, 1e-9);
    }

    // The repaint marks the last site with the asterisk, centred on it.
    map->RepaintMap(false, QString());
    const QPoint last(qRound(pic->width() * 0.2), qRound(pic->height() * 0.7));
    EXPECT_NE(map->Map1->image.pixel(last), before.pixel(last));
    const QPoint first(qRound(pic->width() * 0.75), qRound(pic->height() * 0.25));
    EXPECT_EQ(map->Map1->image.pixel(first), before.pixel(first));

    // Closing the window takes the mark off.
    site->close();
    EXPECT_EQ(Settings().GetSetting(Globals().AppTitle, "Map", "OldSiteInfo", "none"), "False");
    w.RunItem("CloseJob");
    // The only message: the terrain missing under the first click's radials
    // (none is installed here), told once, at the click.
    ASSERT_EQ(Shown().size(), 1) << Shown().join(" | ").toStdString();
    EXPECT_TRUE(Shown()[0].startsWith("No terrain data lies under the radials")) << Shown()[0].toStdString();
}

namespace {

// The map's right-click menu shows its own items on at every opening,
// whatever the command states worked out last (with no active window they
// are all off), and leaves them as they were when it closes.
TEST_F(MapInProgram, MapPopUpItemsAreOnAtEveryOpening)
{
    ASSERT_NE(MainWindow(), nullptr);
    frmMain& w = *MainForm();
    w.initMainButtons();
    w.show();
    w.RunItem("OpenJob", job);
    QCoreApplication::processEvents();
    ASSERT_NE(frmDispJobMap::Instance(), nullptr);
    const char* items[] = {"mnuPULabel", "mnuEditContours", "mnuPUMapBuildatCenter"};
    for (int opening = 0; opening < 3; ++opening) {
        // Between openings, states worked out with another window active.
        for (const char* n : items)
            w.menuItem(n)->setEnabled(opening % 2 == 0);
        w.menu("mnuPUMarker")->menuAction()->setEnabled(opening % 2 == 0);
        std::vector<std::pair<bool, bool>> before, after;
        for (const char* n : items)
            before.emplace_back(w.menuItem(n)->isVisible(), w.menuItem(n)->isEnabled());
        std::vector<bool> during;
        ShowMapPopupMenu(w, false, false, [&](QMenu&) {
            for (const char* n : items)
                during.push_back(w.menuItem(n)->isVisible() && w.menuItem(n)->isEnabled());
            during.push_back(w.menu("mnuPUMarker")->menuAction()->isEnabled());
        });
        EXPECT_EQ(during, std::vector<bool>(4, true)) << "opening " << opening;
        // Back as they were.
        for (const char* n : items)
            after.emplace_back(w.menuItem(n)->isVisible(), w.menuItem(n)->isEnabled());
        EXPECT_EQ(after, before) << "opening " << opening;
    }
    w.RunItem("CloseJob");
}

// Invert Map Colors is a toggle with a check mark: a repaint (Refresh Map,
// a recentring) keeps the picture inverted until it is switched off.
TEST_F(MapInProgram, InvertedMapStaysInvertedAcrossRepaints)
{
    ASSERT_NE(MainWindow(), nullptr);
    frmMain& w = *MainForm();
    w.initMainButtons();
    w.show();
    w.RunItem("OpenJob", job);
    QCoreApplication::processEvents();
    frmDispJobMap* map = frmDispJobMap::Instance();
    ASSERT_NE(map, nullptr);
    map->RepaintMap(false, QString());
    const QImage plain = map->Map1->image.copy();
    QImage inverted = plain.copy();
    inverted.invertPixels(QImage::InvertRgb);
    QAction* item = w.menuItem("mnuInvertMap");
    ASSERT_TRUE(item->isCheckable());
    item->trigger();
    EXPECT_TRUE(item->isChecked());
    EXPECT_EQ(map->Map1->image, inverted);
    map->RepaintMap(false, QString());   // what Refresh Map ends in
    EXPECT_EQ(map->Map1->image, inverted);
    EXPECT_TRUE(MapState().gMapInverted);
    emit w.menu("mnuView")->aboutToShow();
    EXPECT_TRUE(item->isChecked());
    item->trigger();
    EXPECT_FALSE(item->isChecked());
    EXPECT_EQ(map->Map1->image, plain);
    map->RepaintMap(false, QString());
    EXPECT_EQ(map->Map1->image, plain);
    w.RunItem("CloseJob");
}

// A propagation file of one 98.1 MHz station over a 5 x 7 grid of 0.05 degree
// cells around 40.52 N, 75.21 W (off the job's centre), every cell 75 dB(uV/m):
// the whole grid lies in the key's third band, drawn in `colour`.
QString MakeCoverageFile(const QString& folder, std::int32_t colour)
{
    testutil::CoverageFile c;
    c.base = QStringLiteral("KCOV");
    c.siteLat_deg = 40.52;
    c.siteLon_deg = -75.21;
    c.bin_deg = 0.05;
    c.radius_km = 20;
    c.north_deg = 40.62;
    c.south_deg = 40.42;
    c.west_deg = -75.36;
    c.east_deg = -75.06;
    c.indexRows = 5;
    c.columns = 7;
    c.dBu = [](int, int) { return std::optional<double>(75.0); };
    c.colours = {0x000080, 0x008000, colour, 0x800080, 0x808000, 0x008080, 0x404040};
    return testutil::WriteCoverageFile(folder, c);
}

int PixelsOf(const QImage& picture, std::int32_t vbColour)
{
    const QRgb want = VbToQColor(vbColour).rgb() & 0xFFFFFF;
    int n = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if ((picture.pixel(x, y) & 0xFFFFFF) == want)
                ++n;
    return n;
}

// A coverage station added in the Coverage Manager is drawn at once, and
// the later repaints of the map (Refresh Map, and the redraw after another
// study is ticked on the job control panel) still draw it while its key is
// shown: the panel's Coverage row is ticked with the study it switched on.
TEST_F(MapInProgram, AddedCoverageStaysOnTheMapAtTheNextRepaints)
{
    ASSERT_NE(MainWindow(), nullptr);
    frmMain& w = *MainForm();
    w.initMainButtons();
    w.show();
    w.RunItem("OpenJob", job);
    QCoreApplication::processEvents();
    frmDispJobMap* map = frmDispJobMap::Instance();
    ASSERT_NE(map, nullptr);
    frmDispJobControl* panel = frmDispJobControl::Instance();
    ASSERT_NE(panel, nullptr);
    DbState().gJobHasAntennaData = true;   // a job whose stations carry their antennas
    // The service's default drawing order, as start-up reads it.
    modMapping::InitDrawOrder(QStringLiteral("FM"));
    constexpr std::int32_t kBand = 0x2090E0;   // an orange no other layer draws
    const QString prop = MakeCoverageFile(QDir(root.path()).filePath("jobs"), kBand);
    ASSERT_TRUE(map->RepaintMap(false, QString()));
    EXPECT_EQ(PixelsOf(map->Map1->image, kBand), 0);

    QAction* manager = w.menuItem(QStringLiteral("mnuToolsCoverageManager"));
    ASSERT_NE(manager, nullptr);
    manager->setEnabled(true);
    manager->trigger();
    auto* coverage = static_cast<frmCoverage*>(w.findChild<QWidget*>(QStringLiteral("frmCoverage")));
    ASSERT_NE(coverage, nullptr);
    coverage->TabStrip1->setCurrentIndex(0);
    coverage->AddFiles({prop});
    ASSERT_EQ(Overlays().coverage.gCovStations.size(), 1u) << Shown().join(" | ").toStdString();
    using modPanelState::PanelList;
    EXPECT_TRUE(modPanelState::Panel().rowSelected(PanelList::LbAnalysisA, 3));
    ASSERT_TRUE(map->RepaintMap(false, QString()));
    const int first = PixelsOf(map->Map1->image, kBand);
    EXPECT_GT(first, 100);
    ASSERT_TRUE(map->RepaintMap(false, QString()));
    EXPECT_EQ(PixelsOf(map->Map1->image, kBand), first);
    // Signal contours ticked as well: the panel's redraw keeps the coverage.
    panel->ClickRow(PanelList::LbAnalysisA, 2);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(modPanelState::Panel().gAnalysisFlags & modPanelState::kAnalysisCoverage);
    EXPECT_TRUE(modPanelState::Panel().gAnalysisFlags & modPanelState::kAnalysisContours);
    ASSERT_TRUE(map->RepaintMap(false, QString()));
    EXPECT_EQ(PixelsOf(map->Map1->image, kBand), first);
    // The user's untick of Coverage takes it off the map.
    panel->ClickRow(PanelList::LbAnalysisA, 3);
    EXPECT_FALSE(modPanelState::Panel().gAnalysisFlags & modPanelState::kAnalysisCoverage);
    ASSERT_TRUE(map->RepaintMap(false, QString()));
    EXPECT_EQ(PixelsOf(map->Map1->image, kBand), 0);
    EXPECT_TRUE(Shown().isEmpty()) << Shown().join(" | ").toStdString();
    coverage->close();
    w.RunItem("CloseJob");
    modCoverageStations::ReleaseCoverage();
    modPropagation::Key() = {};
}

// The map's caption names the job file as its folder spells it.
TEST_F(MapInProgram, TheMapCaptionKeepsTheFolderCase)
{
    ASSERT_NE(MainWindow(), nullptr);
    frmMain& w = *MainForm();
    w.initMainButtons();
    w.show();
    QDir r(root.path());
    ASSERT_TRUE(r.mkpath(QStringLiteral("My Studies/Jobs")));
    const QString mixed = r.filePath(QStringLiteral("My Studies/Jobs/Alpha North.fmj"));
    ASSERT_TRUE(QFile::copy(job, mixed));
    w.RunItem("OpenJob", mixed);
    QCoreApplication::processEvents();
    frmDispJobMap* map = frmDispJobMap::Instance();
    ASSERT_NE(map, nullptr);
    const QString caption = QStringLiteral("Job Display - ") + mixed;
    EXPECT_EQ(map->windowTitle(), caption);
    ASSERT_FALSE(w.mdiArea()->subWindowList().isEmpty());
    EXPECT_EQ(w.mdiArea()->subWindowList().value(0)->windowTitle(), caption);
    w.RunItem("CloseJob");
}

}  // namespace

// The radial picker's ticked radials reach the open map window's picture, and
// the terrain averages end the shared processing runner: both live above the
// code that asks, and the program's registrations connect them.
TEST_F(MapInProgram, TheRadialsAndTheRunnerAreReachedThroughTheRegistrations)
{
    ASSERT_NE(MainWindow(), nullptr);
    frmMain& w = *MainForm();
    w.initMainButtons();
    w.show();
    w.RunItem("OpenJob", job);
    QCoreApplication::processEvents();
    frmDispJobMap* map = frmDispJobMap::Instance();
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(map->Map1 && map->Map1->surface);

    // Radial 2 (of 8) runs from the site 10 km out on a bearing of 90 degrees
    // (east): a point off both axes of the picture's centre.
    const std::vector<HATRadInfo> kept = gHATRadInfo;
    gHATRadInfo.assign(8, HATRadInfo{});
    HATRadInfo& r = gHATRadInfo[2];
    r.FirstLat = 40.5;
    r.FirstLon = -75.25;
    r.LastLat = 40.5;
    r.LastLon = -75.25 + 10.0 / (111.32 * std::cos(40.5 * 3.14159265358979 / 180.0));
    r.NumPoints = 51;
    RadialPick() = RadialPickState{true, 8, {}};
    RadialPick().ticked[2] = true;
    gRadialDrawn.fill(0);
    const QImage before = map->Map1->image.copy();
    MapOverlays::DrawRadial();
    EXPECT_EQ(gRadialDrawn[2], -1);
    EXPECT_EQ(gRadialDrawn[1], 0);
    EXPECT_NE(map->Map1->image, before);
    RadialPick() = RadialPickState{};
    gHATRadInfo = kept;

    frmProcessing::Shared().ShowModeless();
    ASSERT_TRUE(frmProcessing::Shared().loaded());
    UnloadSharedRunner();
    EXPECT_FALSE(frmProcessing::Shared().loaded());
    w.RunItem("CloseJob");
}
