// The national base-map builder on small hand-made TopoJSON and CSV inputs.
#include "tools/basemap/BaseMapBuilder.h"

#include "app/map/files/JobMapFiles.h"
#include "tests/tools/basemap/SampleTopology.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace BaseMap;

namespace {

using basemaptest::kTopo;

TEST(BaseMapBuilder, TopoJsonArcsJoinedReversedAndDequantised)
{
    const auto counties = ReadTopoJson(QByteArray(kTopo), QStringLiteral("counties"));
    ASSERT_EQ(counties.size(), 2u);
    EXPECT_EQ(counties[0].id, QStringLiteral("31001"));
    EXPECT_EQ(counties[0].name, QStringLiteral("Adams"));
    const Ring& a = counties[0].polygons.at(0).at(0);
    const Ring expectA = {{-99, 40}, {-100, 40}, {-100, 41}, {-99, 41}, {-99, 40}};
    EXPECT_EQ(a, expectA);
    // Arc -2 is arc 1 reversed; the joint point is not repeated.
    const Ring& b = counties[1].polygons.at(0).at(0);
    const Ring expectB = {{-99, 41}, {-98, 41}, {-98, 40}, {-99, 40}, {-99, 41}};
    EXPECT_EQ(b, expectB);
    EXPECT_TRUE(Contains(counties[0], -99.5, 40.5));
    EXPECT_FALSE(Contains(counties[0], -98.5, 40.5));
}

TEST(BaseMapBuilder, CsvQuotedFields)
{
    const auto f = SplitCsvLine(QStringLiteral(R"(1,"Washington, D.C.",US,DC,"say ""hi""",5)"));
    ASSERT_EQ(f.size(), 6u);
    EXPECT_EQ(f[1], QStringLiteral("Washington, D.C."));
    EXPECT_EQ(f[4], QStringLiteral("say \"hi\""));
    EXPECT_EQ(StateAbbreviation(31), QStringLiteral("NE"));
    EXPECT_EQ(StateAbbreviation(19), QStringLiteral("IA"));
    EXPECT_EQ(StateAbbreviation(3), QString());
}

TEST(BaseMapBuilder, ChainFileLayoutReadsBackAsNationalSource)
{
    const auto counties = ReadTopoJson(QByteArray(kTopo), QStringLiteral("counties"));
    const QByteArray bytes = ChainFile(counties);
    // head + per county (id + ref + 5 points + separator) + closing id 0
    EXPECT_EQ(bytes.size(), 4 + 2 * (12 + 5 * 8 + 4) + 4);
    QTemporaryDir dir;
    const QString src = dir.filePath(QStringLiteral("comapH.dat"));
    QFile f(src);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    const QString job = dir.filePath(QStringLiteral("job.mco"));
    JobMapFiles::MakeJobMap(src, job, -99.0, 40.5, 500.0f);
    const auto chains = JobMapFiles::ReadChainFile(job, true);
    ASSERT_EQ(chains.size(), 2u);
    EXPECT_EQ(chains[0].id, 31001.0f);
    EXPECT_EQ(chains[0].refLon, -99.5f);  // centre of the county's box
    EXPECT_EQ(chains[0].refLat, 40.5f);
    EXPECT_EQ(chains[1].points.size(), 5u);
}

}  // namespace

namespace {

// A topology of one arc of n points and one polygon whose ring names that arc
// `uses` times.
QByteArray OneArcNamedOften(int n, int uses)
{
    QByteArray arc = "[[0,0]";
    for (int i = 1; i < n; ++i)
        arc += ",[1,1]";
    arc += "]";
    QByteArray ring = "0";
    for (int i = 1; i < uses; ++i)
        ring += ",0";
    return R"({"type":"Topology","transform":{"scale":[0.001,0.001],"translate":[-100,40]},)"
           R"("objects":{"counties":{"type":"GeometryCollection","geometries":[)"
           R"({"type":"Polygon","id":"31001","arcs":[[)" +
           ring + "]]}]}},\"arcs\":[" + arc + "]}";
}

}  // namespace

// A ring may name an arc any number of times, but the points stitched (the
// reader's work) stay within the size of the file: a file that names one long
// arc thousands of times is refused once it has cost as much as its own size,
// and four times such a file costs about four times the work, not sixteen.
TEST(BaseMapBuilder, ArcsNamedOverAndOverAreRefusedInLinearWork)
{
    std::size_t work = 0;
    // Twice (the two sides of a border) is what a topology does.
    EXPECT_EQ(ReadTopoJson(OneArcNamedOften(500, 2), QStringLiteral("counties"), &work).at(0).polygons.at(0).at(0).size(),
              999u);
    EXPECT_EQ(work, 1000u);

    std::size_t workAt[2] = {};
    for (const int k : {0, 1}) {
        const int n = k == 0 ? 1000 : 4000;
        const QByteArray hostile = OneArcNamedOften(n, n);
        EXPECT_THROW(ReadTopoJson(hostile, QStringLiteral("counties"), &workAt[k]), std::runtime_error);
        EXPECT_LE(workAt[k], static_cast<std::size_t>(hostile.size()) + 16);
    }
    ASSERT_GT(workAt[0], 0u);
    EXPECT_LT(static_cast<double>(workAt[1]) / static_cast<double>(workAt[0]), 4.5);
}

// Positions that are no numbers (an overflowing transform, "nan" in a list)
// are refused, not written into the base map.
TEST(BaseMapBuilder, PositionsThatAreNoNumbersAreRefused)
{
    QByteArray topo = OneArcNamedOften(3, 1);
    topo.replace("[0.001,0.001]", "[1e308,1e308]");
    EXPECT_THROW(ReadTopoJson(topo, QStringLiteral("counties")), std::runtime_error);

    const QByteArray head = "geonameid,name,country,admin1,feature,population,latitude,longitude\n";
    EXPECT_EQ(ReadPlaces(head + "1,Omaha,US,NE,PPLA2,486051,41.25626,-95.94043\n").size(), 1u);
    for (const char* bad : {"1,Omaha,US,NE,PPLA2,486051,nan,-95.94043\n", "1,Omaha,US,NE,PPLA2,486051,41.2,inf\n",
                            "1,Omaha,US,NE,PPLA2,486051,1e300,-95.9\n"})
        EXPECT_THROW(ReadPlaces(head + bad), std::runtime_error) << bad;
}
