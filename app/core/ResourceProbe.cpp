#include "app/core/ResourceProbe.h"

#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {
// Start-up's own need beyond the program as loaded: the unpacking of the
// shipped station databases, their first queries and the main window with
// its map come to some 130 MB of address space on top of the program with
// its display connection (measured under `ulimit -v`: 420 MB still failed,
// 450 MB ran).
constexpr std::size_t kStartupProbeBytes = std::size_t(160) << 20;
}  // namespace

QString ResourceShortage(int threads, std::size_t bytes)
{
    QString why;
    {
        std::mutex m;
        std::condition_variable cv;
        bool release = false;
        std::vector<std::thread> probes;
        try {
            for (int i = 0; i < threads; ++i)
                probes.emplace_back([&] {
                    std::unique_lock lock(m);
                    cv.wait(lock, [&] { return release; });
                });
        } catch (const std::system_error& e) {
            why = QStringLiteral("no new thread can be started (") + QString::fromLocal8Bit(e.code().message().c_str()) +
                  QStringLiteral(")");
        }
        // The room is asked for while the threads still hold their stacks:
        // the step needs both at once.
        if (why.isEmpty()) {
            if (void* room = std::malloc(bytes))
                std::free(room);
            else
                why = QStringLiteral("%1 MB of memory cannot be had").arg(bytes >> 20);
        }
        {
            std::lock_guard lock(m);
            release = true;
        }
        cv.notify_all();
        for (std::thread& t : probes)
            t.join();
    }
    return why;
}

QString StartupResourceShortage()
{
    return ResourceShortage(std::max(8, QThread::idealThreadCount()), kStartupProbeBytes);
}
