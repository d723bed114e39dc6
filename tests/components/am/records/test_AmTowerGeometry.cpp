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
// A null as loaded from a record. The cases use it beside AmVariant{}, an empty field, because the
// two compare unequal and both have to be handled.
const AmVariant kNull = AmVariant::MakeNull();

// Fills just the three fields that place a tower, in the order spacing, orientation, switch; the
// rest stay at their defaults. The arguments are taken by value so that they can be moved into the
// record.
AmTower_Type Tower(AmVariant spacing, AmVariant orientation, AmVariant refSwitch)
{
    AmTower_Type t;
    t.spacing_deg = std::move(spacing);
    t.orientation_deg = std::move(orientation);
    t.tower_ref_switch = std::move(refSwitch);
    return t;
}

}  // namespace

// A switch that reads as 1, as a number or as text, measures the tower from the resolved place of
// the one before it; null, blank, 0 and 2 measure from the reference point. The chained case needs
// the resolved place: tower 4 starts from tower 3 at 100 and 66.87 degrees, not from the 60 and
// 120 in tower 3's record.
TEST(AmTowerGeometry, TowersResolveToTheReferencePoint)
{
    struct Case {
        const char* what;
        AmTowerArray towers;
        // Distance and bearing from the reference point, one entry for each tower. Bearings come
        // back from 0 up to below 360, so the -15 entered in one case is expected as 345. A tower
        // that lands on the reference point gets 0 for both.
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
        // Both outputs start with a stale 99, so a call that appends instead of replacing gives
        // the wrong size. The case with no towers has to empty them.
        std::vector<double> s{99}, o{99};
        am_tower_ref(c.towers, s, o);
        // A wrong size must end the test here, since the loop below indexes the expected lists by
        // the size of the result.
        ASSERT_EQ(s.size(), c.spacing_deg.size()) << c.what;
        ASSERT_EQ(o.size(), c.orientation_deg.size()) << c.what;
        for (std::size_t i = 0; i < s.size(); ++i) {
            // The expected figures carry six decimals at most, hence the tolerance. Where 70 at 40
            // and 70 at 220 cancel, rounding may leave a tiny remainder, and the bearing must
            // still be 0 rather than the direction of that remainder.
            EXPECT_NEAR(s[i], c.spacing_deg[i], 5e-6) << c.what << ", tower " << i + 1;
            EXPECT_NEAR(o[i], c.orientation_deg[i], 5e-6) << c.what << ", tower " << i + 1;
        }
    }
}

// Each case spoils one field of a good three-tower array. Null and empty pass as zero on the first
// tower in the test above, but on later towers they are refused, and so is blank text. Text that
// is no number is refused even on tower 1.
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
        // Built afresh for each case, so that one spoilt field does not carry over into the next
        // case.
        AmTowerArray towers{Tower(Num(0), Num(0), Num(0)), Tower(Num(80), Num(30), Num(0)),
                            Tower(Num(60), Num(120), Num(1))};
        // The message must count towers from 1 while the array counts from 0: tower 3 is
        // towers[2].
        AmTower_Type& t = towers[static_cast<std::size_t>(c.tower - 1)];
        (c.spacing ? t.spacing_deg : t.orientation_deg) = c.value;
        std::vector<double> s, o;
        try {
            am_tower_ref(towers, s, o);
            // Reached only if nothing was thrown; without it a call that accepts the spoilt tower
            // would pass unnoticed.
            ADD_FAILURE() << c.message << ": no error";
        } catch (const std::invalid_argument& e) {
            // Compared as std::string, because two char pointers would be compared by address.
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

namespace {

// A facility with nothing but its frequency set, which is all the layout cases vary in it.
AmFacility_Type At(AmVariant frequency)
{
    AmFacility_Type f;
    f.fac_frequency = std::move(frequency);
    return f;
}

}  // namespace

// Bearings run clockwise from north, so east is spacing times sine and north is spacing times
// cosine, the reverse of the usual x and y for an angle.
TEST(AmTowerGeometry, LayoutInMetresEastAndNorth)
{
    // At 1230 kHz the wavelength is 299,792.5 / 1.000315 / 1230 = 243.656988 m,
    // so one electrical degree is 0.676824966 m. Tower 2: 110 at 57, east
    // 110 sin 57 = 92.253762, north 110 cos 57 = 59.910294 degrees. Tower 3,
    // 75 at 203 from tower 2: east 92.253762 - 29.304834 = 62.948928, north
    // 59.910294 - 69.037864 = -9.127570, so 63.607233 at 98.250365. Tower 4:
    // 140 at 311, east -105.659341, north 91.848264.
    const AmTowerArray towers{Tower(kNull, kNull, kNull), Tower(Num(110), Num(57), Num(0)),
                              Tower(Num(75), Num(203), Text("1")), Tower(Num(140), Num(-49), kNull)};
    // Metres in one electrical degree at 1230 kHz, 243.656988 / 360. The expected places stay in
    // degrees times m, so they can be checked against the working above, but they hold for this
    // frequency alone.
    const double m = 0.676824966350595;
    struct Place {
        double spacing_m, orientation_deg, x_east_m, y_north_m;
    };
    // Tower 4 is entered at -49 and must come back as 311. Its null switch keeps it on the
    // reference point instead of chaining it to tower 3.
    const Place expected[] = {{0, 0, 0, 0},
                               {110 * m, 57, 92.253762474 * m, 59.910293852 * m},
                               {63.607232709 * m, 98.250365496, 62.948927837 * m, -9.127570157 * m},
                               {140 * m, 311, -105.659341231 * m, 91.848264059 * m}};
    // The same frequency as double, single, 16-bit integer and padded text must give the same
    // layout, whatever type the column was loaded with.
    for (const AmVariant& f : {Num(1230), AmVariant::FromSingle(1230), AmVariant::FromInt16(1230), Text(" 1230 ")}) {
        const AmTowerLayout t = LayOutAmTowers(towers, At(f));
        ASSERT_EQ(t.x_east_m.size(), 4u);
        ASSERT_EQ(t.y_north_m.size(), 4u);
        ASSERT_EQ(t.spacing_m.size(), 4u);
        ASSERT_EQ(t.orientation_deg.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            const std::string what = f.ToText().toStdString() + ", tower " + std::to_string(i + 1);
            EXPECT_NEAR(t.spacing_m[i], expected[i].spacing_m, 1e-6) << what;
            EXPECT_NEAR(t.orientation_deg[i], expected[i].orientation_deg, 1e-6) << what;
            EXPECT_NEAR(t.x_east_m[i], expected[i].x_east_m, 1e-6) << what;
            EXPECT_NEAR(t.y_north_m[i], expected[i].y_north_m, 1e-6) << what;
        }
    }

    // One tower stands at the reference point whatever its record says, and
    // needs no frequency.
    const AmTowerLayout one = LayOutAmTowers({Tower(Num(90), Num(45), Num(0))}, At(AmVariant{}));
    EXPECT_EQ(one.spacing_m, std::vector<double>{0.0});
    EXPECT_EQ(one.orientation_deg, std::vector<double>{0.0});
    EXPECT_EQ(one.x_east_m, std::vector<double>{0.0});
    EXPECT_EQ(one.y_north_m, std::vector<double>{0.0});
}

TEST(AmTowerGeometry, LayoutRefusesWhatCannotBePlaced)
{
    // Two towers are needed for the frequency cases, since a single tower is laid out without one.
    const AmTowerArray two{Tower(Num(0), Num(0), Num(0)), Tower(Num(90), Num(30), Num(0))};
    // Spoils a copy, because the frequency cases below still need the good pair.
    AmTowerArray spoilt = two;
    spoilt[1].spacing_deg = Text("ninety");
    struct Case {
        AmTowerArray towers;
        AmVariant frequency;
        const char* message;
    };
    // The 32768 towers are all blank, so the count has to be refused before the missing spacing of
    // tower 2 is noticed. A blank frequency text counts as missing, while other unreadable text is
    // quoted back in the message.
    const Case cases[] = {
        {{}, Num(1000), "The antenna system has no towers."},
        {AmTowerArray(32768), Num(1000), "The antenna system has too many towers."},
        {two, AmVariant{}, "The station has no frequency."},
        {two, kNull, "The station has no frequency."},
        {two, Text("  "), "The station has no frequency."},
        {two, Text("1000 kHz"), "The frequency \"1000 kHz\" is not a number."},
        {two, Text("1,5e3"), "The frequency \"1,5e3\" is not a number."},
        {two, Num(0), "The frequency must be above 0 kHz to place the towers."},
        {two, AmVariant::FromInt16(-1000), "The frequency must be above 0 kHz to place the towers."},
        {spoilt, Num(1000), "Tower 2 has no spacing."},
    };
    for (const Case& c : cases) {
        try {
            LayOutAmTowers(c.towers, At(c.frequency));
            ADD_FAILURE() << c.message << ": no error";
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}
