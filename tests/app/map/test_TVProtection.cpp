// The TV protected-area layers: tables and circles.
#include "app/map/TVProtection.h"

#include "platform/tools/GeoCalc.h"
#include "tests/app/map/MapTestSupport.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstring>

using namespace TVProtection;

namespace {

class TVProtectionTest : public maptest::MapTest {};

const ChannelPoint& City(const char* name, int channel)
{
    for (const ChannelPoint& c : LandMobileCities())
        if (std::strcmp(c.name, name) == 0 && c.channel == channel)
            return c;
    throw std::runtime_error("no city");
}

TEST(TVProtectionTables, RowsAsPublished)
{
    EXPECT_EQ(LandMobileCities().size(), 25u);
    EXPECT_EQ(Points709b().size(), 24u);
    EXPECT_EQ(Markets().size(), 100u);
    EXPECT_EQ(OffshoreZones().size(), 4u);
    // 47 CFR 74.709(a): New York, NY 40-45-06 N, 73-59-39 W.
    const ChannelPoint& ny = City("New York, NY", 15);
    EXPECT_DOUBLE_EQ(ny.lat, 40 + 45 / 60.0 + 6 / 3600.0);
    EXPECT_DOUBLE_EQ(ny.lon, -(73 + 59 / 60.0 + 39 / 3600.0));
    // DA 09-1487 row 2 is Los Angeles at 118-14-28 W, not the 118-18-28 of 74.709(a).
    EXPECT_STREQ(Markets()[1].name, "Los Angeles, California");
    EXPECT_DOUBLE_EQ(Markets()[1].lon, -(118 + 14 / 60.0 + 28 / 3600.0));
    EXPECT_STREQ(Markets()[99].name, "Charleston, South Carolina");
    // 47 CFR 76.53: South Bend-Elkhart, Indiana, 41-40-33 N, 86-15-01 W.
    const auto sb = std::find_if(Markets().begin(), Markets().end(),
                                 [](const Market& m) { return std::string(m.name) == "South Bend, Indiana"; });
    ASSERT_NE(sb, Markets().end());
    EXPECT_DOUBLE_EQ(sb->lat, 41 + 40 / 60.0 + 33 / 3600.0);
}

TEST(TVProtectionTables, NewYorkOnChannel15Gets95KmCirclesWithin225Km)
{
    const ChannelPoint& ny = City("New York, NY", 15);
    const auto circles = CirclesAround(ny, 15);
    int coChannelNear = 0;
    for (std::size_t i = 0; i < Points709b().size(); ++i) {
        const ChannelPoint& p = Points709b()[i];
        double n = 0, w = 0;
        const double d = GeoCalc::Instance().LatLonToKm(ny.lat, ny.lon, p.lat, p.lon, n, w);
        const auto it = std::find_if(circles.begin(), circles.end(),
                                     [&](const Circle709b& c) { return c.row == static_cast<int>(i); });
        const bool nearChannel = p.channel >= 14 && p.channel <= 16;
        if (nearChannel && d < 225) {
            ASSERT_NE(it, circles.end()) << p.name;
            EXPECT_EQ(it->radius_km, 95) << p.name;
            coChannelNear += p.channel == 15;
        } else {
            EXPECT_EQ(it, circles.end()) << p.name << " at " << d << " km";
        }
    }
    EXPECT_GE(coChannelNear, 1);  // Lancaster, PA
    // Elsewhere a co-channel point within 275 km gets 145 km: Chicago on 15
    // and Champaign, IL (channel 15).
    const auto chicago = CirclesAround(City("Chicago, IL", 15), 15);
    const auto champaign = std::find_if(chicago.begin(), chicago.end(), [](const Circle709b& c) {
        return std::strcmp(Points709b()[static_cast<std::size_t>(c.row)].name, "Champaign, IL") == 0;
    });
    ASSERT_NE(champaign, chicago.end());
    EXPECT_EQ(champaign->radius_km, 145);
}

TEST_F(TVProtectionTest, LandMobileCircleAroundNewYorkOnlyOnItsChannels)
{
    const ChannelPoint& ny = City("New York, NY", 15);
    // 2 km a pixel, 600 km square about New York.
    for (const int ch : {15, 21}) {
        QImage img(300, 300, QImage::Format_RGB32);
        img.fill(Qt::white);
        DrawSurface s(img);
        s.Scale(300, 300, -300, -300);
        Draw74_709ab(s, 600, 600, 1.0, ny.lat, ny.lon, ch, false, false);
        // The 130 km circle crosses the row of the centre 65 pixels east.
        const QRgb east = img.pixel(150 + 65, 150) & 0xFFFFFF;
        EXPECT_EQ(east, ch == 15 ? 0xFF0000u : 0xFFFFFFu) << ch;  // c709a red
    }
}

TEST_F(TVProtectionTest, OffshoreZoneOnlyForChannels15To18)
{
    for (const int ch : {16, 19}) {
        QImage img(200, 200, QImage::Format_RGB32);
        img.fill(Qt::white);
        DrawSurface s(img);
        s.Scale(500, 500, -500, -500);  // 5 km a pixel about 29 N, 93 W
        Draw74_709e(s, 1000, 1000, 1.0, 29.0, -93.0, 1e6, ch, true, false);
        // Channel 16's zone holds its seed point: filled there.
        EXPECT_EQ(img.pixel(100, 100) & 0xFFFFFF, ch == 16 ? 0x8080FFu : 0xFFFFFFu) << ch;
    }
}

}  // namespace
