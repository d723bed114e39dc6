/*
 * Checks lookups in antenna pattern databases and the interpolation of azimuth and elevation
 * patterns. The file tests build a database in memory with antfixture, write it into a temporary
 * folder that goes away with the test, and read it back by path. The interpolation tests need no
 * file: they hand point lists straight to GetAField and GetEField. LastProbeCount is state left
 * behind by a lookup, so it is read right after the A_GetAntInfo call it describes. Damaged
 * content must end in PatternDbDamaged, while a missing file or an unknown id gives defaults.
 */
#include "components/antenna/antdata/modAntData.h"

#include "AntDbFixture.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

#include <cmath>

using namespace qvxAntData01;
using antfixture::Antenna;

namespace {

// The end value is included: the defaults give 36 points from 0 to 350 and no 360 point, so
// wrapping has to come from the interpolation.
std::vector<AzPoint> Every10(float (*f)(int az), int from = 0, int to = 350)
{
    std::vector<AzPoint> p;
    for (int a = from; a <= to; a += 10)
        p.push_back({float(a), f(a)});
    return p;
}

// Rises from 0.1 at 0 to 0.45 at 350 degrees, so closing the circle is a steep drop and a missed
// wrap shows in the result.
float Ramp(int az) { return 0.1f + az / 1000.0f; }

}  // namespace

TEST(modAntData, EveryIdOfSmallAndLargeIndexesIsFound)
{
    QTemporaryDir dir;
    for (int n : {1, 2, 3, 4, 5, 7, 16, 17, 1000}) {
        std::vector<Antenna> ants;
        // Ids run 5, 15, 25 and so on with one point apiece, so antenna k must own point k, which
        // the FirstPoint check relies on.
        for (int k = 0; k < n; ++k)
            ants.push_back({10 * k + 5, {{0.0f, 1.0f}}});
        const QString path = antfixture::Write(dir.filePath(QStringLiteral("n%1.azm").arg(n)), antfixture::Database(ants));
        for (int k = 0; k < n; ++k) {
            const AntIndexRecord r = A_GetAntInfo(10 * k + 5, path);
            ASSERT_EQ(r.AntID, 10 * k + 5) << "n=" << n << " k=" << k;
            EXPECT_EQ(r.FirstPoint, k);
            EXPECT_LE(LastProbeCount(), kMaxProbes);
        }
        // Below every id, between two ids, above every id: not found, and
        // never more than the probe limit.
        for (int missing : {-7, 0, 11, 10 * n + 5}) {
            // AntID 0 means not found. With n = 3 the ids are 5, 15 and 25, and 10 * n + 5 = 35
            // lies above them.
            EXPECT_EQ(A_GetAntInfo(missing, path).AntID, 0) << "n=" << n << " id=" << missing;
            EXPECT_LE(LastProbeCount(), kMaxProbes);
        }
    }
}

TEST(modAntData, OneAntennaIsFoundOnTheFirstProbe)
{
    QTemporaryDir dir;
    const QString path = antfixture::Write(dir.filePath("one.azm"), antfixture::Database({{42, {{0, 1}}}}));
    EXPECT_EQ(A_GetAntInfo(42, path).AntID, 42);
    EXPECT_EQ(LastProbeCount(), 1);
}

TEST(modAntData, AzimuthInterpolation)
{
    const auto full = Every10(Ramp);
    const auto from10 = Every10(Ramp, 10, 350);
    const auto from5 = [] {
        std::vector<AzPoint> p;
        for (int a = 5; a <= 355; a += 10)
            p.push_back({float(a), Ramp(a)});
        return p;
    }();
    struct Case {
        const char* what;
        const std::vector<AzPoint>* pattern;
        float az;
        double expected;
    };
    // Where the circle closes, the gap runs from the last point to the lowest one plus 360.
    // Without a 0 point, 5 degrees counts as 365, which is 15 into the 20 from 350 to 370: 0.45 -
    // 0.34 * 0.75 = 0.195. With the lowest point at 5, azimuth 2 is 362, 7 into the 10 from 355 to
    // 365.
    const Case cases[] = {
        {"stored point exactly", &full, 40.0f, Ramp(40)},
        {"between two points", &full, 5.0f, (Ramp(0) + Ramp(10)) / 2.0},
        {"past the last point wraps to 0", &full, 355.0f, (Ramp(350) + Ramp(0)) / 2.0},
        {"360 is the 0 value", &full, 360.0f, Ramp(0)},
        {"no 0 point: wraps to the lowest point", &from10, 355.0f, Ramp(350) + (Ramp(10) - Ramp(350)) * 5.0 / 20.0},
        {"no 0 point, below the lowest", &from10, 5.0f, Ramp(350) + (Ramp(10) - Ramp(350)) * 15.0 / 20.0},
        {"lowest point at 5", &from5, 2.0f, Ramp(355) + (Ramp(5) - Ramp(355)) * 7.0 / 10.0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(GetAField(c.az, *c.pattern), c.expected, 1e-6) << c.what;
    // No points give 0; a single point at 200 answers for 123 too, as there is no second one to
    // interpolate with.
    EXPECT_EQ(GetAField(10.0f, {}), 0.0f);
    EXPECT_FLOAT_EQ(GetAField(123.0f, {{200.0f, 0.4f}}), 0.4f);
}

TEST(modAntData, ElevationInterpolation)
{
    // Plain pattern, depression rows -10..90 every 10 degrees.
    std::vector<ElevPoint> plain;
    auto fp = [](int d) { return float(1.0 - std::abs(d) / 200.0); };
    for (int d = -10; d <= 90; d += 10)
        plain.push_back({-1.0f, float(d), fp(d)});
    // Outside the stored rows the field runs in a straight line to 0 at 180 and -180 degrees: at
    // 100 it is 0.55 * 80 / 90, about 0.489.
    EXPECT_NEAR(GetEField(0, 100, plain), fp(90) * (180.0 - 100) / (180 - 90), 1e-6);
    EXPECT_NEAR(GetEField(0, -20, plain), fp(-10) * (-20.0 + 180) / (-10 + 180), 1e-6);
    EXPECT_NEAR(GetEField(0, 5, plain), (fp(0) + fp(10)) / 2, 1e-6);
    // Rows marked with azimuth -1 hold for the whole horizon, so the azimuth asked for makes no
    // difference.
    EXPECT_EQ(GetEField(0, 5, plain), GetEField(200, 5, plain));

    // Per-azimuth: rows at depression 0 and 2, columns every 10 degrees.
    std::vector<ElevPoint> perAz;
    auto fa = [](int az, int d) { return float(0.5 + az / 1000.0 - d / 10.0); };
    for (int d : {0, 2})
        for (int az = 0; az < 360; az += 10)
            perAz.push_back({float(az), float(d), fa(az, d)});
    // On a stored column, halfway between the rows: (0.54 + 0.34) / 2 = 0.44. The next check is on
    // a stored row, halfway between two columns.
    EXPECT_NEAR(GetEField(40, 1, perAz), (fa(40, 0) + fa(40, 2)) / 2, 1e-6);
    EXPECT_NEAR(GetEField(45, 2, perAz), (fa(40, 2) + fa(50, 2)) / 2, 1e-6);
    // Between 350 and 360 the 0-degree column closes the circle.
    EXPECT_NEAR(GetEField(355, 0, perAz), (fa(350, 0) + fa(0, 0)) / 2, 1e-6);
    EXPECT_EQ(GetEField(0, 0, {}), 0.0f);
}

TEST(modAntData, MissingFileAndUnknownIdsGiveTheDefaults)
{
    QTemporaryDir dir;
    const QString missing = dir.filePath("none.azm");
    // Without a file the lists are empty, unlike an unknown id in an existing file, which gets a
    // full circle of points at field 1.
    EXPECT_TRUE(A_GetAntPtrn(5, missing).empty());
    EXPECT_TRUE(E_GetAntPtrn(5, missing).empty());
    EXPECT_TRUE(A_GetAllIDs(missing).empty());
    EXPECT_EQ(A_GetAntInfo(5, missing).AntID, 0);

    const QString path = antfixture::Write(dir.filePath("a.azm"),
                                           antfixture::Database({{5, {{0, 0.5f}, {180, 0.25f}}}, {9, {}}}));
    const auto unknown = A_GetAntPtrn(6, path);
    ASSERT_EQ(unknown.size(), 36u);
    EXPECT_EQ(unknown[35].Azimuth, 350.0f);
    EXPECT_EQ(unknown[35].RelField, 1.0f);
    EXPECT_EQ(A_GetAntPtrn(9, path).size(), 36u);  // stored without points
    EXPECT_EQ(A_GetAntPtrn(5, path).size(), 2u);
    EXPECT_EQ(A_GetAllIDs(path), (std::vector<std::int32_t>{5, 9}));
    // The elevation default is one row at azimuth -1, the form that ignores azimuth.
    const auto e = E_GetAntPtrn(6, path);
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].Azimuth, -1.0f);
    EXPECT_EQ(e[0].RelField, 1.0f);

    // A head that counts no antennas is a valid, empty database, not a damaged one.
    const QString empty = antfixture::Write(dir.filePath("e.azm"), antfixture::Head(0));
    EXPECT_TRUE(A_GetAllIDs(empty).empty());
    EXPECT_EQ(A_GetAntInfo(1, empty).AntID, 0);
}

TEST(modAntData, DamagedDatabasesAreRefusedWithoutReadingPastTheEnd)
{
    QTemporaryDir dir;
    const QByteArray good = antfixture::Database({{5, {{0, 0.5f}, {180, 0.25f}}}});
    // QByteArray copies share their bytes until data() is called on a non-const one, so each patch
    // leaves good whole. The antenna count sits at offset 88.
    QByteArray negative = good;
    const std::int32_t minus = -3;
    std::memcpy(negative.data() + 88, &minus, 4);
    QByteArray oversized = good;
    const std::int32_t many = 1000000;
    std::memcpy(oversized.data() + 88, &many, 4);
    QByteArray nan = good;
    const float q = std::nanf("");
    // With one antenna the points begin after the 100-byte head and one 334-byte index record. A
    // point is two 4-byte floats, azimuth then field, so + 4 reaches the first field and + 8 + 4
    // the second.
    std::memcpy(nan.data() + 100 + 334 + 4, &q, 4);
    // A relative field below 0, or infinite, is none a pattern has.
    QByteArray below = good;
    const float minusField = -0.5f;
    std::memcpy(below.data() + 100 + 334 + 4, &minusField, 4);
    QByteArray infinite = good;
    const float inf = std::numeric_limits<float>::infinity();
    std::memcpy(infinite.data() + 100 + 334 + 8 + 4, &inf, 4);
    QByteArray badFirst = good;
    const std::int32_t far = 5000;
    // The number of the antenna's first point is 8 bytes into its index record; 5000 lies far past
    // the two stored points.
    std::memcpy(badFirst.data() + 100 + 8, &far, 4);
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"short head", good.left(60)},
        {"negative count", negative},
        {"oversized count", oversized},
        {"points cut short", good.left(good.size() - 3)},
        {"point range beyond the file", badFirst},
        {"NaN field", nan},
        {"negative field", below},
        {"infinite field", infinite},
    };
    for (const Case& c : cases) {
        const QString path = antfixture::Write(dir.filePath("d.azm"), c.bytes);
        EXPECT_THROW(A_GetAntPtrn(5, path), PatternDbDamaged) << c.what;
    }
    EXPECT_THROW(A_GetAllIDs(antfixture::Write(dir.filePath("d.azm"), oversized)), PatternDbDamaged);
}

TEST(modAntData, IsAddlTakesTheFirstEntry)
{
    // Id 3 is listed twice with opposite flags, and the earlier true wins. An id that is not
    // listed gives false.
    const std::vector<IdFlag> list = {{3, true}, {4, false}, {3, false}};
    EXPECT_TRUE(IsAddl(3, list));
    EXPECT_FALSE(IsAddl(4, list));
    EXPECT_FALSE(IsAddl(9, list));
}
