/*
 * Checks the vertical factor that GetFth gives each tower at one elevation, and how SwitchNumber
 * reads a switch field held as text or number. FactorAt wraps a single tower, so most tests
 * compare one double; those on repeated and refused towers call GetFth directly to see the whole
 * result vector.
 */
#include "components/am/field/modErrorTrap.h"
#include "components/am/field/modFTheta.h"

#include "tests/components/am/field/TowerFixtures.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <cmath>

using namespace qvxAMField;

namespace {

// EXPECT records a bad status here because ASSERT cannot be used in a function that returns a
// value. An empty vector gives -1, which no test expects.
double FactorAt(const AmTower_Type& t, double elevation_deg)
{
    std::vector<double> f;
    EXPECT_EQ(GetFth(elevation_deg * kDegToRad, {t}, f), 0);
    return f.empty() ? -1 : f[0];
}

} // namespace

// 47 CFR 73.160(b): f(theta) of a regular tower, (cos(G sin t) - cos G) /
// ((1 - cos G) cos t), and of a top-loaded tower.
TEST(GetFth, PublishedVerticalFactors)
{
    // At 30 degrees sin t is 0.5, so G = 90 gives cos 45 / cos 30 = 0.707107 / 0.866025 =
    // 0.816497.
    struct Case {
        const char* name;
        AmTower_Type tower;
        double elevation, expected;
    } cases[] = {
        {"quarter-wave at 30", MakeTower(90), 30, 0.816497},
        {"half-wave at 30", MakeTower(180), 30, 0.577350},
        {"half-wave at 60", MakeTower(180), 60, 0.087276},
        {"top-loaded A 90 B 30 at 30", MakeTower(0, 1, 0, 0, 0, 1, 90, 30), 30, 0.790859},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(FactorAt(c.tower, c.elevation), c.expected, 5e-7) << c.name;
}

TEST(GetFth, EveryFormulaIsOneInTheHorizontalPlane)
{
    // The sixth argument is the type: the default, then 1 to 11. At elevation 0 the regular
    // formula is (1 - cos G) / (1 - cos G), and the other types must be normalised to 1 as well.
    const AmTower_Type towers[] = {
        MakeTower(90), MakeTower(0, 1, 0, 0, 0, 1, 80, 20), MakeTower(0, 1, 0, 0, 0, 2, 100, 10, 200, 20),
        MakeTower(0, 1, 0, 0, 0, 3, 120), MakeTower(0, 1, 0, 0, 0, 4, 120), MakeTower(0, 1, 0, 0, 0, 5, 120, 60, 3, 0.5),
        MakeTower(0, 1, 0, 0, 0, 6, 220, 120), MakeTower(0, 1, 0, 0, 0, 7, 120, 220, 0.8),
        MakeTower(250, 1, 0, 0, 0, 8, 120, 130, 6.81293, 0.38), MakeTower(0, 1, 0, 0, 0, 9, 60, 120),
        MakeTower(0, 1, 0, 0, 0, 10, 200, 60, 150), MakeTower(0, 1, 0, 0, 0, 11, 100, 20, 200, 30)};
    for (const auto& t : towers)
        EXPECT_NEAR(FactorAt(t, 0), 1.0, 1e-9) << t.top_loaded_switch.ToText().toStdString();
}

TEST(GetFth, TypeTextAndNumberSelectTheSameFormulaAndRepeatedTowersAgree)
{
    const AmTower_Type number = MakeTower(0, 1, 0, 0, 0, 2, 100, 10, 200, 20);
    const AmTower_Type text = MakeTower(0, 1, 0, 0, 0, "2", 100, 10, 200, 20);
    EXPECT_DOUBLE_EQ(FactorAt(number, 40), FactorAt(text, 40));
    std::vector<double> f;
    // Equal towers stand next to each other and on both sides of a different one, so a value
    // carried over from the wrong tower would show.
    ASSERT_EQ(GetFth(40 * kDegToRad, {MakeTower(90), MakeTower(90), MakeTower(180), MakeTower(90)}, f), 0);
    EXPECT_DOUBLE_EQ(f[0], f[1]);
    EXPECT_DOUBLE_EQ(f[0], f[3]);
    EXPECT_NE(f[0], f[2]);
}

TEST(GetFth, RefusalsStopAtTheFailingTowerAndKeepEarlierValues)
{
    AmTower_Type nullHeight = MakeTower(90);
    nullHeight.elec_hgt_deg = AmVariant::MakeNull();
    struct Case {
        const char* name;
        AmTower_Type bad;
    } cases[] = {
        {"unknown type 12", MakeTower(90, 1, 0, 0, 0, 12)},
        {"fractional type", MakeTower(90, 1, 0, 0, 0, 1.5)},
        {"null height", nullHeight},
        {"height not a number", [] { auto t = MakeTower(90); t.elec_hgt_deg = Text("tall"); return t; }()},
    };
    for (const auto& c : cases) {
        std::vector<double> f;
        // The good third tower would give 0.816497 if it were reached, so its 0 shows that work
        // stops at the refused one.
        EXPECT_EQ(GetFth(30 * kDegToRad, {MakeTower(90), c.bad, MakeTower(90)}, f), 14) << c.name;
        ASSERT_EQ(f.size(), 3u);
        EXPECT_NEAR(f[0], 0.816497, 5e-7) << c.name;
        EXPECT_EQ(f[1], 0.0) << c.name;
        EXPECT_EQ(f[2], 0.0) << c.name;
    }
}

TEST(GetFth, StackedDipoleFactorStaysFiniteUpToTheZenith)
{
    const AmTower_Type wcco = MakeTower(0, 1, 0, 0, 0, 9, 60, 120);
    // cos(a s)(2 cos(a s) + cos(b s)) / (3 cos t) at 30 degrees, by hand.
    const double s = std::sin(30 * kDegToRad), c = std::cos(30 * kDegToRad);
    const double a = 60 * kDegToRad, b = 120 * kDegToRad;
    // With a = 60 and b = 120 this is 0.866025 x (1.732051 + 0.5) / (3 x 0.866025) = 0.744017.
    EXPECT_NEAR(FactorAt(wcco, 30), std::cos(a * s) * (2 * std::cos(a * s) + std::cos(b * s)) / (3 * c), 1e-12);
    // The plain quotient is about 0.99 at 85 degrees, 1.09 at 85.5 and unbounded at 90, yet GetFth
    // must answer within 0 to 1. Steps of 0.5 are exact in binary, so the loop does reach 90.
    for (double e = 0; e <= 90; e += 0.5) {
        const double f = FactorAt(wcco, e);
        EXPECT_TRUE(std::isfinite(f)) << e;
        EXPECT_LE(f, 1.0) << e;
        EXPECT_GE(f, 0.0) << e;
    }
}

TEST(GetFth, ZeroHeightRegularTowerGivesZero)
{
    // For both heights 1 - cos G is 0 and the regular formula has no value; the answer must be
    // exactly 0, not NaN or infinity.
    EXPECT_EQ(FactorAt(MakeTower(0), 20), 0.0);
    EXPECT_EQ(FactorAt(MakeTower(360), 20), 0.0);
}

// A switch text is one number as a whole or refused naming tower, field and
// text; the texts that only begin with a number ("2.5x", "-3e2z", "1e") were
// once read as that number and are refused now.
TEST(SwitchNumber, TextsAsTheDatabaseMayHoldThem)
{
    // Leading blanks and a plus sign are allowed, and empty or blank text counts as 0. A number
    // too small for a double has its own message, so it cannot pass for a real 0.
    struct Case {
        const char* text;
        std::optional<double> value;  // nullopt: refused
        const char* said;
    } cases[] = {{"2", 2, ""},          {" 2.5x", {}, "is not a number"}, {"abc", {}, "is not a number"},
                 {"-3e2z", {}, "is not a number"}, {".", {}, "is not a number"}, {"+.5", 0.5, ""},
                 {"1e", {}, "is not a number"},    {"", 0, ""},         {"12abc", {}, "is not a number"},
                 {"2OOO", {}, "is not a number"},  {"+95", 95, ""},     {" \t95", 95, ""},
                 {"1e-400", {}, "is a number too small to hold (not 0)"}, {"1,5", {}, "is not a number"},
                 {" ", 0, ""}};
    for (const auto& c : cases) {
        const AmVariant v = Text(c.text);
        if (c.value) {
            EXPECT_DOUBLE_EQ(SwitchNumber(v, "top_loaded_switch", 3), *c.value) << c.text;
            continue;
        }
        try {
            SwitchNumber(v, "top_loaded_switch", 3);
            ADD_FAILURE() << "taken: " << c.text;
        } catch (const ComponentError& e) {
            EXPECT_EQ(e.Number, 13) << c.text;
            EXPECT_EQ(std::string(e.what()),
                      std::string("Type mismatch (tower 3 top_loaded_switch \"") + c.text + "\" " + c.said + ")");
        }
    }
    // A number stored as such gives itself; a null field is refused as every field is.
    EXPECT_EQ(SwitchNumber(Num(1), "tower_ref_switch", 1), 1);
    // A default-made AmVariant reads as 0, while a null one throws.
    EXPECT_EQ(SwitchNumber(AmVariant{}, "tower_ref_switch", 1), 0);
    EXPECT_THROW(SwitchNumber(AmVariant::MakeNull(), "tower_ref_switch", 1), ComponentError);
}
