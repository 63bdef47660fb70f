// Transceiver driver base: the shared driver-data record, the ASCII frame protocol (scanner,
// checker, dispatcher), the send and receive slots per frame type with their retries and
// time-outs, control answers, the configuration-register logic, the communication log ring,
// latency statistics and the driver clock. The transport (serial port, TCP client) is added by
// the subclasses; the worker thread runs the steps, the communication kernel talks to the
// record from the window thread.
//
// Threading: every field of TRF868ComDrvData is guarded by its one recursive mutex `Lock`.
// The public operations below take it themselves; the protected helpers expect it held.
// Blocking transport calls (TCP connect) release it; pauses a step asks for are taken by the
// worker after the step, outside the lock (see TakePendingPause).
#pragma once

#include <QByteArray>
#include <QString>
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>

enum TDRVSTATE : int32_t {
    dstNone,
    dstCreated,
    dstOpening,
    dstIdentifying,
    dstOpened,
    dstClosing,
    dstClosed,
    dstError,
    dstTerminated
};

// Frame types by 1-based index: "S" registers, "*" radio telegrams, the others unused.
constexpr int kFrameTypeCount = 7;
constexpr const char *kFrameTypeChars = "SM*#<>}";
constexpr int FT_S = 1;
constexpr int FT_RADIO = 3;

// Send slot states.
constexpr int32_t OUT_OFF = -1, OUT_FREE = 0, OUT_WAIT = 1, OUT_SEND = 2, OUT_BUSY = 3, OUT_LOCK = 4;
// Receive slot states.
constexpr int32_t IN_OFF = -1, IN_FREE = 0, IN_RX = 10;

// Protocol limits and times (ms unless stated).
constexpr int32_t kSendTries = 5;    // transmissions of one queued frame
constexpr int kRxQueueMax = 254;     // characters queued behind a full receive slot
constexpr int kRxBufFillLimit = 253; // bytes are appended while RxBuf holds at most this
constexpr int kScanOverflow = 251;   // scanner drops text without ":" or CR at this size
constexpr int kScanDropChunk = 250;
constexpr int kMaxDataHex = 250;          // 125 payload bytes
constexpr uint32_t kControlAnswerMs = 40; // deadline of a control answer (wall clock)
constexpr uint32_t kBusyRetryMs = 100;
constexpr int kControlRepeatDrop = 6;        // the seventh identical non-"." answer is dropped
constexpr uint32_t kControlLatencyGate = 50; // no control answers above this mean latency
constexpr uint32_t kSerialLatencyHWMax = 55;
constexpr uint32_t kTcpLatencyHWMax = 3000;
constexpr uint32_t kIoFailurePauseMs = 100;
constexpr uint32_t kReopenPauseMs = 1000;
constexpr int kComLogRing = 256;
constexpr uint32_t kRegisterLockMs = 200; // lock time of an "S" request

// Register tables.
constexpr int kRegCount = 24; // registers 0..23; index -1 is the all-registers entry
constexpr int32_t REG_UNKNOWN = -16;
constexpr int32_t RQ_NONE = -128;
constexpr int32_t RQ_READ = -1;
constexpr int REG_ALL = -1; // table entry of the all-registers read (FF)

// Reasons of TRF868ComDrvData::OpenFailure beside the system's error numbers.
constexpr int32_t LINK_OS_NO_ADDRESS = -1; // the address is not known (name resolution failed)
constexpr int32_t LINK_OS_BAD_PORT = -2;   // the TCP port is outside 1-65535

// Error codes of the link.
constexpr int32_t ERR_SETUP = -1, ERR_CREATE = -2, ERR_NOIDENT = -3, ERR_PIPE_DISABLED = -4, ERR_LOST = -5,
                  ERR_NODATA = -1000, ERR_NOTHREAD = -1001, ERR_OPEN_TIMEOUT = -1002, ERR_CLOSE_TIMEOUT = -1003,
                  ERR_BUILD = -1002, ERR_WRITE = -1003;

// One frame type's pair of slots.
struct K5Frame {
    QByteArray OutFrameData; // payload hex to send
    // The payload as the communication log shows it, with key and password bytes masked by the
    // sender; empty when the log may show the payload as sent.
    QByteArray OutFrameLogData;
    int32_t OutFrameState = OUT_FREE;
    uint32_t OutFrameLastChange = 0;
    uint32_t OutFrameRxTime = 0; // lock time after the "." answer
    int32_t OutFrameCounter = 0; // transmissions left
    int32_t OutFrameTag = 0;
    int32_t OutReplyTimeMax = 0;
    int32_t OutReplyTimeMin = 0; // 0 = none yet
    int32_t OutReplyTimeLast = 0;
    QByteArray InFrameData; // payload hex of the received frame
    int32_t InFrameState = IN_FREE;
    uint32_t InFrameLastChange = 0;
    uint32_t InFrameRxTime = 0;
    QByteArray InFrameNextData; // whole raw frames queued while the slot was full
    double ControlRqTime = 0;   // wall-clock deadline of the pending control answer
    char ControlFrame = ' ';
    int32_t ControlCounter = 0;
};

// The record shared by all drivers of one kernel, the worker thread and the window side.
struct TRF868ComDrvData {
    mutable std::recursive_mutex Lock;

    int32_t DrvType = -1;
    QByteArray DrvSetupString;
    bool OnlyIdentifyDevice = false;
    bool GoOpen = false;
    bool GoClose = false;
    bool GoReopen = false;
    bool GoSnifferMode = false;
    bool DisableControlFrame = false;
    char AddFillers = 0;
    TDRVSTATE DrvState = dstNone;
    int32_t ErrCode = 0;
    double OpenTime = 0;
    uint32_t LockTime = 0; // the driver clock
    uint32_t SniffTime = 0;
    std::array<K5Frame, kFrameTypeCount + 1> FramesBuff{}; // entries 1..7
    uint32_t TxDisabledTime = 0;
    QByteArray RxBuf;
    double LastRxFrameTime = 0;
    int32_t RxFrameCount = 0;
    uint32_t TxLatency = 0;
    uint32_t TxLatencyMin = 0;
    uint32_t TxLatencyMax = 0;
    uint32_t TxLatencyHWMax = kSerialLatencyHWMax;
    uint32_t TxLatencyCount = 0;
    uint32_t TxLatencyFloatSUM = 0;
    uint32_t TxLatencyFloatAVR = 0;
    std::array<int32_t, kRegCount + 1> SetBuff{}; // entry r + 1 holds register r (-1..23)
    std::array<int32_t, kRegCount + 1> SetBuffRq{};
    uint32_t Loops = 0;
    bool ComLogEnabled = false;
    std::array<QByteArray, kComLogRing> ComLogStrings;
    int32_t ComLogWrIndex = 0;
    int32_t ComLogRdIndex = 0;
    // Told by the worker (lock held) when its data step has filed received frames, so that the
    // window side takes them at once rather than at its next poll; it must only post, never wait.
    std::function<void()> OnFramesFiled;
    // Told by the worker (lock held) when a cycle changed the link's state or error, so that the
    // window side reports it without polling for it; it must only post, never wait.
    std::function<void()> OnStateChanged;
    // Wakes the worker from its sleep (the window side has put something in the record for it:
    // an open or close, a frame to send, a register request); may be called with the lock held.
    std::function<void()> OnWake;
    // Why the last attempt to reach the interface failed: the system's error number (ECONNREFUSED,
    // ETIMEDOUT, EHOSTUNREACH...), or one of the LINK_OS_* codes; 0 none known.
    int32_t OpenFailure = 0;

    int32_t &Reg(int r) { return SetBuff[size_t(r + 1)]; }
    int32_t Reg(int r) const { return SetBuff[size_t(r + 1)]; }
    int32_t &RegRq(int r) { return SetBuffRq[size_t(r + 1)]; }
    int32_t RegRq(int r) const { return SetBuffRq[size_t(r + 1)]; }
};

// Text of a driver state; "?" for values outside the enumeration.
QString DrvStateToStr(int32_t aDrvState);
// Step codes of the progress word: each driver step stores where it is in the low byte of
// TRF868ComDrvData::Loops (SetStep), so the status monitor shows where the worker thread was.
// The bits above count the cycles, kStepCycle a cycle.
constexpr uint32_t kStepCycle = 256;
enum TDrvStep : int {
    stepLockBase = 1,
    stepLockPrepare = 2,
    stepLockReturn = 7,
    stepUnlockFreeInterface = 8,
    stepUnlockChild = 9,
    stepUnlockBase = 14,
    stepUnlockReturn = 15,
    stepWakeUpBase = 16,
    stepWakeUpChild = 17,
    stepWakeUpGoClose = 18,
    stepWakeUpClosing = 19,
    stepWakeUpClosed = 20,
    stepWakeUpGoOpen = 21,
    stepWakeUpInterfaceCreated = 22,
    stepWakeUpGoOpenClear = 23,
    stepWakeUpIdentify = 24,
    stepWakeUpReturn = 31,
    stepFreeInterface = 32,
    stepFreeRtsOff = 33,
    stepFreeClearError = 34,
    stepFreeFree = 35,
    stepFreeOK = 36,
    stepFreeExcept = 45,
    stepFreeConLost = 46,
    stepCreateInterface = 48,
    stepCreateCheckSetup = 49,
    stepCreateConnection = 50,
    stepCreateOK = 51,
    stepCreateInvalidSetup = 56,
    stepCreateExcept = 61,
    stepCreateNotOpen = 62,
    stepRxBase = 64,
    stepRxChild = 65,
    stepRxReadData = 66,
    stepRxReadNewData = 67,
    stepRxReadError = 78,
    stepRxReturn = 79,
    // The scanner's branches (codes without text).
    stepScanLoop = 81,
    stepScanDropToNextColon = 82,
    stepScanFrame = 83,
    stepScanOverflowAtColon = 84,
    stepScanDropToColon = 85,
    stepScanDropToCr = 86,
    stepScanOverflow = 87,
    stepScanReturn = 91,
    stepDelayToReopen = 95,
    stepDataBase = 96,
    stepDataRxPendingFrames = 97,
    stepDataRxAnalyse = 98,
    stepDataRxNewFrames = 99,
    stepDataFramesProcess = 100,
    stepDataSetBuffProcess = 101,
    stepDataChild = 104,
    stepDataReturn = 111,
    stepTxBase = 112,
    stepTxChild = 113,
    stepTxCheckCtrlRq = 114,
    stepTxCtrl = 115,
    stepTxCheckData = 116,
    stepTxData = 117,
    stepTxReturn = 127,
    stepSendCtrl = 128,
    stepSendCtrlDisabled = 129,
    stepSendCtrlCompiled = 130,
    stepSendData = 144,
    stepSendDataInvalid = 145,
    stepSendDataCompiled = 146,
    stepSendDataExcept = 147,
    stepSendBegin = 152,
    stepSendEnd = 153,
    stepSendExcept = 158,
    stepSendReturn = 159,
    stepSyncBase = 176,
    stepSyncChild = 177,
    stepSyncReturn = 191,
    stepSleepBase = 224,
    stepSleepChild = 225,
    stepSleepReturn = 239,
};

// Text of a step code of the progress word (empty for codes without text).
QString StepCodeText(int code);
// The hex pair at 1-based position pos and pos + 1; -1 when missing or not hex.
int HexByteAt(const QByteArray &text, int pos);
QByteArray ByteToHex(int b);
// Frame format check on a raw frame (CR included): 0 valid data frame, 1..255 control frame
// character, >= 256 not a frame, -1 checksum or hex error, -2 .. -4 malformed.
int CheckFrame(const QByteArray &frame);
// Whether a character may be sent as filler.
bool IsValidFiller(int code);
// Text of a send or receive slot state ("[FREE]" …).
QString OutStateText(int32_t state);
QString InStateText(int32_t state);

class TRF868ComDrv {
public:
    TRF868ComDrv(TRF868ComDrvData *aDrvData, int32_t nDrvIndex);
    virtual ~TRF868ComDrv();
    TRF868ComDrv(const TRF868ComDrv &) = delete;
    TRF868ComDrv &operator=(const TRF868ComDrv &) = delete;

    // --- the steps, in slot order; run by the worker thread ---
    // Called first for every received frame; may change or empty it. Lock held.
    virtual int32_t DrvRxFrameHook(QByteArray &frame);
    virtual bool DrvLock();
    virtual bool DrvUnlock();
    virtual void DrvWakeUpProcess(uint32_t lastSleepTime);
    virtual void DrvRxProcess();
    virtual void DrvDataProcess();
    virtual void DrvTxProcess();
    virtual bool DrvSyncRequest();
    virtual void DrvSyncProcess();
    virtual uint32_t DrvSleepProcess(uint32_t SleepTime);
    // > 0 the setup string is this driver's and valid; < 0 its and invalid; 0 not its.
    virtual int32_t VerifyDrvSetup();
    virtual void Opened();
    virtual const void *GetInterfaceAddress() const;

    // --- operations for the window side (each takes the record lock) ---
    void Init(int32_t mode);
    int32_t SetNewDrvState(TDRVSTATE nDrvState, int32_t nErrCode);
    TDRVSTATE DrvState() const;
    int32_t ErrCode() const;
    int32_t Open(bool WaitToDrvState);
    int32_t Close(bool WaitToDrvState);
    int32_t IsSnifferMode() const;
    int32_t IsRadioLocked() const;
    // FT outside 1..7 is refused with -2.
    // ALogCmd, when given, is ACmd as the communication log may show it (same length, secrets
    // masked); the log never sees ACmd itself then.
    int32_t SendPacket(int FT, const QByteArray &ACmd, int32_t ATag, uint32_t ARxTime, const QByteArray &ALogCmd = {});
    int32_t SendingState(int FT) const;
    // Ends the slot's lock time early (the radio is known to be free again: the device answered
    // the telegram); 1 when the slot was locked, 0 when not.
    int32_t EndSendLock(int FT);
    int32_t GetPacket(int FT, QByteArray &AMsg, uint32_t &AMsgTime);
    QString GetStateFramesBuff(int aFT) const;
    uint32_t GetLastInChangeAge(int aFT) const;
    QByteArray ReadComLog();
    double GetLastRxFrameTime() const;
    uint32_t GetSniffTime() const;
    uint32_t GetTxLatency(int ResultType) const;
    QString ActDrvStateStr() const;
    static void DrvDataInitFrames(TRF868ComDrvData *pDrvData);
    static void DrvDataInitSetBuff(TRF868ComDrvData *pDrvData, int SetRead);

    bool ThreadHolds() const { return FThreadLock.load(std::memory_order_acquire); }
    TRF868ComDrvData *Data() const { return DrvData; }
    int32_t Index() const { return DrvIndex; }

    // Milliseconds until a data frame that waits to be written is no longer held back by the
    // line time of the last frame written; 0 when none waits or nothing holds it.
    uint32_t DataHeldBackMs() const;

    // Whether the worker may sleep until something happens instead of cycling: nothing to
    // write, to answer, to file or to ask, and the link open and resting. Then
    // only a byte from the transceiver (on WaitHandle), a wake from the window side or a time
    // the driver waits for (dueMs, -1 none) needs a cycle.
    struct TQuiet {
        bool quiet = false;
        int32_t dueMs = -1;
        int fd = -1;
    };
    virtual TQuiet QuietWait() const;
    // The descriptor that becomes readable when the transceiver sends; -1 when there is none
    // to wait on (the worker then keeps cycling while a link is open).
    virtual int WaitHandle() const { return -1; }

    // Pause a step asked for (I/O failure, reopen); the worker sleeps it after the step,
    // outside the lock, and advances the driver clock by it.
    uint32_t TakePendingPause();
    void AdvanceDriverClock(uint32_t ms);

    int32_t Tag = 0;

protected:
    // Transport hooks of the concrete drivers. Lock held.
    virtual int32_t CreateInterface();
    virtual int32_t FreeInterface();
    virtual int32_t SendToInterface(int FT, bool control);

    // The open/close handling of the wake-up step, shared by the concrete drivers.
    void WakeUpOpenClose();
    // Lets the interface go and leaves the closed or error state (DrvUnlock of the subclasses).
    void UnlockFreeInterface();

    // Scanner, checker, dispatcher.
    int RxAnalyse();
    int RxPendingFrames(int FT);
    int ProcessRxFrame(QByteArray frame);
    void ControlAnswerReceived(K5Frame &f, int ft, int check);
    void QueueControlAnswer(int FT, char ch);
    void FramesProcess();
    void DelayToReopen();
    int CheckTxCtrlRq() const;
    int CheckTxData(int n) const;
    void LatencyUpdate(uint32_t d);
    void ComLogAdd(bool toRF, const QByteArray &text);
    void SetStep(TDrvStep code);
    void SetStepAndPause(TDrvStep code, uint32_t ms);
    // Received bytes are read while RxBuf has room (RxRoom() > 0) and appended whole,
    // a zero byte as "^0".
    int RxRoom() const;
    void AppendRx(const char *bytes, int n);
    // Builds the frame to write (rules shared by both drivers): 0 held back or nothing to write,
    // 1 control answer dropped without writing, -2/-3 data not buildable; > 0 frame ready in out
    // (filler included). Updates the slot, the hold-back time.
    // Builds the next frame of slot FT into out; logOut gets the frame as the communication log
    // shows it when that differs from out (a payload with masked secrets), else it is left empty.
    int BuildFrame(int FT, bool control, QByteArray &out, QByteArray &logOut);

    // Register logic.
    int RegisterReport(const QByteArray &payloadHex); // 1 used up during identification
    void RegisterRejected();
    void SetBuffProcess();
    void QueueRegisterRequest(const QByteArray &payloadHex);

    bool Holds(TDRVSTATE s) const { return DrvData && DrvData->DrvState == s; }
    // Wakes the worker (DrvData->OnWake).
    void WakeWorker() const;
    bool Active() const { return Holds(dstIdentifying) || Holds(dstOpened); }

    std::atomic<bool> FThreadLock{false};
    TRF868ComDrvData *DrvData;
    int32_t DrvIndex;
    uint32_t PendingPause = 0;
};

// A byte stream under a concrete driver: the serial port or the TCP client, or an in-memory
// stream in tests. Used only by the worker thread.
class TByteLink {
public:
    virtual ~TByteLink() = default;
    // Bytes waiting to be read; negative when asking failed.
    virtual int InQueue() = 0;
    // Reads what is waiting, at most max bytes, without blocking; negative on failure.
    virtual int Read(char *buf, int max) = 0;
    // Writes the bytes (bounded by the link's write time-out); the count written, negative
    // on failure.
    virtual int Write(const char *buf, int n) = 0;
    virtual bool Connected() { return true; }
    // The descriptor to wait on for bytes to read; -1 when there is none.
    virtual int WaitHandle() const { return -1; }
    virtual void ClearInBuffer() {}
    virtual void ClearOutBuffer() {}
    // Modem lines; a link without them (a pseudo-terminal) reports false, which is no error.
    virtual bool SetRTS(bool) { return false; }
    virtual bool SetDTR(bool) { return false; }
};
