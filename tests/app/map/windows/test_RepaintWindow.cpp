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
#include "app/map/windows/frmDispJobMap.h"
#include "app/map/windows/frmDispZoom.h"
#include "app/map/modDrawOrder.h"
#include "app/map/modMapScale.h"
#include "platform/db/Database.h"
#include "platform/tools/DatumShift.h"
#include "tests/app/map/MapTestSupport.h"
#include "tests/app/map/RepaintTestSupport.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

namespace {

using namespace modMapping;
using maptest::SetMap;

using namespace repainttest;

class RepaintWindow : public maptest::MapTest {
protected:
    QTemporaryDir dir;
    std::unique_ptr<frmDispJobMap> map;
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
        if (auto* z = frmDispZoom::Instance())
            delete z;
        map.reset();
        ResetMapState();
        ResetMapPanel();
        ResetDrawLayer();
        modJobLayers::ResetLayers();
        modStationList::Current().NewDataCurrent = false;
        MapTest::TearDown();
    }

    void Open(int mode)
    {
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
        l.points = {maptest::AtKm(m.Centre().Lat(), m.Centre().Lon(), x, 200), maptest::AtKm(m.Centre().Lat(), m.Centre().Lon(), x, -200), {0, 0}};
        l.count = 2;
        l.ok = true;
    }
    // A press on the map (the close-up centre).
    void Press(double x, double y)
    {
        map->Map1_MouseMove(0, 0, x, y);
        map->Map1_MouseDown(1, 0, x, y);
        map->Map1_MouseUp(1, 0, x, y);
    }
    frmDispZoom* Zoom()
    {
        auto* z = new frmDispZoom;
        z->show();
        return z;
    }
    static QImage Shown(frmDispZoom* z) { return z->Picture1->pixmap().toImage().convertToFormat(QImage::Format_RGB32); }
};

TEST(CloseUpGeometry, ZoomThreeAtOneToAMillionSpansNineAndAHalfKilometresEachWay)
{
    // 3255 twips at 15 twips a pixel.
    QImage im(217, 160, QImage::Format_RGB32);
    im.setDotsPerMeterX(3780);
    im.setDotsPerMeterY(3780);
    DrawSurface s(im);
    frmDispJobMap map;
    map.SetPanel(9, QStringLiteral("1,000,000"));
    auto* z = new frmDispZoom;
    z->ZoomLevel = 3;
    double w = 0, h = 0;
    map.RescaleCloseupMap(s, w, h);
    EXPECT_NEAR(w / 2, 9.568, 0.001);
    EXPECT_NEAR(s.ScaleLeft(), 9.568, 0.001);
    EXPECT_NEAR(s.ScaleLeft() + s.ScaleWidth(), -9.568, 0.001);
    // A zoom of 0 counts as 1.
    z->ZoomLevel = 0;
    map.RescaleCloseupMap(s, w, h);
    EXPECT_NEAR(w / 2, 3 * 9.568, 0.003);
    EXPECT_EQ(z->ZoomLevel, 1.0f);
    delete z;
}

TEST_F(RepaintWindow, RefreshDrawsTheCloseUpAboutTheLastPress)
{
    Open(ModeFM);
    LineAt(modJobLayers::Counties, -20);   // 20 km east of the centre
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
    for (int x = mid - 2; x <= mid + 2; ++x)
        red += (im.pixel(x, 5) & 0xFFFFFF) == Rgb(kRed);
    EXPECT_GE(red, 1);
    EXPECT_EQ(im.pixel(5, 5) & 0xFFFFFF, 0xFFFFFFu);

    // An inverted main map gives an inverted close-up, and stays inverted.
    MapState().gMapInverted = true;
    z->cmdRefresh->click();
    const QImage inv = Shown(z);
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
        SetMap("Map", "gMapOptR1", "1");
        LineAt(modJobLayers::Roads1, 0);
        MapState().BordersYes = false;
        Press(0, 0);
        auto* z = frmDispZoom::Instance() ? frmDispZoom::Instance() : Zoom();
        z->cmdRefresh->click();
        EXPECT_EQ(Count(Shown(z), Rgb(kGreen)) > 0, c.roads);
        delete z;
        map.reset();
    }
}

// The TV close-up is drawn again at its own scale: a station lands on the
// pixel its place and the close-up's scale give, and its symbol keeps its
// size on screen whatever the zoom (a magnified copy would grow it).
TEST_F(RepaintWindow, TheTVCloseUpDrawsItsStationsAtTheCloseUpsOwnScale)
{
    Open(ModeTV);
    db::Database& job = *MapState().gJobDB;
    for (const TableDef& t : TVJobTables())
        if (!job.TableExists(t.name))
            job.Exec(t.CreateSql());
    modStationList::SetHost({});
    modStationList::View().JobChan = 30;
    MapState().CallYes = false;
    modPanelState::Panel().gAnalysisFlags = 0;
    modPanelState::Panel().MapRange = 100;
    // Before any press the close-up is centred on the job.
    EXPECT_EQ(modStationList::View().closeUpCentre.Place(), MapState().Centre());
    Press(-20, 10);   // 20 km east and 10 km north of the job centre
    const double cLat = modStationList::View().closeUpCentre.Lat(), cLon = modStationList::View().closeUpCentre.Lon();
    // 3.1 km east and 2.2 km north of the close-up centre: bearing about 55 degrees.
    const double east = 3.1, north = 2.2;
    const auto at = maptest::AtKm(cLat, cLon, -east, north);
    job.Execute(QStringLiteral("INSERT INTO tv_eng_data (application_id, facility_id, station_channel, biased_lat, "
                               "biased_long, fac_zone, border_code, tv_dom_status, effective_erp, vsd_service) "
                               "VALUES (7, 70, 31, ?1, ?2, '2', ' ', 'LIC', 1000.0, 'DT');"),
                static_cast<double>(at.lat) + 90.0, 180.0 - static_cast<double>(at.lon));
    job.Execute(QStringLiteral("INSERT INTO application (application_id, app_service, facility_id, comm_city, "
                               "comm_state, fac_callsign, station_channel) VALUES (7, 'DT', 70, 'TOWN', 'TN', "
                               "'WTST', 31);"));

    auto* z = Zoom();
    QCoreApplication::processEvents();
    const QSize window = z->size();
    const double dpi = map->Map1->image.dotsPerMeterX() * 0.0254;
    struct Seen {
        double x, y;   // centre of the symbol, pixels
        int w, h;      // its extent, pixels
    };
    auto symbolAt = [&](int option) {
        z->optZoomLevel[option]->click();
        z->cmdRefresh->click();
        EXPECT_TRUE(z->Picture1->isVisible());
        // The drawn picture fits the window as it is and is shown unstretched.
        QCoreApplication::processEvents();
        EXPECT_EQ(z->size(), window);
        EXPECT_FALSE(z->Picture1->hasScaledContents());
        const QImage im = Shown(z);
        int x0 = im.width(), x1 = -1, y0 = im.height(), y1 = -1;
        for (int y = 0; y < im.height(); ++y)
            for (int x = 0; x < im.width(); ++x)
                if ((im.pixel(x, y) & 0xFFFFFF) == Rgb(kRed)) {
                    x0 = std::min(x0, x);
                    x1 = std::max(x1, x);
                    y0 = std::min(y0, y);
                    y1 = std::max(y1, y);
                }
        EXPECT_GE(x1, 0) << "no station symbol drawn";
        return std::pair<Seen, QSize>{{(x0 + x1) / 2.0, (y0 + y1) / 2.0, x1 - x0 + 1, y1 - y0 + 1}, im.size()};
    };
    struct Case {
        int option;     // "2:1", "3:1", "5:1"
        double zoom;
    };
    std::vector<Seen> seen;
    for (const Case c : {Case{0, 2}, Case{1, 3}, Case{2, 5}}) {
        SCOPED_TRACE(c.zoom);
        const auto [s, size] = symbolAt(c.option);
        // One pixel of the close-up: 1440/dpi twips at the main scale over the zoom.
        const double kmPerPixel = (1440.0 / dpi) * (map->ScaleDenominator() / c.zoom) / 5.67e7;
        EXPECT_NEAR(s.x, size.width() / 2.0 + east / kmPerPixel, 1.5);
        EXPECT_NEAR(s.y, size.height() / 2.0 - north / kmPerPixel, 1.5);
        seen.push_back(s);
    }
    // The symbol moves out with the zoom but does not grow.
    EXPECT_GT(seen[2].x - seen[0].x, 20);
    EXPECT_LE(std::abs(seen[2].w - seen[0].w), 1);
    EXPECT_LE(std::abs(seen[2].h - seen[0].h), 1);
}

}  // namespace

namespace {

// Opening the close-up draws it at once at its own scale over its whole
// picture area, in FM and TV mode alike: not a magnified copy of the main
// map's pixels, and not in the main map's proportions inside a window of
// another shape. A line 5 km east of the centre lies where the close-up's own
// scale puts it.
TEST_F(RepaintWindow, CloseUpOpensDrawnAtItsOwnScaleInEveryMode)
{
    for (const int mode : {int(ModeFM), int(ModeTV)}) {
        Open(mode);
        if (mode == ModeTV) {
            db::Database& job = *MapState().gJobDB;
            for (const TableDef& t : TVJobTables())
                if (!job.TableExists(t.name))
                    job.Exec(t.CreateSql());
        }
        LineAt(modJobLayers::Counties, -5);
        MapState().gMapMouseMode = MouseCloseUp;
        auto* z = Zoom();
        z->resize(900, 360);   // wider than the main map's picture is
        QCoreApplication::processEvents();
        map->initCloseUpMap();
        ASSERT_TRUE(z->Picture1->isVisible()) << mode;
        EXPECT_FALSE(z->Image1->isVisible());
        const QImage im = Shown(z);
        ASSERT_FALSE(im.isNull());
        EXPECT_EQ(im.size(), z->Picture1->size()) << mode;
        EXPECT_GT(double(im.width()) / im.height(), 1.5);
        // The close-up's own extent for this size.
        QImage probe(im.size(), QImage::Format_RGB32);
        probe.setDotsPerMeterX(map->Map1->image.dotsPerMeterX());
        probe.setDotsPerMeterY(map->Map1->image.dotsPerMeterY());
        DrawSurface s(probe);
        double w = 0, h = 0;
        map->RescaleCloseupMap(s, w, h);
        s.End();
        ASSERT_GT(w, 0);
        const int expected = static_cast<int>(std::lround(im.width() / 2.0 + 5.0 * im.width() / w));
        ASSERT_LT(expected + 3, im.width());
        int red = 0;
        for (int x = expected - 3; x <= expected + 3; ++x)
            red += (im.pixel(x, im.height() / 3) & 0xFFFFFF) == Rgb(kRed);
        EXPECT_GE(red, 1) << "mode " << mode << ": no line at x " << expected;
        delete z;
        map.reset();
    }
}

// The custom zoom's box, left holding a text that is no zoom of 1 to 100
// times (a zero, a sign, an emptied box, no number), or chosen by its option
// so, is refused by the box's name, and the close-up keeps the zoom in
// force; a zoom it takes is taken as typed.
TEST_F(RepaintWindow, TheCustomZoomBoxRefusesAZoomOutsideItsRangeByName)
{
    struct Case {
        const char* text;
        bool byOption;   // the Custom option chosen, else the box left
        float zoom;      // in force afterwards
        bool refused;
    } cases[] = {
        {"12", false, 12, false}, {"0", false, 12, true},   {"-5", false, 12, true}, {"", false, 12, true},
        {"nan", false, 12, true}, {"0", true, 12, true},    {"7", true, 7, false},   {"-1", true, 7, true},
        {"40", false, 40, false}, {"1", false, 1, false}, {"inf", true, 1, true},
    };
    std::unique_ptr<frmDispZoom> z(Zoom());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.byOption ? " by the option" : " left"));
        msg->Clear();
        z->tbxCustomZoom->setText(QString::fromLatin1(c.text));
        // A text the box clears as typed (no number) is left emptied.
        if (c.byOption)
            z->optZoomLevel[3]->click();
        else
            emit z->tbxCustomZoom->editingFinished();
        EXPECT_EQ(z->ZoomLevel, c.zoom);
        if (!c.refused) {
            EXPECT_TRUE(msg->asked().empty());
            continue;
        }
        ASSERT_EQ(msg->asked().size(), 1u);
        const QString& said = msg->asked()[0].text;
        EXPECT_TRUE(said.startsWith(QLatin1String("Zoom Level"))) << said.toStdString();
        EXPECT_TRUE(said.contains(QLatin1String("whole number from 1 to 100"))) << said.toStdString();
    }
}

}  // namespace
