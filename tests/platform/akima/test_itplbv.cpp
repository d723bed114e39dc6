// Akima 1974 bivariate interpolation: nodes reproduced, planes and bilinear surfaces exact,
// quadratics exact on even spacing, no overshoot next to a step, smooth across cell edges,
// linear continuation outside the grid, and bad grids refused.
#include "platform/akima/itplbv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <span>
#include <functional>
#include <stdexcept>
#include <vector>

namespace {

struct Grid {
    std::vector<double> x, y, z;
};

Grid Sample(std::vector<double> x, std::vector<double> y,
            const std::function<double(double, double)>& f)
{
    Grid g{std::move(x), std::move(y), {}};
    for (double yj : g.y)
        for (double xi : g.x) g.z.push_back(f(xi, yj));
    return g;
}

// Uneven axes, so that nothing depends on equal spacing unless a test says so.
const std::vector<double> kX{0.0, 1.0, 2.5, 3.0, 5.0, 8.0, 9.0};
const std::vector<double> kY{-2.0, -1.5, 0.0, 2.0, 2.2, 4.0};

TEST(AkimaGrid, ReproducesEveryNodeExactly)
{
    const Grid g = Sample(kX, kY, [](double x, double y) { return std::sin(x) * std::exp(0.3 * y) + x * y; });
    const AkimaGrid a(g.x, g.y, g.z);
    for (std::size_t j = 0; j < kY.size(); ++j)
        for (std::size_t i = 0; i < kX.size(); ++i)
            EXPECT_EQ(a.Value(kX[i], kY[j]), g.z[i + kX.size() * j]) << i << "," << j;
}

TEST(AkimaGrid, ExactOnPlanesAndBilinearSurfacesInsideAndOutside)
{
    struct Case {
        const char* name;
        std::function<double(double, double)> f;
    };
    const Case cases[] = {
        {"plane", [](double x, double y) { return 3.0 - 2.0 * x + 0.5 * y; }},
        {"bilinear", [](double x, double y) { return 1.0 + x - y + 0.25 * x * y; }},
    };
    for (const Case& c : cases) {
        const Grid g = Sample(kX, kY, c.f);
        const AkimaGrid a(g.x, g.y, g.z);
        for (double u = -3.0; u <= 12.0; u += 0.37)
            for (double v = -5.0; v <= 7.0; v += 0.41)
                EXPECT_NEAR(a.Value(u, v), c.f(u, v), 1e-9) << c.name << " at " << u << "," << v;
    }
}

TEST(AkimaGrid, ExactOnQuadraticsWithEvenSpacing)
{
    // With even spacing the 1970 weights give the exact slope of a parabola, and the end rule
    // (linear continuation of the differences) keeps the end nodes exact too.
    const std::vector<double> x{0, 1, 2, 3, 4, 5}, y{0, 2, 4, 6};
    const auto f = [](double u, double v) { return u * u - 3.0 * u + 0.5 * v * v + v; };
    const Grid g = Sample(x, y, f);
    const AkimaGrid a(g.x, g.y, g.z);
    for (double u = 0.0; u <= 5.0; u += 0.125)
        for (double v = 0.0; v <= 6.0; v += 0.25) EXPECT_NEAR(a.Value(u, v), f(u, v), 1e-9);
}

TEST(AkimaGrid, NodeSlopesFollowAkimaWeights)
{
    // Along x the differences are 1, 2, 4, 8 (z = 0, 1, 3, 7, 15 at x = 0..4); at x = 2 the
    // left difference 2 is weighted by |8 - 4| and the right one 4 by |2 - 1|:
    // (4*2 + 1*4) / 5 = 2.4. Next to a step (0, 0, 0, 1, 1, 1) the slopes stay 0.
    const std::vector<double> y{0.0, 1.0};
    {
        const std::vector<double> x{0, 1, 2, 3, 4};
        const std::vector<double> z{0, 1, 3, 7, 15, 0, 1, 3, 7, 15};
        const AkimaGrid a(x, y, z);
        EXPECT_DOUBLE_EQ(a.Node(2, 0).zx, 2.4);
        EXPECT_DOUBLE_EQ(a.Node(2, 0).zy, 0.0);
    }
    {
        const std::vector<double> x{0, 1, 2, 3, 4, 5};
        const std::vector<double> z{0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 1};
        const AkimaGrid a(x, y, z);
        EXPECT_DOUBLE_EQ(a.Node(2, 0).zx, 0.0);
        EXPECT_DOUBLE_EQ(a.Node(3, 0).zx, 0.0);
    }
}

TEST(AkimaGrid, NoOvershootOnMonotoneData)
{
    struct Case {
        const char* name;
        std::vector<double> x;
        std::vector<double> row; // values along x, repeated on every y
    };
    const Case cases[] = {
        {"step", {0, 1, 2, 3, 4, 5, 6}, {0, 0, 0, 1, 1, 1, 1}},
        {"ramp then flat", {0, 1, 2, 4, 5, 7, 8}, {0, 2, 4, 8, 9, 9, 9}},
        {"steep then shallow", {0, 0.5, 1, 2, 4, 8, 16}, {100, 60, 45, 30, 20, 12, 6}},
    };
    const std::vector<double> y{0.0, 1.0, 3.0, 4.0};
    for (const Case& c : cases) {
        std::vector<double> z;
        for (std::size_t j = 0; j < y.size(); ++j) z.insert(z.end(), c.row.begin(), c.row.end());
        const AkimaGrid a(c.x, y, z);
        const bool rising = c.row.back() > c.row.front();
        const double lo = std::min(c.row.front(), c.row.back());
        const double hi = std::max(c.row.front(), c.row.back());
        for (double v : {0.0, 0.5, 2.0, 4.0}) {
            double prev = a.Value(c.x.front(), v);
            for (double u = c.x.front(); u <= c.x.back(); u += (c.x.back() - c.x.front()) / 997.0) {
                const double w = a.Value(u, v);
                EXPECT_GE(w, lo - 1e-12) << c.name << " u=" << u;
                EXPECT_LE(w, hi + 1e-12) << c.name << " u=" << u;
                if (rising) {
                    EXPECT_GE(w, prev - 1e-12) << c.name << " u=" << u;
                } else {
                    EXPECT_LE(w, prev + 1e-12) << c.name << " u=" << u;
                }
                prev = w;
            }
        }
    }
}

TEST(AkimaGrid, SmoothAcrossCellEdges)
{
    const Grid g = Sample(kX, kY, [](double x, double y) { return std::cos(0.7 * x) * (1.0 + 0.2 * y * y); });
    const AkimaGrid a(g.x, g.y, g.z);
    const double h = 1e-6;
    for (std::size_t i = 1; i + 1 < kX.size(); ++i) {
        for (double v : {-1.8, 0.3, 2.1, 3.5}) {
            const double left = (a.Value(kX[i], v) - a.Value(kX[i] - h, v)) / h;
            const double right = (a.Value(kX[i] + h, v) - a.Value(kX[i], v)) / h;
            EXPECT_NEAR(left, right, 1e-4) << "x edge " << kX[i] << " v=" << v;
        }
    }
    for (std::size_t j = 1; j + 1 < kY.size(); ++j) {
        for (double u : {0.4, 2.7, 6.1}) {
            const double below = (a.Value(u, kY[j]) - a.Value(u, kY[j] - h)) / h;
            const double above = (a.Value(u, kY[j] + h) - a.Value(u, kY[j])) / h;
            EXPECT_NEAR(below, above, 1e-4) << "y edge " << kY[j] << " u=" << u;
        }
    }
}

TEST(AkimaGrid, ContinuesLinearlyOutsideTheGrid)
{
    const Grid g = Sample(kX, kY, [](double x, double y) { return std::exp(-0.2 * x) * 50.0 + y; });
    const AkimaGrid a(g.x, g.y, g.z);
    // Beyond the last x the value changes by the edge slope per unit, so equal steps give
    // equal changes, and the surface is continuous at the edge.
    const double edge = a.Value(9.0, 1.0);
    const double d1 = a.Value(10.0, 1.0) - edge;
    const double d2 = a.Value(11.0, 1.0) - a.Value(10.0, 1.0);
    EXPECT_NEAR(d1, d2, 1e-12);
    EXPECT_LT(d1, 0.0);
    EXPECT_NEAR(a.Value(9.0 + 1e-9, 1.0), edge, 1e-6);
    EXPECT_NEAR(a.Value(-1e-9, 1.0), a.Value(0.0, 1.0), 1e-6);
}

TEST(Itplbv, MatchesAkimaGridForEveryPoint)
{
    const std::vector<float> x{1.6f, 3.2f, 4.8f, 8.0f, 16.0f, 32.0f};
    const std::vector<float> y{30.0f, 60.0f, 120.0f, 300.0f};
    std::vector<float> z;
    for (float yj : y)
        for (float xi : x) z.push_back(100.0f - 20.0f * std::log10(xi) + 0.05f * yj - 0.01f * xi * std::sqrt(yj));
    const AkimaGrid a{std::span<const float>(x), std::span<const float>(y), std::span<const float>(z)};
    std::vector<float> u, v;
    for (float uu = 0.5f; uu < 40.0f; uu += 0.77f)
        for (float vv = 20.0f; vv < 400.0f; vv += 37.0f) {
            u.push_back(uu);
            v.push_back(vv);
        }
    std::vector<float> w(u.size());
    itplbv(6, 4, x.data(), y.data(), z.data(), static_cast<int>(u.size()), u.data(), v.data(), w.data());
    for (std::size_t k = 0; k < u.size(); ++k)
        EXPECT_EQ(w[k], static_cast<float>(a.Value(u[k], v[k]))) << u[k] << "," << v[k];
    // Nodes come back as the very table values.
    for (std::size_t j = 0; j < y.size(); ++j)
        for (std::size_t i = 0; i < x.size(); ++i) {
            float out = 0.0f;
            itplbv(6, 4, x.data(), y.data(), z.data(), 1, &x[i], &y[j], &out);
            EXPECT_EQ(out, z[i + x.size() * j]);
        }
}

TEST(Itplbv, RefusesBadGrids)
{
    const float x[] = {0.0f, 1.0f, 2.0f}, xDown[] = {0.0f, 2.0f, 1.0f}, y[] = {0.0f, 1.0f};
    const float z[6] = {};
    const float u = 0.5f, v = 0.5f;
    float w = 0.0f;
    EXPECT_THROW(itplbv(1, 2, x, y, z, 1, &u, &v, &w), std::invalid_argument);
    EXPECT_THROW(itplbv(3, 1, x, y, z, 1, &u, &v, &w), std::invalid_argument);
    EXPECT_THROW(itplbv(3, 2, xDown, y, z, 1, &u, &v, &w), std::invalid_argument);
    EXPECT_THROW(itplbv(3, 2, x, y, z, -1, &u, &v, &w), std::invalid_argument);
    const std::vector<double> dx{0, 1, 1}, dy{0, 1}, dz(6, 0.0);
    EXPECT_THROW(AkimaGrid(dx, dy, dz), std::invalid_argument);
    const std::vector<double> okx{0, 1, 2}, shortZ(5, 0.0);
    EXPECT_THROW(AkimaGrid(okx, dy, shortZ), std::invalid_argument);
    EXPECT_NO_THROW(itplbv(3, 2, x, y, z, 0, nullptr, nullptr, nullptr));
}

} // namespace

// The grid's nodes are built row by row from shared differences, in bands on several threads:
// each node's slopes must be those of its own neighbours, to the bit, at the edges too.
TEST(AkimaGrid, NodesEqualTheOneNodeFormulaWhateverTheBanding)
{
    std::vector<double> x, y;
    for (int i = 0; i < 9; ++i) x.push_back(i * 1.25 + (i % 3) * 0.1);
    for (int j = 0; j < 300; ++j) y.push_back(-3.0 + j * 0.5 + (j % 4) * 0.05);
    const Grid g = Sample(x, y, [](double u, double v) { return std::sin(u * 0.9) * std::cos(v * 0.13) * 400.0 + (u > 5.0 ? 30.0 : 0.0); });
    const Grid small = Sample({0.0, 1.0}, {0.0, 2.0, 3.0}, [](double u, double v) { return u * u - 2.0 * v; });
    for (const Grid* grid : {&g, &small})
        for (int threads : {1, 3, 8}) {
            const AkimaGrid a(grid->x, grid->y, grid->z, threads);
            for (std::size_t j = 0; j < grid->y.size(); ++j)
                for (std::size_t i = 0; i < grid->x.size(); ++i) {
                    const auto want = AkimaNodeSlopes(grid->x, grid->y, grid->z, static_cast<int>(i), static_cast<int>(j));
                    const auto& got = a.Node(i, j);
                    ASSERT_EQ(got.z, want.z) << i << "," << j << " threads " << threads;
                    ASSERT_EQ(got.zx, want.zx) << i << "," << j << " threads " << threads;
                    ASSERT_EQ(got.zy, want.zy) << i << "," << j << " threads " << threads;
                    ASSERT_EQ(got.zxy, want.zxy) << i << "," << j << " threads " << threads;
                }
        }
}

// Many points at once give each point's own value to the bit: a path that wanders across
// cells, back into one it left, and out beyond every edge of the grid.
TEST(AkimaGrid, ValuesOfManyPointsEqualEachPointsValue)
{
    const Grid g = Sample(kX, kY, [](double x, double y) { return std::cos(0.7 * x) * 120.0 + y * y - 3.0 * x * y; });
    const AkimaGrid a(g.x, g.y, g.z);
    std::vector<double> u, v;
    for (int k = 0; k < 301; ++k) {
        const double t = k / 300.0;
        u.push_back(-1.5 + 12.0 * t + std::sin(9.0 * t));
        v.push_back(-3.0 + 8.5 * t * t + 0.8 * std::cos(13.0 * t));
    }
    std::vector<double> out(u.size(), -1.0);
    a.Values(u, v, out);
    for (std::size_t k = 0; k < u.size(); ++k) ASSERT_EQ(out[k], a.Value(u[k], v[k])) << u[k] << "," << v[k];
}

// A terrain-sized grid keeps its slopes in large pages: built on threads, copied, moved, every
// node still reproduced.
TEST(AkimaGrid, LargeGridsKeepEveryNode)
{
    std::vector<double> x, y;
    for (int i = 0; i < 433; ++i) x.push_back(-122.0 + i / 1200.0);
    for (int j = 0; j < 411; ++j) y.push_back(46.0 + j / 1200.0);
    const Grid g = Sample(x, y, [](double u, double v) { return 1500.0 + 300.0 * std::sin(u * 700.0) * std::cos(v * 450.0); });
    const AkimaGrid built(g.x, g.y, g.z, 4);
    AkimaGrid copy = built;
    const AkimaGrid moved = std::move(copy);
    for (std::size_t j = 0; j < y.size(); j += 37)
        for (std::size_t i = 0; i < x.size(); i += 29) {
            ASSERT_EQ(moved.Value(x[i], y[j]), g.z[i + x.size() * j]) << i << "," << j;
            ASSERT_EQ(moved.Node(i, j).zxy, built.Node(i, j).zxy) << i << "," << j;
        }
}

// Tables of every size start on a cache line (the terrain cells' polynomials are read with
// aligned vector loads); the small ones, under the large-page size, came from the plain heap.
TEST(AkimaGrid, LargeTablesOfEverySizeStartOnACacheLine)
{
    for (const std::size_t bytes : {std::size_t{8}, std::size_t{200}, std::size_t{4096} + 24, std::size_t{3} << 20,
                                    (std::size_t{5} << 20) + 8}) {
        std::vector<void*> tables;
        for (int k = 0; k < 9; ++k) tables.push_back(AllocateLargeTable(bytes));
        for (void* p : tables) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 64, 0u) << bytes;
            FreeLargeTable(p, bytes);
        }
    }
}
