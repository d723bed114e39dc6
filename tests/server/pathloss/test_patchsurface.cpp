// The surface's cells as polynomials against the surface itself: points inside cells, on
// nodes and cell edges, beyond the outer nodes, from many threads at once.
#include "platform/akima/itplbv.h"
#include "server/pathloss/PatchSurface.h"
#include "server/pathloss/VectorWidth.h"

#include <gtest/gtest.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

using pathloss::PatchSurface;

namespace {

// A lopsided terrain on even axes, or on axes a little uneven (as a grid read from elsewhere may
// be): a ridge off the grid's centre, a cliff, and a flat run, so every cell shape occurs.
struct Terrain {
    std::vector<double> x, y, z;
    Terrain(int nx, int ny, double uneven = 0.0)
    {
        for (int i = 0; i < nx; ++i) x.push_back(-121.83 + i * (1.0 / 1200) + (i % 3 == 1 ? uneven : 0.0));
        for (int j = 0; j < ny; ++j) y.push_back(46.31 + j * (1.0 / 1200) - (j % 4 == 2 ? 2 * uneven : 0.0));
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i) {
                double h = 900.0 + 1400.0 * std::exp(-std::pow((i - 0.3 * nx) / 6.0, 2) - std::pow((j - 0.7 * ny) / 9.0, 2));
                if (i > 2 * nx / 3) h += 350.0;                // a cliff running north-south
                if (j < 5) h = 412.5;                          // a flat run along the south
                h += 7.0 * std::sin(0.9 * i + 0.4 * j * j);    // roughness
                z.push_back(h);
            }
    }
};

}  // namespace

TEST(PatchSurface, EqualsTheSurfaceInsideOnEdgesAndBeyond)
{
  // Even axes with the table of the cells' polynomials and without it (the nodes), uneven ones
  // with their patches.
  for (const auto& [uneven, crossings] : {std::pair{0.0, HUGE_VAL}, {0.0, 0.0}, {1e-7, HUGE_VAL}}) {
    SCOPED_TRACE(testing::Message() << "uneven " << uneven << " crossings " << crossings);
    const Terrain t(53, 41, uneven);   // patches of 16 cells: the last row and column of patches are partial
    const AkimaGrid surface(t.x, t.y, t.z);
    const PatchSurface patches(surface, t.x, t.y, crossings);
    EXPECT_EQ(patches.CellTable(), uneven == 0.0 && crossings > 0.0 && pathloss::VectorWidth() >= 256);
    std::vector<double> u, v;
    std::mt19937 rng(57);
    std::uniform_real_distribution<double> along(-0.1, 1.1);
    for (int k = 0; k < 4003; ++k) {   // not a whole number of fours: the last few alone
        u.push_back(t.x.front() + along(rng) * (t.x.back() - t.x.front()));
        v.push_back(t.y.front() + along(rng) * (t.y.back() - t.y.front()));
    }
    // Nodes, cell edges and the outer corners exactly.
    for (const auto& [i, j] : {std::pair{0, 0}, {52, 40}, {52, 0}, {0, 40}, {17, 23}, {16, 16}, {31, 5}}) {
        u.push_back(t.x[i]);
        v.push_back(t.y[j]);
        u.push_back(0.5 * (t.x[std::min(i + 1, 52)] + t.x[i]));
        v.push_back(t.y[j]);
    }
    std::vector<double> got(u.size());
    patches.Values(u, v, got);
    for (std::size_t k = 0; k < u.size(); ++k)
        ASSERT_NEAR(got[k], surface.Value(u[k], v[k]), 1e-6) << "point " << k << " at " << u[k] << ", " << v[k];
    EXPECT_EQ(patches.PatchesBuilt(), patches.PatchCount());
  }
}

TEST(PatchSurface, ManyThreadsBuildEachPatchOnceAndAgree)
{
  for (const double uneven : {0.0, 1e-7}) {
    SCOPED_TRACE(uneven);
    const Terrain t(70, 66, uneven);
    const AkimaGrid surface(t.x, t.y, t.z);
    // Even axes: the table filled on three threads, bands of rows of unequal heights.
    const PatchSurface patches(surface, t.x, t.y, HUGE_VAL, 3);
    // Every thread walks the same diagonal path, so all want the same patches at once.
    std::vector<double> u, v;
    for (int k = 0; k <= 900; ++k) {
        u.push_back(t.x[3] + (t.x[66] - t.x[3]) * k / 900.0);
        v.push_back(t.y[61] - (t.y[61] - t.y[2]) * k / 900.0);
    }
    std::vector<std::vector<double>> got(6, std::vector<double>(u.size()));
    {
        std::vector<std::jthread> pool;
        for (auto& g : got) pool.emplace_back([&] { patches.Values(u, v, g); });
    }
    for (std::size_t k = 0; k < u.size(); ++k) {
        const double want = surface.Value(u[k], v[k]);
        for (const auto& g : got) ASSERT_NEAR(g[k], want, 1e-6) << "point " << k;
    }
    if (uneven == 0.0) {
        // Even axes: no patches, the whole table at once.
        EXPECT_EQ(patches.PatchCount(), 0u);
        EXPECT_EQ(patches.PatchesBuilt(), 0u);
        EXPECT_EQ(patches.CellTable(), pathloss::VectorWidth() >= 256);
    } else {
        // The path crosses patches (0..3, 0..3) along the diagonal only.
        EXPECT_LT(patches.PatchesBuilt(), patches.PatchCount());
        EXPECT_GE(patches.PatchesBuilt(), 4u);
    }
  }
}

// Uneven axes whose table was not asked for: every point asked of the surface, the same bits.
TEST(PatchSurface, UnevenAxesWithoutTheTableAskTheSurface)
{
    const Terrain t(37, 29, 1e-7);
    const AkimaGrid surface(t.x, t.y, t.z);
    const PatchSurface patches(surface, t.x, t.y, PatchSurface::kUnevenTableWorth / 2);
    EXPECT_EQ(patches.PatchCount(), 0u);
    std::vector<double> u, v;
    for (int k = 0; k < 333; ++k) {
        u.push_back(t.x.front() - 0.002 + 0.0371 * k / 333.0);
        v.push_back(t.y.back() + 0.001 - 0.0262 * k / 333.0);
    }
    std::vector<double> got(u.size());
    patches.Values(u, v, got);
    for (std::size_t k = 0; k < u.size(); ++k) ASSERT_EQ(got[k], surface.Value(u[k], v[k])) << "point " << k;
}

// Several paths asked at once, a stretch of each in turn: each path's values are the very bits
// it gets alone, into doubles or rounded to floats, on even and uneven axes with their tables
// and without; paths of unequal lengths (longer and shorter than a stretch, one point,
// none), some leaving the grid.
TEST(PatchSurface, PathsTogetherGetTheValuesEachGetsAlone)
{
    struct Case {
        double uneven, crossings;
    };
    for (const Case c : {Case{0.0, HUGE_VAL}, Case{0.0, 0.0}, Case{1e-7, HUGE_VAL}, Case{1e-7, 0.0}}) {
        SCOPED_TRACE(testing::Message() << "uneven " << c.uneven << " crossings " << c.crossings);
        const Terrain t(61, 47, c.uneven);
        const AkimaGrid surface(t.x, t.y, t.z);
        const PatchSurface patches(surface, t.x, t.y, c.crossings);
        const std::size_t lengths[] = {131, 7, 200, 64, 1, 0, 65};
        const std::size_t count = std::size(lengths);
        std::vector<std::vector<double>> u(count), v(count), alone(count), out(count);
        std::vector<std::vector<float>> rounded(count);
        std::vector<PatchSurface::Path> paths;
        for (std::size_t p = 0; p < count; ++p) {
            // From a point inside towards a bearing of its own; the longer ones run off the grid.
            const double u0 = t.x[5 + 7 * p], v0 = t.y[40 - 4 * p];
            const double du = 0.00031 * std::cos(0.7 + 0.9 * p), dv = 0.00023 * std::sin(0.7 + 0.9 * p);
            for (std::size_t k = 0; k < lengths[p]; ++k) {
                u[p].push_back(u0 + du * k);
                v[p].push_back(v0 + dv * k);
            }
            alone[p].resize(lengths[p]);
            out[p].assign(lengths[p], -1.0);
            rounded[p].assign(lengths[p], -1.0f);
            patches.Values(u[p], v[p], alone[p]);
        }
        for (std::size_t p = 0; p < count; ++p) paths.push_back({u[p], v[p], out[p], {}});
        patches.Values(paths);
        paths.clear();
        for (std::size_t p = 0; p < count; ++p) paths.push_back({u[p], v[p], {}, rounded[p]});
        patches.Values(paths);
        bool beyond = false;
        for (std::size_t p = 0; p < count; ++p)
            for (std::size_t k = 0; k < lengths[p]; ++k) {
                beyond = beyond || u[p][k] > t.x.back() || v[p][k] > t.y.back() || u[p][k] < t.x.front() ||
                         v[p][k] < t.y.front();
                ASSERT_EQ(out[p][k], alone[p][k]) << "path " << p << " point " << k;
                ASSERT_EQ(rounded[p][k], static_cast<float>(alone[p][k])) << "path " << p << " point " << k;
                ASSERT_NEAR(alone[p][k], surface.Value(u[p][k], v[p][k]), 1e-6) << "path " << p << " point " << k;
            }
        EXPECT_TRUE(beyond);
    }
}

// On even axes each vector width's form against the next narrower: the AVX-512 form gives the
// AVX2 form's very bits at every point (inside cells, on nodes and edges, beyond the outer nodes,
// stretches of every length to a few past a whole one), and both stay within rounding of the
// plain loops' (which fuse no product into a sum) and of the surface's own value.
TEST(PatchSurface, EveryVectorWidthGivesTheNarrowerFormsValues)
{
  // The vector forms from the table of the cells' polynomials (the plain loops from the nodes)
  // and from the nodes.
  for (const double crossings : {HUGE_VAL, 0.0}) {
    SCOPED_TRACE(crossings);
    const Terrain t(83, 59);
    const AkimaGrid surface(t.x, t.y, t.z);
    const PatchSurface patches(surface, t.x, t.y, crossings);
    std::mt19937 rng(91);
    std::uniform_real_distribution<double> along(-0.05, 1.05);
    std::vector<std::vector<double>> u, v;
    for (std::size_t length = 0; length <= 75; ++length) {
        u.emplace_back();
        v.emplace_back();
        for (std::size_t k = 0; k < length; ++k) {
            const bool node = k % 5 == 3;   // on a node or a cell's edge now and then
            const std::size_t i = (length * 7 + k) % t.x.size(), j = (length * 3 + k * 11) % t.y.size();
            u.back().push_back(node ? t.x[i] : t.x.front() + along(rng) * (t.x.back() - t.x.front()));
            v.back().push_back(node && k % 2 ? t.y[j] : t.y.front() + along(rng) * (t.y.back() - t.y.front()));
        }
    }
    const auto values = [&](int bits) {
        pathloss::LimitVectorWidth(bits);
        std::vector<std::vector<double>> out;
        for (std::size_t p = 0; p < u.size(); ++p) {
            out.emplace_back(u[p].size());
            patches.Values(u[p], v[p], out.back());
        }
        pathloss::LimitVectorWidth(512);
        return out;
    };
    const auto wide = values(512), avx2 = values(256), plain = values(0);
    for (std::size_t p = 0; p < u.size(); ++p)
        for (std::size_t k = 0; k < u[p].size(); ++k) {
            ASSERT_EQ(wide[p][k], avx2[p][k]) << "path " << p << " point " << k;
            ASSERT_NEAR(avx2[p][k], plain[p][k], 1e-9) << "path " << p << " point " << k;
            ASSERT_NEAR(plain[p][k], surface.Value(u[p][k], v[p][k]), 1e-6) << "path " << p << " point " << k;
        }
  }
}

// The AVX2 form of finding each point's cell and its place across it against the plain loop it
// replaces, number for number: on a grid wider than high, points inside cells, on nodes, on the
// outer nodes' lines (where the last cell is kept), beyond each side by up to a few cells and
// far beyond, in paths of every length to past two stretches, so that every remainder of four
// and of a stretch occurs.
TEST(PatchSurface, CellsOfTheAvx2FormAreThoseOfThePlainLoop)
{
    if (pathloss::VectorWidth() < 256) GTEST_SKIP() << "the processor has no AVX2, or the vector width is capped";
    const Terrain t(83, 59);
    const AkimaGrid surface(t.x, t.y, t.z);
    const PatchSurface patches(surface, t.x, t.y);
    std::mt19937 rng(4417);
    std::uniform_real_distribution<double> along(-0.07, 1.04);
    const double width = t.x.back() - t.x.front(), height = t.y.back() - t.y.front();
    long beyond_seen = 0;
    for (std::size_t length = 0; length <= 140; length += (length < 70 ? 1 : 9)) {
        std::vector<double> u, v;
        for (std::size_t k = 0; k < length; ++k) {
            const std::size_t i = (length * 5 + k * 3) % t.x.size(), j = (length + k * 7) % t.y.size();
            switch ((k + length) % 7) {
            case 0: u.push_back(t.x[i]); v.push_back(t.y[j]); break;                         // a node
            case 1: u.push_back(t.x.back()); v.push_back(t.y.front() + along(rng) * height); break;
            case 2: u.push_back(t.x.front() + along(rng) * width); v.push_back(t.y.back()); break;
            case 3: u.push_back(t.x.front() - 40.0 * width); v.push_back(t.y[j]); break;       // far beyond
            default: u.push_back(t.x.front() + along(rng) * width); v.push_back(t.y.front() + along(rng) * height);
            }
        }
        std::vector<std::uint32_t> at_plain(length, 7), at_avx2(length, 9);
        std::vector<double> s_plain(length, 7.0), s_avx2(length, 9.0), t_plain(length, 7.0), t_avx2(length, 9.0);
        const long beyond_plain = patches.Cells(u, v, false, at_plain, s_plain, t_plain);
        const long beyond_avx2 = patches.Cells(u, v, true, at_avx2, s_avx2, t_avx2);
        ASSERT_EQ(beyond_avx2, beyond_plain) << length << " points";
        beyond_seen += beyond_plain;
        for (std::size_t k = 0; k < length; ++k) {
            ASSERT_EQ(at_avx2[k], at_plain[k]) << length << " points, point " << k;
            const bool inside = u[k] >= t.x.front() && u[k] <= t.x.back() && v[k] >= t.y.front() && v[k] <= t.y.back();
            if (!inside) continue;   // the place of a point beyond is never used
            ASSERT_EQ(std::bit_cast<std::uint64_t>(s_avx2[k]), std::bit_cast<std::uint64_t>(s_plain[k]))
                << length << " points, point " << k;
            ASSERT_EQ(std::bit_cast<std::uint64_t>(t_avx2[k]), std::bit_cast<std::uint64_t>(t_plain[k]))
                << length << " points, point " << k;
        }
    }
    EXPECT_GT(beyond_seen, 0);
}

// Curves of points (a run from a site with a bend, as a great circle's points are fitted near
// the site) against their points asked of the surface one place at a time: every value within
// rounding of the value at the point's place in degrees, for each width, taken together (more
// curves than the kernels hold at once) and alone; curves of 4 to 150 points (every remainder
// of four and of a stretch) inside the grid, ending just short of the outer nodes, running beyond
// them within the bounds, and passing a bound (Outside) or the far longitude or holding no
// number (Far).
TEST(PatchSurface, CurvesGetTheValuesOfTheirPointsAskedOneByOne)
{
    using Fit = PatchSurface::CurveFit;
    const Terrain t(83, 59);
    const AkimaGrid surface(t.x, t.y, t.z);
    // With the table of the cells' polynomials and without it.
    const PatchSurface withTable(surface, t.x, t.y), withNodes(surface, t.x, t.y, 0.0);
    constexpr double kPerRad = 180.0 / 3.14159265358979323846;
    const double cell = t.x[1] - t.x[0];
    struct Case {
        double u0, v0;         // the site, in cells from the south-west node
        double du, dv;         // cells a point
        double bend;           // cells a point squared, across the run
        std::size_t points;
        double farLon;
        Fit want;
    };
    const double nan = std::nan("");
    std::vector<Case> cases = {
        {11.3, 7.7, 0.31, 0.19, 2e-5, 150, 180.0, Fit::Inside},
        {70.2, 50.1, -0.23, -0.17, -3e-5, 97, 180.0, Fit::Inside},
        {40.5, 3.2, 0.05, 0.37, 1e-4, 65, 180.0, Fit::Inside},
        {81.6, 29.4, 0.29, 0.02, 0.0, 4, 180.0, Fit::Inside},           // beyond the east nodes
        {3.1, 55.0, -0.013, 0.071, 4e-6, 61, 180.0, Fit::Inside},       // beyond the north nodes
        {5.2, 20.3, 0.7695, 0.0, 0.0, 101, 180.0, Fit::Inside},         // ends just short of them
        {40.0, 10.0, 0.41, -0.33, 0.0, 80, 180.0, Fit::Outside},        // past the south bound
        {40.0, 30.0, 0.2, 0.1, 0.0, 50, 121.79, Fit::Far},              // past the far longitude
        {40.0, 30.0, 0.2, 0.1, nan, 50, 180.0, Fit::Far},               // no number
    };
    for (std::size_t n = 5; n <= 13; ++n) cases.push_back({20.0 + n, 10.0 + n, 0.17, 0.23, 1e-5, n, 180.0, Fit::Inside});
    const auto curveOf = [&](const Case& c) {
        PatchSurface::Curve curve{};
        curve.lonSite = t.x.front() + c.u0 * cell;
        curve.latSite = t.y.front() + c.v0 * cell;
        // The bend across the run (a square term) and a cube's trace along it.
        curve.lonPer = c.du * cell / kPerRad;
        curve.latPer = c.dv * cell / kPerRad;
        curve.lon[2] = -c.bend * c.dv * cell / kPerRad;
        curve.lat[2] = c.bend * c.du * cell / kPerRad;
        curve.lon[3] = 1e-3 * curve.lon[2] / static_cast<double>(c.points);
        curve.lat[0] = 1e-12 * cell / kPerRad;
        curve.points = c.points;
        curve.south = t.y.front() - 2 * cell;
        curve.north = t.y.back() + 2 * cell;
        curve.west = t.x.front() - 2 * cell;
        curve.east = t.x.back() + 2 * cell;
        curve.farLon = c.farLon;
        return curve;
    };
    const auto place = [&](const PatchSurface::Curve& c, std::size_t i, double& lon, double& lat) {
        const double di = static_cast<double>(i);
        double a = 0.0, b = 0.0;
        for (int k = 6; k >= 0; --k) {
            a = a * di + c.lat[k];
            b = b * di + c.lon[k];
        }
        lon = c.lonSite + (c.lonPer * di + b) * kPerRad;
        lat = c.latSite + (c.latPer * di + a) * kPerRad;
    };
    for (const PatchSurface* surfaces : {&withTable, &withNodes})
    for (const int bits : {512, 256, 0}) {
        SCOPED_TRACE(testing::Message() << (surfaces == &withTable ? "table" : "nodes") << " width " << bits);
        const PatchSurface& patches = *surfaces;
        pathloss::LimitVectorWidth(bits);
        std::vector<PatchSurface::Curve> curves;
        std::vector<std::vector<double>> together(cases.size()), alone(cases.size());
        std::vector<std::vector<float>> rounded(cases.size());
        std::vector<Fit> fits(cases.size(), Fit::Inside);
        for (std::size_t q = 0; q < cases.size(); ++q) {
            together[q].assign(cases[q].points, -1.0);
            alone[q].assign(cases[q].points, -2.0);
            rounded[q].assign(cases[q].points, -3.0f);
            curves.push_back(curveOf(cases[q]));
            curves.back().out = together[q];
        }
        patches.CurveValues(curves, fits);
        bool beyond = false;
        for (std::size_t q = 0; q < cases.size(); ++q) {
            SCOPED_TRACE(testing::Message() << "curve " << q << " of " << cases[q].points << " points");
            ASSERT_EQ(fits[q], cases[q].want);
            PatchSurface::Curve one = curves[q];
            one.out = alone[q];
            Fit fit = Fit::Far;
            patches.CurveValues(std::span<const PatchSurface::Curve>(&one, 1), std::span<Fit>(&fit, 1));
            ASSERT_EQ(fit, cases[q].want);
            one.out = {};
            one.rounded = rounded[q];
            patches.CurveValues(std::span<const PatchSurface::Curve>(&one, 1), std::span<Fit>(&fit, 1));
            if (cases[q].want != Fit::Inside) continue;
            for (std::size_t i = 0; i < cases[q].points; ++i) {
                double lon = 0, lat = 0;
                place(curves[q], i, lon, lat);
                if (i == 0) {
                    lon = curves[q].lonSite;
                    lat = curves[q].latSite;
                }
                beyond = beyond || lon > t.x.back() || lat > t.y.back();
                double want = 0;
                patches.Values(std::span<const double>(&lon, 1), std::span<const double>(&lat, 1), std::span<double>(&want, 1));
                // The places agree to some 1e-11 of a cell, on slopes here of up to 300 m a cell.
                ASSERT_NEAR(together[q][i], want, 1e-8) << "point " << i;
                ASSERT_NEAR(together[q][i], surface.Value(lon, lat), 1e-6) << "point " << i;
                ASSERT_EQ(alone[q][i], together[q][i]) << "point " << i;
                ASSERT_EQ(rounded[q][i], static_cast<float>(together[q][i])) << "point " << i;
            }
        }
        EXPECT_TRUE(beyond);
    }
    pathloss::LimitVectorWidth(512);
}

// The table's filling threads say each stretch of rows whose nodes they have read (the caller
// gives back a mapped file's pages there): every kReleaseRows rows of a band and at its last,
// and the table is the one made without them.
TEST(PatchSurface, TheTableSaysAsItGrowsWhichNodesItHasRead)
{
    if (pathloss::VectorWidth() < 256) GTEST_SKIP() << "the table is the AVX2 form's";
    const Terrain t(61, 75);   // 74 rows of cells
    const AkimaGrid surface(t.x, t.y, t.z);
    const PatchSurface plain(surface, t.x, t.y, HUGE_VAL, 1);
    // Bands of 74 rows (one thread: 4 stretches of 16 and one of 10) and 37 each (two: two of
    // 16 and one of 5 a band).
    for (const auto& [threads, calls] : {std::pair{1, 5}, {2, 6}}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        std::atomic<int> said{0};
        const PatchSurface patches(surface, t.x, t.y, HUGE_VAL, threads, [&said] { ++said; });
        ASSERT_TRUE(patches.CellTable());
        EXPECT_EQ(said.load(), calls);
        std::vector<double> u, v;
        for (int k = 0; k < 401; ++k) {
            u.push_back(t.x.front() + (0.013 + 0.0024 * k) * (t.x.back() - t.x.front()));
            v.push_back(t.y.front() + (0.97 - 0.0023 * k) * (t.y.back() - t.y.front()));
        }
        std::vector<double> a(u.size()), b(u.size());
        plain.Values(u, v, a);
        patches.Values(u, v, b);
        for (std::size_t k = 0; k < u.size(); ++k) EXPECT_EQ(std::bit_cast<std::uint64_t>(a[k]), std::bit_cast<std::uint64_t>(b[k])) << k;
    }
}
