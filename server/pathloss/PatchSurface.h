// The terrain surface of a job, evaluated a path at a time. On even axes (a terrain grid's) a
// point costs one multiplication per axis to find its cell and the bicubic of the cell, four
// points at once where the processor can: from the cell's sixteen polynomial coefficients where
// the job's paths cross each cell often enough to pay for working them all out first (a table of
// 128 bytes a cell, filled on the job's threads before any path), else in the Hermite form from
// its four corner nodes (height, both slopes and twist, as the surface holds them). On uneven
// axes each cell's coefficients are worked out the first time any worker's path enters the patch
// of cells around it, and then shared by every path through that patch.
//
// The values are the surface's own (AkimaGrid::Value) to within rounding: a few nanometres on
// terrain of some thousand metres. Points beyond the grid's outer nodes, which the surface
// continues linearly, are asked of the surface itself; so is every point of uneven axes whose
// polynomials would take more than kMaxTableBytes (128 bytes a cell) or that were not asked for.
#pragma once

#include "platform/akima/itplbv.h"

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace pathloss {

class PatchSurface {
public:
    // x: the grid's longitudes (ascending), y: its latitudes (ascending), the surface built on them.
    // Both outlive this. crossings: about how many of the job's path points fall in a terrain
    // cell (all its paths' points over the grid's cells). Uneven axes get their patches of
    // polynomials from kUnevenTableWorth (else their points are asked of the surface), even
    // axes the table of every cell's from kEvenTableWorth on a processor with AVX2, which
    // evaluates them four points at once (else their values come from the nodes); the table is
    // filled on `threads` threads. nodesRead, where given, is called on the filling threads
    // every kReleaseRows rows of the table (and once it is full): the nodes those rows were made
    // from are read no more while the table stands, so a caller whose nodes lie in a mapped file
    // gives back their pages as the table grows, rather than holding both at once.
    PatchSurface(const AkimaGrid& surface, std::span<const double> x, std::span<const double> y,
                 double crossings = HUGE_VAL, int threads = 1, std::function<void()> nodesRead = {});
    static constexpr int kReleaseRows = 16;
    ~PatchSurface();
    PatchSurface(const PatchSurface&) = delete;
    PatchSurface& operator=(const PatchSurface&) = delete;

    // The surface's value at each point (u[k], v[k]) into out[k]; the spans are of equal size.
    // Points lie within a million cells of the grid. Safe to call from many threads at once.
    void Values(std::span<const double> u, std::span<const double> v, std::span<double> out) const;

    // One path's points (u, v, as Values takes them) and where their values go: into out, or
    // where out is empty, rounded to floats into rounded.
    struct Path {
        std::span<const double> u, v;
        std::span<double> out;
        std::span<float> rounded;
    };
    // Values for each of several paths, every value as Values gives it. Paths of neighbouring
    // cells cross the same terrain cells; taken a stretch of each path in turn, those cells are
    // still in the nearest cache for the second path and the later ones (one path's cells
    // overflow it by the time the path ends).
    void Values(std::span<const Path> paths) const;

    // A path whose points follow polynomials in the point's number i (0 to points - 1): the
    // longitude lonSite plus lonPer i + sum of lon[k] i^k, and the latitude latSite plus latPer i
    // + sum of lat[k] i^k, the sites in degrees and the terms in radians (a great circle's points
    // fitted near the site). Where its values go, as Path's (out or rounded holding `points`
    // values); bounds (degrees) no point may pass (south, north, west, east), and the longitude
    // no point may pass either way.
    struct Curve {
        double lon[7], lat[7];
        double lonPer, latPer, lonSite, latSite;
        std::size_t points;
        double south, north, west, east, farLon;
        std::span<double> out;
        std::span<float> rounded;
    };
    // What became of a curve: every value worked out; a point passed the bounds (the values are
    // not all the surface's); a point passed the far longitude or is no number (nothing decided).
    enum class CurveFit { Inside, Outside, Far };
    // The values of each curve's points on even axes, each point's cell and place across it
    // straight from the polynomials (no latitude or longitude worked out on the way), the values
    // a stretch of each curve in turn as Values takes paths. Every value is within rounding of the one Values gives at the point's place in
    // degrees (the places agree to some 1e-11 of a cell). On axes that are not even every curve
    // is Far.
    void CurveValues(std::span<const Curve> curves, std::span<CurveFit> fits) const;
    bool Even() const { return even_; }

    // On even axes, each point's cell as the values are worked out from it: the number of its
    // south-west node (0 for a point beyond the outer nodes) into at, its place across the cell
    // into s and t; gives the number of points beyond. vectors: by the AVX2 form where the
    // processor has it and the vector width allows it (else, and with false, the plain loop):
    // both give the same numbers for every point within a million cells of the grid. The spans
    // are of equal size.
    long Cells(std::span<const double> u, std::span<const double> v, bool vectors, std::span<std::uint32_t> at,
               std::span<double> s, std::span<double> t) const;

    // Patches whose coefficients have been worked out so far, and all the grid has (none on even
    // axes).
    std::size_t PatchesBuilt() const { return built_.load(std::memory_order_relaxed); }
    std::size_t PatchCount() const { return patches_.size(); }

    // Whether the even axes' values come from the table of every cell's polynomials.
    bool CellTable() const { return table_ != nullptr; }

    // A patch is kPatch x kPatch cells.
    static constexpr int kPatch = 16;
    static constexpr std::size_t kMaxTableBytes = std::size_t{1} << 30;
    // An uneven grid's cell polynomial costs about as much to work out as a dozen heights asked
    // of the nodes: worth it where paths cross each terrain cell more often than this (bins as
    // fine as the terrain's spacing). On an even grid a height from the polynomial saves about a
    // nanosecond against one from the nodes, and a cell of the table costs some 180 (most of it
    // the system giving and zeroing its fresh memory): worth it from this many points a cell
    // (a 25 km job of 3" bins over 3" terrain has some 500, one of 6" bins some 60).
    static constexpr double kUnevenTableWorth = 16.0;
    static constexpr double kEvenTableWorth = 128.0;
    // The even grid's table is a server's own, four times the nodes it stands for: beyond this
    // (a box of some 110 km each side at 3") the nodes serve, so that several servers of a
    // machine on large jobs do not each hold a gigabyte.
    static constexpr std::size_t kMaxEvenTableBytes = std::size_t{1} << 28;

private:
    // Coefficient c[p][q] of s^p t^q (s, t the point's place across the cell, 0 to 1).
    struct alignas(64) Cell {
        double c[4][4];
    };
    // The patch's cells, kPatch rows of kPatch, worked out first if no worker has yet.
    const Cell* Patch(int pi, int pj) const;
    void BuildPatch(int pi, int pj) const;
    // Cell (i, j)'s coefficients from its corner nodes.
    void Polynomial(int i, int j, Cell& cell) const;
    // Values on even axes of points k0 to k0 + m - 1 of a path (m at most kStretch).
    static constexpr std::size_t kStretch = 64;
    void ValuesEven(const Path& path, std::size_t k0, std::size_t m) const;
    // CurveValues's values of a curve's points k0 to k0 + m - 1 from their cells (at, s, t from
    // point k0): into value, or rounded straight into the curve's floats (spare: room for the
    // last few short of four); width: the vector width the whole call keeps.
    void CurveStretch(const Curve& c, std::size_t k0, std::size_t m, const std::uint32_t* at, const double* s,
                      const double* t, double* value, float* spare, int width) const;
    // The curve's points beyond the axes: the surface's linear continuation, at each point's
    // place in degrees.
    void CurveContinuation(const Curve& c) const;
    // Values on axes that are not even: each cell found by search.
    void ValuesUneven(std::span<const double> u, std::span<const double> v, std::span<double> out) const;

    const AkimaGrid& surface_;
    std::vector<double> x_, y_, xInv_, yInv_;   // axes and 1 / cell width along each
    double xCells_ = 0.0, yCells_ = 0.0;        // cells per unit, were the axes even
    bool even_ = false;
    int cellsX_ = 0, cellsY_ = 0, patchesX_ = 0, patchesY_ = 0;
    // Every patch's cells, patch after patch, in one table of large pages: the system gives
    // it memory as patches are first written.
    Cell* cells_ = nullptr;
    std::size_t cellCount_ = 0;
    // Even axes: cell (i, j) at table_[j * nodes across + i], so that a point's south-west node
    // numbers its cell (the last of each row unused).
    Cell* table_ = nullptr;
    std::size_t tableCells_ = 0;
    // Per patch: 0 not built, 1 being built, 2 ready.
    mutable std::vector<std::atomic<unsigned char>> patches_;
    mutable std::atomic<std::size_t> built_{0};
};

}  // namespace pathloss
