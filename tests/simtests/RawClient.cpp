/*
 * Drives one descriptor, either a pseudo-terminal or a loopback TCP socket, through poll with
 * deadlines. Pump moves arriving bytes into two buffers: raw_ keeps the whole history, pending_
 * holds what TakeFrame has not yet cut into frames. NextFrame alternates between the two until a
 * frame is complete, and the other waiting calls build on these steps. Closing resets only the
 * descriptor, so buffered bytes outlive a reopen. The free functions at the end build and check
 * frame text without a client.
 */
#include "simtests/RawClient.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace simtest {

namespace {
using Clock = std::chrono::steady_clock;

// Clamped at 0 because poll takes a negative timeout as "wait forever". A last fraction of a
// millisecond already counts as expired.
int Remaining(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

int Hex(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// Decodes what lies between the type character and the CR, so ":*01FF\r" gives {0x01, 0xFF}. Seven
// characters is the shortest input: ":", type, two pairs, CR. After a bad digit, out still holds
// the pairs before it, so callers must look at the result first.
bool Pairs(const std::string &frame, std::vector<uint8_t> &out)
{
    out.clear();
    if (frame.size() < 7 || frame[0] != ':' || frame.back() != '\r')
        return false;
    const std::string hex = frame.substr(2, frame.size() - 3);
    if (hex.size() % 2)
        return false;
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int a = Hex(hex[i]), b = Hex(hex[i + 1]);
        if (a < 0 || b < 0)
            return false;
        out.push_back(uint8_t(a * 16 + b));
    }
    return true;
}
} // namespace

RawClient::~RawClient() { Close(); }

bool RawClient::OpenPty(const std::string &path)
{
    Close();
    // O_NOCTTY keeps the pseudo-terminal from becoming the test process's controlling terminal;
    // O_NONBLOCK is what lets Pump read until EAGAIN.
    fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0)
        return false;
    termios t{};
    if (tcgetattr(fd_, &t) == 0) {
        // Without raw mode the line discipline could echo input, hold it back until a newline and
        // turn the CR that ends a frame into a newline.
        cfmakeraw(&t);
        tcsetattr(fd_, TCSANOW, &t);
    }
    tcp_ = false;
    gone_ = false;
    return true;
}

bool RawClient::ConnectTcp(uint16_t port, int *err)
{
    Close();
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    if (connect(fd_, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        // Saved before Close, whose own system call may overwrite errno.
        if (err)
            *err = errno;
        Close();
        return false;
    }
    // Set only after connecting, so that connect itself blocks and gives a final result instead of
    // EINPROGRESS.
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL, 0) | O_NONBLOCK);
    tcp_ = true;
    gone_ = false;
    return true;
}

void RawClient::Close()
{
    if (fd_ >= 0)
        close(fd_);
    fd_ = -1;
}

bool RawClient::Write(const std::string &bytes)
{
    if (fd_ < 0)
        return false;
    size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL turns a vanished peer into an EPIPE error; otherwise SIGPIPE would end the
        // test process.
        const ssize_t n = tcp_ ? send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL)
                               : write(fd_, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += size_t(n);
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd p{fd_, POLLOUT, 0};
            poll(&p, 1, 50);
            continue;
        }
        return false;
    }
    return true;
}

// Polls at least once even when ms is 0, so bytes that are already waiting are still collected.
void RawClient::Pump(int ms, bool early)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
        if (fd_ < 0 || gone_)
            return;
        pollfd p{fd_, POLLIN, 0};
        const int r = poll(&p, 1, Remaining(deadline));
        bool got = false;
        if (r > 0) {
            char buf[2048];
            for (;;) {
                const ssize_t n = read(fd_, buf, sizeof buf);
                if (n > 0) {
                    raw_.append(buf, size_t(n));
                    pending_.append(buf, size_t(n));
                    got = true;
                    continue;
                }
                // 0 is end of file, and errno counts only for a negative result. EAGAIN just means
                // drained; after EINTR the outer loop polls again if time is left.
                if (n == 0 || (errno != EAGAIN && errno != EINTR))
                    gone_ = true;
                break;
            }
        }
        if ((got && early) || Remaining(deadline) == 0)
            return;
    }
}

bool RawClient::TakeFrame(std::string &frame)
{
    for (;;) {
        const size_t colon = pending_.find(':');
        if (colon == std::string::npos)
            return false;
        const size_t end = pending_.find_first_of(":\r", colon + 1);
        if (end == std::string::npos) {
            // Drops the junk but keeps the unfinished frame, which later bytes may complete.
            pending_.erase(0, colon);
            return false;
        }
        // A new ":" before the CR means the earlier frame was cut short: ":S04:S.\r" yields
        // ":S.\r".
        if (pending_[end] == ':') {
            pending_.erase(0, end);
            continue;
        }
        frame = pending_.substr(colon, end - colon + 1);
        pending_.erase(0, end + 1);
        return true;
    }
}

std::string RawClient::NextFrame(int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::string frame;
    // Buffered frames come first, so one is returned even with a timeout of 0 or after the peer
    // has gone.
    while (!TakeFrame(frame)) {
        if (Remaining(deadline) == 0 || gone_)
            return {};
        Pump(Remaining(deadline), true);
    }
    return frame;
}

std::string RawClient::WaitFrame(const std::function<bool(const std::string &)> &match, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // All attempts share one deadline, so a stream of unwanted frames cannot extend the wait.
        const std::string f = NextFrame(Remaining(deadline));
        if (f.empty() || match(f))
            return f;
    }
}

std::string RawClient::NextNonTick(int timeoutMs)
{
    return WaitFrame([](const std::string &f) { return !IsTick(f); }, timeoutMs);
}

std::vector<std::string> RawClient::FramesFor(int ms)
{
    // Waits the full time. Frames left over from earlier calls are returned too, ahead of the new
    // ones.
    Pump(ms);
    std::vector<std::string> frames;
    std::string f;
    while (TakeFrame(f))
        frames.push_back(f);
    return frames;
}

std::string Frame(char type, const std::string &hexPayload)
{
    unsigned sum = 0;
    for (size_t i = 0; i + 1 < hexPayload.size(); i += 2)
        sum += unsigned(Hex(hexPayload[i]) * 16 + Hex(hexPayload[i + 1]));
    char cs[3];
    // The two's complement brings the sum to 0 modulo 256: "0454" sums to 0x58, so the checksum is
    // A8. The outer mask turns 0x100 into 00 when the sum is already 0.
    std::snprintf(cs, sizeof cs, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
    return std::string(":") + type + hexPayload + cs + "\r";
}

std::vector<uint8_t> PayloadOf(const std::string &frame)
{
    std::vector<uint8_t> bytes;
    if (!Pairs(frame, bytes) || bytes.size() < 2)
        return {};
    // The checksum is removed without being verified; ChecksumOk does that.
    bytes.pop_back();
    return bytes;
}

bool ChecksumOk(const std::string &frame)
{
    std::vector<uint8_t> bytes;
    if (!Pairs(frame, bytes))
        return false;
    unsigned sum = 0;
    for (uint8_t b : bytes)
        sum += b;
    return (sum & 0xFF) == 0;
}

bool IsTick(const std::string &frame) { return frame.size() == 7 && frame.compare(0, 2, ":*") == 0; }

} // namespace simtest
