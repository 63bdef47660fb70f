/*
 * Simulates a radio transceiver that a program reaches through a pseudo terminal or a local TCP
 * connection. One worker thread, started by Start and joined by Stop, polls the descriptors, cuts
 * the input into frames, handles them, runs due timers and writes the queued output. The public
 * methods run on other threads and share registers, faults, queues and logs with it under one
 * mutex; methods ending in Locked expect the caller to hold it. Answers are queued with a due time
 * by SendLocked, and only FlushLocked writes them out.
 */
#include "tests/sim/SimTransceiver.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pty.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace sim {

namespace {

// The types that get an answer; others are dropped in silence. T is absent because
// HandleFrameLocked deals with it earlier, and for TCP only.
constexpr const char *kFrameTypes = "SM*#<>}";
constexpr size_t kReceivedCap = 20000;
// Upper limit for one sleep of the worker. Due timers, ticks and a newly opened pty don't wake the
// poll, so they can be noticed this much late.
constexpr int kPollMs = 3;

bool SetNonBlocking(int fd)
{
    const int flags = fcntl(fd, F_GETFL, 0);
    return flags >= 0 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

} // namespace

SimTransceiver::SimTransceiver(SimOptions options) : options_(std::move(options))
{
    // A tick carries its time in a single byte, hence at most 255 ms; a period of 0 would send a
    // tick on every pass.
    if (options_.tickPeriodMs < 1)
        options_.tickPeriodMs = 1;
    if (options_.tickPeriodMs > 255)
        options_.tickPeriodMs = 255;
    regs_.fill(0);
    regs_[6] = uint8_t(options_.firmware);
    regs_[7] = options_.kind == TransceiverKind::Usb ? 0x40 : 0x03;
    // The identity is spread over three registers, highest byte first: 0x123456 becomes 12, 34,
    // 56.
    regs_[19] = uint8_t(options_.deviceId >> 16);
    regs_[20] = uint8_t(options_.deviceId >> 8);
    regs_[21] = uint8_t(options_.deviceId);
    regs_[22] = uint8_t(options_.idNum);
    tcpPort_ = options_.tcpPort;
}

SimTransceiver::~SimTransceiver() { Stop(); }

// Opens the wake descriptor, the pty and the listener in that order, and undoes the earlier ones
// if a later one fails. The thread starts last, when everything it polls exists. A call while
// running changes nothing and returns true.
bool SimTransceiver::Start(std::string *error)
{
    if (Running())
        return true;
    std::lock_guard<std::mutex> lock(mutex_);
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0) {
        if (error)
            *error = std::string("eventfd: ") + std::strerror(errno);
        return false;
    }
    if (options_.pty && !OpenPtyLocked(error)) {
        close(wakeFd_);
        wakeFd_ = -1;
        return false;
    }
    if (options_.tcp && !OpenListenerLocked(error)) {
        ClosePtyLocked();
        close(wakeFd_);
        wakeFd_ = -1;
        return false;
    }
    // Refusing from the start still fixes the port, so that clearing the fault opens that one.
    if (faults_.refuseConnections)
        CloseListenerLocked();
    // Still true after an earlier Stop; left so, the new thread would leave its loop at once.
    stop_ = false;
    thread_ = std::thread([this] { Run(); });
    return true;
}

void SimTransceiver::Stop()
{
    if (!thread_.joinable())
        return;
    stop_ = true;
    Wake();
    // The mutex must not be held here, since Run needs it to get to its stop check. For the same
    // reason a radio listener, which runs on this thread, must not call Stop.
    thread_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    CloseTcpClientLocked();
    CloseListenerLocked();
    ClosePtyLocked();
    if (wakeFd_ >= 0) {
        close(wakeFd_);
        wakeFd_ = -1;
    }
    // Pending actions are dropped, among them the one that would end a transmission, so the busy
    // flag has to be cleared by hand.
    timers_.clear();
    txBusy_ = false;
}

void SimTransceiver::Wake()
{
    if (wakeFd_ >= 0) {
        const uint64_t one = 1;
        // The result can be ignored: the write fails with a full counter only, and then the
        // descriptor is readable anyway.
        [[maybe_unused]] ssize_t n = write(wakeFd_, &one, sizeof one);
    }
}

SimTransceiver::TimePoint SimTransceiver::Now() const
{
    // With the manual clock, time stands still between calls of AdvanceClock, and so do timers,
    // ticks and delayed output.
    if (options_.manualClock)
        return clockBase_ + std::chrono::milliseconds(manualMs_.load());
    return std::chrono::steady_clock::now();
}

int64_t SimTransceiver::NowMs() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Now().time_since_epoch()).count();
}

void SimTransceiver::AdvanceClock(int ms)
{
    if (!options_.manualClock || ms <= 0)
        return;
    {
        // Under the mutex, so that the time doesn't jump while the worker is in the middle of a
        // pass. Wake comes after the release, so the worker doesn't run straight into a held
        // mutex.
        std::lock_guard<std::mutex> g(mutex_);
        manualMs_ += ms;
    }
    Wake();
}

// ---------------------------------------------------------------- endpoints

bool SimTransceiver::OpenPtyLocked(std::string *error)
{
    int master = -1;
    int slave = -1;
    char name[256] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        if (error)
            *error = std::string("openpty: ") + std::strerror(errno);
        return false;
    }
    // Raw on both ends: no echo, no line editing, no CR/LF mapping, 8 data bits.
    termios t{};
    if (tcgetattr(slave, &t) == 0) {
        cfmakeraw(&t);
        tcsetattr(slave, TCSANOW, &t);
    }
    // The slave is left to the program: while nobody holds it open the master reports a
    // hang-up, which is how the simulator sees whether a client is connected.
    close(slave);
    // ReadLinkLocked reads until nothing is left; a blocking descriptor would hold the worker
    // there with the mutex locked.
    SetNonBlocking(master);
    fcntl(master, F_SETFD, FD_CLOEXEC);
    pty_.fd = master;
    // Presence is left to CheckPtyPresenceLocked, which sees the first client by the missing
    // hang-up.
    pty_.present = false;
    pty_.flowing = false;
    pty_.scanner.Clear();
    pty_.out.clear();
    ptyPath_ = name;
    if (!options_.ptyLink.empty()) {
        // Replace the link in one step so that a client never finds it missing.
        const std::string tmp = options_.ptyLink + ".new";
        unlink(tmp.c_str());
        if (symlink(ptyPath_.c_str(), tmp.c_str()) != 0 || rename(tmp.c_str(), options_.ptyLink.c_str()) != 0) {
            if (error)
                *error = "cannot link " + options_.ptyLink + ": " + std::strerror(errno);
            unlink(tmp.c_str());
            close(master);
            pty_.fd = -1;
            ptyPath_.clear();
            return false;
        }
    }
    return true;
}

void SimTransceiver::ClosePtyLocked()
{
    if (pty_.fd >= 0)
        close(pty_.fd);
    pty_.fd = -1;
    pty_.present = false;
    pty_.flowing = false;
    pty_.out.clear();
    pty_.scanner.Clear();
    // An empty path means that no pty is open, so a repeated close leaves the link's name alone.
    if (!ptyPath_.empty() && !options_.ptyLink.empty())
        unlink(options_.ptyLink.c_str());
    ptyPath_.clear();
}

bool SimTransceiver::OpenListenerLocked(std::string *error)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        if (error)
            *error = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    const int yes = 1;
    // Lets the same port be bound again while connections of the previous listener are still in
    // TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(tcpPort_);
    if (bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || listen(fd, 4) != 0) {
        if (error)
            *error = "cannot listen on 127.0.0.1:" + std::to_string(tcpPort_) + ": " + std::strerror(errno);
        close(fd);
        return false;
    }
    socklen_t len = sizeof addr;
    // With port 0 the system has chosen one. Keeping the number makes a later reopening use the
    // same port, so a client's setup stays valid.
    getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
    tcpPort_ = ntohs(addr.sin_port);
    listenFd_ = fd;
    return true;
}

void SimTransceiver::CloseListenerLocked()
{
    if (listenFd_ >= 0) {
        // Shut down first: the thread may be polling the descriptor, which would keep the
        // socket listening after close alone until its poll returns.
        shutdown(listenFd_, SHUT_RDWR);
        close(listenFd_);
    }
    listenFd_ = -1;
}

// Compares the hang-up state of the master with the last known presence and acts on changes only.
// Both directions reset the scanner, so half a frame from one client is never joined to the next
// one's input.
void SimTransceiver::CheckPtyPresenceLocked()
{
    if (pty_.fd < 0)
        return;
    pollfd p{pty_.fd, POLLIN, 0};
    if (poll(&p, 1, 0) < 0)
        return;
    const bool hangUp = (p.revents & POLLHUP) != 0;
    if (hangUp && pty_.present) {
        // The program closed the port: what it left unread is gone with it.
        char buf[512];
        // Takes out what the closed client had written and the worker had not read; no frame is
        // handled from it.
        while (read(pty_.fd, buf, sizeof buf) > 0) {
        }
        pty_.present = false;
        pty_.out.clear();
        pty_.scanner.Clear();
        UpdateFlowLocked(pty_);
    } else if (!hangUp && !pty_.present) {
        pty_.present = true;
        pty_.scanner.Clear();
        UpdateFlowLocked(pty_);
    }
}

void SimTransceiver::AcceptLocked()
{
    if (listenFd_ < 0)
        return;
    // Called on each pass whether or not the poll reported a client; the listener doesn't block,
    // so without one this just fails.
    const int fd = accept4(listenFd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
        return;
    // One client at a time: a new connection takes the pipe over from the old one.
    CloseTcpClientLocked();
    const int yes = 1;
    // Small frames, and the halves of split ones, go out at once instead of being held back and
    // merged.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    tcp_.fd = fd;
    tcp_.present = true;
    tcp_.scanner.Clear();
    tcp_.out.clear();
    tcp_.pipeWaiting = false;
    // Run, Disabled and Unknown set the state from the start. In the other modes the pipe begins
    // as off, and the client has to ask for it with command 2.
    switch (faults_.pipeMode) {
    case PipeMode::Run:
        tcp_.pipeState = PipeRun;
        break;
    case PipeMode::Disabled:
        tcp_.pipeState = PipeDisabled;
        break;
    case PipeMode::Unknown:
        tcp_.pipeState = faults_.unknownPipeState;
        break;
    default:
        tcp_.pipeState = PipeOff;
        break;
    }
    UpdateFlowLocked(tcp_);
}

// Resets the whole TCP link but leaves the listener open, so a client can connect again. Without a
// client it only sets the fields to their idle values.
void SimTransceiver::CloseTcpClientLocked()
{
    if (tcp_.fd >= 0) {
        shutdown(tcp_.fd, SHUT_RDWR);
        close(tcp_.fd);
    }
    tcp_.fd = -1;
    tcp_.present = false;
    tcp_.flowing = false;
    tcp_.out.clear();
    tcp_.scanner.Clear();
    tcp_.pipeState = PipeOff;
    tcp_.pipeWaiting = false;
}

// ---------------------------------------------------------------- thread

void SimTransceiver::Run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_) {
        pollfd fds[4];
        int n = 0;
        // The set is built anew on each pass, because other threads may open or close descriptors
        // while the mutex is free.
        fds[n++] = {wakeFd_, POLLIN, 0};
        if (listenFd_ >= 0)
            fds[n++] = {listenFd_, POLLIN, 0};
        // POLLOUT is asked for only with output queued; an idle socket is nearly always writable
        // and would end every poll at once.
        if (tcp_.fd >= 0)
            fds[n++] = {tcp_.fd, short(POLLIN | (tcp_.out.empty() ? 0 : POLLOUT)), 0};
        // A pty without a client would report a hang-up immediately and keep the loop spinning, so
        // it is left out.
        if (pty_.fd >= 0 && pty_.present)
            fds[n++] = {pty_.fd, short(POLLIN | (pty_.out.empty() ? 0 : POLLOUT)), 0};
        lock.unlock();
        poll(fds, nfds_t(n), kPollMs);
        uint64_t drained = 0;
        // Resets the wake counter; otherwise the next poll would return at once.
        [[maybe_unused]] ssize_t r = read(wakeFd_, &drained, sizeof drained);
        lock.lock();
        // The state may have changed during the poll. That is also why the results in fds are not
        // used and the descriptors are tested again below.
        if (stop_)
            break;

        AcceptLocked();
        CheckPtyPresenceLocked();
        if (tcp_.fd >= 0)
            ReadLinkLocked(tcp_);
        if (pty_.fd >= 0 && pty_.present)
            ReadLinkLocked(pty_);

        // The change to running is not announced; the client learns of it by its next query or by
        // the traffic that starts.
        if (tcp_.pipeWaiting && Now() >= tcp_.pipeRunAt) {
            tcp_.pipeWaiting = false;
            tcp_.pipeState = PipeRun;
            UpdateFlowLocked(tcp_);
        }
        // Timers come before ticks because a telegram's frame already carries the elapsed time,
        // which leaves nothing for a tick. Flushing comes last, so that output queued in this pass
        // and already due leaves in it.
        RunTimersLocked();
        TicksLocked();
        FlushLocked(tcp_);
        FlushLocked(pty_);

        if (!onAirPending_.empty() && !listeners_.empty()) {
            std::vector<Bytes> onAir;
            onAir.swap(onAirPending_);
            // Listeners are called without the mutex, so they may use the public methods,
            // InjectReceived for one. The shared pointers keep a function alive if it is removed
            // meanwhile.
            std::vector<std::shared_ptr<RadioListener>> listeners;
            for (auto &entry : listeners_)
                listeners.push_back(entry.second);
            lock.unlock();
            for (const Bytes &telegram : onAir)
                for (auto &listener : listeners)
                    (*listener)(telegram);
            lock.lock();
        }
        // Without listeners the telegrams are dropped, so one added later doesn't get old traffic.
        // Nothing new is lost here, as only the timers of this thread add to the list.
        onAirPending_.clear();
    }
}

void SimTransceiver::ReadLinkLocked(Link &link)
{
    char buf[1024];
    for (;;) {
        const ssize_t n = read(link.fd, buf, sizeof buf);
        if (n > 0) {
            link.scanner.Feed(buf, size_t(n));
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            break;
        // End of the connection (TCP) or no slave any more (pty, seen as EIO).
        if (link.kind == LinkKind::Tcp) {
            // This also clears the scanner, so frames read in the same pass as the end of the
            // connection are not handled. On a pty they still are, but the answers are discarded.
            CloseTcpClientLocked();
            return;
        }
        link.present = false;
        link.out.clear();
        UpdateFlowLocked(link);
        break;
    }
    std::string frame;
    while (link.scanner.Next(frame))
        HandleFrameLocked(link, frame);
}

void SimTransceiver::ScheduleLocked(TimePoint at, std::function<void()> action)
{
    timers_.emplace(at, std::move(action));
}

void SimTransceiver::RunTimersLocked()
{
    const TimePoint now = Now();
    while (!timers_.empty() && timers_.begin()->first <= now) {
        // The entry leaves the queue before its action runs, so an action may schedule others
        // without touching it.
        auto action = std::move(timers_.begin()->second);
        timers_.erase(timers_.begin());
        action();
    }
}

void SimTransceiver::TicksLocked()
{
    const int64_t now = NowMs();
    for (Link *link : {&pty_, &tcp_}) {
        const int64_t elapsed = now - link->lastStarMs;
        if (!link->flowing || elapsed < options_.tickPeriodMs)
            continue;
        // A late tick carries at most 255 ms; the rest goes with the next frame.
        const uint8_t step = uint8_t(std::min<int64_t>(elapsed, 255));
        SendLocked(*link, DataFrame('*', Bytes{step}, faults_.badChecksums), 0);
        // Advanced by the time sent, not set to now. After 300 ms a tick carries 255 and the
        // remaining 45 count towards the next frame.
        link->lastStarMs += step;
    }
}

void SimTransceiver::FlushLocked(Link &link)
{
    if (link.fd < 0 || !link.present) {
        link.out.clear();
        return;
    }
    const TimePoint now = Now();
    // Strictly first in, first out: a front entry that isn't due yet holds back those behind it.
    while (!link.out.empty() && link.out.front().notBefore <= now) {
        std::string &bytes = link.out.front().bytes;
        // MSG_NOSIGNAL turns a write to a closed connection into an error; the default SIGPIPE
        // would end the process.
        const ssize_t n = link.kind == LinkKind::Tcp ? send(link.fd, bytes.data(), bytes.size(), MSG_NOSIGNAL)
                                                     : write(link.fd, bytes.data(), bytes.size());
        if (n == ssize_t(bytes.size())) {
            link.out.pop_front();
            continue;
        }
        if (n > 0) {
            // After a partial write the rest stays at the front, so the byte order is kept for the
            // next pass.
            bytes.erase(0, size_t(n));
            break;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            break;
        if (link.kind == LinkKind::Tcp) {
            // Clears the queue that bytes refers to, so the loop has to be left without touching
            // it again.
            CloseTcpClientLocked();
        } else {
            link.present = false;
            link.out.clear();
            UpdateFlowLocked(link);
        }
        break;
    }
}

// ---------------------------------------------------------------- frames

void SimTransceiver::UpdateFlowLocked(Link &link)
{
    const bool flows = link.present && link.fd >= 0 && (link.kind == LinkKind::Pty || link.pipeState == PipeRun) &&
                       SnifferModeLocked() != 0;
    if (flows && !link.flowing)
        link.lastStarMs = NowMs(); // time counts from the moment traffic starts
    link.flowing = flows;
}

// Queues a frame for FlushLocked and writes nothing itself. With the silent fault, or without a
// client, the frame is lost and not kept for later.
void SimTransceiver::SendLocked(Link &link, const std::string &frame, int delayMs)
{
    if (faults_.silent || !link.present || link.fd < 0)
        return;
    const std::string bytes = faults_.garbage ? faults_.garbageText + frame : frame;
    TimePoint at = Now() + std::chrono::milliseconds(std::max(0, delayMs));
    // A later frame never overtakes an earlier one: if an answer is due in 100 ms, a tick queued
    // now waits for it too.
    if (!link.out.empty() && link.out.back().notBefore > at)
        at = link.out.back().notBefore;
    // Ten bytes become two entries of five, the second due at least 1 ms later. The check above
    // keeps following frames behind the second half.
    if (faults_.splitFrames && bytes.size() > 1) {
        const size_t half = bytes.size() / 2;
        link.out.push_back({at, bytes.substr(0, half)});
        link.out.push_back({at + std::chrono::milliseconds(std::max(1, faults_.splitDelayMs)), bytes.substr(half)});
    } else {
        link.out.push_back({at, bytes});
    }
}

// Control characters used here: '.' accepts, '!' rejects, '@' says busy and '?' says that the
// frame type is switched off.
void SimTransceiver::SendAnswerLocked(Link &link, char type, char control)
{
    SendLocked(link, ControlFrame(type, control), faults_.answerDelayMs);
}

void SimTransceiver::SendStarLocked(Link &link, const Bytes &telegramAndSignal)
{
    const int64_t now = NowMs();
    int64_t elapsed = now - link.lastStarMs;
    if (elapsed < 0)
        elapsed = 0;
    // The time byte counts milliseconds since the previous "*" frame; a longer gap is
    // carried by as many full ticks as it takes, so the program's clock loses nothing.
    while (elapsed > 255) {
        SendLocked(link, DataFrame('*', Bytes{255}, faults_.badChecksums), 0);
        elapsed -= 255;
    }
    Bytes payload = telegramAndSignal;
    payload.push_back(uint8_t(elapsed));
    SendLocked(link, DataFrame('*', payload, faults_.badChecksums), 0);
    link.lastStarMs = now;
}

// Each link has its own time base, so the same telegram can carry different time bytes. A link
// without flowing traffic misses it for good.
void SimTransceiver::BroadcastStarLocked(const Bytes &telegramAndSignal)
{
    for (Link *link : {&pty_, &tcp_})
        if (link->flowing)
            SendStarLocked(*link, telegramAndSignal);
}

void SimTransceiver::HandleFrameLocked(Link &link, const std::string &text)
{
    // At 20000 entries the older half goes in one step, so the log keeps at least the latest 10000
    // frames until it is cleared.
    if (received_.size() >= kReceivedCap)
        received_.erase(received_.begin(), received_.begin() + kReceivedCap / 2);
    // Logged before any test, so frames that are ignored below show up as well.
    received_.push_back(text);

    const InFrame f = ParseFrame(text);
    if (link.kind == LinkKind::Tcp && f.type == 'T') {
        if (f.kind == InFrame::Kind::Control)
            HandlePipeCommandLocked(link, f.control);
        return;
    }
    // Over TCP nothing but the pipe commands counts until the pipe runs.
    if (link.kind == LinkKind::Tcp && link.pipeState != PipeRun)
        return;
    // Type 0 needs its own test, because strchr would find it as the terminator of the string.
    if (f.type == 0 || std::strchr(kFrameTypes, f.type) == nullptr)
        return;
    switch (f.kind) {
    case InFrame::Kind::Control:
        return; // the program's answer to one of our frames: nothing to do
    case InFrame::Kind::Other:
        return;
    case InFrame::Kind::Broken:
        SendAnswerLocked(link, f.type, '!');
        return;
    case InFrame::Kind::Data:
        break;
    }
    // A broken frame has been rejected by now, whatever the faults say. A type listed as both busy
    // and off answers busy.
    if (faults_.busyTypes.find(f.type) != std::string::npos) {
        SendAnswerLocked(link, f.type, '@');
        return;
    }
    if (faults_.offTypes.find(f.type) != std::string::npos) {
        SendAnswerLocked(link, f.type, '?');
        return;
    }
    if (f.type == 'S')
        HandleRegisterFrameLocked(link, f.payload);
    else if (f.type == '*')
        HandleTelegramFrameLocked(link, f.payload);
    else
        SendAnswerLocked(link, f.type, '?'); // the other frame types are switched off
}

// Applies to frames from the program only; SetReg and SetDeviceId can change these registers.
bool SimTransceiver::RegisterWritable(int r) const
{
    // Firmware, hardware type and identity are fixed in the device.
    return !(r == 6 || r == 7 || (r >= 19 && r <= 23));
}

void SimTransceiver::HandleRegisterFrameLocked(Link &link, const Bytes &p)
{
    const auto listed = [&](const std::vector<int> &list) {
        return std::find(list.begin(), list.end(), int(p[0])) != list.end();
    };
    // Ignoring is tested first, so a register on both lists gets no answer.
    if (listed(faults_.ignoreRegisters))
        return;
    if (listed(faults_.rejectRegisters)) {
        SendAnswerLocked(link, 'S', '!');
        return;
    }
    if (p.size() == 1 && p[0] == 0xFF) {
        // Reading everything at once is refused below firmware 8. Otherwise the report is 25 bytes
        // long: FF and the 24 registers.
        if (regs_[6] < 8) {
            SendAnswerLocked(link, 'S', '!');
            return;
        }
        SendAnswerLocked(link, 'S', '.');
        Bytes report;
        report.reserve(1 + regs_.size());
        report.push_back(0xFF);
        for (uint8_t v : regs_)
            report.push_back(v);
        SendLocked(link, DataFrame('S', report, faults_.badChecksums), faults_.answerDelayMs);
        return;
    }
    if ((p.size() != 1 && p.size() != 2) || p[0] > 23) {
        SendAnswerLocked(link, 'S', '!');
        return;
    }
    const int r = p[0];
    SendAnswerLocked(link, 'S', '.');
    // Two payload bytes are a write, one is a read. Writing a fixed register is acknowledged but
    // has no effect: 06 09 with firmware 8 is accepted and reported back as 06 08.
    if (p.size() == 2 && RegisterWritable(r)) {
        regs_[size_t(r)] = p[1];
        // Register 4 selects the sniffer mode, so traffic may start or stop on both links.
        if (r == 4) {
            UpdateFlowLocked(pty_);
            UpdateFlowLocked(tcp_);
        }
    }
    SendLocked(link, DataFrame('S', Bytes{uint8_t(r), regs_[size_t(r)]}, faults_.badChecksums), faults_.answerDelayMs);
}

void SimTransceiver::HandleTelegramFrameLocked(Link &link, const Bytes &p)
{
    const int length = p[0];
    // The first byte counts those after it: a length of 9 needs a payload of 10 bytes.
    if (length < 2 || length > MaxTelegramLengthLocked() || p.size() != size_t(length) + 1) {
        SendAnswerLocked(link, '*', '!');
        return;
    }
    if (txBusy_) { // one telegram at a time on air
        SendAnswerLocked(link, '*', '@');
        return;
    }
    SendAnswerLocked(link, '*', '.');
    txBusy_ = true;
    // The telegram counts as sent only when this timer runs; until then others are answered as
    // busy. It is captured by value because the frame is gone by that time.
    ScheduleLocked(Now() + std::chrono::milliseconds(options_.txDelayMs), [this, p] {
        txBusy_ = false;
        transmitted_.push_back(p);
        if (!faults_.noEcho) {
            Bytes echo = p;
            // The echo has the form of a received telegram, with signal strength and quality
            // appended, and goes to both links. The listeners get the telegram without these two
            // bytes.
            echo.push_back(uint8_t(options_.echoRssi));
            echo.push_back(options_.echoLqi);
            BroadcastStarLocked(echo);
        }
        onAirPending_.push_back(p);
    });
}

// Command 0 asks for the pipe's state, command 2 asks to open it, and both are answered with a
// report. What an opening request leads to depends on the pipe fault.
void SimTransceiver::HandlePipeCommandLocked(Link &link, char command)
{
    if (faults_.pipeMode == PipeMode::NoAnswer)
        return;
    if (command == '0') {
        SendPipeReportLocked(link);
    } else if (command == '2') {
        switch (faults_.pipeMode) {
        case PipeMode::Normal:
        case PipeMode::Run:
            // Normally only a pipe that is off starts running, so one left disabled by an earlier
            // fault stays so; the Run mode overrides any state.
            if (link.pipeState == PipeOff || faults_.pipeMode == PipeMode::Run)
                link.pipeState = PipeRun;
            break;
        case PipeMode::WaitThenRun:
            // A repeated request during the wait doesn't restart it.
            if (link.pipeState == PipeOff) {
                link.pipeState = PipeWait;
                link.pipeWaiting = true;
                link.pipeRunAt = Now() + std::chrono::milliseconds(faults_.pipeWaitMs);
            }
            break;
        case PipeMode::Off:
            link.pipeState = PipeOff;
            break;
        case PipeMode::Disabled:
            link.pipeState = PipeDisabled;
            break;
        case PipeMode::Unknown:
            link.pipeState = faults_.unknownPipeState;
            break;
        case PipeMode::NoAnswer:
            break;
        }
        UpdateFlowLocked(link);
        SendPipeReportLocked(link);
    }
    // ":T3" acknowledges traffic; it needs no answer.
}

void SimTransceiver::SendPipeReportLocked(Link &link)
{
    SendLocked(link, DataFrame('T', Bytes{0x00, uint8_t(link.pipeState)}, faults_.badChecksums), faults_.answerDelayMs);
}

// ---------------------------------------------------------------- public state

std::string SimTransceiver::PtyPath() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return ptyPath_;
}

std::string SimTransceiver::PortPath() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // The link keeps its name when the pty is closed and opened again, while the path behind it
    // may change.
    return options_.ptyLink.empty() ? ptyPath_ : options_.ptyLink;
}

uint16_t SimTransceiver::TcpPort() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return tcpPort_;
}

std::string SimTransceiver::ComSetupString() const { return "COM " + PortPath(); }

std::string SimTransceiver::TcpSetupString() const { return "TCP 127.0.0.1:" + std::to_string(TcpPort()); }

int SimTransceiver::Reg(int r) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // -1 can't be mistaken for a register value, which lies between 0 and 255.
    return r >= 0 && r < 24 ? regs_[size_t(r)] : -1;
}

// Sets a register as the device itself would, without the write protection that the program meets.
// Numbers outside 0 to 23 are ignored.
void SimTransceiver::SetReg(int r, uint8_t value)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (r < 0 || r >= 24)
        return;
    regs_[size_t(r)] = value;
    UpdateFlowLocked(pty_);
    UpdateFlowLocked(tcp_);
}

std::array<uint8_t, 24> SimTransceiver::Regs() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return regs_;
}

void SimTransceiver::SetFirmware(int fw) { SetReg(6, uint8_t(fw)); }

int SimTransceiver::Firmware() const { return Reg(6); }

void SimTransceiver::SetKind(TransceiverKind kind) { SetReg(7, kind == TransceiverKind::Usb ? 0x40 : 0x03); }

void SimTransceiver::SetDeviceId(uint32_t id)
{
    // One lock for the three registers, so that no reader sees a mix of old and new identity. Bits
    // above the lowest 24 are dropped.
    std::lock_guard<std::mutex> lock(mutex_);
    regs_[19] = uint8_t(id >> 16);
    regs_[20] = uint8_t(id >> 8);
    regs_[21] = uint8_t(id);
}

uint32_t SimTransceiver::DeviceId() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return uint32_t(regs_[19]) << 16 | uint32_t(regs_[20]) << 8 | regs_[21];
}

void SimTransceiver::SetIdNum(int n) { SetReg(22, uint8_t(n)); }

int SimTransceiver::MaxTelegramLength() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return MaxTelegramLengthLocked();
}

int SimTransceiver::MaxTelegramLengthLocked() const { return regs_[6] < 5 ? 45 : 47; }

char SimTransceiver::SnifferMode() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return SnifferModeLocked();
}

// Any value other than 'U' and 'T' counts as off, which stops telegrams and ticks on both links.
char SimTransceiver::SnifferModeLocked() const
{
    const uint8_t m = regs_[4];
    return m == 'U' || m == 'T' ? char(m) : 0;
}

// The listener runs on the worker thread, without the mutex, for each telegram the program has
// transmitted; injected telegrams don't reach it. The returned number is needed to remove it.
int SimTransceiver::AddRadioListener(RadioListener listener)
{
    std::lock_guard<std::mutex> lock(mutex_);
    const int id = nextListenerId_++;
    listeners_[id] = std::make_shared<RadioListener>(std::move(listener));
    return id;
}

void SimTransceiver::RemoveRadioListener(int id)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // A call already under way may still finish after this returns, so what the listener refers to
    // has to outlive it.
    listeners_.erase(id);
}

// Plays a telegram from the air to the links that have traffic flowing when the delay is over. A
// negative delay counts as 0. With the manual clock, a delayed telegram waits for AdvanceClock.
void SimTransceiver::InjectReceived(const Bytes &telegram, int8_t rssi, uint8_t lqi, int delayMs)
{
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Bytes data = telegram;
        data.push_back(uint8_t(rssi));
        data.push_back(lqi);
        ScheduleLocked(Now() + std::chrono::milliseconds(std::max(0, delayMs)),
                       [this, data] { BroadcastStarLocked(data); });
    }
    Wake();
}

std::vector<Bytes> SimTransceiver::Transmitted() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return transmitted_;
}

void SimTransceiver::ClearTransmitted()
{
    std::lock_guard<std::mutex> lock(mutex_);
    transmitted_.clear();
}

Faults SimTransceiver::GetFaults() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return faults_;
}

void SimTransceiver::SetFaults(const Faults &faults)
{
    UpdateFaults([&](Faults &f) { f = faults; });
}

// The change runs with the mutex held, so it must not call public methods that lock it. It works
// on the current faults, so that single fields can be altered without losing the others.
void SimTransceiver::UpdateFaults(const std::function<void(Faults &)> &change)
{
    std::lock_guard<std::mutex> lock(mutex_);
    change(faults_);
    // A pipe refused or broken by the device shows at the client's next query.
    if (tcp_.fd >= 0) {
        // Only these two modes affect a connection that exists; the others show at the next
        // command or connection.
        if (faults_.pipeMode == PipeMode::Disabled)
            tcp_.pipeState = PipeDisabled;
        else if (faults_.pipeMode == PipeMode::Unknown)
            tcp_.pipeState = faults_.unknownPipeState;
        UpdateFlowLocked(tcp_);
    }
    // Refusing closes the listener but leaves a connected client alone. Clearing the fault opens
    // the stored port again.
    if (options_.tcp && Running()) {
        if (faults_.refuseConnections)
            CloseListenerLocked();
        else if (listenFd_ < 0)
            OpenListenerLocked(nullptr);
    }
}

// Acts like an unplugged device: the pty is closed and its link removed. RestorePort opens a new
// pty under the same link name.
void SimTransceiver::VanishPort()
{
    std::lock_guard<std::mutex> lock(mutex_);
    ClosePtyLocked();
}

void SimTransceiver::RestorePort()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (pty_.fd < 0)
        OpenPtyLocked(nullptr);
}

void SimTransceiver::DropConnection()
{
    std::lock_guard<std::mutex> lock(mutex_);
    CloseTcpClientLocked();
}

std::vector<std::string> SimTransceiver::ReceivedFrames() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return received_;
}

void SimTransceiver::ClearReceivedFrames()
{
    std::lock_guard<std::mutex> lock(mutex_);
    received_.clear();
}

int SimTransceiver::PipeState() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // -1 tells a missing client from a pipe that is off.
    return tcp_.fd >= 0 ? tcp_.pipeState : -1;
}

bool SimTransceiver::TcpClientConnected() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return tcp_.fd >= 0;
}

bool SimTransceiver::PtyClientConnected() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Updated by the worker, so it follows the opening or closing of the port with a short delay.
    return pty_.present;
}

} // namespace sim
