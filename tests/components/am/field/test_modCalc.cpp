#include "components/am/field/modCalc.h"
#include "components/am/field/modFTheta.h"
#include "components/am/field/modErrorTrap.h"

#include "tests/components/am/field/TowerFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>

using namespace qvxAMField;

TEST(RefTwr1, ChainsArePlacedFromTheReferencePoint)
{
    const AmTowerArray chain = {MakeTower(90, 1, 45, 0, 30, 0, 0, 0, 0, 0, 1, 1), MakeTower(90, 1, 0, 0, 90, 0, 0, 0, 0, 0, 2, 1),
                               MakeTower(90, 1, 0, 0, 90, 0, 0, 0, 0, 0, 3, 1)};
    const AmTowerArray r = RefTwr1(chain);
    EXPECT_EQ(r[0].spacing_deg.ToDouble(), 0.0);  // tower 1 goes to the reference point
    EXPECT_NEAR(r[1].spacing_deg.ToDouble(), 90.0000007, 5e-8);
    EXPECT_NEAR(r[2].spacing_deg.ToDouble(), 180.0000020, 5e-8);
    EXPECT_EQ(r[2].orientation_deg.ToDouble(), 0.0);
    for (const auto& t : r)
        EXPECT_EQ(t.tower_ref_switch.ToInt16(), 0);

    const AmTowerArray turn = {MakeTower(90), MakeTower(90, 1, 90, 0, 90, 0, 0, 0, 0, 0, 2, "1")};
    EXPECT_NEAR(RefTwr1(turn)[1].orientation_deg.ToDouble(), 89.9999247, 5e-8);
    // A switch of 0.4 counts as 0, a blank one too; a text that is not one
    // number is refused naming its tower, no longer counted 0.
    const AmTowerArray kept = {MakeTower(90, 1, 10, 0, 50, 0, 0, 0, 0, 0, 1, "0.4"),
                              MakeTower(90, 1, 20, 0, 60, 0, 0, 0, 0, 0, 2, " ")};
    EXPECT_EQ(RefTwr1(kept)[0].spacing_deg.ToDouble(), 50.0);
    EXPECT_EQ(RefTwr1(kept)[1].orientation_deg.ToDouble(), 20.0);
    AmTowerArray text = kept;
    text[1].tower_ref_switch = Text("x1");
    try {
        RefTwr1(text);
        ADD_FAILURE() << "\"x1\" taken";
    } catch (const ComponentError& e) {
        EXPECT_EQ(std::string(e.what()), "Type mismatch (tower 2 tower_ref_switch \"x1\" is not a number)");
    }
}

TEST(ATan2, RoundedPiAndNearZeroX)
{
    EXPECT_DOUBLE_EQ(ATan2(0, 0), 1.570795);
    EXPECT_DOUBLE_EQ(ATan2(0, -1), 3.14159);
    EXPECT_DOUBLE_EQ(ATan2(-1, -0.00000001), -1.570795);
}

TEST(TheoRad, TwoTowersInQuadrature)
{
    // Tower 2 a quarter wave along 0 degrees, phased -90: a cardioid.
    const AmTowerArray towers = {MakeTower(90), MakeTower(90, 1, 0, -90, 90)};
    const double K = 100;
    struct Case {
        double az, el, expectedOverK;
    } cases[] = {{0, 0, 2.0}, {90, 0, 1.4142136}, {270, 0, 1.4142136}, {180, 0, 0.0}};
    for (const auto& c : cases) {
        double E = -1;
        ASSERT_EQ(theoRad(c.az, c.el, K, towers, E), 0);
        EXPECT_NEAR(E / K, c.expectedOverK, 1e-7) << c.az;
    }
    // At 30 degrees the array factor is 1.9889382 times the towers' own factor.
    std::vector<double> f;
    ASSERT_EQ(GetFth(30 * kDegToRad, towers, f), 0);
    double E = 0;
    ASSERT_EQ(theoRad(0, 30, K, towers, E), 0);
    EXPECT_NEAR(E / (K * f[0]), 1.9889382, 1e-7);

    double unchanged = 42;
    EXPECT_EQ(theoRad(0, 0, K, {MakeTower(90, 1, 0, 0, 0, 12)}, unchanged), 1);
    EXPECT_EQ(unchanged, 42);
}

TEST(TheoRad, TwoTowersAlongAnOrientationOfSixtyDegrees)
{
    // Tower 2 a quarter wave out along 60 degrees true, phased -90: the
    // cardioid points to 60 and its null to 240. By hand, in the horizontal
    // plane E/K = |1 + exp(j psi)| = 2 |cos(psi / 2)| with
    // psi = -90 + 90 cos(az - 60) degrees. The mirror bearings (300 against
    // 60, 120 against 240) tell east from west.
    const AmTowerArray towers = {MakeTower(90), MakeTower(90, 1, 60, -90, 90)};
    struct Case {
        double az, expectedOverK;
    } cases[] = {{60, 2.0}, {240, 0.0}, {300, 0.7653669}, {15, 1.9473156}, {110, 1.9218044}, {200, 0.3654320}};
    for (const auto& c : cases) {
        double E = -1;
        ASSERT_EQ(theoRad(c.az, 0, 100, towers, E), 0);
        EXPECT_NEAR(E / 100, c.expectedOverK, 1e-6) << c.az;
    }
}

TEST(TheoRad, ThreeTowersOfUnequalFieldsAndBearings)
{
    // The theoretical pattern of 47 CFR 73.150(b)(1)(i) worked by hand for an
    // array with no symmetry: E/K = |sum F_i f(theta) exp(j(psi_i + S_i
    // cos(theta) cos(phi_i - az)))|, with f(theta) = cos(90 sin(theta)) /
    // cos(theta) for quarter-wave towers (73.160). Towers: 1 at the
    // reference; 2 with F 0.8, phase 95, 90 degrees out along 60; 3 with
    // F 0.5, phase -40, 135 degrees out along 200.
    const AmTowerArray towers = {MakeTower(90), MakeTower(90, 0.8, 60, 95, 90, 0, 0, 0, 0, 0, 2),
                                 MakeTower(90, 0.5, 200, -40, 135, 0, 0, 0, 0, 0, 3)};
    struct Case {
        double az, el, expectedOverK;
    } cases[] = {{0, 0, 0.4127833},   {45, 0, 0.3287436},  {137, 0, 1.4436618},
                 {250, 0, 2.1849777}, {317, 0, 1.1475562}, {80, 25, 0.3394491}};
    for (const auto& c : cases) {
        double E = -1;
        ASSERT_EQ(theoRad(c.az, c.el, 100, towers, E), 0);
        EXPECT_NEAR(E / 100, c.expectedOverK, 1e-6) << c.az << " " << c.el;
    }
}

// Published values of J0 (Abramowitz and Stegun, table 9.1; first zero 2.404826).
TEST(Bessel, FullPrecisionAtAnyArgument)
{
    struct Case {
        double x, j0, tol;
    } cases[] = {{0, 1, 1e-12}, {1, 0.7651977, 5e-8}, {2.404826, 0, 1e-6}, {20, 0.1670247, 5e-8}, {28, -0.0732, 5e-5}};
    for (const auto& c : cases)
        EXPECT_NEAR(bessel(c.x), c.j0, c.tol) << c.x;
}

TEST(HemisphereRms, UnitFactorAtEveryElevation)
{
    const std::vector<double> e = ElevationSteps(10);
    ASSERT_EQ(e.size(), 9u);  // 0 to 80 degrees
    EXPECT_NEAR(HemisphereRms(e, std::vector<double>(e.size(), 1.0), 10), 0.9987293, 5e-8);
    EXPECT_EQ(ElevationSteps(5).size(), 18u);
}

TEST(CalcRMS, QuarterWaveMonopoleAndRefusals)
{
    double K = 0, rms0 = 0;
    std::string why;
    ASSERT_EQ(CalcRMS(K, 1.0, rms0, {MakeTower(90)}, 10, &why), 0) << why;
    EXPECT_NEAR(K, 309.4602, 5e-5);  // K0 313.66616 less 1 ohm of loss
    EXPECT_DOUBLE_EQ(rms0, 1.0);
    ASSERT_EQ(CalcRMS(K, 4.0, rms0, {MakeTower(90)}, 10), 0);
    EXPECT_NEAR(K / 2, 309.4602, 2e-3);  // 2 sqrt(P) and a smaller share of loss

    struct Case {
        const char* name;
        double power;
        AmTowerArray towers;
        std::string reason;
    } cases[] = {
        {"no power", 0, {MakeTower(90)}, "Nominal Power <= 0"},
        {"negative power", -1, {MakeTower(90)}, "Nominal Power <= 0"},
        {"no field", 1, {MakeTower(90, 0), MakeTower(90, 0, 0, 0, 90)}, "Total RMS(hem) = 0.0."},
        {"too close", 1, {MakeTower(90), MakeTower(90, 1, 0, 0, 1.8)},
         "Towers 2 and 1 are too close together.\r\nThey are in approximately the same location!"},
        {"no current formula", 1, {MakeTower(90), MakeTower(0, 1, 0, 0, 90, 5, 120, 60, 3, 0.5)}, "no current formula"},
        {"no towers", 1, {}, "No towers"},
    };
    for (const auto& c : cases) {
        double k = 7;
        std::string reason;
        EXPECT_EQ(CalcRMS(k, c.power, rms0, c.towers, 10, &reason), 1) << c.name;
        EXPECT_EQ(k, 7) << c.name;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.name << ": " << reason;
    }
}

// The closed form (Bessel J0 of the tower spacings) against a direct
// integration of the squared pattern over azimuth at the same elevations.
TEST(CalcRMS, WideArrayAgreesWithDirectIntegration)
{
    AmTowerArray towers;
    for (int i = 0; i < 6; ++i)
        towers.push_back(MakeTower(90, 1.0 - 0.1 * i, 30, 37.0 * i, 1500.0 * i));
    const std::vector<double> el = ElevationSteps(10);
    const AmTowerArray r = RefTwr1(towers);
    ArrayPairs pairs;
    ASSERT_EQ(spcpsi(r, pairs), 0);
    std::vector<double> closed, direct;
    for (const double e : el) {
        closed.push_back(RelativeRmsAt(e * kDegToRad, r, pairs));
        std::vector<double> f;
        ASSERT_EQ(GetFth(e * kDegToRad, r, f), 0);
        double sum = 0;
        const int steps = 36000;
        for (int k = 0; k < steps; ++k) {
            const double phi = 2 * M_PI * k / steps;
            std::complex<double> z;
            for (std::size_t i = 0; i < r.size(); ++i) {
                const double psi = r[i].phasing_deg.ToDouble() * kDegToRad +
                                   r[i].spacing_deg.ToDouble() * kDegToRad *
                                       std::cos(phi - r[i].orientation_deg.ToDouble() * kDegToRad) * std::cos(e * kDegToRad);
                z += r[i].field_ratio.ToDouble() * f[i] * std::polar(1.0, psi);
            }
            sum += std::norm(z);
        }
        direct.push_back(std::sqrt(sum / steps));
    }
    const double a = HemisphereRms(el, closed, 10), b = HemisphereRms(el, direct, 10);
    EXPECT_NEAR(a / b, 1.0, 0.001);
}

TEST(StandardPattern, RssGAndQ)
{
    EXPECT_NEAR(CalcErss(100, {MakeTower(90), MakeTower(90, 0.5, 0, 0, 90), MakeTower(90, 0.5, 90, 0, 90)}), 122.47449, 5e-6);
    // 47 CFR 73.150(b)(1)(ii): Q = max(0.025 g Erss, 10 g sqrt(P)).
    EXPECT_DOUBLE_EQ(CalcQo(400, 1, 1), 10);
    EXPECT_DOUBLE_EQ(CalcQo(400, 0.25, 1), 10);
    EXPECT_DOUBLE_EQ(CalcQo(1000, 1, 0.5), 12.5);
    EXPECT_DOUBLE_EQ(CalcQo(100, 4, 0.5), 10);
    // g: the shortest tower (first of a tie); at or above half a wave the
    // 73.150(b)(1)(i) form sqrt(f^2 + 0.0625) / 1.030776.
    EXPECT_NEAR(CalcGtheta({MakeTower(120), MakeTower(90, 1, 0, 0, 90), MakeTower(90, 1, 0, 0, 180)}), 1.0, 1e-12);
    EXPECT_NEAR(CalcGtheta({MakeTower(200), MakeTower(200, 1, 0, 0, 90)}), 1.0000004, 5e-8);
}

TEST(Augmentation, ValuesAndFieldsOfOneTower)
{
    const AmTowerArray one = {MakeTower(90)};
    const double K = 100, Q = 10, g = 1, Estd = 1.05 * std::sqrt(100.0 * 100 + 10 * 10);
    auto fieldAt = [&](const AmAugArray& augs, const std::vector<double>& A, double az) {
        return CalcAug(Estd, g, az, 0, A, augs, K, Q, one);
    };
    const AmAugArray single = {MakeAug(90, 150, 60)};
    const auto A1 = CalcAugA(single, one, K, Q, g);
    ASSERT_EQ(A1.size(), 1u);
    EXPECT_NEAR(A1[0], 11364.75, 1e-6);
    EXPECT_NEAR(fieldAt(single, A1, 90), 150, 1e-7);
    EXPECT_NEAR(fieldAt(single, A1, 105), 129.6827861, 1e-6);
    for (double az : {60.0, 120.0, 121.0, 300.0})
        EXPECT_NEAR(fieldAt(single, A1, az), Estd, 1e-6) << az;

    // Given in either order, each value stays with its augmentation.
    for (const AmAugArray& two : {AmAugArray{MakeAug(90, 150, 60), MakeAug(100, 160, 40)},
                                 AmAugArray{MakeAug(100, 160, 40), MakeAug(90, 150, 60)}}) {
        const auto A2 = CalcAugA(two, one, K, Q, g);
        const std::size_t first = two[0].azimuth_deg.ToDouble() == 90 ? 0 : 1;
        EXPECT_NEAR(A2[first], 11364.75, 1e-6);
        EXPECT_NEAR(A2[1 - first], 5941.1874941, 1e-6);
        EXPECT_NEAR(fieldAt(two, A2, 100), 160, 1e-6);
        EXPECT_NEAR(fieldAt(two, A2, 90), 159.5950931, 1e-6);
    }

    const AmAugArray lowering = {MakeAug(90, 80, 60)};
    const auto AL = CalcAugA(lowering, one, K, Q, g);
    EXPECT_NEAR(AL[0], -4735.25, 1e-6);
    EXPECT_NEAR(fieldAt(lowering, AL, 75), 100, 1e-9);
    EXPECT_NEAR(fieldAt(lowering, AL, 90), 100, 1e-9);
}

TEST(Augmentation, SectorAcrossNorthCoversBothSides)
{
    const AmTowerArray one = {MakeTower(90)};
    const double K = 100, Q = 10, g = 1, Estd = 1.05 * std::sqrt(100.0 * 100 + 10 * 10);
    const AmAugArray north = {MakeAug(350, 150, 40)};  // 330 to 10 degrees
    const auto A = CalcAugA(north, one, K, Q, g);
    auto at = [&](double az) { return CalcAug(Estd, g, az, 0, A, north, K, Q, one); };
    EXPECT_NEAR(at(350), 150, 1e-6);
    EXPECT_GT(at(0), Estd + 1);
    EXPECT_GT(at(5), Estd + 0.1);
    EXPECT_NEAR(at(0), at(340), 1e-9);  // symmetric about 350
    EXPECT_NEAR(at(15), Estd, 1e-9);
    EXPECT_NEAR(at(320), Estd, 1e-9);
}

TEST(CurLos, CurrentsAndLosses)
{
    std::vector<double> loss, cur;
    ASSERT_TRUE(CurLos({MakeTower(90), MakeTower(180, 1, 0, 0, 90)}, 300, {1.0, 1.0}, loss, cur));
    EXPECT_NEAR(cur[0], 5.0034615, 5e-8);  // base current of a quarter-wave tower
    EXPECT_NEAR(loss[0], 0.0250346, 5e-8);
    EXPECT_NEAR(cur[1], 2.5017307, 5e-8);  // loop current of a half-wave tower
    EXPECT_NEAR(loss[1], 0.0062587, 5e-8);
    std::vector<double> loss2, cur2;
    ASSERT_TRUE(CurLos({MakeTower(90)}, 300, {2.0}, loss2, cur2));
    EXPECT_DOUBLE_EQ(loss2[0], 2 * loss[0]);
    EXPECT_DOUBLE_EQ(cur2[0], cur[0]);

    EXPECT_FALSE(CurLos({MakeTower(0)}, 300, {1.0}, loss, cur));
    EXPECT_FALSE(CurLos({MakeTower(90), MakeTower(0, 1, 0, 0, 90, 5, 120, 60, 3, 0.5)}, 300, {1.0, 1.0}, loss, cur));
    EXPECT_NEAR(cur[0], 5.0034615, 5e-8);
    EXPECT_EQ(cur[1], 0.0);
}

// The unattenuated field of a quarter-wave monopole is about 314 mV/m at 1 km
// for 1 kW; with 10-degree steps the integration gives 313.66616 (Rh
// 0.7806524), and 380.21018 for a half-wave tower.
TEST(CalcRMS, LossFreeConstantOfSingleTowers)
{
    struct Case {
        double height, Rh, K0;
    } cases[] = {{90, 0.7806524, 313.66616}, {180, 0.6440233, 380.21018}};
    for (const auto& c : cases) {
        const AmTowerArray r = RefTwr1({MakeTower(c.height)});
        ArrayPairs pairs;
        ASSERT_EQ(spcpsi(r, pairs), 0);
        const std::vector<double> el = ElevationSteps(10);
        std::vector<double> rs;
        for (const double e : el)
            rs.push_back(RelativeRmsAt(e * kDegToRad, r, pairs));
        const double Rh = HemisphereRms(el, rs, 10);
        EXPECT_NEAR(Rh, c.Rh, 5e-8) << c.height;
        EXPECT_NEAR(kHemisphereField1kW / Rh, c.K0, 5e-5) << c.height;
    }
}
