// The national base-map builder on small hand-made TopoJSON and CSV inputs.
#include "tools/basemap/BaseMapBuilder.h"

#include "app/map/files/JobMapFiles.h"
#include "platform/db/Database.h"
#include "platform/db/Statement.h"
#include "tests/tools/basemap/SampleTopology.h"

#include <QDir>
#include <QFile>
#include <QStringList>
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

namespace {

// The rows of a query, each its columns' text joined by "|".
QStringList Rows(const QString& path, const QString& sql)
{
    db::Database d(path, db::OpenMode::ReadOnly);
    db::Statement st = d.Prepare(sql);
    QStringList rows;
    while (st.Step()) {
        QStringList row;
        for (int c = 0; c < st.ColumnCount(); ++c)
            row << st.GetText(c);
        rows << row.join(QLatin1Char('|'));
    }
    return rows;
}

void Write(const QDir& dir, const char* name, const QByteArray& bytes)
{
    QFile f(dir.filePath(QLatin1String(name)));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

// The whole build from a folder of small sources: the two counties and their state, Canada's and
// Mexico's outlines among the countries (France left out), places listed with a county's second
// place after another county's, and one airport; each database read back.
TEST(BaseMapBuilder, BuildWritesEachDatabaseFromItsSources)
{
    QTemporaryDir dir;
    const QDir src(dir.filePath(QStringLiteral("src"))), out(dir.filePath(QStringLiteral("out")));
    QDir().mkpath(src.path());
    Write(src, "counties-10m.json", QByteArray(kTopo));
    Write(src, "countries-50m.json",
          R"({"type":"Topology","transform":{"scale":[1,1],"translate":[-120,50]},"objects":{"countries":)"
          R"({"type":"GeometryCollection","geometries":[)"
          R"({"type":"Polygon","id":"124","properties":{"name":"Canada"},"arcs":[[0]]},)"
          R"({"type":"Polygon","id":"250","properties":{"name":"France"},"arcs":[[0]]},)"
          R"({"type":"Polygon","id":"484","properties":{"name":"Mexico"},"arcs":[[1]]}]}},)"
          R"("arcs":[[[0,0],[10,0],[0,5],[-10,0],[0,-5]],[[5,-30],[8,0],[0,4],[-8,0],[0,-4]]]})");
    Write(src, "places-us-ca-mx.csv",
          "geonameid,name,country,admin1,feature,population,latitude,longitude\n"
          "1,Neligh,US,NE,PPLA2,1500,40.5,-98.2\n"
          "2,Hastings,US,NE,PPLA2,25000,40.59,-99.5\n"
          "3,Elgin,US,NE,PPL,650,40.8,-98.7\n"
          "4,Omaha,US,NE,PPLA2,486051,41.25626,-95.94043\n"
          "5,Swift Current,CA,11,PPL,16000,50.5,-99.3\n");
    Write(src, "airports.csv", "id,name,city,state,use,lat,lon\nLNK,Lincoln Airport,Lincoln,NE,PU,40.851,-96.759\n");
    Build(src.path(), out.path());

    const auto rows = [&](const char* file, const char* sql) {
        return Rows(out.filePath(QLatin1String(file)), QLatin1String(sql));
    };
    // Each US place in the county that holds it, numbered within that county in list order.
    EXPECT_EQ(rows("fips.mdb", "SELECT * FROM places ORDER BY rowid"),
              QStringList({"31003|1|Neligh|NE|Antelope", "31001|1|Hastings|NE|Adams", "31003|2|Elgin|NE|Antelope"}));
    EXPECT_EQ(rows("fips.mdb", "SELECT * FROM fipsloc ORDER BY fips"),
              QStringList({"31001|-100000000|-99000000|40000000|41000000",
                           "31003|-99000000|-98000000|40000000|41000000"}));
    EXPECT_EQ(rows("Places.mdb", "SELECT Name, Pop, Lat, Lon, Country FROM Places ORDER BY rowid").size(), 5);
    EXPECT_EQ(rows("Places.mdb", "SELECT Name, Pop, Lat, Lon, Country FROM Places WHERE Name = 'Swift Current'"),
              QStringList({"Swift Current|16000|50.5|-99.3|CA"}));
    // Names and label points (the centre of the largest ring); the countries have no state name.
    EXPECT_EQ(rows("census2k.mdb", "SELECT * FROM County ORDER BY fips"),
              QStringList({"31001|Adams County|40.5|-99.5", "31003|Antelope County|40.5|-98.5"}));
    EXPECT_EQ(rows("census2k.mdb", "SELECT * FROM State"), QStringList({"31|Nebraska|40.5|-99.0"}));
    EXPECT_EQ(rows("NCES_FIPS.mdb", "SELECT * FROM CountyPoly ORDER BY Poly"),
              QStringList({"31001|Adams|1|31", "31003|Antelope|3|31"}));
    EXPECT_EQ(rows("NCES_FIPS.mdb", "SELECT * FROM StatePoly"), QStringList({"31|Nebraska|31"}));
    EXPECT_EQ(rows("2000_Jan_01_airport.mdb", "SELECT * FROM Airport"),
              QStringList({"LNK|Lincoln Airport|Lincoln|NE|40.851|-96.759"}));
    // One table per state with counties in each vector source.
    for (const char* v : {"maprd1.mdb", "maprd2.mdb", "maprr.mdb", "maphy.mdb", "mappla.mdb"})
        EXPECT_EQ(rows(v, "SELECT name FROM sqlite_master WHERE type = 'table'"), QStringList({"data31"})) << v;
    // The state outlines: Nebraska, then Canada and Mexico by their numbers.
    QFile st(out.filePath(QStringLiteral("stmapH.dat")));
    ASSERT_TRUE(st.open(QIODevice::ReadOnly));
    const auto states = ReadTopoJson(QByteArray(kTopo), QStringLiteral("states"));
    const QByteArray nebraskaOnly = ChainFile(states);
    EXPECT_EQ(st.size(), nebraskaOnly.size() + 2 * (12 + 5 * 8 + 4));
    EXPECT_TRUE(st.readAll().startsWith(nebraskaOnly.left(nebraskaOnly.size() - 4)));
}
