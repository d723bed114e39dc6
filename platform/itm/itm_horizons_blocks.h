// The pieces of the horizon search that both of its vector forms share (itm_horizons_avx2.cpp,
// itm_horizons_avx512.cpp): a block of eight posts held against the ray as the plain loop
// (itm_horizons.cpp) holds them, and the bound of the look that passes blocks over. Names as in
// the plain loop, shortened to the model's symbols: xi the spacing (m), dist the path distance
// (m), qc half the earth's curvature (1/m), zt the terminal's height (m), th the ray's slope
// (rad), dl the horizon's distance (m). Each file that includes it is built without fused
// multiply-add contraction, so these steps round as the plain loop's do in both.
#pragma once

#include "platform/itm/itm_avx2.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>

namespace itm::model {
namespace {  // one copy a file, built with that file's options


// The heights h0, h1 of eight posts (z0, z1) above the ray of slope th at their distances s0, s1
// (qs: qc s), worked out side by side in the steps of taking each post alone, and a bit for each
// that lies above the ray.
ITM_AVX2 inline unsigned RisingPosts(__m256d z0, __m256d z1, __m256d qs0, __m256d qs1,
                                     __m256d s0, __m256d s1, __m256d zt4, double th,
                                     __m256d& h0, __m256d& h1)
{
    const __m256d th4 = _mm256_set1_pd(th), zero = _mm256_setzero_pd();
    h0 = _mm256_sub_pd(_mm256_sub_pd(z0, _mm256_mul_pd(_mm256_add_pd(qs0, th4), s0)), zt4);
    h1 = _mm256_sub_pd(_mm256_sub_pd(z1, _mm256_mul_pd(_mm256_add_pd(qs1, th4), s1)), zt4);
    return static_cast<unsigned>(_mm256_movemask_pd(_mm256_cmp_pd(h0, zero, _CMP_GT_OQ)) |
                                 (_mm256_movemask_pd(_mm256_cmp_pd(h1, zero, _CMP_GT_OQ)) << 4));
}

// The ray's slope th as a float in every lane of th8, and -M (below) in every lane of below8.
ITM_AVX2 inline void LookAtRay(double qc, double dist, double th, double zt, __m256& th8,
                               __m256& below8)
{
    const double m = 0x1p-19 * ((qc * dist + std::abs(th)) * dist + std::abs(zt));
    th8 = _mm256_set1_ps(static_cast<float>(th));
    // Beyond the floats' range, or not a number: every block held against the ray.
    below8 = _mm256_set1_ps(m < 1e30 ? -static_cast<float>(m) : -HUGE_VALF);
}

// The block of posts lo..lo+7 held against the ray as the plain loop holds them: gives whether
// some post raised it (to th, at distance dl), and lowers nearest to the first such post.
template <bool kFromTransmitter>
[[gnu::always_inline]] ITM_AVX2 inline bool RaiseOverBlock(const float* z, int lo, __m256d xi4, __m256d dist4,
                                                           __m256d qc4, __m256d zt4, double& th, double& dl,
                                                           int& nearest)
{
    // Post numbers are whole numbers, exact as doubles.
    const __m256d at0 = _mm256_setr_pd(lo, lo + 1, lo + 2, lo + 3);
    const __m256d at1 = _mm256_add_pd(at0, _mm256_set1_pd(4.0));
    __m256d s0 = _mm256_mul_pd(at0, xi4), s1 = _mm256_mul_pd(at1, xi4);
    if (!kFromTransmitter) {
        s0 = _mm256_sub_pd(dist4, s0);
        s1 = _mm256_sub_pd(dist4, s1);
    }
    const __m256d z0 = _mm256_cvtps_pd(_mm_loadu_ps(z + lo)), z1 = _mm256_cvtps_pd(_mm_loadu_ps(z + lo + 4));
    const __m256d qs0 = _mm256_mul_pd(qc4, s0), qs1 = _mm256_mul_pd(qc4, s1);
    __m256d h0, h1;
    const unsigned rising = RisingPosts(z0, z1, qs0, qs1, s0, s1, zt4, th, h0, h1);
    if (!rising) return false;
    // The posts above the ray as it stood, taken one by one from the terminal as the plain loop
    // takes them: the first raises the ray, and each after it is held against the ray the one
    // before left, in the plain loop's steps (from the same distances s, products qc s and
    // heights). No other post of the block can rise above the raised ray: each rounded step of a
    // post's height above the ray falls, or stays, as the slope grows.
    alignas(32) double s[8], qs[8], zd[8], above[8];
    _mm256_store_pd(s, s0);
    _mm256_store_pd(s + 4, s1);
    _mm256_store_pd(above, h0);
    _mm256_store_pd(above + 4, h1);
    _mm256_store_pd(qs, qs0);
    _mm256_store_pd(qs + 4, qs1);
    _mm256_store_pd(zd, z0);
    _mm256_store_pd(zd + 4, z1);
    const double zt = _mm256_cvtsd_f64(zt4);
    int u = kFromTransmitter ? std::countr_zero(rising) : 31 - std::countl_zero(rising);
    th += above[u] / s[u];
    dl = s[u];
    nearest = std::min(nearest, lo + u);
    for (unsigned rest = rising & ~(1u << u); rest;) {
        u = kFromTransmitter ? std::countr_zero(rest) : 31 - std::countl_zero(rest);
        rest &= ~(1u << u);
        const double h = zd[u] - (qs[u] + th) * s[u] - zt;
        if (h > 0.0) {
            th += h / s[u];
            dl = s[u];
            nearest = std::min(nearest, lo + u);
        }
    }
    return true;
}

// Whether the look's bound can be worked out in floats: every input finite and the ray's
// heights well inside the floats' range.
inline bool CanLook(double dist, double qc, double zt)
{
    return std::isfinite(dist) && std::isfinite(qc) && std::isfinite(zt) && std::abs(zt) < 1e30 &&
           (qc * dist + 1.0) * dist < 1e30;
}

// The end of a search whose looks stopped at block b (of eight posts from lo on): the blocks
// left held against the ray one by one, then the posts past the last whole block by the plain
// loop; gives the post nearest the transmitter that became a horizon.
template <bool kFromTransmitter>
[[gnu::always_inline]] ITM_AVX2 inline int FinishSearch(const float* z, int begin, int end, int b, int lo, double xi,
                                                        double dist, double qc, double zt, double& th, double& dl,
                                                        int nearest)
{
    const __m256d xi4 = _mm256_set1_pd(xi), dist4 = _mm256_set1_pd(dist), qc4 = _mm256_set1_pd(qc);
    const __m256d zt4 = _mm256_set1_pd(zt);
    const int blocks = (end - begin) / 8;
    for (; b < blocks; ++b, lo += kFromTransmitter ? 8 : -8)
        RaiseOverBlock<kFromTransmitter>(z, lo, xi4, dist4, qc4, zt4, th, dl, nearest);
    const int rest = kFromTransmitter ? SearchRay<true>(z, begin + 8 * blocks, end, xi, dist, qc, zt, th, dl)
                                      : SearchRay<false>(z, begin, end - 8 * blocks, xi, dist, qc, zt, th, dl);
    return std::min(nearest, rest);
}

}  // namespace
}  // namespace itm::model
#endif
