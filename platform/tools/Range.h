#pragma once
// A range of numbers an input takes, made once by the code that owns the
// number (a model's range by the model, a study's by its engine) and read by
// every window box and check that feeds it. A range whose least lies above its
// most, or an open range with nothing in it, is refused where it is made: as a
// constant it does not compile, at run time it throws.
//
// No Qt here, so the numeric models below app/core (platform/itm) declare
// their ranges with it; the texts of a refusal are app/core/ValueRange.h's.

#include <cmath>
#include <stdexcept>

namespace valuerange {

// From `least` to `most`, both taken, unless `aboveLeast` (a radius, a power:
// least itself is refused); `whole` for whole numbers only.
class Range {
public:
    // The one number 0: a box declared later, or a table row waiting for its range.
    constexpr Range() = default;
    constexpr Range(double least_, double most_, bool aboveLeast_ = false, bool whole_ = false)
        : least(least_), most(most_), aboveLeast(aboveLeast_), whole(whole_)
    {
        if (!(least <= most) || (aboveLeast && !(least < most)))
            throw std::invalid_argument(
                "A range whose least lies above its most, or an open one with nothing in it, holds no number.");
    }

    // A finite number lying in the range.
    bool Holds(double value) const
    {
        return std::isfinite(value) && (aboveLeast ? value > least : value >= least) && value <= most &&
               (!whole || value == std::trunc(value));
    }

    friend constexpr bool operator==(const Range&, const Range&) = default;

    // Read as the range's parts; a range is changed only by making another.
    double least = 0;
    double most = 0;
    bool aboveLeast = false;
    bool whole = false;
};

}  // namespace valuerange
