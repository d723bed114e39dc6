// The surface's cells as polynomials against the surface itself: points inside cells, on
// nodes and cell edges, beyond the outer nodes, from many threads at once.
#include "platform/akima/itplbv.h"
#include "server/pathloss/PatchSurface.h"

#include <gtest/gtest.h>

#include <cmath>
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
  for (const double uneven : {0.0, 1e-7}) {
    SCOPED_TRACE(uneven);
    const Terrain t(53, 41, uneven);   // patches of 16 cells: the last row and column of patches are partial
    const AkimaGrid surface(t.x, t.y, t.z);
    const PatchSurface patches(surface, t.x, t.y);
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
    const PatchSurface patches(surface, t.x, t.y);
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
        // Even axes: every value from the corner nodes, no table.
        EXPECT_EQ(patches.PatchCount(), 0u);
        EXPECT_EQ(patches.PatchesBuilt(), 0u);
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
    const PatchSurface patches(surface, t.x, t.y, false);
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
