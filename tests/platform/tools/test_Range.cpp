#include "platform/tools/Range.h"

#include <cmath>
#include <limits>
#include <stdexcept>
#include <type_traits>

#include <gtest/gtest.h>

using valuerange::Range;

namespace {

// Whether a range of these ends can be made as a constant: a template argument
// must be one, so a range that throws as it is made is no template argument.
// (Whole ends: not every compiler of the suite takes a double as a template
// argument.)
template <long least, long most, bool aboveLeast>
constexpr bool Made()
{
    const Range r{static_cast<double>(least), static_cast<double>(most), aboveLeast};
    return r.least <= r.most;
}
template <long least, long most, bool aboveLeast = false>
concept MadeAsAConstant = requires { typename std::integral_constant<bool, Made<least, most, aboveLeast>()>; };

}  // namespace

// A range whose least lies above its most, or an open range with nothing in
// it, does not compile as a constant; a range with something in it does.
static_assert(MadeAsAConstant<0, 150>);
static_assert(MadeAsAConstant<20, 20>);
static_assert(MadeAsAConstant<0, 5000, true>);
static_assert(!MadeAsAConstant<150, 0>);
static_assert(!MadeAsAConstant<20, 20, true>);
static_assert(!MadeAsAConstant<20000, 20>);

// Made from numbers only known at run time (a setting, a file), the same
// ranges are refused as they are made.
TEST(Range, ARangeWithNothingInItIsRefusedWhenItIsMade)
{
    struct Case {
        double least, most;
        bool aboveLeast;
        bool made;
    } cases[] = {
        {0, 150, false, true},     {20, 20, false, true},  {-100, -99.5, true, true},
        {150, 0, false, false},    {20, 20, true, false},  {2000, 150, false, false},
        {std::nan(""), 1, false, false}, {0, std::nan(""), false, false},
    };
    for (const Case& c : cases) {
        volatile double least = c.least, most = c.most;   // not constants
        if (c.made)
            EXPECT_NO_THROW((void)Range(least, most, c.aboveLeast)) << c.least << " to " << c.most;
        else
            EXPECT_THROW((void)Range(least, most, c.aboveLeast), std::invalid_argument) << c.least << " to " << c.most;
    }
}

TEST(Range, HoldsTheNumbersBetweenItsEnds)
{
    constexpr Range frequency{20, 20000};
    constexpr Range power{0, 5000, true};
    constexpr Range channel{200, 300, false, true};
    struct Case {
        const Range& range;
        double v;
        bool held;
    } cases[] = {
        {frequency, 20, true},     {frequency, 20000, true},   {frequency, 19.999, false},
        {frequency, 20000.5, false}, {frequency, std::numeric_limits<double>::infinity(), false},
        {frequency, std::nan(""), false}, {power, 0, false},   {power, 1e-9, true},
        {power, 5000, true},       {power, 5000.001, false},   {channel, 250, true},
        {channel, 250.5, false},   {channel, 301, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.range.Holds(c.v), c.held) << c.v << " in " << c.range.least << " to " << c.range.most;
}
