/*
 * Checks the running root-sum-square of station fields under the three exclusion levels, and the
 * return values of AMrms. List builds the stations, NitRSS writes the running totals into them in
 * place, and the last entry then holds the result for the whole list. The AMrms test stands apart:
 * GetRMS sets K, which getRad then needs.
 */
#include "components/am/skywave/AMrms.h"
#include "components/am/skywave/modRSSLim.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qvxAMSWave;

namespace {

// Entry 0 is a blank one, so that stations count from 1: existing[3] is the third station, with
// the field 0.59.
std::vector<StationRSS> List(std::initializer_list<double> fields)
{
    std::vector<StationRSS> v(1);
    for (const double f : fields)
        v.push_back(StationRSS{"", 1300, f});
    return v;
}

} // namespace

// 47 CFR 73.182(k)(8) examples of the 50 % exclusion method.
TEST(NitRSS, PublishedExamples)
{
    // Each field is held against half the total so far: 0.59 passes sqrt(1 + 0.36) / 2 = 0.583 and
    // stays, 0.58 fails 1.307 / 2 = 0.653.
    auto existing = List({1.00, 0.60, 0.59, 0.58});
    ASSERT_TRUE(NitRSS(existing));
    EXPECT_NEAR(existing.back().rss50, 1.31, 0.005);  // No. 4 is below 50 % of 1.31
    EXPECT_NEAR(existing[3].rss50, existing.back().rss50, 1e-12);

    auto added = List({1.00, 0.68, 0.60, 0.59});
    ASSERT_TRUE(NitRSS(added));
    EXPECT_NEAR(added.back().rss50, 1.21, 0.005);
    EXPECT_NEAR(added.back().RSS25, 1.47, 0.005);
    EXPECT_NEAR(added.back().RSS00, 1.47, 0.005);
}

// A field must exceed the share to count: 5 is exactly half of 10 and is left out of the 50 %
// total.
TEST(NitRSS, ExclusionsAreStrict)
{
    struct Case {
        std::initializer_list<double> fields;
        double r0, r25, r50;
    } cases[] = {
        {{10, 10}, std::sqrt(200.0), std::sqrt(200.0), std::sqrt(200.0)},
        {{10, 4}, std::sqrt(116.0), std::sqrt(116.0), 10},
        {{10, 5}, std::sqrt(125.0), std::sqrt(125.0), 10},
        {{27.443, 3.816, 2.645, 2.604, 2.579, 2.378}, 28.1738, 27.443, 27.443},
    };
    for (const auto& c : cases) {
        auto v = List(c.fields);
        ASSERT_TRUE(NitRSS(v));
        EXPECT_NEAR(v.back().RSS00, c.r0, 5e-5);
        EXPECT_NEAR(v.back().RSS25, c.r25, 5e-5);
        EXPECT_NEAR(v.back().rss50, c.r50, 5e-5);
    }
    // The run stops at the NAN: station 1 keeps its total of 10, station 3 behind it is still at
    // 0.
    auto bad = List({10, NAN, 3});
    EXPECT_FALSE(NitRSS(bad));
    EXPECT_EQ(bad[1].RSS00, 10);
    EXPECT_EQ(bad[3].RSS00, 0);
}

TEST(AMrms, DelegatesToTheFieldEngine)
{
    AmTower_Type t;
    t.elec_hgt_deg = AmVariant::FromDouble(90);
    t.field_ratio = AmVariant::FromDouble(1);
    t.top_loaded_switch = AmVariant::FromInt16(0);
    t.tower_num = AmVariant::FromInt16(1);
    t.tower_ref_switch = AmVariant::FromInt16(1);  // tower 1 placed from "the previous tower": the reference point
    AMrms rms;
    double K = 0, r0 = 0;
    ASSERT_EQ(rms.GetRMS(K, 1, r0, {t}), 0);
    EXPECT_NEAR(K, 309.4602, 5e-5);
    EXPECT_NEAR(rms.getRad({t}, K, 0), K, 1e-9);
    AmTower_Type bad = t;
    bad.top_loaded_switch = AmVariant::FromInt16(40);
    EXPECT_EQ(rms.getRad({bad}, K, 0), -1);
    // The folder does not exist either, but the reason given is the power.
    EXPECT_EQ(rms.MakeRMSStudyReport("/nonexistent/dir/x.txt", 0, {t}, 5), 1);
    EXPECT_EQ(rms.Reason(), "Nominal Power <= 0");
}
