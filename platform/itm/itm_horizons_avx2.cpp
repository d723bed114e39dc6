// The horizon search on the 256-bit vector units (itm_horizons.cpp has the plain loop). The ray
// ends at the largest of the posts' angles, so no post waits on the one before: every post's
// angle is bounded in single precision, eight posts an instruction, and only the few whose
// bounds reach the largest lower bound (and, from the transmitter, the first that may lie above
// the ray it starts from) have their angle worked out as the plain loop does, in double
// precision: the slope, horizon and post nearest the transmitter come out the same.
#include "platform/itm/itm_avx2.h"

#if defined(__x86_64__)
#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace itm::model {
namespace {

// The posts whose bounds are kept for the second look (longer searches bound their posts again
// there).
constexpr int kKept = 2048;

// The bounds of one terminal's posts. Post j spacings from the terminal (1 <= j < 2^24, a whole
// number, exact as a float) has the angle a = (z - zt - qc s^2) / s, s = j xi. In floats, with
// u = 2^-24 and T = |z| + |zt| + qc s^2, the height z - zt - qc s^2 comes out within 8 u T of
// the exact one and 1 / s within 3 u of its own, so a within 12.1 u T / s; the double angle
// the plain loop takes is within 1e-8 T / s of the exact one (s there differs from j xi by
// 5e-9 s at most). The bound e = 32 u T / s, itself rounded a few times and each of a - e and
// a + e once, still leaves the double angle strictly between them; 2^-100 more covers the
// roundings of numbers too small for a float's full precision (with a spacing of a millimetre
// or more and a curvature of 0 or at least 1e-20, no more than some 2^-140).
struct Bounds {
    __m256 xi, qc, zt, abs_zt, slack, tiny;
};

ITM_AVX2 inline void BoundPosts(const Bounds& b, __m256 j, __m256 z, __m256& lower, __m256& upper)
{
    const __m256 s = _mm256_mul_ps(j, b.xi);
    const __m256 curve = _mm256_mul_ps(_mm256_mul_ps(b.qc, s), s);
    const __m256 height = _mm256_sub_ps(_mm256_sub_ps(z, b.zt), curve);
    const __m256 per_s = _mm256_div_ps(_mm256_set1_ps(1.0f), s);
    const __m256 angle = _mm256_mul_ps(height, per_s);
    const __m256 abs_z = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), z);
    const __m256 t = _mm256_add_ps(_mm256_add_ps(abs_z, b.abs_zt), curve);
    const __m256 e = _mm256_add_ps(_mm256_mul_ps(_mm256_mul_ps(t, per_s), b.slack), b.tiny);
    lower = _mm256_sub_ps(angle, e);
    upper = _mm256_add_ps(angle, e);
}

// The largest float not above x.
inline float FloatAtMost(double x)
{
    const float f = static_cast<float>(x);
    return static_cast<double>(f) <= x ? f : std::nextafter(f, -HUGE_VALF);
}

}  // namespace

template <bool kFromTransmitter>
ITM_AVX2 int SearchRayAvx2(const float* z, int begin, int end, double xi, double dist, double qc, double zt,
                           double& th, double& dl)
{
    const int count = end - begin;
    // The posts counted from the terminal: j = i from the transmitter, N - i from the receiver,
    // N = dist / xi, which must be a whole number for the bounds to hold.
    const double n_posts = std::nearbyint(dist / xi);
    const bool whole_posts = kFromTransmitter ? end < (1 << 24)
                                              : std::abs(dist / xi - n_posts) <= 1e-9 && end <= n_posts &&
                                                    n_posts < (1 << 24);
    const bool bounded = count >= 8 && begin >= 1 && xi >= 1e-3 && xi < 1e20 &&
                         (qc == 0.0 || (qc >= 1e-20 && qc < 1e20)) && std::abs(zt) < 1e30 && std::abs(th) < 1e30 &&
                         whole_posts;
    if (!bounded) return SearchRay<kFromTransmitter>(z, begin, end, xi, dist, qc, zt, th, dl);
    const Bounds b{_mm256_set1_ps(static_cast<float>(xi)), _mm256_set1_ps(static_cast<float>(qc)),
                   _mm256_set1_ps(static_cast<float>(zt)), _mm256_set1_ps(std::abs(static_cast<float>(zt))),
                   _mm256_set1_ps(0x1p-19f), _mm256_set1_ps(0x1p-100f)};
    // Post begin + k: the lanes of block k / 8; j rises with k from the transmitter, falls from
    // the receiver.
    const __m256 lane = _mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7);
    const float j0 = kFromTransmitter ? static_cast<float>(begin) : static_cast<float>(n_posts - begin);
    const __m256 j_first = kFromTransmitter ? _mm256_add_ps(_mm256_set1_ps(j0), lane)
                                            : _mm256_sub_ps(_mm256_set1_ps(j0), lane);
    const __m256 j_step = _mm256_set1_ps(kFromTransmitter ? 8.0f : -8.0f);
    const int whole = count & ~7;
    const __m256i tail_live =
        _mm256_cmpgt_epi32(_mm256_set1_epi32(count - whole), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const auto block = [&](int k, __m256 j, __m256& lower, __m256& upper) ITM_AVX2 {
        if (k < whole) {
            BoundPosts(b, j, _mm256_loadu_ps(z + begin + k), lower, upper);
            return;
        }
        BoundPosts(b, j, _mm256_maskload_ps(z + begin + k, tail_live), lower, upper);
        // The lanes past the last post: bounds of -infinity, never the largest nor passing one.
        const __m256 live = _mm256_castsi256_ps(tail_live);
        lower = _mm256_blendv_ps(_mm256_set1_ps(-HUGE_VALF), lower, live);
        upper = _mm256_blendv_ps(_mm256_set1_ps(-HUGE_VALF), upper, live);
    };

    // The first look: the largest lower bound, every post's upper bound kept, and whether any
    // bound is not a number (a height that is none, or bounds beyond the floats' range).
    alignas(32) float kept[kKept];
    const bool keep = count <= kKept;
    __m256 most = _mm256_set1_ps(-HUGE_VALF), unordered = _mm256_setzero_ps();
    const auto block_j = [&](int k) ITM_AVX2 {
        return _mm256_add_ps(j_first, _mm256_set1_ps(static_cast<float>(kFromTransmitter ? k : -k)));
    };
    const auto bound_blocks = [&](int k_begin, int k_end) ITM_AVX2 {
        __m256 j = block_j(k_begin);
        for (int k = k_begin; k < k_end; k += 8, j = _mm256_add_ps(j, j_step)) {
            __m256 lower, upper;
            block(k, j, lower, upper);
            most = _mm256_max_ps(most, lower);
            unordered = _mm256_or_ps(unordered, _mm256_cmp_ps(lower, upper, _CMP_UNORD_Q));
            if (keep) _mm256_store_ps(kept + k, upper);
        }
    };
    const auto largest = [](__m256 v) ITM_AVX2 {
        __m128 m4 = _mm_max_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1));
        m4 = _mm_max_ps(m4, _mm_movehl_ps(m4, m4));
        return _mm_cvtss_f32(_mm_max_ss(m4, _mm_shuffle_ps(m4, m4, 1)));
    };
    const auto distance = [&](int i) { return kFromTransmitter ? i * xi : dist - i * xi; };
    const float ray_floor = FloatAtMost(th);
    // Where the first look keeps every bound, it passes over segments of posts whose angles
    // cannot reach the largest lower bound so far. Each segment's reach, the largest angle a
    // post of it could have (its highest post at its nearest distance, or at its farthest for a
    // height below the terminal, less the curve at its nearest), is worked out first, and the
    // highest-reaching segment bounded first. The second look passes over a segment only where
    // its reach stays at or below the floor it looks for (else it bounds the segment's posts
    // then): each post it passes over lies below a post it does look at (the one whose lower
    // bound is the largest), and below the transmitter's ray when it looks for the first post
    // above that, so the horizon and that post come out the same whichever segments the first
    // look passed over.
    constexpr int kSegment = 64;
    constexpr int kMostSegments = kKept / kSegment;
    double reach[kMostSegments];
    std::uint32_t passed = 0;  // bit g: segment g passed over
    const auto segment_of = [](int k) { return static_cast<int>(static_cast<unsigned>(k) / kSegment); };  // k >= 0
    if (keep) {
        const int segments = (count + kSegment - 1) / kSegment;
        const double per_spacing = 1.0 / xi;
        int highest = 0;
        for (int g = 0; g < segments; ++g) {
            const int k_begin = g * kSegment, k_end = std::min(count, k_begin + kSegment);
            // The highest post: one that is no number is passed by (the plain loop never takes
            // it either), the lanes past the last post are 0 (a reach too high costs only time).
            __m256 top = _mm256_set1_ps(-HUGE_VALF);
            // The whole blocks in a loop of their own, the last post's block after them.
            const int k_whole = std::min(k_end, whole);
            int k = k_begin;
            for (; k < k_whole; k += 8) top = _mm256_max_ps(_mm256_loadu_ps(z + begin + k), top);
            if (k < k_end) top = _mm256_max_ps(_mm256_maskload_ps(z + begin + k, tail_live), top);
            const int i_first = begin + k_begin, i_last = begin + k_end - 1;
            const double near_m = kFromTransmitter ? distance(i_first) : distance(i_last);
            const double far_m = kFromTransmitter ? distance(i_last) : distance(i_first);
            const float highest_post = largest(top);
            const double height = static_cast<double>(highest_post) - zt;
            // Above the exact angle by far more than the plain loop's roundings (no post lies
            // nearer than a spacing).
            const double slack = 0x1p-30 * (std::abs(height) + std::abs(zt) + qc * far_m * far_m) * per_spacing;
            reach[g] = height / (height >= 0.0 ? near_m : far_m) - qc * near_m + (slack + 0x1p-100);
            // A segment of voids and bottomless pits holds no post that counts.
            if (highest_post == -HUGE_VALF) reach[g] = -HUGE_VAL;
            highest = reach[g] > reach[highest] ? g : highest;
        }
        // No post that stays at or below the terminal's ray counts: where none may rise above
        // it, the ray and its horizon stay as they are.
        if (!(reach[highest] > ray_floor)) return end;
        bound_blocks(highest * kSegment, std::min(count, (highest + 1) * kSegment));
        float so_far = largest(most);
        for (int g = 0; g < segments; ++g) {
            if (g == highest) continue;
            if (reach[g] < so_far || !(reach[g] > ray_floor)) {
                passed |= 1u << g;
                continue;
            }
            bound_blocks(g * kSegment, std::min(count, (g + 1) * kSegment));
            so_far = largest(most);
        }
    } else {
        bound_blocks(0, count);
    }
    if (_mm256_movemask_ps(unordered)) return SearchRay<kFromTransmitter>(z, begin, end, xi, dist, qc, zt, th, dl);
    const float largest_lower = largest(most);

    // The second look: the posts whose upper bound passes a float, block by block from the
    // terminal, as bits in the plain loop's order (lowest first from the transmitter).
    const auto above = [&](int k, __m256 j, float floor) ITM_AVX2 {
        __m256 upper;
        if (keep && (passed >> segment_of(k) & 1u) == 0) {
            upper = _mm256_load_ps(kept + k);
        } else {  // a segment passed over in the first look, or bounds not kept
            __m256 lower;
            block(k, j, lower, upper);
        }
        return static_cast<unsigned>(_mm256_movemask_ps(_mm256_cmp_ps(upper, _mm256_set1_ps(floor), _CMP_GT_OQ)));
    };
    const int blocks = (count + 7) / 8;
    const auto block_k = [&](int step) { return 8 * (kFromTransmitter ? step : blocks - 1 - step); };
    // A segment passed over whose reach stays at or below a floor holds no post above it: the
    // scans go on from the step of its last block in their order.
    const auto passes_by = [&](int k, float floor) {
        return keep && (passed >> segment_of(k) & 1u) != 0 && !(reach[segment_of(k)] > floor);
    };
    const auto segment_end = [&](int k) {
        const int first_block = segment_of(k) * (kSegment / 8);
        return kFromTransmitter ? std::min(blocks, first_block + kSegment / 8) - 1 : blocks - 1 - first_block;
    };
    const auto next_bit = [](unsigned& bits) {
        const int u = kFromTransmitter ? std::countr_zero(bits) : 31 - std::countl_zero(bits);
        bits &= ~(1u << u);
        return u;
    };
    int nearest = end;
    // From the transmitter the nearest post to become a horizon is the first whose angle is
    // above the ray it starts from; from the receiver it is the horizon itself.
    int from_step = 0;
    if (kFromTransmitter) {
        for (; from_step < blocks && nearest == end; ++from_step) {
            const int k = block_k(from_step);
            if (passes_by(k, ray_floor)) {
                from_step = segment_end(k);
                continue;
            }
            for (unsigned bits = above(k, block_j(k), ray_floor); bits && nearest == end;) {
                const int i = begin + k + next_bit(bits);
                if (RayAngle(z[i], distance(i), qc, zt) > th) nearest = i;
            }
        }
        if (nearest == end) return end;
        --from_step;
    }
    // The largest angle: among the posts whose upper bound passes the largest lower bound (the
    // largest angle's post among them), the first in the plain loop's order to have it.
    double best = -HUGE_VAL;
    int best_i = end;
    for (int step = from_step; step < blocks; ++step) {
        const int k = block_k(step);
        if (passes_by(k, largest_lower)) {
            step = segment_end(k);
            continue;
        }
        for (unsigned bits = above(k, block_j(k), largest_lower); bits;) {
            const int i = begin + k + next_bit(bits);
            const double angle = RayAngle(z[i], distance(i), qc, zt);
            if (angle > best) {
                best = angle;
                best_i = i;
            }
        }
    }
    if (!(best > th)) return nearest;
    th = best;
    dl = distance(best_i);
    return kFromTransmitter ? nearest : best_i;
}

template ITM_AVX2 int SearchRayAvx2<true>(const float*, int, int, double, double, double, double, double&, double&);
template ITM_AVX2 int SearchRayAvx2<false>(const float*, int, int, double, double, double, double, double&, double&);

}  // namespace itm::model
#endif
