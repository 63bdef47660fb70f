// The command engine: brings the device model and the real devices into line, one device at
// a time.
//
// It logs in to an element (trying the known passwords in turn), sends one command at a time
// with a 16-bit command counter (CMDI), waits for the matching reply and resends, keeps the
// session alive, reads and writes the device memories segment by segment (memory commands
// 0x98), writes and erases transmitter records, sends object commands (0x94), changes the
// device password and logs out when the session's hold time has passed. What it does next
// follows the state flags of the element's memories, objects, scenes and priorities, which
// the windows set through SetElementState.
//
// Commands leave through RMSendCmd (bound to the message layer's RMSendCmd); replies arrive
// at ProcessMsg (bound to the message layer's OnRMMessage). The 200 ms tick is the public
// ProcessTimerTimer: the program drives it with a QTimer (StartTimer), tests call it directly
// and move the injectable clock. The tick has work only during a session, so the program's
// timer runs only then: it starts when a device is logged in to and stops at the first tick
// after the session ended. Everything runs on the window thread.
//
// Split by topic: CommandEngine.cpp (session, sending, replies, scheduler), MemoryTransfer.cpp
// (memory transfer), ObjectCommands.cpp (object commands), FoundDevices.cpp (devices found by
// search or listening), EngineTexts.cpp (status texts), EngineInfo.cpp (retransmission IDs and
// information lines).
#pragma once

#include "radio/PacketSecurity.h"
#include "radio/Telegram.h"
#include "model/DeviceRefusals.h"
#include "model/Element.h"
#include "model/ElementList.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QTimer;
class TZRF8Kernel;
class TZRF8TxRec;
class TZRF8Object;

enum TLoginState : uint8_t {
    lsDisconnect,
    lsError,
    lsLoginHeslo,
    lsLoginHesloNew,
    lsLogin3,
    lsLoginDefHeslo,
    lsConnect,
    lsLogout
};

enum TOnNextResult : uint8_t { oncNewCmd = 0, oncAuto = 1, oncNone = 2 };

// Kinds of change reported through OnChange.
namespace KernelChange {
constexpr int32_t Session = 1; // login started, logged in, re-login, session ended
constexpr int32_t Memory = 2;  // a memory read completely (or its state read, nothing to read)
constexpr int32_t Objects = 3; // object configurations, scenes or states updated
} // namespace KernelChange

// Telegram families of the engine.
namespace KernelCmd {
constexpr int32_t Session = 0x90;
constexpr int32_t Object = 0x94;
constexpr int32_t Memory = 0x98;
} // namespace KernelCmd

// Session command codes (data byte 0 of family 0x90).
namespace SessionCode {
constexpr uint8_t Login = 0, Logout = 1, KeepAlive = 2, ChangePass = 4, MasterKeyLogin = 7;
}

// Session-state codes of SetElementState.
namespace ElementRq {
constexpr int32_t Recompute = -1, Read = 1, Init = 16, Write = 32, WriteAll = 64, Reconnect = 0xFFFF;
}

// What OBJSendCMD sends for an object (its ACmd); 192-255 are the short commands whose low three
// bits carry the data length.
namespace ObjCmd {
constexpr int32_t Continue = -3;  // the next part of a multi-object answer, at its session address
constexpr int32_t Cached = -2;    // given bytes, or the element's multi-object command cache
constexpr int32_t Typed = -1;     // a command as typed, with its own length byte
constexpr int32_t State = 0;      // the object's state: read, or written with data
constexpr int32_t Scene = 1;      // a scene at the scene address given
constexpr int32_t Config = 2;     // the object's configuration: read, or written with data
constexpr int32_t Priority = 240; // the object's priority: read, or written with one byte
} // namespace ObjCmd

// A scene entry's state byte (bits 31-24) beyond the memory states: the request it waits for.
namespace SceneState {
constexpr uint32_t ReadNext = 0x22; // read at 0x40 + i (after its request at 0x80 + i)
constexpr uint32_t Ask80 = 0x24;    // request at 0x80 + i, then read
constexpr uint32_t AskC0 = 0x26;    // request at 0xC0 + i; an answer with a value marks it to be written
constexpr uint32_t AskE0 = 0x27;    // request at 0xE0 + i without a value
} // namespace SceneState

// Capability bit of the firmware: the device takes multi-object commands.
constexpr uint32_t FW_ABLE_OBJ_MULTI = 0x1000000;

using TKernelOnChange = std::function<void(TZRF8Kernel *Sender, int32_t ChangeType, TZRF8Element *APrvek)>;
// Returns >= 0 when the handler consumed the reply; negative lets the engine process it.
using TKernelOnData = std::function<int32_t(TZRF8Kernel *Sender, TZRF8Element *APrvek, int32_t AResult, uint8_t *Adata,
                                            int32_t ADataLength)>;
using TKernelOnNextCmd = std::function<TOnNextResult(TZRF8Element *APrvek)>;
using TKernelSend = std::function<int32_t(PZRF8Message AMsg)>;

class TZRF8Kernel {
public:
    static constexpr int32_t kRqSize = 51;
    static constexpr int32_t kTimerMs = 200;
    static constexpr int32_t kKeepAliveMs = 20000;
    static constexpr int32_t kSendAttempts = 3;

    explicit TZRF8Kernel(const QString &ExeName = QString());
    ~TZRF8Kernel();
    TZRF8Kernel(const TZRF8Kernel &) = delete;
    TZRF8Kernel &operator=(const TZRF8Kernel &) = delete;

    // ---- Timer ----
    // The program's QTimer calling ProcessTimerTimer (needs an event loop); it runs while a
    // session is open (LastPrvek), and waits stopped otherwise.
    void StartTimer();
    void StopTimer();
    // The program's timer is running now (it is wanted and there is a session).
    bool TimerActive() const;
    // The tick.
    void ProcessTimerTimer();
    // Work was left for the devices: when the session's device is connected and waits for no
    // answer, its next command goes now, as the next tick would send it.
    void WorkLeft();
    int32_t TimerTag = kTimerMs;      // wanted interval
    int32_t TimerInterval = kTimerMs; // interval in force (a reply handler may ask 10 ms once)
    bool TimerEnabled = true;

    // ---- Fields ----
    TZRF8Element *LastPrvek = nullptr;
    TZRF8TxRec *LastRec = nullptr;
    TZRF8Object *LastObj = nullptr;
    int32_t LastMemActive = -1;
    TLoginState LoginState = lsDisconnect;
    uint16_t LastCMDI = 0;
    bool AutoLogout = true;
    TZRF8Message LastCmdMsg;
    double LastCMDTime = 0;       // TDateTime
    uint32_t LastCMDTimeMs = 0;   // the same moment on the millisecond clock
    int32_t LastCMDReplyTime = 0; // ms; 0 = nothing outstanding
    int32_t LastCMDAtt = 0;
    int32_t LastErrNoBaseIDCount = 0;
    int32_t RqMsgType = 0;
    uint8_t RqData[kRqSize] = {};
    int32_t RqDataLength = 0;
    uint8_t AnsData[kRqSize] = {};
    int32_t AnsDataLength = 0;
    int32_t MsgMaxLen = 45;
    QString DefaultPass;
    int32_t DefaultRouteMode = 0;
    TZRF8ROUTEIDS DefaultRoute;

    TKernelOnChange OnChange;
    TKernelOnData OnData;
    TKernelOnNextCmd OnNextCmd;
    TKernelSend RMSendCmd;

    // ---- Session ----
    int32_t SetElementState(TZRF8Element *APrvek, int32_t NewState, bool AutoLogin);
    int32_t GetElementState(TZRF8Element *APrvek, bool AutoLogin) { return SetElementState(APrvek, -1, AutoLogin); }
    static int32_t ElementStateTransform(int32_t state, int32_t NewState);
    int32_t Login(TZRF8Element *APrvek, bool AAutoLogout);
    int32_t Logout(TZRF8Element *APrvek);
    int32_t ChangePass(TZRF8Element *APrvek, const QString &OldPass, const QString &NewPass);
    int32_t SendDbgCmd(TZRF8Element *APrvek, int32_t AMsgType, const uint8_t *AData, int32_t ADataLength);
    int32_t SetLastPrvek(TZRF8Element *APrvek);
    int32_t ClearLastPrvek(TCMDIState ACMDIState);
    TZRF8Element *GetLastPrvek() const { return LastPrvek; }
    bool Connected() const { return LoginState == lsConnect; }
    int32_t NextCmd(TZRF8Element *APrvek);
    int32_t SendCmd();
    void ProcessMsg(void *Sender, PZRF8Message AMsg);

    // ---- Memory transfer (MemoryTransfer.cpp) ----
    TZRF8Mem *GetMemPtr(TZRF8Element *APrvek, int32_t MemID);
    int32_t ReadMem(TZRF8Element *APrvek, int32_t MemID);
    int32_t ReadMemState(TZRF8Element *APrvek, int32_t MemID);
    int32_t ReadMemSegment(TZRF8Element *APrvek, int32_t MemID, int32_t SAddr, int32_t DataSize);
    int32_t WriteMem(TZRF8Element *APrvek, int32_t MemID);
    int32_t WriteMemSegment(TZRF8Element *APrvek, int32_t MemID, int32_t SAddr, int32_t DataSize,
                            int32_t FillByte = -1);
    int32_t EraseMem(TZRF8Element *APrvek, int32_t MemID);
    int32_t WriteTxRec(TZRF8Element *APrvek, TZRF8TxRec *TxRec, int32_t AOffset);
    int32_t EraseTxRec(TZRF8Element *APrvek, TZRF8TxRec *TxRec);
    int32_t EraseAllTxRec(TZRF8Element *APrvek) { return EraseMem(APrvek, MemID::Tx); }
    TOnNextResult ProcessNextCmdTxRec(TZRF8Element *APrvek, TZRF8TxRec *ATxRec);
    void ProcessOnMemDataNextTx(TZRF8Element *APrvek, TZRF8TxRec *ATxRec);
    void MemReplyProcess(TZRF8Element *APrvek, int32_t AType, const uint8_t *AData, int32_t ALength, int32_t AStatus);
    void MemReadDone(TZRF8Element *APrvek, TZRF8Mem *AMem, int32_t AFlag);
    // Bytes of a memory to transfer (the used size for structured images).
    int32_t MemTransferSize(TZRF8Mem *AMem);

    // ---- Object commands (ObjectCommands.cpp) ----
    int32_t OBJSendCMD(TZRF8Object *AObj, int32_t ACmd, const uint8_t *AMem, int32_t SAddr, int32_t ALength);
    int32_t OBJRead(TZRF8Object *AObj);
    void ObjReplyProcess(TZRF8Object *AObj, int32_t AType, const uint8_t *AData, int32_t ALength, int32_t AStatus);
    int32_t ObjMultiReplyProcess(TZRF8Element *APrvek);
    void ObjReplyData(TZRF8Object *AObj, int32_t AStatus, const uint8_t *ACmd, int32_t ACmdLength,
                      const uint8_t *AReply, int32_t AReplyLength);
    // Object work of the scheduler: oncNewCmd when a request was queued.
    TOnNextResult NextObjCmd(TZRF8Element *APrvek);
    void ObjMultiAbandon(TZRF8Element *APrvek);
    static bool ObjMultiAble(const TZRF8Element *APrvek);

    // ---- Found devices (FoundDevices.cpp) ----
    // A device found by a search, heard while listening, or named by the user (no message,
    // AMsgType -1): its element of the project, made from the catalogue and added to the project
    // when the project lacks it. A search answer (0x85) also sets base byte 26 and, for a search
    // result, the route the answer took; every search answer and device telegram (types 0-14)
    // goes into the element's signal-strength history. Null for an ID outside the radio system
    // (the end notice of a search included), without an open project, or when the catalogue
    // makes no element of it. Bound to the message layer's OnSearchFound.
    TZRF8Element *NewIDProcess(void *Sender, int32_t AID, uint8_t ARSSI, PZRF8Message AMsg, int32_t AMsgType);
    // Devices that answered a search although the catalogue makes no element of them (a type
    // only a catalogue file knows, the file missing): each ID once, in the order they answered,
    // logged when first heard, so the search can tell the user instead of leaving them out
    // without a word. The search tab empties it when a new search starts.
    std::vector<int32_t> UnknownTypeAnswers;
    // Devices that answered a search or were heard while listening although the project holds
    // them already: the search lists only what the project lacks, so without these a search or
    // listening that hears only project devices would show "Found: 0" without a word. Each ID
    // once, in the order heard; the search tab empties it when a search or listening starts.
    std::vector<int32_t> ProjectAnswers;
    // A transmitter named by its ID as if it had been heard on air (the listening window's
    // developer item): a device of the project or one already heard stays as it is, one found
    // by a search or replaced is marked heard, an unknown ID becomes a heard device when the
    // catalogue makes a transmitter of it. Null without an open project or for an ID that
    // names no transmitter.
    TZRF8Element *HeardIDProcess(int32_t AID);

    // ---- Helpers and texts (EngineTexts.cpp) ----
    // The open project's element list (null without a project).
    TZRF8Element *PrvniPrvek() const;
    TZRF8Object *HledejID(int32_t AID) const;
    TZRF8Element *HledejElementID(int32_t AID) const;
    static void ArrayClear(TZRF8Elements &AList, TACType acType) { AList.ArrayClear(acType); }
    int32_t GetMaxMessageLen(const TZRF8Element *APrvek) const;
    static QString IDToStr(int32_t AID);
    static bool ShodaID(int32_t AID, int32_t BID) { return (AID & 0xFFFFFF) == (BID & 0xFFFFFF); }
    QString GetElementInfoString(TZRF8Element *APrvek, int32_t AMode);
    static QString LoginStateName(TLoginState s);
    static QString FloatToTimeStr(double TimeF);
    QString MemStateToStr(int32_t AState) const;

    // ---- Retransmission IDs and information lines (EngineInfo.cpp) ----
    // The active retransmission word of a device (base-memory bytes 29-31 as one word), with
    // the factory choice filled in from the device ID; 0 when the word is not active.
    static int32_t GetRetrID(int32_t ARetrSet, int32_t ADeviceID);
    // "RT2 0x" + the group (4 hex digits) + " [0]", " [1]", " [2]" or " [-]" for the
    // retransmitter; "-" for no active retransmission.
    static QString GetRetrIDText(int32_t ARetrID);
    // Developer lines about an element and an object, appended to AMemo.
    void GetElementInfo(TZRF8Element *APrvek, QStringList &AMemo);
    static void GetObjInfo(TZRF8Object *AObj, QStringList &AMemo);

private:
    void TickStep();
    // The steps of SendCmd.
    bool SessionRequestTelegram(TZRF8Element *e, uint8_t *d, int32_t &L, uint8_t &type, TPassBytes &pass);
    void LoginTelegram(TZRF8Element *e, uint8_t *d, int32_t &L, uint8_t &type, TPassBytes &pass, uint16_t &cmdi);
    bool RouteCommand(TZRF8Element *e, TZRF8Message &m, int32_t L);
    bool MemRequestGate(TZRF8Element *APrvek, int32_t MemID);
    void QueueRequest(int32_t type, const uint8_t *data, int32_t len);
    // The queued request goes to the device: a write or erasure of its link table is stamped as
    // reaching it, whether or not its answer comes back.
    void NoteTxChangeSent(const TZRF8Element *APrvek) const;
    int32_t SegmentCode(TZRF8Element *APrvek, TZRF8Mem *mem, int32_t addr, int32_t k) const;
    int32_t SegmentStore(TZRF8Element *APrvek, TZRF8Mem *mem, const uint8_t *AData, int32_t ALength);
    bool StoreReadSegment(TZRF8Element *APrvek, TZRF8Mem *mem, const uint8_t *AData, int32_t ALength, int32_t addr);
    void FinishRead(TZRF8Element *APrvek, TZRF8Mem *mem);
    void ContinueRead(TZRF8Element *APrvek, TZRF8Mem *mem);
    // The answers of MemReplyProcess that take more than a few steps, one per operation.
    void MemStateReply(TZRF8Element *APrvek, TZRF8Mem *mem, int32_t memID, const uint8_t *AData, int32_t ALength,
                       bool err);
    void MemReadUsedReply(TZRF8Element *APrvek, TZRF8Mem *mem, int32_t memID, const uint8_t *AData, int32_t ALength,
                          int32_t AStatus, int32_t addr);
    void MemEraseRecReply(TZRF8Element *APrvek, TZRF8TxRec *rec, int32_t memID, int32_t AStatus, int32_t addr);
    void MemWriteReply(TZRF8Element *APrvek, TZRF8Mem *mem, int32_t memID, TZRF8TxRec *rec, const uint8_t *AData,
                       int32_t ALength, int32_t AStatus, int32_t segEnd);
    void EndSession(TCMDIState state);
    void SetCmdError(TZRF8Element *APrvek, TCMDIState state, const QString &detail);
    void SessionFailed();
    void LogoutNow();
    void WarnFirstPassword(TZRF8Element *APrvek);
    bool MsgFromElement(const TZRF8Message *AMsg) const;
    static bool IsErrorState(TCMDIState s);
    void SlaveBusAnswer(TZRF8Object *AObj, const uint8_t *ACmd, int32_t ACmdLength, const uint8_t *p, int32_t n);
    // After a refused state command or joint command: the object's state read again, its command
    // buffers emptied (the refused command is over).
    void StateReadAfterRefusal(TZRF8Object *AObj);
    // The steps of ProcessMsg (a reply of the session's device), in the order they are taken.
    bool IsSessionReply(const TZRF8Element *e, const TZRF8Message *AMsg) const;
    void DecryptUnderCommandPass(TZRF8Message *AMsg);
    bool NoBaseIDRepeated(TZRF8Element *e, const uint8_t *d);
    void AcceptedReply(TZRF8Element *e, const TZRF8Message *AMsg);
    void FollowCounterBeforeLogout(uint16_t c, bool loginAnswer);
    bool LoginAccepted(TZRF8Element *e, uint16_t c);
    bool SessionAnswer(TZRF8Element *e, const TZRF8Message *AMsg);
    void PasswordChangeAsked(TZRF8Element *e);
    bool CommandAnswer(TZRF8Element *e, const TZRF8Message *AMsg);
    void SendAfterReply(TZRF8Element *e, bool loginDone);
    void RefusedReply(TZRF8Element *e, const uint8_t *d);
    void SecurityRefused(TZRF8Element *e);

    // Starts the program's timer when it is wanted and a session is open.
    void TimerFollowSession();

    std::unique_ptr<QTimer> timer_;
    // StartTimer was called and StopTimer not since.
    bool timerWanted_ = false;
    bool inTick_ = false;
    bool firstPassWarned_ = false;
    // Since when (millisecond clock, 0 = not) the link has refused the session's command.
    uint32_t linkDownSinceMs_ = 0;
};
