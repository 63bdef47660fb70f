// The channel to the DALI driver of one radio device: frames and driver commands written into the
// controller object's command buffer, the 4-bit frame sequence, the hold times, the driver's
// version and features, and the registers the commissioning machines share (their state, the
// driver's search state and counters, the request in hand, the progress the window shows). The
// channel never sends by itself: the command engine carries the buffer out and brings the reply
// back into the object.
#pragma once

#include "base/DateTime.h"
#include "devices/dali/DaliBusModel.h"
#include "model/DeviceRefusals.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

class TZRF8Element;
class TZRF8Object;

class TDaliChannel : public TDaliBusModel {
public:
    TZRF8Object *DaliACObject = nullptr;
    uint16_t DaliDrvVersion = 0;
    int32_t AState = 0; // the commissioning machine's state
    uint32_t StateAge = 0;
    bool ReadDimmObjRq = false;
    QString LastRxSlaveState;
    TDateTime LastRxTime = 0;
    int32_t NewRqDaliCmd = -1;
    std::array<int32_t, 5> DaliCmd{0, 0, 0xFF, 0xF0, 0};
    uint16_t RCacheAvailable = 0;
    uint8_t RCFWDMaxCount = 0;
    bool Online = false;
    int32_t AttemptsToCon = 0;
    int32_t SearchAState = 0;
    int32_t SearchINDEX = 0;
    int32_t SearchSHORT = 0;
    int32_t SearchCFG = 0;
    int32_t SearchINITSA = 0;
    QStringList Log; // command log lines (the window shows them)
    bool LogEnabled = false;
    // What the window's progress bar and its label show; the window only copies it.
    struct Progress {
        int32_t position = 0, minimum = 0, maximum = 100;
        QString text;  // the language path asked for (empty: the percentage)
        QString label; // what the label shows
        bool visible = false;
        bool error = false;  // a negative position: the bar in its error state
        bool paused = false; // not yet at the maximum
    } SearchProgress;

    // The channel goes through the element's controller object (type 8), else its first dimmer
    // object; the driver's version and features from the controller's state bytes.
    TDaliChannel(TZRF8Element *element, bool online);

    TZRF8Object *GetDaliACObject(bool onlyTypeDaliAC) const;
    uint32_t SendDaliCmd(uint32_t cmd, bool pack);
    uint32_t SendCmdExt(int32_t CmdLen, const std::array<uint32_t, 3> &Cmd);
    void ResetLastCmd(int32_t n);
    bool IsCmdFree() const;
    bool Volny() const { return IsCmdFree(); }
    // The device's refusals of the driver commands sent since the last look (the controller
    // channel's state writes it answered with an error status). The engine frees the buffer with
    // the refusal and no reply comes: whoever waits for one stops on these instead.
    std::vector<TDeviceRefusal> TakeCmdRefusals();
    void ReadDimmObjects();
    void CheckCMDIState(bool clearAttempts);
    void SetDrvParams(uint16_t version, uint16_t features);
    // One step of sending NewRqDaliCmd (address byte << 8 | opcode) and waiting for its result.
    // Flags: 1 send a request the last frame is not, 2 send again while no result came, 4 show
    // progressPos on the way, 0x10 forget the request with the result, 0x20 show the end, 0x40
    // finish the work. -3 busy with another frame, 0 busy with this one, -2 just sent, -1 no
    // result yet, else backward byte + 256 x status.
    int32_t DaliRqStep(int32_t flags, int32_t progressPos);
    // A negative minimum hides the bar; all three -1 repeat the last display. The label shows the
    // text (a language path) or the percentage.
    void SetProgress(int32_t position, int32_t minimum, int32_t maximum, const QString &text);
    // The work is over: save persistent variables first when asked and some lamp needs it, else
    // lock the bus again.
    void SearchFinish(bool savePersistent);
    // The driver offers this reply-cache type (1 random-address search, 2 short-address scan,
    // 3 forward batches, 4 flashing, 5 special records).
    bool HasRCType(int32_t type) const;
    bool RCAvailable(int32_t type) const { return HasRCType(type); }
    bool RCAvailableMask(uint16_t mask) const { return (RCacheAvailable & mask) != 0; }
    bool isDaliDrvWithRCache() const { return RCacheAvailable != 0; }
    bool isDaliDrvWithRCFLASH() const { return RCacheAvailable & 0x10; }
    int32_t RCFWDGetMaskSize() const { return std::min<int32_t>(RCFWDMaxCount, 32); }

    // A request (NewRqDaliCmd) sent when it differs from the last frame; true when sent.
    bool sendIfNew();
    // The last frame has its result.
    bool lastHasResult() const { return DaliCmd[3] > 0; }
    void logLine(const QString &line);

protected:
    void recordFrame(int32_t seq, int32_t addr, int32_t opcode);

private:
    // The refusal mark taken when a command went into a free buffer, kept while cmdWatched_
    // (a command sent since the last look found the buffer free). The mark itself may be 0: the
    // notes' counter starts there and nothing moves it before the first refusal or taken write.
    uint64_t cmdRefusalFrom_ = 0;
    bool cmdWatched_ = false;
    void watchCmdRefusal();
};

// The text of the controller state bytes (flags 95 in the DALI and setup windows).
void DaliAcStateToStr(const TZRF8Object *obj, int32_t flags, QString &text);
