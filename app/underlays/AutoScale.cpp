/*
 * Fits colour ranges to sampled data: the scale functions walk a lattice over the view box, keep
 * the extremes the samplers return and round them to hundreds. The rounding stands apart from the
 * walks, so extremes found elsewhere can be rounded alike.
 */
#include "app/underlays/AutoScale.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace underlays {

void WalkLattice(const ViewBox& box, int n, const std::function<void(double lat, double lon)>& visit)
{
    if (n <= 0)
        return;
    const double sLat = (box.north - box.south) / n;
    const double sLon = (box.west - box.east) / n;   // negative: rows run westward
    for (int i = 0; i < n; ++i) {
        const double lat = box.south + sLat * (i + 0.5);
        for (int k = 0; k < n; ++k)
            visit(lat, box.east + sLon * (k + 0.5));
    }
}

namespace {
// Floor goes toward minus infinity, so -30 becomes -100 where integer division would give 0.
std::int64_t FloorDiv100(double v) { return static_cast<std::int64_t>(std::floor(v / 100.0)) * 100; }
}  // namespace

std::int64_t PopulationTop(std::int64_t largest) { return FloorDiv100(1.5 * static_cast<double>(largest) + 99); }

std::int64_t AutoScalePop(const ViewBox& box, const Sampler& population)
{
    // Starting at 0 means a view without data gives a top of 0.
    std::int64_t largest = 0;
    WalkLattice(box, 200, [&](double lat, double lon) {
        if (const auto v = population(lat, lon))
            largest = std::max(largest, *v);
    });
    return PopulationTop(largest);
}

std::optional<ElevationRange> ElevationRangeOf(std::int64_t lowest, std::int64_t highest)
{
    // The untouched starting extremes of a walk arrive here as lowest above highest.
    if (lowest > highest)
        return std::nullopt;
    // Adding 99 before flooring lifts the top: 1201 becomes 1300, while 1200 stays.
    return ElevationRange{static_cast<std::int32_t>(FloorDiv100(static_cast<double>(lowest))),
                          static_cast<std::int32_t>(FloorDiv100(static_cast<double>(highest) + 99))};
}

std::optional<ElevationRange> AutoScaleTerrain(const ViewBox& box, const Sampler& terrain30, const Sampler& best)
{
    std::int64_t lowest = std::numeric_limits<std::int64_t>::max();
    std::int64_t highest = std::numeric_limits<std::int64_t>::min();
    WalkLattice(box, 100, [&](double lat, double lon) {
        std::optional<std::int64_t> v = terrain30 ? terrain30(lat, lon) : std::nullopt;
        // A reading of exactly -500 is kept here and becomes 0 below.
        if (!v || *v < -500)
            v = best ? best(lat, lon) : std::nullopt;
        if (!v)
            return;
        std::int64_t e = *v == -500 ? 0 : *v;
        if (e < -499)
            return;
        lowest = std::min(lowest, e);
        highest = std::max(highest, e);
    });
    return ElevationRangeOf(lowest, highest);
}

}  // namespace underlays
