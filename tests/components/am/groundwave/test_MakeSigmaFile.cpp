// The site radial file the groundwave component writes from the M3 map.
#include "components/am/groundwave/AM.h"
#include "components/am/groundwave/modM3Data.h"
#include "components/am/groundwave/modSphere.h"

#include "MapFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstring>

using namespace qvxAMGWave;
using namespace amtest;

namespace {

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The blocks of a radial file read by hand from its documented layout; fails
// the test when the bytes do not hold exactly 72 blocks.
std::vector<std::vector<CondDelta_Type>> Blocks(const QByteArray& b)
{
    std::vector<std::vector<CondDelta_Type>> out;
    qsizetype at = 0;
    while (at + 4 <= b.size()) {
        const auto n = qFromLittleEndian<std::int32_t>(b.constData() + at);
        at += 4;
        std::vector<CondDelta_Type> r;
        for (int k = 0; k <= n && at + 16 <= b.size(); ++k, at += 16) {
            CondDelta_Type e;
            const auto dist = qFromLittleEndian<std::uint64_t>(b.constData() + at);
            const auto v1 = qFromLittleEndian<std::uint32_t>(b.constData() + at + 8);
            const auto v2 = qFromLittleEndian<std::uint32_t>(b.constData() + at + 12);
            std::memcpy(&e.Dist, &dist, 8);
            std::memcpy(&e.Val1, &v1, 4);
            std::memcpy(&e.Val2, &v2, 4);
            r.push_back(e);
        }
        EXPECT_EQ(static_cast<int>(r.size()), n + 1);
        out.push_back(r);
    }
    EXPECT_EQ(at, b.size());
    EXPECT_EQ(out.size(), 72u);
    return out;
}

struct SigmaFile : ::testing::Test {
    QTemporaryDir dir;
    QString maps = dir.filePath("maps");
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(maps));
        // A coast at 80 W from 20 to 30 N, 4 mS/m west of it, and a strait of
        // sea water to an island of 2 mS/m east of 79 W.
        std::vector<Seg> segs = Boundaries();
        for (float lat = 20; lat < 30; lat += 0.5f) {
            segs.push_back({9, lat, -80, lat + 0.5f, -80, 4, 5000});
            segs.push_back({10, lat, -79, lat + 0.5f, -79, 5000, 2});
        }
        WriteFile(QDir(maps).filePath(ConductivityMap::FileName(MapKind::M3)), MapBytes(segs));
    }
};

// 72 blocks by bearing, each from the point 1 km out: the radial east of
// (40, -100) crosses the three boundaries, the one west of it none.
TEST_F(SigmaFile, BlocksByBearingFromOneKilometreOut)
{
    const QString path = dir.filePath("site.sigma");
    WriteFile(path, QByteArray(20000, 'x'));  // an older, longer file is replaced whole
    AM am;
    QString fileSpec = path;
    ASSERT_EQ(am.MakeSigmaFile(-100, 40, fileSpec, maps), 0);
    EXPECT_EQ(fileSpec, path);
    const QByteArray bytes = ReadFile(path);
    EXPECT_LT(bytes.size(), 20000);  // Blocks() also sees no bytes after the 72nd block
    const auto blocks = Blocks(bytes);
    ASSERT_EQ(blocks.size(), 72u);
    const auto& west = blocks[54];
    ASSERT_EQ(west.size(), 1u);
    EXPECT_EQ(west[0].Dist, 0);
    EXPECT_EQ(west[0].Val1, 8);
    // Each block is the radial object's answer from the start point.
    auto map = ConductivityMap::FromFolder(maps, MapKind::M3);
    for (int i : {0, 9, 18, 27, 54}) {
        SCOPED_TRACE(5 * i);
        clsCondRadial r;
        r.SetMap(map);
        r.SetAzimuth(5 * i);
        const modSphere::LatLon start = modSphere::dSprong_Again(40, -100, 1, 5 * i);
        r.SetRefLat(start.lat);
        r.SetRefLon(start.lon);
        auto want = r.DeltaCond();
        want[0].Val1 = *r.Sigma();
        EXPECT_EQ(blocks[static_cast<std::size_t>(i)], want);
    }
    const auto& east = blocks[18];
    ASSERT_EQ(east.size(), 4u);
    EXPECT_NEAR(east[1].Dist, 41.6, 0.3);  // the boundary at 99.5 W is 42.6 km from the site
    EXPECT_LT(east[1].Dist, east[2].Dist);
    EXPECT_LT(east[2].Dist, east[3].Dist);
}

// An empty name becomes the site's geo-coded name in the current folder.
TEST_F(SigmaFile, EmptyNameIsTheGeoCodedSiteName)
{
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    AM am;
    QString fileSpec;
    const long rc = am.MakeSigmaFile(-80.5, 25.25, fileSpec, maps);
    QDir::setCurrent(before);
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(fileSpec, "GeoW0803000N251500.sigma");
    const auto blocks = Blocks(ReadFile(dir.filePath(fileSpec)));
    ASSERT_EQ(blocks.size(), 72u);
    EXPECT_EQ(blocks[54][0].Val1, 4);  // inland
}

// A failure answers its error number and leaves an existing file as it was.
TEST_F(SigmaFile, FailureLeavesTheOldFile)
{
    const QString path = dir.filePath("old.sigma");
    WriteFile(path, "old");
    struct Case {
        QString folder;
        double lon, lat;
        long number;
    };
    const Case cases[] = {{dir.filePath("none"), -100, 40, 53},  // no map
                          {maps, 10, 10, 440}};                  // off the map: no conductivity
    for (const Case& c : cases) {
        AM am;
        QString fileSpec = path;
        EXPECT_EQ(am.MakeSigmaFile(c.lon, c.lat, fileSpec, c.folder), c.number);
        EXPECT_EQ(ReadFile(path), "old");
    }
}

}  // namespace
