// The program's copy of the DALI driver's reply cache: 64 records of two words holding the results
// of work the driver did on the bus by itself (1 random-address search, 2 short-address scan,
// 3 forward batches, 4 flashing), filled from the driver's record replies; the analysis of the
// search and scan records against the bus slots, and the forward batches written through it.
#pragma once

#include "base/DateTime.h"
#include "devices/dali/DaliChannel.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

// One record of the reply-cache copy.
struct DaliRCRecord {
    uint32_t low = 0, high = 0;
};

class TDaliReplyCache : public TDaliChannel {
public:
    int32_t RCType = 0; // current reply-cache type the driver reported
    std::array<DaliRCRecord, 64> RCache{};
    uint8_t RCRecRead = 0;
    uint8_t RCLastRec = 0;
    TDateTime RCLastRecTime = 0;
    int32_t RCSpecType = 0;
    std::array<uint32_t, 2> RCSpecData{};
    TDateTime RCSpecTime = 0;
    std::array<uint32_t, 3> RCFWDWriteData{}; // header, target, data word of the batch
    uint8_t RCFWDcount = 0;
    uint32_t RCFWDsetMask = 0, RCFWDfinMask = 0, RCFWDreadBWDmask = 0;

    using TDaliChannel::TDaliChannel;
    virtual ~TDaliReplyCache() = default;
    TDaliReplyCache(const TDaliReplyCache &) = delete;
    TDaliReplyCache &operator=(const TDaliReplyCache &) = delete;

    // Bit 7 of type: set it and clear records from `from` on; else only a different type is set
    // (from record 0). Cleared records are all ones for type 1, zero otherwise.
    void RCSetType(int32_t type, int32_t from);
    static bool RCIndexValid(int32_t index) { return index >= 0 && index < 64; }
    uint32_t RCGetDataLow(int32_t index) const;
    uint32_t RCGetDataHigh(int32_t index) const;
    uint8_t RCGetDataByte(int32_t index, int32_t byte) const;
    void RCSetData(int32_t index, uint32_t low, uint32_t high);
    void RCSetDataByte(int32_t index, int32_t byte, uint8_t value);
    void RCSetDataByteArray(int32_t index, const uint8_t *bytes, int32_t count);
    int32_t RCSpecCheckBit(int32_t type, int32_t index) const;
    void RCSpecClear();
    int32_t RCSAUsed(bool fullRead) const;
    int32_t RCSAGetRecIndex(int32_t n) const;
    int32_t RCSAGetStatus(int32_t i) const;
    // Byte 0 records with a random address, byte 1 those with a valid short address (marked
    // present in their slots), byte 2 those without one.
    uint32_t RCRAUsed();
    int32_t RCRAGetStatus(int32_t i) const;
    // Random-address records: mode 9 byte 0 all, 1 fine, 2 without address, 3 duplicates; mode 3
    // the first record needing an address with a free one (-1 none); modes 0, 1, 2, 4 the records
    // without address, needing one, needing one with a free one, needing one given or available.
    int32_t RCRAGetScanStatus(int32_t mode) const;
    // Each random-address record's high word: the controller's table record of its address and
    // that address byte in bits 16-23; 0xFF0000 without a valid address.
    void RCRAAnalyseSA(bool rewrite);
    // The lowest short-address byte no record holds; wrMode 1 also free in the bus model, 2 and 3
    // known to the controller's table; 0 when none.
    int32_t RCRASearchNewSA(int32_t wrMode) const;
    // Gives each record needing an address a new one in its high top byte; how many were treated.
    int32_t RCRAAssignSA(int32_t wrMode);
    // Forward batches (type 3): a list of DALI frames the driver sends by itself.
    uint32_t RCFWDNewSendIndex(uint32_t nCmd, bool applyIndex);
    uint32_t RCFWDCreate(int32_t aLampIndex, uint32_t nCmd, uint32_t nWrDataL, uint32_t nWrDataH);
    uint32_t RCFWDCreateByStr(int32_t aLampIndex, const QString &text);
    // A batch the driver builds from a macro: descriptor bits 0-7 the macro, 8-15 the target's
    // address byte (the opcode for macros 9 and 10), 16-23 its device type, 24-27 frame flags,
    // 28-30 a count; data as the macro reads it. For a slot 0-63 an empty target is the slot's,
    // and macros 4 and 5 take the slot's pending group change (5 also its pending move).
    uint32_t RCFWDCreateMakro(int32_t aLampIndex, uint32_t descriptor, uint32_t data);
    // The records a macro stands for, as the driver writes them into its cache: at most `room`.
    static std::vector<DaliRCRecord> RCFWDMakroRecords(uint32_t descriptor, uint32_t data, int32_t room);
    // After the driver accepted the header: a macro's records mirrored into the copy from record
    // `first` on (record 0 is the driver's own reply), all counted as written.
    void RCFWDAfterWriteMakro(int32_t first);
    // One forward record into the copy, counted as written.
    void RCFWDSetRecData(int32_t index, uint32_t low, uint32_t high);
    // The next command of the batch (sent with aSend); 0xFF000000 when nothing is left.
    uint32_t RCFWDProcess(bool aSend);
    void RCFWDReceive(uint8_t selector, uint32_t low, uint32_t high);
    void RCFWDReceiveFin(int32_t record, int32_t result, int32_t backward);
    static int32_t RCFWDMakroReadTable(int32_t index);
    static int32_t RCFWDMakroReadTableIndex(int32_t opcode);
    static int32_t RCFWDMakro8Table(int32_t index);
    // A record reply: selector (byte 3 of a 12-byte reply) and its two words.
    void RCRecStore(uint8_t selector, uint32_t low, uint32_t high);

    // Whether random-address record r needs a short address (none, or one an earlier record holds).
    bool rcraNeeds(int32_t r) const;

protected:
    // A flashing record (type 4) the driver reported; the flashing machine takes it.
    virtual void FlashRecord(uint8_t selector, uint32_t low, uint32_t high) = 0;

private:
    void RCSAEnterRecord(int32_t r);
    bool rcraHeld(int32_t b) const;
};
