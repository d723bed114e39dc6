/*
 * Runs each decimal-degree value through three formatters and compares the signed, N/S and E/W
 * texts exactly, zero padding included.
 */
#include "app/core/modDegreesText.h"

#include <gtest/gtest.h>

TEST(DegreesText, SignedAndHemisphereForms)
{
    struct Case {
        double deg;
        const char* dms;
        const char* lat;
        const char* lon;
    };
    // For -82.375, 0.375 * 60 = 22.5 minutes, hence 22:30. With -0.5 the whole degrees are zero,
    // so the sign or hemisphere must come from the full value.
    const Case cases[] = {
        {-82.375, "-082:22:30", "S82:22:30", "W082:22:30"},
        {29.5, "+029:30:00", "N29:30:00", "E029:30:00"},
        {28.5, "+028:30:00", "N28:30:00", "E028:30:00"},
        {-81.25, "-081:15:00", "S81:15:00", "W081:15:00"},
        {-0.5, "-000:30:00", "S00:30:00", "W000:30:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(modMapping::fDDtoDMS(c.deg), QString::fromLatin1(c.dms)) << c.deg;
        EXPECT_EQ(modMapping::LatDMS(c.deg), QString::fromLatin1(c.lat)) << c.deg;
        EXPECT_EQ(modMapping::LonDMS(c.deg), QString::fromLatin1(c.lon)) << c.deg;
    }
}
