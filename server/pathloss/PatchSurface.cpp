#include "server/pathloss/PatchSurface.h"
#include "server/pathloss/VectorWidth.h"

#include "platform/tools/GeoCalc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <thread>
#include <type_traits>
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
                           double crossings, int threads, std::function<void()> nodesRead)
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
    if (even_) {
        // Only the AVX2 form evaluates the table; the plain loops take the nodes.
        const std::size_t cells = static_cast<std::size_t>(cellsY_) * x_.size();
        if (!(crossings >= kEvenTableWorth) || VectorWidth() < 256 || cells * sizeof(Cell) > kMaxEvenTableBytes) return;
        try {
            table_ = static_cast<Cell*>(AllocateLargeTable(cells * sizeof(Cell)));
        } catch (const std::bad_alloc&) {   // the nodes serve
            return;
        }
        tableCells_ = cells;
        // Bands of rows on their own threads: the system zeroing the fresh pages takes most of
        // the time.
        const auto rows = [this, &nodesRead](int j0, int j1) {
            for (int j = j0; j < j1; ++j) {
                for (int i = 0; i < cellsX_; ++i) Polynomial(i, j, table_[static_cast<std::size_t>(j) * x_.size() + i]);
                if (nodesRead && ((j - j0) % kReleaseRows == kReleaseRows - 1 || j + 1 == j1)) nodesRead();
            }
        };
        const int bands = std::clamp(threads, 1, std::max(1, cellsY_ / 16));
        std::vector<std::jthread> pool;
        for (int b = 1; b < bands; ++b) pool.emplace_back(rows, cellsY_ * b / bands, cellsY_ * (b + 1) / bands);
        rows(0, cellsY_ / bands);
        return;
    }
    if (!(crossings >= kUnevenTableWorth)) return;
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
    if (table_) FreeLargeTable(table_, tableCells_ * sizeof(Cell));
}

void PatchSurface::Polynomial(int i, int j, Cell& cell) const
{
    const double hx = x_[static_cast<std::size_t>(i) + 1] - x_[static_cast<std::size_t>(i)];
    const double hy = y_[static_cast<std::size_t>(j) + 1] - y_[static_cast<std::size_t>(j)];
    const auto node = [&](int a, int b) -> const AkimaGrid::NodeSlopes& {
        return surface_.Node(static_cast<std::size_t>(i + a), static_cast<std::size_t>(j + b));
    };
    // The bicubic is a cubic in t whose four coefficients are cubics in s: first, along each of
    // the cell's two edges of constant t, the cubic of the height (from the heights and x slopes
    // of its ends) and of the y slope (from the y slopes and twists); then, for each power of s,
    // the cubic in t between the two edges.
    PatchSurfaceCubic height[2], rise[2];
    for (int b = 0; b < 2; ++b) {
        const AkimaGrid::NodeSlopes& w = node(0, b);
        const AkimaGrid::NodeSlopes& e = node(1, b);
        height[b] = PatchSurfaceHermite(w.z, e.z, w.zx * hx, e.zx * hx);
        rise[b] = PatchSurfaceHermite(w.zy * hy, e.zy * hy, w.zxy * hx * hy, e.zxy * hx * hy);
    }
    for (int p = 0; p < 4; ++p) {
        const PatchSurfaceCubic inT = PatchSurfaceHermite(height[0].k[p], height[1].k[p], rise[0].k[p], rise[1].k[p]);
        for (int q = 0; q < 4; ++q) cell.c[p][q] = inT.k[q];
    }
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
    for (int j = j0; j < j1; ++j)
        for (int i = i0; i < i1; ++i) Polynomial(i, j, cells[static_cast<std::size_t>(j - j0) * kPatch + (i - i0)]);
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
// values dropped. unit: at holds the node's number times it (1, or the bytes of a cell of the
// table, whose kernel then adds it to the table's start as it is; exact, and below 2^31 on a
// table of at most kMaxTableBytes).
__attribute__((target("avx2"))) long PatchSurfaceLocateAvx2(const PatchSurfaceAxes& a, const double* __restrict u,
                                                           const double* __restrict v, std::size_t m,
                                                           std::uint32_t* __restrict at, double* __restrict s,
                                                           double* __restrict t, double unit = 1.0)
{
    const __m256d X0 = _mm256_set1_pd(a.x0), XN = _mm256_set1_pd(a.xN), Y0 = _mm256_set1_pd(a.y0);
    const __m256d YN = _mm256_set1_pd(a.yN), XC = _mm256_set1_pd(a.xCells), YC = _mm256_set1_pd(a.yCells);
    const __m256d lastX = _mm256_set1_pd(a.cellsX - 1), lastY = _mm256_set1_pd(a.cellsY - 1);
    const __m256d nodesX = _mm256_set1_pd(a.nodesX * unit), units = _mm256_set1_pd(unit);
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
        const __m256d cell = _mm256_and_pd(_mm256_add_pd(_mm256_mul_pd(sj, nodesX), _mm256_mul_pd(si, units)), in);  // beyond: +0
        _mm_store_si128(reinterpret_cast<__m128i*>(at + k), _mm256_cvttpd_epi32(cell));
    }
    return beyond;
}
#endif

// The cell's bicubic at (s, t) from its four corners' height, slopes and twist (the Hermite
// form): along each of the cell's edges of constant t, the cubic in s of the height and of the
// y slope; then the cubic in t between the edges. hx, hy: the cell's width along each axis.
// The vector form (PatchSurfaceRunAvx2) takes the same terms grouped by node, its products fused
// into its sums.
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
// Four points' values at once, each node's four numbers kept as they lie in memory (height, x
// slope, y slope, twist): a point's value is the sum over its cell's corners of the corner's
// numbers times their weights, the weight of a corner's number the product of its factor across
// the cell (the height's or the slope's cubic in s) and its factor up it (in t). Each point takes,
// along each edge of constant t, the west node times its factors in s (height's, slope's,
// height's, slope's) plus the east node times theirs: lanes 0 and 1 add up to the edge's cubic
// of the height, lanes 2 and 3 to that of the y slope. Those pairs added, four points' edges lie
// one point a lane, and the cubics in t join them as in PatchSurfaceFromNodes. So the nodes need
// no turning into one vector a number: only each point's two pairs of factors in s, which are
// stored and read back doubled. The same terms as PatchSurfaceFromNodes in another order (the
// values move by some 1e-12 m, far below the float the profile keeps), into doubles or rounded
// to floats. m is a multiple of 4.
template <typename Value>
__attribute__((target("avx2,fma"))) void PatchSurfaceRunAvx2(const double* nodes, std::size_t nodesX,
                                                             const std::uint32_t* at, const double* s, const double* t,
                                                             double hx, double hy, Value* out, std::size_t m)
{
    const __m256d one = _mm256_set1_pd(1.0), three = _mm256_set1_pd(3.0);
    const __m256d HX = _mm256_set1_pd(hx), HY = _mm256_set1_pd(hy);
    const std::size_t up = 4 * nodesX;
    // Each point's factors in s for the west node and the east one, a pair a point: points 0
    // and 2 in the first four numbers, 1 and 3 in the next.
    alignas(32) double west[8], east[8];
    constexpr int kPair[4] = {0, 4, 2, 6};
    for (std::size_t k = 0; k < m; k += 4) {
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
        _mm256_store_pd(west, _mm256_unpacklo_pd(v0s, s0s));
        _mm256_store_pd(west + 4, _mm256_unpackhi_pd(v0s, s0s));
        _mm256_store_pd(east, _mm256_unpacklo_pd(v1s, s1s));
        _mm256_store_pd(east + 4, _mm256_unpackhi_pd(v1s, s1s));
        __m256d south[4], north[4];
#pragma GCC unroll 4
        for (int q = 0; q < 4; ++q) {
            const double* p = nodes + 4 * std::size_t{at[k + static_cast<std::size_t>(q)]};
            const __m256d w = _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(west + kPair[q]));
            const __m256d e = _mm256_broadcast_pd(reinterpret_cast<const __m128d*>(east + kPair[q]));
            south[q] = _mm256_fmadd_pd(_mm256_loadu_pd(p + 4), e, _mm256_mul_pd(_mm256_loadu_pd(p), w));
            north[q] = _mm256_fmadd_pd(_mm256_loadu_pd(p + up + 4), e, _mm256_mul_pd(_mm256_loadu_pd(p + up), w));
        }
        // An edge's lanes added in pairs: its cubics of the height and of the y slope, a point a
        // lane.
        __m256d height[2], rise[2];
        for (int edge = 0; edge < 2; ++edge) {
            const __m256d* v = edge == 0 ? south : north;
            const __m256d x01 = _mm256_add_pd(_mm256_unpacklo_pd(v[0], v[1]), _mm256_unpackhi_pd(v[0], v[1]));
            const __m256d x23 = _mm256_add_pd(_mm256_unpacklo_pd(v[2], v[3]), _mm256_unpackhi_pd(v[2], v[3]));
            height[edge] = _mm256_permute2f128_pd(x01, x23, 0x20);
            rise[edge] = _mm256_permute2f128_pd(x01, x23, 0x31);
        }
        const __m256d value = _mm256_fmadd_pd(
            rise[1], s1t, _mm256_fmadd_pd(rise[0], s0t, _mm256_fmadd_pd(height[1], v1t, _mm256_mul_pd(height[0], v0t))));
        if constexpr (std::is_same_v<Value, float>) _mm_storeu_ps(out + k, _mm256_cvtpd_ps(value));
        else _mm256_store_pd(out + k, value);
    }
    // The compiler leaves the vector registers' upper halves set on a tail call, and the plain
    // code after (the model's included) then runs at a fraction of its speed.
    _mm256_zeroupper();
}

// Four points' values at once from their cells' coefficients in the table (each cell's
// c[p][q], of s^p t^q, in a row of sixteen): for each point, the four polynomials in s (one for
// each power of t) side by side, by Horner's rule in s; those four points' sums turned so that
// each power of t lies in one vector a point a lane, then Horner's rule in t. PatchSurfaceHorner's
// operations with each product fused into its sum, into doubles or rounded to floats. at: each
// point's cell as its byte offset into the table (which the loads take as it is). m is a
// multiple of 4.
template <typename Value, typename Cell>
__attribute__((target("avx2,fma"))) void PatchSurfaceTableAvx2(const Cell* table, const std::uint32_t* at,
                                                               const double* s, const double* t, Value* out,
                                                               std::size_t m)
{
    static_assert(sizeof(Cell) == 16 * sizeof(double), "a cell is its sixteen coefficients");
    const char* bytes = reinterpret_cast<const char*>(table);
    for (std::size_t k = 0; k < m; k += 4) {
        __m256d inS[4];
#pragma GCC unroll 4
        for (int q = 0; q < 4; ++q) {
            const double* c = reinterpret_cast<const double*>(bytes + at[k + static_cast<std::size_t>(q)]);
            const __m256d S = _mm256_broadcast_sd(s + k + q);
            __m256d a = _mm256_fmadd_pd(_mm256_load_pd(c + 12), S, _mm256_load_pd(c + 8));
            a = _mm256_fmadd_pd(a, S, _mm256_load_pd(c + 4));
            inS[q] = _mm256_fmadd_pd(a, S, _mm256_load_pd(c));
        }
        // inS[q] lane b (point q's coefficient of t^b) into power[b] lane q.
        const __m256d l01 = _mm256_unpacklo_pd(inS[0], inS[1]), h01 = _mm256_unpackhi_pd(inS[0], inS[1]);
        const __m256d l23 = _mm256_unpacklo_pd(inS[2], inS[3]), h23 = _mm256_unpackhi_pd(inS[2], inS[3]);
        const __m256d power0 = _mm256_permute2f128_pd(l01, l23, 0x20), power1 = _mm256_permute2f128_pd(h01, h23, 0x20);
        const __m256d power2 = _mm256_permute2f128_pd(l01, l23, 0x31), power3 = _mm256_permute2f128_pd(h01, h23, 0x31);
        const __m256d T = _mm256_load_pd(t + k);
        const __m256d value = _mm256_fmadd_pd(_mm256_fmadd_pd(_mm256_fmadd_pd(power3, T, power2), T, power1), T, power0);
        if constexpr (std::is_same_v<Value, float>) _mm_storeu_ps(out + k, _mm256_cvtpd_ps(value));
        else _mm256_store_pd(out + k, value);
    }
    _mm256_zeroupper();   // as PatchSurfaceRunAvx2
}
#endif

// A curve's polynomials in the grid's cells: column x(i) = xSite + (xPer i + sum of x[k] i^k),
// row y(i) likewise.
struct PatchSurfaceCurveCells {
    double x[7], y[7];
    double xPer, yPer, xSite, ySite;
    // The polynomials' coefficients with the site's column and row and the steps along the
    // curve taken into the first two: a point's place by Horner's rule alone (within some 1e-12
    // of a cell of the sum above, which moves no height's float but once in some 10^7 points).
    void Whole(double (&wx)[7], double (&wy)[7]) const
    {
        for (int k = 0; k < 7; ++k) {
            wx[k] = x[k];
            wy[k] = y[k];
        }
        wx[0] += xSite;
        wy[0] += ySite;
        wx[1] += xPer;
        wy[1] += yPer;
    }
};

// The smallest and largest column and row of a curve's points so far, and whether one was no
// number (which no extreme holds).
struct PatchSurfaceExtremes {
    double xLow = HUGE_VAL, xHigh = -HUGE_VAL, yLow = HUGE_VAL, yHigh = -HUGE_VAL;
    bool missing = false;
};

// The cells of a curve's points 0 to m - 1, m a multiple of 4: each point's place from the
// polynomials, the number of its cell's south-west node into at and its place across the cell
// into s and t, for PatchSurfaceRun*. Checked: a point beyond the outer nodes (or no number) is
// put in the nearest cell, its value then replaced, and the extremes of the places of points 0
// to n - 1 are widened to them; unchecked, every point must lie within the outer nodes and
// short of the last ones (CurveValues makes sure of it), and no extreme is kept.
template <bool kChecked>
void PatchSurfaceCurveCellsPlain(const PatchSurfaceCurveCells& c, std::size_t nodesX, double lastX, double lastY,
                                 std::size_t n, std::size_t m, std::uint32_t* at, double* s, double* t,
                                 PatchSurfaceExtremes& e)
{
    double wx[7], wy[7];
    c.Whole(wx, wy);
    for (std::size_t i = 0; i < m; ++i) {
        const double di = static_cast<double>(i);
        double gy = wy[6], gx = wx[6];
        for (int q = 5; q >= 0; --q) {
            gy = gy * di + wy[q];
            gx = gx * di + wx[q];
        }
        double si = std::trunc(gx), sj = std::trunc(gy);
        if constexpr (kChecked) {
            if (i < n) {
                e.xLow = std::min(e.xLow, gx);
                e.xHigh = std::max(e.xHigh, gx);
                e.yLow = std::min(e.yLow, gy);
                e.yHigh = std::max(e.yHigh, gy);
                e.missing = e.missing || std::isnan(gx) || std::isnan(gy);
            }
            si = si >= 0.0 ? std::min(si, lastX) : 0.0;
            sj = sj >= 0.0 ? std::min(sj, lastY) : 0.0;
        }
        at[i] = static_cast<std::uint32_t>(sj * static_cast<double>(nodesX) + si);
        s[i] = gx - si;
        t[i] = gy - sj;
    }
}

#if defined(__x86_64__)
// PatchSurfaceCurveCellsPlain four points at once, one point a lane, the polynomials' products
// fused into their sums (as the curve's own AVX2 loop fuses them); at holds the node's number
// times unit, as PatchSurfaceLocateAvx2's.
template <bool kChecked>
__attribute__((target("avx2,fma"))) void PatchSurfaceCurveCellsAvx2(const PatchSurfaceCurveCells& c, std::size_t nodesX,
                                                                    double lastX, double lastY, std::size_t n,
                                                                    std::size_t m, std::uint32_t* at, double* s,
                                                                    double* t, PatchSurfaceExtremes& e, double unit)
{
    double wx[7], wy[7];
    c.Whole(wx, wy);
    __m256d X[7], Y[7];
    for (int k = 0; k < 7; ++k) {
        X[k] = _mm256_set1_pd(wx[k]);
        Y[k] = _mm256_set1_pd(wy[k]);
    }
    const __m256d four = _mm256_set1_pd(4.0), row = _mm256_set1_pd(static_cast<double>(nodesX) * unit);
    const __m256d units = _mm256_set1_pd(unit);
    const __m256d steps = _mm256_set_pd(3.0, 2.0, 1.0, 0.0);
    [[maybe_unused]] const __m256d LASTX = _mm256_set1_pd(lastX), LASTY = _mm256_set1_pd(lastY);
    [[maybe_unused]] const __m256d zero = _mm256_setzero_pd(), ends = _mm256_set1_pd(static_cast<double>(n));
    [[maybe_unused]] const __m256d low = _mm256_set1_pd(HUGE_VAL), high = _mm256_set1_pd(-HUGE_VAL);
    [[maybe_unused]] __m256d xLow = low, xHigh = high, yLow = low, yHigh = high, missing = zero;
    __m256d di = steps;
    for (std::size_t i = 0; i < m; i += 4, di = _mm256_add_pd(di, four)) {
        __m256d gy = Y[6], gx = X[6];
        for (int q = 5; q >= 0; --q) {
            gy = _mm256_fmadd_pd(gy, di, Y[q]);
            gx = _mm256_fmadd_pd(gx, di, X[q]);
        }
        __m256d si = _mm256_round_pd(gx, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
        __m256d sj = _mm256_round_pd(gy, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC);
        if constexpr (kChecked) {
            // The points from n on are padding, in no extreme.
            const __m256d live = _mm256_cmp_pd(di, ends, _CMP_LT_OQ);
            xLow = _mm256_min_pd(_mm256_blendv_pd(low, gx, live), xLow);
            xHigh = _mm256_max_pd(_mm256_blendv_pd(high, gx, live), xHigh);
            yLow = _mm256_min_pd(_mm256_blendv_pd(low, gy, live), yLow);
            yHigh = _mm256_max_pd(_mm256_blendv_pd(high, gy, live), yHigh);
            missing = _mm256_or_pd(missing, _mm256_and_pd(live, _mm256_cmp_pd(gx, gy, _CMP_UNORD_Q)));
            // The larger of a number and 0 is 0 when it is no number.
            si = _mm256_min_pd(_mm256_max_pd(si, zero), LASTX);
            sj = _mm256_min_pd(_mm256_max_pd(sj, zero), LASTY);
        }
        _mm256_store_pd(s + i, _mm256_sub_pd(gx, si));
        _mm256_store_pd(t + i, _mm256_sub_pd(gy, sj));
        _mm_store_si128(reinterpret_cast<__m128i*>(at + i), _mm256_cvttpd_epi32(_mm256_fmadd_pd(sj, row, _mm256_mul_pd(si, units))));
    }
    if constexpr (kChecked) {
        alignas(32) double x[2][4], y[2][4];
        _mm256_store_pd(x[0], xLow);
        _mm256_store_pd(x[1], xHigh);
        _mm256_store_pd(y[0], yLow);
        _mm256_store_pd(y[1], yHigh);
        e.missing = e.missing || _mm256_movemask_pd(missing) != 0;
        _mm256_zeroupper();
        e.xLow = std::min(std::min(x[0][0], x[0][1]), std::min(x[0][2], x[0][3]));
        e.xHigh = std::max(std::max(x[1][0], x[1][1]), std::max(x[1][2], x[1][3]));
        e.yLow = std::min(std::min(y[0][0], y[0][1]), std::min(y[0][2], y[0][3]));
        e.yHigh = std::max(std::max(y[1][0], y[1][1]), std::max(y[1][2], y[1][3]));
    } else {
        _mm256_zeroupper();
    }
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
    long beyond = 0;
#if defined(__x86_64__)
    if (VectorWidth() >= 256) {
        // The stretch run in whole fours, so that every point of a path is worked out by the
        // same operations.
        const std::size_t whole = (m + 3) & ~std::size_t{3};
        beyond = PatchSurfaceLocateAvx2(axes, u, v, m, at, s, t, table_ ? sizeof(Cell) : 1.0);
        if (table_) PatchSurfaceTableAvx2(table_, at, s, t, value, whole);
        else PatchSurfaceRunAvx2(nodes, nodesX, at, s, t, hx, hy, value, whole);
    } else
#endif
    {
        beyond = PatchSurfaceLocate(axes, u, v, m, at, s, t);
        PatchSurfaceRunPlain(nodes, nodesX, at, s, t, hx, hy, value, m);
    }
    if (beyond != 0)
        for (std::size_t k = 0; k < m; ++k)
            // Beyond the outer nodes: the surface's linear continuation.
            if (!PatchSurfaceInside(axes, u[k], v[k])) value[k] = surface_.Value(u[k], v[k]);
    if (!path.out.empty()) std::copy_n(value, m, path.out.data() + k0);
    else
        for (std::size_t k = 0; k < m; ++k) path.rounded[k0 + k] = static_cast<float>(value[k]);
}

namespace {

// The even grid as a curve's cells see it: the axes' starts and cells per unit, the cells
// across and up, and what the vector forms take.
struct PatchSurfaceCurveGrid {
    double x0, y0, xCells, yCells;
    int cellsX, cellsY;
    std::size_t nodesX;
    int width;
    // The vector forms' cells: byte offsets into the table, else the nodes' numbers.
    double unit;
    double Column(double lon) const { return (lon - x0) * xCells; }
    double Row(double lat) const { return (lat - y0) * yCells; }
};

// A curve's cells and places, the whole curve at once (the polynomials' terms taken once a
// curve); gives whether its points must be checked against the grid's edges (checked: the
// extremes are kept in e).
bool PatchSurfaceCurveCellsOf(const PatchSurfaceCurveGrid& grid, const PatchSurface::Curve& c, std::uint32_t* at,
                              double* s, double* t, PatchSurfaceExtremes& e)
{
    constexpr double kPerRad = 1.0 / GeoCalc::DegToRad();
    const double lastX = grid.cellsX - 1, lastY = grid.cellsY - 1;
    PatchSurfaceCurveCells g;
    const double fx = kPerRad * grid.xCells, fy = kPerRad * grid.yCells;
    for (int k = 0; k < 7; ++k) {
        g.x[k] = c.lon[k] * fx;
        g.y[k] = c.lat[k] * fy;
    }
    g.xPer = c.lonPer * fx;
    g.yPer = c.latPer * fy;
    g.xSite = grid.Column(c.lonSite);
    g.ySite = grid.Row(c.latSite);
    // Whether every point (whole fours of them) lies within the outer nodes and short
    // of the last ones, as the polynomials bound it: its linear part between its ends,
    // the rest no larger than the sum of its terms' sizes at the last point, with room
    // for the roundings (a few units in the last place of numbers below 2^31).
    const std::size_t m = (c.points + 3) & ~std::size_t{3};
    const double last = static_cast<double>(m - 1);
    const auto reach = [&](const double* k) {
        double r = 0.0, power = 1.0;
        for (int q = 0; q < 7; ++q, power *= last) r += std::abs(k[q]) * power;
        return r * (1.0 + 1e-9) + 1e-6;
    };
    const double rx = reach(g.x), ry = reach(g.y);
    const double xEnd = g.xSite + g.xPer * last, yEnd = g.ySite + g.yPer * last;
    const bool within = std::min(g.xSite, xEnd) - rx >= 0.0 && std::max(g.xSite, xEnd) + rx < grid.cellsX &&
                        std::min(g.ySite, yEnd) - ry >= 0.0 && std::max(g.ySite, yEnd) + ry < grid.cellsY &&
                        grid.Column(-c.farLon) <= 0.0 && grid.Column(c.farLon) >= grid.cellsX &&
                        grid.Column(c.west) <= 0.0 && grid.Column(c.east) >= grid.cellsX &&
                        grid.Row(c.south) <= 0.0 && grid.Row(c.north) >= grid.cellsY;
    const std::size_t nodesX = grid.nodesX;
#if defined(__x86_64__)
    if (grid.width >= 256) {
        if (within) PatchSurfaceCurveCellsAvx2<false>(g, nodesX, lastX, lastY, c.points, m, at, s, t, e, grid.unit);
        else PatchSurfaceCurveCellsAvx2<true>(g, nodesX, lastX, lastY, c.points, m, at, s, t, e, grid.unit);
    } else
#endif
    {
        if (within) PatchSurfaceCurveCellsPlain<false>(g, nodesX, lastX, lastY, c.points, m, at, s, t, e);
        else PatchSurfaceCurveCellsPlain<true>(g, nodesX, lastX, lastY, c.points, m, at, s, t, e);
    }
    return !within;
}

// Where a checked curve's points went: past the far longitude or no number (Far), past its
// bounds (Outside), else Inside.
PatchSurface::CurveFit PatchSurfaceCurveReach(const PatchSurfaceCurveGrid& grid, const PatchSurface::Curve& c,
                                              const PatchSurfaceExtremes& e)
{
    if (e.missing || !(e.xLow >= grid.Column(-c.farLon) && e.xHigh <= grid.Column(c.farLon)))
        return PatchSurface::CurveFit::Far;
    if (!(e.xLow >= grid.Column(c.west) && e.xHigh <= grid.Column(c.east) && e.yLow >= grid.Row(c.south) &&
          e.yHigh <= grid.Row(c.north)))
        return PatchSurface::CurveFit::Outside;
    return PatchSurface::CurveFit::Inside;
}

}  // namespace

void PatchSurface::CurveStretch(const Curve& c, std::size_t k0, std::size_t m, const std::uint32_t* at,
                                const double* s, const double* t, double* value, float* spare, int width) const
{
    const double* nodes = &surface_.Node(0, 0).z;
    const std::size_t nodesX = x_.size();
    const double hx = 1.0 / xCells_, hy = 1.0 / yCells_;
#if defined(__x86_64__)
    if (width >= 256) {
        const auto bicubic = [&](const std::uint32_t* at, const double* s, const double* t, auto* out, std::size_t m) {
            if (table_) PatchSurfaceTableAvx2(table_, at, s, t, out, m);
            else PatchSurfaceRunAvx2(nodes, nodesX, at, s, t, hx, hy, out, m);
        };
        if (!c.out.empty()) {
            bicubic(at, s, t, value, (m + 3) & ~std::size_t{3});
            return;
        }
        // Floats straight into the heights, the last few short of four by way of the room's.
        const std::size_t fours = m & ~std::size_t{3};
        if (fours != 0) bicubic(at, s, t, c.rounded.data() + k0, fours);
        if (fours != m) {
            float* last = spare + fours;
            bicubic(at + fours, s + fours, t + fours, last, 4);
            for (std::size_t k = fours; k < m; ++k) c.rounded[k0 + k] = last[k - fours];
        }
        return;
    }
#endif
    PatchSurfaceRunPlain(nodes, nodesX, at, s, t, hx, hy, value, m);
    if (c.out.empty())
        for (std::size_t k = 0; k < m; ++k) c.rounded[k0 + k] = static_cast<float>(value[k]);
}

void PatchSurface::CurveContinuation(const Curve& c) const
{
    constexpr double kPerRad = 1.0 / GeoCalc::DegToRad();
    for (std::size_t i = 0; i < c.points; ++i) {
        const double di = static_cast<double>(i);
        double a = c.lat[6], b = c.lon[6];
        for (int k = 5; k >= 0; --k) {
            a = a * di + c.lat[k];
            b = b * di + c.lon[k];
        }
        const double lat = c.latSite + (c.latPer * di + a) * kPerRad;
        const double lon = c.lonSite + (c.lonPer * di + b) * kPerRad;
        if (!(lon >= x_.front() && lon <= x_.back() && lat >= y_.front() && lat <= y_.back())) {
            const double value = surface_.Value(lon, lat);
            if (!c.out.empty()) c.out[i] = value;
            else c.rounded[i] = static_cast<float>(value);
        }
    }
}

void PatchSurface::CurveValues(std::span<const Curve> curves, std::span<CurveFit> fits) const
{
    const std::size_t count = std::min(curves.size(), fits.size());
    // Every node's number must convert from a double to a signed 32-bit number.
    if (!even_ || static_cast<double>(x_.size()) * static_cast<double>(y_.size()) >= 0x1p31) {
        std::fill_n(fits.begin(), count, CurveFit::Far);
        return;
    }
    const int width = VectorWidth();
    const PatchSurfaceCurveGrid grid{x_.front(), y_.front(), xCells_, yCells_, cellsX_, cellsY_, x_.size(), width,
                                     table_ ? sizeof(Cell) : 1.0};
    double sitePlace[2] = {NAN, NAN}, site = 0.0;
    // Each curve's cells and places in rooms each thread keeps: a curve of whole fours from the
    // start of a room.
    constexpr std::size_t kMost = 8;
    struct Rooms {
        std::vector<double> bytes;
        std::uint32_t* at[kMost];
        double *s[kMost], *t[kMost], *value[kMost];
        float* rounded[kMost];
    };
    thread_local Rooms rooms;
    for (std::size_t first = 0; first < count; first += kMost) {
        const std::size_t batch = std::min(kMost, count - first);
        std::size_t longest = 0;
        for (std::size_t q = 0; q < batch; ++q) longest = std::max(longest, curves[first + q].points);
        const std::size_t whole = (longest + 3) & ~std::size_t{3};
        // Per curve: s, t and the values (whole fours of doubles), at and room for the values
        // rounded (whole fours of 32 bits); 32-byte aligned.
        const std::size_t room = 3 * whole + whole;
        if (rooms.bytes.size() < kMost * room + 4) rooms.bytes.assign(kMost * room + 4, 0.0);
        double* base = rooms.bytes.data();
        base += (32 - reinterpret_cast<std::uintptr_t>(base) % 32) % 32 / sizeof(double);
        for (std::size_t q = 0; q < batch; ++q) {
            rooms.s[q] = base + q * room;
            rooms.t[q] = rooms.s[q] + whole;
            rooms.value[q] = rooms.t[q] + whole;
            rooms.at[q] = reinterpret_cast<std::uint32_t*>(rooms.value[q] + whole);
            rooms.rounded[q] = reinterpret_cast<float*>(rooms.value[q] + whole + whole / 2);
        }
        PatchSurfaceExtremes extremes[kMost];
        bool checked[kMost] = {};
        for (std::size_t q = 0; q < batch; ++q)
            if (curves[first + q].points >= 4)
                checked[q] = PatchSurfaceCurveCellsOf(grid, curves[first + q], rooms.at[q], rooms.s[q], rooms.t[q],
                                                      extremes[q]);
        // The values, a stretch of each curve in turn, the curves' k-th stretches together (as
        // Values takes paths): rounded, straight into the curve's floats; unrounded, into the
        // room's values (whole fours) and then the curve's. A stretch of 128 points over the
        // nodes (32 bytes a node, shared by the cells around it), of 64 over the table (128
        // bytes a cell), so that the cells of the batch's stretches stay in the nearest cache.
        const std::size_t curveStretch = table_ && width >= 256 ? kStretch : 2 * kStretch;
        for (std::size_t k0 = 0; k0 < longest; k0 += curveStretch)
            for (std::size_t q = 0; q < batch; ++q) {
                const Curve& c = curves[first + q];
                if (c.points < 4 || k0 >= c.points) continue;
                CurveStretch(c, k0, std::min(curveStretch, c.points - k0), rooms.at[q] + k0, rooms.s[q] + k0,
                             rooms.t[q] + k0, rooms.value[q] + k0, rooms.rounded[q] + k0, width);
            }
        for (std::size_t q = 0; q < batch; ++q) {
            const Curve& c = curves[first + q];
            if (c.points >= 4 && !c.out.empty()) std::copy_n(rooms.value[q], c.points, c.out.data());
        }
        for (std::size_t q = 0; q < batch; ++q) {
            const Curve& c = curves[first + q];
            const PatchSurfaceExtremes& e = extremes[q];
            CurveFit& fit = fits[first + q];
            fit = CurveFit::Inside;
            if (c.points < 4) {
                fit = CurveFit::Far;
                continue;
            }
            if (checked[q]) {
                fit = PatchSurfaceCurveReach(grid, c, e);
                if (fit != CurveFit::Inside) continue;
                // Points beyond the outer nodes: the surface's linear continuation, at the
                // point's place in degrees.
                if (!(e.xLow >= 0.0 && e.xHigh <= cellsX_ && e.yLow >= 0.0 && e.yHigh <= cellsY_))
                    CurveContinuation(c);
            }
            // The first point is the site itself (the curves of one site ask it once).
            const double place[2] = {c.lonSite, c.latSite};
            if (std::memcmp(place, sitePlace, sizeof place) != 0) {
                Values(std::span<const double>(&c.lonSite, 1), std::span<const double>(&c.latSite, 1),
                       std::span<double>(&site, 1));
                std::memcpy(sitePlace, place, sizeof place);
            }
            if (!c.out.empty()) c.out[0] = site;
            else c.rounded[0] = static_cast<float>(site);
        }
    }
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
