// Tower places of an AM array from the tower records. Spacings are electrical
// degrees (360 to the wavelength) and orientations degrees true, so a tower
// given from the tower before it is placed by adding the two vectors; the
// expected values are worked by hand with the law of cosines.
#include "components/am/records/AmTowerGeometry.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

namespace {

AmVariant Num(double v) { return AmVariant::FromDouble(v); }
AmVariant Text(const char* t) { return AmVariant::FromText(QString::fromLatin1(t)); }
const AmVariant kNull = AmVariant::MakeNull();

AmTower_Type Tower(AmVariant spacing, AmVariant orientation, AmVariant refSwitch)
{
    AmTower_Type t;
    t.spacing_deg = std::move(spacing);
    t.orientation_deg = std::move(orientation);
    t.tower_ref_switch = std::move(refSwitch);
    return t;
}

}  // namespace

TEST(AmTowerGeometry, TowersResolveToTheReferencePoint)
{
    struct Case {
        const char* what;
        AmTowerArray towers;
        std::vector<double> spacing_deg, orientation_deg;
    };
    // 80 at 30 then 60 at 120 (a right angle): sqrt(80^2 + 60^2) = 100 at
    // 30 + atan(60 / 80) = 66.8699. Then 50 at 250: north 39.2820 - 17.1010 =
    // 22.1810, east 91.9615 - 46.9846 = 44.9769, so 50.1490 at 63.7491.
    const Case cases[] = {
        {"chained twice, nulls on the reference tower",
         {Tower(kNull, kNull, kNull), Tower(Num(80), Num(30), Num(0)), Tower(Num(60), Num(120), Num(1)),
          Tower(Num(50), Num(250), Text("1"))},
         {0, 80, 100, 50.148966},
         {0, 30, 66.869898, 63.749102}},
        {"a null or empty switch measures from the reference point",
         {Tower(AmVariant{}, AmVariant{}, AmVariant{}), Tower(Num(80), Num(30), kNull),
          Tower(Num(60), Num(120), Text(" "))},
         {0, 80, 60},
         {0, 30, 120}},
        // 40 at 300 then 30 at 200: north 20 - 28.1908 = -8.1908, east
        // -34.6410 - 10.2606 = -44.9016: 45.6426 at 180 + 79.662 = 259.662.
        {"a chain ending west of south comes back below 360",
         {Tower(Num(0), Num(0), Num(0)), Tower(Num(40), Num(300), Num(0)), Tower(Num(30), Num(200), Num(1))},
         {0, 40, 45.642572},
         {0, 300, 259.661995}},
        {"the first tower's own offset and switch stay as given",
         {Tower(Num(20), Num(10), Num(1)), Tower(Text(" 45.5 "), Num(-15), Num(2))},
         {20, 45.5},
         {10, 345}},
        {"back onto the tower before: no length, no bearing",
         {Tower(kNull, kNull, kNull), Tower(Num(70), Num(40), Num(0)), Tower(Num(70), Num(220), Num(1))},
         {0, 70, 0},
         {0, 40, 0}},
        {"no towers", {}, {}, {}},
    };
    for (const Case& c : cases) {
        std::vector<double> s{99}, o{99};
        am_tower_ref(c.towers, s, o);
        ASSERT_EQ(s.size(), c.spacing_deg.size()) << c.what;
        ASSERT_EQ(o.size(), c.orientation_deg.size()) << c.what;
        for (std::size_t i = 0; i < s.size(); ++i) {
            EXPECT_NEAR(s[i], c.spacing_deg[i], 5e-6) << c.what << ", tower " << i + 1;
            EXPECT_NEAR(o[i], c.orientation_deg[i], 5e-6) << c.what << ", tower " << i + 1;
        }
    }
}

TEST(AmTowerGeometry, LaterTowersWithoutAnOffsetAreRefusedByName)
{
    struct Case {
        int tower;  // 1-based, the tower whose field is spoilt
        bool spacing;
        AmVariant value;
        const char* message;
    };
    const Case cases[] = {
        {2, true, kNull, "Tower 2 has no spacing."},
        {3, false, kNull, "Tower 3 has no orientation."},
        {2, false, AmVariant{}, "Tower 2 has no orientation."},
        {3, true, Text("  "), "Tower 3 has no spacing."},
        {2, true, Text("12abc"), "Tower 2 has no spacing."},
        {1, false, Text("north"), "Tower 1 has no orientation."},
    };
    for (const Case& c : cases) {
        AmTowerArray towers{Tower(Num(0), Num(0), Num(0)), Tower(Num(80), Num(30), Num(0)),
                            Tower(Num(60), Num(120), Num(1))};
        AmTower_Type& t = towers[static_cast<std::size_t>(c.tower - 1)];
        (c.spacing ? t.spacing_deg : t.orientation_deg) = c.value;
        std::vector<double> s, o;
        try {
            am_tower_ref(towers, s, o);
            ADD_FAILURE() << c.message << ": no error";
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}
