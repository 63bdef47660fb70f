// A simulated Corvane transceiver for tests and for trying the program without hardware.
// It speaks the ASCII frame protocol on a pseudo-terminal (as a USB transceiver would on a
// serial port) and on a TCP port of 127.0.0.1 (as an IP transceiver, with the pipe
// handshake), keeps the 24 configuration registers, transmits the program's telegrams,
// reports them back as heard on air, forwards telegrams that simulated radio devices send,
// and sends time ticks. Every failure a real link can show is a named setting in Faults.
// The device rules that the protocol leaves open are fixed and listed in tests/sim/README.md.
//
// All public operations are thread-safe. Radio listeners run on the simulator's thread.
#pragma once

#include "tests/sim/SimWire.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace sim {

enum class TransceiverKind { Usb, Ip };

// How the TCP side answers the pipe commands ":T0" (query) and ":T2" (open request).
enum class PipeMode {
    Normal,      // OFF until the open request, then RUN
    Run,         // RUN from the start
    WaitThenRun, // OFF; the open request gives WAIT, and pipeWaitMs later RUN
    Off,         // OFF for ever: the open request is answered OFF
    Disabled,    // DISABLED: the pipe is refused to this client
    Unknown,     // a state the protocol does not know (unknownPipeState)
    NoAnswer,    // pipe commands are never answered
};

// Pipe states as they travel in the second payload byte of a "T" report.
constexpr uint8_t PipeOff = 0x00;
constexpr uint8_t PipeDisabled = 0x50;
constexpr uint8_t PipeWait = 0xA0;
constexpr uint8_t PipeRun = 0xA5;

// Named failure settings; change them at any time with SetFaults or UpdateFaults.
struct Faults {
    bool badChecksums = false;                            // every data frame written carries a wrong checksum
    std::string busyTypes;                                // data frames of these types are answered "@" and dropped
    std::string offTypes;                                 // data frames of these types are answered "?" and dropped
    std::vector<int> rejectRegisters;                     // requests for these registers (0-23, 0xFF) are answered "!"
    std::vector<int> ignoreRegisters;                     // requests for these registers get no answer at all
    bool silent = false;                                  // nothing at all is written (frames are still read)
    bool garbage = false;                                 // garbageText is written before every frame
    std::string garbageText = std::string("q\0w\rjk", 6); // a NUL byte, a CR, letters before ":"
    bool splitFrames = false;                             // every frame is written in two pieces, splitDelayMs apart
    int splitDelayMs = 20;
    bool noEcho = false;   // transmitted telegrams are not reported back as heard on air
    int answerDelayMs = 0; // control answers and register reports wait this long
    PipeMode pipeMode = PipeMode::Normal;
    int pipeWaitMs = 300; // WaitThenRun: how long the pipe stays in WAIT
    uint8_t unknownPipeState = 0x77;
    bool refuseConnections = false; // the TCP port is closed: connecting is refused
};

struct SimOptions {
    bool pty = true;
    bool tcp = true;
    uint16_t tcpPort = 0; // 0: an ephemeral port
    std::string ptyLink;  // when set, a symbolic link kept pointing at the current pty
    int firmware = 9;
    TransceiverKind kind = TransceiverKind::Usb;
    uint32_t deviceId = 0x123456;
    int idNum = 4;          // register 22
    int tickPeriodMs = 100; // a "*" frame goes out at least this often (at most 255)
    int txDelayMs = 10;     // from accepting a telegram to having sent it on air
    int8_t echoRssi = -30;  // signal strength reported with the transceiver's own telegrams
    uint8_t echoLqi = 0x7F;
    // Time moves only with AdvanceClock, never by itself: tests of ticks, delays and split
    // frames then see the same frames however loaded the machine is.
    bool manualClock = false;
};

// A telegram offered to the radio devices: the bytes from the length byte on.
using RadioListener = std::function<void(const Bytes &telegram)>;

class SimTransceiver {
public:
    explicit SimTransceiver(SimOptions options = {});
    ~SimTransceiver();
    SimTransceiver(const SimTransceiver &) = delete;
    SimTransceiver &operator=(const SimTransceiver &) = delete;

    // Opens the pseudo-terminal and the TCP port and starts the thread. False (with a
    // reason in *error) when an endpoint cannot be opened.
    bool Start(std::string *error = nullptr);
    void Stop();
    bool Running() const { return thread_.joinable(); }
    // With manualClock: moves the simulator's time on (timers, delays, ticks, the pipe's
    // WAIT); what falls due is carried out on the simulator's thread soon after.
    void AdvanceClock(int ms);

    // Where the program connects.
    std::string PtyPath() const;  // /dev/pts/N; empty while the port has vanished
    std::string PortPath() const; // the symbolic link when one was asked for, else PtyPath
    uint16_t TcpPort() const;
    std::string ComSetupString() const; // "COM " + PortPath()
    std::string TcpSetupString() const; // "TCP 127.0.0.1:" + port

    // Configuration registers 0-23 (tests may set any register, read-only ones included).
    int Reg(int r) const;
    void SetReg(int r, uint8_t value);
    std::array<uint8_t, 24> Regs() const;
    void SetFirmware(int fw);
    int Firmware() const;
    void SetKind(TransceiverKind kind);
    void SetDeviceId(uint32_t id);
    uint32_t DeviceId() const;
    void SetIdNum(int n);
    int MaxTelegramLength() const; // 45 below firmware 5, else 47
    // Register 4: 'U', 'T' or 0 when the sniffer mode is off.
    char SnifferMode() const;

    // Radio side. Listeners see every telegram the transceiver sends on air (on the
    // simulator's thread, after its echo went out); they answer with InjectReceived.
    int AddRadioListener(RadioListener listener);
    void RemoveRadioListener(int id);
    // A telegram heard on air (bytes from the length byte on) reaches the program delayMs
    // from now with the given signal strength and link quality, when the sniffer mode is on.
    void InjectReceived(const Bytes &telegram, int8_t rssi, uint8_t lqi, int delayMs = 0);
    // Telegrams sent on air so far, oldest first.
    std::vector<Bytes> Transmitted() const;
    void ClearTransmitted();

    // Faults.
    Faults GetFaults() const;
    void SetFaults(const Faults &faults);
    void UpdateFaults(const std::function<void(Faults &)> &change);
    void VanishPort();     // closes the pseudo-terminal: the program's port is gone
    void RestorePort();    // a new pseudo-terminal (the symbolic link follows it)
    void DropConnection(); // closes the TCP connection of the current client

    // What the program sent, for tests: every frame read (CR included), oldest first.
    std::vector<std::string> ReceivedFrames() const;
    void ClearReceivedFrames();
    // Pipe state of the current TCP client; -1 without a client.
    int PipeState() const;
    bool TcpClientConnected() const;
    bool PtyClientConnected() const;

private:
    using TimePoint = std::chrono::steady_clock::time_point;
    enum class LinkKind { Pty, Tcp };
    struct Chunk {
        TimePoint notBefore;
        std::string bytes;
    };
    struct Link {
        explicit Link(LinkKind k) : kind(k) {}
        LinkKind kind;
        int fd = -1;
        bool present = false; // a client is there (pty slave open / TCP connected)
        FrameScanner scanner;
        std::deque<Chunk> out;
        int64_t lastStarMs = 0; // when the last "*" frame was stamped
        bool flowing = false;   // radio traffic and ticks reach this link
        int pipeState = PipeOff;
        TimePoint pipeRunAt{};
        bool pipeWaiting = false;
    };

    void Run();
    void Wake();
    TimePoint Now() const;
    int64_t NowMs() const;

    // All of these run on the simulator's thread with mutex_ held.
    bool OpenPtyLocked(std::string *error);
    void ClosePtyLocked();
    bool OpenListenerLocked(std::string *error);
    void CloseListenerLocked();
    void CheckPtyPresenceLocked();
    void AcceptLocked();
    void CloseTcpClientLocked();
    void ReadLinkLocked(Link &link);
    void HandleFrameLocked(Link &link, const std::string &text);
    void HandlePipeCommandLocked(Link &link, char command);
    void HandleRegisterFrameLocked(Link &link, const Bytes &payload);
    void HandleTelegramFrameLocked(Link &link, const Bytes &payload);
    void SendPipeReportLocked(Link &link);
    void SendLocked(Link &link, const std::string &frame, int delayMs);
    void SendAnswerLocked(Link &link, char type, char control);
    void SendStarLocked(Link &link, const Bytes &telegramAndSignal);
    void UpdateFlowLocked(Link &link);
    void TicksLocked();
    void RunTimersLocked();
    void FlushLocked(Link &link);
    void ScheduleLocked(TimePoint at, std::function<void()> action);
    void BroadcastStarLocked(const Bytes &telegramAndSignal);
    bool RegisterWritable(int r) const;
    char SnifferModeLocked() const;
    int MaxTelegramLengthLocked() const;

    SimOptions options_;
    const TimePoint clockBase_ = std::chrono::steady_clock::now();
    std::atomic<int64_t> manualMs_{0};
    mutable std::mutex mutex_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    int wakeFd_ = -1;

    std::array<uint8_t, 24> regs_{};
    Faults faults_;
    Link pty_{LinkKind::Pty};
    Link tcp_{LinkKind::Tcp};
    int listenFd_ = -1;
    uint16_t tcpPort_ = 0;
    std::string ptyPath_;
    bool txBusy_ = false;
    std::multimap<TimePoint, std::function<void()>> timers_;
    std::vector<Bytes> transmitted_;
    std::vector<Bytes> onAirPending_; // sent on air, not yet shown to the listeners
    std::vector<std::string> received_;
    std::map<int, std::shared_ptr<RadioListener>> listeners_;
    int nextListenerId_ = 1;
};

} // namespace sim
