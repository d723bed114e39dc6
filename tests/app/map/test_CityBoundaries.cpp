// Chosen place boundaries from a job's place file.
#include "app/map/CityBoundaries.h"

#include "app/draw/DrawHost.h"
#include "app/draw/DrawLayer.h"
#include "app/draw/modPolygonGroups.h"
#include "platform/tools/GeoCalc.h"
#include "tests/app/map/MapTestSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace CityBoundaries;
using maptest::MapImage;

namespace {

// Writes a small place file with two places that share code 7 in different counties, chooses one
// of them, and follows it into the polygon group, the layer's point array and the drawn pixels.
// The fixture builds the file and routes border extraction to its own folder. A separate test
// checks the county and place matching alone.
constexpr double kLat = 41.25626, kLon = -95.94043, kScale = 1'000'000;

ChainPoint At(double x, double y) { return maptest::AtKm(kLat, kLon, x, y); }

// Builds a place's header: three integers, the first zero, then name, state and county name in
// fixed widths of 52, 2 and 22 bytes. The place's points follow it directly.
QByteArray Head(std::int32_t county, std::int32_t place, const char* name, const char* st, const char* cn)
{
    QByteArray b;
    JobMapFiles::AppendInt32(b, 0);
    JobMapFiles::AppendInt32(b, county);
    JobMapFiles::AppendInt32(b, place);
    auto fixed = [&](const char* t, int w) {
        QByteArray f(t);
        // Pads with spaces to the field's width, so "Council Bluffs" gets 38. Text has to fit its
        // width, because nothing here cuts it.
        f.append(QByteArray(w - f.size(), ' '));
        b.append(f);
    };
    fixed(name, 52);
    fixed(st, 2);
    fixed(cn, 22);
    return b;
}

// Longitude is written before latitude, the order the file's reader expects.
void Pts(QByteArray& b, std::initializer_list<ChainPoint> pts)
{
    for (const ChainPoint& p : pts) {
        JobMapFiles::AppendFloat(b, p.lon);
        JobMapFiles::AppendFloat(b, p.lat);
    }
}

class CityBoundariesTest : public maptest::MapTest {
protected:
    void SetUp() override
    {
        MapTest::SetUp();
        ResetDrawLayer();
        modJobLayers::ResetLayers();
        // The extractor captures this fixture, so TearDown replaces it with an empty one before
        // the fixture is destroyed.
        modJobLayers::SetPlaceBorderExtractor([this](const QString& mpl, const std::vector<std::int32_t>& stCo,
                                                     const std::vector<std::int32_t>& place, ChainArray& out) {
            ExtractPlaceBorderFromJob(mpl, stCo, place, out, dir.path());
        });
        // Place 7 in two counties: Omaha (west of the centre, with two rings)
        // and Council Bluffs (east of it).
        QByteArray b = Head(31055, 7, "Omaha", "NE", "Douglas");
        // The row with longitude -999 parts the two rings; each ring repeats its first point to
        // close itself.
        Pts(b, {At(30, 10), At(10, 10), At(10, -10), At(30, -10), At(30, 10), {-999.0f, 0.0f}, At(25, 20),
                At(15, 20), At(15, 15), At(20, 14), At(25, 20)});
        b += Head(19155, 7, "Council Bluffs", "IA", "Pottawattamie");
        Pts(b, {At(-10, 10), At(-30, 10), At(-30, -10), At(-10, -10), At(-10, 10)});
        JobMapFiles::AppendInt32(b, 0);
        JobMapFiles::AppendInt32(b, 0);
        QFile f(dir.filePath(QStringLiteral("job.mpl")));
        // A failure here is fatal in SetUp, so the test body does not run without its file.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(b);
    }
    void TearDown() override
    {
        modJobLayers::SetPlaceBorderExtractor({});
        modJobLayers::ResetLayers();
        ResetDrawLayer();
        MapTest::TearDown();
    }
    QString PlaceFile() const { return dir.filePath(QStringLiteral("job.mpl")); }
    QTemporaryDir dir;
};

TEST_F(CityBoundariesTest, OnlyTheChosenOfTwoPlacesSharingACodeIsDrawnAndAddedOnce)
{
    const auto places = ExtractPlacesFromJob(PlaceFile());
    ASSERT_EQ(places.size(), 2u);
    EXPECT_EQ(places[1].name, QStringLiteral("Council Bluffs"));

    // The panel's lists are 1-based.
    for (int pass = 0; pass < 2; ++pass)
        modJobLayers::SetCityOfLicense({0, 31055}, {0, 7}, PlaceFile());
    const auto cities = modPolygon::FindPolyGroup(QStringLiteral("Cities"));
    ASSERT_NE(cities, nullptr);
    EXPECT_EQ(cities->Polygons.size(), 2u);  // two rings, added once
    EXPECT_EQ(cities->Polygons[0]->Name.toText(), "Omaha, Douglas, NE");
    // 5 + break + 5 points, then the place's closing row.
    EXPECT_EQ(modJobLayers::Layers().NumCOLFields, 11);
    EXPECT_EQ(modJobLayers::Layers().gCOLArray.back().lon, -999.0f);

    maptest::SetMap("Colors", "cCOL", QStringLiteral("255"));
    // At this scale a pixel is about 0.265 km, so the image reaches some 39.7 km from its centre
    // and holds both places, which extend to 30 km.
    MapImage m(300, 300, kScale);
    DrawCityOfLicense(*m.surface, m.width_km, m.height_km, kLat, kLon, kScale, false);
    // Takes km west and north of the centre and rounds to the nearest pixel.
    auto px = [&](double x, double y) {
        return m.Pixel(static_cast<int>(std::lround(m.surface->ToPixelX(x))),
                       static_cast<int>(std::lround(m.surface->ToPixelY(y))));
    };
    // The colour setting 255 keeps red in its low byte, which the image shows as 0xFF0000.
    EXPECT_EQ(px(20, 10), 0xFF0000u);        // Omaha's north side
    EXPECT_EQ(px(-20, 10), 0xFFFFFFu);       // Council Bluffs is not chosen
    // This is the midpoint between the first ring's end (30, 10) and the second ring's start (25,
    // 20), where a joining line would pass.
    EXPECT_EQ(px(27.5, 15), 0xFFFFFFu);      // no line across the ring break

    // An empty choice empties the layer; the polygons stay.
    modJobLayers::SetCityOfLicense({0}, {0}, PlaceFile());
    // Lists holding only element 0 count as empty, since choices start at index 1.
    EXPECT_EQ(modJobLayers::Layers().NumCOLFields, 0);
    EXPECT_EQ(cities->Polygons.size(), 2u);
}

TEST(CityBoundaryCodes, PairsAreMatchedTogether)
{
    const std::vector<std::int32_t> counties{31055, 19155}, places{7, 9};
    EXPECT_TRUE(InFIPSArrays(counties, places, 19155, 9));
    // County 19155 and place 7 both occur, but at different positions, so they do not form a pair.
    EXPECT_FALSE(InFIPSArrays(counties, places, 19155, 7));
    EXPECT_FALSE(InFIPSArrays({}, {}, 31055, 7));
}

}  // namespace
