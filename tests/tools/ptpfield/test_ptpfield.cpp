/*
 * Checks the terrain diffraction terms and the program that turns a terrain profile into a table
 * of field strengths. The Diffract tests call the functions directly and compare them with
 * published formulas, fixed values or geometry worked out in the test. Most FieldProgram tests
 * cover parsing, formatting and profile reading on their own, while two run the whole program
 * through RunProgram, with string streams for the console and real files in a temporary folder.
 * Terrain is sampled every 0.1 km, so an index also stands for a distance.
 */
#include "tools/ptpfield/Diffract.h"
#include "tools/ptpfield/FieldProgram.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

using namespace ptpfield;

namespace {

// A file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& text)
{
    // The temporary stream closes at the end of this statement, so the text is flushed before the
    // program under test opens the file.
    std::ofstream(path) << text;
}

std::string FlatProfile(int points, double elevation)
{
    std::string p = "Flat test profile\nSTART\n";
    for (int i = 0; i < points; ++i)
        p += std::to_string(elevation) + "\n";
    return p;
}

// getline drops the line ends and gives no empty last line for text that ends in one, so the size
// is the number of lines written.
std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

struct RunResult {
    int status;
    std::string out, err;
};

// The first argument is the profile path; no program name goes in front.
RunResult RunProgram(const std::vector<std::string>& args, const std::string& input = {})
{
    std::istringstream in(input);
    std::ostringstream out, err;
    const int status = Run(args, in, out, err);
    return {status, out.str(), err.str()};
}

}  // namespace

// ITU-R P.526, single knife edge: J(v) = 6.9 + 20 log10(sqrt((v-0.1)^2 + 1) + v - 0.1)
// for v > -0.78, else 0; with v = -sqrt(2) q the knife-edge term is -J.
TEST(Diffract, KnifeEdgeFollowsTheP526KnifeEdge)
{
    // Counting in whole hundredths keeps q exact to rounding, where adding 0.05 repeatedly would
    // drift.
    for (int k = -300; k <= 50; k += 5) {
        const double q = k / 100.0;
        const double v = -std::sqrt(2.0) * q;
        // At q = 0, v is 0 and J = 6.9 + 20 log10(1.005 - 0.1), about 6.03, against the -6
        // expected of KnifeEdge(0) below. The 0.4 dB tolerance leaves room for such differences
        // between the two curves.
        const double J = v > -0.78 ? 6.9 + 20 * std::log10(std::sqrt((v - 0.1) * (v - 0.1) + 1) + v - 0.1) : 0.0;
        EXPECT_NEAR(KnifeEdge(static_cast<float>(q)), -J, 0.4) << "q " << q;
    }
}

TEST(Diffract, TermsAtTheirKnownPoints)
{
    struct Case {
        const char* what;
        float value, expected, tolerance;
    };
    // The tolerance belongs to the case: K(1) has 0 and must match exactly, while others allow for
    // rounding in the expected figure. The bulge is 5 x 5 / (2 x 4/3 x 6370) km, or 1.4717 m.
    const Case cases[] = {
        {"K(-0.5)", KnifeEdge(-0.5f), -12.0f, 1e-3f},  // both branches, -11.99925 and -12
        {"K(0)", KnifeEdge(0.0f), -6.0f, 1e-5f},
        {"K(1)", KnifeEdge(1.0f), 0.0f, 0.0f},
        {"R(0)", RoundedObstacle(0.0f), -21.66f, 1e-4f},
        {"R(-0.8)", RoundedObstacle(-0.8f), -52.604f, 1e-3f},
        {"sigma(0)", Sigma(0.0f), 0.0f, 1e-6f},
        {"sigma(1)", Sigma(1.0f), -0.2f, 1e-6f},
        {"D_L(0)", DistanceLimit_km(0.0f), 7.0f, 0.01f},
        {"D_L(100)", DistanceLimit_km(100.0f), 3.51f, 0.01f},
        {"g(100)", TropoG(100.0f), 0.0f, 0.005f},
        {"g(1000)", TropoG(1000.0f), 6.50f, 0.005f},
        {"blend(-10)", TropoBlend(-10.0f), 0.0f, 1e-6f},
        {"blend(0)", TropoBlend(0.0f), 2.5f, 1e-6f},
        {"blend(10)", TropoBlend(10.0f), 10.0f, 1e-5f},
        {"bulge mid 10 km", EarthBulge_m(5.0f, 10.0f), 1.47f, 0.005f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(c.value, c.expected, c.tolerance) << c.what;
}

// ITU-R P.526: F1 = 550 sqrt(d1 d2 / ((d1 + d2) f)) m, d in km, f in MHz.
TEST(Diffract, FresnelRadiusWithinAFractionOfAPercentOfP526)
{
    // The first entry names std::tuple to fix the element type; the plain braces after it convert
    // to that type.
    for (const auto& [x, d, f] : {std::tuple{5.0f, 10.0f, 100.0f}, {1.0f, 30.0f, 98.1f}, {12.0f, 20.0f, 950.0f}}) {
        // For 5 km along a 10 km path at 100 MHz this is 550 x sqrt(0.025), about 87 m. A constant
        // of 548 in place of 550 gives a ratio of 0.9964, just inside the 0.004 allowed.
        const double p526 = 550.0 * std::sqrt(x * (d - x) / (d * f));
        EXPECT_NEAR(FresnelRadius_m(x, d, f) / p526, 1.0, 0.004);
    }
}

TEST(Diffract, ClearPathHasNoLossBeforeTheTroposphericBlend)
{
    // A transmitter 300 m above a flat plain: every ratio is above 1.
    std::vector<float> z(60, 0.0f);
    // Index 50 puts the receiver at 5 km. The 300 m is measured from the same zero as the terrain,
    // while the 10 m is height above the ground at the receiver.
    const DiffractResult r = diffract(z, 50, 100.0f, 300.0f, 10.0f, 1.0f);
    EXPECT_EQ(r.clutter_db, 0.0f);
    // Free-space field at 5 km, about 92.9 dB. With the obstacle terms at zero, the blend of the
    // tropospheric field against this value is the whole loss.
    const float E0 = 106.9f - 20.0f * std::log10(5.0f);
    EXPECT_NEAR(r.loss_db, TropoBlend(r.tropo_db - E0), 1e-5);
    EXPECT_NEAR(r.tropo_db, 20.34f - 0.077f * 5.0f - TropoG(100.0f), 1e-5);
}

TEST(Diffract, ARidgeCostsMoreThanTheOpenPath)
{
    std::vector<float> flat(120, 100.0f), ridge = flat;
    // The ridge lies at 5.0 to 5.2 km of a 10 km path. The ray drops from 150 m to 110 m, so it is
    // near 130 m there and the 260 m crest blocks it by about 130 m.
    for (int m = 50; m <= 52; ++m)
        ridge[static_cast<std::size_t>(m)] = 260.0f;
    const DiffractResult open = diffract(flat, 100, 100.0f, 150.0f, 10.0f, 1.0f);
    const DiffractResult blocked = diffract(ridge, 100, 100.0f, 150.0f, 10.0f, 1.0f);
    // Losses are negative decibels, so the greater loss is the smaller number.
    EXPECT_LT(blocked.loss_db, open.loss_db - 6.0f);
    EXPECT_LE(blocked.clutter_db, 0.0f);
}

// Over terrain with no roughness (a plane, flat or tilted) the obstacle is the earth's own
// bulge, a rounded obstacle: the roughness weight is 1, so the loss is the rounded-obstacle term
// alone at the least clearance ratio of the path. That ratio is worked out here from the
// geometry: the straight ray between the antennas over a 4/3 earth (bulge x (d - x) / (2 k a),
// a = 6370 km, 0.0589 m per km^2), over the first Fresnel radius 548 sqrt(x (d - x) / (d f)).
// The cases keep the ratio between 0.2 and 0.57, where no beyond-horizon loss applies.
TEST(Diffract, OverASmoothPlaneTheLossIsTheRoundedEarthAtTheLeastClearanceRatio)
{
    struct Case {
        int i;                 // the path, i x 0.1 km
        double f_mhz, ht_m, hr_m;
        double z0_m, slope_m;  // the plane: z(m) = z0 + slope m
    };
    const Case cases[] = {
        {200, 100.0, 40.0, 25.0, 0.0, 0.0},
        {200, 300.0, 75.0, 10.0, 5.0, 0.15},
        {150, 600.0, 60.0, 30.0, 40.0, -0.2},
    };
    for (const Case& c : cases) {
        std::vector<float> z(static_cast<std::size_t>(c.i) + 1);
        // The elevations are rounded to float here, and the expected clearance below reads them
        // back from z, so both sides work on the same ground.
        for (int m = 0; m <= c.i; ++m) z[static_cast<std::size_t>(m)] = static_cast<float>(c.z0_m + c.slope_m * m);
        const double d = c.i * 0.1, zr = z[static_cast<std::size_t>(c.i)] + c.hr_m;
        double qmin = 1.0;
        // The end points are left out because x (d - x) is zero there, which would make the
        // Fresnel radius a zero divisor.
        for (int m = 1; m < c.i; ++m) {
            const double x = m * 0.1;
            // In the first case, halfway along the 20 km path, the ray is at 32.5 m and the bulge
            // is 5.9 m. The clearance of 26.6 m over a radius of 122.5 m gives a ratio of about
            // 0.217.
            const double clearance = c.ht_m + (zr - c.ht_m) * x / d - (z[static_cast<std::size_t>(m)] +
                                                                       x * (d - x) / (2 * 4.0 / 3.0 * 6370.0) * 1000.0);
            qmin = std::min(qmin, clearance / (548.0 * std::sqrt(x * (d - x) / (d * c.f_mhz))));
        }
        // Guards the choice of cases: outside these bounds other terms could join the loss, and
        // the comparison below would no longer isolate the rounded-obstacle term.
        ASSERT_GT(qmin, 0.2) << "case of " << c.i;
        ASSERT_LT(qmin, 0.57) << "case of " << c.i;
        const DiffractResult r = diffract(z, c.i, static_cast<float>(c.f_mhz), static_cast<float>(c.ht_m),
                                          static_cast<float>(c.hr_m), 1.0f);
        EXPECT_NEAR(r.loss_db, RoundedObstacle(static_cast<float>(qmin)), 0.05) << "case of " << c.i << ", q " << qmin;
    }
}

TEST(FieldProgram, FreeFormNumbersAndFixedFormats)
{
    struct Num {
        const char* text;
        std::size_t max;
        std::optional<double> value;
    };
    // A blank, comma or slash ends a number, but a letter directly after it voids the whole field.
    // Only max characters are read, so eleven digits with a limit of 10 lose the last one.
    const Num nums[] = {{"100", 10, 100.0},        {" 98.1", 10, 98.1},          {"1.5E2", 10, 150.0},
                        {"12,x", 10, 12.0},        {"7/", 10, 7.0},              {"abc", 10, std::nullopt},
                        {"", 10, std::nullopt},    {"12345678901", 10, 1234567890.0}, {"5x", 10, std::nullopt},
                        {"-3.5 dB", 10, -3.5}};
    for (const Num& n : nums)
        EXPECT_EQ(ReadFreeNumber(n.text, n.max), n.value) << n.text;
    struct Fmt {
        double v;
        int w, d;
        const char* text;
    };
    // Text wider than w becomes w asterisks: 10000.0 needs seven places. Rounding comes before the
    // sign and the width, so -0.001 prints without a minus and 99.96 grows to 100.0.
    const Fmt fmts[] = {{0.0, 6, 1, "   0.0"},  {0.5, 7, 2, "   0.50"}, {-0.25, 7, 2, "  -0.25"},
                        {-0.001, 7, 2, "   0.00"}, {10000.0, 6, 1, "******"}, {-100.0, 6, 2, "******"},
                        {106.92, 6, 2, "106.92"}, {99.94, 6, 1, "  99.9"}, {99.96, 6, 1, " 100.0"}};
    for (const Fmt& f : fmts)
        EXPECT_EQ(FormatF(f.v, f.w, f.d), f.text) << f.v;
}

TEST(FieldProgram, TableOfAFlatProfile)
{
    QTemporaryDir dir;
    const std::string profile = dir.filePath("p.txt").toStdString(), table = dir.filePath("t.csv").toStdString();
    WriteFile(profile, FlatProfile(120, 100.0));
    WriteFile(table, std::string(100000, 'x'));  // an older, longer table is replaced whole
    const RunResult r = RunProgram({profile, table, "98.1", "1", "400", "10", "0", "Flat plain"});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto lines = SplitLines(ReadFile(table));
    // Title plus 120 points. This must stop the test on failure, since rows up to 101 are indexed
    // below.
    ASSERT_EQ(lines.size(), 121u);
    // The title follows one blank and is padded to 64 characters: 10 of text and 54 blanks.
    EXPECT_EQ(lines[0], " Flat plain" + std::string(54, ' '));
    // Point 1 is at 0.0 km, so point n is at (n - 1) x 0.1 km. The first two points keep zeros
    // without being computed, which leaves 118 of the 120 for the console lines.
    EXPECT_EQ(lines[1], "   0.0, 100.0,   0.00,   0.00,  0.00,  0.00");
    EXPECT_EQ(lines[2], "   0.1, 100.0,   0.00,   0.00,  0.00,  0.00");
    // 1 kW ERP: 106.92 dBuV/m at 1 km (point 11), 86.92 at 10 km (point 101).
    EXPECT_EQ(lines[11].substr(0, 6), "   1.0");
    EXPECT_EQ(lines[11].substr(lines[11].size() - 6), "106.92");
    EXPECT_EQ(lines[101].substr(0, 6), "  10.0");
    EXPECT_EQ(lines[101].substr(lines[101].size() - 6), " 86.92");
    // One tropospheric line per computed point.
    EXPECT_EQ(SplitLines(r.out).size(), 118u);
}

TEST(FieldProgram, BadInputEndsWithAFailureAndNoTable)
{
    QTemporaryDir dir;
    const std::string profile = dir.filePath("p.txt").toStdString(), table = dir.filePath("t.csv").toStdString();
    const std::string missing = dir.filePath("none.txt").toStdString();
    const std::string noStart = dir.filePath("ns.txt").toStdString(), onePoint = dir.filePath("one.txt").toStdString();
    const std::string badLine = dir.filePath("bad.txt").toStdString();
    WriteFile(profile, FlatProfile(20, 10.0));
    // Neither line counts as the marker: it has to be in capitals and must not run on into a
    // longer word.
    WriteFile(noStart, "start\nSTARTED\n1\n2\n");
    // Text after the marker word is accepted and the blank line is not counted as a point, so the
    // run fails for having a single point.
    WriteFile(onePoint, "START here\n\n5\n");
    WriteFile(badLine, "START\n1\n2\nhill\n");
    struct Case {
        std::vector<std::string> args;
        const char* errNames;  // in the error stream ("" when only the console messages)
        const char* outHas;
        int status;
    };
    // Status 2 stands for bad arguments and 1 for a profile that cannot be used. The argument
    // cases name a good profile, so nothing else can cause their failure.
    const Case cases[] = {
        {{profile, table, "98.1", "1", "400", "10", "0"}, "usage", "", 2},
        {{profile, table, "abc", "1", "400", "10", "0", "t"}, "frequency", "", 2},
        {{profile, table, "98.1", "0", "400", "10", "0", "t"}, "power", "", 2},
        {{profile, table, "-5", "1", "400", "10", "0", "t"}, "frequency", "", 2},
        {{missing, table, "98.1", "1", "400", "10", "0", "t"}, "cannot open profile", "", 1},
        {{noStart, table, "98.1", "1", "400", "10", "0", "t"}, "", "START of terrain data not found!", 1},
        {{onePoint, table, "98.1", "1", "400", "10", "0", "t"}, "", "NumTerDat =  1", 1},
        {{badLine, table, "98.1", "1", "400", "10", "0", "t"}, "line 4", "", 1},
    };
    for (const Case& c : cases) {
        const RunResult r = RunProgram(c.args, "X\n");
        EXPECT_EQ(r.status, c.status) << c.errNames << c.outHas;
        EXPECT_NE(r.err.find(c.errNames), std::string::npos) << r.err;
        EXPECT_NE(r.out.find(c.outHas), std::string::npos) << r.out;
        // The cases share one table path that the test itself does not write, so a file found here
        // was made by a run.
        EXPECT_FALSE(std::filesystem::exists(table)) << c.errNames << c.outHas;
    }
}

TEST(FieldProgram, ProfileKeepsAtMostAThousandPoints)
{
    std::istringstream in(FlatProfile(1500, 1.0));
    const auto z = ReadProfile(in);
    ASSERT_TRUE(z);
    // Element 0 is a filler ahead of the data, so 1000 kept points make 1001 elements and point n
    // sits at index n.
    EXPECT_EQ(z->size(), 1001u);
    // Blanks before the marker and the numbers, an empty line and a trailing unit are all
    // tolerated, giving the filler 0, then 5 and 6.
    std::istringstream two("x\n START\n 5\n\n 6 m\n");
    const auto z2 = ReadProfile(two);
    ASSERT_TRUE(z2);
    EXPECT_EQ(*z2, (std::vector<float>{0, 5, 6}));
}
