// The underlay colour keys: key values, AutoScale ranges, land-use classes.
#include "app/map/modUnderlayKeys.h"

#include "platform/tools/ColorRamp.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace modUnderlayKeys;

namespace {

// A ramp of bands ten units wide, so that the band edges are known.
class TenBands final : public ColorRamp {
public:
    // Integer division puts 0 to 9 in band 0 and 10 to 19 in band 1, so the colour changes at the
    // multiples of ten.
    std::int32_t ColorOf(std::int32_t value) const override { return value / 10; }
};

TEST(UnderlayKeys, EvenlySpreadValuesStayInTheRange)
{
    // The first row is low + 1 and the others lie at one to six eighths of the range. From 100 to
    // 1500 an eighth is 175, which gives 275, 450 and so on up to 1150. From 1000 to 1500 it is
    // 62.5, hence the halves to round.
    struct Case {
        std::int32_t low, high;
        std::array<std::int32_t, 7> rows;
    } cases[] = {
        {0, 9000, {1, 1125, 2250, 3375, 4500, 5625, 6750}},
        {1000, 1500, {1001, 1062, 1125, 1188, 1250, 1312, 1375}},   // halves to the even neighbour
        {100, 1500, {101, 275, 450, 625, 800, 975, 1150}},
    };
    TerrainColorRamp ramp;
    for (const Case& c : cases) {
        ramp.SetRange(c.low, c.high, 0);
        const auto v = KeyValues(KeySpread::Even, c.low, c.high, ramp);
        EXPECT_EQ(v, c.rows) << c.low << "-" << c.high;
        for (std::int32_t x : v)
            EXPECT_LE(x, c.high);
    }
}

TEST(UnderlayKeys, BandValuesFollowTheColourChanges)
{
    TenBands ramp;
    EXPECT_EQ(KeyValues(KeySpread::Bands, 0, 100, ramp), (std::array<std::int32_t, 7>{1, 10, 20, 30, 40, 50, 60}));
    // A range narrower than its bands: the remaining rows sit at high + 1.
    EXPECT_EQ(KeyValues(KeySpread::Bands, 0, 25, ramp), (std::array<std::int32_t, 7>{1, 10, 20, 26, 26, 26, 26}));
}

TEST(UnderlayKeys, AutoScale)
{
    // The first two highs equal 1.2 x max + 99: 1000 gives 1299 and 50 gives 159. For 8000 that
    // would be 9699, but the high stops at 9000. A view lying above 9000 keeps its own limits, and
    // a low below zero becomes 0.
    struct Case {
        double min, max;
        std::int32_t lo, hi;
    } terrain[] = {{250, 1000, 250, 1299}, {-20, 50, 0, 159}, {9500, 9600, 9500, 9600}, {0, 8000, 0, 9000}};
    for (const Case& c : terrain)
        EXPECT_EQ(AutoScaleTerrain(c.min, c.max), std::make_pair(c.lo, c.hi)) << c.min << " " << c.max;
    // The low is 0 in all three. An empty count still gets a range up to 100, and 20000 stays as
    // it is where 1.2 x max + 99 would give 24099.
    struct Pop {
        double max;
        std::int32_t hi;
    } pop[] = {{0, 100}, {20000, 20000}, {1000, 1299}};
    for (const Pop& p : pop)
        EXPECT_EQ(AutoScalePop(p.max), std::make_pair(0, p.hi)) << p.max;
}

TEST(UnderlayKeys, TheTwentyFourLandUseClasses)
{
    const auto& c = LandUseClasses();
    // The set merges equal names, so a size of 24 proves that no class name is repeated.
    std::set<std::string> names;
    for (const LandUseClass& k : c)
        names.insert(k.fullName);
    EXPECT_EQ(names.size(), 24u);
    // USGS land use/land cover classes 1, 4, 16 and 24.
    EXPECT_STREQ(c[0].fullName, "Urban and Built-Up Land");
    EXPECT_STREQ(c[3].fullName, "Mixed Dryland/Irrigated Cropland and Pasture");
    EXPECT_STREQ(c[3].shortName, "Crop/Pasture");
    EXPECT_STREQ(c[15].fullName, "Water Bodies");
    // Packed as red + 256 x green + 65536 x blue, here 64, 64 and 255.
    EXPECT_EQ(c[15].colour, 64 + 256 * 64 + 65536 * 255);
    EXPECT_STREQ(c[23].shortName, "Snow or Ice");
}

}  // namespace

// The key windows over the same rules.
#include "app/core/modGlobals.h"
#include "app/map/windows/frmKeyScale.h"
#include "components/mapdata/census/ColorScale.h"
#include "platform/tools/SettingsStore.h"

#include <QLabel>
#include <QPushButton>

namespace {

TEST(UnderlayKeyWindows, ScaleKeyRowsAndAutoScaleWithoutUnderlay)
{
    frmKeyScale key;
    key.Init(QStringLiteral("Elevation"), QStringLiteral("meters"), 0, 9000, 0);
    const char* rows[] = {"1", "1125", "2250", "3375", "4500", "5625", "6750"};
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(key.lblVal[k]->text(), QString::fromLatin1(rows[k]));
        EXPECT_EQ(key.lblUnit[k]->text(), QStringLiteral("meters"));
    }
    // With no functions linked there is no terrain to measure: the click leaves a note and the
    // button stays usable for another try.
    modUnderlayKeys::Underlay() = {};
    key.cmdAutoScale_Click();
    EXPECT_EQ(key.lblNote->text(), QStringLiteral("no underlay"));
    EXPECT_TRUE(key.cmdAutoScale->isEnabled());

    modUnderlayKeys::Underlay().terrainInView = [] { return std::optional<std::pair<double, double>>({250, 1000}); };
    QString dropped;
    // Holds a reference to the local dropped, which is one reason the links are emptied again at
    // the end of the test.
    modUnderlayKeys::Underlay().dropCache = [&dropped](const QString& kind) { dropped = kind; };
    key.cmdAutoScale_Click();
    auto& s = SettingsStore::instance();
    const QString app = Globals().AppTitle;
    EXPECT_EQ(s.GetSetting(app, QStringLiteral("Colors"), QStringLiteral("gTerrMin")), QStringLiteral("250"));
    EXPECT_EQ(s.GetSetting(app, QStringLiteral("Colors"), QStringLiteral("gTerrMax")), QStringLiteral("1299"));
    EXPECT_EQ(dropped, QStringLiteral("Ter"));
    // The settings store is shared, so the saved range is removed before another test can read it.
    s.DeleteSection(app, QStringLiteral("Colors"));
    modUnderlayKeys::Underlay() = {};
}

TEST(UnderlayKeyWindows, CensusBlockKeyShowsTheDotsOwnColours)
{
    // The dots are coloured on the census scale, not the population ramp.
    frmKeyScale key;
    key.Init(QStringLiteral("Census Blocks"), QStringLiteral("persons"), 0, 100, 0);
    census::ColorScale scale;
    scale.Init(0, 100, 0);
    for (int k = 0; k < 7; ++k) {
        // The value is read back from the label, so the colour is checked against the number the
        // user sees beside it.
        const auto value = static_cast<std::int32_t>(key.lblVal[k]->text().toInt());
        EXPECT_EQ(key.colours[k], static_cast<std::int32_t>(scale.getColor(value))) << value;
        EXPECT_EQ(key.lblUnit[k]->text(), QStringLiteral("persons"));
    }
    // Guards against a scale that gives one colour for everything, which the comparisons above
    // would accept.
    EXPECT_NE(key.colours[6], key.colours[1]);
}

TEST(UnderlayKeyWindows, LandUseKeyNamesTheClassesAndReadsUserColours)
{
    auto& s = SettingsStore::instance();
    const QString app = Globals().AppTitle;
    // The user's colour is stored under the full class name, and must be there before Form_Load
    // reads it. Class 16 has none saved here and falls back to its default.
    s.SaveSetting(app, QStringLiteral("Colors"), QStringLiteral("Mixed Dryland/Irrigated Cropland and Pasture"),
                  QStringLiteral("255"));
    frmKeyLULC key;
    key.Form_Load();
    EXPECT_EQ(key.windowTitle(), QStringLiteral("LULC"));
    EXPECT_EQ(key.lblDesc[0]->text(), QStringLiteral("Urban"));
    EXPECT_EQ(key.lblDesc[23]->toolTip(), QStringLiteral("Snow or Ice"));
    EXPECT_EQ(key.colours[3], 255);                              // the user's colour
    EXPECT_EQ(key.colours[15], 64 + 256 * 64 + 65536 * 255);    // the default
    s.DeleteSection(app, QStringLiteral("Colors"));
}

}  // namespace
