// The map's stored colours, line weights and switches: each is its stored text read whole as one
// number, or its default.
#include "app/map/MapSettings.h"

#include "app/core/modSettings.h"
#include "platform/ui/DrawSurface.h"
#include "tests/app/map/MapTestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

using MapSettingsTest = maptest::MapTest;

}  // namespace

// Before, each was read by the number it began with: "2OOO" a colour of 2, "5abc" a line 5
// pixels wide and a switch that is on.
TEST_F(MapSettingsTest, AStoredValueThatIsNotOneNumberKeepsItsDefault)
{
    QImage image(4, 4, QImage::Format_RGB32);
    DrawSurface screen(image);
    struct Case {
        const char* stored;
        std::int32_t color;  // default 255
        int weight;          // default 1
        bool on;             // default off
    };
    const Case cases[] = {{"2OOO", 255, 1, false},   {"00x10", 255, 1, false}, {"5abc", 255, 1, false},
                          {"+3", 3, 3, true},        {" \t3 ", 3, 3, true},    {"1e-400", 255, 1, false},
                          {"1e400", 255, 1, false},  {"12,5", 255, 1, false},  {"", 255, 1, false},
                          {"3e0", 3, 3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        ResetSettingRangeLog();
        maptest::SetMap("Colors", "cTest", QString::fromLatin1(c.stored));
        maptest::SetMap("ScreenLineWt", "4", QString::fromLatin1(c.stored));
        EXPECT_EQ(MapSettings::Color(QStringLiteral("cTest"), 255), c.color);
        EXPECT_EQ(MapSettings::LineWeight(screen, 4), c.weight);
        EXPECT_EQ(MapSettings::ToBool(QString::fromLatin1(c.stored)), c.on);
    }
}
