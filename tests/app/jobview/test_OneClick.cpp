// The panel's one-click handler: the site values of a clicked point and the
// last-site record it leaves behind.
#include "app/jobview/modOneClick.h"

#include "tests/app/jobview/JobviewFixture.h"

#include <map>
#include <vector>

using namespace oneclick;

namespace {

class OneClickTest : public jvtest::JobviewTest {
protected:
    void TearDown() override
    {
        OneClickHooks() = {};
        JobviewTest::TearDown();
    }
};

// Terrain databases that answer by code; the codes asked are recorded.
struct FakeTerrain {
    std::map<int, float> heights;
    std::vector<int> asked;
    Sources Make()
    {
        Sources s;
        s.elevation = [this](double, double, std::int16_t code) {
            asked.push_back(code);
            const auto it = heights.find(code);
            return it == heights.end() ? -9999.0f : it->second;
        };
        return s;
    }
};

TEST_F(OneClickTest, ElevationFromTheFirstDatabaseThatAnswers)
{
    struct Case {
        std::map<int, float> heights;
        float amsl;
        std::vector<int> asked;
    } cases[] = {
        {{{8, 120.5f}, {2, 300.f}, {1, 301.f}}, 120.5f, {8}},   // NED answers: nothing else is asked
        {{{1, 44.f}, {3, 45.f}}, 44.f, {8, 2, 1}},
        {{}, 0.f, {8, 2, 1, 3}},                                // no data anywhere reads 0
        {{{8, -9998.f}, {2, 10.f}}, 0.f, {8}},                  // a void answers, and reads 0
        {{{2, -86.f}}, -86.f, {8, 2}},                          // below sea level is kept down to -500 m
    };
    for (Case& c : cases) {
        FakeTerrain t{c.heights, {}};
        const auto site = GatherSite(40, -75, MapReadings{}, QStringLiteral("NAD-83"), t.Make());
        EXPECT_FLOAT_EQ(site.amsl, c.amsl);
        EXPECT_EQ(t.asked, c.asked);
    }
}

TEST_F(OneClickTest, ReadOutTextsDatumStateAndConductivity)
{
    Sources s;
    s.conductivity = [](double, double) -> std::optional<float> { return 15.f; };
    s.state = [](double lat, double) { return lat > 41 ? QString() : QStringLiteral("Pennsylvania"); };
    const MapReadings map{QStringLiteral("12.35"), QStringLiteral("45"), QStringLiteral("  Mixed Forest "), 281.5f};
    auto site = GatherSite(40.5, -75.25, map, QStringLiteral("NAD-27"), s);
    EXPECT_FLOAT_EQ(site.dist, 12.35f);
    EXPECT_FLOAT_EQ(site.azi, 45.f);
    EXPECT_FLOAT_EQ(site.hat, 281.5f);
    EXPECT_FLOAT_EQ(site.m3, 15.f);
    EXPECT_EQ(site.lulc, QStringLiteral("  Mixed Forest "));   // trimmed only where it is shown
    EXPECT_EQ(site.datum, QStringLiteral("NAD-27"));
    EXPECT_EQ(site.state, QStringLiteral("Pennsylvania"));
    EXPECT_TRUE(site.county.isEmpty());
    EXPECT_FLOAT_EQ(site.lat, 40.5f);
    EXPECT_FLOAT_EQ(site.lon, -75.25f);

    // Empty panels, no conductivity map, outside every state, any other datum.
    s.conductivity = [](double, double) -> std::optional<float> { return std::nullopt; };
    site = GatherSite(42, -75.25, MapReadings{QString(), QStringLiteral("x"), QString(), 0}, QStringLiteral("WGS-84"), s);
    EXPECT_EQ(site.dist, 0.f);
    EXPECT_EQ(site.azi, 0.f);
    EXPECT_EQ(site.m3, 0.f);
    EXPECT_TRUE(site.state.isEmpty());
    EXPECT_EQ(site.datum, QStringLiteral("NAD-83"));
}

// The click reads the map's distance and bearing panels whole: a panel text that is not one
// number gives no figure (0), never the number it begins with.
TEST_F(OneClickTest, AReadOutThatIsNotOneNumberGivesNoDistanceOrBearing)
{
    std::vector<modSiteInfo::Site> shown;
    OneClickHooks().showSite = [&](const modSiteInfo::Site& s) { shown.push_back(s); };
    const struct {
        const char* panel;
        float read;
    } cases[] = {
        {"12abc", 0.f}, {"2OOO", 0.f}, {"+95", 95.f}, {" \t95", 95.f}, {"1e-400", 0.f},
        {"1,5", 0.f},   {"", 0.f},     {"12.35", 12.35f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.panel);
        // The text in one panel, 7 in the other: each panel read on its own.
        for (const bool inDistance : {true, false}) {
            const QString text = QString::fromLatin1(c.panel);
            OneClickHooks().readMap = [&] {
                return inDistance ? MapReadings{text, QStringLiteral("7"), QString(), 0}
                                  : MapReadings{QStringLiteral("7"), text, QString(), 0};
            };
            shown.clear();
            ASSERT_TRUE(UpdateMouseInfoForm(40.5, -75.25, Sources{}));
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_FLOAT_EQ(shown[0].dist, inDistance ? c.read : 7.f);
            EXPECT_FLOAT_EQ(shown[0].azi, inDistance ? 7.f : c.read);
        }
    }
}

TEST_F(OneClickTest, TheClickStoresTheMarkedSiteAfterShowingIt)
{
    Set("Map", "OldSiteInfo", QStringLiteral("False"));
    std::vector<modSiteInfo::Site> shown;
    QString flagWhenShown;
    OneClickHooks().showSite = [&](const modSiteInfo::Site& s) {
        shown.push_back(s);
        flagWhenShown = Get("Map", "OldSiteInfo");
    };
    OneClickHooks().readMap = [] { return MapReadings{QStringLiteral("3.5"), QStringLiteral("270"), QString(), 0}; };
    EXPECT_TRUE(UpdateMouseInfoForm(40.123456789, -75.987654321, Sources{}));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_FLOAT_EQ(shown[0].dist, 3.5f);
    EXPECT_FLOAT_EQ(shown[0].azi, 270.f);
    EXPECT_EQ(flagWhenShown, QStringLiteral("True"));
    // The point is kept at full precision, not as the window's single.
    EXPECT_DOUBLE_EQ(Get("Map", "lLastLat").toDouble(), 40.123456789);
    EXPECT_DOUBLE_EQ(Get("Map", "lLastLon").toDouble(), -75.987654321);

    // A failure while gathering is trapped; nothing is shown or stored.
    OneClickHooks().readMap = []() -> MapReadings { throw std::runtime_error("status bar gone"); };
    EXPECT_FALSE(UpdateMouseInfoForm(10, 20, Sources{}));
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_DOUBLE_EQ(Get("Map", "lLastLat").toDouble(), 40.123456789);
    EXPECT_EQ(msg->asked().size(), 1u);
}

}  // namespace
