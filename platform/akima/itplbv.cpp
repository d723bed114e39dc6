#include "platform/akima/itplbv.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {

// The difference raw(k) of cell k, for k inside the cells 0..last as it is, beyond them
// continued linearly from the two nearest cells (Akima's end rule).
template <class Raw>
double Continued(int k, int last, Raw raw)
{
    if (k >= 0 && k <= last) return raw(k);
    if (last == 0) return raw(0);
    if (k < 0) {
        const double a0 = raw(0), a1 = raw(1);
        return a0 + k * (a1 - a0);
    }
    const double aL = raw(last), aP = raw(last - 1);
    return aL + (k - last) * (aL - aP);
}

// Read-only view of a grid of T (float or double); every computation is done in double so
// that AkimaGrid and itplbv give the same numbers for the same data.
template <class T>
struct GridView {
    const T* x;
    const T* y;
    const T* z;
    int nx;
    int ny;

    double X(int i) const { return static_cast<double>(x[i]); }
    double Y(int j) const { return static_cast<double>(y[j]); }
    double Z(int i, int j) const { return static_cast<double>(z[i + nx * j]); }

    // Divided difference along x over cell i of row j. Cells -2, -1 and nx-1, nx lie beyond
    // the grid: the differences continue linearly there (Akima's end rule).
    double Ax(int i, int j) const
    {
        return Continued(i, nx - 2, [&](int k) { return (Z(k + 1, j) - Z(k, j)) / (X(k + 1) - X(k)); });
    }

    // Divided difference along y over cell j of column i, continued the same way.
    double By(int i, int j) const
    {
        return Continued(j, ny - 2, [&](int k) { return (Z(i, k + 1) - Z(i, k)) / (Y(k + 1) - Y(k)); });
    }

    // Second mixed divided difference over cell (i, j); i may lie beyond the grid (through
    // Ax), j is continued linearly beyond it.
    double Cxy(int i, int j) const
    {
        return Continued(j, ny - 2, [&](int k) { return (Ax(i, k + 1) - Ax(i, k)) / (Y(k + 1) - Y(k)); });
    }

    // Akima's estimate of z_x, z_y, z_xy at node (i, j): each first derivative is the mean of
    // the two neighbouring differences, each weighted by how much the differences on the
    // other side change (1970 weights); equal weights where both changes vanish.
    AkimaGrid::NodeSlopes Node(int i, int j) const
    {
        const double am2 = Ax(i - 2, j), am1 = Ax(i - 1, j), a0 = Ax(i, j), ap1 = Ax(i + 1, j);
        double wx2 = std::fabs(ap1 - a0), wx3 = std::fabs(am1 - am2);
        if (wx2 + wx3 == 0.0) wx2 = wx3 = 1.0;
        const double bm2 = By(i, j - 2), bm1 = By(i, j - 1), b0 = By(i, j), bp1 = By(i, j + 1);
        double wy2 = std::fabs(bp1 - b0), wy3 = std::fabs(bm1 - bm2);
        if (wy2 + wy3 == 0.0) wy2 = wy3 = 1.0;

        AkimaGrid::NodeSlopes s{};
        s.z = Z(i, j);
        s.zx = (wx2 * am1 + wx3 * a0) / (wx2 + wx3);
        s.zy = (wy2 * bm1 + wy3 * b0) / (wy2 + wy3);
        s.zxy = (wx2 * (wy2 * Cxy(i - 1, j - 1) + wy3 * Cxy(i - 1, j)) +
                 wx3 * (wy2 * Cxy(i, j - 1) + wy3 * Cxy(i, j))) /
                ((wx2 + wx3) * (wy2 + wy3));
        return s;
    }

    // The cell [x(i), x(i+1)] holding t, clamped to the grid's first and last cells.
    static int Cell(const T* axis, int n, double t)
    {
        const T* end = axis + n;
        const auto k = static_cast<int>(
            std::upper_bound(axis, end, t, [](double a, T b) { return a < static_cast<double>(b); }) - axis);
        return std::clamp(k - 1, 0, n - 2);
    }
};

template <class T>
void Validate(const GridView<T>& g, std::size_t zsize)
{
    if (g.nx < 2 || g.ny < 2)
        throw std::invalid_argument("Akima interpolation needs at least 2 x 2 grid points");
    if (zsize != static_cast<std::size_t>(g.nx) * static_cast<std::size_t>(g.ny))
        throw std::invalid_argument("Akima interpolation: " + std::to_string(zsize) +
                                    " values for a " + std::to_string(g.nx) + " x " +
                                    std::to_string(g.ny) + " grid");
    for (int i = 0; i < g.nx; ++i)
        if (!std::isfinite(g.X(i)) || (i > 0 && !(g.X(i) > g.X(i - 1))))
            throw std::invalid_argument("Akima interpolation: x axis not strictly ascending");
    for (int j = 0; j < g.ny; ++j)
        if (!std::isfinite(g.Y(j)) || (j > 0 && !(g.Y(j) > g.Y(j - 1))))
            throw std::invalid_argument("Akima interpolation: y axis not strictly ascending");
}

// Cubic Hermite basis on [0, 1]: value at 0, value at 1, slope at 0, slope at 1, and their
// derivatives.
struct Hermite {
    double v0, v1, s0, s1;     // basis values
    double dv0, dv1, ds0, ds1; // basis derivatives
    explicit Hermite(double t)
    {
        const double t2 = t * t, t3 = t2 * t;
        v0 = 1.0 - 3.0 * t2 + 2.0 * t3;
        v1 = 3.0 * t2 - 2.0 * t3;
        s0 = t - 2.0 * t2 + t3;
        s1 = t3 - t2;
        dv0 = -6.0 * t + 6.0 * t2;
        dv1 = 6.0 * t - 6.0 * t2;
        ds0 = 1.0 - 4.0 * t + 3.0 * t2;
        ds1 = 3.0 * t2 - 2.0 * t;
    }
};

struct PatchValue {
    double v, du, dv, duv;
};

// The bicubic polynomial of one cell, which matches z, z_x, z_y and z_xy at its corners
// (c00 at (x0, y0), c10 at (x1, y0), c01 at (x0, y1), c11 at (x1, y1)), with its first
// derivatives and twist at (u, v) inside the cell.
PatchValue Patch(const AkimaGrid::NodeSlopes& c00, const AkimaGrid::NodeSlopes& c10,
                 const AkimaGrid::NodeSlopes& c01, const AkimaGrid::NodeSlopes& c11, double x0,
                 double x1, double y0, double y1, double u, double v)
{
    const double hx = x1 - x0, hy = y1 - y0;
    const Hermite s((u - x0) / hx), t((v - y0) / hy);
    const AkimaGrid::NodeSlopes* c[2][2] = {{&c00, &c01}, {&c10, &c11}};
    const double sv[2] = {s.v0, s.v1}, ss[2] = {s.s0 * hx, s.s1 * hx};
    const double sdv[2] = {s.dv0 / hx, s.dv1 / hx}, sds[2] = {s.ds0, s.ds1};
    const double tv[2] = {t.v0, t.v1}, ts[2] = {t.s0 * hy, t.s1 * hy};
    const double tdv[2] = {t.dv0 / hy, t.dv1 / hy}, tds[2] = {t.ds0, t.ds1};
    PatchValue p{0.0, 0.0, 0.0, 0.0};
    for (int a = 0; a < 2; ++a) {
        for (int b = 0; b < 2; ++b) {
            const AkimaGrid::NodeSlopes& n = *c[a][b];
            p.v += n.z * sv[a] * tv[b] + n.zx * ss[a] * tv[b] + n.zy * sv[a] * ts[b] +
                   n.zxy * ss[a] * ts[b];
            p.du += n.z * sdv[a] * tv[b] + n.zx * sds[a] * tv[b] + n.zy * sdv[a] * ts[b] +
                    n.zxy * sds[a] * ts[b];
            p.dv += n.z * sv[a] * tdv[b] + n.zx * ss[a] * tdv[b] + n.zy * sv[a] * tds[b] +
                    n.zxy * ss[a] * tds[b];
            p.duv += n.z * sdv[a] * tdv[b] + n.zx * sds[a] * tdv[b] + n.zy * sdv[a] * tds[b] +
                     n.zxy * sds[a] * tds[b];
        }
    }
    return p;
}

// The value alone of Patch (the same sums in the same order), for points inside the grid.
double PatchValueOnly(const AkimaGrid::NodeSlopes& c00, const AkimaGrid::NodeSlopes& c10,
                  const AkimaGrid::NodeSlopes& c01, const AkimaGrid::NodeSlopes& c11, double x0, double x1,
                  double y0, double y1, double u, double v)
{
    const double hx = x1 - x0, hy = y1 - y0;
    const double s = (u - x0) / hx, t = (v - y0) / hy;
    const double s2 = s * s, s3 = s2 * s, t2 = t * t, t3 = t2 * t;
    const double sv[2] = {1.0 - 3.0 * s2 + 2.0 * s3, 3.0 * s2 - 2.0 * s3};
    const double ss[2] = {(s - 2.0 * s2 + s3) * hx, (s3 - s2) * hx};
    const double tv[2] = {1.0 - 3.0 * t2 + 2.0 * t3, 3.0 * t2 - 2.0 * t3};
    const double ts[2] = {(t - 2.0 * t2 + t3) * hy, (t3 - t2) * hy};
    const AkimaGrid::NodeSlopes* c[2][2] = {{&c00, &c01}, {&c10, &c11}};
    double value = 0.0;
    for (int a = 0; a < 2; ++a)
        for (int b = 0; b < 2; ++b) {
            const AkimaGrid::NodeSlopes& n = *c[a][b];
            value += n.z * sv[a] * tv[b] + n.zx * ss[a] * tv[b] + n.zy * sv[a] * ts[b] + n.zxy * ss[a] * ts[b];
        }
    return value;
}

// Value at (u, v) from the cell (i, j) that holds the clamped point: inside the grid the
// patch value, outside it the linear continuation from the edge point.
template <class T>
double Evaluate(const GridView<T>& g, int i, int j, const AkimaGrid::NodeSlopes& c00,
                const AkimaGrid::NodeSlopes& c10, const AkimaGrid::NodeSlopes& c01,
                const AkimaGrid::NodeSlopes& c11, double u, double v)
{
    const double uc = std::clamp(u, g.X(0), g.X(g.nx - 1));
    const double vc = std::clamp(v, g.Y(0), g.Y(g.ny - 1));
    const double du = u - uc, dv = v - vc;
    if (du == 0.0 && dv == 0.0)
        return PatchValueOnly(c00, c10, c01, c11, g.X(i), g.X(i + 1), g.Y(j), g.Y(j + 1), u, v);
    const PatchValue p = Patch(c00, c10, c01, c11, g.X(i), g.X(i + 1), g.Y(j), g.Y(j + 1), uc, vc);
    return p.v + du * p.du + dv * p.dv + du * dv * p.duv;
}

} // namespace

namespace {
constexpr std::size_t kLargePage = std::size_t{2} << 20;
constexpr std::size_t kLargeTable = 2 * kLargePage;
// Small tables too start on a cache line: their records are laid out by cache
// line and read with aligned vector loads.
constexpr std::align_val_t kSmallTableAlign{64};
}  // namespace

void* AllocateLargeTable(std::size_t bytes)
{
    if (bytes < kLargeTable) return ::operator new(bytes, kSmallTableAlign);
    const std::size_t whole = (bytes + kLargePage - 1) / kLargePage * kLargePage;
    void* p = std::aligned_alloc(kLargePage, whole);
    if (!p) throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    ::madvise(p, whole, MADV_HUGEPAGE);   // a request; where it is refused, small pages serve
#endif
    return p;
}

void FreeLargeTable(void* p, std::size_t bytes) noexcept
{
    if (bytes < kLargeTable) ::operator delete(p, kSmallTableAlign);
    else std::free(p);
}

AkimaGrid::AkimaGrid(std::span<const double> x, std::span<const double> y,
                     std::span<const double> z, int threads)
    : x_(x.begin(), x.end()), y_(y.begin(), y.end()), z_(z.begin(), z.end())
{
    Build(threads);
}

AkimaGrid::AkimaGrid(std::span<const float> x, std::span<const float> y,
                     std::span<const float> z)
    : x_(x.begin(), x.end()), y_(y.begin(), y.end()), z_(z.begin(), z.end())
{
    Build(1);
}

namespace {

// Node rows [j0, j1) from rows of differences computed once each, in the one-node formula's
// very operations: Ax over a row, continued beyond its ends; By and the mixed differences over
// columns, continued beyond the first and last rows.
void BuildNodeRows(const GridView<double>& g, int j0, int j1, AkimaGrid::NodeSlopes* nodes)
{
    const int nx = g.nx, ny = g.ny;
    // Ax(i, k) for i = -2 .. nx at index i + 2.
    const auto axRow = [&](int k, std::vector<double>& out) {
        out.resize(static_cast<std::size_t>(nx) + 3);
        for (int i = 0; i <= nx - 2; ++i) out[i + 2] = (g.Z(i + 1, k) - g.Z(i, k)) / (g.X(i + 1) - g.X(i));
        const auto raw = [&](int i) { return out[i + 2]; };
        for (int i : {-2, -1, nx - 1, nx}) out[i + 2] = Continued(i, nx - 2, raw);
    };
    // The raw mixed difference over row k (0 .. ny-2) for i = -1 .. nx-1 at index i + 1.
    std::vector<double> a0, a1;
    const auto rawCRow = [&](int k, std::vector<double>& out) {
        axRow(k, a0);
        axRow(k + 1, a1);
        out.resize(static_cast<std::size_t>(nx) + 1);
        const double dy = g.Y(k + 1) - g.Y(k);
        for (int i = -1; i <= nx - 1; ++i) out[i + 1] = (a1[i + 2] - a0[i + 2]) / dy;
    };
    // Cxy(i, j) for every i of row j, continued beyond the first and last rows.
    const int lastC = ny - 2;
    std::vector<double> c0, c1, cL, cP, tmp;
    if (lastC >= 1) {
        rawCRow(0, c0);
        rawCRow(1, c1);
        rawCRow(lastC, cL);
        rawCRow(lastC - 1, cP);
    } else {
        rawCRow(0, c0);
    }
    const auto cxyRow = [&](int j, std::vector<double>& out) {
        if (j >= 0 && j <= lastC) {
            rawCRow(j, out);
            return;
        }
        out.resize(static_cast<std::size_t>(nx) + 1);
        for (std::size_t m = 0; m < out.size(); ++m) {
            if (lastC == 0) out[m] = c0[m];
            else if (j < 0) out[m] = c0[m] + j * (c1[m] - c0[m]);
            else out[m] = cL[m] + (j - lastC) * (cL[m] - cP[m]);
        }
    };
    std::vector<double> below, here, ax;
    cxyRow(j0 - 1, below);
    for (int j = j0; j < j1; ++j) {
        cxyRow(j, here);
        axRow(j, ax);
        for (int i = 0; i < nx; ++i) {
            const double am2 = ax[i], am1 = ax[i + 1], a = ax[i + 2], ap1 = ax[i + 3];
            double wx2 = std::fabs(ap1 - a), wx3 = std::fabs(am1 - am2);
            if (wx2 + wx3 == 0.0) wx2 = wx3 = 1.0;
            const double bm2 = g.By(i, j - 2), bm1 = g.By(i, j - 1), b0 = g.By(i, j), bp1 = g.By(i, j + 1);
            double wy2 = std::fabs(bp1 - b0), wy3 = std::fabs(bm1 - bm2);
            if (wy2 + wy3 == 0.0) wy2 = wy3 = 1.0;
            AkimaGrid::NodeSlopes s{};
            s.z = g.Z(i, j);
            s.zx = (wx2 * am1 + wx3 * a) / (wx2 + wx3);
            s.zy = (wy2 * bm1 + wy3 * b0) / (wy2 + wy3);
            // Cxy(i - 1, .) at index i, Cxy(i, .) at index i + 1.
            s.zxy = (wx2 * (wy2 * below[i] + wy3 * here[i]) + wx3 * (wy2 * below[i + 1] + wy3 * here[i + 1])) /
                    ((wx2 + wx3) * (wy2 + wy3));
            nodes[i + nx * j] = s;
        }
        std::swap(below, here);
    }
}

}  // namespace

AkimaGrid::AkimaGrid(std::span<const double> x, std::span<const double> y, std::span<const double> z,
                     std::span<const NodeSlopes> nodes, std::shared_ptr<const void> keeper)
    : x_(x.begin(), x.end()), y_(y.begin(), y.end()), z_(z.begin(), z.end())
{
    const GridView<double> g{x_.data(), y_.data(), z_.data(), static_cast<int>(x_.size()),
                             static_cast<int>(y_.size())};
    Validate(g, z_.size());
    if (nodes.size() != z_.size()) throw std::invalid_argument("Akima interpolation: node slopes not one a value");
    xCells_ = (g.nx - 1) / (x_.back() - x_.front());
    yCells_ = (g.ny - 1) / (y_.back() - y_.front());
    nodes_ = nodes;
    keeper_ = std::move(keeper);
}

void AkimaGrid::Build(int threads)
{
    const GridView<double> g{x_.data(), y_.data(), z_.data(), static_cast<int>(x_.size()),
                             static_cast<int>(y_.size())};
    Validate(g, z_.size());
    xCells_ = (g.nx - 1) / (x_.back() - x_.front());
    yCells_ = (g.ny - 1) / (y_.back() - y_.front());
    auto own = std::make_shared<std::vector<NodeSlopes, LargeTableAllocator<NodeSlopes>>>(z_.size());
    NodeSlopes* const nodes = own->data();
    nodes_ = *own;
    keeper_ = std::move(own);
    // Bands of rows, each built on its own thread: a band recomputes the few rows of
    // differences it shares with its neighbours, so every node's slopes are those of the
    // one-node formula whatever the banding.
    const int bands = std::clamp(threads, 1, std::max(1, g.ny / 64));
    if (bands == 1) {
        BuildNodeRows(g, 0, g.ny, nodes);
        return;
    }
    std::vector<std::jthread> pool;
    for (int b = 1; b < bands; ++b)
        pool.emplace_back([&g, b, bands, nodes] { BuildNodeRows(g, g.ny * b / bands, g.ny * (b + 1) / bands, nodes); });
    BuildNodeRows(g, 0, g.ny / bands, nodes);
}

AkimaGrid::NodeSlopes AkimaNodeSlopes(std::span<const double> x, std::span<const double> y,
                                      std::span<const double> z, int i, int j)
{
    const GridView<double> g{x.data(), y.data(), z.data(), static_cast<int>(x.size()), static_cast<int>(y.size())};
    Validate(g, z.size());
    if (i < 0 || j < 0 || i >= g.nx || j >= g.ny) throw std::invalid_argument("Akima interpolation: no such node");
    return g.Node(i, j);
}

namespace {

// The cell GridView::Cell finds for t, found first by division where the axis is evenly
// spaced (a terrain grid; cells per unit given), to within one either way.
int CellOf(const std::vector<double>& axis, double cells_per_unit, double t)
{
    const int last = static_cast<int>(axis.size()) - 2;
    // Cell k holds t when axis[k] <= t < axis[k + 1]; the first and last cells also hold what
    // lies beyond them.
    const auto holds = [&](int k) { return (k == 0 || axis[k] <= t) && (k == last || t < axis[k + 1]); };
    // The guess's floor by truncation, which equals it from 0 up (std::floor is a call where
    // the processor has no rounding instruction, and this runs for every point).
    const double guess = (t - axis[0]) * cells_per_unit;
    if (guess >= 0.0 && guess < last + 1.0) {
        const int k = static_cast<int>(guess);
        if (holds(k)) return k;
        if (k < last && holds(k + 1)) return k + 1;
        if (k > 0 && holds(k - 1)) return k - 1;
    }
    return GridView<double>::Cell(axis.data(), last + 2, t);
}

}  // namespace

double AkimaGrid::Value(double u, double v) const
{
    const GridView<double> g{x_.data(), y_.data(), z_.data(), static_cast<int>(x_.size()),
                             static_cast<int>(y_.size())};
    const int i = CellOf(x_, xCells_, u);
    const int j = CellOf(y_, yCells_, v);
    return Evaluate(g, i, j, Node(i, j), Node(i + 1, j), Node(i, j + 1), Node(i + 1, j + 1), u, v);
}

void AkimaGrid::Values(std::span<const double> u, std::span<const double> v, std::span<double> out) const
{
    const GridView<double> g{x_.data(), y_.data(), z_.data(), static_cast<int>(x_.size()),
                             static_cast<int>(y_.size())};
    const std::size_t n = std::min({u.size(), v.size(), out.size()});
    constexpr std::size_t kAhead = 64;
    int cell[kAhead][2];
    for (std::size_t k0 = 0; k0 < n; k0 += kAhead) {
        const std::size_t m = std::min(kAhead, n - k0);
        for (std::size_t k = 0; k < m; ++k) {
            const int i = CellOf(x_, xCells_, u[k0 + k]);
            const int j = CellOf(y_, yCells_, v[k0 + k]);
            cell[k][0] = i;
            cell[k][1] = j;
            // The lower and upper corners of the cell lie a row of nodes apart.
            const NodeSlopes* lower = &nodes_[static_cast<std::size_t>(i) + nx() * j];
            __builtin_prefetch(lower);
            __builtin_prefetch(lower + 1);
            __builtin_prefetch(lower + nx());
            __builtin_prefetch(lower + nx() + 1);
        }
        for (std::size_t k = 0; k < m; ++k) {
            const int i = cell[k][0], j = cell[k][1];
            out[k0 + k] = Evaluate(g, i, j, Node(i, j), Node(i + 1, j), Node(i, j + 1), Node(i + 1, j + 1),
                                   u[k0 + k], v[k0 + k]);
        }
    }
}

void itplbv(int lx, int ly, const float* x, const float* y, const float* z, int n,
            const float* u, const float* v, float* w)
{
    if (n < 0) throw std::invalid_argument("Akima interpolation: negative number of points");
    if (lx < 2 || ly < 2 || !x || !y || !z)
        throw std::invalid_argument("Akima interpolation needs at least 2 x 2 grid points");
    const GridView<float> g{x, y, z, lx, ly};
    Validate(g, static_cast<std::size_t>(lx) * static_cast<std::size_t>(ly));
    if (n > 0 && (!u || !v || !w)) throw std::invalid_argument("Akima interpolation: no points");

    // Consecutive points usually share a cell (a radial, a row of distances): the corner
    // slopes are computed again only when the cell changes.
    int ci = -1, cj = -1;
    AkimaGrid::NodeSlopes c00{}, c10{}, c01{}, c11{};
    for (int k = 0; k < n; ++k) {
        const double uk = u[k], vk = v[k];
        const int i = GridView<float>::Cell(x, lx, uk);
        const int j = GridView<float>::Cell(y, ly, vk);
        if (i != ci || j != cj) {
            c00 = g.Node(i, j);
            c10 = g.Node(i + 1, j);
            c01 = g.Node(i, j + 1);
            c11 = g.Node(i + 1, j + 1);
            ci = i;
            cj = j;
        }
        w[k] = static_cast<float>(Evaluate(g, i, j, c00, c10, c01, c11, uk, vk));
    }
}
