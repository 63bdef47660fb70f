// The DATA object of a simulated data transceiver: the bridge between the radio side and a serial
// line. It takes its variables and message templates from the records of its configuration memory
// (memory 1) each time a command needs them, so what the program writes there counts at once; it
// keeps the variables' values, "sends" frames by appending them to a line log that tests read, and
// reports its state. Written from the command, record and state formats alone (the rules are
// listed in tests/sim/README.md); nothing here comes from the program's data transceiver classes.
#include "tests/sim/SimDeviceSession.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace sim {

namespace {

constexpr int kTypeUint32 = 28, kTypeInt32 = 30, kTypeFloat = 31;
constexpr int kMaxFrame = 230;

int64_t NowMs() { return DeviceNowMs(); }

bool Numeric(int type) { return type >= kTypeUint32 && type <= kTypeFloat; }

// Bytes a variable of the type holds: the length of a byte string, 4 for the numeric types.
int ValueLen(int type) { return Numeric(type) ? 4 : (type >= 1 && type <= 19 ? type : 0); }

// One record of the configuration memory: its type, header data and data.
struct Rec {
    int type = 0;
    bool disabled = false;
    Bytes header, data;
};

// The records of a configuration memory in chain order; a record that runs past the memory ends
// the chain, as the device's own reader does.
std::vector<Rec> Records(const Bytes &m)
{
    std::vector<Rec> out;
    size_t a = 0;
    while (a < m.size()) {
        const size_t len = m[a];
        if (len == 0 || len == 0xFF || a + len > m.size())
            break;
        if (len >= 2) {
            const uint8_t h = m[a + 1];
            const size_t hl = std::max<size_t>(h & 0x0F, 1);
            if (hl + 1 > len)
                break;
            Rec r;
            r.type = (h >> 4) & 7;
            r.disabled = (h & 0x80) != 0;
            r.header.assign(m.begin() + long(a + 2), m.begin() + long(a + 1 + hl));
            r.data.assign(m.begin() + long(a + 1 + hl), m.begin() + long(a + len));
            out.push_back(std::move(r));
        }
        a += len;
    }
    return out;
}

// The n-th record (from 1) of a type, or null.
const Rec *RecordOf(const std::vector<Rec> &recs, int type, int index)
{
    int k = 0;
    for (const Rec &r : recs)
        if (r.type == type && ++k == index)
            return &r;
    return nullptr;
}

uint32_t Be32(const Bytes &b, size_t at)
{
    uint32_t v = 0;
    for (size_t i = 0; i < 4; ++i)
        v = (v << 8) | (at + i < b.size() ? b[at + i] : 0);
    return v;
}

// The text a macro writes for a value, as printf would with the macro's width.
std::string Format(const char *fmt, int width, double v, int decimals)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, width, decimals, v);
    return buf;
}

} // namespace

std::vector<Bytes> SimSessionDevice::LineLog() const
{
    std::lock_guard<std::mutex> g(smx_);
    return data_.line;
}

Bytes SimSessionDevice::DataVariable(int index) const
{
    std::lock_guard<std::mutex> g(smx_);
    auto it = data_.values.find(index);
    return it == data_.values.end() ? Bytes{} : it->second;
}

bool SimSessionDevice::DataVarType(int index, int &type) const
{
    auto m = mems_.find(1);
    if (m == mems_.end())
        return false;
    const std::vector<Rec> recs = Records(m->second.image);
    const Rec *r = RecordOf(recs, 3, index);
    if (!r || r->header.empty())
        return false;
    type = r->header[0] & 0x1F;
    return ValueLen(type) > 0;
}

// The variable's value: as last written, else the record's initial value (numeric types), else
// zeros.
Bytes SimSessionDevice::DataValue(int index, int type)
{
    auto it = data_.values.find(index);
    if (it != data_.values.end() && int(it->second.size()) == ValueLen(type))
        return it->second;
    Bytes v(size_t(ValueLen(type)), 0);
    auto m = mems_.find(1);
    if (Numeric(type) && m != mems_.end()) {
        const std::vector<Rec> recs = Records(m->second.image);
        const Rec *r = RecordOf(recs, 3, index);
        if (r && r->header.size() >= 5 && (r->header[0] & 0x80))
            std::copy(r->header.begin() + 1, r->header.begin() + 5, v.begin());
        else if (type == kTypeFloat)
            v = {0, 0, 0, 0}; // 0.0
    }
    return v;
}

// Expands the "%" macros of a frame with the variables' values: "%%" is a percent sign, d and i
// signed decimal, u unsigned, x and X hexadecimal, f and F a float with param1 decimals, s the
// value's bytes (a number as decimal text); width pads on the left with blanks. Other conversions,
// and macros naming no variable, go out as they stand.
Bytes SimSessionDevice::DataExpand(const Bytes &frame)
{
    Bytes out;
    size_t i = 0;
    while (i < frame.size()) {
        if (frame[i] != '%') {
            out.push_back(frame[i++]);
            continue;
        }
        size_t j = i + 1;
        int fields[4] = {0, 0, 0, 0}; // width, param1, param2, index
        int field = 0;
        std::string num;
        auto flush = [&] {
            if (!num.empty())
                fields[field] = std::atoi(num.c_str());
            num.clear();
        };
        while (j < frame.size()) {
            const char ch = char(frame[j]);
            if ((ch >= '0' && ch <= '9') || ch == '-') {
                num += ch;
            } else if (ch == '.' || ch == ';' || ch == ':') {
                flush();
                field = ch == '.' ? 1 : ch == ';' ? 2 : 3;
            } else {
                break;
            }
            ++j;
        }
        flush();
        if (j >= frame.size()) { // no conversion: kept as it stands
            out.insert(out.end(), frame.begin() + long(i), frame.end());
            break;
        }
        const char conv = char(frame[j]);
        const Bytes raw(frame.begin() + long(i), frame.begin() + long(j + 1));
        i = j + 1;
        if (conv == '%') {
            out.push_back('%');
            continue;
        }
        int type = 0;
        if (fields[3] <= 0 || !DataVarType(fields[3], type)) {
            out.insert(out.end(), raw.begin(), raw.end());
            continue;
        }
        const Bytes v = DataValue(fields[3], type);
        const uint32_t w = Numeric(type) ? Be32(v, 0) : 0;
        double num64 = type == kTypeInt32 ? double(int32_t(w)) : double(w);
        if (type == kTypeFloat) {
            float f;
            std::memcpy(&f, &w, 4);
            num64 = f;
        }
        const int width = std::clamp(fields[0], 0, 19);
        std::string text;
        if (!Numeric(type) && conv == 's') {
            text.assign(v.begin(), v.end());
            if (int(text.size()) < width)
                text.insert(0, size_t(width) - text.size(), ' ');
        } else if (conv == 'd' || conv == 'i' || conv == 'u' || conv == 's') {
            text = Format("%*.*f", width, num64, 0);
        } else if (conv == 'x' || conv == 'X') {
            char buf[32];
            std::snprintf(buf, sizeof buf, conv == 'x' ? "%*x" : "%*X", width, unsigned(w));
            text = buf;
        } else if (conv == 'f' || conv == 'F') {
            text = Format("%*.*f", width, num64, std::clamp(fields[1], 0, 8));
        } else {
            out.insert(out.end(), raw.begin(), raw.end());
            continue;
        }
        out.insert(out.end(), text.begin(), text.end());
    }
    if (out.size() > size_t(kMaxFrame))
        out.resize(size_t(kMaxFrame));
    return out;
}

void SimSessionDevice::DataSend(const Bytes &frame, bool macros)
{
    const Bytes f = macros ? DataExpand(frame) : frame;
    data_.line.push_back(f);
    data_.sent = uint16_t(data_.sent + f.size());
}

void SimSessionDevice::DataSendMessage(int m)
{
    auto mem = mems_.find(1);
    const std::vector<Rec> recs = mem == mems_.end() ? std::vector<Rec>{} : Records(mem->second.image);
    const Rec *r = RecordOf(recs, 1, m);
    if (r && !r->disabled && !r->data.empty()) {
        DataSend(r->data, true);
        data_.lastTx = uint8_t(m);
        data_.lastTxAt = NowMs();
    }
}

// A link to the DATA object: 0x80 sends the message of byte 9; 0x84, 0x85, 0x88, 0x89 and 0x8A
// first work on the variable of byte 15 (bits 7-6: 00 set the link's value, 01 back to the
// initial value, 10 subtract, 11 add; the index in bits 4-0 with bit 7 set, else bits 5-0), then
// send the message of byte 9. The value: 0x84 a signed 16-bit number (bytes 13-14), 0x85 the same
// in hundredths, 0x88 a signed 32-bit number (bytes 11-14), 0x89 a float, 0x8A up to four
// characters. A message number of 128 and above (a variable's value) and the other actions are
// not simulated.
void SimSessionDevice::DataLink(const uint8_t *l)
{
    const uint8_t fnc = l[8];
    const int msg = l[9] & 0x7F;
    if (fnc >= 0x84 && fnc <= 0x8A && fnc != 0x86 && fnc != 0x87) {
        const uint8_t b15 = l[15];
        const int index = (b15 & 0x80) ? (b15 & 0x1F) : (b15 & 0x3F);
        const int op = b15 >> 6;
        int type = 0;
        if (index > 0 && DataVarType(index, type)) {
            const uint32_t raw32 = uint32_t(l[11]) << 24 | uint32_t(l[12]) << 16 | uint32_t(l[13]) << 8 | l[14];
            const int16_t raw16 = int16_t(uint16_t(l[13]) << 8 | l[14]);
            double value = 0;
            if (fnc == 0x84)
                value = raw16;
            else if (fnc == 0x85)
                value = raw16 / 100.0;
            else if (fnc == 0x88)
                value = int32_t(raw32);
            else if (fnc == 0x89) {
                float f;
                std::memcpy(&f, &raw32, 4);
                value = f;
            }
            if (op == 1) {
                data_.values.erase(index);
            } else if (!Numeric(type)) {
                if (op == 0 && fnc == 0x8A) {
                    Bytes v(size_t(ValueLen(type)), 0);
                    for (size_t i = 0; i < v.size() && i < 4; ++i)
                        v[i] = uint8_t(raw32 >> (24 - 8 * i));
                    data_.values[index] = v;
                }
            } else if (fnc != 0x8A) {
                const Bytes old = DataValue(index, type);
                const uint32_t w = Be32(old, 0);
                double now = type == kTypeInt32 ? double(int32_t(w)) : double(w);
                if (type == kTypeFloat) {
                    float f;
                    std::memcpy(&f, &w, 4);
                    now = f;
                }
                const double next = op == 0 ? value : op == 2 ? now - value : now + value;
                uint32_t out = 0;
                if (type == kTypeFloat) {
                    const float f = float(next);
                    std::memcpy(&out, &f, 4);
                } else {
                    out = uint32_t(int64_t(std::llround(next)));
                }
                data_.values[index] = {uint8_t(out >> 24), uint8_t(out >> 16), uint8_t(out >> 8), uint8_t(out)};
            }
            data_.setAt[index] = NowMs();
        }
    } else if (fnc != 0x80) {
        return;
    }
    if (msg >= 1 && msg <= 127)
        DataSendMessage(msg);
}

// The DATA object's state: validity and object state, free transmit buffer, last sent and
// received message with their times (tenths, 255 beyond 25 s), the byte counters (least
// significant byte first) and the sending lock.
Bytes SimSessionDevice::DataState() const
{
    const int64_t now = NowMs();
    const uint8_t txAge = data_.lastTxAt < 0 ? 255 : uint8_t(std::min<int64_t>((now - data_.lastTxAt) / 100, 255));
    const uint16_t free = 512;
    return {uint8_t(data_.validity << 4),
            uint8_t(free >> 8),
            uint8_t(free),
            data_.lastTx,
            0,
            txAge,
            255,
            uint8_t(data_.sent),
            uint8_t(data_.sent >> 8),
            uint8_t(data_.received),
            uint8_t(data_.received >> 8),
            0};
}

Bytes SimSessionDevice::DataCommand(SimObject &, const Bytes &p)
{
    const int64_t now = NowMs();
    // Read variable v: FE v. Answered with the second state (byte 0 bit 7 set): index, type, age
    // in tenths of a second and the value.
    if (p.size() == 2 && p[0] == 0xFE) {
        const int v = p[1];
        int type = 0;
        if (!DataVarType(v, type))
            return {0x80 | 0x20, uint8_t(v), 0, 0, 0};
        auto at = data_.setAt.find(v);
        const int64_t age = at == data_.setAt.end() ? 0 : std::min<int64_t>((now - at->second) / 100, 0xFFFF);
        Bytes r{uint8_t(0x80 | (data_.validity << 4)), uint8_t(v), uint8_t(type), uint8_t(age >> 8), uint8_t(age)};
        const Bytes value = DataValue(v, type);
        r.insert(r.end(), value.begin(), value.end());
        return r;
    }
    // Write variable: t 00 FF FF FF v and the value bytes. Taken when the variable is defined and
    // t and the length fit its type (a byte string may be written shorter: zeros follow).
    if (p.size() >= 7 && p[1] == 0x00 && p[2] == 0xFF && p[3] == 0xFF && p[4] == 0xFF) {
        const int v = p[5];
        const int n = int(p.size()) - 6;
        int type = 0;
        const bool fits =
            DataVarType(v, type) && (Numeric(type) ? (p[0] == type && n == 4) : (p[0] == n && n <= ValueLen(type)));
        if (fits) {
            Bytes value(p.begin() + 6, p.end());
            value.resize(size_t(ValueLen(type)), 0);
            data_.values[v] = value;
            data_.setAt[v] = now;
            data_.validity = 1;
        } else {
            data_.validity = 2;
        }
        return DataState();
    }
    // Send transmit message m: 20 m d c r (delay, count and repeat time are not simulated: the
    // frame goes out once, at once). A message without a record, or a disabled one, is not sent.
    if (p.size() == 5 && p[0] == 0x20) {
        DataSendMessage(p[1]);
        return DataState();
    }
    // Direct frame of the newer firmware: A0+n 40 64 00 05 f and the frame (f 0x40: with macros).
    if (p.size() >= 6 && (p[0] & 0xE0) == 0xA0 && p[1] == 0x40 && p[2] == 0x64 && p[3] == 0x00 && p[4] == 0x05) {
        const size_t n = std::min<size_t>(p[0] & 0x1F, p.size() - 6);
        DataSend(Bytes(p.begin() + 6, p.begin() + 6 + long(n)), (p[5] & 0x40) != 0);
        return DataState();
    }
    // Macro expansion for the firmware tester: A0+n 40 00 00 00 A0 and n bytes of text; answered
    // with the second state for index 255: the text with its macros expanded, not sent.
    if (p.size() >= 6 && (p[0] & 0xE0) == 0xA0 && p[1] == 0x40 && p[2] == 0x00 && p[3] == 0x00 && p[4] == 0x00 &&
        p[5] == 0xA0) {
        const size_t n = std::min<size_t>(p[0] & 0x1F, p.size() - 6);
        Bytes r{uint8_t(0x80 | (data_.validity << 4)), 0xFF, 0, 0, 0};
        const Bytes frame = DataExpand(Bytes(p.begin() + 6, p.begin() + 6 + long(n)));
        r.insert(r.end(), frame.begin(), frame.end());
        return r;
    }
    // Counters and sending: A0 k 00 00 00 00, k 0C reset the counters, 20 stop sending, 10 flush.
    if (p.size() == 6 && p[0] == 0xA0) {
        if (p[1] == 0x0C)
            data_.sent = data_.received = 0;
        return DataState();
    }
    // Direct frame of the older firmware: 80+n and the frame.
    if (!p.empty() && (p[0] & 0xE0) == 0x80) {
        const size_t n = std::min<size_t>(p[0] & 0x1F, p.size() - 1);
        DataSend(Bytes(p.begin() + 1, p.begin() + 1 + long(n)), false);
        return DataState();
    }
    return DataState(); // a state read, or a command the object does not know
}

bool SimSessionDevice::HasDataObject() const
{
    for (const auto &[index, o] : objs_)
        if (!o.config.empty() && o.config[0] == 24)
            return true;
    return false;
}

} // namespace sim
