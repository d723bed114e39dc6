#include "components/am/field/DA.h"

#include "tests/components/am/field/TowerFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qvxAMField;

TEST(DA, OneQuarterWaveTowerLazily)
{
    DA da;
    da.Towers({MakeTower(90)});
    EXPECT_EQ(da.Konst(), 0);  // no power yet
    EXPECT_EQ(da.Etheo(), 0);
    EXPECT_FALSE(da.Valid());
    EXPECT_FALSE(da.Reason().empty());

    da.PkW(1.0);
    EXPECT_NEAR(da.Konst(), 309.4602, 5e-5);
    EXPECT_FALSE(da.Valid());  // the angle is computed on the first field read
    EXPECT_NEAR(da.Etheo(), 309.4602, 5e-5);
    EXPECT_TRUE(da.Valid());
    // 47 CFR 73.150(b)(1): Q = max(0.025 g Erss, 10 g sqrt(P)) = 10 here, Estd = 1.05 sqrt(E^2 + Q^2).
    EXPECT_NEAR(da.Erss(), da.Konst(), 1e-9);
    EXPECT_NEAR(da.Qo(), 10, 1e-9);
    EXPECT_NEAR(da.Estd(), 1.05 * std::hypot(da.Etheo(), 10.0), 1e-9);
    EXPECT_DOUBLE_EQ(da.Eaug(), da.Estd());
    EXPECT_DOUBLE_EQ(da.RMSaug(), da.RMSstd());
    da.Azimuth(0);
    EXPECT_TRUE(da.Valid());
    da.Azimuth(45);
    EXPECT_FALSE(da.Valid());
    da.Elevation(30);
    EXPECT_NEAR(da.Etheo(), 309.4602 * 0.816497, 1e-3);
}

TEST(DA, CustomQ)
{
    DA da;
    da.Towers({MakeTower(90)});
    da.PkW(1);
    da.Qo(25);  // stored, not used while CustomQ is off
    EXPECT_NEAR(da.Qo(), 10, 1e-9);
    da.CustomQ(true);
    EXPECT_EQ(da.Qo(), 25);
    EXPECT_NEAR(da.Estd(), 1.05 * std::sqrt(da.Etheo() * da.Etheo() + 625), 1e-9);
}

TEST(DA, AugmentationAcrossNorthRaisesBothSides)
{
    DA plain, augmented;
    const AmTowerArray towers = {MakeTower(90), MakeTower(90, 1, 0, -90, 90)};
    for (DA* d : {&plain, &augmented}) {
        d->Towers(towers);
        d->PkW(1);
    }
    augmented.Augs({MakeAug(350, 700, 40)});
    for (double az : {0.0, 5.0, 340.0}) {
        plain.Azimuth(az);
        augmented.Azimuth(az);
        EXPECT_GT(augmented.Eaug(), plain.Estd() + 1) << az;
        EXPECT_NEAR(augmented.Estd(), plain.Estd(), 1e-9) << az;
    }
    augmented.Azimuth(350);
    EXPECT_NEAR(augmented.Eaug(), 700, 1e-6);
    augmented.Azimuth(90);
    EXPECT_NEAR(augmented.Eaug(), augmented.Estd(), 1e-9);
    EXPECT_GT(augmented.RMSaug(), augmented.RMSstd());
}

TEST(DA, PatternFollowsTheOrientationOfTheArray)
{
    // Two quarter-wave towers, the second 90 degrees out along 60 true and
    // phased -90: in the horizontal plane the theoretical field over K is
    // 2 |cos(psi / 2)|, psi = -90 + 90 cos(az - 60) degrees. A mirrored
    // array would put the null at 120 instead of 240.
    DA pair;
    pair.Towers({MakeTower(90), MakeTower(90, 1, 60, -90, 90)});
    pair.PkW(1);
    ASSERT_GT(pair.Konst(), 0);
    struct Case {
        double az, ratio;
    } cases[] = {{60, 2.0}, {240, 0.0}, {120, 1.8477591}, {300, 0.7653669}, {15, 1.9473156}};
    for (const auto& c : cases) {
        pair.Azimuth(c.az);
        EXPECT_NEAR(pair.Etheo() / pair.Konst(), c.ratio, 1e-6) << c.az;
    }
}

TEST(DA, BadInputLeavesNoPatternWithAReason)
{
    AmTower_Type nullRatio = MakeTower(90, 1, 0, 0, 90);
    nullRatio.field_ratio = AmVariant::MakeNull();
    AmAug_Type textSpan = MakeAug(10, 300, 20);
    textSpan.span_deg = Text("wide");
    struct Case {
        const char* name;
        double power;
        AmTowerArray towers;
        AmAugArray augs;
    } cases[] = {
        {"null field ratio", 1, {MakeTower(90), nullRatio}, {}},
        {"negative power", -2, {MakeTower(90)}, {}},
        {"infinite power", INFINITY, {MakeTower(90)}, {}},
        {"no towers", 1, {}, {}},
        {"augmentation not a number", 1, {MakeTower(90)}, {textSpan}},
        {"unknown type", 1, {MakeTower(90, 1, 0, 0, 0, 77)}, {}},
    };
    for (const auto& c : cases) {
        DA da;
        da.Towers(c.towers);
        da.Augs(c.augs);
        da.PkW(c.power);
        EXPECT_EQ(da.Konst(), 0) << c.name;
        EXPECT_EQ(da.RMSstd(), 0) << c.name;
        da.Estd();
        EXPECT_FALSE(da.Valid()) << c.name;
        EXPECT_FALSE(da.Reason().empty()) << c.name;
    }
}

// A station row whose tower switch text is not one number, through the
// pattern computation: no pattern, and the reason names the tower, the field
// and the text as the row holds it (the head of "1abc" made tower 2 a
// top-loaded tower of no height, "2OOO" a sectionalized one). The same row
// with the switch as a whole number's text computes the pattern the numbers
// give.
TEST(DA, ASwitchThatIsNotOneNumberIsRefusedNamingTowerFieldAndText)
{
    const auto station = [](FieldArg type2, FieldArg ref2) {
        return AmTowerArray{MakeTower(90, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1),
                            MakeTower(120, 0.7, 80, 95, 70, type2, 0, 0, 0, 0, 2, ref2)};
    };
    DA numbers;
    numbers.PkW(5);
    numbers.Towers(station(0, 1));
    const double rms = numbers.RMS();
    ASSERT_GT(rms, 0) << numbers.Reason();
    struct Case {
        FieldArg type2, ref2;
        const char* reason;  // empty: the pattern of the numbers
    } cases[] = {
        {"1abc", 1, "Type mismatch (tower 2 top_loaded_switch \"1abc\" is not a number)"},
        {"2OOO", 1, "Type mismatch (tower 2 top_loaded_switch \"2OOO\" is not a number)"},
        {"0", "1abc", "Type mismatch (tower 2 tower_ref_switch \"1abc\" is not a number)"},
        {"0", "1,5", "Type mismatch (tower 2 tower_ref_switch \"1,5\" is not a number)"},
        {"0", "1e-400", "Type mismatch (tower 2 tower_ref_switch \"1e-400\" is a number too small to hold (not 0))"},
        {"+0", " \t1", ""},
        {" 0 ", "+1", ""},
    };
    for (const Case& c : cases) {
        DA da;
        da.PkW(5);
        da.Towers(station(c.type2, c.ref2));
        if (*c.reason) {
            EXPECT_EQ(da.RMS(), 0) << c.reason;
            EXPECT_EQ(da.Reason(), c.reason);
        } else {
            EXPECT_DOUBLE_EQ(da.RMS(), rms) << da.Reason();
        }
    }
}
