// Flashing a lamp as a machine of its own: by the driver through its reply cache (the flashing
// record sent and its status polled until no repetition is left) or, for a driver without it,
// timed here level by level. It works the bus through the DALI window's machine (TDALISEARCH) it
// belongs to.
#pragma once

#include "base/DateTime.h"

#include <array>
#include <cstdint>

class TDALISEARCH;

class TDaliFlashMachine {
public:
    explicit TDaliFlashMachine(TDALISEARCH &search) : dali(search) {}

    uint32_t RCFlash_FlashingState = 0;
    std::array<uint32_t, 3> RCFlashData{};
    TDateTime RCFlashTime = 0;

    // Its states: 0x400 start, 0x401 by the driver, 0x480 timed here.
    static bool Owns(int32_t state) { return state >= 0x400 && state <= 0x4FF; }
    // A flash (or one level) asked by a frame and its marker; the machine's state after it.
    int32_t Command(int32_t nFlashCmd, int32_t nAdvance);
    void Clear();
    // The driver's flashing record (reply-cache type 4).
    void Receive(uint8_t selector, uint32_t low, uint32_t high);
    void Step();
    static uint16_t ConvertARCtoFWD(int32_t code, uint32_t addressWord);

private:
    TDALISEARCH &dali;

    void timedStep();
};
