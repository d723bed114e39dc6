#pragma once
// Colour ranges fitted to the data under the view: a population maximum from
// a 200 x 200 lattice of samples and an elevation minimum and maximum from a
// 100 x 100 lattice, each sample at the centre of its cell of the view box.

#include "app/underlays/UnderlayGeometry.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace underlays {

// A sample of the data at (lat, lon); nothing where there is none.
using Sampler = std::function<std::optional<std::int64_t>(double lat, double lon)>;

// Calls visit(lat, lon) for the n x n cell centres of the box, rows from the
// south, each row from the east.
void WalkLattice(const ViewBox& box, int n, const std::function<void(double lat, double lon)>& visit);

// One and a half times the largest count, to a multiple of 100 (67 gives
// 100, 101 gives 200); counts are 64-bit, so no large cell ends the walk.
std::int64_t PopulationTop(std::int64_t largest);
std::int64_t AutoScalePop(const ViewBox& box, const Sampler& population);

// The elevation range of the view: the bottom down and the top up to a
// multiple of 100 (-30..1234 gives -100..1300). A sample below -500 is taken
// from the best terrain source (`best`), -500 (open sea) counts as 0, and
// only values from -499 up count. With no sample counted there is no range.
struct ElevationRange {
    std::int32_t min = 0, max = 0;
};
std::optional<ElevationRange> ElevationRangeOf(std::int64_t lowest, std::int64_t highest);
std::optional<ElevationRange> AutoScaleTerrain(const ViewBox& box, const Sampler& terrain30, const Sampler& best);

}  // namespace underlays
