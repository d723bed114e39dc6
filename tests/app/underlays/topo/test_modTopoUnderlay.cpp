/*
 * Follows the topo underlay from the choice of a series to painted pixels: setting and scale
 * choose the series, the view's bounds give the number of maps, the tiles listed leave the missing
 * ones, and drawing paints what is stored and asks for the rest through a hook. The first tests
 * call these steps alone. The fixture's tests convert or fetch generated quad files in a temporary
 * folder, since drawing needs indexed tiles. Hooks, settings and the memory of past requests
 * outlive a single call, so SetUp puts them in a known state.
 */
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/underlays/topo/modTopoUnderlay.h"
#include "components/mapdata/underlay/TpqImport.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/DrawSurface.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstring>

#include <gtest/gtest.h>

using namespace topounderlay;

namespace {

QByteArray Jpeg(QColor colour)
{
    QImage img(8, 8, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    // Quality 100 keeps the flat colour close to its value; the red and green limits checked after
    // painting depend on that.
    img.save(&buf, "JPG", 100);
    return bytes;
}

// Makes the parent folders first, because QFile::open does not. An existing file is replaced,
// which is how a stored image gets damaged below.
void Write(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
}

// A ".tpq" of n images of one colour (the header only matters for overviews).
QByteArray Tpq(int n, QColor colour)
{
    QByteArray out(36, '\0');
    for (int k = 0; k < n; ++k)
        out += Jpeg(colour);
    return out;
}

void SetSetting(const char* app, const char* section, const char* key, const QString& value)
{
    SettingsStore::instance().SaveSetting(QString::fromLatin1(app), QString::fromLatin1(section),
                                          QString::fromLatin1(key), value);
}

// The table counts from 0 and q from 1: table[0] = 200,000 halved is q(1) = 100,000, and table[19]
// gives q(20) = 2,000,000. A test of the "Zoom" setting fills in the current scale itself.
TopoScale Scales()
{
    TopoScale s;
    for (int k = 0; k < 20; ++k)
        s.table[static_cast<std::size_t>(k)] = (k + 1) * 200000L;
    s.zoomDivisor = 2;  // q(k) = k * 100,000
    return s;
}

struct TopoUnderlay : ::testing::Test {
    QTemporaryDir dir;
    // Filled by the requestMaps hook, so its size tells how often drawing has asked for maps.
    std::vector<MapRequest> requests;
    void SetUp() override
    {
        SetSetting("Common", "Folders", "TOPOFolder", dir.path());
        SetSetting("Common", "Settings", "gSearchForTOPO", "True");
        SettingsStore::instance().SaveSetting(Globals().AppTitle, "Map", "gMapTopoUL", "7-1/2");
        View().SetImageFolder(QDir(dir.path()).filePath("UL_JPG"));
        // Views already asked for are remembered between calls; without this an earlier test could
        // silence the request a later one expects.
        ResetRequests();
        TopoHooks().requestMaps = [this](const MapRequest& r) { requests.push_back(r); };
    }
    // Drops all hooks at once. They capture the fixture or a test's local list and must not be
    // called after those are gone.
    void TearDown() override { TopoHooks() = {}; }
};

}  // namespace

TEST(TopoSeries, FromSettingAndScale)
{
    const TopoScale s = Scales();
    struct Case {
        const char* setting;
        double scale;
        const char* code;
        double step;
    };
    // The named settings run with the scale at 0, so the name alone decides, and an unknown name
    // gives _MAP1. Under "Zoom" the scale has to be one of the table's: 150,000 lies between q(1)
    // and q(2) and 3,000,000 beyond q(20), so both give an empty code. The step is the side of one
    // map in degrees, 0 for the reference maps.
    const Case cases[] = {
        {"7-1/2", 0, "Q", 0.125},      {"100k", 0, "K", 1},           {"500k", 0, "F", 5},
        {"2,000k", 0, "_MAP2", 0},     {"other", 0, "_MAP1", 0},      {"Zoom", 100000, "Q", 0.125},
        {"Zoom", 200000, "K", 1},      {"Zoom", 600000, "K", 1},      {"Zoom", 700000, "F", 5},
        {"Zoom", 1300000, "_MAP2", 0}, {"Zoom", 2000000, "_MAP1", 0}, {"Zoom", 150000, "", 0},
        {"Zoom", 3000000, "", 0},
    };
    for (const Case& c : cases) {
        TopoScale at = s;
        at.current = c.scale;
        const Series r = ChooseSeries(QString::fromLatin1(c.setting), at);
        EXPECT_EQ(r.code, QString::fromLatin1(c.code)) << c.setting << " " << c.scale;
        EXPECT_EQ(r.step, c.step) << c.setting << " " << c.scale;
    }
}

TEST(TopoSeries, ViewBoundsAndMapCounts)
{
    // 47 CFR 73.208(c) at 45 N: 111.13 km a degree of latitude, 78.85 of longitude.
    const ViewBounds v = ViewOf(100, 50, 45, -100);
    // 50 km over 111.13 is 0.4499 degrees of latitude, and 100 km over 78.85 is 1.2682 of
    // longitude.
    EXPECT_NEAR(v.north - v.south, 50 / 111.13, 2e-4);
    EXPECT_NEAR(v.east - v.west, 100 / 78.85, 2e-4);
    // A view of no size collapses onto its centre, exactly.
    const ViewBounds zero = ViewOf(0, 0, 45, -100);
    EXPECT_EQ(zero.north, 45);
    EXPECT_EQ(zero.west, -100);

    struct Case {
        ViewBounds v;
        double step;
        int columns, rows;
    };
    // Bounds run north, east, south, west. The count is the extent over the step, rounded up, not
    // the number of quads touched: 37.1 to 37.3 is 1.6 steps and so 2 rows, though it reaches into
    // three quads. A step of 0 gives no maps.
    const Case cases[] = {
        {{37.3, -122.0, 37.1, -122.3}, 0.125, 3, 2},
        {{37.1, -122.0, 37.0, -122.1}, 0.125, 1, 1},
        {{37.25, -122.0, 37.0, -122.25}, 0.125, 2, 2},  // bounds on a step need no further map
        {{40.0, -100.0, 37.0, -104.5}, 1.0, 5, 3},
        {{37.1, -122.0, 37.0, -122.1}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const MapCount m = CountMaps(c.v, c.step);
        EXPECT_EQ(m.columns, c.columns) << c.v.north;
        EXPECT_EQ(m.rows, c.rows) << c.v.north;
    }
}

TEST(TopoSeries, MissingMapsOfAView)
{
    const Series q{"Q", 0.125};
    modTOPO::TopoTile listed;
    // The stored map is recognised by the quad name inside the underlay name, so no other field is
    // filled in.
    listed.UnderlayName = "/store/Map5/37122/N1Q37122A1.tly";
    // One map needed and one tile listed, even of another map: nothing.
    EXPECT_TRUE(MissingMaps(q, {37.06, -122.04, 37.04, -122.06}, 37.05, -122.05, {}).size() == 1);
    modTOPO::TopoTile other;
    other.UnderlayName = "/store/Map5/38122/N1Q38122A1.tly";
    EXPECT_TRUE(MissingMaps(q, {37.06, -122.04, 37.04, -122.06}, 37.05, -122.05, {other}).empty());
    // Two by two maps around the corner of four quads, one of them stored.
    const auto missing = MissingMaps(q, {37.2, -122.05, 37.05, -122.2}, 37.125, -122.125, {listed});
    QStringList names;
    for (const auto& m : missing)
        names << m.V2Name();
    // Letters rise to the north and numbers to the west, so A2 lies west of the stored A1, B1
    // north of it and B2 across the corner. The order of the list is checked as well.
    EXPECT_EQ(names, (QStringList{"Q37122A2.TPQ", "Q37122B2.TPQ", "Q37122B1.TPQ"}));
    EXPECT_TRUE(MissingMaps({"_MAP2", 0}, {37.2, -122.05, 37.05, -122.2}, 37.1, -122.1, {}).empty());
}

TEST_F(TopoUnderlay, PaintsStoredTilesInTheirBoxesAndAsksOncePerView)
{
    const QString quad = QDir(dir.path()).filePath("disk/Q37122A1.TPQ");
    Write(quad, Tpq(50, Qt::red));
    // Writes the tiles and index rows that the drawing below reads.
    ASSERT_EQ(modTPQ::TPQtoULY(quad).tiles, 50);

    // The whole quad (0.125 degrees square) in the middle of a 40 x 40 km view.
    const double lat = 37.0625, lon = -122.0625;
    QImage img(200, 200, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        DrawSurface s(img);
        // Both axes run from 20 to -20, which puts the view's centre at 0, 0; 200 pixels over 40
        // km make 5 pixels a km.
        s.Scale(20, 20, -20, -20);
        const PaintResult r = DrawTopoUnderlay(s, 40, 40, lat, lon, Scales());
        EXPECT_EQ(r.series.code, "Q");
        EXPECT_EQ(r.drawn, 50);
        EXPECT_TRUE(r.requested);  // the view reaches the neighbouring quads
    }
    const QColor centre = img.pixelColor(100, 100);
    EXPECT_GT(centre.red(), 200);
    EXPECT_LT(centre.green(), 60);
    EXPECT_EQ(img.pixelColor(2, 2), QColor(Qt::white));  // beyond the quad
    // No gap between tiles: a row across the quad is red from edge to edge.
    int white = 0;
    // At 37 degrees the quad is about 11.1 km or 55 pixels wide, so columns 80 to 120 lie inside
    // it and white there would be a seam.
    for (int x = 80; x <= 120; ++x)
        white += img.pixelColor(x, 100) == QColor(Qt::white) ? 1 : 0;
    EXPECT_EQ(white, 0);

    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].series, "Q");
    // 0.45 x 0.36 degrees from the view's south-west corner: 4 x 3 maps, all
    // but the stored quad missing.
    EXPECT_EQ(requests[0].mapCount, 12);
    EXPECT_EQ(requests[0].maps.size(), 11u);
    {
        DrawSurface s(img);
        s.Scale(20, 20, -20, -20);
        // Same centre and size as before: the maps are still missing, but this view has had its
        // request.
        EXPECT_FALSE(DrawTopoUnderlay(s, 40, 40, lat, lon, Scales()).requested);
    }
    EXPECT_EQ(requests.size(), 1u);

    // Search off: no request for a new view; the reference series draws
    // nothing of the 24k tiles.
    SetSetting("Common", "Settings", "gSearchForTOPO", "False");
    {
        DrawSurface s(img);
        s.Scale(20, 20, -20, -20);
        EXPECT_FALSE(DrawTopoUnderlay(s, 40, 40, lat + 0.01, lon, Scales()).requested);
        // The settings are read at each drawing, so a change counts at once, even on the same
        // surface.
        SettingsStore::instance().SaveSetting(Globals().AppTitle, "Map", "gMapTopoUL", "2,000k");
        EXPECT_EQ(DrawTopoUnderlay(s, 40, 40, lat, lon, Scales()).drawn, 0);
    }
    EXPECT_EQ(requests.size(), 1u);
}

TEST_F(TopoUnderlay, UnreadableTileImagesAreSkippedAndLoggedOnce)
{
    const QString quad = QDir(dir.path()).filePath("disk/Q37122A1.TPQ");
    Write(quad, Tpq(5, Qt::blue));
    ASSERT_EQ(modTPQ::TPQtoULY(quad).tiles, 5);
    QStringList logged;
    TopoHooks().log = [&](const QString& line) { logged << line; };
    // A damaged image in the image folder stands for one that cannot be read.
    Write(QDir(dir.path()).filePath("UL_JPG/N1Q37122A1.jpg"), "not a picture");
    QImage img(100, 100, QImage::Format_RGB32);
    DrawSurface s(img);
    s.Scale(10, 10, -10, -10);
    // All five tiles meet the view: the damaged one is counted as unreadable and the other four
    // are still drawn.
    const PaintResult r = DrawTopoUnderlay(s, 20, 20, 37.12, -122.1, Scales());
    EXPECT_EQ(r.unreadable, 1);
    EXPECT_EQ(r.drawn, 4);
    EXPECT_EQ(logged.size(), 1);
}

TEST_F(TopoUnderlay, FetchFindsMapsUnderEitherNameInAnyCase)
{
    const QString disk = QDir(dir.path()).filePath("disk");
    // Stored one folder down, in lower case and under the N name, while the Q name is asked for:
    // the search has to go into subfolders, ignore case and try both letters.
    Write(QDir(disk).filePath("sub/n37122a1.tpq"), Tpq(5, Qt::green));
    clsTOPOFile a, b;
    a.SetV2Name("Q37122A1.TPQ");
    b.SetV2Name("Q38122A1.TPQ");
    // The empty folder name and the absent folder are passed over without spoiling the search of
    // the real one.
    const FetchReport r = FetchMaps({a, b}, {disk, QString(), QDir(dir.path()).filePath("absent")});
    EXPECT_EQ(r.converted, 1);
    EXPECT_EQ(r.tiles, 5);
    ASSERT_EQ(r.notFound.size(), 1u);
    EXPECT_EQ(r.notFound[0].V2Name(), "Q38122A1.TPQ");
    // A file found under its N name is indexed with the Q maps, in series 5.
    EXPECT_EQ(modTOPO::ReadIndexRows(modTOPO::TopoIndexPath(), 5).size(), 5u);
}
