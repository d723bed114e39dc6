/*
 * Checks the translator power limits twice: MaxXlatorPower directly against the two published
 * tables, then XlatorLimitLines, whose text carries the same limits in kW beside each bearing's
 * own figures. The tables here are written out separately from the code under test, so a wrong row
 * there shows up as a mismatch. XlatorFixture shapes its terrain so that the radial a limit was
 * taken from can be told from the printed result.
 */
#include "app/export/XlatorLimits.h"

#include <gtest/gtest.h>

#include <span>
#include <utility>

using namespace xlatorlimits;

namespace {

// 47 CFR 74.1235(b): maximum FM translator ERP (W) by antenna HAAT (m), each
// row "first to last metre" as published.
struct Row {
    // Both ends belong to the row, and each row starts one metre after the one before it ends.
    int first_m, last_m;
    float erp_w;
};
// (b)(1): east of the Mississippi River or in Zone I-A.
const Row kB1[] = {{0, 32, 250},   {33, 39, 170},  {40, 47, 120},  {48, 57, 80},  {58, 68, 55},
                   {69, 82, 38},   {83, 96, 27},   {97, 115, 19},  {116, 140, 13}, {141, 2000, 10}};
// (b)(2): west of the Mississippi River outside Zone I-A.
const Row kB2[] = {{0, 107, 250},   {108, 118, 205}, {119, 130, 170}, {131, 144, 140}, {145, 157, 115},
                   {158, 173, 92},  {174, 192, 75},  {193, 212, 62},  {213, 235, 50},  {236, 260, 41},
                   {261, 285, 34},  {286, 310, 28},  {311, 345, 23},  {346, 380, 19},  {381, 425, 15.5f},
                   {426, 480, 13},  {481, 540, 11},  {541, 2000, 10}};

FMContourInfo XlatorFixture()
{
    FMContourInfo c;
    c.ID = MakeContourID(QStringLiteral("Smith, Jr"), 42);
    c.Site = GeoPlace::Nad83(33.5, -87.25);
    c.Site_HAT = 100;
    c.numRads = 8;
    c.ant = QStringLiteral("Omni");
    c.Ant_AMSL = 150;
    c.mERP = 0.25f;
    // Multiples of 30 degrees get 0, 10, 20 up to 110 m and the bearings between them 1 m, so a
    // limit worked out from a bearing's own terrain would differ from one taken from its sector's
    // radial.
    for (int b = 0; b < 360; ++b)
        c.Radial_HAT[b] = static_cast<float>(b % 30 == 0 ? b / 30 * 10 : 1);
    return c;
}

}  // namespace

TEST(XlatorLimits, EveryRowEdgeOfTheRule)
{
    // The spans give both pairs one type although the arrays differ in length; the list could not
    // be deduced otherwise.
    for (const auto& [table, east] : {std::pair{std::span<const Row>(kB1), true}, std::pair{std::span<const Row>(kB2), false}}) {
        for (const Row& r : table) {
            EXPECT_EQ(MaxXlatorPower(static_cast<float>(r.first_m), east), r.erp_w) << r.first_m << " " << east;
            EXPECT_EQ(MaxXlatorPower(static_cast<float>(r.last_m), east), r.erp_w) << r.last_m << " " << east;
        }
    }
    struct Case {
        float haat_m;
        float east_w, other_w;
    };
    // Heights between rows go to the nearest metre with halves upward: 32.4 stays in 0 to 32, 32.5
    // counts as 33 and 107.5 as 108. A negative height gets the first row's power.
    const Case cases[] = {{32.4f, 250, 250}, {32.5f, 170, 250}, {600, 10, 10}, {-20, 250, 250}, {107.5f, 19, 205}};
    for (const Case& c : cases) {
        EXPECT_EQ(MaxXlatorPower(c.haat_m, true), c.east_w) << c.haat_m;
        EXPECT_EQ(MaxXlatorPower(c.haat_m, false), c.other_w) << c.haat_m;
    }
}

TEST(XlatorLimits, CsvLinesUseTheSectorRadialAndQuoteNames)
{
    FMContourInfo c = XlatorFixture();
    const QStringList lines = XlatorLimitLines(c);
    // Three head lines, then one line for every 5 degrees, so bearing b is at index 3 + b / 5.
    ASSERT_EQ(lines.size(), 3 + 72);
    EXPECT_EQ(lines[0], QStringLiteral("'ID', 'Key', 'Site Latitude (NAD 83)', 'Site Longitude (NAD 83)', 'Avg Terrain AMSL', 'Radials Used', "
                                       "'Antenna', 'Antenna AMSL'"));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("\"Smith, Jr\", ")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral(", 33.5, -87.25, 100, 8, Omni, 150")));
    // Bearing 0: radial 0 (terrain 0 m, HAAT 150 m: 10 W and 115 W).
    EXPECT_EQ(lines[3], QStringLiteral("000.0,1.00000, 0.000, 150.000, 0.25000000, 0.01000000, 0.11500000"));
    // Bearing 15 takes radial 0; 20 radial 30 (10 m: HAAT 140, 13 W and 140 W), 350 radial 0.
    EXPECT_TRUE(lines[3 + 3].endsWith(QStringLiteral(", 0.01000000, 0.11500000"))) << lines[6].toStdString();
    EXPECT_TRUE(lines[3 + 4].endsWith(QStringLiteral(", 0.01300000, 0.14000000"))) << lines[7].toStdString();
    // The printed terrain and HAAT are the bearing's own, 1 m and 149 m; only the limits come from
    // radial 30.
    EXPECT_TRUE(lines[3 + 4].startsWith(QStringLiteral("020.0,1.00000, 1.000, 149.000, ")));
    EXPECT_TRUE(lines[3 + 70].endsWith(QStringLiteral(", 0.01000000, 0.11500000")));

    // A directional antenna rotated 90 degrees reads APat[270] at bearing 0.
    c.ant = QStringLiteral("1234");
    c.ant_rot = 90;
    c.APat.fill(0.5f);
    c.APat[270] = 0.8f;
    const QStringList dir = XlatorLimitLines(c);
    // The pattern value is a relative field and is squared for power: 0.25 x 0.8 x 0.8 = 0.16.
    EXPECT_TRUE(dir[3].startsWith(QStringLiteral("000.0,0.80000, 0.000, 150.000, 0.16000000, ")));
    // Bearing 5 reads APat[275], still 0.5, so neighbouring bearings do not share the peak.
    EXPECT_TRUE(dir[4].startsWith(QStringLiteral("005.0,0.50000, ")));
}
