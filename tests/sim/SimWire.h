// The transceiver's side of the ASCII frame protocol, written from the wire format alone:
// ":" + frame type + payload hex + checksum hex + CR for data frames, ":" + type + one
// control character + CR for answers. Nothing here is shared with the program's own codec,
// so a fault in one is not hidden by the same fault in the other.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

using Bytes = std::vector<uint8_t>;

// Upper-case hex pairs of the bytes.
std::string ToHex(const Bytes &bytes);
// Reads hex pairs (either case); false when the text has an odd length or a non-hex digit.
bool FromHex(std::string_view text, Bytes &out);
// The byte that makes the payload bytes plus itself sum to 0 modulo 256.
uint8_t Checksum(const Bytes &payload);

// ":" + type + payload hex + checksum + CR. With corrupt the checksum is off by one.
std::string DataFrame(char type, const Bytes &payload, bool corrupt = false);
// ":" + type + control character + CR.
std::string ControlFrame(char type, char control);

// One frame as the transceiver reads it from the program.
struct InFrame {
    enum class Kind {
        Control, // ":" type ctrl CR (also the pipe commands ":T0", ":T2", ":T3")
        Data,    // a data frame whose hex and checksum are right
        Broken,  // a data frame with a bad hex digit, an odd hex count or a wrong checksum
        Other,   // too short to be anything
    };
    Kind kind = Kind::Other;
    char type = 0;
    char control = 0;
    Bytes payload;    // checksum removed
    std::string text; // the frame as received, CR included
};

InFrame ParseFrame(const std::string &text);

// Splits a byte stream into frames from ":" to CR. Anything before a ":" is junk; a ":"
// that comes before the CR of the frame it interrupts cuts that frame off; a run of
// characters that never ends in a CR is dropped once it exceeds the longest frame.
class FrameScanner {
public:
    void Feed(const char *data, size_t n);
    // The next complete frame (CR included); false when none is waiting.
    bool Next(std::string &frame);
    void Clear();
    // Characters dropped as junk or cut-off frames so far.
    size_t Dropped() const { return dropped_; }

    static constexpr size_t MaxFrame = 600;

private:
    std::string buf_;
    size_t dropped_ = 0;
};

} // namespace sim
