// The AM map's conductivity boundaries drawn from a hand-made M3 map.
#include "app/map/ConductivityLayer.h"

#include "app/am/modConductivity.h"
#include "app/core/modGlobals.h"
#include "app/map/modMapState.h"
#include "tests/app/map/MapTestSupport.h"
#include "tests/components/am/groundwave/MapFixture.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>

namespace {

constexpr double kScale = 1'000'000;
constexpr double kLat = 40, kLon = -99.25;

class ConductivityLayerTest : public maptest::MapTest {
protected:
    QTemporaryDir dir;
    QString saved;
    void SetUp() override
    {
        MapTest::SetUp();
        saved = Globals().M3Folder;
        Globals().M3Folder = dir.path();
        QFile f(dir.filePath("M3DATA.BIN"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(amtest::MapBytes(amtest::Boundaries()));
    }
    void TearDown() override
    {
        Globals().M3Folder = saved;
        MapTest::TearDown();
    }
    // Columns of the middle row drawn in the layer's colour (cyan by default).
    static std::vector<int> CyanColumns(const maptest::MapImage& m)
    {
        std::vector<int> xs;
        const int y = m.image.height() / 2;
        for (int x = 0; x < m.image.width(); ++x)
            if (m.Pixel(x, y) == 0x00FFFF)
                xs.push_back(x);
        return xs;
    }
};

}  // namespace

TEST_F(ConductivityLayerTest, BoundariesNearTheMapAreDrawnWhenSwitchedOn)
{
    // Off by default: nothing drawn.
    {
        maptest::MapImage m(400, 400, kScale);
        MapOverlays::DrawConductivityBoundaries(*m.surface, m.width_km, m.height_km, kLat, kLon, kScale, false);
        EXPECT_EQ(m.Inked(), 0);
    }
    maptest::SetMap("Map", "gMapOptM3", QStringLiteral("1"));
    maptest::MapImage m(400, 400, kScale);
    MapOverlays::DrawConductivityBoundaries(*m.surface, m.width_km, m.height_km, kLat, kLon, kScale, false);
    // The three meridians at -99.5, -99 and -98.5 degrees: the view (about
    // 106 km wide) holds the two at a quarter degree (21.3 km) each side.
    const std::vector<int> xs = CyanColumns(m);
    ASSERT_FALSE(xs.empty());
    const double kmPerDegLon = 111.195 * std::cos(kLat * 3.14159265358979 / 180);
    const double px = 0.25 * kmPerDegLon / maptest::KmPerPixel(kScale);
    EXPECT_NEAR(xs.front(), 200 - px, 3.0);
    EXPECT_NEAR(xs.back(), 200 + px, 3.0);
}

TEST_F(ConductivityLayerTest, SegmentsAreLoadedByRangeAndMissingMapsGiveNone)
{
    struct Case { double range_km; bool r2; size_t want; };
    // 16 pieces per meridian, half a degree (56 km) apart: within 50 km only
    // the piece of each near meridian (21 km east or west) that starts at 40
    // degrees; the Region 2 map is not in the folder. Those two lie 21.295 km
    // away on the 6371 km sphere (a quarter degree of longitude at 40 N), so a
    // range just short of it holds none and one just beyond both.
    for (const Case& c : {Case{50, false, 2}, Case{21.25, false, 0}, Case{21.35, false, 2}, Case{10000, false, 48},
                          Case{10000, true, 0}})
        EXPECT_EQ(modConductivity::LoadSegments(c.r2, kLat, kLon, c.range_km, dir.path()).size(), c.want)
            << c.range_km;
    EXPECT_TRUE(modConductivity::LoadSegments(false, kLat, kLon, 10000, dir.filePath("none")).empty());
}
