/*
 * Carries the transceiver link over a POSIX serial port: it wraps the device, lists the ports
 * present and runs the driver's steps on top. CreateInterface reads the setup string through
 * VerifyDrvSetup, resolves a port number against the list, and keeps the port it gets from
 * PortFactory in ComPort. The receive step moves waiting bytes from ComPort to AppendRx; the
 * transmit step picks a frame type and SendToInterface builds, writes and logs it. The steps share
 * the DrvData record and hold its recursive lock while they work. A null ComPort means the link is
 * closed.
 */
#include "link/SerialDriver.h"

#include "base/LogCategories.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// A rate outside the four cases gives B57600, which is also the driver's normal rate:
// VerifyDrvSetup asks only for 19200 or 57600.
speed_t SpeedCode(int baud)
{
    switch (baud) {
    case 9600:
        return B9600;
    case 19200:
        return B19200;
    case 38400:
        return B38400;
    case 115200:
        return B115200;
    default:
        return B57600;
    }
}

// Digits only; -1 when the text is not a plain non-negative number.
int ParseDigits(const QByteArray &s)
{
    // Nine digits reach at most 999999999, which fits an int, so the loop below cannot overflow.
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

// Sorts device names so that ttyUSB10 follows ttyUSB9.
bool NaturalLess(const QString &a, const QString &b)
{
    // Cuts the name into prefix and trailing number: ttyUSB10 becomes ("ttyUSB", 10) and ttyUSB9
    // ("ttyUSB", 9), so equal prefixes are ordered by value. A name without digits gets -1 and
    // comes before its numbered siblings.
    auto split = [](const QString &s) {
        qsizetype i = s.size();
        while (i > 0 && s[i - 1].isDigit())
            --i;
        return std::make_pair(s.left(i), s.mid(i).isEmpty() ? -1 : s.mid(i).toInt());
    };
    return split(a) < split(b);
}

} // namespace

// ---------------------------------------------------------------- TSerial

TSerial::TSerial(const QString &path, int ABaudRate, int stopBits) : iStopBits(stopBits), baud(ABaudRate)
{
    const QByteArray p = QFile::encodeName(path);
    // O_NOCTTY keeps the port from becoming the controlling terminal, O_NONBLOCK keeps open from
    // waiting for a carrier and later reads from blocking, and O_CLOEXEC keeps the descriptor out
    // of programs this process starts.
    hCom = p.isEmpty() ? -1 : ::open(p.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (hCom < 0 || !isatty(hCom)) {
        // A constructor that throws gets no destructor call, so each failing path here has to
        // close the descriptor itself.
        if (hCom >= 0)
            ::close(hCom);
        hCom = -1;
        throw TSerialException(QStringLiteral("Port ") + path + QStringLiteral(" není k dispozici"));
    }
    ::ioctl(hCom, TIOCEXCL); // exclusive where the device supports it
    if (!SetBaudRate(ABaudRate)) {
        ::close(hCom);
        hCom = -1;
        throw TSerialException(QStringLiteral("Port ") + path + QStringLiteral(" není k dispozici"));
    }
}

TSerial::~TSerial()
{
    if (hCom >= 0)
        ::close(hCom);
}

bool TSerial::SetBaudRate(int Value)
{
    termios t{};
    // Starts from the device's current settings, so the fields not touched below keep their
    // values.
    if (tcgetattr(hCom, &t) != 0)
        return false;
    cfmakeraw(&t);
    t.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
    // CLOCAL makes the port ignore the carrier line, and CREAD turns the receiver on; without it
    // no input would arrive.
    t.c_cflag |= CS8 | CLOCAL | CREAD;
    if (iStopBits != 0)
        t.c_cflag |= CSTOPB;
    t.c_iflag &= ~(IXON | IXOFF | IXANY);
    // With both at zero a read returns at once with whatever is there, even nothing, so a zero
    // count from Read means "no data yet".
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    cfsetispeed(&t, SpeedCode(Value));
    cfsetospeed(&t, SpeedCode(Value));
    // TCSANOW applies the settings without waiting for pending output. The rate is stored only
    // after this succeeds, so SetStopBits reapplies the last rate that was accepted.
    if (tcsetattr(hCom, TCSANOW, &t) != 0)
        return false;
    baud = Value;
    return true;
}

// Stop bits are part of the full line setup, so this stores the value and runs SetBaudRate again
// at the current rate. Any non-zero value selects two stop bits.
bool TSerial::SetStopBits(int Value)
{
    iStopBits = Value;
    return SetBaudRate(baud);
}

int TSerial::GetInQueue()
{
    int n = 0;
    if (::ioctl(hCom, FIONREAD, &n) != 0)
        return -1;
    return n;
}

int TSerial::GetOutQueue()
{
    int n = 0;
    if (::ioctl(hCom, TIOCOUTQ, &n) != 0)
        return -1;
    return n;
}

int TSerial::Read(char *buf, int max)
{
    const ssize_t n = ::read(hCom, buf, size_t(max));
    // An empty queue or an interrupted call gives 0 and can simply be tried again; -1 is a real
    // failure, on which the receive step pauses.
    if (n < 0)
        return (errno == EAGAIN || errno == EINTR) ? 0 : -1;
    return int(n);
}

int TSerial::Write(const char *buf, int n)
{
    // Write time-out: 2 ms a byte plus 100 ms.
    int done = 0;
    // The budget is spent by waiting rounds, not by the clock: each poll costs 10, and a write
    // that makes progress costs nothing. A 50-byte frame gets 200, which is 20 polls of up to 10
    // ms each.
    int budget = 2 * n + 100;
    while (done < n) {
        const ssize_t w = ::write(hCom, buf + done, size_t(n - done));
        if (w > 0) {
            done += int(w);
            continue;
        }
        // A hard error ends the loop but keeps the count so far, so failure shows as a result
        // below n and not as a negative number. SendToInterface compares the count with the frame
        // size for this reason.
        if (w < 0 && errno != EAGAIN && errno != EINTR)
            break;
        if (budget <= 0)
            break;
        pollfd pfd{hCom, POLLOUT, 0};
        ::poll(&pfd, 1, 10);
        budget -= 10;
    }
    return done;
}

bool TSerial::ReadByte(uint8_t &AByte)
{
    // False covers both an empty queue and a read error; a caller that must tell them apart has to
    // use Read.
    char c = 0;
    if (Read(&c, 1) != 1)
        return false;
    AByte = uint8_t(c);
    return true;
}

bool TSerial::WriteByte(uint8_t AByte)
{
    const char c = char(AByte);
    return Write(&c, 1) == 1;
}

void TSerial::ClearInBuffer() { tcflush(hCom, TCIFLUSH); }
void TSerial::ClearOutBuffer() { tcflush(hCom, TCOFLUSH); }

// TIOCMBIS and TIOCMBIC set or clear just the lines in the mask, so RTS and DTR can change without
// disturbing each other.
bool TSerial::SetModemLine(int bit, bool on) { return ::ioctl(hCom, on ? TIOCMBIS : TIOCMBIC, &bit) == 0; }

bool TSerial::SetRTS(bool Value) { return SetModemLine(TIOCM_RTS, Value); }
bool TSerial::SetDTR(bool Value) { return SetModemLine(TIOCM_DTR, Value); }

// A failed status call reads as "line off", so a device without modem lines reports false for the
// signals below.
bool TSerial::ModemBit(int bit)
{
    int status = 0;
    if (::ioctl(hCom, TIOCMGET, &status) != 0)
        return false;
    return (status & bit) != 0;
}

bool TSerial::GetCTS() { return ModemBit(TIOCM_CTS); }
bool TSerial::GetDSR() { return ModemBit(TIOCM_DSR); }
bool TSerial::GetRING() { return ModemBit(TIOCM_RNG); }
bool TSerial::GetRLSD() { return ModemBit(TIOCM_CAR); }

// ---------------------------------------------------------------- port list

int ListComPorts(QStringList &list, const QString &devRoot)
{
    QDir dev(devRoot);
    if (!dev.exists())
        return int(list.size());
    QStringList result;
    QStringList linked; // devices a by-id link already names
    QDir byId(devRoot + QStringLiteral("/serial/by-id"));
    if (byId.exists()) {
        // QDir::System is needed because device nodes are not regular files and would otherwise be
        // left out.
        QStringList names = byId.entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        for (const QString &n : names) {
            const QString path = byId.filePath(n);
            result << path;
            const QString target = QFileInfo(path).canonicalFilePath();
            // A dangling link has an empty canonical path; it then hides no device in the scan
            // below.
            if (!target.isEmpty())
                linked << target;
        }
    }
    for (const char *pattern : {"ttyUSB*", "ttyACM*", "ttyS*"}) {
        QStringList names = dev.entryList({QString::fromLatin1(pattern)}, QDir::Files | QDir::System);
        std::sort(names.begin(), names.end(), NaturalLess);
        for (const QString &n : names) {
            const QString path = dev.filePath(n);
            const QString canon = QFileInfo(path).canonicalFilePath();
            // Both forms are compared because devRoot may itself be reached through a link. With
            // one by-id link to ttyUSB0 and a second device ttyUSB1, the result is the link, then
            // ttyUSB1, so setup number 2 means ttyUSB1.
            if (!linked.contains(path) && !linked.contains(canon))
                result << path;
        }
    }
    list = result;
    return int(list.size());
}

// ---------------------------------------------------------------- driver

TRF868ComDrvSerial::TRF868ComDrvSerial(TRF868ComDrvData *aDrvData, int32_t nDrvIndex)
    : TRF868ComDrv(aDrvData, nDrvIndex)
{
    // Turns the exception into a null pointer, so CreateInterface has a single failure test
    // whichever factory is installed.
    PortFactory = [](const QString &path, int speed) -> std::unique_ptr<TByteLink> {
        try {
            return std::make_unique<TSerial>(path, speed);
        } catch (const TSerialException &e) {
            // The text stays with the driver: the user sees the link's error state.
            qCDebug(lcLink) << e.what();
            return nullptr;
        }
    };
}

TRF868ComDrvSerial::~TRF868ComDrvSerial()
{
    if (ComPort && DrvData) {
        // Steps use ComPort under this lock, so it is also released under it.
        Guard g(DrvData->Lock);
        ComPort.reset();
    }
}

bool TRF868ComDrvSerial::DrvLock()
{
    if (!TRF868ComDrv::DrvLock())
        return false;
    Guard g(DrvData->Lock);
    // Set only after the base class has accepted the lock; 1 marks the serial driver, while the
    // TCP driver writes 2.
    DrvData->DrvType = 1;
    return true;
}

bool TRF868ComDrvSerial::DrvUnlock()
{
    if (DrvData) {
        Guard g(DrvData->Lock);
        UnlockFreeInterface();
    }
    return TRF868ComDrv::DrvUnlock();
}

void TRF868ComDrvSerial::DrvWakeUpProcess(uint32_t lastSleepTime)
{
    if (!DrvData)
        return;
    Guard g(DrvData->Lock);
    TRF868ComDrv::DrvWakeUpProcess(lastSleepTime);
    WakeUpOpenClose();
}

// Returns the port number, 1 for a device path, 0 when the text does not start with "COM ", or
// ERR_CREATE when no number can be read. "COM 3 SLOW,x" is cut to "3 SLOW" and gives port 3 at
// 19200 baud.
int32_t TRF868ComDrvSerial::VerifyDrvSetup()
{
    if (!DrvData)
        return 0;
    // The lock is recursive, so this may also be called from a step that already holds it.
    Guard g(DrvData->Lock);
    QByteArray s = DrvData->DrvSetupString;
    if (!s.startsWith("COM "))
        return 0;
    s.remove(0, 4);
    char filler = 0;
    const qsizetype f = s.indexOf("FILLER#");
    if (f >= 0) {
        int code = HexByteAt(s.mid(f + 7, 2), 1);
        // The nine characters are the marker's seven plus its two code digits. They go before the
        // cut at the comma, so the filler may stand on either side of it; a code that is not
        // accepted leaves the filler at 0.
        s.remove(f, 9);
        if (code > 0 && IsValidFiller(code))
            filler = char(code);
    }
    DrvData->AddFillers = filler;
    const qsizetype comma = s.indexOf(',');
    if (comma >= 0)
        s.truncate(comma);
    // Tested after the cut, so SLOW counts only in front of the comma.
    UserComSpeed = s.contains("SLOW") ? 19200 : 57600;
    if (s.startsWith('/')) {
        // A device path (this system's form of the port).
        qsizetype end = 0;
        while (end < s.size() && s[end] != ' ' && s[end] != '\t')
            ++end;
        PortPath = QString::fromLocal8Bit(s.left(end));
        Port = 0;
        return 1;
    }
    PortPath.clear();
    // Two characters are tried first so that "12" is port 12; in "3 SLOW" they are "3 ", which is
    // no number, and the first character alone gives 3.
    int n = ParseDigits(s.left(2));
    if (n <= 0)
        n = ParseDigits(s.left(1));
    Port = n > 0 ? n : ERR_CREATE;
    return Port;
}

int32_t TRF868ComDrvSerial::CreateInterface()
{
    TRF868ComDrvData &d = *DrvData;
    SetStep(stepCreateInterface);
    if (ComPort)
        FreeInterface();
    SetStep(stepCreateCheckSetup);
    const int32_t r = VerifyDrvSetup();
    if (r <= 0) {
        SetStep(stepCreateInvalidSetup);
        SetNewDrvState(dstError, ERR_SETUP);
        return ERR_SETUP;
    }
    SetNewDrvState(dstOpening, 0);
    d.TxLatencyHWMax = kSerialLatencyHWMax;
    LatencyUpdate(0);
    SetStep(stepCreateConnection);
    QString path = PortPath;
    if (path.isEmpty()) {
        QStringList ports;
        ListComPorts(ports);
        // Numbers start at 1. One beyond the ports present now leaves the path empty and fails
        // below just like a port that does not open.
        if (Port >= 1 && Port <= ports.size())
            path = ports[Port - 1];
    }
    std::unique_ptr<TByteLink> port = path.isEmpty() || !PortFactory ? nullptr : PortFactory(path, UserComSpeed);
    if (!port) {
        SetStep(stepCreateExcept);
        // The same failure is reported as a lost link during a reopen and as a failed creation on
        // a first open.
        const int32_t err = d.GoReopen ? ERR_LOST : ERR_CREATE;
        SetNewDrvState(dstError, err);
        SetStepAndPause(stepCreateNotOpen, kIoFailurePauseMs);
        return err;
    }
    // The factory opens the port with one stop bit and the link runs with two; a stream of another
    // type has no such setting and skips this.
    if (auto *serial = dynamic_cast<TSerial *>(port.get()))
        serial->SetStopBits(2);
    port->ClearInBuffer();
    port->ClearOutBuffer();
    port->SetRTS(true); // not every port has the line; a pseudo-terminal has none
    // Stored only when the port is fully set up, since a non-null ComPort is what lets the receive
    // and send code use it.
    ComPort = std::move(port);
    SetStep(stepCreateOK);
    return r;
}

int32_t TRF868ComDrvSerial::FreeInterface()
{
    TRF868ComDrvData &d = *DrvData;
    SetStep(stepFreeInterface);
    if (!ComPort)
        return 0;
    // Passes the present error code on, so the reason for closing is not lost.
    SetNewDrvState(dstClosing, d.ErrCode);
    SetStep(stepFreeRtsOff);
    ComPort->SetRTS(false);
    ComPort->ClearInBuffer();
    ComPort->ClearOutBuffer();
    SetStep(stepFreeFree);
    ComPort.reset();
    SetStep(stepFreeOK);
    // Non-zero tells that something was closed; a device path has Port 0 and therefore answers 1.
    return Port > 0 ? Port : 1;
}

void TRF868ComDrvSerial::DrvRxProcess()
{
    if (!DrvData)
        return;
    Guard g(DrvData->Lock);
    SetStep(stepRxChild);
    if (!Active() || !ComPort)
        return;
    char buf[256];
    while (RxRoom() > 0) {
        SetStep(stepRxReadData);
        const int waiting = ComPort->InQueue();
        if (waiting < 0) {
            SetStepAndPause(stepRxReadError, kIoFailurePauseMs);
            return;
        }
        if (waiting == 0)
            break;
        SetStep(stepRxReadNewData);
        // Each read is bounded by the bytes waiting, the room left and the local buffer: with 300
        // waiting and ample room, one pass takes 256 and the next 44.
        const int n = ComPort->Read(buf, std::min({waiting, RxRoom(), int(sizeof buf)}));
        if (n < 0) {
            SetStepAndPause(stepRxReadError, kIoFailurePauseMs);
            return;
        }
        // Ends the step when the announced bytes do not come, which would otherwise keep this loop
        // spinning under the lock.
        if (n == 0)
            break;
        AppendRx(buf, n);
    }
    SetStep(stepRxReturn);
}

void TRF868ComDrvSerial::DrvTxProcess()
{
    if (!DrvData)
        return;
    Guard g(DrvData->Lock);
    SetStep(stepTxChild);
    if (!Active())
        return;
    SetStep(stepTxCheckCtrlRq);
    // Control requests go before data, and one step may send one of each.
    int ft = CheckTxCtrlRq();
    if (ft > 0) {
        SetStep(stepTxCtrl);
        if (SendToInterface(ft, true) > 1)
            DrvData->RxFrameCount = 0;
    }
    SetStep(stepTxCheckData);
    ft = CheckTxData(0);
    if (ft > 0) {
        SetStep(stepTxData);
        const int32_t r = SendToInterface(ft, false);
        if (r == -2 || r == -3)
            DrvData->FramesBuff[ft].OutFrameCounter -= 1; // a frame that cannot be built loses a try
        else if (r > 0)
            DrvData->RxFrameCount = 0;
    }
    SetStep(stepTxReturn);
}

int32_t TRF868ComDrvSerial::SendToInterface(int FT, bool control)
{
    if (!ComPort || FT < 1 || FT > kFrameTypeCount)
        return -1;
    QByteArray out, logOut;
    const int r = BuildFrame(FT, control, out, logOut);
    if (r <= 0 || out.isEmpty())
        return r;
    SetStep(stepSendBegin);
    const int written = ComPort->Write(out.constData(), int(out.size()));
    // TSerial reports trouble as a short count, handled below; a negative result can come from
    // another kind of stream.
    if (written < 0) {
        SetStepAndPause(stepSendExcept, kIoFailurePauseMs);
        return ERR_WRITE;
    }
    if (written < out.size()) {
        // Logs no more than the number of bytes the port took, then pauses; that count, possibly
        // 0, is the result.
        ComLogAdd(true, (logOut.isEmpty() ? out : logOut).left(written));
        SetStepAndPause(stepSendExcept, kIoFailurePauseMs);
        return written;
    }
    SetStep(stepSendEnd);
    ComLogAdd(true, logOut.isEmpty() ? out : logOut);
    return written;
}
