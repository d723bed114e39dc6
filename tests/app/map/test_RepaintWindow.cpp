// The map window's repaint entries on a fixture job: the main map and the
// close-up's "Refresh", drawn offscreen.
#include "app/allocation/modJobLayers.h"
#include "app/allocation/modPanelState.h"
#include "app/allocation/modStationList.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/draw/DrawHost.h"
#include "app/draw/DrawLayer.h"
#include "app/jobs/JobHooks.h"
#include "app/jobs/JobSchema.h"
#include "app/map/frmDispJobMap.h"
#include "app/map/frmDispZoom.h"
#include "app/map/modDrawOrder.h"
#include "app/map/modMapScale.h"
#include "platform/db/Database.h"
#include "platform/tools/DatumShift.h"
#include "tests/app/map/MapTestSupport.h"
#include "tests/app/map/RepaintTestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

namespace {

using namespace modMapping;
using maptest::SetMap;

using namespace repainttest;

// Tests open a job, put lines into the layers, press on the map and refresh the close-up. The
// fixture owns the map window, while the close-up is found through its Instance. Layers, map state
// and settings are global, which is why both SetUp and TearDown reset them.
class RepaintWindow : public maptest::MapTest {
protected:
    QTemporaryDir dir;
    std::unique_ptr<frmDispJobMap> map;
    // Numbers the job files, so that a test opening two jobs gets job1.tdb and job2.tdb and does
    // not create one over the other.
    int jobs_ = 0;

    void SetUp() override
    {
        MapTest::SetUp();
        ResetGlobals();
        ResetMapState();
        ResetMapPanel();
        ResetDrawLayer();
        ResetJobFileState();
        modPanelState::ResetPanelState();
        modJobLayers::ResetLayers();
        MapShell() = MapShellLink{};
        Globals().gUserFolder = dir.path();
        Globals().DataFolder = dir.path();
        // Values saved by an earlier test would otherwise decide the scale and zoom this one
        // starts with.
        for (const char* k : {"MapScale", "Range", "AMRange", "ZoomX"})
            Settings().DeleteSetting(Globals().AppTitle, "Settings", k);
        DatumShift::Instance().SetGridFolder(QStringLiteral(ORBALYX_DATA_DIR "/nadcon").toStdString());
        for (const char* k : {"gMapOptCrosshair", "gMapOptLatLon", "gMapOptScale", "gMapOptShpFiles"})
            SetMap("Map", k, "0");
        SetMap("Colors", "cCounty", QString::number(kRed));
        SetMap("Colors", "cRoads1", QString::number(kGreen));
        // "Refresh" reaches the map window as the shell wires it.
        frmDispZoom::RepaintCloseupMap() = [] {
            if (frmDispJobMap* m = frmDispJobMap::Instance())
                m->RepaintCloseupMap();
        };
    }
    void TearDown() override
    {
        frmDispZoom::RepaintCloseupMap() = nullptr;
        // The close-up is created with plain new, so one that a test left open is deleted here,
        // before the map goes.
        if (auto* z = frmDispZoom::Instance())
            delete z;
        map.reset();
        ResetMapState();
        ResetMapPanel();
        ResetDrawLayer();
        modJobLayers::ResetLayers();
        // Keeps a later test from taking this job's station list as current.
        modStationList::Current().NewDataCurrent = false;
        MapTest::TearDown();
    }

    void Open(int mode)
    {
        // The mode comes first, since the draw order and the kind of first load follow from it. A
        // failed ASSERT in here leaves this helper but not the calling test.
        Globals().gProgramMode = mode;
        gDrawOrder() = DefaultDrawOrder(ServiceOfMode(mode));
        const QString path = dir.filePath(QStringLiteral("job%1.tdb").arg(++jobs_));
        ASSERT_TRUE(CreateEmptyJobDB(path, true));
        {
            db::Database d(path, db::OpenMode::ReadWrite);
            d.Exec("INSERT INTO information (CDate, Comments, Source, TChan, TLat, TLon, TClass, TIClass, OffSetN, "
                   "OffSetW, ScanRange, iGUID) VALUES ('2024-01-02', 'c', 's', 250, 30.0, 140.0, 'A', 'A', 0, 0, 100, "
                   "'{00000000-0000-0000-0000-000000000000}')");
        }
        Globals().gJobDBPath = path;
        map = std::make_unique<frmDispJobMap>();
        map->show();
        map->Form_Load();
        if (mode == ModeAM)
            map->FirstLoadAM();
        else
            map->FirstLoad();
    }

    // A north-south line of a layer through the point x km west of the
    // centre.
    void LineAt(modJobLayers::LayerId id, double x)
    {
        const auto& m = MapState();
        auto& l = modJobLayers::Layers().layers[static_cast<std::size_t>(id)];
        // The line is 400 km long, so it runs out of the picture at both ends. x is positive to
        // the west, and the position comes from the open job, so Open has to come first.
        l.points = {maptest::AtKm(m.joblat, m.joblon, x, 200), maptest::AtKm(m.joblat, m.joblon, x, -200), {0, 0}};
        l.count = 2;
        l.ok = true;
    }
    // A press on the map (the close-up centre).
    void Press(double x, double y)
    {
        // Handlers are called in the order of a real click: move, press, release, all at the same
        // point in map kilometres.
        map->Map1_MouseMove(0, 0, x, y);
        map->Map1_MouseDown(1, 0, x, y);
        map->Map1_MouseUp(1, 0, x, y);
    }
    frmDispZoom* Zoom()
    {
        // TearDown deletes this window unless the test has done so.
        auto* z = new frmDispZoom;
        z->show();
        return z;
    }
    static QImage Shown(frmDispZoom* z) { return z->Picture1->pixmap().toImage().convertToFormat(QImage::Format_RGB32); }
};

// 3255 twips at 1:1,000,000 are 3255 / 56.7 = 57.4 km. Zoom 3 leaves 19.14 km across, which is
// 9.568 km to each side.
TEST(CloseUpGeometry, ZoomThreeAtOneToAMillionSpansNineAndAHalfKilometresEachWay)
{
    // 3255 twips at 15 twips a pixel.
    QImage im(217, 160, QImage::Format_RGB32);
    // 3780 dots per metre are 96 per inch, which gives the 15 twips a pixel.
    im.setDotsPerMeterX(3780);
    im.setDotsPerMeterY(3780);
    DrawSurface s(im);
    frmDispJobMap map;
    map.SetPanel(9, QStringLiteral("1,000,000"));
    // The close-up is not passed to the map, which finds the open window itself and reads its zoom
    // level.
    auto* z = new frmDispZoom;
    z->ZoomLevel = 3;
    double w = 0, h = 0;
    map.RescaleCloseupMap(s, w, h);
    EXPECT_NEAR(w / 2, 9.568, 0.001);
    // The left edge is positive because x grows to the west, so the scale width is negative.
    EXPECT_NEAR(s.ScaleLeft(), 9.568, 0.001);
    EXPECT_NEAR(s.ScaleLeft() + s.ScaleWidth(), -9.568, 0.001);
    // A zoom of 0 counts as 1.
    z->ZoomLevel = 0;
    map.RescaleCloseupMap(s, w, h);
    // Without the threefold zoom the span is three times as wide, and so is the tolerance. The
    // corrected level is also written back to the window.
    EXPECT_NEAR(w / 2, 3 * 9.568, 0.003);
    EXPECT_EQ(z->ZoomLevel, 1.0f);
    // A plain TEST has no fixture to delete the window.
    delete z;
}

TEST_F(RepaintWindow, RefreshDrawsTheCloseUpAboutTheLastPress)
{
    Open(ModeFM);
    LineAt(modJobLayers::Counties, -20);   // 20 km east of the centre
    // Pressed at the x of the line, so the line must cross the middle of the close-up.
    Press(-20, 10);
    auto* z = Zoom();
    ASSERT_FALSE(z->Picture1->isVisible());
    z->cmdRefresh->click();
    ASSERT_TRUE(z->Picture1->isVisible());
    EXPECT_FALSE(z->Image1->isVisible());
    const QImage im = Shown(z);
    ASSERT_FALSE(im.isNull());
    EXPECT_EQ(im.size(), z->ViewSize());
    // The line runs through the middle of the close-up.
    const int mid = im.width() / 2;
    int red = 0;
    // Five columns allow for rounding, and row 5 is far from the symbols at the centre.
    for (int x = mid - 2; x <= mid + 2; ++x)
        red += (im.pixel(x, 5) & 0xFFFFFF) == Rgb(kRed);
    EXPECT_GE(red, 1);
    EXPECT_EQ(im.pixel(5, 5) & 0xFFFFFF, 0xFFFFFFu);

    // An inverted main map gives an inverted close-up, and stays inverted.
    MapState().gMapInverted = true;
    z->cmdRefresh->click();
    const QImage inv = Shown(z);
    // Inverting flips each colour bit: white turns to 0x000000 and red 0xFF0000 to 0x00FFFF.
    EXPECT_EQ(inv.pixel(5, 5) & 0xFFFFFF, 0x000000u);
    EXPECT_GT(Count(inv, Rgb(kRed) ^ 0xFFFFFF), 0);
    EXPECT_TRUE(MapState().gMapInverted);
}

TEST_F(RepaintWindow, WithoutBordersTheAMCloseUpDrawsNoRoadsTheFMCloseUpDoes)
{
    struct Case {
        int mode;
        bool roads;
    };
    for (const Case& c : {Case{ModeFM, true}, Case{ModeAM, false}}) {
        SCOPED_TRACE(c.mode);
        Open(c.mode);
        // The road option is on in both modes, so missing roads in the AM close-up come from the
        // mode and not from the option.
        SetMap("Map", "gMapOptR1", "1");
        LineAt(modJobLayers::Roads1, 0);
        MapState().BordersYes = false;
        Press(0, 0);
        auto* z = frmDispZoom::Instance() ? frmDispZoom::Instance() : Zoom();
        z->cmdRefresh->click();
        EXPECT_EQ(Count(Shown(z), Rgb(kGreen)) > 0, c.roads);
        // Both windows go before the next round, which opens its own job and map.
        delete z;
        map.reset();
    }
}

TEST_F(RepaintWindow, RefreshInATVJobKeepsTheMagnifiedCopy)
{
    Open(ModeTV);
    Press(0, 0);
    auto* z = Zoom();
    // Called directly to see the result: it is true although the drawn picture stays hidden and
    // the copy stays in view.
    EXPECT_TRUE(map->RepaintCloseupMap());
    EXPECT_FALSE(z->Picture1->isVisible());
    EXPECT_TRUE(z->Image1->isVisible());
}

}  // namespace
