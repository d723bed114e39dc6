// The map window driven offscreen on a fixture job.
#include "app/allocation/modPanelState.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/draw/DrawHost.h"
#include "app/draw/DrawLayer.h"
#include "app/jobs/JobHooks.h"
#include "app/map/windows/frmDispJobMap.h"
#include "app/map/windows/frmDispZoom.h"
#include "app/map/modMapReadout.h"
#include "app/map/modMapScale.h"
#include "platform/tools/Nad83Place.h"
#include "platform/db/Database.h"
#include "platform/tools/DatumShift.h"
#include "platform/tools/GeoCalc.h"
#include "platform/tools/ProfileTool.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/DrawSurface.h"
#include "platform/ui/MsgBox.h"
#include "tests/components/am/groundwave/MapFixture.h"
#include "tests/platform/tools/NadconPair.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QKeyEvent>
#include <QSlider>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>

namespace {

// Read afresh at each call, because SetUp resets the globals first and the settings keys used
// below are filed under whatever title is then in force.
QString App() { return Globals().AppTitle; }

// One call of the updateDisplay hook, kept for later checks: the interval in ms the window asked
// for and whether it wanted a rebuild or just a repaint.
struct Repaint {
    int interval;
    bool rebuild;
};

// Runs the real window against replaced surroundings. Message boxes go to a scripted service,
// repaint requests are recorded in repaints instead of being carried out, the cursor position
// comes from a field, and the job and data files live in a temporary folder. Much of the map's
// state is global, so SetUp and TearDown both clear it. A test calls Open before it uses LatLonAt,
// Move or Drag, since these need a loaded map or its centre.
class MapWindow : public ::testing::Test {
protected:
    QTemporaryDir dir;
    std::unique_ptr<frmDispJobMap> map;
    std::vector<Repaint> repaints;
    std::shared_ptr<ScriptedMsgBoxService> boxes = std::make_shared<ScriptedMsgBoxService>();
    std::shared_ptr<MsgBoxService> previousBoxes;
    // What the window is told when it asks for the mouse position. This point counts as over the
    // map, while (5, 5), used further down, counts as off it.
    QPoint cursor{100, 100};

    void SetUp() override
    {
        // Comes first because App() reads the title from the globals. TearDown does not reset
        // them, so this call is also what keeps a program mode or busy flag left by one test out
        // of the next.
        ResetGlobals();
        ResetMapState();
        ResetMapPanel();
        ResetDrawLayer();
        ResetJobFileState();
        MapShell() = MapShellLink{};
        previousBoxes = SetMsgBoxService(boxes);
        auto& s = Settings();
        // Settings outlive a window, so a scale or range saved by an earlier test would otherwise
        // change the opening values expected here, such as slider step 10.
        for (const char* k : {"MapScale", "Range", "AMRange", "ZoomX"})
            s.DeleteSetting(App(), "Settings", k);
        s.DeleteSetting(App(), "Map", "HeightTwips");
        s.DeleteSetting(App(), "Map", "WidthTwips");
        s.DeleteSetting(App(), "Map", "gMapDatum");
        // Captures this, so TearDown has to clear the hook before the fixture goes away.
        DrawHost().updateDisplay = [this](int ms, bool rebuild) { repaints.push_back({ms, rebuild}); };
        DatumShift::Instance().SetGridFolder(QStringLiteral(ORBALYX_DATA_DIR "/nadcon").toStdString());
        // Points the program's data files at the temporary folder; a mapscales.bin written there
        // before Open is the one the window reads.
        Globals().DataFolder = dir.path();
    }
    void TearDown() override
    {
        // Tests create the close-up with a bare new and never store it in the fixture, so it is
        // found through Instance() and deleted here, ahead of the map window it works with.
        if (auto* z = frmDispZoom::Instance())
            delete z;
        map.reset();
        DrawHost().updateDisplay = nullptr;
        // The station hook installed by a test holds that test's lambda, so an empty set replaces
        // it.
        modPanelState::Hooks() = modPanelState::PanelHooks{};
        SetMsgBoxService(previousBoxes);
        MapShell() = MapShellLink{};
        ResetMapPanel();
        ResetMapState();
        ResetDrawLayer();
    }

    // Writes a one-row job file for a site at 40 N, 75 W and returns its path. The longitude is
    // stored positive to the west, whereas the map's own places use -75 for it. offN and offW are
    // the centre's offsets from the site in km.
    QString MakeJob(double offN = 0, double offW = 0)
    {
        const QString path = dir.filePath("job.tdb");
        // Open may run twice in one test; without the removal the second CREATE TABLE would meet
        // the existing table.
        QFile::remove(path);
        db::Database job(path);
        job.Exec("CREATE TABLE Information (Source TEXT, TLat REAL, TLon REAL, TChan INTEGER, TClass TEXT, "
                 "TIClass TEXT, TFreq REAL, OffSetN REAL, OffSetW REAL, Comments TEXT)");
        job.Execute("INSERT INTO Information VALUES (?,?,?,?,?,?,?,?,?,?)", QStringLiteral("db.fmd"), 40.0, 75.0, 250,
                    QStringLiteral("A"), QStringLiteral(""), 0.0, offN, offW, QStringLiteral(""));
        return path;
    }

    // Brings the window to the state a user would find after loading an FM job. The mode and job
    // path must be set before the window loads, and the cursor hook before anything can ask for
    // the mouse.
    void Open(double offN = 0, double offW = 0)
    {
        Globals().gProgramMode = ModeFM;
        Globals().gJobDBPath = MakeJob(offN, offW);
        map = std::make_unique<frmDispJobMap>();
        map->cursorPos = [this] { return cursor; };
        map->show();
        map->Form_Load();
        map->FirstLoad();
        // Loading may request repaints of its own; dropping them lets a test count from zero.
        repaints.clear();
    }

    // A map point (km west, km north) for a point east/north of the centre.
    static std::pair<double, double> At(double eastKm, double northKm) { return {-eastKm, northKm}; }
    // Latitude and longitude of a point given in km from the map's present centre. The result is
    // tied to that centre, so the same arguments give another place after a recentre. Note that
    // LocalToLatLon takes north before east.
    std::pair<double, double> LatLonAt(double eastKm, double northKm)
    {
        double lat = 0, lon = 0;
        GeoCalc::Instance().LocalToLatLon(MapState().Centre().Lat(), MapState().Centre().Lon(), northKm, eastKm, lat, lon);
        return {lat, lon};
    }
    // Coordinates are map km with x growing westward, as At returns them. Buttons 0 is a hover and
    // 1 a move with the left button held.
    void Move(double x, double y, int buttons = 0) { map->Map1_MouseMove(buttons, 0, x, y); }
    // A whole left-button gesture: hover to the start, press, move halfway, move to the end,
    // release. The halfway step makes the window replace a rubber band it has already drawn, so a
    // band left behind would show in the picture.
    void Drag(double x1, double y1, double x2, double y2)
    {
        Move(x1, y1);
        map->Map1_MouseDown(1, 0, x1, y1);
        Move((x1 + x2) / 2, (y1 + y2) / 2, 1);
        Move(x2, y2, 1);
        map->Map1_MouseUp(1, 0, x2, y2);
    }
};

TEST_F(MapWindow, OpensAtTheOffsetCentreWithNothingToUndo)
{
    Open(10, 0);
    const auto& m = MapState();
    double north = 0, west = 0;
    // Measures from the site to the centre, so the 10 km north offset in the job comes back as
    // north 10, west 0.
    GeoCalc::Instance().LatLonToKm(m.Site().Lat(), m.Site().Lon(), m.Centre().Lat(), m.Centre().Lon(), north, west);
    EXPECT_NEAR(north, 10.0, 1e-3);
    EXPECT_NEAR(west, 0.0, 1e-3);
    EXPECT_TRUE(m.gMapLoaded);
    EXPECT_EQ(m.RDQcc, 1);
    // The opening centre is the first entry of the history, so an undo has nowhere to go and the
    // position stays 1.
    map->RDQchange("UndoMove");
    EXPECT_EQ(m.RDQcc, 1);
}

TEST_F(MapWindow, RecentreUndoRedo)
{
    Open();
    map->RecenterMap(GeoPlace::Nad83(41.0, -75.0));  // A
    map->RecenterMap(GeoPlace::Nad83(42.0, -75.0));  // B
    map->RecenterMap(GeoPlace::Nad83(43.0, -75.0));  // C
    ASSERT_EQ(repaints.size(), 3u);
    EXPECT_EQ(repaints.back().interval, 100);
    EXPECT_TRUE(repaints.back().rebuild);
    map->RDQchange("UndoMove");
    map->RDQchange("UndoMove");
    // The history is opening centre, A, B, C. Two undos from C pass B and stop at A, latitude 41.
    EXPECT_FLOAT_EQ(MapState().Centre().Lat(), 41.0f);
    map->RDQchange("undomove");  // the key is compared exactly
    EXPECT_FLOAT_EQ(MapState().Centre().Lat(), 41.0f);
    // The saved latitude follows an undo as well as a recentre, and shows that the misspelt key
    // above left it alone.
    EXPECT_EQ(Settings().GetSetting("Common", "Settings", "OBXLat"), "41");
    map->RDQchange("RedoMove");
    map->RDQchange("RedoMove");
    EXPECT_FLOAT_EQ(MapState().Centre().Lat(), 43.0f);
    map->RDQchange("UndoMove");        // at B
    map->RecenterMap(GeoPlace::Nad83(44.5, -74.0));     // a recentre after an undo
    // Undoing the new centre leads back to B, the place it was made from, not to C.
    map->RDQchange("UndoMove");
    EXPECT_FLOAT_EQ(MapState().Centre().Lat(), 42.0f);
    // Opening centre, A, B and the new centre: the recentre after the undo took C's place in the
    // list instead of being added behind it.
    EXPECT_EQ(MapState().RDQs.size(), 4u);
}

TEST_F(MapWindow, RecentreBeforeALoadChangesNothing)
{
    // Built without Form_Load or FirstLoad, so no map is loaded and the centre is still at its
    // reset value of 0.
    map = std::make_unique<frmDispJobMap>();
    // A marker value: a recentre that got as far as saving would overwrite it.
    Settings().SaveSetting("Common", "Settings", "OBXLat", "untouched");
    map->RecenterMap(GeoPlace::Nad83(41, -75));
    EXPECT_EQ(MapState().Centre().Lat(), 0.0f);
    EXPECT_TRUE(repaints.empty());
    EXPECT_EQ(Settings().GetSetting("Common", "Settings", "OBXLat"), "untouched");
}

TEST_F(MapWindow, ScaleSlider)
{
    Open();
    EXPECT_EQ(map->Panel(9), "1,000,000");
    // The slider runs from 1 to 20. Step 10 stands for 1:1,000,000 and step 11 for 1:1,250,000.
    EXPECT_EQ(map->sliderScale->value(), 10);
    // The picture is 2880 twips by default.
    EXPECT_NEAR(mapscale::ExtentKm(map->Map1->width() * map->TwipsPerPixel(), 1e6), MapState().MapWidth, 1e-9);
    map->cmdScale_Click(1);
    EXPECT_EQ(map->Panel(9), "1,250,000");
    ASSERT_EQ(repaints.size(), 1u);
    // A scale change asks for a slower repaint than a recentre, 500 ms against 100, and without a
    // rebuild.
    EXPECT_EQ(repaints[0].interval, 500);
    EXPECT_FALSE(repaints[0].rebuild);
    // The distance at which the mouse counts as near something grows with the scale: 1.25 km at
    // 1:1,250,000.
    EXPECT_NEAR(MapState().MouseReach, 1.25, 0.01);
    map->sliderScale->setValue(1);
    // Argument 0 steps down and 1 steps up. At either end of the slider the value stays put and no
    // repaint is requested.
    map->cmdScale_Click(0);
    EXPECT_EQ(map->sliderScale->value(), 1);
    map->sliderScale->setValue(20);
    map->cmdScale_Click(1);
    EXPECT_EQ(map->sliderScale->value(), 20);
    // The step to 11, the jump to 1 and the jump to 20. The two clicks at the ends add none.
    EXPECT_EQ(repaints.size(), 3u);  // one per change
    // Setting the field does not rescale by itself; the slider move on the next line makes it
    // count. ZoomX enters the scale shown, which is why the result, 20,833, is not a round step.
    MapState().ZoomX = 3;
    map->sliderScale->setValue(2);
    EXPECT_EQ(map->Panel(9), "20,833");
    EXPECT_EQ(map->sliderScale->toolTip(), "1:20,833");
    // Busy: the slider changes nothing and the busy flag stays the other's.
    Globals().gBusy = true;
    map->sliderScale->setValue(3);
    EXPECT_EQ(map->Panel(9), "20,833");
    EXPECT_TRUE(Globals().gBusy);
}

TEST_F(MapWindow, ScaleFileChangesTheSteps)
{
    mapscale::ScaleTable fm{}, am{};
    // Step n of the slider reads element n - 1, so this gives 100,000 times the step: 900,000 at
    // step 9 and 1,000,000 at step 10.
    for (int i = 0; i < 20; ++i)
        fm[static_cast<std::size_t>(i)] = am[static_cast<std::size_t>(i)] = 100000 * (i + 1);
    // Has to be on disk before Open, since the window is loaded there.
    ASSERT_TRUE(mapscale::WriteScaleFile(dir.filePath("mapscales.bin"), fm, am));
    Open();
    EXPECT_EQ(map->Panel(9), "1,000,000");  // the first rescale, whatever the table says
    map->cmdScale_Click(0);
    EXPECT_EQ(map->Panel(9), "900,000");
}

TEST_F(MapWindow, StationsAtTheRightPixelAndNamedOnRest)
{
    Open();
    const auto [x, y] = At(10, 5);
    long px = 0, py = 0;
    const DrawSurface& s = *map->Map1->surface;
    // Converts map km to surface pixels. The map's x grows to the west and its y to the north,
    // while pixels grow right and down, so both axes are turned round.
    frmDispJobMap::UserXYtoPixels(s, x, y, px, py);
    // 1 km at 1:1,000,000 is 1 mm: 96 / 25.4 pixels at 96 dpi (the program's
    // 567 twips to the centimetre make it 3.78 pixels).
    const double pxPerKm = s.PixelWidth() / MapState().MapWidth;
    EXPECT_NEAR(pxPerKm, 96.0 / 1440.0 * 56.7, 1e-9);
    // At 3.78 pixels to the km, 10 km east is 37.8 pixels right of the middle and 5 km north is
    // 18.9 pixels above it.
    EXPECT_EQ(px, std::lround(s.PixelWidth() / 2.0 + 10 * pxPerKm));
    EXPECT_EQ(py, std::lround(s.PixelHeight() / 2.0 - 5 * pxPerKm));
    // Half the width west and half the height north is the top left corner of the picture.
    frmDispJobMap::UserXYtoPixels(s, MapState().MapWidth / 2, MapState().MapHeight / 2, px, py);
    EXPECT_EQ(px, 0);
    EXPECT_EQ(py, 0);

    const auto station = LatLonAt(10, 5);
    // Plays the station search: it puts a name in MTTT while the pointer is within MouseReach,
    // about 1 km at this scale, and empties it otherwise.
    modPanelState::Hooks().mouseNearStation = [station](const GeoPlace& pointer) {
        const double d = GeoCalc::Instance().Distance(pointer.Lat(), pointer.Lon(), station.first, station.second);
        MapState().MTTT = d < MapState().MouseReach ? QStringLiteral("KAAA 250A") : QString();
    };
    Move(x, y);
    // Range and bearing from the centre: the root of 10² + 5² is 11.18 km, and 10 east by 5 north
    // lies at 63.4 degrees, shown as 63.
    EXPECT_EQ(map->Panel(1), "11.18");
    EXPECT_EQ(map->Panel(4), "63");
    EXPECT_EQ(map->Panel(6), mapreadout::LatitudeText(station.first));
    EXPECT_EQ(map->Panel(7), mapreadout::LongitudeText(station.second));
    // The name is held back for one tick, so that it appears when the mouse rests and not while it
    // sweeps past. The second tick with no move between them shows it.
    map->Timer2_Timer();
    EXPECT_NE(map->Panel(12), "KAAA 250A");
    map->Timer2_Timer();
    EXPECT_EQ(map->Panel(12), "KAAA 250A");
    EXPECT_EQ(map->Map1->toolTip(), "KAAA 250A");
    // Three km further west is outside the reach of about 1 km, so the name and the tooltip both
    // go.
    Move(x + 3, y);
    map->Timer2_Timer();
    EXPECT_TRUE(MapState().MTTT.isEmpty());
    EXPECT_TRUE(map->Map1->toolTip().isEmpty());

    // NAD-27 read-out: the NADCON shift of the same point.
    Settings().SaveSetting(App(), "Map", "gMapDatum", "NAD-27");
    // The datum is looked up as the mouse moves, so the same point has to be visited again before
    // the panels change.
    Move(x, y);
    double lon27 = 0, lat27 = 0;
    // This call takes and returns longitude before latitude, the reverse of the pair LatLonAt
    // gives.
    ASSERT_TRUE(nadcon::Nad83ToNad27(DatumShift::Instance(), station.second, station.first, lon27, lat27));
    EXPECT_EQ(map->Panel(6), mapreadout::LatitudeText(lat27));
    EXPECT_EQ(map->Panel(7), mapreadout::LongitudeText(lon27));
    // The mouse off the map clears the read-out at the next tick.
    cursor = QPoint(5, 5);
    // The tick asks cursorPos where the mouse is; no move event arrives once it has left the map.
    map->Timer2_Timer();
    EXPECT_TRUE(map->Panel(1).isEmpty());
}

// In an AM job the read-out's conductivity panel shows the M3 map's value
// under the mouse, or "???" where there is none.
TEST_F(MapWindow, AMReadOutShowsTheM3Conductivity)
{
    Open();
    // The job was opened as FM and just the mode is switched, which is enough for the read-out to
    // take its AM path.
    Globals().gProgramMode = ModeAM;
    const auto [x, y] = At(0, 0);
    Globals().M3Folder = dir.filePath("no-maps");
    Move(x, y);
    EXPECT_EQ(map->Panel(11), "???");
    QDir(dir.path()).mkpath("M3");
    std::vector<amtest::Seg> segs;
    // Three north-south boundaries, each with the conductivity on its west side and then on its
    // east side. Neighbours agree: 8 | 15 | 4 | 30 from west to east. The centre at -75 lies
    // between the first two, hence 15.
    amtest::Meridian(segs, 1, -75.5f, 8, 15);
    amtest::Meridian(segs, 2, -74.5f, 15, 4);
    amtest::Meridian(segs, 3, -74.0f, 4, 30);
    QFile f(dir.filePath("M3/M3DATA.BIN"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(amtest::MapBytes(segs));
    // Closing flushes the bytes to disk before the read-out is pointed at the folder.
    f.close();
    Globals().M3Folder = dir.filePath("M3");
    Move(x, y);
    EXPECT_EQ(map->Panel(11), "Conductivity = 15mS/m");
    // At 40 N a degree of longitude is about 85 km, so 60 km west is near -75.7, beyond the
    // boundary at -75.5 and so in the 8 mS/m area.
    const auto [fx, fy] = At(-60, 0);  // west of the first boundary
    Move(fx, fy);
    EXPECT_EQ(map->Panel(11), "Conductivity = 8mS/m");
    Globals().gProgramMode = ModeFM;
}

// What the measure hands the profile tool.
struct ProfileCall {
    int draws = 0;
    std::optional<Datum> datum;
    Nad83Place a, b;
    QString freqWhileDrawing;
};
// Global because the factory hands each tool over by unique_ptr and the test keeps no hold on it.
// The record has to outlive the tool, and is cleared before use.
ProfileCall gProfileCall;

// Takes the place of the profile window: it shows nothing and writes what it is given to
// gProfileCall.
class RecordingProfileTool : public ProfileTool {
public:
    void SetShowOptionsButton(bool) override {}
    void SetDatum(Datum datum) override { gProfileCall.datum = datum; }
    void DrawProfile(const GeoPlace& a, const GeoPlace& b) override
    {
        ++gProfileCall.draws;
        gProfileCall.a = a;
        gProfileCall.b = b;
        // Read during the call, because the frequency is swapped just for the drawing and is back
        // to the user's value by the time the test can look. The "?" default tells a missing
        // setting from a real one.
        gProfileCall.freqWhileDrawing = SettingsStore::instance().GetSetting(
            Globals().AppTitle, QStringLiteral("Profile"), QStringLiteral("Prf_Freq"), QStringLiteral("?"));
    }
    void ShowOptions() override {}
    void Close() override {}
};

TEST_F(MapWindow, MeasureReportsRangeAndBearing)
{
    Open();
    gProfileCall = {};
    ProfileTool::SetFactory([] { return std::make_unique<RecordingProfileTool>(); });
    QStringList unloaded;
    MapShell().unloadForm = [&unloaded](const QString& f) { unloaded << f; };
    SettingsStore::instance().SaveSetting(Globals().AppTitle, QStringLiteral("Profile"), QStringLiteral("Prf_Freq"),
                                          QStringLiteral("600"));
    // A deep copy, so that later drawing on the map's image cannot change the picture compared
    // against.
    const QImage before = map->Map1->image.copy();
    // Equal parts east and north give a length of 12.35 km at exactly 45 degrees; 12.35 km is 7.67
    // miles.
    const double e = 12.35 / std::sqrt(2.0);
    // Queued before the drag, since the box is asked and answered inside the mouse release.
    boxes->QueueAnswer(vbYes);
    const auto [x, y] = At(e, e);
    Drag(0, 0, x, y);
    ASSERT_GE(boxes->asked().size(), 1u);
    EXPECT_EQ(boxes->asked()[0].title, "Range and Bearing");
    EXPECT_EQ(boxes->asked()[0].text, "12.35km (7.67miles)\r\n@ 45 Degrees\r\n Show profile? ");
    // The low three bits hold the button set; the mask drops any icon or default-button flags
    // combined with it.
    EXPECT_EQ(boxes->asked()[0].buttons & 7, vbYesNo);
    // Yes: the measured line goes to the profile tool at 100 MHz, with the
    // calculator closed first and the user's frequency back afterwards.
    ASSERT_EQ(gProfileCall.draws, 1);
    EXPECT_EQ(unloaded, QStringList{QStringLiteral("frmRngBear")});
    EXPECT_EQ(gProfileCall.datum, Datum::NAD83);
    EXPECT_EQ(gProfileCall.freqWhileDrawing, QStringLiteral("100"));
    EXPECT_EQ(SettingsStore::instance().GetSetting(Globals().AppTitle, QStringLiteral("Profile"),
                                                   QStringLiteral("Prf_Freq"), QStringLiteral("?")),
              QStringLiteral("600"));
    EXPECT_DOUBLE_EQ(gProfileCall.a.Lat(), MapState().mouseDown.Lat());
    EXPECT_DOUBLE_EQ(gProfileCall.a.Lon(), MapState().mouseDown.Lon());
    EXPECT_DOUBLE_EQ(gProfileCall.b.Lat(), MapState().mouseUp.Lat());
    EXPECT_DOUBLE_EQ(gProfileCall.b.Lon(), MapState().mouseUp.Lon());
    EXPECT_GT(gProfileCall.b.Lat(), gProfileCall.a.Lat());     // north-east of the press
    EXPECT_GT(gProfileCall.b.Lon(), gProfileCall.a.Lon());
    // The factory is global too, so it is emptied before other tests run.
    ProfileTool::SetFactory({});
    // The rubber band is gone with the release: the picture is as before.
    EXPECT_EQ(map->Map1->image, before);

    // Empties the record of boxes asked, so the count below covers the next drag alone.
    boxes->Clear();
    boxes->QueueAnswer(vbOK);
    // 400 by 300 km makes 500 km, past the 475 km limit. It also ends far outside the picture,
    // about 51 km wide, so removing the band is checked for a clipped line as well.
    const auto [fx, fy] = At(400, 300);
    Drag(0, 0, fx, fy);
    ASSERT_EQ(boxes->asked().size(), 1u);
    EXPECT_TRUE(boxes->asked()[0].text.endsWith("\r\n\r\nAccuracy of this data is questionable beyond 475km.\r\n"
                                                "See 73.208(c)."));
    EXPECT_EQ(map->Map1->image, before);

    boxes->Clear();
    map->Map1_MouseDown(1, 0, 0, 0);
    map->Map1_MouseUp(1, 0, 0.05, 0);  // within 0.1 km: nothing shown
    EXPECT_TRUE(boxes->asked().empty());
}

// Checks the wording and the choice of box directly, without a window gesture, mostly at the
// limits where the choice changes.
TEST_F(MapWindow, MeasureTextsTable)
{
    // One release and its outcome. start is compared as a prefix of the message; an empty start
    // demands an empty message.
    struct Case {
        double range, bearing;
        bool dragged, busy, greatCircle;
        mapreadout::MeasureBox box;
        const char* start;
    };
    using B = mapreadout::MeasureBox;
    // Both limits are inclusive: exactly 0.1 km gives nothing, and exactly 475 km still offers the
    // profile without a warning. Below 1 km the leading zero is dropped, "Degree" is singular for
    // 1 and plural for 0, and 90.5 degrees reads 90. At 500 km without a drag the text is still
    // composed although no box is chosen.
    const Case cases[] = {
        {0.1, 10, true, false, false, B::None, ""},
        {0.5, 1, true, false, false, B::Ok, ".5km (.31miles)\r\n@ 1 Degree"},
        {0.5, 0, true, true, false, B::YesNoProfile, ".5km (.31miles)\r\n@ 0 Degrees"},
        {5, 90.5, false, false, false, B::OkCancel, "5.0km (3.11miles)\r\n@ 90 Degrees"},
        {475, 180, true, false, false, B::YesNoProfile, "475.0km"},
        {500, 180, false, false, false, B::None, "500.0km"},
        {500, 180, true, false, true, B::Ok, "500.0km"},
    };
    for (const auto& c : cases) {
        const auto r = mapreadout::MeasureRelease(c.range, c.bearing, c.dragged, c.busy, c.greatCircle);
        EXPECT_EQ(r.box, c.box) << c.range;
        if (*c.start)
            EXPECT_TRUE(r.message.startsWith(QString::fromUtf8(c.start))) << QString(r.message).replace("\r", "|").toStdString();
        else
            EXPECT_TRUE(r.message.isEmpty());
        // The note on 73.208 depends on the range and on the great-circle flag, not on which box
        // is shown.
        EXPECT_EQ(r.message.contains("73.208"), c.range > 475 && !c.greatCircle) << c.range;
    }
}

TEST_F(MapWindow, DrawModeAddsALine)
{
    Open();
    // The same drag as in measuring now leaves a line in the job, since the mouse mode decides
    // what a release does.
    MapState().gMapMouseMode = MouseDraw;
    const auto [x, y] = At(3, 4);
    Drag(0, 0, x, y);
    // The collection is held by a pointer that can be empty, so it is checked before Count is
    // called. Items are numbered from 1.
    ASSERT_TRUE(gUserLines());
    ASSERT_EQ(gUserLines()->Count(), 1);
    const auto& line = gUserLines()->Item(1);
    EXPECT_NEAR(line->YStartLat(), MapState().Centre().Lat(), 1e-4);
    const auto end = LatLonAt(3, 4);
    // The tolerance of 1e-4 degree is about 11 m of latitude, while one pixel covers some 265 m,
    // so the ends must come from the map coordinates and not from rounded pixels.
    EXPECT_NEAR(line->YEndLat(), end.first, 1e-4);
    EXPECT_NEAR(line->XEndLon(), end.second, 1e-4);
    EXPECT_TRUE(JobFiles().gJobChanged);
}

// Adds one job line to the open map, 10 km long and running west to east through the centre, and
// puts the mouse in edit mode. The tests keep line to see whether an edit touches the job's own
// object.
class EditMode : public MapWindow {
protected:
    std::shared_ptr<clsArrow> line;
    void SetUp() override
    {
        MapWindow::SetUp();
        // Must precede the LatLonAt calls, which measure from the centre of the loaded map.
        Open();
        Settings().SaveSetting(App(), "Map", "gMapOptArrow", "1");
        line = std::make_shared<clsArrow>();
        const auto a = LatLonAt(-5, 0), b = LatLonAt(5, 0);
        line->SetYStartLat(a.first);
        line->SetXStartLon(a.second);
        line->SetYEndLat(b.first);
        line->SetXEndLon(b.second);
        // The same key goes into the line and into the collection; the edited copy is later found
        // under it too.
        line->SetKey("7");
        line->SetVisible(true);
        gUserLines() = std::make_shared<ArrowCollection>();
        gUserLines()->Add(line, "7");
        MapState().gMapMouseMode = MouseEdit;
        // Cleared last, so that a changed flag seen later comes from the edit and not from this
        // preparation.
        SetJobChanged(false);
    }
    void TearDown() override
    {
        // MapWindow's SetUp does not remove this setting, so it has to go here or it would reach
        // the tests that follow.
        Settings().DeleteSetting(App(), "Map", "gMapOptArrow");
        MapWindow::TearDown();
    }
    // Drags the east end of the line from its original place at (5, 0). The hover is needed
    // because the pick is made while the mouse moves, and the press then acts on what was picked.
    void DragEndTo(double eastKm, double northKm)
    {
        const auto [ex, ey] = At(5, 0);
        const auto [tx, ty] = At(eastKm, northKm);
        Move(ex, ey);  // hover: picks the end
        map->Map1_MouseDown(1, 0, ex, ey);
        Move(tx, ty, 1);
        map->Map1_MouseUp(1, 0, tx, ty);
    }
};

TEST_F(EditMode, DragEscapeSpaceDelete)
{
    const auto target = LatLonAt(5, 3);
    DragEndTo(5, 3);
    // No question is expected during the drag; if one was asked, its text is reported to show what
    // went wrong.
    for (const auto& a : boxes->asked())
        ADD_FAILURE() << a.text.toStdString();
    ASSERT_TRUE(gEditLines()) << map->PickKind << " " << map->PickKey.toStdString();
    // While under edit the line exists twice: the job's own, hidden and unchanged, and a copy in
    // gEditLines that follows the mouse.
    EXPECT_FALSE(line->Visible());
    EXPECT_NEAR(gEditLines()->Item("7")->YEndLat(), target.first, 1e-4);
    EXPECT_NEAR(line->YEndLat(), LatLonAt(5, 0).first, 1e-9);  // the job line is untouched

    // Esc drops the copy and shows the original again, so the job does not count as changed.
    map->Form_KeyDown(27, 0);  // Esc restores
    EXPECT_FALSE(gEditLines());
    EXPECT_TRUE(line->Visible());
    EXPECT_NEAR(line->YEndLat(), LatLonAt(5, 0).first, 1e-9);
    EXPECT_FALSE(JobFiles().gJobChanged);

    DragEndTo(5, 3);
    map->Form_KeyDown(32, 0);  // Space commits
    ASSERT_EQ(gUserLines()->Count(), 1);
    // Looked up again by key and not through line, because the commit may put another object in
    // the collection. The count of 1 shows the copy replaced the original.
    EXPECT_NEAR(gUserLines()->Item("7")->YEndLat(), target.first, 1e-4);
    EXPECT_TRUE(JobFiles().gJobChanged);

    SetJobChanged(false);
    const auto [ex, ey] = At(5, 3);
    Move(ex, ey);
    // A press and release without movement on the new end is enough to bring the line under edit.
    map->Map1_MouseDown(1, 0, ex, ey);
    map->Map1_MouseUp(1, 0, ex, ey);
    ASSERT_TRUE(gEditLines());
    map->Form_KeyDown(46, 0);  // Delete removes the line under edit
    EXPECT_EQ(gUserLines()->Count(), 0);
    EXPECT_TRUE(JobFiles().gJobChanged);

    // Outside edit mode the keys do nothing.
    repaints.clear();
    MapState().gMapMouseMode = MouseMeasure;
    map->Form_KeyDown(46, 0);
    EXPECT_TRUE(repaints.empty());
}

TEST_F(EditMode, HandlesAndRubberBandsDrawnTwiceRestoreThePicture)
{
    DrawSurface& s = *map->Map1->surface;
    // Gives the picture some content under the handles, so restoring it is more than returning to
    // a blank background.
    s.Line(-10, -10, 10, 10, 0x0000FF);
    const QImage before = map->Map1->image.copy();
    map->DrawPickPoints(true);
    for (const auto& a : boxes->asked())
        ADD_FAILURE() << a.text.toStdString();
    EXPECT_NE(map->Map1->image, before);
    // Handles and rubber bands are erased by drawing them again, so each drawing must be matched
    // by exactly one more at the same place.
    map->DrawPickPoints(true);
    EXPECT_EQ(map->Map1->image, before);
    map->DrawAnArrow(s, *line, true);
    map->DrawAnArrow(s, *line, true);
    EXPECT_EQ(map->Map1->image, before);
}

TEST_F(EditMode, LabelDragMovesIt)
{
    auto label = std::make_shared<clsMapLabel>();
    label->SetKey(QStringLiteral("L1"));
    const auto at = LatLonAt(-2, -2);
    label->SetYLat(at.first);
    label->SetXLon(at.second);
    label->SetBoxWidth(0.5f);
    label->SetBoxHeight(0.2f);
    label->SetVisible(true);
    // A label's position is a single point in latitude and longitude, while its box size is set
    // separately.
    gMapLabels().Add(label, "L1");
    const QImage before = map->Map1->image.copy();
    const auto [lx, ly] = At(-2, -2);
    const auto [tx, ty] = At(4, 6);
    Move(lx, ly);
    // The hover alone picks the label; kind 1 is what the press below acts on.
    EXPECT_EQ(map->PickKind, 1);
    map->Map1_MouseDown(1, 0, lx, ly);
    Move(tx, ty, 1);
    EXPECT_NE(map->Map1->image, before);  // the drag box
    map->Map1_MouseUp(1, 0, tx, ty);
    const auto dest = LatLonAt(4, 6);
    // Unlike a line, the label itself is moved at the release, and the job is marked changed
    // without a Space to confirm.
    EXPECT_NEAR(label->YLat(), dest.first, 1e-4);
    EXPECT_NEAR(label->XLon(), dest.second, 1e-4);
    EXPECT_TRUE(JobFiles().gJobChanged);
}

TEST_F(MapWindow, DoubleClickRecentresInMeasureAndCloseUpOnly)
{
    Open();
    struct Case {
        int mode;
        bool moves;
    };
    const Case cases[] = {{MouseLabel, false}, {MouseDraw, false}, {MouseEdit, false},
                          {MouseMeasure, true}, {MouseCloseUp, true}};
    for (const auto& c : cases) {
        MapState().gMapMouseMode = c.mode;
        const float before = MapState().Centre().Lat();
        // The double click recentres on the last press, so setting that point to 10 km north is
        // enough; no mouse events are needed.
        map->PressX = 0;
        map->PressY = 10;
        map->Map1_DblClick();
        // The starting latitude is taken anew for each mode, since both modes that recentre shift
        // the map another 10 km.
        EXPECT_EQ(MapState().Centre().Lat() != before, c.moves) << "mode " << c.mode;
    }
    // Never to 75 degrees under flat earth.
    MapState().gMapMouseMode = MouseMeasure;
    // A direct recentre to 74.95 is accepted. From there 20 km north is about 0.18 degree, which
    // would pass 75, so the double click leaves the centre alone.
    map->RecenterMap(GeoPlace::Nad83(74.95, -75));
    map->PressY = 20;
    map->Map1_DblClick();
    EXPECT_FLOAT_EQ(MapState().Centre().Lat(), 74.95f);
}

TEST_F(MapWindow, CloseUpFollowsUntilLockedAndRecentresThere)
{
    Open();
    MapState().gMapMouseMode = MouseCloseUp;
    // Not owned by the test; TearDown finds the window through Instance() and deletes it.
    auto* zoom = new frmDispZoom;
    zoom->show();
    map->initCloseUpMap();
    EXPECT_FLOAT_EQ(static_cast<float>(zoom->CLat), MapState().Centre().Lat());
    EXPECT_FLOAT_EQ(zoom->ZoomLevel, 3.0f);
    EXPECT_FALSE(zoom->RoughImage().isNull());
    MapState().MouseReach = 1;
    const auto [x, y] = At(6, 2);
    Move(x, y);
    const auto p = LatLonAt(6, 2);
    EXPECT_NEAR(zoom->CLat, p.first, 1e-5);
    map->Map1_MouseDown(1, 0, x, y);  // locks
    map->Map1_MouseUp(1, 0, x, y);
    EXPECT_EQ(zoom->LockCaption(), "Locked");
    const auto [x2, y2] = At(-8, -8);
    Move(x2, y2);
    // Locked by the click, the close-up keeps its point while the mouse goes elsewhere.
    EXPECT_NEAR(zoom->CLat, p.first, 1e-5);
    // Uses the close-up's locked point, not the mouse, which is by now at (-8, -8).
    zoom->cmdRecenterHere_Click();
    EXPECT_NEAR(MapState().Centre().Lat(), p.first, 1e-4);
    // Custom zoom: typed text applies at once; a letter stays as typed, the zoom in force kept
    // (the box was emptied, and the next keys took the place of what was typed).
    zoom->tbxCustomZoom->setText("4");
    EXPECT_FLOAT_EQ(zoom->ZoomLevel, 4.0f);
    zoom->tbxCustomZoom->setText("x");
    EXPECT_EQ(zoom->tbxCustomZoom->text(), QStringLiteral("x"));
    EXPECT_FLOAT_EQ(zoom->ZoomLevel, 4.0f);
    // "1e1" typed key by key is read whole as 10 (the "1e" on the way was emptied, and "1" taken).
    zoom->tbxCustomZoom->clear();
    for (const char* sofar : {"1", "1e", "1e1"})
        zoom->tbxCustomZoom->setText(QString::fromLatin1(sofar));
    EXPECT_EQ(zoom->tbxCustomZoom->text(), QStringLiteral("1e1"));
    EXPECT_FLOAT_EQ(zoom->ZoomLevel, 10.0f);
    // Puts a known zoom other than 10 in force, so that the refused 0 below can be seen to change
    // nothing.
    zoom->tbxCustomZoom->setText("4");
    // A typed 0 is no zoom the box takes: the zoom in force stays.
    zoom->tbxCustomZoom->setText("0");
    EXPECT_FLOAT_EQ(zoom->ZoomLevel, 4.0f);
    // A zoom under a tenth met as the close-up is drawn counts as a tenth.
    zoom->ZoomLevel = 0;
    map->initCloseUpMap();
    EXPECT_FLOAT_EQ(zoom->ZoomLevel, 0.1f);

    // A right press on the rough view opens the pop-up for it, tagged with
    // the close-up, and puts the caller tag back.
    Globals().gCallingForm = "before";
    QString during;
    frmDispZoom::ZoomPopupMenu() = [&during] { during = Globals().gCallingForm; };
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    // sendEvent delivers at once, so the menu hook has run and during is filled when it returns.
    QCoreApplication::sendEvent(zoom->Image1, &press);
    // The hook holds a reference to the local during and must be gone before the test ends.
    frmDispZoom::ZoomPopupMenu() = nullptr;
    EXPECT_EQ(during, "frmDispZoom|Map");
    EXPECT_EQ(Globals().gCallingForm, "before");
    EXPECT_FALSE(zoom->HighRes);
    EXPECT_EQ(&zoom->ShownImage(), &zoom->RoughImage());
}

// Esc pressed in the close-up's zoom box or on its view is its "Close".
TEST_F(MapWindow, EscInTheCloseUpIsItsClose)
{
    // The control is fetched through a function because each case creates a new close-up. The
    // lambdas in the table spell out QWidget* as their return type, without which they would not
    // convert to this pointer type.
    struct Case {
        const char* control;
        QWidget* (*of)(frmDispZoom&);
    };
    const Case cases[] = {
        {"tbxCustomZoom", [](frmDispZoom& z) -> QWidget* { return z.tbxCustomZoom; }},
        {"Image1", [](frmDispZoom& z) -> QWidget* { return z.Image1; }},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control);
        // QPointer turns null when the window is destroyed, which is what the check below relies
        // on.
        QPointer<frmDispZoom> zoom = new frmDispZoom;
        zoom->show();
        QWidget* control = c.of(*zoom);
        control->setFocus();
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(control, &esc);
        // With no event loop running, a deleteLater would stay pending; this carries it out.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(zoom.isNull());
        // Does nothing when Esc has already destroyed the window, and otherwise removes it so the
        // next case starts clean.
        delete zoom.data();
    }
}

TEST_F(MapWindow, ToolbarToggles)
{
    Open();
    // The flag is a pointer to member, so one loop can check a different field of the map state
    // for each key.
    struct Case {
        const char* key;
        bool MapStateData::*flag;
        bool value;
        bool rebuild;
    };
    // Keys come in pairs that set a flag both ways, so a change is seen whatever its starting
    // value. Some read backwards: "noAM" sets AMon to true, and "ChannelColor" sets CCRange to
    // false. The AM and AllFM pairs ask for a rebuild, the others for a plain repaint.
    const Case cases[] = {
        {"noAM", &MapStateData::AMon, true, true},        {"AM", &MapStateData::AMon, false, true},
        {"FillCircles", &MapStateData::FillYes, true, false}, {"EmptyCircles", &MapStateData::FillYes, false, false},
        {"noCalls", &MapStateData::CallYes, false, false}, {"Calls", &MapStateData::CallYes, true, false},
        {"ChannelColor", &MapStateData::CCRange, false, false}, {"ClearColor", &MapStateData::CCRange, true, false},
        {"noBorders", &MapStateData::BordersYes, false, false}, {"Borders", &MapStateData::BordersYes, true, false},
        {"AllFM", &MapStateData::AllFM, true, true},      {"NotAllFM", &MapStateData::AllFM, false, true},
    };
    for (const auto& c : cases) {
        repaints.clear();
        map->MainToolbar_ButtonClick(c.key);
        EXPECT_EQ(MapState().*c.flag, c.value) << c.key;
        ASSERT_EQ(repaints.size(), 1u) << c.key;
        EXPECT_EQ(repaints[0].rebuild, c.rebuild) << c.key;
    }
    repaints.clear();
    map->MainToolbar_ButtonClick("TerrainUnderlay");
    EXPECT_TRUE(repaints.empty());

    map->Map1->surface->Line(-5, -5, 5, 5, 0xFF0000);
    const QImage before = map->Map1->image.copy();
    map->InvertMap();
    EXPECT_TRUE(MapState().gMapInverted);
    // Inverting twice must give back the same pixels, so the operation may not lose any colour
    // information.
    map->InvertMap();
    EXPECT_FALSE(MapState().gMapInverted);
    EXPECT_EQ(map->Map1->image, before);
}

TEST_F(MapWindow, CloseMinimisesUnloadCleansUpAndTheNextRunRestores)
{
    Open();
    // Closing the window just minimises it and the map stays loaded. The real clean-up is in
    // Form_Unload.
    map->close();
    EXPECT_TRUE(map->isMinimized());
    EXPECT_TRUE(MapState().gMapLoaded);
    map->showNormal();

    int range = 30;
    // Stand for the range control of the panel: unloading reads the value to save it, and the next
    // load writes it back.
    MapPanel().mapRange = [&range] { return range; };
    MapPanel().setMapRange = [&range](int km) { range = km; };
    range = 55;
    map->sliderScale->setValue(13);
    // Copied before the unload, so the check does not depend on what the map state holds
    // afterwards.
    const QString job = MapState().JobName;
    QFile(dir.filePath("job.mst")).open(QIODevice::WriteOnly);
    map->Form_Unload();
    EXPECT_FALSE(QFile::exists(job));
    EXPECT_FALSE(QFile::exists(dir.filePath("job.mst")));
    EXPECT_FALSE(MapState().gMapLoaded);
    EXPECT_FALSE(MapState().gJobDB);
    map.reset();

    // Cleared so that 55 can come just from the saved settings. They survive here because SetUp
    // removes them once per test, not at each Open.
    range = 0;
    Open();
    EXPECT_EQ(range, 55);
    EXPECT_EQ(map->sliderScale->value(), 13);
    // Step 13 is three steps of 250,000 above 1,000,000.
    EXPECT_EQ(map->Panel(9), "1,750,000");
}

// The stand-in the close-up shows while it follows the mouse magnifies the
// main map by the zoom in both directions alike, whatever the close-up's
// shape: a north-south line 4 km east of the point and an east-west line
// 3 km north of it land where the zoomed scale puts them.
TEST_F(MapWindow, CloseUpStandInKeepsOneScaleInBothDirections)
{
    Open();
    auto& s = *map->Map1->surface;
    s.Line(-4, 50, -4, -50, 0xFF0000);   // blue (colours are 0xBBGGRR); x grows westward: -4 is 4 km east
    s.Line(50, 3, -50, 3, 0x00FF00);
    const double kmPerPx = MapState().MapWidth / map->Map1->image.width();
    const double kmPerPxY = MapState().MapHeight / map->Map1->image.height();
    // The expected places below rest on nearly square pixels in the main map, so this is settled
    // first.
    ASSERT_NEAR(kmPerPx, kmPerPxY, kmPerPx * 0.02);
    // One wide and one tall shape: stretching the map to fit either would move at least one of the
    // two lines.
    for (const QSize size : {QSize(420, 140), QSize(150, 360)}) {
        const double zoom = 2;
        const QImage im = map->CloseUpImage(0, 0, zoom, size);
        ASSERT_EQ(im.size(), size);
        // A main map pixel is about 0.265 km, or 0.132 km at zoom 2, so 4 km is some 30 pixels:
        // column 240 in the wide picture and 105 in the tall one. The 3 km north becomes about 23
        // pixels up.
        const int x = static_cast<int>(std::lround(size.width() / 2.0 + 4.0 / (kmPerPx / zoom)));
        const int y = static_cast<int>(std::lround(size.height() / 2.0 - 3.0 / (kmPerPxY / zoom)));
        ASSERT_LT(x + 2, size.width());
        ASSERT_GT(y - 2, 0);
        // Looks up to two pixels to either side across a line, to allow for rounding and
        // smoothing. The colour is named in the surface's 0xBBGGRR order, so 0xFF0000 asks for
        // blue, although the pixels themselves are read as QRgb.
        auto hit = [&im](int px, int py, QRgb colour, bool alongX) {
            for (int d = -2; d <= 2; ++d) {
                const QRgb c = im.pixel(alongX ? px + d : px, alongX ? py : py + d) & 0xFFFFFF;
                // Smoothed: the line's own hue dominates.
                if (colour == 0xFF0000 ? (qBlue(c) > 150 && qGreen(c) < 120) : (qGreen(c) > 150 && qBlue(c) < 120))
                    return true;
            }
            return false;
        };
        // Probes a fifth of the way down, and below a fifth of the way across, which keeps clear
        // of the point where the two lines cross.
        EXPECT_TRUE(hit(x, size.height() / 5, 0xFF0000, true)) << size.width() << "x" << size.height();
        EXPECT_TRUE(hit(size.width() / 5, y, 0x00FF00, false)) << size.width() << "x" << size.height();
    }
}

}  // namespace
