/*
 * Checks the antenna pattern arithmetic: unpacking a numbered record from a pattern file, turning
 * it to a new bearing, and converting between ERP and EIRP. Record packs test patterns in the same
 * bit layout that GetAntPat and DecodePatternGroups unpack, so the expected fields can be given in
 * thousandths.
 */
#include "components/propmanager/modAntPattern.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace propmgr;

namespace {
// One record: number, then azimuth a holding field(a) x 1000 as 10-bit values.
QByteArray Record(std::int32_t number, const std::function<int(int)>& milli)
{
    // Four bytes of number and 90 groups of five bytes, each group holding four azimuths: 4 + 450
    // = 454.
    QByteArray r(454, '\0');
    std::memcpy(r.data(), &number, 4);
    for (int g = 0; g < 90; ++g) {
        std::uint64_t bits = 0;
        for (int k = 0; k < 4; ++k)
            bits |= static_cast<std::uint64_t>(milli(4 * g + k) & 0x3FF) << (10 * k);
        for (int b = 0; b < 5; ++b)
            r[4 + 5 * g + b] = static_cast<char>((bits >> (8 * b)) & 0xFF);
    }
    return r;
}
}  // namespace

TEST(AntPattern, ReadsTheNumberedRecordOfAPatternFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("user.apf"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    // Another record comes first, so the wanted one has to be found by its number and not by its
    // place.
    f.write(Record(5, [](int) { return 1000; }));
    f.write(Record(0, [](int a) { return a == 90 ? 500 : a == 359 ? 1023 : 1000; }));
    f.close();
    const auto p = GetAntPat(path, 0);
    ASSERT_TRUE(p);
    EXPECT_DOUBLE_EQ((*p)[90], 0.5);
    EXPECT_DOUBLE_EQ((*p)[359], 1.023);
    EXPECT_DOUBLE_EQ((*p)[0], 1.0);
    EXPECT_FALSE(GetAntPat(path, 7));
    EXPECT_FALSE(GetAntPat(dir.filePath(QStringLiteral("missing.apf")), 0));
    // Five full bytes are 40 one-bits, which is four values of 1023.
    const unsigned char ones[450] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const auto d = DecodePatternGroups(ones);
    for (int a = 0; a < 4; ++a)
        EXPECT_DOUBLE_EQ(d[static_cast<std::size_t>(a)], 1.023);
}

TEST(AntPattern, RotatesClockwiseAndFloorsTheField)
{
    Pattern loaded;
    for (int a = 0; a < 360; ++a)
        loaded[static_cast<std::size_t>(a)] = a / 1000.0;
    // The field at bearing b comes from b - 30, wrapped at 360: bearing 45 takes the loaded 15,
    // which is 0.015.
    const auto r = RotatePattern(loaded, 30);
    EXPECT_DOUBLE_EQ(r[30], 0.001);   // loaded 0 at 0 degrees, raised to the floor
    EXPECT_DOUBLE_EQ(r[0], 0.330);    // loaded at 330
    EXPECT_DOUBLE_EQ(r[45], 0.015);
    // Negative angles wrap, so -90 gives 270. Halves go to the even number: 180.5 becomes 180, but
    // 359.5 becomes 360 and is refused.
    struct Case { const char* text; std::optional<int> deg; };
    for (const Case& c : {Case{"-90", 270}, Case{"30", 30}, Case{"360", std::nullopt}, Case{"-360", std::nullopt},
                          Case{"abc", std::nullopt}, Case{"30abc", std::nullopt}, Case{"+30", 30}, Case{"359.5", std::nullopt}, Case{"180.5", 180}})
        EXPECT_EQ(RotationFromText(QString::fromLatin1(c.text)), c.deg) << c.text;
}

TEST(AntPattern, EirpIsErpTimesTheDipoleGain)
{
    struct Case { double kw; const char* eirp; const char* erp; };
    // Dividing 1 by 1.64 gives 0.6098 and 10 gives 6.0976; the text has at most four decimals and
    // at least one.
    for (const Case& c : {Case{1, "1.64", "0.6098"}, Case{0, "0.0", "0.0"}, Case{10, "16.4", "6.0976"}}) {
        EXPECT_EQ(PowerText(ErpToEirp(c.kw)), QString::fromLatin1(c.eirp));
        EXPECT_EQ(PowerText(EirpToErp(c.kw)), QString::fromLatin1(c.erp));
    }
}
