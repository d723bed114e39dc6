// Irregular Terrain Model: published quantities, range codes, variability order and the
// server's call shape.
#include "platform/itm/itm.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

// Counts heap allocations, so a test can show that a model call makes none.
namespace {
std::atomic<long> g_allocations{0};
}
// Kept out of line so that the compiler pairs them as the replaced global operators they are.
[[gnu::noinline]] void* operator new(std::size_t n)
{
    ++g_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using itm::Environment;
using itm::Siting;

// A hilly profile of n+1 points with a ridge in the middle, 100 to 400 m above sea level.
std::vector<float> Hills(int intervals)
{
    std::vector<float> h(intervals + 1);
    for (int i = 0; i <= intervals; ++i) {
        const double x = double(i) / intervals;
        h[i] = static_cast<float>(150.0 + 40.0 * std::sin(23.0 * x) + 220.0 * std::exp(-std::pow((x - 0.5) / 0.08, 2)));
    }
    return h;
}

double AreaLoss(double d_m, double dh_m, double t = 0, double l = 0, double c = 0, Environment env = {})
{
    return itm::Area(d_m, 100.0, 10.0, dh_m, Siting::Random, Siting::Random, env, itm::kBroadcast, t, l, c).loss_db;
}

TEST(Itm, UpperTailDeviateMatchesNormalTables)
{
    // Upper-tail quantiles of the standard normal distribution, Abramowitz and Stegun,
    // Handbook of Mathematical Functions, Table 26.5.
    struct Case { double q, z; };
    const Case cases[] = {{0.01, 2.326348}, {0.05, 1.644854}, {0.10, 1.281552}, {0.25, 0.674490},
                          {0.50, 0.0},      {0.90, -1.281552}, {0.975, -1.959964}, {0.999, -3.090232}};
    for (const Case& c : cases) EXPECT_NEAR(itm::UpperTailDeviate(c.q), c.z, 1e-6) << c.q;
}

TEST(Itm, FreeSpaceTermIsTheTextbookLoss)
{
    // Free-space basic transmission loss 32.45 + 20 log f(MHz) + 20 log d(km) (ITU-R P.525).
    struct Case { double f_mhz, d_km, loss_db; };
    const Case cases[] = {{100.0, 10.0, 92.45}, {1000.0, 50.0, 126.43}, {50.0, 2.0, 72.45}};
    for (const Case& c : cases) {
        Environment env;
        env.frequency_mhz = c.f_mhz;
        const auto r = itm::Area(c.d_km * 1000.0, 30.0, 10.0, 50.0, Siting::Random, Siting::Random, env,
                                 itm::kBroadcast, 0, 0, 0);
        EXPECT_NEAR(r.free_space_db, c.loss_db, 0.01) << c.f_mhz << " MHz " << c.d_km << " km";
        EXPECT_GE(r.loss_db, r.free_space_db - 6.1);
    }
}

TEST(Itm, SmoothEarthHorizonIsFourThirdsEarth)
{
    // At N_s = 301 the model's earth is the 4/3 earth (radius 8493 km): the smooth-earth radio
    // horizon of an antenna h metres high is sqrt(2 * 8493 km * h), 41.22 km for 100 m and
    // 13.03 km for 10 m, so the line-of-sight region of the pair ends at 54.25 km.
    Environment env;
    const auto inside = itm::Area(53.5e3, 100.0, 10.0, 0.0, Siting::Random, Siting::Random, env, itm::kBroadcast, 0, 0, 0);
    const auto beyond = itm::Area(55.0e3, 100.0, 10.0, 0.0, Siting::Random, Siting::Random, env, itm::kBroadcast, 0, 0, 0);
    EXPECT_EQ(inside.mode, itm::PropMode::LineOfSight);
    EXPECT_NE(beyond.mode, itm::PropMode::LineOfSight);
    const auto far = itm::Area(600e3, 100.0, 10.0, 0.0, Siting::Random, Siting::Random, env, itm::kBroadcast, 0, 0, 0);
    EXPECT_EQ(far.mode, itm::PropMode::Troposcatter);
}

TEST(Itm, LossGrowsWithDistanceAndRoughness)
{
    double last = 0.0;
    for (double d_km : {2.0, 5.0, 10.0, 20.0, 50.0, 100.0, 200.0, 400.0, 800.0}) {
        const double loss = AreaLoss(d_km * 1e3, 90.0);
        EXPECT_GT(loss, last) << d_km;
        last = loss;
    }
    EXPECT_GT(AreaLoss(60e3, 500.0), AreaLoss(60e3, 30.0));
}

TEST(Itm, HigherReliabilityAndConfidenceGiveMoreLoss)
{
    const double z10 = itm::UpperTailDeviate(0.10), z50 = 0.0, z90 = itm::UpperTailDeviate(0.90);
    for (double d_km : {20.0, 80.0, 300.0}) {
        EXPECT_GT(AreaLoss(d_km * 1e3, 90, z90, z50, z50), AreaLoss(d_km * 1e3, 90, z50, z50, z50)) << d_km;
        EXPECT_GT(AreaLoss(d_km * 1e3, 90, z50, z50, z50), AreaLoss(d_km * 1e3, 90, z10, z50, z50)) << d_km;
        EXPECT_GT(AreaLoss(d_km * 1e3, 90, z50, z90, z50), AreaLoss(d_km * 1e3, 90, z50, z50, z50)) << d_km;
        EXPECT_GT(AreaLoss(d_km * 1e3, 90, z50, z50, z90), AreaLoss(d_km * 1e3, 90, z50, z50, z50)) << d_km;
    }
    const std::vector<float> h = Hills(400);
    Environment env;
    const double p50 = itm::PointToPoint(h, 100.0, 150.0, 10.0, env, z50, z50).loss_db;
    EXPECT_GT(itm::PointToPoint(h, 100.0, 150.0, 10.0, env, z90, z50).loss_db, p50);
    EXPECT_GT(itm::PointToPoint(h, 100.0, 150.0, 10.0, env, z50, z90).loss_db, p50);
    EXPECT_LT(itm::PointToPoint(h, 100.0, 150.0, 10.0, env, z10, z50).loss_db, p50);
}

TEST(Itm, InputsBeyondTheLimitsGiveTheirWarningCodes)
{
    struct Case {
        const char* what;
        double f_mhz, hg_tx_m, d_km;
        int climate, mode;
        int expected;
    };
    const Case cases[] = {
        {"all in range", 100.0, 100.0, 50.0, 5, itm::kBroadcast, itm::kNoWarning},
        {"frequency below 40 MHz", 30.0, 100.0, 50.0, 5, itm::kBroadcast, itm::kNearLimits},
        {"frequency below 20 MHz", 10.0, 100.0, 50.0, 5, itm::kBroadcast, itm::kImpossible},
        {"frequency above 20 GHz", 25000.0, 100.0, 50.0, 5, itm::kBroadcast, itm::kImpossible},
        {"antenna above 1000 m", 100.0, 1500.0, 500.0, 5, itm::kBroadcast, itm::kNearLimits},
        {"antenna below 0.5 m", 100.0, 0.3, 50.0, 5, itm::kBroadcast, itm::kImpossible},
        {"antenna above 3000 m", 100.0, 3500.0, 500.0, 5, itm::kBroadcast, itm::kImpossible},
        {"distance above 1000 km", 100.0, 100.0, 1500.0, 5, itm::kBroadcast, itm::kNearLimits},
        {"distance below 1 km", 100.0, 100.0, 0.5, 5, itm::kBroadcast, itm::kImpossible},
        {"distance above 2000 km", 100.0, 100.0, 2500.0, 5, itm::kBroadcast, itm::kImpossible},
        {"no such climate", 100.0, 100.0, 50.0, 0, itm::kBroadcast, itm::kDefaultSubstituted},
        {"no such variability mode", 100.0, 100.0, 50.0, 5, 4, itm::kDefaultSubstituted},
    };
    for (const Case& c : cases) {
        Environment env;
        env.frequency_mhz = c.f_mhz;
        env.climate = static_cast<itm::Climate>(c.climate);
        const auto r = itm::Area(c.d_km * 1e3, c.hg_tx_m, 10.0, 90.0, Siting::Random, Siting::Random, env, c.mode, 0, 0, 0);
        EXPECT_EQ(r.warning, c.expected) << c.what;
        EXPECT_TRUE(std::isfinite(r.loss_db)) << c.what;
    }
    // A deviate beyond 3.1 (reliability past 99.9 %) is near the limits.
    Environment env;
    EXPECT_EQ(itm::Area(50e3, 100, 10, 90, Siting::Random, Siting::Random, env, itm::kBroadcast, -3.5, 0, 0).warning,
              itm::kNearLimits);
}

TEST(Itm, ProfileCoversTheWholePathAndIsReciprocal)
{
    const std::vector<float> h = Hills(300);
    Environment env;
    const auto r = itm::PointToPoint(h, 150.0, 60.0, 20.0, env, 0, 0);
    // 301 points 150 m apart: the path is 45 km long.
    EXPECT_NEAR(r.free_space_db, 32.45 + 20 * std::log10(100.0) + 20 * std::log10(45.0), 1e-9);
    EXPECT_EQ(r.mode, itm::PropMode::Diffraction);
    // Swapping the ends (profile reversed, antennas swapped) gives the same loss.
    const std::vector<float> back(h.rbegin(), h.rend());
    EXPECT_NEAR(itm::PointToPoint(back, 150.0, 20.0, 60.0, env, 0, 0).loss_db, r.loss_db, 0.1);
}

TEST(Itm, CalcITMFillsTheConfidenceReliabilityTable)
{
    const std::vector<float> h = Hills(200);
    const double conf[2] = {0.0, itm::UpperTailDeviate(0.9)};
    const double rel[3] = {itm::UpperTailDeviate(0.1), 0.0, itm::UpperTailDeviate(0.9)};
    double loss[6] = {};
    const long before = g_allocations.load();
    const int code = itm::CalcITM(201, 200.0f, h.data(), 100.0, 9.0, 1, 5, 15.0, 0.005, 98.1, 301.0, conf, 2, rel, 3, loss);
    EXPECT_EQ(g_allocations.load(), before) << "a model call allocates nothing";
    EXPECT_GE(code, 0);
    Environment env;
    env.frequency_mhz = 98.1;
    env.polarization = itm::Polarization::Vertical;
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j)
            EXPECT_DOUBLE_EQ(loss[i * 3 + j], itm::PointToPoint(h, 200.0, 100.0, 9.0, env, rel[j], conf[i]).loss_db) << i << j;

    struct Bad { const char* what; std::int16_t n; float spacing; const float* z; };
    const float nan_profile[3] = {1.0f, NAN, 2.0f};
    const Bad bad[] = {{"one point", 1, 100.0f, h.data()}, {"no heights", 10, 100.0f, nullptr},
                       {"zero spacing", 10, 0.0f, h.data()}, {"NaN height", 3, 100.0f, nan_profile}};
    for (const Bad& b : bad) {
        double out[1] = {-7.0};
        EXPECT_EQ(itm::CalcITM(b.n, b.spacing, b.z, 100, 9, 1, 5, 15, 0.005, 98.1, 301, conf, 1, rel, 1, out), -1) << b.what;
        EXPECT_EQ(out[0], -7.0) << b.what;
    }
}

TEST(Itm, CallsFromManyThreadsAgree)
{
    const std::vector<float> h = Hills(500);
    const double zero[1] = {0.0};
    double expected = 0;
    itm::CalcITM(501, 90.0f, h.data(), 120.0, 10.0, 0, 5, 15.0, 0.005, 600.0, 301.0, zero, 1, zero, 1, &expected);
    std::vector<double> got(6, 0.0);
    {
        std::vector<std::jthread> threads;
        for (std::size_t t = 0; t < got.size(); ++t)
            threads.emplace_back([&, t] {
                for (int k = 0; k < 200; ++k)
                    itm::CalcITM(501, 90.0f, h.data(), 120.0, 10.0, 0, 5, 15.0, 0.005, 600.0, 301.0, zero, 1, zero, 1, &got[t]);
            });
    }
    for (double g : got) EXPECT_EQ(g, expected);
}

}  // namespace
