// Terrain irregularity Delta h (Hufford's dlthx): the interdecile range of the terrain's heights
// about their least-squares line, from up to 247 samples between two distances along the
// profile, corrected for the length of the range.
#include "platform/itm/itm_avx512.h"
#include "platform/itm/itm_model.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>

namespace itm::model {
namespace {

constexpr int kMostSamples = 10 * 25 - 5;

// 2^e for -1022 <= e <= 1023, set by its exponent bits (what ldexp(1, e) gives, without the
// library call and its checks for the general case).
double PowerOfTwo(int e) { return std::bit_cast<double>(static_cast<std::uint64_t>(1023 + e) << 52); }

// The binary exponent b of a positive normal x, 2^(b - 1) <= x < 2^b (as frexp gives it), read
// from its exponent bits.
int Binade(double x) { return static_cast<int>((std::bit_cast<std::uint64_t>(x) >> 52) & 0x7ff) - 1022; }

// Samples 1..count past a sample at post z[0] whose fraction is g, each the step further on, all
// in units u of 2^-shift spacings (shift <= 52): at_1 = g + step + 2^shift - 1 in units. A
// sample at q = at - (2^shift - 1) lies p = ceil(q / 2^shift) posts on, the fraction
// q - 2^shift p (in (-2^shift, 0], +0 when q is a whole number of spacings) before that post.
void SampleWholeSteps(const float* z_m, std::int64_t at_1, std::int64_t step_units, int shift, float* s_m, int count)
{
    const std::int64_t low_mask = (std::int64_t{1} << shift) - 1;
    const double unit = PowerOfTwo(-shift);
    // The fraction made a double exactly by setting its units as the low bits of 2^52 and taking
    // off 2^52 + 2^shift - 1 (quicker than converting the whole number).
    const double offset = 0x1p52 + static_cast<double>(low_mask);
    for (int j = 0; j < count; ++j) {
        const std::int64_t at = at_1 + j * step_units;
        const std::int64_t k = at >> shift;
        const double units = std::bit_cast<double>(static_cast<std::uint64_t>(at & low_mask) | 0x4330000000000000u);
        const double g = (units - offset) * unit;
        s_m[j] = static_cast<float>(z_m[k] + (z_m[k] - z_m[k - 1]) * g);
    }
}

// The n samples of the terrain that Delta h is taken from: sample j lies x0 + j step spacings
// past post k0 (-1 <= x0 <= 0), interpolated between the posts on either side of it, in single
// precision as the model takes them. The model steps the samples by a running fraction xf
// (-1 <= xf <= 0) of a spacing before the post it interpolates from: the step is added to it
// and the posts passed taken off, in the order and roundings of its own loop.
// With a step of a spacing or more, once xf is a whole number of the step's last place u, every
// later value of the loop is one too, and none is larger than the step in size, so each fits in
// the 53 bits of a double: no addition or subtraction of the loop rounds. The position of each
// later sample is then a whole number of u that the loop's sums give exactly, so the posts
// passed and the fraction left come from it directly, without the sample before. Until xf is
// such a number (a first sample that the step's binade does not hold), for steps under a
// spacing, and where the last samples reach the receiver's post, the model's loop runs as it is.
void SampleProfile(const Profile& pf, int k0, double x0, double step, int n, float* s_m)
{
    const int np = pf.intervals;
    const float* z_m = pf.z_m;
    const int binade = Binade(step);  // step in [2^(binade - 1), 2^binade)
    const int shift = 53 - binade;    // one spacing is 2^shift of u
    bool may_run_whole = step >= 1.0 && shift >= 1;
    const double per_post = PowerOfTwo(shift);
    double xf = x0;
    int k = k0;
    for (int j = 0; j < n; ++j) {
        int m = 0;
        while (xf > m && k + m < np) ++m;
        xf -= m;
        k += m;
        s_m[j] = static_cast<float>(z_m[k] + (z_m[k] - z_m[k - 1]) * xf);
        if (may_run_whole && j + 1 < n) {
            const double g_units = xf * per_post;  // exact: a power of two
            const std::int64_t g_whole = static_cast<std::int64_t>(g_units);
            if (static_cast<double>(g_whole) == g_units) {
                // Positions in u past post k, less one u, plus one spacing: their whole
                // spacings are the posts passed, counted up (never below 0 from here on, as
                // xf >= -1 and the step is a spacing or more).
                const std::int64_t one = std::int64_t{1} << shift;
                const std::int64_t step_units = static_cast<std::int64_t>(step * per_post);
                const std::int64_t last = g_whole + (n - 1 - j) * step_units + (one - 1);
                if (k + (last >> shift) <= np) {
                    const std::int64_t at_1 = g_whole + step_units + (one - 1);
#if defined(__x86_64__)
                    if (pf.loops != Loops::Plain) {  // no AVX-512 form: gathers would gain nothing
                        SampleWholeStepsAvx2(z_m + k, at_1, step_units, shift, s_m + j + 1, n - 1 - j);
                        return;
                    }
#endif
                    SampleWholeSteps(z_m + k, at_1, step_units, shift, s_m + j + 1, n - 1 - j);
                    return;
                }
                may_run_whole = false;
            }
        }
        xf += step;
    }
}

// The deviations dev[j] = s[j] - (z0 + j slope) of the samples s[0..n) from their line, and their
// smallest and largest. The extremes are kept in eight running sets (set k takes the samples k,
// k + 8, ...), joined pairwise at the end, then the samples left over one by one: the order of
// the AVX2 kernel's comparisons, which keeps the same one of two equal extremes (-0 and +0).
void Deviations(const float* s_m, int n, double z0_m, double slope_m, double* dev_m, double& lo_m, double& hi_m)
{
    double lo[8], hi[8];
    std::fill(lo, lo + 8, HUGE_VAL);
    std::fill(hi, hi + 8, -HUGE_VAL);
    double jk[8];  // the abscissae of the eight samples in hand
    for (int k = 0; k < 8; ++k) jk[k] = k;
    int j = 0;
    for (; j + 8 <= n; j += 8)
#pragma GCC unroll 8
        for (int k = 0; k < 8; ++k) {
            const double d = s_m[j + k] - (z0_m + jk[k] * slope_m);
            jk[k] += 8.0;
            dev_m[j + k] = d;
            lo[k] = d < lo[k] ? d : lo[k];
            hi[k] = d > hi[k] ? d : hi[k];
        }
    for (int k = 0; k < 4; ++k) {
        lo[k] = lo[k + 4] < lo[k] ? lo[k + 4] : lo[k];
        hi[k] = hi[k + 4] > hi[k] ? hi[k + 4] : hi[k];
    }
    lo_m = std::min(std::min(lo[0], lo[1]), std::min(lo[2], lo[3]));
    hi_m = std::max(std::max(hi[0], hi[1]), std::max(hi[2], hi[3]));
    FinishDeviations(s_m, j, n, z0_m, slope_m, dev_m, lo_m, hi_m);
}

// The value that lies r-th (from 0) of v[0..n) in the order `first` (the value a selection
// gives, though of a +0 and a -0 either may come out; v's order is lost). A bin holds a few
// values: those are sorted by insertion, which costs less than a selection's partitions; a
// crowded bin is selected from.
template <typename First>
double Select(double* v, int n, int r, First first)
{
    if (n > 16) {
        std::nth_element(v, v + r, v + n, first);
        return v[r];
    }
    for (int i = 1; i < n; ++i) {
        const double x = v[i];
        int j = i;
        for (; j > 0 && first(x, v[j - 1]); --j) v[j] = v[j - 1];
        v[j] = x;
    }
    return v[r];
}

// The k-th largest and the k-th smallest of v[0..n) (1 <= k <= n; lo and hi its smallest and
// largest), the same values a full selection gives. Each value is first put in one of 64 equal
// bins between the smallest and the largest (the bin number never falls as the value rises, so
// the bins keep the order); counting down from the top bin and up from the bottom one finds the
// bin that holds each wanted value (the AVX2 kernel finds the same bins by halving the range of
// bins, counting the values at or above a bin 32 at a time), and only the few values in it are
// left to select from. A
// pass over all values with a branch per value would mostly guess wrong on a rough profile; the
// binning runs without branches.
void DecileValuesFromBothEnds(const double* v, int n, int k, double lo, double hi, Loops loops, double& kth_largest,
                              double& kth_smallest)
{
    constexpr int kBins = 64;
    // Slightly under 64 bins to the spread, so that the largest value falls in the last bin
    // after rounding too.
    const double scale = (kBins - 0.5) / (hi - lo);
    if (!(hi > lo) || !std::isfinite(scale) || n > kMostSamples) {
        // All values equal (or a spread too narrow to divide): a plain selection.
        std::array<double, kMostSamples> all;
        const int m = std::min(n, static_cast<int>(all.size()));
        std::copy(v, v + m, all.begin());
        std::nth_element(all.begin(), all.begin() + (k - 1), all.begin() + m, std::greater<>());
        kth_largest = all[k - 1];
        std::nth_element(all.begin(), all.begin() + (k - 1), all.begin() + m, std::less<>());
        kth_smallest = all[k - 1];
        return;
    }
    // Bin numbers (padded with a bin that is never wanted to the whole 256 the AVX2 kernels
    // read).
    alignas(32) std::array<std::uint8_t, 256> bin;
    int i = 0;
#if defined(__x86_64__)
    if (loops == Loops::Avx512) i = BinNumbersAvx512(v, n, lo, scale, bin.data());
    else if (loops == Loops::Avx2) i = BinNumbersAvx2(v, n, lo, scale, bin.data());
#else
    (void)loops;
#endif
    // Sixteen at a time, which the compiler converts side by side.
    for (; i + 16 <= n; i += 16)
        for (int q = 0; q < 16; ++q) bin[i + q] = static_cast<std::uint8_t>(static_cast<int>((v[i + q] - lo) * scale));
    for (; i < n; ++i) bin[i] = static_cast<std::uint8_t>(static_cast<int>((v[i] - lo) * scale));
    std::fill(bin.begin() + n, bin.end(), std::uint8_t{0xff});
    // The bins of the wanted values, and how many values lie above the top one and below the
    // bottom one.
    int top = kBins - 1, above = 0;
    int bottom = 0, below = 0;
#if defined(__x86_64__)
    if (loops == Loops::Avx512) {
        DecileBinsAvx512(bin.data(), n, k, top, above, bottom, below);
    } else if (loops == Loops::Avx2) {
        DecileBinsAvx2(bin.data(), n, k, top, above, bottom, below);
    } else
#endif
    {
        // Each bin's count, kept in four interleaved tables so that neighbouring values in one
        // bin do not wait on each other's count; bytes hold the counts, as no more than 245
        // values come this far (the check above).
        alignas(32) std::array<std::array<std::uint8_t, kBins>, 4> count{};
        for (i = 0; i + 4 <= n; i += 4) {
            ++count[0][bin[i]];
            ++count[1][bin[i + 1]];
            ++count[2][bin[i + 2]];
            ++count[3][bin[i + 3]];
        }
        for (; i < n; ++i) ++count[0][bin[i]];
        // The four tables added once (no count exceeds n, so none overflows).
        for (int b = 0; b < kBins; ++b)
            count[0][b] = static_cast<std::uint8_t>(count[0][b] + count[1][b] + count[2][b] + count[3][b]);
        // Counting down from the top bin and up from the bottom one.
        const auto in_bin = [&](int b) { return int{count[0][b]}; };
        for (; above + in_bin(top) < k; --top) above += in_bin(top);
        for (; below + in_bin(bottom) < k; ++bottom) below += in_bin(bottom);
    }
    // The values of the top bin and those of the bottom bin (both may be one bin), in the order
    // of v.
    // (Room for the seven values the AVX-512 kernel may write past the last it picks.)
    std::array<double, kMostSamples + 8> pick_top, pick_bottom;
    int n_pick_top = 0, n_pick_bottom = 0;
#if defined(__x86_64__)
    if (loops == Loops::Avx512) {
        PickBinsAvx512(bin.data(), n, top, bottom, v, pick_top.data(), pick_bottom.data(), n_pick_top, n_pick_bottom);
    } else if (loops == Loops::Avx2) {
        PickBinsAvx2(bin.data(), n, top, bottom, v, pick_top.data(), pick_bottom.data(), n_pick_top, n_pick_bottom);
    } else
#endif
    {
        // Eight bin numbers a word (bin holds whole eights), the bytes equal to the wanted bin
        // found in one step: few words hold any.
        const auto bytes_equal = [](std::uint64_t word, int wanted) {
            const std::uint64_t t = word ^ (0x0101010101010101u * static_cast<std::uint8_t>(wanted));
            return ~(((t & 0x7f7f7f7f7f7f7f7fu) + 0x7f7f7f7f7f7f7f7fu) | t) & 0x8080808080808080u;
        };
        static_assert(std::endian::native == std::endian::little, "bin i is the byte i of a word");
        for (i = 0; i < n; i += 8) {
            std::uint64_t word;
            std::memcpy(&word, bin.data() + i, sizeof word);
            for (std::uint64_t hit = bytes_equal(word, top); hit; hit &= hit - 1)
                pick_top[n_pick_top++] = v[i + std::countr_zero(hit) / 8];
            for (std::uint64_t hit = bytes_equal(word, bottom); hit; hit &= hit - 1)
                pick_bottom[n_pick_bottom++] = v[i + std::countr_zero(hit) / 8];
        }
    }
    kth_largest = Select(pick_top.data(), n_pick_top, k - above - 1, std::greater<>());
    kth_smallest = Select(pick_bottom.data(), n_pick_bottom, k - below - 1, std::less<>());
}

}  // namespace

double TerrainIrregularity(const Profile& pf, double x1_m, double x2_m)
{
    const double xa = x1_m / pf.spacing_m;
    const double xb = x2_m / pf.spacing_m;
    if (xb - xa < 2.0) return 0.0;
    int ka = static_cast<int>(0.1 * (xb - xa + 8.0));
    ka = std::min(std::max(4, ka), 25);
    const int n = 10 * ka - 5;
    const double sn = n - 1;
    std::array<float, kMostSamples> s_m;
    const double step = (xb - xa) / sn;
    const int k0 = static_cast<int>(xa + 1.0);
    const double x0 = xa - k0;  // in [-1, 0]: sample 0 lies between posts k0 - 1 and k0
    SampleProfile(pf, k0, x0, step, n, s_m.data());
    const Profile samples{s_m.data(), n - 1, 1.0, pf.loops};
    double z0_m = 0, zn_m = 0;
    FitLine(samples, 0.0, sn, z0_m, zn_m);
    const double slope_m = (zn_m - z0_m) / sn;
    std::array<double, kMostSamples> dev_m;
    double lo_m = 0, hi_m = 0;
#if defined(__x86_64__)
    if (pf.loops == Loops::Avx512) DeviationsAvx512(s_m.data(), n, z0_m, slope_m, dev_m.data(), lo_m, hi_m);
    else if (pf.loops == Loops::Avx2) DeviationsAvx2(s_m.data(), n, z0_m, slope_m, dev_m.data(), lo_m, hi_m);
    else
#endif
        Deviations(s_m.data(), n, z0_m, slope_m, dev_m.data(), lo_m, hi_m);
    // The upper and lower deciles: the ka-th largest deviation, and the (n - ka + 1)-th
    // largest, which is the ka-th smallest.
    double upper_m = 0, lower_m = 0;
    DecileValuesFromBothEnds(dev_m.data(), n, ka, lo_m, hi_m, pf.loops, upper_m, lower_m);
    return (upper_m - lower_m) / (1.0 - 0.8 * std::exp(-(x2_m - x1_m) / 50e3));
}

}  // namespace itm::model
