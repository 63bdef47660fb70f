// The DALI driver of a simulated controller object and the bus of control gear behind it, written
// from the driver's command and reply formats (the rules are listed in tests/sim/README.md). It
// keeps its own reply cache and builds forward records and macros by itself; nothing here comes
// from the program's DALI classes.
#include "tests/sim/SimDeviceSession.h"

#include <algorithm>

namespace sim {

namespace {

bool IsShortByte(int b) { return (b & 0x81) == 1; }

uint32_t Word(const Bytes &b, size_t i)
{
    uint32_t w = 0;
    for (size_t k = 0; k < 4; ++k)
        w |= uint32_t(i + k < b.size() ? b[i + k] : 0) << (8 * k);
    return w;
}

void PutWord(Bytes &b, uint32_t w)
{
    for (int k = 0; k < 4; ++k)
        b.push_back(uint8_t(w >> (8 * k)));
}

// Forward record bits.
constexpr uint32_t kPreset = 0x02000000, kTwice = 0x04000000, kQuery = 0x08000000;

// The queries a driver reads of every gear in a standard read (macros 1-3).
const uint8_t kReadSet[12] = {0x97, 0xA4, 0x99, 0x90, 0x9A, 0xA2, 0xA1, 0xA3, 0xA0, 0xA5, 0xA8, 0x9F};
// Device type 8 colour entries of macro 8.
const uint8_t kColour[32] = {0xA0, 0x80, 0xA1, 0x81, 0xA7, 0x87, 0x2A, 0x0A, 0x2B, 0x0B, 0x2C,
                             0x0C, 0xED, 0xCD, 0x30, 0x32, 0xFA, 0xFF, 0xF9, 0xF8, 0xF7, 0x02,
                             0x80, 0x81, 0x82, 0x83, 0xC2, 0xE2, 0x0C, 0x0D, 0xEC, 0xED};

// The records a forward macro stands for (descriptor: macro, target address byte, device type,
// flags, count; data as each macro reads it).
std::vector<std::pair<uint32_t, uint32_t>> MacroRecords(uint32_t descriptor, uint32_t data, int room)
{
    std::vector<std::pair<uint32_t, uint32_t>> out;
    const uint32_t macro = descriptor & 0xFF, dt = (descriptor >> 16) & 0xFF, count = (descriptor >> 28) & 7;
    const uint32_t target = ((descriptor >> 8) & 0xFF) | 1;
    auto rec = [&](uint32_t op, uint32_t a, uint32_t t, uint32_t flags, uint32_t high) {
        if (int(out.size()) < room)
            out.emplace_back((op & 0xFF) | (a & 0xFF) << 8 | (t & 0xFF) << 16 | flags, high);
    };
    auto isQuery = [](uint32_t op) { return op >= 0x90 && op <= 0xC4 && op != 0xC2 && op != 0xC3; };
    auto extras = [&] {
        for (uint32_t k = 0; k < std::min(count, 4u); ++k) {
            const uint32_t op = (data >> (8 * k)) & 0xFF;
            rec(op, target, dt, isQuery(op) ? kQuery : 0, 0);
        }
    };
    auto readGroups = [&] {
        if (room - int(out.size()) >= 3) {
            rec(0xC0, target, dt, kQuery, 0);
            rec(0xC1, target, dt, kQuery, 0);
        }
    };
    if (macro <= 3) {
        for (uint32_t i = 0; i < 4 * macro; ++i)
            rec(kReadSet[i], target, dt, kQuery, 0);
        extras();
    } else if (macro == 4) {
        for (uint32_t g = 0; g < 16; ++g)
            if (data >> (16 + g) & 1)
                rec((data >> g & 1) ? 0x60 + g : 0x70 + g, target, dt, kTwice, 0);
        readGroups();
    } else if (macro == 5) {
        const uint32_t old = data & 0xFF;
        if (IsShortByte(int(old))) {
            if (data & 0x8000)
                rec(0x80, target, 0, kPreset | kTwice, 0xFF0000);
            rec(0x80, old, 0, kPreset | kTwice, target << 16);
        }
        rec(0x90, target, dt, kQuery, 0);
        const uint32_t g = (data >> 8) & 0x0F;
        if (data >> (16 + g) & 1) {
            rec(0x60 + g, target, dt, kTwice, 0);
            readGroups();
        }
    } else if (macro == 8) {
        const uint32_t e = data & 0x3F, level = (data >> 8) & 0xFF;
        if (e < 16) {
            const uint32_t v = kColour[e];
            if (v < 0x80)
                rec(level, 0xC5, 0, 0, 0);
            rec(0xE0 + (v & 0x1F), target, 8, kPreset, data & 0xFFFF0000u);
            if ((v & 0x80) && level)
                rec(level, target & 0xFE, 0, 0, 0);
            if (!(v & 0x20))
                rec(0xE2, target, 8, 0, 0);
        }
    } else if (macro == 9 || macro == 10) {
        for (uint32_t k = 0; k < (macro == 9 ? 32u : 16u); ++k)
            if ((data >> k & 1) && 8 * count + k < 64)
                rec((descriptor >> 8) & 0xFF, 2 * (8 * count + k) + 1, dt, descriptor & 0x0F000000u,
                    macro == 10 ? data & 0xFFFF0000u : 0);
    }
    return out;
}

} // namespace

void SimSessionDevice::SetDaliGear(const std::vector<DaliGearSpec> &gear)
{
    std::lock_guard<std::mutex> g(smx_);
    daliGear_.clear();
    for (const DaliGearSpec &s : gear) {
        DaliGear d;
        d.shortAddr = s.shortAddr;
        d.random = s.random & 0xFFFFFF;
        d.groups = s.groups;
        d.level = s.level;
        d.type = s.type;
        d.failure = s.failure;
        d.refuses = s.refuses;
        daliGear_.push_back(d);
    }
    daliBusMade_ = true;
}

std::vector<DaliGearSpec> SimSessionDevice::DaliBus() const
{
    std::lock_guard<std::mutex> g(smx_);
    std::vector<DaliGearSpec> out;
    for (const DaliGear &d : daliGear_)
        out.push_back({d.shortAddr, d.random, d.groups, d.level, d.type, d.failure, d.refuses});
    return out;
}

void SimSessionDevice::DaliMakeBus()
{
    if (daliBusMade_)
        return;
    daliBusMade_ = true;
    const auto m = mems_.find(6);
    if (m == mems_.end() || m->second.image.size() <= 16)
        return;
    const Bytes &b = m->second.image;
    const int start = b[10], count = (b[11] & 0x3F) + 1;
    for (int a = 0; start >= 16 && a < count && start + 2 * a + 1 < int(b.size()); ++a) {
        const int e = b[size_t(start + 2 * a)];
        if (!(e & 0x80))
            continue;
        DaliGear d;
        d.shortAddr = a;
        d.random = 0x100000u + uint32_t(a) * 0x1111u;
        if ((e & 0x21) == 0x01)
            d.groups = uint16_t(1u << ((e >> 1) & 0x0F));
        daliGear_.push_back(d);
    }
}

Bytes SimSessionDevice::DaliStateReply() const { return {uint8_t(0x40 | (daliSearch_ & 0x3F)), daliIndex_, daliSA_}; }

Bytes SimSessionDevice::DaliRecordReply(uint8_t selector) const
{
    Bytes r = DaliStateReply();
    r.push_back(selector);
    const int i = selector & 0x3F;
    uint32_t low = 0, high = 0;
    if (selector < 0x40) {
        low = daliCache_[size_t(i)].low;
        high = daliCache_[size_t(i)].high;
    } else if (selector < 0x80) {
        low = daliCache_[size_t(i)].low;
        high = i < 63 ? daliCache_[size_t(i + 1)].low : 0;
    } else if (selector < 0xC0) {
        for (int k = 0; k < 8 && i + k < 64; ++k)
            (k < 4 ? low : high) |= (daliCache_[size_t(i + k)].low >> 24) << (8 * (k % 4));
    } else if (selector == daliSpecialType_) {
        low = uint32_t(daliSpecial_);
        high = uint32_t(daliSpecial_ >> 32);
    }
    PutWord(r, low);
    PutWord(r, high);
    return r;
}

// One forward frame on the simulated bus: [status, backward byte]; 0x20 one answer, 0x10 none,
// 0x40 answers of several gear at once (a collision).
Bytes SimSessionDevice::DaliFrame(uint8_t addr, uint8_t op)
{
    const uint8_t enabled = daliEnabledType_;
    daliEnabledType_ = 0;
    if (addr >= 0xA1 && addr <= 0xFD && (addr & 1)) { // special commands
        switch (addr) {
        case 0xA3:
            daliDtr0_ = op;
            break;
        case 0xC3:
            daliDtr1_ = op;
            break;
        case 0xC5:
            daliDtr2_ = op;
            break;
        case 0xC1:
            daliEnabledType_ = op;
            break;
        default:
            break;
        }
        return {0x10, 0};
    }
    std::vector<DaliGear *> hit;
    for (DaliGear &g : daliGear_) {
        const bool match = (addr & 0x80) == 0      ? (addr >> 1) == g.shortAddr
                           : (addr & 0xE0) == 0x80 ? ((g.groups >> ((addr >> 1) & 0x0F)) & 1) != 0
                                                   : (addr & 0xFE) == 0xFE;
        if (match)
            hit.push_back(&g);
    }
    if (!(addr & 1)) { // direct arc power
        for (DaliGear *g : hit)
            g->level = op == 0 ? 0 : std::clamp<uint8_t>(op, g->minLevel, g->maxLevel);
        return {0x10, 0};
    }
    auto answer = [&](auto f) -> Bytes {
        if (hit.empty())
            return {0x10, 0};
        if (hit.size() > 1)
            return {0x40, 0};
        return {0x20, uint8_t(f(*hit[0]))};
    };
    if (op == 0x00 || op == 0x05 || op == 0x06) {
        for (DaliGear *g : hit)
            g->level = op == 0 ? 0 : op == 5 ? g->maxLevel : g->minLevel;
        return {0x10, 0};
    }
    if (op >= 0x60 && op <= 0x7F) {
        for (DaliGear *g : hit)
            if (op >= 0x70 || !(g->refuses >> (op & 0x0F) & 1))
                g->groups =
                    op < 0x70 ? uint16_t(g->groups | 1u << (op & 0x0F)) : uint16_t(g->groups & ~(1u << (op & 0x0F)));
        return {0x10, 0};
    }
    if (op == 0x80) { // SET SHORT ADDRESS (DTR0)
        for (DaliGear *g : hit)
            g->shortAddr = daliDtr0_ == 0xFF ? -1 : IsShortByte(daliDtr0_) ? daliDtr0_ >> 1 : g->shortAddr;
        return {0x10, 0};
    }
    if (op == 0xE3 && enabled == 6) { // SELECT DIMMING CURVE (DTR0) of LED gear
        for (DaliGear *g : hit)
            g->curve = daliDtr0_;
        return {0x10, 0};
    }
    if (op >= 0x2A && op <= 0x2D) {
        for (DaliGear *g : hit)
            (op == 0x2A ? g->maxLevel : op == 0x2B ? g->minLevel : op == 0x2C ? g->sysFail : g->powerOn) = daliDtr0_;
        return {0x10, 0};
    }
    switch (op) {
    case 0x90:
        return answer([](const DaliGear &g) { return (g.failure ? 0x02 : 0) | (g.level ? 0x04 : 0); });
    case 0x91:
        return answer([](const DaliGear &) { return 0xFF; });
    case 0x92:
        return hit.empty() || std::none_of(hit.begin(), hit.end(), [](DaliGear *g) { return g->failure; })
                   ? Bytes{0x10, 0}
                   : answer([](const DaliGear &) { return 0xFF; });
    case 0x97:
        return answer([](const DaliGear &) { return 8; });
    case 0x98:
        return answer([&](const DaliGear &) { return daliDtr0_; });
    case 0x99:
        return answer([](const DaliGear &g) { return g.type; });
    case 0x9A:
        return answer([](const DaliGear &g) { return g.physMin; });
    case 0xA0:
        return answer([](const DaliGear &g) { return g.level; });
    case 0xA1:
        return answer([](const DaliGear &g) { return g.maxLevel; });
    case 0xA2:
        return answer([](const DaliGear &g) { return g.minLevel; });
    case 0xA3:
        return answer([](const DaliGear &g) { return g.powerOn; });
    case 0xA4:
        return answer([](const DaliGear &g) { return g.sysFail; });
    case 0xC0:
        return answer([](const DaliGear &g) { return g.groups & 0xFF; });
    case 0xC1:
        return answer([](const DaliGear &g) { return g.groups >> 8; });
    case 0xEE:
        return enabled == 6 ? answer([](const DaliGear &g) { return g.curve; }) : Bytes{0x10, 0};
    default:
        return {0x10, 0};
    }
}

// The short-address scan into the cache: record i describes short address Ai, the special
// bitmap 0xF1 the addresses found.
void SimSessionDevice::DaliCachedScan()
{
    daliCacheType_ = 2;
    daliCache_.fill({});
    daliSpecialType_ = 0xF1;
    daliSpecial_ = 0;
    int found = 0;
    for (int a = 0; a < 64; ++a) {
        const auto g =
            std::find_if(daliGear_.begin(), daliGear_.end(), [&](const DaliGear &d) { return d.shortAddr == a; });
        if (g == daliGear_.end())
            continue;
        const Bytes status = DaliFrame(uint8_t(2 * a + 1), 0x90);
        const uint32_t type = g->type >= 0xFC ? g->type - 0xF0u : g->type & 0x0Fu;
        daliCache_[size_t(a)].low =
            uint32_t(g->groups) | type << 16 | uint32_t(g->curve & 3) << 20 | 0xC00000u | uint32_t(status[1]) << 24;
        daliCache_[size_t(a)].high = uint32_t(g->physMin) | uint32_t(g->minLevel) << 8 | uint32_t(g->maxLevel) << 16 |
                                     uint32_t(g->powerOn) << 24;
        daliSpecial_ |= uint64_t(1) << a;
        ++found;
    }
    daliSearch_ = 0xE7;
    daliIndex_ = uint8_t(found);
    daliSA_ = 0xFF;
}

// The random-address search: one record per gear, lowest random address first; with
// configuration bit 4 the driver gives missing and duplicate addresses itself and then scans.
void SimSessionDevice::DaliRandomSearch()
{
    daliCacheType_ = 1;
    daliCache_.fill({0xFFFFFFFF, 0xFFFFFFFF});
    std::vector<DaliGear *> order;
    for (DaliGear &g : daliGear_)
        order.push_back(&g);
    std::sort(order.begin(), order.end(), [](DaliGear *a, DaliGear *b) { return a->random < b->random; });
    // Gear with the same random address answer the search as one.
    order.erase(
        std::unique(order.begin(), order.end(), [](DaliGear *a, DaliGear *b) { return a->random == b->random; }),
        order.end());
    order.resize(std::min<size_t>(order.size(), 64));
    auto held = [&](int a) {
        return std::any_of(daliGear_.begin(), daliGear_.end(), [&](const DaliGear &d) { return d.shortAddr == a; });
    };
    for (size_t k = 0; k < order.size(); ++k) {
        DaliGear &g = *order[k];
        const int sa = g.shortAddr >= 0 ? 2 * g.shortAddr + 1 : 0xFF;
        daliCache_[k].low = g.random | uint32_t(sa) << 24;
        daliCache_[k].high = 0xFF000000u;
        if (!(daliCfg_ & 0x10))
            continue;
        const bool duplicate =
            g.shortAddr >= 0 && std::any_of(order.begin(), order.begin() + long(k),
                                            [&](DaliGear *o) { return o->shortAddr == g.shortAddr; });
        if (g.shortAddr >= 0 && !duplicate)
            continue;
        int a = 0;
        while (a < 64 && held(a))
            ++a;
        if (a < 64) {
            for (DaliGear *same : DaliSameRandom(g))
                same->shortAddr = a;
            daliCache_[k].high = uint32_t(2 * a + 1) << 24;
        }
    }
    daliSpecialType_ = 0xF8;
    daliSpecial_ = 0;
    for (const DaliGear &g : daliGear_)
        if (g.shortAddr >= 0)
            daliSpecial_ |= uint64_t(1) << g.shortAddr;
    daliSearch_ = 0xFD;
    daliIndex_ = uint8_t(order.size());
    daliSA_ = 0xFF;
    if (daliCfg_ & 0x10)
        DaliCachedScan();
}

// The addressing run: the next gear without an address is selected (0xF8) for the program to
// name its address, or addressed by the driver itself (0xFB); 0xFC, then 0xFF, when none is left.
void SimSessionDevice::DaliRunNext()
{
    if (daliRun_.empty()) {
        daliSearch_ = (daliCfg_ & 0x40) ? 0xFF : 0xFC;
        return;
    }
    DaliGear &g = daliGear_[size_t(daliRun_.front())];
    if (!(daliCfg_ & 0x10)) {
        daliSearch_ = 0xF8;
        return;
    }
    int a = 0;
    while (a < 64 &&
           std::any_of(daliGear_.begin(), daliGear_.end(), [&](const DaliGear &d) { return d.shortAddr == a; }))
        ++a;
    for (DaliGear *same : DaliSameRandom(g))
        same->shortAddr = a < 64 ? a : -1;
    DaliRunDrop(g.random);
    daliSearch_ = 0xFB;
    ++daliIndex_;
    daliSA_ = a < 64 ? uint8_t(2 * a + 1) : 0xFF;
}

void SimSessionDevice::DaliFinishPending()
{
    const int work = daliPending_;
    daliPending_ = 0;
    if (work == 0x44) {
        int a = daliScanFrom_ >> 1;
        while (a < 64 &&
               std::none_of(daliGear_.begin(), daliGear_.end(), [&](const DaliGear &d) { return d.shortAddr == a; }))
            ++a;
        DaliFrame(uint8_t(2 * std::min(a, 63) + 1), 0x91);
        daliSearch_ = a < 64 ? 0xC6 : 0xC7;
        daliIndex_ = uint8_t(a);
        daliSA_ = uint8_t(a < 64 ? 2 * a + 1 : 0x81);
    } else if (work == 0x64) {
        DaliCachedScan();
    } else if (work == 0x62) {
        DaliRandomSearch();
    }
}

// Runs one forward record on the bus and notes its result: the result nibble in bits 28-31 of
// the low word and 12-15 of the high word, the backward byte in the high word's low byte and in
// the backward store (records 56-63).
void SimSessionDevice::DaliRunRecord(DaliRecord &r)
{
    const uint8_t op = uint8_t(r.low), addr = uint8_t(r.low >> 8), dt = uint8_t(r.low >> 16);
    if (r.low & kPreset) {
        DaliFrame(0xA3, uint8_t(r.high >> 16));
        if (op == 0xC5 || (r.low & 0x01000000))
            DaliFrame(0xC3, uint8_t(r.high >> 24));
    }
    if (dt)
        DaliFrame(0xC1, dt);
    Bytes res = DaliFrame(addr, op);
    if (r.low & kTwice) {
        if (dt)
            DaliFrame(0xC1, dt);
        res = DaliFrame(addr, op);
    }
    const uint8_t readBack = (r.low & 0x01000000) ? 0 : uint8_t(r.high >> 24);
    if (readBack)
        res = DaliFrame(addr, readBack);
    const uint32_t nibble = res[0] == 0x20 ? 2 : res[0] == 0x10 ? 1 : 4;
    r.low = (r.low & 0x0FFFFFFFu) | nibble << 28;
    r.high = (r.high & 0xFFFF0000u) | nibble << 12 | res[1];
}

// A 12-byte header: a forward batch (type 3) or a flash (type 4). The same header again (the
// reply was lost) is only answered.
void SimSessionDevice::DaliBatch(const Bytes &cmd)
{
    const Bytes header(cmd.begin() + 1, cmd.begin() + 13);
    if (header == daliLastHeader_)
        return;
    daliLastHeader_ = header;
    const uint8_t b1 = header[1], b2 = header[2];
    const uint32_t target = Word(header, 4), data = Word(header, 8);
    const int type = b1 & 0x7F;
    const int first = (b1 & 0x80) ? 0 : b2 & 0x3F;
    if (type == 4) {
        // word 0: repetitions, address bits 9-15, final level code; the flash itself is over by
        // the time its repetitions have been asked for.
        daliCacheType_ = 4;
        daliCache_.fill({});
        daliCache_[0] = {target, data};
        daliFlashing_ = uint8_t(target >> 24);
        const uint8_t addr = uint8_t((target >> 8) & 0xFE), code = uint8_t(target);
        if (code >= 1 && code <= 3)
            DaliFrame(uint8_t(addr | 1), code == 1 ? 0x00 : code == 2 ? 0x06 : 0x05);
        else
            DaliFrame(addr, code);
        return;
    }
    if (type != 3)
        return;
    daliCacheType_ = 3;
    for (int i = first; i < 64; ++i)
        daliCache_[size_t(i)] = {};
    std::vector<std::pair<uint32_t, uint32_t>> recs;
    if ((b2 & 0xC0) == 0xC0)
        recs = MacroRecords(target, data, 56 - first);
    else
        recs.emplace_back(target, data);
    for (size_t k = 0; k < recs.size() && first + int(k) < 56; ++k) {
        DaliRecord &r = daliCache_[size_t(first) + k];
        r = {recs[k].first, recs[k].second};
        DaliRunRecord(r);
        const int n = first + int(k);
        // The store keeps bytes 0-3 in the low word, 4-7 in the high word.
        uint32_t &w = (n % 8) < 4 ? daliCache_[size_t(56 + n / 8)].low : daliCache_[size_t(56 + n / 8)].high;
        const int shift = 8 * (n % 4);
        w = (w & ~(0xFFu << shift)) | (r.high & 0xFF) << shift;
    }
}

// The driver: DALI frames (0x20 + sequence, address byte, opcode) on the bus, answered first as
// pending (0x20 + sequence), their result [sequence, status, backward byte] asked again with
// [sequence, 0x00, 0x01] or by the bus query without data; lock 0x41, release 0x40 (answered
// 0xA0: the driver left its search state); the scans and searches 0x44, 0x64, 0x62, the
// addressing run 0x63 with 0x79, 0x56, 0x70 and 0x7E; the state poll 0x1F, and with a fourth
// byte a record of the reply cache; the cache status 0xDE; the 12-byte forward batches and
// flashes. The answer is the controller's first two state bytes (byte 0 with bit 4 set: a driver
// reply follows; byte 1 the search state) and the driver reply.
Bytes SimSessionDevice::DaliDriver(SimObject &o, const Bytes &cmd)
{
    DaliMakeBus();
    const uint8_t b0 = cmd.size() > 1 ? cmd[1] : 0, b1 = cmd.size() > 2 ? cmd[2] : 0, b2 = cmd.size() > 3 ? cmd[3] : 0;
    const bool withSelector = cmd.size() > 4;
    Bytes reply;
    // A result is asked for with [sequence, 0, 1] (the older drivers: [sequence, 0, 0]).
    const bool askResult = b0 <= 0x0F && b1 == 0 && (b2 == 1 || b2 == 0) && !withSelector;
    // The last frame's result is kept for the bus query only until the driver is given other work.
    if (cmd.size() > 1 && !(b0 >= 0x20 && b0 <= 0x2F) && !askResult)
        daliLast_.clear();
    if (cmd.size() == 1) {
        // The engine's bus query after a pending reply: the last result, else the driver state.
        reply = daliLast_.empty() ? DaliStateReply() : daliLast_;
    } else if (b0 >= 0x20 && b0 <= 0x2F) {
        // The frame goes on the bus; the driver answers "pending" and keeps the result.
        daliLast_ = DaliFrame(b1, b2);
        daliLast_.insert(daliLast_.begin(), uint8_t(b0 & 0x0F));
        daliResults_[b0 & 0x0F] = daliLast_;
        reply = {uint8_t(0x20 | (b0 & 0x0F)), 0, 0};
    } else if (askResult) {
        reply = daliResults_[b0].empty() ? Bytes{uint8_t(0x20 | b0), 0, 0} : daliResults_[b0];
    } else if (b0 >= 0xE0 && cmd.size() >= 13) {
        DaliBatch(cmd);
        reply = DaliRecordReply(cmd[4]);
    } else if (b0 == 0x1E && withSelector) {
        reply = DaliDiagBlock(o, cmd[4]);
    } else if (b0 >= 0x10 && b0 <= 0x1F) {
        DaliFinishPending();
        if (daliSearch_ == 0xE3 && !withSelector)
            DaliRunNext(); // the addressing run takes its first gear
        reply = withSelector ? DaliRecordReply(cmd[4]) : DaliStateReply();
    } else if (b0 == 0x41) {
        daliSearch_ = 0xC1;
        reply = {b0, b1, b2};
    } else if (b0 == 0x40) {
        daliSearch_ = 0;
        reply = {0xA0, 0, 0};
    } else if (b0 == 0x44) {
        daliPending_ = 0x44;
        daliScanFrom_ = b2;
        daliIndex_ = b1;
        daliSA_ = b2;
        daliSearch_ = 0xC5;
        reply = DaliStateReply();
    } else if (b0 == 0x64) {
        daliPending_ = 0x64;
        daliCacheType_ = 2;
        daliCache_.fill({});
        daliSearch_ = 0xC4;
        daliIndex_ = 0;
        reply = DaliStateReply();
    } else if (b0 == 0x62) {
        daliPending_ = 0x62;
        daliCfg_ = uint16_t(b1 | b2 << 8);
        daliCacheType_ = 1;
        daliCache_.fill({0xFFFFFFFF, 0xFFFFFFFF});
        daliSearch_ = 0xE2;
        daliIndex_ = 0;
        reply = DaliStateReply();
    } else if (b0 == 0x63) {
        daliCfg_ = b1;
        daliRun_.clear();
        for (size_t i = 0; i < daliGear_.size(); ++i) {
            if (b2 == 0)
                daliGear_[i].shortAddr = -1; // everything anew
            if (daliGear_[i].shortAddr < 0)
                daliRun_.push_back(int(i));
        }
        std::sort(daliRun_.begin(), daliRun_.end(),
                  [&](int a, int b) { return daliGear_[size_t(a)].random < daliGear_[size_t(b)].random; });
        daliIndex_ = 0;
        daliSA_ = 0xFF;
        daliSearch_ = 0xE3;
        reply = DaliStateReply();
    } else if (b0 == 0x79 && daliSearch_ == 0xF8 && !daliRun_.empty()) {
        DaliGear &g = daliGear_[size_t(daliRun_.front())];
        for (DaliGear *same : DaliSameRandom(g))
            same->shortAddr = IsShortByte(b2) ? b2 >> 1 : -1;
        DaliRunDrop(g.random);
        daliSearch_ = 0xFB;
        ++daliIndex_;
        daliSA_ = b2;
        reply = DaliStateReply();
    } else if (b0 == 0x56 && daliSearch_ == 0xFB && !(daliCfg_ & 0x28)) {
        // Continue after an address with configuration bits 3 and 5 clear: the driver stops once
        // more for the program to read the gear's groups (0xD7) before it takes the next gear.
        daliSearch_ = 0xD7;
        reply = DaliStateReply();
    } else if ((b0 == 0x56 || b0 == 0x70) && (daliSearch_ == 0xFB || daliSearch_ == 0xF8 || daliSearch_ == 0xD7)) {
        DaliRunNext();
        reply = DaliStateReply();
    } else if (b0 == 0x7E) {
        daliRun_.clear();
        daliSearch_ = 0xFF;
        reply = DaliStateReply();
    } else if (b0 == 0xDE) {
        if (daliCacheType_ == 4 && daliFlashing_ > 0 && --daliFlashing_ == 0)
            daliCache_[0].low = 0;
        reply = {0xDE, uint8_t(daliCacheType_), daliFlashing_};
    } else {
        reply = DaliStateReply();
    }
    Bytes state = o.state.size() >= 2 ? Bytes(o.state.begin(), o.state.begin() + 2) : Bytes{0x0E, 0};
    if (o.state.size() >= 2)
        o.state[1] = daliSearch_; // what a state read reports
    state[0] = uint8_t(state[0] | 0x10);
    state[1] = daliSearch_;
    state.insert(state.end(), reply.begin(), reply.end());
    return state;
}

void SimSessionDevice::DaliRunDrop(uint32_t random)
{
    daliRun_.erase(
        std::remove_if(daliRun_.begin(), daliRun_.end(), [&](int i) { return daliGear_[size_t(i)].random == random; }),
        daliRun_.end());
}

std::vector<SimSessionDevice::DaliGear *> SimSessionDevice::DaliSameRandom(const DaliGear &g)
{
    std::vector<DaliGear *> out;
    for (DaliGear &d : daliGear_)
        if (d.random == g.random)
            out.push_back(&d);
    return out;
}

// The driver's diagnostic blocks (from driver version 5): block 0xD0 the version and the mask of
// the blocks it has (0xD0-0xD2), 0xD1 temperatures, 0xD2 supply and bus voltages. Answered like
// a cache record: the state reply, the block number and its 8 data bytes.
Bytes SimSessionDevice::DaliDiagBlock(const SimObject &o, uint8_t block) const
{
    Bytes r = DaliStateReply();
    r.push_back(block);
    const uint8_t ver = o.state.size() > 2 ? o.state[2] : 0;
    Bytes d(8, 0);
    if (ver >= 5) {
        if (block == 0xD0)
            d = {0x02, ver, 0, 0, 0x07, 0x00, 0, 0};
        else if (block == 0xD1)
            d = {38, 45, 0x34, 0x12, 60, 80, 0x2C, 0x01};
        else if (block == 0xD2)
            d = {3, 160, 128, 200, 10, 230, 200, 240};
    }
    r.insert(r.end(), d.begin(), d.end());
    return r;
}

// The control-gear error scan: every gear the controller's table knows is queried; its bit in
// state bytes 6-13 is set when it does not answer or reports a lamp failure. Answered with the
// state bytes.
Bytes SimSessionDevice::DaliErrorScan(SimObject &o)
{
    DaliMakeBus();
    if (o.state.size() < 14)
        o.state.resize(14, 0);
    std::fill(o.state.begin() + 6, o.state.begin() + 14, uint8_t(0));
    const auto m = mems_.find(6);
    if (m != mems_.end() && m->second.image.size() > 16) {
        const Bytes &b = m->second.image;
        const int start = b[10], count = (b[11] & 0x3F) + 1;
        for (int a = 0; start >= 16 && a < count && start + 2 * a + 1 < int(b.size()); ++a) {
            if (!(b[size_t(start + 2 * a)] & 0x80))
                continue;
            const Bytes st = DaliFrame(uint8_t(2 * a + 1), 0x90);
            if (st[0] != 0x20 || (st[1] & 0x02))
                o.state[size_t(6 + a / 8)] |= uint8_t(1u << (a % 8));
        }
    }
    return o.state;
}

} // namespace sim
