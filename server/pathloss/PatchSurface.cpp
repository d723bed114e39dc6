#include "server/pathloss/PatchSurface.h"
#include "server/pathloss/VectorWidth.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace pathloss {

namespace {

// The cubic on [0, 1] by powers of s with value f0 at 0, f1 at 1, slope d0 at 0 and d1 at 1
// (the slopes per unit of s): Hermite's basis gathered into four coefficients.
struct PatchSurfaceCubic {
    double k[4];
};
inline PatchSurfaceCubic PatchSurfaceHermite(double f0, double f1, double d0, double d1)
{
    const double rise = f1 - f0;
    return {{f0, d0, 3.0 * rise - 2.0 * d0 - d1, d0 + d1 - 2.0 * rise}};
}

std::vector<double> PatchSurfaceInverseWidths(const std::vector<double>& axis)
{
    std::vector<double> inv(axis.size() > 1 ? axis.size() - 1 : 0);
    for (std::size_t k = 0; k < inv.size(); ++k) inv[k] = 1.0 / (axis[k + 1] - axis[k]);
    return inv;
}

// The cell [axis[k], axis[k + 1]) holding t (the last cell holds its far end), for t on the
// axis: first by division, as the axis is nearly even, then put right by one either way.
inline int PatchSurfaceCellOf(const std::vector<double>& axis, int last, double per_unit, double t)
{
    int k = static_cast<int>((t - axis[0]) * per_unit);
    k = std::clamp(k, 0, last);
    if (t < axis[static_cast<std::size_t>(k)] && k > 0) --k;
    else if (k < last && t >= axis[static_cast<std::size_t>(k) + 1]) ++k;
    return k;
}

}  // namespace

PatchSurface::PatchSurface(const AkimaGrid& surface, std::span<const double> x, std::span<const double> y,
                           bool uneven_table)
    : surface_(surface), x_(x.begin(), x.end()), y_(y.begin(), y.end())
{
    if (x_.size() != surface.nx() || y_.size() != surface.ny() || x_.size() < 2 || y_.size() < 2)
        throw std::invalid_argument("PatchSurface: axes do not fit the surface");
    xInv_ = PatchSurfaceInverseWidths(x_);
    yInv_ = PatchSurfaceInverseWidths(y_);
    cellsX_ = static_cast<int>(x_.size()) - 1;
    cellsY_ = static_cast<int>(y_.size()) - 1;
    xCells_ = cellsX_ / (x_.back() - x_.front());
    yCells_ = cellsY_ / (y_.back() - y_.front());
    patchesX_ = (cellsX_ + kPatch - 1) / kPatch;
    patchesY_ = (cellsY_ + kPatch - 1) / kPatch;
    // Even axes (a terrain grid's are, to rounding): a point's cell and place in it follow from
    // its distance from the first node alone.
    even_ = true;
    for (std::size_t k = 0; k < x_.size(); ++k)
        even_ = even_ && std::abs((x_[k] - x_.front()) * xCells_ - static_cast<double>(k)) <= 1e-9;
    for (std::size_t k = 0; k < y_.size(); ++k)
        even_ = even_ && std::abs((y_[k] - y_.front()) * yCells_ - static_cast<double>(k)) <= 1e-9;
    // On even axes a point's value comes from its cell's corner nodes themselves, which the
    // surface holds already: no table to fill (fresh memory, zeroed by the system page by page,
    // cost a 25 km grid of 3" cells more than its polynomials saved).
    if (even_ || !uneven_table) return;
    patches_ = std::vector<std::atomic<unsigned char>>(static_cast<std::size_t>(patchesX_) * patchesY_);
    cellCount_ = patches_.size() * kPatch * kPatch;
    if (cellCount_ * sizeof(Cell) > kMaxTableBytes) {
        cellCount_ = 0;
        return;
    }
    cells_ = static_cast<Cell*>(AllocateLargeTable(cellCount_ * sizeof(Cell)));
}

PatchSurface::~PatchSurface()
{
    if (cells_) FreeLargeTable(cells_, cellCount_ * sizeof(Cell));
}

void PatchSurface::BuildPatch(int pi, int pj) const
{
    const std::size_t index = static_cast<std::size_t>(pj) * patchesX_ + pi;
    std::atomic<unsigned char>& state = patches_[index];
    unsigned char expected = 0;
    // One worker builds a patch; another that needs it meanwhile waits for it.
    if (!state.compare_exchange_strong(expected, 1, std::memory_order_acquire)) {
        while (state.load(std::memory_order_acquire) != 2) state.wait(1, std::memory_order_acquire);
        return;
    }
    Cell* cells = cells_ + index * kPatch * kPatch;
    const int i0 = pi * kPatch, j0 = pj * kPatch;
    const int i1 = std::min(cellsX_, i0 + kPatch), j1 = std::min(cellsY_, j0 + kPatch);
    for (int j = j0; j < j1; ++j) {
        const double hy = y_[static_cast<std::size_t>(j) + 1] - y_[static_cast<std::size_t>(j)];
        for (int i = i0; i < i1; ++i) {
            const double hx = x_[static_cast<std::size_t>(i) + 1] - x_[static_cast<std::size_t>(i)];
            const auto node = [&](int a, int b) -> const AkimaGrid::NodeSlopes& {
                return surface_.Node(static_cast<std::size_t>(i + a), static_cast<std::size_t>(j + b));
            };
            // The bicubic is a cubic in t whose four coefficients are cubics in s: first, along
            // each of the cell's two edges of constant t, the cubic of the height (from the
            // heights and x slopes of its ends) and of the y slope (from the y slopes and twists);
            // then, for each power of s, the cubic in t between the two edges.
            PatchSurfaceCubic height[2], rise[2];
            for (int b = 0; b < 2; ++b) {
                const AkimaGrid::NodeSlopes& w = node(0, b);
                const AkimaGrid::NodeSlopes& e = node(1, b);
                height[b] = PatchSurfaceHermite(w.z, e.z, w.zx * hx, e.zx * hx);
                rise[b] = PatchSurfaceHermite(w.zy * hy, e.zy * hy, w.zxy * hx * hy, e.zxy * hx * hy);
            }
            Cell& cell = cells[static_cast<std::size_t>(j - j0) * kPatch + (i - i0)];
            for (int p = 0; p < 4; ++p) {
                const PatchSurfaceCubic inT =
                    PatchSurfaceHermite(height[0].k[p], height[1].k[p], rise[0].k[p], rise[1].k[p]);
                for (int q = 0; q < 4; ++q) cell.c[p][q] = inT.k[q];
            }
        }
    }
    built_.fetch_add(1, std::memory_order_relaxed);
    state.store(2, std::memory_order_release);
    state.notify_all();
}

inline const PatchSurface::Cell* PatchSurface::Patch(int pi, int pj) const
{
    const std::size_t index = static_cast<std::size_t>(pj) * patchesX_ + pi;
    if (patches_[index].load(std::memory_order_acquire) != 2) BuildPatch(pi, pj);
    return cells_ + index * kPatch * kPatch;
}

namespace {

// One cell's value at (s, t): the four polynomials in s (one for each power of t) side by side,
// then the one in t. Both forms do the same operations in the same order, so give the same bits.
inline double PatchSurfaceHorner(const double* c, double s, double t)
{
    double q[4];
    for (int b = 0; b < 4; ++b) q[b] = ((c[12 + b] * s + c[8 + b]) * s + c[4 + b]) * s + c[b];
    return ((q[3] * t + q[2]) * t + q[1]) * t + q[0];
}

// The most points PatchSurface asks of its kernels at once.
constexpr std::size_t kStretchPoints = 64;

struct PatchSurfaceAxes {
    double x0, xN, y0, yN, xCells, yCells;
    int cellsX, cellsY;
    std::uint32_t nodesX;
};

// Whether a point lies within the outer nodes.
inline bool PatchSurfaceInside(const PatchSurfaceAxes& a, double u, double v)
{
    return (u >= a.x0) & (u <= a.xN) & (v >= a.y0) & (v <= a.yN);
}

// Each point's cell (the number of its south-west node; the first cell's for a point beyond the
// outer nodes, whose value is then replaced) and its place across it; the axes are even, so one
// product each gives both. Gives the number of points beyond.
__attribute__((target_clones("avx2", "default")))
long PatchSurfaceLocate(const PatchSurfaceAxes& a, const double* __restrict u, const double* __restrict v, std::size_t m,
                        std::uint32_t* __restrict at, double* __restrict s, double* __restrict t)
{
    const double x0 = a.x0, xN = a.xN, y0 = a.y0, yN = a.yN, xCells = a.xCells, yCells = a.yCells;
    const std::int32_t lastX = a.cellsX - 1, lastY = a.cellsY - 1;
    const std::uint32_t nodesX = a.nodesX;
    long beyond = 0;
    // No branch and no guard on the conversions (a point beyond the grid gets a cell number that
    // is then dropped), so that the loop runs four points at a time.
    for (std::size_t k = 0; k < m; ++k) {
        const double uk = u[k], vk = v[k];
        const bool in = (uk >= x0) & (uk <= xN) & (vk >= y0) & (vk <= yN);   // PatchSurfaceInside
        const double gx = (uk - x0) * xCells, gy = (vk - y0) * yCells;
        // Truncated by way of a signed number, which the processor converts four at a time; on
        // the grid the cells are counted from 0 up, so truncation is the floor.
        const std::int32_t si = std::min(static_cast<std::int32_t>(gx), lastX);
        const std::int32_t sj = std::min(static_cast<std::int32_t>(gy), lastY);
        s[k] = gx - si;
        t[k] = gy - sj;
        const std::uint32_t cell = static_cast<std::uint32_t>(sj) * nodesX + static_cast<std::uint32_t>(si);
        at[k] = in ? cell : 0u;
        beyond += !in;
    }
    return beyond;
}

#if defined(__x86_64__)
// PatchSurfaceLocate four points at a time, giving its very cells and places: the whole cells
// kept as doubles (truncated in place, exact whole numbers far below 2^53), the node's number
// worked out from them exactly and converted once. Truncating to integers and converting back,
// as the plain loop does, is four conversions of four where this takes two roundings and one
// conversion, and those steps wait their turn with the bicubics' multiplications. The points
// from m up to whole fours are padding: read as 0 (never from memory), counted nowhere, their
// values dropped.
__attribute__((target("avx2"))) long PatchSurfaceLocateAvx2(const PatchSurfaceAxes& a, const double* __restrict u,
                                                           const double* __restrict v, std::size_t m,
                                                           std::uint32_t* __restrict at, double* __restrict s,
                                                           double* __restrict t)
{
    const __m256d X0 = _mm256_set1_pd(a.x0), XN = _mm256_set1_pd(a.xN), Y0 = _mm256_set1_pd(a.y0);
    const __m256d YN = _mm256_set1_pd(a.yN), XC = _mm256_set1_pd(a.xCells), YC = _mm256_set1_pd(a.yCells);
    const __m256d lastX = _mm256_set1_pd(a.cellsX - 1), lastY = _mm256_set1_pd(a.cellsY - 1);
    const __m256d nodesX = _mm256_set1_pd(a.nodesX);
    long beyond = 0;
    const __m256i lanes = _mm256_setr_epi64x(0, 1, 2, 3);
    for (std::size_t k = 0; k < m; k += 4) {
        __m256d U, V;
        int counted = 0xF;
        if (k + 4 <= m) {
            U = _mm256_loadu_pd(u + k);
            V = _mm256_loadu_pd(v + k);
        } else {
            const __m256i live = _mm256_cmpgt_epi64(_mm256_set1_epi64x(static_cast<long long>(m - k)), lanes);
            U = _mm256_maskload_pd(u + k, live);
            V = _mm256_maskload_pd(v + k, live);
            counted = _mm256_movemask_pd(_mm256_castsi256_pd(live));
        }
        const __m256d inU = _mm256_and_pd(_mm256_cmp_pd(U, X0, _CMP_GE_OQ), _mm256_cmp_pd(U, XN, _CMP_LE_OQ));
        const __m256d inV = _mm256_and_pd(_mm256_cmp_pd(V, Y0, _CMP_GE_OQ), _mm256_cmp_pd(V, YN, _CMP_LE_OQ));
        const __m256d in = _mm256_and_pd(inU, inV);   // PatchSurfaceInside
        beyond += __builtin_popcount(static_cast<unsigned>(counted & ~_mm256_movemask_pd(in)));
        const __m256d gx = _mm256_mul_pd(_mm256_sub_pd(U, X0), XC), gy = _mm256_mul_pd(_mm256_sub_pd(V, Y0), YC);
        // The plain loop's min(trunc(g), last) for every point within a million cells of the
        // grid (its conversions are exact there); a point beyond is dropped whatever it gives.
        // The node's number is below 2^31 on every grid a job holds.
        const __m256d si = _mm256_min_pd(_mm256_round_pd(gx, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC), lastX);
        const __m256d sj = _mm256_min_pd(_mm256_round_pd(gy, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC), lastY);
        _mm256_store_pd(s + k, _mm256_sub_pd(gx, si));
        _mm256_store_pd(t + k, _mm256_sub_pd(gy, sj));
        const __m256d cell = _mm256_and_pd(_mm256_add_pd(_mm256_mul_pd(sj, nodesX), si), in);  // beyond: +0
        _mm_store_si128(reinterpret_cast<__m128i*>(at + k), _mm256_cvttpd_epi32(cell));
    }
    return beyond;
}
#endif

// The cell's bicubic at (s, t) from its four corners' height, slopes and twist (the Hermite
// form): along each of the cell's edges of constant t, the cubic in s of the height and of the
// y slope; then the cubic in t between the edges. hx, hy: the cell's width along each axis.
// The vector form below takes the same terms in the same order, each product fused into its sum.
inline double PatchSurfaceFromNodes(const double* sw, const double* nw, double s, double t, double hx, double hy)
{
    const double s2 = s * s, t2 = t * t;
    const double v1s = s2 * (3.0 - (s + s)), v0s = 1.0 - v1s;
    const double oms = 1.0 - s, s0s = s * oms * oms * hx, s1s = s2 * (s - 1.0) * hx;
    const double v1t = t2 * (3.0 - (t + t)), v0t = 1.0 - v1t;
    const double omt = 1.0 - t, s0t = t * omt * omt * hy, s1t = t2 * (t - 1.0) * hy;
    // Node k of a row at row[4 k]: height, x slope, y slope, twist.
    const auto edge = [&](const double* row, double& height, double& rise) {
        height = row[0] * v0s + row[4] * v1s + row[1] * s0s + row[5] * s1s;
        rise = row[2] * v0s + row[6] * v1s + row[3] * s0s + row[7] * s1s;
    };
    double h0, r0, h1, r1;
    edge(sw, h0, r0);
    edge(nw, h1, r1);
    return h0 * v0t + h1 * v1t + r0 * s0t + r1 * s1t;
}

void PatchSurfaceRunPlain(const double* nodes, std::size_t nodesX, const std::uint32_t* at, const double* s,
                          const double* t, double hx, double hy, double* out, std::size_t m)
{
    for (std::size_t k = 0; k < m; ++k) {
        const double* sw = nodes + 4 * std::size_t{at[k]};
        out[k] = PatchSurfaceFromNodes(sw, sw + 4 * nodesX, s[k], t[k], hx, hy);
    }
}

#if defined(__x86_64__)
// One corner node's numbers for four points, as four vectors (height, x slope, y slope, twist).
struct PatchSurfaceQuad {
    __m256d z, zx, zy, zxy;
};

__attribute__((target("avx2"))) inline void PatchSurfaceLoadQuad(const double* p0, const double* p1, const double* p2,
                                                                 const double* p3, PatchSurfaceQuad& q)
{
    const __m256d r0 = _mm256_loadu_pd(p0), r1 = _mm256_loadu_pd(p1);
    const __m256d r2 = _mm256_loadu_pd(p2), r3 = _mm256_loadu_pd(p3);
    const __m256d lo01 = _mm256_unpacklo_pd(r0, r1), hi01 = _mm256_unpackhi_pd(r0, r1);
    const __m256d lo23 = _mm256_unpacklo_pd(r2, r3), hi23 = _mm256_unpackhi_pd(r2, r3);
    q.z = _mm256_permute2f128_pd(lo01, lo23, 0x20);
    q.zx = _mm256_permute2f128_pd(hi01, hi23, 0x20);
    q.zy = _mm256_permute2f128_pd(lo01, lo23, 0x31);
    q.zxy = _mm256_permute2f128_pd(hi01, hi23, 0x31);
}

// Four points' values at once, one point a lane: PatchSurfaceFromNodes's terms, each product
// added by a fused multiply-add (a rounding less a term; the values move by some 1e-13 m, far
// below the float the profile keeps). m is a multiple of 4.
__attribute__((target("avx2,fma"))) void PatchSurfaceRunAvx2(const double* nodes, std::size_t nodesX,
                                                             const std::uint32_t* at, const double* s, const double* t,
                                                             double hx, double hy, double* out, std::size_t m)
{
    const __m256d one = _mm256_set1_pd(1.0), three = _mm256_set1_pd(3.0);
    const __m256d HX = _mm256_set1_pd(hx), HY = _mm256_set1_pd(hy);
    const std::size_t up = 4 * nodesX;
    for (std::size_t k = 0; k < m; k += 4) {
        const double* p[4];
        for (std::size_t q = 0; q < 4; ++q) p[q] = nodes + 4 * std::size_t{at[k + q]};
        const __m256d S = _mm256_load_pd(s + k), T = _mm256_load_pd(t + k);
        const __m256d s2 = _mm256_mul_pd(S, S), t2 = _mm256_mul_pd(T, T);
        const __m256d v1s = _mm256_mul_pd(s2, _mm256_sub_pd(three, _mm256_add_pd(S, S)));
        const __m256d v0s = _mm256_sub_pd(one, v1s);
        const __m256d oms = _mm256_sub_pd(one, S);
        const __m256d s0s = _mm256_mul_pd(_mm256_mul_pd(_mm256_mul_pd(S, oms), oms), HX);
        const __m256d s1s = _mm256_mul_pd(_mm256_mul_pd(s2, _mm256_sub_pd(S, one)), HX);
        const __m256d v1t = _mm256_mul_pd(t2, _mm256_sub_pd(three, _mm256_add_pd(T, T)));
        const __m256d v0t = _mm256_sub_pd(one, v1t);
        const __m256d omt = _mm256_sub_pd(one, T);
        const __m256d s0t = _mm256_mul_pd(_mm256_mul_pd(_mm256_mul_pd(T, omt), omt), HY);
        const __m256d s1t = _mm256_mul_pd(_mm256_mul_pd(t2, _mm256_sub_pd(T, one)), HY);
        __m256d height[2], rise[2];
        for (std::size_t edge = 0; edge < 2; ++edge) {
            const std::size_t o = edge * up;
            PatchSurfaceQuad w, e;
            PatchSurfaceLoadQuad(p[0] + o, p[1] + o, p[2] + o, p[3] + o, w);
            PatchSurfaceLoadQuad(p[0] + o + 4, p[1] + o + 4, p[2] + o + 4, p[3] + o + 4, e);
            height[edge] = _mm256_fmadd_pd(e.zx, s1s, _mm256_fmadd_pd(w.zx, s0s, _mm256_fmadd_pd(e.z, v1s, _mm256_mul_pd(w.z, v0s))));
            rise[edge] = _mm256_fmadd_pd(e.zxy, s1s, _mm256_fmadd_pd(w.zxy, s0s, _mm256_fmadd_pd(e.zy, v1s, _mm256_mul_pd(w.zy, v0s))));
        }
        const __m256d value = _mm256_fmadd_pd(
            rise[1], s1t, _mm256_fmadd_pd(rise[0], s0t, _mm256_fmadd_pd(height[1], v1t, _mm256_mul_pd(height[0], v0t))));
        _mm256_store_pd(out + k, value);
    }
    // The compiler leaves the vector registers' upper halves set on a tail call, and the plain
    // code after (the model's included) then runs at a fraction of its speed.
    _mm256_zeroupper();
}
#endif

#if defined(__x86_64__)
// (The masked forms of some instructions below, with every lane on, are the plain instructions;
// the compiler's own unmasked forms warn of an undefined value they start from.)
// PatchSurfaceLocate and PatchSurfaceRunAvx2 together, eight points at once, one point a lane:
// each point's cell, its place across it and its value by the very operations of those two
// (the same products fused into the same sums), so the same bits. Points k >= m are padding:
// their cell is the first, their place 0, their value dropped. Gives the number of points
// (below m) beyond the outer nodes, whose values are then replaced. out holds m rounded up to
// eights.
__attribute__((target("avx512f,avx512vl"))) long PatchSurfaceEvenAvx512(const PatchSurfaceAxes& a, const double* nodes,
                                                               const double* u, const double* v, std::size_t m,
                                                               double hx, double hy, double* out)
{
    const __m512d one = _mm512_set1_pd(1.0), three = _mm512_set1_pd(3.0);
    const __m512d HX = _mm512_set1_pd(hx), HY = _mm512_set1_pd(hy);
    const std::size_t up = 4 * std::size_t{a.nodesX};
    long beyond = 0;
    // First every point's cell and place, so that the nodes' loads below wait on nothing but
    // these stores (the processor then has many points' loads under way at once).
    alignas(64) std::uint32_t at[kStretchPoints];
    alignas(64) double s[kStretchPoints], t[kStretchPoints];
    {
        const __m512d X0 = _mm512_set1_pd(a.x0), XN = _mm512_set1_pd(a.xN), Y0 = _mm512_set1_pd(a.y0);
        const __m512d YN = _mm512_set1_pd(a.yN), XC = _mm512_set1_pd(a.xCells), YC = _mm512_set1_pd(a.yCells);
        const __m256i lastX = _mm256_set1_epi32(a.cellsX - 1), lastY = _mm256_set1_epi32(a.cellsY - 1);
        const __m256i nodesX = _mm256_set1_epi32(static_cast<int>(a.nodesX));
        for (std::size_t k = 0; k < m; k += 8) {
            const __mmask8 live = m - k >= 8 ? 0xFF : static_cast<__mmask8>((1u << (m - k)) - 1);
            const __m512d U = _mm512_maskz_loadu_pd(live, u + k), V = _mm512_maskz_loadu_pd(live, v + k);
            const __mmask8 in = live & _mm512_cmp_pd_mask(U, X0, _CMP_GE_OQ) & _mm512_cmp_pd_mask(U, XN, _CMP_LE_OQ) &
                                _mm512_cmp_pd_mask(V, Y0, _CMP_GE_OQ) & _mm512_cmp_pd_mask(V, YN, _CMP_LE_OQ);
            beyond += __builtin_popcount(static_cast<unsigned>(live & ~in));
            const __m512d gx = _mm512_mul_pd(_mm512_sub_pd(U, X0), XC), gy = _mm512_mul_pd(_mm512_sub_pd(V, Y0), YC);
            const __m256i si = _mm256_min_epi32(_mm512_maskz_cvttpd_epi32(0xFF, gx), lastX);
            const __m256i sj = _mm256_min_epi32(_mm512_maskz_cvttpd_epi32(0xFF, gy), lastY);
            _mm512_store_pd(s + k, _mm512_maskz_sub_pd(live, gx, _mm512_maskz_cvtepi32_pd(0xFF, si)));
            _mm512_store_pd(t + k, _mm512_maskz_sub_pd(live, gy, _mm512_maskz_cvtepi32_pd(0xFF, sj)));
            const __m256i cell = _mm256_add_epi32(_mm256_mullo_epi32(sj, nodesX), si);
            _mm256_store_si256(reinterpret_cast<__m256i*>(at + k), _mm256_maskz_mov_epi32(in, cell));
        }
    }
    for (std::size_t k = 0; k < m; k += 8) {
        const __m512d S = _mm512_load_pd(s + k), T = _mm512_load_pd(t + k);
        const __m512d s2 = _mm512_mul_pd(S, S), t2 = _mm512_mul_pd(T, T);
        const __m512d v1s = _mm512_mul_pd(s2, _mm512_sub_pd(three, _mm512_add_pd(S, S)));
        const __m512d v0s = _mm512_sub_pd(one, v1s);
        const __m512d oms = _mm512_sub_pd(one, S);
        const __m512d s0s = _mm512_mul_pd(_mm512_mul_pd(_mm512_mul_pd(S, oms), oms), HX);
        const __m512d s1s = _mm512_mul_pd(_mm512_mul_pd(s2, _mm512_sub_pd(S, one)), HX);
        const __m512d v1t = _mm512_mul_pd(t2, _mm512_sub_pd(three, _mm512_add_pd(T, T)));
        const __m512d v0t = _mm512_sub_pd(one, v1t);
        const __m512d omt = _mm512_sub_pd(one, T);
        const __m512d s0t = _mm512_mul_pd(_mm512_mul_pd(_mm512_mul_pd(T, omt), omt), HY);
        const __m512d s1t = _mm512_mul_pd(_mm512_mul_pd(t2, _mm512_sub_pd(T, one)), HY);
        __m512d height[2], rise[2];
        for (std::size_t edge = 0; edge < 2; ++edge) {
            // Each point's two nodes of the edge (height, x slope, y slope, twist of the west one,
            // then of the east one: 64 bytes in a row), turned into one vector a number.
            __m512d r[8];
            for (std::size_t q = 0; q < 8; ++q) r[q] = _mm512_loadu_pd(nodes + 4 * std::size_t{at[k + q]} + edge * up);
            __m512d lo[4], hi[4];
            for (std::size_t q = 0; q < 4; ++q) {
                lo[q] = _mm512_maskz_unpacklo_pd(0xFF, r[2 * q], r[2 * q + 1]);
                hi[q] = _mm512_maskz_unpackhi_pd(0xFF, r[2 * q], r[2 * q + 1]);
            }
            // Numbers 0 and 4, 2 and 6 (from lo), 1 and 5, 3 and 7 (from hi), points 0-3 and 4-7.
            const __m512d a04 = _mm512_maskz_shuffle_f64x2(0xFF, lo[0], lo[1], 0x88), a26 = _mm512_maskz_shuffle_f64x2(0xFF, lo[0], lo[1], 0xDD);
            const __m512d a15 = _mm512_maskz_shuffle_f64x2(0xFF, hi[0], hi[1], 0x88), a37 = _mm512_maskz_shuffle_f64x2(0xFF, hi[0], hi[1], 0xDD);
            const __m512d b04 = _mm512_maskz_shuffle_f64x2(0xFF, lo[2], lo[3], 0x88), b26 = _mm512_maskz_shuffle_f64x2(0xFF, lo[2], lo[3], 0xDD);
            const __m512d b15 = _mm512_maskz_shuffle_f64x2(0xFF, hi[2], hi[3], 0x88), b37 = _mm512_maskz_shuffle_f64x2(0xFF, hi[2], hi[3], 0xDD);
            const __m512d wz = _mm512_maskz_shuffle_f64x2(0xFF, a04, b04, 0x88), ez = _mm512_maskz_shuffle_f64x2(0xFF, a04, b04, 0xDD);
            const __m512d wzy = _mm512_maskz_shuffle_f64x2(0xFF, a26, b26, 0x88), ezy = _mm512_maskz_shuffle_f64x2(0xFF, a26, b26, 0xDD);
            const __m512d wzx = _mm512_maskz_shuffle_f64x2(0xFF, a15, b15, 0x88), ezx = _mm512_maskz_shuffle_f64x2(0xFF, a15, b15, 0xDD);
            const __m512d wzxy = _mm512_maskz_shuffle_f64x2(0xFF, a37, b37, 0x88), ezxy = _mm512_maskz_shuffle_f64x2(0xFF, a37, b37, 0xDD);
            height[edge] = _mm512_fmadd_pd(ezx, s1s, _mm512_fmadd_pd(wzx, s0s, _mm512_fmadd_pd(ez, v1s, _mm512_mul_pd(wz, v0s))));
            rise[edge] = _mm512_fmadd_pd(ezxy, s1s, _mm512_fmadd_pd(wzxy, s0s, _mm512_fmadd_pd(ezy, v1s, _mm512_mul_pd(wzy, v0s))));
        }
        const __m512d value = _mm512_fmadd_pd(
            rise[1], s1t, _mm512_fmadd_pd(rise[0], s0t, _mm512_fmadd_pd(height[1], v1t, _mm512_mul_pd(height[0], v0t))));
        _mm512_storeu_pd(out + k, value);
    }
    _mm256_zeroupper();
    return beyond;
}
#endif

}  // namespace

void PatchSurface::Values(std::span<const double> u, std::span<const double> v, std::span<double> out) const
{
    const Path path{u, v, out, {}};
    Values(std::span<const Path>(&path, 1));
}

void PatchSurface::Values(std::span<const Path> paths) const
{
    const auto points = [](const Path& p) {
        return std::min({p.u.size(), p.v.size(), p.out.empty() ? p.rounded.size() : p.out.size()});
    };
    if (!even_) {
        for (const Path& p : paths) {
            const auto values = [&](std::span<const double> u, std::span<const double> v, std::span<double> out) {
                if (cells_) ValuesUneven(u, v, out);
                else surface_.Values(u, v, out);
            };
            if (!p.out.empty()) {
                values(p.u, p.v, p.out);
                continue;
            }
            double value[kStretch];
            for (std::size_t k0 = 0, n = points(p); k0 < n; k0 += kStretch) {
                const std::size_t m = std::min(kStretch, n - k0);
                values(p.u.subspan(k0, m), p.v.subspan(k0, m), std::span<double>(value, m));
                for (std::size_t k = 0; k < m; ++k) p.rounded[k0 + k] = static_cast<float>(value[k]);
            }
        }
        return;
    }
    // A stretch of each path in turn, the paths' k-th stretches together.
    std::size_t longest = 0;
    for (const Path& p : paths) longest = std::max(longest, points(p));
    for (std::size_t k0 = 0; k0 < longest; k0 += kStretch)
        for (const Path& p : paths) {
            const std::size_t n = points(p);
            if (k0 < n) ValuesEven(p, k0, std::min(kStretch, n - k0));
        }
}

void PatchSurface::ValuesEven(const Path& path, std::size_t k0, std::size_t m) const
{
    const PatchSurfaceAxes axes{x_.front(), x_.back(), y_.front(), y_.back(), xCells_, yCells_, cellsX_, cellsY_,
                                static_cast<std::uint32_t>(x_.size())};
    static_assert(sizeof(AkimaGrid::NodeSlopes) == 4 * sizeof(double), "a node is four numbers in a row");
    const double* nodes = &surface_.Node(0, 0).z;
    const std::size_t nodesX = x_.size();
    const double hx = 1.0 / xCells_, hy = 1.0 / yCells_;
    const double* u = path.u.data() + k0;
    const double* v = path.v.data() + k0;
    // The stretch's cells found, then their values. (Asking memory for the cells ahead gained
    // nothing: a path's nodes are mostly still cached from its neighbour's.)
    alignas(32) std::uint32_t at[kStretch];
    alignas(32) double s[kStretch], t[kStretch], value[kStretch];
    const int width = VectorWidth();
    long beyond = 0;
#if defined(__x86_64__)
    if (width >= 512) beyond = PatchSurfaceEvenAvx512(axes, nodes, u, v, m, hx, hy, value);
    else
#endif
    {
#if defined(__x86_64__)
        if (width >= 256) {
            // The stretch run in whole fours, so that every point of a path is worked out by the
            // same operations.
            const std::size_t whole = (m + 3) & ~std::size_t{3};
            beyond = PatchSurfaceLocateAvx2(axes, u, v, m, at, s, t);
            PatchSurfaceRunAvx2(nodes, nodesX, at, s, t, hx, hy, value, whole);
        } else
#endif
        {
            beyond = PatchSurfaceLocate(axes, u, v, m, at, s, t);
            PatchSurfaceRunPlain(nodes, nodesX, at, s, t, hx, hy, value, m);
        }
    }
    if (beyond != 0)
        for (std::size_t k = 0; k < m; ++k)
            // Beyond the outer nodes: the surface's linear continuation.
            if (!PatchSurfaceInside(axes, u[k], v[k])) value[k] = surface_.Value(u[k], v[k]);
    if (!path.out.empty()) std::copy_n(value, m, path.out.data() + k0);
    else
        for (std::size_t k = 0; k < m; ++k) path.rounded[k0 + k] = static_cast<float>(value[k]);
}

long PatchSurface::Cells(std::span<const double> u, std::span<const double> v, bool vectors,
                         std::span<std::uint32_t> at, std::span<double> s, std::span<double> t) const
{
    if (!even_) throw std::logic_error("PatchSurface::Cells: the axes are not even");
    const PatchSurfaceAxes axes{x_.front(), x_.back(), y_.front(), y_.back(), xCells_, yCells_, cellsX_, cellsY_,
                                static_cast<std::uint32_t>(x_.size())};
    long beyond = 0;
    // A stretch at a time into the aligned rooms (whole fours) the kernels write, as ValuesEven's.
    for (std::size_t k0 = 0; k0 < u.size(); k0 += kStretch) {
        const std::size_t m = std::min(kStretch, u.size() - k0);
        alignas(32) std::uint32_t at_k[kStretch];
        alignas(32) double s_k[kStretch], t_k[kStretch];
#if defined(__x86_64__)
        if (vectors && VectorWidth() >= 256)
            beyond += PatchSurfaceLocateAvx2(axes, u.data() + k0, v.data() + k0, m, at_k, s_k, t_k);
        else
#endif
            beyond += PatchSurfaceLocate(axes, u.data() + k0, v.data() + k0, m, at_k, s_k, t_k);
        std::copy_n(at_k, m, at.begin() + k0);
        std::copy_n(s_k, m, s.begin() + k0);
        std::copy_n(t_k, m, t.begin() + k0);
    }
    return beyond;
}

void PatchSurface::ValuesUneven(std::span<const double> u, std::span<const double> v, std::span<double> out) const
{
    const std::size_t n = std::min({u.size(), v.size(), out.size()});
    const double x0 = x_.front(), xN = x_.back(), y0 = y_.front(), yN = y_.back();
    // A stretch of points has its cells found and asked of memory before any is evaluated, so
    // that the path waits on memory once a stretch rather than once a cell.
    constexpr std::size_t kAhead = 32;
    const Cell* found[kAhead];
    double across[kAhead][2];
    for (std::size_t k0 = 0; k0 < n; k0 += kAhead) {
        const std::size_t m = std::min(kAhead, n - k0);
        for (std::size_t k = 0; k < m; ++k) {
            const double uk = u[k0 + k], vk = v[k0 + k];
            if (!(uk >= x0 && uk <= xN && vk >= y0 && vk <= yN)) {
                found[k] = nullptr;
                continue;
            }
            const int i = PatchSurfaceCellOf(x_, cellsX_ - 1, xCells_, uk);
            const int j = PatchSurfaceCellOf(y_, cellsY_ - 1, yCells_, vk);
            const Cell* cell = Patch(i / kPatch, j / kPatch) + (j % kPatch) * kPatch + i % kPatch;
            __builtin_prefetch(cell);
            __builtin_prefetch(reinterpret_cast<const char*>(cell) + 64);
            found[k] = cell;
            across[k][0] = (uk - x_[static_cast<std::size_t>(i)]) * xInv_[static_cast<std::size_t>(i)];
            across[k][1] = (vk - y_[static_cast<std::size_t>(j)]) * yInv_[static_cast<std::size_t>(j)];
        }
        for (std::size_t k = 0; k < m; ++k) {
            const Cell* cell = found[k];
            if (!cell) {
                // Beyond the outer nodes: the surface's linear continuation.
                out[k0 + k] = surface_.Value(u[k0 + k], v[k0 + k]);
                continue;
            }
            out[k0 + k] = PatchSurfaceHorner(&cell->c[0][0], across[k][0], across[k][1]);
        }
    }
}

}  // namespace pathloss
