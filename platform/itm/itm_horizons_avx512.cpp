// The horizon search on the 512-bit vector units: the AVX2 kernel's look (itm_horizons_avx2.cpp,
// where its error bound M is worked out) taken over sixteen posts an instruction, thirty-two a
// step, and only the blocks of eight in which some post came within M of the ray held against
// it as the plain loop holds them (itm_horizons_blocks.h). A block passed over lies below the ray
// as the look found it, and so below every ray raised from it: a post's height above the ray
// only falls as the ray's slope grows. Names as in itm_horizons_blocks.h.
#include "platform/itm/itm_avx512.h"
#include "platform/itm/itm_horizons_blocks.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include <algorithm>
#include <cmath>

namespace itm::model {
namespace {

// Which of the sixteen posts z[0..16) (their numbers as floats in at16) come within M of the ray,
// looked at in single precision in the AVX2 kernel's steps: a bit a post, post 0 the lowest.
template <bool kFromTransmitter>
ITM_AVX512 inline unsigned NearRay16(const float* z, __m512 at16, __m512 xi16, __m512 dist16, __m512 qc16,
                                     __m512 zt16, __m512 th16, __m512 below16)
{
    __m512 s16 = _mm512_mul_ps(at16, xi16);
    if (!kFromTransmitter) s16 = _mm512_sub_ps(dist16, s16);
    const __m512 ray = _mm512_mul_ps(_mm512_add_ps(_mm512_mul_ps(qc16, s16), th16), s16);
    const __m512 h16 = _mm512_sub_ps(_mm512_sub_ps(_mm512_loadu_ps(z), ray), zt16);
    return _mm512_cmp_ps_mask(h16, below16, _CMP_GT_OQ);
}

}  // namespace

template <bool kFromTransmitter>
ITM_AVX512 int SearchRayAvx512(const float* z, int begin, int end, double xi, double dist, double qc, double zt,
                               double& th, double& dl)
{
    int nearest = end;
    const __m256d xi4 = _mm256_set1_pd(xi), dist4 = _mm256_set1_pd(dist), qc4 = _mm256_set1_pd(qc);
    const __m256d zt4 = _mm256_set1_pd(zt);
    const int blocks = (end - begin) / 8;
    constexpr int kNext = kFromTransmitter ? 8 : -8;
    // The eight posts of a block: lo..lo+7, the block nearest the terminal first.
    const int lo0 = kFromTransmitter ? begin : end - 8;
    int b = 0, lo = lo0;
    const bool looks = CanLook(dist, qc, zt);
    if (looks) {
        // Four blocks a step, in two looks of sixteen posts: from the transmitter the posts
        // lo..lo+15 and lo+16..lo+31, from the receiver lo-8..lo+7 and lo-24..lo-9. The posts'
        // numbers are carried as floats (whole numbers below 2^24, exact).
        const __m512 xi16 = _mm512_set1_ps(static_cast<float>(xi)), dist16 = _mm512_set1_ps(static_cast<float>(dist));
        const __m512 qc16 = _mm512_set1_ps(static_cast<float>(qc)), zt16 = _mm512_set1_ps(static_cast<float>(zt));
        constexpr int kFirst = kFromTransmitter ? 0 : -8, kSecond = kFromTransmitter ? 16 : -24;
        const __m512 second16 = _mm512_set1_ps(static_cast<float>(kSecond - kFirst));
        const __m512 step16 = _mm512_set1_ps(static_cast<float>(4 * kNext));
        __m512 at16 = _mm512_add_ps(_mm512_set1_ps(static_cast<float>(lo0 + kFirst)),
                                    _mm512_setr_ps(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15));
        __m256 th8, below8;  // the ray's slope, and -M
        LookAtRay(qc, dist, th, zt, th8, below8);
        __m512 th16 = _mm512_broadcastss_ps(_mm256_castps256_ps128(th8));
        __m512 below16 = _mm512_broadcastss_ps(_mm256_castps256_ps128(below8));
        for (; b + 4 <= blocks; b += 4, lo += 4 * kNext, at16 = _mm512_add_ps(at16, step16)) {
            const unsigned first = NearRay16<kFromTransmitter>(z + lo + kFirst, at16, xi16, dist16, qc16, zt16, th16,
                                                               below16);
            const unsigned second = NearRay16<kFromTransmitter>(z + lo + kSecond, _mm512_add_ps(at16, second16), xi16,
                                                                dist16, qc16, zt16, th16, below16);
            // A byte a block, the block nearest the terminal in the lowest.
            const unsigned near = kFromTransmitter
                                      ? first | second << 16
                                      : (first >> 8) | (first & 0xffu) << 8 | (second >> 8) << 16 | (second & 0xffu) << 24;
            if (!near) continue;
            bool raised = false;
            for (int k = 0; k < 4; ++k)
                if ((near >> (8 * k)) & 0xffu)
                    raised |= RaiseOverBlock<kFromTransmitter>(z, lo + k * kNext, xi4, dist4, qc4, zt4, th, dl, nearest);
            if (raised) {
                LookAtRay(qc, dist, th, zt, th8, below8);
                th16 = _mm512_broadcastss_ps(_mm256_castps256_ps128(th8));
                below16 = _mm512_broadcastss_ps(_mm256_castps256_ps128(below8));
            }
        }
    }
    return FinishSearch<kFromTransmitter>(z, begin, end, b, lo, xi, dist, qc, zt, th, dl, nearest);
}

template ITM_AVX512 int SearchRayAvx512<true>(const float*, int, int, double, double, double, double, double&,
                                              double&);
template ITM_AVX512 int SearchRayAvx512<false>(const float*, int, int, double, double, double, double, double&,
                                               double&);

}  // namespace itm::model
#endif
