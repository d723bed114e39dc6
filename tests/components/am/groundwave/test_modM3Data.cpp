/*
 * Checks how conductivity maps are parsed, cached by folder and asked for values, and how
 * clsCondRadial uses a map along one bearing. The test maps are built in memory; the two folder
 * tests write them to a temporary directory, because there the file's size, time and identity
 * decide whether it is read again. The expected values rest on boundaries crossed near 40 N: going
 * east from 100 W, 8 changes to 15 and then to 4.
 */
#include "components/am/groundwave/modM3Data.h"
#include "components/am/groundwave/modSphere.h"

#include "MapFixture.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>
#include <stdexcept>
#include <utility>

using namespace qvxAMGWave;
using namespace amtest;

TEST(ConductivityMap, ValueAtPointAndCrossings)
{
    const ConductivityMap m = ConductivityMap::Parse(MapBytes(Boundaries()), "M3DATA.BIN", MapKind::M3);
    ASSERT_EQ(m.Segments().size(), 48u);
    struct Case { double lat, lon; float sigma; };
    const Case cases[] = {{40, -100, 8}, {40, -99.25, 15}, {40, -98.75, 4}, {40.2, -98, 30}};
    for (const Case& c : cases) {
        const auto v = m.ValueAtPoint(c.lat, c.lon);
        ASSERT_TRUE(v.has_value()) << c.lon;
        EXPECT_EQ(*v, c.sigma) << c.lon;
    }
    // Far from every boundary no ray settles the value.
    EXPECT_FALSE(m.ValueAtPoint(10, 10).has_value());
    // Crossings are listed in map order behind an all-zero element 0.
    const auto c = m.ValuesBetweenPoints(40.2, -98.75, 40.2, -100);
    ASSERT_EQ(c.size(), 3u);
    EXPECT_EQ(c[0], CondDelta_Type{});
    // The path runs west from 98.75 W and meets the 4 to 15 boundary first, yet the farther
    // crossing at 99.5 W is element 1. Callers that need the order of distance must sort, as
    // clsCondRadial's result is.
    EXPECT_EQ(c[1].Val1, 8);
    EXPECT_NEAR(c[1].Dist, modSphere::DistBear(40.2, -98.75, 40.2, -99.5).dist_km, 0.5);
    EXPECT_EQ(c[2].Val1, 4);
}

TEST(ConductivityMap, RefusesBadFilesNamingThem)
{
    std::vector<QByteArray> bad;
    QByteArray shortTail = MapBytes(Boundaries());
    shortTail.chop(3);
    bad.push_back(shortTail);
    bad.push_back(QByteArray(100, '\0'));
    // The next four each break one range in an otherwise ordinary segment: latitude 95, longitude
    // -199, a conductivity of 0 and one of -1.
    bad.push_back(MapBytes({{1, 95, -99, 38, -99, 4, 15}}));
    bad.push_back(MapBytes({{1, 38, -199, 38, -99, 4, 15}}));
    bad.push_back(MapBytes({{1, 38, -99, 39, -99, 0, 15}}));
    bad.push_back(MapBytes({{1, 38, -99, 39, -99, 4, -1}}));
    for (const QByteArray& b : bad) {
        try {
            ConductivityMap::Parse(b, "maps/M3DATA.BIN", MapKind::M3);
            // Reached only if Parse did not throw. The failure is recorded without leaving the
            // loop, so the remaining bad files are still tried.
            ADD_FAILURE() << "accepted";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("maps/M3DATA.BIN"), std::string::npos);
        }
    }
    // A map without segments is valid: 466 zero bytes parse, while 100 of them are refused above.
    EXPECT_TRUE(ConductivityMap::Parse(QByteArray(466, '\0'), "M3DATA.BIN", MapKind::M3).Segments().empty());
}

TEST(ConductivityMap, FolderMapIsParsedOnceUntilItChanges)
{
    QTemporaryDir dir;
    EXPECT_EQ(ConductivityMap::FromFolder(dir.path(), MapKind::M3), nullptr);
    QFile f(dir.filePath("m3data.bin"));  // found whatever its letter case
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(MapBytes(Boundaries()));
    f.close();
    // The count belongs to the class, so other tests may already have raised it; only the
    // difference from here on tells anything.
    const long before = ConductivityMap::ParseCount();
    const auto a = ConductivityMap::FromFolder(dir.path(), MapKind::M3);
    const auto b = ConductivityMap::FromFolder(dir.path(), MapKind::M3);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(ConductivityMap::ParseCount(), before + 1);
    EXPECT_EQ(ConductivityMap::FromFolder(dir.path(), MapKind::R2), nullptr);
    ASSERT_TRUE(f.open(QIODevice::Append));
    // The longer file no longer matches the cached one, even if both writes fall within one tick
    // of the file time. The stale map must not be returned in place of the error.
    f.write(QByteArray(28, '\0'));  // now a segment with conductivity 0
    f.close();
    EXPECT_THROW(ConductivityMap::FromFolder(dir.path(), MapKind::M3), std::runtime_error);
}

// A map put in place of the one read (another copy kept with its time, of the
// same size, other conductivities) is read anew: the same file is told by its
// device and inode as well as its size and time.
TEST(ConductivityMap, AMapReplacedByOneOfItsSizeAndTimeIsReadAgain)
{
    QTemporaryDir dir;
    const QString map = dir.filePath("M3DATA.BIN");
    std::vector<Seg> other = Boundaries();
    for (Seg& seg : other) {
        seg.val1 += 1;
        seg.val2 += 1;
    }
    const QByteArray first = MapBytes(Boundaries()), second = MapBytes(other);
    ASSERT_EQ(first.size(), second.size());
    // Both files exist side by side before the swap, so they cannot share an inode. A replacement
    // created after the removal might be given the old inode again.
    for (const auto& [file, bytes] : {std::pair{map, first}, std::pair{dir.filePath("next.bin"), second}}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    const auto before = ConductivityMap::FromFolder(dir.path(), MapKind::M3);
    ASSERT_NE(before, nullptr);
    EXPECT_EQ(before->ValueAtPoint(40, -100), std::optional<float>(8));
    const QDateTime when = QFileInfo(map).lastModified();
    {
        QFile f(dir.filePath("next.bin"));
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(QFile::remove(map));
    ASSERT_TRUE(QFile::rename(dir.filePath("next.bin"), map));
    // Without equal times the new map could be noticed by its time alone, and the test would prove
    // nothing about the file's identity.
    ASSERT_EQ(QFileInfo(map).lastModified(), when);
    const auto after = ConductivityMap::FromFolder(dir.path(), MapKind::M3);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->ValueAtPoint(40, -100), std::optional<float>(9));
}

TEST(clsCondRadial, SortedCrossingsAndLazyComputation)
{
    auto map = std::make_shared<const ConductivityMap>(
        ConductivityMap::Parse(MapBytes(Boundaries()), "M3DATA.BIN", MapKind::M3));
    clsCondRadial r;
    r.SetMap(map);
    r.SetAzimuth(90);
    r.SetRefLat(40);
    r.SetRefLon(-100);
    // Setters only store their values. Sigma() is the first call to need a result, and the
    // computation it starts also sets the range that was left at 0.
    EXPECT_EQ(r.Range(), 0);
    EXPECT_EQ(*r.Sigma(), 8);
    EXPECT_EQ(r.Range(), 2146);
    const auto d = r.DeltaCond();
    ASSERT_EQ(r.Count(), 3);
    EXPECT_EQ(d[0], CondDelta_Type{});
    EXPECT_LT(d[1].Dist, d[2].Dist);
    EXPECT_EQ(d[1].Val1, 8);
    // Half a degree of longitude at 40 N: 0.5 x 111.18 x cos 40 = 42.6 km.
    EXPECT_NEAR(d[1].Dist, 42.6, 0.3);
    EXPECT_EQ(r.Computations(), 1);
    r.SetRefLat(40);  // the same value computes nothing anew
    r.Sigma();
    EXPECT_EQ(r.Computations(), 1);
    r.SetAzimuth(270);  // away from both boundaries
    // The blank element 0 is not counted, so no crossing gives 0. Asking for the count is what
    // triggers the second computation.
    EXPECT_EQ(r.Count(), 0);
    EXPECT_EQ(r.Computations(), 2);
    r.SetAzimuth(90);
    r.SetRange(60);  // only the first boundary within 60 km
    EXPECT_EQ(r.Count(), 1);
}
