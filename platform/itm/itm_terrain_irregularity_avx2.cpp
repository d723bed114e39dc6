// The terrain irregularity's loops on the 256-bit vector units (itm_terrain_irregularity.cpp has
// the plain ones): the samples of the terrain, their deviations from the fitted line, their bin
// numbers, and the values of the two bins the deciles lie in.
#include "platform/itm/itm_avx2.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace itm::model {

// The terrain samples taken from their positions in whole units of the step's last place, four
// at a time: the four positions and fractions in one register, the heights either side of two
// samples loaded together; the fraction is made a double exactly by setting its units as the low
// bits of 2^52 and taking off 2^52 + 2^shift - 1.
ITM_AVX2 void SampleWholeStepsAvx2(const float* z_m, std::int64_t at_1, std::int64_t step_units, int shift, float* s_m,
                                   int count)
{
    const std::int64_t low_mask = (std::int64_t{1} << shift) - 1;
    const double unit = std::bit_cast<double>(static_cast<std::uint64_t>(1023 - shift) << 52);  // 2^-shift
    const __m256i low = _mm256_set1_epi64x(low_mask), two_52 = _mm256_set1_epi64x(0x4330000000000000);
    const __m256d offset = _mm256_set1_pd(0x1p52 + static_cast<double>(low_mask)), unit4 = _mm256_set1_pd(unit);
    const __m128i posts_shift = _mm_cvtsi32_si128(shift);
    const __m256i four_steps = _mm256_set1_epi64x(4 * step_units);
    __m256i at = _mm256_setr_epi64x(at_1, at_1 + step_units, at_1 + 2 * step_units, at_1 + 3 * step_units);
    const float* before_post = z_m - 1;
    const auto two_posts = [&](std::int64_t first, std::int64_t second) {
        const __m128 h = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(before_post + first)));
        return _mm_loadh_pi(h, reinterpret_cast<const __m64*>(before_post + second));
    };
    int j = 0;
    for (; j + 4 <= count; j += 4, at = _mm256_add_epi64(at, four_steps)) {
        const __m256i posts = _mm256_srl_epi64(at, posts_shift);  // at >= 0
        const __m128i posts01 = _mm256_castsi256_si128(posts), posts23 = _mm256_extracti128_si256(posts, 1);
        // (before, after, before, after) of samples 0 and 1, and of 2 and 3.
        const __m128 h01 = two_posts(_mm_cvtsi128_si64(posts01), _mm_extract_epi64(posts01, 1));
        const __m128 h23 = two_posts(_mm_cvtsi128_si64(posts23), _mm_extract_epi64(posts23, 1));
        const __m128 after = _mm_shuffle_ps(h01, h23, _MM_SHUFFLE(3, 1, 3, 1));
        const __m128 before = _mm_shuffle_ps(h01, h23, _MM_SHUFFLE(2, 0, 2, 0));
        const __m256d units = _mm256_castsi256_pd(_mm256_or_si256(_mm256_and_si256(at, low), two_52));
        const __m256d g = _mm256_mul_pd(_mm256_sub_pd(units, offset), unit4);
        // The rise between the posts in single precision, as the model takes it.
        const __m256d v =
            _mm256_add_pd(_mm256_cvtps_pd(after), _mm256_mul_pd(_mm256_cvtps_pd(_mm_sub_ps(after, before)), g));
        _mm_storeu_ps(s_m + j, _mm256_cvtpd_ps(v));
    }
    for (; j < count; ++j) {
        const std::int64_t at_j = at_1 + j * step_units;
        const std::int64_t k = at_j >> shift;
        const double g = (static_cast<double>(at_j & low_mask) - static_cast<double>(low_mask)) * unit;
        s_m[j] = static_cast<float>(z_m[k] + (z_m[k] - z_m[k - 1]) * g);
    }
}

// Four deviations at a time, the extremes in two running sets of four.
ITM_AVX2 void DeviationsAvx2(const float* s_m, int n, double z0_m, double slope_m,
                             double* dev_m, double& lo_m, double& hi_m)
{
    __m256d lo0 = _mm256_set1_pd(HUGE_VAL), lo1 = lo0, hi0 = _mm256_set1_pd(-HUGE_VAL), hi1 = hi0;
    __m256d j0 = _mm256_setr_pd(0, 1, 2, 3);
    __m256d j1 = _mm256_add_pd(j0, _mm256_set1_pd(4.0));
    const __m256d eight = _mm256_set1_pd(8.0), z0 = _mm256_set1_pd(z0_m), slope = _mm256_set1_pd(slope_m);
    int j = 0;
    for (; j + 8 <= n; j += 8, j0 = _mm256_add_pd(j0, eight), j1 = _mm256_add_pd(j1, eight)) {
        const __m256d s0 = _mm256_cvtps_pd(_mm_loadu_ps(s_m + j)), s1 = _mm256_cvtps_pd(_mm_loadu_ps(s_m + j + 4));
        const __m256d d0 = _mm256_sub_pd(s0, _mm256_add_pd(z0, _mm256_mul_pd(j0, slope)));
        const __m256d d1 = _mm256_sub_pd(s1, _mm256_add_pd(z0, _mm256_mul_pd(j1, slope)));
        _mm256_storeu_pd(dev_m + j, d0);
        _mm256_storeu_pd(dev_m + j + 4, d1);
        // Each lane to d where d is smaller (larger), the lane kept on ties, as the plain loop does:
        // the vector minimum (maximum) gives its first operand only where it is the smaller
        // (larger), else its second, which is that choice in one instruction.
        lo0 = _mm256_min_pd(d0, lo0);
        lo1 = _mm256_min_pd(d1, lo1);
        hi0 = _mm256_max_pd(d0, hi0);
        hi1 = _mm256_max_pd(d1, hi1);
    }
    lo0 = _mm256_min_pd(lo1, lo0);
    hi0 = _mm256_max_pd(hi1, hi0);
    alignas(32) double lo[4], hi[4];
    _mm256_store_pd(lo, lo0);
    _mm256_store_pd(hi, hi0);
    lo_m = std::min(std::min(lo[0], lo[1]), std::min(lo[2], lo[3]));
    hi_m = std::max(std::max(hi[0], hi[1]), std::max(hi[2], hi[3]));
    FinishDeviations(s_m, j, n, z0_m, slope_m, dev_m, lo_m, hi_m);
}

// The bin numbers (v[i] - lo) scale, truncated, as bytes: sixteen at a time (four conversions of
// four, packed down to bytes), up to the last whole sixteen; gives the number done.
ITM_AVX2 int BinNumbersAvx2(const double* v, int n, double lo, double scale, std::uint8_t* bin)
{
    const __m256d lo4 = _mm256_set1_pd(lo), scale4 = _mm256_set1_pd(scale);
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        __m128i four[4];
        for (int q = 0; q < 4; ++q)
            four[q] = _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_sub_pd(_mm256_loadu_pd(v + i + 4 * q), lo4), scale4));
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(four[0], four[1]), _mm_packs_epi32(four[2], four[3]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bin + i), bytes);
    }
    return i;
}

namespace {

// How many of the bin numbers held in x[0..kChunks) are b or more (1 <= b <= 63; the padding,
// 0xff, is -1 as a signed byte and never counts): thirty-two compared at a time, each byte's
// place counted on its own and the places summed once at the end.
template <int kChunks>
ITM_AVX2 inline int BinsAtLeast(const __m256i (&x)[kChunks], int b)
{
    const __m256i under = _mm256_set1_epi8(static_cast<char>(b - 1)), zero = _mm256_setzero_si256();
    __m256i count = zero;
    for (int c = 0; c < kChunks; ++c) count = _mm256_sub_epi8(count, _mm256_cmpgt_epi8(x[c], under));
    const __m256i sums = _mm256_sad_epu8(count, zero);
    const __m128i half = _mm_add_epi64(_mm256_castsi256_si128(sums), _mm256_extracti128_si256(sums, 1));
    return static_cast<int>(_mm_cvtsi128_si64(half) + _mm_extract_epi64(half, 1));
}

// The halving over the bin numbers loaded once into registers (at most 245 values fill 8 of
// them), where each of its twelve counts would otherwise load them again.
template <int kChunks>
ITM_AVX2 void HeldDecileBins(const std::uint8_t* bin, int n, int k, int& top, int& above, int& bottom, int& below)
{
    __m256i x[kChunks];
    for (int c = 0; c < kChunks; ++c) x[c] = _mm256_load_si256(reinterpret_cast<const __m256i*>(bin + 32 * c));
    HalveToDecileBins(
        n, k, [&](int b) ITM_AVX2 { return BinsAtLeast<kChunks>(x, b); }, top, above, bottom, below);
}

}  // namespace

// The bins the k-th largest and the k-th smallest of the n values lie in, and how many values
// lie above the one and below the other, by halving (HalveToDecileBins), each count taken
// thirty-two bins at a time (bin holds n numbers of 0 to 63, then 0xff up to 256, aligned to 32).
ITM_AVX2 void DecileBinsAvx2(const std::uint8_t* bin, int n, int k, int& top, int& above, int& bottom, int& below)
{
    switch ((n + 31) / 32) {
    case 1: HeldDecileBins<1>(bin, n, k, top, above, bottom, below); return;
    case 2: HeldDecileBins<2>(bin, n, k, top, above, bottom, below); return;
    case 3: HeldDecileBins<3>(bin, n, k, top, above, bottom, below); return;
    case 4: HeldDecileBins<4>(bin, n, k, top, above, bottom, below); return;
    case 5: HeldDecileBins<5>(bin, n, k, top, above, bottom, below); return;
    case 6: HeldDecileBins<6>(bin, n, k, top, above, bottom, below); return;
    case 7: HeldDecileBins<7>(bin, n, k, top, above, bottom, below); return;
    default: HeldDecileBins<8>(bin, n, k, top, above, bottom, below); return;
    }
}

// The values whose bin is top, and those whose bin is bottom, in the order of v: the bin
// numbers compared thirty-two at a time (bin holds whole thirty-twos, aligned to 32, padded with
// a bin never wanted).
ITM_AVX2 void PickBinsAvx2(const std::uint8_t* bin, int n, int top, int bottom,
                           const double* v, double* pick_top, double* pick_bottom, int& n_top,
                           int& n_bottom)
{
    const __m256i top32 = _mm256_set1_epi8(static_cast<char>(top)), bottom32 = _mm256_set1_epi8(static_cast<char>(bottom));
    for (int i = 0; i < n; i += 32) {
        const __m256i b = _mm256_load_si256(reinterpret_cast<const __m256i*>(bin + i));
        unsigned hit_top = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b, top32)));
        unsigned hit_bottom = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(b, bottom32)));
        for (; hit_top; hit_top &= hit_top - 1) pick_top[n_top++] = v[i + std::countr_zero(hit_top)];
        for (; hit_bottom; hit_bottom &= hit_bottom - 1) pick_bottom[n_bottom++] = v[i + std::countr_zero(hit_bottom)];
    }
}

}  // namespace itm::model
#endif
