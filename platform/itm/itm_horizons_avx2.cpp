// The horizon search on the 256-bit vector units (itm_horizons.cpp has the plain loop). Most
// posts lie below the terminal's ray, so eight are held against the ray as it stands at once,
// and only where some rise above it are they taken one by one as the plain loop takes them: the
// rays, horizons and the post nearest the transmitter that the plain loop gives come out the same.
// Names as in the plain loop, shortened to the model's symbols: xi the spacing (m), dist the path
// distance (m), qc half the earth's curvature (1/m), zt the terminal's height (m), th the ray's
// slope (rad), dl the horizon's distance (m).
#include "platform/itm/itm_avx2.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>

namespace itm::model {
namespace {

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

// Whether a post of the block at at8 (the posts' numbers as floats) comes within M of the ray,
// looked at in single precision.
template <bool kFromTransmitter>
ITM_AVX2 inline int NearRay(const float* z, __m256 at8, __m256 xi8, __m256 dist8, __m256 qc8,
                            __m256 zt8, __m256 th8, __m256 below8)
{
    __m256 s8 = _mm256_mul_ps(at8, xi8);
    if (!kFromTransmitter) s8 = _mm256_sub_ps(dist8, s8);
    const __m256 ray = _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(qc8, s8), th8), s8);
    const __m256 h8 = _mm256_sub_ps(_mm256_sub_ps(_mm256_loadu_ps(z), ray), zt8);
    return _mm256_movemask_ps(_mm256_cmp_ps(h8, below8, _CMP_GT_OQ));
}

}  // namespace

// Most blocks lie well below the ray, and are passed over after a look in single precision,
// eight posts in one instruction; only a block that comes within the look's error bound M of
// the ray is held against it as the model does, in double precision. With u = 2^-24 and the
// distance S = dist bounding every distance s, the look's height of a post above the ray
// (worked out from the post's number, the spacing, the path distance, the curvature qc, the
// ray's slope th and the terminal's height zt, each rounded to a float, and the float height z)
// is within 17 u T + 2 u |z| + 2 u |zt| of the exact one, T = (qc S + |th|) S; a post whose
// double-precision height is above 0 (itself within 10 * 2^-53 (T + |z| + |zt|) of the exact
// one) has |z| <= 2 (T + |zt|) unless it stands more than T + |zt| above the ray, where the
// look sees it above too. M = 2^-19 (T + |zt|) is then more than the error, so no post that
// the model takes as a horizon is passed over.
template <bool kFromTransmitter>
ITM_AVX2 int SearchRayAvx2(const float* z, int begin, int end, double xi, double dist,
                           double qc, double zt, double& th, double& dl)
{
    int nearest = end;
    const __m256d xi4 = _mm256_set1_pd(xi), dist4 = _mm256_set1_pd(dist), qc4 = _mm256_set1_pd(qc);
    const __m256d zt4 = _mm256_set1_pd(zt);
    const int blocks = (end - begin) / 8;
    constexpr int kNext = kFromTransmitter ? 8 : -8;
    // The eight posts of a block: lo..lo+7, the block nearest the terminal first.
    const int lo0 = kFromTransmitter ? begin : end - 8;
    int b = 0, lo = lo0;
    const bool looks = std::isfinite(dist) && std::isfinite(qc) && std::isfinite(zt) && std::abs(zt) < 1e30 &&
                       (qc * dist + 1.0) * dist < 1e30;
    if (looks) {
        // Two blocks looked at together; where either comes near the ray, both are held against it
        // in turn. The posts' numbers are carried from block to block as floats (whole numbers
        // below 2^24, exact).
        const __m256 xi8 = _mm256_set1_ps(static_cast<float>(xi)), dist8 = _mm256_set1_ps(static_cast<float>(dist));
        const __m256 qc8 = _mm256_set1_ps(static_cast<float>(qc)), zt8 = _mm256_set1_ps(static_cast<float>(zt));
        const __m256 next8 = _mm256_set1_ps(static_cast<float>(kNext));
        __m256 at8 = _mm256_add_ps(_mm256_set1_ps(static_cast<float>(lo0)), _mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7));
        __m256 th8, below8;  // the ray's slope, and -M
        LookAtRay(qc, dist, th, zt, th8, below8);
        for (; b + 2 <= blocks; b += 2, lo += 2 * kNext, at8 = _mm256_add_ps(at8, _mm256_add_ps(next8, next8))) {
            const int near = NearRay<kFromTransmitter>(z + lo, at8, xi8, dist8, qc8, zt8, th8, below8) |
                             NearRay<kFromTransmitter>(z + lo + kNext, _mm256_add_ps(at8, next8), xi8, dist8, qc8,
                                                       zt8, th8, below8);
            if (!near) continue;
            // The nearer block first: the farther one is held against the ray the nearer left.
            bool raised = RaiseOverBlock<kFromTransmitter>(z, lo, xi4, dist4, qc4, zt4, th, dl, nearest);
            if (RaiseOverBlock<kFromTransmitter>(z, lo + kNext, xi4, dist4, qc4, zt4, th, dl, nearest)) raised = true;
            if (raised) LookAtRay(qc, dist, th, zt, th8, below8);
        }
    }
    for (; b < blocks; ++b, lo += kNext) RaiseOverBlock<kFromTransmitter>(z, lo, xi4, dist4, qc4, zt4, th, dl, nearest);
    const int rest = kFromTransmitter
                         ? SearchRay<true>(z, begin + 8 * blocks, end, xi, dist, qc, zt, th, dl)
                         : SearchRay<false>(z, begin, end - 8 * blocks, xi, dist, qc, zt, th, dl);
    return std::min(nearest, rest);
}

template ITM_AVX2 int SearchRayAvx2<true>(const float*, int, int, double, double, double, double, double&, double&);
template ITM_AVX2 int SearchRayAvx2<false>(const float*, int, int, double, double, double, double, double&, double&);

}  // namespace itm::model
#endif
