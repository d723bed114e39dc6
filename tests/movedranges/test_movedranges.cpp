// The model's ranges as this build moves them: a build that failed to move them would prove
// nothing of its readers.
#include "platform/itm/itm.h"

#include <gtest/gtest.h>

TEST(MovedModelRanges, TheModelsRangesAreMovedInTheAppsReaders)
{
    EXPECT_EQ(itm::kRefractivity_N, (valuerange::Range{250, 410}));
    EXPECT_EQ(itm::kFrequency_MHz, (valuerange::Range{25, 19000}));
    EXPECT_EQ(itm::kPermittivity.least, 1.5);
}
