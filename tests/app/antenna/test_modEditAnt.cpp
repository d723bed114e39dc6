#include "app/antenna/modEditAnt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

using namespace editant;

namespace {

Pattern Flat(float v)
{
    Pattern p;
    p.fill(v);
    return p;
}

// Largest dB change between neighbouring degrees, and the lowest value.
std::pair<double, double> Steps(const PatternModel& m)
{
    double worst = 0, low = 0;
    for (int a = 0; a < 360; ++a) {
        const double d = 20 * std::log10(m.Field()[a]);
        const double n = 20 * std::log10(m.Field()[(a + 1) % 360]);
        worst = std::max(worst, std::abs(d - n));
        low = std::min(low, d);
    }
    return {worst, low};
}

}  // namespace

// 47 CFR 73.316(b)(2): no more than 2 dB per 10 degrees of azimuth.
TEST(modEditAnt, PassFCCAtTheTwoDecibelLimit)
{
    struct Case {
        float at0_dB;
        bool passes;
    };
    for (const Case c : {Case{-2.0f, true}, Case{-2.01f, false}, Case{0.0f, true}}) {
        Pattern dB = Flat(0.0f);
        dB[0] = c.at0_dB;
        EXPECT_EQ(PassFCC(dB, false), c.passes) << c.at0_dB;
        Pattern field{};
        for (int a = 0; a < 360; ++a)
            field[a] = DbToField(dB[a]);
        EXPECT_EQ(PassFCC(field, true), c.passes) << c.at0_dB;
    }
    Pattern zero = Flat(1.0f);
    zero[100] = 0.0f;  // a null counts as -19980 dB
    EXPECT_FALSE(PassFCC(zero, true));
    Pattern wrap = Flat(0.0f);
    wrap[355] = -2.5f;  // compared with azimuth 5 across north
    EXPECT_FALSE(PassFCC(wrap, false));
}

// A steady ramp down from azimuth 30 to 60 that climbs back slowly from 200:
// the rule compares azimuths 10 degrees apart, so 0.21 dB a degree fails
// (2.1 dB per 10 degrees) though 9 degrees apart differ by only 1.89 dB, and
// 0.2 dB a degree passes.
TEST(modEditAnt, PassFCCOnARampComparesTenDegreesApart)
{
    struct Case {
        float slope_dB;
        bool passes;
    };
    for (const Case c : {Case{0.20f, true}, Case{0.21f, false}, Case{0.15f, true}}) {
        Pattern dB = Flat(0.0f);
        const float top = -c.slope_dB * 30;
        for (int a = 30; a <= 60; ++a)
            dB[a] = -c.slope_dB * static_cast<float>(a - 30);
        for (int a = 61; a < 200; ++a)
            dB[a] = top;
        for (int a = 200; a < 360; ++a)
            dB[a] = std::min(0.0f, top + 0.05f * static_cast<float>(a - 200));
        EXPECT_EQ(PassFCC(dB, false), c.passes) << c.slope_dB;
        Pattern field{};
        for (int a = 0; a < 360; ++a)
            field[a] = DbToField(dB[a]);
        EXPECT_EQ(PassFCC(field, true), c.passes) << c.slope_dB;
    }
}

TEST(modEditAnt, EnforceFCCFromANotch)
{
    PatternModel m;
    m.Load(Flat(1.0f));
    m.PatternDB[100] = -15.0f;
    m.EnforceFCC(100);
    EXPECT_FLOAT_EQ(m.PatternDB[100], -15.0f);
    EXPECT_NEAR(m.PatternDB[101], -14.805, 1e-4);
    EXPECT_NEAR(m.PatternDB[102], -14.61, 1e-4);
    EXPECT_NEAR(m.PatternDB[99], -14.805, 1e-4);
    EXPECT_NEAR(m.PatternDB[176], -0.18, 1e-3);
    EXPECT_FLOAT_EQ(m.PatternDB[177], 0.0f);
    EXPECT_FLOAT_EQ(m.PatternDB[23], 0.0f);
    EXPECT_NEAR(m.Field()[101], std::pow(10.0, -14.805 / 20), 1e-5);

    PatternModel off;
    off.limits.ForceFCC = false;
    off.Load(Flat(1.0f));
    off.PatternDB[100] = -15.0f;
    off.EnforceFCC(100);
    EXPECT_FLOAT_EQ(off.PatternDB[101], 0.0f);
    EXPECT_FLOAT_EQ(off.Field()[100], 1.0f);
}

TEST(modEditAnt, EveryEditKeepsTheRuleWithForceFCC)
{
    // Edits that the walk limited to 95 degrees with an early stop would
    // leave breaking the rule: a deep value typed next to an earlier notch,
    // typed values at the model's floor, and the largest field it takes
    // (values beyond either are refused).
    PatternModel m;
    m.DegStep = 1;
    m.Load(Flat(1.0f));
    m.StoreUnDo();
    struct Edit {
        int index;
        double field;
    };
    for (const Edit e : {Edit{100, 0.0001}, Edit{102, 1.0}, Edit{280, 0.03}, Edit{0, 1.023}, Edit{181, 0.00001}}) {
        m.TypeField(e.index, e.field);
        const auto [worst, low] = Steps(m);
        EXPECT_LE(worst, m.limits.AntGainDelta + 1e-4) << e.index;
        EXPECT_GE(low, -15.0 - 1e-4) << e.index;
        EXPECT_TRUE(PassFCC(m.Field(), true)) << e.index;
    }
}

TEST(modEditAnt, TypedValueAtAzimuth40SmoothsBetweenControlAzimuths)
{
    PatternModel m;
    m.limits.ForceFCC = false;
    m.DegStep = 5;
    m.GroupStart = 315;  // one group back from 0: pair 17 is azimuth 40
    m.Load(Flat(1.0f));
    m.StoreUnDo();
    EXPECT_EQ(m.AzimuthOf(17), 40);
    m.TypeField(17, 0.5f);
    EXPECT_FLOAT_EQ(m.Field()[40], 0.5f);
    const float want[] = {0.9f, 0.8f, 0.7f, 0.6f};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(m.Field()[36 + k], want[k], 1e-6);
        EXPECT_NEAR(m.Field()[44 - k], want[k], 1e-6);
    }
    EXPECT_FLOAT_EQ(m.Field()[35], 1.0f);
    EXPECT_LT(m.recalcRMS(), 1.0f);
    EXPECT_NEAR(m.PatternDB[40], -6.0206, 1e-3);
    ASSERT_TRUE(m.UnDo());
    EXPECT_FLOAT_EQ(m.Field()[40], 1.0f);
    EXPECT_FLOAT_EQ(m.recalcRMS(), 1.0f);
    EXPECT_FALSE(m.UnDo());
}

// A value outside the field the model takes is refused with the value and
// the range, the pattern left as it was; its bounds are taken.
TEST(modEditAnt, TypedValuesOutsideTheirRangeAreRefused)
{
    PatternModel m;
    m.limits.ForceFCC = false;
    m.limits.AutoSmooth = false;
    m.DegStep = 1;
    const Pattern before = m.Field();
    struct Case {
        bool dB;
        double value;
        const char* shown;
    };
    for (const Case c : {Case{false, 25, "25"}, Case{false, -3, "-3"}, Case{false, 0, "0"}, Case{false, 1.5, "1.5"},
                         Case{true, -150, "-150"}, Case{true, 30, "30"},
                         Case{true, std::numeric_limits<double>::quiet_NaN(), "nan"}}) {
        try {
            c.dB ? m.TypeDb(2, c.value) : m.TypeField(1, c.value);
            ADD_FAILURE() << c.shown << " taken";
        } catch (const std::out_of_range& e) {
            EXPECT_NE(std::string(e.what()).find(std::string(" ") + c.shown + " is not"), std::string::npos)
                << e.what();
        }
    }
    EXPECT_EQ(m.Field(), before);
    m.TypeField(0, editant::kRelativeField.most);
    EXPECT_FLOAT_EQ(m.Field()[0], 1.023f);
    m.TypeDb(3, editant::kRelativeFieldDb.least);
    EXPECT_FLOAT_EQ(m.PatternDB[3], -100.0f);
}

TEST(modEditAnt, RmsRotationAndGroupColours)
{
    PatternModel m;
    m.Load(Flat(0.5f));
    EXPECT_FLOAT_EQ(m.recalcRMS(), 0.5f);
    Pattern p = Flat(1.0f);
    p[0] = 0.2f;
    p[270] = 0.3f;
    m.Load(p);
    m.Antenna_Rotation = 90;
    const Pattern shown = m.Displayed();
    EXPECT_FLOAT_EQ(shown[90], 0.2f);
    EXPECT_FLOAT_EQ(shown[0], 0.3f);

    m.DegStep = 5;
    m.GroupStart = 0;
    auto c = m.GroupColors();
    EXPECT_EQ(c[0], 0x0000FFu);
    EXPECT_EQ(c[90], 0x0000FFu);
    EXPECT_EQ(c[91], 0xFF0000u);
    m.DegStep = 10;
    m.GroupStart = 270;
    c = m.GroupColors();
    EXPECT_EQ(c[359], 0x0000FFu);
    EXPECT_EQ(c[90], 0x0000FFu);
    EXPECT_EQ(c[91], 0xFF0000u);
}

TEST(modEditAnt, MakeEnvelopeFillsANotch)
{
    PatternModel m;
    m.Load(Flat(1.0f));
    m.PatternDB[200] = -15.0f;
    m.MakeEnvelope();
    EXPECT_NEAR(m.PatternDB[200], -0.1986, 2e-3);
    EXPECT_FLOAT_EQ(m.PatternDB[199], 0.0f);
    EXPECT_FLOAT_EQ(m.PatternDB[201], 0.0f);
}
