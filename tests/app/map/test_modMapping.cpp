// The map module's colour and degree helpers.
#include "app/map/modMapping.h"

#include "app/draw/DrawHost.h"
#include "platform/ui/VbColor.h"

#include <gtest/gtest.h>

using namespace modMapping;

TEST(modMapping, InvertAndReduceColours)
{
    EXPECT_EQ(InvertColor(16777215), 0);
    // Each channel becomes 255 minus itself. Red sits in the low byte, so 255 is pure red and
    // turns into cyan.
    EXPECT_EQ(InvertColor(255), RGB(0, 255, 255));
    EXPECT_EQ(InvertColor(RGB(127, 127, 127)), RGB(128, 128, 128));
    struct Case {
        std::int32_t color;
        int percent;
        std::int32_t expected;
    };
    // Each channel is scaled by the percentage and rounded: at 99 percent, 10 gives 9.9 and so 10.
    const Case cases[] = {
        {16777215, 50, RGB(128, 128, 128)},  // 127.5 rounds to the even 128
        {RGB(200, 100, 0), 0, RGB(2, 1, 0)},  // 0 works as 1
        {RGB(200, 100, 10), 150, RGB(198, 99, 10)},  // 150 works as 99
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReduceColor(c.color, c.percent), c.expected) << c.percent;
}

TEST(modMapping, DegreeTexts)
{
    struct Case {
        double deg;
        const char* dms;
    };
    // The fraction is split in sixties: 0.375 x 60 = 22.5 minutes, and 0.5 x 60 = 30 seconds. A
    // written sign and three degree digits, padded with zeros, keep the text at 10 characters.
    const Case cases[] = {{-0.5, "-000:30:00"}, {0.5, "+000:30:00"}, {29.5, "+029:30:00"}, {-82.375, "-082:22:30"}};
    for (const Case& c : cases) {
        EXPECT_EQ(fDDtoDMS(c.deg), QLatin1String(c.dms)) << c.deg;
        EXPECT_EQ(fDDtoDMS(c.deg).size(), 10);
    }
    EXPECT_EQ(fmtDegToLat(29.5), QStringLiteral("29\u00B0 30' 00\" N"));
    EXPECT_EQ(fmtDegToLon(-82.375), QStringLiteral("82\u00B0 22' 30\" W"));
}

TEST(modMapping, ConstantsAndRepaintRequest)
{
    InitializeMapModule();
    EXPECT_DOUBLE_EQ(Constants().gPi, 3.14159265358979323846);
    EXPECT_EQ(Constants().gJpegStart, QByteArray("\xFF\xD8\xFF\xE0", 4));
    EXPECT_EQ(Constants().gJpegEnd, QByteArray("\xFF\xD9", 2));

    ResetDrawHost();
    UpdateDisplay(100, true);  // no panel: nothing armed, no error
    int calls = 0;
    bool grid = false;
    DrawHost().updateDisplay = [&](int ms, bool g) {
        ++calls;
        grid = g;
        EXPECT_EQ(ms, 100);
    };
    UpdateDisplay(100, true);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(grid);
    // The function set above holds references to calls and grid, so it must be gone before they go
    // out of scope.
    ResetDrawHost();
}
