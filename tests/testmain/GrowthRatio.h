#pragma once
// A guard against work that grows faster than its input, with no fixed time
// limit: how much longer a task takes for 4n items than for n items. Work in
// proportion to the input gives about 4, work in proportion to its square
// about 16; a test asserts the ratio stays under a generous bound
// (kLinearGrowthBound). Each size is timed a few times and the fastest run
// counts, so the pauses of a busy machine weigh as little as they can, and a
// loaded machine slows both sizes alike.

#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <limits>

namespace testsupport {

// Between linear (4) and quadratic (16) growth, with room for the noise of a
// loaded machine and for n log n work.
inline constexpr double kLinearGrowthBound = 10.0;

// prepare(n) builds an input of n items (not timed); run() does the work on
// the input last prepared (timed).
inline double GrowthRatio(int n, const std::function<void(int n)>& prepare, const std::function<void()>& run,
                          int runs = 3)
{
    auto fastest = [&](int size) {
        prepare(size);
        qint64 best = std::numeric_limits<qint64>::max();
        for (int r = 0; r < runs; ++r) {
            QElapsedTimer t;
            t.start();
            run();
            best = std::min(best, t.nsecsElapsed());
        }
        return static_cast<double>(std::max<qint64>(best, 1));
    };
    const double small = fastest(n);
    return fastest(4 * n) / small;
}

}  // namespace testsupport
