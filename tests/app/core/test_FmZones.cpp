// The FM zones of 47 CFR 73.205 from the state and the point, and the classes
// 47 CFR 73.210(a) allows in each.
#include "app/core/FmZones.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using FmZones::Zone;

namespace {

struct ZoneCase {
    const char* place;
    int fips;
    double lat, lon;
    Zone zone;
};

// Each case sits where a slip in one leg of the line would show: the two sides
// of 40 N in California, of 90 W and 43.5 N in Wisconsin, of the Virginia
// diagonal, and of the slanted leg in Maine against a point in New Hampshire
// further south that is already north of 43.5 N.
const ZoneCase kCases[] = {
    {"Sioux Falls SD", 46, 43.5446, -96.7311, Zone::II},
    {"Chicago IL", 17, 41.8781, -87.6298, Zone::I},
    {"Los Angeles CA", 6, 34.0522, -118.2437, Zone::IA},
    {"Sacramento CA", 6, 38.58, -121.4944, Zone::IA},
    {"Redding CA", 6, 40.59, -122.3917, Zone::II},
    {"Prairie du Chien WI (west of 90 W)", 55, 43.0517, -91.1412, Zone::II},
    {"Madison WI (east of 90 W, south of 43.5 N)", 55, 43.0731, -89.4012, Zone::I},
    {"Green Bay WI (north of 43.5 N)", 55, 44.5192, -88.0198, Zone::II},
    {"San Juan PR", 72, 18.4655, -66.1057, Zone::IA},
    {"Charlotte Amalie VI", 78, 18.3419, -64.9307, Zone::IA},
    {"Portland ME", 23, 43.6591, -70.2568, Zone::I},
    {"Bangor ME (east of 69 W, south of 45 N)", 23, 44.8, -68.77, Zone::I},
    {"Augusta ME (under the slanted leg)", 23, 44.3106, -69.7795, Zone::I},
    {"Farmington ME (over the slanted leg)", 23, 44.6706, -70.1512, Zone::II},
    {"Caribou ME", 23, 46.8606, -68.0120, Zone::II},
    {"Laconia NH (west of 71 W, north of 43.5 N)", 33, 43.5279, -71.4704, Zone::II},
    {"Concord NH", 33, 43.2081, -71.5376, Zone::I},
    {"Watertown NY", 36, 43.9748, -75.9108, Zone::II},
    {"Albany NY", 36, 42.6526, -73.7562, Zone::I},
    {"Richmond VA", 51, 37.5407, -77.4360, Zone::I},
    {"Norfolk VA", 51, 36.8508, -76.2859, Zone::I},
    {"Roanoke VA (south of the diagonal)", 51, 37.2710, -79.9414, Zone::II},
    {"Bristol VA (west of 80-12-30 W)", 51, 36.5951, -82.1887, Zone::II},
    {"Lansing MI", 26, 42.7325, -84.5555, Zone::I},
    {"Saginaw MI", 26, 43.4195, -83.9508, Zone::I},
    {"Traverse City MI", 26, 44.7631, -85.6206, Zone::II},
    {"Louisville KY", 21, 38.2527, -85.7585, Zone::II},
    {"Charleston WV", 54, 38.3498, -81.6326, Zone::I},
    {"Honolulu HI", 15, 21.3069, -157.8583, Zone::II},
    {"Anchorage AK", 2, 61.2181, -149.9003, Zone::II},
    {"Canada", 124, 45.4215, -75.6972, Zone::Unknown},
    {"no state", 0, 30.0, -80.0, Zone::Unknown},
};

}  // namespace

TEST(FmZones, ZoneOfStateAndPoint)
{
    for (const ZoneCase& c : kCases)
        EXPECT_EQ(FmZones::ZoneOf(c.fips, c.lat, c.lon), c.zone) << c.place;
}

TEST(FmZones, ClassesOfEachZone)
{
    struct {
        const char* cls;
        bool inI, inIA, inII;
    } const classes[] = {{"A", true, true, true},    {"B1", true, true, false}, {"B", true, true, false},
                         {"C3", false, false, true}, {"C2", false, false, true}, {"C1", false, false, true},
                         {"C0", false, false, true}, {"C", false, false, true},  {"D", true, true, true},
                         {"L1", true, true, true}};
    for (const auto& c : classes) {
        const QString cls = QString::fromLatin1(c.cls);
        EXPECT_EQ(FmZones::ClassAllowed(cls, Zone::I), c.inI) << c.cls;
        EXPECT_EQ(FmZones::ClassAllowed(cls, Zone::IA), c.inIA) << c.cls;
        EXPECT_EQ(FmZones::ClassAllowed(cls, Zone::II), c.inII) << c.cls;
        EXPECT_TRUE(FmZones::ClassAllowed(cls, Zone::Unknown)) << c.cls;
    }
}

// The two legs 47 CFR 73.205(a) draws "in a straight line" are straight on the
// Albers Equal Area map of the conterminous states (standard parallels 29.5 and
// 45.5 N, origin 23 N 96 W, GRS 80), not in degrees. The test finds the leg's
// latitude at a longitude on its own projection, written apart from the
// program's (Snyder's q through atanh, the side by a bisection on the line's
// plane equation), and puts a point 0.1 km each side of it.
namespace {

struct Plane {
    double x, y;
};

Plane AlbersGrs80(double lat_deg, double lon_deg)
{
    const double a = 6378137.0, f = 1.0 / 298.257222101, e2 = f * (2.0 - f), e = std::sqrt(e2);
    const auto rad = [](double d) { return d * std::numbers::pi / 180.0; };
    const auto q = [&](double lat) {
        const double s = std::sin(rad(lat));
        return (1.0 - e2) * (s / (1.0 - e2 * s * s) + std::atanh(e * s) / e);
    };
    const auto m2 = [&](double lat) {
        const double s = std::sin(rad(lat)), c = std::cos(rad(lat));
        return c * c / (1.0 - e2 * s * s);
    };
    const double n = (m2(29.5) - m2(45.5)) / (q(45.5) - q(29.5));
    const double big_c = m2(29.5) + n * q(29.5);
    const double rho = a * std::sqrt(big_c - n * q(lat_deg)) / n;
    const double rho0 = a * std::sqrt(big_c - n * q(23.0)) / n;
    return {rho * std::sin(n * rad(lon_deg + 96.0)), rho0 - rho * std::cos(n * rad(lon_deg + 96.0))};
}

// The latitude where the straight map line from (lat1, lon1) to (lat2, lon2)
// crosses the meridian lon.
double LegLatitude(double lat1, double lon1, double lat2, double lon2, double lon)
{
    const Plane p1 = AlbersGrs80(lat1, lon1), p2 = AlbersGrs80(lat2, lon2);
    const auto offset = [&](double lat) {
        const Plane p = AlbersGrs80(lat, lon);
        return (p.x - p1.x) * (p2.y - p1.y) - (p.y - p1.y) * (p2.x - p1.x);
    };
    double lo = std::min(lat1, lat2) - 0.5, hi = std::max(lat1, lat2) + 0.5;
    const bool loSign = offset(lo) > 0;
    for (int i = 0; i < 60; ++i) {
        const double mid = 0.5 * (lo + hi);
        ((offset(mid) > 0) == loSign ? lo : hi) = mid;
    }
    return 0.5 * (lo + hi);
}

}  // namespace

TEST(FmZones, StraightLegsOnTheAlbersMap)
{
    constexpr double kVaLat1 = 36.5504, kVaLon1 = -75.8672;  // easternmost point of the NC-VA line
    constexpr double kVaLat2 = 37.0 + 49.0 / 60.0, kVaLon2 = -(80.0 + 12.0 / 60.0 + 30.0 / 3600.0);
    // The Virginia leg at 78.02 W passes at 37.2031 N on this map (the degree
    // line passes at 37.1784 N, 2.8 km south).
    EXPECT_NEAR(LegLatitude(kVaLat1, kVaLon1, kVaLat2, kVaLon2, -78.02), 37.2031, 0.0005);
    const double step_deg = 0.1 / 111.0;  // 0.1 km of latitude
    struct Case {
        const char* leg;
        int fips;
        double lat1, lon1, lat2, lon2, lon;
        Zone north, south;
    } const cases[] = {
        {"Virginia near its east end", 51, kVaLat1, kVaLon1, kVaLat2, kVaLon2, -76.43, Zone::I, Zone::II},
        {"Virginia at 78.02 W", 51, kVaLat1, kVaLon1, kVaLat2, kVaLon2, -78.02, Zone::I, Zone::II},
        {"Virginia near its west end", 51, kVaLat1, kVaLon1, kVaLat2, kVaLon2, -79.71, Zone::I, Zone::II},
        {"New England at 70.63 W", 23, 43.5, -71.0, 45.0, -69.0, -70.63, Zone::II, Zone::I},
        {"New England at 69.87 W", 23, 43.5, -71.0, 45.0, -69.0, -69.87, Zone::II, Zone::I},
        {"New England at 69.22 W", 23, 43.5, -71.0, 45.0, -69.0, -69.22, Zone::II, Zone::I},
    };
    for (const Case& c : cases) {
        const double lat = LegLatitude(c.lat1, c.lon1, c.lat2, c.lon2, c.lon);
        EXPECT_EQ(FmZones::ZoneOf(c.fips, lat + step_deg, c.lon), c.north) << c.leg << " north of " << lat;
        EXPECT_EQ(FmZones::ZoneOf(c.fips, lat - step_deg, c.lon), c.south) << c.leg << " south of " << lat;
    }
    // The site the degree line put in Zone I.
    EXPECT_EQ(FmZones::ZoneOf(51, 37.19, -78.02), Zone::II);
}

// The refusal names the class and the site's zone; without the state hook no
// class is refused.
TEST(FmZones, RefusalNamesClassAndZone)
{
    FmZones::SetStateAtHook({});
    EXPECT_TRUE(FmZones::ClassRefusal(QStringLiteral("B1"), 43.5446, -96.7311).isEmpty());
    FmZones::SetStateAtHook([](double lat, double) { return lat > 40.0 ? 46 : 72; });
    EXPECT_EQ(FmZones::ClassRefusal(QStringLiteral("B1"), 43.5446, -96.7311),
              QStringLiteral("Class B1 is not allowed in Zone II."));
    EXPECT_EQ(FmZones::ClassRefusal(QStringLiteral("C2"), 18.4655, -66.1057),
              QStringLiteral("Class C2 is not allowed in Zone I-A."));
    EXPECT_TRUE(FmZones::ClassRefusal(QStringLiteral("C2"), 43.5446, -96.7311).isEmpty());
    EXPECT_TRUE(FmZones::ClassRefusal(QStringLiteral("A"), 43.5446, -96.7311).isEmpty());
    FmZones::SetStateAtHook({});
}
