// The driver's addressing run as a machine of its own: started with the run's configuration, it
// answers each state the driver reports (an address for a gear found without one, the groups of
// a gear just addressed) until the driver is done. It works the bus through the DALI window's
// machine (TDALISEARCH) it belongs to.
#pragma once

#include <cstdint>

class TDALISEARCH;

class TDaliAddressMachine {
public:
    explicit TDaliAddressMachine(TDALISEARCH &search) : dali(search) {}

    // Its states: 35 start, 48 the run, 50 and 51 the groups of a gear addressed, 62 the end.
    static bool Owns(int32_t state) { return state >= 35 && state < 256; }
    void Step();
    // Every gear addressed anew (the installer confirms that first).
    void StartReaddressAll();

private:
    TDALISEARCH &dali;

    void stepStart();
    void stepRun();
    void offerAddress();
    void queryGroups(bool markChanged);
    void stepGroups();
};
