// The horizon search on the 256-bit vector units (itm_horizons.cpp has the plain loop). Most
// posts lie below the terminal's ray, so eight are held against the ray as it stands at once,
// and only where some rise above it are they taken one by one as the plain loop takes them: the
// rays, horizons and the post nearest the transmitter that the plain loop gives come out the same.
// Names as in itm_horizons_blocks.h, which holds the block held against the ray.
#include "platform/itm/itm_horizons_blocks.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>

namespace itm::model {
namespace {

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
    const bool looks = CanLook(dist, qc, zt);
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
    return FinishSearch<kFromTransmitter>(z, begin, end, b, lo, xi, dist, qc, zt, th, dl, nearest);
}

template ITM_AVX2 int SearchRayAvx2<true>(const float*, int, int, double, double, double, double, double&, double&);
template ITM_AVX2 int SearchRayAvx2<false>(const float*, int, int, double, double, double, double, double&, double&);

}  // namespace itm::model
#endif
