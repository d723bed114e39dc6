// The model's ranges as this build moves them: a build that failed to move them would prove
// nothing of its readers.
#include "platform/itm/itm.h"

#include <gtest/gtest.h>

TEST(MovedModelRanges, TheModelsRangesAreMovedInThisBuild)
{
    EXPECT_EQ(itm::kRefractivity_N, (valuerange::Range{250, 410}));
    EXPECT_EQ(itm::kFrequency_MHz, (valuerange::Range{25, 19000}));
    EXPECT_EQ(itm::kPermittivity.least, 1.5);
}

// The model linked here refuses by the same moved ranges its readers were built with, at both
// ends: a model built with the shipped ranges gives a loss at 22 MHz and refuses a refractivity
// of 405 N-units; only the moved model answers every row as written.
TEST(MovedModelRanges, TheModelLinkedHereRefusesByTheMovedRanges)
{
    struct Case {
        double frequency_mhz, refractivity_n, permittivity;
        bool computable;
    } const cases[] = {
        {22.0, 301.0, 15.0, false},     // inside the shipped 20..20000, below the moved 25
        {19500.0, 301.0, 15.0, false},  // above the moved 19000
        {26.0, 301.0, 15.0, true},
        {18900.0, 301.0, 15.0, true},
        {100.0, 405.0, 15.0, true},     // above the shipped 400, inside the moved 410
        {100.0, 301.0, 1.2, false},     // inside the shipped permittivity, below the moved 1.5
    };
    const float heights_m[] = {100, 120, 140, 110, 90, 100};
    for (const Case& c : cases) {
        itm::Environment env;
        env.frequency_mhz = c.frequency_mhz;
        env.refractivity_n = c.refractivity_n;
        env.permittivity = c.permittivity;
        const itm::Result r = itm::PointToPoint(heights_m, 2000.0, 30.0, 10.0, env, 0.0, 0.0);
        SCOPED_TRACE(testing::Message() << c.frequency_mhz << " MHz, N " << c.refractivity_n << ", eps "
                                        << c.permittivity);
        EXPECT_EQ(r.warning == itm::kImpossible && r.loss_db == 0.0, !c.computable);
    }
}
