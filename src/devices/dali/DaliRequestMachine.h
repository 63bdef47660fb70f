// One command or query and a slot's values as a machine of its own: the request the window
// prepared (a group change followed by the query of the groups it touched, a move followed by
// its checks), a slot's values read and written frame by frame or in forward batches, and a
// batch the window prepared. It works the bus through the DALI window's machine (TDALISEARCH)
// it belongs to.
#pragma once

#include <cstdint>

class TDALISEARCH;

class TDaliRequestMachine {
public:
    explicit TDaliRequestMachine(TDALISEARCH &search) : dali(search) {}

    // Its states: 256 one request; 0x20000-0x5FFFF a slot's values frame by frame (bits 16-19
    // the kind of step, 8-14 the slot, 0-7 the opcode), 0x60000-0x6FFFF in forward batches,
    // 0x70000-0x7FFFF a batch the window prepared.
    static bool Owns(int32_t state) { return state == 256 || (state >= 0x20000 && state <= 0x7FFFF); }
    void Step();

private:
    TDALISEARCH &dali;

    void stepRequest();
    void stepValues();
    void stepValuesFwd();
    void stepBatch();
    bool writeValueFwd(int32_t slot, int32_t addr, int32_t dt);
};
