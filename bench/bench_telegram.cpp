// Telegrams compiled and decoded per second, without AES (plain and counter device telegrams,
// a plain command through two repeaters) and with it (hash and encrypted device telegrams, an
// encrypted command under a session key). Uses the made-up keys of the test fixture.
#include "radio/PacketSecurity.h"
#include "radio/RadioKeys.h"
#include "radio/Telegram.h"

#include <QFile>
#include <benchmark/benchmark.h>

#include <vector>

namespace {

enum TKind { Plain, Counter, PlainCommandRouted, Hash, Encrypted, EncryptedCommand };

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

TZRF8Message Filled(TKind kind)
{
    TZRF8Message m;
    if (kind == PlainCommandRouted || kind == EncryptedCommand) {
        m.MsgType = kind == EncryptedCommand ? 0x9A : 0x98;
        m.DevID = 0x9A3F45;
        const uint8_t data[] = {0x12, 0x34, 0x40, 0x00, 0x10};
        m.MsgData[0] = 6 + sizeof(data);
        std::copy(std::begin(data), std::end(data), m.MsgData + 7);
        TPassBytes pass;
        PassDataFromText(QStringLiteral("secret"), pass);
        std::copy(pass.begin(), pass.end(), m.PassData);
        if (kind == PlainCommandRouted)
            AddRouteData(&m, 0x111111, 0x222222, 0, 0);
    } else {
        const uint8_t flags[] = {0x00, 0x10, 0x00, 0x20, 0x30, 0x00};
        const uint8_t t[] = {0x31, flags[kind], 0x9A, 0x3F, 0x45, 0x12, 0x00, 0x64, 0x01, 0x02};
        m.MsgData[0] = sizeof(t);
        std::copy(std::begin(t), std::end(t), m.MsgData + 1);
        m.MsgType = 1;
        m.CntH = 0x12;
        m.CntL = 0x34;
    }
    m.DecodeState = ZRF8_MSG_RQ;
    return m;
}

void BM_Compile(benchmark::State &state)
{
    LoadFixtureKeys();
    const TKind kind = TKind(state.range(0));
    const TZRF8Message filled = Filled(kind);
    TZRF8CodecContext ctx;
    ctx.CFGI = 0x21;
    for (auto _ : state) {
        TZRF8Message m = filled;
        const int32_t r = CompileZRF8Message(&m, ctx);
        if (r != ZRF8_MSG_COMP) {
            state.SkipWithError("compile failed (is the fixture key file there?)");
            break;
        }
        benchmark::DoNotOptimize(m.RAWData.data());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_Decode(benchmark::State &state)
{
    LoadFixtureKeys();
    const TKind kind = TKind(state.range(0));
    TZRF8Message compiled = Filled(kind);
    TZRF8CodecContext ctx;
    ctx.CFGI = 0x21;
    CompileZRF8Message(&compiled, ctx);
    compiled.DecodeState = ZRF8_MSG_SENDED;
    // A command heard on air takes the outstanding command's password bytes, as a reply does.
    ctx.PendingCmd = &compiled;
    const QByteArray raw = compiled.RAWData + "C85A";
    TZRF8Message r;
    for (auto _ : state) {
        r.RAWData = raw;
        const int32_t s = DecodeRAWData(&r, ctx);
        if (s != ZRF8_DEC_OK) {
            state.SkipWithError("decode failed");
            break;
        }
        benchmark::DoNotOptimize(r.DevID);
    }
    state.SetItemsProcessed(state.iterations());
}

void Kinds(benchmark::internal::Benchmark *b)
{
    b->ArgName("kind");
    for (int k = Plain; k <= EncryptedCommand; ++k)
        b->Arg(k);
}

} // namespace

// kind: 0 plain, 1 counter, 2 plain command via two repeaters (no AES), 3 hash, 4 encrypted
// device telegram, 5 encrypted command (AES).
BENCHMARK(BM_Compile)->Apply(Kinds);
BENCHMARK(BM_Decode)->Apply(Kinds);

BENCHMARK_MAIN();
