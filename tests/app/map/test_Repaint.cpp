// The map repaint on fixture jobs, drawn offscreen into images.
#include "app/allocation/StationRecords.h"
#include "app/allocation/TableAppender.h"
#include "app/allocation/modJobLayers.h"
#include "app/allocation/modPanelState.h"
#include "app/allocation/modStationList.h"
#include "app/core/modSettings.h"
#include "app/draw/DrawHost.h"
#include "app/map/TVProtection.h"
#include "app/terrain/TerrainUi.h"
#include "app/map/windows/frmKeyScale.h"
#include "app/map/modUnderlayKeys.h"
#include "app/map/windows/frmDrawOrder.h"
#include "app/map/modDrawOrder.h"
#include "app/map/modMapState.h"
#include "app/map/modRepaint.h"
#include "platform/db/Database.h"
#include "tests/app/map/MapTestSupport.h"
#include "tests/app/map/RepaintTestSupport.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QListWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>

namespace {

using namespace modMapping;
using maptest::AtKm;
using maptest::MapImage;
using maptest::SetMap;

using namespace repainttest;

// Sets up a job database, a clean map state and an image that agree with each other, so that a
// test only adds lines or stations, calls Paint and looks at the pixels. Much of what a repaint
// reads is shared by the whole program, which is why SetUp and TearDown reset it.
class Repaint : public maptest::MapTest {
protected:
    QTemporaryDir dir;
    std::shared_ptr<db::Database> job;
    std::unique_ptr<MapImage> img;
    double cLat = 30.0, cLon = -140.0;   // open sea: no shipped city or airport nearby

    void SetUp() override
    {
        MapTest::SetUp();
        ResetMapState();
        ResetMapPanel();
        modPanelState::ResetPanelState();
        modJobLayers::ResetLayers();
        // The drawing order file is written under the user folder, so the temporary directory
        // keeps the dialog test away from real user files.
        Globals().gUserFolder = dir.path();
        Globals().gProgramMode = ModeFM;
        job = std::make_shared<db::Database>(dir.filePath("job.tdb"));
        job->Exec(modStationList::FMCreateSql(QStringLiteral("tempdisplay"), true));
        job->Exec("ALTER TABLE tempdisplay ADD COLUMN target_clearance REAL");   // the TV query's column
        // The map state shares ownership of the database; the repaint finds the station table
        // through it.
        MapState().gJobDB = job;
        // A repaint refuses to draw while this flag is off, so it has to be on before any Paint.
        modStationList::Current().NewDataCurrent = true;
        // Only the layers a test switches on draw; stations without call signs.
        for (const char* k : {"gMapOptCrosshair", "gMapOptLatLon", "gMapOptScale", "gMapOptShpFiles"})
            SetMap("Map", k, "0");
        // Each layer gets a colour of its own, so counting pixels of one colour tells whether that
        // layer was drawn.
        SetMap("Colors", "cCounty", QString::number(kRed));
        SetMap("Colors", "cState", QString::number(kBlue));
        SetMap("Colors", "cRoads1", QString::number(kGreen));
        SetMap("Colors", "cHydro", QString::number(kYellow));
        // Several tests overwrite this shared order, so each starts again from the default one.
        gDrawOrder() = DefaultDrawOrder("FM");
        // Comes after the resets above, since it writes the centre and extent into the map state
        // they clear.
        NewImage(1e6);
    }
    void TearDown() override
    {
        img.reset();
        // Both owners let go of the database here, so that it is closed before the temporary
        // directory is removed.
        MapState().gJobDB.reset();
        job.reset();
        modJobLayers::ResetLayers();
        modStationList::Current().NewDataCurrent = false;
        MapTest::TearDown();
    }

    // Replaces the image and tells the map state about its centre and size. It uses cLat and cLon
    // as they are at the call, so a test that moves the map must set them first.
    void NewImage(double scale)
    {
        img = std::make_unique<MapImage>(400, 300, scale);
        auto& m = MapState();
        m.SetCentre(GeoPlace::Nad83(static_cast<float>(cLat), static_cast<float>(cLon)));
        m.MapWidth = img->width_km;
        m.MapHeight = img->height_km;
        // Kilometres a pixel, times 96 pixels an inch, over 25.4 mm an inch, gives kilometres a
        // millimetre: about 1 at a scale of 1e6 and 4 at 4e6.
        m.ScaleFudgeFactor = maptest::KmPerPixel(scale) * 96 / 25.4;
        scale_ = scale;
    }
    // Runs the repaint for the program mode in force at the call. Passing true asks for the quick
    // repaint used while scaling, which leaves the map layers out.
    bool Paint(bool scaling = false)
    {
        return modRepaint::RepaintMainMap(Globals().gProgramMode, img->surface, scaling, scale_);
    }

    // A north-south line (x = 0) in one layer and an east-west line (y = 0)
    // in another, crossing at the centre.
    void Lines(modJobLayers::LayerId vertical, modJobLayers::LayerId horizontal)
    {
        // Writes straight into the layer store instead of loading a file. The {0, 0} point ends
        // the chain and is not part of the count of 2; ok marks the layer as loaded.
        auto set = [&](modJobLayers::LayerId id, double x1, double y1, double x2, double y2) {
            auto& l = modJobLayers::Layers().layers[static_cast<std::size_t>(id)];
            l.points = {AtKm(cLat, cLon, x1, y1), AtKm(cLat, cLon, x2, y2), {0, 0}};
            l.count = 2;
            l.ok = true;
        };
        set(vertical, 0, 100, 0, -100);
        set(horizontal, 150, 0, -150, 0);
    }
    // The colour of the pixel where the two lines cross.
    QRgb Crossing(QRgb verticalColor, QRgb horizontalColor) const
    {
        // Finds the lines by colour in row 20 and column 20, far from the centre, where each is
        // alone, and then reads the pixel where they meet. This needs no assumption on how the
        // centre is rounded.
        int vx = -1, hy = -1;
        for (int x = 0; x < img->image.width() && vx < 0; ++x)
            if (img->Pixel(x, 20) == verticalColor)
                vx = x;
        for (int y = 0; y < img->image.height() && hy < 0; ++y)
            if (img->Pixel(20, y) == horizontalColor)
                hy = y;
        EXPECT_GE(vx, 0);
        EXPECT_GE(hy, 0);
        // If a line was not found, the result is a value with its top byte set, which matches none
        // of the layer colours, and no pixel outside the image is read.
        return vx < 0 || hy < 0 ? 0xFFFFFFFF : img->Pixel(vx, hy);
    }
    int Count(QRgb color) const { return repainttest::Count(img->image, color); }

    // A station row x km west and y km north of the centre.
    void Station(const char* call, double x, double y, double distance, double clearance207)
    {
        // Fills one station record and stores it as a row of the table the display query reads.
        // Distance and clearance are given separately, so they need not agree with the position;
        // the query filters on them, while the offsets decide where the station is drawn.
        FMStation_Type st;
        st.fac_callsign = call;
        st.service = "FM";
        st.offset_right = x;
        st.offset_up = y;
        st.chan_adj = 0;
        st.station_class_num = 1;
        st.intl_class_num = -1;
        st.target_distance = distance;
        st.target_clearance_207 = clearance207;
        stationlist::TableAppender row(*job, QStringLiteral("tempdisplay"));
        row.AddNew();
        stationlist::FMStationToDBRec(st, row);
        row.Update();
    }
    // Pixels that are not the background within two pixels of a map point.
    int InkAt(double x, double y) const
    {
        const int px = static_cast<int>(std::lround(img->surface->ToPixelX(x)));
        const int py = static_cast<int>(std::lround(img->surface->ToPixelY(y)));
        // A window of 5 x 5 pixels allows for rounding and for symbols with an open centre. Pixels
        // beyond the image edge are skipped.
        int n = 0;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                n += img->image.valid(px + dx, py + dy) && img->Pixel(px + dx, py + dy) != 0xFFFFFF;
        return n;
    }

    double scale_ = 1e6;
};

TEST_F(Repaint, TheLayerLaterInTheOrderOwnsTheCrossingAndTheDialogSwapsThem)
{
    // Counties run north-south in red and States east-west in blue, so the colour at the crossing
    // tells which was drawn last.
    Lines(modJobLayers::Counties, modJobLayers::States);
    ASSERT_TRUE(Paint());
    EXPECT_EQ(Crossing(Rgb(kRed), Rgb(kBlue)), Rgb(kBlue));   // States (12) over Counties (11)

    // "Drawing Order": States moved below Counties, then Apply.
    frmDrawOrder dlg;
    // The dialog lists the topmost layer first, the reverse of the drawing order: States, drawn
    // after Counties, stands one row above it.
    const int states = static_cast<int>(dlg.Rows().indexOf("States"));
    ASSERT_EQ(dlg.Rows().at(states + 1), "Counties");
    dlg.List_Order->item(states)->setSelected(true);
    // Moving changes the order in the dialog; Apply then puts it into force and writes the file,
    // both of which are checked below.
    dlg.cmdButton_Click(frmDrawOrder::kMoveDown);
    dlg.cmdButton_Click(frmDrawOrder::kApply);
    ASSERT_TRUE(Paint());
    EXPECT_EQ(Crossing(Rgb(kRed), Rgb(kBlue)), Rgb(kRed));
    // The file holds the new order.
    QFile f(DrawOrderPath("FM"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto stored = DecodeDrawOrderFile(f.readAll());
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, gDrawOrder());
    const auto at = [&](std::int32_t id) { return std::find(stored->begin(), stored->end(), id) - stored->begin(); };
    // States now comes directly before Counties, so only these two places were exchanged and
    // Counties is painted over States.
    EXPECT_EQ(at(mlStates) + 1, at(mlCounties));
}

TEST_F(Repaint, RoadsLieOverHydrographyWhenSwitchedOn)
{
    // Only the lines are loaded here; both switches are still unset, so a loaded layer alone must
    // not be enough to draw it.
    Lines(modJobLayers::Roads1, modJobLayers::Hydro);
    ASSERT_TRUE(Paint());
    EXPECT_EQ(Count(Rgb(kGreen)) + Count(Rgb(kYellow)), 0);   // switches default off
    SetMap("Map", "gMapOptR1", "1");
    SetMap("Map", "gMapOptHY", "1");
    ASSERT_TRUE(Paint());
    EXPECT_EQ(Crossing(Rgb(kGreen), Rgb(kYellow)), Rgb(kGreen));
    // The road width comes from "ScreenLineWt"/"4".
    const int thin = Count(Rgb(kGreen));
    // The layer is painted again from scratch with a width of 3, so it must have more than twice
    // the green pixels of the thin line.
    SetMap("ScreenLineWt", "4", "3");
    ASSERT_TRUE(Paint());
    EXPECT_GT(Count(Rgb(kGreen)), 2 * thin);
}

TEST_F(Repaint, TheShowAllSwitchChoosesTheStationsDrawn)
{
    // range 30 km: A near and cleared, B far and short-spaced, C near and cleared by far.
    modPanelState::Panel().MapRange = 30;
    // The last two numbers are distance and clearance: A has 22 and 5, B has 60 and 5, C has 27
    // and 100.
    Station("WAAA", -20, 10, 22, 5);
    Station("WBBB", 30, -20, 60, 5);
    Station("WCCC", -10, -25, 27, 100);
    struct Case {
        bool allFM;
        const char* ckAffect;
        bool a, b, c;
    };
    // With a range of 30, the first case filters on clearance and keeps A and B (5 and 5). The
    // second filters on distance and keeps A and C (22 and 27). The third has no filter and keeps
    // all three.
    for (const Case& k : {Case{false, "1", true, true, false}, Case{true, "1", true, false, true},
                          Case{true, "0", true, true, true}}) {
        SCOPED_TRACE(std::string(k.allFM ? "All FM, ckAffect " : "not All FM, ckAffect ") + k.ckAffect);
        MapState().AllFM = k.allFM;
        SetMap("ShowAllFM", "ckAffect", QLatin1String(k.ckAffect));
        // The same image is used for all cases, so each repaint must first clear it: B has to
        // vanish between the first and the second case.
        ASSERT_TRUE(Paint());
        EXPECT_EQ(InkAt(-20, 10) > 0, k.a);
        EXPECT_EQ(InkAt(30, -20) > 0, k.b);
        EXPECT_EQ(InkAt(-10, -25) > 0, k.c);
    }
}

TEST_F(Repaint, TheQuickRepaintShowsTheStationsOnly)
{
    Lines(modJobLayers::Counties, modJobLayers::States);
    Station("WAAA", -20, 10, 22, 5);
    // The same quick repaint draws the station but neither of the loaded border lines.
    ASSERT_TRUE(Paint(true));
    EXPECT_GT(InkAt(-20, 10), 0);
    EXPECT_EQ(Count(Rgb(kRed)) + Count(Rgb(kBlue)), 0);
}

TEST_F(Repaint, LayerSwitchesAndTheBordersFlag)
{
    Lines(modJobLayers::Counties, modJobLayers::States);
    ASSERT_TRUE(Paint());
    // A line across the whole image has some 300 pixels or more, so 100 is a wide margin against
    // stray ink.
    EXPECT_GT(Count(Rgb(kRed)), 100);
    SetMap("Map", "gMapOptCounty", "0");
    ASSERT_TRUE(Paint());
    EXPECT_EQ(Count(Rgb(kRed)), 0);
    EXPECT_GT(Count(Rgb(kBlue)), 100);
    // States still has its own switch on; this flag overrides it.
    MapState().BordersYes = false;   // "noBorders"
    ASSERT_TRUE(Paint());
    EXPECT_EQ(Count(Rgb(kBlue)), 0);
}

TEST_F(Repaint, NothingIsDrawnWhileTheStationListIsRebuilt)
{
    Lines(modJobLayers::Counties, modJobLayers::States);
    // A black image is something no repaint leaves behind, so any clearing or drawing would show
    // in the count of 400 x 300 = 120000 black pixels.
    img->image.fill(Qt::black);
    MapState().gMapInverted = true;
    modStationList::Current().NewDataCurrent = false;
    EXPECT_FALSE(Paint());
    EXPECT_EQ(Count(0x000000), 400 * 300);
    // The flag describes the picture on screen. As that picture was not replaced, the flag must
    // not change either.
    EXPECT_TRUE(MapState().gMapInverted);
    // The next repaint draws, and an inverted map is normal again.
    modStationList::Current().NewDataCurrent = true;
    EXPECT_TRUE(Paint());
    EXPECT_FALSE(MapState().gMapInverted);
    EXPECT_EQ(img->Pixel(5, 5), 0xFFFFFFu);
}

TEST_F(Repaint, TheQuickRepaintClearsAndDrawsNoLayer)
{
    Lines(modJobLayers::Counties, modJobLayers::States);
    MapState().gMapInverted = true;
    EXPECT_TRUE(Paint(true));
    EXPECT_EQ(Count(Rgb(kRed)) + Count(Rgb(kBlue)), 0);
    EXPECT_FALSE(MapState().gMapInverted);
    // The station table is empty here, so a cleared image without layers has no ink at all.
    EXPECT_EQ(img->Inked(), 0);
}

TEST_F(Repaint, EmptyAndDamagedPlacesDrawNothing)
{
    Lines(modJobLayers::Counties, modJobLayers::States);
    // Every place is emptied first, so the four values below are the only ones the walk has to
    // pass over, although both border lines are loaded and switched on.
    gDrawOrder().fill(mlEmpty);
    gDrawOrder()[0] = -1;
    gDrawOrder()[1] = 38;
    gDrawOrder()[2] = mlM3;          // no FM row
    gDrawOrder()[3] = mlLandMobile;  // no FM row
    ASSERT_TRUE(Paint());
    EXPECT_EQ(img->Inked(), 0);
    modRepaint::RepaintFrame f;
    f.P = img->surface;
    // The walk is also called directly: no ink could mean a layer that drew nothing visible, while
    // an empty list shows that no place was taken as drawn.
    EXPECT_TRUE(modRepaint::Walk(modRepaint::WalkKind::FM, f, gDrawOrder()).empty());
}

TEST_F(Repaint, TVProtectionAreasShowOnlyWithBorders)
{
    Globals().gProgramMode = ModeTV;
    // Centres the map on the first market in the table, so that one of its areas is sure to fall
    // inside the window.
    const auto& market = TVProtection::Markets().front();
    cLat = market.lat;
    cLon = market.lon;
    // The centre has changed, so the image and the map state are built anew. At 4e6 the 400 pixels
    // cover about 420 km.
    NewImage(4e6);
    gDrawOrder().fill(mlEmpty);
    // The TV areas are the only layer in the order, so any ink comes from them.
    gDrawOrder()[36] = mlUrbanExclusion;
    ASSERT_TRUE(Paint());
    EXPECT_GT(img->Inked(), 0);
    MapState().BordersYes = false;
    ASSERT_TRUE(Paint());
    EXPECT_EQ(img->Inked(), 0);
    // The same order on an FM map: no row for the TV areas.
    MapState().BordersYes = true;
    // Borders are on again, so the program mode is the only difference from the first repaint,
    // which did draw.
    Globals().gProgramMode = ModeFM;
    ASSERT_TRUE(Paint());
    EXPECT_EQ(img->Inked(), 0);
}

// Each repaint shows the key of the underlay it has just drawn; AutoScale on
// that key writes the range fitted to the view and asks for the repaint that
// shows it.
TEST_F(Repaint, TheUnderlayKeyFollowsTheUnderlayPainted)
{
    // The repaint reports the underlay it painted through this hook; here it is connected to the
    // real key windows, which are then examined.
    modRepaint::Hooks().underlayKey = [](std::int32_t u) { ShowUnderlayKey(u, nullptr); };
    auto rows = [] {
        QStringList v;
        for (QLabel* l : UnderlayScaleKey()->lblVal)
            v << l->text();
        return v.join(' ');
    };
    // The first value shown is the minimum plus 1, and the others go up by an eighth of the range.
    // From 100 to 1500 the step is 175: 101, 275, 450 and so on to 1150.
    struct Case {
        std::int32_t underlay;
        const char* min;   // "Colors" range setting (nullptr: none stored)
        const char* max;
        const char* title;
        const char* units;
        const char* rows;
    } cases[] = {
        {modPanelState::kUnderlayTerrain, nullptr, nullptr, "Elevation", "meters", "1 1125 2250 3375 4500 5625 6750"},
        {modPanelState::kUnderlayTerrain, "100", "1500", "Elevation", "meters", "101 275 450 625 800 975 1150"},
        {modPanelState::kUnderlayPopulation, nullptr, nullptr, "Population", "persons", nullptr},
    };
    for (const Case& c : cases) {
        const bool terrain = c.underlay == modPanelState::kUnderlayTerrain;
        // A case without a range relies on nothing being stored, so the default terrain case must
        // come before the one that stores 100 and 1500.
        if (c.min) {
            SetMap("Colors", terrain ? "gTerrMin" : "gPopMin", c.min);
            SetMap("Colors", terrain ? "gTerrMax" : "gPopMax", c.max);
        }
        modPanelState::Panel().gUnderlaySel = c.underlay;
        ASSERT_TRUE(Paint());
        // Fetched after the repaint, as the key window is created by it.
        frmKeyScale* key = UnderlayScaleKey();
        ASSERT_NE(key, nullptr) << c.title;
        EXPECT_TRUE(key->isVisible());
        EXPECT_EQ(key->windowTitle(), QString::fromLatin1(c.title));
        EXPECT_EQ(key->lblUnit[6]->text(), QString::fromLatin1(c.units));
        if (c.rows)
            EXPECT_EQ(rows(), QString::fromLatin1(c.rows));
        else
            EXPECT_EQ(key->lblVal[0]->text(), QStringLiteral("1"));
    }
    // One scale key, refilled by every repaint.
    int keys = 0;
    // The window is looked for by name among all top-level widgets, so a second key left open by a
    // repaint would be counted too.
    for (QWidget* w : QApplication::topLevelWidgets())
        keys += w->objectName() == QLatin1String("frmKeyScale");
    EXPECT_EQ(keys, 1);

    // AutoScale on the terrain key: the view's lowest -20 m and highest 50 m
    // give 0 to 159, and a repaint is asked for, which shows the new range.
    modPanelState::Panel().gUnderlaySel = modPanelState::kUnderlayTerrain;
    ASSERT_TRUE(Paint());
    // Stands in for the search of the terrain in view and returns its lowest and highest height in
    // metres.
    modUnderlayKeys::Underlay().terrainInView = [] { return std::optional<std::pair<double, double>>({-20, 50}); };
    int repaints = 0;
    // Counts only requests that leave the grid alone. It captures a local variable, so the draw
    // host is reset before the test ends.
    DrawHost().updateDisplay = [&repaints](int, bool gridToo) { repaints += !gridToo; };
    UnderlayScaleKey()->cmdAutoScale->click();
    EXPECT_EQ(repaints, 1);
    EXPECT_EQ(Settings().GetSetting(Globals().AppTitle, "Colors", "gTerrMin"), "0");
    EXPECT_EQ(Settings().GetSetting(Globals().AppTitle, "Colors", "gTerrMax"), "159");
    // The replaced host only counts the request and paints nothing, so the repaint asked for has
    // to be made here.
    ASSERT_TRUE(Paint());
    // The range 0 to 159 has steps of 159 / 8 = 19.875, rounded: 20, 40, 60, 80, 99, 119. The
    // first value is again the minimum plus 1.
    EXPECT_EQ(rows(), QStringLiteral("1 20 40 60 80 99 119"));

    // Land use shows its own key; the scale key stays as the last repaint left it.
    modPanelState::Panel().gUnderlaySel = modPanelState::kUnderlayLandUse;
    ASSERT_TRUE(Paint());
    ASSERT_NE(LandUseKey(), nullptr);
    EXPECT_TRUE(LandUseKey()->isVisible());
    EXPECT_EQ(LandUseKey()->lblDesc[0]->text(), QStringLiteral("Urban"));
    EXPECT_EQ(LandUseKey()->lblDesc[23]->text(), QStringLiteral("Snow or Ice"));

    UnderlayScaleKey()->close();
    LandUseKey()->close();
    // Closed windows are deleted by a posted event, and no event loop runs here. Delivering those
    // events by hand makes the deletion happen now, after which the accessors return null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(UnderlayScaleKey(), nullptr);
    // No underlay: no key.
    modPanelState::Panel().gUnderlaySel = modPanelState::kUnderlayNone;
    ASSERT_TRUE(Paint());
    EXPECT_EQ(UnderlayScaleKey(), nullptr);
    EXPECT_EQ(LandUseKey(), nullptr);
    // The hook, the terrain source and the draw host are shared by the program and hold functions
    // from this test; left in place, they would act in later repaints.
    modRepaint::Hooks().underlayKey = nullptr;
    modUnderlayKeys::Underlay() = {};
    ResetDrawHost();
    ResetTerrainUi();   // the land-use notice (no data installed) was this test's
}

TEST(RepaintTables, WhichWalksGiveEveryPlaceAFreshPen)
{
    using modRepaint::Table;
    using modRepaint::WalkKind;
    EXPECT_TRUE(Table(WalkKind::FM).penResetPerPlace);
    EXPECT_TRUE(Table(WalkKind::TV).penResetPerPlace);
    EXPECT_FALSE(Table(WalkKind::AM).penResetPerPlace);
    EXPECT_FALSE(Table(WalkKind::FMCloseUp).penResetPerPlace);
    EXPECT_FALSE(Table(WalkKind::AMCloseUp).penResetPerPlace);
    // Rows the services do not share.
    EXPECT_FALSE(Table(WalkKind::FM).rows[mlUrbanExclusion]);
    // A table has one entry for each layer id, and an empty entry makes the walk pass over that
    // layer whatever the switches say. This is why the TV areas stay away from an FM map.
    EXPECT_TRUE(Table(WalkKind::TV).rows[mlUrbanExclusion]);
    EXPECT_FALSE(Table(WalkKind::AM).rows[mlNCEAnalysis]);
    EXPECT_TRUE(Table(WalkKind::FMCloseUp).rows[mlNCEAnalysis]);
}

TEST_F(Repaint, AFailingSettingEndsTheRepaintInTheTrap)
{
    Lines(modJobLayers::Roads1, modJobLayers::Counties);
    SetMap("Map", "gMapOptR1", "1");
    SetMap("ScreenLineWt", "4", "wide");
    // Roads stand before Counties, so the failure happens while a layer that could be drawn is
    // still waiting.
    gDrawOrder().fill(mlEmpty);
    gDrawOrder()[0] = mlRoads1;
    gDrawOrder()[1] = mlCounties;
    MapState().gMapInverted = true;
    // The answer must be queued before the repaint, since the error question is asked during it.
    msg->QueueAnswer(vbYes);
    EXPECT_TRUE(Paint());   // True once the station list was found current
    ASSERT_EQ(msg->asked().size(), 1u);
    EXPECT_TRUE(msg->asked()[0].text.contains("Attempt to Continue?"));
    // Even with the answer Yes the walk is not taken up again: Counties, next in the order, is
    // missing.
    EXPECT_EQ(Count(Rgb(kRed)), 0);
    // The repaint ended before the point where a finished one clears this flag.
    EXPECT_TRUE(MapState().gMapInverted);
}

// --- the display queries ----------------------------------------------------------------

TEST(RepaintQueries, ShowAllChoicesOrderingAndTheRangeAsAWholeNumber)
{
    struct Case {
        int mode;
        bool all;
        const char* ck;
        const char* orderby;
        const char* sql;
    };
    // FM filters and sorts on target_clearance_207 and TV on target_clearance, while AM filters on
    // distance and has no order of its own. Where the filter falls away its space remains, hence
    // the two blanks before ORDER BY.
    const Case cases[] = {
        {ModeFM, false, "", "", "SELECT * FROM tempdisplay WHERE target_clearance_207 < 30 ORDER BY target_clearance_207;"},
        {ModeFM, true, "1", "", "SELECT * FROM tempdisplay WHERE target_distance < 30 ORDER BY target_clearance_207;"},
        {ModeFM, true, "0", "", "SELECT * FROM tempdisplay  ORDER BY target_clearance_207;"},
        {ModeTV, true, "0", "", "SELECT * FROM tempdisplay  ORDER BY target_clearance;"},
        {ModeTV, false, "", "", "SELECT * FROM tempdisplay WHERE target_clearance < 30 ORDER BY target_clearance;"},
        {ModeAM, false, "", "", "SELECT * FROM tempdisplay WHERE target_distance < 30;"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(modRepaint::DisplayQuery(c.mode, c.all, QLatin1String(c.ck), 30, QLatin1String(c.orderby)),
                  QLatin1String(c.sql));
    // The switch is read as a number, so a word in its place raises an error instead of choosing a
    // filter.
    EXPECT_THROW(modRepaint::DisplayQuery(ModeFM, true, "all", 30, ""), ErrObject);
    // With the switch at "0" the FM and TV close-ups look out to 350 instead of the 150 passed in;
    // the AM close-up below keeps 150.
    EXPECT_EQ(modRepaint::CloseUpQuery(ModeFM, true, "0", 150),
              "SELECT * FROM TempCloseUpDisplay WHERE target_distance < 350; ");
    EXPECT_EQ(modRepaint::CloseUpQuery(ModeFM, true, "1", 150),
              "SELECT * FROM TempCloseUpDisplay WHERE target_distance < 150;");
    EXPECT_EQ(modRepaint::CloseUpQuery(ModeFM, false, "", 150),
              "SELECT * FROM TempCloseUpDisplay WHERE target_clearance_207 < 150;");
    EXPECT_EQ(modRepaint::CloseUpQuery(ModeAM, true, "0", 150),
              "SELECT * FROM TempCloseUpDisplay WHERE target_distance < 150;");
    // The TV set's one clearance column.
    EXPECT_EQ(modRepaint::CloseUpQuery(ModeTV, false, "", 150),
              "SELECT * FROM TempCloseUpDisplay WHERE target_clearance < 150;");
    EXPECT_EQ(modRepaint::CloseUpQuery(ModeTV, true, "0", 150),
              "SELECT * FROM TempCloseUpDisplay WHERE target_distance < 350; ");
}

TEST(RepaintQueries, OnlyAKnownColumnAndDirectionReachTheOrderBy)
{
    // The columns allowed in an order come from the registered display tables, so two known names
    // are registered here.
    std::vector<DispField_Type> fields(2);
    fields[0].FieldName = "fac_callsign";
    fields[1].FieldName = "target_distance";
    ClearDisplayFieldTables();
    // The registration holds a pointer to the local list of fields, so it must be cleared before
    // the test returns.
    RegisterDisplayFieldTable({"gTestdisp", "gTestdispOrdr", "gTestColWidth", &fields});
    // The direction may be written in small letters and comes back in capitals.
    EXPECT_EQ(modRepaint::CheckedOrderBy("fac_callsign desc"), "fac_callsign DESC");
    EXPECT_EQ(modRepaint::DisplayQuery(ModeAM, false, "", 40, "target_distance ASC"),
              "SELECT * FROM tempdisplay WHERE target_distance < 40 ORDER BY target_distance ASC;");
    // In turn: no direction, a second statement, a number for a column, a column not registered,
    // and two columns. Each gives an empty text, not a repaired one.
    for (const char* bad : {"fac_callsign", "fac_callsign; DROP TABLE tempdisplay", "1 ASC", "comm_city ASC",
                            "fac_callsign ASC, target_distance"})
        EXPECT_TRUE(modRepaint::CheckedOrderBy(QLatin1String(bad)).isEmpty()) << bad;
    // A refused order does not stop the query: it falls back to the order FM uses when none is
    // given.
    EXPECT_EQ(modRepaint::DisplayQuery(ModeFM, false, "", 40, "x; DELETE FROM tempdisplay"),
              "SELECT * FROM tempdisplay WHERE target_clearance_207 < 40 ORDER BY target_clearance_207;");
    ClearDisplayFieldTables();
}

}  // namespace
