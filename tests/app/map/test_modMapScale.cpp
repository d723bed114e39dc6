/*
 * Checks how a map scale is picked, divided and printed. A mode chooses a table, a position
 * counted from 1 chooses an entry, a zoom divisor shrinks it, and a number pattern turns it into
 * text. A scale file can replace the built-in tables, which come back when it is missing or its
 * head lacks the title phrase.
 */
#include "app/map/modMapScale.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace mapscale;

TEST(MapScale, ExtentOfATwipTarget)
{
    // 2880 twips (2 in) at 1:1,000,000 = 5.08 cm of map = 50.8 km, but the
    // program counts 567 twips to the centimetre: 2880 / 56.7e6 x 1e6.
    EXPECT_NEAR(ExtentKm(2880, 1'000'000), 50.794, 0.0005);
}

TEST(MapScale, BuiltInTablesByMode)
{
    struct Case {
        int mode;
        int position;
        long expected;
    };
    const Case cases[] = {{0, 1, 24000}, {0, 10, 1000000}, {0, 16, 3000000}, {0, 20, 7500000},
                          {2, 20, 7500000}, {1, 16, 3500000}, {1, 19, 15000000}, {1, 20, 25000000}};
    for (const auto& c : cases)
        EXPECT_EQ(BuiltInScales(c.mode)[static_cast<std::size_t>(c.position - 1)], c.expected)
            << "mode " << c.mode << " position " << c.position;
}

TEST(MapScale, ZoomDivisorRoundsHalvesToEven)
{
    ScaleTable t = BuiltInScales(0);
    EXPECT_EQ(ScaleForPosition(t, 2, 3), 20833);
    EXPECT_EQ(ScaleText(ScaleForPosition(t, 2, 3)), "20,833");
    // 24001 / 2 = 12000.5 goes down to the even 12000, while 24003 / 2 = 12001.5 goes up to 12002;
    // rounding halves upward would give 12001 here.
    t[0] = 24001;
    EXPECT_EQ(ScaleForPosition(t, 1, 2), 12000);
    t[0] = 24003;
    EXPECT_EQ(ScaleForPosition(t, 1, 2), 12002);
    EXPECT_EQ(ScaleForPosition(t, 10, 1), 1000000);
}

TEST(MapScale, ScaleFileChangesTheSteps)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("mapscales.bin");
    // Modes 0 and 2 read fm, mode 1 reads am. The tables differ at every position, so a load from
    // the wrong one shows.
    ScaleTable fm{}, am{};
    for (int i = 0; i < kPositions; ++i) {
        fm[static_cast<std::size_t>(i)] = 1000 * (i + 1);
        am[static_cast<std::size_t>(i)] = 7000 * (i + 1);
    }
    ASSERT_TRUE(WriteScaleFile(path, fm, am));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.size(), 626);
    f.close();
    EXPECT_EQ(LoadMapScales(path, 0)[4], 5000);
    EXPECT_EQ(LoadMapScales(path, 2)[19], 20000);
    EXPECT_EQ(LoadMapScales(path, 1)[0], 7000);

    // The same values under a head without the title phrase: ignored.
    QFile g(path);
    ASSERT_TRUE(g.open(QIODevice::ReadWrite));
    QByteArray bytes = g.readAll();
    const int at = bytes.indexOf("Zorvane Mapscale");
    ASSERT_GE(at, 0);
    bytes.replace(at, 7, "Unknown");
    // readAll left the position at the end; without the seek the write would append a second copy.
    g.seek(0);
    g.write(bytes);
    g.close();
    EXPECT_EQ(LoadMapScales(path, 0), BuiltInScales(0));
    EXPECT_EQ(LoadMapScales(dir.filePath("missing.bin"), 1), BuiltInScales(1));
}

TEST(MapScale, NumberPatterns)
{
    struct Case {
        double value;
        const char* pattern;
        const char* expected;
    };
    // A 0 keeps its digit place and a # drops an unused one: 7 under "000" is "007", 0 under "###"
    // is empty.
    const Case cases[] = {
        {1000000, "#,###,###", "1,000,000"}, {20833, "#,###,###", "20,833"}, {12.345, "##0.0#", "12.35"},
        {12.0, "##0.0#", "12.0"},            {0.04, "##0.0#", "0.04"},       {12.35, "###.0#", "12.35"},
        {7.6739, "###.0#", "7.67"},          {44.6, "##0", "45"},            {7, "000", "007"},
        {30, "###", "30"},                   {0, "###", ""},                 {10, "##", "10"},
        {1234.56, "###0.0 meters AMSL ", "1234.6 meters AMSL "},             {1523.44, "#,###.#", "1,523.4"},
        {5, "00", "05"},                     {3.0, "0.00", "3.00"},          {96, "#00", "96"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatNumber(c.value, c.pattern), QString::fromUtf8(c.expected)) << c.value << " " << c.pattern;
}
