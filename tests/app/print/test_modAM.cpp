#include "app/print/modAM.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <stdexcept>

using namespace modAM;

namespace {

AmTower_Type Tower(double spacing, double orientation, int refSwitch)
{
    AmTower_Type t;
    t.spacing_deg = AmVariant::FromDouble(spacing);
    t.orientation_deg = AmVariant::FromDouble(orientation);
    t.tower_ref_switch = AmVariant::FromText(QString::number(refSwitch));
    return t;
}

AmFacility_Type At(double khz)
{
    AmFacility_Type f;
    f.fac_frequency = AmVariant::FromDouble(khz);
    return f;
}

}  // namespace

TEST(TowerGeometry, WavelengthOfTheFrequency)
{
    EXPECT_NEAR(GetWavelength(1000), 299.69809, 5e-6);
    EXPECT_NEAR(GetWavelength(540), 555.0, 0.005);
    EXPECT_EQ(GetWavelength(0), FLT_MAX);
    EXPECT_EQ(GetWavelength(-5), FLT_MAX);
}

TEST(TowerGeometry, ReferencesResolveToTheReferencePoint)
{
    struct Case {
        const char* what;
        AmTowerArray towers;
        int tower;   // 1-based
        double spacing_deg, orientation_deg;
    };
    const Case cases[] = {
        {"from the reference point", {Tower(0, 0, 0), Tower(90, 0, 0)}, 2, 90, 0},
        {"chained east of north", {Tower(0, 0, 0), Tower(90, 0, 0), Tower(90, 90, 1)}, 3, 127.2792, 45},
        {"chained west of north", {Tower(0, 0, 0), Tower(90, 0, 0), Tower(180, 270, 1)}, 3, 201.2461, 296.5651},
        {"switch on the first tower ignored", {Tower(90, 30, 1), Tower(0, 0, 0)}, 1, 90, 30},
        {"zero on zero", {Tower(0, 0, 0), Tower(0, 0, 1)}, 2, 0, 0},
        {"negative bearing", {Tower(0, 0, 0), Tower(10, -10, 0)}, 2, 10, 350},
        {"bearing above 360 kept", {Tower(0, 0, 0), Tower(10, 370, 0)}, 2, 10, 370},
    };
    for (const Case& c : cases) {
        std::vector<double> s, o;
        am_tower_ref(c.towers, s, o);
        ASSERT_EQ(s.size(), c.towers.size()) << c.what;
        EXPECT_NEAR(s[c.tower - 1], c.spacing_deg, 5e-5) << c.what;
        EXPECT_NEAR(o[c.tower - 1], c.orientation_deg, 5e-5) << c.what;
    }
}

TEST(TowerGeometry, LayoutInMetres)
{
    const TowerLayout_Type t = LoadTowers({Tower(0, 0, 0), Tower(90, 0, 0), Tower(90, 90, 1)}, At(1000));
    ASSERT_EQ(t.TowerCount, 3);
    EXPECT_NEAR(t.X[1], 0.0, 1e-9);
    EXPECT_NEAR(t.Y[1], 74.9245, 5e-5);
    EXPECT_NEAR(t.Spacing[2], 105.9593, 5e-5);
    EXPECT_NEAR(t.X[2], 74.9245, 5e-5);
    EXPECT_NEAR(t.Y[2], 74.9245, 5e-5);

    // One tower stands at the reference point whatever its record says.
    const TowerLayout_Type one = LoadTowers({Tower(90, 45, 0)}, At(1000));
    ASSERT_EQ(one.TowerCount, 1);
    EXPECT_EQ(one.X[0], 0);
    EXPECT_EQ(one.Y[0], 0);
    EXPECT_EQ(one.Spacing[0], 0);
    EXPECT_EQ(one.Orientation[0], 0);

    double x = 0, y = 0;
    PolarToXY(90, 10, x, y);
    EXPECT_NEAR(x, 10, 1e-12);
    EXPECT_NEAR(y, 0, 1e-12);
}

TEST(TowerGeometry, MissingValuesAreRefusedNamingTheTower)
{
    AmTowerArray towers{Tower(0, 0, 0), Tower(90, 0, 0), Tower(90, 90, 1)};
    towers[1].spacing_deg = AmVariant{};
    try {
        LoadTowers(towers, At(1000));
        ADD_FAILURE() << "no error";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Tower 2 has no spacing.");
    }
    towers[1].spacing_deg = AmVariant::FromDouble(90);
    towers[2].orientation_deg = AmVariant::FromText(QStringLiteral(" "));
    EXPECT_THROW(LoadTowers(towers, At(1000)), std::invalid_argument);
    EXPECT_THROW(LoadTowers({}, At(1000)), std::invalid_argument);
    towers[2].orientation_deg = AmVariant::FromDouble(90);
    EXPECT_THROW(LoadTowers(towers, AmFacility_Type{}), std::invalid_argument);
}

// The tower map draws each tower's quarter-wave ring from the wavelength
// LoadTowers reads: exactly (a frequency that a float cannot hold, 1710.3 kHz,
// gives the wavelength of itself), for one tower as for an array, and a
// frequency the map cannot draw with is refused even where one tower needs no
// spacing.
TEST(TowerGeometry, TheWavelengthIsReadOnceForEveryArray)
{
    struct Case {
        const char* what;
        AmTowerArray towers;
        AmFacility_Type facility;
        double wavelength_m;   // 0: refused
    };
    AmFacility_Type text;
    text.fac_frequency = AmVariant::FromText(QStringLiteral("1710.3"));
    AmFacility_Type words;
    words.fac_frequency = AmVariant::FromText(QStringLiteral("1000 kHz"));
    const Case cases[] = {
        {"one tower at 1000 kHz", {Tower(90, 45, 0)}, At(1000), 299.698095},
        {"an array at 540 kHz", {Tower(0, 0, 0), Tower(90, 30, 0)}, At(540), 554.996473},
        {"one tower, a text frequency", {Tower(0, 0, 0)}, text, 299698.0951000435 / 1710.3},
        {"one tower at 0 kHz", {Tower(0, 0, 0)}, At(0), 0},
        {"one tower below 0 kHz", {Tower(0, 0, 0)}, At(-1000), 0},
        {"one tower without a frequency", {Tower(0, 0, 0)}, AmFacility_Type{}, 0},
        {"one tower, a frequency in words", {Tower(0, 0, 0)}, words, 0},
        {"an array at 0 kHz", {Tower(0, 0, 0), Tower(90, 0, 0)}, At(0), 0},
    };
    for (const Case& c : cases) {
        if (c.wavelength_m == 0) {
            EXPECT_THROW(LoadTowers(c.towers, c.facility), std::invalid_argument) << c.what;
            continue;
        }
        EXPECT_NEAR(LoadTowers(c.towers, c.facility).Wavelength_m, c.wavelength_m, 1e-6) << c.what;
    }
}

TEST(TowerGeometry, FieldsWithoutAValueReadAsTheReferenceTower)
{
    // The shipped database leaves the reference tower's offset and every
    // switch without a value: the first tower stands at the origin and a
    // switch with no value measures from the reference tower.
    AmTowerArray towers{Tower(0, 0, 0), Tower(90, 30, 0), Tower(60, 120, 0)};
    towers[0].spacing_deg = AmVariant::MakeNull();
    towers[0].orientation_deg = AmVariant{};
    towers[0].tower_ref_switch = AmVariant::MakeNull();
    towers[2].tower_ref_switch = AmVariant::MakeNull();
    std::vector<double> s, o;
    am_tower_ref(towers, s, o);
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0], 0);
    EXPECT_EQ(o[0], 0);
    EXPECT_NEAR(s[2], 60, 1e-9);   // not chained onto tower 2
    EXPECT_NEAR(o[2], 120, 1e-9);
    // Beyond the reference tower a missing offset stays a missing value.
    towers[1].spacing_deg = AmVariant::MakeNull();
    EXPECT_THROW(am_tower_ref(towers, s, o), std::invalid_argument);
}
