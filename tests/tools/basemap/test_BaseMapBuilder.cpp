// The national base-map builder on small hand-made TopoJSON and CSV inputs.
#include "tools/basemap/BaseMapBuilder.h"

#include "app/map/JobMapFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace BaseMap;

namespace {

// Two squares sharing one arc (index 1), quantised with scale 0.5 and
// translate (-100, 40): county 31001 is [-100,-99]x[40,41], 31003 is
// [-99,-98]x[40,41]; the state is their union.
const char* kTopo = R"({"type":"Topology",
 "transform":{"scale":[0.5,0.5],"translate":[-100,40]},
 "objects":{
  "counties":{"type":"GeometryCollection","geometries":[
    {"type":"Polygon","id":"31001","properties":{"name":"Adams"},"arcs":[[0,1]]},
    {"type":"MultiPolygon","id":"31003","properties":{"name":"Antelope"},"arcs":[[[2,-2]]]}]},
  "states":{"type":"GeometryCollection","geometries":[
    {"type":"Polygon","id":"31","properties":{"name":"Nebraska"},"arcs":[[0,2]]}]}},
 "arcs":[
  [[2,0],[-2,0],[0,2],[2,0]],
  [[2,2],[0,-2]],
  [[2,2],[2,0],[0,-2],[-2,0]]]})";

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
