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

// The largest of eight floats.
[[gnu::always_inline]] ITM_AVX2 inline float Largest(__m256 v)
{
    __m128 m4 = _mm_max_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1));
    m4 = _mm_max_ps(m4, _mm_movehl_ps(m4, m4));
    return _mm_cvtss_f32(_mm_max_ss(m4, _mm_shuffle_ps(m4, m4, 1)));
}

// The posts are taken in segments of kSegment for the first look's order (see FirstLookBySegments).
constexpr int kSegment = 64;
constexpr int kMostSegments = kKept / kSegment;

// One search's state, shared by its steps. The steps are inlined into the one kernel, so the
// vectors stay in registers as they would in one long function; only kept and reach are arrays
// on the kernel's stack.
template <bool kFromTransmitter>
struct Ray {
    const float* z;
    int begin, end, count;
    double xi, dist, qc, zt;
    Bounds b;
    // Post begin + k: the lanes of block k / 8; j rises with k from the transmitter, falls from
    // the receiver.
    __m256 j_first, j_step;
    int whole, blocks;  // the posts in whole blocks; the blocks with the last one's part
    __m256i tail_live;  // the lanes of the last part block that hold a post
    bool keep;          // every upper bound of the first look kept in kept
    float* kept;
    double* reach;         // each segment's reach, where kept
    std::uint32_t passed;  // bit g: segment g passed over in the first look
    // The first look's largest lower bound so far, and whether any bound is not a number (a
    // height that is none, or bounds beyond the floats' range).
    __m256 most, unordered;
};

template <bool kFromTransmitter>
[[gnu::always_inline]] ITM_AVX2 inline __m256 BlockJ(const Ray<kFromTransmitter>& r, int k)
{
    return _mm256_add_ps(r.j_first, _mm256_set1_ps(static_cast<float>(kFromTransmitter ? k : -k)));
}

template <bool kFromTransmitter>
[[gnu::always_inline]] inline double Distance(const Ray<kFromTransmitter>& r, int i)
{
    return kFromTransmitter ? i * r.xi : r.dist - i * r.xi;
}

inline int SegmentOf(int k)  // k >= 0
{
    return static_cast<int>(static_cast<unsigned>(k) / kSegment);
}

// The bounds of the posts of block k at j.
template <bool kFromTransmitter>
[[gnu::always_inline]] ITM_AVX2 inline void BoundBlock(const Ray<kFromTransmitter>& r, int k, __m256 j,
                                                       __m256& lower, __m256& upper)
{
    if (k < r.whole) {
        BoundPosts(r.b, j, _mm256_loadu_ps(r.z + r.begin + k), lower, upper);
        return;
    }
    BoundPosts(r.b, j, _mm256_maskload_ps(r.z + r.begin + k, r.tail_live), lower, upper);
    // The lanes past the last post: bounds of -infinity, never the largest nor passing one.
    const __m256 live = _mm256_castsi256_ps(r.tail_live);
    lower = _mm256_blendv_ps(_mm256_set1_ps(-HUGE_VALF), lower, live);
    upper = _mm256_blendv_ps(_mm256_set1_ps(-HUGE_VALF), upper, live);
}

// The first look over the blocks k_begin..k_end: the largest lower bound, the upper bounds kept.
template <bool kFromTransmitter>
[[gnu::always_inline]] ITM_AVX2 inline void BoundBlocks(Ray<kFromTransmitter>& r, int k_begin, int k_end)
{
    __m256 j = BlockJ(r, k_begin);
    for (int k = k_begin; k < k_end; k += 8, j = _mm256_add_ps(j, r.j_step)) {
        __m256 lower, upper;
        BoundBlock(r, k, j, lower, upper);
        r.most = _mm256_max_ps(r.most, lower);
        r.unordered = _mm256_or_ps(r.unordered, _mm256_cmp_ps(lower, upper, _CMP_UNORD_Q));
        if (r.keep) _mm256_store_ps(r.kept + k, upper);
    }
}

// Segment g's reach: the largest angle a post of it could have (its highest post at its nearest
// distance, or at its farthest for a height below the terminal, less the curve at its nearest).
template <bool kFromTransmitter>
[[gnu::always_inline]] ITM_AVX2 inline double SegmentReach(const Ray<kFromTransmitter>& r, int g)
{
    const int k_begin = g * kSegment, k_end = std::min(r.count, k_begin + kSegment);
    // The highest post: one that is no number is passed by (the plain loop never takes it
    // either), the lanes past the last post are 0 (a reach too high costs only time).
    __m256 top = _mm256_set1_ps(-HUGE_VALF);
    // The whole blocks in a loop of their own, the last post's block after them.
    const int k_whole = std::min(k_end, r.whole);
    int k = k_begin;
    for (; k < k_whole; k += 8) top = _mm256_max_ps(_mm256_loadu_ps(r.z + r.begin + k), top);
    if (k < k_end) top = _mm256_max_ps(_mm256_maskload_ps(r.z + r.begin + k, r.tail_live), top);
    const int i_first = r.begin + k_begin, i_last = r.begin + k_end - 1;
    const double near_m = kFromTransmitter ? Distance(r, i_first) : Distance(r, i_last);
    const double far_m = kFromTransmitter ? Distance(r, i_last) : Distance(r, i_first);
    const float highest_post = Largest(top);
    const double height = static_cast<double>(highest_post) - r.zt;
    // Above the exact angle by far more than the plain loop's roundings (no post lies nearer
    // than a spacing).
    const double per_spacing = 1.0 / r.xi;
    const double slack = 0x1p-30 * (std::abs(height) + std::abs(r.zt) + r.qc * far_m * far_m) * per_spacing;
    const double reach = height / (height >= 0.0 ? near_m : far_m) - r.qc * near_m + (slack + 0x1p-100);
    // A segment of voids and bottomless pits holds no post that counts.
    return highest_post == -HUGE_VALF ? -HUGE_VAL : reach;
}

// Where the first look keeps every bound, it passes over segments of posts whose angles cannot
// reach the largest lower bound so far: each segment's reach is worked out first, and the
// highest-reaching segment bounded first. The second look passes over a segment only where its
// reach stays at or below the floor it looks for (else it bounds the segment's posts then):
// each post it passes over lies below a post it does look at (the one whose lower bound is the
// largest), and below the transmitter's ray when it looks for the first post above that, so the
// horizon and that post come out the same whichever segments the first look passed over.
// False where no post may rise above the terminal's ray.
template <bool kFromTransmitter>
[[gnu::always_inline]] ITM_AVX2 inline bool FirstLookBySegments(Ray<kFromTransmitter>& r, float ray_floor)
{
    const int segments = (r.count + kSegment - 1) / kSegment;
    int highest = 0;
    for (int g = 0; g < segments; ++g) {
        r.reach[g] = SegmentReach(r, g);
        highest = r.reach[g] > r.reach[highest] ? g : highest;
    }
    // No post that stays at or below the terminal's ray counts: where none may rise above it,
    // the ray and its horizon stay as they are.
    if (!(r.reach[highest] > ray_floor)) return false;
    BoundBlocks(r, highest * kSegment, std::min(r.count, (highest + 1) * kSegment));
    float so_far = Largest(r.most);
    for (int g = 0; g < segments; ++g) {
        if (g == highest) continue;
        if (r.reach[g] < so_far || !(r.reach[g] > ray_floor)) {
            r.passed |= 1u << g;
            continue;
        }
        BoundBlocks(r, g * kSegment, std::min(r.count, (g + 1) * kSegment));
        so_far = Largest(r.most);
    }
    return true;
}

// The second look's steps. The posts of block k whose upper bound passes a float, as bits in the
// plain loop's order (lowest first from the transmitter).
template <bool kFromTransmitter>
[[gnu::always_inline]] ITM_AVX2 inline unsigned Above(const Ray<kFromTransmitter>& r, int k, float floor)
{
    __m256 upper;
    if (r.keep && (r.passed >> SegmentOf(k) & 1u) == 0) {
        upper = _mm256_load_ps(r.kept + k);
    } else {  // a segment passed over in the first look, or bounds not kept
        __m256 lower;
        BoundBlock(r, k, BlockJ(r, k), lower, upper);
    }
    return static_cast<unsigned>(_mm256_movemask_ps(_mm256_cmp_ps(upper, _mm256_set1_ps(floor), _CMP_GT_OQ)));
}

// The block at a step of the scans, block by block from the terminal.
template <bool kFromTransmitter>
[[gnu::always_inline]] inline int BlockK(const Ray<kFromTransmitter>& r, int step)
{
    return 8 * (kFromTransmitter ? step : r.blocks - 1 - step);
}

// A segment passed over whose reach stays at or below a floor holds no post above it: the scans
// go on from the step of its last block in their order (SegmentEnd).
template <bool kFromTransmitter>
[[gnu::always_inline]] inline bool PassesBy(const Ray<kFromTransmitter>& r, int k, float floor)
{
    return r.keep && (r.passed >> SegmentOf(k) & 1u) != 0 && !(r.reach[SegmentOf(k)] > floor);
}

template <bool kFromTransmitter>
[[gnu::always_inline]] inline int SegmentEnd(const Ray<kFromTransmitter>& r, int k)
{
    const int first_block = SegmentOf(k) * (kSegment / 8);
    return kFromTransmitter ? std::min(r.blocks, first_block + kSegment / 8) - 1 : r.blocks - 1 - first_block;
}

// The next post of a block's bits in the plain loop's order, taken off them.
template <bool kFromTransmitter>
[[gnu::always_inline]] inline int NextBit(unsigned& bits)
{
    const int u = kFromTransmitter ? std::countr_zero(bits) : 31 - std::countl_zero(bits);
    bits &= ~(1u << u);
    return u;
}

// From the transmitter, the nearest post to become a horizon: the first whose angle is above the
// ray it starts from (end when none is), and the step of its block.
[[gnu::always_inline]] ITM_AVX2 inline int NearestAboveRay(const Ray<true>& r, float ray_floor, double th,
                                                           int& from_step)
{
    int nearest = r.end;
    for (from_step = 0; from_step < r.blocks && nearest == r.end; ++from_step) {
        const int k = BlockK(r, from_step);
        if (PassesBy(r, k, ray_floor)) {
            from_step = SegmentEnd(r, k);
            continue;
        }
        for (unsigned bits = Above(r, k, ray_floor); bits && nearest == r.end;) {
            const int i = r.begin + k + NextBit<true>(bits);
            if (RayAngle(r.z[i], Distance(r, i), r.qc, r.zt) > th) nearest = i;
        }
    }
    --from_step;
    return nearest;
}

// The largest angle from a step on: among the posts whose upper bound passes the largest lower
// bound (the largest angle's post among them), the first in the plain loop's order to have it.
template <bool kFromTransmitter>
[[gnu::always_inline]] ITM_AVX2 inline double LargestAngle(const Ray<kFromTransmitter>& r, int from_step,
                                                           float largest_lower, int& best_i)
{
    double best = -HUGE_VAL;
    best_i = r.end;
    for (int step = from_step; step < r.blocks; ++step) {
        const int k = BlockK(r, step);
        if (PassesBy(r, k, largest_lower)) {
            step = SegmentEnd(r, k);
            continue;
        }
        for (unsigned bits = Above(r, k, largest_lower); bits;) {
            const int i = r.begin + k + NextBit<kFromTransmitter>(bits);
            const double angle = RayAngle(r.z[i], Distance(r, i), r.qc, r.zt);
            if (angle > best) {
                best = angle;
                best_i = i;
            }
        }
    }
    return best;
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
    alignas(32) float kept[kKept];
    double reach[kMostSegments];
    Ray<kFromTransmitter> r;
    r.z = z;
    r.begin = begin;
    r.end = end;
    r.count = count;
    r.xi = xi;
    r.dist = dist;
    r.qc = qc;
    r.zt = zt;
    r.b = Bounds{_mm256_set1_ps(static_cast<float>(xi)), _mm256_set1_ps(static_cast<float>(qc)),
                 _mm256_set1_ps(static_cast<float>(zt)), _mm256_set1_ps(std::abs(static_cast<float>(zt))),
                 _mm256_set1_ps(0x1p-19f), _mm256_set1_ps(0x1p-100f)};
    const __m256 lane = _mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7);
    const float j0 = kFromTransmitter ? static_cast<float>(begin) : static_cast<float>(n_posts - begin);
    r.j_first = kFromTransmitter ? _mm256_add_ps(_mm256_set1_ps(j0), lane) : _mm256_sub_ps(_mm256_set1_ps(j0), lane);
    r.j_step = _mm256_set1_ps(kFromTransmitter ? 8.0f : -8.0f);
    r.whole = count & ~7;
    r.blocks = (count + 7) / 8;
    r.tail_live = _mm256_cmpgt_epi32(_mm256_set1_epi32(count - r.whole), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    r.keep = count <= kKept;
    r.kept = kept;
    r.reach = reach;
    r.passed = 0;
    r.most = _mm256_set1_ps(-HUGE_VALF);
    r.unordered = _mm256_setzero_ps();

    const float ray_floor = FloatAtMost(th);
    if (r.keep) {
        if (!FirstLookBySegments(r, ray_floor)) return end;
    } else {
        BoundBlocks(r, 0, count);
    }
    if (_mm256_movemask_ps(r.unordered)) return SearchRay<kFromTransmitter>(z, begin, end, xi, dist, qc, zt, th, dl);
    const float largest_lower = Largest(r.most);

    int nearest = end, from_step = 0;
    if constexpr (kFromTransmitter) {
        nearest = NearestAboveRay(r, ray_floor, th, from_step);
        if (nearest == end) return end;
    }
    int best_i;
    const double best = LargestAngle(r, from_step, largest_lower, best_i);
    if (!(best > th)) return nearest;
    th = best;
    dl = Distance(r, best_i);
    return kFromTransmitter ? nearest : best_i;
}

template ITM_AVX2 int SearchRayAvx2<true>(const float*, int, int, double, double, double, double, double&, double&);
template ITM_AVX2 int SearchRayAvx2<false>(const float*, int, int, double, double, double, double, double&, double&);

}  // namespace itm::model
#endif
