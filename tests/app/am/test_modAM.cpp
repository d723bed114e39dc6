// The pattern of an antenna system as the program computes it from the
// records of a station database row, where the FCC's tables leave values
// empty. Two towers a quarter wave apart on a line at 0 degrees, the second
// fed at -90 degrees (a cardioid: 2 at 0 degrees, nothing at 180), theoretical
// RMS 100 mV/m, 4 kW; the expected fields are worked out here from
// 47 CFR 73.150(b): the theoretical pattern k |sum F_i at angle psi_i|, the
// standard pattern 1.05 sqrt(E_th^2 + Q^2) with Q the greater of 0.025 E_rss
// and 10 sqrt(P kW), and an augmentation adding cos^2(180 dphi / span) A to the
// square of the standard pattern, A making the field at its centre the one
// asked for.
#include "app/am/modAM.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <stdexcept>
#include <string>

namespace calcamfield {

constexpr double kDeg = 3.14159265358979323846 / 180.0;

double ArrayFactor(double az_deg)
{
    const std::complex<double> sum =
        std::polar(1.0, 0.0) + std::polar(1.0, (-90.0 + 90.0 * std::cos(az_deg * kDeg)) * kDeg);
    return std::abs(sum);
}

// k: the RMS of the factor over 72 azimuths of 5 degrees is sqrt(2).
const double kK = 100.0 / std::sqrt(2.0);
double Theoretical(double az) { return kK * ArrayFactor(az); }
// E_rss = k sqrt(1 + 1) = 100: 0.025 E_rss = 2.5 against 10 sqrt(4) = 20.
constexpr double kRuleQ = 20.0;
double Standard(double az) { return 1.05 * std::hypot(Theoretical(az), kRuleQ); }
// One augmentation: 50 mV/m at 180 degrees over a span of 60.
double Augmented(double az)
{
    const double a = 50.0 * 50.0 - std::pow(Standard(180.0), 2);
    const double off = std::fabs(az - 180.0);
    const double taper = off < 30.0 ? std::pow(std::cos(off * 180.0 / 60.0 * kDeg), 2) : 0.0;
    return std::sqrt(std::pow(Standard(az), 2) + taper * a);
}

AmTower_Type Tower(int num, double field, double phase, double spacing)
{
    AmTower_Type t;
    t.tower_num = AmVariant::FromInt16(static_cast<std::int16_t>(num));
    t.field_ratio = AmVariant::FromDouble(field);
    t.phasing_deg = AmVariant::FromDouble(phase);
    t.spacing_deg = AmVariant::FromDouble(spacing);
    t.orientation_deg = AmVariant::FromDouble(0);
    t.tower_ref_switch = AmVariant::FromInt16(0);
    t.elec_hgt_deg = AmVariant::FromDouble(90);
    return t;
}

AmAntSys_Type System(bool directional, int augs)
{
    AmAntSys_Type s;
    s.ant_sys_id = AmVariant::FromInt32(4711);
    s.ant_dir_ind = AmVariant::FromText(directional ? "Y" : "N");
    s.aug_count = AmVariant::FromInt16(static_cast<std::int16_t>(augs));
    s.tower_count = AmVariant::FromInt16(2);
    s.Power = AmVariant::FromDouble(4);
    s.rms_Theoretical = AmVariant::FromDouble(100);
    s.q_Factor = AmVariant::MakeNull();
    s.q_factor_custom_ind = AmVariant::FromText("N");
    return s;
}

}  // namespace calcamfield

TEST(CalcAMField, AnEmptyQFactorIsTheRulesQUnlessTheSystemsQWasItsOwn)
{
    using namespace calcamfield;
    const AmTowerArray towers = {Tower(1, 1, 0, 0), Tower(2, 1, -90, 90)};
    AmAug_Type aug;
    aug.azimuth_deg = AmVariant::FromDouble(180);
    aug.span_deg = AmVariant::FromDouble(60);
    aug.radiation_aug = AmVariant::FromDouble(50);
    struct Case {
        const char* name;
        bool directional;
        int augs;
        AmVariant custom;
        AmVariant augCount;  // Empty: the count of augs
        std::function<double(double)> shown;  // the array the program shows for the kind
        const char* missing;                  // words of the note; nullptr: none
    };
    const Case cases[] = {
        {"standard, no indicator", true, 0, AmVariant::MakeNull(), {}, Standard, nullptr},
        {"standard, an empty augmentation count", true, 0, AmVariant::FromText("N"), AmVariant::MakeNull(), Standard,
         nullptr},
        {"augmented", true, 1, AmVariant::FromText("N"), {}, Augmented, nullptr},
        {"standard, its own Q lost", true, 0, AmVariant::FromText("Y"), {}, Theoretical, "q_factor"},
        {"augmented, its own Q lost", true, 1, AmVariant::FromText("Y"), {}, Theoretical, "q_factor"},
        // The theoretical field scaled by sqrt(P kW), as non-directional systems show it.
        {"non-directional", false, 0, AmVariant::FromText("Y"), {},
         [](double az) { return 2.0 * Theoretical(az); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AmAntSys_Type sys = System(c.directional, c.augs);
        sys.q_factor_custom_ind = c.custom;
        if (c.augCount.vt != AmVariant::Empty)
            sys.aug_count = c.augCount;
        const AmAugArray augs(static_cast<std::size_t>(c.augs), aug);
        QString missing = QStringLiteral("left from before");
        qvxAMGWave::AM am;
        const AmPattern_Type p = modAM::CalcAMField(sys, towers, augs, am, &missing);
        const int kind = modAM::PatternKind(sys);
        const auto& field = kind == 1 ? p.EO : kind == 2 ? p.EA : p.ET;
        for (int i = 0; i < 72; ++i)
            EXPECT_NEAR(field[static_cast<std::size_t>(i)], c.shown(5.0 * i), 1e-6) << "azimuth " << 5 * i;
        if (c.missing)
            EXPECT_TRUE(missing.contains(QLatin1String(c.missing)) && missing.contains(QLatin1String("4711")))
                << missing.toStdString();
        else
            EXPECT_TRUE(missing.isEmpty()) << missing.toStdString();
    }
}

TEST(CalcAMField, AnEmptyValueThePatternNeedsIsNamed)
{
    using namespace calcamfield;
    struct Case {
        const char* name;
        std::function<void(AmAntSys_Type&, AmTowerArray&)> empty;
        const char* words[2];
    };
    const Case cases[] = {
        {"power", [](AmAntSys_Type& s, AmTowerArray&) { s.Power = AmVariant::MakeNull(); }, {"power", "4711"}},
        {"RMS", [](AmAntSys_Type& s, AmTowerArray&) { s.rms_Theoretical = AmVariant::FromText(" "); },
         {"rms_theoretical", "4711"}},
        {"field ratio", [](AmAntSys_Type&, AmTowerArray& t) { t[1].field_ratio = AmVariant::MakeNull(); },
         {"tower 2", "field_ratio"}},
        {"phasing", [](AmAntSys_Type&, AmTowerArray& t) { t[0].phasing_deg = AmVariant::MakeNull(); },
         {"tower 1", "phasing_deg"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AmAntSys_Type sys = System(true, 0);
        AmTowerArray towers = {Tower(1, 1, 0, 0), Tower(2, 1, -90, 90)};
        c.empty(sys, towers);
        qvxAMGWave::AM am;
        try {
            modAM::CalcAMField(sys, towers, {}, am);
            ADD_FAILURE() << "computed";
        } catch (const std::runtime_error& e) {
            const std::string what = e.what();
            for (const char* w : c.words)
                EXPECT_NE(what.find(w), std::string::npos) << what;
            EXPECT_EQ(what.find("Invalid use of Null"), std::string::npos) << what;
        }
    }
}

// A power the AM engines take (above 0, to 1000 kW) gives the pattern; another
// is refused naming the system and the power, not drawn as no field at all
// or as a field past any station's.
TEST(CalcAMField, APowerPastTheEnginesIsRefusedByName)
{
    using namespace calcamfield;
    const AmTowerArray towers = {Tower(1, 1, 0, 0), Tower(2, 1, -90, 90)};
    struct Case {
        double kW;
        const char* named;   // nullptr: taken
    };
    for (const Case& c : {Case{1000, nullptr}, Case{0.001, nullptr},
                          Case{1000.5, "Antenna system 4711: the power (kW) 1000.5 is not a number above 0 and at most 1000"},
                          Case{0, "Antenna system 4711: the power (kW) 0 is not"},
                          Case{-4, "Antenna system 4711: the power (kW) -4 is not"}}) {
        SCOPED_TRACE(c.kW);
        AmAntSys_Type sys = System(false, 0);
        sys.Power = AmVariant::FromDouble(c.kW);
        qvxAMGWave::AM am;
        try {
            const AmPattern_Type p = modAM::CalcAMField(sys, towers, {}, am);
            if (c.named)
                ADD_FAILURE() << "computed";
            else
                EXPECT_NEAR(p.ET[0], std::sqrt(c.kW) * Theoretical(0), 1e-6);
        } catch (const std::exception& e) {
            if (!c.named)
                ADD_FAILURE() << e.what();
            else
                EXPECT_TRUE(std::string(e.what()).starts_with(c.named)) << e.what();
        }
    }
}

// An augmentation over no span (a span of 0, below 0 or none) is no
// augmentation: the augmented pattern is refused naming the system, the
// augmentation and its span, never drawn as a NaN where it stands.
TEST(CalcAMField, AnAugmentationWithoutASpanIsNamed)
{
    using namespace calcamfield;
    struct Case {
        AmVariant span;
        const char* said;
    };
    const Case cases[] = {{AmVariant::FromDouble(0), "a span of 0 degrees"},
                          {AmVariant::FromDouble(-20), "a span of -20 degrees"},
                          {AmVariant::MakeNull(), "no span"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        AmAntSys_Type sys = System(true, 2);
        const AmTowerArray towers = {Tower(1, 1, 0, 0), Tower(2, 1, -90, 90)};
        AmAug_Type sound;
        sound.azimuth_deg = AmVariant::FromDouble(110);
        sound.span_deg = AmVariant::FromDouble(60);
        sound.radiation_aug = AmVariant::FromDouble(50);
        AmAug_Type none = sound;
        none.azimuth_deg = AmVariant::FromDouble(215);
        none.span_deg = c.span;
        qvxAMGWave::AM am;
        try {
            modAM::CalcAMField(sys, towers, {sound, none}, am);
            ADD_FAILURE() << "computed";
        } catch (const std::runtime_error& e) {
            const QString what = QString::fromStdString(e.what());
            EXPECT_TRUE(what.contains(QLatin1String("4711")) &&
                        what.contains(QLatin1String("Augmentation 2 (azimuth 215 degrees)")) &&
                        what.contains(QLatin1String(c.said)))
                << e.what();
        }
    }
}
