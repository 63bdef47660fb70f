// A program clock (base/Services.h) for tests that runs with the system clock but that a test can
// hold: while held its time stands still, and once let go it runs on from where it stood. The
// program's windows and time-outs counted on it (a search round's answer window, a command's
// reply time) then cannot close while the test waits for an event the machine's load delays.
// While held a test can also move it on by a given time (Advance), as a pause of the program
// would pass, without waiting for it. Install it before the kernels are made and remove it after
// they are gone.
#pragma once

#include "base/Services.h"

#include <cstdint>
#include <mutex>

class THeldClock final : public TClock {
public:
    uint32_t msec() const override
    {
        std::lock_guard<std::mutex> g(mutex_);
        return held_ ? heldMs_ : system_.msec() - behindMs_;
    }
    double now() const override
    {
        std::lock_guard<std::mutex> g(mutex_);
        return held_ ? heldNow_ : system_.now() - behindDays_;
    }
    void Hold()
    {
        std::lock_guard<std::mutex> g(mutex_);
        if (held_)
            return;
        heldMs_ = system_.msec() - behindMs_;
        heldNow_ = system_.now() - behindDays_;
        held_ = true;
    }
    // Moves the held time on by ms; nothing when the clock runs.
    void Advance(uint32_t ms)
    {
        std::lock_guard<std::mutex> g(mutex_);
        if (!held_)
            return;
        heldMs_ += ms;
        heldNow_ += double(ms) / 86400000.0;
    }
    void Release()
    {
        std::lock_guard<std::mutex> g(mutex_);
        if (!held_)
            return;
        // It runs on from the time it was held at: the milliseconds wrap like the system's.
        behindMs_ = system_.msec() - heldMs_;
        behindDays_ = system_.now() - heldNow_;
        held_ = false;
    }

private:
    TSystemClock system_;
    mutable std::mutex mutex_;
    bool held_ = false;
    uint32_t behindMs_ = 0, heldMs_ = 0;
    double behindDays_ = 0, heldNow_ = 0;
};

// Installs a held clock as the program's clock while it lives.
class THeldClockScope {
public:
    THeldClockScope() { SetClock(&clock_); }
    ~THeldClockScope() { SetClock(nullptr); }
    THeldClockScope(const THeldClockScope &) = delete;
    THeldClockScope &operator=(const THeldClockScope &) = delete;
    THeldClock &Clock() { return clock_; }

private:
    THeldClock clock_;
};
