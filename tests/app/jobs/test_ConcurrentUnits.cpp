// Units of one computation spread over worker threads: every unit once, a
// poll that stops the run, a unit's exception brought back to the caller.
#include "app/jobs/ConcurrentUnits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

TEST(ConcurrentUnits, EveryUnitRunsOnceAndTheLastPollSeesThemAll)
{
    struct Case {
        int count;
        int threads;
    };
    for (const Case c : {Case{0, 4}, Case{1, 4}, Case{7, 1}, Case{200, 3}, Case{200, 0}}) {
        std::vector<std::atomic<int>> runs(static_cast<std::size_t>(c.count));
        int lastDone = -1, polls = 0;
        const std::thread::id caller = std::this_thread::get_id();
        bool pollOnCaller = true;
        const bool all = RunUnitsConcurrently(
            c.count, [&](int u) { runs.at(static_cast<std::size_t>(u)).fetch_add(1); },
            [&](int done) {
                pollOnCaller = pollOnCaller && std::this_thread::get_id() == caller;
                EXPECT_GE(done, lastDone);
                lastDone = done;
                ++polls;
                return true;
            },
            c.threads);
        EXPECT_TRUE(all) << c.count;
        EXPECT_TRUE(pollOnCaller);
        EXPECT_GE(polls, 1);
        EXPECT_EQ(lastDone, c.count);
        for (const auto& r : runs)
            EXPECT_EQ(r.load(), 1);
        EXPECT_LE(ConcurrentWorkerCount(c.count, c.threads), std::max(1, c.count));
    }
}

TEST(ConcurrentUnits, APollThatSaysStopEndsTheRunAfterTheUnitsInHand)
{
    // Every unit waits for the stop; each worker ends the unit in hand and
    // takes at most one more (it may have taken it before the stop was seen).
    constexpr int kUnits = 500, kThreads = 3;
    std::atomic<bool> stopSaid{false};
    std::atomic<int> ran{0};
    const bool all = RunUnitsConcurrently(
        kUnits,
        [&](int) {
            while (!stopSaid.load())
                std::this_thread::yield();
            ran.fetch_add(1);
        },
        [&](int) {
            stopSaid = true;
            return false;
        },
        kThreads);
    EXPECT_FALSE(all);
    EXPECT_GE(ran.load(), 1);
    EXPECT_LE(ran.load(), 2 * kThreads);
}

TEST(ConcurrentUnits, AUnitsExceptionReachesTheCaller)
{
    // One worker takes the units in order: none after the one that threw.
    for (const int threads : {1, 4}) {
        std::atomic<int> ran{0};
        EXPECT_THROW(RunUnitsConcurrently(
                         100,
                         [&](int u) {
                             ran.fetch_add(1);
                             if (u == 3)
                                 throw std::runtime_error("disk gone");
                         },
                         nullptr, threads),
                     std::runtime_error);
        if (threads == 1) {
            EXPECT_EQ(ran.load(), 4);
        }
    }
}
