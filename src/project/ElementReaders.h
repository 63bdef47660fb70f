// Reading the devices of a project file on several threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>

#include <sched.h>

// Runs a job for each of the items 0 .. count-1 on a number of threads. The helper threads are
// asked for when the object is made, so a thread that must first be started is started while the
// caller still prepares the items; until the items come they sleep, so they take no processor
// time from the caller (on a busy machine a helper that kept looking would take the core the
// caller needs, and the user would wait longer for it). Items are handed out in
// order, so when the job of an item asks to stop, every item before it has been done; the ones
// after it may not be. The progress is told on the calling thread for the items of every thread:
// after each item the caller did, and while it waits for the helpers, each time they finished
// more.
//
// The helpers run beside the caller, never on its core: on a busy machine the system puts a
// thread it wakes on the core of the thread that woke it, where the helper waits for the caller
// and the items are done one thread at a time, however many cores the process may use.
class TElementReaders {
public:
    // Does item i; false when the items after it need not be done.
    using TJob = std::function<bool(size_t item)>;
    // Told on the calling thread whenever more items are done (by any thread); the caller counts
    // what it needs itself.
    using TProgress = std::function<void()>;

    explicit TElementReaders(unsigned threads);
    // Helpers that never got items are let go; returns when none is left running.
    ~TElementReaders();
    TElementReaders(const TElementReaders &) = delete;
    TElementReaders &operator=(const TElementReaders &) = delete;

    // Does the items (once per object); the calling thread takes part and tells the progress
    // (which may be empty).
    // Returns when every helper has stopped; the first exception thrown by a job (or by the
    // progress) is thrown again here, once all have stopped.
    void Run(size_t count, const TJob &job, const TProgress &progress);

    // The threads that suit reading that many devices: as many as the process has cores, up to
    // eight; one below a few hundred devices, where starting them costs more than they save.
    static unsigned ThreadsFor(size_t devices);

    // The name the helper threads carry (as the system shows it for each thread: top -H, a
    // debugger), so their processor time can be told apart from the rest of the process.
    static constexpr char kThreadName[] = "project reader";

private:
    enum class TPhase { Waiting, Running, Over };
    void work(bool caller);
    void helper();
    void finish();
    void wakeCaller();
    // The cores the helpers may use: the caller's less the one it runs on now (under the mutex).
    void keepHelpersOffCallersCore();
    void stayOffCallersCore();

    std::mutex mutex_;
    std::condition_variable changed_;
    TPhase phase_ = TPhase::Waiting; // under the mutex
    unsigned helpers_ = 0;           // helpers asked for and not yet finished
    cpu_set_t helperCores_{};        // under the mutex
    bool helperCoresKnown_ = false;  // under the mutex
    size_t count_ = 0;
    const TJob *job_ = nullptr;
    const TProgress *progress_ = nullptr;
    std::atomic<size_t> next_{0};
    std::atomic<bool> stop_{false};
    // Items the helpers finished, and each helper's end: what the caller waits on.
    std::atomic<uint32_t> finished_{0};
    std::exception_ptr failure_;
};
