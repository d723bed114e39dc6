// Start-up lookup tables.
#include "app/core/modLookupTables.h"

#include <gtest/gtest.h>

TEST(LookupTablesTest, FMClassNamesByClassNumber)
{
    InitClasses();
    ASSERT_EQ(gClassNames.size(), 21);
    struct Case {
        int classNumber;
        const char* name;
    };
    const Case cases[] = {{-1, " "}, {0, "L2"}, {1, "L1"}, {4, "A"}, {5, "AA"}, {12, "C"},
                          {13, "D"}, {17, "C*"}, {18, "x2"}, {19, "x3"}, {20, ""}, {-2, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(FMClassName(c.classNumber), c.name) << c.classNumber;
    EXPECT_EQ(gClassNames.at(0), " ");
    EXPECT_EQ(ClassNameToNumber("C0"), 11);
    EXPECT_EQ(ClassNameToNumber("Z9"), -2);
}

TEST(LookupTablesTest, RelationNames)
{
    InitClasses();
    const char* expected[] = {"", "Co-Chan", "1st Adj", "2nd Adj", "3rd Adj", "IF", "TV6"};
    for (int r = -1; r <= 5; ++r)
        EXPECT_EQ(RelationName(r), expected[r + 1]) << r;
    EXPECT_EQ(gAdjNames.size(), 7);
}

TEST(LookupTablesTest, ToolbarKeyTable)
{
    InitToolbarKeys();
    ASSERT_EQ(gToolbarKeys.size(), 33);
    EXPECT_EQ(gToolbarKeys.first(), "Contours");
    EXPECT_EQ(gToolbarKeys.indexOf("PgmMode"), 27);
    EXPECT_EQ(gToolbarKeys.last(), "CloseupMode");
}

TEST(LookupTablesTest, LandUseClasses)
{
    InitLULCNames();
    struct Case {
        int code;
        const char* desc;
        const char* key;
        std::uint32_t colour;
    };
    // Colours as decimal Windows colour references (red + 256 green + 65536 blue).
    const Case cases[] = {{1, "Urban", "Urban and Built-Up Land", 8388736},
                          {2, "Pasture", "Dryland Cropland and Pasture", 3591478},
                          {16, "Water Bodies", "Water Bodies", 16728128},
                          {18, "Wood Wetland", "Wooded Wetland", 3836416},
                          {24, "Snow or Ice", "Snow or Ice", 16760510}};
    for (const auto& c : cases) {
        EXPECT_EQ(gLULCDesc[c.code], c.desc);
        EXPECT_EQ(gLULCKey[c.code], c.key);
        EXPECT_EQ(gLULCColor[c.code], c.colour) << c.code;
    }
    // Every default colour, class 1 to 24, as decimal colour references.
    const std::uint32_t colours[] = {8388736, 3591478, 32768,   32798,    32828,   32858,   3400583, 2016439,
                                     2675615, 2744016, 40064,   1997086,  34931,   25600,   45197,   16728128,
                                     20480,   3836416, 5942181, 4501568,  5809728, 7117888, 8426048, 16760510};
    for (int code = 1; code <= kLULCClasses; ++code)
        EXPECT_EQ(gLULCColor[static_cast<std::size_t>(code)], colours[code - 1]) << code;
}

TEST(LookupTablesTest, NormalDeviatesMatchTheStandardTable)
{
    InitNormalDeviateTable();
    // Upper-tail standard normal quantiles, two decimals, as tabulated in the
    // NIST/SEMATECH e-Handbook of Statistical Methods, 1.3.6.7.1.
    struct Case {
        int pct;
        double z;
    };
    const Case cases[] = {{0, 0.0},  {1, 2.33},  {2, 2.05},  {3, 1.88},   {5, 1.64},   {10, 1.28},
                          {50, 0.0}, {90, -1.28}, {95, -1.64}, {98, -2.05}, {99, -2.33}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(gNormalDeviate[static_cast<std::size_t>(c.pct)], c.z) << c.pct;
}
