// TCP/IP transceiver driver ("TCP " setup strings) with the pipe handshake, and the POSIX TCP
// client under it.
#pragma once

#include "link/Driver.h"

#include <memory>

constexpr int kDefaultTcpPort = 9500;
constexpr int kPipeFT = 100; // frame type of the driver's own pipe frames
constexpr int32_t PIPE_INIT = -1, PIPE_OFF = 0x00, PIPE_DISABLED = 0x50, PIPE_WAIT = 0xA0, PIPE_RUN = 0xA5;
constexpr uint32_t kPipeWaitQueryMs = 100;
constexpr uint32_t kPipeRunQueryMs = 10000;
constexpr int kPipeQueryTries = 3;
constexpr int kTcpConnectTimeoutMs = 10000;
constexpr int kTcpMinHostLength = 7;

// A TCP client over a POSIX socket; reads never block, writes send the whole frame at once.
class TTcpClient final : public TByteLink {
public:
    ~TTcpClient() override;
    // Connects within timeoutMs; null when it cannot (LastConnectError then tells why).
    static std::unique_ptr<TTcpClient> Connect(const QString &host, int port, int timeoutMs);
    // Why the calling thread's last Connect failed: the system's error number or a LINK_OS_*
    // code; 0 after a success.
    static int LastConnectError();
    int InQueue() override;
    int Read(char *buf, int max) override;
    int Write(const char *buf, int n) override;
    bool Connected() override { return fd >= 0 && connected; }
    int WaitHandle() const override { return fd >= 0 && connected ? fd : -1; }
    void Disconnect();

private:
    TTcpClient() = default;
    int fd = -1;
    bool connected = false;
};

class TRF868ComDrvTcpIp : public TRF868ComDrv {
public:
    using TClientFactory = std::function<std::unique_ptr<TByteLink>(const QString &host, int port, int timeoutMs)>;

    TRF868ComDrvTcpIp(TRF868ComDrvData *aDrvData, int32_t nDrvIndex);
    ~TRF868ComDrvTcpIp() override;

    int32_t DrvRxFrameHook(QByteArray &frame) override;
    bool DrvLock() override;
    bool DrvUnlock() override;
    void DrvWakeUpProcess(uint32_t lastSleepTime) override;
    void DrvRxProcess() override;
    void DrvDataProcess() override;
    void DrvTxProcess() override;
    int32_t VerifyDrvSetup() override;
    const void *GetInterfaceAddress() const override { return IdTCPClient.get(); }
    // Quiet also needs the pipe at rest: no acknowledgement to write, and its next query (or
    // the query's time-out) is the time the worker waits for.
    TQuiet QuietWait() const override;
    int WaitHandle() const override { return IdTCPClient ? IdTCPClient->WaitHandle() : -1; }

    int32_t GetPipeState() const;
    void SetPipeState(int32_t Value);
    QString GetPipeStateString(int32_t aPipeState) const;

    int32_t Port = kDefaultTcpPort;
    QString HostIP;
    int32_t T3AckTimeLimit = 50;
    K5Frame PipeControl;
    int32_t PipeReadStateLost = 0;
    // Assumed worst answer time of the network link until ten answers were measured; it is also
    // the pipe query's answer time-out.
    uint32_t LatencyHWMax = kTcpLatencyHWMax;
    TClientFactory ClientFactory;

protected:
    int32_t CreateInterface() override;
    int32_t FreeInterface() override;
    int32_t SendToInterface(int FT, bool control) override;

private:
    void SetPipeCommand(const char *cmd, uint32_t delayMs);
    void PipeFailed(int32_t errIdentifying, int32_t errOpened);
    std::unique_ptr<TByteLink> IdTCPClient;
    std::unique_lock<std::recursive_mutex> *StepLock = nullptr;
};
