// Irregular Terrain Model 1.2.2 (see itm.h for the published sources). Section names below
// follow the structure of Hufford's algorithm description: preparation of the general
// parameters, of the path (area or profile), the reference attenuation (line of sight,
// diffraction, scatter) and the variability statistics.
#include "platform/itm/itm.h"
#include "platform/itm/VectorUnits.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <complex>
#include <cstring>
#include <functional>
#include <numbers>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace itm {
namespace {

constexpr double kThird = 1.0 / 3.0;

// Positive difference (Fortran DIM): x - y when x > y, else 0.
double Dim(double x, double y) { return x > y ? x - y : 0.0; }

// The heights of a profile: z[0] at the transmitter, z[intervals] at the receiver, spacing apart.
struct Profile {
    const float* z;
    int intervals;
    double spacing_m;
};

// Everything the reference attenuation needs for one path; set up once per call.
struct Path {
    // General parameters
    double wn = 0;           // wave number, 1/m (f_MHz / 47.7)
    double ens = 0;          // surface refractivity at the system elevation, N-units
    double gme = 0;          // effective earth curvature, 1/m
    std::complex<double> zgnd;  // surface transfer impedance of the ground
    double log_wave = 0;     // ln(47.7 wn), of the scatter line's start
    // Path geometry, per terminal (0 transmitter, 1 receiver)
    double hg[2] = {0, 0};   // structural antenna heights, m
    double he[2] = {0, 0};   // effective antenna heights, m
    double dl[2] = {0, 0};   // horizon distances, m
    double the[2] = {0, 0};  // horizon elevation angles, rad
    double dh = 0;           // terrain irregularity Delta h, m
    double dist = 0;         // path distance, m
    bool point_to_point = false;
    int kwx = kNoWarning;
    // Derived once per path
    double dls[2] = {0, 0};
    double dlsa = 0, dla = 0, tha = 0;
    double dmin = 0, xae = 0;
    double aed = 0, emd = 0;  // diffraction line: A = aed + emd * d
    double ael = 0, ak1 = 0, ak2 = 0;  // line-of-sight fit
    double aes = 0, ems = 0, dx = 0;   // scatter line and its start
    // Diffraction constants
    double wd1 = 0, xd1 = 0, afo = 0, qk = 0, aht = 0, xht = 0;
    // Line-of-sight weight
    double wls = 0;
    // Scatter constants
    double ad = 0, rr = 0, etq = 0, h0s = 0;
    double aref = 0;
    PropMode mode = PropMode::LineOfSight;
};

void Warn(Path& p, int code) { p.kwx = std::max(p.kwx, code); }

// ---- General parameters -----------------------------------------------------------------
// Wave number, surface refractivity reduced to the system elevation (scale height 9.46 km),
// effective earth curvature (157e-9 * (1 - 0.04665 exp(Ns / 179.3)), giving 4/3 earth at
// Ns = 301) and the ground's transfer impedance for the polarization.
void PrepareGeneral(Path& p, const Environment& env, double system_elevation_m)
{
    p.wn = env.frequency_mhz / 47.7;
    p.ens = env.refractivity_n;
    if (system_elevation_m != 0.0) p.ens *= std::exp(-system_elevation_m / 9460.0);
    p.gme = 157e-9 * (1.0 - 0.04665 * std::exp(p.ens / 179.3));
    // The ground's terms (and the logarithm of the wave number the scatter line starts from)
    // depend on the radio settings alone, which a coverage study keeps for
    // thousands of paths in a row: each thread keeps those of its last settings (compared bit
    // for bit, so that -0 and 0 or two NaNs are never taken for each other).
    struct GroundTerms {
        double key[4] = {NAN, NAN, NAN, NAN};
        std::complex<double> zgnd;
        double qk = 0;
        double log_wave = 0;
    };
    thread_local GroundTerms last;
    const double key[4] = {env.frequency_mhz, env.permittivity, env.conductivity_s_m,
                           env.polarization == Polarization::Vertical ? 1.0 : 0.0};
    if (std::memcmp(key, last.key, sizeof key) != 0) {
        const std::complex<double> zq(env.permittivity, 376.62 * env.conductivity_s_m / p.wn);
        last.zgnd = std::sqrt(zq - 1.0);
        if (env.polarization == Polarization::Vertical) last.zgnd /= zq;
        last.qk = 1.0 / std::abs(last.zgnd);
        last.log_wave = std::log(47.7 * p.wn);
        std::memcpy(last.key, key, sizeof key);
    }
    p.zgnd = last.zgnd;
    p.qk = last.qk;
    p.log_wave = last.log_wave;
}

// ---- Profile helpers --------------------------------------------------------------------
// Four doubles side by side. The loops written with them are built twice from one source: for
// the 256-bit vector units (Quad, where one instruction takes all four) and for the plain 128-bit
// ones (QuadInPairs, two instructions of two): the same operations in the same order, so both
// give the same bits. (Quads are handed to functions by reference: a 256-bit vector passed by
// value would be passed differently by the two builds.)
typedef double Quad __attribute__((vector_size(32)));
typedef double Pair __attribute__((vector_size(16)));

struct QuadInPairs {
    Pair lo, hi;
};
[[gnu::always_inline]] inline QuadInPairs operator+(QuadInPairs a, QuadInPairs b) { return {a.lo + b.lo, a.hi + b.hi}; }
[[gnu::always_inline]] inline QuadInPairs operator-(QuadInPairs a, QuadInPairs b) { return {a.lo - b.lo, a.hi - b.hi}; }
[[gnu::always_inline]] inline QuadInPairs operator*(QuadInPairs a, QuadInPairs b) { return {a.lo * b.lo, a.hi * b.hi}; }
[[gnu::always_inline]] inline QuadInPairs operator+(double a, QuadInPairs b) { return {a + b.lo, a + b.hi}; }
[[gnu::always_inline]] inline QuadInPairs operator+(QuadInPairs a, double b) { return {a.lo + b, a.hi + b}; }
[[gnu::always_inline]] inline QuadInPairs operator*(QuadInPairs a, double b) { return {a.lo * b, a.hi * b}; }
[[gnu::always_inline]] inline QuadInPairs& operator+=(QuadInPairs& a, QuadInPairs b) { return a = a + b; }
[[gnu::always_inline]] inline QuadInPairs& operator+=(QuadInPairs& a, double b) { return a = a + b; }

[[gnu::always_inline]] inline void Set(Quad& q, double a, double b, double c, double d) { q = Quad{a, b, c, d}; }
[[gnu::always_inline]] inline void Set(QuadInPairs& q, double a, double b, double c, double d) { q = {Pair{a, b}, Pair{c, d}}; }
[[gnu::always_inline]] inline double Lane(const Quad& q, int i) { return q[i]; }
[[gnu::always_inline]] inline double Lane(const QuadInPairs& q, int i) { return i < 2 ? q.lo[i] : q.hi[i - 2]; }
[[gnu::always_inline]] inline void SetFirstLane(Quad& q, double v) { q[0] = v; }
[[gnu::always_inline]] inline void SetFirstLane(QuadInPairs& q, double v) { q.lo[0] = v; }
// Each lane of m to the smaller (Smaller) or larger (Larger) of it and d's lane, m kept on ties.
[[gnu::always_inline]] inline void Smaller(Quad& m, const Quad& d) { m = d < m ? d : m; }
[[gnu::always_inline]] inline void Smaller(QuadInPairs& m, const QuadInPairs& d)
{
    m.lo = d.lo < m.lo ? d.lo : m.lo;
    m.hi = d.hi < m.hi ? d.hi : m.hi;
}
[[gnu::always_inline]] inline void Larger(Quad& m, const Quad& d) { m = d > m ? d : m; }
[[gnu::always_inline]] inline void Larger(QuadInPairs& m, const QuadInPairs& d)
{
    m.lo = d.lo > m.lo ? d.lo : m.lo;
    m.hi = d.hi > m.hi ? d.hi : m.hi;
}
// Four heights as doubles. (The compiler's generic conversion of four floats takes them two by
// two even for the 256-bit units; the loops' AVX2 forms are flattened so that this one is taken
// in.)
#if defined(__x86_64__)
__attribute__((target("avx2"))) inline void Load(const float* z, Quad& q)
{
    q = reinterpret_cast<Quad>(_mm256_cvtps_pd(_mm_loadu_ps(z)));
}
#else
[[gnu::always_inline]] inline void Load(const float* z, Quad& q)
{
    typedef float FourFloats __attribute__((vector_size(16)));
    FourFloats f;
    std::memcpy(&f, z, sizeof f);
    q = __builtin_convertvector(f, Quad);
}
#endif
[[gnu::always_inline]] inline void Load(const float* z, QuadInPairs& q)
{
#if defined(__SSE2__)
    // One load and one conversion for each two heights (the generic form converts them one by one).
    const auto two = [](const float* at) {
        return reinterpret_cast<Pair>(_mm_cvtps_pd(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)))));
    };
    q = {two(z), two(z + 2)};
#else
    q = {Pair{z[0], z[1]}, Pair{z[2], z[3]}};
#endif
}
[[gnu::always_inline]] inline void Store(const Quad& q, double* v) { std::memcpy(v, &q, sizeof q); }
[[gnu::always_inline]] inline void Store(const QuadInPairs& q, double* v)
{
    std::memcpy(v, &q.lo, sizeof q.lo);
    std::memcpy(v + 2, &q.hi, sizeof q.hi);
}

// The sums of the heights z[1..n-1] and of the heights times their abscissae x + i, in eight
// running sums each that the processor adds side by side instead of one after another (every
// abscissa x + i is a whole or half number, exact).
struct LineSums {
    double a, b;
};
template <class Q>
[[gnu::always_inline]] inline LineSums InnerLineSums(const float* z, int n, double x)
{
    Q a0, a1, b0, b1, x0, x1;
    Set(a0, 0, 0, 0, 0);
    a1 = b0 = b1 = a0;
    Set(x0, x + 1, x + 2, x + 3, x + 4);
    x1 = x0 + 4.0;
    int i = 1;
    for (; i + 7 < n; i += 8, x0 += 8.0, x1 += 8.0) {
        Q z0, z1;
        Load(z + i, z0);
        Load(z + i + 4, z1);
        a0 += z0;
        a1 += z1;
        b0 += z0 * x0;
        b1 += z1 * x1;
    }
    double a_first = Lane(a0, 0), b_first = Lane(b0, 0);
    for (; i < n; ++i) {
        a_first += z[i];
        b_first += z[i] * (x + i);
    }
    SetFirstLane(a0, a_first);
    SetFirstLane(b0, b_first);
    a0 += a1;
    b0 += b1;
    return {(Lane(a0, 0) + Lane(a0, 1)) + (Lane(a0, 2) + Lane(a0, 3)),
            (Lane(b0, 0) + Lane(b0, 1)) + (Lane(b0, 2) + Lane(b0, 3))};
}

#if defined(__x86_64__)
__attribute__((target("avx2"), flatten)) LineSums InnerLineSumsAvx2(const float* z, int n, double x)
{
    return InnerLineSums<Quad>(z, n, x);
}
#endif

LineSums InnerLineSumsPlain(const float* z, int n, double x) { return InnerLineSums<QuadInPairs>(z, n, x); }

// Least-squares straight line through the profile between distances x1 and x2 (m); gives its
// heights at the two ends of the whole profile.
void FitLine(const Profile& pf, double x1_m, double x2_m, double& z0, double& zn)
{
    const double xn = pf.intervals;
    double xa = static_cast<int>(Dim(x1_m / pf.spacing_m, 0.0));
    double xb = xn - static_cast<int>(Dim(xn, x2_m / pf.spacing_m));
    if (xb <= xa) {
        xa = Dim(xa, 1.0);
        xb = xn - Dim(xn, xb + 1.0);
    }
    const int ja = static_cast<int>(xa);
    const int jb = static_cast<int>(xb);
    const int n = jb - ja;
    xa = xb - xa;            // span in intervals
    double x = -0.5 * xa;    // abscissa relative to the span's middle
    xb += x;                 // middle of the span
    double a = 0.5 * (pf.z[ja] + pf.z[jb]);
    double b = 0.5 * (pf.z[ja] - pf.z[jb]) * x;
#if defined(__x86_64__)
    const LineSums inner = vectorunits::Avx2() ? InnerLineSumsAvx2(pf.z + ja, n, x) : InnerLineSumsPlain(pf.z + ja, n, x);
#else
    const LineSums inner = InnerLineSumsPlain(pf.z + ja, n, x);
#endif
    a += inner.a;
    b += inner.b;
    a /= xa;
    b = b * 12.0 / ((xa * xa + 2.0) * xa);
    z0 = a - b * xb;
    zn = a + b * (xn - xb);
}

// One terminal's horizon over the curved earth: the posts begin..end-1 are taken from the
// terminal outwards (the transmitter's at distances i xi, from begin up; the receiver's at
// dist - i xi, from end - 1 down), and each that rises above the terminal's ray so far (slope th
// from height zt: at distance s the ray stands (qc s + th) s above zt) becomes its horizon,
// raising th to pass over it and setting dl to its distance. Gives the post nearest the
// transmitter that became a horizon, or end when none did.
template <bool kFromTransmitter>
int SearchRayScalar(const float* z, int begin, int end, double xi, double dist, double qc, double zt, double& th,
                    double& dl)
{
    int nearest = end;
    for (int k = 0; k < end - begin; ++k) {
        const int i = kFromTransmitter ? begin + k : end - 1 - k;
        const double s = kFromTransmitter ? i * xi : dist - i * xi;
        const double h = z[i] - (qc * s + th) * s - zt;
        if (h > 0.0) {
            th += h / s;
            dl = s;
            nearest = std::min(nearest, i);
        }
    }
    return nearest;
}

#if defined(__x86_64__)
// The heights h0, h1 of eight posts (z0, z1) above the ray of slope th at their distances s0, s1
// (qs: qc s), worked out side by side in the steps of taking each post alone, and a bit for each
// that lies above the ray.
__attribute__((target("avx2"))) inline unsigned RisingPosts(__m256d z0, __m256d z1, __m256d qs0, __m256d qs1,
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
__attribute__((target("avx2"))) inline void LookAtRay(double qc, double dist, double th, double zt, __m256& th8,
                                                      __m256& below8)
{
    const double m = 0x1p-19 * ((qc * dist + std::abs(th)) * dist + std::abs(zt));
    th8 = _mm256_set1_ps(static_cast<float>(th));
    // Beyond the floats' range, or not a number: every block held against the ray.
    below8 = _mm256_set1_ps(m < 1e30 ? -static_cast<float>(m) : -HUGE_VALF);
}

// The block of posts lo..lo+7 held against the ray as the model does: gives whether some post
// raised it (to th, at distance dl), and lowers nearest to the transmitter's first such post.
template <bool kFromTransmitter>
__attribute__((target("avx2"))) inline bool RaiseOverBlock(const float* z, int lo, __m256d xi4, __m256d dist4,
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
    // The slope each post above the ray would raise it to. Taken one by one from the terminal,
    // the posts would raise it in turn to the highest of these (the first of equal ones), which
    // is worked out here at once.
    alignas(32) double slope[8], s[8];
    _mm256_store_pd(slope, _mm256_add_pd(_mm256_set1_pd(th), _mm256_div_pd(h0, s0)));
    _mm256_store_pd(slope + 4, _mm256_add_pd(_mm256_set1_pd(th), _mm256_div_pd(h1, s1)));
    _mm256_store_pd(s, s0);
    _mm256_store_pd(s + 4, s1);
    int best = kFromTransmitter ? std::countr_zero(rising) : 31 - std::countl_zero(rising);
    if (kFromTransmitter) nearest = std::min(nearest, lo + best);
    for (unsigned rest = rising & (kFromTransmitter ? ~1u << best : (1u << best) - 1); rest;) {
        const int u = kFromTransmitter ? std::countr_zero(rest) : 31 - std::countl_zero(rest);
        if (slope[u] > slope[best]) best = u;
        rest &= kFromTransmitter ? ~1u << u : (1u << u) - 1;
    }
    th = slope[best];
    dl = s[best];
    return true;
}

// Whether a post of the block at at8 (the posts' numbers as floats) comes within M of the ray,
// looked at in single precision.
template <bool kFromTransmitter>
__attribute__((target("avx2"))) inline int NearRay(const float* z, __m256 at8, __m256 xi8, __m256 dist8, __m256 qc8,
                                                   __m256 zt8, __m256 th8, __m256 below8)
{
    __m256 s8 = _mm256_mul_ps(at8, xi8);
    if (!kFromTransmitter) s8 = _mm256_sub_ps(dist8, s8);
    const __m256 ray = _mm256_mul_ps(_mm256_add_ps(_mm256_mul_ps(qc8, s8), th8), s8);
    const __m256 h8 = _mm256_sub_ps(_mm256_sub_ps(_mm256_loadu_ps(z), ray), zt8);
    return _mm256_movemask_ps(_mm256_cmp_ps(h8, below8, _CMP_GT_OQ));
}

// The same search, eight posts at a time: most posts lie below the ray, so eight are held
// against the ray as it stands at once, and only where some rise above it is the highest of them
// taken as the horizon.
//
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
__attribute__((target("avx2"))) int SearchRayAvx2(const float* z, int begin, int end, double xi, double dist,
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
                         ? SearchRayScalar<true>(z, begin + 8 * blocks, end, xi, dist, qc, zt, th, dl)
                         : SearchRayScalar<false>(z, begin, end - 8 * blocks, xi, dist, qc, zt, th, dl);
    return std::min(nearest, rest);
}
#endif

template <bool kFromTransmitter>
int SearchRay(const float* z, int begin, int end, double xi, double dist, double qc, double zt, double& th, double& dl)
{
#if defined(__x86_64__)
    if (vectorunits::Avx2()) return SearchRayAvx2<kFromTransmitter>(z, begin, end, xi, dist, qc, zt, th, dl);
#endif
    return SearchRayScalar<kFromTransmitter>(z, begin, end, xi, dist, qc, zt, th, dl);
}

// Horizon distances and elevation angles of both terminals, seen over the curved earth: of the
// posts between them, the transmitter's horizon is the one that rises highest above its rays,
// and the receiver's the one that rises highest above the receiver's among the posts from the
// transmitter's first horizon on (with none, the path is clear and the receiver's horizon is the
// transmitter). Each is searched from its own terminal outwards, where the near posts soon set a
// ray that the far ones seldom top.
void FindHorizons(const Profile& pf, Path& p)
{
    const int np = pf.intervals;
    const double xi = pf.spacing_m;
    const double dist = p.dist;
    const double za = pf.z[0] + p.hg[0];
    const double zb = pf.z[np] + p.hg[1];
    const double qc = 0.5 * p.gme;
    const double q = qc * dist;
    double the1 = (zb - za) / dist;
    double the0 = the1 - q;
    the1 = -the1 - q;
    double dl0 = dist, dl1 = dist;
    const int first = SearchRay<true>(pf.z, 1, np, xi, dist, qc, za, the0, dl0);
    SearchRay<false>(pf.z, first, np, xi, dist, qc, zb, the1, dl1);
    p.the[0] = the0;
    p.the[1] = the1;
    p.dl[0] = dl0;
    p.dl[1] = dl1;
}

// 2^e for -1022 <= e <= 1023, set by its exponent bits (what ldexp(1, e) gives, without the
// library call and its checks for the general case).
double PowerOfTwo(int e) { return std::bit_cast<double>(static_cast<std::uint64_t>(1023 + e) << 52); }

// The binary exponent b of a positive normal x, 2^(b - 1) <= x < 2^b (as frexp gives it), read
// from its exponent bits.
int Binade(double x) { return static_cast<int>((std::bit_cast<std::uint64_t>(x) >> 52) & 0x7ff) - 1022; }

// Samples 1..count past a sample at post z[0] whose fraction is g, each the step further on, all
// in units u of 2^-shift spacings (shift <= 52): at_1 = g + step + 2^shift - 1 in units. A
// sample at q = at - (2^shift - 1) lies p = ceil(q / 2^shift) posts on, the fraction
// q - 2^shift p (in (-2^shift, 0], +0 when q is a whole number of spacings) before that post. Two
// samples at a time; the fraction is made a double exactly by setting its units as the low bits
// of 2^52 and taking off 2^52 + 2^shift - 1 (with the heights loaded and converted in
// vector registers: the same steps written with the compiler's vector types ran at a third of
// the speed, through general registers and the stack).
void SampleWholeSteps(const float* z, std::int64_t at_1, std::int64_t step_units, int shift, float* s, int count)
{
    const std::int64_t low_mask = (std::int64_t{1} << shift) - 1;
    const double unit = PowerOfTwo(-shift);
    int j = 0;
#if defined(__SSE2__)
    const __m128i low = _mm_set1_epi64x(low_mask), two_52 = _mm_set1_epi64x(0x4330000000000000);
    const __m128d offset = _mm_set1_pd(0x1p52 + static_cast<double>(low_mask)), unit2 = _mm_set1_pd(unit);
    const __m128i posts_shift = _mm_cvtsi32_si128(shift);
    const __m128i two_steps = _mm_set1_epi64x(2 * step_units);
    __m128i at = _mm_set_epi64x(at_1 + step_units, at_1);
    const float* before_post = z - 1;
    for (; j + 2 <= count; j += 2, at = _mm_add_epi64(at, two_steps)) {
        const __m128i posts = _mm_srl_epi64(at, posts_shift);  // at >= 0
        // The heights of the posts either side of both samples: (before, after, before, after).
        __m128 h = _mm_castsi128_ps(
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(before_post + _mm_cvtsi128_si64(posts))));
        h = _mm_loadh_pi(h, reinterpret_cast<const __m64*>(before_post + _mm_cvtsi128_si64(_mm_unpackhi_epi64(posts, posts))));
        const __m128 after = _mm_shuffle_ps(h, h, _MM_SHUFFLE(3, 1, 3, 1));
        const __m128 before = _mm_shuffle_ps(h, h, _MM_SHUFFLE(2, 0, 2, 0));
        const __m128d units = _mm_castsi128_pd(_mm_or_si128(_mm_and_si128(at, low), two_52));
        const __m128d g = _mm_mul_pd(_mm_sub_pd(units, offset), unit2);
        // The rise between the posts in single precision, as the model takes it.
        const __m128d v = _mm_add_pd(_mm_cvtps_pd(after), _mm_mul_pd(_mm_cvtps_pd(_mm_sub_ps(after, before)), g));
        _mm_storel_pi(reinterpret_cast<__m64*>(s + j), _mm_cvtpd_ps(v));
    }
#endif
    for (; j < count; ++j) {
        const std::int64_t at = at_1 + j * step_units;
        const std::int64_t k = at >> shift;
        const double g = (static_cast<double>(at & low_mask) - static_cast<double>(low_mask)) * unit;
        s[j] = static_cast<float>(z[k] + (z[k] - z[k - 1]) * g);
    }
}

#if defined(__x86_64__)
// The same steps four samples at a time on the 256-bit units: the four positions and fractions
// in one register, the heights either side of two samples loaded together as above.
__attribute__((target("avx2"))) void SampleWholeStepsAvx2(const float* z, std::int64_t at_1, std::int64_t step_units,
                                                          int shift, float* s, int count)
{
    const std::int64_t low_mask = (std::int64_t{1} << shift) - 1;
    const __m256i low = _mm256_set1_epi64x(low_mask), two_52 = _mm256_set1_epi64x(0x4330000000000000);
    const __m256d offset = _mm256_set1_pd(0x1p52 + static_cast<double>(low_mask)), unit4 = _mm256_set1_pd(PowerOfTwo(-shift));
    const __m128i posts_shift = _mm_cvtsi32_si128(shift);
    const __m256i four_steps = _mm256_set1_epi64x(4 * step_units);
    __m256i at = _mm256_setr_epi64x(at_1, at_1 + step_units, at_1 + 2 * step_units, at_1 + 3 * step_units);
    const float* before_post = z - 1;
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
        const __m256d v =
            _mm256_add_pd(_mm256_cvtps_pd(after), _mm256_mul_pd(_mm256_cvtps_pd(_mm_sub_ps(after, before)), g));
        _mm_storeu_ps(s + j, _mm256_cvtpd_ps(v));
    }
    if (j < count) SampleWholeSteps(z, at_1 + j * step_units, step_units, shift, s + j, count - j);
}
#endif

// The bin numbers (v[i] - lo) scale of v[0..n), truncated, as bytes: sixteen at a time (eight
// conversions of two, packed down to bytes), up to the last whole sixteen; gives the number
// done.
int BinNumbers(const double* v, int n, double lo, double scale, std::uint8_t* bin)
{
    int i = 0;
#if defined(__SSE2__)
    const __m128d lo2 = _mm_set1_pd(lo), scale2 = _mm_set1_pd(scale);
    for (; i + 16 <= n; i += 16) {
        const auto two_bins = [&](int at) {
            return _mm_cvttpd_epi32(_mm_mul_pd(_mm_sub_pd(_mm_loadu_pd(v + at), lo2), scale2));
        };
        __m128i four[4];
        for (int q = 0; q < 4; ++q) four[q] = _mm_unpacklo_epi64(two_bins(i + 4 * q), two_bins(i + 4 * q + 2));
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(four[0], four[1]), _mm_packs_epi32(four[2], four[3]));
        _mm_store_si128(reinterpret_cast<__m128i*>(bin + i), bytes);
    }
#else
    (void)v, (void)n, (void)lo, (void)scale, (void)bin;
#endif
    return i;
}

#if defined(__x86_64__)
// The same on the 256-bit units: four conversions of four.
__attribute__((target("avx2"))) int BinNumbersAvx2(const double* v, int n, double lo, double scale, std::uint8_t* bin)
{
    const __m256d lo4 = _mm256_set1_pd(lo), scale4 = _mm256_set1_pd(scale);
    int i = 0;
    for (; i + 16 <= n; i += 16) {
        __m128i four[4];
        for (int q = 0; q < 4; ++q)
            four[q] = _mm256_cvttpd_epi32(_mm256_mul_pd(_mm256_sub_pd(_mm256_loadu_pd(v + i + 4 * q), lo4), scale4));
        const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(four[0], four[1]), _mm_packs_epi32(four[2], four[3]));
        _mm_store_si128(reinterpret_cast<__m128i*>(bin + i), bytes);
    }
    return i;
}
#endif

// The k-th largest and the k-th smallest of v[0..n) (1 <= k <= n; lo and hi its smallest and
// largest), the same values a full selection gives. Each value is first put in one of 64 equal
// bins between the smallest and the largest (the bin number never falls as the value rises, so
// the bins keep the order); counting down from the top bin and up from the bottom one finds the
// bin that holds each wanted value, and only the few values in it are left to select from. A
// pass over all values with a branch per value would mostly guess wrong on a rough profile; the
// binning runs without branches.
void DecileValuesFromBothEnds(const double* v, int n, int k, double lo, double hi, double& kth_largest,
                              double& kth_smallest)
{
    constexpr int kBins = 64;
    // Slightly under 64 bins to the spread, so that the largest value falls in the last bin
    // after rounding too.
    const double scale = (kBins - 0.5) / (hi - lo);
    // The values of the top bin, then those of the bottom bin (both may be one bin).
    std::array<double, 2 * (10 * 25 - 5)> pick;
    if (!(hi > lo) || !std::isfinite(scale) || 2 * n > static_cast<int>(pick.size())) {
        // All values equal (or a spread too narrow to divide): a plain selection.
        std::array<double, 10 * 25 - 5> all;
        const int m = std::min(n, static_cast<int>(all.size()));
        std::copy(v, v + m, all.begin());
        std::nth_element(all.begin(), all.begin() + (k - 1), all.begin() + m, std::greater<>());
        kth_largest = all[k - 1];
        std::nth_element(all.begin(), all.begin() + (k - 1), all.begin() + m, std::less<>());
        kth_smallest = all[k - 1];
        return;
    }
    // Bin numbers, and counts kept in four interleaved tables so that neighbouring values in one
    // bin do not wait on each other's count.
    alignas(16) std::array<std::uint8_t, 256> bin;
    // Bytes hold the counts: no more than 245 values come this far (the check above).
    alignas(32) std::array<std::array<std::uint8_t, kBins>, 4> count{};
    int i = 0;
#if defined(__x86_64__)
    if (vectorunits::Avx2()) i = BinNumbersAvx2(v, n, lo, scale, bin.data());
    else
#endif
        i = BinNumbers(v, n, lo, scale, bin.data());
    for (; i < n; ++i) bin[i] = static_cast<std::uint8_t>(static_cast<int>((v[i] - lo) * scale));
    std::fill(bin.begin() + n, bin.end(), std::uint8_t{0xff});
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
    const auto in_bin = [&](int b) { return int{count[0][b]}; };
    int top = kBins - 1, above = 0;
    for (; above + in_bin(top) < k; --top) above += in_bin(top);
    int bottom = 0, below = 0;
    for (; below + in_bin(bottom) < k; ++bottom) below += in_bin(bottom);
    // The values of the two bins, found sixteen bin numbers at a time.
    const int n_top = in_bin(top);
    int n_pick_top = 0, n_pick_bottom = 0;
    double* const pick_bottom = pick.data() + n_top;
    for (i = 0; i < n; i += 16) {
        unsigned hit_top = 0, hit_bottom = 0;
#if defined(__SSE2__)
        const __m128i b = _mm_load_si128(reinterpret_cast<const __m128i*>(bin.data() + i));
        const auto hits = [&](int wanted) {
            const __m128i same = _mm_cmpeq_epi8(b, _mm_set1_epi8(static_cast<char>(wanted)));
            return static_cast<unsigned>(_mm_movemask_epi8(same));
        };
        hit_top = hits(top);
        hit_bottom = hits(bottom);
#else
        for (int j = 0; j < 16; ++j) {
            hit_top |= static_cast<unsigned>(bin[i + j] == top) << j;
            hit_bottom |= static_cast<unsigned>(bin[i + j] == bottom) << j;
        }
#endif
        for (; hit_top; hit_top &= hit_top - 1) pick[n_pick_top++] = v[i + std::countr_zero(hit_top)];
        for (; hit_bottom; hit_bottom &= hit_bottom - 1)
            pick_bottom[n_pick_bottom++] = v[i + std::countr_zero(hit_bottom)];
    }
    std::nth_element(pick.data(), pick.data() + (k - above - 1), pick.data() + n_pick_top, std::greater<>());
    kth_largest = pick[k - above - 1];
    std::nth_element(pick_bottom, pick_bottom + (k - below - 1), pick_bottom + n_pick_bottom, std::less<>());
    kth_smallest = pick_bottom[k - below - 1];
}

// The n samples of the terrain that Delta h is taken from: sample j lies x0 + j step spacings past
// post k0 (-1 <= x0 <= 0), and is interpolated between the posts on either side of it. The model
// steps the samples by a running fraction g (-1 <= g <= 0) of a spacing before the post it
// interpolates from: the step is added to it and the posts passed taken off, in the order and
// roundings of the model's own loop, which the answers keep.
// With a step of a spacing or more, once g is a whole number of the step's last place u, every
// later value of the loop is one too, and none is larger than the step in size, so each fits in
// the 53 bits of a double: no addition or subtraction of the loop rounds. The position of each later sample is then a whole
// number of u that the loop's sums give exactly, so the posts passed and the fraction left come
// from it directly, without the sample before, two samples side by side. Until g is such a
// number (a first sample that the step's binade does not hold), and for steps under a spacing,
// the model's loop runs as it is.
void SampleProfile(const Profile& pf, int k0, double x0, double step, int n, float* s)
{
    const int np = pf.intervals;
    const float* z = pf.z;
    const int binade = Binade(step);  // step in [2^(binade - 1), 2^binade)
    const int shift = 53 - binade;  // one spacing is 2^shift of u
    bool may_run_whole = step >= 1.0 && shift >= 1;
    const double per_post = PowerOfTwo(shift);
    double xf = x0;
    int k = k0;
    for (int j = 0; j < n; ++j) {
        int m = 0;
        while (xf > m && k + m < np) ++m;
        xf -= m;
        k += m;
        s[j] = static_cast<float>(z[k] + (z[k] - z[k - 1]) * xf);
        if (may_run_whole && j + 1 < n) {
            const double g_units = xf * per_post;  // exact: a power of two
            const std::int64_t g_whole = static_cast<std::int64_t>(g_units);
            if (static_cast<double>(g_whole) == g_units) {
                // Positions in u past post k, less one u, plus one spacing: their whole
                // spacings are the posts passed, counted up (never below 0 from here on, as
                // g >= -1 and the step is a spacing or more).
                const std::int64_t one = std::int64_t{1} << shift;
                const std::int64_t step_units = static_cast<std::int64_t>(step * per_post);
                const std::int64_t last = g_whole + (n - 1 - j) * step_units + (one - 1);
                if (k + (last >> shift) <= np) {
#if defined(__x86_64__)
                    if (vectorunits::Avx2()) {
                        SampleWholeStepsAvx2(z + k, g_whole + step_units + (one - 1), step_units, shift, s + j + 1,
                                             n - 1 - j);
                        return;
                    }
#endif
                    SampleWholeSteps(z + k, g_whole + step_units + (one - 1), step_units, shift, s + j + 1, n - 1 - j);
                    return;
                }
                may_run_whole = false;  // the last samples reach the receiver's post: the model's loop
            }
        }
        xf += step;
    }
}

// The deviations dev[j] = s[j] - (z0 + j slope) of the samples s[0..n) from their line, and their
// smallest and largest: four at a time (the abscissae j are whole numbers, exact in either form),
// with the extremes in two running sets each, so that no comparison waits on the one before.
template <class Q>
[[gnu::always_inline]] inline void Deviations(const float* s, int n, double z0, double slope, double* dev, double& lo,
                                              double& hi)
{
    Q lo0, lo1, hi0, hi1, j0, j1;
    Set(lo0, HUGE_VAL, HUGE_VAL, HUGE_VAL, HUGE_VAL);
    Set(hi0, -HUGE_VAL, -HUGE_VAL, -HUGE_VAL, -HUGE_VAL);
    lo1 = lo0;
    hi1 = hi0;
    Set(j0, 0, 1, 2, 3);
    j1 = j0 + 4.0;
    int j = 0;
    for (; j + 8 <= n; j += 8, j0 += 8.0, j1 += 8.0) {
        Q s0, s1;
        Load(s + j, s0);
        Load(s + j + 4, s1);
        const Q d0 = s0 - (z0 + j0 * slope);
        const Q d1 = s1 - (z0 + j1 * slope);
        Store(d0, dev + j);
        Store(d1, dev + j + 4);
        Smaller(lo0, d0);
        Smaller(lo1, d1);
        Larger(hi0, d0);
        Larger(hi1, d1);
    }
    Smaller(lo0, lo1);
    Larger(hi0, hi1);
    lo = std::min(std::min(Lane(lo0, 0), Lane(lo0, 1)), std::min(Lane(lo0, 2), Lane(lo0, 3)));
    hi = std::max(std::max(Lane(hi0, 0), Lane(hi0, 1)), std::max(Lane(hi0, 2), Lane(hi0, 3)));
    for (; j < n; ++j) {
        dev[j] = s[j] - (z0 + j * slope);
        lo = std::min(lo, dev[j]);
        hi = std::max(hi, dev[j]);
    }
}

#if defined(__x86_64__)
__attribute__((target("avx2"), flatten)) void DeviationsAvx2(const float* s, int n, double z0, double slope, double* dev,
                                                    double& lo, double& hi)
{
    Deviations<Quad>(s, n, z0, slope, dev, lo, hi);
}
#endif

void DeviationsPlain(const float* s, int n, double z0, double slope, double* dev, double& lo, double& hi)
{
    Deviations<QuadInPairs>(s, n, z0, slope, dev, lo, hi);
}

// Terrain irregularity Delta h between x1 and x2 (m): the interdecile range of the heights
// about their least-squares line, sampled at up to 247 points, corrected for path length
// (divided by 1 - 0.8 exp(-d / 50 km)).
double TerrainIrregularity(const Profile& pf, double x1_m, double x2_m)
{
    double xa = x1_m / pf.spacing_m;
    double xb = x2_m / pf.spacing_m;
    if (xb - xa < 2.0) return 0.0;
    int ka = static_cast<int>(0.1 * (xb - xa + 8.0));
    ka = std::min(std::max(4, ka), 25);
    const int n = 10 * ka - 5;
    const double sn = n - 1;
    std::array<float, 10 * 25 - 5> s;
    const double step = (xb - xa) / sn;
    const int k0 = static_cast<int>(xa + 1.0);
    const double x0 = xa - k0;  // in [-1, 0]: sample 0 lies between posts k0 - 1 and k0
    SampleProfile(pf, k0, x0, step, n, s.data());
    const Profile sp{s.data(), n - 1, 1.0};
    double z0 = 0, zn = 0;
    FitLine(sp, 0.0, sn, z0, zn);
    const double slope = (zn - z0) / sn;
    std::array<double, 10 * 25 - 5> dev;
    double lo = 0, hi = 0;
#if defined(__x86_64__)
    if (vectorunits::Avx2()) DeviationsAvx2(s.data(), n, z0, slope, dev.data(), lo, hi);
    else DeviationsPlain(s.data(), n, z0, slope, dev.data(), lo, hi);
#else
    DeviationsPlain(s.data(), n, z0, slope, dev.data(), lo, hi);
#endif
    // The upper and lower deciles: the ka-th largest deviation, and the (n - ka + 1)-th
    // largest, which is the ka-th smallest.
    double upper = 0, lower = 0;
    DecileValuesFromBothEnds(dev.data(), n, ka, lo, hi, upper, lower);
    return (upper - lower) / (1.0 - 0.8 * std::exp(-(x2_m - x1_m) / 50e3));
}

// ---- Diffraction ------------------------------------------------------------------------
// Knife-edge attenuation for v^2 (Fresnel-Kirchhoff parameter squared), dB.
double KnifeEdge(double v2)
{
    if (v2 < 5.76) return 6.02 + 9.11 * std::sqrt(v2) - 1.27 * v2;
    return 12.953 + 4.343 * std::log(v2);
}

// Height-gain function of smooth-earth diffraction for the normalized distance x and the
// ground parameter pk, dB.
double HeightGain(double x, double pk)
{
    double a;
    if (x < 200.0) {
        const double w = -std::log(pk);
        if (pk < 1e-5 || x * w * w * w > 5495.0) {
            a = -117.0;
            if (x > 1.0) a += 17.372 * std::log(x);
        } else {
            a = 2.5e-5 * x * x / pk - 8.686 * w - 15.0;
        }
    } else {
        // Both terms take the logarithm of x: one call gives it to both.
        const double log_x = std::log(x);
        a = 0.05751 * x - 4.343 * log_x;
        if (x < 2000.0) {
            const double w = 0.0134 * x * std::exp(-0.005 * x);
            a = (1.0 - w) * a + w * (17.372 * log_x - 117.0);
        }
    }
    return a;
}

void PrepareDiffraction(Path& p)
{
    double q = p.hg[0] * p.hg[1];
    const double qk = p.he[0] * p.he[1] - q;
    if (p.point_to_point) q += 10.0;
    p.wd1 = std::sqrt(1.0 + qk / q);
    p.xd1 = p.dla + p.tha / p.gme;
    q = (1.0 - 0.8 * std::exp(-p.dlsa / 50e3)) * p.dh;
    q *= 0.78 * std::exp(-std::sqrt(std::sqrt(q / 16.0)));
    p.afo = std::min(15.0, 2.171 * std::log(1.0 + 4.77e-4 * p.hg[0] * p.hg[1] * p.wn * q));
    p.aht = 20.0;
    p.xht = 0.0;
    for (int j = 0; j < 2; ++j) {
        const double a = 0.5 * p.dl[j] * p.dl[j] / p.he[j];
        const double wa = std::cbrt(a * p.wn);
        const double pk = p.qk / wa;
        const double x = (1.607 - pk) * 151.0 * wa * p.dl[j] / a;
        p.xht += x;
        p.aht += HeightGain(x, pk);
    }
}

// Diffraction attenuation at distance d (m): a blend of double knife-edge and smooth-earth
// diffraction weighted by the terrain roughness, plus the clutter term afo.
double Diffraction(const Path& p, double d)
{
    const double th = p.tha + d * p.gme;
    const double ds = d - p.dla;
    double q = 0.0795775 * p.wn * ds * th * th;
    const double knife = KnifeEdge(q * p.dl[0] / (ds + p.dl[0])) + KnifeEdge(q * p.dl[1] / (ds + p.dl[1]));
    const double a = ds / th;
    const double wa = std::pow(a * p.wn, kThird);
    const double pk = p.qk / wa;
    q = (1.607 - pk) * 151.0 * wa * th + p.xht;
    const double smooth = 0.05751 * q - 4.343 * std::log(q) - p.aht;
    q = (p.wd1 + p.xd1 / d) * std::min((1.0 - 0.8 * std::exp(-d / 50e3)) * p.dh * p.wn, 6283.2);
    const double wd = 25.1 / (25.1 + std::sqrt(q));
    return smooth * wd + (1.0 - wd) * knife + p.afo;
}

// ---- Forward scatter --------------------------------------------------------------------
// Frequency-gain function H_0 for the normalized height r and scatter efficiency et.
double FrequencyGain(double r, double et)
{
    static constexpr double a[5] = {25.0, 80.0, 177.0, 395.0, 705.0};
    static constexpr double b[5] = {24.0, 45.0, 68.0, 80.0, 105.0};
    int it = static_cast<int>(et);
    double q;
    if (it <= 0) {
        it = 1;
        q = 0.0;
    } else if (it >= 5) {
        it = 5;
        q = 0.0;
    } else {
        q = et - it;
    }
    const double x = std::pow(1.0 / r, 2.0);
    double h = 4.343 * std::log((a[it - 1] * x + b[it - 1]) * x + 1.0);
    if (q != 0.0) h = (1.0 - q) * h + q * 4.343 * std::log((a[it] * x + b[it]) * x + 1.0);
    return h;
}

// The attenuation function F(theta d) of scatter, dB, for the product td of angle and distance.
double ScatterF(double td)
{
    static constexpr double a[3] = {133.4, 104.6, 71.8};
    static constexpr double b[3] = {0.332e-3, 0.212e-3, 0.157e-3};
    static constexpr double c[3] = {-4.343, -1.086, 2.171};
    const int i = td <= 10e3 ? 0 : (td <= 70e3 ? 1 : 2);
    return a[i] + b[i] * td + c[i] * std::log(td);
}

void PrepareScatter(Path& p)
{
    p.ad = p.dl[0] - p.dl[1];
    p.rr = p.he[1] / p.he[0];
    if (p.ad < 0.0) {
        p.ad = -p.ad;
        p.rr = 1.0 / p.rr;
    }
    p.etq = (5.67e-6 * p.ens - 2.32e-3) * p.ens + 0.031;
    p.h0s = -15.0;
}

// Scatter attenuation at d (m); 1001 when the geometry gives no usable scatter volume.
double Scatter(Path& p, double d)
{
    double h0;
    if (p.h0s > 15.0) {
        h0 = p.h0s;
    } else {
        const double th = p.the[0] + p.the[1] + d * p.gme;
        double r2 = 2.0 * p.wn * th;
        const double r1 = r2 * p.he[0];
        r2 *= p.he[1];
        if (r1 < 0.2 && r2 < 0.2) return 1001.0;
        double ss = (d - p.ad) / (d + p.ad);
        double q = p.rr / ss;
        ss = std::max(0.1, ss);
        q = std::min(std::max(0.1, q), 10.0);
        const double z0 = (d - p.ad) * (d + p.ad) * th * 0.25 / d;
        const double z2 = std::min(1.7, z0 / 8.0e3) * std::min(1.7, z0 / 8.0e3);
        const double et = (p.etq * std::exp(-(z2 * z2 * z2)) + 1.0) * z0 / 1.7556e3;
        const double ett = std::max(et, 1.0);
        h0 = (FrequencyGain(r1, ett) + FrequencyGain(r2, ett)) * 0.5;
        h0 += std::min(h0, (1.38 - std::log(ett)) * std::log(ss) * std::log(q) * 0.49);
        h0 = Dim(h0, 0.0);
        if (et < 1.0) {
            h0 = et * h0 + (1.0 - et) * 4.343 *
                 std::log(std::pow((1.0 + 1.4142 / r1) * (1.0 + 1.4142 / r2), 2.0) * (r1 + r2) / (r1 + r2 + 2.8284));
        }
        if (h0 > 15.0 && p.h0s >= 0.0) h0 = p.h0s;
    }
    p.h0s = h0;
    const double th = p.tha + d * p.gme;
    return ScatterF(th * d) + 4.343 * std::log(47.7 * p.wn * ((th * th) * (th * th))) -
           0.1 * (p.ens - 301.0) * std::exp(-th * d / 40e3) + h0;
}

// ---- Line of sight ----------------------------------------------------------------------
void PrepareLineOfSight(Path& p)
{
    p.wls = 0.021 / (0.021 + p.wn * p.dh / std::max(10e3, p.dlsa));
}

// Line-of-sight attenuation at d (m): the two-ray sum with a rough-ground reflection
// coefficient, blended with the extended diffraction line.
double LineOfSight(const Path& p, double d)
{
    double q = (1.0 - 0.8 * std::exp(-d / 50e3)) * p.dh;
    const double s = 0.78 * q * std::exp(-std::sqrt(std::sqrt(q / 16.0)));
    q = p.he[0] + p.he[1];
    const double sps = q / std::sqrt(d * d + q * q);
    std::complex<double> r = (sps - p.zgnd) / (sps + p.zgnd) * std::exp(-std::min(10.0, p.wn * s * sps));
    q = std::norm(r);
    if (q < 0.25 || q < sps) r *= std::sqrt(sps / q);
    const double diffraction_line = p.emd * d + p.aed;
    q = p.wn * p.he[0] * p.he[1] * 2.0 / d;
    if (q > 1.57) q = 3.14 - 2.4649 / q;
    const double two_ray = -4.343 * std::log(std::norm(std::complex<double>(std::cos(q), -std::sin(q)) + r));
    return (two_ray - diffraction_line) * p.wls + diffraction_line;
}

// ---- Reference attenuation --------------------------------------------------------------
// Range checks, the diffraction line through two points beyond the horizons, the line-of-sight
// fit A = ael + ak1 d + ak2 ln d, the scatter line, then A_ref at the path distance.
void ReferenceAttenuation(Path& p)
{
    for (int j = 0; j < 2; ++j) p.dls[j] = std::sqrt(2.0 * p.he[j] / p.gme);
    p.dlsa = p.dls[0] + p.dls[1];
    p.dla = p.dl[0] + p.dl[1];
    p.tha = std::max(p.the[0] + p.the[1], -p.dla * p.gme);

    if (p.wn < 0.838 || p.wn > 210.0) Warn(p, kNearLimits);
    for (int j = 0; j < 2; ++j)
        if (p.hg[j] < 1.0 || p.hg[j] > 1000.0) Warn(p, kNearLimits);
    for (int j = 0; j < 2; ++j)
        if (std::abs(p.the[j]) > 200e-3 || p.dl[j] < 0.1 * p.dls[j] || p.dl[j] > 3.0 * p.dls[j])
            Warn(p, kOutOfRange);
    if (p.ens < 250.0 || p.ens > 400.0 || p.gme < 75e-9 || p.gme > 250e-9 ||
        p.zgnd.real() <= std::abs(p.zgnd.imag()) || p.wn < 0.419 || p.wn > 420.0)
        Warn(p, kImpossible);
    for (int j = 0; j < 2; ++j)
        if (p.hg[j] < 0.5 || p.hg[j] > 3000.0) Warn(p, kImpossible);

    p.dmin = std::abs(p.he[0] - p.he[1]) / 200e-3;
    PrepareDiffraction(p);
    p.xae = 1.0 / std::cbrt(p.wn * p.gme * p.gme);
    const double d3 = std::max(p.dlsa, 1.3787 * p.xae + p.dla);
    const double d4 = d3 + 2.7574 * p.xae;
    const double a3 = Diffraction(p, d3);
    const double a4 = Diffraction(p, d4);
    p.emd = (a4 - a3) / (d4 - d3);
    p.aed = a3 - p.emd * d3;

    const double d = p.dist;
    if (d > 0.0) {
        if (d > 1000e3) Warn(p, kNearLimits);
        if (d < p.dmin) Warn(p, kOutOfRange);
        if (d < 1e3 || d > 2000e3) Warn(p, kImpossible);
    }

    double aref = 0.0;
    if (d < p.dlsa) {
        PrepareLineOfSight(p);
        const double d2 = p.dlsa;
        const double a2 = p.aed + d2 * p.emd;
        double d0 = 1.908 * p.wn * p.he[0] * p.he[1];
        double d1;
        if (p.aed >= 0.0) {
            d0 = std::min(d0, 0.5 * p.dla);
            d1 = d0 + 0.25 * (p.dla - d0);
        } else {
            d1 = std::max(-p.aed / p.emd, 0.25 * p.dla);
        }
        const double a1 = LineOfSight(p, d1);
        bool fitted = false;
        if (d0 < d1) {
            const double a0 = LineOfSight(p, d0);
            const double q = std::log(d2 / d0);
            p.ak2 = std::max(0.0, ((d2 - d0) * (a1 - a0) - (d1 - d0) * (a2 - a0)) /
                                      ((d2 - d0) * std::log(d1 / d0) - (d1 - d0) * q));
            fitted = p.aed >= 0.0 || p.ak2 > 0.0;
            if (fitted) {
                p.ak1 = (a2 - a0 - p.ak2 * q) / (d2 - d0);
                if (p.ak1 < 0.0) {
                    p.ak1 = 0.0;
                    p.ak2 = Dim(a2, a0) / q;
                    if (p.ak2 == 0.0) p.ak1 = p.emd;
                }
            }
        }
        if (!fitted) {
            p.ak1 = Dim(a2, a1) / (d2 - d1);
            p.ak2 = 0.0;
            if (p.ak1 == 0.0) p.ak1 = p.emd;
        }
        p.ael = a2 - p.ak1 * d2 - p.ak2 * std::log(d2);
        if (d > 0.0) aref = p.ael + p.ak1 * d + p.ak2 * std::log(d);
    }
    if (d <= 0.0 || d >= p.dlsa) {
        PrepareScatter(p);
        const double d5 = p.dla + 200e3;
        const double d6 = d5 + 200e3;
        const double a6 = Scatter(p, d6);
        const double a5 = Scatter(p, d5);
        if (a5 < 1000.0) {
            p.ems = (a6 - a5) / 200e3;
            p.dx = std::max(p.dlsa, std::max(p.dla + 0.3 * p.xae * p.log_wave,
                                             (a5 - p.aed - p.ems * d5) / (p.emd - p.ems)));
            p.aes = (p.emd - p.ems) * p.dx + p.aed;
        } else {
            p.ems = p.emd;
            p.aes = p.aed;
            p.dx = 10e6;
        }
        if (d > p.dx) {
            aref = p.aes + p.ems * d;
        } else {
            aref = p.aed + p.emd * d;
        }
    }
    // The larger of the attenuation and 0, written so that an attenuation the formulas cannot
    // give is taken as 0 too (free space). Terrain rising steeply within metres of a terminal on
    // a path of a few hundred metres, a path the warning code already marks impossible, puts a
    // negative argument into the logarithm of the smooth-earth diffraction term.
    p.aref = aref > 0.0 ? aref : 0.0;
    // The range whose formula gave the attenuation: the line-of-sight fit short of the smooth-earth
    // horizon distances together (dlsa), the diffraction line from there to dx, scatter beyond.
    if (d < p.dlsa) p.mode = PropMode::LineOfSight;
    else if (d > p.dx) p.mode = PropMode::Troposcatter;
    else p.mode = PropMode::Diffraction;
}

// ---- Variability ------------------------------------------------------------------------
// Climate constants of the variability curves, one column per climate 1 to 7. The last six rows
// are the frequency factors of the two time spreads: sigma_T- (bfm, used for fractions of time
// above 50 %) depends on frequency in the continental temperate climate only, sigma_T+ (bfp) in
// the continental subtropical, desert and continental temperate climates.
struct ClimateCurves {
    double bv1[7], bv2[7], xv1[7], xv2[7], xv3[7];
    double bsm1[7], bsm2[7], xsm1[7], xsm2[7], xsm3[7];
    double bsp1[7], bsp2[7], xsp1[7], xsp2[7], xsp3[7];
    double bsd1[7], bzd1[7];
    double bfm1[7], bfm2[7], bfm3[7], bfp1[7], bfp2[7], bfp3[7];
};

constexpr ClimateCurves kCurves = {
    {-9.67, -0.62, 1.26, -9.21, -0.62, -0.39, 3.15},
    {12.7, 9.19, 15.5, 9.05, 9.19, 2.86, 857.9},
    {144.9e3, 228.9e3, 262.6e3, 84.1e3, 228.9e3, 141.7e3, 2222.e3},
    {190.3e3, 205.2e3, 185.2e3, 101.1e3, 205.2e3, 315.9e3, 164.8e3},
    {133.8e3, 143.6e3, 99.8e3, 98.6e3, 143.6e3, 167.4e3, 116.3e3},
    {2.13, 2.66, 6.11, 1.98, 2.68, 6.86, 8.51},
    {159.5, 7.67, 6.65, 13.11, 7.16, 10.38, 169.8},
    {762.2e3, 100.4e3, 138.2e3, 139.1e3, 93.7e3, 187.8e3, 609.8e3},
    {123.6e3, 172.5e3, 242.2e3, 132.7e3, 186.8e3, 169.6e3, 119.9e3},
    {94.5e3, 136.4e3, 178.6e3, 193.5e3, 133.5e3, 108.9e3, 106.6e3},
    {2.11, 6.87, 10.08, 3.68, 4.75, 8.58, 8.43},
    {102.3, 15.53, 9.60, 159.3, 8.12, 13.97, 8.19},
    {636.9e3, 138.7e3, 165.3e3, 464.4e3, 93.2e3, 216.0e3, 136.2e3},
    {134.8e3, 143.7e3, 225.7e3, 93.1e3, 135.9e3, 152.0e3, 188.5e3},
    {95.6e3, 98.6e3, 129.7e3, 94.2e3, 113.4e3, 122.7e3, 122.9e3},
    {1.224, 0.801, 1.380, 1.000, 1.224, 1.518, 1.518},
    {1.282, 2.161, 1.282, 20., 1.282, 1.282, 1.282},
    {1., 1., 1., 1., 0.92, 1., 1.},
    {0., 0., 0., 0., 0.25, 0., 0.},
    {0., 0., 0., 0., 1.77, 0., 0.},
    {1., 0.93, 1., 0.93, 0.93, 1., 1.},
    {0., 0.31, 0., 0.19, 0.31, 0., 0.},
    {0., 2.00, 0., 1.79, 2.00, 0., 0.},
};

// The shape of the climate curves: (c1 + c2 / (1 + ((de - x2) / x3)^2)) (de/x1)^2 / (1 + (de/x1)^2).
double Curve(double c1, double c2, double x1, double x2, double x3, double de)
{
    const double r = (de - x2) / x3;
    const double s = de / x1;
    return (c1 + c2 / (1.0 + r * r)) * s * s / (1.0 + s * s);
}

// The statistics of one path that do not depend on the deviates.
struct Spread {
    int kdv = 0;             // variability mode without the 10 / 20 flags
    double vmd = 0;          // median adjustment for the climate, dB
    double sgtm = 0, sgtp = 0, sgtd = 0, tgtd = 0;  // time variability, dB
    double sgl = 0;          // location variability, dB
    double vs0 = 0;          // situation variability, dB^2
    double zd = 0;
};

constexpr double kRt = 7.8, kRl = 24.0;

Spread PrepareSpread(Path& p, int climate, int variability_mode)
{
    Spread v;
    if (climate <= 0 || climate > 7) {
        climate = static_cast<int>(Climate::ContinentalTemperate);
        Warn(p, kDefaultSubstituted);
    }
    const int k = climate - 1;
    int kdv = variability_mode;
    const bool no_situation = kdv >= 20;
    if (no_situation) kdv -= 20;
    const bool no_location = kdv >= 10;
    if (no_location) kdv -= 10;
    if (kdv < 0 || kdv > 3) {
        kdv = 0;
        Warn(p, kDefaultSubstituted);
    }
    v.kdv = kdv;
    // The frequency factors of the spreads and the scatter distance term depend on the
    // frequency and climate alone: each thread keeps those of its last pair.
    struct FrequencyTerms {
        double wn = NAN;
        int k = -1;
        double gm = 0, gp = 0, dlx = 0;
    };
    thread_local FrequencyTerms last;
    if (std::memcmp(&p.wn, &last.wn, sizeof p.wn) != 0 || k != last.k) {
        const double q = std::log(0.133 * p.wn);
        last.gm = kCurves.bfm1[k] + kCurves.bfm2[k] / (std::pow(kCurves.bfm3[k] * q, 2.0) + 1.0);
        last.gp = kCurves.bfp1[k] + kCurves.bfp2[k] / (std::pow(kCurves.bfp3[k] * q, 2.0) + 1.0);
        last.dlx = std::cbrt(575.7e12 / p.wn);
        last.wn = p.wn;
        last.k = k;
    }
    const double gm = last.gm, gp = last.gp;
    const double dexa = std::sqrt(18e6 * p.he[0]) + std::sqrt(18e6 * p.he[1]) + last.dlx;
    const double de = p.dist < dexa ? 130e3 * p.dist / dexa : 130e3 + p.dist - dexa;
    v.vmd = Curve(kCurves.bv1[k], kCurves.bv2[k], kCurves.xv1[k], kCurves.xv2[k], kCurves.xv3[k], de);
    v.sgtm = Curve(kCurves.bsm1[k], kCurves.bsm2[k], kCurves.xsm1[k], kCurves.xsm2[k], kCurves.xsm3[k], de) * gm;
    v.sgtp = Curve(kCurves.bsp1[k], kCurves.bsp2[k], kCurves.xsp1[k], kCurves.xsp2[k], kCurves.xsp3[k], de) * gp;
    v.sgtd = v.sgtp * kCurves.bsd1[k];
    v.zd = kCurves.bzd1[k];
    v.tgtd = (v.sgtp - v.sgtd) * v.zd;
    if (no_location) {
        v.sgl = 0.0;
    } else {
        const double ql = (1.0 - 0.8 * std::exp(-p.dist / 50e3)) * p.dh * p.wn;
        v.sgl = 10.0 * ql / (ql + 13.0);
    }
    v.vs0 = no_situation ? 0.0 : std::pow(5.0 + 3.0 * std::exp(-de / 100e3), 2.0);
    return v;
}

// The attenuation not exceeded with the given time, location and confidence deviates, dB.
double Variability(const Path& p, const Spread& v, double zt, double zl, double zc, int& kwx)
{
    switch (v.kdv) {
    case 0: zt = zc; zl = zc; break;   // single message: one combined deviate
    case 1: zl = zc; break;            // individual
    case 2: zl = zt; break;            // mobile
    default: break;                    // broadcast
    }
    if (std::abs(zt) > 3.1 || std::abs(zl) > 3.1 || std::abs(zc) > 3.1) kwx = std::max(kwx, int(kNearLimits));
    double sgt;
    if (zt < 0.0) sgt = v.sgtm;
    else if (zt <= v.zd) sgt = v.sgtp;
    else sgt = v.sgtd + v.tgtd / zt;
    const double vs = v.vs0 + std::pow(sgt * zt, 2.0) / (kRt + zc * zc) + std::pow(v.sgl * zl, 2.0) / (kRl + zc * zc);
    double yr, sgc;
    switch (v.kdv) {
    case 0: yr = 0.0; sgc = std::sqrt(sgt * sgt + v.sgl * v.sgl + vs); break;
    case 1: yr = sgt * zt; sgc = std::sqrt(v.sgl * v.sgl + vs); break;
    case 2: yr = std::sqrt(sgt * sgt + v.sgl * v.sgl) * zt; sgc = std::sqrt(vs); break;
    default: yr = sgt * zt + v.sgl * zl; sgc = std::sqrt(vs); break;
    }
    double a = p.aref - v.vmd - yr - sgc * zc;
    // Large gains are compressed so that the loss never falls far below free space.
    if (a < 0.0) a = a * (29.0 - a) / (29.0 - 10.0 * a);
    return a;
}

double FreeSpace(double frequency_mhz, double distance_m)
{
    // The frequency's term, kept per thread for the last frequency (compared bit for bit).
    struct FrequencyTerm {
        double f = NAN, db = 0;
    };
    thread_local FrequencyTerm last;
    if (std::memcmp(&frequency_mhz, &last.f, sizeof frequency_mhz) != 0) {
        last.db = 20.0 * std::log10(frequency_mhz);
        last.f = frequency_mhz;
    }
    return 32.45 + last.db + 20.0 * std::log10(distance_m / 1000.0);
}

// Whether no height is infinite or NaN (all exponent bits set): one pass without an early exit,
// which the compiler runs on several heights at a time.
bool AllFinite(std::span<const float> heights_m)
{
    // z - z is +0 for every finite z and NaN (not all bits zero) otherwise: four at a time,
    // with the differences' bits gathered by OR.
    typedef float Four __attribute__((vector_size(16)));
    typedef std::uint32_t FourBits __attribute__((vector_size(16)));
    const float* z = heights_m.data();
    const std::size_t n = heights_m.size();
    FourBits any = {0, 0, 0, 0};
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        Four q;
        std::memcpy(&q, z + i, sizeof q);
        any |= reinterpret_cast<FourBits>(q - q);
    }
    std::uint32_t nonfinite = any[0] | any[1] | any[2] | any[3];
    for (; i < n; ++i) nonfinite |= std::bit_cast<std::uint32_t>(z[i] - z[i]);
    return nonfinite == 0;
}

// Arguments for which the formulas give a number at all; inside them the warning code grades
// how far the result can be trusted. Outside them there is no loss to give.
bool Computable(const Environment& env, double tx_height_m, double rx_height_m)
{
    return std::isfinite(env.frequency_mhz) && env.frequency_mhz > 0.0 && std::isfinite(tx_height_m) &&
           tx_height_m >= 0.0 && std::isfinite(rx_height_m) && rx_height_m >= 0.0 &&
           std::isfinite(env.refractivity_n) && std::isfinite(env.permittivity) &&
           std::isfinite(env.conductivity_s_m);
}

// The sum of the heights z[0..n), in eight running sums added side by side. (Sums of floats in
// doubles that fill no more than the 53 bits of a double are exact, in any order.)
template <class Q>
[[gnu::always_inline]] inline double HeightSum(const float* z, int n)
{
    Q s0, s1;
    Set(s0, 0, 0, 0, 0);
    s1 = s0;
    int i = 0;
    for (; i + 8 <= n; i += 8) {
        Q z0, z1;
        Load(z + i, z0);
        Load(z + i + 4, z1);
        s0 += z0;
        s1 += z1;
    }
    s0 += s1;
    double sum = (Lane(s0, 0) + Lane(s0, 1)) + (Lane(s0, 2) + Lane(s0, 3));
    for (; i < n; ++i) sum += z[i];
    return sum;
}

#if defined(__x86_64__)
__attribute__((target("avx2"), flatten)) double HeightSumAvx2(const float* z, int n) { return HeightSum<Quad>(z, n); }
#endif

double HeightSumPlain(const float* z, int n) { return HeightSum<QuadInPairs>(z, n); }

// The system elevation, the mean terrain height with a tenth of the profile left off each end,
// into zsys; false when any height of the whole profile is infinite or NaN. The heights the mean
// takes are checked by their sum, which is finite exactly when they all are (no float can take a
// double sum of up to 32767 of them out of range); only the ends left off are checked apart.
bool SystemElevation(const Profile& pf, double& zsys)
{
    const int np = pf.intervals;
    const int skip = static_cast<int>(0.1 * np);
#if defined(__x86_64__)
    const double sum = vectorunits::Avx2() ? HeightSumAvx2(pf.z + skip, np - 2 * skip + 1)
                                           : HeightSumPlain(pf.z + skip, np - 2 * skip + 1);
#else
    const double sum = HeightSumPlain(pf.z + skip, np - 2 * skip + 1);
#endif
    const auto ends = static_cast<std::size_t>(skip);
    if (!std::isfinite(sum) || !AllFinite({pf.z, ends}) || !AllFinite({pf.z + np - skip + 1, ends})) return false;
    zsys = sum / (np - 2 * skip + 1);
    return true;
}

// The profile's part of the point-to-point set-up: horizons, Delta h, effective heights.
void PreparePointToPoint(Path& p, const Profile& pf, double zsys, double tx_height_m, double rx_height_m,
                         const Environment& env)
{
    const int np = pf.intervals;
    p.point_to_point = true;
    p.hg[0] = tx_height_m;
    p.hg[1] = rx_height_m;
    p.dist = np * pf.spacing_m;
    PrepareGeneral(p, env, zsys);
    FindHorizons(pf, p);

    double xl[2];
    for (int j = 0; j < 2; ++j) xl[j] = std::min(15.0 * p.hg[j], 0.1 * p.dl[j]);
    xl[1] = p.dist - xl[1];
    p.dh = TerrainIrregularity(pf, xl[0], xl[1]);

    double za = 0, zb = 0;
    if (p.dl[0] + p.dl[1] > 1.5 * p.dist) {
        // Line of sight: effective heights over the fitted line; horizons estimated from Delta h.
        FitLine(pf, xl[0], xl[1], za, zb);
        p.he[0] = p.hg[0] + Dim(pf.z[0], za);
        p.he[1] = p.hg[1] + Dim(pf.z[np], zb);
        for (int j = 0; j < 2; ++j)
            p.dl[j] = std::sqrt(2.0 * p.he[j] / p.gme) * std::exp(-0.07 * std::sqrt(p.dh / std::max(p.he[j], 5.0)));
        double q = p.dl[0] + p.dl[1];
        // Two antennas at ground level have no height to scale (and 0 / 0 to avoid).
        if (q <= p.dist && q > 0.0) {
            q = std::pow(p.dist / q, 2.0);
            for (int j = 0; j < 2; ++j) {
                p.he[j] *= q;
                p.dl[j] = std::sqrt(2.0 * p.he[j] / p.gme) * std::exp(-0.07 * std::sqrt(p.dh / std::max(p.he[j], 5.0)));
            }
        }
        for (int j = 0; j < 2; ++j) {
            q = std::sqrt(2.0 * p.he[j] / p.gme);
            p.the[j] = (0.65 * p.dh * (q / p.dl[j] - 1.0) - 2.0 * p.he[j]) / q;
        }
    } else {
        // Trans-horizon: each terminal's foreground fitted up to 0.9 of its horizon distance.
        double q = 0;
        FitLine(pf, xl[0], 0.9 * p.dl[0], za, q);
        FitLine(pf, p.dist - 0.9 * p.dl[1], xl[1], q, zb);
        p.he[0] = p.hg[0] + Dim(pf.z[0], za);
        p.he[1] = p.hg[1] + Dim(pf.z[np], zb);
    }
}

}  // namespace

Result PointToPoint(std::span<const float> heights_m, double spacing_m, double tx_height_m,
                    double rx_height_m, const Environment& env, double time_deviate,
                    double confidence_deviate)
{
    Result r;
    if (heights_m.size() < 2 || heights_m.size() > 32767 || !(spacing_m > 0.0) || !std::isfinite(spacing_m)) {
        r.warning = kImpossible;
        return r;
    }
    const Profile pf{heights_m.data(), static_cast<int>(heights_m.size()) - 1, spacing_m};
    double zsys = 0;
    if (!SystemElevation(pf, zsys) || !Computable(env, tx_height_m, rx_height_m)) {
        r.warning = kImpossible;
        return r;
    }
    Path p;
    PreparePointToPoint(p, pf, zsys, tx_height_m, rx_height_m, env);
    ReferenceAttenuation(p);
    const Spread v = PrepareSpread(p, static_cast<int>(env.climate), kMobile + 10);
    int kwx = p.kwx;
    const double a = Variability(p, v, time_deviate, 0.0, confidence_deviate, kwx);
    r.free_space_db = FreeSpace(env.frequency_mhz, p.dist);
    r.reference_atten_db = p.aref;
    r.loss_db = a + r.free_space_db;
    r.warning = kwx;
    r.mode = p.mode;
    return r;
}

Result Area(double distance_m, double tx_height_m, double rx_height_m, double terrain_irregularity_m,
            Siting tx_siting, Siting rx_siting, const Environment& env, int variability_mode,
            double time_deviate, double location_deviate, double confidence_deviate)
{
    Path p;
    p.point_to_point = false;
    p.dh = terrain_irregularity_m;
    p.hg[0] = tx_height_m;
    p.hg[1] = rx_height_m;
    PrepareGeneral(p, env, 0.0);
    if (!Computable(env, tx_height_m, rx_height_m) || !std::isfinite(distance_m) ||
        !(distance_m > 0.0) || !std::isfinite(terrain_irregularity_m) || terrain_irregularity_m < 0.0) {
        Result r;
        r.warning = kImpossible;
        return r;
    }
    const Siting siting[2] = {tx_siting, rx_siting};
    // Effective heights and horizons of a median path with this Delta h; careful siting
    // raises the effective height (by up to 4 m, or 9 m when very careful).
    for (int j = 0; j < 2; ++j) {
        if (siting[j] == Siting::Random) {
            p.he[j] = p.hg[j];
        } else {
            double q = siting[j] == Siting::Careful ? 4.0 : 9.0;
            if (p.hg[j] < 5.0) q *= std::sin(0.3141593 * p.hg[j]);
            p.he[j] = p.hg[j] + (1.0 + q) * std::exp(-std::min(20.0, 2.0 * p.hg[j] / std::max(1e-3, p.dh)));
        }
        const double q = std::sqrt(2.0 * p.he[j] / p.gme);
        p.dl[j] = q * std::exp(-0.07 * std::sqrt(p.dh / std::max(p.he[j], 5.0)));
        p.the[j] = (0.65 * p.dh * (q / p.dl[j] - 1.0) - 2.0 * p.he[j]) / q;
    }
    p.dist = distance_m;
    ReferenceAttenuation(p);
    const Spread v = PrepareSpread(p, static_cast<int>(env.climate), variability_mode);
    int kwx = p.kwx;
    const double a = Variability(p, v, time_deviate, location_deviate, confidence_deviate, kwx);
    Result r;
    r.free_space_db = FreeSpace(env.frequency_mhz, p.dist);
    r.reference_atten_db = p.aref;
    r.loss_db = a + r.free_space_db;
    r.warning = kwx;
    r.mode = p.mode;
    return r;
}

double UpperTailDeviate(double q)
{
    q = std::clamp(q, 1e-12, 1.0 - 1e-12);
    // Start from the rational approximation of Abramowitz and Stegun 26.2.23, then polish with
    // Newton steps on Q(z) = erfc(z / sqrt 2) / 2.
    const double pq = q < 0.5 ? q : 1.0 - q;
    const double t = std::sqrt(-2.0 * std::log(pq));
    double z = t - (2.515517 + 0.802853 * t + 0.010328 * t * t) /
                   (1.0 + 1.432788 * t + 0.189269 * t * t + 0.001308 * t * t * t);
    if (q > 0.5) z = -z;
    for (int i = 0; i < 4; ++i) {
        const double tail = 0.5 * std::erfc(z / std::sqrt(2.0));
        const double density = std::exp(-0.5 * z * z) / std::sqrt(2.0 * std::numbers::pi);
        z += (tail - q) / density;
    }
    return z;
}

int CalcITM(std::int16_t n_points, float spacing_m, const float* heights_m, double tx_height_m,
            double rx_height_m, std::int16_t polarization, std::int16_t climate, double permittivity,
            double conductivity_s_m, double frequency_mhz, double refractivity_n,
            const double* confidence_deviates, std::int32_t n_conf, const double* reliability_deviates,
            std::int32_t n_rel, double* loss_db)
{
    if (n_points < 2 || heights_m == nullptr || loss_db == nullptr || confidence_deviates == nullptr ||
        reliability_deviates == nullptr || n_conf < 1 || n_rel < 1 || !std::isfinite(spacing_m) ||
        spacing_m <= 0.0f)
        return -1;
    Environment env;
    env.frequency_mhz = frequency_mhz;
    env.refractivity_n = refractivity_n;
    env.permittivity = permittivity;
    env.conductivity_s_m = conductivity_s_m;
    env.polarization = polarization == 1 ? Polarization::Vertical : Polarization::Horizontal;
    env.climate = static_cast<Climate>(climate);

    const Profile pf{heights_m, n_points - 1, spacing_m};
    double zsys = 0;
    if (!SystemElevation(pf, zsys) || !Computable(env, tx_height_m, rx_height_m)) return -1;
    Path p;
    PreparePointToPoint(p, pf, zsys, tx_height_m, rx_height_m, env);
    ReferenceAttenuation(p);
    const Spread v = PrepareSpread(p, climate, kMobile + 10);
    const double fs = FreeSpace(frequency_mhz, p.dist);
    int kwx = p.kwx;
    for (int i = 0; i < n_conf; ++i)
        for (int j = 0; j < n_rel; ++j)
            loss_db[i * n_rel + j] = Variability(p, v, reliability_deviates[j], 0.0, confidence_deviates[i], kwx) + fs;
    return kwx;
}

}  // namespace itm
