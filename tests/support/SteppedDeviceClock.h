// A clock for the simulated devices of a simulator inside the test (sim::SetDeviceClock) that
// moves on by a fixed step each time a device looks at it, and only then: a process that takes
// time (a dimmer's ramp, a roller's travel) is seen through in steps as the program asks for the
// state, however slowly the machine runs. Made before the devices first look at their clock.
#pragma once

#include "tests/sim/SimDeviceSession.h"

#include <atomic>
#include <cstdint>

class TSteppedDeviceClock {
public:
    explicit TSteppedDeviceClock(int64_t stepMs) : step_(stepMs)
    {
        sim::SetDeviceClock([this] { return now_ += step_; });
    }
    ~TSteppedDeviceClock() { sim::SetDeviceClock({}); }
    TSteppedDeviceClock(const TSteppedDeviceClock &) = delete;
    TSteppedDeviceClock &operator=(const TSteppedDeviceClock &) = delete;

private:
    const int64_t step_;
    std::atomic<int64_t> now_{0};
};
