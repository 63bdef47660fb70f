#include "tests/sim/SimDeviceSession.h"

#include "tests/sim/SimThermostat.h"

#include "radio/Aes.h"
#include "radio/RadioKeys.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

namespace sim {

namespace {

constexpr uint8_t kSecurityError = 0xD0;
constexpr uint8_t kBusy = 0xC0;
constexpr uint8_t kLocked = 0xE0;
constexpr uint8_t kNoBaseId = 0xF0;
constexpr uint8_t kNotFound = 0x8F, kReadOnly = 0x8E, kRecordLocked = 0x8D, kBadAddress = 0xA0, kNotSupported = 0xB0;

int DataLen(uint8_t c) { return c >= 0xC0 ? (c & 7) : (c & 0x3F); }

// Length of a command's data (from byte 9) judged from its content; -1 when it makes no sense.
int CommandDataLength(uint8_t family, const uint8_t *d, int avail)
{
    if (avail < 1)
        return -1;
    if (family == 0x90) {
        switch (d[0]) {
        case 0:
        case 1:
        case 2:
            return 1;
        case 4:
            return 15;
        case 7:
            return 17;
        default:
            return -1;
        }
    }
    if (family == 0x98) {
        const uint8_t op = d[0] & 0xE0;
        if (op == 0xA0)
            return 7;
        if (op == 0xE0) {
            if (avail < 3)
                return -1;
            const int k = d[2] & 7;
            return 3 + (k <= 3 ? (k + 1) * 8 : 8);
        }
        return 3;
    }
    if (family == 0x94) {
        if ((d[0] & 0xC0) == 0xC0)
            return 2;
        if (d[0] & 0x80) {
            int i = 0;
            while (i + 1 < avail && (d[i] & 0x80))
                i += 2 + DataLen(d[i + 1]);
            return i;
        }
        return avail >= 2 ? 2 + DataLen(d[1]) : -1;
    }
    return -1;
}

} // namespace

bool SimSessionCrypt(bool encrypt, uint8_t *buf, int first, int last, uint8_t cfgi, uint32_t id,
                     const std::array<uint8_t, 6> &pass)
{
    const auto tail = RadioKeys().Bytes(TRadioKey::SessionTail);
    const auto white = RadioKeys().Bytes(TRadioKey::Whitening);
    const int m = last - first + 1;
    if (tail.size() != 6 || white.size() != 16 || m < 16)
        return false;
    TAesKey k{};
    k[0] = cfgi;
    k[1] = uint8_t(id >> 16);
    k[2] = uint8_t(id >> 8);
    k[3] = uint8_t(id);
    std::copy(pass.begin(), pass.end(), k.begin() + 4);
    std::copy(tail.begin(), tail.end(), k.begin() + 10);
    std::vector<int> offsets;
    for (int off = 0;;) {
        offsets.push_back(off);
        int next = off + 16;
        if (next >= m)
            break;
        if (m - next < 16)
            next = m - 16;
        off = next;
    }
    if (!encrypt)
        std::reverse(offsets.begin(), offsets.end());
    TAes128Cipher aes;
    for (int off : offsets) {
        uint8_t *b = buf + first + off;
        if (encrypt) {
            for (int i = 0; i < 16; ++i)
                b[i] ^= white[size_t(i)];
            if (aes.encrypt(k, std::span<const uint8_t>(b, 16), std::span<uint8_t>(b, 16)) != 16)
                return false;
        } else {
            if (aes.decrypt(k, std::span<const uint8_t>(b, 16), std::span<uint8_t>(b, 16)) != 16)
                return false;
            for (int i = 0; i < 16; ++i)
                b[i] ^= white[size_t(i)];
        }
    }
    return true;
}

SimSessionDevice::SimSessionDevice(DeviceSpec spec) : SimDevice(spec)
{
    const std::string &p = spec.password;
    if (p.size() == 12) {
        for (int i = 0; i < 6; ++i)
            pass_[size_t(i)] = uint8_t(std::stoi(p.substr(size_t(2 * i), 2), nullptr, 16));
        hasPass_ = pass_[0] != 0;
    }
    for (const auto &[id, image] : spec.memories)
        mems_[id] = SimMemory{image, 3, 1, false};
}

void SimSessionDevice::SetMemory(int id, const Bytes &image, int segCode, bool readOnly)
{
    std::lock_guard<std::mutex> g(smx_);
    mems_[id] = SimMemory{image, segCode, 1, readOnly};
}

void SimSessionDevice::SetMemoryReadRefusal(int id, uint8_t status, int from)
{
    std::lock_guard<std::mutex> g(smx_);
    mems_[id].readRefusal = status;
    mems_[id].readRefusalFrom = std::max(from, 0);
}

void SimSessionDevice::SetRecordEraseRefusal(int id, uint8_t status)
{
    std::lock_guard<std::mutex> g(smx_);
    mems_[id].eraseRefusal = status;
}

void SimSessionDevice::SetObject(int index, const SimObject &obj)
{
    std::lock_guard<std::mutex> g(smx_);
    objs_[index] = obj;
}

void SimSessionDevice::SetMasterKey(const Bytes &key)
{
    std::lock_guard<std::mutex> g(smx_);
    masterKey_ = key;
}

void SimSessionDevice::SetRefusal(SimRefusal r, int count, uint16_t lockCfgi, uint32_t proposal)
{
    std::lock_guard<std::mutex> g(smx_);
    refusal_ = r;
    refusalCount_ = count;
    lockCfgi_ = lockCfgi;
    proposal_ = proposal;
}

void SimSessionDevice::SetSilent(bool silent)
{
    std::lock_guard<std::mutex> g(smx_);
    silent_ = silent;
}

void SimSessionDevice::SetSilentAfterRefusal(bool on)
{
    std::lock_guard<std::mutex> g(smx_);
    silentAfterRefusal_ = on;
}

void SimSessionDevice::SetChunkSize(int n)
{
    std::lock_guard<std::mutex> g(smx_);
    chunkSize_ = std::clamp(n, 1, 30);
}

void SimSessionDevice::SetMultiRefusal(uint8_t status)
{
    std::lock_guard<std::mutex> g(smx_);
    multiRefusal_ = status;
}

Bytes SimSessionDevice::MemoryImage(int id) const
{
    std::lock_guard<std::mutex> g(smx_);
    auto it = mems_.find(id);
    return it == mems_.end() ? Bytes{} : it->second.image;
}

uint16_t SimSessionDevice::MemoryChange(int id) const
{
    std::lock_guard<std::mutex> g(smx_);
    auto it = mems_.find(id);
    return it == mems_.end() ? 0 : it->second.change;
}

void SimSessionDevice::SetAnalogRaw(int index, const std::array<uint16_t, 4> &raw)
{
    std::lock_guard<std::mutex> g(smx_);
    objs_[index].measRaw = raw;
}

void SimSessionDevice::SetLux(double lux)
{
    // The devices' 24-bit float is the top three bytes of an IEEE single (no zero form: the
    // smallest value stands for 0).
    const float f = float(std::max(lux, 0.0));
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    const uint32_t raw = std::min<uint32_t>((bits + 0x80) >> 8, 0x7FFFFF);
    auto put = [raw](Bytes &state, size_t at) {
        state[at] = uint8_t(raw >> 16);
        state[at + 1] = uint8_t(raw >> 8);
        state[at + 2] = uint8_t(raw);
    };
    std::lock_guard<std::mutex> g(smx_);
    for (auto &[index, o] : objs_) {
        if (o.config.empty())
            continue;
        if (o.config[0] == 83) {
            if (o.state.size() < 5)
                o.state.resize(5, 0);
            // No sensor fault; sensor 0 delivered a valid value.
            o.state[0] = uint8_t((o.state[0] & 0x7F) | 0x10);
            put(o.state, 1);
            if (o.state.size() >= 8)
                put(o.state, 5);
        } else if (o.config[0] == 19 || o.config[0] == 20) {
            if (o.state.size() >= 9)
                put(o.state, 6);
        }
    }
}

SimObject SimSessionDevice::Object(int index) const
{
    std::lock_guard<std::mutex> g(smx_);
    auto it = objs_.find(index);
    return it == objs_.end() ? SimObject{} : it->second;
}

Bytes SimSessionDevice::PasswordBytes() const
{
    std::lock_guard<std::mutex> g(smx_);
    return Bytes(pass_.begin(), pass_.end());
}

bool SimSessionDevice::LoggedIn() const
{
    std::lock_guard<std::mutex> g(smx_);
    return session_;
}

int SimSessionDevice::Logins() const
{
    std::lock_guard<std::mutex> g(smx_);
    return logins_;
}

int SimSessionDevice::Commands() const
{
    std::lock_guard<std::mutex> g(smx_);
    return commands_;
}

int SimSessionDevice::Executed() const
{
    std::lock_guard<std::mutex> g(smx_);
    return executed_;
}

std::vector<Bytes> SimSessionDevice::Requests() const
{
    std::lock_guard<std::mutex> g(smx_);
    return requests_;
}

Bytes SimSessionDevice::Handle(const Bytes &command)
{
    std::lock_guard<std::mutex> g(smx_);
    if (silent_)
        return {};
    ++commands_;
    bool reply = false;
    Bytes out = Answer(command, reply);
    // The status byte travels in clear also in an encrypted answer.
    if (reply && silentAfterRefusal_ && out.size() > 6 && out[6] >= 0x80 && out[6] < 0xC0 && out[6] != kNotFound) {
        silentAfterRefusal_ = false;
        silent_ = true;
    }
    return reply ? out : Bytes{};
}

void SimSessionDevice::OnCommand(const Received &r)
{
    if (Spec().battery)
        return; // asleep: a battery transmitter hears no command
    const Bytes out = Handle(r.payload);
    if (!out.empty())
        Reply(r, out, AnswerDelayMs);
}

Bytes SimSessionDevice::Build(const Bytes &cmd, uint8_t status, uint16_t cmdi, const Bytes &data, bool encrypt,
                              const std::array<uint8_t, 6> &pass) const
{
    std::array<uint8_t, 64> t{};
    int L = 8 + int(data.size());
    t[1] = uint8_t((encrypt ? (cmd[1] | 0x02) : (cmd[1] & ~0x02)) | 0x01);
    t[2] = cmd[2];
    t[3] = uint8_t(Id() >> 16);
    t[4] = uint8_t(Id() >> 8);
    t[5] = uint8_t(Id());
    t[6] = status;
    t[7] = uint8_t(cmdi >> 8);
    t[8] = uint8_t(cmdi);
    std::copy(data.begin(), data.end(), t.begin() + 9);
    if (encrypt) {
        for (int i = L + 1; i <= 22; ++i)
            t[size_t(i)] = uint8_t(t[8] + (i - L));
        L = std::max(L, 22);
        if (!SimSessionCrypt(true, t.data(), 7, L, cmd[2], Id(), pass))
            return {};
    }
    t[0] = uint8_t(L);
    return Bytes(t.begin(), t.begin() + L + 1);
}

Bytes SimSessionDevice::Answer(const Bytes &cmd, bool &reply)
{
    reply = true;
    if (cmd.size() < 9 || cmd[0] < 8 || size_t(cmd[0]) + 1 > cmd.size())
        return {};
    const uint8_t type = cmd[1];
    if ((type & 1) || type < 0x90 || type > 0x9F)
        return {};
    const uint8_t family = type & 0xFC;
    const bool enc = (type & 0x02) != 0;
    std::array<uint8_t, 64> d{};
    std::copy(cmd.begin(), cmd.begin() + cmd[0] + 1, d.begin());
    int L = cmd[0];
    const std::array<uint8_t, 6> zero{};
    auto refuse = [&](uint8_t status, const Bytes &data = {}) {
        return Build(cmd, status, uint16_t((d[7] << 8) | d[8]), data, false, zero);
    };

    bool keyOk = true;
    if (enc) {
        if (L < 22 || !SimSessionCrypt(false, d.data(), 7, L, cmd[2], Id(), pass_))
            return refuse(kSecurityError);
        const int n = CommandDataLength(family, d.data() + 9, L - 8);
        if (n < 0 || n + 8 > L) {
            keyOk = false;
        } else if (n + 8 < 22) {
            const int real = n + 8;
            for (int i = real + 1; i <= 22; ++i)
                if (d[size_t(i)] != uint8_t(d[8] + (i - real)))
                    keyOk = false;
            if (keyOk)
                L = real;
        }
    }
    const uint16_t cmdi = uint16_t((d[7] << 8) | d[8]);
    const Bytes data(d.begin() + 9, d.begin() + L + 1);
    requests_.push_back(data);
    const uint8_t code = data.empty() ? 0xFF : data[0];

    if (family == 0x90 && (code == 0 || code == 7)) {
        if (refusal_ != SimRefusal::None && refusalCount_ != 0) {
            if (refusalCount_ > 0)
                --refusalCount_;
            switch (refusal_) {
            case SimRefusal::Busy:
                return refuse(kBusy);
            case SimRefusal::Locked:
                return refuse(kLocked, {uint8_t(lockCfgi_ >> 8), uint8_t(lockCfgi_)});
            case SimRefusal::Menu:
                return refuse(kLocked, {0, 0});
            case SimRefusal::NoBaseId:
                return refuse(kNoBaseId, {uint8_t(proposal_ >> 16), uint8_t(proposal_ >> 8), uint8_t(proposal_)});
            default:
                break;
            }
        }
        if (code == 0 && (!keyOk || enc != hasPass_))
            return refuse(kSecurityError);
        if (code == 7 && (enc || masterKey_.size() != 16 || data.size() < 17 ||
                          !std::equal(masterKey_.begin(), masterKey_.end(), data.begin() + 1)))
            return refuse(kSecurityError);
        session_ = true;
        ++logins_;
        ++executed_;
        sessionBase_ = uint16_t(sessionBase_ + 0x10);
        expected_ = uint16_t(sessionBase_ - 1);
        haveLast_ = false;
        return Build(cmd, code, sessionBase_, {}, enc, pass_);
    }

    // Inside a session a command is encrypted exactly when the device has a password; the
    // password change always is, under the password in force (zeros for none).
    const bool encOk = enc == hasPass_ || (family == 0x90 && code == 4 && enc);
    if (!session_ || !keyOk || !encOk)
        return refuse(kSecurityError);
    if (haveLast_ && cmdi == lastCmdi_)
        return lastReply_; // a repeated command: the same answer, nothing done again
    if (cmdi != expected_)
        return refuse(kSecurityError);

    ++executed_;
    uint8_t status = 0;
    Bytes out;
    bool end = false;
    std::array<uint8_t, 6> replyPass = pass_;
    if (family == 0x90) {
        out = Session(code, data, status, end);
    } else if (family == 0x98) {
        out = MemoryCommand(data, status);
    } else if (family == 0x94) {
        out = ObjectCommand(data, status);
    } else {
        status = kNotSupported;
    }
    const Bytes reply2 = Build(cmd, status, uint16_t(cmdi + 1), out, enc, replyPass);
    if (family == 0x90 && code == 4 && status == 4) {
        // The new password takes effect after the answer, which still goes under the old one.
        std::copy(data.begin() + 1, data.begin() + 7, pass_.begin());
        hasPass_ = pass_[0] != 0;
    }
    if (end)
        session_ = false;
    expected_ = uint16_t(cmdi + 1);
    lastCmdi_ = cmdi;
    lastReply_ = reply2;
    haveLast_ = true;
    return reply2;
}

Bytes SimSessionDevice::Session(uint8_t code, const Bytes &data, uint8_t &status, bool &endSession)
{
    switch (code) {
    case 1:
        status = 0x01;
        endSession = true;
        break;
    case 2:
        status = 0x02;
        break;
    case 4:
        if (data.size() < 15) {
            status = kNotSupported;
            break;
        }
        status = 0x04;
        endSession = true;
        break;
    default:
        status = kNotSupported;
        break;
    }
    return {};
}

Bytes SimSessionDevice::MemoryCommand(const Bytes &data, uint8_t &status)
{
    if (data.size() < 3) {
        status = kNotSupported;
        return {data.empty() ? uint8_t(0) : data[0]};
    }
    const uint8_t op = data[0] & 0xE0;
    const int id = data[0] & 0x0F;
    auto it = mems_.find(id);
    if (it == mems_.end()) {
        status = kNotFound;
        return {data[0]};
    }
    SimMemory &m = it->second;
    const int len = int(m.image.size());
    const int addr = data[1] * 256 + (data[2] & 0xF8);
    const int k = data[2] & 7;
    const int n = k <= 3 ? (k + 1) * 8 : 8;
    Bytes out{data[0], data[1], data[2]};
    switch (op) {
    case 0x00:
        return {data[0],
                uint8_t(len >> 8),
                uint8_t((len & 0xF8) | (m.segCode & 7)),
                uint8_t(m.change >> 8),
                uint8_t(m.change),
                0,
                0};
    case 0x40:
    case 0x60: {
        int a = addr;
        if (op == 0x60)
            while (a < len && std::all_of(m.image.begin() + a, m.image.begin() + std::min(a + 16, len),
                                          [](uint8_t b) { return b == 0xFF; }))
                a += 16;
        if (m.readRefusal != 0 && (addr >= m.readRefusalFrom || (a < len && a >= m.readRefusalFrom))) {
            status = m.readRefusal;
            return out;
        }
        if (a >= len) {
            status = op == 0x60 ? kNotFound : kBadAddress;
            return {data[0]};
        }
        out[1] = uint8_t(a >> 8);
        out[2] = uint8_t((a & 0xF8) | k);
        for (int i = a; i < std::min(a + n, len); ++i)
            out.push_back(m.image[size_t(i)]);
        return out;
    }
    case 0x80:
        if (m.eraseRefusal != 0) {
            status = m.eraseRefusal;
            return out;
        }
        if (m.readOnly) {
            status = kReadOnly;
            return out;
        }
        if (addr + 16 > len) {
            status = kBadAddress;
            return out;
        }
        if (m.image[size_t(addr + 3)] & 0x40) {
            status = kRecordLocked;
            return out;
        }
        m.image[size_t(addr)] = 0x02;
        m.image[size_t(addr + 1)] = 0x00;
        m.image[size_t(addr + 2)] = 0x00;
        ++m.change;
        return out;
    case 0xA0: {
        const auto guard = RadioKeys().Bytes(TRadioKey::EraseGuard);
        if (data.size() < 5 || guard.size() != 2 || data[3] != guard[0] || data[4] != guard[1]) {
            status = kNotSupported;
            return {data[0]};
        }
        std::fill(m.image.begin(), m.image.end(), uint8_t(id == 7 ? 0xFF : 0x00));
        ++m.change;
        return {data[0]};
    }
    case 0xE0:
        if (m.readOnly) {
            status = kReadOnly;
            return out;
        }
        if (addr >= len) {
            status = kBadAddress;
            return out;
        }
        for (int i = 0; i < n && addr + i < len && 3 + i < int(data.size()); ++i) {
            // The diagnostic log takes its configuration (bytes 0-15) and a command word (16-19);
            // the rest of its header is the sampler's own.
            if (id != kDiagLogMem || addr + i < 16)
                m.image[size_t(addr + i)] = data[size_t(3 + i)];
            else if (addr + i < 20)
                diagCmd_[size_t(addr + i - 16)] = data[size_t(3 + i)];
            out.push_back(data[size_t(3 + i)]);
        }
        if (id == kDiagLogMem && addr <= 16 && addr + n >= 20)
            DiagLogCommand(m);
        ++m.change;
        return out;
    default:
        status = kNotSupported;
        return {data[0]};
    }
}

void SimSessionDevice::DiagLogCommand(SimMemory &m)
{
    const uint32_t cmd =
        uint32_t(diagCmd_[0]) | uint32_t(diagCmd_[1]) << 8 | uint32_t(diagCmd_[2]) << 16 | uint32_t(diagCmd_[3]) << 24;
    lastDiagCommand_ = cmd;
    if (m.image.size() < 40)
        return;
    uint8_t &state = m.image[19];
    if (cmd & 0x80000000u)
        state = 4; // triggered and finished at once: the ring stays as it is
    else if (cmd == 0x00400000u)
        state = 2; // stopped
    else if (cmd == 0x00800000u)
        state = 128; // logging
}

uint32_t SimSessionDevice::LastDiagLogCommand() const
{
    std::lock_guard<std::mutex> g(smx_);
    return lastDiagCommand_;
}

namespace {
std::mutex g_deviceClockMutex;
std::function<int64_t()> g_deviceClock;
} // namespace

void SetDeviceClock(std::function<int64_t()> nowMs)
{
    std::lock_guard<std::mutex> g(g_deviceClockMutex);
    g_deviceClock = std::move(nowMs);
}

int64_t DeviceNowMs()
{
    {
        std::lock_guard<std::mutex> g(g_deviceClockMutex);
        if (g_deviceClock)
            return g_deviceClock();
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

namespace {

int64_t SteadyMs() { return DeviceNowMs(); }

// A pulse relay's pulse command: C7 00 00 width 00 delay (tenths of a second).
bool IsPulseCommand(const Bytes &p) { return p.size() == 6 && p[0] == 0xC7; }

// A pulse counter object (object type 0x55); it counts in modes 4-15 (configuration byte 2
// bits 5-2).
bool IsCounter(const SimObject &o) { return !o.config.empty() && o.config[0] == 0x55; }
bool Counts(const SimObject &o) { return o.config.size() >= 3 && ((o.config[2] >> 2) & 0x0F) >= 4; }

// The counter's set command: C0 00, the count big-endian, then the four bytes inverted.
bool CounterSet(const Bytes &p, uint32_t &count)
{
    if (p.size() != 10 || p[0] != 0xC0 || p[1] != 0x00)
        return false;
    count = 0;
    for (int i = 0; i < 4; ++i) {
        if (uint8_t(p[size_t(2 + i)] ^ 0xFF) != p[size_t(6 + i)])
            return false;
        count = (count << 8) | p[size_t(2 + i)];
    }
    return true;
}

// A roller drive channel: object type 2 with its ten configuration bytes (byte 5 the travel time
// from closed to open in seconds).
bool IsRoller(const SimObject &o) { return o.config.size() >= 10 && o.config[0] == 0x02; }

int RollerPos(const SimObject &o, int64_t now)
{
    if (o.rollStart < 0 || now >= o.rollEnd || o.rollEnd <= o.rollStart)
        return o.rollStart < 0 ? o.rollFrom : o.rollTo;
    return o.rollFrom + int((o.rollTo - o.rollFrom) * (now - o.rollStart) / (o.rollEnd - o.rollStart));
}

// A movement command moves the channel over its travel time: stop (00), a step (01 down, 11 up)
// turns the tilt by a tenth, a run for a time (02 down, 12 up, 50 ms units) and a go-to (08
// position tilt, half percent). Up is towards 100 % (200).
void RollerCommand(SimObject &o, const Bytes &p)
{
    const int64_t now = SteadyMs();
    const int64_t fullMs = 1000 * int64_t(std::max<uint8_t>(o.config[5], 1));
    const int pos = RollerPos(o, now);
    int target = pos;
    int incl = o.rollIncl;
    const uint8_t code = p.empty() ? 0 : p[0];
    if ((code == 0x02 || code == 0x12) && p.size() >= 3) {
        const int64_t ms = 50 * ((int64_t(p[1]) << 8) | p[2]);
        const int delta = int(std::min<int64_t>(200, 200 * ms / fullMs));
        target = std::clamp(code == 0x12 ? pos + delta : pos - delta, 0, 200);
        incl = code == 0x12 ? 200 : 0;
    } else if (code == 0x08 && p.size() >= 3) {
        target = std::min<int>(p[1], 200);
        incl = std::min<int>(p[2], 200);
    } else if (code == 0x01 || code == 0x11) {
        incl = std::clamp(o.rollIncl + (code == 0x11 ? 20 : -20), 0, 200);
    }
    o.rollFrom = pos;
    o.rollTo = target;
    o.rollIncl = incl;
    o.rollStart = now;
    o.rollEnd = now + fullMs * std::abs(target - pos) / 200;
}

Bytes RollerState(SimObject &o)
{
    const int64_t now = SteadyMs();
    const int pos = RollerPos(o, now);
    const bool moving = o.rollStart >= 0 && now < o.rollEnd;
    const bool up = o.rollTo > o.rollFrom;
    const int64_t left = moving ? (o.rollEnd - now) / 50 : 0;
    return {uint8_t((moving ? 0x40 : 0) | (moving && up ? 0x10 : 0)),
            uint8_t(pos),
            uint8_t(o.rollIncl),
            0,
            0,
            uint8_t(left),
            uint8_t(left >> 8),
            0,
            0};
}

// A dimmer channel: object type 3 (dimmer output), 4 (DALI output) or 5 (power dimmer) with a
// state of at least five bytes (seven on the third definition, whose configuration has 11 bytes).
bool IsDimmer(const SimObject &o)
{
    if (o.config.empty() || o.state.size() < 5)
        return false;
    const int kind = o.config[0] & 0x7F;
    return kind == 3 || kind == 4 || kind == 5;
}

int DimmerLevel(const SimObject &o, int64_t now)
{
    if (o.dimStart < 0 || now >= o.dimEnd || o.dimEnd <= o.dimStart)
        return o.dimStart < 0 ? o.dimFrom : o.dimTo;
    return o.dimFrom + int((o.dimTo - o.dimFrom) * (now - o.dimStart) / (o.dimEnd - o.dimStart));
}

// Ramp codes: the time of a whole 0-100 % swing in ms.
int64_t RampMs(int code)
{
    static const int64_t ms[16] = {300,   500,   1000,  2000,   5000,   10000,  15000,  30000,
                                   45000, 60000, 90000, 115000, 140000, 175000, 245000, 300000};
    return ms[code & 15];
}

// A level command (03 on the third definition, 21 on the older one: the level in half percent,
// then the ramp byte, rise code in bits 7-4 and decay code in bits 3-0) ramps the channel from
// where it stands to the level; a part of the swing takes that part of the ramp's time.
void DimmerCommand(SimObject &o, const Bytes &p)
{
    const int64_t now = SteadyMs();
    const int from = DimmerLevel(o, now);
    const int to = std::min<int>(p[1], 200);
    const int code = to >= from ? (p[2] >> 4) : (p[2] & 0x0F);
    o.dimFrom = from;
    o.dimTo = to;
    o.dimStart = now;
    o.addrStart = o.addrEnd = -1;
    o.dimEnd = now + RampMs(code) * std::abs(to - from) / 200;
}

// The state of a dimmer channel: byte 0 1 while ramping (run), byte 1 the level; on the third
// definition byte 6 the level it ramps to.
Bytes DimmerState(SimObject &o)
{
    if (!o.dimInit) {
        o.dimInit = true;
        o.dimFrom = o.dimTo = std::min<int>(o.state[1], 200);
    }
    const int64_t now = SteadyMs();
    const bool ramping = o.dimStart >= 0 && now < o.dimEnd;
    Bytes s = o.state;
    s[0] = uint8_t((s[0] & 0xF0) | (ramping ? 1 : 0));
    s[1] = uint8_t(DimmerLevel(o, now));
    if (s.size() >= 7) {
        s[5] = 0;
        s[6] = uint8_t(o.dimTo);
    }
    // An older DALI output addressing its bus: byte 0 bit 4 (an addressing report), byte 2 bits
    // 7-4 = 8 while it runs, byte 4 the progress code; once ended the report says it no longer
    // runs, until the next level command.
    if (o.addrStart >= 0 && s.size() >= 5) {
        s[0] = uint8_t(s[0] | 0x10);
        if (now < o.addrEnd) {
            s[2] = 0x80;
            s[4] = uint8_t(1 + (now - o.addrStart) / 250);
        } else {
            s[2] = 0x00;
            s[4] = 0x00;
        }
    }
    return s;
}

// An older DALI output (kind 4) of a dimmer without a DALI controller object takes the bus
// commands [FE, ...] itself: FE 92 mask 80 addresses the lamps of its bus (two seconds); any other
// FE command, and the bus query [FE] the program sends after an answer with an addressing report,
// asks for the progress; each answers the state.
bool IsOlderDaliOutput(const SimObject &o)
{
    return !o.config.empty() && (o.config[0] & 0x7F) == 4 && o.state.size() >= 5;
}

void OlderDaliCommand(SimObject &o, const Bytes &p)
{
    if (p.size() >= 4 && p[1] == 0x92 && (o.addrStart < 0 || SteadyMs() >= o.addrEnd)) {
        o.addrStart = SteadyMs();
        o.addrEnd = o.addrStart + 2000;
    }
}

// A valve output: object type 7 with a state of at least five bytes.
bool IsValve(const SimObject &o) { return !o.config.empty() && o.config[0] == 7 && o.state.size() >= 5; }

// The valve's PWM period in ms: byte 3 while byte 2 bit 5 is set (1-128 s, 128 + n n minutes),
// else the fast PWM, which has no period worth reporting (0).
int64_t ValvePeriodMs(const SimObject &o)
{
    if (o.config.size() < 4 || !(o.config[2] & 0x20))
        return 0;
    const int code = o.config[3];
    return code > 128 ? int64_t(code - 128) * 60000 : int64_t(code) * 1000;
}

// The state of a valve: byte 1 the level; with a slow period byte 5 the part of the period already
// run (1/200) and byte 0 bit 6 set while the output is on in this period (the first level/200 of it).
Bytes ValveState(const SimObject &o)
{
    Bytes s = o.state;
    if (s.size() < 6)
        s.resize(6, 0);
    const int64_t period = ValvePeriodMs(o);
    const int level = std::min<int>(s[1], 200);
    int run = 0;
    if (period > 0)
        run = int((SteadyMs() % period) * 200 / period);
    const bool on = period > 0 ? run < level : level > 0;
    s[0] = uint8_t((s[0] & ~0x40) | (on ? 0x40 : 0));
    s[5] = uint8_t(run);
    return s;
}

// The state a read answers: a pulse relay channel on during its pulse (byte 0 bit 0, byte 1 the
// tenths of a second still to go), a counter with its count moving on by one each second while it counts.
Bytes LiveState(SimObject &o)
{
    if (IsRoller(o)) {
        if (!o.rollInit) {
            o.rollInit = true;
            o.rollFrom = o.rollTo = o.state.size() > 1 ? std::min<int>(o.state[1], 200) : 0;
            o.rollIncl = o.state.size() > 2 ? std::min<int>(o.state[2], 200) : 0;
        }
        return RollerState(o);
    }
    if (IsDimmer(o))
        return DimmerState(o);
    if (IsValve(o))
        return ValveState(o);
    const int64_t now = SteadyMs();
    if (!o.script.empty()) {
        if (o.scriptSince < 0)
            o.scriptSince = now;
        int64_t total = 0;
        for (const auto &[ms, st] : o.script)
            total += ms;
        int64_t at = total > 0 ? (now - o.scriptSince) % total : 0;
        for (const auto &[ms, st] : o.script) {
            if (at < ms)
                return st;
            at -= ms;
        }
        return o.script.back().second;
    }
    if (o.pulseOn >= 0) {
        Bytes s = o.state;
        if (s.size() < 4)
            s.resize(4, 0);
        const bool on = now >= o.pulseOn && now < o.pulseOff;
        s[0] = uint8_t((s[0] & ~1) | (on ? 1 : 0));
        s[1] = on ? uint8_t(std::min<int64_t>((o.pulseOff - now + 99) / 100, 255)) : 0;
        return s;
    }
    if (IsCounter(o)) {
        if (o.countSince < 0) {
            o.countSince = now;
            if (o.state.size() >= 10)
                o.count = (uint32_t(o.state[6]) << 24) | (uint32_t(o.state[7]) << 16) | (uint32_t(o.state[8]) << 8) |
                          o.state[9];
        }
        const uint32_t count = o.count + (Counts(o) ? uint32_t((now - o.countSince) / 1000) : 0);
        const uint8_t unit = o.config.size() >= 8 ? o.config[7] : 0;
        return {uint8_t(Counts(o) ? 0x44 : 0x04),
                uint8_t(count >> 24),
                uint8_t(count >> 16),
                uint8_t(count >> 8),
                uint8_t(count),
                unit,
                uint8_t(count >> 24),
                uint8_t(count >> 16),
                uint8_t(count >> 8),
                uint8_t(count)};
    }
    return o.state;
}

// A link of a transmitter drives a roller channel: the one-button actions open (0x38, and 0x3C
// while standing), close (0x39, 0x3D) and stop (0x30). By position (parameter mode 7 or 9) the
// channel goes to the link's open (bytes 12-13) or closed place (bytes 14-15), by time to the
// end. The actions of two and three buttons and the sent position are not simulated.
void RollerLink(SimObject &o, const uint8_t *rec)
{
    LiveState(o); // the position it starts from
    const uint8_t code = rec[8];
    const bool byPosition = (rec[9] & 0x0F) == 7 || (rec[9] & 0x0F) == 9;
    const int64_t now = SteadyMs();
    const bool moving = o.rollStart >= 0 && now < o.rollEnd;
    if (code == 0x30 || ((code == 0x3C || code == 0x3D) && moving)) {
        RollerCommand(o, {0x00});
    } else if (code == 0x38 || code == 0x3C) {
        RollerCommand(o, {0x08, uint8_t(byPosition ? rec[12] : 200), uint8_t(byPosition ? rec[13] : 200)});
    } else if (code == 0x39 || code == 0x3D) {
        RollerCommand(o, {0x08, uint8_t(byPosition ? rec[14] : 0), uint8_t(byPosition ? rec[15] : 0)});
    }
}

// Light-sensor objects: motion (type 67) and light (83) report the state the building gives them
// and keep it against commands; regulators (19 first generation, 20 second) follow the mode
// commands and links below in their state: byte 0 bits 1-0 the mode now (0 off, 1 low, 2
// normal, 3 dimming), bit 2 automatic; byte 1 output 1, byte 3 dimm level, byte 9 wanted value;
// motion coupling and output offset blocked in byte 11 bits 4 and 3 (type 20) or in bit 7 of
// bytes 4 and 5 (type 19).
bool IsLightSensorInput(const SimObject &o) { return !o.config.empty() && (o.config[0] == 67 || o.config[0] == 83); }
bool IsRegulator(const SimObject &o) { return !o.config.empty() && (o.config[0] == 19 || o.config[0] == 20); }

// A regulation mode: 1 automatic, 2 off, 3 low, 4 normal, 5 dimming, 0 (and others) no change.
// Automatic keeps the mode it regulates in; the others are manual.
void RegulatorMode(SimObject &o, int mode)
{
    const size_t length = o.config[0] == 20 ? 12 : 10;
    if (o.state.size() < length)
        o.state.resize(length, 0);
    uint8_t &b0 = o.state[0];
    switch (mode) {
    case 1:
        b0 = uint8_t(b0 | 0x04);
        break;
    case 2:
        b0 = uint8_t(b0 & ~0x07);
        o.state[1] = 0;
        o.state[2] = 0;
        break;
    case 3:
    case 4:
        b0 = uint8_t((b0 & ~0x07) | (mode - 2));
        break;
    case 5:
        b0 = uint8_t(b0 | 0x03);
        b0 = uint8_t(b0 & ~0x04);
        o.state[1] = o.state[3];
        break;
    default:
        break;
    }
}

// A regulator command: the mode command 40 / 50 (wanted value, dimm-time selector, byte with
// the mode in bits 2-0 and bit 3 "new wanted value", ...) and the coupling commands A4 / A8
// (motion coupling on / off) and A1 / A2 (output offset on / off). Timers are not simulated.
// False for any other command.
bool RegulatorCommand(SimObject &o, const Bytes &p)
{
    const bool second = o.config[0] == 20;
    if (o.state.size() < (second ? 12u : 10u))
        o.state.resize(second ? 12 : 10, 0);
    auto block = [&](bool pir, bool blocked) {
        uint8_t &b = second ? o.state[11] : o.state[pir ? 4 : 5];
        const uint8_t bit = second ? (pir ? 0x10 : 0x08) : 0x80;
        b = uint8_t(blocked ? (b | bit) : (b & ~bit));
    };
    // The first generation's control command: 01, button code, C5 00, function code (38 / 34
    // motion coupling off / on, 31 / 32 output offset on / off, otherwise a mode command), own
    // light level, own output level, control byte (mode in bits 2-0, bit 3 the own light level
    // becomes the wanted value), 00, the new low and normal times, 00.
    if (!second && p.size() >= 8 && p[0] == 0x01 && p[2] == 0xC5) {
        switch (p[4]) {
        case 0x38:
            block(true, true);
            return true;
        case 0x34:
            block(true, false);
            return true;
        case 0x31:
            block(false, false);
            return true;
        case 0x32:
            block(false, true);
            return true;
        default:
            break;
        }
        if (p[7] & 0x08)
            o.state[9] = p[5];
        RegulatorMode(o, p[7] & 7);
        return true;
    }
    if ((p[0] == 0x40 || p[0] == 0x50) && p.size() >= 4) {
        const int mode = p[3] & 7;
        if (p[3] & 0x08) {
            if (mode == 5)
                o.state[3] = uint8_t(std::min<int>(p[1], 200));
            else
                o.state[9] = p[1];
        }
        RegulatorMode(o, mode);
        return true;
    }
    switch (p[0]) {
    case 0xA4:
        block(true, false);
        return true;
    case 0xA8:
        block(true, true);
        return true;
    case 0xA1:
        block(false, false);
        return true;
    case 0xA2:
        block(false, true);
        return true;
    default:
        return false;
    }
}

// The special function 0x79 of a type-20 regulator's link in the second layout (byte 9 bits 7-6
// set, no condition in bit 4): byte 10 bits 3-2 and 1-0 enable (01) or disable (10) the motion
// coupling and the output offset; a special mode in byte 14 bits 2-0 is entered as a mode; a
// configuration write of kind 2 (byte 10 bits 5-4) with a plain value (byte 11 bit 7 and byte 15
// bits 3-2 clear) puts byte 12 into the configuration byte that the parameter index (byte 11
// bits 5-0) names. Transmit requests, kind-1 writes, measured and sender values and timers are
// not simulated.
void RegulatorSpecial(SimObject &o, const uint8_t *rec)
{
    if (o.config[0] != 20 || (rec[9] & 0xC0) != 0xC0 || (rec[9] & 0x10))
        return;
    if (o.state.size() < 12)
        o.state.resize(12, 0);
    auto block = [&o](uint8_t bit, int action) {
        if (action == 1)
            o.state[11] = uint8_t(o.state[11] & ~bit);
        else if (action == 2)
            o.state[11] = uint8_t(o.state[11] | bit);
    };
    block(0x10, (rec[10] >> 2) & 3);
    block(0x08, rec[10] & 3);
    const size_t index = rec[11] & 0x3F;
    if (((rec[10] >> 4) & 3) == 2 && !(rec[11] & 0x80) && !(rec[15] & 0x0C) && index < o.config.size())
        o.config[index] = rec[12];
    RegulatorMode(o, rec[14] & 7);
}

// A link of a transmitter drives a regulator: the actions with an on and an off byte (0x71-0x78,
// 0x7E, 0x7F) change the mode by bits 2-0 of byte 12 when the telegram means on (its first data
// byte has bit 1 or 3: an upper button) and of byte 13 when it means off; 0x79 runs the special
// function above. Levels, timers and the other actions (0x70, 0x7A-0x7D) are not simulated.
void RegulatorLink(SimObject &o, const uint8_t *rec, uint8_t data)
{
    const uint8_t code = rec[8];
    if (code == 0x79) {
        RegulatorSpecial(o, rec);
        return;
    }
    if (!((code >= 0x71 && code <= 0x78) || code == 0x7E || code == 0x7F))
        return;
    const bool on = (data & 0x0A) != 0;
    RegulatorMode(o, (on ? rec[12] : rec[13]) & 7);
}

// The devices' 24-bit float: the top three bytes of an IEEE single (no zero: the smallest value).
double Float24Value(const uint8_t *b)
{
    const uint32_t bits = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8);
    float f = 0;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

void PutFloat24(uint8_t *b, double v)
{
    const float f = float(std::max(v, 0.0));
    uint32_t bits = 0;
    std::memcpy(&bits, &f, sizeof bits);
    const uint32_t raw = std::min<uint32_t>((bits + 0x80) >> 8, 0x7FFFFF);
    b[0] = uint8_t(raw >> 16);
    b[1] = uint8_t(raw >> 8);
    b[2] = uint8_t(raw);
}

// A light object that sees the device's own luminaires: the light it reports (bytes 1-3) and
// each sensor's (bytes 5-7, 8-10, 11-13, as far as the state holds them) grow by its lux per half
// percent times the output 1 of every second-generation regulator. The state kept stays the light
// without the luminaires.
Bytes LightWithLuminaires(const SimObject &o, const std::map<int, SimObject> &objs)
{
    Bytes s = o.state;
    int output = 0;
    for (const auto &[index, r] : objs)
        if (!r.config.empty() && r.config[0] == 20 && r.state.size() > 1)
            output += r.state[1];
    const double add = o.luminaire * output;
    for (size_t at : {size_t(1), size_t(5), size_t(8), size_t(11)})
        if (s.size() >= at + 3)
            PutFloat24(&s[at], Float24Value(&s[at]) + add);
    return s;
}

// An analog input's value object (type 0x54): its measuring memory answers block commands.
bool IsAnalog(const SimObject &o) { return !o.config.empty() && o.config[0] == 0x54; }

void PutRaw(SimObject &o)
{
    for (int i = 0; i < 4; ++i) {
        o.slave[size_t(2 * i)] = uint8_t(o.measRaw[size_t(i)]);
        o.slave[size_t(2 * i + 1)] = uint8_t(o.measRaw[size_t(i)] >> 8);
    }
}

// A block command [0xFE, code (+0x20 to write), 8 bytes]: block (code bits 7-6) x 8 + bits 2-0.
// A write of the measurement block (16) acts: LOCK holds a measurement of the set type (the
// device confirms LOCK with START clear, the raw words follow the reference), START runs one
// measurement that is ready (DATAREADY, START cleared) 200 ms later. The answer: the state byte
// with bit 7 set, the code, the block.
Bytes AnalogSlave(SimObject &o, const Bytes &p)
{
    if (o.slave.size() < 256) {
        o.slave.assign(256, 0);
        // Factory coefficients C0-C5, the device's own C6 and C7, byte 80.
        const uint8_t coeffs[16] = {0x37, 0xD3, 0x11, 0x10, 0x39, 0xD3, 0x01, 0xD2,
                                    0xEF, 0x42, 0x88, 0x88, 0x00, 0x01, 0x34, 0x02};
        std::copy(std::begin(coeffs), std::end(coeffs), o.slave.begin() + 64);
        o.slave[80] = 1;
        PutRaw(o);
    }
    const uint8_t code = p[1];
    const int block = ((code >> 6) & 3) * 8 + (code & 7);
    const int64_t now = SteadyMs();
    if ((code & 0x20) && p.size() >= 10) {
        std::copy(p.begin() + 2, p.begin() + 10, o.slave.begin() + 8 * block);
        if (block == 16) {
            uint8_t &ctrl = o.slave[128];
            if (ctrl & 0x80) {
                o.measDoneAt = now + 200;
            } else if (ctrl & 0x40) {
                ctrl = uint8_t(ctrl & 0x4F);
                PutRaw(o);
            }
        }
    }
    if (o.measDoneAt >= 0 && now >= o.measDoneAt) {
        o.measDoneAt = -1;
        o.slave[128] = uint8_t((o.slave[128] & 0x7F) | 0x10);
        PutRaw(o);
    } else if ((o.slave[128] & 0xC0) == 0x40) {
        PutRaw(o);
    }
    Bytes r{uint8_t(0x80 | (o.state.empty() ? 0 : (o.state[0] & 0x7F))), code};
    r.insert(r.end(), o.slave.begin() + 8 * block, o.slave.begin() + 8 * block + 8);
    return r;
}

} // namespace

void SimSessionDevice::OnOther(const Received &r)
{
    // A transmitter's own telegram (type byte below 0x80): bytes 3-5 its ID, after the
    // retransmission bytes that byte 2 counts; the low nibble of the type byte its message type.
    const Bytes &p = r.payload;
    if (p.size() < 7 || p[1] >= 0x80)
        return;
    const size_t at = 3 + (p[2] & 3);
    if (p.size() < at + 3)
        return;
    const uint32_t from = uint32_t(p[at]) << 16 | uint32_t(p[at + 1]) << 8 | p[at + 2];
    std::lock_guard<std::mutex> g(smx_);
    const auto links = mems_.find(7);
    if (silent_ || Spec().battery || links == mems_.end())
        return;
    const Bytes &table = links->second.image;
    for (size_t rec = 0; rec + 16 <= table.size(); rec += 16) {
        const uint8_t *l = &table[rec];
        if ((uint32_t(l[0]) << 16 | uint32_t(l[1]) << 8 | l[2]) != from || (l[3] & 0x0F) != (p[1] & 0x0F))
            continue;
        for (int ch = 0; ch < 8; ++ch) {
            auto o = objs_.find(ch);
            if ((l[7] >> ch & 1) && o != objs_.end() && IsRoller(o->second))
                RollerLink(o->second, l);
            else if ((l[7] >> ch & 1) && o != objs_.end() && IsRegulator(o->second))
                RegulatorLink(o->second, l, p.size() > at + 4 ? p[at + 4] : 0);
            else if ((l[7] >> ch & 1) && o != objs_.end() && !o->second.config.empty() && o->second.config[0] == 24)
                DataLink(l);
            else if ((l[7] >> ch & 1) && o != objs_.end() && IsThermostatRelay(o->second) && p.size() > at + 3) {
                ThermostatLink(o->second, l, p[at + 3]);
                ThermostatRegulate(objs_);
            }
        }
    }
}

Bytes SimSessionDevice::ObjectAnswer(uint8_t obj, const Bytes &cmd, uint8_t &status)
{
    auto it = objs_.find(obj & 0x3F);
    if (it == objs_.end() || cmd.empty()) {
        status = kNotFound;
        return {};
    }
    SimObject &o = it->second;
    ThermostatRegulate(objs_); // a floor thermostat follows its limit as it stands now
    const uint8_t c = cmd[0];
    const int len = std::min(DataLen(c), int(cmd.size()) - 1);
    const Bytes p(cmd.begin() + 1, cmd.begin() + 1 + len);
    auto withLen = [](uint8_t base, const Bytes &v) {
        Bytes r{uint8_t(base | v.size())};
        r.insert(r.end(), v.begin(), v.end());
        return r;
    };
    if (c <= 0x3F && len > 0 && o.stateRefusal != 0 && (o.refusedStateCommand < 0 || p[0] == o.refusedStateCommand)) {
        status = o.stateRefusal;
        return {};
    }
    if (c <= 0x3F && len > 0 && p[0] == 0xFE && !o.config.empty() && o.config[0] == 8)
        return withLen(0x00, DaliDriver(o, p));
    // Older DALI dimmers reach their driver through their first channel as well.
    if (c <= 0x3F && len > 0 && p[0] == 0xFE && (obj & 0x3F) == 0 && !IsAnalog(o))
        for (auto &[index, ctrl] : objs_)
            if (!ctrl.config.empty() && ctrl.config[0] == 8)
                return withLen(0x00, DaliDriver(ctrl, p));
    if (c <= 0x3F && len >= 2 && p[0] == 0xFE && IsAnalog(o)) {
        const int block = ((p[1] >> 6) & 3) * 8 + (p[1] & 7);
        if ((p[1] & 0x20) && len >= 10 &&
            ((o.coefficientsReadOnly && (block == 8 || block == 9)) || (o.coefficientBlock9ReadOnly && block == 9))) {
            status = kReadOnly;
            return {};
        }
        if (o.measurementStartRefusal != 0 && (p[1] & 0x20) && len >= 3 && block == 16 && (p[2] & 0x80)) {
            status = o.measurementStartRefusal;
            return {};
        }
        return withLen(0x00, AnalogSlave(o, p));
    }
    if (c <= 0x3F && len >= 1 && p[0] == 0xFE && IsOlderDaliOutput(o) &&
        std::none_of(objs_.begin(), objs_.end(),
                     [](const auto &x) { return !x.second.config.empty() && x.second.config[0] == 8; })) {
        OlderDaliCommand(o, p);
        return withLen(0x00, LiveState(o));
    }
    if (c <= 0x3F && len > 0 && p[0] == 0x80 && !o.config.empty() && o.config[0] == 8)
        return withLen(0x00, DaliErrorScan(o));
    if (c <= 0x3F && !o.config.empty() && o.config[0] == 24)
        return withLen(0x00, DataCommand(o, p));
    if (c <= 0x3F && len > 0 && IsRegulator(o) && RegulatorCommand(o, p))
        return withLen(0x00, o.state);
    if (c <= 0x3F && o.luminaire > 0 && o.config[0] == 83)
        return withLen(0x00, LightWithLuminaires(o, objs_));
    if (c <= 0x3F && (IsLightSensorInput(o) || IsRegulator(o)))
        return withLen(0x00, LiveState(o)); // the sensor's own state: other commands leave it
    if (c <= 0x3F && len == 1 && (p[0] == 0x1F || p[0] == 0x0F) && !o.config.empty() && o.config[0] == 1 &&
        HasDataObject()) {
        // A data transceiver's relay: on (1F) or off (0F) in state bit 0. Other relays keep the
        // command as their state, as the generic state command below does.
        if (o.state.empty())
            o.state.push_back(0);
        o.state[0] = uint8_t((o.state[0] & ~1) | (p[0] == 0x1F ? 1 : 0));
        return withLen(0x00, o.state);
    }
    if (c <= 0x3F && len == 1 && (p[0] == 0x1F || p[0] == 0x0F) && IsThermostatRelay(o)) {
        ThermostatAsk(o, p[0] == 0x1F);
        ThermostatRegulate(objs_);
        return withLen(0x00, o.state);
    }
    if (c <= 0x3F) {
        uint32_t count = 0;
        if (len > 0 && IsPulseCommand(p)) {
            // A test pulse: on after the delay, off after the width.
            const int64_t now = SteadyMs();
            o.pulseOn = now + 100 * int64_t(p[5]);
            o.pulseOff = o.pulseOn + 100 * int64_t(std::max<uint8_t>(p[3], 1));
        } else if (len > 0 && IsCounter(o)) {
            if (!CounterSet(p, count)) {
                status = kNotSupported;
                return {};
            }
            o.count = count;
            o.countSince = SteadyMs();
        } else if (len > 0 && IsRoller(o)) {
            LiveState(o); // the position it starts from
            RollerCommand(o, p);
        } else if (len >= 3 && IsValve(o) && p[0] == 0x01) {
            o.state[1] = uint8_t(std::min<int>(p[1], 200)); // a level command: taken at once
        } else if (len >= 3 && IsDimmer(o) && (p[0] == 0x03 || p[0] == 0x21)) {
            LiveState(o); // the level it starts from
            DimmerCommand(o, p);
        } else if (len > 0) {
            o.state = p; // a state command: the new state is its data
            o.script.clear();
        }
        return withLen(0x00, LiveState(o));
    }
    if (c >= 0x80 && c <= 0xBF) {
        if (len > 0 && o.configReadOnly) {
            status = kReadOnly;
            return {};
        }
        if (len > 0)
            o.config = p;
        return withLen(0x80, o.config);
    }
    if (c >= 0x40 && c <= 0x7F) {
        if (o.sceneRefusal != 0) {
            status = o.sceneRefusal;
            return {};
        }
        if (p.empty()) {
            status = kNotFound;
            return {};
        }
        const uint8_t a = p[0];
        const int i = a & 0x0F;
        int at = 0, size = 0;
        SimMemory *store = SceneInMemory(obj & 0x3F, i, at, size);
        if (!store && o.sceneSize <= 0) {
            status = kNotFound;
            return {};
        }
        if (!store) {
            size = o.sceneSize;
            if (o.scenes[size_t(i)].empty())
                o.scenes[size_t(i)].assign(size_t(size), 0xFF); // a scene never set
        }
        if (p.size() >= 2 && (a & 0xE0) == 0xE0) {
            // The value's bytes as sent, most significant first: the last `size` of them, a
            // shorter value filled with zeros in front.
            Bytes v(p.begin() + 1, p.end());
            if (int(v.size()) > size)
                v.erase(v.begin(), v.end() - size);
            v.insert(v.begin(), size_t(size) - v.size(), 0x00);
            if (store) {
                std::copy(v.begin(), v.end(), store->image.begin() + at);
                ++store->change;
            } else {
                o.scenes[size_t(i)] = v;
            }
        } else if ((a & 0xE0) != 0x40) {
            return {0x41, uint8_t(0x60 | i)}; // a scene carried out: acknowledged
        }
        const Bytes value =
            store ? Bytes(store->image.begin() + at, store->image.begin() + at + size) : o.scenes[size_t(i)];
        Bytes r{uint8_t(0x40 | (1 + value.size())), a};
        r.insert(r.end(), value.begin(), value.end());
        return r;
    }
    if (c == 0xF0 || c == 0xF1) {
        if (o.priorityRefusal != 0) {
            status = o.priorityRefusal;
            return {};
        }
        if (o.priority < 0) {
            status = kNotSupported;
            return {};
        }
        if (c == 0xF1 && !p.empty() && o.priorityReadOnly) {
            status = kReadOnly;
            return {};
        }
        if (c == 0xF1 && !p.empty())
            o.priority = p[0];
        return {0xF1, uint8_t(o.priority)};
    }
    status = kNotSupported;
    return {};
}

Bytes SimSessionDevice::ObjectCommand(const Bytes &data, uint8_t &status)
{
    if (data.size() < 2) {
        status = kNotSupported;
        return {};
    }
    const uint8_t b0 = data[0];
    if ((b0 & 0xC0) == 0xC0) {
        const int sa = (((b0 & 0x3F) << 8) | data[1]) & 0x3F80;
        if (sa != multiSession_ || multiAnswer_.empty()) {
            status = kNotFound;
            return {};
        }
        return MultiChunk(data[1] & 0x7F, status);
    }
    if (b0 & 0x80) {
        if (multiRefusal_ != 0) {
            status = multiRefusal_;
            return {b0};
        }
        multiAnswer_.clear();
        size_t i = 0;
        while (i + 1 < data.size() && (data[i] & 0x80)) {
            const size_t n = 2 + size_t(DataLen(data[i + 1]));
            const Bytes entry(data.begin() + long(i) + 1, data.begin() + long(std::min(i + n, data.size())));
            uint8_t st = 0;
            const Bytes a = ObjectAnswer(data[i] & 0x3F, entry, st);
            if (st >= 0x80) {
                multiAnswer_.push_back(uint8_t(0xC0 | (data[i] & 0x3F)));
                multiAnswer_.push_back(st);
            } else {
                multiAnswer_.push_back(uint8_t(0x80 | (data[i] & 0x3F)));
                multiAnswer_.insert(multiAnswer_.end(), a.begin(), a.end());
            }
            i += n;
        }
        multiSession_ = ((((multiSession_ >> 7) % 127) + 1) << 7) & 0x3F80;
        return MultiChunk(0, status);
    }
    uint8_t st = 0;
    const Bytes a = ObjectAnswer(b0 & 0x3F, Bytes(data.begin() + 1, data.end()), st);
    status = st;
    if (st >= 0x80)
        return {b0};
    Bytes r{b0};
    r.insert(r.end(), a.begin(), a.end());
    return r;
}

SimMemory *SimSessionDevice::SceneInMemory(int obj, int i, int &at, int &size)
{
    const auto base = mems_.find(0);
    const auto scenes = mems_.find(4);
    if (base == mems_.end() || scenes == mems_.end() || base->second.image.size() <= 25)
        return nullptr;
    // The header: one byte per object (base byte 25 counts them) with its value size; then 16
    // rows, each every object's value side by side.
    const Bytes &img = scenes->second.image;
    const int objects = base->second.image[25];
    if (obj >= objects || int(img.size()) < objects)
        return nullptr;
    int width = 0, col = 0;
    for (int k = 0; k < objects; ++k) {
        if (k == obj)
            col = width;
        width += img[size_t(k)];
    }
    size = img[size_t(obj)];
    if (size <= 0 || objects + 16 * width > int(img.size()))
        return nullptr;
    at = objects + i * width + col;
    return &scenes->second;
}

Bytes SimSessionDevice::MultiChunk(int offset, uint8_t &status)
{
    const int size = int(multiAnswer_.size());
    if (offset > size || offset > 0x7F) {
        status = kNotFound;
        return {};
    }
    const int chunk = std::min(chunkSize_, size - offset);
    status = uint8_t(size - offset - chunk);
    Bytes r{uint8_t(0x80 | ((multiSession_ >> 8) & 0x3F)), uint8_t((multiSession_ & 0x80) | offset)};
    r.insert(r.end(), multiAnswer_.begin() + offset, multiAnswer_.begin() + offset + chunk);
    return r;
}

} // namespace sim
