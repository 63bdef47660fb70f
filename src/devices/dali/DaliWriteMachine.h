// The write run as a machine of its own: the changed addresses and groups of all lamps written
// into the gear slot by slot (frame by frame or as forward macros), each change read back and a
// gear that does not take it given up after a few passes and reported; then the persistent
// variables of the gear that changed saved. It works the bus through the DALI window's machine
// (TDALISEARCH) it belongs to.
#pragma once

#include <array>
#include <cstdint>

class TDALISEARCH;

class TDaliWriteMachine {
public:
    explicit TDaliWriteMachine(TDALISEARCH &search) : dali(search) {}

    // The run gives up a slot whose change the gear does not take after this many passes; such
    // slots are collected in WriteRefused and reported when the run ends.
    static constexpr int32_t WriteTriesMax = 3;
    std::array<uint8_t, 64> WriteTries{};
    std::array<uint32_t, 64> WriteWanted{}; // the groups a slot should have when its write began
    uint64_t WriteRefused = 0;

    // Its states: 0x10000 the run (bits 8-15 slot, 0-7 step), 0x2200 saving persistent variables
    // (0x2280 + i for lamp i), which any work ends in that changed them.
    static bool Owns(int32_t state)
    {
        return (state >= 0x10000 && state <= 0x1FFFF) || (state >= 0x2200 && state <= 0x22FF);
    }
    void Start();
    void Step();

private:
    TDALISEARCH &dali;

    void stepWrite();
    void stepSave();
    void reportRefused();
    void keepWanted(int32_t slot);
    bool batchStep(int32_t &slot, int32_t &step);
    int32_t frameOf(int32_t slot, int32_t step) const;
    bool frameStep(int32_t slot, int32_t &step);
    int32_t nextSlot() const;
    int32_t beginSlot(int32_t slot);
    int32_t nextGroupStep(int32_t slot, int32_t step) const;
    bool nextStep(int32_t &slot, int32_t &step);
};
