// Driver base: record initialisation, states, open and close requests, slot access for the
// window side, status texts, latency figures, the log ring and the driver clock.
#include "link/Driver.h"

#include "base/LogCategories.h"
#include "base/Services.h"

#include <QLocale>
#include <QTime>
#include <chrono>
#include <thread>

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// FramesBuff has eight entries, but entry 0 stands for no frame type, so an index is accepted from
// 1 to kFrameTypeCount. Callers test this before they index the array.
bool ValidFT(int FT) { return FT >= 1 && FT <= kFrameTypeCount; }

void SleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

struct StepText {
    int code;
    const char *text;
};
// Searched from the top by StepCodeText, so the order is free. Codes 25 to 30 have no enumerator
// in TDrvStep and are therefore written as numbers.
const StepText kStepTexts[] = {
    {stepLockBase, "DrvLock()/Base"},
    {stepLockPrepare, "DrvLock()/Prepare"},
    {stepLockReturn, "DrvLock()/Return"},
    {stepUnlockFreeInterface, "DrvUnlock()/FreeInterface"},
    {stepUnlockChild, "DrvUnlock()/Child"},
    {stepUnlockBase, "DrvUnlock()/Base"},
    {stepUnlockReturn, "DrvUnlock()/Return"},
    {stepWakeUpBase, "DrvWakeUpProcess()/Base"},
    {stepWakeUpChild, "DrvWakeUpProcess()/Child"},
    {stepWakeUpGoClose, "DrvWakeUpProcess()/GoClose"},
    {stepWakeUpClosing, "DrvWakeUpProcess()/Clossing"},
    {stepWakeUpClosed, "DrvWakeUpProcess()/Closed"},
    {stepWakeUpGoOpen, "DrvWakeUpProcess()/GoOpen"},
    {stepWakeUpInterfaceCreated, "DrvWakeUpProcess()/Interface created"},
    {stepWakeUpGoOpenClear, "DrvWakeUpProcess()/GoOpenClear"},
    {stepWakeUpIdentify, "DrvWakeUpProcess()/Identify/Unlock rd S-reg"},
    {25, "DrvWakeUpProcess()/"},
    {26, "DrvWakeUpProcess()/"},
    {27, "DrvWakeUpProcess()/"},
    {28, "DrvWakeUpProcess()/"},
    {29, "DrvWakeUpProcess()/"},
    {30, "DrvWakeUpProcess()/"},
    {stepWakeUpReturn, "DrvWakeUpProcess()/Return"},
    {stepFreeInterface, "FreeInterface()"},
    {stepFreeRtsOff, "FreeInterface()/RTS=False"},
    {stepFreeClearError, "FreeInterface()/Clear error!"},
    {stepFreeFree, "FreeInterface()/Free"},
    {stepFreeOK, "FreeInterface()/OK"},
    {stepFreeExcept, "FreeInterface()/Except!"},
    {stepFreeConLost, "FreeInterface()/ConLost!"},
    {stepCreateInterface, "CreateInterface()"},
    {stepCreateCheckSetup, "CreateInterface()/Check DrvSetup"},
    {stepCreateConnection, "CreateInterface()/Create connection"},
    {stepCreateOK, "CreateInterface()/OK"},
    {stepCreateInvalidSetup, "CreateInterface()/InvalidSetup!"},
    {stepCreateExcept, "CreateInterface()/Except!"},
    {stepCreateNotOpen, "CreateInterface()/NotOpen!"},
    {stepRxBase, "DrvRxProcess()/Base"},
    {stepRxChild, "DrvRxProcess()/Child"},
    {stepRxReadData, "DrvRxProcess()/ReadData"},
    {stepRxReadNewData, "DrvRxProcess()/ReadNewData"},
    {stepRxReadError, "DrvRxProcess()/ReadError!"},
    {stepRxReturn, "DrvRxProcess()/Return"},
    {stepDelayToReopen, "FramesProcess()/DelayToReopen"},
    {stepDataBase, "DrvDataProcess()/Base"},
    {stepDataRxPendingFrames, "DrvDataProcess()/RxPendingFrames"},
    {stepDataRxAnalyse, "DrvDataProcess()/RxAnalyse"},
    {stepDataRxNewFrames, "DrvDataProcess()/RxNewFrames"},
    {stepDataFramesProcess, "DrvDataProcess()/FramesProcess"},
    {stepDataSetBuffProcess, "DrvDataProcess()/SetBuffProcess"},
    {stepDataChild, "DrvDataProcess()/Child"},
    {stepDataReturn, "DrvDataProcess()/Return"},
    {stepTxBase, "DrvTxProcess()/Base"},
    {stepTxChild, "DrvTxProcess()/Child"},
    {stepTxCheckCtrlRq, "DrvTxProcess()/CheckTxCtrlRq"},
    {stepTxCtrl, "DrvTxProcess()/TxCtrl"},
    {stepTxCheckData, "DrvTxProcess()/CheckTxData"},
    {stepTxData, "DrvTxProcess()/TxData"},
    {stepTxReturn, "DrvTxProcess()/Return"},
    {stepSendCtrl, "SendToInterface(Ctrl)"},
    {stepSendCtrlDisabled, "SendToInterface(Ctrl)/Disabled"},
    {stepSendCtrlCompiled, "SendToInterface(Ctrl)/Compiled"},
    {stepSendData, "SendToInterface(Data)"},
    {stepSendDataInvalid, "SendToInterface(Data)/Invalid!"},
    {stepSendDataCompiled, "SendToInterface(Data)/Compiled"},
    {stepSendDataExcept, "SendToInterface(Data)/Except1!"},
    {stepSendBegin, "SendToInterface()/BeginSend"},
    {stepSendEnd, "SendToInterface()/EndSend"},
    {stepSendExcept, "SendToInterface()/Except2!"},
    {stepSendReturn, "SendToInterface()/Return"},
    {stepSyncBase, "DrvSyncProcess()/Base"},
    {stepSyncChild, "DrvSyncProcess()/Child"},
    {stepSyncReturn, "DrvSyncProcess()/Return"},
    {stepSleepBase, "DrvSleepProcess()/Base"},
    {stepSleepChild, "DrvSleepProcess()/Child"},
    {stepSleepReturn, "DrvSleepProcess()/Return"},
};

} // namespace

// The text is picked by using the state as an array index, so the table must stay in the order of
// TDRVSTATE. A state added to the enumeration needs its text at the same position here.
QString DrvStateToStr(int32_t s)
{
    static const char *const texts[] = {"None (thread nebyl spusten)",
                                        "Created",
                                        "Opening",
                                        "Identifying",
                                        "Opened",
                                        "Closing",
                                        "Closed",
                                        "Error",
                                        "Terminated"};
    // The range is tested before the array is touched: -1 or 9 gives "?", while 8 (dstTerminated)
    // still reads the last entry.
    if (s < 0 || s > int32_t(dstTerminated))
        return QStringLiteral("?");
    return QString::fromLatin1(texts[s]);
}

QString StepCodeText(int code)
{
    for (const StepText &t : kStepTexts)
        if (t.code == code)
            return QString::fromLatin1(t.text);
    return QString();
}

QString OutStateText(int32_t state)
{
    switch (state) {
    case OUT_FREE:
        return QStringLiteral("[FREE]");
    case OUT_WAIT:
        return QStringLiteral("[WAIT]");
    case OUT_SEND:
        return QStringLiteral("[SEND]");
    case OUT_BUSY:
        return QStringLiteral("[BUSY]");
    case OUT_LOCK:
        return QStringLiteral("[LOCK]");
    case OUT_OFF:
        return QStringLiteral("[ OFF]");
    default:
        return QStringLiteral("[????]");
    }
}

QString InStateText(int32_t state)
{
    switch (state) {
    case IN_FREE:
        return QStringLiteral("[FREE]");
    case IN_RX:
        return QStringLiteral("[-RX-]");
    case IN_OFF:
        return QStringLiteral("[ OFF]");
    default:
        return QStringLiteral("[????]");
    }
}

// Because pos counts from 1, the pair lies at text[pos - 1] and text[pos]. In a text of four
// characters pos 3 is the last one accepted; pos 0 and pos 4 give -1.
int HexByteAt(const QByteArray &text, int pos)
{
    if (pos < 1 || pos + 1 > text.size())
        return -1;
    auto nib = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        return -1;
    };
    const int hi = nib(text[pos - 1]);
    const int lo = nib(text[pos]);
    if (hi < 0 || lo < 0)
        return -1;
    // Both digits are known to be 0 to 15 here, so the result lies in 0 to 255 and cannot be
    // mistaken for the -1 of a failure. "3F" gives 3 * 16 + 15 = 63.
    return hi * 16 + lo;
}

// Uses the low eight bits and ignores the rest: 63 gives "3F", and 300 (hex 12C) gives "2C". The
// result has two upper-case digits, also for small values such as 5, which gives "05".
QByteArray ByteToHex(int b)
{
    static const char digits[] = "0123456789ABCDEF";
    QByteArray s(2, '0');
    s[0] = digits[(b >> 4) & 0xF];
    s[1] = digits[b & 0xF];
    return s;
}

// The gaps are 13 (CR) and 58 (":"), the characters the frame scanner looks for; as filler they
// would be taken for part of a frame. Codes below 9, including 0, and codes above 127 are refused
// too.
bool IsValidFiller(int code)
{
    return (code >= 9 && code <= 12) || (code >= 14 && code <= 57) || (code >= 59 && code <= 127);
}

// Keeps the pointer without taking ownership: the record is not freed by the driver and must
// outlive it. A null record is allowed, and the public operations test for it.
TRF868ComDrv::TRF868ComDrv(TRF868ComDrvData *aDrvData, int32_t nDrvIndex) : DrvData(aDrvData), DrvIndex(nDrvIndex) {}

TRF868ComDrv::~TRF868ComDrv() = default;

// ---------------------------------------------------------------- steps

int32_t TRF868ComDrv::DrvRxFrameHook(QByteArray &) { return 0; }

// Begins a worker's hold on the driver. The driver clock restarts at 0, so TxDisabledTime has to
// be reset with it; a value left from an earlier run would hold data frames back until the new
// clock caught up.
bool TRF868ComDrv::DrvLock()
{
    if (!DrvData)
        return false;
    Guard g(DrvData->Lock);
    SetStep(stepLockBase);
    // Pairs with the acquire load in ThreadHolds. From here on Open accepts requests, and Close
    // leaves the work to the worker instead of doing it itself.
    FThreadLock.store(true, std::memory_order_release);
    DrvData->DrvType = -1;
    DrvData->LockTime = 0;
    DrvData->TxDisabledTime = 0;
    DrvData->GoReopen = false;
    DrvData->ComLogWrIndex = 0;
    DrvData->ComLogRdIndex = 0;
    PendingPause = 0;
    SetStep(stepLockReturn);
    return true;
}

bool TRF868ComDrv::DrvUnlock()
{
    if (DrvData) {
        Guard g(DrvData->Lock);
        SetStep(stepUnlockBase);
    }
    // Cleared even without a record, so ThreadHolds does not go on reporting a worker that has let
    // go.
    FThreadLock.store(false, std::memory_order_release);
    return true;
}

// Starts a cycle. The time slept is added to the driver clock here, so that clock moves by what
// the worker reports and not by itself. Close also calls this step directly, with 0, when no
// worker holds the driver.
void TRF868ComDrv::DrvWakeUpProcess(uint32_t lastSleepTime)
{
    if (!DrvData)
        return;
    Guard g(DrvData->Lock);
    DrvData->RxFrameCount = 0;
    DrvData->LockTime += lastSleepTime;
    // Adding 256 counts a cycle in the upper bits and leaves the step code in the low byte alone:
    // hex 0310 becomes 0410.
    DrvData->Loops += kStepCycle;
    SetStep(stepWakeUpBase);
}

void TRF868ComDrv::DrvRxProcess()
{
    if (!DrvData)
        return;
    Guard g(DrvData->Lock);
    SetStep(stepRxBase);
}

// The order matters: frames already queued are handled first, then new bytes, and then the slots
// and the register requests are worked on with what has just arrived. Outside the identifying and
// opened states nothing is handled and RxBuf is left as it is.
void TRF868ComDrv::DrvDataProcess()
{
    if (!DrvData)
        return;
    Guard g(DrvData->Lock);
    SetStep(stepDataBase);
    if (!Active())
        return;
    SetStep(stepDataRxPendingFrames);
    int handled = RxPendingFrames(-1);
    if (!DrvData->RxBuf.isEmpty()) {
        SetStep(stepDataRxAnalyse);
        handled += RxAnalyse();
    }
    DrvData->RxFrameCount += handled;
    // One call covers the whole step, however many frames were handled. It runs with the record
    // lock held, so the receiver must not wait for another thread that needs the record.
    if (handled > 0 && DrvData->OnFramesFiled)
        DrvData->OnFramesFiled();
    SetStep(stepDataFramesProcess);
    FramesProcess();
    SetStep(stepDataSetBuffProcess);
    SetBuffProcess();
    SetStep(stepDataReturn);
}

void TRF868ComDrv::DrvTxProcess()
{
    if (!DrvData)
        return;
    Guard g(DrvData->Lock);
    SetStep(stepTxBase);
}

bool TRF868ComDrv::DrvSyncRequest() { return false; }

void TRF868ComDrv::DrvSyncProcess()
{
    if (!DrvData)
        return;
    Guard g(DrvData->Lock);
    SetStep(stepSyncBase);
}

uint32_t TRF868ComDrv::DrvSleepProcess(uint32_t SleepTime)
{
    if (DrvData) {
        Guard g(DrvData->Lock);
        SetStep(stepSleepBase);
    }
    return SleepTime;
}

// With this default Open refuses the request and sets ERR_SETUP; a concrete driver has to return a
// value above 0 for its own valid setup.
int32_t TRF868ComDrv::VerifyDrvSetup() { return 0; }

void TRF868ComDrv::Opened()
{
    if (!DrvData)
        return;
    Guard g(DrvData->Lock);
    DrvData->DrvState = dstOpened;
}

// Null means there is no interface. WakeUpOpenClose relies on this to decide whether there is
// something to free, and QuietWait keeps the worker cycling while it is null.
const void *TRF868ComDrv::GetInterfaceAddress() const { return nullptr; }

void TRF868ComDrv::WakeWorker() const
{
    if (DrvData && DrvData->OnWake)
        DrvData->OnWake();
}

// Looks for a reason to keep cycling and returns with quiet still false at the first one found;
// quiet is set at the very end. A new kind of pending work must get a test here, or the worker
// could sleep while that work is waiting. dueMs stays -1 in this version of the method.
TRF868ComDrv::TQuiet TRF868ComDrv::QuietWait() const
{
    TQuiet q;
    if (!DrvData)
        return q;
    Guard g(DrvData->Lock);
    const TRF868ComDrvData &d = *DrvData;
    // Only an open link rests: a driver without one (closed, failed, about to reopen) keeps
    // its cycle, which carries its requests and pauses on.
    if (PendingPause || d.GoOpen || d.GoClose || d.GoReopen || !d.RxBuf.isEmpty() || !GetInterfaceAddress() ||
        d.DrvState != dstOpened)
        return q;
    q.fd = WaitHandle();
    if (q.fd < 0)
        return q; // nothing to wait on: the cycle looks for bytes
    // Zero marks the clock as not read yet. It is read at the first slot with a control answer
    // pending and then reused, so the slots are compared against the same moment.
    double now = 0;
    for (int ft = 1; ft <= kFrameTypeCount; ++ft) {
        const K5Frame &f = d.FramesBuff[ft];
        // A waiting, sent, busy or locked slot still needs cycles to move on, so the worker may
        // not rest before the slot is free or off.
        if (f.OutFrameState != OUT_FREE && f.OutFrameState != OUT_OFF)
            return q;
        // Queued frames count as work only if the receive slot can take one. Behind a full slot
        // they have to wait until GetPacket empties it, and cycling would not help.
        if (!f.InFrameNextData.isEmpty() && f.InFrameState != IN_RX)
            return q;
        // A control answer still due (one past its time is never written).
        if (f.ControlRqTime != 0) {
            if (now == 0)
                now = Clock().now();
            if (f.ControlRqTime > now)
                return q;
        }
    }
    // Register requests wait while an answer waits for the window side, which wakes the worker
    // when it takes it.
    if (d.FramesBuff[FT_S].InFrameState != IN_RX) {
        // Starts at -1, the all-registers entry; RegRq adds 1 to the index, so this is array
        // position 0.
        for (int r = REG_ALL; r < kRegCount; ++r)
            if (d.RegRq(r) != RQ_NONE)
                return q;
    }
    q.quiet = true;
    return q;
}

// A failure by default: WakeUpOpenClose needs a result above 0 before it initialises the slots and
// starts identifying.
int32_t TRF868ComDrv::CreateInterface() { return -1; }
int32_t TRF868ComDrv::FreeInterface() { return 0; }
int32_t TRF868ComDrv::SendToInterface(int, bool) { return -1; }

// Both clocks are unsigned and the difference is read as signed, so the result stays right when
// the driver clock wraps: TxDisabledTime 5 against LockTime 4294967280 leaves 21 ms. The slots are
// asked only if time is left, so 0 covers both "not held back" and "nothing waiting".
uint32_t TRF868ComDrv::DataHeldBackMs() const
{
    if (!DrvData)
        return 0;
    Guard g(DrvData->Lock);
    const int32_t left = int32_t(DrvData->TxDisabledTime - DrvData->LockTime);
    return left > 0 && CheckTxData(-1) > 0 ? uint32_t(left) : 0;
}

// Reading also clears the value, both under the lock, so a pause that was asked for is handed out
// once.
uint32_t TRF868ComDrv::TakePendingPause()
{
    if (!DrvData)
        return 0;
    Guard g(DrvData->Lock);
    const uint32_t p = PendingPause;
    PendingPause = 0;
    return p;
}

void TRF868ComDrv::AdvanceDriverClock(uint32_t ms)
{
    if (!DrvData)
        return;
    Guard g(DrvData->Lock);
    DrvData->LockTime += ms;
}

// Replaces the low byte and keeps the cycle count above it: Loops hex 0512 with code 96 (hex 60)
// becomes 0560. It tests neither the record nor the lock; the caller must have a record and hold
// its lock.
void TRF868ComDrv::SetStep(TDrvStep code) { DrvData->Loops = (DrvData->Loops & ~0xFFu) | uint32_t(code & 0xFF); }

// Pauses add up when several steps ask before the worker collects them with TakePendingPause.
// Nothing sleeps here, because the caller holds the lock.
void TRF868ComDrv::SetStepAndPause(TDrvStep code, uint32_t ms)
{
    SetStep(code);
    PendingPause += ms;
}

// The open and close requests of the wake-up step. A reopen sets both requests, so the
// interface is freed and created again within one cycle.
void TRF868ComDrv::WakeUpOpenClose()
{
    TRF868ComDrvData &d = *DrvData;
    SetStep(stepWakeUpChild);
    // The close request is handled before the open request. In the other order a reopen would find
    // the old interface still in place and could not create the new one.
    if (d.GoClose) {
        SetStep(stepWakeUpGoClose);
        if (GetInterfaceAddress()) {
            SetStep(stepWakeUpClosing);
            FreeInterface();
            // Tested after FreeInterface, so an error recorded before or during the release ends
            // in the error state and keeps its code instead of being covered by a plain "closed".
            if (d.ErrCode < 0)
                SetNewDrvState(dstError, d.ErrCode);
            else
                SetNewDrvState(dstClosed, 0);
            SetStep(stepWakeUpClosed);
        }
        // The request is used up even if there was no interface to free; in that case the driver
        // state is left as it was.
        d.GoClose = false;
    }
    if (d.GoOpen) {
        SetStep(stepWakeUpGoOpen);
        if (GetInterfaceAddress()) {
            d.GoClose = true;
        } else if (CreateInterface() > 0) {
            SetStep(stepWakeUpInterfaceCreated);
            d.OpenTime = Clock().now();
            // A new link starts with fresh slots and a fresh register table, before the state
            // allows DrvDataProcess to handle frames; leftovers of the previous link would
            // otherwise be taken for its answers.
            DrvDataInitFrames(&d);
            DrvDataInitSetBuff(&d, 4);
            d.DrvState = dstIdentifying;
        }
        SetStep(stepWakeUpGoOpenClear);
        d.GoOpen = false;
    }
    // GetPacket hands out nothing until the link is opened, so during identification nobody takes
    // a register answer from its slot. Freeing the slot in each wake-up step keeps it from staying
    // full.
    if (d.DrvState == dstIdentifying) {
        SetStep(stepWakeUpIdentify);
        d.FramesBuff[FT_S].InFrameState = IN_FREE;
    }
    SetStep(stepWakeUpReturn);
}

// Ends the link without looking at GoClose, since the worker is letting go of the driver. The
// resulting state follows the same rule as in WakeUpOpenClose: a negative ErrCode is kept as an
// error.
void TRF868ComDrv::UnlockFreeInterface()
{
    TRF868ComDrvData &d = *DrvData;
    SetStep(stepUnlockFreeInterface);
    FreeInterface();
    if (d.ErrCode < 0)
        SetNewDrvState(dstError, d.ErrCode);
    else
        SetNewDrvState(dstClosed, 0);
    SetStep(stepUnlockChild);
}

// ---------------------------------------------------------------- window-side operations

void TRF868ComDrv::Init(int32_t mode)
{
    if (!DrvData)
        return;
    Guard g(DrvData->Lock);
    TRF868ComDrvData &d = *DrvData;
    // Each bit of mode resets one group of fields, and groups combine: 0x30 resets the frame slots
    // and empties RxBuf. With -1 all bits are set, so every group is reset, and the negative sign
    // adds the state reset at the end.
    const uint32_t m = uint32_t(mode);
    if (m & 0x1)
        d.Loops = 0;
    if (m & 0x2) {
        d.DrvSetupString.clear();
        d.DrvType = -1;
    }
    if (m & 0x4) {
        d.OnlyIdentifyDevice = d.GoOpen = d.GoClose = d.GoReopen = false;
        d.GoSnifferMode = d.DisableControlFrame = false;
        d.AddFillers = 0;
    }
    if (m & 0x8) {
        d.OpenTime = 0;
        d.SniffTime = 0;
    }
    if (m & 0x10) {
        DrvDataInitFrames(&d);
        d.TxDisabledTime = 0;
        d.LastRxFrameTime = 0;
    }
    if (m & 0x20)
        d.RxBuf.clear();
    // The assumed worst answer time is set separately because LatencyUpdate(0) clears the
    // measurements but leaves that figure alone.
    if (m & 0x40) {
        d.TxLatencyHWMax = kSerialLatencyHWMax;
        LatencyUpdate(0);
    }
    if (m & 0x80)
        DrvDataInitSetBuff(&d, 0);
    if (m & 0x100) {
        d.ComLogEnabled = false;
        d.ComLogWrIndex = d.ComLogRdIndex = 0;
        for (QByteArray &s : d.ComLogStrings)
            s.clear();
    }
    // No bit covers the state, so a partial reset with a positive mode leaves the driver state and
    // error code of a running link untouched.
    if (mode < 0) {
        d.DrvState = dstCreated;
        d.ErrCode = 0;
    }
}

// State and error change together under one lock, so a reader holding the lock does not see a new
// state with an old code. The code is returned, even without a record, so that a caller can set
// and return it in one statement.
int32_t TRF868ComDrv::SetNewDrvState(TDRVSTATE nDrvState, int32_t nErrCode)
{
    if (!DrvData)
        return nErrCode;
    Guard g(DrvData->Lock);
    DrvData->DrvState = nDrvState;
    DrvData->ErrCode = nErrCode;
    return nErrCode;
}

TDRVSTATE TRF868ComDrv::DrvState() const
{
    if (!DrvData)
        return dstTerminated;
    Guard g(DrvData->Lock);
    return DrvData->DrvState;
}

int32_t TRF868ComDrv::ErrCode() const
{
    if (!DrvData)
        return ERR_NODATA;
    Guard g(DrvData->Lock);
    return DrvData->ErrCode;
}

// Places a request that the worker carries out in its wake-up step. The result is VerifyDrvSetup's
// value, or a negative link code; without waiting, a positive value means the request was
// accepted, not that the link is open.
int32_t TRF868ComDrv::Open(bool WaitToDrvState)
{
    if (!DrvData)
        return ERR_NODATA;
    if (!ThreadHolds())
        return ERR_NOTHREAD;
    const int32_t r = VerifyDrvSetup();
    {
        Guard g(DrvData->Lock);
        // ErrCode becomes ERR_SETUP in both refusals, but the caller gets the verdict itself: 0
        // when the setup belongs to another driver, negative when it is invalid.
        if (r <= 0) {
            DrvData->ErrCode = ERR_SETUP;
            return r;
        }
        // The latest request wins: a close that has not been carried out yet is withdrawn, as
        // Close does with a pending open.
        DrvData->GoClose = false;
        DrvData->GoOpen = true;
        // The link counts as opening from the request on, so a state left from an earlier
        // link is not reported again before the worker takes the request up.
        DrvData->DrvState = dstOpening;
        DrvData->ErrCode = 0;
    }
    WakeWorker();
    if (!WaitToDrvState)
        return r;
    SleepMs(10);
    // 6000 rounds of 10 ms wait about a minute. The lock is taken for each look and released
    // before the sleep; held throughout, it would keep the worker from ever changing the state.
    for (int i = 0; i < 6000; ++i) {
        {
            Guard g(DrvData->Lock);
            if (DrvData->DrvState == dstOpened)
                return r;
            if (DrvData->DrvState == dstError)
                return DrvData->ErrCode;
        }
        SleepMs(10);
    }
    return ERR_OPEN_TIMEOUT;
}

int32_t TRF868ComDrv::Close(bool WaitToDrvState)
{
    if (!DrvData)
        return ERR_NODATA;
    // Without a worker nobody would pick the request up, so the wake-up step runs on the calling
    // thread. The call is virtual and so reaches the concrete driver's handling; it locks the
    // record again, which the recursive mutex permits. The 0 returned here tells this case from
    // the 1 of a worker's close.
    if (!ThreadHolds()) {
        Guard g(DrvData->Lock);
        DrvData->GoOpen = false;
        DrvData->GoClose = true;
        DrvWakeUpProcess(0);
        return 0;
    }
    {
        Guard g(DrvData->Lock);
        DrvData->GoOpen = false;
        DrvData->GoClose = true;
    }
    WakeWorker();
    if (!WaitToDrvState)
        return 1;
    // At most 200 rounds of 10 ms, about two seconds, and the lock is free during each sleep.
    for (int i = 0; i < 200; ++i) {
        {
            Guard g(DrvData->Lock);
            // Relies on the order of TDRVSTATE: closed, error and terminated all end the wait, as
            // the link is gone in each of them.
            if (DrvData->DrvState >= dstClosed)
                return 1;
        }
        SleepMs(10);
    }
    return ERR_CLOSE_TIMEOUT;
}

// Three kinds of result: -1 while the link is not opened, 0 for an opened link in normal mode,
// otherwise the character code held in register 4.
int32_t TRF868ComDrv::IsSnifferMode() const
{
    if (!DrvData)
        return -1;
    Guard g(DrvData->Lock);
    if (DrvData->DrvState != dstOpened)
        return -1;
    const int32_t m = DrvData->Reg(4);
    return (m == 'U' || m == 'T') ? m : 0;
}

// Returns a signed remainder in milliseconds rather than a yes or no: with TxDisabledTime 1200 and
// the clock at 1000 it is 200. Once the time has passed the value is negative, so test for above
// 0, not for non-zero.
int32_t TRF868ComDrv::IsRadioLocked() const
{
    if (!DrvData)
        return 0;
    Guard g(DrvData->Lock);
    return int32_t(DrvData->TxDisabledTime - DrvData->LockTime);
}

int32_t TRF868ComDrv::SendPacket(int FT, const QByteArray &ACmd, int32_t ATag, uint32_t ARxTime,
                                 const QByteArray &ALogCmd)
{
    if (!DrvData)
        return -1;
    Guard g(DrvData->Lock);
    if (DrvData->DrvState != dstOpened)
        return -1;
    if (!ValidFT(FT))
        return -2;
    K5Frame &f = DrvData->FramesBuff[FT];
    // Zero means "not now": the slot still carries an earlier frame, which must not be
    // overwritten, or the link is used for identification only. The caller can try again later.
    if (DrvData->OnlyIdentifyDevice || (f.OutFrameState != OUT_FREE && f.OutFrameState != OUT_OFF))
        return 0;
    f.OutFrameData = ACmd;
    // A separate log text is kept if it has the payload's length and differs from it. The field is
    // written on every send, so the text of an earlier frame cannot stay behind.
    f.OutFrameLogData = ALogCmd.size() == ACmd.size() && ALogCmd != ACmd ? ALogCmd : QByteArray();
    f.OutFrameRxTime = ARxTime;
    f.OutFrameCounter = kSendTries;
    f.OutFrameLastChange = DrvData->LockTime;
    f.OutFrameTag = ATag;
    f.OutFrameState = OUT_WAIT;
    WakeWorker();
    return 1;
}

// Acts on a locked slot only; a frame that waits or is being sent is left alone. TxDisabledTime is
// not changed, so the hold-back after the last written frame still applies.
int32_t TRF868ComDrv::EndSendLock(int FT)
{
    if (!DrvData || !ValidFT(FT))
        return 0;
    Guard g(DrvData->Lock);
    K5Frame &f = DrvData->FramesBuff[FT];
    if (f.OutFrameState != OUT_LOCK)
        return 0;
    f.OutFrameState = OUT_FREE;
    f.OutFrameRxTime = 0;
    f.OutFrameLastChange = DrvData->LockTime;
    return 1;
}

// Mirrors the tests of SendPacket without changing anything: 1 means the slot would take a frame
// now. The lock is released on return, so another thread may fill the slot first, and SendPacket's
// own result decides.
int32_t TRF868ComDrv::SendingState(int FT) const
{
    if (!DrvData)
        return -1;
    Guard g(DrvData->Lock);
    if (DrvData->DrvState != dstOpened)
        return -1;
    if (!ValidFT(FT))
        return -2;
    if (DrvData->OnlyIdentifyDevice)
        return 0;
    const int32_t s = DrvData->FramesBuff[FT].OutFrameState;
    return (s == OUT_FREE || s == OUT_OFF) ? 1 : 0;
}

// Any result above 0 means a frame was delivered: 1 if nothing was queued behind it, otherwise the
// length of the queue in characters before the move. With 0 or a negative result AMsg and AMsgTime
// are unchanged.
int32_t TRF868ComDrv::GetPacket(int FT, QByteArray &AMsg, uint32_t &AMsgTime)
{
    if (!DrvData)
        return -1;
    Guard g(DrvData->Lock);
    if (DrvData->DrvState != dstOpened)
        return -1;
    if (!ValidFT(FT))
        return -2;
    K5Frame &f = DrvData->FramesBuff[FT];
    if (DrvData->OnlyIdentifyDevice || f.InFrameState != IN_RX)
        return 0;
    AMsg = f.InFrameData;
    AMsgTime = f.InFrameRxTime;
    f.InFrameData.clear();
    f.InFrameState = IN_FREE;
    // Register requests wait while a register answer is held.
    if (FT == FT_S)
        WakeWorker();
    if (!f.InFrameNextData.isEmpty()) {
        // The move runs under the record lock, so the worker's data step cannot handle
        // the same queue at the same time.
        const int32_t queued = int32_t(f.InFrameNextData.size());
        // The slot was emptied just above, so the next queued frame of this type can move in at
        // once instead of waiting for the worker's data step.
        RxPendingFrames(FT);
        return queued;
    }
    return 1;
}

QString TRF868ComDrv::GetStateFramesBuff(int aFT) const
{
    if (!DrvData || !ValidFT(aFT))
        return QString();
    Guard g(DrvData->Lock);
    const K5Frame &f = DrvData->FramesBuff[aFT];
    const uint32_t now = DrvData->LockTime;
    // Times are shown relative to the driver clock, so the past is negative. A change at 1000 seen
    // at 1250 gives "(-250ms)"; seen at 13000 it gives "(-12s)", as seconds are used beyond ten
    // seconds. A stored 0 counts as "no change yet".
    auto age = [now](uint32_t t) -> QString {
        if (t == 0)
            return QStringLiteral("(-)");
        const int32_t diff = int32_t(t - now);
        if (diff < -10000)
            return QStringLiteral("(%1s)").arg(diff / 1000);
        return QStringLiteral("(%1ms)").arg(diff);
    };
    QString s = f.OutFrameTag > 0 ? QStringLiteral("Out(%1):").arg(f.OutFrameTag) : QStringLiteral("Out:");
    s += OutStateText(f.OutFrameState) + age(f.OutFrameLastChange);
    // The order is shortest, last and longest reply time.
    s += QStringLiteral("<%1ms,%2ms,%3ms>").arg(f.OutReplyTimeMin).arg(f.OutReplyTimeLast).arg(f.OutReplyTimeMax);
    s += QStringLiteral(",In:") + InStateText(f.InFrameState);
    if (!f.InFrameNextData.isEmpty())
        s += QStringLiteral("[next:%1B]").arg(f.InFrameNextData.size());
    s += age(f.InFrameLastChange);
    return s;
}

// Unsigned subtraction keeps the age right across a wrap of the driver clock. A slot that has not
// changed yet holds 0, so its age is the clock value itself; 0 is also the answer for an invalid
// type.
uint32_t TRF868ComDrv::GetLastInChangeAge(int aFT) const
{
    if (!DrvData || !ValidFT(aFT))
        return 0;
    Guard g(DrvData->Lock);
    return DrvData->LockTime - DrvData->FramesBuff[aFT].InFrameLastChange;
}

QByteArray TRF868ComDrv::ReadComLog()
{
    if (!DrvData)
        return QByteArray("!");
    Guard g(DrvData->Lock);
    TRF868ComDrvData &d = *DrvData;
    // The indexes count lines and do not wrap at the ring size; only the array position is taken
    // modulo 256. Equal indexes mean that everything has been read.
    if (d.ComLogRdIndex >= d.ComLogWrIndex)
        return QByteArray();
    // Advanced before reading, just as ComLogAdd advances before writing, so the first line of a
    // run lies at position 1 for both.
    d.ComLogRdIndex += 1;
    QByteArray &e = d.ComLogStrings[size_t(d.ComLogRdIndex % kComLogRing)];
    QByteArray line = std::move(e);
    e.clear();
    return line;
}

double TRF868ComDrv::GetLastRxFrameTime() const
{
    if (!DrvData)
        return 0;
    Guard g(DrvData->Lock);
    return DrvData->LastRxFrameTime;
}

uint32_t TRF868ComDrv::GetSniffTime() const
{
    if (!DrvData)
        return 0;
    Guard g(DrvData->Lock);
    return DrvData->SniffTime;
}

QString TRF868ComDrv::ActDrvStateStr() const
{
    if (!DrvData)
        return QStringLiteral("!data lost!");
    return DrvStateToStr(DrvState());
}

void TRF868ComDrv::ComLogAdd(bool toRF, const QByteArray &text)
{
    TRF868ComDrvData &d = *DrvData;
    // The debug log gets every frame, whether or not the communication log is open; the text is
    // the one the communication log shows (key and password bytes of our commands masked).
    qCDebug(lcLink).noquote() << (toRF ? "to radio:" : "from radio:") << QString::fromLatin1(text).trimmed();
    // A full ring drops the new line and keeps the unread ones. At most 255 lines wait, so the
    // writer does not reach a position the reader has yet to take.
    if (!d.ComLogEnabled || d.ComLogWrIndex - d.ComLogRdIndex >= kComLogRing - 1)
        return;
    const double now = Clock().now();
    const double frac = now - double(int64_t(now));
    // The clock value counts days, so its fraction is the time of day: 0.5 becomes 43200000 ms,
    // which is 12:00. Just before midnight the rounding can reach 86400000, which is no valid
    // time; the modulo turns it into 0.
    const QTime t = QTime::fromMSecsSinceStartOfDay(int(frac * 86400000.0 + 0.5) % 86400000);
    QByteArray line = QLocale().toString(t, QLocale::LongFormat).toUtf8();
    line += toRF ? ",ToRF, " : ",ToPC, ";
    line += text;
    d.ComLogWrIndex += 1;
    d.ComLogStrings[size_t(d.ComLogWrIndex % kComLogRing)] = line;
}

// ---------------------------------------------------------------- latency

void TRF868ComDrv::LatencyUpdate(uint32_t d)
{
    TRF868ComDrvData &r = *DrvData;
    if (d == 0) {
        // The assumed worst answer time of the link stays: it is the driver's, not a measurement.
        r.TxLatency = r.TxLatencyMin = r.TxLatencyMax = 0;
        r.TxLatencyCount = r.TxLatencyFloatSUM = r.TxLatencyFloatAVR = 0;
        return;
    }
    r.TxLatency = d;
    r.TxLatencyCount += 1;
    // Zero stands for "no measurement yet", so the first value always becomes the minimum. A
    // measured 0 cannot get here, as it means reset.
    if (r.TxLatencyMin == 0 || d < r.TxLatencyMin)
        r.TxLatencyMin = d;
    if (d > r.TxLatencyMax)
        r.TxLatencyMax = d;
    r.TxLatencyFloatSUM += d;
    // The sum covers the current block of ten measurements and starts again at 0 after each block.
    if (r.TxLatencyCount % 10 == 0) {
        // From the second block on, the old mean weighs 5 and the ten new values 10: a mean of 30
        // and a sum of 450 give (150 + 450) / 15 = 40. The first block has no old mean and gives
        // 450 / 10 = 45.
        if (r.TxLatencyFloatAVR != 0)
            r.TxLatencyFloatAVR = (r.TxLatencyFloatAVR * 5 + r.TxLatencyFloatSUM) / 15;
        else
            r.TxLatencyFloatAVR = r.TxLatencyFloatSUM / 10;
        r.TxLatencyFloatSUM = 0;
    }
}

uint32_t TRF868ComDrv::GetTxLatency(int ResultType) const
{
    if (!DrvData)
        return 0;
    Guard g(DrvData->Lock);
    const TRF868ComDrvData &r = *DrvData;
    switch (ResultType) {
    case 1:
        return r.TxLatencyMin;
    case 2:
        return r.TxLatencyMax;
    case 3:
        return r.TxLatencyHWMax;
    case 4:
        // Weighted towards the worst case: last 20, shortest 10 and longest 30 give (40 + 10 +
        // 150) / 8 = 25.
        return (r.TxLatency * 2 + r.TxLatencyMin + r.TxLatencyMax * 5) / 8;
    case 5: {
        // From ten measurements on, the longest one plus half is used, before that the assumed
        // worst time of the link. The result does not fall below 55: a longest time of 30 gives 45
        // and is raised to 55, while 80 gives 120.
        const uint32_t t = r.TxLatencyCount > 9 ? r.TxLatencyMax * 150 / 100 : r.TxLatencyHWMax;
        return t < kSerialLatencyHWMax ? kSerialLatencyHWMax : t;
    }
    case 6: {
        const uint32_t c = r.TxLatencyCount % 10;
        // Right after a full block the running mean stands alone. This also catches the case
        // without measurements, which answers 0, and keeps the divisions below from dividing by 0.
        if (c == 0)
            return r.TxLatencyFloatAVR;
        // Before the first block of ten there is no running mean to blend with: the mean of the
        // measurements so far is the answer (blending with 0 would halve it).
        if (r.TxLatencyFloatAVR == 0)
            return r.TxLatencyFloatSUM / c;
        // Running mean and unfinished block count half each: after 4 values with sum 200 and a
        // running mean of 40, (160 + 200) / 8 = 45, midway between 40 and 50.
        return (c * r.TxLatencyFloatAVR + r.TxLatencyFloatSUM) / (2 * c);
    }
    default:
        return r.TxLatency;
    }
}
