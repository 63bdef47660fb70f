// A full read of a relay module's memories by the command engine: telegrams on air and their
// simulated air time, against the least the segment rules allow (one state read per memory and
// segments of the largest size the telegram takes, 16 bytes for the link table).
//
// The engine's commands are compiled by the telegram codec, answered synchronously by a
// simulated session device, decoded and handed back to the engine: no transceiver, no waits.
// Air time counts each telegram with 8 bytes of preamble, sync and check at 38.4 kbit/s, once
// per hop (a repeater sends it again).
#include "engine/CommandEngine.h"
#include "radio/RadioKeys.h"
#include "radio/Telegram.h"
#include "base/Services.h"
#include "tests/sim/SimDeviceSession.h"

#include <QFile>
#include <benchmark/benchmark.h>

#include <deque>

namespace {

constexpr uint32_t kId = 0x0A1B2C;
constexpr double kBitsPerMs = 38.4;
constexpr int kOverheadBytes = 8;

void LoadFixtureKeys()
{
    static bool loaded = false;
    if (loaded)
        return;
    QFile f(QStringLiteral(FENDRAL_FIXTURES "/radio.keys"));
    TRadioKeys keys;
    if (f.open(QIODevice::ReadOnly) && keys.ParseText(f.readAll()) == RADIOKEYS_OK)
        SetRadioKeys(keys);
    loaded = true;
}

// The relay module's memories: base, configuration, names, link table.
const int kMemories[][2] = {{0, 32}, {1, 104}, {3, 128}, {7, 256}};
constexpr int kLinkTableUsed = 64; // four records, the rest free

sim::DeviceSpec Spec()
{
    sim::DeviceSpec s;
    s.id = kId;
    for (const auto &m : kMemories) {
        sim::Bytes b(static_cast<size_t>(m[1]), 0);
        for (size_t i = 0; i < b.size(); ++i)
            b[i] = uint8_t(i * 5 + 3);
        if (m[0] == 7)
            std::fill(b.begin() + kLinkTableUsed, b.end(), 0xFF);
        s.memories[m[0]] = b;
    }
    return s;
}

struct Counts {
    int telegrams = 0;
    double airMs = 0;
};

double AirMs(int bytes, int hops) { return (bytes + kOverheadBytes) * 8 / kBitsPerMs * (hops + 1); }

Counts FullRead(int hops)
{
    TManualClock clock;
    SetClock(&clock);
    sim::SimSessionDevice dev(Spec());
    TZRF8Kernel k;
    TZRF8Element e;
    e.ID = int32_t(kId);
    e.Platny = true;
    e.ArrayIdent = ElementList::Real;
    e.CMDIMode = CMDIModes::Normal;
    e.SetCMDIHoldTime(600000);
    for (int h = 0; h < hops; ++h)
        e.RID.RouteID[h] = 0x0B1000 + h;
    TZRF8CodecContext ctx;
    ctx.CFGI = 0x21;
    ctx.TxMsgMaxLen = 47;
    std::deque<sim::Bytes> replies;
    Counts c;
    k.RMSendCmd = [&](PZRF8Message m) {
        TZRF8Message plain = *m;
        plain.RouteState = 0;
        if (CompileZRF8Message(&plain, ctx) != ZRF8_MSG_COMP || CompileZRF8Message(m, ctx) != ZRF8_MSG_COMP)
            return -1;
        m->DecodeState = ZRF8_MSG_TRANSF;
        ++c.telegrams;
        c.airMs += AirMs(m->MsgData[0] + 1, hops);
        sim::Bytes cmd(plain.MsgData, plain.MsgData + plain.MsgData[0] + 1);
        sim::Bytes r = dev.Handle(cmd);
        if (!r.empty()) {
            ++c.telegrams;
            c.airMs += AirMs(int(r.size()) + (hops ? 3 * hops + 1 : 0), hops);
            replies.push_back(r);
        }
        return int32_t(ZRF8_MSG_TRANSF);
    };
    for (const auto &m : kMemories)
        e.GetMemP(m[0])->State = MemState::ReadRequested;
    k.SetElementState(&e, -1, true);
    while (!replies.empty()) {
        const sim::Bytes r = replies.front();
        replies.pop_front();
        TZRF8Message msg;
        InitZRF8Message(msg);
        msg.RAWData = QByteArray(reinterpret_cast<const char *>(r.data()), qsizetype(r.size())).toHex().toUpper();
        ctx.PendingCmd = &k.LastCmdMsg;
        DecodeRAWData(&msg, ctx);
        k.ProcessMsg(nullptr, &msg);
    }
    SetClock(nullptr);
    return c;
}

// Least telegrams and air time: login and per memory a state read and its segments.
Counts Least(int hops)
{
    const int maxLen = hops ? 45 - (3 * hops + 1) : 45;
    int seg = 8;
    for (int k = 3; k >= 0; --k)
        if (8 * k + 19 < maxLen) {
            seg = (k + 1) * 8;
            break;
        }
    Counts c;
    const int route = hops ? 3 * hops + 1 : 0;
    auto pair = [&](int cmdBytes, int replyBytes) {
        c.telegrams += 2;
        c.airMs += AirMs(cmdBytes + route, hops) + AirMs(replyBytes + route, hops);
    };
    pair(10, 9); // login
    for (const auto &m : kMemories) {
        pair(12, 16); // state
        if (m[0] == 7) {
            // The link table: its used slots, then one answer that nothing more is used.
            for (int a = 0; a < kLinkTableUsed; a += 16)
                pair(12, 12 + 16);
            pair(12, 10);
            continue;
        }
        for (int a = 0; a < m[1]; a += seg)
            pair(12, 12 + std::min(seg, m[1] - a));
    }
    return c;
}

void BM_FullReadOfRelayModule(benchmark::State &state)
{
    LoadFixtureKeys();
    const int hops = int(state.range(0));
    Counts c;
    for (auto _ : state)
        c = FullRead(hops);
    const Counts least = Least(hops);
    state.counters["telegrams"] = c.telegrams;
    state.counters["air_ms"] = c.airMs;
    state.counters["least_telegrams"] = least.telegrams;
    state.counters["least_air_ms"] = least.airMs;
}
BENCHMARK(BM_FullReadOfRelayModule)->Arg(0)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
