// A bare client for the simulator's tests: it opens the pseudo-terminal or the TCP port,
// writes frames typed by hand and collects what comes back, without any of the program's
// classes in between.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace simtest {

class RawClient {
public:
    RawClient() = default;
    ~RawClient();
    RawClient(const RawClient &) = delete;
    RawClient &operator=(const RawClient &) = delete;

    bool OpenPty(const std::string &path); // raw mode, non-blocking
    bool ConnectTcp(uint16_t port, int *err = nullptr);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }

    bool Write(const std::string &bytes);
    // Reads for up to ms milliseconds (returns early once something arrived when early).
    void Pump(int ms, bool early = false);
    // The next complete frame (":" … CR) in arrival order; junk before ":" is skipped.
    // Empty when none arrived within timeoutMs.
    std::string NextFrame(int timeoutMs = 500);
    // The next frame for which match holds; frames before it are dropped.
    std::string WaitFrame(const std::function<bool(const std::string &)> &match, int timeoutMs = 500);
    // The next frame that is not a pure time tick (":*" with one payload byte).
    std::string NextNonTick(int timeoutMs = 500);
    // Every frame that arrives within ms milliseconds.
    std::vector<std::string> FramesFor(int ms);

    // Everything read so far, and whether the other end went away (EOF or EIO).
    const std::string &Raw() const { return raw_; }
    bool PeerGone() const { return gone_; }
    // Bytes read but not yet taken as frames.
    const std::string &Pending() const { return pending_; }

private:
    bool TakeFrame(std::string &frame);

    int fd_ = -1;
    bool tcp_ = false;
    bool gone_ = false;
    std::string raw_;
    std::string pending_;
};

// Helpers to write frames in the tests: ":" + type + hex + checksum + CR.
std::string Frame(char type, const std::string &hexPayload);
// The payload bytes of a data frame (checksum excluded); empty when it is not one.
std::vector<uint8_t> PayloadOf(const std::string &frame);
// Whether the frame's hex pairs (payload and checksum) sum to 0 modulo 256.
bool ChecksumOk(const std::string &frame);
bool IsTick(const std::string &frame);

} // namespace simtest
