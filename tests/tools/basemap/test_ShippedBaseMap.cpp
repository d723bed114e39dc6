// A job cut from the shipped national base-map sources around Omaha.
#include "app/map/files/JobMapFiles.h"
#include "app/map/MapLayers.h"
#include "app/map/MapPlaces.h"
#include "app/map/MapTarget.h"
#include "app/map/modLabelPlacement.h"
#include "platform/tools/GeoCalc.h"
#include "tools/basemap/BaseMapBuilder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>

namespace {

// The cut, the distance check and the drawing below share this one centre, so moving it moves all
// three together.
constexpr double kLat = 41.25626, kLon = -95.94043;  // Omaha (GeoNames 5074472)

// The job is cut once for the suite and the tests share its files, so a test must read them
// without changing them; a write would alter what the tests after it see.
class ShippedBaseMap : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        jobDir = new QTemporaryDir;
        std::array<bool, JobMapFiles::kJobLayerCount> all{};
        all.fill(true);
        // Longitude comes before latitude in this call, the reverse of LatLonToKm and DrawCities
        // below. The 125 is the radius in km that the county test measures against.
        JobMapFiles::BuildVectorMaps(JobMapFiles::NationalMapFolder(), jobDir->filePath(QStringLiteral("omaha")),
                                     kLon, kLat, 125.0f, all);
    }
    static void TearDownTestSuite()
    {
        delete jobDir;
        jobDir = nullptr;
    }
    // The extension brings its own dot: Job(".mco") is the cut's base path "omaha" with ".mco"
    // appended.
    static QString Job(const char* ext) { return jobDir->filePath(QStringLiteral("omaha")) + QLatin1String(ext); }
    static QTemporaryDir* jobDir;
};
QTemporaryDir* ShippedBaseMap::jobDir = nullptr;

// The build writes the national sources into its own folder, not beside their
// public inputs in the source tree, and the program run from the build tree
// finds them there.
TEST_F(ShippedBaseMap, BuiltSourcesLiveInTheBuildFolder)
{
    // Canonical paths resolve links and "..", so one folder spelled in two ways still compares
    // equal.
    const QDir national(JobMapFiles::NationalMapFolder());
    EXPECT_NE(national.canonicalPath(), QDir(QStringLiteral(ORBALYX_DATA_DIR "/basemap")).canonicalPath());
    for (const char* name : {"stmapH.dat", "comapH.dat", "fips.mdb", "Places.mdb", "census2k.mdb"})
        EXPECT_TRUE(national.exists(QLatin1String(name))) << name;
}

TEST_F(ShippedBaseMap, StatesAndCountiesAroundOmaha)
{
    // Chain files hold ids as floats. A FIPS code of five digits is far below 2^24, so the cast to
    // int is exact, and the set counts an id carried by several chains once.
    std::set<int> states;
    for (const auto& c : JobMapFiles::ReadChainFile(Job(".mst"), true))
        states.insert(static_cast<int>(c.id));
    EXPECT_TRUE(states.count(31));  // Nebraska
    EXPECT_TRUE(states.count(19));  // Iowa
    EXPECT_FALSE(states.count(15));  // Hawaii lies beyond 5000 km

    std::set<int> counties;
    for (const auto& c : JobMapFiles::ReadChainFile(Job(".mco"), true)) {
        counties.insert(static_cast<int>(c.id));
        double n = 0, w = 0;
        // The distance runs to the county's reference point, not to its outline, and is rounded
        // first: 124.4 km becomes 124 and passes, 124.6 becomes 125 and fails. n and w are needed
        // for the call but not checked.
        EXPECT_LT(std::nearbyint(GeoCalc::Instance().LatLonToKm(kLat, kLon, c.refLat, c.refLon, n, w)), 125.0);
    }
    for (const int fips : {31055, 31153, 31109, 19155})  // Douglas, Sarpy, Lancaster NE; Pottawattamie IA
        EXPECT_TRUE(counties.count(fips)) << fips;
    EXPECT_FALSE(counties.count(31157));  // Scotts Bluff, far west
    // No roads, railroads, hydrography or place outlines in the public data:
    // empty layers, and a place file of the terminator alone.
    for (const char* ext : {".mr1", ".mr2", ".mrr", ".mhy"})
        EXPECT_EQ(QFile(Job(ext)).size(), 0) << ext;
    EXPECT_EQ(QFile(Job(".mpl")).size(), 8);
}

// Follows one outline from the public source to the job file. The source is parsed again here and
// compared vertex by vertex with the chain that went through the national file and the cut.
TEST_F(ShippedBaseMap, DouglasCountyOutlineMatchesItsTopoJsonVertices)
{
    QFile src(QStringLiteral(ORBALYX_DATA_DIR "/basemap/source/counties-10m.json"));
    ASSERT_TRUE(src.open(QIODevice::ReadOnly));
    const auto outlines = BaseMap::ReadTopoJson(src.readAll(), QStringLiteral("counties"));
    const auto douglas = std::find_if(outlines.begin(), outlines.end(),
                                      [](const BaseMap::Outline& o) { return o.id == QLatin1String("31055"); });
    ASSERT_NE(douglas, outlines.end());
    EXPECT_EQ(douglas->name, QStringLiteral("Douglas"));
    const BaseMap::Ring& ring = douglas->polygons.at(0).at(0);

    const auto chains = JobMapFiles::ReadChainFile(Job(".mco"), true);
    const auto chain = std::find_if(chains.begin(), chains.end(), [](const auto& c) { return c.id == 31055.0f; });
    ASSERT_NE(chain, chains.end());
    // Equal counts are asserted first, because the loop indexes both lists with one counter.
    ASSERT_EQ(chain->points.size(), ring.size());
    for (std::size_t i = 0; i < ring.size(); ++i) {
        // The source gives doubles and the chain holds floats, so the same narrowing is applied
        // before an exact comparison. A tolerance would hide a shifted or recomputed vertex.
        EXPECT_EQ(chain->points[i].lon, static_cast<float>(ring[i].first));
        EXPECT_EQ(chain->points[i].lat, static_cast<float>(ring[i].second));
    }
    // Nebraska's box (TopoJSON README check): about -104.05..-95.31, 40.00..43.00.
    const auto states = JobMapFiles::ReadChainFile(Job(".mst"), true);
    const auto ne = std::find_if(states.begin(), states.end(), [](const auto& c) { return c.id == 31.0f; });
    ASSERT_NE(ne, states.end());
    // The reference point is the middle of the box: longitude -99.6805 and latitude 41.5005.
    EXPECT_NEAR(ne->refLon, (-104.052 + -95.309) / 2, 0.01);
    EXPECT_NEAR(ne->refLat, (40.000 + 43.001) / 2, 0.01);
}

TEST_F(ShippedBaseMap, OmahaAndLincolnDrawnAsLargeCities)
{
    // The placed labels are global. They are emptied first so that the names read below come from
    // this drawing alone, and emptied again at the end for whoever draws next.
    maplabels::gPlacedLabels().clear();
    // 800 x 600 pixels at 1:1,000,000: about 212 x 159 km around Omaha.
    QImage img(800, 600, QImage::Format_RGB32);
    img.fill(Qt::white);
    auto s = std::make_shared<DrawSurface>(img);
    // This gives about 0.2646 km a pixel, so W is about 211.6 and H about 158.7.
    const double kmPx = 15.0 * 1e6 / 56.7e6;
    const double W = 800 * kmPx, H = 600 * kmPx;
    // Running from plus half to minus half on both axes puts the origin in the middle of the
    // image.
    s->Scale(W / 2, H / 2, -W / 2, -H / 2);
    MapLayers::DrawCities(s, W, H, 1.0, kLat, kLon, true);
    QStringList names;
    for (const auto& r : maplabels::gPlacedLabels())
        names << r->Text();
    EXPECT_TRUE(names.contains(QStringLiteral("Omaha"))) << names.join(',').toStdString();
    EXPECT_TRUE(names.contains(QStringLiteral("Lincoln"))) << names.join(',').toStdString();
    EXPECT_EQ(names.first(), QStringLiteral("Omaha"));
    maplabels::gPlacedLabels().clear();
}

}  // namespace
