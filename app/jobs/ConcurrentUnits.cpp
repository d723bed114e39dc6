/*
 * Workers draw unit indexes from one shared counter while the calling thread loops, waiting
 * briefly, reading the progress and polling. The stop flag is looked at only between units, so a
 * long unit delays both a cancel and an error. The counts and the first exception are guarded by
 * the mutex until the workers are joined.
 */
#include "app/jobs/ConcurrentUnits.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

int ConcurrentWorkerCount(int count, int threads)
{
    // hardware_concurrency may return 0 when the number is unknown; that counts as one core.
    if (threads <= 0)
        threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return std::max(1, std::min(threads, count));
}

bool RunUnitsConcurrently(int count, const std::function<void(int unit)>& unit,
                          const std::function<bool(int done)>& poll, int threads)
{
    if (count <= 0)
        return poll ? poll(0) : true;
    std::atomic<int> next{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable changed;
    int done = 0;      // under mutex
    int running = 0;   // workers not yet ended, under mutex
    std::exception_ptr error;

    auto work = [&] {
        for (;;) {
            if (stop.load(std::memory_order_relaxed))
                break;
            // Each worker overshoots at most once: with 3 units and 2 workers the counter can end
            // at 5.
            const int u = next.fetch_add(1, std::memory_order_relaxed);
            if (u >= count)
                break;
            try {
                unit(u);
            } catch (...) {
                std::lock_guard lock(mutex);
                if (!error)
                    error = std::current_exception();
                stop = true;
            }
            {
                std::lock_guard lock(mutex);
                ++done;
            }
            changed.notify_all();
        }
        {
            std::lock_guard lock(mutex);
            --running;
        }
        changed.notify_all();
    };

    const int n = ConcurrentWorkerCount(count, threads);
    std::vector<std::thread> workers;
    workers.reserve(static_cast<std::size_t>(n));
    // Set before any thread starts, so a worker that ends at once cannot bring it to zero early.
    running = n;
    for (int i = 0; i < n; ++i)
        workers.emplace_back(work);

    bool cancelled = false;
    for (;;) {
        int seen = 0;
        bool over = false;
        {
            std::unique_lock lock(mutex);
            // A missed or spurious wake does no harm: the state is read afresh after at most about
            // 20 ms.
            changed.wait_for(lock, std::chrono::milliseconds(20));
            seen = done;
            over = running == 0;
        }
        // The poll runs outside the lock: it may pump window events for a while.
        if (!cancelled && poll && !poll(seen)) {
            cancelled = true;
            stop = true;
        }
        if (over)
            break;
    }
    for (std::thread& t : workers)
        t.join();
    // A unit's exception takes precedence over a cancel.
    if (error)
        std::rethrow_exception(error);
    return !cancelled && done == count;
}
