#include "server/pathloss/PatchSurface.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace pathloss {

namespace {

// The cubic Hermite basis on [0, 1] by powers of s: value 1 at 0, value 1 at 1, slope 1 at 0,
// slope 1 at 1.
constexpr double kHermiteValue0[4] = {1.0, 0.0, -3.0, 2.0};
constexpr double kHermiteValue1[4] = {0.0, 0.0, 3.0, -2.0};
constexpr double kHermiteSlope0[4] = {0.0, 1.0, -2.0, 1.0};
constexpr double kHermiteSlope1[4] = {0.0, 0.0, -1.0, 1.0};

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

PatchSurface::PatchSurface(const AkimaGrid& surface, std::span<const double> x, std::span<const double> y)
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
    const double* value[2] = {kHermiteValue0, kHermiteValue1};
    const double* slope[2] = {kHermiteSlope0, kHermiteSlope1};
    for (int j = j0; j < j1; ++j) {
        const double hy = y_[static_cast<std::size_t>(j) + 1] - y_[static_cast<std::size_t>(j)];
        for (int i = i0; i < i1; ++i) {
            const double hx = x_[static_cast<std::size_t>(i) + 1] - x_[static_cast<std::size_t>(i)];
            Cell& cell = cells[static_cast<std::size_t>(j - j0) * kPatch + (i - i0)];
            for (int p = 0; p < 4; ++p)
                for (int q = 0; q < 4; ++q) {
                    double sum = 0.0;
                    for (int a = 0; a < 2; ++a)
                        for (int b = 0; b < 2; ++b) {
                            const AkimaGrid::NodeSlopes& n = surface_.Node(static_cast<std::size_t>(i + a),
                                                                           static_cast<std::size_t>(j + b));
                            sum += n.z * value[a][p] * value[b][q] + n.zx * hx * slope[a][p] * value[b][q] +
                                   n.zy * hy * value[a][p] * slope[b][q] +
                                   n.zxy * hx * hy * slope[a][p] * slope[b][q];
                        }
                    cell.c[p][q] = sum;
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

void PatchSurfaceRunPlain(const double* cells, const std::uint32_t* at, const double* s, const double* t,
                          double* out, std::size_t m)
{
    for (std::size_t k = 0; k < m; ++k)
        if (at[k] != PatchSurface::kBeyond) out[k] = PatchSurfaceHorner(cells + 16 * std::size_t{at[k]}, s[k], t[k]);
}

struct PatchSurfaceAxes {
    double x0, xN, y0, yN, xCells, yCells;
    int cellsX, cellsY;
    std::uint32_t patchesX;
};

// Each point's cell (numbered patch after patch, kBeyond beyond the outer nodes) and its place
// across it; the axes are even, so one product each gives both.
__attribute__((target_clones("avx2", "default")))
void PatchSurfaceLocate(const PatchSurfaceAxes& a, const double* __restrict u, const double* __restrict v, std::size_t m,
                        std::uint32_t* __restrict at, double* __restrict s, double* __restrict t)
{
    constexpr std::uint32_t P = PatchSurface::kPatch;
    const double x0 = a.x0, xN = a.xN, y0 = a.y0, yN = a.yN, xCells = a.xCells, yCells = a.yCells;
    const std::int32_t lastX = a.cellsX - 1, lastY = a.cellsY - 1;
    const std::uint32_t patchesX = a.patchesX;
    // No branch and no guard on the conversions (a point beyond the grid gets a cell number that
    // is then dropped), so that the loop runs four points at a time.
    for (std::size_t k = 0; k < m; ++k) {
        const double uk = u[k], vk = v[k];
        const bool in = (uk >= x0) & (uk <= xN) & (vk >= y0) & (vk <= yN);
        const double gx = (uk - x0) * xCells, gy = (vk - y0) * yCells;
        // Truncated by way of a signed number, which the processor converts four at a time; on
        // the grid the cells are counted from 0 up, so truncation is the floor.
        const std::int32_t si = std::min(static_cast<std::int32_t>(gx), lastX);
        const std::int32_t sj = std::min(static_cast<std::int32_t>(gy), lastY);
        s[k] = gx - si;
        t[k] = gy - sj;
        const auto i = static_cast<std::uint32_t>(si), j = static_cast<std::uint32_t>(sj);
        const std::uint32_t cell = ((j / P) * patchesX + i / P) * (P * P) + (j % P) * P + i % P;
        at[k] = in ? cell : PatchSurface::kBeyond;
    }
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) void PatchSurfaceRunAvx2(const double* cells, const std::uint32_t* at, const double* s,
                                                         const double* t, double* out, std::size_t m)
{
    for (std::size_t k = 0; k < m; ++k) {
        if (at[k] == PatchSurface::kBeyond) continue;
        const double* c = cells + 16 * std::size_t{at[k]};
        const __m256d S = _mm256_set1_pd(s[k]);
        __m256d q = _mm256_load_pd(c + 12);
        q = _mm256_add_pd(_mm256_mul_pd(q, S), _mm256_load_pd(c + 8));
        q = _mm256_add_pd(_mm256_mul_pd(q, S), _mm256_load_pd(c + 4));
        q = _mm256_add_pd(_mm256_mul_pd(q, S), _mm256_load_pd(c));
        alignas(32) double r[4];
        _mm256_store_pd(r, q);
        const double tk = t[k];
        out[k] = ((r[3] * tk + r[2]) * tk + r[1]) * tk + r[0];
    }
}
#endif

}  // namespace

void PatchSurface::Values(std::span<const double> u, std::span<const double> v, std::span<double> out) const
{
    if (!cells_) {
        surface_.Values(u, v, out);
        return;
    }
    if (!even_) {
        ValuesUneven(u, v, out);
        return;
    }
    const std::size_t n = std::min({u.size(), v.size(), out.size()});
    const double x0 = x_.front(), xN = x_.back(), y0 = y_.front(), yN = y_.back();
    const PatchSurfaceAxes axes{x0, xN, y0, yN, xCells_, yCells_, cellsX_, cellsY_, static_cast<std::uint32_t>(patchesX_)};
    const double* cells = &cells_[0].c[0][0];
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
#endif
    // A stretch of points has its cells found, built where no path has been yet, and asked of
    // memory before any is evaluated, so that the path waits on memory seldom.
    constexpr std::size_t kAhead = 64;
    constexpr std::uint32_t P = kPatch;
    // Two stretches in turn: the next is found and asked of memory while this one is evaluated.
    struct Stretch {
        alignas(32) std::uint32_t at[kAhead];
        alignas(32) double s[kAhead], t[kAhead];
    } stretch[2];
    const auto locate = [&](std::size_t k0, Stretch& st) {
        const std::size_t m = std::min(kAhead, n - k0);
        PatchSurfaceLocate(axes, u.data() + k0, v.data() + k0, m, st.at, st.s, st.t);
        for (std::size_t k = 0; k < m; ++k) {
            if (st.at[k] == kBeyond) continue;
            const std::size_t patch = st.at[k] / (P * P);
            if (patches_[patch].load(std::memory_order_acquire) != 2)
                BuildPatch(static_cast<int>(patch % patchesX_), static_cast<int>(patch / patchesX_));
            const double* c = cells + 16 * std::size_t{st.at[k]};
            __builtin_prefetch(c);
            __builtin_prefetch(c + 8);
        }
    };
    if (n > 0) locate(0, stretch[0]);
    for (std::size_t k0 = 0, turn = 0; k0 < n; k0 += kAhead, turn ^= 1) {
        const std::size_t m = std::min(kAhead, n - k0);
        if (k0 + kAhead < n) locate(k0 + kAhead, stretch[turn ^ 1]);
        const Stretch& st = stretch[turn];
#if defined(__x86_64__)
        if (avx2) PatchSurfaceRunAvx2(cells, st.at, st.s, st.t, out.data() + k0, m);
        else
#endif
            PatchSurfaceRunPlain(cells, st.at, st.s, st.t, out.data() + k0, m);
        for (std::size_t k = 0; k < m; ++k)
            // Beyond the outer nodes: the surface's linear continuation.
            if (st.at[k] == kBeyond) out[k0 + k] = surface_.Value(u[k0 + k], v[k0 + k]);
    }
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
