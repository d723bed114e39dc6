// Elevation at a point, radial layout and the terrain grid around a site.
#include "TerrainFixture.h"

#include "platform/geodata/TerrainReader.h"
#include "tests/testmain/VoidRowTile.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <iomanip>
#include <limits>
#include <random>
#include <stdexcept>
#include <vector>

using namespace modPropagation;

namespace {

// 30" node indexes of a position.
double Node30(double deg) { return std::nearbyint(deg * 120.0); }

}  // namespace

TEST_F(TerrainTest, FccElevationInterpolatesBetweenTheFourNodes)
{
    // One 30" cell with corners NW 100, NE 200, SW 300, SE 400 around
    // 40.5..40.5083 N, 105.25..105.2417 W; every other node 0.
    const double n = 40.5 + 1.0 / 120, s = 40.5, w = -105.25, e = -105.25 + 1.0 / 120;
    Install(1, 30, [=](double lat, double lon) -> std::optional<double> {
        const double i = Node30(lat), j = Node30(lon);
        if (i == Node30(n) && j == Node30(w)) return 100;
        if (i == Node30(n) && j == Node30(e)) return 200;
        if (i == Node30(s) && j == Node30(w)) return 300;
        if (i == Node30(s) && j == Node30(e)) return 400;
        return 0;
    });
    // The centre of the cell: the mean of the corners, within the rounding
    // of the distances.
    EXPECT_NEAR(GetFCCAMSL((n + s) / 2, (w + e) / 2, 1), 250.0f, 0.05f);
    // On a node: the node itself.
    EXPECT_FLOAT_EQ(GetFCCAMSL(s, e, 1), 400.0f);
    // On the north row a quarter of the way east: along the row only.
    EXPECT_NEAR(GetFCCAMSL(n, w + 0.25 / 120, 1), 125.0f, 0.05f);
    // On the west column halfway down.
    EXPECT_NEAR(GetFCCAMSL((n + s) / 2, w, 1), 200.0f, 0.05f);
    // Codes without a reader.
    for (const std::int16_t code : {0, 4, 5, 6, -1})
        EXPECT_EQ(GetFCCAMSL(s, w, code), -999.0f) << code;
}

TEST_F(TerrainTest, FccElevationReadsOceanAsSeaLevel)
{
    Install(1, 30, [](double lat, double) -> std::optional<double> { return lat > 40.5 ? -500.0 : 100.0; });
    // Half way between a -500 row and a 100 row: (0 + 100) / 2.
    EXPECT_NEAR(GetFCCAMSL(40.5 + 0.5 / 120, -105.25, 1), 50.0f, 0.05f);
}

TEST_F(TerrainTest, AkimaElevationMarksAndPlanes)
{
    // A plane in node units is reproduced exactly between nodes.
    auto g = Install(2, 3, [](double lat, double lon) -> std::optional<double> {
        if (lat > 41.0)
            return std::nullopt;
        if (std::fabs(lat - 40.0) < 1e-9 && std::fabs(lon + 105.0) < 1e-9)
            return -9998;
        return 1000 + 2 * std::nearbyint((lat - 40.0) * 1200) - 3 * std::nearbyint((lon + 105.0) * 1200);
    });
    const double lat = 40.2 + 0.37 / 1200, lon = -105.1 + 0.81 / 1200;
    const double plane = 1000 + 2 * (lat - 40.0) * 1200 - 3 * (lon + 105.0) * 1200;
    EXPECT_NEAR(GetAMSL(lat, lon, 2), plane, 0.05);
    EXPECT_NEAR(GetAMSL(lat, lon, 8), plane, 0.05);  // 2 and 8 share one reader
    for (const std::int16_t code : {0, 4, 5, 6, -1})
        EXPECT_EQ(GetAMSL(lat, lon, code), -9999.0f) << code;
    EXPECT_EQ(GetAMSL(40.0, -105.0, 2), -9998.0f);
    EXPECT_EQ(GetAMSL(41.5, -105.0, 2), -9999.0f);
    // The best database stops at a void and names the code that gave it.
    std::int32_t code = 0;
    EXPECT_EQ(BestDataHeight(-105.0, 40.0, code), -9998.0f);
    EXPECT_EQ(code, 8);
    EXPECT_EQ(BestDataHeight(-105.0, 41.5, code), -9999.0f);
    EXPECT_EQ(code, 3);
    EXPECT_GT(g->reads.load(), 0);
}

TEST_F(TerrainTest, OneSecondSourcesAreReadWithoutInterpolation)
{
    Install(7, 1, [](double lat, double) -> std::optional<double> { return std::nearbyint(lat * 3600) - 145800; });
    std::int32_t code = 0;
    EXPECT_EQ(BestDataHeight(-105.0, 40.5 + 0.4 / 3600, code), 0.0f);
    EXPECT_EQ(code, 7);
    EXPECT_EQ(GetFCCAMSL(40.5 + 10.4 / 3600, -105.0, 9), 10.0f);
}

TEST_F(TerrainTest, RadialArrayLaysOutPointsFromTheStart)
{
    std::vector<double> lats, lons;
    GetRadialArray(40.0, -105.0, 1, 12.9f, 90.0f, lats, lons);
    ASSERT_EQ(lats.size(), 1u);
    EXPECT_EQ(lats[0], 40.0);
    EXPECT_EQ(lons[0], -105.0);
    GetRadialArray(40.0, -105.0, 4, 12.9f, 45.0f, lats, lons);
    ASSERT_EQ(lats.size(), 4u);
    // Evenly over the whole length, the last point at its end.
    const double want[] = {0, 4.3, 8.6, 12.9};
    for (std::size_t k = 0; k < 4; ++k)
        EXPECT_NEAR(GeoCalc::Instance().Distance(40.0, -105.0, lats[k], lons[k]), want[k], 1e-5) << k;
}

// The radial's points are stepped along it, not placed one by one: over 360 radials of 300
// points from an off-centre site, on both earth models, every point lies within 1 cm of the
// direct formula at the same distance.
TEST_F(TerrainTest, SteppedRadialPointsStayWithinACentimetreOfTheDirectFormula)
{
    const bool spherical = GeoCalc::Instance().SphericalEarth();
    for (const bool sphere : {false, true}) {
        GeoCalc::Instance().SetSphericalEarth(sphere);
        const GeoCalc& geo = GeoCalc::Instance();
        double worst_m = 0;
        for (int b = 0; b < 360; ++b) {
            const double lat0 = 47.61327 + 0.001 * b, lon0 = -122.33415;
            const float bearing = static_cast<float>(b) + 0.37f;
            std::vector<double> lats, lons;
            GetRadialArray(lat0, lon0, 300, 13.0f, bearing, lats, lons);
            ASSERT_EQ(lats.size(), 300u);
            for (std::size_t k = 1; k < 300; ++k) {
                const double d = 13.0 * static_cast<double>(k) / 299.0;
                double lat = 0, lon = 0;
                geo.DestinationPoint(lat0, lon0, lat, lon, d, bearing);
                worst_m = std::max(worst_m, geo.Distance(lat, lon, lats[k], lons[k]) * 1000.0);
            }
        }
        EXPECT_LT(worst_m, 0.01) << (sphere ? "sphere" : "flat earth");
    }
    GeoCalc::Instance().SetSphericalEarth(spherical);
}

TEST_F(TerrainTest, RadialPointHeightsTakeTheExtentAndBearingFromTheSettings)
{
    // Terrain = distance from the site in metres, on 3" nodes.
    const double sLat = 40.0, sLon = -105.0;
    Install(2, 3, [=](double lat, double lon) -> std::optional<double> {
        return GeoCalc::Instance().Distance(sLat, sLon, lat, lon) * 1000;
    });
    struct Case {
        const char* fmtv;
        int mode;
        float bearing;
        double first_km;
    };
    // Without a stored segment the mode's own (47 CFR 73.313(d) FM, 73.684(d) TV).
    const Case cases[] = {{nullptr, ModeFM, -90.0f, 3.0}, {nullptr, ModeTV, -90.0f, 3.2}, {"0", ModeFM, 725.0f, 3.2},
                          {"1", ModeTV, 360.0f, 3.0}};
    for (const Case& c : cases) {
        Globals().gProgramMode = c.mode;
        if (c.fmtv)
            Set("Con_FMTV", c.fmtv);
        const std::vector<float> h = GetRadialPointHeights(sLat, sLon, c.bearing, 4, 2);
        ASSERT_EQ(h.size(), 4u);
        EXPECT_NEAR(h[0], c.first_km * 1000, 60) << c.bearing;
    }
    Set("Con_NumPoints", "4");
    Set("Con_FMTV", "0");
    // Mean of 3.2, 7.5, 11.8, 16.1 km: the segment's middle, 9.65 km.
    EXPECT_NEAR(CalcOneRadial(sLat, sLon, 0.0f, 2), 9650.0f, 60.0f);
}

TEST_F(TerrainTest, OneMissingPointPullsTheRadialMeanBelowMinus999)
{
    Install(2, 3, [](double lat, double) -> std::optional<double> {
        if (lat > 40.01)
            return std::nullopt;
        return 100.0;
    });
    EXPECT_LT(CalcOneRadial(40.0, -105.0, 0.0f, 2), -999.0f);
}

TEST_F(TerrainTest, TerrainArrayFileNameFollowsSiteSpacingAndSource)
{
    EXPECT_EQ(TerrainArrayFileName(17, 40.5, -105.25, 3, 3, 8), QStringLiteral("_017W0312630N0304860.NED3"));
    struct Case {
        double lat, lon;
        int kind;
        const char* want;
    };
    const Case cases[] = {
        {0.0, 0.0, 2, "_017E0300000N0300000.USGS"},
        {-10.0, 10.0, 1, "_017E0301200S0301200.NGDC"},
        {40.5, -105.25 - 0.5 / 120 + 1e-12, 3, "_017W0312630N0304860._FCC"},  // 12630.5 to even
        {40.5, -105.25 - 1.5 / 120, 3, "_017W0312632N0304860._FCC"},          // 12631.5 to even
        {40.5, -105.25, 7, "_017W0312630N0304860.NED1"},
        {40.5, -105.25, 9, "_017W0312630N0304860.SRT1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TerrainArrayFileName(17, c.lat, c.lon, 3, 3, c.kind), QString::fromLatin1(c.want));
}

TEST_F(TerrainTest, TerrainArrayIsSampledCachedAndReadBack)
{
    auto g = Install(2, 3, [](double lat, double lon) -> std::optional<double> {
        if (std::fabs(lat - 40.0) < 0.5 / 1200 && std::fabs(lon + 105.0) < 0.5 / 1200)
            return -500;
        return std::nearbyint(lat * 1200) - 48000 + 10;
    });
    TerrainGrid grid;
    ASSERT_TRUE(GetTerrainArray(40.0, -105.0, 2.0f, grid, *g));
    ASSERT_GT(grid.nLat(), 10);
    ASSERT_GT(grid.nLon(), 10);
    EXPECT_LT(grid.lats[1], grid.lats[static_cast<std::size_t>(grid.nLat())]);  // row 1 south
    EXPECT_LT(grid.lons[1], grid.lons[static_cast<std::size_t>(grid.nLon())]);  // column 1 west
    const QString file = QDir(Globals().gCacheFolder).filePath(TerrainArrayFileName(2, 40.0, -105.0, 3, 3, 2));
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(QFileInfo(file).size(), 4 + 8 * (grid.nLat() + grid.nLon()) + 4 * grid.nLat() * grid.nLon());
    const long before = g->reads.load();
    TerrainGrid again;
    ASSERT_TRUE(GetTerrainArray(40.0, -105.0, 2.0f, again, *g));
    EXPECT_EQ(g->reads.load(), before);  // read back without terrain reads
    EXPECT_EQ(again.heights, grid.heights);
    EXPECT_EQ(again.lats, grid.lats);
}

// A 3" tile of voids but one post, sampled into a small terrain grid over the
// program's own readers of the shipped folders (none of the other sources
// installed): each void asks the other sources for a height, and their
// folders are looked at once for the request, not once for each void, and
// none is listed; the grid is the post's height throughout.
TEST_F(TerrainTest, AGridOfVoidsLooksAtTheOtherSourcesFoldersOnceNotOncePerVoid)
{
    namespace fs = std::filesystem;
    modPropagation::ResetTerrainReaders();   // the readers over the folders, not the test's own
    const fs::path shipped = path("res/terrain").toStdString();
    fs::create_directories(shipped);
    // N40W105: row 0 north, column 0 west; the one post at 40.2075 N, 104.6992 W.
    constexpr int kPosts = 1201, kRow = 951, kCol = 361;
    constexpr std::int16_t kHeight = 1634;
    std::vector<unsigned char> tile(2u * kPosts * kPosts);
    for (std::size_t i = 0; i < tile.size(); i += 2) {
        tile[i] = 0x80;   // -32768, a void
        tile[i + 1] = 0x00;
    }
    const std::size_t at = 2u * (static_cast<std::size_t>(kRow) * kPosts + kCol);
    tile[at] = static_cast<unsigned char>(kHeight >> 8);
    tile[at + 1] = static_cast<unsigned char>(kHeight & 0xff);
    {
        QFile f(QString::fromStdString((shipped / "N40W105.hgt").string()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(reinterpret_cast<const char*>(tile.data()), static_cast<qint64>(tile.size())),
                  static_cast<qint64>(tile.size()));
    }
    // Folders last changed long ago: one changed within the last moments is
    // also listed at each request (a change in the same clock tick may leave
    // its times as they were).
    for (const fs::path& f : {shipped, shipped.parent_path(), fs::path(path("user").toStdString())})
        fs::last_write_time(f, fs::file_time_type::clock::now() - std::chrono::hours(1));
    const double lat = 40.0 + (kPosts - 1 - kRow) / 1200.0, lon = -105.0 + kCol / 1200.0;

    const RasterGrid* reader = TerrainReaderFor(2);
    ASSERT_NE(reader, nullptr);
    ASSERT_TRUE(reader->IsOpen());
    const TerrainFolderLooks before = TerrainFolderLookCount();
    TerrainGrid grid;
    int step = 0;
    const bool filled = SampleTerrainArray(lat, lon, 0.5f, grid, *reader, step);
    const TerrainFolderLooks after = TerrainFolderLookCount();
    ASSERT_GT(grid.nLat() * grid.nLon(), 100);
    // The 3", 1", GLOBE and FCC folders, the user's and the shipped: eight.
    EXPECT_LE(after.looks - before.looks, 8u) << after.looks - before.looks;
    EXPECT_EQ(after.listings - before.listings, 0u);
    EXPECT_TRUE(filled);
    EXPECT_EQ(std::count(grid.heights.begin(), grid.heights.end(), static_cast<float>(kHeight)),
              static_cast<std::ptrdiff_t>(grid.heights.size()));
}

TEST_F(TerrainTest, CachedGridOffTheReadersPostsIsSampledAgain)
{
    // A grid cached by an earlier version started half a post off the
    // reader's nodes: it is not reused, but sampled again and rewritten.
    auto g = Install(2, 3, [](double lat, double) -> std::optional<double> { return std::nearbyint(lat * 1200) - 48000; });
    TerrainGrid grid;
    ASSERT_TRUE(GetTerrainArray(40.0, -105.0, 2.0f, grid, *g));
    const QString file = QDir(Globals().gCacheFolder).filePath(TerrainArrayFileName(2, 40.0, -105.0, 3, 3, 2));
    TerrainGrid shifted = grid;
    for (double& lon : shifted.lons)
        lon += 1.5 / 3600.0;
    for (double& lat : shifted.lats)
        lat += 1.5 / 3600.0;
    ASSERT_TRUE(QFile::remove(file));
    PutTerrainArrayInFile(file, shifted);
    TerrainGrid again;
    ASSERT_TRUE(GetTerrainArray(40.0, -105.0, 2.0f, again, *g));
    EXPECT_EQ(again.lons, grid.lons);
    EXPECT_EQ(again.lats, grid.lats);
    EXPECT_EQ(again.heights, grid.heights);
    TerrainGrid stored;
    ASSERT_TRUE(GetTerrainArrayFromFile(file, stored));
    EXPECT_EQ(stored.lats, grid.lats);
}

TEST_F(TerrainTest, TerrainArrayFileLayoutAndLengthCheck)
{
    TerrainGrid g;
    g.Resize(4, 3);
    for (int r = 1; r <= 3; ++r)
        g.lats[static_cast<std::size_t>(r)] = 40 + r;
    for (int c = 1; c <= 4; ++c)
        g.lons[static_cast<std::size_t>(c)] = -105 + c;
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 4; ++c)
            g.at(c, r) = static_cast<float>(10 * r + c);
    const QString file = path("cache/grid");
    PutTerrainArrayInFile(file, g);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    f.close();
    ASSERT_EQ(b.size(), 108);
    // Counts, first latitude, first longitude, first and last elevations.
    EXPECT_EQ(static_cast<std::uint8_t>(b[0]), 3);
    EXPECT_EQ(static_cast<std::uint8_t>(b[2]), 4);
    double d = 0;
    float v = 0;
    std::memcpy(&d, b.constData() + 4, 8);
    EXPECT_EQ(d, 41.0);
    std::memcpy(&d, b.constData() + 4 + 24, 8);
    EXPECT_EQ(d, -104.0);
    std::memcpy(&v, b.constData() + 60, 4);
    EXPECT_EQ(v, 11.0f);
    std::memcpy(&v, b.constData() + 104, 4);
    EXPECT_EQ(v, 34.0f);
    // Never rewritten.
    TerrainGrid other = g;
    other.at(1, 1) = 999;
    PutTerrainArrayInFile(file, other);
    TerrainGrid back;
    ASSERT_TRUE(GetTerrainArrayFromFile(file, back));
    EXPECT_EQ(back.at(1, 1), 11.0f);
    EXPECT_EQ(back.lons, g.lons);
    // A file shorter than its counts, or with no rows, reads as missing.
    for (const QByteArray& bad : {b.left(100), QByteArray::fromHex("00000400")}) {
        QFile w(path("cache/bad"));
        ASSERT_TRUE(w.open(QIODevice::WriteOnly | QIODevice::Truncate));
        w.write(bad);
        w.close();
        EXPECT_FALSE(GetTerrainArrayFromFile(path("cache/bad"), back));
    }
    EXPECT_FALSE(GetTerrainArrayFromFile(path("cache/none"), back));
}

TEST_F(TerrainTest, FixBadPointsFillsInnerEdgeAndCornerHoles)
{
    struct Case {
        const char* what;
        int cols, rows;
        std::vector<std::pair<int, int>> bad;
        bool want;
    };
    const Case cases[] = {
        {"five points wide", 5, 8, {{2, 2}}, false},
        {"inner hole", 7, 7, {{3, 3}, {3, 4}}, true},
        {"edges and corners", 7, 6, {{0, 0}, {6, 5}, {0, 3}, {3, 0}, {1, 0}, {6, 4}}, true},
        {"no holes", 6, 6, {}, true},
    };
    for (const Case& c : cases) {
        std::vector<float> h(static_cast<std::size_t>(c.cols * c.rows), 50.0f);
        for (auto [i, j] : c.bad)
            h[static_cast<std::size_t>(i + c.cols * j)] = -9999.0f;
        EXPECT_EQ(FixBadPts(h, c.cols, c.rows), c.want) << c.what;
        if (c.want) {
            for (float v : h)
                EXPECT_FLOAT_EQ(v, 50.0f) << c.what;
        }
    }
    // Every inner point bad and nothing usable around: False after one sweep.
    std::vector<float> all(36, -9999.0f);
    EXPECT_FALSE(FixBadPts(all, 6, 6));
    // A point of exactly -1000 is neither bad nor a neighbour.
    std::vector<float> wall(49, 10.0f);
    wall[3 + 7 * 3] = -1000.0f;
    wall[2 + 7 * 2] = -5000.0f;
    EXPECT_TRUE(FixBadPts(wall, 7, 7));
    EXPECT_EQ(wall[3 + 7 * 3], -1000.0f);
    EXPECT_FLOAT_EQ(wall[2 + 7 * 2], 10.0f);
}

namespace {

// The interior passes written as whole-grid sweeps: every pass visits every
// inner point column by column, filling a bad one from its usable neighbours
// (points filled earlier in the pass included) until none is left, or false
// when a pass fills nothing.
bool SweepInterior(std::vector<float>& h, int cols, int rows)
{
    auto at = [&](int i, int j) -> float& { return h[static_cast<std::size_t>(i + cols * j)]; };
    for (;;) {
        bool found = false, filled = false;
        for (int i = 1; i < cols - 1; ++i)
            for (int j = 1; j < rows - 1; ++j) {
                if (!(at(i, j) < -1000.0f))
                    continue;
                found = true;
                float sum = 0;
                int n = 0;
                for (int a = i - 1; a <= i + 1; ++a)
                    for (int b = j - 1; b <= j + 1; ++b)
                        if (at(a, b) > -1000.0f) {
                            sum += at(a, b);
                            ++n;
                        }
                if (n > 0) {
                    at(i, j) = sum / static_cast<float>(n);
                    filled = true;
                }
            }
        if (!found)
            return true;
        if (!filled)
            return false;
    }
}

}  // namespace

TEST_F(TerrainTest, FixBadPointsFillsAsWholeGridSweepsWould)
{
    // Random heights with round and ragged holes, walls of -1000 and NaN
    // posts, on grids whose rims hold no bad points (the rim rules are the
    // table above's); the interior must come out bit for bit as the sweeps
    // leave it, and the answer the same.
    std::mt19937 rng(3);
    std::uniform_real_distribution<float> height(0.0f, 900.0f), unit(0.0f, 1.0f);
    int filledGrids = 0, refused = 0;
    for (int trial = 0; trial < 60; ++trial) {
        const int cols = 6 + trial % 23, rows = 6 + (trial * 7) % 19;
        std::vector<float> h(static_cast<std::size_t>(cols * rows));
        for (float& v : h)
            v = height(rng);
        const int holes = 1 + trial % 4;
        for (int k = 0; k < holes; ++k) {
            const float ci = unit(rng) * cols, cj = unit(rng) * rows, r = 1.0f + unit(rng) * 6.0f;
            for (int i = 1; i < cols - 1; ++i)
                for (int j = 1; j < rows - 1; ++j)
                    if ((i - ci) * (i - ci) + (j - cj) * (j - cj) < r * r && unit(rng) < 0.9f)
                        h[static_cast<std::size_t>(i + cols * j)] = -9999.0f;
        }
        if (trial % 5 == 0)
            h[static_cast<std::size_t>(cols / 2 + cols * (rows / 2))] = -1000.0f;
        if (trial % 7 == 0)
            h[static_cast<std::size_t>(1 + cols * 1)] = std::numeric_limits<float>::quiet_NaN();
        if (trial % 11 == 0)  // a grid with no usable point inside: refused
            for (float& v : h)
                v = -9999.0f;
        std::vector<float> want = h;
        const bool wantOk = SweepInterior(want, cols, rows);
        std::vector<float> got = h;
        const bool ok = FixBadPts(got, cols, rows);
        EXPECT_EQ(ok, wantOk) << trial;
        for (int i = 1; i < cols - 1; ++i)
            for (int j = 1; j < rows - 1; ++j) {
                const float a = got[static_cast<std::size_t>(i + cols * j)];
                const float b = want[static_cast<std::size_t>(i + cols * j)];
                ASSERT_TRUE(a == b || (std::isnan(a) && std::isnan(b))) << trial << " " << i << " " << j;
            }
        (ok ? filledGrids : refused)++;
    }
    EXPECT_GT(filledGrids, 40);
    EXPECT_GT(refused, 0);
}

namespace {

using Points = std::vector<std::pair<double, double>>;

// Points around (lat0, lon0) on a reader of spacing s degrees: scattered ones, those of 24
// radials, and the awkward ones: on node rows and columns, on nodes, half a step between
// them, a hair off those, and beyond a tile's edge.
Points AwkwardPoints(double lat0, double lon0, double s)
{
    Points p;
    std::mt19937 rng(20261218);
    std::uniform_real_distribution<double> off(-0.2, 0.2);
    for (int k = 0; k < 20000; ++k)
        p.emplace_back(lat0 + off(rng), lon0 + off(rng));
    for (int b = 0; b < 24; ++b) {
        std::vector<double> lats, lons;
        GetRadialArray(lat0, lon0, 300, 16.0f, 15.0f * static_cast<float>(b) + 7.3f, lats, lons);
        for (std::size_t k = 0; k < lats.size(); ++k)
            p.emplace_back(lats[k], lons[k]);
    }
    const double n0 = std::nearbyint(lat0 / s), m0 = std::nearbyint(lon0 / s);
    const double offsets[] = {0.0, 0.5, 0.25, 1e-12, -1e-12, 0.5 + 1e-12, 0.5 - 1e-12, 1e-7, -1e-7, 0.5 + 1e-8};
    for (int k = -3; k <= 3; ++k)
        for (const double fy : offsets)
            for (const double fx : offsets)
                p.emplace_back((n0 + k + fy) * s, (m0 - 2 * k + fx) * s);
    for (int k = 0; k < 50; ++k) {
        p.emplace_back((n0 + k) * s, lon0 + off(rng));          // on a row
        p.emplace_back(lat0 + off(rng), (m0 - k) * s);          // on a column
    }
    return p;
}

// FccElevation's own value for every point, to the bit.
void ExpectFccElevations(const RasterGrid& reader, std::int16_t code, const Points& points, const char* what)
{
    FccPointReader fast(reader, code);
    int differ = 0, marks = 0;
    for (const auto& [lat, lon] : points) {
        int s1 = 0, s2 = 0;
        const float want = FccElevation(reader, code, lat, lon, s1);
        const float got = fast.At(lat, lon, s2);
        marks += want < -500.0f ? 1 : 0;
        std::uint32_t a = 0, b = 0;
        std::memcpy(&a, &want, 4);
        std::memcpy(&b, &got, 4);
        if (a != b && ++differ <= 5)
            ADD_FAILURE() << what << ": " << std::setprecision(17) << lat << ", " << lon << " gives " << got
                          << " for " << want;
    }
    EXPECT_EQ(differ, 0) << what;
    EXPECT_LT(marks, static_cast<int>(points.size()) / 2) << what << ": mostly terrain, not marks";
}

}  // namespace

// The average terrain reads its points through FccPointReader: every point gives the
// FCC method's elevation exactly as FccElevation gives it, on the shipped SRTM tiles (in
// the valley, on the mountains, at a tile's edge with nothing beyond), on a tile with voids,
// heights no land has and sea level, on readers of other kinds, near 0 degrees and on the
// sphere.
TEST_F(TerrainTest, PointReaderGivesTheFccElevationOfEveryPoint)
{
    auto srtm = std::make_shared<TerrainReader2>();
    ASSERT_TRUE(srtm->Open(std::filesystem::path(ORBALYX_DATA_DIR) / "terrain", {}));

    // N10E020: rough terrain with a void every 97th post, a band of sea level and a
    // run of 9,500 m posts (read as voids).
    const std::filesystem::path folder = path("tile").toStdString();
    std::filesystem::create_directories(folder);
    {
        std::string bytes(1201u * 1201u * 2u, '\0');
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> rough(0, 40);
        for (int r = 0; r < 1201; ++r)
            for (int c = 0; c < 1201; ++c) {
                int v = 200 + (r * 3 + c * 5) % 700 + rough(rng);
                if ((r * 1201 + c) % 97 == 0)
                    v = -32768;
                else if (r > 590 && r < 610)
                    v = -500;
                else if (c == 650 && r > 560 && r < 640)
                    v = 9500;
                const auto u = static_cast<std::uint16_t>(v);
                const std::size_t o = (static_cast<std::size_t>(r) * 1201 + static_cast<std::size_t>(c)) * 2;
                bytes[o] = static_cast<char>(u >> 8);
                bytes[o + 1] = static_cast<char>(u & 0xFF);
            }
        QFile f(QString::fromStdString((folder / "N10E020.hgt").string()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
    }
    auto tile = std::make_shared<TerrainReader2>();
    ASSERT_TRUE(tile->Open(folder, {}));
    auto hills = [](double lat, double lon) {
        return std::optional<double>(300 + 150 * std::sin(lat * 37) * std::cos(lon * 23) + 40 * std::sin(lat * 211));
    };
    auto function3 = std::make_shared<FunctionGrid>(3, 2, hills);
    auto function1 = std::make_shared<FunctionGrid>(1, 9, hills);
    SetTerrainReader(2, srtm);

    ExpectFccElevations(*srtm, 2, AwkwardPoints(46.5, -121.5, 3.0 / 3600), "Cowlitz valley");
    ExpectFccElevations(*srtm, 2, AwkwardPoints(44.27, -71.30, 3.0 / 3600), "Mount Washington");
    ExpectFccElevations(*srtm, 2, AwkwardPoints(46.12, -121.88, 3.0 / 3600), "south-west corner of N46W122");
    SetTerrainReader(2, tile);
    ExpectFccElevations(*tile, 2, AwkwardPoints(10.5, 20.5, 3.0 / 3600), "voids, sea and damage");
    SetTerrainReader(2, function3);
    ExpectFccElevations(*function3, 2, AwkwardPoints(40.1, -100.2, 3.0 / 3600), "another kind of reader");
    ExpectFccElevations(*function3, 2, AwkwardPoints(0.0004, -0.0004, 3.0 / 3600), "at 0 N 0 E");
    SetTerrainReader(9, function1);
    ExpectFccElevations(*function1, 9, AwkwardPoints(40.1, -100.2, 1.0 / 3600), "one-second nodes");

    SetTerrainReader(2, srtm);
    const bool spherical = GeoCalc::Instance().SphericalEarth();
    GeoCalc::Instance().SetSphericalEarth(true);
    ExpectFccElevations(*srtm, 2, AwkwardPoints(46.5, -121.5, 3.0 / 3600), "sphere");
    GeoCalc::Instance().SetSphericalEarth(spherical);
}

// Radials laid out side by side are the radials laid out one by one, to the bit, on both
// earth models, for a number of radials that does not fill the last group.
TEST_F(TerrainTest, RadialsSideBySideAreTheRadialsOneByOne)
{
    const bool spherical = GeoCalc::Instance().SphericalEarth();
    for (const bool sphere : {false, true}) {
        GeoCalc::Instance().SetSphericalEarth(sphere);
        std::vector<RadialStart> starts;
        for (int r = 0; r < 13; ++r)
            starts.push_back({44.2706 + 0.013 * r, -71.3033 - 0.007 * r, 27.7f * static_cast<float>(r) + 0.3f});
        for (const std::int16_t n : {std::int16_t{300}, std::int16_t{1}, std::int16_t{7}}) {
            std::vector<double> lats, lons;
            GetRadialArrays(starts, n, 13.0f, lats, lons);
            ASSERT_EQ(lats.size(), starts.size() * static_cast<std::size_t>(n));
            for (std::size_t r = 0; r < starts.size(); ++r) {
                std::vector<double> one, oneLon;
                GetRadialArray(starts[r].lat, starts[r].lon, n, 13.0f, starts[r].bearing, one, oneLon);
                const std::size_t at = r * static_cast<std::size_t>(n);
                EXPECT_EQ(std::memcmp(one.data(), lats.data() + at, one.size() * sizeof(double)), 0)
                    << (sphere ? "sphere" : "flat") << " radial " << r << " of " << n;
                EXPECT_EQ(std::memcmp(oneLon.data(), lons.data() + at, oneLon.size() * sizeof(double)), 0)
                    << (sphere ? "sphere" : "flat") << " radial " << r << " of " << n;
            }
        }
    }
    GeoCalc::Instance().SetSphericalEarth(spherical);
    std::vector<double> lats, lons;
    const RadialStart one[] = {{40.0, -105.0, 10.0f}};
    EXPECT_THROW(GetRadialArrays(one, 0, 13.0f, lats, lons), std::domain_error);
}

// Beside a void row (tests/testmain/VoidRowTile.h) a point whose interpolation nodes hold
// the void is a void by every lookup: the FCC method's four corners (FccElevation, the
// point reader of the radials, GetFCCAMSL), Akima's nine nodes (GetAMSL, the profile's and
// the site's elevation), never a blend of the -9998 mark weighted 0.1 (700 x 0.9 - 9998 x
// 0.1 = -369.8 m). Points whose nodes are all heights are those heights.
TEST_F(TerrainTest, APointLeaningOnAVoidPostIsAVoidByEveryLookup)
{
    using namespace voidrowtile;
    voidrowtile::Write(path("voidrow").toStdString());
    auto tile = std::make_shared<TerrainReader2>();
    ASSERT_TRUE(tile->Open(path("voidrow").toStdString(), {}));
    SetTerrainReader(2, tile);
    constexpr float V = kVoidCell;
    const double inBand = kBandLon + 0.3 * kStep_deg, beyond = kBandLon + 60.3 * kStep_deg;
    struct Case {
        const char* what;
        double steps;   // north of the void row, in posts
        double lon;
        float fcc, akima;
    } cases[] = {
        {"0.9 of a step north", 0.9, inBand, V, V},
        {"0.9 of a step south", -0.9, inBand, V, V},
        {"on the row north of it", 1.0, inBand, kNorth_m, V},
        {"1.4 steps north", 1.4, inBand, kNorth_m, V},
        {"2.6 steps north", 2.6, inBand, kNorth_m, kNorth_m},
        {"1.2 steps south", -1.2, inBand, kSouth_m, V},
        {"2.7 steps south", -2.7, inBand, kSouth_m, kSouth_m},
        {"0.9 of a step south beyond the band", -0.9, beyond, kNorth_m, kNorth_m},
    };
    FccPointReader points(*tile, 2);
    for (const Case& c : cases) {
        const double lat = kVoidLat + c.steps * kStep_deg;
        int step = 0;
        const auto expect = [&c](float got, float want, const char* by) {
            if (want == kVoidCell)
                EXPECT_EQ(got, kVoidCell) << c.what << " by " << by;
            else
                EXPECT_NEAR(got, want, 1e-3) << c.what << " by " << by;
        };
        expect(FccElevation(*tile, 2, lat, c.lon, step), c.fcc, "FccElevation");
        expect(points.At(lat, c.lon, step), c.fcc, "the point reader");
        expect(GetFCCAMSL(lat, c.lon, 2), c.fcc, "GetFCCAMSL");
        expect(GetAMSL(lat, c.lon, 2), c.akima, "GetAMSL");
    }
    // A corner beyond every source's data is no data, not a blend with -9999: 0.1 of a
    // step beyond the tile's north edge, 41 N, with no tile beyond it.
    int step = 0;
    EXPECT_EQ(FccElevation(*tile, 2, 41.0 + 0.1 * kStep_deg, inBand, step), kNoData);
    EXPECT_EQ(points.At(41.0 + 0.1 * kStep_deg, inBand, step), kNoData);
}

// A point whose corners mix a void post of the tile with a corner beyond every source's
// data reads no data (the tile to install is the more useful word), never the void,
// whichever corners hold which: 0.1 of a step beyond each edge of a tile whose edge rows
// and columns are void over a band.
TEST_F(TerrainTest, CornersMixingAVoidWithNoDataReadNoDataInEveryOrder)
{
    namespace fs = std::filesystem;
    const fs::path folder = path("edgevoids").toStdString();
    fs::create_directories(folder);
    constexpr int kN = 1201;
    const auto band = [](int k) { return k >= 500 && k <= 700; };
    std::string bytes(static_cast<std::size_t>(kN) * kN * 2, '\0');
    for (int r = 0; r < kN; ++r)
        for (int c = 0; c < kN; ++c) {
            const bool edgeVoid = ((r == 0 || r == kN - 1) && band(c)) || ((c == 0 || c == kN - 1) && band(r));
            const auto u = static_cast<std::uint16_t>(edgeVoid ? -32768 : 800);
            const std::size_t o = (static_cast<std::size_t>(r) * kN + static_cast<std::size_t>(c)) * 2;
            bytes[o] = static_cast<char>(u >> 8);
            bytes[o + 1] = static_cast<char>(u & 0xFF);
        }
    std::ofstream(folder / "N40W105.hgt", std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    auto tile = std::make_shared<TerrainReader2>();
    ASSERT_TRUE(tile->Open(folder.string(), {}));
    SetTerrainReader(2, tile);
    const double s = 1.0 / 1200, inBand = 600.3 * s;
    struct Case {
        const char* edge;
        double lat, lon;
    } cases[] = {
        {"north (no data at NW and NE, voids at SW and SE)", 41.0 + 0.1 * s, -105.0 + inBand},
        {"south (voids at NW and NE, no data at SW and SE)", 40.0 - 0.1 * s, -105.0 + inBand},
        {"west (no data at NW and SW, voids at NE and SE)", 41.0 - inBand, -105.0 - 0.1 * s},
        {"east (voids at NW and SW, no data at NE and SE)", 41.0 - inBand, -104.0 + 0.1 * s},
    };
    FccPointReader points(*tile, 2);
    for (const Case& c : cases) {
        int step = 0;
        EXPECT_EQ(FccElevation(*tile, 2, c.lat, c.lon, step), kNoData) << c.edge << " by FccElevation";
        EXPECT_EQ(points.At(c.lat, c.lon, step), kNoData) << c.edge << " by the point reader";
        EXPECT_EQ(GetFCCAMSL(c.lat, c.lon, 2), kNoData) << c.edge << " by GetFCCAMSL";
    }
    // Inside the tile beside the same voids the point is a void.
    int step = 0;
    EXPECT_EQ(FccElevation(*tile, 2, 41.0 - 0.1 * s, -105.0 + inBand, step), kVoidCell);
}

// The points per radial are the stored text read whole, or the default 300 (logged once); before,
// "2OOO" was 2 points and "5abc" 5.
TEST_F(TerrainTest, PointsPerRadialAreTheWholeStoredTextOrTheDefault)
{
    struct Case {
        const char* stored;
        int points;
    };
    const Case cases[] = {{"2OOO", 300}, {"00x10", 300}, {"5abc", 300}, {"+37", 37},  {" \t37 ", 37},
                          {"1e-400", 300}, {"1e400", 300}, {"12,5", 300}, {"3.7e1", 37}, {"36.5", 36}};
    for (const Case& c : cases) {
        Set("Con_NumPoints", c.stored);
        EXPECT_EQ(PointsSetting(300), c.points) << c.stored;
        EXPECT_EQ(RoundHalfEven(ContourNumber(QStringLiteral("Con_NumPoints"), 300)), c.points) << c.stored;
    }
}
