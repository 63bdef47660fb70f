/*
 * Builds the frames the simulator writes and takes apart the ones it reads. Received characters go
 * into FrameScanner::Feed, and Next is called until it returns false; each frame it yields can be
 * classified by ParseFrame. Outgoing payloads pass through Checksum and ToHex inside DataFrame.
 * Only the scanner keeps state between calls: the unfinished text and a count of dropped
 * characters.
 */
#include "tests/sim/SimWire.h"

namespace sim {

namespace {
constexpr char kHex[] = "0123456789ABCDEF";

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}
} // namespace

std::string ToHex(const Bytes &bytes)
{
    std::string s;
    s.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        s.push_back(kHex[b >> 4]);
        s.push_back(kHex[b & 0x0F]);
    }
    return s;
}

bool FromHex(std::string_view text, Bytes &out)
{
    // After a bad digit, out still holds the pairs read before it, so it counts only when the
    // result is true.
    out.clear();
    if (text.size() % 2 != 0)
        return false;
    for (size_t i = 0; i < text.size(); i += 2) {
        const int hi = HexDigit(text[i]);
        const int lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        out.push_back(uint8_t(hi * 16 + lo));
    }
    return true;
}

uint8_t Checksum(const Bytes &payload)
{
    unsigned sum = 0;
    for (uint8_t b : payload)
        sum += b;
    // The cast turns 0x100 back into 0: bytes 01 02 give FD, an empty payload gives 00.
    return uint8_t(0x100 - (sum & 0xFF));
}

std::string DataFrame(char type, const Bytes &payload, bool corrupt)
{
    Bytes all = payload;
    all.push_back(uint8_t(Checksum(payload) + (corrupt ? 1 : 0)));
    std::string s = ":";
    s.push_back(type);
    s += ToHex(all);
    s.push_back('\r');
    return s;
}

std::string ControlFrame(char type, char control) { return std::string{':', type, control, '\r'}; }

InFrame ParseFrame(const std::string &text)
{
    InFrame f;
    f.text = text;
    // Without the CR: ":" type rest
    std::string_view body(text);
    if (!body.empty() && body.back() == '\r')
        body.remove_suffix(1);
    if (body.size() < 3 || body[0] != ':')
        return f;
    f.type = body[1];
    if (body.size() == 3) {
        f.kind = InFrame::Kind::Control;
        f.control = body[2];
        return f;
    }
    // Set before the checks so that each early return below reports Broken.
    f.kind = InFrame::Kind::Broken;
    Bytes all;
    if (!FromHex(body.substr(2), all) || all.size() < 2)
        return f;
    // The checksum byte is summed too: 01 02 FD gives 0x100, whose low byte is 0.
    unsigned sum = 0;
    for (uint8_t b : all)
        sum += b;
    if ((sum & 0xFF) != 0)
        return f;
    all.pop_back();
    f.payload = std::move(all);
    f.kind = InFrame::Kind::Data;
    return f;
}

void FrameScanner::Feed(const char *data, size_t n) { buf_.append(data, n); }

bool FrameScanner::Next(std::string &frame)
{
    for (;;) {
        const size_t colon = buf_.find(':');
        if (colon == std::string::npos) {
            dropped_ += buf_.size();
            buf_.clear();
            return false;
        }
        if (colon > 0) {
            dropped_ += colon;
            buf_.erase(0, colon);
        }
        const size_t end = buf_.find_first_of(":\r", 1);
        if (end == std::string::npos) {
            // The limit applies to unfinished text only; a longer frame that already has its CR is
            // still returned.
            if (buf_.size() > MaxFrame) {
                dropped_ += buf_.size();
                buf_.clear();
            }
            return false;
        }
        // With ":A12:B" buffered, four characters are dropped and ":B" stays as the new start.
        if (buf_[end] == ':') { // cut off by the start of the next frame
            dropped_ += end;
            buf_.erase(0, end);
            continue;
        }
        frame = buf_.substr(0, end + 1);
        buf_.erase(0, end + 1);
        return true;
    }
}

void FrameScanner::Clear() { buf_.clear(); }

} // namespace sim
