// The raster underlays: view bounds, tile names and letters, the terrain
// mosaic over the shipped SRTM tile, the land-use classes from GeoTIFFs made
// here, the auto ranges and the user bitmaps.
#include "app/core/modErrorTrap.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/terrain/modPropagation.h"
#include "app/underlays/AutoScale.h"
#include "app/underlays/CensusBlockUnderlay.h"
#include "app/underlays/CoverageUnderlay.h"
#include "app/underlays/LandUseGrid.h"
#include "app/underlays/LandUseUnderlay.h"
#include "app/underlays/PopulationUnderlay.h"
#include "app/underlays/TerrainUnderlay.h"
#include "app/underlays/TilePainter.h"
#include "app/underlays/UnderlayGeometry.h"
#include "app/underlays/UnderlaySettings.h"
#include "app/underlays/UserUnderlay.h"
#include "components/mapdata/census/ColorScale.h"
#include "platform/geodata/TerrainReader.h"
#include "platform/tools/ColorRamp.h"
#include "platform/tools/GeoCalc.h"
#include "platform/tools/SettingsStore.h"
#include "platform/ui/DrawSurface.h"
#include "platform/ui/VbColor.h"
#include "tests/components/propmanager/GridFixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#ifdef ORBALYX_HAVE_GDAL
#include <cpl_conv.h>
#include <gdal.h>
#include <ogr_srs_api.h>
#endif

#include <algorithm>
#include <atomic>
#include <cmath>

using namespace underlays;

namespace {

// A map target of n x n pixels showing W x H km about its centre.
struct Target {
    QImage image;
    std::unique_ptr<DrawSurface> P;
    double W, H, lat, lon;
    Target(int px, double w, double h, double cLat, double cLon, bool printer = false)
        : image(px, px, QImage::Format_RGB32), W(w), H(h), lat(cLat), lon(cLon)
    {
        image.fill(Qt::white);
        P = printer ? std::make_unique<DrawSurface>(static_cast<QPaintDevice&>(image), true)
                    : std::make_unique<DrawSurface>(image);
        P->Scale(W / 2, H / 2, -W / 2, -H / 2);
    }
    // The colour of the pixel under a point, as 0x00BBGGRR.
    std::int32_t At(double pLat, double pLon)
    {
        P->End();
        double north = 0, west = 0;
        GeoCalc::Instance().LatLonToKm(lat, lon, pLat, pLon, north, west);
        const QRgb c = image.pixel(static_cast<int>(P->ToPixelX(west)), static_cast<int>(P->ToPixelY(north)));
        return RGB(qRed(c), qGreen(c), qBlue(c));
    }
    std::int32_t Pixel(int x, int y)
    {
        P->End();
        const QRgb c = image.pixel(x, y);
        return RGB(qRed(c), qGreen(c), qBlue(c));
    }
};

// Counts the reads that reach the wrapped reader.
class CountingGrid : public RasterGrid {
public:
    explicit CountingGrid(const RasterGrid& inner) : inner_(inner) {}
    bool Open(const std::filesystem::path&, const std::filesystem::path&) override { return true; }
    bool IsOpen() const override { return inner_.IsOpen(); }
    std::optional<double> ValueAt(double lat, double lon) const override
    {
        ++reads;
        return inner_.ValueAt(lat, lon);
    }
    double CellSize_deg() const override { return inner_.CellSize_deg(); }
    GeoBounds Bounds() const override { return inner_.Bounds(); }
    mutable std::atomic<long> reads{0};

private:
    const RasterGrid& inner_;
};

const std::filesystem::path kTerrainData = std::filesystem::path(ORBALYX_DATA_DIR) / "terrain";

}  // namespace

// ---- view bounds ---------------------------------------------------------------

TEST(GetBounds, ZeroViewIsTheCentreAndAViewSpansTheFccDegreeLengths)
{
    const ViewBox z = GetBounds(0, 0, 46.8, -121.7);
    EXPECT_DOUBLE_EQ(z.north, 46.8);
    EXPECT_DOUBLE_EQ(z.south, 46.8);
    EXPECT_DOUBLE_EQ(z.east, -121.7);
    EXPECT_DOUBLE_EQ(z.west, -121.7);

    // 47 CFR 73.208(c) at 45 degrees: 111.13 km per degree of latitude and
    // 78.85 km per degree of longitude.
    const ViewBox b = GetBounds(100, 50, 45, -90);
    EXPECT_NEAR((b.north - b.south) * 111.13, 50, 0.01);
    EXPECT_NEAR((b.east - b.west) * 78.85, 100, 0.01);
    EXPECT_GT(b.east, b.west);  // east positive: the eastern bound is larger
    EXPECT_NEAR(b.north + b.south, 90, 1e-12);
}

// ---- tile names and letters -----------------------------------------------------

TEST(GetBMPFileName, NamesTheTileOfEachTerrainSource)
{
    struct Case {
        float lon, lat;
        int code;
        const char* name;
    };
    const Case cases[] = {
        {-89.6667f, 30.6667f, 9, "W090N30_12_1Sec"}, {-90.0f, 30.5f, 2, "W090N3030"},
        {179.5f, 10.0f, 1, "E179N1000"},            {2.0f, -33.5f, 8, "E002S3430"},
        {-0.2f, 51.4f, 2, "W001N5100"},              {180.0f, 10.0f, 3, "W180N1000"},
        {-122.0f, 46.5f, 2, "W122N4630"},            {-121.0f, 46.0f, 4, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetBMPFileName(c.lon, c.lat, c.code), QString::fromLatin1(c.name)) << c.lon << " " << c.lat;
}

TEST(ResolutionLetter, FollowsTheKilometresPerPixel)
{
    const std::pair<double, char> cases[] = {{0.1, 'A'}, {0.2, 'B'}, {0.25, 'B'}, {0.3, 'C'},
                                             {0.6, 'D'}, {1.19, 'D'}, {1.2, 'E'}, {5, 'E'}};
    for (const auto& [d, letter] : cases)
        EXPECT_EQ(ResolutionLetter(d), QLatin1Char(letter)) << d;
    // One-second pixels of letter B are 2 arc-seconds, three-second ones 6.
    EXPECT_DOUBLE_EQ(PixelSize(*TilingFor(9), QLatin1Char('B')) * 3600, 2);
    EXPECT_DOUBLE_EQ(PixelSize(*TilingFor(2), QLatin1Char('B')) * 3600, 6);
    EXPECT_DOUBLE_EQ(PixelSize(*TilingFor(1), QLatin1Char('E')) * 3600, 30);
    EXPECT_FALSE(TilingFor(4));
    // 15 twips a pixel (96 dpi) at 1:1,000,000: 0.2646 km a pixel.
    EXPECT_NEAR(KmPerDevicePixel(1e6, 96), 15.0 / 56.7, 1e-12);
}

// ---- terrain ---------------------------------------------------------------------

class TerrainUnderlayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(cache.isValid());
        ASSERT_TRUE(reader.Open(kTerrainData, cache.path().toStdString()));
    }
    TerrainJob Job(const RasterGrid& r) const
    {
        TerrainJob job;
        job.code = 2;
        job.reader = &r;
        job.folder = QDir(cache.path()).filePath(QStringLiteral("_qvXTer03"));
        job.minElev = 0;
        job.maxElev = 4400;
        return job;
    }
    QTemporaryDir cache;
    TerrainReader2 reader;
};

TEST_F(TerrainUnderlayTest, PeaksAndValleysShowTheRampColoursOfTheirHeights)
{
    // Mount Rainier (post 177, 287 of N46W122: 4384 m) and Randle (post 559,
    // 52: 270 m), each in a 10 x 10 km view at 0.025 km a pixel: letter A.
    const struct {
        int row, col, metres;
    } posts[] = {{177, 287, 4384}, {559, 52, 270}};
    for (const auto& post : posts) {
        const double lat = 47 - post.row / 1200.0, lon = -122 + post.col / 1200.0;
        Target t(400, 10, 10, lat + 0.01, lon + 0.01);
        const PaintCount n = PaintTerrain(*t.P, t.W, t.H, t.lat, t.lon, Job(reader));
        EXPECT_GE(n.painted, 1);
        EXPECT_EQ(t.At(lat, lon), TerrainColour(post.metres, 0, 4400)) << post.metres;
    }
    EXPECT_TRUE(QFile::exists(QDir(cache.path()).filePath(QStringLiteral("_qvXTer03/W122N4630A.bmp"))));
    EXPECT_NE(TerrainColour(4384, 0, 4400), TerrainColour(270, 0, 4400));
}

TEST_F(TerrainUnderlayTest, ASecondPaintAsksTheReaderForNothing)
{
    CountingGrid counting(reader);
    Target first(400, 30, 30, 46.8, -121.7);
    const PaintCount a = PaintTerrain(*first.P, first.W, first.H, first.lat, first.lon, Job(counting));
    EXPECT_GT(counting.reads.load(), 0);
    EXPECT_GE(a.rendered, 1);
    counting.reads = 0;
    Target second(400, 30, 30, 46.8, -121.7);
    const PaintCount b = PaintTerrain(*second.P, second.W, second.H, second.lat, second.lon, Job(counting));
    EXPECT_EQ(counting.reads.load(), 0);
    EXPECT_EQ(b.rendered, 0);
    EXPECT_EQ(b.painted, a.painted);
}

// A picture drawn where no tile covers part of it is not kept: the next paint
// draws it again (and finds a tile put in meanwhile); a whole one is kept.
TEST_F(TerrainUnderlayTest, APictureOverMissingTerrainIsNotKept)
{
    // N46W122 ends at 121 W; the view runs 0.1 degree past it.
    Target first(400, 20, 20, 46.5, -121.05);
    const PaintCount a = PaintTerrain(*first.P, first.W, first.H, first.lat, first.lon, Job(reader));
    ASSERT_GE(a.rendered, 1);
    Target second(400, 20, 20, 46.5, -121.05);
    const PaintCount b = PaintTerrain(*second.P, second.W, second.H, second.lat, second.lon, Job(reader));
    EXPECT_GE(b.rendered, 1);
    EXPECT_EQ(b.painted, a.painted);

    bool complete = false;
    RenderTerrainTile(reader, 46.4, -121.6, 0.1, 0.1, 1.0 / 1200, 0, 4400, &complete);
    EXPECT_TRUE(complete);
    RenderTerrainTile(reader, 46.4, -121.05, 0.1, 0.1, 1.0 / 1200, 0, 4400, &complete);
    EXPECT_FALSE(complete);
}

TEST_F(TerrainUnderlayTest, NoGapAtTheNorthAndEastEdgesOfTheView)
{
    // The view lies inside the data; its north-east corner is near tile
    // corners, where the last sliver of the last tiles used to stay blank.
    Target t(300, 30, 30, 46.83, -121.25);
    PaintTerrain(*t.P, t.W, t.H, t.lat, t.lon, Job(reader));
    const std::int32_t white = 0xFFFFFF;
    for (int k = 0; k < 300; ++k) {
        EXPECT_NE(t.Pixel(k, 0), white) << "north edge, column " << k;
        EXPECT_NE(t.Pixel(299, k), white) << "east edge, row " << k;
    }
    // Only the tiles under the view were drawn.
    const QStringList tiles =
        QDir(QDir(cache.path()).filePath(QStringLiteral("_qvXTer03"))).entryList({QStringLiteral("*.bmp")});
    EXPECT_EQ(tiles, QStringList{QStringLiteral("W122N4630A.bmp")});
}

TEST_F(TerrainUnderlayTest, EachTargetUsesItsOwnPixelSizeAndPaperItsOwnCopy)
{
    // The same 60 km view at 0.4 and 0.03 km a pixel: letters C and A.
    Target coarse(150, 60, 60, 46.7, -121.7);
    PaintTerrain(*coarse.P, coarse.W, coarse.H, coarse.lat, coarse.lon, Job(reader));
    Target page(2000, 60, 60, 46.7, -121.7, true);
    PaintTerrain(*page.P, page.W, page.H, page.lat, page.lon, Job(reader));
    const QDir folder(QDir(cache.path()).filePath(QStringLiteral("_qvXTer03")));
    EXPECT_TRUE(folder.exists(QStringLiteral("W122N4630C.bmp")));
    EXPECT_TRUE(folder.exists(QStringLiteral("W122N4630A.bmp")));
    EXPECT_TRUE(folder.exists(QStringLiteral("W122N4630A.bmp.wfb.bmp")));
    EXPECT_FALSE(folder.exists(QStringLiteral("W122N4630C.bmp.wfb.bmp")));
    // Where there is no data (west of 122 W) paper stays white, not black.
    EXPECT_EQ(page.At(46.7, -122.05), 0xFFFFFF);
    // On screen the map's background shows where a drawn tile holds no data
    // (east of 121 W, inside the box of the shipped tiles).
    Target screen(200, 100, 100, 46.7, -121.0);
    EXPECT_GE(PaintTerrain(*screen.P, screen.W, screen.H, screen.lat, screen.lon, Job(reader)).painted, 2);
    EXPECT_EQ(screen.At(46.7, -120.8), 0xFFFFFF);
    EXPECT_NE(screen.At(46.7, -121.2), 0xFFFFFF);
}

TEST_F(TerrainUnderlayTest, ADamagedCacheTileIsDrawnAgainAndAStopIsHonoured)
{
    const QString folder = QDir(cache.path()).filePath(QStringLiteral("_qvXTer03"));
    QDir().mkpath(folder);
    {
        QFile f(QDir(folder).filePath(QStringLiteral("W122N4630A.bmp")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("BM\x10\x00");
    }
    Target t(400, 30, 30, 46.8, -121.7);
    const PaintCount n = PaintTerrain(*t.P, t.W, t.H, t.lat, t.lon, Job(reader));
    EXPECT_EQ(n.rendered, 1);
    EXPECT_FALSE(QImage(QDir(folder).filePath(QStringLiteral("W122N4630A.bmp"))).isNull());

    // A view over both tiles of the degree stops after the first tile when
    // the user has chosen another underlay.
    TerrainJob job = Job(reader);
    job.stillWanted = [] { return false; };
    Target wide(400, 100, 100, 46.5, -121.5);
    EXPECT_EQ(PaintTerrain(*wide.P, wide.W, wide.H, wide.lat, wide.lon, job).painted, 1);
}

// A stored code is the map's source, and an unknown code draws nothing; a
// text that is no number is the default source (it threw, while the map
// options showed GLOBE), and "0", as older versions stored GLOBE, is GLOBE.
TEST(TerrainCode, AStoredTextThatIsNoNumberIsTheDefaultSourceAndAnUnknownCodeDrawsNothing)
{
    const QString app = Globals().AppTitle;
    const std::pair<const char*, int> cases[] = {{"3", 3}, {"8", 8},         {"0", 1},          {"4", 4},
                                                 {"-1", -1}, {"three", 0}, {"2.5", 0}, {"99999", 0}};
    for (const auto& [text, code] : cases) {
        Settings().SaveSetting(app, QStringLiteral("Map"), QStringLiteral("Map_iTRes"), QString::fromLatin1(text));
        EXPECT_EQ(modPropagation::MapTerrainCode(), code == 0 ? modPropagation::DefaultTerrainCode() : code) << text;
    }
    Settings().SaveSetting(app, QStringLiteral("Map"), QStringLiteral("Map_iTRes"), QStringLiteral("4"));
    QImage img(50, 50, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        DrawSurface P(img);
        P.Scale(5, 5, -5, -5);
        DrawTerrain(P, 10, 10, 100000, 46.8, -121.7);
    }
    EXPECT_EQ(img.pixel(25, 25), qRgb(255, 255, 255));
    Settings().DeleteSetting(app, QStringLiteral("Map"), QStringLiteral("Map_iTRes"));
    EXPECT_EQ(modPropagation::MapTerrainCode(), modPropagation::DefaultTerrainCode());
}

// ---- auto ranges -------------------------------------------------------------------

TEST(AutoScale, PopulationTopIsOneAndAHalfTimesTheLargestToAHundred)
{
    const std::pair<std::int64_t, std::int64_t> cases[] = {
        {0, 0}, {67, 100}, {101, 200}, {200, 300}, {40000, 60000}, {100000, 150000}};
    for (const auto& [largest, top] : cases)
        EXPECT_EQ(PopulationTop(largest), top) << largest;
    // A cell of 40,000 persons (beyond 16 bits) is counted, not an error.
    const ViewBox box = GetBounds(20, 20, 35.5, -80);
    EXPECT_EQ(AutoScalePop(box, [](double lat, double) -> std::optional<std::int64_t> {
                  return lat > 35.5 ? 40000 : 10;
              }),
              60000);
}

TEST(AutoScale, ElevationRangeFromTheViewAndNoRangeFromNothing)
{
    const ViewBox box = GetBounds(50, 50, 46.8, -121.7);
    // -30 .. 1234 m across the view: -100 .. 1300.
    auto ramp = [&](double lat, double) -> std::optional<std::int64_t> {
        const double f = (lat - box.south) / (box.north - box.south);
        return f < 0.01 ? -30 : f > 0.99 ? 1234 : 500;
    };
    auto r = AutoScaleTerrain(box, ramp, nullptr);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->min, -100);
    EXPECT_EQ(r->max, 1300);
    // Open sea (-500) is 0 m.
    r = AutoScaleTerrain(box, [](double, double) { return std::optional<std::int64_t>(-500); }, nullptr);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->min, 0);
    EXPECT_EQ(r->max, 0);
    // Below -500 the best source answers.
    r = AutoScaleTerrain(box, [](double, double) { return std::optional<std::int64_t>(-9999); },
                         [](double, double) { return std::optional<std::int64_t>(250); });
    ASSERT_TRUE(r);
    EXPECT_EQ(r->min, 200);
    EXPECT_EQ(r->max, 300);
    // No sample anywhere: no range (never a minimum above the maximum).
    EXPECT_FALSE(AutoScaleTerrain(box, [](double, double) { return std::optional<std::int64_t>(-9999); },
                                  [](double, double) { return std::optional<std::int64_t>(); }));
}

TEST(AutoScale, TheLatticeVisitsCellCentresFromTheSouthEast)
{
    const ViewBox box{1.0, 1.0, 0.0, 0.0};
    std::vector<std::pair<double, double>> seen;
    WalkLattice(box, 2, [&](double lat, double lon) { seen.emplace_back(lat, lon); });
    const std::vector<std::pair<double, double>> want{{0.25, 0.75}, {0.25, 0.25}, {0.75, 0.75}, {0.75, 0.25}};
    EXPECT_EQ(seen, want);
}

// ---- land use ----------------------------------------------------------------------

#ifdef ORBALYX_HAVE_GDAL
namespace {

// Writes a one-band byte GeoTIFF; value(col, row) gives each cell.
bool WriteGeoTiff(const QString& path, int cols, int rows, const double gt[6], int epsg,
                  const std::function<int(double x, double y)>& value)
{
    GDALAllRegister();
    GDALDriverH drv = GDALGetDriverByName("GTiff");
    if (!drv)
        return false;
    GDALDatasetH ds = GDALCreate(drv, path.toLocal8Bit().constData(), cols, rows, 1, GDT_Byte, nullptr);
    if (!ds)
        return false;
    double g[6];
    std::copy(gt, gt + 6, g);
    GDALSetGeoTransform(ds, g);
    OGRSpatialReferenceH srs = OSRNewSpatialReference(nullptr);
    OSRImportFromEPSG(srs, epsg);
    char* wkt = nullptr;
    OSRExportToWkt(srs, &wkt);
    GDALSetProjection(ds, wkt);
    CPLFree(wkt);
    OSRDestroySpatialReference(srs);
    std::vector<unsigned char> cells(static_cast<std::size_t>(cols) * rows);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            cells[static_cast<std::size_t>(r) * cols + c] =
                static_cast<unsigned char>(value(gt[0] + (c + 0.5) * gt[1], gt[3] + (r + 0.5) * gt[5]));
    const CPLErr e = GDALRasterIO(GDALGetRasterBand(ds, 1), GF_Write, 0, 0, cols, rows, cells.data(), cols, rows,
                                  GDT_Byte, 0, 0);
    GDALClose(ds);
    return e == CE_None;
}

// Classes 1, 16 and 24 in three bands of longitude over 93.0 - 92.7 W.
int ClassOfLon(double lon) { return lon < -92.9 ? 1 : lon < -92.8 ? 16 : 24; }

}  // namespace

TEST(LandUse, ClassesPaintInTheirLegendColoursFromGeographicAndProjectedRasters)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString geo = dir.filePath(QStringLiteral("geo.tif"));
    const double gtGeo[6] = {-93.0, 1.0 / 120, 0, 30.75, 0, -1.0 / 120};
    ASSERT_TRUE(WriteGeoTiff(geo, 36, 30, gtGeo, 4326, [](double x, double) { return ClassOfLon(x); }));

    // The same classes on UTM zone 15 N, 250 m cells.
    const QString utm = dir.filePath(QStringLiteral("utm.tif"));
    OGRSpatialReferenceH ll = OSRNewSpatialReference(nullptr);
    OSRImportFromEPSG(ll, 4326);
    OSRSetAxisMappingStrategy(ll, OAMS_TRADITIONAL_GIS_ORDER);
    OGRSpatialReferenceH u = OSRNewSpatialReference(nullptr);
    OSRImportFromEPSG(u, 32615);
    OSRSetAxisMappingStrategy(u, OAMS_TRADITIONAL_GIS_ORDER);
    OGRCoordinateTransformationH toUtm = OCTNewCoordinateTransformation(ll, u);
    OGRCoordinateTransformationH toLl = OCTNewCoordinateTransformation(u, ll);
    double xs[2] = {-93.02, -92.68}, ys[2] = {30.77, 30.48};
    ASSERT_TRUE(OCTTransform(toUtm, 2, xs, ys, nullptr));
    const double gtUtm[6] = {xs[0], 250, 0, ys[0], 0, -250};
    const int cols = static_cast<int>((xs[1] - xs[0]) / 250), rows = static_cast<int>((ys[0] - ys[1]) / 250);
    ASSERT_TRUE(WriteGeoTiff(utm, cols, rows, gtUtm, 32615, [&](double x, double y) {
        double lx = x, ly = y;
        OCTTransform(toLl, 1, &lx, &ly, nullptr);
        return ClassOfLon(lx);
    }));
    OCTDestroyCoordinateTransformation(toUtm);
    OCTDestroyCoordinateTransformation(toLl);
    OSRDestroySpatialReference(ll);
    OSRDestroySpatialReference(u);

    const auto colours = LandUseColours();
    // The USGS 24-category legend.
    EXPECT_EQ(colours[0], RGB(128, 0, 128));   // "Urban and Built-Up Land"
    EXPECT_EQ(colours[15], RGB(64, 64, 255));  // "Water Bodies"
    EXPECT_EQ(colours[23], RGB(190, 190, 255)); // "Snow or Ice"
    for (const QString& file : {geo, utm}) {
        LandUseGrid grid;
        ASSERT_TRUE(grid.Open(file.toStdString(), dir.path().toStdString())) << grid.LastError().toStdString();
        EXPECT_EQ(grid.ValueAt(30.6, -92.95), 1.0);
        QTemporaryDir tiles;
        Target t(400, 20, 20, 30.6, -92.85);
        const PaintCount n = PaintLandUse(*t.P, t.W, t.H, t.lat, t.lon, grid, tiles.path(), colours);
        EXPECT_GE(n.rendered, 1);
        EXPECT_TRUE(QFile::exists(QDir(tiles.path()).filePath(QStringLiteral("W095N3030A.bmp"))));
        EXPECT_EQ(t.At(30.6, -92.95), colours[0]) << file.toStdString();
        EXPECT_EQ(t.At(30.6, -92.85), colours[15]) << file.toStdString();
        EXPECT_EQ(t.At(30.6, -92.75), colours[23]) << file.toStdString();
    }
}

TEST(LandUse, AnUnreadableRasterIsRefusedWithAReason)
{
    QTemporaryDir dir;
    const QString bad = dir.filePath(QStringLiteral("cut.tif"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("II*\x00\x08\x00\x00\x00\x05", 9);
    f.close();
    LandUseGrid grid;
    EXPECT_FALSE(grid.Open(bad.toStdString(), dir.path().toStdString()));
    EXPECT_FALSE(grid.LastError().isEmpty());
    EXPECT_FALSE(grid.ValueAt(30, -90));
    LandUseGrid empty;
    EXPECT_FALSE(empty.Open(QDir(dir.path()).filePath(QStringLiteral("none")).toStdString(), {}));
}

// An ESRI ASCII grid whose header promises more rows than the file holds, or
// an extent off the globe, is refused when it is opened, before any cell is
// read (a read of the missing rows can take minutes), and the reason names
// the file. The same grid told true still reads.
TEST(LandUse, AGridWhoseHeaderOverstatesItsFileIsRefusedAtOnce)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* name;
        QByteArray text;
        const char* reason;  // empty: the grid opens
    };
    const QByteArray cells = "NODATA_value 0\n1 16 24\n3 4 5\n";
    const Case cases[] = {
        {"true.asc", "ncols 3\nnrows 2\nxllcorner -92.7\nyllcorner 30.2\ncellsize 0.01\n" + cells, ""},
        {"rows.asc", "ncols 3\nnrows 3333\nxllcorner -92.7\nyllcorner 30.2\ncellsize 0.01\n" + cells,
         "shorter than its header says"},
        {"north.asc", "ncols 3\nnrows 2\nxllcorner -92.7\nyllcorner 30.2\ncellsize 40\n" + cells,
         "beyond the globe"},
        {"west.asc", "ncols 3\nnrows 2\nxllcorner -300\nyllcorner 30.2\ncellsize 1\n" + cells,
         "beyond the globe"},
    };
    for (const Case& c : cases) {
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.text);
        f.close();
        LandUseGrid grid;
        const bool opened = grid.Open(path.toStdString(), dir.path().toStdString());
        if (!*c.reason) {
            ASSERT_TRUE(opened) << grid.LastError().toStdString();
            EXPECT_EQ(grid.ValueAt(30.205, -92.695), 3.0);
            EXPECT_EQ(grid.ValueAt(30.215, -92.685), 16.0);
            continue;
        }
        EXPECT_FALSE(opened) << c.name;
        EXPECT_TRUE(grid.LastError().contains(path)) << grid.LastError().toStdString();
        EXPECT_TRUE(grid.LastError().contains(QLatin1String(c.reason))) << grid.LastError().toStdString();
        EXPECT_FALSE(grid.ValueAt(30.205, -92.675));
    }
}
#endif

// ---- user bitmaps --------------------------------------------------------------------

TEST(UserUnderlay, ABitmapFillsItsBoxUprightAndLaterEntriesLieOnTop)
{
    QTemporaryDir dir;
    // 100 x 50 pixels, red above blue, registered for a 20 x 20 km box.
    QImage pic(100, 50, QImage::Format_RGB32);
    pic.fill(Qt::blue);
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 100; ++x)
            pic.setPixel(x, y, qRgb(255, 0, 0));
    const QString a = dir.filePath(QStringLiteral("a.bmp"));
    ASSERT_TRUE(pic.save(a, "BMP"));
    QImage green(4, 4, QImage::Format_RGB32);
    green.fill(Qt::green);
    const QString b = dir.filePath(QStringLiteral("b.bmp"));
    ASSERT_TRUE(green.save(b, "BMP"));

    const double cLat = 40, cLon = -100;
    const ViewBox box = GetBounds(20, 20, cLat, cLon);
    UnderlayType big{QStringLiteral("a.uly"), a, box.north, box.south, box.east, box.west, true};
    const ViewBox small = GetBounds(4, 4, cLat - 0.05, cLon);
    UnderlayType top{QStringLiteral("b.uly"), b, small.north, small.south, small.east, small.west, true};
    UnderlayType hidden{QStringLiteral("c.uly"), dir.filePath(QStringLiteral("missing.bmp")), 41, 39, -99, -101,
                        false};

    Target t(400, 40, 40, cLat, cLon);
    EXPECT_EQ(PaintUserUnderlays(*t.P, {big, top, hidden}, cLat, cLon), 2);
    EXPECT_EQ(t.At(cLat + 0.05, cLon), RGB(255, 0, 0));   // north half red
    EXPECT_EQ(t.At(cLat - 0.05, cLon), RGB(0, 255, 0));   // the later entry on top
    EXPECT_EQ(t.At(cLat - 0.08, cLon + 0.1), RGB(0, 0, 255));
    EXPECT_EQ(t.At(cLat, cLon + 0.2), 0xFFFFFF);          // 17 km east: outside the box

    UnderlayType broken = hidden;
    broken.Show = true;
    EXPECT_THROW(PaintUserUnderlays(*t.P, {broken}, cLat, cLon), ErrObject);
}

// ---- population ------------------------------------------------------------------------

TEST(Population, TheTwelveSecondViewVisitsItsTilesAndCutsTheirVisibleRows)
{
    // A view with the edges 81.3 W, 79.1 W, 35.2 N and 35.9 N.
    const auto t = PopulationTilingFor(2);
    ASSERT_TRUE(t);
    const auto cuts = PopulationTiles(*t, MinuteClip(35.9, 35.2, -81.3, -79.1));
    ASSERT_EQ(cuts.size(), 10u);
    EXPECT_EQ(cuts.front().name, QStringLiteral("W082N3500A"));
    EXPECT_EQ(cuts.back().name, QStringLiteral("W080N3548A"));
    struct Want {
        const char* name;
        int r0, r1, c0, c1;
    };
    const Want wants[] = {{"W082N3512A", 0, 60, 205, 600}, {"W082N3500A", 0, 5, 205, 600},
                          {"W080N3548A", 25, 60, 0, 275}};
    for (const Want& w : wants) {
        const auto it = std::find_if(cuts.begin(), cuts.end(),
                                     [&](const TileCut& c) { return c.name == QLatin1String(w.name); });
        ASSERT_NE(it, cuts.end()) << w.name;
        EXPECT_EQ(it->r0, w.r0) << w.name;
        EXPECT_EQ(it->r1, w.r1) << w.name;
        EXPECT_EQ(it->c0, w.c0) << w.name;
        EXPECT_EQ(it->c1, w.c1) << w.name;
    }
    EXPECT_EQ(GridTileName(0, 0, 0), QStringLiteral("E000N0000A"));
    EXPECT_FALSE(PopulationTilingFor(3));
    EXPECT_FALSE(PopulationTilingFor(-1));
}

TEST(Population, CountsBeyondSixteenBitsPaintInTheRampColour)
{
    class Crowd : public RasterGrid {
    public:
        bool Open(const std::filesystem::path&, const std::filesystem::path&) override { return true; }
        bool IsOpen() const override { return true; }
        std::optional<double> ValueAt(double, double lon) const override
        {
            return lon < -80 ? 40000.0 : 0.0;
        }
        double CellSize_deg() const override { return 1.0 / 300; }
        GeoBounds Bounds() const override { return {30, -85, 40, -75}; }
    } grid;
    QTemporaryDir dir;
    Target t(300, 30, 30, 35.5, -80.0);
    const PaintCount n = PaintPopulation(*t.P, t.W, t.H, t.lat, t.lon, grid, *PopulationTilingFor(2), dir.path(), 0,
                                         50000, 0xFFFFFF);
    EXPECT_GE(n.painted, 2);
    PopulationColorRamp ramp;
    ramp.SetRange(0, 50000, 0xFFFFFF);
    EXPECT_EQ(t.At(35.5, -80.1), ramp.ColorOf(40000));
    EXPECT_EQ(t.At(35.5, -79.9), 0xFFFFFF);
    EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath(QStringLiteral("W082N3524A.bmp"))));
}

// ---- census blocks ---------------------------------------------------------------------

TEST(CensusBlocks, DotsTakeTheSquareRootRampAndTheBoxIsHeldToFiveHundredKilometres)
{
    const double cLat = 40, cLon = -100;
    // Three blocks 5 km apart east-west with 0, 100 and 400 persons.
    std::vector<CensusBlock_Type> blocks;
    for (int k = 0; k < 3; ++k) {
        double lat = 0, lon = 0;
        GeoCalc::Instance().LocalToLatLon(cLat, cLon, 0.0, 5.0 * (k - 1), lat, lon);
        blocks.push_back(CensusBlock_Type{lat, lon, k + 1});
    }
    double asked[4] = {};
    CensusBlockSource source;
    source.blocksInBox = [&](double n, double s, double e, double w) {
        asked[0] = n, asked[1] = s, asked[2] = e, asked[3] = w;
        return blocks;
    };
    source.totals = [](const std::vector<CensusBlock_Type>& b) {
        return std::vector<std::int32_t>(b.size() == 3 ? std::vector<std::int32_t>{0, 100, 400} : std::vector<std::int32_t>{});
    };
    CensusDotOptions o;
    o.dotSize = 30;   // 1 mm
    Target t(200, 40, 40, cLat, cLon);
    const CensusDotResult r = PaintCensusBlocks(*t.P, 800, 400, 1.0, cLat, cLon, o, source);
    EXPECT_EQ(r.dots, 3);
    EXPECT_EQ(r.low, 0);
    EXPECT_EQ(r.high, 400);
    census::ColorScale scale;
    scale.Init(0, 400, 0);
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(t.At(blocks[k].Lat, blocks[k].Lon), static_cast<std::int32_t>(scale.getColor(k == 0 ? 0 : k == 1 ? 100 : 400)));
    // 800 x 400 km asks for 500 x 250 km at most.
    const ViewBox held = GetBounds(500, 250, cLat, cLon);
    EXPECT_NEAR(asked[0], held.north, 1e-9);
    EXPECT_NEAR(asked[3], held.west, 1e-9);

    // Selected population with nothing selected: no dot, the range 0 to 0.
    source.p4 = [](const std::vector<CensusBlock_Type>& b) { return std::vector<P4_Type>(b.size()); };
    o.allPopulation = false;
    o.selected.clear();
    Target u(200, 40, 40, cLat, cLon);
    const CensusDotResult none = PaintCensusBlocks(*u.P, 40, 40, 1.0, cLat, cLon, o, source);
    EXPECT_EQ(none.dots, 0);
    EXPECT_EQ(none.high, 0);
}

// A block whose data is missing gets neither a dot nor a count: an unknown
// is never drawn as 0 people, and it takes no part in the colour range. A
// block of truly 0 people keeps its dot and its "0".
TEST(CensusBlocks, ABlockWithoutDataDrawsNoCount)
{
    const double cLat = 40, cLon = -100;
    std::vector<CensusBlock_Type> blocks;
    for (int k = 0; k < 3; ++k) {
        double lat = 0, lon = 0;
        GeoCalc::Instance().LocalToLatLon(cLat, cLon, 3.0 * (k - 1), 5.0 * (k - 1), lat, lon);
        blocks.push_back(CensusBlock_Type{lat, lon, k + 1});
    }
    CensusBlockSource source;
    source.blocksInBox = [&](double, double, double, double) { return blocks; };
    source.totals = [](const std::vector<CensusBlock_Type>&) {
        return std::vector<std::int32_t>{kUnknownCount, 0, 300};
    };
    CensusDotOptions o;
    o.dotSize = 30;
    o.label = true;
    Target t(200, 40, 40, cLat, cLon);
    const CensusDotResult r = PaintCensusBlocks(*t.P, 40, 40, 1.0, cLat, cLon, o, source);
    EXPECT_EQ(r.dots, 2);
    EXPECT_EQ(r.low, 0);
    EXPECT_EQ(r.high, 300);
    EXPECT_EQ(t.At(blocks[0].Lat, blocks[0].Lon), RGB(255, 255, 255));   // nothing drawn where nothing is known
}

// The census files a count could not read are told once each.
TEST(CensusBlocks, MissingFilesAreToldOnceEach)
{
    ResetMissingCensusFilesForTesting();
    TellMissingCensusFiles({QStringLiteral("/c/P1/W101N40.zip"), QStringLiteral("/c/P1/W101N40.zip")});
    TellMissingCensusFiles({QStringLiteral("/c/P1/W101N40.zip"), QStringLiteral("/c/P1/W102N41.zip")});
    EXPECT_EQ(MissingCensusFilesTold(),
              (std::vector<QString>{QStringLiteral("/c/P1/W101N40.zip"), QStringLiteral("/c/P1/W102N41.zip")}));
    ResetMissingCensusFilesForTesting();
}

// "Census Counts" alone draws the blocks with their counts, and the map
// picture reports its box so the states without census data can be named.
TEST(CensusBlocks, CountsAloneDrawTheLayerAndTheMapPictureReportsItsBox)
{
    const QString app = Globals().AppTitle;
    auto& source = CensusBlocks();
    const CensusBlockSource kept = source;
    int reported = 0;
    double box[4] = {};
    source = CensusBlockSource{};
    source.blocksInBox = [](double, double, double, double) { return std::vector<CensusBlock_Type>{}; };
    source.noteUncovered = [&](double n, double s, double e, double w) {
        ++reported;
        box[0] = n, box[1] = s, box[2] = e, box[3] = w;
    };
    struct Case {
        const char* blocks;
        const char* counts;
        bool on;
    } cases[] = {{"0", "0", false}, {"1", "0", true}, {"0", "1", true}, {"1", "1", true}};
    for (const Case& c : cases) {
        Settings().SaveSetting(app, QStringLiteral("Map"), QStringLiteral("gMapHRCensusData"), QString::fromLatin1(c.blocks));
        Settings().SaveSetting(app, QStringLiteral("CensusBlock"), QStringLiteral("BlockCount"), QString::fromLatin1(c.counts));
        EXPECT_EQ(CensusLayerOn(), c.on) << c.blocks << c.counts;
    }
    Target t(200, 40, 40, 46.5, -121.5);
    DrawCensusBlocks(*t.P, 60, 30, 1.0, 46.5, -121.5, false, false);
    EXPECT_EQ(reported, 0);   // printing and exports report nothing
    DrawCensusBlocks(*t.P, 60, 30, 1.0, 46.5, -121.5, false, true);
    EXPECT_EQ(reported, 1);
    const ViewBox view = GetBounds(60, 30, 46.5, -121.5);
    EXPECT_NEAR(box[0], view.north, 1e-9);
    EXPECT_NEAR(box[1], view.south, 1e-9);
    EXPECT_NEAR(box[2], view.east, 1e-9);
    EXPECT_NEAR(box[3], view.west, 1e-9);
    Settings().DeleteSetting(app, QStringLiteral("Map"), QStringLiteral("gMapHRCensusData"));
    Settings().DeleteSetting(app, QStringLiteral("CensusBlock"), QStringLiteral("BlockCount"));
    source = kept;
}

// The census key follows the layer: shown while the coloured counts are on
// the map picture, closed once they are switched off.
TEST(CensusBlocks, TheKeyClosesWhenTheCountsAreSwitchedOff)
{
    const QString app = Globals().AppTitle;
    auto& source = CensusBlocks();
    const CensusBlockSource kept = source;
    source = CensusBlockSource{};
    source.blocksInBox = [](double, double, double, double) {
        return std::vector<CensusBlock_Type>{{46.52, -121.47, 1}};
    };
    source.totals = [](const std::vector<CensusBlock_Type>&) { return std::vector<std::int32_t>{250}; };
    int shown = 0, hidden = 0;
    source.showKey = [&shown](std::int32_t, std::int32_t) { ++shown; };
    source.hideKey = [&hidden] { ++hidden; };
    Target t(200, 40, 40, 46.5, -121.5);
    Settings().SaveSetting(app, QStringLiteral("Map"), QStringLiteral("gMapHRCensusData"), QStringLiteral("1"));
    DrawCensusBlocks(*t.P, 60, 30, 1.0, 46.5, -121.5, false, true);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(hidden, 0);
    Settings().SaveSetting(app, QStringLiteral("Map"), QStringLiteral("gMapHRCensusData"), QStringLiteral("0"));
    DrawCensusBlocks(*t.P, 60, 30, 1.0, 46.5, -121.5, false, true);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(hidden, 1);
    Settings().DeleteSetting(app, QStringLiteral("Map"), QStringLiteral("gMapHRCensusData"));
    source = kept;
}

TEST(Population, AColourRangeAboveSixteenBitsIsReadWhole)
{
    const QString app = Globals().AppTitle;
    const struct {
        const char* text;
        std::int32_t value;
    } cases[] = {{"40000", 40000}, {" 250.6 ", 251}, {"-32769", -32769},
                 // not one number: the default, never the number the text begins with
                 {" 250.6 persons", 20000}, {"none", 20000}, {"2OOO", 20000}, {"+40000", 40000}};
    for (const auto& c : cases) {
        Settings().SaveSetting(app, QStringLiteral("Colors"), QStringLiteral("gPopMax"), QString::fromLatin1(c.text));
        EXPECT_EQ(ColourSetting(QStringLiteral("gPopMax"), 20000), c.value) << c.text;
    }
    Settings().SaveSetting(app, QStringLiteral("Colors"), QStringLiteral("gPopMax"), QStringLiteral("3000000000"));
    EXPECT_THROW(ColourSetting(QStringLiteral("gPopMax"), 20000), ErrObject);
    Settings().DeleteSetting(app, QStringLiteral("Colors"), QStringLiteral("gPopMax"));
    EXPECT_EQ(ColourSetting(QStringLiteral("gPopMax"), 20000), 20000);
}

// ---- coverage picture ----------------------------------------------------------------

namespace {

// A propagation file of a 0.2 x 0.2 degree level grid whose picture is, as
// stored, red in its top (southern) half and blue in its bottom (northern)
// half, with a black square in the north-west corner.
QString WriteCoverageFixture(const QString& folder, bool withPicture = true)
{
    using namespace propmgr::testing;
    GridShape g;
    g.rows = 21;
    g.columns = 21;
    g.north = 46.5;
    g.west = -121.5;
    g.bin = 0.01;
    g.siteLat = 46.4;
    g.siteLon = -121.4;
    propmgr::PropFileMembers m;
    m.index = WriteGrid(folder, g, QStringLiteral("_fixture.index"));
    m.key = folder + QStringLiteral("/_fixture.key");
    propmgr::WriteCoverageKeyFile(m.key, MakeHead(g), propmgr::CoverageKey_Type{});
    m.pop = folder + QStringLiteral("/_fixture.pop");
    QFile pop(m.pop);
    pop.open(QIODevice::WriteOnly);
    pop.close();
    m.bmp = folder + QStringLiteral("/_fixture.bmp");
    QImage pic(20, 20, QImage::Format_RGB32);
    pic.fill(Qt::blue);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x)
            pic.setPixel(x, y, qRgb(255, 0, 0));
    for (int y = 16; y < 20; ++y)
        for (int x = 0; x < 4; ++x)
            pic.setPixel(x, y, qRgb(0, 0, 0));
    pic.save(withPicture ? m.bmp : folder + QStringLiteral("/other.bmp"), "BMP");
    if (!withPicture)
        m.bmp = folder + QStringLiteral("/other.bmp");
    const QString out = folder + (withPicture ? QStringLiteral("/cov.qvprop") : QStringLiteral("/nopic.qvprop"));
    propmgr::PackPropFile(out, m);
    return out;
}

}  // namespace

TEST(Coverage, ThePicturePaintsUprightInsideItsGridBoundsAndPaperGetsWhiteForBlack)
{
    QTemporaryDir dir;
    ForgetCoverageFile();
    const QString file = WriteCoverageFixture(dir.path());
    const QString work = dir.filePath(QStringLiteral("work"));

    Target t(400, 40, 40, 46.4, -121.4);
    EXPECT_TRUE(PaintPropagation(*t.P, t.W, t.H, t.lat, t.lon, file, work));
    EXPECT_EQ(t.At(46.45, -121.4), RGB(0, 0, 255));   // north half of the grid
    EXPECT_EQ(t.At(46.35, -121.4), RGB(255, 0, 0));   // south half
    EXPECT_EQ(t.At(46.48, -121.48), 0);               // black corner in the north-west
    EXPECT_EQ(t.At(46.4, -121.25), 0xFFFFFF);         // east of the grid: untouched
    EXPECT_EQ(CoverageState().gCovKeyFile, QDir(work).filePath(QStringLiteral("_fixture.key")));

    // A view wholly outside the grid: the picture is found, nothing painted.
    Target away(100, 10, 10, 47.5, -121.4);
    EXPECT_TRUE(PaintPropagation(*away.P, away.W, away.H, away.lat, away.lon, file, work));
    EXPECT_EQ(away.Pixel(50, 50), 0xFFFFFF);

    Target paper(400, 40, 40, 46.4, -121.4, true);
    EXPECT_TRUE(PaintPropagation(*paper.P, paper.W, paper.H, paper.lat, paper.lon, file, work));
    EXPECT_EQ(paper.At(46.48, -121.48), 0xFFFFFF);
    EXPECT_EQ(paper.At(46.45, -121.4), RGB(0, 0, 255));
    EXPECT_TRUE(QFile::exists(QDir(work).filePath(QStringLiteral("_fixturewfb.bmp"))));
    ForgetCoverageFile();
}

TEST(Coverage, NoFileABrokenFileOrAMissingPictureIsRefusedAndABrokenFileIsNotRetriedUntilChosenAgain)
{
    QTemporaryDir dir;
    ForgetCoverageFile();
    const QString work = dir.filePath(QStringLiteral("work"));
    Target t(100, 40, 40, 46.4, -121.4);
    EXPECT_FALSE(PaintPropagation(*t.P, t.W, t.H, t.lat, t.lon, QString(), work));

    const QString broken = dir.filePath(QStringLiteral("broken.qvprop"));
    QFile f(broken);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not an archive");
    f.close();
    EXPECT_FALSE(PaintPropagation(*t.P, t.W, t.H, t.lat, t.lon, broken, work));
    EXPECT_EQ(CoverageState().refused, broken);
    EXPECT_FALSE(PaintPropagation(*t.P, t.W, t.H, t.lat, t.lon, broken, work));
    ForgetCoverageFile();
    EXPECT_TRUE(CoverageState().refused.isEmpty());

    // The archive's picture is not named after its grid.
    const QString noPicture = WriteCoverageFixture(dir.path(), false);
    EXPECT_FALSE(PaintPropagation(*t.P, t.W, t.H, t.lat, t.lon, noPicture, work));
    EXPECT_EQ(t.Pixel(50, 50), 0xFFFFFF);
    ForgetCoverageFile();
}
