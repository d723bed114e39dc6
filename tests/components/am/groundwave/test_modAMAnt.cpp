#include "components/am/groundwave/AM.h"
#include "components/am/groundwave/modAMAnt.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qvxAMGWave;

namespace {

AmTower_Type Tower(int num, double F, double P, double S, double O, int ref = 0)
{
    AmTower_Type t;
    t.tower_num = AmVariant::FromInt16(static_cast<std::int16_t>(num));
    t.field_ratio = AmVariant::FromSingle(static_cast<float>(F));
    t.phasing_deg = AmVariant::FromSingle(static_cast<float>(P));
    t.spacing_deg = AmVariant::FromSingle(static_cast<float>(S));
    t.orientation_deg = AmVariant::FromSingle(static_cast<float>(O));
    t.tower_ref_switch = AmVariant::FromText(QString::number(ref));
    return t;
}

AmAntSys_Type System(int towers, int augs, double rms, double power)
{
    AmAntSys_Type s;
    s.tower_count = AmVariant::FromInt16(static_cast<std::int16_t>(towers));
    s.aug_count = AmVariant::FromInt16(static_cast<std::int16_t>(augs));
    s.rms_Theoretical = AmVariant::FromSingle(static_cast<float>(rms));
    s.Power = AmVariant::FromSingle(static_cast<float>(power));
    s.q_Factor = AmVariant::FromInt16(-9999);
    return s;
}

// Index of an azimuth in the 72-point pattern.
std::size_t At(int deg) { return static_cast<std::size_t>(deg / 5); }

}  // namespace

// Two quarter-wave-spaced towers in quadrature: a cardioid toward 0 degrees.
TEST(AMPattern, TwoTowerStandardAndAugmentedPattern)
{
    AM am;
    const AmTowerArray towers = {Tower(1, 1, 0, 0, 0), Tower(2, 1, -90, 90, 0)};
    AmPattern_Type p = AmPattern_Type::WithAzimuths();
    ASSERT_TRUE(am.IDF1(System(2, 0, 100, 4), towers, {}, modAMAnt::kStandard, p));
    EXPECT_NEAR(p.K, 70.7106781187, 1e-6);
    EXPECT_NEAR(p.Erss, 100, 1e-6);
    EXPECT_NEAR(p.Q0, 20, 1e-9);  // 10 sqrt(4 kW) beats 0.025 Erss
    EXPECT_NEAR(p.ET[At(0)], 282.842712, 1e-5);
    EXPECT_NEAR(p.EO[At(0)], 149.969997, 1e-5);
    EXPECT_NEAR(p.EO[At(180)], 21, 1e-5);

    AmAug_Type aug;
    aug.azimuth_deg = AmVariant::FromSingle(180);
    aug.span_deg = AmVariant::FromSingle(60);
    aug.radiation_aug = AmVariant::FromSingle(50);
    AmPattern_Type pa = AmPattern_Type::WithAzimuths();
    ASSERT_TRUE(am.IDF1(System(2, 1, 100, 4), towers, {aug}, modAMAnt::kAugmented, pa));
    EXPECT_NEAR(pa.EA[At(180)], 50, 1e-5);
    EXPECT_NEAR(pa.EA[At(165)], 38.55241, 1e-5);
    EXPECT_NEAR(pa.EA[At(155)], 26.421753, 1e-5);
    for (int az : {0, 150, 210, 300})
        EXPECT_NEAR(pa.EA[At(az)], pa.EO[At(az)], 1e-9) << az;
}

TEST(AMPattern, SingleTowerAndRelativePositions)
{
    AM am;
    AmPattern_Type p = AmPattern_Type::WithAzimuths();
    ASSERT_TRUE(am.IDF1(System(1, 0, 305.5, 1), {Tower(1, 0.8, 0, 0, 0)}, {}, modAMAnt::kTheoretical, p));
    EXPECT_NEAR(p.K, 305.5 / 0.8, 1e-4);  // field ratio stored as a single
    for (double e : p.EO)
        EXPECT_NEAR(e, 305.5, 1e-9);

    // A tower given from the tower before it radiates as the same tower given
    // from the reference point: 90 deg north then 90 deg east is 127.279 deg
    // (90 sqrt 2) at 45 deg.
    AmPattern_Type chained = AmPattern_Type::WithAzimuths();
    AmPattern_Type direct = AmPattern_Type::WithAzimuths();
    ASSERT_TRUE(am.IDF1(System(3, 0, 400, 1),
                        {Tower(1, 1, 0, 0, 0), Tower(2, 0.6, 70, 90, 0), Tower(3, 0.3, -40, 90, 90, 1)}, {},
                        modAMAnt::kTheoretical, chained));
    ASSERT_TRUE(am.IDF1(System(3, 0, 400, 1),
                        {Tower(1, 1, 0, 0, 0), Tower(2, 0.6, 70, 90, 0), Tower(3, 0.3, -40, 127.279221, 45)}, {},
                        modAMAnt::kTheoretical, direct));
    for (std::size_t i = 0; i < chained.EO.size(); ++i)
        EXPECT_NEAR(chained.EO[i], direct.EO[i], 1e-3) << chained.Az[i];
}

TEST(AMPattern, BadSystemsFailAndLeaveThePatternAlone)
{
    AM am;
    struct Case { AmAntSys_Type sys; AmTowerArray towers; };
    AmAntSys_Type nullPower = System(1, 0, 100, 1);
    nullPower.Power = AmVariant::MakeNull();
    const Case cases[] = {
        {System(3, 0, 100, 1), {Tower(1, 1, 0, 0, 0)}},                    // fewer towers than the count
        {System(2, 0, 100, 1), {Tower(1, 0, 0, 0, 0), Tower(2, 0, 0, 0, 0)}},  // no field at all
        {System(1, 0, 100, -1), {Tower(1, 1, 0, 0, 0)}},                   // negative power
        {nullPower, {Tower(1, 1, 0, 0, 0)}},                               // null where a number is read
    };
    for (const Case& c : cases) {
        AmPattern_Type p = AmPattern_Type::WithAzimuths();
        p.K = 7;
        EXPECT_FALSE(am.IDF1(c.sys, c.towers, {}, modAMAnt::kStandard, p));
        EXPECT_EQ(p.K, 7);
        EXPECT_EQ(p.ET[0], 0);
    }
}

// 47 CFR 73.150(b)(1)(i): Q is the greater of 0.025 Erss and 10 sqrt(P kW), P
// taken as no less than 1 kW, so a station of a quarter kilowatt still gets
// the 10 mV/m floor. The pair radiates Erss equal to its theoretical RMS; each
// limit (the power floor, the crossing of the two terms) at it and one past.
TEST(AMPattern, StandardPatternQualityFactorFloor)
{
    struct Case { double power_kW, rms_mVm, Q_mVm; const char* why; };
    const Case cases[] = {
        {0.25, 100, 10, "below 1 kW: the floor, not 10 sqrt(0.25) = 5"},
        {1.00, 100, 10, "at 1 kW"},
        {1.21, 100, 11, "past 1 kW: 10 sqrt(1.21)"},
        {0.25, 400, 10, "0.025 Erss meets the floor"},
        {0.25, 480, 12, "0.025 Erss past the floor"},
    };
    AM am;
    const AmTowerArray towers = {Tower(1, 1, 0, 0, 0), Tower(2, 1, -90, 90, 0)};
    for (const Case& c : cases) {
        AmPattern_Type p = AmPattern_Type::WithAzimuths();
        ASSERT_TRUE(am.IDF1(System(2, 0, c.rms_mVm, c.power_kW), towers, {}, modAMAnt::kStandard, p)) << c.why;
        EXPECT_NEAR(p.Erss, c.rms_mVm, 1e-4) << c.why;
        EXPECT_NEAR(p.Q0, c.Q_mVm, 1e-5) << c.why;
    }
}
