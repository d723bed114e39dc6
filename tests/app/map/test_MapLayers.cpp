// Base-map layers drawn offscreen onto images at a known centre and scale.
#include "app/map/MapLayers.h"

#include "app/allocation/modJobLayers.h"
#include "app/map/MapPlaces.h"
#include "app/map/MapTarget.h"
#include "app/map/modLabelPlacement.h"
#include "app/map/MapTarget.h"
#include "platform/db/Database.h"
#include "platform/geodata/ShapeFileSet.h"
#include "platform/tools/GeoCalc.h"
#include "tests/app/map/MapTestSupport.h"

#include <QDir>
#include <QTemporaryDir>

#include <shapefil.h>

#include <gtest/gtest.h>

using namespace MapLayers;
using maptest::MapImage;
using maptest::SetMap;

namespace {

// The tests that use this centre expect it on the middle pixel. At 1:1,000,000 a 200-pixel image
// spans about 52.9 km, so a point 10 km from the centre is well inside it and one several degrees
// away is far outside.
constexpr double kLat = 41.25626, kLon = -95.94043, kScale = 1'000'000;

// Offsets are in kilometres from the shared centre, so a pair such as At(10, 0) and At(-10, 0)
// makes a line that crosses the middle pixel.
ChainPoint At(double x, double y) { return maptest::AtKm(kLat, kLon, x, y); }

// A loaded layer as the job control panel keeps it: rows 0..count.
void SetLayer(modJobLayers::LayerId id, ChainArray points)
{
    // The store is global, so the draw functions find these rows without being handed them.
    modJobLayers::Layer& l = modJobLayers::Layers().layers[id];
    // count is the last row's index, not the number of rows: three points give 2. It has to be
    // taken before the move below, which gives the array away.
    l.count = static_cast<std::int32_t>(points.size()) - 1;
    l.points = std::move(points);
    // The outline is skipped while this flag is false, even when the draw is forced.
    l.ok = true;
}

// Clears the two global stores that the drawing code works with, the loaded layers and the list of
// placed labels, around each test, so that no result depends on the order in which tests run.
class MapLayersTest : public maptest::MapTest {
protected:
    void SetUp() override
    {
        MapTest::SetUp();
        modJobLayers::ResetLayers();
        // A label left by another test could push out an overlapping name here, and it would upset
        // the tests that count the list.
        maplabels::gPlacedLabels().clear();
    }
    // Undoes the set-up in reverse, with the base class last.
    void TearDown() override
    {
        modJobLayers::ResetLayers();
        maplabels::gPlacedLabels().clear();
        MapTest::TearDown();
    }
};

TEST_F(MapLayersTest, CountyVertexLandsOnItsProjectedPixelInCountyColourAndWidth)
{
    // A county border from a vertex at a known position due west of the
    // centre to the centre.
    const ChainPoint v{-96.10f, 41.30f};
    // Points are given longitude first. The closing {0, 0} row ends the border and is not a place
    // on it.
    SetLayer(modJobLayers::Counties, {v, At(-5, 0), {0, 0}});
    // Colours are stored with red in the lowest byte, so 255 is red and reads back from the image
    // as 0xFF0000.
    SetMap("Colors", "cCounty", QStringLiteral("255"));  // red
    SetMap("ScreenLineWt", "1", QStringLiteral("3"));

    MapImage m(200, 200, kScale);
    DrawCountyMap(*m.surface, m.width_km, m.height_km, kLat, kLon, kScale, false);
    double north = 0, west = 0;
    GeoCalc::Instance().LatLonToKm(static_cast<float>(kLat), static_cast<float>(kLon), v.lat, v.lon, north, west);
    // 1:1,000,000 at 15 twips a pixel: 0.26458 km a pixel from the centre.
    const double kmPx = maptest::KmPerPixel(kScale);
    // The map's kilometres grow to the west and north while pixels grow to the right and down,
    // hence both subtractions. The vertex is about 13.4 km west and 4.9 km north, so it lands some
    // 50 pixels left of and 18 above the middle.
    const int px = static_cast<int>(std::lround(100 - west / kmPx));
    const int py = static_cast<int>(std::lround(100 - north / kmPx));
    EXPECT_EQ(m.Pixel(px, py), 0xFF0000u);
    // The layer's width stays set on the surface after the call; DrawBorder, by contrast, puts the
    // pen back.
    EXPECT_EQ(m.surface->DrawWidth, 3);

    // "0" draws nothing unless forced.
    SetMap("Map", "gMapOptCounty", QStringLiteral("0"));
    MapImage off(200, 200, kScale);
    DrawCountyMap(*off.surface, off.width_km, off.height_km, kLat, kLon, kScale, false);
    EXPECT_EQ(off.Inked(), 0);
    // The switch is still "0" here, so any ink comes from the force argument alone.
    DrawCountyMap(*off.surface, off.width_km, off.height_km, kLat, kLon, kScale, true);
    EXPECT_GT(off.Inked(), 0);
}

TEST_F(MapLayersTest, OutlineSwitchIsOnOnlyForExactlyOne)
{
    // The line runs through the centre, so each small image has ink whenever the layer is drawn.
    SetLayer(modJobLayers::States, {At(10, 0), At(-10, 0), {0, 0}});
    struct Case {
        const char* value;
        bool drawn;
    };
    // The setting is compared as exact text: neither "True" nor a "1" with a leading blank counts
    // as on.
    for (const Case& c : {Case{"1", true}, Case{"True", false}, Case{" 1", false}, Case{"0", false}}) {
        SetMap("Map", "gMapOptState", QLatin1String(c.value));
        MapImage m(100, 100, kScale);
        DrawStateMap(*m.surface, m.width_km, m.height_km, kLat, kLon, kScale, false);
        EXPECT_EQ(m.Inked() > 0, c.drawn) << c.value;
    }
    // Not loaded: nothing even when forced.
    modJobLayers::Layers().layers[modJobLayers::States].ok = false;
    MapImage m(100, 100, kScale);
    // The loop left the switch at "0", but force overrides that, so only the cleared ok flag can
    // keep this image empty.
    DrawStateMap(*m.surface, m.width_km, m.height_km, kLat, kLon, kScale, true);
    EXPECT_EQ(m.Inked(), 0);
}

TEST_F(MapLayersTest, WhiteCountyPrintsBlack)
{
    SetLayer(modJobLayers::Counties, {At(10, 0), At(-10, 0), {0, 0}});
    // 16777215 is 0xFFFFFF, white, which would not show on paper; the printer surface must turn it
    // to black while the screen keeps it.
    SetMap("Colors", "cCounty", QStringLiteral("16777215"));
    for (const bool printer : {true, false}) {
        QImage img(100, 100, QImage::Format_RGB32);
        // A blue ground differs from both black and white, so either result proves that the line
        // was drawn.
        img.fill(QColor(0, 0, 255));
        DrawSurface s(img, printer);
        const double w = 100 * maptest::KmPerPixel(kScale);
        // Left and top are positive, right and bottom negative: the origin is the image's middle
        // and x grows to the west.
        s.Scale(w / 2, w / 2, -w / 2, -w / 2);
        DrawCountyMap(s, w, w, kLat, kLon, kScale, false);
        // The mask drops the alpha byte, which QImage returns as opaque for this format.
        EXPECT_EQ(img.pixel(50, 50) & 0xFFFFFF, printer ? 0x000000u : 0xFFFFFFu);
    }
}

// The step comes from bands of view width, not from a formula: 0.9 and 1.0 degree both give a
// quarter degree. Below that the steps are fractions of a degree written in minutes, such as 7.5 /
// 60 = 0.125.
TEST(MapGraticule, StepFromTheViewWidthInDegrees)
{
    struct Case {
        double w;
        double step;
    };
    const Case cases[] = {{200, 45},  {100, 30},  {64, 15},          {20, 10},         {9, 5},
                          {0.9, 0.25}, {0.5, 7.5 / 60}, {0.2, 2.5 / 60}, {0.1, 1.25 / 60}, {1.0, 0.25}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(GraticuleStep(c.w), c.step) << c.w;
    // A 100 km view at 35 degrees north: 100 / 110.96 km = 0.90 degree wide.
    const double w = 100 / GeoCalc::Instance().KmPerDegLat(35.0);
    EXPECT_NEAR(w, 0.901, 0.001);
    EXPECT_DOUBLE_EQ(GraticuleStep(w), 0.25);
}

TEST_F(MapLayersTest, GraticuleLinesOnQuarterDegreesAndZeroViewDrawsNothing)
{
    // 100 km wide at 35 N, centred just off a quarter-degree parallel.
    const double cLat = 35.05, cLon = -100.0;
    SetMap("Colors", "cLonLat", QStringLiteral("255"));
    // 100 km over 400 pixels is 0.25 km a pixel.
    const double kmPx = 100.0 / 400;
    QImage img(400, 400, QImage::Format_RGB32);
    img.fill(Qt::white);
    DrawSurface s(img);
    s.Scale(50, 50, -50, -50);
    DrawLatLon(s, 100, 100, cLat, cLon, false);
    double north = 0, west = 0;
    GeoCalc::Instance().LatLonToKm(cLat, cLon, 35.0, cLon, north, west);
    // The parallel lies 0.05 degree south of the centre, about 5.5 km, so north is negative and
    // the row comes out near 222, below the middle.
    const int row = static_cast<int>(std::lround(200 - north / kmPx));
    // Column 300 avoids the label at the left edge and the meridians, which at this step fall near
    // columns 109, 200 and 291.
    EXPECT_EQ(img.pixel(300, row) & 0xFFFFFF, 0xFF0000u);  // the 35 N parallel
    EXPECT_EQ(img.pixel(300, row - 6) & 0xFFFFFF, 0xFFFFFFu);

    // The draw is forced, so the switch cannot be what leaves this image blank; the zero width and
    // height must be.
    QImage blank(50, 50, QImage::Format_RGB32);
    blank.fill(Qt::white);
    DrawSurface z(blank);
    DrawLatLon(z, 0, 0, cLat, cLon, true);  // must return, not loop
    EXPECT_EQ(blank.pixel(25, 25) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(MapLayersTest, CrosshairSpansFourteenMillimetresAtEveryScale)
{
    // Two scales show that the cross is sized on the screen or paper, not on the ground: its pixel
    // length must not change with the map scale.
    for (const double scale : {1'000'000.0, 250'000.0}) {
        MapImage m(200, 200, scale);
        DrawCrosshair(*m.surface, false);
        // Both ends start outside the image, so the first blue pixel sets them, and a row without
        // blue gives a negative length that fails the check.
        int left = 200, right = -1;
        for (int x = 0; x < 200; ++x) {
            if (m.Pixel(x, 100) == 0x0000FFu) {  // cCross1 blue (16711680)
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        // Pixels divided by dots per inch give inches, and 25.4 turns them into millimetres. At 96
        // dpi 14 mm is about 53 pixels, and the tolerance of 0.6 mm allows about two pixels for
        // rounding.
        const double mm = (right - left) / static_cast<double>(m.surface->LogicalDpiX()) * 25.4;
        EXPECT_NEAR(mm, 14.0, 0.6) << scale;
    }
    SetMap("Map", "gMapOptCrosshair", QStringLiteral("0"));
    MapImage off(100, 100, kScale);
    DrawCrosshair(*off.surface, false);
    EXPECT_EQ(off.Inked(), 0);
}

TEST_F(MapLayersTest, AsteriskDrawnTwiceLeavesTheImageUnchanged)
{
    MapImage m(200, 200, kScale);
    // Existing ink under the mark makes the test stricter, as the second draw must bring back the
    // line's pixels as well as the plain background.
    m.surface->Line(10, 10, -10, -10, 0x00FF00);
    const QImage before = m.Snapshot();
    // The mark is drawn with an exclusive-or pen, so the same call with the same arguments erases
    // it. A caller that moves the mark must repeat the old position exactly before drawing the new
    // one.
    DrawAsterisk(*m.surface, kLat + 0.01, kLon - 0.01, kLat, kLon, kScale, 5);
    EXPECT_NE(m.Snapshot(), before);
    // The mode is left on the surface; later drawing there is combined by exclusive-or until the
    // caller sets another mode.
    EXPECT_EQ(m.surface->DrawMode, vbXorPen);
    DrawAsterisk(*m.surface, kLat + 0.01, kLon - 0.01, kLat, kLon, kScale, 5);
    EXPECT_EQ(m.Snapshot(), before);
}

TEST_F(MapLayersTest, BorderFramesTheViewAndRestoresThePen)
{
    MapImage m(100, 80, kScale);
    // Width 5 and colour 255 differ from the 2 and 0 passed to DrawBorder, so a pen that was not
    // restored would show in the last two checks.
    m.surface->DrawWidth = 5;
    m.surface->ForeColor = 255;
    DrawBorder(*m.surface, m.width_km, m.height_km, 2, 0, 16777215);
    EXPECT_EQ(m.Pixel(50, 0), 0u);
    EXPECT_EQ(m.Pixel(50, 40), 0xFFFFFFu);
    EXPECT_EQ(m.surface->DrawWidth, 5);
    EXPECT_EQ(m.surface->ForeColor, 255);
}

TEST(MapScaleBar, LengthFromTheViewWidth)
{
    struct Case {
        double w, length;
    };
    // Each limit belongs to the lower band: 5000 km still gives 1600 and 5000.5 gives 2400, just
    // as 6 gives 1 and 6.5 gives 4.
    const Case cases[] = {{5000, 1600}, {5000.5, 2400}, {6, 1}, {6.5, 4}, {240, 100}, {241, 200}, {800, 400}};
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(AutoScaleLength(c.w), c.length) << c.w;
}

TEST_F(MapLayersTest, ScaleBarLabelsInKilometresAndMiles)
{
    // With the automatic length off, the bar takes the 600 km given here, so its quarter ticks are
    // 150 km (93.21 miles) apart.
    SetMap("Map", "MapScaleAuto", QStringLiteral("False"));
    SetMap("Map", "MapScaleVal", QStringLiteral("600"));
    SetMap("Map", "MileScale", QStringLiteral("1"));
    MapImage m(700, 400, 1.0);
    const double W = 700, H = 400;
    // One unit is one pixel here, which keeps the expected positions easy to follow.
    m.surface->Scale(W / 2, H / 2, -W / 2, -H / 2);
    DrawMapScale(m.surface, W, H, false);
    auto& labels = maplabels::gPlacedLabels();
    // Four mile labels, five kilometre labels and the north mark, recorded in that order; the
    // indexes below rely on it.
    ASSERT_EQ(labels.size(), 10u);
    // The first text has a leading blank that pads it to the 14 characters of the other mile
    // labels.
    const QStringList texts = {QStringLiteral(" (93.21 miles)"), QStringLiteral("(186.41 miles)"),
                               QStringLiteral("(279.62 miles)"), QStringLiteral("(372.82 miles)"),
                               QStringLiteral("0 km"),           QStringLiteral("150 km"),
                               QStringLiteral("300 km"),         QStringLiteral("450 km"),
                               QStringLiteral("600 km"),         QStringLiteral("N")};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(labels[static_cast<std::size_t>(i)]->Text(), texts[i]);
    // Kilometre labels hang from the bar's base; the miles row stands one
    // text height above it, at each quarter tick from the zero end.
    const double xR = W / 2 - 0.05 * W, yB = -(H / 2 - 0.1 * H);
    QFont labelFont(QStringLiteral("Tahoma"));
    labelFont.setPointSizeF(8);
    // TextHeight measures in the surface's current font, so the font expected for the labels has
    // to be set before measuring.
    m.surface->Font = labelFont;
    const double h000 = m.surface->TextHeight(QStringLiteral("000"));
    EXPECT_FLOAT_EQ(labels[4]->x1(), static_cast<float>(xR));
    EXPECT_FLOAT_EQ(labels[4]->y1(), static_cast<float>(yB));
    EXPECT_FLOAT_EQ(labels[8]->x1(), static_cast<float>(xR - 600));
    EXPECT_FLOAT_EQ(labels[0]->x1(), static_cast<float>(xR - 150));
    EXPECT_NEAR(labels[0]->y1(), yB + h000, 1e-3);
    // The north arrow is black whatever the scale colour.
    const double xN = -W / 2 + 0.05 * W;
    EXPECT_EQ(m.Pixel(static_cast<int>(m.surface->ToPixelX(xN)), static_cast<int>(m.surface->ToPixelY(yB + 5))), 0u);

    SetMap("Map", "gMapOptScale", QStringLiteral("0"));
    // labels refers to the global list, which drawing only adds to, so it must be emptied before
    // the next count.
    labels.clear();
    DrawMapScale(m.surface, W, H, false);
    EXPECT_TRUE(labels.empty());
    SetMap("Map", "MileScale", QStringLiteral("0"));
    DrawMapScale(m.surface, W, H, true);
    // Without miles there remain five kilometre labels and the north mark; force has overridden
    // the scale switch, still "0".
    EXPECT_EQ(labels.size(), 6u);
}

TEST_F(MapLayersTest, ScaleBarQuarterLabelsGroupThousandsFullLengthDoesNot)
{
    // L = 2400 (a view over 5000 km wide).
    MapImage m(700, 400, 1.0);
    // The scale length follows the width passed in, not the image's size: 6000 km is above the
    // 5000 km limit, so the bar is 2400 km with quarters of 600 km.
    const double W = 6000, H = 3000;
    m.surface->Scale(W / 2, H / 2, -W / 2, -H / 2);
    DrawMapScale(m.surface, W, H, false);
    QStringList texts;
    for (const auto& r : maplabels::gPlacedLabels())
        texts << r->Text();
    EXPECT_EQ(texts, (QStringList{QStringLiteral("0 km"), QStringLiteral("600 km"), QStringLiteral("1,200 km"),
                                  QStringLiteral("1,800 km"), QStringLiteral("2400 km"), QStringLiteral("N")}));
}

TEST_F(MapLayersTest, TextOnMapFirstOfTwoOverlappingNamesWins)
{
    MapImage a(300, 300, kScale);
    MapImage b(300, 300, kScale);
    // color is an output: -1 is a value that no drawing colour has, so the check below shows that
    // the call replaced it.
    std::int32_t color = -1;
    EXPECT_TRUE(TextOnMap(kLat, kLon, QStringLiteral("Omaha"), a.surface, kLat, kLon, color, true, false));
    EXPECT_EQ(color, 0);  // inverse of the white background
    // 0.01 degree is about 1.1 km, or 4 pixels, less than the height of the text, so the two names
    // collide.
    EXPECT_FALSE(TextOnMap(kLat + 0.01, kLon, QStringLiteral("Omaha Heights"), a.surface, kLat, kLon, color, true,
                           false));
    // Another target has its own labels.
    EXPECT_TRUE(TextOnMap(kLat + 0.01, kLon, QStringLiteral("Omaha Heights"), b.surface, kLat, kLon, color, true,
                          false));
    // Without the test both are written and nothing is recorded.
    EXPECT_TRUE(TextOnMap(kLat, kLon, QStringLiteral("Omaha"), a.surface, kLat, kLon, color, false, true));
    // The two are "Omaha" on the first image and "Omaha Heights" on the second; neither the
    // refused name nor the untested one was added.
    EXPECT_EQ(maplabels::gPlacedLabels().size(), 2u);
    SetMap("Map", "PermLabelOverlap", QStringLiteral("0"));
    // With this setting at "0", a name is accepted even on top of its own recorded copy.
    EXPECT_TRUE(TextOnMap(kLat, kLon, QStringLiteral("Omaha"), a.surface, kLat, kLon, color, true, false));
}

TEST_F(MapLayersTest, CentredTextIsCentredOnItsPoint)
{
    MapImage m(400, 100, kScale);
    std::int32_t color = 0;
    const QString text = QStringLiteral("WWWWWWWWWW");
    // The label list is empty at this point, so the overlap test cannot refuse the text.
    ASSERT_TRUE(TextOnMap(kLat, kLon, text, m.surface, kLat, kLon, color, true, false));
    int left = 400, right = -1;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 400; ++x)
            if (m.Pixel(x, y) != 0xFFFFFFu) {
                // Gathers the leftmost and rightmost inked columns over all rows; their mean is
                // the middle of the text as drawn.
                left = std::min(left, x);
                right = std::max(right, x);
            }
    // The half width is rounded to whole km (0.26 km a pixel), so the text
    // sits within a few pixels of the centre.
    EXPECT_NEAR((left + right) / 2.0, 200, 6);
}

TEST_F(MapLayersTest, ShapeFileLineDrawnWithinTheMapBounds)
{
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("road"));
    // SHPCreate takes the path without a suffix and writes the .shp and .shx pair; the suffix is
    // added again for SetFiles below.
    SHPHandle h = SHPCreate(base.toLocal8Bit().constData(), SHPT_ARC);
    ASSERT_NE(h, nullptr);
    // The half width of the view is about 26.5 km, so both ends at 20 km are inside and the line
    // crosses the middle pixel.
    const ChainPoint a = At(20, 0), b = At(-20, 0);
    double x[] = {a.lon, b.lon};
    double y[] = {a.lat, b.lat};
    SHPObject* o = SHPCreateSimpleObject(SHPT_ARC, 2, x, y, nullptr);
    // An index of -1 appends a new shape. The library does not take over the object, which is
    // therefore destroyed separately.
    SHPWriteObject(h, -1, o);
    SHPDestroyObject(o);
    // Closing writes the file headers and must come before the set opens the files.
    SHPClose(h);

    ShapeFileSet& set = ShapeFileSet::Instance();
    set.SetClientApp(Globals().AppTitle);
    set.SetFiles({base + QStringLiteral(".shp")});
    MapImage m(200, 200, kScale);
    // The set keeps its own bounds, so they are worked out from the same view as the draw and must
    // be set before DrawESRI.
    const MapTarget::Bounds bounds = MapTarget::GetBounds(m.width_km, m.height_km, kLat, kLon);
    set.SetNorth(bounds.north);
    set.SetEast(bounds.east);
    set.SetSouth(bounds.south);
    set.SetWest(bounds.west);
    SetMap("ScreenLineWt", "10", QStringLiteral("3"));
    DrawESRI(*m.surface, m.width_km, m.height_km, kLat, kLon, kScale, false);
    EXPECT_EQ(m.Pixel(100, 100), 0x00FF00u);  // cShapefile default green
    EXPECT_EQ(m.Pixel(100, 101), 0x00FF00u);  // three pixels wide
    EXPECT_EQ(m.surface->DrawWidth, 3);

    SetMap("Map", "gMapOptShpFiles", QStringLiteral("0"));
    MapImage off(200, 200, kScale);
    DrawESRI(*off.surface, off.width_km, off.height_km, kLat, kLon, kScale, false);
    EXPECT_EQ(off.Inked(), 0);
    // The set is a singleton that the fixture does not reset, and its file is deleted with the
    // temporary folder, so the list is emptied here.
    set.SetFiles({});
}

TEST(MapNames, CountySuffixDropped)
{
    struct Case {
        const char* pname;
        const char* label;
    };
    // The name is cut at the first suffix found, so "Lake County Line County" becomes "Lake". A
    // suffix at the very start is left alone, as cutting there would leave no name.
    const Case cases[] = {{"Orange County", "Orange"},
                          {"Saint Charles Parrish", "Saint Charles"},
                          {"Lake County Line County", "Lake"},
                          {" County Road", " County Road"},
                          {"Douglas", "Douglas"}};
    for (const Case& c : cases)
        EXPECT_EQ(CountyLabel(QLatin1String(c.pname)), QLatin1String(c.label));
}

TEST_F(MapLayersTest, CountyNamesFirstOfTwoOverlappingWinsAndFontComesBack)
{
    QTemporaryDir data;
    QDir(data.path()).mkpath(QStringLiteral("basemap"));
    {
        // The inner block closes the database before the drawing code opens the same file.
        db::Database d(data.filePath(QStringLiteral("basemap/census2k.mdb")));
        d.Exec(QStringLiteral("CREATE TABLE County (pname TEXT, Lat REAL, Lon REAL)"));
        d.Execute(QStringLiteral("INSERT INTO County VALUES ('Orange County', ?1, ?2)"), kLat, kLon);
        // 0.005 degree is about 0.6 km, or 2 pixels, so this name collides with the first; the
        // next row, 3 degrees north, is far outside the 106 km view.
        d.Execute(QStringLiteral("INSERT INTO County VALUES ('Orangeburg County', ?1, ?2)"), kLat + 0.005, kLon);
        d.Execute(QStringLiteral("INSERT INTO County VALUES ('Faraway County', ?1, ?2)"), kLat + 3, kLon);
    }
    qputenv("ORBALYX_DATA_DIR", data.path().toLocal8Bit());
    MapImage m(400, 400, kScale);
    const QFont before = m.surface->Font;
    DrawCountyNames(m.surface, m.width_km, m.height_km, kLat, kLon, 100, false);
    // Unset before the assertions, because a failed ASSERT leaves the function at once and the
    // variable would stay set for later tests.
    qunsetenv("ORBALYX_DATA_DIR");
    auto& labels = maplabels::gPlacedLabels();
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->Text(), QStringLiteral("Orange"));
    EXPECT_EQ(m.surface->Font, before);
    EXPECT_GT(m.Inked(), 0);
}

TEST_F(MapLayersTest, ObservatoryZoneShowsAtASouthBoundOfExactly3925)
{
    SetMap("ScreenLineWt", "3", QStringLiteral("3"));
    const double kLatKm = GeoCalc::Instance().KmPerDegLat(39.5);
    // Half of this height lies below the centre, so the south bound is 0.25 degree under it: a
    // centre of 39.5 gives 39.25, and 39.5001 gives 39.2501, just north of the zone's edge.
    const double H = 0.5 * kLatKm;  // from 39.0 to 39.5 when centred on 39.25
    struct Case {
        double cLat;
        bool drawn;
    };
    for (const Case& c : {Case{39.5, true}, Case{39.5001, false}}) {
        QImage img(200, 200, QImage::Format_RGB32);
        img.fill(Qt::white);
        DrawSurface s(img);
        const double W = 200 * H / 200;
        s.Scale(W / 2, H / 2, -W / 2, -H / 2);
        if (c.drawn) {
            // The comparison is exact on purpose: a bound only nearly equal to 39.25 would not
            // exercise the limit itself.
            ASSERT_EQ(MapTarget::GetBounds(W, H, c.cLat, -79.5).south, 39.25);
        }
        Draw1030a(s, W, H, c.cLat, -79.5, true);
        // The 39.25 parallel falls on the image's bottom edge, just past the last row; the width
        // of 3 set above lets the line reach row 199.
        EXPECT_EQ(img.pixel(100, 199) & 0xFFFFFF, c.drawn ? 0x040000u : 0xFFFFFFu) << c.cLat;
    }
}

TEST_F(MapLayersTest, TableMountainOutlinesAtTheirDistances)
{
    // 1 km a pixel, centred on the zone's north-east corner: the north sides
    // of the outlines run y = d km above it, west of the centre.
    QImage img(200, 200, QImage::Format_RGB32);
    img.fill(Qt::white);
    DrawSurface s(img);
    s.Scale(100, 100, -100, -100);
    Draw1030b(s, 200, 200, 40.1528, -105.2253, true);
    struct Case {
        double km;
        QRgb color;
    };
    const Case cases[] = {{2.4, 0xFFFF00}, {4.8, 0x00FFFF}, {16, 0x0000FF}, {80, 0x00FF00}};
    for (const Case& c : cases) {
        // 2.4 km gives row 98, 4.8 row 95, 16 row 84 and 80 row 20. Column 99 is just west of the
        // corner, where the north sides run.
        const int row = static_cast<int>(std::lround(100 - c.km));
        EXPECT_EQ(img.pixel(99, row) & 0xFFFFFF, c.color) << c.km;
    }
    // Row 60 is 40 km up, between the 16 km and 80 km outlines, so white there shows that they are
    // not filled.
    EXPECT_EQ(img.pixel(99, 60) & 0xFFFFFF, 0xFFFFFFu);
    // Off, and far from the zone: nothing.
    QImage far(50, 50, QImage::Format_RGB32);
    far.fill(Qt::white);
    DrawSurface f(far);
    f.Scale(25, 25, -25, -25);
    Draw1030b(f, 50, 50, 40.1528, -105.2253, false);
    Draw1030b(f, 50, 50, 35.0, -100.0, true);
    EXPECT_EQ(far.pixel(25, 25) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(MapLayersTest, OverlappingAirportNamesAreLeftOut)
{
    QTemporaryDir folder;
    {
        db::Database d(folder.filePath(QStringLiteral("2024_Jan_05_airport.mdb")));
        d.Exec(QStringLiteral("CREATE TABLE Airport (airport_facility_name TEXT, lat REAL, lon REAL);"
                              "CREATE TABLE Runway (blat REAL, blon REAL, rlat REAL, rlon REAL)"));
        // The blanks around this name must be trimmed from the label. The next airport is only
        // 0.001 degree away, less than a pixel, so its name is dropped, and the third is outside
        // the view.
        d.Execute(QStringLiteral("INSERT INTO Airport VALUES ('  Eppley Airfield ', ?1, ?2)"), kLat + 0.05, kLon + 0.05);
        d.Execute(QStringLiteral("INSERT INTO Airport VALUES ('Eppley Annex', ?1, ?2)"), kLat + 0.051, kLon + 0.05);
        d.Execute(QStringLiteral("INSERT INTO Airport VALUES ('Far Field', ?1, ?2)"), kLat + 5, kLon);
        // One runway with its selecting end inside the view, one with it outside.
        d.Execute(QStringLiteral("INSERT INTO Runway VALUES (?1, ?2, ?3, ?4)"), kLat, kLon, kLat + 3, kLon);
        d.Execute(QStringLiteral("INSERT INTO Runway VALUES (?1, ?2, ?3, ?4)"), kLat - 3, kLon + 0.1, kLat,
                  kLon + 0.1);
    }
    // The folder is a global setting, so the old value is kept and put back after the last draw
    // that needs the test database.
    const QString keptFolder = Globals().DatabaseFolder;
    Globals().DatabaseFolder = folder.path();
    SetMap("Colors", "cAirport", QStringLiteral("255"));
    MapImage m(400, 400, kScale);
    DrawAirports(m.surface, m.width_km, m.height_km, 1.0, kLat, kLon, true);
    auto& labels = maplabels::gPlacedLabels();
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(labels[0]->Text(), QStringLiteral("Eppley Airfield"));

    MapImage r(400, 400, kScale);
    DrawRunways(*r.surface, r.width_km, r.height_km, 1.0, kLat, kLon, true);
    Globals().DatabaseFolder = keptFolder;
    EXPECT_EQ(r.Pixel(200, 100), 0xFF0000u);  // north of the centre, on the first runway
    double y = 0, x = 0;
    GeoCalc::Instance().LatLonToKm(kLat, kLon, kLat, kLon + 0.1, y, x);
    // The second runway would cross this pixel, south of the centre, if it were drawn. A runway is
    // selected by its blat and blon end, and that end is 3 degrees south, outside the view.
    EXPECT_EQ(r.Pixel(static_cast<int>(std::lround(r.surface->ToPixelX(x))), 300), 0xFFFFFFu);
}

TEST_F(MapLayersTest, NCEStatusThreeShowsItsChannelThenAGreenDot)
{
    QTemporaryDir folder;
    const QString chosen = folder.filePath(QStringLiteral("scan.mdb"));
    {
        db::Database d(chosen);
        d.Exec(QStringLiteral("CREATE TABLE data_points (Latitude REAL, Longitude REAL, Chan INTEGER, Pop INTEGER, "
                              "Status INTEGER, Source_DB TEXT)"));
        d.Execute(QStringLiteral("INSERT INTO data_points VALUES (?1, ?2, 215, 0, 3, 'scan')"), kLat, kLon);
    }
    SetMap("Map", "gMapOptNCEScan", QStringLiteral("True"));
    struct Case {
        std::int64_t scale;
        bool greenDot;
    };
    // The limit is inclusive: at 1:300,000 the point still shows its channel number, and one step
    // further out it becomes a green dot.
    for (const Case& c : {Case{300000, false}, Case{300001, true}}) {
        MapImage m(200, 200, static_cast<double>(c.scale));
        DrawALLNCEOpenings(m.surface, m.width_km, m.height_km, kLat, kLon, chosen, c.scale);
        // Only the 20 by 20 pixels around the middle are searched, where the one point lies.
        int green = 0;
        for (int y = 90; y < 110; ++y)
            for (int x = 90; x < 110; ++x)
                green += m.Pixel(x, y) == 0x00FF00u;
        EXPECT_EQ(green > 0, c.greenDot) << c.scale;
        EXPECT_GT(m.Inked(), 0) << c.scale;  // the single point is drawn either way
    }
    EXPECT_EQ(NCEMark(3, 215), QStringLiteral("215"));
    EXPECT_EQ(NCEDotColor(0), 1);
    EXPECT_EQ(NCEDotColor(11), 0);
    EXPECT_TRUE(maplabels::gPlacedLabels().empty());  // marks are not recorded
}

// A place database with places around Omaha.
QString MakePlaces(const QTemporaryDir& dir)
{
    // The file lives in the caller's folder, which must outlast each use of the returned path. The
    // database itself is closed on return.
    const QString path = dir.filePath(QStringLiteral("places.mdb"));
    db::Database d(path);
    d.Exec(QStringLiteral("CREATE TABLE Places (Name TEXT, Pop INTEGER, Lat REAL, Lon REAL)"));
    struct P {
        const char* name;
        int pop;
        double dLat, dLon;
    };
    // Charlie is one person short of the 50,000 that Bravo has exactly, and Faraway is the largest
    // but lies 5 degrees off, so it shows up any failure to apply the bounds.
    const P rows[] = {{"Alpha", 400000, 0.2, 0.2},   {"Bravo", 50000, -0.2, -0.2}, {"Charlie", 49999, 0.2, -0.2},
                      {"Delta", 300000, -0.2, 0.2},  {"Echo", 1000, -0.1, -0.05},  {"Faraway", 900000, 5, 5}};
    for (const P& p : rows)
        d.Execute(QStringLiteral("INSERT INTO Places VALUES (?1, ?2, ?3, ?4)"), QString::fromLatin1(p.name), p.pop,
                  kLat + p.dLat, kLon + p.dLon);
    return path;
}

TEST_F(MapLayersTest, PlacesSplitAtFiftyThousandLargestFirst)
{
    QTemporaryDir dir;
    MapPlaces::clsPlaces places;
    places.SetDataSource(MakePlaces(dir));
    places.SetBounds(kLat + 1, kLat - 1, kLon + 1, kLon - 1);
    const auto& big = places.BigCities();
    // Alpha, Delta and Bravo, by falling population; Charlie and Echo make up the small list.
    ASSERT_EQ(big.size(), 3u);
    EXPECT_EQ(big[0].Name, QStringLiteral("Alpha"));
    EXPECT_EQ(big[2].Name, QStringLiteral("Bravo"));  // exactly 50,000 is large
    EXPECT_EQ(places.SmallCities().size(), 2u);
    // Refused bounds must also drop the earlier result, or the cities of the previous view would
    // still be returned.
    places.SetBounds(kLat + 1, kLat - 1, 181, kLon - 1);  // beyond 180: refused
    EXPECT_TRUE(places.BigCities().empty());
}

TEST_F(MapLayersTest, CitiesStopAtTheMaximum)
{
    QTemporaryDir dir;
    // The places of the 2000 census, the census chosen.
    SetMap("Folders", "PlacesIndex2000", MakePlaces(dir));
    SetMap("Files", "CurrentCensus", QStringLiteral("1"));
    SetMap("Map", "gMapOptbCities", QStringLiteral("1"));
    // The count limits the labels placed: Alpha and Delta are the two largest in view, and Bravo,
    // also a big city, is left out. Faraway is outside the view and uses up no place.
    SetMap("Map", "gMapCityCount", QStringLiteral("2"));
    const double sff = 1.0;  // km per mm at 1:1,000,000
    MapImage m(600, 600, kScale);
    DrawCities(m.surface, m.width_km, m.height_km, sff, kLat, kLon, false);
    auto& labels = maplabels::gPlacedLabels();
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0]->Text(), QStringLiteral("Alpha"));
    EXPECT_EQ(labels[1]->Text(), QStringLiteral("Delta"));

    // Both switches off: nothing.
    labels.clear();
    SetMap("Map", "gMapOptbCities", QStringLiteral("0"));
    DrawCities(m.surface, m.width_km, m.height_km, sff, kLat, kLon, false);
    EXPECT_TRUE(labels.empty());
}

}  // namespace

// On paper the graticule's labels stand clear of its lines: under a label the
// parallel it names is not drawn through the text; on the screen the line
// runs on as before.
TEST_F(MapLayersTest, PrintedGraticuleLabelsStandClearOfTheLines)
{
    const double cLat = 35.05, cLon = -100.0;
    SetMap("Colors", "cLonLat", QStringLiteral("255"));
    const double kmPx = 100.0 / 400;
    double north = 0, west = 0;
    GeoCalc::Instance().LatLonToKm(cLat, cLon, 35.0, cLon, north, west);
    // As the centre is 0.05 degree north of the parallel, this is again a row near 222.
    const int row = static_cast<int>(std::lround(200 - north / kmPx));
    for (const bool printer : {true, false}) {
        QImage img(400, 400, QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            DrawSurface s(img, printer);
            s.Scale(50, 50, -50, -50);
            DrawLatLon(s, 100, 100, cLat, cLon, false);
        }
        // The label of the 35 N parallel starts at the view's left edge.
        int red = 0;
        // These 18 columns lie under the label. Paper must show no line colour there, while the
        // screen needs more than 10 such pixels, which leaves room for those the text itself
        // changes.
        for (int x = 2; x < 20; ++x)
            red += (img.pixel(x, row) & 0xFFFFFF) == 0xFF0000u;
        if (printer)
            EXPECT_EQ(red, 0);
        else
            EXPECT_GT(red, 10);
        EXPECT_EQ(img.pixel(300, row) & 0xFFFFFF, 0xFF0000u) << printer;  // the line itself, away from the label
    }
}
