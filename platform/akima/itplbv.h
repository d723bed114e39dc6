// Akima's bivariate interpolation and smooth surface fitting of values given at rectangular
// grid points (H. Akima, Communications of the ACM 17(1), 1974, ACM Algorithm 474); its slope
// estimate and end-point rule are those of Akima's 1970 univariate method (J. ACM 17(4)).
//
// At every grid node the partial derivatives z_x, z_y and z_xy are estimated locally from the
// divided differences of the neighbouring nodes, weighted as in the 1970 method so that flat
// or linear runs of data stay flat or linear (no wiggles, no overshoot next to a step). Each
// grid rectangle is then filled by the bicubic polynomial that matches z, z_x, z_y and z_xy at
// its four corners, so the surface passes through every node and is smooth (C1) across cell
// edges. Near the grid edges two virtual differences are added beyond the last node by
// continuing the divided differences linearly (the 1970 end rule, which keeps a quadratic
// exact there).
//
// Points outside the grid: the surface is continued linearly from the nearest point of the
// grid's edge with the surface's own slopes there (value + slope x overshoot in each
// direction, plus the twist term at a corner). This keeps extrapolated values monotone where
// the data are monotone towards the edge, and stays exact for planes.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <vector>

// Storage for a large table read at scattered places: from 4 MB up it lies in 2 MB pages where
// the system grants them (Linux, transparent huge pages on request), so that a path of lookups
// across a terrain grid is not a translation miss and a page fault a point.
void* AllocateLargeTable(std::size_t bytes);
void FreeLargeTable(void* p, std::size_t bytes) noexcept;

template <class T>
struct LargeTableAllocator {
    using value_type = T;
    LargeTableAllocator() = default;
    template <class U>
    LargeTableAllocator(const LargeTableAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(AllocateLargeTable(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { FreeLargeTable(p, n * sizeof(T)); }
    template <class U>
    bool operator==(const LargeTableAllocator<U>&) const noexcept { return true; }
};

// A grid with its node derivatives computed once, for repeated evaluation.
class AkimaGrid {
public:
    // x: nx ascending abscissas, y: ny ascending ordinates, z: nx*ny values with the x index
    // running fastest (z[i + nx*j] at x[i], y[j]). nx, ny >= 2; axes strictly ascending and
    // finite. Throws std::invalid_argument otherwise. threads > 1 builds bands of rows at once.
    AkimaGrid(std::span<const double> x, std::span<const double> y, std::span<const double> z,
              int threads = 1);
    AkimaGrid(std::span<const float> x, std::span<const float> y, std::span<const float> z);

    // The interpolated (or extrapolated) value at (u, v).
    double Value(double u, double v) const;

    // Value at each point (u[k], v[k]) into out[k], the same numbers. The points' cells are
    // found and their corners asked of memory a stretch ahead of their evaluation, so that a
    // path of points through a large grid waits on memory once a stretch, not once a point.
    // The spans are of equal size.
    void Values(std::span<const double> u, std::span<const double> v, std::span<double> out) const;

    std::size_t nx() const { return x_.size(); }
    std::size_t ny() const { return y_.size(); }

    // Estimated partial derivatives at node (i, j), for checks and callers that need slopes.
    struct NodeSlopes {
        double z, zx, zy, zxy;
    };
    const NodeSlopes& Node(std::size_t i, std::size_t j) const { return nodes_[i + nx() * j]; }
    // Every node's, x index fastest (as the values), for storing them.
    std::span<const NodeSlopes> Nodes() const { return nodes_; }

    // Over node slopes made before from these very x, y and z (the numbers a build gives them,
    // in a file mapped read-only, say), read where they lie; `keeper` holds them there for as
    // long as this grid or a copy lives. Throws std::invalid_argument as the building form does,
    // or when the nodes are not one a value.
    AkimaGrid(std::span<const double> x, std::span<const double> y, std::span<const double> z,
              std::span<const NodeSlopes> nodes, std::shared_ptr<const void> keeper);

private:
    void Build(int threads);

    std::vector<double> x_, y_, z_;
    // The node slopes, built here or made before, kept alive by keeper_; never changed once
    // made, so copies of the grid share them.
    std::span<const NodeSlopes> nodes_;
    std::shared_ptr<const void> keeper_;
    // Cells per unit of each axis, were it evenly spaced: the first guess of a point's cell.
    double xCells_ = 0.0, yCells_ = 0.0;
};

// The slopes of node (i, j) from its own neighbours alone (what itplbv computes for a cell it
// needs); AkimaGrid's nodes equal them. Throws std::invalid_argument as AkimaGrid does, or for
// a node outside the grid.
AkimaGrid::NodeSlopes AkimaNodeSlopes(std::span<const double> x, std::span<const double> y,
                                      std::span<const double> z, int i, int j);

// Akima bivariate interpolation in the argument order of ACM Algorithm 474's ITPLBV:
// lx, ly grid sizes; x[lx], y[ly] ascending axes; z[lx*ly] values, x index fastest; n points
// (u[k], v[k]) whose values are written to w[k]. Node derivatives are computed only for the
// grid cells the points fall in. Results equal AkimaGrid's for the same data.
// Throws std::invalid_argument for a grid AkimaGrid would refuse or n < 0.
void itplbv(int lx, int ly, const float* x, const float* y, const float* z, int n,
            const float* u, const float* v, float* w);
