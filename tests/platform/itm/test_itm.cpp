// Irregular Terrain Model: NTIA's published test vectors, the climate curves of variability,
// published quantities, range codes, variability order and the server's call shape.
#include "platform/itm/itm.h"
#include "platform/itm/itm_loops.h"
#include "platform/itm/VectorUnits.h"
#if defined(__x86_64__)
#include "platform/itm/itm_avx512.h"
#endif

#include "published_profiles.h"
#include "random_paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <span>
#include <string>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <random>
#include <thread>
#include <utility>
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

// Percentages become standard normal deviates in the published model through the rational
// approximation of Abramowitz and Stegun 26.2.23 (error below 4.5e-4); NTIA's test vectors were
// computed with it, so the tests of those vectors use it too.
double PublishedDeviate(double percent)
{
    const double q = percent / 100.0;
    const double t = std::sqrt(-2.0 * std::log(std::min(q, 1.0 - q)));
    const double z = t - (2.515517 + (0.802853 + 0.010328 * t) * t) / (1.0 + (1.432788 + (0.189269 + 0.001308 * t) * t) * t);
    return q > 0.5 ? -z : z;
}

// The environment of a published vector, in the order of its columns.
Environment PublishedEnvironment(double f_mhz, double n0, double epsilon, double sigma_s_m, int pol, int climate)
{
    Environment env;
    env.frequency_mhz = f_mhz;
    env.refractivity_n = n0;
    env.permittivity = epsilon;
    env.conductivity_s_m = sigma_s_m;
    env.polarization = static_cast<itm::Polarization>(pol);
    env.climate = static_cast<itm::Climate>(climate);
    return env;
}

namespace {

// The AVX-512 kernels run only where they are asked for (vectorunits::WidthFor); these tests ask,
// so that on a processor that has them they are held to the narrower forms' bits. A setting made
// outside is kept.
[[maybe_unused]] const bool kWidestFormsAsked = ::setenv("ORBALYX_VECTOR_WIDTH", "512", 0) == 0;

}  // namespace

// The forms a loop runs unless told otherwise are the AVX2 ones, whatever the processor has
// beyond them; ORBALYX_VECTOR_WIDTH asks for a width, rounded down to a form there is.
TEST(VectorUnits, TheAvx2FormsRunUnlessAWidthIsAskedFor)
{
    struct Case { const char* asked; int bits; };
    const Case cases[] = {{nullptr, 256}, {"", 256}, {"512", 512}, {"1024", 512}, {"256", 256},
                          {"300", 256}, {"128", 0}, {"0", 0}, {"wide", 0}};
    for (const Case& c : cases) EXPECT_EQ(vectorunits::WidthFor(c.asked), c.bits) << (c.asked ? c.asked : "(unset)");
}

TEST(Itm, PublishedPointToPointVectorsAgree)
{
    // NTIA/ITS test vectors of the ITM 1.2.2 point-to-point mode (public domain): the profiles
    // are in published_profiles.h; variability mode 12 (mobile, location variability out), so
    // the printed location percentage does not enter. Losses printed to 0.01 dB.
    struct Case {
        std::span<const float> profile;
        double spacing_m, h_tx_m, h_rx_m, epsilon, sigma_s_m, n0, f_mhz;
        int pol, climate;
        double time_pct, situation_pct, loss_db;
    };
    using namespace itm_published;
    const Case cases[] = {
        {kHeights1, kSpacing1, 10, 1, 15, 0.008, 301, 230, 1, 5, 50, 23, 207.65},
        {kHeights2, kSpacing2, 3, 1.5, 15, 0.008, 301, 480, 1, 5, 22, 22, 157.10},
        {kHeights3, kSpacing3, 15, 3, 15, 0.008, 301, 990, 0, 4, 15, 50, 178.53},
        {kHeights4, kSpacing4, 3, 5, 15, 0.008, 301, 5600, 0, 2, 90, 88, 183.26},
        {kHeights5, kSpacing5, 1.5, 10, 15, 0.008, 301, 8800, 1, 1, 23, 20, 218.91},
    };
    for (const Case& c : cases) {
        const Environment env = PublishedEnvironment(c.f_mhz, c.n0, c.epsilon, c.sigma_s_m, c.pol, c.climate);
        const auto r = itm::PointToPoint(c.profile, c.spacing_m, c.h_tx_m, c.h_rx_m, env,
                                         PublishedDeviate(c.time_pct), PublishedDeviate(c.situation_pct));
        EXPECT_NEAR(r.loss_db, c.loss_db, 0.005) << c.f_mhz << " MHz, climate " << c.climate;
    }
}

TEST(ItmLoops, PublishedProfilesGiveThePlainLoopsBitsThroughTheAvx2Kernels)
{
    // The AVX2 kernels of the profile loops stand for the plain loops and must give their bits,
    // and so must the AVX-512 kernels where the processor has them: every published profile,
    // whole and cut short by 1 to 15 posts (every remainder of the kernels' blocks of 4, 8 and
    // 16), from either end, under radio settings from VHF to SHF with low and high antennas,
    // through the plain loops and each form of kernels in one process.
    if (!itm::Avx2LoopsOnThisThread()) GTEST_SKIP() << "the processor has no AVX2, or ORBALYX_PLAIN_VECTORS is set";
    struct Settings { double h_tx_m, h_rx_m, f_mhz; int pol, climate; double time_pct, situation_pct; };
    const Settings settings[] = {
        {10, 1, 230, 1, 5, 50, 23}, {3, 1.5, 480, 1, 5, 22, 22}, {15, 3, 990, 0, 4, 15, 50},
        {150, 9, 98.1, 1, 5, 90, 50}, {1.5, 10, 8800, 1, 1, 23, 20},
    };
    using namespace itm_published;
    const std::span<const float> profiles[] = {kHeights1, kHeights2, kHeights3, kHeights4, kHeights5};
    const double spacings_m[] = {kSpacing1, kSpacing2, kSpacing3, kSpacing4, kSpacing5};
    const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    for (std::size_t k = 0; k < std::size(profiles); ++k)
        for (std::size_t cut = 0; cut < 16; ++cut)
            for (const bool reversed : {false, true}) {
                std::vector<float> z(profiles[k].begin(), profiles[k].end() - static_cast<std::ptrdiff_t>(cut));
                if (reversed) std::reverse(z.begin(), z.end());
                for (const Settings& s : settings) {
                    const Environment env = PublishedEnvironment(s.f_mhz, 301, 15, 0.008, s.pol, s.climate);
                    const auto run = [&] {
                        return itm::PointToPoint(z, spacings_m[k], s.h_tx_m, s.h_rx_m, env,
                                                 PublishedDeviate(s.time_pct), PublishedDeviate(s.situation_pct));
                    };
                    const itm::Result fast = run();
                    itm::Result avx2, plain;
                    {
                        const itm::Avx2LoopsOnlyOnThisThread avx2_loops;
                        ASSERT_FALSE(itm::Avx512LoopsOnThisThread());
                        avx2 = run();
                    }
                    {
                        const itm::PlainLoopsOnThisThread plain_loops;
                        ASSERT_FALSE(itm::Avx2LoopsOnThisThread());
                        plain = run();
                    }
                    const std::string what = "profile " + std::to_string(k + 1) + " less " + std::to_string(cut) +
                                             (reversed ? " reversed" : "") + ", " + std::to_string(s.f_mhz) + " MHz";
                    for (const itm::Result& r : {fast, avx2}) {
                        EXPECT_EQ(bits(r.loss_db), bits(plain.loss_db)) << what;
                        EXPECT_EQ(bits(r.reference_atten_db), bits(plain.reference_atten_db)) << what;
                        EXPECT_EQ(r.warning, plain.warning) << what;
                        EXPECT_EQ(r.mode, plain.mode) << what;
                    }
                }
            }
    EXPECT_TRUE(itm::Avx2LoopsOnThisThread());
}

TEST(ItmLoops, RandomPathsGiveThePlainLoopsBitsThroughEveryFormOfKernels)
{
    // 2000 reproducible random paths of 2 to 1500 points over every kind of ground the draw
    // makes, through the form of kernels the processor takes, the AVX2 kernels alone and the
    // plain loops: the same bits from each.
    if (!itm::Avx2LoopsOnThisThread()) GTEST_SKIP() << "the processor has no AVX2, or ORBALYX_PLAIN_VECTORS is set";
    const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    std::mt19937_64 rng(1759);
    for (int k = 0; k < 2000; ++k) {
        const itm_random_paths::Path p = itm_random_paths::Draw(rng);
        const auto run = [&] {
            double loss = 0;
            const int code = itm::CalcITM(static_cast<std::int16_t>(p.heights_m.size()), p.spacing_m,
                                          p.heights_m.data(), p.tx_m, p.rx_m, p.polarization, p.climate,
                                          p.permittivity, p.conductivity_s_m, p.frequency_mhz, p.refractivity_n,
                                          &p.confidence_deviate, 1, &p.reliability_deviate, 1, &loss);
            return std::pair(code, bits(loss));
        };
        const auto fast = run();
        std::pair<int, std::uint64_t> avx2, plain;
        {
            const itm::Avx2LoopsOnlyOnThisThread avx2_loops;
            avx2 = run();
        }
        {
            const itm::PlainLoopsOnThisThread plain_loops;
            plain = run();
        }
        ASSERT_EQ(fast, plain) << "path " << k << ", " << p.heights_m.size() << " points";
        ASSERT_EQ(avx2, plain) << "path " << k << ", " << p.heights_m.size() << " points";
    }
}

#if defined(__x86_64__)
TEST(ItmLoops, DecileBinsOfTheKernelAreThoseOfCountingEveryBin)
{
    // The terrain irregularity's deciles lie in the bins the AVX2 and AVX-512 kernels find by halving; they
    // must be the bins (and the counts above and below them) that counting every value into its
    // bin and walking in from either end gives, for every count of values (every remainder of
    // the kernel's 32 a chunk) and every decile, on bins spread evenly, piled into the top or
    // the bottom bin (a flat lake or plateau), or all in one bin.
    if (!itm::Avx2LoopsOnThisThread()) GTEST_SKIP() << "the processor has no AVX2, or ORBALYX_PLAIN_VECTORS is set";
    std::mt19937_64 rng(20260);
    enum Shape { kSpread, kTopHeavy, kBottomHeavy, kOneBin, kTwoEnds };
    for (int n = 1; n <= 245; ++n)
        for (const Shape shape : {kSpread, kTopHeavy, kBottomHeavy, kOneBin, kTwoEnds})
            for (int k = 1; k <= n; k += (n < 40 ? 1 : 7)) {
                alignas(32) std::uint8_t bin[256];
                const int one = static_cast<int>(rng() % 64);
                for (int i = 0; i < n; ++i) {
                    const int spread = static_cast<int>(rng() % 64);
                    const bool piled = rng() % 3 != 0;
                    switch (shape) {
                    case kSpread: bin[i] = static_cast<std::uint8_t>(spread); break;
                    case kTopHeavy: bin[i] = static_cast<std::uint8_t>(piled ? 63 : spread); break;
                    case kBottomHeavy: bin[i] = static_cast<std::uint8_t>(piled ? 0 : spread); break;
                    case kOneBin: bin[i] = static_cast<std::uint8_t>(one); break;
                    case kTwoEnds: bin[i] = static_cast<std::uint8_t>(piled ? 0 : 63); break;
                    }
                }
                std::fill(bin + n, bin + 256, std::uint8_t{0xff});
                int count[64] = {};
                for (int i = 0; i < n; ++i) ++count[bin[i]];
                int top = 63, above = 0, bottom = 0, below = 0;
                for (; above + count[top] < k; --top) above += count[top];
                for (; below + count[bottom] < k; ++bottom) below += count[bottom];
                const std::string what = std::to_string(n) + " values, shape " + std::to_string(shape) + ", k " +
                                         std::to_string(k);
                for (const bool wide : {false, true}) {
                    if (wide && !itm::Avx512LoopsOnThisThread()) continue;
                    int got_top = -1, got_above = -1, got_bottom = -1, got_below = -1;
                    if (wide) itm::model::DecileBinsAvx512(bin, n, k, got_top, got_above, got_bottom, got_below);
                    else itm::model::DecileBinsAvx2(bin, n, k, got_top, got_above, got_bottom, got_below);
                    ASSERT_EQ(got_top, top) << what << (wide ? ", AVX-512" : ", AVX2");
                    ASSERT_EQ(got_above, above) << what << (wide ? ", AVX-512" : ", AVX2");
                    ASSERT_EQ(got_bottom, bottom) << what << (wide ? ", AVX-512" : ", AVX2");
                    ASSERT_EQ(got_below, below) << what << (wide ? ", AVX-512" : ", AVX2");
                }
            }
}

namespace {

// One terminal's horizon over the posts between the terminals (z holds np + 1 heights, the ray
// starting at th0 and the horizon at the far end), by the plain loop and by the AVX2 kernel.
struct HorizonFound {
    double th, dl;
    int nearest;
};
std::pair<HorizonFound, HorizonFound> PlainAndKernelHorizons(const std::vector<float>& z, double spacing_m,
                                                             double half_curvature, double zt, double th0,
                                                             bool from_tx)
{
    const int np = static_cast<int>(z.size()) - 1;
    const double dist = np * spacing_m;
    HorizonFound plain{th0, dist, 0}, kernel{th0, dist, 0};
    if (from_tx) {
        plain.nearest =
            itm::model::SearchRay<true>(z.data(), 1, np, spacing_m, dist, half_curvature, zt, plain.th, plain.dl);
        kernel.nearest =
            itm::model::SearchRayAvx2<true>(z.data(), 1, np, spacing_m, dist, half_curvature, zt, kernel.th, kernel.dl);
    } else {
        plain.nearest =
            itm::model::SearchRay<false>(z.data(), 1, np, spacing_m, dist, half_curvature, zt, plain.th, plain.dl);
        kernel.nearest = itm::model::SearchRayAvx2<false>(z.data(), 1, np, spacing_m, dist, half_curvature, zt,
                                                          kernel.th, kernel.dl);
    }
    return {plain, kernel};
}

}  // namespace

TEST(ItmLoops, HorizonKernelFindsThePlainLoopsHorizonAmongPostsOnOneRay)
{
    // The kernel passes over the posts whose angle, bounded in floats, cannot be the largest.
    // Posts placed on one ray from the terminal (each height rounded to a float, so their
    // angles differ in the last places a float cannot tell apart), exact ties on a straight
    // slope, and a ray no post reaches: the plain loop's slope, horizon and nearest post,
    // searched from either terminal, with one, three, four or seven posts past the kernel's
    // blocks of eight, and over more posts than its first look keeps (and over seven, which the
    // plain loop takes). The ray starts far below the posts, or on the ray they stand on (the
    // nearer half a hair below it, the farther half on either side).
    if (!itm::Avx2LoopsOnThisThread()) GTEST_SKIP() << "the processor has no AVX2, or ORBALYX_PLAIN_VECTORS is set";
    const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    enum Kind { kOnRay, kAtRay, kTies, kBelowRay };
    struct Case { Kind kind; int posts; double spacing_m, half_curvature; };
    const Case cases[] = {
        {kOnRay, 9, 46.3, 5.9e-8},   {kOnRay, 37, 46.3, 5.9e-8},  {kOnRay, 414, 46.3, 5.9e-8},
        {kOnRay, 3001, 30.0, 5.9e-8}, {kOnRay, 203, 91.7, 0.0},   {kTies, 13, 1.0, 0.0},
        {kTies, 414, 1.0, 0.0},       {kTies, 2601, 1.0, 0.0},    {kBelowRay, 414, 46.3, 5.9e-8},
        {kAtRay, 414, 46.3, 5.9e-8},  {kAtRay, 3001, 30.0, 5.9e-8},
    };
    for (const Case& c : cases)
        for (const bool from_tx : {true, false}) {
            const int np = c.posts - 1;
            const double dist = np * c.spacing_m;
            const double zt = c.kind == kTies ? 0.0 : 1842.53;
            std::vector<float> z(static_cast<std::size_t>(c.posts));
            for (int i = 0; i <= np; ++i) {
                const double s = from_tx ? i * c.spacing_m : dist - i * c.spacing_m;
                // On one ray of slope -0.031 (every post a candidate), on the slope of 1 (angles
                // equal to the bit), or 5 m below that ray.
                const double ray = c.kind == kTies ? s : zt - 0.031 * s + c.half_curvature * s * s;
                float& post = z[static_cast<std::size_t>(i)];
                post = static_cast<float>(c.kind == kBelowRay ? ray - 5.0 : ray);
                // On the ray: the nearer half a hair below it.
                if (c.kind == kAtRay && 2 * (from_tx ? i : np - i) < np && post > ray)
                    post = std::nextafter(post, -HUGE_VALF);
            }
            const double th0 = c.kind == kBelowRay || c.kind == kAtRay ? -0.031 : -1e3;
            const auto [plain, kernel] = PlainAndKernelHorizons(z, c.spacing_m, c.half_curvature, zt, th0, from_tx);
            const std::string what = std::to_string(c.kind) + ", " + std::to_string(c.posts) + " posts, from the " +
                                     (from_tx ? "transmitter" : "receiver");
            EXPECT_EQ(bits(kernel.th), bits(plain.th)) << what;
            EXPECT_EQ(bits(kernel.dl), bits(plain.dl)) << what;
            EXPECT_EQ(kernel.nearest, plain.nearest) << what;
            // Ties go to the post nearest the terminal; a ray no post reaches stays as it was.
            if (c.kind == kTies) {
                EXPECT_EQ(plain.dl, c.spacing_m) << what;
            }
            if (c.kind == kBelowRay) {
                EXPECT_EQ(plain.nearest, np) << what;
                EXPECT_EQ(plain.th, th0) << what;
            }
        }
}

TEST(ItmLoops, HorizonKernelPassingOverLowPostsFindsThePlainLoopsHorizon)
{
    // The kernel passes over the stretches of posts whose angles cannot reach the largest found
    // so far. Rough ground falling away from a terminal high above it, the horizon a ridge far
    // off; from the transmitter its first post above its ray (a knoll near it) lies in such a
    // stretch; a void (no number), an infinite pit or peak, ground below sea level, every
    // remainder of the kernel's blocks of eight. And a low terminal whose horizon is a hill just
    // past a spike that stands higher but farther back within its stretch (the stretch that may
    // reach highest is not the horizon's, and the hill's may reach little above the spike). The
    // plain loop's slope, horizon and nearest post from either terminal, bit for bit.
    if (!itm::Avx2LoopsOnThisThread()) GTEST_SKIP() << "the processor has no AVX2, or ORBALYX_PLAIN_VECTORS is set";
    const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    enum Odd { kNone, kVoidFar, kVoidNear, kPit, kPeak, kBelowSea, kSpikeAndHill, kVoidStretch, kAllBelowRay };
    struct Case { int posts; Odd odd; bool knoll; };
    const Case cases[] = {
        {415, kNone, false}, {415, kNone, true},  {418, kNone, true},  {471, kNone, true}, {129, kNone, true},
        {415, kVoidFar, true}, {415, kVoidNear, true}, {415, kPit, true}, {415, kPeak, true},
        {415, kBelowSea, true}, {2049, kNone, true}, {1000, kNone, false}, {258, kSpikeAndHill, false},
        {415, kVoidStretch, false}, {415, kAllBelowRay, false},
    };
    constexpr double kSpacing = 46.3, kHalfCurvature = 5.9e-8;
    for (const Case& c : cases)
        for (const bool from_tx : {true, false}) {
            const int np = c.posts - 1;
            const double dist = np * kSpacing;
            const bool hills = c.odd == kSpikeAndHill;
            const double ground = c.odd == kBelowSea ? -60.0 : 1842.0;
            const double zt = hills ? ground + 50.0 : ground + 158.0;
            std::vector<float> z(static_cast<std::size_t>(c.posts));
            std::uint32_t draw = 2654435761u;
            for (int i = 0; i <= np; ++i) {
                draw = draw * 1664525u + 1013904223u;
                const double s = from_tx ? i * kSpacing : dist - i * kSpacing;
                const double rough = static_cast<double>(draw >> 8) / 16777216.0 * (hills ? 5.0 : 30.0);
                double h = ground + rough;
                if (!hills) {
                    // Falling 60 m a kilometre, a ridge some four fifths of the way out.
                    h -= 0.06 * s;
                    const double ridge = s - 0.8 * dist;
                    if (std::abs(ridge) < 400.0) h += 0.9 * (400.0 - std::abs(ridge)) + 0.045 * s;
                }
                // A knoll 500 m out, above the terminal's starting ray but far below the ridge's.
                if (c.knoll && std::abs(s - 500.0) < 60.0) h = zt - 25.0;
                z[static_cast<std::size_t>(i)] = static_cast<float>(h);
            }
            // The post `spacings` out from the terminal.
            const auto out = [&](int spacings) -> float& {
                return z[static_cast<std::size_t>(from_tx ? spacings : np - spacings)];
            };
            if (hills) {
                // The last post of one stretch of 64 and the first of the next: the spike's
                // stretch may reach twice its angle (at the stretch's near end), the hill's
                // its own angle, a little above the spike's.
                out(128) = static_cast<float>(zt + 300.0);
                out(129) = static_cast<float>(zt + 310.0);
            }
            const auto at = [&](double fraction) -> float& { return out(static_cast<int>(fraction * np)); };
            if (c.odd == kVoidFar) at(0.45) = NAN;
            if (c.odd == kVoidNear) at(0.02) = NAN;
            if (c.odd == kPit) at(0.3) = -HUGE_VALF;
            if (c.odd == kPeak) at(0.6) = HUGE_VALF;
            // The kernel's first stretch of 64 posts void.
            if (c.odd == kVoidStretch) std::fill(z.begin() + 1, z.begin() + 65, NAN);
            // Every post below the terminal, the ray level: none rises above it.
            if (c.odd == kAllBelowRay)
                for (float& post : z) post = std::min(post, static_cast<float>(zt - 0.1));
            // The starting ray well below the knoll: the slope to a terminal low at the far end.
            const double th0 =
                c.odd == kAllBelowRay ? 0.0 : (ground - 0.06 * dist + 9.0 - zt) / dist - kHalfCurvature * dist;
            const auto [plain, kernel] = PlainAndKernelHorizons(z, kSpacing, kHalfCurvature, zt, th0, from_tx);
            const std::string what = std::to_string(c.posts) + " posts, odd " + std::to_string(c.odd) +
                                     (c.knoll ? ", knoll" : "") + ", from the " +
                                     (from_tx ? "transmitter" : "receiver");
            EXPECT_EQ(bits(kernel.th), bits(plain.th)) << what;
            EXPECT_EQ(bits(kernel.dl), bits(plain.dl)) << what;
            EXPECT_EQ(kernel.nearest, plain.nearest) << what;
            // The ground is as meant: the horizon is the ridge's (the hill's), and from the
            // transmitter the first post above its ray is the knoll's.
            if (hills) {
                EXPECT_NEAR(plain.dl, 129 * kSpacing, 1.0) << what;
            } else if (c.odd == kAllBelowRay) {
                EXPECT_EQ(plain.th, th0) << what;
                EXPECT_EQ(plain.nearest, np) << what;
            } else if (c.odd != kPeak) {
                EXPECT_NEAR(plain.dl, 0.8 * dist, 450.0) << what;
            }
            if (from_tx && c.knoll) {
                EXPECT_NEAR(plain.nearest * kSpacing, 440.0, 50.0) << what;
            }
        }
}
#endif

TEST(Itm, PublishedAreaVectorsAgree)
{
    // NTIA/ITS test vectors of the ITM 1.2.2 area mode (public domain), losses printed to 0.1 dB.
    struct Case {
        double h_tx_m, h_rx_m, delta_h_m;
        int mdvar;
        double d_km;
        int tx_siting, rx_siting;
        double epsilon, sigma_s_m, n0, f_mhz;
        int pol, climate;
        double time_pct, location_pct, situation_pct, loss_db;
    };
    const Case cases[] = {
        {10, 1, 0, 0, 16, 0, 0, 15, 0.008, 301, 230, 0, 5, 87, 50, 50, 152.5},
        {3, 1.5, 10, 1, 10, 1, 0, 15, 0.008, 301, 450, 0, 5, 40, 28, 25, 133.0},
        {15, 3, 5, 2, 100, 2, 1, 15, 0.008, 301, 980, 1, 4, 92, 53, 97, 224.1},
        {3, 5, 20, 3, 75, 0, 1, 15, 0.008, 301, 3100, 1, 2, 50, 80, 43, 205.1},
        {1.5, 10, 45, 0, 25, 1, 2, 15, 0.008, 301, 8900, 1, 1, 70, 99, 26, 156.0},
    };
    for (const Case& c : cases) {
        const Environment env = PublishedEnvironment(c.f_mhz, c.n0, c.epsilon, c.sigma_s_m, c.pol, c.climate);
        const auto r = itm::Area(c.d_km * 1e3, c.h_tx_m, c.h_rx_m, c.delta_h_m, static_cast<Siting>(c.tx_siting),
                                 static_cast<Siting>(c.rx_siting), env, c.mdvar, PublishedDeviate(c.time_pct),
                                 PublishedDeviate(c.location_pct), PublishedDeviate(c.situation_pct));
        EXPECT_NEAR(r.loss_db, c.loss_db, 0.05) << c.f_mhz << " MHz, climate " << c.climate;
    }
}

// Expected values of the climate curves, worked out from the formulas of Hufford's "The ITS
// Irregular Terrain Model, version 1.2.2: the algorithm" (variability section) and its table of
// climate constants, independently of this code: the effective distance d_e from the smooth-earth
// horizons and d_Lx = (575.7e12 / k)^(1/3); the curve (c1 + c2 / (1 + ((d_e - x2) / x3)^2))
// (d_e / x1)^2 / (1 + (d_e / x1)^2) for the median shift V(d_e) and for sigma_T- and sigma_T+;
// the frequency factors g(f) = b1 + b2 / ((b3 ln(0.133 k))^2 + 1) on both spreads; above the
// deviate z_D, sigma_TD = sigma_T+ * bsd1 with (sigma_T+ - sigma_TD) z_D / z_T added. With
// location and situation variability out and 50 % confidence the loss at a fraction of time q
// is the median loss minus sigma_T(z_T) z_T, z_T the upper-tail deviate of q.
TEST(Itm, TimeVariabilityFollowsTheClimateCurves)
{
    // Area mode: 150 km, 200 MHz, antennas 100 m and 10 m randomly sited, Delta h 90 m, mode 23
    // (broadcast, location and situation variability out). Point-to-point: a flat profile at sea
    // level, 120 km in 100 m steps, so the effective heights are the antenna heights (60 m and
    // 8 m), 600 MHz. Confidence 50 %. A_ref is 55 dB in both, so no loss comes near the
    // compression of large gains.
    struct Case {
        bool area;
        int climate;
        double median_shift_db;  // V(d_e): the 50 % loss is free space + A_ref - V
        double change_db[4];     // loss at 1, 10, 90 and 99 % of time minus the 50 % loss
    };
    const Case cases[] = {
        {true, 1, 1.649, {-15.864, -7.941, 7.990, 14.505}},
        {true, 2, 2.942, {-31.306, -17.493, 9.891, 17.954}},
        {true, 3, 4.981, {-25.989, -12.231, 9.278, 16.842}},
        {true, 4, -2.648, {-27.875, -15.356, 11.308, 20.526}},
        {true, 5, 2.942, {-25.452, -12.740, 10.054, 18.251}},
        {true, 6, 0.753, {-24.765, -11.069, 10.110, 18.353}},
        {true, 7, 5.140, {-29.124, -13.017, 13.778, 25.010}},
        {false, 1, 1.574, {-15.655, -7.836, 7.919, 14.375}},
        {false, 2, 2.841, {-31.765, -17.750, 9.792, 17.775}},
        {false, 3, 4.812, {-25.322, -11.917, 9.087, 16.495}},
        {false, 4, -2.481, {-28.178, -15.523, 11.201, 20.333}},
        {false, 5, 2.841, {-25.948, -12.988, 10.078, 18.294}},
        {false, 6, 0.723, {-24.318, -10.869, 9.910, 17.989}},
        {false, 7, 4.966, {-28.602, -12.784, 13.604, 24.695}},
    };
    constexpr double kTimePercents[4] = {1, 10, 90, 99};
    const std::vector<float> flat(1201, 0.0f);
    for (const Case& c : cases) {
        Environment env;
        env.frequency_mhz = c.area ? 200.0 : 600.0;
        env.climate = static_cast<itm::Climate>(c.climate);
        const auto loss_at = [&](double zt) {
            return c.area ? itm::Area(150e3, 100.0, 10.0, 90.0, Siting::Random, Siting::Random, env,
                                      itm::kBroadcast + 10 + 20, zt, 0.0, 0.0)
                          : itm::PointToPoint(flat, 100.0, 60.0, 8.0, env, zt, 0.0);
        };
        const char* mode = c.area ? "area, climate " : "point-to-point, climate ";
        const itm::Result median = loss_at(0.0);
        EXPECT_NEAR(median.free_space_db + median.reference_atten_db - median.loss_db, c.median_shift_db, 0.002)
            << mode << c.climate;
        for (int i = 0; i < 4; ++i) {
            const double z = itm::UpperTailDeviate(kTimePercents[i] / 100.0);
            EXPECT_NEAR(loss_at(z).loss_db - median.loss_db, c.change_db[i], 0.002)
                << mode << c.climate << " at " << kTimePercents[i] << " %";
        }
    }
}

TEST(Itm, EffectiveHeightIsTheHeightAboveTheFittedTerrain)
{
    // A transmitter whose own ground point stands 40 m above otherwise flat, smooth ground (a
    // mast on a block; the fit of the terrain starts beyond it) has the effective height of a
    // mast 40 m taller on the flat: the model measures effective heights from the least-squares
    // line through the terrain, and on smooth ground (Delta h 0) the structural height enters
    // nowhere else. One path in line of sight, one beyond the horizon; receiver 7 m on the flat.
    struct Case { double d_km, f_mhz; };
    const Case cases[] = {{12.0, 98.1}, {85.0, 615.0}};
    for (const Case& c : cases) {
        std::vector<float> flat(static_cast<std::size_t>(c.d_km * 10.0) + 1, 35.0f);
        std::vector<float> block = flat;
        block[0] += 40.0f;
        Environment env;
        env.frequency_mhz = c.f_mhz;
        const auto on_block = itm::PointToPoint(block, 100.0, 20.0, 7.0, env, itm::UpperTailDeviate(0.9), 0);
        const auto tall = itm::PointToPoint(flat, 100.0, 60.0, 7.0, env, itm::UpperTailDeviate(0.9), 0);
        EXPECT_NEAR(on_block.loss_db, tall.loss_db, 1e-6) << c.d_km << " km";
        EXPECT_LT(on_block.loss_db, itm::PointToPoint(flat, 100.0, 20.0, 7.0, env, itm::UpperTailDeviate(0.9), 0).loss_db - 1.0)
            << c.d_km << " km";
    }
}

TEST(Itm, ModeIsTheDistanceRangeOfTheModel)
{
    // Flat ground at sea level with a 150 m ridge 20 km from the transmitter; antennas 100 m and
    // 10 m, so the smooth-earth horizon distances (4/3 earth) add up to 54.25 km. Short of that
    // the path is in the line-of-sight range although the ridge blocks it.
    struct Case { double d_km; itm::PropMode mode; };
    const Case cases[] = {{50.0, itm::PropMode::LineOfSight}, {56.0, itm::PropMode::Diffraction},
                          {600.0, itm::PropMode::Troposcatter}};
    for (const Case& c : cases) {
        std::vector<float> z(static_cast<std::size_t>(c.d_km * 10.0) + 1, 0.0f);
        std::fill(z.begin() + 199, z.begin() + 202, 150.0f);
        EXPECT_EQ(itm::PointToPoint(z, 100.0, 100.0, 10.0, Environment{}, 0, 0).mode, c.mode) << c.d_km << " km";
    }
}

TEST(Itm, ShortPathsOverSteepTerrainGiveFreeSpace)
{
    // Terrain rising hundreds of metres within a metre of a terminal, over vertically polarized
    // paths of 1 m and 100 m: the diffraction terms have no value there (the model flags the path
    // impossible) and the reference attenuation is 0, the loss free space at the median. Two
    // antennas on the ground over a 300 m path of two points likewise. None is NaN.
    struct Case { int points; double spacing_m, amplitude_m, h_tx_m, h_rx_m, f_mhz; itm::Polarization pol; };
    const Case cases[] = {
        {21, 0.05, 20.0, 10.0, 50.0, 150.0, itm::Polarization::Vertical},
        {501, 0.2, 500.0, 300.0, 10.0, 60.0, itm::Polarization::Vertical},
        {2, 300.0, 0.0, 0.0, 0.0, 100.0, itm::Polarization::Horizontal},
    };
    for (const Case& c : cases) {
        std::vector<float> h(c.points);
        for (int i = 0; i < c.points; ++i) h[i] = static_cast<float>(800.0 + c.amplitude_m * std::sin(0.3 * i) - 10.0 * i / c.points);
        Environment env;
        env.frequency_mhz = c.f_mhz;
        env.polarization = c.pol;
        const auto r = itm::PointToPoint(h, c.spacing_m, c.h_tx_m, c.h_rx_m, env, 0, 0);
        EXPECT_EQ(r.warning, itm::kImpossible) << c.points;
        EXPECT_EQ(r.reference_atten_db, 0.0) << c.points;
        EXPECT_NEAR(r.loss_db, r.free_space_db, 0.01) << c.points;
        const double z90 = itm::UpperTailDeviate(0.9);
        double table[1] = {NAN};
        itm::CalcITM(static_cast<std::int16_t>(c.points), static_cast<float>(c.spacing_m), h.data(), c.h_tx_m, c.h_rx_m,
                     static_cast<std::int16_t>(c.pol), 5, 15.0, 0.005, c.f_mhz, 301.0, &z90, 1, &z90, 1, table);
        EXPECT_TRUE(std::isfinite(table[0])) << c.points;
    }
}

TEST(Itm, NoInputTheModelTakesGivesNaN)
{
    // A seeded sweep across everything CalcITM takes: profiles of 2 to 300 points from 1 cm to
    // 2 km apart, flat, noisy or steep; antennas from the ground to 3 km; 1 MHz to 100 GHz;
    // either polarization, any ground, refractivity 0 to 900 (above about 549 N-units, or over
    // no-data heights of -9999 m, the effective earth bends upward), climates in and out of 1 to
    // 7, deviates beyond 3.1. Steep ground on vertically polarized paths under 1 km was the weak
    // spot.
    std::mt19937_64 rng(53);
    const auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };
    const auto log_uniform = [&](double a, double b) { return std::exp(uniform(std::log(a), std::log(b))); };
    int nan_count = 0;
    for (int k = 0; k < 4000; ++k) {
        const int n = 2 + static_cast<int>(uniform(0.0, 1.0) < 0.5 ? uniform(0, 12) : uniform(0, 298));
        const double spacing = log_uniform(0.01, 2000.0), rough = log_uniform(0.1, 1000);
        const double base = uniform(0.0, 1.0) < 0.1 ? -9999.0 : uniform(-100, 4000);
        const int shape = static_cast<int>(uniform(0, 3));
        std::vector<float> h(n);
        for (int i = 0; i < n; ++i)
            h[i] = static_cast<float>(shape == 0 ? base : shape == 1 ? base + uniform(-rough, rough) : base + rough * std::sin(0.3 * i));
        const auto antenna = [&] { return uniform(0.0, 1.0) < 0.4 ? uniform(0.0, 2.0) : uniform(0.0, 3000.0); };
        const double tx = antenna(), rx = antenna(), zc = uniform(-3.5, 3.5), zt = uniform(-3.5, 3.5);
        double loss = 0;
        const int code = itm::CalcITM(static_cast<std::int16_t>(n), static_cast<float>(spacing), h.data(), tx, rx,
                                      static_cast<std::int16_t>(uniform(0, 2)), static_cast<std::int16_t>(uniform(0, 9)),
                                      uniform(1, 80), log_uniform(1e-5, 5.0), log_uniform(1.0, 1e5), uniform(0, 900),
                                      &zc, 1, &zt, 1, &loss);
        if (code >= 0 && !std::isfinite(loss)) ++nan_count;
    }
    EXPECT_EQ(nan_count, 0);
}

TEST(Itm, InputsNoFormulaTakesGiveNoLoss)
{
    // Outside these the warning code grades the result; here there is no number to grade.
    struct Case { const char* what; double f_mhz, h_tx_m, n0, epsilon, sigma_s_m = 0.005; };
    const Case cases[] = {
        {"frequency 0", 0.0, 30.0, 301.0, 15.0},
        {"negative frequency", -98.1, 30.0, 301.0, 15.0},
        // NTIA's reference code refuses a frequency outside 20 to 20,000 MHz as an error.
        {"frequency below the model's", 19.99, 30.0, 301.0, 15.0},
        {"frequency above the model's", 20000.5, 30.0, 301.0, 15.0},
        {"negative antenna height", 100.0, -2.0, 301.0, 15.0},
        {"no refractivity", 100.0, 30.0, NAN, 15.0},
        {"no permittivity", 100.0, 30.0, 301.0, NAN},
        // Nor does it take a refractivity outside 250 to 400, a permittivity below 1 or a
        // conductivity not above 0.
        {"refractivity below the model's", 100.0, 30.0, 249.9, 15.0},
        {"refractivity above the model's", 100.0, 30.0, 400.1, 15.0},
        {"permittivity below free space's", 100.0, 30.0, 301.0, 0.99},
        {"no conductivity", 100.0, 30.0, 301.0, 15.0, 0.0},
        {"negative conductivity", 100.0, 30.0, 301.0, 15.0, -0.005},
    };
    for (const Case& c : cases) {
        const std::vector<float> h(101, 200.0f);
        Environment env;
        env.frequency_mhz = c.f_mhz;
        env.refractivity_n = c.n0;
        env.permittivity = c.epsilon;
        env.conductivity_s_m = c.sigma_s_m;
        const auto r = itm::PointToPoint(h, 200.0, c.h_tx_m, 10.0, env, 0, 0);
        EXPECT_EQ(r.warning, itm::kImpossible) << c.what;
        EXPECT_EQ(r.loss_db, 0.0) << c.what;
        EXPECT_EQ(itm::Area(50e3, c.h_tx_m, 10.0, 90.0, Siting::Random, Siting::Random, env, itm::kBroadcast, 0, 0, 0)
                      .loss_db,
                  0.0)
            << c.what;
        const double zero = 0.0;
        double out = -7.0;
        EXPECT_EQ(itm::CalcITM(101, 200.0f, h.data(), c.h_tx_m, 10.0, 0, 5, c.epsilon, c.sigma_s_m, c.f_mhz, c.n0, &zero,
                               1, &zero, 1, &out), -1) << c.what;
        EXPECT_EQ(out, -7.0) << c.what;
    }
    // The ends of the model's frequencies give a loss.
    for (const double f : {itm::kFrequency_MHz.least, itm::kFrequency_MHz.most}) {
        const std::vector<float> h(101, 200.0f);
        Environment env;
        env.frequency_mhz = f;
        const auto r = itm::PointToPoint(h, 200.0, 30.0, 10.0, env, 0, 0);
        EXPECT_NE(r.warning, itm::kImpossible) << f;
        EXPECT_GT(r.loss_db, 0.0) << f;
    }
    // So do the ends of its refractivity and ground (the refractivity at the path's elevation,
    // below the surface value, may still be graded impossible).
    struct End { double n0, epsilon, sigma_s_m; };
    const End ends[] = {
        {itm::kRefractivity_N.least, 15.0, 0.005}, {itm::kRefractivity_N.most, 15.0, 0.005},
        {301.0, itm::kPermittivity.least, 0.005},  {301.0, 15.0, 1e-6},
    };
    for (const End& e : ends) {
        const std::vector<float> h(101, 200.0f);
        Environment env;
        env.refractivity_n = e.n0;
        env.permittivity = e.epsilon;
        env.conductivity_s_m = e.sigma_s_m;
        const auto r = itm::PointToPoint(h, 200.0, 30.0, 10.0, env, 0, 0);
        EXPECT_GT(r.loss_db, 0.0) << "N " << e.n0 << ", eps " << e.epsilon << ", sigma " << e.sigma_s_m;
    }
}

TEST(Itm, ReorganisedProfileAnalysisGivesTheEarlierLosses)
{
    // The losses of 240 reproducible random paths as the model gave them before the profile
    // analysis was reorganised for speed (the selection of the interdecile range of the terrain,
    // the horizon search passing over posts below both rays, the sums of the fits taken side by
    // side, the samples of the terrain stepped from their positions): the same samples, deciles,
    // horizons and fits give the same losses.
    static constexpr double kBefore[240] = {
        195.72654168434269, 194.74409888187319, 200.23881034332811, 54.959230285131859,
        106.71948822586643, 147.29153227599517, 235.44111299064036, 163.93896186377003,
        169.89855938959141, 124.04346714753625, 92.075608073503119, 260.74753223975893,
        258.54886821185619, 271.24643103297024, 91.29254716773103, 149.21309134196787,
        216.61531697766685, 202.27006230833317, 195.86199443443877, 136.77525843270746,
        105.58878746940596, 98.471263819589339, 108.38139641459551, 123.42541573914991,
        198.2605560863027, 82.38431059485535, 72.883692767892512, 139.24030249134432,
        203.32154926649392, 155.49598080243604, 244.56004710081046, 110.00496729767438,
        214.13917180974738, 124.39436722048538, 219.83083589067377, 191.08300312198949,
        66.647276008877768, 75.248949376360144, 230.99838684093416, 182.69299128475012,
        150.94648917428134, 204.98537651912079, 175.50506784203736, 172.0891601268043,
        201.65975935057776, 163.49362665115927, 230.79513758135926, 83.024981692995368,
        152.72696300235324, 235.16002690963063, 140.67478436498126, 226.91291789298987,
        56.445683025512444, 230.93119214621939, 82.100004652441655, 167.65379154984527,
        185.43317313788023, 256.63595375488285, 215.26085034394197, 137.77362171551982,
        200.0618228115668, 181.5820187846227, 289.84448974633733, 245.85303919878504,
        136.83522735619786, 38.329556372624843, 209.86087581280853, 123.31759801711024,
        128.90185517168629, 163.42049999784768, 321.34470304967726, 243.69860146333031,
        91.75740737981144, 40.191155671230483, 106.69756684975283, 130.3801023349921,
        183.87799086180019, 190.88128885478591, 151.05331694804636, 280.35004328763921,
        76.885905614348445, 98.568517979163104, 168.87251315217335, 154.1075455670067,
        113.94131901645621, 93.607955405634712, 253.27217806587308, 187.59614962256484,
        143.75108821709921, 175.43971978743963, 181.12735266270431, 194.55173874719114,
        179.35956164181994, 199.76089815202445, 144.73467137368297, 206.71089502223475,
        181.89119078564065, 181.16345372068628, 257.84063152444492, 231.40929064778459,
        122.67310939256298, 119.94764620857963, 127.60204188748583, 215.93789376071356,
        153.03781395871704, 329.98942782599511, 129.60821013292139, 197.04230429839501,
        117.31492547308405, 90.608572260974867, 153.1501910535938, 249.42736076102895,
        219.46899232443479, 114.76799749073481, 133.47495604659687, 225.47066331511797,
        129.73680801271095, 152.79878580352889, 135.28198862099256, 235.78753128155415,
        273.0056505591898, 275.2280175274874, 176.9704371382021, 126.12107826523939,
        180.21766357361818, 135.8712810105522, 142.18394739292847, 119.21381298252314,
        206.79569216179087, 219.28905641048135, 117.91339151737695, 128.87357190312403,
        112.31034626482638, 97.36249994505458, 110.07023184936897, 112.34935123617102,
        214.65931628290485, 34.785224457584476, 156.93924918139945, 78.239124566869933,
        210.24867509453941, 193.94047132440062, 194.68221051852851, 127.51323361098946,
        185.34639308061833, 64.538396324217175, 193.508790714604, 268.1704641943827,
        116.49665456009819, 89.101771476279254, 168.67083064006101, 95.703322530183016,
        139.59459451279741, 156.61322047338243, 175.07308560620095, 108.03249106021465,
        198.00820949147996, 180.80242273366432, 261.37244006849505, 135.17523880353593,
        167.07543812177397, 155.67216223670894, 106.34540839912336, 162.72893982603,
        97.201070895219672, 130.52952696045753, 159.39879096425096, 150.92096011384626,
        96.011094299501281, 172.49093711579735, 125.43320660126552, 97.074236043012334,
        149.0417215514633, 154.72430793572471, 224.76514711247825, 135.18750217602681,
        156.37736205077874, 104.76358442793536, 173.58151786457893, 108.16428975966542,
        281.89179151215717, 139.86646093599393, 116.133998379997, 157.51275044312266,
        103.96795044187991, 177.28258936519509, 78.321753203276387, 166.71879032314837,
        257.41110657400691, 218.26774830150651, 115.85044993159195, 213.45532417243746,
        172.89483647544506, 80.217712259341553, 141.87460835457219, 116.79637920625058,
        110.56574747205208, 134.94141179799013, 205.87711754366589, 109.21867484979518,
        186.48678196461594, 162.43945217688599, 182.92273851367253, 68.421637402553017,
        117.83233809194383, 273.58064095199404, 244.17044636572351, 166.41153625231635,
        231.03604543966469, 156.99024431863455, 113.58953233198011, 164.55909541865935,
        264.11779155427155, 144.06618057637442, 159.85507879936026, 134.02587565033869,
        177.92342510220442, 164.64586832243489, 103.06729623427512, 250.56619222950982,
        185.73278893150291, 114.16661046740913, 72.348368740610027, 272.59549729280809,
        228.26664088549691, 134.97522244426278, 252.82449429731184, 127.31055424584927,
        64.084627962384715, 277.88583421342145, 49.161835554967439, 36.701208956707177,
        84.333201497465467, 167.9897420348849, 219.73661305535498, 143.32100274894694,
        311.32658317059611, 106.89424593604197, 248.15933120200174, 134.7736650872732,
    };
    std::mt19937_64 rng(57);
    for (int k = 0; k < 240; ++k) {
        const itm_random_paths::Path p = itm_random_paths::Draw(rng);
        double loss = 0;
        itm::CalcITM(static_cast<std::int16_t>(p.heights_m.size()), p.spacing_m, p.heights_m.data(), p.tx_m, p.rx_m,
                     p.polarization, p.climate, p.permittivity, p.conductivity_s_m, p.frequency_mhz, p.refractivity_n,
                     &p.confidence_deviate, 1, &p.reliability_deviate, 1, &loss);
        EXPECT_NEAR(loss, kBefore[k], 1e-9) << "path " << k << ", " << p.heights_m.size() << " points";
    }
}

TEST(Itm, ProfilesOfFewHeightsGiveTheEarlierLosses)
{
    // Profiles whose heights take only a few values, where the deviations about the fitted line
    // crowd together (one tall spike a third of the way along, a post in every 17 raised, a step
    // past the middle, three levels a tenth of a millimetre apart, one deep pit), so that both
    // deciles of Delta h come from the same narrow band: the losses the model gave before its
    // profile analysis was reorganised. 92 m spacing, antennas 50 m and 9 m, 98.1 MHz vertical.
    struct Case { int points, kind; double loss_db; int warning; };
    const Case cases[] = {
        {500, 0, 245.19622142445826, 0}, {500, 1, 159.42380634468716, 3}, {1201, 2, 167.70048657003517, 0},
        {101, 3, 103.86823289347294, 0}, {40, 4, 88.807513137393912, 0},
    };
    const double zero = 0.0;
    for (const Case& c : cases) {
        std::vector<float> z(static_cast<std::size_t>(c.points), 100.0f);
        for (int i = 0; i < c.points; ++i) {
            if (c.kind == 0 && i == c.points / 3) z[i] = 3000.0f;
            if (c.kind == 1 && i % 17 == 0) z[i] = 900.0f;
            if (c.kind == 2) z[i] = 100.0f + 1e-4f * static_cast<float>(i % 3);
            if (c.kind == 3 && i > c.points / 2) z[i] = 140.0f;
            if (c.kind == 4 && i == c.points / 3) z[i] = -400.0f;
        }
        double loss = 0;
        const int warning = itm::CalcITM(static_cast<std::int16_t>(c.points), 92.0f, z.data(), 50.0, 9.0, 1, 5, 15.0,
                                         0.005, 98.1, 301.0, &zero, 1, &zero, 1, &loss);
        EXPECT_NEAR(loss, c.loss_db, 1e-9) << "kind " << c.kind << ", " << c.points << " points";
        EXPECT_EQ(warning, c.warning) << "kind " << c.kind << ", " << c.points << " points";
    }
}

TEST(Itm, StepsOfTheTerrainSamplesGiveTheEarlierLosses)
{
    // The samples of the terrain that Delta h is taken from, stepped a post or more apart (steps of
    // 1 to 2, 2 to 4, 4 to 8 and 8 to 16 posts) from a first sample whose place is a whole number
    // of the step's last binary place, or that becomes one only one, seven or ten samples on; with
    // the last sample on the receiver's own post (an antenna at 0 m); and steps of half a post to
    // a post, and under half a post: the losses the model gave before the stepping was
    // reorganised. Rough ground from an integer hash, in quarter metres.
    struct Case { int points; float spacing_m; double tx_m, rx_m, loss_db; };
    const Case cases[] = {
        {60, 30.0f, 2.3, 1.7, 95.930923199594957},    {501, 30.0f, 5.1, 1.7, 132.73294503416628},
        {1300, 30.0f, 5.1, 1.7, 147.00610659074164},  {2400, 30.0f, 9.0, 1.7, 220.24330906738601},
        {501, 92.6f, 5.1, 1.7, 150.73424467536529},   {2400, 30.0f, 2.3, 1.7, 199.69584644401999},
        {60, 250.0f, 2.3, 1.7, 136.84191688580373},   {150, 92.6f, 5.1, 1.7, 135.47154678368989},
        {60, 30.0f, 9.0, 0.0, 91.678236326214005},    {501, 92.6f, 5.1, 0.0, 105.235261948423},
        {60, 30.0f, 37.7, 1.7, 80.793686146903028},   {18, 92.6f, 9.0, 1.7, 92.557135427702065},
    };
    const double zero = 0.0;
    for (const Case& c : cases) {
        std::vector<float> z(static_cast<std::size_t>(c.points));
        std::uint32_t x = 12345u + static_cast<std::uint32_t>(static_cast<int>((c.tx_m + c.rx_m) * 10));
        int walk = 1200;
        for (float& h : z) {
            x = x * 1664525u + 1013904223u;
            walk += static_cast<int>(x >> 28) - 7;
            h = static_cast<float>(walk + static_cast<int>((x >> 20) & 63)) * 0.25f;
        }
        double loss = 0;
        itm::CalcITM(static_cast<std::int16_t>(c.points), c.spacing_m, z.data(), c.tx_m, c.rx_m, 1, 5, 15.0, 0.005, 98.1,
                     301.0, &zero, 1, &zero, 1, &loss);
        EXPECT_NEAR(loss, c.loss_db, 1e-9) << c.points << " points of " << c.spacing_m << " m";
    }
}

TEST(Itm, PostsJustAboveOrBelowATerminalsRayGiveTheEarlierLosses)
{
    // A post a fraction of a millimetre above a terminal's ray over an earlier horizon becomes
    // the horizon, one as far below does not: 401 posts of 30 m at 100 m (a 115 m post 5 posts
    // out so that the transmitter's first horizon lies near it), a 150 m hill 20 posts from the
    // terminal and a post 60 from it set delta above or below the ray from the terminal over the
    // hill (curved with the earth of the profile's system elevation). The losses the model gave
    // before its horizon search passed over posts well below the ray; a post within a hair of
    // the ray must still be held against it.
    struct Case { bool from_receiver; double delta_m, loss_db; };
    const Case cases[] = {
        {false, 5e-4, 145.82697240265557}, {false, -5e-4, 143.6541869702844},
        {false, 5e-5, 145.82692312421636}, {false, 2e-3, 145.82713451545044},
        {true, 5e-4, 148.44448665486385},  {true, -5e-4, 146.54637831092163},
        {true, 5e-5, 148.44445261164552},  {true, 2e-3, 148.44459728789764},
    };
    constexpr int kIntervals = 400;
    constexpr double kSpacing = 30.0, kTx = 10.0, kRx = 9.0;
    const double zero = 0.0;
    for (const Case& c : cases) {
        std::vector<float> z(kIntervals + 1, 100.0f);
        const int hill = c.from_receiver ? kIntervals - 20 : 20, post = c.from_receiver ? kIntervals - 60 : 60;
        z[5] = 115.0f;
        z[hill] = 150.0f;
        // The post's own height moves the system elevation a little: placed three times over.
        for (int round = 0; round < 3; ++round) {
            const int skip = kIntervals / 10;
            double sum = 0;
            for (int i = skip; i <= kIntervals - skip; ++i) sum += z[i];
            const double ns = 301.0 * std::exp(-sum / (kIntervals - 2 * skip + 1) / 9460.0);
            const double half_curvature = 0.5 * 157e-9 * (1.0 - 0.04665 * std::exp(ns / 179.3));
            const double zt = c.from_receiver ? z[kIntervals] + kRx : z[0] + kTx;
            const double s_hill = (c.from_receiver ? kIntervals - hill : hill) * kSpacing;
            const double s_post = (c.from_receiver ? kIntervals - post : post) * kSpacing;
            const double ray = zt + (z[hill] - zt) * s_post / s_hill + half_curvature * s_post * (s_post - s_hill);
            z[post] = static_cast<float>(ray + c.delta_m);
        }
        double loss = 0;
        itm::CalcITM(kIntervals + 1, static_cast<float>(kSpacing), z.data(), kTx, kRx, 1, 5, 15.0, 0.005, 98.1, 301.0,
                     &zero, 1, &zero, 1, &loss);
        EXPECT_NEAR(loss, c.loss_db, 1e-9) << (c.from_receiver ? "receiver" : "transmitter") << " side, " << c.delta_m
                                           << " m";
    }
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
    // The ridge blocks the path, but 45 km is short of the smooth-earth horizon distances of the
    // effective heights (at least sqrt(2 * 8493 km * 60 m) + sqrt(2 * 8493 km * 20 m) = 50.3 km),
    // so the model takes the attenuation from its line-of-sight range.
    EXPECT_EQ(r.mode, itm::PropMode::LineOfSight);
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

TEST(Itm, NonFiniteHeightAnywhereGivesNoLoss)
{
    // A NaN or infinite height at the transmitter, among the first posts, deep inside the
    // profile or among the last (which a check of several heights at a time takes apart from
    // the rest), on either side of both bounds of the tenth left off each end of the mean height
    // (posts 49 | 50 and 452 | 453 of 503), while the largest finite heights are fine.
    const double zero = 0.0;
    const float bad_values[] = {NAN, INFINITY, -INFINITY};
    const int places[] = {0, 1, 6, 49, 50, 257, 452, 453, 498, 500, 502};
    for (const float bad : bad_values)
        for (const int at : places) {
            std::vector<float> z = Hills(502);
            z[static_cast<std::size_t>(at)] = bad;
            double loss = -7.0;
            EXPECT_EQ(itm::CalcITM(503, 90.0f, z.data(), 100, 9, 1, 5, 15, 0.005, 98.1, 301, &zero, 1, &zero, 1, &loss), -1)
                << bad << " at " << at;
            EXPECT_EQ(loss, -7.0) << bad << " at " << at;
            EXPECT_EQ(itm::PointToPoint(z, 90.0, 100.0, 9.0, Environment{}, 0, 0).warning, itm::kImpossible)
                << bad << " at " << at;
        }
    std::vector<float> z = Hills(502);
    z[131] = 3.4e38f;
    z[132] = -3.4e38f;
    EXPECT_NE(itm::PointToPoint(z, 90.0, 100.0, 9.0, Environment{}, 0, 0).warning, itm::kImpossible);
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

TEST(Itm, EachRadioSettingChangedAloneTakesEffect)
{
    // Calls in a row that change one setting at a time (as a study of several stations does)
    // give what the same call gives on a thread that has made no call before.
    // changes: whether the loss differs from the one before (no ground conductivity, signed or not,
    // is a ground the model gives no loss for, and a real ground after it its own loss).
    struct Settings { std::int16_t pol, climate; double epsilon, sigma, f_mhz; bool changes; };
    const Settings row[] = {
        {0, 5, 15.0, 0.005, 600.0, true}, {1, 5, 15.0, 0.005, 600.0, true}, {1, 5, 15.0, 0.03, 600.0, true},
        {1, 5, 81.0, 0.03, 600.0, true},  {1, 5, 81.0, 0.03, 98.1, true},   {1, 7, 81.0, 0.03, 98.1, true},
        {1, 7, 81.0, -0.0, 98.1, true},   {1, 7, 81.0, 0.0, 98.1, false},   {0, 7, 81.0, 0.0, 98.1, false},
        {0, 7, 81.0, 0.03, 98.1, true},
    };
    const std::vector<float> h = Hills(500);
    const double zero[1] = {0.0};
    const auto loss = [&](const Settings& s) {
        double l = 0;
        itm::CalcITM(501, 90.0f, h.data(), 120.0, 10.0, s.pol, s.climate, s.epsilon, s.sigma, s.f_mhz, 301.0, zero, 1,
                     zero, 1, &l);
        return l;
    };
    std::vector<double> fresh(std::size(row));
    for (std::size_t i = 0; i < std::size(row); ++i) std::jthread([&, i] { fresh[i] = loss(row[i]); }).join();
    for (std::size_t i = 0; i < std::size(row); ++i) EXPECT_EQ(loss(row[i]), fresh[i]) << "settings " << i;
    for (std::size_t i = 1; i < std::size(row); ++i)
        EXPECT_EQ(fresh[i] != fresh[i - 1], row[i].changes) << "settings " << i;
}

}  // namespace
