/*
 * Checks the field of a single nondirectional tower: an efficiency for 1 kW, supplied or taken
 * from a curve, is multiplied by the square root of the power and, off the horizon, by the tower's
 * vertical factor. Results are computed when read, so a changed input leaves Valid() false until
 * the next read. Input that gives no result reads as 0.
 */
#include "components/am/field/ND.h"

#include "tests/components/am/field/TowerFixtures.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qvxAMField;

TEST(ND, SuppliedEfficiency)
{
    ND nd;
    nd.Towers({MakeTower(90)});
    nd.PkW(2.25);
    EXPECT_EQ(nd.RMS(), 0);  // no efficiency yet
    EXPECT_FALSE(nd.Valid());
    nd.EtheoH1k(300);
    EXPECT_DOUBLE_EQ(nd.RMS1kW(), 300);
    // 300 x sqrt(2.25) = 300 x 1.5 = 450.
    EXPECT_DOUBLE_EQ(nd.RMS(), 450);
    EXPECT_DOUBLE_EQ(nd.Etheo(), 450);
    EXPECT_TRUE(nd.Valid());
    nd.Elevation(30);
    EXPECT_FALSE(nd.Valid());
    // The factor is cos(90 sin 30) / cos 30 = 0.707107 / 0.866025.
    EXPECT_NEAR(nd.Etheo(), 450 * 0.816497, 1e-3);  // 47 CFR 73.160 factor of a quarter-wave tower
    nd.PkW(0);
    EXPECT_EQ(nd.RMS(), 0);
    EXPECT_EQ(nd.Etheo(), 0);
    EXPECT_FALSE(nd.Valid());
}

TEST(ND, FrequencyWindowAndWavelength)
{
    ND nd;
    nd.Towers({MakeTower(90)});
    nd.PkW(1);
    nd.EtheoH1k(300);
    EXPECT_DOUBLE_EQ(nd.Wavelenmtrs(), 299.698095100043);
    // Both ends of the window are themselves refused, and a refused value leaves the former
    // frequency in force.
    for (double ignored : {500.0, 2000.0, 2500.0}) {
        nd.FreqkHz(ignored);
        EXPECT_EQ(nd.FreqkHz(), 1000);
    }
    nd.FreqkHz(1500);
    EXPECT_EQ(nd.FreqkHz(), 1500);
    EXPECT_DOUBLE_EQ(Wavelength(0), 0);
}

TEST(ND, SwitchingTheSourceOfEfficiencyRecomputes)
{
    ND nd;
    // A supplied efficiency needs no electrical height, so type 7 works until the curve is asked
    // for.
    nd.Towers({MakeTower(90, 1, 0, 0, 0, 7)});
    nd.PkW(1);
    nd.EtheoH1k(300);
    EXPECT_EQ(nd.RMS(), 300);
    nd.UseFigure8(true);  // no height rule for type 7: no result, and why
    EXPECT_FALSE(nd.Valid());
    EXPECT_EQ(nd.RMS(), 0);
    EXPECT_FALSE(nd.Reason().empty());
    nd.EtheoH1k(310);  // turns the curve off again
    EXPECT_FALSE(nd.UseFigure8());
    EXPECT_EQ(nd.RMS(), 310);
}

TEST(ND, TowerIndexOutsideTheList)
{
    ND nd;
    nd.Towers({MakeTower(90)});
    nd.PkW(1);
    nd.EtheoH1k(300);
    // Out of range for a list of one tower: the next read gives 0.
    nd.TowerIndex(3);
    EXPECT_EQ(nd.Etheo(), 0);
    EXPECT_FALSE(nd.Valid());
}

// 47 CFR 73.190 Figure 8: about 305.5 mV/m for 1 kW from a quarter-wave
// tower over 120 quarter-wave radials, 380 at half a wave; less for a short
// or thin ground system.
TEST(ND, EffectiveFieldCurve)
{
    // The curve is entered with an equivalent height: 80 + 10 = 90 degrees gives the quarter-wave
    // figure, 150 + 30 = 180 the half-wave one. The last case takes two deductions, 305.5 - 16.1 -
    // 6.4 = 283.0. At 4 kW the first case doubles to 611.
    struct Case {
        const char* name;
        AmTower_Type tower;
        float radials_wl;
        std::int16_t radials;
        double power, rms1kW;
    } cases[] = {
        {"quarter wave", MakeTower(90), 0.25f, 120, 4, 305.5},
        {"top-loaded 80 + 10", MakeTower(0, 1, 0, 0, 0, 1, 80, 10), 0.25f, 120, 1, 305.5},
        {"sectionalized 150 + 30", MakeTower(0, 1, 0, 0, 0, 2, 0, 0, 150, 30), 0.25f, 120, 1, 380},
        {"short and thin radials", MakeTower(90), 0.2f, 100, 1, 305.5 - 16.1 - 6.4},
    };
    for (const auto& c : cases) {
        ND nd;
        nd.Towers({c.tower});
        nd.PkW(c.power);
        nd.RadialLenLambda(c.radials_wl);
        nd.NumRadials(c.radials);
        nd.UseFigure8(true);
        EXPECT_NEAR(nd.RMS1kW(), c.rms1kW, 1e-4) << c.name;
        EXPECT_NEAR(nd.RMS(), c.rms1kW * std::sqrt(c.power), 1e-4) << c.name;
    }
    ND noRadials;
    noRadials.Towers({MakeTower(90)});
    noRadials.PkW(1);
    noRadials.UseFigure8(true);  // radial length left at 0: outside the table
    EXPECT_EQ(noRadials.RMS(), 0);
    EXPECT_FALSE(noRadials.Reason().empty());
}
