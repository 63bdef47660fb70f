/*
 * Carries the same frame traffic over a TCP connection, where the device must first report that
 * its pipe is running. CreateInterface connects and queues the first query; DrvTxProcess sends it
 * when due, DrvRxFrameHook takes the answer and queues the next command, and DrvDataProcess
 * repeats or gives up on unanswered ones. PipeControl holds this exchange: InFrameState is the
 * last pipe state, the OutFrame fields are the command in progress, and ControlFrame marks an
 * acknowledgement still to be sent. Ordinary frames go out only in PIPE_RUN. The steps hold
 * DrvData->Lock, which CreateInterface may release while it connects.
 */
#include "link/TcpDriver.h"

#include <cerrno>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

int ParseDigits(const QByteArray &s)
{
    if (s.isEmpty() || s.size() > 9)
        return -1;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

// The signed difference keeps the order right when the 32-bit clock wraps: 0xFFFFFFF0 against 0x10
// gives -32, so it is earlier. This holds for times less than 2^31 apart.
bool Before(uint32_t a, uint32_t b) { return int32_t(a - b) < 0; }

const QByteArray kQuery(":T0\r");
const QByteArray kAck(":T3\r");
constexpr char kAckPending = '3';

} // namespace

// ---------------------------------------------------------------- TTcpClient

TTcpClient::~TTcpClient() { Disconnect(); }

void TTcpClient::Disconnect()
{
    if (fd >= 0) {
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
    }
    // Resetting the descriptor makes a second call harmless, such as the destructor's after an
    // explicit Disconnect.
    fd = -1;
    connected = false;
}

namespace {
// One value per thread, so connects on different threads do not overwrite each other's reason; it
// must be read on the thread that connected.
thread_local int tLastConnectError = 0;
}

int TTcpClient::LastConnectError() { return tLastConnectError; }

// Tries the resolved addresses in turn and keeps the first that connects. timeoutMs applies to
// each address separately: two that do not answer at 3000 ms take about 6000 ms. On failure the
// result is null and LastConnectError gives the reason for the last attempt.
std::unique_ptr<TTcpClient> TTcpClient::Connect(const QString &host, int port, int timeoutMs)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *res = nullptr;
    const QByteArray h = host.trimmed().toUtf8();
    const QByteArray p = QByteArray::number(port);
    if (port <= 0 || port > 65535) {
        tLastConnectError = LINK_OS_BAD_PORT;
        return nullptr;
    }
    if (::getaddrinfo(h.constData(), p.constData(), &hints, &res) != 0) {
        tLastConnectError = LINK_OS_NO_ADDRESS;
        return nullptr;
    }
    tLastConnectError = 0;
    std::unique_ptr<TTcpClient> client;
    for (addrinfo *ai = res; ai && !client; ai = ai->ai_next) {
        const int s = ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
        if (s < 0) {
            tLastConnectError = errno;
            continue;
        }
        int rc = ::connect(s, ai->ai_addr, ai->ai_addrlen);
        int err = rc == 0 ? 0 : errno;
        if (rc != 0 && err == EINPROGRESS) {
            pollfd pfd{s, POLLOUT, 0};
            // A non-blocking connect has finished once the socket turns writable, but that is also
            // so after a refusal; SO_ERROR tells which it was. Any other poll result counts as a
            // time-out.
            if (::poll(&pfd, 1, timeoutMs) == 1) {
                err = 0;
                socklen_t len = sizeof err;
                ::getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len);
                rc = err == 0 ? 0 : -1;
            } else {
                err = ETIMEDOUT;
                rc = -1;
            }
        }
        if (rc != 0) {
            tLastConnectError = err;
            ::close(s);
            continue;
        }
        tLastConnectError = 0;
        // Pipe commands are only a few bytes long; without TCP_NODELAY the system could hold them
        // back until earlier data is acknowledged.
        const int one = 1;
        ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        client.reset(new TTcpClient);
        client->fd = s;
        client->connected = true;
    }
    ::freeaddrinfo(res);
    return client;
}

int TTcpClient::InQueue()
{
    if (!Connected())
        return -1;
    int n = 0;
    if (::ioctl(fd, FIONREAD, &n) != 0)
        return -1;
    if (n == 0) {
        // Readable with nothing to read means the peer has closed the connection.
        pollfd pfd{fd, POLLIN, 0};
        if (::poll(&pfd, 1, 0) == 1 && (pfd.revents & (POLLIN | POLLHUP | POLLERR))) {
            char c;
            // MSG_PEEK leaves the byte in the queue, so data that arrives between the two calls is
            // not lost to the next Read.
            const ssize_t r = ::recv(fd, &c, 1, MSG_PEEK | MSG_DONTWAIT);
            if (r == 0 || (r < 0 && errno != EAGAIN && errno != EINTR))
                connected = false;
        }
    }
    return n;
}

int TTcpClient::Read(char *buf, int max)
{
    if (!Connected())
        return -1;
    const ssize_t n = ::recv(fd, buf, size_t(max), MSG_DONTWAIT);
    // For recv, zero means the peer has closed; it becomes -1 here so that 0 can mean "nothing
    // yet". max must be above zero, because an empty request would also yield zero.
    if (n == 0) {
        connected = false;
        return -1;
    }
    if (n < 0)
        return (errno == EAGAIN || errno == EINTR) ? 0 : (connected = false, -1);
    return int(n);
}

int TTcpClient::Write(const char *buf, int n)
{
    if (!Connected())
        return -1;
    int done = 0;
    // Allows 100 polls of up to 10 ms, about a second of waiting in all; sends that make progress
    // use none of it.
    int budget = 1000;
    while (done < n) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error code; without it SIGPIPE
        // would by default end the process.
        const ssize_t w = ::send(fd, buf + done, size_t(n - done), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (w > 0) {
            done += int(w);
            continue;
        }
        if (w < 0 && errno != EAGAIN && errno != EINTR) {
            connected = false;
            return done > 0 ? done : -1;
        }
        if (budget <= 0)
            break;
        pollfd pfd{fd, POLLOUT, 0};
        ::poll(&pfd, 1, 10);
        budget -= 10;
    }
    return done;
}

// ---------------------------------------------------------------- driver

TRF868ComDrvTcpIp::TRF868ComDrvTcpIp(TRF868ComDrvData *aDrvData, int32_t nDrvIndex) : TRF868ComDrv(aDrvData, nDrvIndex)
{
    ClientFactory = [](const QString &host, int port, int timeoutMs) -> std::unique_ptr<TByteLink> {
        return TTcpClient::Connect(host, port, timeoutMs);
    };
    PipeControl.InFrameState = PIPE_INIT;
}

TRF868ComDrvTcpIp::~TRF868ComDrvTcpIp()
{
    if (IdTCPClient && DrvData) {
        Guard g(DrvData->Lock);
        IdTCPClient.reset();
    }
}

int32_t TRF868ComDrvTcpIp::GetPipeState() const { return PipeControl.InFrameState; }

void TRF868ComDrvTcpIp::SetPipeState(int32_t Value)
{
    // State and time change together here; before a record is attached the time is 0.
    PipeControl.InFrameState = Value;
    PipeControl.InFrameLastChange = DrvData ? DrvData->LockTime : 0;
}

QString TRF868ComDrvTcpIp::GetPipeStateString(int32_t aPipeState) const
{
    // -99 asks for the current state. PIPE_INIT is answered before the low byte is formatted, so
    // it shows dashes in place of hex digits.
    const int32_t s = aPipeState == -99 ? GetPipeState() : aPipeState;
    if (s == PIPE_INIT)
        return QStringLiteral("-- INIT");
    QString t = QString::fromLatin1(ByteToHex(s & 0xFF));
    switch (s) {
    case PIPE_OFF:
        return t + QStringLiteral(" OFF ");
    case PIPE_DISABLED:
        return t + QStringLiteral(" DISABLED");
    case PIPE_WAIT:
        return t + QStringLiteral(" WAIT");
    case PIPE_RUN:
        return t + QStringLiteral(" RUN ");
    default:
        return t + QStringLiteral(" ??? ");
    }
}

bool TRF868ComDrvTcpIp::DrvLock()
{
    if (!TRF868ComDrv::DrvLock())
        return false;
    Guard g(DrvData->Lock);
    DrvData->DrvType = 2;
    return true;
}

bool TRF868ComDrvTcpIp::DrvUnlock()
{
    if (DrvData) {
        Guard g(DrvData->Lock);
        UnlockFreeInterface();
    }
    return TRF868ComDrv::DrvUnlock();
}

void TRF868ComDrvTcpIp::DrvWakeUpProcess(uint32_t lastSleepTime)
{
    if (!DrvData)
        return;
    // A unique_lock, because CreateInterface has to release it while connecting. StepLock points
    // to this local and is therefore cleared before the function returns.
    std::unique_lock<std::recursive_mutex> lk(DrvData->Lock);
    TRF868ComDrv::DrvWakeUpProcess(lastSleepTime);
    StepLock = &lk;
    WakeUpOpenClose();
    StepLock = nullptr;
}

// Returns the port, or zero or less when the string cannot be used. "TCP gateway:9000/80,x" loses
// its tail at the comma, then gives limit 80, port 9000 and host "gateway", taken from the right
// so that each cut leaves clean text for the next.
int32_t TRF868ComDrvTcpIp::VerifyDrvSetup()
{
    if (!DrvData)
        return 0;
    Guard g(DrvData->Lock);
    QByteArray s = DrvData->DrvSetupString;
    if (!s.startsWith("TCP "))
        return 0;
    s.remove(0, 4);
    char filler = 0;
    const qsizetype f = s.indexOf("FILLER#");
    if (f >= 0) {
        const int code = HexByteAt(s.mid(f + 7, 2), 1);
        s.remove(f, 9);
        if (code > 0 && IsValidFiller(code))
            filler = char(code);
    }
    DrvData->AddFillers = filler;
    const qsizetype comma = s.indexOf(',');
    if (comma >= 0)
        s.truncate(comma);
    const qsizetype slash = s.indexOf('/');
    if (slash >= 0) {
        const int v = ParseDigits(s.mid(slash + 1).trimmed());
        // A limit that is zero or not a number is kept as 0 and refused below with -4; only a
        // string without a slash gets the 50.
        T3AckTimeLimit = v > 0 ? v : 0;
        s.truncate(slash);
    } else {
        T3AckTimeLimit = 50;
    }
    const qsizetype colon = s.indexOf(':');
    if (colon >= 0) {
        const QByteArray p = s.mid(colon + 1);
        int v = ParseDigits(p);
        // "9000 " fails as a whole and gives 9000 without its last character. If both attempts
        // fail, Port is -1 and the range test below refuses it.
        if (v < 0)
            v = ParseDigits(p.left(p.size() - 1)); // one stray character, e.g. a trailing space
        Port = v;
        s.truncate(colon);
    } else {
        Port = kDefaultTcpPort;
    }
    HostIP = QString::fromLocal8Bit(s);
    if (HostIP.size() < kTcpMinHostLength)
        return -2;
    // Port 0 passes this test but is then returned as 0, which CreateInterface refuses like the
    // negative codes.
    if (Port < 0 || Port > 65535)
        return -3;
    if (T3AckTimeLimit == 0)
        return -4;
    return Port;
}

void TRF868ComDrvTcpIp::SetPipeCommand(const char *cmd, uint32_t delayMs)
{
    PipeControl.OutFrameData = QByteArray(cmd);
    // OutFrameLastChange has two meanings: the due time in OUT_WAIT and the time of sending in
    // OUT_SEND. Code that reads it must check OutFrameState first.
    PipeControl.OutFrameLastChange = DrvData->LockTime + delayMs; // when it is due
    PipeControl.OutFrameState = OUT_WAIT;
}

int32_t TRF868ComDrvTcpIp::CreateInterface()
{
    TRF868ComDrvData &d = *DrvData;
    SetStep(stepCreateInterface);
    if (IdTCPClient)
        FreeInterface();
    SetStep(stepCreateCheckSetup);
    const int32_t r = VerifyDrvSetup();
    if (r <= 0) {
        SetStep(stepCreateInvalidSetup);
        SetNewDrvState(dstError, ERR_SETUP);
        return ERR_SETUP;
    }
    SetNewDrvState(dstOpening, 0);
    d.TxLatencyHWMax = LatencyHWMax;
    LatencyUpdate(0);
    PipeReadStateLost = 0;
    // The reset has to come before the two calls below, or it would wipe the state and the first
    // query they store.
    PipeControl = K5Frame{};
    SetPipeState(PIPE_INIT);
    SetPipeCommand(":T0\r", 0);
    PipeControl.OutFrameCounter = 0;
    SetStep(stepCreateConnection);
    // Copies, so the connect uses one consistent pair even if the members change while the lock is
    // released.
    const QString host = HostIP;
    const int port = Port;
    std::unique_ptr<TByteLink> client;
    // Cleared first because a factory other than the default need not set it, and an old reason
    // would then be reported.
    tLastConnectError = 0;
    if (ClientFactory) {
        // Connecting may take seconds: the window side keeps access to the record meanwhile.
        const bool release = StepLock && StepLock->owns_lock();
        // One unlock gives up one level of the recursive lock, so other threads get in only when
        // the step holds no further level. Without StepLock the connect runs with the lock held.
        if (release)
            StepLock->unlock();
        client = ClientFactory(host, port, kTcpConnectTimeoutMs);
        if (release)
            StepLock->lock();
    }
    if (!client || !client->Connected()) {
        SetStep(stepCreateExcept);
        // Keeps the detailed cause next to the general error code set below.
        d.OpenFailure = tLastConnectError;
        const int32_t err = d.GoReopen ? ERR_LOST : ERR_CREATE;
        SetNewDrvState(dstError, err);
        SetStepAndPause(stepCreateNotOpen, kIoFailurePauseMs);
        return err;
    }
    IdTCPClient = std::move(client);
    d.OpenFailure = 0;
    SetStep(stepCreateOK);
    return r;
}

int32_t TRF868ComDrvTcpIp::FreeInterface()
{
    TRF868ComDrvData &d = *DrvData;
    SetStep(stepFreeInterface);
    if (!IdTCPClient)
        return 0;
    SetNewDrvState(dstClosing, d.ErrCode);
    SetStep(stepFreeFree);
    if (auto *c = dynamic_cast<TTcpClient *>(IdTCPClient.get()))
        c->Disconnect();
    IdTCPClient.reset();
    SetStep(stepFreeOK);
    return Port;
}

// Only sets request flags and closes nothing itself. A failure while identifying also withdraws
// the open request; one on an opened link leaves GoOpen as it was.
void TRF868ComDrvTcpIp::PipeFailed(int32_t errIdentifying, int32_t errOpened)
{
    TRF868ComDrvData &d = *DrvData;
    if (d.DrvState == dstIdentifying) {
        d.ErrCode = errIdentifying;
        d.GoOpen = false;
    } else {
        d.ErrCode = errOpened;
    }
    d.GoClose = true;
}

// Takes pipe reports out of the received stream: a report is used, emptied and answered with 1.
// Frames of other kinds return 0 and are emptied as well unless the pipe runs.
int32_t TRF868ComDrvTcpIp::DrvRxFrameHook(QByteArray &frame)
{
    const int check = CheckFrame(frame);
    if (check < -1)
        return 0;
    if (frame.size() >= 2 && frame[1] == 'T') {
        if (check != 0 || frame.size() < 9)
            return 0; // not a pipe report; the dispatcher drops it
        // Drops two characters in front and three at the end, so the shortest accepted frame of
        // nine leaves four hex digits: b0, which must be 0, and b1, the new pipe state.
        const QByteArray payload = frame.mid(2, frame.size() - 5);
        const int b0 = HexByteAt(payload, 1);
        const int b1 = HexByteAt(payload, 3);
        if (b0 == 0 && b1 >= 0) {
            // The report settles the command in progress. This must come before the switch,
            // because SetPipeCommand sets the state and time again for the next one.
            PipeControl.OutFrameState = OUT_FREE;
            PipeControl.OutFrameCounter = 0;
            PipeControl.OutFrameLastChange = DrvData->LockTime;
            SetPipeState(b1);
            switch (b1) {
            case PIPE_OFF:
                // An idle pipe gets its command at once; the waiting and running states ask again
                // after their own delay, which keeps the queries going for as long as reports
                // arrive.
                SetPipeCommand(":T2\r", 0);
                break;
            case PIPE_WAIT:
                SetPipeCommand(":T0\r", kPipeWaitQueryMs);
                break;
            case PIPE_RUN:
                SetPipeCommand(":T0\r", kPipeRunQueryMs);
                break;
            case PIPE_DISABLED:
                DrvData->ErrCode = ERR_PIPE_DISABLED;
                DrvData->GoClose = true;
                break;
            default:
                DrvData->ErrCode = ERR_LOST;
                DrvData->GoClose = true;
                break;
            }
        }
        frame.clear();
        return 1;
    }
    // Until the pipe runs, the device's traffic is not ours to read.
    if (GetPipeState() != PIPE_RUN)
        frame.clear();
    return 0;
}

void TRF868ComDrvTcpIp::DrvRxProcess()
{
    if (!DrvData)
        return;
    Guard g(DrvData->Lock);
    SetStep(stepRxChild);
    if (!Active() || !IdTCPClient)
        return;
    char buf[256];
    while (RxRoom() > 0 && IdTCPClient->Connected()) {
        SetStep(stepRxReadData);
        const int waiting = IdTCPClient->InQueue();
        // Zero ends the step normally, and an error ends it in the same way, without a pause.
        if (waiting <= 0)
            break;
        SetStep(stepRxReadNewData);
        const int n = IdTCPClient->Read(buf, std::min({waiting, RxRoom(), int(sizeof buf)}));
        if (n <= 0)
            break; // a failing read ends the step quietly; the write side notices a lost link
        AppendRx(buf, n);
    }
    SetStep(stepRxReturn);
}

void TRF868ComDrvTcpIp::DrvDataProcess()
{
    if (!DrvData)
        return;
    Guard g(DrvData->Lock);
    TRF868ComDrv::DrvDataProcess();
    SetStep(stepDataChild);
    // A command sent at 1000 with an answer time of 200 is overdue from 1201. It goes back to
    // OUT_WAIT, due now, until kPipeQueryTries sends have gone unanswered; then the pipe is given
    // up.
    if (Active() && PipeControl.OutFrameState == OUT_SEND &&
        int32_t(DrvData->LockTime - PipeControl.OutFrameLastChange) > int32_t(PipeControl.OutFrameRxTime)) {
        if (PipeControl.OutFrameCounter >= kPipeQueryTries) {
            SetPipeState(PIPE_INIT);
            PipeControl.OutFrameState = OUT_OFF;
            PipeFailed(ERR_NOIDENT, ERR_LOST);
        } else {
            PipeControl.OutFrameState = OUT_WAIT;
            PipeControl.OutFrameLastChange = DrvData->LockTime;
        }
    }
    SetStep(stepDataReturn);
}

// Narrows the base class's answer by the pipe's own timing: not quiet when an acknowledgement or
// command is due, otherwise quiet with the milliseconds until the next pipe event.
TRF868ComDrv::TQuiet TRF868ComDrvTcpIp::QuietWait() const
{
    TQuiet q = TRF868ComDrv::QuietWait();
    if (!q.quiet || !DrvData)
        return q;
    Guard g(DrvData->Lock);
    const TRF868ComDrvData &d = *DrvData;
    q.quiet = false;
    if (PipeControl.ControlFrame == kAckPending)
        return q;
    if (PipeControl.OutFrameState == OUT_WAIT) {
        const int32_t due = int32_t(PipeControl.OutFrameLastChange - d.LockTime);
        if (due <= 0)
            return q;
        q.dueMs = due;
    } else if (PipeControl.OutFrameState == OUT_SEND) {
        // The extra 1 matches the strict comparison in DrvDataProcess: sent at 1000 with 200 to
        // wait, at 1200 this still gives 1, and at 1201 the step has work.
        const int32_t due = int32_t(PipeControl.OutFrameLastChange + PipeControl.OutFrameRxTime - d.LockTime) + 1;
        if (due <= 0)
            return q;
        q.dueMs = due;
    }
    q.quiet = true;
    return q;
}

void TRF868ComDrvTcpIp::DrvTxProcess()
{
    if (!DrvData)
        return;
    Guard g(DrvData->Lock);
    TRF868ComDrvData &d = *DrvData;
    SetStep(stepTxChild);
    if (!Active())
        return;
    // The pipe command goes first and does not depend on the pipe state, since its answer is what
    // opens the way for ordinary frames.
    if (PipeControl.OutFrameState == OUT_WAIT && !Before(d.LockTime, PipeControl.OutFrameLastChange)) {
        if (PipeControl.OutFrameData.isEmpty())
            PipeControl.OutFrameData = kQuery;
        if (SendToInterface(kPipeFT, false) > 0)
            d.RxFrameCount = 0;
    }
    SetStep(stepTxCheckCtrlRq);
    int ft = CheckTxCtrlRq();
    if (ft > 0) {
        SetStep(stepTxCtrl);
        if (SendToInterface(ft, true) > 1)
            d.RxFrameCount = 0;
    }
    SetStep(stepTxCheckData);
    ft = CheckTxData(0);
    if (ft > 0) {
        SetStep(stepTxData);
        const int32_t r = SendToInterface(ft, false);
        if (r == -2 || r == -3)
            d.FramesBuff[ft].OutFrameCounter -= 1;
        else if (r > 0)
            d.RxFrameCount = 0;
    }
    // Checked after the sends above because a write puts ' ' back in ControlFrame: the
    // acknowledgement goes out only if the mark from an earlier pass is still there.
    if (PipeControl.ControlFrame == kAckPending) {
        SendToInterface(kPipeFT, true);
    } else if (d.DrvState == dstOpened && d.RxFrameCount > 0 && GetTxLatency(6) < uint32_t(T3AckTimeLimit)) {
        // Acknowledge received traffic one cycle later unless something else is written first.
        PipeControl.ControlFrame = kAckPending;
    }
    SetStep(stepTxReturn);
}

// FT from 1 to kFrameTypeCount is an ordinary frame and kPipeFT a pipe message, with control
// choosing the acknowledgement over the queued command. Returns the bytes written, 0 for a frame
// held back, or a negative code.
int32_t TRF868ComDrvTcpIp::SendToInterface(int FT, bool control)
{
    TRF868ComDrvData &d = *DrvData;
    if (!IdTCPClient)
        return -1;
    if (!IdTCPClient->Connected()) {
        if (!d.GoClose)
            DelayToReopen(); // once: a close or reopen is already under way otherwise
        return -1;
    }
    QByteArray out, logOut;
    if (FT >= 1 && FT <= kFrameTypeCount) {
        // A count of 1 is a query still awaiting its first answer; from 2 on an earlier one went
        // unanswered, and ordinary frames wait until a report resets the count.
        if (GetPipeState() != PIPE_RUN || PipeControl.OutFrameCounter > 1)
            return 0;
        const int r = BuildFrame(FT, control, out, logOut);
        if (r <= 0 || out.isEmpty())
            return r;
    } else if (FT == kPipeFT) {
        if (control) {
            out = kAck;
        } else {
            out = PipeControl.OutFrameData;
            // Recorded before the write, so a command whose write fails still counts as a try and
            // is repeated by the time-out.
            PipeControl.OutFrameLastChange = d.LockTime;
            PipeControl.OutFrameState = OUT_SEND;
            PipeControl.OutFrameCounter += 1;
            PipeControl.OutFrameRxTime = GetTxLatency(5);
        }
    } else {
        return -1;
    }
    SetStep(stepSendBegin);
    PipeControl.ControlFrame = ' '; // every write is a sign of life
    const int written = IdTCPClient->Write(out.constData(), int(out.size()));
    // A partial write is an error here, whereas the serial driver returns the short count.
    if (written != out.size()) {
        SetStepAndPause(stepSendExcept, kIoFailurePauseMs);
        // A stalled but still connected link only pauses; reopening is asked for only when the
        // connection is gone and no close is pending.
        if (!IdTCPClient->Connected() && !d.GoClose)
            DelayToReopen();
        return ERR_WRITE;
    }
    SetStep(stepSendEnd);
    ComLogAdd(true, logOut.isEmpty() ? out : logOut);
    return written;
}
