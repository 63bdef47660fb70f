// The DALI driver's hardware diagnostics as a machine of its own: the blocks the driver offers
// read one by one into the controller object's buffer and decoded into rows (temperatures, bus
// voltages, bit timings), and the free driver command of the service pages. It works the bus
// through the DALI window's machine (TDALISEARCH) it belongs to.
#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

class TDALISEARCH;

// One decoded row of the driver's diagnostics: the block it came from, its data bytes, the value's
// name, value text, raw value and description.
struct TDaliDiagRow {
    QString recId, recData, name, value, raw, desc;
};

class TDaliDiagMachine {
public:
    explicit TDaliDiagMachine(TDALISEARCH &search) : dali(search) {}

    std::array<uint32_t, 3> dbgCmd{};
    bool dbgCmdWait = false;

    // Its states: 0x500 start, 0x5D0-0x5DF the block read, 0x5FF the end.
    static bool Owns(int32_t state) { return state >= 0x500 && state <= 0x5FF; }
    void Read();
    void Clear();
    // A diagnostics block the driver replied with, into the buffer a read prepared.
    void StoreBlock(uint8_t block, uint32_t low, uint32_t high);
    void Step();
    // The diagnostics buffer decoded: one row per value, a block never received one empty row.
    std::vector<TDaliDiagRow> Rows() const;

    uint32_t dbgSetCmd(int32_t index, uint32_t bitmask, uint32_t nValue);
    uint32_t dbgSetCmdByte(int32_t index, uint32_t bitmask, uint32_t nValue);
    uint32_t dbgGetCmdByte(int32_t index, uint32_t bitmask) const;
    void dbgCmdEdit(int32_t pindex, int32_t nValue, const QString &sValue);
    void dbgProcess(bool newCmdSend);

private:
    TDALISEARCH &dali;
};
