#include "app/coverage/modCensus.h"

#include "app/core/Polygon.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/coverage/modFIPS.h"
#include "components/mapdata/census/PopulationGrid.h"
#include "platform/db/Database.h"
#include "platform/tools/SettingsStore.h"
#include "tools/censusdb/Builder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// A census set of a few points, built by the program's own builder, and a
// private settings store.
class CensusModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGlobals();
        modCensus::ResetForTesting();
        store = std::make_unique<SettingsStore>(dir.filePath(QStringLiteral("settings")));
        SetSettingsStoreForTesting(store.get());
        Globals().gTempFolder = dir.filePath(QStringLiteral("tmp"));
        QDir().mkpath(Globals().gTempFolder);
    }
    void TearDown() override
    {
        SetPopulationSource(nullptr);
        SetSettingsStoreForTesting(nullptr);
        modCensus::ResetForTesting();
        ResetGlobals();
    }
    // Points around Providence: two in a 2 km square at the origin, one on
    // the square's box edge, one far away.
    void BuildSmallSet()
    {
        std::vector<censusdb::CensusPoint> pts = {
            {QStringLiteral("440070001011"), 41.8240, -71.4128, 1000},
            {QStringLiteral("440070001012"), 41.8250, -71.4120, 250},
            {QStringLiteral("440070001013"), 41.8340, -71.4128, 30},
            {QStringLiteral("440090001011"), 41.40, -71.50, 7},
        };
        censusdb::BuildCensusData(pts, dir.filePath(QStringLiteral("census")), census::kTitle2020);
        Set(QStringLiteral("Files"), QStringLiteral("CensusIndex2010"), dir.filePath(QStringLiteral("census/c2010geo.mdb")));
        Set(QStringLiteral("Folders"), QStringLiteral("CensusP1_2010"), dir.filePath(QStringLiteral("census/P1_2010")));
    }
    void Set(const QString& section, const QString& key, const QString& value)
    {
        store->SaveSetting(Globals().AppTitle, section, key, value);
    }
    QString Get(const QString& section, const QString& key)
    {
        return store->GetSetting(Globals().AppTitle, section, key, QString());
    }

    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> store;
};

// A closed polygon of n vertices on a circle of radius_km about (lat, lon).
Polygon Circle(double lat, double lon, double radius_km, int n = 360)
{
    Polygon p;
    p.SetZeroLat(lat);
    p.SetZeroLon(lon);
    for (int i = 0; i < n; ++i) {
        const double a = 2 * std::numbers::pi * i / n;
        p.AddPoint(static_cast<float>(radius_km * std::cos(a)), static_cast<float>(radius_km * std::sin(a)));
    }
    return p;
}

}  // namespace

TEST_F(CensusModule, IndexAcceptedByItsSchema)
{
    auto make = [&](const QString& name, const QString& sql) {
        const QString path = dir.filePath(name);
        db::Database d(path);
        d.Exec(sql);
        return path;
    };
    const QString notDb = dir.filePath(QStringLiteral("text.mdb"));
    {
        QFile f(notDb);
        f.open(QIODevice::WriteOnly);
        f.write("this is not a database at all");
    }
    struct Case {
        QString path;
        bool valid;
    };
    const Case cases[] = {
        {make(QStringLiteral("a.mdb"), QStringLiteral("CREATE TABLE Geo (Lat REAL, Lon REAL, RecNo INTEGER)")), true},
        // Any name and any size: the tables decide.
        {make(QStringLiteral("b.MDB"), QStringLiteral("CREATE TABLE Geo (Lat REAL, Lon REAL, RecNo INTEGER)")), true},
        {make(QStringLiteral("c.mdb"), QStringLiteral("CREATE TABLE Geo (Lat REAL, Lon REAL)")), false},
        {make(QStringLiteral("d.mdb"), QStringLiteral("CREATE TABLE Blocks (Lat REAL, Lon REAL, RecNo INTEGER)")), false},
        {notDb, false},
        {dir.filePath(QStringLiteral("missing.mdb")), false},
        {QString(), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(modCensus::ValidCensusIndex(c.path), c.valid) << c.path.toStdString();
}

TEST_F(CensusModule, CensusChoiceFromTheSettings)
{
    BuildSmallSet();
    // Nothing stored: the installed set (2010 layout) is chosen.
    modCensus::ReInit();
    EXPECT_EQ(gCurrentCensus, 2);
    EXPECT_TRUE(gCensusAvailable);
    EXPECT_EQ(Get(QStringLiteral("Folders"), QStringLiteral("CensusP2_2010")),
              QDir(modCensus::CensusShippedFolder()).filePath(QStringLiteral("P2_2010")));

    // 0 (1990), 1, 3: the 2000 set, whose index is absent here.
    for (const char* v : {"0", "1", "3", "x"}) {
        Set(QStringLiteral("Files"), QStringLiteral("CurrentCensus"), QString::fromLatin1(v));
        Set(QStringLiteral("Files"), QStringLiteral("CensusIndex2000"), QStringLiteral("   "));
        modCensus::ReInit();
        EXPECT_NE(gCurrentCensus, 2) << v;
        EXPECT_FALSE(gCensusAvailable) << v;
        // The 2000 index's default is not stored back.
        EXPECT_EQ(Get(QStringLiteral("Files"), QStringLiteral("CensusIndex2000")).trimmed(), QString()) << v;
        EXPECT_TRUE(modCensus::GetCBlocksFromBox(41, 42, -72, -71).empty());
    }
    Set(QStringLiteral("Files"), QStringLiteral("CurrentCensus"), QStringLiteral("2"));
    modCensus::ReInit();
    EXPECT_TRUE(gCensusAvailable);
}

TEST_F(CensusModule, BoxQueriesInEitherOrder)
{
    BuildSmallSet();
    modCensus::ReInit();
    const auto forward = modCensus::GetCBlocksFromBox(41.8, 41.834, -71.5, -71.4);
    const auto reversed = modCensus::GetCBlocksFromBox(41.834, 41.8, -71.4, -71.5);
    ASSERT_EQ(forward.size(), 3u);  // 41.8340 lies on the bound: included
    ASSERT_EQ(reversed.size(), forward.size());
    for (std::size_t i = 0; i < forward.size(); ++i) {
        EXPECT_EQ(forward[i].RecNo, reversed[i].RecNo);
        EXPECT_EQ(forward[i].Lat, reversed[i].Lat);
    }
    EXPECT_TRUE(std::is_sorted(forward.begin(), forward.end(),
                               [](const auto& a, const auto& b) { return a.RecNo < b.RecNo; }));
    gCensusAvailable = false;
    EXPECT_TRUE(modCensus::GetCBlocksFromBox(41.8, 41.834, -71.5, -71.4).empty());
    EXPECT_TRUE(modCensus::GetP1Data(forward).records.empty());
}

TEST_F(CensusModule, PolygonPopulationThroughTheInstalledSource)
{
    BuildSmallSet();
    modCensus::InstallCensus();
    // 2 km square about the first point: the first two points inside.
    Polygon square;
    square.SetZeroLat(41.8240);
    square.SetZeroLon(-71.4128);
    for (auto [x, y] : {std::pair{-1.f, -1.f}, {1.f, -1.f}, {1.f, 1.f}, {-1.f, 1.f}})
        square.AddPoint(x, y);
    EXPECT_EQ(square.P1Total(), 1250);
    EXPECT_EQ(square.CensusBlocks().size(), 2u);
    EXPECT_EQ(PopulationSource()->DataTitle(), QString::fromStdString(census::kTitle2020));
    EXPECT_EQ(PopulationSource()->FieldCaption(QStringLiteral("NHLA")), QStringLiteral("Asian, not Hispanic or Latino"));
    // Blocks are found with the census switched off too.
    gCensusAvailable = false;
    EXPECT_EQ(modCensus::GetCBlocksFromPoly(square).size(), 2u);
    gCensusAvailable = true;

    // Two vertices contain nothing; over the sea there is nobody.
    Polygon line;
    line.SetZeroLat(41.8240);
    line.SetZeroLon(-71.4128);
    line.AddPoint(-1, -1);
    line.AddPoint(1, 1);
    EXPECT_EQ(line.P1Total(), kNoCensusBlocks);
    EXPECT_EQ(Circle(40.0, -70.0, 5).P1Total(), kNoCensusBlocks);
}

TEST(CensusArrays, P4toArrayWidensWithSign)
{
    P4_Type r;
    for (int i = 0; i < P4_Type::kCount; ++i)
        r.Counts[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i * 10);
    r.Counts[5] = -1;
    const auto a = modCensus::P4toArray(r);
    ASSERT_EQ(a.size(), 73u);
    EXPECT_EQ(a[0], 0);
    EXPECT_EQ(a[5], -1);
    EXPECT_EQ(a[72], 720);
    EXPECT_EQ(modCensus::P4FieldNames()[72], QStringLiteral("NHLWBIAHO"));
}

// The shipped data, read as the program reads it. Reference figure: the
// population within 30 km of downtown Providence (41.8240 N, 71.4128 W) is
// 1,324,073 by the 2020 census block groups (Rhode Island 916,330 and
// Massachusetts 407,743).
TEST_F(CensusModule, ShippedDataAroundProvidence)
{
    Set(QStringLiteral("Files"), QStringLiteral("CensusIndex2010"), QStringLiteral(ORBALYX_BUILT_DATA_DIR "/census/c2010geo.mdb"));
    Set(QStringLiteral("Folders"), QStringLiteral("CensusP1_2010"), QStringLiteral(ORBALYX_BUILT_DATA_DIR "/census/P1_2010"));
    modCensus::InstallCensus();
    ASSERT_TRUE(gCensusAvailable);
    Polygon c = Circle(41.8240, -71.4128, 30.0);
    EXPECT_NEAR(c.P1Total(), 1324073, 13241);
}

// Population counts anywhere in the country: a circle's count is the sum of
// the census points inside it, whatever the state, through the census index
// and tiles and through the spread grid alike.
namespace {

// The point dist_km from (lat, lon) on the bearing, on a sphere of the
// Earth's mean radius (6,371.0 km).
void Destination(double lat, double lon, double dist_km, double bearing_deg, double& outLat, double& outLon)
{
    constexpr double kDeg = std::numbers::pi / 180;
    const double d = dist_km / 6371.0, b = bearing_deg * kDeg, p1 = lat * kDeg;
    const double p2 = std::asin(std::sin(p1) * std::cos(d) + std::cos(p1) * std::sin(d) * std::cos(b));
    const double l2 =
        lon * kDeg + std::atan2(std::sin(b) * std::sin(d) * std::cos(p1), std::cos(d) - std::sin(p1) * std::sin(p2));
    outLat = p2 / kDeg;
    outLon = l2 / kDeg;
}

struct Placed {
    double dist_km;
    double bearing_deg;
    std::int32_t population;
};

struct City {
    const char* name;
    const char* state;  // FIPS code
    double lat, lon;
    std::vector<Placed> points;
};

// Block-group points about three cities of three states, at uneven bearings;
// the 50 km edge is kept clear by 0.7 km or more so that no earth model puts
// a point on the other side. Miami holds a point of more people than one
// census record carries.
const std::vector<City>& Cities()
{
    static const std::vector<City> cities = {
        {"Lincoln NE", "31", 40.8136, -96.7026,
         {{0.7, 15, 1203}, {23.0, 101, 877}, {48.6, 233, 412}, {51.4, 233, 9000}, {49.2, 318, 64}, {75.0, 12, 30000},
          {12.0, 190, 0}}},
        {"Miami", "12", 25.7617, -80.1918,
         {{3.3, 71, 2210}, {47.9, 5, 1500}, {52.0, 5, 4000}, {30.0, 280, 37892}, {49.0, 161, 333}, {50.8, 250, 7}}},
        {"Seattle", "53", 47.6062, -122.3321,
         {{10.0, 350, 1800}, {49.3, 47, 725}, {50.9, 47, 6000}, {44.0, 200, 3100}, {58.0, 270, 2000}, {1.1, 133, 96}}},
    };
    return cities;
}

}  // namespace

TEST_F(CensusModule, FiftyKmCircleCountsThePointsInsideInEveryState)
{
    std::vector<censusdb::CensusPoint> points;
    int serial = 0;
    for (const City& c : Cities()) {
        for (const Placed& p : c.points) {
            censusdb::CensusPoint pt;
            pt.geoId = QStringLiteral("%1001%2").arg(QString::fromLatin1(c.state)).arg(++serial, 7, 10, QChar(u'0'));
            Destination(c.lat, c.lon, p.dist_km, p.bearing_deg, pt.lat_deg, pt.lon_deg);
            pt.population = p.population;
            points.push_back(pt);
        }
    }
    censusdb::BuildCensusData(points, dir.filePath(QStringLiteral("census")), census::kTitle2020);
    censusdb::BuildPopulationGrid(points, dir.filePath(QStringLiteral("population/pop12")), 300);
    Set(QStringLiteral("Files"), QStringLiteral("CensusIndex2010"), dir.filePath(QStringLiteral("census/c2010geo.mdb")));
    Set(QStringLiteral("Folders"), QStringLiteral("CensusP1_2010"), dir.filePath(QStringLiteral("census/P1_2010")));
    modCensus::InstallCensus();
    ASSERT_TRUE(gCensusAvailable);
    census::PopulationGrid2 grid;
    ASSERT_TRUE(grid.Open(dir.filePath(QStringLiteral("population/pop12")).toStdString(),
                          dir.filePath(QStringLiteral("tmp")).toStdString()));

    for (const City& c : Cities()) {
        std::int32_t inside = 0;
        for (const Placed& p : c.points)
            inside += p.dist_km < 50 ? p.population : 0;
        Polygon circle = Circle(c.lat, c.lon, 50.0);
        EXPECT_EQ(circle.P1Total(), inside) << c.name;
        EXPECT_EQ(circle.CalcPop(grid), inside) << c.name << " (spread grid)";
    }
}

// The shipped data, as a fresh install reads it: the people within 50 km of
// three cities of three states are the sums of the 2020 block groups whose
// centres lie within 50 km by the 47 CFR 73.208(c) distance (reference sums
// worked out from the Census Bureau's block-group file outside the program).
TEST_F(CensusModule, ShippedDataFiftyKmAroundLincolnMiamiAndSeattle)
{
    Set(QStringLiteral("Files"), QStringLiteral("CensusIndex2010"), QStringLiteral(ORBALYX_BUILT_DATA_DIR "/census/c2010geo.mdb"));
    Set(QStringLiteral("Folders"), QStringLiteral("CensusP1_2010"), QStringLiteral(ORBALYX_BUILT_DATA_DIR "/census/P1_2010"));
    modCensus::InstallCensus();
    ASSERT_TRUE(gCensusAvailable);
    struct Case {
        const char* city;
        double lat, lon;
        std::int32_t people;
    };
    const Case cases[] = {
        {"Lincoln NE", 40.8136, -96.7026, 392128},
        {"Miami", 25.7617, -80.1918, 4088903},
        {"Seattle", 47.6062, -122.3321, 3731419},
    };
    for (const Case& c : cases) {
        Polygon circle = Circle(c.lat, c.lon, 50.0);
        EXPECT_EQ(circle.P1Total(), c.people) << c.city;
    }
}

// The states a map box shows that the census in use holds no block of, named
// from the job's state outlines: the small set holds Rhode Island only.
TEST_F(CensusModule, StatesWithoutDataAreNamed)
{
    BuildSmallSet();
    modCensus::ReInit();
    EXPECT_EQ(modCensus::StateHasCensus(44), std::optional<bool>(true));
    EXPECT_EQ(modCensus::StateHasCensus(33), std::optional<bool>(false));

    // Outlines: Rhode Island a box about Providence, New Hampshire one further north.
    QByteArray b;
    auto i32 = [&b](std::int32_t v) { b.append(reinterpret_cast<const char*>(&v), 4); };
    auto f32 = [&b](float v) { b.append(reinterpret_cast<const char*>(&v), 4); };
    i32(0);
    const std::pair<float, std::vector<std::pair<float, float>>> chains[] = {
        {44.0f, {{-71.5f, 41.7f}, {-71.9f, 41.3f}, {-71.1f, 41.3f}, {-71.1f, 42.0f}, {-71.9f, 42.0f}}},
        {33.0f, {{-71.6f, 43.5f}, {-72.3f, 42.8f}, {-70.9f, 42.8f}, {-70.9f, 44.6f}, {-72.3f, 44.6f}}},
    };
    for (const auto& [number, points] : chains) {
        f32(number);
        for (auto [lon, lat] : points) {
            f32(lon);
            f32(lat);
        }
        i32(0);
    }
    i32(0);
    const QString mst = dir.filePath(QStringLiteral("job.mst"));
    {
        QFile f(mst);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(b);
    }
    modFIPS::ReadStates(mst);
    ASSERT_TRUE(modFIPS::StatePolys().has_value());
    EXPECT_TRUE(modCensus::StatesWithoutCensus(41.9, 41.5, -71.2, -71.8).isEmpty());
    const QStringList both = modCensus::StatesWithoutCensus(44.0, 41.4, -71.0, -72.0);
    ASSERT_EQ(both.size(), 1);
    EXPECT_TRUE(both.first().contains(QStringLiteral("Hampshire"))) << both.first().toStdString();
    // No census at all: every state in view is named.
    gCensusAvailable = false;
    EXPECT_EQ(modCensus::StatesWithoutCensus(44.0, 41.4, -71.0, -72.0).size(), 2);
    modFIPS::ReleaseOutlines();
}
