#include "project/ElementReaders.h"

#include <algorithm>
#include <deque>
#include <system_error>
#include <thread>

#include <pthread.h>
#include <sched.h>

namespace {

// Below this many devices handing work to other threads costs more than it saves.
constexpr size_t kThreadsFrom = 256;
constexpr unsigned kMostThreads = 8;

// Threads that wait for the next load instead of being started for each one: starting a thread
// costs about as much as reading a hundred devices. They are started when first needed and
// stay until the program ends (the pool is never destroyed, so no thread can outlive it).
class TReaderPool {
public:
    static TReaderPool &Instance()
    {
        static TReaderPool *pool = new TReaderPool();
        return *pool;
    }

    // Runs the task on a waiting thread, starting one when none waits; false when no thread
    // could be started (the task is then not run).
    bool Post(std::function<void()> task)
    {
        std::unique_lock lock(mutex_);
        if (idle_ == 0) {
            try {
                std::thread(&TReaderPool::Serve, this).detach();
            } catch (const std::system_error &) {
                return false;
            }
            ++idle_;
        }
        --idle_;
        tasks_.push_back(std::move(task));
        wake_.notify_one();
        return true;
    }

private:
    void Serve()
    {
        pthread_setname_np(pthread_self(), TElementReaders::kThreadName);
        std::unique_lock lock(mutex_);
        for (;;) {
            wake_.wait(lock, [this] { return !tasks_.empty(); });
            std::function<void()> task = std::move(tasks_.front());
            tasks_.pop_front();
            lock.unlock();
            task();
            lock.lock();
            ++idle_;
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    unsigned idle_ = 0; // threads waiting, less the tasks handed to them and not yet taken
};

} // namespace

unsigned TElementReaders::ThreadsFor(size_t devices)
{
    if (devices < kThreadsFrom)
        return 1;
    // The cores this process may run on (a machine's share given to a container or by taskset),
    // else all the machine has.
    unsigned cores = std::thread::hardware_concurrency();
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        cores = unsigned(CPU_COUNT(&set));
    return std::clamp(cores, 1u, kMostThreads);
}

TElementReaders::TElementReaders(unsigned threads)
{
    if (threads > 1) {
        std::lock_guard lock(mutex_);
        keepHelpersOffCallersCore();
    }
    for (unsigned t = 1; t < threads; ++t) {
        {
            std::lock_guard lock(mutex_);
            ++helpers_;
        }
        if (!TReaderPool::Instance().Post([this] { helper(); })) {
            std::lock_guard lock(mutex_);
            --helpers_;
            break; // no more threads to be had: the ones asked for and the caller do the items
        }
    }
}

TElementReaders::~TElementReaders()
{
    {
        std::lock_guard lock(mutex_);
        phase_ = TPhase::Over;
    }
    changed_.notify_all();
    finish();
}

void TElementReaders::finish()
{
    // The helpers use this object: none may still be running when the caller goes on.
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return helpers_ == 0; });
}

void TElementReaders::keepHelpersOffCallersCore()
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    helperCoresKnown_ = sched_getaffinity(0, sizeof cores, &cores) == 0 && CPU_COUNT(&cores) > 0;
    if (!helperCoresKnown_)
        return;
    const int now = sched_getcpu();
    if (now >= 0 && CPU_ISSET(now, &cores) && CPU_COUNT(&cores) > 1)
        CPU_CLR(now, &cores);
    helperCores_ = cores;
}

void TElementReaders::stayOffCallersCore()
{
    // Called by a helper under the mutex. The pool's threads serve every open, each time beside
    // another caller's core, so the cores are set each time.
    if (helperCoresKnown_)
        pthread_setaffinity_np(pthread_self(), sizeof helperCores_, &helperCores_);
}

void TElementReaders::helper()
{
    // Asleep until the items come (or the object goes without them), off the caller's core
    // already, so the wake-up puts it beside the caller.
    bool items = false;
    {
        std::unique_lock lock(mutex_);
        stayOffCallersCore();
        changed_.wait(lock, [this] { return phase_ != TPhase::Waiting; });
        items = phase_ == TPhase::Running;
        // The caller may have moved to another core since.
        if (items)
            stayOffCallersCore();
    }
    if (items)
        work(false);
    // The end is told under the lock: the caller cannot see the last helper gone (and free this
    // object) before the helper is done with it.
    std::lock_guard lock(mutex_);
    --helpers_;
    wakeCaller();
    if (helpers_ == 0)
        changed_.notify_all();
}

void TElementReaders::wakeCaller()
{
    finished_.fetch_add(1, std::memory_order_release);
    finished_.notify_one();
}

void TElementReaders::work(bool caller)
{
    // Takes the next item until there is none or a job asked to stop; an item once taken is
    // always finished, which keeps "every item before a stop is done" true.
    try {
        while (!stop_.load(std::memory_order_relaxed)) {
            const size_t i = next_.fetch_add(1, std::memory_order_relaxed);
            if (i >= count_)
                break;
            if (!(*job_)(i))
                stop_ = true;
            if (!caller)
                wakeCaller();
            else if (progress_ && *progress_)
                (*progress_)();
        }
    } catch (...) {
        std::lock_guard lock(mutex_);
        if (!failure_)
            failure_ = std::current_exception();
        stop_ = true;
    }
}

void TElementReaders::Run(size_t count, const TJob &job, const TProgress &progress)
{
    {
        std::lock_guard lock(mutex_);
        if (phase_ != TPhase::Waiting)
            return;
        count_ = count;
        job_ = &job;
        progress_ = &progress;
        phase_ = TPhase::Running;
        if (helpers_ > 0)
            keepHelpersOffCallersCore();
    }
    changed_.notify_all();
    work(true);
    {
        std::lock_guard lock(mutex_);
        phase_ = TPhase::Over;
    }
    // The helpers' items are told as they finish, whichever thread did how many.
    const auto tell = [this] {
        if (!progress_ || !*progress_)
            return;
        try {
            (*progress_)();
        } catch (...) {
            std::lock_guard lock(mutex_);
            if (!failure_)
                failure_ = std::current_exception();
            stop_ = true;
        }
    };
    for (;;) {
        const uint32_t seen = finished_.load(std::memory_order_acquire);
        {
            std::lock_guard lock(mutex_);
            if (helpers_ == 0)
                break;
        }
        finished_.wait(seen, std::memory_order_acquire);
        tell();
    }
    // What the helpers finished after the last look (the last of them may have ended between
    // that look and its end).
    tell();
    finish();
    if (failure_)
        std::rethrow_exception(failure_);
}
