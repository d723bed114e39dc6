// The layer export through the program's own layer routines: each layer of a
// small job drawn alone lands where its object is and nowhere else, the
// per-item layers are named from the job, and the job is left as it was.
#include "app/export/LayerExportPainters.h"

#include "app/allocation/StationRecords.h"
#include "app/allocation/TableAppender.h"
#include "app/allocation/modJobLayers.h"
#include "app/allocation/modPanelState.h"
#include "app/allocation/modStationList.h"
#include "app/am/AMContourGroup.h"
#include "app/contours/ContourEngine.h"
#include "app/draw/DrawLayer.h"
#include "app/map/OverlayData.h"
#include "app/map/modMapState.h"
#include "app/underlays/CensusBlockUnderlay.h"
#include "app/underlays/Underlays.h"
#include "platform/db/Database.h"
#include "tests/app/map/OverlayTestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace LayerExport;
using maptest::AtKm;
using maptest::SetMap;

namespace {

// Both figures are exact in single precision, so the casts to float below move the centre by
// nothing.
constexpr double kLat = 38.5, kLon = -90.25;
// Colours keep red in the low byte, so this is 255 as a number; stored as setting text it reads
// "255". The ink count only asks whether a pixel is white, so the hue itself is not checked.
constexpr std::int32_t kRed = 0x0000FF;

// 10 x 10 cm at 96 dots an inch and 1:1,000,000: 378 pixels a side, 100 km.
constexpr double kCm = 10;
constexpr int kPx = 378;
constexpr double kSpanKm = 100;

// Each test gets its own fixture object and with it a new, empty output folder. The layer routines
// read program-wide state, so a test fills that state, runs the export or preview, and looks at
// names, files and pixels.
class LayerPainters : public maptest::OverlayTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, and the centre and range come after Fresh, so nothing
        // cleared there can undo them.
        OverlayTest::SetUp();
        Fresh();
        MapState().SetCentre(GeoPlace::Nad83(static_cast<float>(kLat), static_cast<float>(kLon)));
        modPanelState::Panel().MapRange = 100;
    }
    void TearDown() override
    {
        Fresh();
        // The environment variable and the CensusBlock settings are written by single cases of the
        // layer table and live outside the fixture, so they are taken back here for the tests that
        // follow.
        qunsetenv("ORBALYX_DATA_DIR");
        SettingsStore::instance().DeleteSection(Globals().AppTitle, QStringLiteral("CensusBlock"));
        OverlayTest::TearDown();
    }
    // Puts back the state that outlives a test: drawing, job layers, AM contours, underlay
    // painters, census hooks and the job database. It leaves overlays, panel state, FM contour
    // engine and map settings alone; the layer table test resets those itself for each case.
    static void Fresh()
    {
        ResetDrawLayer();
        modJobLayers::ResetLayers();
        ResetAMContoursForTests();
        underlays::Painters() = {};
        underlays::CensusBlocks() = {};
        MapState().gJobDB.reset();
        ProgramLayers() = {};
    }

    // A 10 cm square at 1:1,000,000 covers 100 km a side. Bit n of flags asks for layer n of the
    // layer table, so 513 = 512 + 1 asks for layers 9 and 0.
    Values Job(std::int32_t flags) const
    {
        Values v;
        v.cmWide = v.cmHigh = kCm;
        v.scaleN = 1e6;
        v.folder = out.path();
        v.fileBase = QStringLiteral("job");
        v.flags = flags;
        return v;
    }
    // Returns the paths of the pictures only. The information file is written to the same folder
    // but is not in this list; FilesOut shows it.
    QStringList Export(std::int32_t flags, const Layers& layers) const
    {
        return PrintLayers(Job(flags), GeoPlace::Nad83(static_cast<float>(kLat), static_cast<float>(kLon)), layers);
    }
    QStringList FilesOut() const
    {
        QStringList files = QDir(out.path()).entryList(QDir::Files);
        // Sorted here, as the expected list is sorted, so a comparison does not hang on the order
        // in which the folder is listed.
        files.sort();
        return files;
    }

    QTemporaryDir out;
};

// Distances count west and north of the centre, so both shrink as pixels run right and down. 20 km
// west gives (50 - 20) / 100 * 378 = 113.4, column 113; 20 km east gives 264.6, column 265; the
// centre is 189.
int Col(double x_km) { return static_cast<int>(std::lround((kSpanKm / 2 - x_km) / kSpanKm * kPx)); }
int Row(double y_km) { return static_cast<int>(std::lround((kSpanKm / 2 - y_km) / kSpanKm * kPx)); }

struct Ink {
    int near = 0, elsewhere = 0;
};
// Non-white pixels within `reach_km` of the point, and elsewhere inside the
// frame (its 2-pixel outline and a pixel beside it left out).
Ink InkAround(const QImage& image, double x_km, double y_km, double reach_km)
{
    // An image that failed to load has height 0, so both counts stay 0. A check that nothing lies
    // elsewhere would then pass, which is why it needs the check for ink near the point beside it.
    Ink ink;
    // The west edge has the smaller column, so x + reach gives c0. For 20 km east and 20 km north
    // with a reach of 12, the box is columns 219 to 310 and rows 68 to 159, ends included.
    const int c0 = Col(x_km + reach_km), c1 = Col(x_km - reach_km);
    const int r0 = Row(y_km + reach_km), r1 = Row(y_km - reach_km);
    for (int y = 3; y < image.height() - 3; ++y)
        for (int x = 3; x < image.width() - 3; ++x) {
            // The mask drops the alpha byte. Whatever is not pure white counts as ink, a pale edge
            // pixel included.
            if ((image.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF)
                continue;
            const bool inBox = x >= c0 && x <= c1 && y >= r0 && y <= r1;
            // The conditional gives one of the two counters itself, not a copy, so the increment
            // lands in the struct.
            ++(inBox ? ink.near : ink.elsewhere);
        }
    return ink;
}

void Chain(modJobLayers::LayerId id, double x, double y)
{
    auto& l = modJobLayers::Layers().layers[static_cast<std::size_t>(id)];
    // Three points are stored but count says 2: the closing {0, 0} is not part of the line.
    l.points = {AtKm(kLat, kLon, x + 5, y), AtKm(kLat, kLon, x - 5, y), {0, 0}};
    l.count = 2;
    l.ok = true;
}

// A filled square of 6 km about the point: a stand-in for a raster underlay.
underlays::Painter Square(double x, double y, std::int32_t colour)
{
    // The painter is kept in the underlay hooks and runs only during the export, after this
    // function has returned, so it captures its values by copy. The five numbers it is handed are
    // ignored; the square stays put whatever they are.
    return [x, y, colour](DrawSurface& P, double, double, double, double, double) {
        P.Line(x + 3, y + 3, x - 3, y - 3, colour, BoxMode::BF);
    };
}

// The same 8 km on every radial makes the outline a circle, so a reach of 10 km about the site
// holds it. The level also goes into the file name.
FMContourInfo Contour(const char* name, double x, double y, float dBu)
{
    FMContourInfo r;
    r.ID = MakeContourID(QString::fromLatin1(name), 1);
    const ChainPoint site = AtKm(kLat, kLon, x, y);
    r.Site = GeoPlace::Nad83(site.lat, site.lon);
    r.Dist_to_Cont.fill(8.0f);
    r.Visible = ContourVisible::kShown;
    r.Color = kRed;
    r.dBu = dBu;
    r.numRads = 360;
    return r;
}

void OneCoverageStation()
{
    PropStation_Type st;
    st.ID = QStringLiteral("WAAA");
    Overlays().coverage.gCovStations = {st};
    // Stations count from 1 here: 1 picks the only entry of the list, and its call sign then shows
    // up in the coverage file names.
    Overlays().coverage.gCovCurStation = 1;
}

// Each case puts one object in the job, exports its bit alone and expects one picture with ink
// inside the object's box and none outside. The cases sit at different points, so a routine that
// mirrors or shifts its axes leaves ink in the wrong place.
TEST_F(LayerPainters, EachLayerDrawsItsObjectAloneInItsOwnFile)
{
    // Declared before the cases because their job steps hold a reference to it and run later. The
    // county and state cases share one census file in it, each adding its own table.
    QTemporaryDir data;
    struct Case {
        const char* layer;
        int bit;
        // reach is half the side of the square in which ink is allowed: 7 means a box 14 km wide
        // about the point.
        double x, y, reach;   // km west and north of the centre
        const char* file;
        std::function<void(double x, double y)> job;
    };
    const Case cases[] = {
        {"markers", 0, -20, 20, 12, "Markers_job.bmp",
         [](double x, double y) {
             SetMap("Colors", "cMarker", QString::number(kRed));
             const ChainPoint p = AtKm(kLat, kLon, x, y);
             modJobLayers::Marker_Type m;
             m.name = QStringLiteral("Mast");
             m.lat = p.lat;
             m.lon = p.lon;
             m.ShowDot = m.ShowRing = true;
             m.RingRadius = 500;   // 5 km
             modJobLayers::Layers().gMarkers.push_back(m);
             // The count is a field of its own beside the vector, and push_back does not move it.
             modJobLayers::Layers().gMarkerCount = 1;
         }},
        {"railroads", 1, 20, -20, 7, "Rails_job.bmp", [](double x, double y) { Chain(modJobLayers::Rail, x, y); }},
        {"roads 2", 2, 20, 20, 7, "Roads2_job.bmp", [](double x, double y) { Chain(modJobLayers::Roads2, x, y); }},
        {"roads 1", 3, -20, -20, 7, "Roads1_job.bmp", [](double x, double y) { Chain(modJobLayers::Roads1, x, y); }},
        {"hydrology", 13, 0, 20, 7, "Hydro_job.bmp", [](double x, double y) { Chain(modJobLayers::Hydro, x, y); }},
        {"county names", 5, 10, -10, 15, "CountyNames_job.bmp",
         [&data](double x, double y) {
             QDir(data.path()).mkpath(QStringLiteral("basemap"));
             db::Database d(data.filePath(QStringLiteral("basemap/census2k.mdb")));
             d.Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS County (pname TEXT, Lat REAL, Lon REAL)"));
             const ChainPoint p = AtKm(kLat, kLon, x, y);
             d.Execute(QStringLiteral("INSERT INTO County VALUES ('Orange County', ?1, ?2)"), p.lat, p.lon);
             qputenv("ORBALYX_DATA_DIR", data.path().toLocal8Bit());
         }},
        {"state names", 7, -10, 10, 25, "StateNames_job.bmp",
         [&data](double x, double y) {
             QDir(data.path()).mkpath(QStringLiteral("basemap"));
             db::Database d(data.filePath(QStringLiteral("basemap/census2k.mdb")));
             d.Exec(QStringLiteral("CREATE TABLE IF NOT EXISTS State (pname TEXT, Lat REAL, Lon REAL)"));
             // By now the census file may also hold the county from the case before, 20 km off to
             // the south-east. The picture must still show the state name alone, as only that
             // layer's bit is set.
             const ChainPoint p = AtKm(kLat, kLon, x, y);
             d.Execute(QStringLiteral("INSERT INTO State VALUES ('Missouri', ?1, ?2)"), p.lat, p.lon);
             qputenv("ORBALYX_DATA_DIR", data.path().toLocal8Bit());
         }},
        {"cities", 12, 15, 15, 20, "CityNames_job.bmp",
         [&data](double x, double y) {
             const QString path = data.filePath(QStringLiteral("places.mdb"));
             db::Database d(path);
             d.Exec(QStringLiteral("CREATE TABLE Places (Name TEXT, Pop INTEGER, Lat REAL, Lon REAL)"));
             const ChainPoint p = AtKm(kLat, kLon, x, y);
             d.Execute(QStringLiteral("INSERT INTO Places VALUES ('Alpha', 400000, ?1, ?2)"), p.lat, p.lon);
             SetMap("Folders", "PlacesIndex2000", path);
             // The 2000 census chosen: with none stored the map takes the census in use.
             SetMap("Files", "CurrentCensus", QStringLiteral("1"));
             SetMap("Colors", "bcCOL", QString::number(kRed));
         }},
        {"contours", 10, -15, -15, 10, "Contour_Main_KAAA_60dBu_1_job.bmp",
         [](double x, double y) {
             auto g = std::make_shared<ContourGroup>();
             g->Name = QStringLiteral("Main");
             g->PutInGroup(Contour("KAAA", x, y, 60));
             ContourEngine().gContourGroups.Add(g, g->Name);
         }},
        {"polygons", 11, 20, 0, 5, "Lake_job.bmp",
         [](double x, double y) {
             const ChainPoint c = AtKm(kLat, kLon, x, y);
             auto p = std::make_shared<Polygon>();
             p->SetZeroLat(c.lat);
             p->SetZeroLon(c.lon);
             p->Name = VariantValue(std::string("Lake"));
             // Corners are offsets from the polygon's zero point, so this is a 6 km square about
             // it, inside the reach of 5 km.
             const float corners[4][2] = {{-3, -3}, {-3, 3}, {3, 3}, {3, -3}};
             for (const auto& k : corners)
                 p->AddPoint(k[0], k[1]);
             auto g = std::make_shared<PolyGroup>(QStringLiteral("Water"));
             g->Polygons.push_back(p);
             gPolyGroups().Add(g, g->Name);
         }},
        {"labels", 14, 25, 25, 30, "Labels_job.bmp",
         [](double x, double y) {
             SetMap("Map", "gMapOptLabels", QStringLiteral("1"));
             auto l = std::make_shared<clsMapLabel>();
             const ChainPoint p = AtKm(kLat, kLon, x, y);
             l->SetXLon(p.lon);
             l->SetYLat(p.lat);
             l->SetText(QStringLiteral("Tower"));
             l->SetVisible(true);
             l->SetBackColor(kRed);
             l->SetBorderColor(0);
             l->SetBoxWidth(0.5f);
             l->SetBoxHeight(0.25f);
             gMapLabels().Add(l);
         }},
        {"census blocks", 16, -25, 0, 4, "CenBlks_job.bmp",
         [](double x, double y) {
             const auto put = [](const char* key, const char* value) {
                 SettingsStore::instance().SaveSetting(Globals().AppTitle, QStringLiteral("CensusBlock"),
                                                       QLatin1String(key), QLatin1String(value));
             };
             put("DotSize", "60");   // 2 mm
             put("ColorBy", "False");
             put("BlockColor", "255");
             const ChainPoint p = AtKm(kLat, kLon, x, y);
             // The hooks supply the census data directly: the lookup gives one block at the point
             // whatever box is asked for, and totals gives one figure for each block, so the two
             // lists keep the same length.
             underlays::CensusBlocks().blocksInBox = [p](double, double, double, double) {
                 return std::vector<CensusBlock_Type>{{p.lat, p.lon, 1}};
             };
             underlays::CensusBlocks().totals = [](const std::vector<CensusBlock_Type>& b) {
                 return std::vector<std::int32_t>(b.size(), 500);
             };
         }},
        {"spacing rings", 17, 10, 25, 11, "SpacingRngs_job.bmp",
         [&data](double x, double y) {
             auto job = std::make_shared<db::Database>(data.filePath(QStringLiteral("job.tdb")));
             job->Exec(modStationList::FMCreateSql(QStringLiteral("tempdisplay"), true));
             FMStation_Type s;
             s.fac_callsign = "WAAA";
             s.service = "FM";
             // offset_right takes the distance west as it is, in spite of its name: the ring is
             // looked for 10 km west and 25 km north of the centre.
             s.offset_right = x;
             s.offset_up = y;
             s.station_class_num = 1;
             s.intl_class_num = -1;
             s.radius_207 = 8;
             stationlist::TableAppender row(*job, QStringLiteral("tempdisplay"));
             // The record is opened, filled from the station and then stored; this is finished
             // before the database is handed to the map state, from which the layer reads it. The
             // map state's shared pointer keeps the database open after this step returns.
             row.AddNew();
             stationlist::FMStationToDBRec(s, row);
             row.Update();
             MapState().gJobDB = job;
             modPanelState::Panel().gAnalysisFlags = modPanelState::kAnalysis207;
         }},
        {"population", 15, -10, -25, 4, "Population_job.bmp",
         [](double x, double y) { underlays::Painters().population = Square(x, y, kRed); }},
        {"topographic maps", 18, 25, -5, 4, "Topo!_job.bmp",
         [](double x, double y) { underlays::Painters().topo = Square(x, y, kRed); }},
        {"coverage underlay", 19, 5, -25, 4, "CoverageUL_WAAAjob.bmp",
         [](double x, double y) {
             OneCoverageStation();
             underlays::Painters().coverage = Square(x, y, kRed);
         }},
        {"coverage lines", 20, -5, 25, 7, "CovComp_WAAAjob.bmp",
         [](double x, double y) {
             OneCoverageStation();
             auto& cov = Overlays().coverage;
             // Mode 1 gives the file its CovComp_ prefix; mode 0 would give CovLines_.
             cov.gCovShowMode = 1;
             cov.gCovLineWeight = 1;
             const ChainPoint a = AtKm(kLat, kLon, x + 5, y), b = AtKm(kLat, kLon, x - 5, y);
             cov.gCovLines = {PropLine_Type{kRed, a.lat, a.lon, b.lat, b.lon, true}};
             modPanelState::Panel().gAnalysisFlags = modPanelState::kAnalysisCoverage;
         }},
        {"lines and arrows", 22, 0, -20, 7, "LinesArrows_job.bmp",
         [](double x, double y) {
             SetMap("Map", "gMapOptArrow", QStringLiteral("1"));
             const ChainPoint s = AtKm(kLat, kLon, x + 5, y), e = AtKm(kLat, kLon, x - 5, y);
             auto a = std::make_shared<clsArrow>();
             a->SetXStartLon(s.lon);
             a->SetYStartLat(s.lat);
             a->SetXEndLon(e.lon);
             a->SetYEndLat(e.lat);
             a->SetColor(kRed);
             a->SetWeight(QStringLiteral("2"));
             a->SetVisible(true);
             // A new collection replaces the old one, so the arrow added next is the only one in
             // it.
             gUserLines() = std::make_shared<ArrowCollection>();
             gUserLines()->Add(a);
         }},
    };
    // The job steps only add to program-wide state, so each case first clears what earlier ones
    // left. A failed ASSERT ends the whole test, and the cases after it do not run.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layer);
        Fresh();
        ResetOverlays();
        modPanelState::ResetPanelState();
        ResetContourEngine();
        maptest::ClearMapSettings();
        // Set again because ResetPanelState has just run, after the value given in SetUp.
        modPanelState::Panel().MapRange = 100;
        // The folder is compared with an exact list of two names below, so the files of the case
        // before must go.
        for (const QString& f : FilesOut())
            QFile::remove(out.filePath(f));
        c.job(c.x, c.y);
        // The message list may already hold entries, so its size is noted after the job is built
        // and compared once the export is done.
        const std::size_t asked = msg->asked().size();
        ASSERT_TRUE(ProgramLayerTable().Has(c.bit));

        const QStringList written = Export(std::int32_t{1} << c.bit, ProgramLayerTable());
        ASSERT_EQ(written.size(), 1);
        EXPECT_EQ(QFileInfo(written[0]).fileName(), QLatin1String(c.file));
        QStringList expected{QLatin1String(c.file), QStringLiteral("Info_job.bmp.txt")};
        expected.sort();
        EXPECT_EQ(FilesOut(), expected);
        const QImage image(written[0]);
        ASSERT_EQ(image.size(), QSize(kPx, kPx));
        const Ink ink = InkAround(image, c.x, c.y, c.reach);
        EXPECT_GT(ink.near, 0);
        EXPECT_EQ(ink.elsewhere, 0);
        EXPECT_EQ(image.pixel(0, 0) & 0xFFFFFF, 0u);   // the frame
        EXPECT_EQ(msg->asked().size(), asked);   // no routine ended in the error trap
        // The spacing rings job lives in the local folder `data`, which goes when this function
        // ends, before TearDown; the reference to the database is dropped first.
        MapState().gJobDB.reset();
    }
}

// Markers and the scale bar: their two pictures and one block of eight
// information lines, the symbol factor 5.367 at 1:1,000,000.
TEST_F(LayerPainters, MarkersAndScaleBarWriteTheirPicturesAndTheInformationBlock)
{
    SetMap("Colors", "cMarker", QString::number(kRed));
    modJobLayers::Marker_Type m;
    m.name = QStringLiteral("Mast");
    m.lat = static_cast<float>(kLat);
    m.lon = static_cast<float>(kLon);
    m.ShowDot = true;
    modJobLayers::Layers().gMarkers.push_back(m);
    Layers layers = ProgramLayerTable();
    double sff = 0;
    const Draw markers = layers.single[0];
    // The first layer's painter is wrapped: the wrapper notes the factor from the frame and then
    // calls the painter copied just above. The copy is needed because this assignment overwrites
    // the slot it came from.
    layers.single[0] = [&sff, markers](DrawSurface& s, const Frame& f) {
        sff = f.sff;
        markers(s, f);
    };
    const QStringList written = Export(513, layers);
    QStringList names;
    for (const QString& p : written)
        names << QFileInfo(p).fileName();
    EXPECT_EQ(names, (QStringList{QStringLiteral("Markers_job.bmp"), QStringLiteral("Scale_job.bmp")}));
    EXPECT_NEAR(sff, 5.367, 0.0005);
    QFile info(out.filePath(QStringLiteral("Info_job.bmp.txt")));
    ASSERT_TRUE(info.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = info.readAll().split('\n');
    // Splitting at the line feed leaves each line its carriage return and adds an empty ninth
    // piece after the last line end.
    ASSERT_EQ(lines.size(), 9);   // eight lines, each ended
    EXPECT_EQ(lines[2], QByteArray("Scale = 1\r"));
    EXPECT_EQ(lines[5], QByteArray("Lat   = 38.5\r"));
    EXPECT_EQ(lines[6], QByteArray("Lon   = -90.25\r"));
    // A box of 60 km either way is larger than the 100 km picture, so this asks only that the
    // scale bar left ink somewhere.
    EXPECT_GT(InkAround(QImage(written[1]), 0, 0, 60).near, 0);
}

// Contour files: groups in order ("Deleted" exactly skipped), shown records
// only, no "*" in the shown name (the preview also takes a trailing one),
// the FM level in the manager's unit; the current group is left alone.
TEST_F(LayerPainters, ContourFilesFollowTheGroupsAndTheCurrentGroupStays)
{
    auto add = [](const char* name, std::vector<FMContourInfo> records) {
        auto g = std::make_shared<ContourGroup>();
        g->Name = QLatin1String(name);
        for (const FMContourInfo& r : records)
            g->PutInGroup(r);
        ContourEngine().gContourGroups.Add(g);   // "Deleted" and "deleted" both
        return g;
    };
    FMContourInfo hidden = Contour("KHID", 0, 0, 54);
    hidden.Visible = ContourVisible::kHidden;
    FMContourInfo moved = Contour("KBBB", 10, 10, 40);
    moved.Site_HAT = 1;   // another site: kept apart from KAAA
    const auto main = add("Main", {Contour("KAAA", 0, 0, 60), hidden, Contour("KSTAR*", 0, 0, 50),
                                   Contour("K*MID", 0, 0, 50), moved});
    add("Deleted", {Contour("KDEL", 0, 0, 60)});
    add("deleted", {Contour("KLOW", 0, 0, 60)});
    ContourEngine().gContourGroup = main;

    int units = 0;
    PainterHooks hooks;
    // The hook holds a reference to units, so changing that variable later changes the names
    // without building the table again.
    hooks.fmFieldUnits = [&units] { return units; };
    const Layers layers = ProgramLayerTable(hooks);
    const auto names = [](const std::vector<Item>& items) {
        QStringList n;
        for (const Item& i : items)
            n << i.name;
        return n;
    };
    Frame f;
    // The closing number is the record's place in its group, counting those left out: KBBB is
    // fifth in Main, after the hidden record and the two names with an asterisk, so it ends in 5.
    EXPECT_EQ(names(layers.contours(f)),
              (QStringList{QStringLiteral("Contour_Main_KAAA_60dBu_1"), QStringLiteral("Contour_Main_KBBB_40dBu_5"),
                           QStringLiteral("Contour_deleted_KLOW_60dBu_1")}));
    f.preview = true;
    // The three from before and "KSTAR*" make four; "K*MID", with its asterisk inside the name,
    // stays out here too.
    EXPECT_EQ(layers.contours(f).size(), 4u);   // and "KSTAR*"
    units = 1;
    f.preview = false;
    EXPECT_EQ(names(layers.contours(f)).front(), QStringLiteral("Contour_Main_KAAA_1mVm_1"));   // 60 dBu = 1 mV/m

    const QStringList written = Export(1 << 10, layers);
    ASSERT_EQ(written.size(), 3);
    // units is still 1. 40 dBu is 40 dB above 1 uV/m, a factor of 100, so 100 uV/m or 0.1 mV/m.
    EXPECT_EQ(QFileInfo(written[1]).fileName(), QStringLiteral("Contour_Main_KBBB_0.1mVm_5_job.bmp"));
    EXPECT_EQ(ContourEngine().gContourGroup, main);
    // The second site's picture holds its own outline only, 8 km about it.
    const Ink ink = InkAround(QImage(written[1]), 10, 10, 10);
    EXPECT_GT(ink.near, 0);
    EXPECT_EQ(ink.elsewhere, 0);
}

TEST_F(LayerPainters, AMContourNamesCarryTheLevelInMillivolts)
{
    EXPECT_EQ(AMContourItemName(QStringLiteral("Day"), QStringLiteral("WAAA"), 0.5f, 3),
              QStringLiteral("Contour_Day_WAAA_0.5_3"));
    // The same contours call lists the AM groups once the program mode is AM.
    Globals().gProgramMode = ModeAM;
    auto g = AMContours().Add(QStringLiteral("Night"));
    AMContourInfo shown;
    shown.ID = MakeContourID(QStringLiteral("WBBB"), 2);
    shown.mVm = 2;
    // Visibility is a number here: -1 is shown, 0 is not. The second record is a copy that differs
    // in this alone, so nothing else can be what leaves it out.
    shown.Visible = -1;
    AMContourInfo off = shown;
    off.Visible = 0;
    g->PutInGroup(shown);
    g->PutInGroup(off);
    AMContours().Add(QStringLiteral("Deleted"))->PutInGroup(shown);
    const auto items = ProgramLayerTable().contours(Frame{});
    ASSERT_EQ(items.size(), 1u);
    // The level comes first and the place in the group last, so 2 is the 2 mV/m and 1 the first
    // record. The 2 given to MakeContourID does not set the closing number.
    EXPECT_EQ(items[0].name, QStringLiteral("Contour_Night_WBBB_2_1"));
    Globals().gProgramMode = ModeFM;
}

// Polygon groups named "Deleted" in any case are left out; polygons without
// vertices too.
TEST_F(LayerPainters, PolygonsOfDeletedGroupsAndEmptyOnesAreLeftOut)
{
    // Each call makes a group with one polygon. Two vertices are enough for "Farm" to be listed,
    // so the list asks for points, not for a closed area. Case does not matter for the group name
    // here, while a contour group called "deleted" is kept.
    auto group = [](const char* name, const char* polygon, bool withPoints) {
        auto p = std::make_shared<Polygon>();
        p->Name = VariantValue(std::string(polygon));
        p->SetZeroLat(kLat);
        p->SetZeroLon(kLon);
        if (withPoints) {
            p->AddPoint(0, 0);
            p->AddPoint(1, 1);
        }
        auto g = std::make_shared<PolyGroup>(QLatin1String(name));
        g->Polygons.push_back(p);
        gPolyGroups().Add(g, g->Name);
    };
    group("Sites", "Farm", true);
    group("DELETED", "Gone", true);
    group("Empty", "Nothing", false);
    const auto items = ProgramLayerTable().polygons(Frame{});
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].name, QStringLiteral("Farm"));
}

// The preview: every chosen layer in one picture, nothing written.
TEST_F(LayerPainters, PreviewDrawsTheChosenLayersTogether)
{
    Chain(modJobLayers::Roads1, 20, 20);
    Chain(modJobLayers::Hydro, -20, -20);
    Chain(modJobLayers::Rail, 20, -20);   // not chosen
    // Bits 3 and 13 choose the first roads layer and hydrology. The railroad is in the job but its
    // bit 1 is not set, so its place must stay white.
    const QImage image = PreviewLayers(Job((1 << 3) | (1 << 13)), GeoPlace::Nad83(static_cast<float>(kLat), static_cast<float>(kLon)),
                                       ProgramLayerTable());
    ASSERT_EQ(image.size(), QSize(kPx, kPx));
    EXPECT_GT(InkAround(image, 20, 20, 7).near, 0);
    EXPECT_GT(InkAround(image, -20, -20, 7).near, 0);
    EXPECT_EQ(InkAround(image, 20, -20, 7).near, 0);
    // A preview leaves no information file either.
    EXPECT_TRUE(FilesOut().isEmpty());
}

TEST_F(LayerPainters, CoverageLinesNameTheShowModeAndTheStation)
{
    EXPECT_EQ(CoverageLinesPrefix(), QStringLiteral("CovComp_"));   // composite, no station
    OneCoverageStation();
    Overlays().coverage.gCovShowMode = 0;
    // The prefix ends with the call sign and no underscore, and the file base follows directly, as
    // in CovComp_WAAAjob.bmp. The underlay's prefix does not carry the show mode.
    EXPECT_EQ(CoverageLinesPrefix(), QStringLiteral("CovLines_WAAA"));
    EXPECT_EQ(CoverageUnderlayPrefix(), QStringLiteral("CoverageUL_WAAA"));
}

}  // namespace
