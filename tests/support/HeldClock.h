// A program clock (base/Services.h) for tests that runs with the system clock but that a test can
// hold: while held its time stands still, and once let go it runs on from where it stood. The
// program's windows and time-outs counted on it (a search round's answer window, a command's
// reply time) then cannot close while the test waits for an event the machine's load delays.
// Install it before the kernels are made and remove it after they are gone.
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
        return held_ ? heldNow_ : system_.now() - double(behindMs_) / 86400000.0;
    }
    void Hold()
    {
        std::lock_guard<std::mutex> g(mutex_);
        if (held_)
            return;
        heldSinceMs_ = system_.msec();
        heldMs_ = heldSinceMs_ - behindMs_;
        heldNow_ = system_.now() - double(behindMs_) / 86400000.0;
        held_ = true;
    }
    void Release()
    {
        std::lock_guard<std::mutex> g(mutex_);
        if (!held_)
            return;
        behindMs_ += system_.msec() - heldSinceMs_;
        held_ = false;
    }

private:
    TSystemClock system_;
    mutable std::mutex mutex_;
    bool held_ = false;
    uint32_t behindMs_ = 0, heldSinceMs_ = 0, heldMs_ = 0;
    double heldNow_ = 0;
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
