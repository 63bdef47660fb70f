#include "project/ElementReaders.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>

#include <gtest/gtest.h>

namespace {

double cpuSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Keeps the calling thread busy for that much of its own processor time (not time on the clock:
// a busy machine stretches it, it does not shorten it).
void busyFor(double seconds)
{
    const double until = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) + seconds;
    volatile unsigned sink = 0;
    while (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) < until)
        for (unsigned i = 0; i < 10000; ++i)
            sink = sink + i;
}

} // namespace

// The helpers are asked for before the items are known (the caller then cuts the file's text).
// Meanwhile they sleep: on two busy cores a helper that kept looking for its items took the core
// the caller needed, and the installer waited for the open longer than the work takes. Then they
// do their share, and every item is done once.
TEST(ElementReaders, HelpersWaitingForTheItemsTakeNoProcessorTime)
{
    constexpr double kCallerWork = 0.05;
    std::vector<std::atomic<int>> done(2000);
    // The pool's threads are started once, before the measure: starting a thread is no waiting.
    {
        TElementReaders first(8);
        first.Run(16, [](size_t) { return true; }, {});
    }
    {
        TElementReaders readers(8);
        // The helpers' waking and going to sleep is left out of the measure (a slow build on a
        // busy machine spends milliseconds there); a helper that looks for its items instead
        // keeps at it well into the measure.
        busyFor(kCallerWork / 5);
        const double process0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const double thread0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        busyFor(kCallerWork);
        const double others =
            (cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process0) - (cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - thread0);
        // Waking the threads and putting them to sleep again costs well under a millisecond;
        // looking for the items costs the whole wait, on each helper.
        EXPECT_LT(others, kCallerWork / 25) << "the helpers took " << others * 1e3 << " ms while waiting";

        int told = 0;
        readers.Run(
            done.size(),
            [&](size_t i) {
                done[i].fetch_add(1);
                return true;
            },
            [&] { ++told; });
        EXPECT_GT(told, 0);
    }
    for (size_t i = 0; i < done.size(); ++i)
        ASSERT_EQ(done[i].load(), 1) << "item " << i;
}

// Readers that never get their items let their helpers go: the object can be dropped at once.
TEST(ElementReaders, ReadersDroppedWithoutItemsEnd)
{
    for (int round = 0; round < 3; ++round) {
        TElementReaders readers(3);
    }
    // And the pool's threads serve the next readers.
    std::atomic<int> count{0};
    TElementReaders readers(3);
    readers.Run(500,
                [&](size_t) {
                    count.fetch_add(1);
                    return true;
                },
                {});
    EXPECT_EQ(count.load(), 500);
}

// On a busy machine the system wakes a helper on the core of the thread that woke it, where it
// waits for the caller, and the items are done one thread at a time: the open of a large project
// on two busy cores took as long as on one. The helpers may use every core the caller may but the
// one the caller runs on (which one that is, the system decides as it goes), whichever caller the
// pool's threads served before.
TEST(ElementReaders, HelpersKeepOffOneOfTheCallersCores)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    if (CPU_COUNT(&allowed) < 2)
        GTEST_SKIP() << "a single core: the items are all the caller's";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const std::thread::id caller = std::this_thread::get_id();
        std::mutex mutex;
        std::condition_variable helped;
        std::vector<cpu_set_t> helperCores;
        TElementReaders readers(4);
        readers.Run(64,
                    [&](size_t) {
                        std::unique_lock lock(mutex);
                        if (std::this_thread::get_id() != caller) {
                            cpu_set_t mine;
                            CPU_ZERO(&mine);
                            sched_getaffinity(0, sizeof mine, &mine);
                            helperCores.push_back(mine);
                            helped.notify_all();
                        } else {
                            // The caller waits for a helper to take part (the deadline only guards a hang).
                            helped.wait_for(lock, std::chrono::seconds(60), [&] { return !helperCores.empty(); });
                        }
                        return true;
                    },
                    {});
        ASSERT_FALSE(helperCores.empty());
        for (const cpu_set_t &mine : helperCores) {
            cpu_set_t inside;
            CPU_AND(&inside, &mine, &allowed);
            EXPECT_EQ(CPU_COUNT(&inside), CPU_COUNT(&mine)) << "a helper may run where the caller may not";
            EXPECT_EQ(CPU_COUNT(&mine), CPU_COUNT(&allowed) - 1);
        }
    }
}
