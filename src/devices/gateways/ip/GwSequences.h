// The gateway window's sequences over its link: status read, read, write under the lock
// protocol, clock read and set, unit-ID change, the service register access, and the live
// transfers of the pages. Each Start* returns false when another sequence runs or there is
// nothing to do; the sequence works on the window model's state and tells it its result.
#pragma once

#include "devices/gateways/ip/GwCo.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class TGwLink;
class TPCBSetupModel;

// What a data panel's live transfer did: one result per register written, and the block's read
// (1 read, 2 failed, 0 none asked for).
struct TGwLiveResult {
    std::vector<bool> WriteOk;
    int32_t Read = 0;
};

// The service register access of the communication log.
enum class TGwDebugOp { Write, Read, ResetRF };

class TGwSequences {
public:
    TGwSequences(TPCBSetupModel &model, TGwLink &link);

    bool StartCheckConnection();
    bool StartRead();
    bool StartWrite();
    bool StartRTCRead();
    bool StartRTCSet();
    bool StartUIDChange(const QString &newText);
    bool StartDebug(TGwDebugOp op, const QString &addrText, const QString &dataText, bool isLong);
    bool StartTDataWrite();
    bool StartKbdWrite(int32_t reg, uint16_t word);
    bool StartEPercWrite(int32_t reg, uint16_t value, uint16_t flags);
    bool StartLiveTransfer(std::vector<std::pair<int32_t, uint16_t>> writes, int32_t readReg, int32_t readCount,
                           std::function<void(const TGwLiveResult &)> done);
    bool StartDayPlanStateRead(int32_t planIndex);
    bool StartZoneStateRead(int32_t zoneIndex);
    bool StartZonePlanWrite(int32_t zoneIndex, uint16_t value);
    bool StartCurveStateRead(int32_t curveIndex);

    // The gateway's application, radio ID, battery, run state and (withClock) clock; -1 after a
    // failure, which the user has been told.
    TGwCo<int> ReadStatusRegs(bool startProgress, bool withClock);

private:
    TGwCo<int> ReadBattery();
    TGwCo<int> CheckSequence();
    TGwCo<int> ReadSequence();
    TGwCo<int> WriteSequence();
    TGwCo<bool> WriteAllowed();
    TGwCo<bool> WriteUnlock();
    TGwCo<bool> WriteConfigBlocks();
    TGwCo<bool> WriteSaveLocks();
    TGwCo<int> RTCReadSequence();
    TGwCo<int> RTCSetSequence();
    TGwCo<int> UIDSequence(int32_t newID);
    TGwCo<int> DebugSequence(TGwDebugOp op, int32_t reg, uint32_t value, bool isLong);
    TGwCo<int> TDataWriteSequence(int32_t reg, std::vector<uint16_t> words);
    TGwCo<int> KbdWriteSequence(int32_t reg, uint16_t word);
    TGwCo<int> EPercWriteSequence(int32_t reg, uint16_t value, uint16_t flags);
    TGwCo<int> LiveSequence(std::vector<std::pair<int32_t, uint16_t>> writes, int32_t readReg, int32_t readCount,
                            std::function<void(const TGwLiveResult &)> done);
    TGwCo<int> ReadPanelSequence(int32_t reg, int32_t count, int32_t *result);
    TGwCo<int> ZoneReadSequence(int32_t planAddr, int32_t valueAddr);
    TGwCo<int> ZoneWriteSequence(int32_t planAddr, uint16_t value, int32_t valueAddr);
    // The data registers of a zone's day plan and output (0 where it has none).
    std::pair<int32_t, int32_t> ZoneAddresses(int32_t zoneIndex) const;
    // Writes go to the gateway this element stands for: one that reports another radio ID is
    // written only when the user says so.
    bool ConfirmWriteTarget();

    TPCBSetupModel &m_;
    TGwLink &link_;
};
