// Population counts anywhere in the country: a circle's count is the sum of
// the census points inside it, whatever the state, through the census index
// and tiles and through the spread grid alike.
#include "app/coverage/modCensus.h"

#include "app/core/Polygon.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "components/mapdata/census/PopulationGrid.h"
#include "platform/tools/SettingsStore.h"
#include "tools/censusdb/Builder.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// A closed polygon of 360 vertices on a circle of radius_km about (lat, lon).
Polygon Circle(double lat, double lon, double radius_km)
{
    Polygon p;
    p.SetZeroLat(lat);
    p.SetZeroLon(lon);
    for (int i = 0; i < 360; ++i) {
        const double a = 2 * std::numbers::pi * i / 360;
        p.AddPoint(static_cast<float>(radius_km * std::cos(a)), static_cast<float>(radius_km * std::sin(a)));
    }
    return p;
}

// The point dist_km from (lat, lon) on the bearing, on a sphere of the
// Earth's mean radius (6,371.0 km).
void Destination(double lat, double lon, double dist_km, double bearing_deg, double& outLat, double& outLon)
{
    constexpr double kDeg = std::numbers::pi / 180;
    const double d = dist_km / 6371.0, b = bearing_deg * kDeg, p1 = lat * kDeg;
    const double p2 = std::asin(std::sin(p1) * std::cos(d) + std::cos(p1) * std::sin(d) * std::cos(b));
    const double l2 = lon * kDeg + std::atan2(std::sin(b) * std::sin(d) * std::cos(p1), std::cos(d) - std::sin(p1) * std::sin(p2));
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

class CensusAnywhere : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetGlobals();
        modCensus::ResetForTesting();
        store = std::make_unique<SettingsStore>(dir.filePath(QStringLiteral("settings")));
        SetSettingsStoreForTesting(store.get());
        Globals().gTempFolder = dir.filePath(QStringLiteral("tmp"));
        QDir().mkpath(Globals().gTempFolder);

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
        store->SaveSetting(Globals().AppTitle, QStringLiteral("Files"), QStringLiteral("CensusIndex2010"),
                           dir.filePath(QStringLiteral("census/c2010geo.mdb")));
        store->SaveSetting(Globals().AppTitle, QStringLiteral("Folders"), QStringLiteral("CensusP1_2010"),
                           dir.filePath(QStringLiteral("census/P1_2010")));
        modCensus::InstallCensus();
    }
    void TearDown() override
    {
        SetPopulationSource(nullptr);
        SetSettingsStoreForTesting(nullptr);
        modCensus::ResetForTesting();
        ResetGlobals();
    }

    QTemporaryDir dir;
    std::unique_ptr<SettingsStore> store;
};

}  // namespace

TEST_F(CensusAnywhere, FiftyKmCircleCountsThePointsInsideInEveryState)
{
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
TEST(CensusShipped, FiftyKmAroundLincolnMiamiAndSeattle)
{
    ResetGlobals();
    modCensus::ResetForTesting();
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(QStringLiteral("settings")));
    SetSettingsStoreForTesting(&store);
    Globals().gTempFolder = dir.filePath(QStringLiteral("tmp"));
    QDir().mkpath(Globals().gTempFolder);
    store.SaveSetting(Globals().AppTitle, QStringLiteral("Files"), QStringLiteral("CensusIndex2010"),
                      QStringLiteral(ORBALYX_BUILT_DATA_DIR "/census/c2010geo.mdb"));
    store.SaveSetting(Globals().AppTitle, QStringLiteral("Folders"), QStringLiteral("CensusP1_2010"),
                      QStringLiteral(ORBALYX_BUILT_DATA_DIR "/census/P1_2010"));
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
    SetPopulationSource(nullptr);
    SetSettingsStoreForTesting(nullptr);
    modCensus::ResetForTesting();
    ResetGlobals();
}
