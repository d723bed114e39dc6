#include "components/am/field/ND.h"

#include "tests/components/am/field/TowerFixtures.h"

#include <gtest/gtest.h>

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
    EXPECT_DOUBLE_EQ(nd.RMS(), 450);
    EXPECT_DOUBLE_EQ(nd.Etheo(), 450);
    EXPECT_TRUE(nd.Valid());
    nd.Elevation(30);
    EXPECT_FALSE(nd.Valid());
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
    nd.TowerIndex(3);
    EXPECT_EQ(nd.Etheo(), 0);
    EXPECT_FALSE(nd.Valid());
}
