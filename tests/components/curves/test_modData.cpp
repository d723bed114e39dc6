// The compiled FCC curve tables: equal to the shipped CSV files cell by cell, equal to the
// FCC's published rows typed in below, and shaped as the curves are (falling with distance,
// not falling with height). Also the TV channel 6 ratio table's layout and shape.
#include "components/curves/modData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

using namespace qvxFCCCurves02::modData;

namespace {

// Row j of rows belongs to heights[j], and entry i within it to dists[i], so both indexes are
// 0-based here while At counts from 1.
struct Csv {
    std::vector<double> dists, heights;
    std::vector<std::vector<double>> rows; // per height, per distance
};

// A file that cannot be opened is recorded as a failure but does not stop the call: the result
// comes back empty, and the caller's size checks must catch that before it indexes anything. A
// cell that is not a number makes std::stod throw.
Csv ReadCsv(const std::string& name)
{
    Csv c;
    std::ifstream in(std::string(ORBALYX_DATA_DIR) + "/curves/" + name);
    EXPECT_TRUE(in.good()) << name;
    std::string line;
    bool head = true;
    while (std::getline(in, line)) {
        // An empty line would yield no cells, and cells[0] below would then read past the end of
        // the vector.
        if (line.empty()) continue;
        std::stringstream ss(line);
        std::string cell;
        std::vector<std::string> cells;
        while (std::getline(ss, cell, ',')) cells.push_back(cell);
        if (head) {
            // Cell 0 of the heading line sits above the height column and is not a distance, so
            // reading starts at 1.
            for (std::size_t i = 1; i < cells.size(); ++i) c.dists.push_back(std::stod(cells[i]));
            head = false;
            continue;
        }
        c.heights.push_back(std::stod(cells[0]));
        std::vector<double> r;
        for (std::size_t i = 1; i < cells.size(); ++i) r.push_back(std::stod(cells[i]));
        c.rows.push_back(r);
    }
    return c;
}

// curve is 0 for F(50,50) with 25 distances and 1 for F(50,10) with 30; it picks both the table
// and the row length used to index it.
struct TableCase {
    const char* name;
    const char* file;
    Band band;
    int curve;
};

// The order matters: each band holds its F(50,50) table directly followed by its F(50,10) table,
// and F5010NotBelowF5050ExceptTwoUhfEntries finds the pairs by position.
const TableCase kTables[] = {
    {"LV5050", "f5050_lowvhf_fm.csv", Band::LowVhf, 0}, {"LV5010", "f5010_lowvhf_fm.csv", Band::LowVhf, 1},
    {"HV5050", "f5050_highvhf.csv", Band::HighVhf, 0},  {"HV5010", "f5010_highvhf.csv", Band::HighVhf, 1},
    {"U5050", "f5050_uhf.csv", Band::Uhf, 0},           {"U5010", "f5010_uhf.csv", Band::Uhf, 1},
};

float At(const TableCase& t, int i, int j) // 1-based distance i, height j
{
    const int n = t.curve == 1 ? kDist5010 : kDist5050;
    // Distance runs fastest, so n must be the distance count of the same curve or entries of other
    // heights are read. For F(50,10), distance 30 at height 13 gives 29 + 30 * 12 = 389, the last
    // of 390 entries.
    return CurveTable(t.band, t.curve)[static_cast<std::size_t>((i - 1) + n * (j - 1))];
}

} // namespace

TEST(CurveTables, EqualTheShippedFilesCellByCell)
{
    // Counts the comparisons made, so that loops cut short by a wrong constant cannot pass
    // unnoticed.
    int cells = 0;
    for (const TableCase& t : kTables) {
        const Csv c = ReadCsv(t.file);
        const int n = t.curve == 1 ? kDist5010 : kDist5050;
        // The F(50,10) files carry the FCC service's derived 31st distance, not compiled in.
        ASSERT_EQ(c.dists.size(), static_cast<std::size_t>(t.curve == 1 ? 31 : 25)) << t.file;
        // The size checks are ASSERTs because the loops below index the vectors without bounds
        // checks.
        ASSERT_EQ(c.heights.size(), static_cast<std::size_t>(kHeights)) << t.file;
        // The two axes are arrays of different lengths, so each is wrapped in a span to give both
        // branches one type. The const reference keeps the temporary span alive to the end of the
        // loop body.
        const auto& D = t.curve == 1 ? std::span<const float>(D5010) : std::span<const float>(D5050);
        const auto& H = t.curve == 1 ? std::span<const float>(H5010) : std::span<const float>(H5050);
        // The file's decimals are parsed as double and then rounded to float, which allows an
        // exact comparison; a decimal such as 100.6 has no exact binary form, so the unrounded
        // double would differ.
        for (int i = 0; i < n; ++i) EXPECT_EQ(D[i], static_cast<float>(c.dists[i])) << t.file;
        for (int j = 0; j < kHeights; ++j) {
            EXPECT_EQ(H[j], static_cast<float>(c.heights[j])) << t.file;
            for (int i = 0; i < n; ++i, ++cells)
                EXPECT_EQ(At(t, i + 1, j + 1), static_cast<float>(c.rows[j][i]))
                    << t.name << "(" << i + 1 << "," << j + 1 << ")";
        }
    }
    // 3 bands * 13 heights * (25 + 30) distances = 2145.
    EXPECT_EQ(cells, 2145);
}

TEST(CurveTables, HoldTheFccPublishedRows)
{
    // Rows of the FCC's TVFMFS tabulation of the F(50,50) and F(50,10) curves (47 CFR 73.333
    // Figures 1 and 1a; 47 CFR 73.699 Figures 9-10c), dBu for 1 kW at 100 ... 5000 ft HAAT.
    struct Row {
        const char* table;
        int miles;
        // One value per height, in the order of the feet list in AxesAreTheFccMetricGrid.
        float dbu[13];
    };
    const Row rows[] = {
        {"LV5050", 1, {92.0f, 98.0f, 100.6f, 101.5f, 101.9f, 102.0f, 102.1f, 102.2f, 102.3f, 102.4f, 102.5f, 102.5f, 102.5f}},
        {"LV5050", 10, {52.0f, 58.0f, 64.0f, 67.6f, 70.0f, 72.0f, 73.9f, 75.4f, 76.7f, 77.9f, 80.2f, 81.3f, 81.9f}},
        {"LV5050", 200, {-19.2f, -18.3f, -16.9f, -15.6f, -14.6f, -13.6f, -12.5f, -11.6f, -10.6f, -10.0f, -6.8f, -4.1f, -2.0f}},
        {"LV5010", 10, {52.2f, 58.4f, 64.3f, 68.0f, 70.5f, 72.3f, 74.2f, 75.9f, 77.0f, 78.2f, 80.8f, 81.8f, 82.2f}},
        {"LV5010", 300, {-30.0f, -29.0f, -27.4f, -26.3f, -25.4f, -24.6f, -23.7f, -22.8f, -22.0f, -21.3f, -19.0f, -16.9f, -15.0f}},
        {"HV5050", 1, {94.6f, 100.7f, 101.6f, 101.8f, 101.9f, 102.0f, 102.3f, 102.3f, 102.3f, 102.4f, 102.4f, 102.4f, 102.5f}},
        {"HV5050", 200, {-19.1f, -18.2f, -16.8f, -15.5f, -14.4f, -13.4f, -12.3f, -11.3f, -10.5f, -9.8f, -6.6f, -4.0f, -1.9f}},
        {"HV5010", 10, {55.4f, 61.6f, 67.7f, 71.0f, 73.5f, 75.3f, 77.1f, 78.6f, 79.6f, 80.4f, 82.0f, 82.4f, 82.5f}},
        {"HV5010", 300, {-30.1f, -29.0f, -27.7f, -26.5f, -25.5f, -24.9f, -23.9f, -23.0f, -22.1f, -21.5f, -19.0f, -16.8f, -15.0f}},
        {"U5050", 1, {92.0f, 97.9f, 100.7f, 101.5f, 101.9f, 102.0f, 102.1f, 102.2f, 102.3f, 102.4f, 102.5f, 102.5f, 102.5f}},
        {"U5050", 200, {-21.4f, -20.1f, -18.7f, -17.7f, -16.8f, -15.9f, -15.0f, -14.1f, -13.2f, -12.5f, -10.0f, -8.0f, -6.3f}},
        {"U5010", 10, {52.2f, 58.3f, 64.7f, 68.0f, 70.5f, 72.3f, 74.1f, 75.4f, 76.4f, 77.4f, 79.5f, 80.7f, 81.3f}},
        {"U5010", 300, {-31.0f, -30.1f, -28.9f, -27.9f, -27.0f, -26.3f, -25.6f, -24.8f, -24.0f, -23.2f, -21.0f, -18.9f, -16.8f}},
    };
    // Distance index of a mileage on each axis: 1-5 miles are the first five F(50,50)
    // distances, then one every 10 miles; F(50,10) starts at 10 miles.
    auto index = [](int curve, int miles) { return curve == 1 ? miles / 10 : (miles <= 5 ? miles : 5 + miles / 10); };
    // By index, 10 miles is distance 6 on the F(50,50) axis but 1 on the F(50,10) axis, and the
    // farthest rows, 200 and 300 miles, land on the last distances, 5 + 20 = 25 and 30.
    for (const Row& r : rows) {
        const TableCase* t = nullptr;
        for (const TableCase& c : kTables)
            if (std::string(c.name) == r.table) t = &c;
        // A table name in rows that matches no entry of kTables stops here, before t is
        // dereferenced.
        ASSERT_NE(t, nullptr);
        for (int j = 1; j <= 13; ++j)
            EXPECT_EQ(At(*t, index(t->curve, r.miles), j), r.dbu[j - 1]) << r.table << " " << r.miles << " mi, col " << j;
    }
}

TEST(CurveTables, AxesAreTheFccMetricGrid)
{
    // 1, 2, 3, 4, 5, 10 ... 200 statute miles and 10 ... 300 miles, x 1.609344 km; 100 ...
    // 5000 ft x 0.3048 m; each the exact product rounded to single precision.
    const double miles5050[] = {1, 2, 3, 4, 5, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120,
                                130, 140, 150, 160, 170, 180, 190, 200};
    for (int i = 0; i < kDist5050; ++i) EXPECT_EQ(D5050[i], static_cast<float>(miles5050[i] * 1.609344));
    // i = 0 gives 10 miles and i = 29 gives 300; the mileage is formed in integers, so only the
    // conversion to kilometres and the final cast can round.
    for (int i = 0; i < kDist5010; ++i) EXPECT_EQ(D5010[i], static_cast<float>((i + 1) * 10 * 1.609344));
    const double feet[] = {100, 200, 400, 600, 800, 1000, 1250, 1500, 1750, 2000, 3000, 4000, 5000};
    for (int j = 0; j < kHeights; ++j) {
        EXPECT_EQ(H5050[j], static_cast<float>(feet[j] * 0.3048));
        EXPECT_EQ(H5010[j], H5050[j]);
    }
    // The far ends are also checked against typed-in numbers, independent of the products above:
    // 200 * 1.609344 = 321.8688 and 5000 * 0.3048 = 1524.
    EXPECT_EQ(D5050[24], 321.8688f);
    EXPECT_EQ(H5010[12], 1524.0f);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(D5050[5 + i], D5010[i]); // 10 ... 200 miles shared
}

TEST(CurveTables, SpotValues)
{
    // These index the arrays directly, without At or CurveTable, and so pin the storage order on
    // its own.
    EXPECT_EQ(LV5050[0], 92.0f);                        // (1, 1)
    EXPECT_EQ(LV5050[5], 52.0f);                        // (6, 1)
    EXPECT_EQ(LV5010[0], 52.2f);                        // (1, 1)
    EXPECT_EQ(U5010[29 + 30 * 12], -16.8f);             // (30, 13)
}

TEST(CurveTables, FallWithDistanceAndNotWithHeight)
{
    // The distance check is strict, but the height check allows equal neighbours because the
    // curves level off: LV5050 at 1 mile holds 102.5 at 3000, 4000 and 5000 ft.
    for (const TableCase& t : kTables) {
        const int n = t.curve == 1 ? kDist5010 : kDist5050;
        for (int j = 1; j <= kHeights; ++j)
            for (int i = 2; i <= n; ++i) EXPECT_LT(At(t, i, j), At(t, i - 1, j)) << t.name << " " << i << "," << j;
        for (int i = 1; i <= n; ++i)
            for (int j = 2; j <= kHeights; ++j) EXPECT_GE(At(t, i, j), At(t, i, j - 1)) << t.name << " " << i << "," << j;
    }
}

TEST(CurveTables, F5010NotBelowF5050ExceptTwoUhfEntries)
{
    // At the shared distances F(50,10) >= F(50,50), except UHF at 10 miles, 1750 and 3000 ft,
    // where the FCC's tables hold 76.4 < 76.5 and 79.5 < 79.6; kept as published.
    int exceptions = 0;
    // b * 2 and b * 2 + 1 are the F(50,50) and F(50,10) tables of one band in kTables.
    for (int b = 0; b < 3; ++b) {
        const TableCase& f50 = kTables[b * 2];
        const TableCase& f10 = kTables[b * 2 + 1];
        for (int i = 1; i <= 20; ++i)
            for (int j = 1; j <= kHeights; ++j) {
                // The F(50,50) axis has five extra distances in front, 1 to 5 miles, so the same
                // mileage lies 5 places later: i = 1 is compared with 6 (10 miles), i = 20 with 25
                // (200 miles).
                if (At(f10, i, j) < At(f50, i + 5, j)) {
                    ++exceptions;
                    EXPECT_EQ(f10.band, Band::Uhf);
                    EXPECT_EQ(i, 1);
                    // Heights 9 and 11 are 1750 and 3000 ft.
                    EXPECT_TRUE(j == 9 || j == 11) << j;
                }
            }
    }
    // Exactly two, so smoothing the published values out of the tables fails the test just as a
    // new exception does.
    EXPECT_EQ(exceptions, 2);
}

TEST(CurveTables, ChannelBands)
{
    struct Case {
        int channel;
        bool valid;
        Band band;
    };
    // Both sides of the outer limits are covered, and channels 200 to 300 must use the low VHF
    // curves. The band in a row marked false is not compared.
    const Case cases[] = {{1, false, Band::LowVhf},  {2, true, Band::LowVhf},   {6, true, Band::LowVhf},
                          {7, true, Band::HighVhf},  {13, true, Band::HighVhf}, {14, true, Band::Uhf},
                          {83, true, Band::Uhf},     {84, false, Band::Uhf},    {199, false, Band::Uhf},
                          {200, true, Band::LowVhf}, {300, true, Band::LowVhf}, {301, false, Band::Uhf}};
    for (const Case& c : cases) {
        const auto b = BandOfChannel(c.channel);
        EXPECT_EQ(b.has_value(), c.valid) << c.channel;
        if (b && c.valid) {
            EXPECT_EQ(*b, c.band) << c.channel;
        }
    }
}

TEST(ProtectRatioTable, LayoutAndShape)
{
    // The table is indexed [row][column]. Row r stands for a field strength of 40 + r dBu, so row
    // 19 is 59 dBu and row 27 is 67 dBu; the column comes from RatioColumn.
    const RatioTable& t = ProtectRatio();
    // Columns: 201-206 one each, 207-211 shared, 212-220 one each.
    EXPECT_EQ(RatioColumn(200), -1);
    EXPECT_EQ(RatioColumn(201), 0);
    EXPECT_EQ(RatioColumn(206), 5);
    for (int ch = 207; ch <= 211; ++ch) EXPECT_EQ(RatioColumn(ch), 6);
    // After the shared column the numbering goes on as channel - 205: 212 gives 7 and 220 gives
    // 15.
    EXPECT_EQ(RatioColumn(212), 7);
    EXPECT_EQ(RatioColumn(220), 15);
    EXPECT_EQ(RatioColumn(221), -1);
    // The U/D charts are flat from 40 to 47 dBu.
    for (int r = 1; r < 8; ++r) EXPECT_EQ(t[r], t[0]);
    // Within a column the ratio may stay level or fall as the field strength rises, but may not
    // rise.
    for (int c = 0; c < kRatioCols; ++c)
        for (int r = 1; r < kRatioRows; ++r) EXPECT_LE(t[r][c], t[r - 1][c]) << r << "," << c;
    for (int r = 0; r < kRatioRows; ++r)
        for (int c = 1; c < kRatioCols; ++c) {
            // Column 5 is channel 206, the one place where the ratio drops from one column to the
            // next; elsewhere it may not fall as the channel goes up.
            if (c == 5 && r >= 19) {
                EXPECT_LT(t[r][5], t[r][4]) << r; // 206 below 205 from 59 dBu
            } else {
                EXPECT_GE(t[r][c], t[r][c - 1]) << r << "," << c;
            }
        }
    for (int r = 27; r < kRatioRows; ++r) EXPECT_EQ(t[r][5], t[r][6]) << r; // from 67 dBu
    // Each starts beyond the opposite end of the expected range, so table values replace both.
    float lo = 100.0f, hi = -100.0f;
    for (const auto& row : t)
        for (float v : row) lo = std::min(lo, v), hi = std::max(hi, v);
    EXPECT_EQ(lo, -6.5f);
    EXPECT_EQ(hi, 39.0f);
}
