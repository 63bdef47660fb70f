// A manual clock for the driver threads a test makes (link/DriverClock.h): installed for the
// threads made while the scope lives, moved by the test. Declare the scope before the kernels,
// which wait on the clock while they end.
#pragma once

#include "link/DriverClock.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

class TDriverClockScope {
public:
    TDriverClockScope() { SetDriverClock(&clock_); }
    ~TDriverClockScope()
    {
        StopStepping();
        SetDriverClock(nullptr);
    }
    TDriverClockScope(const TDriverClockScope &) = delete;
    TDriverClockScope &operator=(const TDriverClockScope &) = delete;

    TManualDriverClock &Manual() { return clock_; }
    int64_t Ms() const { return clock_.NowUs() / 1000; }

    // One step in the caller's thread: once a wait is parked on the clock (the driver thread
    // has done all it does at this time), the clock moves on by ms, and the step ends when the
    // thread has done what it does at the new time. False when nothing parks (hangMs of wall
    // time, which only guards against a hang).
    bool Step(uint32_t ms, int hangMs = 20000)
    {
        clock_.Follow(false);
        if (!clock_.WaitParked(1, hangMs))
            return false;
        clock_.Advance(ms);
        return clock_.WaitParked(1, hangMs);
    }

    // Steps on a thread of its own until StopStepping: whenever a wait is parked, by stepMs, and
    // no more often than once every paceMs of wall time (0: as often as waits park). With a
    // pace, the driver's time never runs ahead of the wall clock (a peer that answers in real
    // time is not outrun); it only falls behind when the machine is slow.
    void StartStepping(uint32_t stepMs, int paceMs)
    {
        StopStepping();
        clock_.Follow(false);
        stop_ = false;
        stepper_ = std::thread([this, stepMs, paceMs] {
            while (!stop_.load()) {
                if (paceMs > 0)
                    std::this_thread::sleep_for(std::chrono::milliseconds(paceMs));
                if (clock_.WaitParked(1, 20))
                    clock_.Advance(stepMs);
            }
        });
    }
    // Lets the clock follow the wall clock until StartStepping: the driver runs as it does on
    // the steady clock, for a phase where a peer's real-time answers and the wall-clock deadlines
    // of the program meet the driver's times.
    void StartFollowing()
    {
        StopStepping();
        clock_.Follow(true);
    }
    void StopStepping()
    {
        stop_ = true;
        if (stepper_.joinable())
            stepper_.join();
    }

private:
    TManualDriverClock clock_;
    std::atomic<bool> stop_{false};
    std::thread stepper_;
};
