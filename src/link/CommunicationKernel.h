// The communication kernel: the one object through which the program reaches the transceiver.
// It owns the shared driver record, the three drivers and the worker thread; it opens and
// closes the link by the setup string, hands frames to the driver and takes received ones,
// watches the transceiver, reports the link state and reads the transceiver's identity.
// Everything here runs on the window thread; Tick() is the kernel's timer step: every 10 ms
// while something is under way, at the transceiver watch's period while the link rests open,
// not at all while it rests closed. The worker's notices (frames filed, a state changed) run
// the step at once.
#pragma once

#include "link/Driver.h"
#include "link/SerialDriver.h"
#include "link/TcpDriver.h"
#include "link/DriverThread.h"

#include <QStringList>
#include <array>
#include <atomic>
#include <functional>
#include <memory>

class QObject;
class TFramesNotice;
class QTimer;
class TRF868ComKernel;

// The link knows nothing of the device model: the owner learns whether the link is open and
// which transceiver answers through OnTransceiverState and passes that down to the model.

enum TPcbHWType { phtUnknown, phtPCB, phtUSB, phtGJ417, pht3 };

// Reduced link states reported by OnStatus (they equal the driver states of the same name).
constexpr int32_t LINK_OPENED = dstOpened, LINK_CLOSED = dstClosed, LINK_ERROR = dstError;
constexpr int32_t ERR_NOTHING_TO_CLOSE = -2000;

using TCKStatus = std::function<void(TRF868ComKernel *Sender, TDRVSTATE newState, int32_t errCode)>;
using TCKFrameProcedure =
    std::function<void(TRF868ComKernel *Sender, int FT, const QByteArray &AFrameString, uint32_t AMsgTime)>;
using TOnTx = std::function<void(TRF868ComKernel *Sender, const QString &APacket)>;
using TOnRx = TOnTx;

// What the communication setup dialog hands back (its fields as the user left them).
struct TComSetupChoice {
    QStringList History;   // in: the history to show; out: the dialog's list
    int32_t CFGI = 1;      // in/out: the identifier field
    bool AutoCFGI = false; // in/out: take the identifier from the transceiver
    int Interface = 0;     // out: 1 local (serial), 2 remote (TCP/IP), 0 none
    QString PortField;     // out: the local port entry ("COM 3 - …" or "COM /dev/ttyUSB0 - …")
    QString Address, TcpPort, Note;
};
// Shows the dialog modally; true on OK.
using TSetupDialog = std::function<bool(TComSetupChoice &choice)>;

class TRF868ComKernel {
public:
    TRF868ComKernel();
    ~TRF868ComKernel();
    TRF868ComKernel(const TRF868ComKernel &) = delete;
    TRF868ComKernel &operator=(const TRF868ComKernel &) = delete;

    // --- link (waiting forms, for headless callers) ---
    // Positive: the setup string was valid and the link was started (Opened and OnStatus tell
    // whether it opened); 0 or negative: it was not started.
    int32_t Open(bool ShowStatusForm);
    int32_t Close();
    // --- link (non-waiting forms, for windows): the timer step carries the work on and the
    // outcome arrives through OnStatus ---
    int32_t BeginOpen(bool ShowStatusForm);
    int32_t BeginClose();
    bool Busy() const { return Pending != TPending::None; }

    bool Opened();
    int Setup(int32_t &CFGI, const TSetupDialog &dialog);
    QString GetSetupString() const;
    int32_t SetSetupString(const QString &newSetupStr);
    int32_t GetPort() const;
    int32_t ProcessTimer(int aSleepTime);
    TRF868ComDrv *DriverAccess(int nDrvIndex, int type);
    // The timer step.
    void Tick();
    // Starts the program's timer that calls Tick (needs an event loop); it runs as often as the
    // step has work (TickDueMs).
    void StartTimer();
    // Something the step follows was changed from outside (a field of the kernel set by a
    // window): the timer runs its next step now.
    void KeepTicking();
    // Milliseconds until the step has work: 10 while an open or close is under way, the status
    // window shows, the log lines are read, the link state has changed unreported or a field
    // waits to be handed to the driver; until the transceiver watch's next look while the link
    // rests open; -1 when the link rests closed (the worker's notices wake the step).
    int32_t TickDueMs();
    // The program's timer is running now.
    bool TimerActive() const;
    // A frame type the caller takes itself when the kernel tells OnFramesReady (the message
    // layer's radio frames): the step never hands frames of a claimed type to OnReceipt.
    void ClaimFrameType(int FT, bool claimed);

    // --- packets and state ---
    // ALogCmd: ACmd as the communication log may show it (see TRF868ComDrv::SendPacket).
    int32_t SendPacket(int FT, const QByteArray &ACmd, int32_t ATag, uint32_t ARxTime, const QByteArray &ALogCmd = {});
    int32_t GetPacket(int FT, QByteArray &AMsg, uint32_t &AMsgTime);
    // The radio is free again before the slot's lock time has passed (see TRF868ComDrv::EndSendLock).
    int32_t EndSendLock(int FT);
    int32_t IsRadioLocked();
    TDRVSTATE DrvState() const;
    int32_t ErrCode() const;
    int32_t IsSnifferMode();
    uint32_t GetTxLatency(int ResultType);
    uint32_t GetSniffTime();
    uint32_t GetDrvTime() const;
    int32_t DebugCmd(int nCmd, int nValue);

    // --- transceiver identity (registers; -16 unknown) ---
    int32_t GetCfgByte(int AAddr) const;
    int32_t SetCfgByte(int AAddr, int AData, bool Wait);
    int32_t GetFW() const;
    TPcbHWType GetPcbHwType() const;
    QString GetPcbHwName() const;
    int32_t GetDeviceID() const;
    int32_t GetActiveTCPdevID() const;
    int32_t GetIDNum() const;
    int32_t GetDefaultCFGI();
    int32_t GetMsgMaxLen();

    TRF868ComDrvData &Data() { return DrvData; }
    TRF868ComDrvThread *Thread() const { return DrvThread.get(); }
    int LastReducedState() const { return LastDrvState; }
    int32_t LastReportedError() const { return LastErrCode; }
    // Why the last attempt to reach the interface failed (TRF868ComDrvData::OpenFailure).
    int32_t OpenFailure() const;

    // --- fields ---
    std::array<double, kFrameTypeCount + 1> GetFrameTimes{};
    double MonitorLastTime = 0;
    int32_t LastDrvCFGI = -1;
    int32_t LastDrvMsgMaxLen = 45;
    uint32_t LastDrvSniffTime = 0;
    double LastDrvSniffTimeUpdate = 0;
    QStringList DrvSetupHistory;
    bool OnlyIdentifyDevice = false;
    bool AutoGetPacket = true;
    int32_t MonitorPeriod = 4000;
    bool GoSnifferMode = false;
    bool OnLogDataEnabled = false;
    bool ComDrvStatusVisible = false;
    // Hint for the status window when the transceiver has been silent (" ($xxxx)").
    QString MonitorHint;

    TCKStatus OnStatus;
    TCKFrameProcedure OnReceipt;
    TCKFrameProcedure OnLogData;
    TOnTx OnTx;
    TOnRx OnRx;
    // Called on every timer step and reported change (the status window binds it).
    std::function<void(TRF868ComKernel *)> OnStatusMonitor;
    // Whether the link is open and the connected transceiver's device ID (-1 unknown): told on
    // every change of the link state and on each timer step that reads a different ID.
    std::function<void(TRF868ComKernel *Sender, bool linkOpen, int32_t transceiverID)> OnTransceiverState;
    // Received frames may be waiting: told on the window thread as soon as the worker has filed
    // them or changed the link's state (one notice for all that came meanwhile), so that they
    // are taken without waiting for a timer step; the program's step runs after it.
    std::function<void(TRF868ComKernel *Sender)> OnFramesReady;

private:
    enum class TPending { None, OpenClosing, OpenReleasing, OpenTaking, Opening, Closing, CloseReleasing };

    int ReducedState() const;
    void StatusUpdate();
    void StatusMonitor();
    void PublishTransceiverState(bool linkOpen, int32_t transceiverID);
    void ErrorState(int32_t err);
    TRF868ComDrv *ActiveOrBase() const;
    int32_t PickDriver(TRF868ComDrv *&picked);
    void ProgressPending();
    void SetPending(TPending p, uint32_t timeoutMs);
    void MonitorStep();

    void FramesFiled();
    // The timer's next step as TickDueMs says (the program's timer only).
    void ScheduleTick();
    // Tells the worker thread that the record holds something new for it.
    void WakeWorker();

    std::unique_ptr<QTimer> AutomatTimer;
    bool TimerEnabled = false;
    // StartTimer was called: the timer follows the work from then on.
    bool timerWanted_ = false;
    std::array<bool, kFrameTypeCount + 1> FrameClaimed{};
    // Receives the worker's notices of filed frames on the window thread.
    std::unique_ptr<TFramesNotice> FramesNotice;
    std::atomic<bool> FramesNoticePosted{false};
    TRF868ComDrvData DrvData;
    std::unique_ptr<TRF868ComDrv> Driver;
    std::unique_ptr<TRF868ComDrvSerial> DrvSerial;
    std::unique_ptr<TRF868ComDrvTcpIp> DrvTcpIp;
    std::unique_ptr<TRF868ComDrvThread> DrvThread;
    int LastDrvState = dstNone;
    bool LastPublishedOpen = false;
    int32_t LastPublishedID = -1;
    int32_t LastErrCode = 0;

    TPending Pending = TPending::None;
    uint32_t PendingDeadline = 0;
    TRF868ComDrv *PendingDriver = nullptr;
    int32_t PendingResult = 0;
};
