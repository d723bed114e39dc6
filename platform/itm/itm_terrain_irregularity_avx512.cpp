// The terrain irregularity's loops on the 512-bit vector units, beside their AVX2 forms
// (itm_terrain_irregularity_avx2.cpp; the plain ones are in itm_terrain_irregularity.cpp): the
// deviations from the fitted line with their extremes, the bin numbers, the bins the deciles lie
// in, and the values of those two bins.
#include "platform/itm/itm_avx512.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace itm::model {

// Eight deviations at a time, the extremes in one register of the plain loop's eight running sets.
ITM_AVX512 void DeviationsAvx512(const float* s_m, int n, double z0_m, double slope_m, double* dev_m, double& lo_m,
                                 double& hi_m)
{
    __m512d lo8 = _mm512_set1_pd(HUGE_VAL), hi8 = _mm512_set1_pd(-HUGE_VAL);
    __m512d j8 = _mm512_setr_pd(0, 1, 2, 3, 4, 5, 6, 7);
    const __m512d eight = _mm512_set1_pd(8.0), z0 = _mm512_set1_pd(z0_m), slope = _mm512_set1_pd(slope_m);
    int j = 0;
    for (; j + 8 <= n; j += 8, j8 = _mm512_add_pd(j8, eight)) {
        const __m512d s8 = _mm512_cvtps_pd(_mm256_loadu_ps(s_m + j));
        const __m512d d8 = _mm512_sub_pd(s8, _mm512_add_pd(z0, _mm512_mul_pd(j8, slope)));
        _mm512_storeu_pd(dev_m + j, d8);
        // Each lane to d where d is smaller (larger), the lane kept on ties, as the plain loop does.
        lo8 = _mm512_mask_blend_pd(_mm512_cmp_pd_mask(d8, lo8, _CMP_LT_OQ), lo8, d8);
        hi8 = _mm512_mask_blend_pd(_mm512_cmp_pd_mask(d8, hi8, _CMP_GT_OQ), hi8, d8);
    }
    // Sets 4..7 joined to sets 0..3, then the four as the plain loop joins them.
    __m256d lo4 = _mm512_castpd512_pd256(lo8), hi4 = _mm512_castpd512_pd256(hi8);
    const __m256d lo_up = _mm512_extractf64x4_pd(lo8, 1), hi_up = _mm512_extractf64x4_pd(hi8, 1);
    lo4 = _mm256_blendv_pd(lo4, lo_up, _mm256_cmp_pd(lo_up, lo4, _CMP_LT_OQ));
    hi4 = _mm256_blendv_pd(hi4, hi_up, _mm256_cmp_pd(hi_up, hi4, _CMP_GT_OQ));
    alignas(32) double lo[4], hi[4];
    _mm256_store_pd(lo, lo4);
    _mm256_store_pd(hi, hi4);
    lo_m = std::min(std::min(lo[0], lo[1]), std::min(lo[2], lo[3]));
    hi_m = std::max(std::max(hi[0], hi[1]), std::max(hi[2], hi[3]));
    FinishDeviations(s_m, j, n, z0_m, slope_m, dev_m, lo_m, hi_m);
}

// The bin numbers (v[i] - lo) scale, truncated, as bytes, sixteen at a time up to the last whole
// sixteen; gives the number done. Every number is 0 to 63, so narrowing the whole numbers to
// bytes keeps them as the AVX2 kernel's saturating packs do.
ITM_AVX512 int BinNumbersAvx512(const double* v, int n, double lo, double scale, std::uint8_t* bin)
{
    const __m512d lo8 = _mm512_set1_pd(lo), scale8 = _mm512_set1_pd(scale);
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i low = _mm512_cvttpd_epi32(_mm512_mul_pd(_mm512_sub_pd(_mm512_loadu_pd(v + i), lo8), scale8));
        const __m256i high =
            _mm512_cvttpd_epi32(_mm512_mul_pd(_mm512_sub_pd(_mm512_loadu_pd(v + i + 8), lo8), scale8));
        const __m512i sixteen = _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(bin + i), _mm512_cvtepi32_epi8(sixteen));
    }
    return i;
}

namespace {

// How many of the bin numbers bin[0..64 chunks) are b or more (1 <= b <= 63; the padding, 0xff,
// is -1 as a signed byte and never counts): sixty-four compared at a time into a mask, its bits
// counted.
ITM_AVX512 inline int BinsAtLeast(const std::uint8_t* bin, int chunks, int b)
{
    const __m512i under = _mm512_set1_epi8(static_cast<char>(b - 1));
    int count = 0;
    for (int c = 0; c < chunks; ++c) {
        const __m512i x = _mm512_loadu_si512(bin + 64 * c);
        count += static_cast<int>(_mm_popcnt_u64(_mm512_cmpgt_epi8_mask(x, under)));
    }
    return count;
}

}  // namespace

// The AVX2 kernel's halving (HalveToDecileBins), each count taken sixty-four bins at a time (bin
// holds n numbers of 0 to 63, then 0xff up to 256).
ITM_AVX512 void DecileBinsAvx512(const std::uint8_t* bin, int n, int k, int& top, int& above, int& bottom, int& below)
{
    const int chunks = (n + 63) / 64;
    HalveToDecileBins(
        n, k, [&](int b) ITM_AVX512 { return BinsAtLeast(bin, chunks, b); }, top, above, bottom, below);
}

// The values whose bin is top, and those whose bin is bottom, in the order of v: sixteen bin
// numbers compared at a time, and each eight values of a hit packed together in order (a whole
// register written; the values past the last picked are left for the next to overwrite). Only
// the values of hits are read, so nothing past v[n) is.
ITM_AVX512 void PickBinsAvx512(const std::uint8_t* bin, int n, int top, int bottom, const double* v,
                               double* pick_top, double* pick_bottom, int& n_top, int& n_bottom)
{
    const __m128i top16 = _mm_set1_epi8(static_cast<char>(top)), bottom16 = _mm_set1_epi8(static_cast<char>(bottom));
    for (int i = 0; i < n; i += 16) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bin + i));
        const unsigned hit_top = _mm_cmpeq_epi8_mask(b, top16), hit_bottom = _mm_cmpeq_epi8_mask(b, bottom16);
        if (!(hit_top | hit_bottom)) continue;
        for (int half = 0; half < 2; ++half) {
            const __mmask8 t = static_cast<__mmask8>(hit_top >> (8 * half));
            const __mmask8 d = static_cast<__mmask8>(hit_bottom >> (8 * half));
            const __m512d v8 = _mm512_maskz_loadu_pd(static_cast<__mmask8>(t | d), v + i + 8 * half);
            _mm512_storeu_pd(pick_top + n_top, _mm512_maskz_compress_pd(t, v8));
            _mm512_storeu_pd(pick_bottom + n_bottom, _mm512_maskz_compress_pd(d, v8));
            n_top += std::popcount(static_cast<unsigned>(t));
            n_bottom += std::popcount(static_cast<unsigned>(d));
        }
    }
}

}  // namespace itm::model
#endif
