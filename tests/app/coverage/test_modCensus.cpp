#include "app/coverage/modCensus.h"

#include "app/core/Polygon.h"
#include "app/core/modGlobals.h"
#include "app/core/modSettings.h"
#include "app/coverage/modFIPS.h"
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
// 916,330 by the 2020 census block groups of Rhode Island.
TEST_F(CensusModule, ShippedDataAroundProvidence)
{
    Set(QStringLiteral("Files"), QStringLiteral("CensusIndex2010"), QStringLiteral(ORBALYX_BUILT_DATA_DIR "/census/c2010geo.mdb"));
    Set(QStringLiteral("Folders"), QStringLiteral("CensusP1_2010"), QStringLiteral(ORBALYX_BUILT_DATA_DIR "/census/P1_2010"));
    modCensus::InstallCensus();
    ASSERT_TRUE(gCensusAvailable);
    Polygon c = Circle(41.8240, -71.4128, 30.0);
    EXPECT_NEAR(c.P1Total(), 916330, 9163);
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
