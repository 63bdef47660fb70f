// The message layer: between the communication kernel, which moves hex frames to and from the
// transceiver, and the rest of the program.
//
// Every 10 ms while it has work (RxTimerTimer, driven by a QTimer in the program and called
// directly by tests) it takes up to five received telegrams of frame type "*", decodes each into a TZRF8Message and
// hands it on: to the search, listening and signal-strength detection, to the command engine
// when it answers the outstanding command (OnRMMessage), and to the main window's OnNewMessage.
// It sends compiled telegrams through the kernel's "*" slot and watches the one outstanding
// command of the command engine:
//   10 RQ -> 11 COMP -> 21 TRANSF (20 TOSEND while the slot is busy, sent again each tick)
//     -> 30 SENDED when the transceiver reports it heard on air -> 40 REPLIED when answered,
//   or -20 DRVOFF! (the kernel refused the frame), -22 TXLOST! (not heard on air within the
//   kernel's transmit latency plus ReplyTimeout, wall-clock time), -30 NOREPLY! (no answer
//   within ReplyTimeout transceiver milliseconds after it was heard on air). A failed command
//   itself reaches OnRMMessage.
//
// The telegram bytes are the codec's (radio/Telegram.h); this layer supplies its context
// (longest telegram, effective CFGI, the outstanding command) and dispatches what it decoded.
//
// Search, listening and detection (Search.cpp):
//   - an active search sends the search command 0x84 in rounds; answers 0x85 count only after
//     the search's own command has been heard on air (State 2), and each reaches OnSearchFound;
//     the end of a search is announced once by OnSearchFound(nullptr, 0, 0, nullptr, -1);
//   - listening reports devices whose ordinary telegrams are heard (SearchListenMode);
//   - the signal-strength detection sends 0xC0 along up to four devices and collects the 5 x 5
//     matrix of strengths in Detect.
//
// Everything runs on the window thread. No exception leaves the layer: exceptions thrown by
// event handlers are caught, counted in ExceptCount and reported through OnBug.
#pragma once

#include "radio/Telegram.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QTimer;
class TRF868ComKernel;
class TRF868SnifferKernel;
class TZRF8Element;

// Search parameters (SearchSetup).
struct TSearchParams {
    int32_t State = 0;  // 0 idle, 1 command sent, 2 answer window open
    double EndTime = 0; // when the current state ends (TDateTime)
    int32_t SearchRound = 0;
    int32_t SearchMode = 0; // 0 default, 1 all devices, 2 one device, 3 detection search
    int32_t SearchRoundCount = 0;
    int32_t SearchInterfaceID = 0; // an ID searched alone in the last round, 0 none
    uint8_t RSIB = 6;              // answer slots: 2^(RSIB+1)
    uint8_t StartTime = 20;        // ms before the first slot
    bool bRNDSI = true;            // devices pick a random slot
    bool bCLRHIDE = true;          // devices forget that they already answered
    uint8_t RSTIME = 10;           // ms per slot
    int32_t IDA = 0;               // ID mask
    int32_t IDB = 0;               // ID bits
    uint8_t RQDG = 0;
    TZRF8ROUTEIDS RID; // route of the search
};

// One entry of the repeat detection of listening.
struct TSearchBLEntry {
    int32_t ID = 0;
    double Time = 0;
    int32_t Code = 0;
};

// Signal-strength detection data (Detect). Matrix entry rx * 5 + tx is the strength in dBm at
// which device rx heard device tx; index 0 is the transceiver, 1-4 the devices.
constexpr int8_t RSSI_UNKNOWN = -128; // not known
constexpr int8_t RSSI_NORX = -127;    // not heard
constexpr int8_t RSSI_PASSED = -126;  // heard on the way but not measured

struct TDetectRssiData {
    std::array<int32_t, 5> ID{};
    std::array<int8_t, 25> DetectRssi{};
    int32_t State = 0; // 0 idle, 1 started, 2 command sent, 100 detection search, -1 failed (not sent)
    bool SearchUsedNow = false;
    int32_t Pokusu = 0; // attempts left
    int32_t ErrCount = 0;
    uint8_t CPPI = 0;      // detection counter
    int32_t CPPImapID = 0; // route map: nibbles of indexes 1-4 into ID, lowest first
    std::array<int32_t, 6> CPPIshadowID{};
    double TimeOut = 0;
    TZRF8Message Msg; // the detection telegram
    // A copy of the detection telegram came back (the transceiver's report of having sent it, or
    // a device's answer) since the detection started.
    bool Heard = false;

    void ClearIDs(int32_t transceiverID);
    void ClearRssi();
    void ClearCPPI();
    void Init(int32_t transceiverID);
    int32_t GetIDcount() const;
    int32_t GetIDindex(int32_t aID) const;
    int32_t RssiIndex(int32_t rx, int32_t tx) const;
    bool RxTxExists(int32_t rxID, int32_t txID) const;
    int32_t RxTxRssi(int32_t rx, int32_t tx) const;
    int32_t RxTxRssiByID(int32_t rxID, int32_t txID) const;
    void RxTxRssiSet(int32_t rxID, int32_t txID, int32_t nRssi);
    // The same rule by matrix indexes (the transceiver needs no ID for it).
    void RxTxRssiSetIdx(int32_t rx, int32_t tx, int32_t nRssi);
    void UpdateCPPI(int32_t nCPPImapID, bool incCPPI);
    // Number of route entries of the map (nibbles).
    static int32_t MapHops(int32_t map);
};

using TSnifferBug =
    std::function<void(TRF868SnifferKernel *Sender, int32_t ABugType, PZRF8Message AMsg, const QString &ABugText)>;
// The handler keeps the record by moving it out of AMsg; otherwise the layer frees it.
using TSnifferNewMessage = std::function<void(TRF868SnifferKernel *Sender, std::unique_ptr<TZRF8Message> &AMsg)>;
using TSnifferRMMessage = std::function<void(TRF868SnifferKernel *Sender, PZRF8Message AMsg)>;
// A device found (Sender null, AID 0, AMsgType -1: the end of a search).
using TSnifferFound = std::function<TZRF8Element *(TRF868SnifferKernel *Sender, int32_t AID, uint8_t ARSSI,
                                                   PZRF8Message AMsg, int32_t AMsgType)>;

class TRF868SnifferKernel {
public:
    explicit TRF868SnifferKernel(TRF868ComKernel *AKomKernel);
    ~TRF868SnifferKernel();
    TRF868SnifferKernel(const TRF868SnifferKernel &) = delete;
    TRF868SnifferKernel &operator=(const TRF868SnifferKernel &) = delete;

    // Starts the program's 10 ms timer that calls RxTimerTimer (needs an event loop). It runs
    // only while the layer has work (HasWork): a telegram handed to the kernel, a command
    // waiting for its answer, a search or a detection under way, telegrams left over from a
    // tick; a send or a detection start starts it again, and received telegrams reach the tick
    // through the kernel's notice (the owner binds OnFramesReady). While it is started the
    // layer takes the radio frames itself: the kernel's step leaves them to it.
    void StartTimer();
    void StopTimer();
    // The program's timer is running now.
    bool TimerActive() const;
    // Something is under way that the tick carries on.
    bool HasWork() const;
    // The 10 ms receive tick.
    void RxTimerTimer();

    // --- forwarders to the communication kernel (-1, false or 0 without one) ---
    int32_t ComOpen(bool ShowStatusForm);
    int32_t ComClose();
    bool ComOpened();
    int32_t IsRadioLocked();
    int32_t GetInterfaceID();
    uint32_t GetSniffTime();
    TRF868ComKernel *KomKernel() const { return komKernel_; }

    // The CFGI as set; CFGI() gives the effective one (the transceiver's default for a stored
    // value of 0 or below when the kernel has one, else the absolute value).
    void SetCFGI(int32_t value) { FCFGI = value; }
    int32_t StoredCFGI() const { return FCFGI; }
    int32_t CFGI();

    // --- sending ---
    // The command engine's remote command: -2 for none, -10 when the layer holds a different
    // record; else compiled when its state is 10 or lower and sent; returns the send result.
    int32_t RMSendCmd(PZRF8Message AMsg);
    // Hands a compiled (11) or waiting (20) record to the kernel: 21 taken, 20 slot busy,
    // -20 refused; -2 when there is nothing to send.
    int32_t SendZRF8Message(PZRF8Message AMsg);
    // Sends a device telegram as a device would: the bytes from the length byte on (length at
    // most 47), optionally followed by CntH, CntL and up to three retransmission bytes.
    int32_t TxSendState(const QByteArray &AMsgData, uint32_t ARxTime);
    PZRF8Message RMCmdMsg() const { return pRMCmdMsg; }

    // --- codec with this layer's context ---
    int32_t CompileZRF8Message(PZRF8Message AMsg);
    int32_t CompileZRF8MessageRoute(PZRF8Message AMsg);
    // Decodes; unless OnlyDecode the telegram goes on to reply matching, search and detection.
    int32_t DecodeRAWData(PZRF8Message AMsg, bool OnlyDecode);
    int32_t SetZRF8MessageState(PZRF8Message AMsg, int32_t nState, bool setTimes);
    int32_t AddRouteData(PZRF8Message AMsg, int32_t rID1, int32_t rID2, int32_t rID3, int32_t rID4);

    // --- search, listening, detection ---
    void SearchInit(int32_t idMask, int32_t idBits, int32_t nRound, int32_t nMode);
    int32_t SearchSetRoute(const TZRF8ROUTEIDS &nRoute);
    int32_t SearchStart();
    int32_t SearchStartByElement(const TZRF8Element *aElement);
    int32_t SearchStartSpecificID(const TZRF8ROUTEIDS &nRoute, int32_t sID);
    bool SearchRunning() const { return SearchSetup.State != 0; }
    int32_t StartDetectRssi(int32_t AID1, int32_t AID2, int32_t AID3, int32_t AID4);
    // Ends a running detection where it stands, its telegram unsent (the link it needed went).
    void StopDetectRssi();
    int32_t DetectStartSearch(int32_t nCPPImapID, bool incCPPI);
    bool SearchBLDetectIni(const TZRF8Message &AMsg);
    const TZRF8Message &SearchCommand() const { return SearchCmdMsg; }

    // --- fields ---
    int32_t TxMsgMaxLen = ZRF8_DEFAULT_TX_MAX_LEN;
    QString DefaultPass;
    QByteArray VirtualRx;
    int32_t ExceptCount = 0;
    bool OnlyValidMessage = false;
    TSearchParams SearchSetup;
    bool SearchListenMode = false;
    bool SearchListenAll = false;
    std::array<TSearchBLEntry, 7> SearchBL{};
    TDetectRssiData Detect;
    double RxTimerLasttime = 0;
    uint32_t RxTimerLastPeriodMs = 0;

    TSnifferBug OnBug;
    TSnifferNewMessage OnNewMessage;
    TSnifferRMMessage OnRMMessage;
    TSnifferFound OnSearchFound;
    // A device's identification after a reset (a search answer with CFGI 0): AMsg is a record
    // whose MsgData holds the device's base-memory image as the answer gives it (MsgData[0] = 32,
    // base byte i in MsgData[1 + i]: bytes 24-31 and 13-16), DecodeState 2, AMsgType -1.
    TSnifferFound OnResetFound;

    // Most telegrams taken from the kernel in one tick.
    static constexpr int kPacketsPerTick = 5;

private:
    TZRF8CodecContext CodecContext();
    void Bug(PZRF8Message msg, const QString &text);
    void ProcessPacket(const QByteArray &packet, uint32_t time);
    void CommandStep();
    void RMReplyProcess(PZRF8Message msg);
    void ListenCheck(PZRF8Message msg);
    // Search.cpp
    int32_t SearchCmdBuild();
    void SearchStep();
    void SearchReplyProcess(PZRF8Message msg);
    void SearchEndNotice();
    void DetectStep();
    int32_t DetectCmdBuild(int32_t map, bool inc);
    int32_t DetectSend();
    void DetectReplyProcess(PZRF8Message msg);
    void DetectSearchReplyProcess(PZRF8Message msg);
    TZRF8Element *Found(const TSnifferFound &event, int32_t id, uint8_t rssi, PZRF8Message msg, int32_t type);
    bool IDInProject(int32_t id) const;

    TRF868ComKernel *komKernel_ = nullptr;
    // Starts the program's timer if it is wanted and not running (work has come).
    void KeepTicking();

    std::unique_ptr<QTimer> RxTimer;
    // StartTimer was called and StopTimer not since.
    bool timerWanted_ = false;
    // The last tick left received telegrams in the kernel (it takes five at most).
    bool packetsLeft_ = false;
    bool RxTimerLock = false;
    int32_t FCFGI = 0;
    PZRF8Message pRMCmdMsg = nullptr;
    TZRF8Message SearchCmdMsg;
};

// Passes the link's state down to the device model: the flag the device popups read while the
// link is open, and the connected transceiver's ID that route texts name. The owner of the
// kernels calls it once for its communication kernel.
void BindTransceiverStateToModel(TRF868ComKernel &kernel);
