/*
 * Packs index records, heads, points and texts into bytes, checks those bytes, and unpacks them
 * again to compare the fields. The offsets stand in the tests as plain numbers, so a mistake made
 * alike in packing and unpacking still shows. Each test builds its own values, and the tests can
 * run in any order.
 */
#include "components/antenna/antdata/AntDataFiles.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace qvxAntData01;

TEST(AntDataFiles, IndexRecordFieldsLieAtTheirOffsets)
{
    AntIndexRecord r;
    r.AntID = 93311;
    r.NumPoints = 37;
    r.FirstPoint = 1200;
    r.AntMake = QStringLiteral(" DI");
    r.AntModelNo = QStringLiteral("TFU-30JDA");
    r.Service = QStringLiteral("DT");
    r.Standard = true;
    const QByteArray b = PackIndexRecord(r);
    ASSERT_EQ(b.size(), 334);
    std::int32_t v;
    std::memcpy(&v, b.constData() + 0, 4);
    EXPECT_EQ(v, 93311);
    std::memcpy(&v, b.constData() + 4, 4);
    EXPECT_EQ(v, 37);
    std::memcpy(&v, b.constData() + 8, 4);
    EXPECT_EQ(v, 1200);
    EXPECT_EQ(b.mid(12, 3), QByteArray(" DI"));
    // The 9 letters are filled with 51 blanks to a field of 60. Unpacking keeps those blanks,
    // hence trimmed() below and a size of 60.
    EXPECT_EQ(b.mid(15, 60), QByteArray("TFU-30JDA") + QByteArray(51, ' '));
    EXPECT_EQ(b.mid(75, 2), QByteArray("DT"));
    // True is stored as two 0xFF bytes, which is -1 as a 16-bit integer.
    EXPECT_EQ(quint8(b[77]), 0xFF);
    EXPECT_EQ(quint8(b[78]), 0xFF);
    // The comment was not set, yet its field is written in full as blanks: 79 + 255 = 334.
    EXPECT_EQ(b.mid(79), QByteArray(255, ' '));

    const AntIndexRecord back = UnpackIndexRecord(b);
    EXPECT_EQ(back.AntID, 93311);
    EXPECT_EQ(back.AntMake, QStringLiteral(" DI"));
    EXPECT_EQ(back.AntModelNo.trimmed(), QStringLiteral("TFU-30JDA"));
    EXPECT_EQ(back.AntModelNo.size(), 60);
    EXPECT_TRUE(back.Standard);
}

TEST(AntDataFiles, HeadAndPointsHaveTheirSizes)
{
    PatternDbHead h;
    h.Title = QString::fromLatin1(kAzimuthBanner);
    h.NumAntennas = 7;
    const QByteArray head = PackHead(h);
    ASSERT_EQ(head.size(), 100);
    EXPECT_TRUE(head.startsWith(kAzimuthBanner));
    EXPECT_EQ(head[79], ' ');
    EXPECT_EQ(UnpackHead(head).NumAntennas, 7);
    EXPECT_EQ(head.mid(92), QByteArray(8, '\0'));

    const QByteArray az = PackAzPoint({355.0f, 0.25f});
    ASSERT_EQ(az.size(), 8);
    EXPECT_EQ(UnpackAzPoint(az.constData()).Azimuth, 355.0f);
    const QByteArray el = PackElevPoint({-1.0f, 2.5f, 0.75f});
    ASSERT_EQ(el.size(), 12);
    const ElevPoint e = UnpackElevPoint(el.constData());
    EXPECT_EQ(e.Azimuth, -1.0f);
    EXPECT_EQ(e.DepressionAngle, 2.5f);
    EXPECT_EQ(e.RelField, 0.75f);
}

TEST(AntDataFiles, TextsAreWindows1252CutAndPadded)
{
    // 0xE9 e acute, 0x80 euro sign, 0x99 trade mark in Windows-1252.
    const QString text = QString::fromUtf8("Caf\u00e9 \u20ac\u2122");
    const QByteArray b = ToCp1252(text);
    EXPECT_EQ(b, QByteArray("Caf\xE9 \x80\x99"));
    EXPECT_EQ(FromCp1252(b), text);
    // A character that Windows-1252 lacks turns into one question mark instead of being dropped.
    EXPECT_EQ(ToCp1252(QString::fromUtf8("\u4e2d")), QByteArray("?"));
    EXPECT_EQ(FixedText(QStringLiteral("ABCDE"), 3), QByteArray("ABC"));
    EXPECT_EQ(FixedText(QStringLiteral("A"), 3), QByteArray("A  "));
}
