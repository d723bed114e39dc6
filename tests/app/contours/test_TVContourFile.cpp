// TV contour files: the byte layout built by hand, the round trip, and the
// files that are refused (other kinds, damaged ones).
#include "app/contours/FMContourInfo.h"
#include "app/contours/TVContourFile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Checks that TV contour records encode to bytes at fixed places, come back equal when read, and
// are refused when damaged. Sample gives its three radial tables a different value at each degree,
// so a table read from the wrong offset shows up. At reads one little-endian number, and the
// layout test walks the first record with it while p moves past each block. The other tests go
// through a temporary folder or patch encoded bytes in memory before decoding. An absent, empty or
// foreign file yields no value, whereas a damaged one throws.
TVContourInfo Sample(int key, double lat)
{
    TVContourInfo r;
    r.ID = MakeContourID(QStringLiteral("WLED-TV"), key);
    r.Site = GeoPlace::Nad83(lat, -71.737);
    r.Site_AMSL = 600.5f;
    r.Ant_AMSL = 744.2f;
    r.ant = QStringLiteral("Omni");
    r.ant_rot = 45;
    r.ElevPatUsed = true;
    r.mERP = 108;
    r.Curve = 2;
    r.dBu = 41;
    r.Chan = 48;
    r.numRads = 360;
    r.Tres = 2;
    r.Color = TVRgb(0, 255, 0);
    r.Reserved = 7;
    r.Zone = 1;
    r.UseDepAngle = true;
    for (int i = 0; i < 360; ++i) {
        // The three tables cover separate ranges, about 0.50 to 1.0, 80 to 115.9 and 350 to 709,
        // so swapped tables cannot compare equal.
        r.APat[static_cast<std::size_t>(i)] = 1.0f - i / 720.0f;
        r.Dist_to_Cont[static_cast<std::size_t>(i)] = 80.0f + i / 10.0f;
        r.Radial_HAT[static_cast<std::size_t>(i)] = 350.0f + i;
    }
    return r;
}

template <class T>
T At(const QByteArray& b, qsizetype offset)
{
    T v;
    // Copying the bytes avoids a misaligned read: the first record's longitude, a double, starts
    // at byte 500, which is no multiple of 8.
    std::memcpy(&v, b.constData() + offset, sizeof v);
    return qFromLittleEndian(v);
}

}  // namespace

TEST(TVContourFile, LayoutOfTwoRecordsByHand)
{
    const std::vector<TVContourInfo> records{Sample(69328, 44.35), Sample(69329, 44.36)};
    // Of each record's bytes, 4378 are fixed: two 2-byte text lengths, 24 for the site, 30 for the
    // settings and 3 x 1440 for the tables. The 30-character ID and the 4 letters of "Omni" come
    // on top.
    const QByteArray b = TVContourFileBytes(records, QStringLiteral("/tmp/Group_1.ctr"), false);
    // 466 head + 2 count + 2 x (4378 + 30 + 4).
    ASSERT_EQ(b.size(), 9292);
    EXPECT_EQ(At<std::int16_t>(b, 52), 2);
    EXPECT_EQ(At<std::int16_t>(b, 466), 2);
    EXPECT_EQ(b.mid(210, 23), QByteArray("Internal contour file: "));
    EXPECT_TRUE(b.startsWith("Zorvane,Inc."));
    // The first record, field by field.
    qsizetype p = 468;
    EXPECT_EQ(At<std::int16_t>(b, p), 30);
    EXPECT_EQ(b.mid(p + 2, 30), records[0].ID.toLatin1());
    p += 32;
    // Longitude is stored before latitude, the reverse of the argument order of GeoPlace::Nad83.
    EXPECT_EQ(At<double>(b, p), -71.737);
    EXPECT_EQ(At<double>(b, p + 8), 44.35);
    EXPECT_EQ(At<float>(b, p + 16), 600.5f);
    EXPECT_EQ(At<float>(b, p + 20), 744.2f);
    p += 24;
    EXPECT_EQ(At<std::int16_t>(b, p), 4);
    EXPECT_EQ(b.mid(p + 2, 4), QByteArray("Omni"));
    p += 6;
    // A true flag is stored as a 16-bit -1, not 1; UseDepAngle below follows the same rule.
    const std::int16_t shorts[] = {45, -1};   // ant_rot, ElevPatUsed
    EXPECT_EQ(At<std::int16_t>(b, p), shorts[0]);
    EXPECT_EQ(At<std::int16_t>(b, p + 2), shorts[1]);
    EXPECT_EQ(At<float>(b, p + 4), 108.0f);
    EXPECT_EQ(At<std::int16_t>(b, p + 8), 2);     // Curve
    EXPECT_EQ(At<float>(b, p + 10), 41.0f);       // dBu
    EXPECT_EQ(At<std::int16_t>(b, p + 14), 48);   // Chan
    EXPECT_EQ(At<std::int16_t>(b, p + 16), 360);  // numRads
    EXPECT_EQ(At<std::int16_t>(b, p + 18), 2);    // Tres
    EXPECT_EQ(At<std::int32_t>(b, p + 20), TVRgb(0, 255, 0));
    EXPECT_EQ(At<std::int16_t>(b, p + 24), 7);    // Reserved
    EXPECT_EQ(At<std::int16_t>(b, p + 26), 1);    // Zone
    EXPECT_EQ(At<std::int16_t>(b, p + 28), -1);   // UseDepAngle
    p += 30;
    EXPECT_EQ(At<float>(b, p + 4 * 2), records[0].APat[2]);
    // Each table takes 360 x 4 = 1440 bytes. The last entry of the second table and the first of
    // the third pin the boundary between them.
    EXPECT_EQ(At<float>(b, p + 1440 + 4 * 359), records[0].Dist_to_Cont[359]);
    EXPECT_EQ(At<float>(b, p + 2880), records[0].Radial_HAT[0]);
}

TEST(TVContourFile, RoundTripAndTitles)
{
    QTemporaryDir dir;
    const std::vector<TVContourInfo> records{Sample(69328, 44.35), Sample(69329, 44.36)};
    for (bool external : {false, true}) {
        const QString path = dir.filePath(external ? "ext.ctr" : "int.ctr");
        PutTVContoursInFile(records, path, external);
        const auto back = GetTVContoursFromFile(path);
        ASSERT_TRUE(back) << external;
        EXPECT_EQ(*back, records) << external;
    }
    // An empty group is written with count 0 and comes back empty.
    const QString empty = dir.filePath("empty.ctr");
    PutTVContoursInFile({}, empty, false);
    // 466 bytes of head plus the 2-byte count, with no record after them.
    EXPECT_EQ(QFile(empty).size(), 468);
    const auto none = GetTVContoursFromFile(empty);
    // An empty group is a present but empty list, which keeps it apart from the absent value that
    // the cases below expect.
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
    // No file, an empty file, another kind of file: nothing read, no error.
    EXPECT_FALSE(GetTVContoursFromFile(dir.filePath("missing.ctr")));
    QFile zero(dir.filePath("zero.ctr"));
    ASSERT_TRUE(zero.open(QIODevice::WriteOnly));
    zero.close();
    EXPECT_FALSE(GetTVContoursFromFile(zero.fileName()));
    QByteArray other = TVContourFileBytes(records, empty, false);
    // The replacement is also 23 characters long, so the count and records stay at their offsets
    // and only the kind of file changes.
    other.replace(210, 23, "External contour file2:");
    EXPECT_FALSE(DecodeTVContourFile(other));
}

TEST(TVContourFile, DamagedFilesAreRefused)
{
    const QByteArray good = TVContourFileBytes({Sample(1, 44.0)}, QStringLiteral("x.ctr"), false);
    auto withShort = [&](qsizetype at, std::int16_t v) {
        QByteArray b = good;
        const std::int16_t le = qToLittleEndian(v);
        b.replace(at, 2, QByteArray(reinterpret_cast<const char*>(&le), 2));
        return b;
    };
    auto withDouble = [&](qsizetype at, double v) {
        QByteArray b = good;
        // Offsets 500 and 508 used below are the first record's longitude and latitude: 468 where
        // the records start, plus 32 for the ID with its length.
        b.replace(at, 8, QByteArray(reinterpret_cast<const char*>(&v), 8));
        return b;
    };
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // The intact buffer holds one record in 4880 bytes, so a count of 3 or a text of 32000
    // characters runs past its end. Cutting 10 bytes removes the tail of the last radial table.
    const Case cases[] = {
        {"shorter than its head", good.left(300)},
        {"negative count", withShort(466, -1)},
        {"count beyond the file", withShort(466, 3)},
        {"text length beyond the file", withShort(468, 32000)},
        {"cut inside a record", good.left(good.size() - 10)},
        {"NaN longitude", withDouble(500, std::numeric_limits<double>::quiet_NaN())},
        {"infinite latitude", withDouble(508, std::numeric_limits<double>::infinity())},
    };
    for (const Case& c : cases)
        EXPECT_THROW(DecodeTVContourFile(c.bytes), TVContourFileError) << c.what;
    // The unpatched bytes must decode, otherwise the refusals above could come from something
    // other than the damage.
    EXPECT_NO_THROW(DecodeTVContourFile(good));
}
