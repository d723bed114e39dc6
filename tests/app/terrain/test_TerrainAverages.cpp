// HAAT on 8 radials, average terrain on 360 radials with its cache, distance
// to a contour, field-strength conversions and the database definitions.
#include "TerrainFixture.h"

#include "app/core/BinHead.h"
#include "app/terrain/TerrainUi.h"
#include "app/terrain/windows/HaatDialog.h"
#include "app/core/modBinDB.h"
#include "components/curves/Model.h"
#include "platform/geodata/TerrainReader.h"
#include "platform/tools/Archiver.h"
#include "platform/tools/DatumShift.h"
#include "platform/tools/FileTools.h"
#include "tests/testmain/VoidRowTile.h"
#include "tests/platform/tools/NadconPair.h"

#include <QLocale>
#include <QTextStream>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

using namespace modPropagation;

namespace {

constexpr double kSiteLat = 40.0, kSiteLon = -105.0;

// Terrain made of eight 45-degree sectors around the site, each flat at its
// own elevation; nullopt (no data) where the sector says so.
FunctionGrid::Fn Sectors(std::array<std::optional<double>, 8> elev, int limitedSector = -1, double limit_km = 0)
{
    return [=](double lat, double lon) -> std::optional<double> {
        double d = 0, brg = 0;
        GeoCalc::Instance().RangeBearing(kSiteLat, lon, lat, kSiteLon, d, brg);
        const int k = static_cast<int>(std::nearbyint(brg / 45.0)) % 8;
        if (k == limitedSector && d > limit_km)
            return std::nullopt;
        return elev[static_cast<std::size_t>(k)];
    };
}

std::array<HATRadInfo, 12> Preset(int points = 300)
{
    std::array<HATRadInfo, 12> r{};
    for (auto& x : r) {
        x.Valid = -1;
        x.NumPoints = static_cast<std::int16_t>(points);
    }
    return r;
}

// The site due north of the void row of tests/testmain/VoidRowTile.h, on 104.5 W, whose
// radial point k (of P over start_km + length_km) on the 180-degree radial lies `steps`
// posts north of the void row: by hand on the 47 CFR 73.208(c) earth the program's FM and
// TV radials lie on, a degree of latitude being KPD_lat = 111.13209 - 0.56605 cos 2ML +
// 0.00120 cos 4ML km at the mean latitude ML.
double SiteNorthOfTheVoidRow(double start_km, double length_km, int P, int k, double steps)
{
    const double lat = voidrowtile::kVoidLat + steps * voidrowtile::kStep_deg;
    const double d_km = start_km + length_km * k / (P - 1);
    double site = lat + d_km / 111.0;
    for (int i = 0; i < 6; ++i) {
        const double ml = (site + lat) / 2 * M_PI / 180;
        site = lat + d_km / (111.13209 - 0.56605 * std::cos(2 * ml) + 0.00120 * std::cos(4 * ml));
    }
    return site;
}

}  // namespace

// HAAT of a site 10 km north of a void row, 37 points a radial, its 180-degree radial's
// point 20 (index 19) 0.9 of a post north of the void: that point is a void and counts in
// nothing. By hand: points 1-19 over 700 m, 21-37 over 500 m, so the radial's mean is
// (19 x 700 + 17 x 500) / 36 = 605.56 m, its lowest 500 m; the seven other radials see
// 700 m, so the site's average terrain is (7 x 700 + 605.56) / 8 = 688.19 m. FM's radials
// (3 to 16 km) and TV's (3.2 to 16.1 km) alike.
TEST_F(TerrainTest, HaatBesideAVoidRowCountsTheUsablePointsOnly)
{
    using namespace voidrowtile;
    voidrowtile::Write(path("voidrow").toStdString());
    auto tile = std::make_shared<TerrainReader2>();
    ASSERT_TRUE(tile->Open(path("voidrow").toStdString(), {}));
    SetTerrainReader(2, tile);
    Set("Con_NumPoints", "37");
    Set("Con_CalcMeth", "1");
    const double south = (19 * 700.0 + 17 * 500.0) / 36;
    struct Case {
        const char* what;
        ProgramMode mode;
        double start_km, length_km;
    } cases[] = {{"FM", ModeFM, 3.0, 13.0}, {"TV", ModeTV, 3.2, 12.9}};
    for (const Case& c : cases) {
        Globals().gProgramMode = c.mode;
        const double lat = SiteNorthOfTheVoidRow(c.start_km, c.length_km, 37, 19, 0.9);
        auto rads = Preset(37);
        std::int16_t n = 8;
        const float site = HAT_N_RadsSilent(lat, kBandLon, *tile, n, rads);
        const HATRadInfo& r180 = rads[4];
        EXPECT_EQ(r180.Heights[19], kVoidCell) << c.what;
        EXPECT_FLOAT_EQ(r180.Heights[18], kNorth_m) << c.what;
        EXPECT_FLOAT_EQ(r180.Heights[20], kSouth_m) << c.what;
        EXPECT_EQ(r180.MinHeight, kSouth_m) << c.what;
        EXPECT_EQ(r180.MaxHeight, kNorth_m) << c.what;
        EXPECT_NEAR(r180.AvgHeight, south, 1e-3) << c.what;
        EXPECT_EQ(r180.Valid, -1) << c.what;
        for (const std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 7u})
            EXPECT_NEAR(rads[i].AvgHeight, kNorth_m, 1e-3) << c.what << " radial " << i;
        EXPECT_NEAR(site, (7 * 700.0 + south) / 8, 1e-3) << c.what;
    }
}

// The 360 radials of a contour by the FCC method, over the same void: a point leaning on
// it stops the averages (as a point amid voids does), so no radial holds a part of -9998,
// nothing is cached, and the user is told the tiles have voids where the radials run.
TEST_F(TerrainTest, ContourRadialsStopAtAPointLeaningOnAVoid)
{
    using namespace voidrowtile;
    voidrowtile::Write(path("voidrow").toStdString());
    auto tile = std::make_shared<TerrainReader2>();
    ASSERT_TRUE(tile->Open(path("voidrow").toStdString(), {}));
    SetTerrainReader(2, tile);
    Set("Con_NumPoints", "37");
    Set("Con_CalcMeth", "1");
    ResetTerrainUi();
    QStringList told;
    TerrainUi().notice = [&told](const QString& text) { told << text; };
    const double lat = SiteNorthOfTheVoidRow(3.0, 13.0, 37, 19, 0.9);
    const QStringList cached = QDir(Globals().gCacheFolder).entryList(QDir::Files);
    std::array<float, 360> avg{};
    std::int16_t count = 360;
    EXPECT_FALSE(CalcRadials(lat, kBandLon, count, avg, 2));
    // The radials north of the band's reach were averaged before the stop: 700 m.
    for (int i = 0; i <= 90; ++i)
        EXPECT_NEAR(avg[static_cast<std::size_t>(i)], kNorth_m, 1e-3) << i;
    EXPECT_EQ(QDir(Globals().gCacheFolder).entryList(QDir::Files), cached);
    // The same averaging over eight radials, where the 180-degree radial alone meets the
    // void, at the one point 0.9 of a post beside it: that point stops them as well.
    auto eight = PrepareRadials(lat, kBandLon, 8, 2, QString(), 'f');
    eight->Compute();
    EXPECT_FALSE(eight->Succeeded());
    std::array<float, 360> eightAvg{};
    EXPECT_FALSE(eight->Finish(eightAvg));
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(eightAvg[static_cast<std::size_t>(i)], kNorth_m, 1e-3) << i;
    FlushTerrainNotices();
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(QStringLiteral("voids"))) << told[0].toStdString();
    ResetTerrainUi();
}

TEST_F(TerrainTest, HaatReproducesThe73_313WorkedExamples)
{
    // 47 CFR 73.313(d)(4): radial HAATs 120, 255, 185, 90, -10, -85, 40, 85 m
    // for 0..315 degrees; (i) 85 m; (ii) 0-degree radial over sea water (no
    // terrain data here) 80 m; (iii) the 90-degree radial only to 10 km, its
    // 3-10 km part 105 m above average terrain: 75 m.
    const double amsl = 300;
    const double haat[8] = {120, 255, 185, 90, -10, -85, 40, 85};
    std::array<std::optional<double>, 8> base;
    for (int k = 0; k < 8; ++k)
        base[static_cast<std::size_t>(k)] = amsl - haat[k];
    auto noNorth = base;
    noNorth[0] = std::nullopt;
    auto shortEast = base;
    shortEast[2] = amsl - 105;
    struct Case {
        const char* what;
        FunctionGrid::Fn terrain;
        double want;
    };
    const Case cases[] = {
        {"(i)", Sectors(base), 85},
        {"(ii)", Sectors(noNorth), 80},
        {"(iii)", Sectors(shortEast, 2, 10.0), 75},
    };
    for (const Case& c : cases) {
        auto reader = Install(2, 3, c.terrain);
        auto rads = Preset();
        std::int16_t n = 8;
        const float hat = HAT_N_RadsSilent(kSiteLat, kSiteLon, *reader, n, rads);
        EXPECT_NEAR(amsl - hat, c.want, 0.01) << c.what;
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(rads[static_cast<std::size_t>(i)].NumRadials, 8);
        EXPECT_EQ(rads[8].NumRadials, 0);  // records beyond N untouched
    }
}

TEST_F(TerrainTest, HaatRadialRecordsOfAnEmptyRadialAndTheirGeometry)
{
    Globals().gProgramMode = ModeTV;  // the 47 CFR 73.684(d) segment, 3.2 to 16.1 km
    auto reader = Install(2, 3, Sectors({std::nullopt, 100, 100, 100, 100, 100, 100, 100}));
    auto rads = Preset();
    std::int16_t n = 8;
    EXPECT_NEAR(HAT_N_RadsSilent(kSiteLat, kSiteLon, *reader, n, rads), 100.0f, 1e-3);
    const HATRadInfo& north = rads[0];
    EXPECT_EQ(north.Valid, 0);
    EXPECT_EQ(north.AvgHeight, 0.0f);
    EXPECT_EQ(north.MaxHeight, 0.0f);
    EXPECT_EQ(north.MinHeight, 9000.0f);
    EXPECT_EQ(north.NumPoints, 0);
    EXPECT_LT(north.Heights[0], -500.0f);  // raw values kept
    const HATRadInfo& east = rads[2];
    EXPECT_EQ(east.Valid, -1);
    EXPECT_EQ(east.NumPoints, 300);
    const GeoCalc& geo = GeoCalc::Instance();
    EXPECT_NEAR(geo.Distance(kSiteLat, kSiteLon, east.FirstLat, east.FirstLon), 3.2, 1e-6);
    EXPECT_NEAR(geo.Distance(kSiteLat, kSiteLon, east.LastLat, east.LastLon), 16.1, 1e-3);
    // No radial in use at all.
    auto none = Install(2, 3, [](double, double) { return std::optional<double>(); });
    std::int16_t twelve = 12;
    EXPECT_EQ(HAT_N_RadsSilent(kSiteLat, kSiteLon, *none, twelve, rads), -9999.0f);
    // A point count the record cannot hold is an error with the result 0.
    Set("Con_NumPoints", "301");
    EXPECT_EQ(HAT_N_RadsSilent(kSiteLat, kSiteLon, *reader, n, rads), 0.0f);
    ASSERT_FALSE(msg->asked().empty());
    EXPECT_EQ(msg->asked().back().text.contains(QStringLiteral("Attempt to Continue?")), true);
}

TEST_F(TerrainTest, RadialSegmentIsTheStoredChoiceOrTheModesOwn)
{
    // 47 CFR 73.313(d): FM radials from 3 to 16 km; 73.684(d): TV radials
    // from 3.2 to 16.1 km. Points k = 0..299 at start + k * length / 299, the last at the end.
    auto reader = Install(2, 3, [](double, double) { return std::optional<double>(250); });
    struct Case {
        const char* stored;  // nullptr: no Con_FMTV in the store
        int mode;
        double first_km, last_km;
        const char* service;
    };
    const Case cases[] = {
        {nullptr, ModeFM, 3.0, 16.0, "FM"},
        {nullptr, ModeTV, 3.2, 16.1, "TV"},
        {"0", ModeFM, 3.2, 16.1, "TV"},
        {"1", ModeFM, 3.0, 16.0, "FM"},
        {"1", ModeTV, 3.0, 16.0, "FM"},
    };
    const GeoCalc& geo = GeoCalc::Instance();
    for (const Case& c : cases) {
        Globals().gProgramMode = c.mode;
        if (c.stored)
            Set("Con_FMTV", c.stored);
        EXPECT_STREQ(ReadRadialExtent().service, c.service);
        for (const char* meth : {"0", "1"}) {
            Set("Con_CalcMeth", meth);
            auto rads = Preset();
            std::int16_t n = 8;
            EXPECT_NEAR(HAT_N_RadsSilent(kSiteLat, kSiteLon, *reader, n, rads), 250.0f, 1e-3);
            for (int i = 0; i < 8; ++i) {
                const HATRadInfo& r = rads[static_cast<std::size_t>(i)];
                EXPECT_NEAR(geo.Distance(kSiteLat, kSiteLon, r.FirstLat, r.FirstLon), c.first_km, 1e-6)
                    << (c.stored ? c.stored : "-") << " mode " << c.mode << " radial " << i;
                // The points run on from the first along the bearing: a
                // few centimetres off the straight distance from the site.
                EXPECT_NEAR(geo.Distance(kSiteLat, kSiteLon, r.LastLat, r.LastLon), c.last_km, 1e-4)
                    << (c.stored ? c.stored : "-") << " mode " << c.mode << " radial " << i;
            }
        }
    }
}

TEST_F(TerrainTest, TwelveRadialHaatOverTerrainThatTurnsWithBearing)
{
    // Twelve 30-degree sectors centred on the radials, each flat at its own
    // height: radial i (bearing 30 i) averages its sector's height, and the
    // site's average terrain is their mean, 3,095 / 12 = 257.9167 m.
    const double h[12] = {310, 120, 455, 80, 230, 190, 600, 45, 275, 330, 150, 310};
    auto reader = Install(2, 3, [&h](double lat, double lon) -> std::optional<double> {
        double d = 0, brg = 0;
        GeoCalc::Instance().RangeBearing(kSiteLat, lon, lat, kSiteLon, d, brg);
        return h[static_cast<int>(std::nearbyint(brg / 30.0)) % 12];
    });
    const GeoCalc& geo = GeoCalc::Instance();
    for (const char* meth : {"0", "1"}) {
        Set("Con_CalcMeth", meth);
        auto rads = Preset();
        std::int16_t n = 12;
        EXPECT_NEAR(HAT_N_RadsSilent(kSiteLat, kSiteLon, *reader, n, rads), 3095.0 / 12, 0.01) << meth;
        for (int i = 0; i < 12; ++i) {
            const HATRadInfo& r = rads[static_cast<std::size_t>(i)];
            EXPECT_EQ(r.NumRadials, 12);
            EXPECT_NEAR(r.AvgHeight, h[i], 0.01) << meth << " radial " << i;
            EXPECT_EQ(r.Valid, -1);
            double wantLat = 0, wantLon = 0;
            geo.DestinationPoint(kSiteLat, kSiteLon, wantLat, wantLon, 3.0, 30.0 * i);
            EXPECT_NEAR(r.FirstLat, wantLat, 1e-6) << meth << " radial " << i;
            EXPECT_NEAR(r.FirstLon, wantLon, 1e-6) << meth << " radial " << i;
        }
    }
}

TEST_F(TerrainTest, PlanesGiveTheirHeightAtTheMeanPointDistance)
{
    // Flat: the site's average terrain is the plane. Tilted 10 m/km to the
    // north: each radial averages the plane at the middle of its segment,
    // s + L/2 from the site, and the site value is the plane at the site.
    // Both methods, 3" data.
    const GeoCalc& geo = GeoCalc::Instance();
    auto tilted = [&geo](double lat, double lon) -> std::optional<double> {
        double north = 0, west = 0;
        geo.LocalOffsets(kSiteLat, kSiteLon, lat, lon, north, west);
        return 500 + 10 * north;
    };
    const double dMean = 3.0 + 13.0 / 2.0;  // the FM segment, 3 to 16 km
    float byMethod[2] = {0, 0};
    for (const char* meth : {"0", "1"}) {
        Set("Con_CalcMeth", meth);
        auto flat = Install(2, 3, [](double, double) { return std::optional<double>(123); });
        auto rads = Preset();
        std::int16_t n = 8;
        EXPECT_NEAR(HAT_N_RadsSilent(kSiteLat, kSiteLon, *flat, n, rads), 123.0f, 1e-3) << meth;
        // Same site and source: the flat grid's cache file would answer.
        QDir(path("cache")).removeRecursively();
        QDir().mkpath(path("cache"));
        auto reader = Install(2, 3, tilted);
        rads = Preset();
        const float hat = HAT_N_RadsSilent(kSiteLat, kSiteLon, *reader, n, rads);
        EXPECT_NEAR(hat, 500.0f, 0.3f) << meth;
        for (int i = 0; i < 8; ++i)
            EXPECT_NEAR(rads[static_cast<std::size_t>(i)].AvgHeight, 500 + 10 * dMean * std::cos(i * 45.0 * M_PI / 180), 0.1)
                << meth << " radial " << i;
        byMethod[meth[0] - '0'] = hat;
    }
    EXPECT_NEAR(byMethod[0], byMethod[1], 1.0f);
}

TEST_F(TerrainTest, ClassDistancesOnFlatTerrainAt60dBu)
{
    // 47 CFR 73.211(b)(1): maximum ERP, reference HAAT and class contour
    // distance (km, rounded) of each class.
    struct Case {
        const char* cls;
        float erp_kw;
        float haat_m;
        int km;
    };
    const Case cases[] = {
        {"A", 6, 100, 28},   {"B1", 25, 100, 39},  {"B", 50, 150, 52},   {"C3", 25, 100, 39},
        {"C2", 50, 150, 52}, {"C1", 100, 299, 72}, {"C0", 100, 450, 83}, {"C", 100, 600, 92},
    };
    std::array<float, 360> hat{}, dist{};
    hat.fill(250.0f);
    for (const Case& c : cases) {
        std::array<float, 360> erp{};
        erp.fill(c.erp_kw);
        CalcDistToContour(erp, 0, 60.0, 250, 250.0f + c.haat_m, hat, dist);
        for (int i = 0; i < 360; ++i)
            ASSERT_EQ(std::lround(dist[static_cast<std::size_t>(i)]), c.km) << c.cls << " radial " << i;
    }
    std::array<float, 360> erp{};
    erp.fill(0.0f);
    CalcDistToContour(erp, 0, 60.0, 250, 350.0f, hat, dist);
    EXPECT_EQ(dist[0], 0.001f);
    EXPECT_EQ(dist[359], 0.001f);
}

TEST_F(TerrainTest, FreeSpaceLimitCapsOnlyFreeSpaceDistances)
{
    std::array<float, 360> erp{}, hat{}, dist{};
    erp.fill(1.0f);
    // A level above the curves' first point: the free-space equation answers.
    CalcDistToContour(erp, 0, 99.0, 250, 30.0f, hat, dist);
    ASSERT_EQ(Curves().LastFlag(), "A1");
    ASSERT_GT(dist[0], 1.609344f);
    // The limit is taken as the contour options show its tick: off for "0",
    // "False" and a text that is no flag (its default), on for "1" however
    // written (the window shows " 1" ticked).
    for (const char* v : {"0", "False", "yes"}) {
        Set("Con_LimitFreespace", v);
        CalcDistToContour(erp, 0, 99.0, 250, 30.0f, hat, dist);
        EXPECT_GT(dist[0], 1.609344f) << v;
    }
    for (const char* v : {"1", "1 ", "True"}) {
        Set("Con_LimitFreespace", v);
        CalcDistToContour(erp, 0, 99.0, 250, 30.0f, hat, dist);
        EXPECT_EQ(dist[0], 1.609344f) << v;
    }
    Set("Con_LimitFreespace", "1");
    // A curve distance (flag other than A1) is never capped.
    CalcDistToContour(erp, 0, 60.0, 250, 100.0f, hat, dist);
    EXPECT_GT(dist[0], 10.0f);
}

TEST_F(TerrainTest, RadialAveragesAreCachedUnderTheirSettings)
{
    Globals().gProgramMode = ModeTV;
    auto reader = Install(2, 3, [](double, double) { return std::optional<double>(321); });
    std::array<float, 360> avg{};
    std::int16_t count = 7;
    ASSERT_TRUE(CalcRadials(kSiteLat, kSiteLon, count, avg, 2));
    EXPECT_EQ(count, 360);
    EXPECT_NEAR(avg[0], 321.0f, 1e-3);
    EXPECT_NEAR(avg[359], 321.0f, 1e-3);
    const QString fcc = path("cache/") + RadialArrayFileName(360, kSiteLat, kSiteLon, 300, "TV", 2, 'f');
    EXPECT_TRUE(fcc.endsWith(QStringLiteral("_360W12600N04800300TV.USGSf")));
    ASSERT_TRUE(QFileInfo::exists(fcc));
    EXPECT_EQ(QFileInfo(fcc).size(), 1906);
    // A second call reads the cache, no terrain.
    const long reads = reader->reads.load();
    avg.fill(0);
    ASSERT_TRUE(CalcRadials(kSiteLat, kSiteLon, count, avg, 2));
    EXPECT_EQ(reader->reads.load(), reads);
    EXPECT_NEAR(avg[180], 321.0f, 1e-3);
    // The file name follows the point count used, the extent and the method.
    Set("Con_NumPoints", "50");
    Set("Con_FMTV", "1");
    Set("Con_CalcMeth", "0");
    ASSERT_TRUE(CalcRadials(kSiteLat, kSiteLon, count, avg, 2));
    EXPECT_GT(reader->reads.load(), reads);
    EXPECT_TRUE(QFileInfo::exists(path("cache/") + RadialArrayFileName(360, kSiteLat, kSiteLon, 50, "FM", 2, 's')));
    EXPECT_TRUE(QFileInfo::exists(path("cache/_360W12600N04800050FM.USGSs")));
    // Sources without a reader.
    for (const std::int16_t code : {-1, 4, 5, 6})
        EXPECT_FALSE(CalcRadials(kSiteLat, kSiteLon, count, avg, code)) << code;
    Set("Con_CalcMeth", "1");
    EXPECT_FALSE(CalcRadials(kSiteLat, kSiteLon, count, avg, 0));
}

TEST_F(TerrainTest, ListingRecomputesAndListsEveryRadial)
{
    Set("Con_NumPoints", "4");
    Install(2, 3, [](double, double) { return std::optional<double>(12); });
    std::array<float, 360> avg{};
    std::int16_t count = 360;
    ASSERT_TRUE(CalcRadials(kSiteLat, kSiteLon, count, avg, 2));
    auto reader = Install(2, 3, [](double, double) { return std::optional<double>(40); });
    ASSERT_TRUE(CalcRadials(kSiteLat, kSiteLon, count, avg, 2));
    EXPECT_NEAR(avg[5], 12.0f, 1e-3);  // cached
    ASSERT_TRUE(CalcRadials(kSiteLat, kSiteLon, count, avg, 2, path("list.txt")));
    EXPECT_NEAR(avg[5], 40.0f, 1e-3);  // recomputed
    QFile f(path("list.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_EQ(lines.size(), 1081);  // 360 x 3 lines, each ended by CR LF
    EXPECT_EQ(lines[0], QByteArray("**\r"));
    EXPECT_EQ(lines[1], QByteArray("0\r"));
    EXPECT_EQ(lines[2], QByteArray("40.0, 40.0, 40.0, 40.0\r"));
    EXPECT_EQ(lines[1078], QByteArray("359\r"));
    avg.fill(0);
    ASSERT_TRUE(CalcRadials(kSiteLat, kSiteLon, count, avg, 2));
    EXPECT_NEAR(avg[5], 40.0f, 1e-3);  // the rewritten cache
}

TEST_F(TerrainTest, RadialArrayFileHeadLengthAndRewrite)
{
    std::array<float, 360> v{};
    for (int i = 0; i < 360; ++i)
        v[static_cast<std::size_t>(i)] = static_cast<float>(i) / 2;
    const QString file = path("cache/r");
    ASSERT_TRUE(PutRadialArrayInFile(file, v, 99));
    EXPECT_FALSE(PutRadialArrayInFile(file, v, 360));  // never rewritten
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray b = f.readAll();
    f.close();
    ASSERT_EQ(b.size(), 1906);
    const BinHead_Type head = ReadBinHead(std::span(reinterpret_cast<const std::uint8_t*>(b.constData()), 466));
    EXPECT_EQ(head.numRecs, 99);
    EXPECT_EQ(head.Memo.trimmed().rfind("Radial Height Above Average Terrain File: Orbalyx radials to the segment's end.  Created:", 0), 0u);
    std::array<float, 360> back{};
    ASSERT_TRUE(GetRadialArrayFromFile(file, back));  // numRecs is not looked at
    EXPECT_EQ(back, v);
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    QByteArray otherHead = b;
    otherHead.replace(210, 6, "Radius");
    const Case bad[] = {{"another head", otherHead}, {"short", b.left(1905)}, {"long", b + "x"}};
    for (const Case& c : bad) {
        QFile w(path("cache/bad"));
        ASSERT_TRUE(w.open(QIODevice::WriteOnly | QIODevice::Truncate));
        w.write(c.bytes);
        w.close();
        EXPECT_FALSE(GetRadialArrayFromFile(path("cache/bad"), back)) << c.what;
    }
    // A file of the earlier layout, whose radials stopped one spacing short of the segment's
    // end, reads as missing and is replaced by the averages of today.
    QByteArray earlier = b;
    const QByteArray words = "Orbalyx version 1.3.3 and later.  Created:12/30/26 9:00 PM";
    earlier.replace(252, words.size(), words);
    earlier.replace(252 + words.size(), 256 - 42 - words.size(), QByteArray(256 - 42 - words.size(), ' '));
    ASSERT_EQ(earlier.size(), 1906);
    {
        QFile w(path("cache/earlier"));
        ASSERT_TRUE(w.open(QIODevice::WriteOnly));
        w.write(earlier);
    }
    EXPECT_FALSE(GetRadialArrayFromFile(path("cache/earlier"), back));
    std::array<float, 360> today{};
    today.fill(7.5f);
    ASSERT_TRUE(PutRadialArrayInFile(path("cache/earlier"), today, 360));
    ASSERT_TRUE(GetRadialArrayFromFile(path("cache/earlier"), back));
    EXPECT_EQ(back, today);
}

TEST_F(TerrainTest, FieldStrengthAndPowerConversions)
{
    EXPECT_EQ(LOG10(0), -999.0);
    EXPECT_EQ(LOG10(-5), -999.0);
    EXPECT_DOUBLE_EQ(LOG10(100), 2.0);
    EXPECT_FLOAT_EQ(mV_to_dB(1), 60.0f);
    EXPECT_EQ(mV_to_dB(0), -999.0f);
    EXPECT_FLOAT_EQ(dB_to_mV(60), 1.0f);
    EXPECT_FLOAT_EQ(dB_to_mV(0), 0.001f);
    QLocale::setDefault(QLocale::c());
    struct Case {
        float kw;
        const char* text;
    };
    const Case cases[] = {
        {0, "0.00000"}, {0.0021f, "0.00210"}, {0.003f, "0.00300"}, {0.3f, "0.300"}, {0.0123f, "0.0125"},
        {0.25f, "0.250"}, {2.37f, "2.35"},    {6.44f, "6.4"},      {17.3f, "17.5"}, {55.5f, "56"},
        {100, "100"},     {142, "140"},       {512, "510"},        {1000, "1000"},  {1000.5f, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RoundPower(c.kw), QString::fromLatin1(c.text)) << c.kw;
}

TEST_F(TerrainTest, DatabaseDefinitionsByCode)
{
    // A file of ten records built by hand: record n named "DB n", datum 27
    // for record 2.
    BinHead_Type head;
    head.numRecs = 10;
    const auto hb = WriteBinHead(head);
    QByteArray bytes(reinterpret_cast<const char*>(hb.data()), 466);
    for (int n = 0; n < 10; ++n) {
        QByteArray rec(628, ' ');
        rec.replace(0, 4, QByteArray("DB ") + QByteArray::number(n));
        for (const int off : {72, 74, 620, 622, 624})
            rec[off] = rec[off + 1] = 0;
        for (int i = 588; i < 620; ++i)
            rec[i] = 0;
        rec[626] = static_cast<char>(n == 2 ? 27 : 83);
        rec[627] = 0;
        bytes += rec;
    }
    const QString file = path("defs.bin");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    QString p = file;
    DBDefn d = modBinDB::GetDBDefn(9, p);
    EXPECT_EQ(d.DBName.trimmed(), "DB 9");
    EXPECT_EQ(d.DBName.raw().size(), 72u);
    EXPECT_EQ(d.DBDatum, 83);
    EXPECT_EQ(modBinDB::GetDBDefn(2, p).DBDatum, 27);
    EXPECT_EQ(modBinDB::GetDBDefn(0, p).DBName.trimmed(), "DB 0");
    d = modBinDB::GetDBDefn(10, p);
    EXPECT_EQ(d.DBName.trimmed(), "Unknown Database");
    EXPECT_EQ(d.DBText1.trimmed(), "Data Record Missing");
    QString empty;
    d = modBinDB::GetDBDefn(-1, empty);
    EXPECT_EQ(d.DBText1.trimmed(), "Database Undefined");
    EXPECT_TRUE(empty.isEmpty());
    d = modBinDB::GetDBDefn(1, empty);
    EXPECT_EQ(d.DBText1.trimmed(), "Database Missing");
    EXPECT_EQ(empty, QDir(Globals().gResourceFolder).filePath(QStringLiteral("dbdefn.bin")));
    // The shipped file: codes 0..9, NAD-83 throughout.
    QString shipped = QStringLiteral(ORBALYX_DATA_DIR "/dbdefn.bin");
    const char* names[] = {"Unknown", "GLOBE 30 Arc-Second", "USGS 3 Arc-Second", "FCC 30 Arc-Second", "Undefined",
                           "Undefined", "Undefined", "NED 1 Arc-Second", "NED 3 Arc-Second", "SRTM 1 Arc-Second"};
    for (std::int16_t code = 0; code < 10; ++code) {
        d = modBinDB::GetDBDefn(code, shipped);
        EXPECT_EQ(d.DBName.trimmed(), names[code]);
        EXPECT_EQ(d.DBDatum, 83);
    }
    EXPECT_EQ(modBinDB::GetDBDefn(10, shipped).DBText1.trimmed(), "Data Record Missing");
}

TEST_F(TerrainTest, RealTilesGiveTheSameHaatCachedUncachedAndByBothMethods)
{
    auto reader = std::make_shared<TerrainReader2>();
    ASSERT_TRUE(reader->Open(std::filesystem::path(ORBALYX_DATA_DIR) / "terrain", {}));
    SetTerrainReader(2, reader);
    struct Site {
        const char* what;
        double lat, lon;
    };
    const Site sites[] = {{"Cowlitz valley", 46.5, -121.5},       {"White Mountains", 44.5, -71.5},
                          {"Mount Washington", 44.2706, -71.3033}, {"Littleton NH", 44.3062, -71.7701},
                          {"Mount Adams", 46.2024, -121.4909},     {"Packwood WA", 46.6073, -121.6737}};
    for (const char* fmtv : {"0", "1"}) {
        Set("Con_FMTV", fmtv);
        for (const Site& s : sites) {
            float hat[2][2] = {};
            for (int meth = 0; meth < 2; ++meth) {
                Set("Con_CalcMeth", meth ? "1" : "0");
                for (int run = 0; run < 2; ++run) {
                    auto rads = Preset();
                    std::int16_t n = 8;
                    hat[meth][run] = HAT_N_RadsSilent(s.lat, s.lon, *reader, n, rads);
                }
                EXPECT_EQ(hat[meth][0], hat[meth][1]) << s.what;
            }
            EXPECT_GT(hat[0][0], 100.0f) << s.what;
            // Both methods read the same posts; Akima and four-node
            // interpolation of mountain terrain then differ by well under a
            // metre in the average.
            EXPECT_NEAR(hat[0][0], hat[1][0], 1.0f) << s.what << " Con_FMTV " << fmtv;
        }
    }
}

// The FCC method's averages are, to the bit, the mean of FccElevation over each radial's
// points laid out one radial at a time, for 360 radials and for a count that leaves a short
// last group; a site whose radials leave the tile stops at the same radial with the same
// averages before it.
TEST_F(TerrainTest, FccAveragesAreThePointByPointMeans)
{
    auto srtm = std::make_shared<TerrainReader2>();
    ASSERT_TRUE(srtm->Open(std::filesystem::path(ORBALYX_DATA_DIR) / "terrain", {}));
    SetTerrainReader(2, srtm);
    Globals().gCacheFolder.clear();
    Set("Con_NumPoints", "150");
    struct Case {
        const char* what;
        double lat, lon;
        std::int16_t count;
        bool ok;
    };
    const Case cases[] = {{"Mount Washington", 44.2706, -71.3033, 360, true},
                          {"Packwood WA, 53 radials", 46.6073, -121.6737, 53, true},
                          {"west edge of N46W122", 46.31, -121.93, 360, false}};
    const RadialExtent ext = ReadRadialExtent();
    for (const Case& c : cases) {
        std::array<float, 360> got{};
        got.fill(-1.0f);
        std::int16_t count = c.count;
        EXPECT_EQ(FCCCalcRadials(c.lat, c.lon, count, got, 2, QString()), c.ok) << c.what;
        int compared = 0;
        for (int i = 0; i < c.count; ++i) {
            const float az = 360.0f / static_cast<float>(c.count) * static_cast<float>(i);
            double lat1 = 0, lon1 = 0;
            GeoCalc::Instance().DestinationPoint(c.lat, c.lon, lat1, lon1, ext.start_km, az);
            std::vector<double> lats, lons;
            GetRadialArray(lat1, lon1, 150, ext.length_km, az, lats, lons);
            float sum = 0;
            bool missing = false;
            for (std::size_t k = 0; k < lats.size() && !missing; ++k) {
                int step = 0;
                const float e = FccElevation(*srtm, 2, lats[k], lons[k], step);
                missing = e < -500.0f;
                sum += e;
            }
            if (missing) {
                EXPECT_FALSE(c.ok) << c.what << " radial " << i;
                break;
            }
            const float want = sum / 150.0f;
            EXPECT_EQ(std::memcmp(&want, &got[static_cast<std::size_t>(i)], sizeof want), 0)
                << c.what << " radial " << i << ": " << got[static_cast<std::size_t>(i)] << " for " << want;
            ++compared;
        }
        EXPECT_GT(compared, c.ok ? c.count - 1 : 8) << c.what;
        if (c.count < 360) {
            EXPECT_EQ(got[static_cast<std::size_t>(c.count)], -1.0f) << c.what << ": nothing beyond the radials";
        }
    }
}

TEST_F(TerrainTest, WithoutAStoredChoiceTheTerrainThatIsPresentIsTaken)
{
    // Empty 30" and 1" folders; the shipped 3" SRTM tiles, or none.
    auto empty30 = [this](int code) {
        auto r = std::make_shared<TerrainReader1>(code);
        r->Open(path("none").toStdString(), {});
        return r;
    };
    auto srtm = std::make_shared<TerrainReader2>();
    ASSERT_TRUE(srtm->Open(std::filesystem::path(ORBALYX_DATA_DIR) / "terrain", {}));
    auto noSrtm = std::make_shared<TerrainReader2>();
    noSrtm->Open(path("none").toStdString(), {});
    auto globe = std::make_shared<FunctionGrid>(30, 1, [](double, double) { return std::optional<double>(10); });
    struct Case {
        const char* what;
        std::shared_ptr<RasterGrid> r1, r2;
        const char* stored;
        const char* want;
    };
    const Case cases[] = {
        {"shipped SRTM only", empty30(1), srtm, nullptr, "2"},
        {"GLOBE installed", globe, srtm, nullptr, "1"},
        {"no terrain at all", empty30(1), noSrtm, nullptr, "2"},
        {"a stored choice wins", empty30(1), srtm, "3", "3"},
    };
    for (const Case& c : cases) {
        SetTerrainReader(1, c.r1);
        SetTerrainReader(3, empty30(3));
        SetTerrainReader(2, c.r2);
        SetTerrainReader(7, std::make_shared<TerrainReader3>());
        if (c.stored)
            Set("Con_TRes", c.stored);
        EXPECT_EQ(ContourSetting(QStringLiteral("Con_TRes"), QStringLiteral("1")), QString::fromLatin1(c.want))
            << c.what;
    }
}

// A radial's highest and lowest points are its own, below sea level too
// (the Salton Sea's shore lies near -70 m); a void post counts in neither.
// Hand figures: the extremes and the mean of the usable points.
TEST_F(TerrainTest, RadialExtremesStartFromTheFirstUsablePoint)
{
    struct Case {
        const char* what;
        std::vector<float> heights;
        float max, min, avg;
    } cases[] = {
        {"all below sea level, a void first", {-9999, -69, -65, -71.5f, -60}, -60, -71.5f, -66.375f},
        {"across sea level", {-3, 12, 5, -9999}, 12, -3, 14.0f / 3},
        {"all above 9000 m", {9100, 9050}, 9100, 9050, 9075},
    };
    for (const Case& c : cases) {
        HATRadInfo rec{};
        std::copy(c.heights.begin(), c.heights.end(), rec.Heights.begin());
        RadialStatistics(rec, static_cast<int>(c.heights.size()));
        EXPECT_EQ(rec.MaxHeight, c.max) << c.what;
        EXPECT_EQ(rec.MinHeight, c.min) << c.what;
        EXPECT_NEAR(rec.AvgHeight, c.avg, 1e-4) << c.what;
        EXPECT_EQ(rec.Valid, -1) << c.what;
    }
}

TEST_F(TerrainTest, RadialsOutsideEveryTileNameTheMissingTilesOnce)
{
    auto srtm = std::make_shared<TerrainReader2>();
    ASSERT_TRUE(srtm->Open(std::filesystem::path(ORBALYX_DATA_DIR) / "terrain", {}));
    SetTerrainReader(2, srtm);
    // One-degree cells under a site's reach, by their SRTM names.
    EXPECT_EQ(MissingTileNames(*srtm, 40.5, -97.5, 17.0), QStringList{"N40W098.hgt"});
    EXPECT_EQ(MissingTileNames(*srtm, 41.0, -98.0, 17.0),
              (QStringList{"N40W098.hgt", "N40W099.hgt", "N41W098.hgt", "N41W099.hgt"}));
    EXPECT_EQ(MissingTileNames(*srtm, -0.05, 0.05, 17.0),
              (QStringList{"N00E000.hgt", "N00W001.hgt", "S01E000.hgt", "S01W001.hgt"}));
    EXPECT_TRUE(MissingTileNames(*srtm, 44.5, -71.5, 17.0).isEmpty());

    ResetTerrainUi();
    QStringList told;
    TerrainUi().notice = [&told](const QString& text) { told << text; };
    // A site in Nebraska, far from the shipped tiles: the HAAT and the
    // radial averages fail by both methods, and the user hears once.
    for (const char* meth : {"0", "1"}) {
        Set("Con_CalcMeth", meth);
        auto rads = Preset();
        std::int16_t n = 8;
        EXPECT_EQ(HAT_N_RadsSilent(40.5, -97.5, *srtm, n, rads), -9999.0f) << meth;
        std::array<float, 360> avg{};
        std::int16_t count = 360;
        EXPECT_FALSE(CalcRadials(40.5, -97.5, count, avg, 2)) << meth;
    }
    FlushTerrainNotices();
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(QStringLiteral("the terrain tile N40W098.hgt is missing"))) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains(QStringLiteral("plain or zipped (N40W098.hgt.zip)"))) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains(QString::fromStdString(TerrainFolderFor(2).string()))) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains(QString::fromStdString(TerrainFolderFor(9).string()))) << told[0].toStdString();
    // Covered terrain says nothing; a new missing tile is told.
    auto rads = Preset();
    std::int16_t n = 8;
    EXPECT_GT(HAT_N_RadsSilent(44.5, -71.5, *srtm, n, rads), 100.0f);
    FlushTerrainNotices();
    EXPECT_EQ(told.size(), 1);
    // Sites computed in one go make one notice naming each new tile once.
    EXPECT_EQ(HAT_N_RadsSilent(41.5, -100.5, *srtm, n, rads), -9999.0f);
    EXPECT_EQ(HAT_N_RadsSilent(40.5, -97.5, *srtm, n, rads), -9999.0f);
    EXPECT_EQ(HAT_N_RadsSilent(39.5, -101.5, *srtm, n, rads), -9999.0f);
    FlushTerrainNotices();
    ASSERT_EQ(told.size(), 2);
    EXPECT_TRUE(told[1].contains(QStringLiteral("tiles N39W102.hgt, N41W101.hgt are missing")))
        << told[1].toStdString();
    for (const auto& a : msg->asked())
        EXPECT_FALSE(a.text.contains(QStringLiteral("Attempt to Continue?"))) << a.text.toStdString();
    ResetTerrainUi();
}

// A site passed through on the way to another (a position typed digit by
// digit) has its missing tiles forgotten while they wait to be told: only
// the tiles still wanted are told, a forgotten tile is told once a later
// site needs it, and a tile told already is not told again.
TEST_F(TerrainTest, TilesOfASitePassedThroughAreNotTold)
{
    ResetTerrainUi();
    QStringList told;
    TerrainUi().notice = [&told](const QString& text) { told << text; };
    NoteMissingTiles({QStringLiteral("N06W097.hgt")});
    NoteMissingTiles({QStringLiteral("N41W098.hgt"), QStringLiteral("N41W099.hgt")});
    ForgetUntoldTiles({QStringLiteral("N06W097.hgt"), QStringLiteral("N41W099.hgt")});
    FlushTerrainNotices();
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told[0].contains(QStringLiteral("the terrain tile N41W098.hgt is missing"))) << told[0].toStdString();
    NoteMissingTiles({QStringLiteral("N06W097.hgt"), QStringLiteral("N41W098.hgt")});
    ForgetUntoldTiles({QStringLiteral("N41W098.hgt")});
    NoteMissingTiles({QStringLiteral("N41W098.hgt")});
    FlushTerrainNotices();
    ASSERT_EQ(told.size(), 2);
    EXPECT_TRUE(told[1].contains(QStringLiteral("the terrain tile N06W097.hgt is missing"))) << told[1].toStdString();
    EXPECT_FALSE(told[1].contains(QStringLiteral("N41W098"))) << told[1].toStdString();
    ResetTerrainUi();
}

// A tile's notice follows what the tile is now: told missing, then found void
// (put in the folder void), then damaged, then void again, it is named each
// time it changes and not while it stays as told.
TEST_F(TerrainTest, ATileIsNamedAgainWhenItIsOtherwiseThanTold)
{
    ResetTerrainUi();
    QStringList told;
    TerrainUi().notice = [&told](const QString& text) { told << text; };
    const QString tile = QStringLiteral("N40W097.hgt");
    struct Step {
        const char* what;
        bool damaged;
        bool isVoid;
        const char* clause;  // nullptr: nothing told
    };
    const Step steps[] = {
        {"missing", false, false, "the terrain tile N40W097.hgt is missing"},
        {"still missing", false, false, nullptr},
        {"put in void", false, true, "the terrain tile N40W097.hgt is void"},
        {"still void", false, true, nullptr},
        {"replaced by a damaged file", true, false, "the terrain tile N40W097.hgt is damaged"},
        {"replaced by a void file", false, true, "the terrain tile N40W097.hgt is void"},
    };
    qsizetype expected = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.damaged)
            NoteDamagedTile(tile);
        if (s.isVoid)
            NoteVoidTile(tile);
        NoteMissingTiles({tile}, s.isVoid ? QStringList{tile} : QStringList{});
        FlushTerrainNotices();
        if (s.clause)
            ++expected;
        ASSERT_EQ(told.size(), expected) << told.join(" | ").toStdString();
        if (s.clause) {
            EXPECT_TRUE(told.back().contains(QLatin1String(s.clause))) << told.back().toStdString();
        }
    }
    // Forgotten before it is told (a site passed through), the void tile is
    // still as told: noted void again, nothing is told.
    NoteMissingTiles({tile});
    ForgetUntoldTiles({tile});
    NoteVoidTile(tile);
    NoteMissingTiles({tile}, {tile});
    FlushTerrainNotices();
    EXPECT_EQ(told.size(), expected) << told.join(" | ").toStdString();
    ResetTerrainUi();
}

// A tile put in the folder the notice names, while the program runs, is read
// at the next request; the reader in hand before stays usable.
TEST_F(TerrainTest, ATileAddedWhileRunningIsReadAtTheNextRequest)
{
    const QString folder = path("added");
    QDir().mkpath(folder + "/west");
    Settings().SaveSetting(kCommonApp, QStringLiteral("Folders"), QStringLiteral("USGSTerFolder"), folder);
    SetTerrainReader(2, nullptr);
    RasterGrid* before = TerrainReaderFor(2);
    ASSERT_NE(before, nullptr);
    auto rads = Preset();
    std::int16_t n = 8;
    EXPECT_EQ(HAT_N_RadsSilent(44.5, -71.5, *before, n, rads), -9999.0f);
    EXPECT_EQ(TerrainReaderFor(2), before);  // nothing changed: the same reader

    // Into a sub-folder, as the notice allows.
    const QString shipped = QString::fromStdString((std::filesystem::path(ORBALYX_DATA_DIR) / "terrain").string());
    const QStringList tiles = QDir(shipped).entryList({QStringLiteral("N44W072*")}, QDir::Files);
    ASSERT_FALSE(tiles.isEmpty());
    ASSERT_TRUE(QFile::copy(shipped + "/" + tiles.front(), folder + "/west/" + tiles.front()));
    RasterGrid* after = TerrainReaderFor(2);
    ASSERT_NE(after, nullptr);
    rads = Preset();
    n = 8;
    EXPECT_GT(HAT_N_RadsSilent(44.5, -71.5, *after, n, rads), 100.0f);
    EXPECT_EQ(TerrainReaderFor(2), after);
    // The reader a computation still holds answers as it did.
    rads = Preset();
    n = 8;
    EXPECT_EQ(HAT_N_RadsSilent(44.5, -71.5, *before, n, rads), -9999.0f);

    // A folder that did not exist when the reader opened counts too.
    const QString later = path("later");
    Settings().SaveSetting(kCommonApp, QStringLiteral("Folders"), QStringLiteral("USGSTerFolder"), later);
    SetTerrainReader(2, nullptr);
    RasterGrid* none = TerrainReaderFor(2);
    ASSERT_NE(none, nullptr);
    EXPECT_FALSE(none->IsOpen());
    QDir().mkpath(later);
    ASSERT_TRUE(QFile::copy(shipped + "/" + tiles.front(), later + "/" + tiles.front()));
    RasterGrid* found = TerrainReaderFor(2);
    ASSERT_TRUE(found->IsOpen());
    rads = Preset();
    n = 8;
    EXPECT_GT(HAT_N_RadsSilent(44.5, -71.5, *found, n, rads), 100.0f);
}

// Where the site's 3" tiles leave a gap, the best database at hand stands in at each point: a
// 1" tile put in its folder while the program runs stands in from the next request on.
TEST_F(TerrainTest, ATileAddedToAnotherSourceWhileRunningStandsInAtTheNextRequest)
{
    const QString three = path("three"), one = path("one");
    QDir().mkpath(three);
    QDir().mkpath(one);
    Settings().SaveSetting(kCommonApp, QStringLiteral("Folders"), QStringLiteral("USGSTerFolder"), three);
    Settings().SaveSetting(kCommonApp, QStringLiteral("Folders"), QStringLiteral("SRTM01TerFolder"), one);
    // The 3" folder holds a tile elsewhere (Mount Rainier), none at the site on the Olympic
    // peninsula.
    const std::filesystem::path data(ORBALYX_DATA_DIR);
    ASSERT_TRUE(QFile::copy(QString::fromStdString((data / "terrain" / "N46W122.hgt").string()), three + "/N46W122.hgt"));
    for (const int code : {1, 2, 3, 9})
        SetTerrainReader(code, nullptr);
    const double lat = 48.05, lon = -124.35;
    RasterGrid* reader = TerrainReaderFor(2);
    ASSERT_TRUE(reader && reader->IsOpen());
    auto rads = Preset();
    std::int16_t n = 8;
    EXPECT_EQ(HAT_N_RadsSilent(lat, lon, *reader, n, rads), -9999.0f);

    ASSERT_TRUE(QFile::copy(QString::fromStdString((data / "ter01sec" / "N48W125.hgt.zip").string()),
                            one + "/N48W125.hgt.zip"));
    rads = Preset();
    n = 8;
    const float haat = HAT_N_RadsSilent(lat, lon, *TerrainReaderFor(2), n, rads);
    EXPECT_NE(haat, -9999.0f);
    for (int i = 0; i < n; ++i)
        EXPECT_NE(rads[static_cast<std::size_t>(i)].Valid, 0) << "radial " << i;
}

// Without a folder of the user's choosing, the 3" and 1" readers search the
// per-user folder before the shipped, read-only one, and the notice of
// missing tiles names the per-user folders: a user cannot write the shipped one.
TEST_F(TerrainTest, TilesOfTheUsersFolderAreReadBeforeTheShippedOnes)
{
    const QString user = path("user/terrain"), res = path("res/terrain");
    EXPECT_EQ(TerrainFoldersFor(2), (std::vector<std::filesystem::path>{user.toStdString(), res.toStdString()}));
    EXPECT_EQ(TerrainFoldersFor(9),
              (std::vector<std::filesystem::path>{path("user/ter01sec").toStdString(), path("res/ter01sec").toStdString()}));
    EXPECT_EQ(TerrainFolderFor(2), user.toStdString());
    // The 30" sets likewise: a user fetches GLOBE and FCC tiles into folders of their own.
    EXPECT_EQ(TerrainFoldersFor(1),
              (std::vector<std::filesystem::path>{path("user/globe").toStdString(), path("res/globe").toStdString()}));
    EXPECT_EQ(TerrainFoldersFor(3),
              (std::vector<std::filesystem::path>{path("user/fccter").toStdString(), path("res/fccter").toStdString()}));

    // Shipped: the real N44W072 and N46W122. The user's N46W122 is flat at 1,234 m.
    const QString shipped = QString::fromStdString((std::filesystem::path(ORBALYX_DATA_DIR) / "terrain").string());
    QDir().mkpath(res);
    for (const char* name : {"N44W072.hgt", "N46W122.hgt"})
        ASSERT_TRUE(QFile::copy(shipped + "/" + name, res + "/" + name));
    SetTerrainReader(2, nullptr);
    RasterGrid* before = TerrainReaderFor(2);
    ASSERT_TRUE(before && before->IsOpen());
    const auto shippedHeight = before->ValueAt(46.4, -121.7);
    ASSERT_TRUE(shippedHeight.has_value());
    ASSERT_NE(*shippedHeight, 1234.0);

    // The user's folder is made and filled while the program runs.
    QDir().mkpath(user);
    {
        QFile f(user + "/N46W122.hgt");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(QByteArray("\x04\xd2", 2).repeated(1201 * 1201)), 1201 * 1201 * 2);
    }
    RasterGrid* reader = TerrainReaderFor(2);
    ASSERT_NE(reader, before);
    ASSERT_TRUE(reader->IsOpen());
    EXPECT_EQ(reader->ValueAt(46.4, -121.7), 1234.0);
    EXPECT_EQ(reader->ValueAt(46.9, -121.1), 1234.0);
    // Only shipped: read from the shipped folder.
    const auto onlyShipped = reader->ValueAt(44.5, -71.5);
    ASSERT_TRUE(onlyShipped.has_value());
    EXPECT_GT(*onlyShipped, 100.0);

    const QString notice = MissingTilesNotice({QStringLiteral("N40W098.hgt")}, {});
    EXPECT_TRUE(notice.contains("\n" + user + "\n")) << notice.toStdString();
    EXPECT_TRUE(notice.contains("\n" + path("user/ter01sec") + "\n")) << notice.toStdString();
    EXPECT_FALSE(notice.contains(res)) << notice.toStdString();

    // A folder the user set takes the place of the user's default and the
    // shipped one is still read after it; set to the shipped one itself, that
    // is read once.
    Settings().SaveSetting(kCommonApp, QStringLiteral("Folders"), QStringLiteral("USGSTerFolder"), path("chosen/"));
    EXPECT_EQ(TerrainFoldersFor(2), (std::vector<std::filesystem::path>{path("chosen").toStdString(), res.toStdString()}));
    EXPECT_EQ(TerrainFolderFor(2), path("chosen").toStdString());
    Settings().SaveSetting(kCommonApp, QStringLiteral("Folders"), QStringLiteral("USGSTerFolder"), res);
    EXPECT_EQ(TerrainFoldersFor(2), std::vector<std::filesystem::path>{res.toStdString()});
    SetTerrainReader(2, nullptr);
    EXPECT_EQ(TerrainReaderFor(2)->ValueAt(46.4, -121.7), shippedHeight);
}

TEST_F(TerrainTest, DamagedAndWrongSizeTilesAreToldByName)
{
    // A 3" tile of the right size whose every post reads 12,000 m, and a
    // tile cut short, in the user's 3" folder.
    const QString folder = path("srtm");
    QDir().mkpath(folder);
    {
        QFile f(folder + "/N44W072.hgt");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(QByteArray("\x2e\xe0", 2).repeated(1201 * 1201)), 1201 * 1201 * 2);
        QFile cut(folder + "/N45W072.hgt");
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        cut.write(QByteArray(1000, '\0'));
    }
    Settings().SaveSetting(kCommonApp, QStringLiteral("Folders"), QStringLiteral("USGSTerFolder"), folder);
    SetTerrainReader(2, nullptr);
    ResetTerrainUi();
    QStringList told;
    TerrainUi().notice = [&told](const QString& text) { told << text; };
    RasterGrid* reader = TerrainReaderFor(2);
    ASSERT_NE(reader, nullptr);
    for (int k = 0; k < 2; ++k) {
        auto rads = Preset();
        std::int16_t n = 8;
        // Every post is void: no terrain, and never 12,000 m.
        EXPECT_EQ(HAT_N_RadsSilent(44.5, -71.5, *reader, n, rads), -9999.0f);
        FlushTerrainNotices();
    }
    auto about = [&told](const char* name) {
        return std::count_if(told.begin(), told.end(), [name](const QString& t) { return t.contains(name); });
    };
    EXPECT_EQ(about("N45W072.hgt"), 1) << told.join(" | ").toStdString();
    EXPECT_EQ(about("N44W072.hgt (in"), 1) << told.join(" | ").toStdString();
    EXPECT_EQ(about("9,000 m"), 1) << told.join(" | ").toStdString();
    // A site over the tile cut short has no terrain either: the notice about
    // it calls the tile damaged, as the first one did, not missing.
    auto rads = Preset();
    std::int16_t n = 8;
    EXPECT_EQ(HAT_N_RadsSilent(45.5, -71.5, *reader, n, rads), -9999.0f);
    FlushTerrainNotices();
    ASSERT_FALSE(told.isEmpty());
    EXPECT_TRUE(told.back().contains(QStringLiteral("the terrain tile N45W072.hgt is damaged")))
        << told.back().toStdString();
    EXPECT_FALSE(told.back().contains(QStringLiteral("missing"))) << told.back().toStdString();
    ResetTerrainUi();
}

TEST_F(TerrainTest, ZippedTilesAreTilesOfTheirSourceAndDamagedOnesAreTold)
{
    // Nothing installed but a 1" tile, zipped as distributed, in the
    // resource folder's 1" folder: that is the source that holds tiles.
    const QString one = path("res/ter01sec");
    QDir().mkpath(one);
    {
        QFile f(one + "/plain");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(QByteArray("\x01\x2c", 2).repeated(3601 * 3601)), 3601 * 3601 * 2);  // 300 m
    }
    Archiver().PackEntries(one + "/N44W072.hgt.zip", {{QStringLiteral("N44W072.hgt"), one + "/plain"}});
    QFile::remove(one + "/plain");
    for (const int code : {1, 2, 3, 9})
        SetTerrainReader(code, nullptr);
    EXPECT_EQ(DefaultTerrainCode(), 9);
    const RasterGrid* reader = TerrainReaderFor(9);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->SampleAt(44.4, -71.7).value, 300.0);

    // A zipped 3" tile whose archive is cut short is told once, by name, as
    // damaged, and its area has no terrain.
    const QString three = path("res/terrain");
    QDir().mkpath(three);
    {
        QFile f(three + "/plain");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("\x00\x64", 2).repeated(1201 * 1201));
    }
    Archiver().PackEntries(three + "/full.zip", {{QStringLiteral("N45W072.hgt"), three + "/plain"}});
    QFile::remove(three + "/plain");
    {
        QFile full(three + "/full.zip");
        ASSERT_TRUE(full.open(QIODevice::ReadOnly));
        QFile cut(three + "/N45W072.hgt.zip");
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        cut.write(full.read(full.size() / 2));
    }
    QFile::remove(three + "/full.zip");
    SetTerrainReader(2, nullptr);
    ResetTerrainUi();
    QStringList told;
    TerrainUi().notice = [&told](const QString& text) { told << text; };
    const RasterGrid* srtm = TerrainReaderFor(2);
    ASSERT_NE(srtm, nullptr);
    EXPECT_FALSE(srtm->IsOpen());
    EXPECT_EQ(srtm->SampleAt(45.5, -71.5).kind, GridSample::Outside);
    FlushTerrainNotices();
    ASSERT_EQ(told.size(), 1) << told.join(" | ").toStdString();
    EXPECT_TRUE(told[0].contains(QStringLiteral("N45W072.hgt.zip (in"))) << told[0].toStdString();
    EXPECT_TRUE(told[0].contains(QStringLiteral("damaged"))) << told[0].toStdString();
    EXPECT_EQ(DefaultTerrainCode(), 9);
    ResetTerrainUi();
}

TEST_F(TerrainTest, CacheFilesHoldingNumbersThatAreNotFiniteReadAsMissing)
{
    TerrainGrid grid;
    grid.Resize(2, 2);
    grid.lons = {0, -105.0, -104.99};
    grid.lats = {0, 40.0, 40.01};
    grid.heights = {1, 2, 3, 4};
    struct Case {
        const char* what;
        std::function<void(TerrainGrid&)> spoil;
        bool reads;
    };
    const Case cases[] = {
        {"sound", [](TerrainGrid&) {}, true},
        {"NaN height", [](TerrainGrid& g) { g.heights[2] = std::nanf(""); }, false},
        {"infinite height", [](TerrainGrid& g) { g.heights[0] = -INFINITY; }, false},
        {"NaN latitude", [](TerrainGrid& g) { g.lats[1] = std::nan(""); }, false},
        {"longitude off the globe", [](TerrainGrid& g) { g.lons[2] = 1e300; }, false},
    };
    int k = 0;
    for (const Case& c : cases) {
        TerrainGrid g = grid;
        c.spoil(g);
        const QString file = path("cache/grid%1").arg(k++);
        PutTerrainArrayInFile(file, g);
        TerrainGrid back;
        EXPECT_EQ(GetTerrainArrayFromFile(file, back), c.reads) << c.what;
    }
    std::array<float, 360> v{};
    v.fill(12.5f);
    v[200] = std::nanf("");
    ASSERT_TRUE(PutRadialArrayInFile(path("cache/nan"), v, 360));
    std::array<float, 360> back{};
    back.fill(7);
    EXPECT_FALSE(GetRadialArrayFromFile(path("cache/nan"), back));
    EXPECT_EQ(back[0], 7.0f);  // nothing taken from a refused file
    v[200] = INFINITY;
    ASSERT_TRUE(PutRadialArrayInFile(path("cache/inf"), v, 360));
    EXPECT_FALSE(GetRadialArrayFromFile(path("cache/inf"), back));
}

TEST_F(TerrainTest, CacheReadsStampTheFileTime)
{
    std::array<float, 360> v{};
    const QString file = path("cache/stamped");
    ASSERT_TRUE(PutRadialArrayInFile(file, v, 360));
    FileTools::SetFileDate(file, -7200);
    const qint64 before = FileTools::FileDate(file);
    ASSERT_TRUE(GetRadialArrayFromFile(file, v));
    EXPECT_GT(FileTools::FileDate(file), before + 3600 * 1000);
    // A refused read leaves the time alone.
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    f.seek(210);
    f.write("X");
    f.close();
    FileTools::SetFileDate(file, -7200);
    const qint64 old = FileTools::FileDate(file);
    EXPECT_FALSE(GetRadialArrayFromFile(file, v));
    EXPECT_EQ(FileTools::FileDate(file), old);
}

TEST_F(TerrainTest, Nad27DatabaseLaysRadialsOutFromTheConvertedSite)
{
    // The shipped definitions with source 2 switched to NAD-27 (DBDatum at
    // offset 626 of record 2).
    QFile shipped(QStringLiteral(ORBALYX_DATA_DIR "/dbdefn.bin"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    QByteArray bytes = shipped.readAll();
    bytes[466 + 628 * 2 + 626] = 27;
    bytes[466 + 628 * 2 + 627] = 0;
    QFile f(QDir(Globals().gResourceFolder).filePath("dbdefn.bin"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    if (DatumShift::Instance().GridFolder() != std::filesystem::path(ORBALYX_DATA_DIR "/nadcon"))
        DatumShift::Instance().SetGridFolder(ORBALYX_DATA_DIR "/nadcon");
    double lon27 = 0, lat27 = 0;
    ASSERT_TRUE(nadcon::Nad83ToNad27(DatumShift::Instance(), kSiteLon, kSiteLat, lon27, lat27));
    double wantLat = 0, wantLon = 0;
    GeoCalc::Instance().DestinationPoint(lat27, lon27, wantLat, wantLon, 3.0, 0.0);  // the FM segment
    for (const int code : {2, 1}) {
        auto reader = Install(code, code == 2 ? 3 : 30, [](double, double) { return std::optional<double>(50); });
        auto rads = Preset();
        std::int16_t n = 8;
        HAT_N_RadsSilent(kSiteLat, kSiteLon, *reader, n, rads);
        if (code == 2) {
            EXPECT_NEAR(rads[0].FirstLat, wantLat, 1e-9);
            EXPECT_NEAR(rads[0].FirstLon, wantLon, 1e-9);
            EXPECT_GT(std::fabs(rads[0].FirstLon - kSiteLon), 1e-6);
        } else {
            EXPECT_NEAR(rads[0].FirstLon, kSiteLon, 1e-9);  // NAD-83 source: unconverted
        }
    }
}

// A site off the earth ends in the error trap with what is wrong, before any
// node number or cache file name is made of it; a stored point count no
// integer holds reads as the default 300.
TEST_F(TerrainTest, ASiteOffTheEarthIsRefusedByNameAndAHugePointCountIsTheDefault)
{
    auto reader = Install(2, 3, [](double, double) { return std::optional<double>(100); });
    struct Case {
        double lat, lon;
        const char* says;
    };
    const Case cases[] = {
        {1e19, kSiteLon, "The site: the latitude 1e+19 lies outside -90 to 90 degrees."},
        {1e11, kSiteLon, "The site: the latitude 1e+11 lies outside -90 to 90 degrees."},
        {kSiteLat, -1e11, "The site: the longitude -1e+11 lies outside -180 to 180 degrees."},
    };
    for (const Case& c : cases) {
        auto rads = Preset();
        std::int16_t n = 8;
        msg->QueueAnswer(vbYes);
        EXPECT_EQ(HAT_N_RadsSilent(c.lat, c.lon, *reader, n, rads), 0.0f) << c.says;
        ASSERT_FALSE(msg->asked().empty());
        EXPECT_TRUE(msg->asked().back().text.contains(QString::fromLatin1(c.says))) << msg->asked().back().text.toStdString();
        std::vector<float> averages(360, 0.0f);
        std::int16_t count = 360;
        msg->QueueAnswer(vbYes);
        EXPECT_FALSE(CalcRadials(c.lat, c.lon, count, averages, 2, QString())) << c.says;
        EXPECT_TRUE(msg->asked().back().text.contains(QString::fromLatin1(c.says))) << msg->asked().back().text.toStdString();
        // The HAAT of the site elevation dialog, both methods.
        for (const char* method : {"1", "0"}) {
            Set("Con_CalcMeth", method);
            msg->QueueAnswer(vbYes);
            EXPECT_EQ(HAT_N_Rads(c.lat, c.lon, *reader, n, rads), 0.0f) << c.says;
            EXPECT_TRUE(msg->asked().back().text.contains(QString::fromLatin1(c.says))) << method;
        }
        Set("Con_CalcMeth", "1");
    }
    Set("Con_NumPoints", "1e308");
    auto rads = Preset();
    std::int16_t n = 8;
    EXPECT_NEAR(HAT_N_RadsSilent(kSiteLat, kSiteLon, *reader, n, rads), 100.0f, 1e-3);
    EXPECT_EQ(rads[2].NumPoints, 300);
}

namespace {

// Heights of the 3" posts of a terrain made for checking HAAT by hand: node (i, j) lies at
// latitude i / 1200 and longitude j / 1200 degrees. A gentle rise to the north everywhere,
// and two bowls that grow with the square of the distance from the node (49144, -125950),
// one only north-west of it and one only south-east: a radial over them is no straight line,
// so where its points lie along it shows in its average. Whole numbers of non-negative
// operands, so the hand computation reads the very same posts.
std::int16_t BowlPost(std::int64_t i, std::int64_t j)
{
    const std::int64_t di = i - 49144, dj = j + 125950;
    std::int64_t v = 600 + (i - 48000) / 40;
    if (di > 0 && dj < 0)
        v += (3 * di * di + 2 * dj * dj) / 400;
    if (di < 0 && dj > 0)
        v += (di * di + dj * dj) / 900;
    return static_cast<std::int16_t>(v);
}

// The four 3" tiles N40W106, N40W105, N41W106 and N41W105 of BowlPost, as .hgt files
// (1201 x 1201 big-endian posts, the first row the tile's north edge).
void WriteBowlTiles(const QString& folder)
{
    QDir().mkpath(folder);
    for (const int lat : {40, 41}) {
        for (const int lon : {-106, -105}) {
            QByteArray bytes;
            bytes.reserve(1201 * 1201 * 2);
            const std::int64_t north = (lat + 1) * 1200, west = lon * 1200;
            for (int r = 0; r < 1201; ++r) {
                for (int c = 0; c < 1201; ++c) {
                    const auto v = static_cast<std::uint16_t>(BowlPost(north - r, west + c));
                    bytes.append(static_cast<char>(v >> 8));
                    bytes.append(static_cast<char>(v & 0xff));
                }
            }
            QFile f(QDir(folder).filePath(QStringLiteral("N%1W%2.hgt").arg(lat).arg(-lon, 3, 10, QLatin1Char('0'))));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(bytes), bytes.size());
        }
    }
}

}  // namespace

// The radials of a site in the north-west corner of its tile, whose 315-degree radial runs
// into the tiles west, then north-west of it: every radial's average, highest and lowest
// point as 47 CFR 73.313(d) and 73.684(d) give them, the points spread evenly over the
// whole segment, from 3 (3.2) km out to 16 (16.1) km.
TEST_F(TerrainTest, HaatRadialsAverageTheWholeSegmentAsTheRuleDoes)
{
    WriteBowlTiles(path("bowl"));
    auto reader = std::make_shared<TerrainReader2>();
    ASSERT_TRUE(reader->Open(path("bowl").toStdString(), {}));
    SetTerrainReader(2, reader);
    Globals().gCacheFolder.clear();
    constexpr double lat = 40.9537, lon = -104.9581;
    // Hand figures: a Python script of the rule alone, not of this program. Point k of P lies
    // s + L k / (P - 1) km from the site on the bearing, placed by the 73.208(c) offsets
    // (KPD_lat and KPD_lon at the middle latitude); its height is the bilinear interpolation,
    // in degrees, between the four BowlPost posts around it. Per radial: the mean, the
    // highest and the lowest of the P heights.
    struct Radial {
        double avg, max, min;
    };
    struct Case {
        const char* what;
        const char* fmtv;
        const char* points;
        Radial radials[8];   // bearings 0, 45, ..., 315
    };
    const Case cases[] = {
        {"FM, 51 points (the site elevation dialog's count)", "1", "51",
         {{630.654, 632.000, 629.000}, {629.944, 631.000, 629.000}, {628.000, 628.000, 628.000},
          {644.396, 670.000, 628.531}, {629.199, 633.087, 627.120}, {626.281, 628.000, 625.000},
          {674.516, 741.748, 631.730}, {728.906, 873.477, 637.000}}},
        {"TV, 300 points", "0", "300",
         {{630.698, 632.000, 629.000}, {629.973, 631.000, 629.000}, {628.000, 628.000, 628.000},
          {644.756, 670.410, 628.000}, {629.243, 633.240, 627.120}, {626.233, 627.989, 625.000},
          {675.508, 743.442, 632.400}, {731.028, 876.116, 638.000}}},
        {"FM, 300 points", "1", "300",
         {{630.662, 632.000, 629.000}, {629.950, 631.000, 629.000}, {628.000, 628.000, 628.000},
          {644.320, 670.000, 628.152}, {629.182, 633.087, 627.120}, {626.270, 628.000, 625.000},
          {674.323, 741.748, 631.730}, {728.491, 873.477, 637.000}}},
    };
    for (const Case& c : cases) {
        Set("Con_FMTV", c.fmtv);
        Set("Con_NumPoints", c.points);
        Set("Con_CalcMeth", "1");
        auto rads = Preset();
        std::int16_t n = 8;
        const float hat = HAT_N_RadsSilent(lat, lon, *reader, n, rads);
        double mean = 0;
        for (int i = 0; i < 8; ++i) {
            const Radial& want = c.radials[i];
            const HATRadInfo& got = rads[static_cast<std::size_t>(i)];
            EXPECT_NEAR(got.AvgHeight, want.avg, 0.005) << c.what << ", radial " << 45 * i;
            EXPECT_NEAR(got.MaxHeight, want.max, 0.005) << c.what << ", radial " << 45 * i;
            EXPECT_NEAR(got.MinHeight, want.min, 0.005) << c.what << ", radial " << 45 * i;
            mean += want.avg / 8;
        }
        EXPECT_NEAR(hat, mean, 0.005) << c.what;
        // The same radials among the 360 of the contours' average terrain.
        std::array<float, 360> averages{};
        std::int16_t count = 360;
        ASSERT_TRUE(FCCCalcRadials(lat, lon, count, averages, 2, QString())) << c.what;
        for (int i = 0; i < 8; ++i)
            EXPECT_NEAR(averages[static_cast<std::size_t>(45 * i)], c.radials[i].avg, 0.005)
                << c.what << ", one of 360 radials, " << 45 * i;
    }
}

// Radial i of N lies at 360 x i / N degrees, a fraction of a degree where N does
// not divide 360: radial 1 of 16 at 22.5, radial 3 of 7 at 154.29 (a count the
// contour options do not offer but a stored setting or a study may hold). Both
// methods lay the radials out alike.
TEST_F(TerrainTest, RadialsOfACountThatDoesNotDivide360LieAtTheirFractionalBearings)
{
    auto reader = Install(2, 3, [](double, double) { return std::optional<double>(250.0); });
    const GeoCalc& geo = GeoCalc::Instance();
    for (const char* method : {"0", "1"}) {
        Set("Con_CalcMeth", method);
        for (const std::int16_t count : {std::int16_t{16}, std::int16_t{7}}) {
            std::vector<HATRadInfo> rads(16);
            for (auto& r : rads) {
                r.Valid = -1;
                r.NumPoints = 300;
            }
            std::int16_t n = count;
            EXPECT_NEAR(HAT_N_RadsSilent(kSiteLat, kSiteLon, *reader, n, rads), 250.0f, 1e-3);
            for (int i = 1; i < count; i += 2) {
                const HATRadInfo& r = rads[static_cast<std::size_t>(i)];
                double d = 0, brg = 0;
                geo.RangeBearing(kSiteLat, r.LastLon, r.LastLat, kSiteLon, d, brg);
                EXPECT_NEAR(brg, 360.0 * i / count, 0.01)
                    << "radial " << i << " of " << count << ", method " << method;
            }
        }
    }
}
