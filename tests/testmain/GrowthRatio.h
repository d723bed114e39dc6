#pragma once
// Guards against work that grows faster than its input, with no fixed time
// limit: how much longer a task takes for 4n items than for n items (or for
// one input than for another of the same size). Work in
// proportion to the input gives about 4, work in proportion to its square
// about 16; a test asserts the ratio stays under a generous bound
// (kLinearGrowthBound). The two inputs are timed in turns, several times
// each, and the fastest run of each counts: a busy machine slows both alike,
// and its pauses weigh as little as they can.

#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <limits>

namespace testsupport {

// Between linear (4) and quadratic (16) growth, with room for the noise of a
// loaded machine, for caches that a four times larger input outgrows and for
// n log n work.
inline constexpr double kLinearGrowthBound = 10.0;

// The fastest time of `b` over the fastest time of `a`, timed in turns.
inline double TimeRatio(const std::function<void()>& a, const std::function<void()>& b, int runs = 5)
{
    qint64 bestA = std::numeric_limits<qint64>::max();
    qint64 bestB = std::numeric_limits<qint64>::max();
    auto time = [](const std::function<void()>& work, qint64& best) {
        QElapsedTimer t;
        t.start();
        work();
        best = std::min(best, t.nsecsElapsed());
    };
    for (int r = 0; r < runs; ++r) {
        time(a, bestA);
        time(b, bestB);
    }
    return static_cast<double>(std::max<qint64>(bestB, 1)) / static_cast<double>(std::max<qint64>(bestA, 1));
}

// prepare(n) builds an input of n items (not timed) and returns the work on
// it (timed); the inputs of both sizes are kept while the turns run.
inline double GrowthRatio(int n, const std::function<std::function<void()>(int n)>& prepare, int runs = 5)
{
    const std::function<void()> small = prepare(n);
    const std::function<void()> large = prepare(4 * n);
    return TimeRatio(small, large, runs);
}

}  // namespace testsupport
