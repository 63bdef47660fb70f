#include "project/ElementReaders.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <pthread.h>
#include <sched.h>
#include <sys/types.h>

#include <gtest/gtest.h>

#include "support/WaitFor.h"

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

// The helper threads of the process, found by the name they carry: what they take is measured
// apart from the rest of the process (a sanitizer's own thread works beside the test).
std::vector<pid_t> readerThreads()
{
    std::vector<pid_t> found;
    DIR *dir = opendir("/proc/self/task");
    if (!dir)
        return found;
    while (const dirent *entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string name;
        if (std::getline(comm, name) && name == TElementReaders::kThreadName)
            found.push_back(pid_t(std::stol(entry->d_name)));
    }
    closedir(dir);
    return found;
}

// The thread's state as the system reports it: 'S' while it sleeps, 'R' while it runs or may.
char threadState(pid_t tid)
{
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const size_t end = text.rfind(')'); // the name in brackets may hold spaces
    return end != std::string::npos && end + 2 < text.size() ? text[end + 2] : '?';
}

// The processor time of another thread of the process. The system's clock of a thread is named
// by its id as pthread_getcpuclockid() names it (a thread's scheduler clock).
double threadCpuSeconds(pid_t tid)
{
    const clockid_t clock = clockid_t((~unsigned(tid) << 3) | 6u);
    timespec t{};
    if (clock_gettime(clock, &t) != 0)
        return -1;
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double readerThreadsCpuSeconds(const std::vector<pid_t> &threads)
{
    double sum = 0;
    for (pid_t tid : threads)
        sum += threadCpuSeconds(tid);
    return sum;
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
        // The helpers' waking (or starting, when one of the pool's threads was not back yet) and
        // going to sleep is left out of the measure: on a busy machine it may come late and take
        // milliseconds in a sanitizer's build. The measure starts once every helper sleeps; a
        // helper that looks for its items instead never does, or not for long.
        std::vector<pid_t> helpers;
        const auto since = std::chrono::steady_clock::now();
        bool asleep = false;
        while (!asleep && std::chrono::steady_clock::now() - since < std::chrono::milliseconds(kWaitHangGuardMs)) {
            helpers = readerThreads();
            asleep = helpers.size() >= 7;
            for (pid_t tid : helpers)
                asleep = asleep && threadState(tid) == 'S';
            if (!asleep)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(asleep) << "the " << helpers.size() << " helpers never all slept while waiting for their items";
        ASSERT_GE(readerThreadsCpuSeconds(helpers), 0) << "no processor clock for the helper threads";
        const double helpers0 = readerThreadsCpuSeconds(helpers);
        busyFor(kCallerWork);
        const double others = readerThreadsCpuSeconds(helpers) - helpers0;
        // A sleeping helper takes nothing; one that looks for its items takes the whole wait.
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
