// The driver thread's time: where it reads the time and how long its waits last. The driver
// clock (TRF868ComDrvData::LockTime) moves by the sleeps and pauses the thread takes on it, so
// every retry time, line time and pause of the link counts on this clock. The program uses the
// steady clock; tests install a TManualDriverClock and move its time by hand, so that those
// times count the same however loaded the machine is.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include <poll.h>

class TDriverClock {
public:
    virtual ~TDriverClock() = default;
    // Microseconds since a fixed point; never goes back.
    virtual int64_t NowUs() const = 0;
    // poll(2), its time-out (ms; negative: none) counted on this clock.
    virtual int Poll(pollfd *fds, nfds_t count, int ms) = 0;
    // Sleeps ms of this clock.
    virtual void Sleep(uint32_t ms) = 0;
};

class TSteadyDriverClock final : public TDriverClock {
public:
    int64_t NowUs() const override;
    int Poll(pollfd *fds, nfds_t count, int ms) override;
    void Sleep(uint32_t ms) override;
};

// A clock whose time stands still until Advance moves it, or, while it follows the steady
// clock (Follow), moves with that. A wait on it ends when its descriptors have something or
// when the time has passed its end.
class TManualDriverClock final : public TDriverClock {
public:
    TManualDriverClock() = default;
    TManualDriverClock(const TManualDriverClock &) = delete;
    TManualDriverClock &operator=(const TManualDriverClock &) = delete;

    int64_t NowUs() const override;
    int Poll(pollfd *fds, nfds_t count, int ms) override;
    void Sleep(uint32_t ms) override;

    void Advance(uint32_t ms);
    // While on, the time moves with the steady clock from where it stands (and Advance still adds
    // to it); off, it stands still where it has got to.
    void Follow(bool on);
    // Waits that only the time can end now: they have seen the current time and none of their
    // descriptors has something to read.
    int Parked() const;
    // Waits (up to hangMs of real time, which only guards against a hang) until at least n waits
    // are parked.
    bool WaitParked(int n, int hangMs = 20000) const;

private:
    struct Waiter;
    int ParkedLocked() const;
    int64_t NowLocked() const;

    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    int64_t us_ = 0;
    bool following_ = false;
    int64_t followedFromUs_ = 0; // the steady clock's time when following began
    uint64_t epoch_ = 0;         // counts the moves of the time
    std::vector<Waiter *> waiters_;
};

// The clock a driver thread takes when it is made; never null. SetDriverClock(nullptr)
// restores the steady clock. A thread keeps the clock it was made with.
TDriverClock &DriverClock();
void SetDriverClock(TDriverClock *clock);
