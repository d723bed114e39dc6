#include "components/am/groundwave/AM.h"
#include "components/am/groundwave/modComplex.h"
#include "components/am/groundwave/modGWave.h"
#include "components/am/groundwave/modResidues.h"
#include "components/am/groundwave/modSurface.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

using namespace qvxAMGWave;

namespace {

// Within 0.5 % of a published value.
void ExpectWithinHalfPercent(double actual, double published, const char* what)
{
    EXPECT_NEAR(actual, published, 0.005 * published) << what;
}

}  // namespace

// 47 CFR 73.183(e): 1000 kHz, 100 mV/m at 1 km, 10 mS/m for 20 km, 5 mS/m for
// the next 30 km, 15 mS/m beyond; values read from Graph 12 of 73.184.
TEST(AMGroundwave, EquivalentDistanceExampleOf73_183e)
{
    AM am;
    const double f = am.GraphFreq(1.0);
    const double e20 = *am.FieldGW(10, kLandPermittivity, f, 20);
    ExpectWithinHalfPercent(e20, 2.84, "field at 20 km on 10 mS/m");
    ExpectWithinHalfPercent(*am.DistGW(5, kLandPermittivity, f, 2.84), 14.92, "equivalent distance on 5 mS/m");
    ExpectWithinHalfPercent(*am.DistGW(5, kLandPermittivity, f, 0.5), 36.11, "0.5 mV/m on 5 mS/m");
    ExpectWithinHalfPercent(*am.FieldGW(5, kLandPermittivity, f, 44.92), 0.304, "field at 44.92 km on 5 mS/m");
    ExpectWithinHalfPercent(*am.DistGW(15, kLandPermittivity, f, 0.304), 82.94, "equivalent distance on 15 mS/m");
}

// 47 CFR 73.183(c): on 6 mS/m at 1000 kHz the 0.1773 mV/m field (0.5 mV/m of a
// 282 mV/m station) lies at 62.5 km.
TEST(AMGroundwave, ContourDistanceExampleOf73_183c)
{
    AM am;
    ExpectWithinHalfPercent(*am.DistGW(6, kLandPermittivity, 1.0, 100 * 0.5 / 282), 62.5, "0.5 mV/m of 282 mV/m");
    ExpectWithinHalfPercent(*am.FieldGW(6, kLandPermittivity, 1.0, 62.5), 0.1773, "field at 62.5 km");
}

// The distance search answers the distance whose field is the level, not
// one search step beyond it: FieldGW(DistGW(x)) = x to 0.01 % across the
// band, grounds from poor land to sea water and levels from 10 uV/m to
// 100 mV/m.
TEST(AMGroundwave, FieldAtTheFoundDistanceIsTheLevel)
{
    AM am;
    struct Ground { double sigma, eps; };
    const Ground grounds[] = {{0.1, 15}, {2, 15}, {15, 15}, {40, 15}, {5000, 80}};
    for (double khz : {530.0, 700.0, 1010.0, 1340.0, 1700.0})
        for (const Ground& g : grounds)
            for (double level : {0.01, 0.5, 2.5, 10.0, 100.0}) {
                const auto d = am.DistGW(g.sigma, g.eps, khz / 1000, level);
                ASSERT_TRUE(d.has_value()) << khz << " kHz " << g.sigma << " mS/m " << level << " mV/m";
                const double e = *am.FieldGW(g.sigma, g.eps, khz / 1000, *d);
                EXPECT_NEAR(e, level, 1e-4 * level) << khz << " kHz " << g.sigma << " mS/m " << level << " mV/m at "
                                                     << *d << " km";
            }
}

// Distances read from the FCC's computed groundwave fields (100 mV/m at
// 1 km, dielectric constant 15) and the example of 47 CFR 73.183(c).
TEST(AMGroundwave, DistancesOfTheFccTabulation)
{
    AM am;
    struct Case { double mhz, sigma, level, km; };
    const Case cases[] = {
        {0.53, 40, 10, 9.78},          // FCC tabulation: 530 kHz, 40 mS/m
        {0.70, 20, 1, 63.94},          // FCC tabulation: 700 kHz, 20 mS/m
        {1.00, 6, 100 * 0.5 / 282, 62.5},  // 73.183(c): 0.5 mV/m of 282 mV/m on 6 mS/m
    };
    for (const Case& c : cases)
        ExpectWithinHalfPercent(*am.DistGW(c.sigma, kLandPermittivity, c.mhz, c.level), c.km,
                                "distance of the FCC's field");
}

TEST(AMGroundwave, DistanceInvertsFieldAcrossTheBand)
{
    AM am;
    struct Case { double mhz; double sigma; double eps; double dist; };
    const Case cases[] = {
        {0.55, 2, 15, 5},    {0.55, 8, 15, 150},  {1.0, 0.5, 15, 30},   {1.0, 30, 15, 400},
        {1.0, 5000, 80, 700}, {1.655, 4, 15, 60},  {1.655, 15, 15, 200}, {1.29, 1, 15, 90},
    };
    for (const Case& c : cases) {
        const auto field = am.FieldGW(c.sigma, c.eps, c.mhz, c.dist);
        ASSERT_TRUE(field.has_value());
        const auto dist = am.DistGW(c.sigma, c.eps, c.mhz, *field);
        ASSERT_TRUE(dist.has_value());
        EXPECT_NEAR(*dist, c.dist, 1e-3 * c.dist) << c.mhz << " MHz " << c.sigma << " mS/m " << c.dist << " km";
    }
}

TEST(AMGroundwave, FieldGrowsWithConductivityAndFallsWithDistance)
{
    AM am;
    for (double d : {3.0, 40.0, 96.0, 97.0, 250.0}) {
        double last = 0;
        for (double sigma : {0.5, 2.0, 8.0, 30.0, 5000.0}) {
            const double e = *am.FieldGW(sigma, sigma == 5000 ? kSeaPermittivity : kLandPermittivity, 1.0, d);
            EXPECT_GT(e, last) << d << " km " << sigma << " mS/m";
            EXPECT_LE(e, 100 / d * 1.0001);  // never above the inverse-distance field
            last = e;
        }
    }
    // Continuous across the switch to the residue series (96.914 km at 1 MHz).
    const double s = modGWave::SwitchDistance_km(1.0);
    EXPECT_NEAR(s, 96.914, 0.001);
    const double below = *am.FieldGW(8, 15, 1.0, s);
    const double above = *am.FieldGW(8, 15, 1.0, s + 0.001);
    EXPECT_NEAR(above, below, 0.005 * below);
}

TEST(AMGroundwave, EdgesAndSearches)
{
    AM am;
    EXPECT_EQ(*am.FieldGW(8, 15, 1.0, 0), 100);
    EXPECT_EQ(*am.DistGW(8, 15, 1.0, 0), 5000);
    EXPECT_EQ(*am.DistGW(8, 15, 1.0, -1), 5000);
    // The conductivity that gives a field at a distance.
    const double e = *am.FieldGW(12, 15, 1.0, 50);
    EXPECT_NEAR(*am.SigmaGW(50, 15, 1.0, e), 12, 0.01);
    // A field no ground can reach leaves the range.
    EXPECT_GT(*am.SigmaGW(50, 15, 1.0, 1.99), 5000);
    // No conductivity is a failure, not a crash.
    EXPECT_FALSE(am.FieldGW(0, 15, 1.0, 10).has_value());
}

TEST(AMGroundwave, RootCacheIsKeptForOneGround)
{
    AM am;
    ASSERT_TRUE(am.DistGW(4, 15, 0.74, 0.02).has_value());  // beyond the switch distance
    const long found = am.Residues().RootsFound();
    EXPECT_GT(found, 0);
    ASSERT_TRUE(am.FieldGW(4, 15, 0.74, 300).has_value());
    EXPECT_EQ(am.Residues().RootsFound(), found);  // same q: no new root
    ASSERT_TRUE(am.FieldGW(5, 15, 0.74, 300).has_value());
    EXPECT_GT(am.Residues().RootsFound(), found);  // another ground: found afresh
}

TEST(ModComplex, RulesTheSeriesRelyOn)
{
    using namespace modComplex;
    const Complex s = cpxSQRT(CPX(0, -4));  // root with a non-negative imaginary part
    EXPECT_NEAR(s.Re, -std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(s.Im, std::sqrt(2.0), 1e-12);
    EXPECT_EQ(cpxSQRT(CPX(4, 0)).Re, 2);
    EXPECT_THROW(cpxSQRT(CPX(-4, 0)), std::domain_error);
    EXPECT_TRUE(CpxIsZero(CpxIntPow(CPX(0, 0), -2)));
    EXPECT_NEAR(CpxIntPow(CPX(2, 0), -1).Re, 0.5, 1e-15);
    EXPECT_EQ(CpxLog(CPX(-1, 0)).Im, 3.14159265358979);
    EXPECT_EQ(CpxLog(CPX(1e-8, 1e-9)).Im, 1.570796326794895);
    EXPECT_EQ(CpxAbs(CPX(3, 4)), 5);
    EXPECT_TRUE(CpxIsZero(CpxDiv(CPX(0, 0), CPX(0, 0))));
    // A non-zero number over an exact zero is a reported failure.
    EXPECT_THROW(CpxDiv(CPX(1, 0), CPX(0, 0)), std::runtime_error);
}

TEST(ModSurface, ErrorFunctionAndSommerfeld)
{
    using namespace modSurface;
    // erfc(0.5) = 0.4795001222 (A&S Table 7.1); erf(1 + 1j) = 1.3161512817 + 0.1904534692j.
    EXPECT_NEAR(salzer_realerfc(0.5), 0.4795001222, 2e-7);
    const Complex e = Salzer(modComplex::CPX(1, 1));
    EXPECT_NEAR(e.Re, -0.3161512817, 1e-6);
    EXPECT_NEAR(e.Im, -0.1904534692, 1e-6);
    // P = 0: no attenuation.
    const Complex w0 = Sommerfld(modComplex::CPX(0, 0));
    EXPECT_NEAR(w0.Re, 1, 1e-15);
    // The three branches agree where they meet (|z| about 1 and z.Re about 3.9).
    for (double p : {0.999, 1.001, 15.1, 15.3}) {
        const Complex P = modComplex::CPX(p * std::cos(1.0), p * std::sin(1.0));
        const double m = modComplex::CpxAbs(Sommerfld(P));
        const Complex P2 = modComplex::CPX(p * 1.0001 * std::cos(1.0), p * 1.0001 * std::sin(1.0));
        EXPECT_NEAR(modComplex::CpxAbs(Sommerfld(P2)), m, 2e-3 * m) << p;
    }
    EXPECT_THROW(Sommerfld(modComplex::CPX(1, -0.1)), std::runtime_error);
}

TEST(ModResidues, AiryZeros)
{
    using namespace modResidues;
    // A&S Table 10.13: a_1 = -2.33810741, a'_1 = -1.01879297, a_11 = -13.69148903.
    EXPECT_EQ(AIRY0(0), 2.3381074);
    EXPECT_EQ(AIRY1(0), 1.018793);
    EXPECT_EQ(AIRY0(9), 12.8287767);
    EXPECT_NEAR(AIRY0(10), 13.69148903, 1e-5);
    EXPECT_NEAR(AIRY1(10), 13.262219, 1e-5);
    EXPECT_NEAR(AIRY0(50), 38.528808, 1e-5);
    EXPECT_THROW(AIRY0(-1), std::out_of_range);
}

// Fields beyond the switch distance as the residue series gave them when each
// root was followed from q = 0 in second-order steps of 0.001. Those roots
// were up to a few parts in 1e7 off the exact ones, which moved the field by
// up to 1.2e-6 of itself; the fourth-order steps now land within 4e-8 of the
// exact field, so the earlier fields hold to 2e-6.
TEST(AMGroundwave, ResidueSeriesKeepsTheEarlierFields)
{
    struct Case { double mhz, sigma, eps, km, field; };
    static constexpr Case kBefore[] = {
        {0.550, 2, 15, 150, 0.024495629049208847},
        {0.550, 2, 15, 300, 0.0035930173330786562},
        {0.550, 2, 15, 700, 9.1718347301445583e-05},
        {0.550, 8, 15, 150, 0.15538010120399789},
        {0.550, 8, 15, 300, 0.024660248256731621},
        {0.550, 8, 15, 700, 0.00082643799744630954},
        {0.550, 30, 15, 150, 0.40011562220769098},
        {0.550, 30, 15, 300, 0.11406356875670476},
        {0.550, 30, 15, 700, 0.0096411096201848949},
        {0.550, 5000, 80, 150, 0.567030967444762},
        {0.550, 5000, 80, 300, 0.21238401824233166},
        {0.550, 5000, 80, 700, 0.031236808613269385},
        {1.000, 2, 15, 150, 0.006156756701743777},
        {1.000, 2, 15, 300, 0.00075171029143134113},
        {1.000, 2, 15, 700, 8.8104403321739811e-06},
        {1.000, 8, 15, 150, 0.028874293688452742},
        {1.000, 8, 15, 300, 0.0035791253238656238},
        {1.000, 8, 15, 700, 5.0891060766174683e-05},
        {1.000, 30, 15, 150, 0.17582938948913862},
        {1.000, 30, 15, 300, 0.027210075185888923},
        {1.000, 30, 15, 700, 0.0006456984266722173},
        {1.000, 5000, 80, 150, 0.5353168296896933},
        {1.000, 5000, 80, 300, 0.18241258990082626},
        {1.000, 5000, 80, 700, 0.019773728967167614},
        {1.600, 2, 15, 150, 0.0023127294315804033},
        {1.600, 2, 15, 300, 0.00022896743258088659},
        {1.600, 2, 15, 700, 1.2915026113407238e-06},
        {1.600, 8, 15, 150, 0.0085698299237992742},
        {1.600, 8, 15, 300, 0.00087939875145636858},
        {1.600, 8, 15, 700, 5.6709550103938208e-06},
        {1.600, 30, 15, 150, 0.04744154758360955},
        {1.600, 30, 15, 300, 0.0050220686518560112},
        {1.600, 30, 15, 700, 4.574399766140056e-05},
        {1.600, 5000, 80, 150, 0.50286998338661315},
        {1.600, 5000, 80, 300, 0.15579606993386588},
        {1.600, 5000, 80, 700, 0.012647028428036108},
    };
    AM am;
    for (const Case& c : kBefore) {
        const auto e = am.FieldGW(c.sigma, c.eps, c.mhz, c.km);
        ASSERT_TRUE(e.has_value());
        EXPECT_NEAR(*e, c.field, 2e-6 * c.field) << c.mhz << " MHz " << c.sigma << " mS/m " << c.km << " km";
    }
}

// A contour over mixed ground goes back and forth between a few grounds: the
// roots of the last eight are kept, and a ninth ground pushes out the one
// used longest ago.
TEST(AMGroundwave, RootsOfTheLastEightGroundsAreKept)
{
    AM am;
    const double sigmas[] = {1.5, 3, 4.5, 6, 9, 12, 18, 25};
    for (double s : sigmas)
        ASSERT_TRUE(am.FieldGW(s, 15, 0.83, 400).has_value());
    const long found = am.Residues().RootsFound();
    for (double s : {25.0, 1.5, 9.0, 3.0})
        ASSERT_TRUE(am.FieldGW(s, 15, 0.83, 400).has_value());
    EXPECT_EQ(am.Residues().RootsFound(), found);
    ASSERT_TRUE(am.FieldGW(40, 15, 0.83, 400).has_value());  // pushes out 4.5, the oldest
    const long afterNinth = am.Residues().RootsFound();
    EXPECT_GT(afterNinth, found);
    ASSERT_TRUE(am.FieldGW(6, 15, 0.83, 400).has_value());  // still kept
    EXPECT_EQ(am.Residues().RootsFound(), afterNinth);
    ASSERT_TRUE(am.FieldGW(4.5, 15, 0.83, 400).has_value());  // found afresh
    EXPECT_GT(am.Residues().RootsFound(), afterNinth);
    // A ground found afresh gives the field it gave the first time.
    AM fresh;
    EXPECT_EQ(*am.FieldGW(4.5, 15, 0.83, 400), *fresh.FieldGW(4.5, 15, 0.83, 400));
}
