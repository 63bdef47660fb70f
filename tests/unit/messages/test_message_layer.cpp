// The message layer over the communication kernel's own slot record, without a port: the test
// plays the transceiver side of the "*" slot (takes what the layer sends, puts received frames
// in), and moves the wall clock and the transceiver time itself.
#include "link/CommunicationKernel.h"
#include "messages/MessageLayer.h"
#include "unit/link_rig.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

QByteArray Hex(std::initializer_list<int> bytes)
{
    QByteArray b;
    for (int v : bytes)
        b += char(uint8_t(v));
    return b.toHex().toUpper();
}

constexpr int32_t kDev = 0x0A1B2C;
constexpr uint8_t kCfgi = 0x15; // the default of transceiver 123456 with 4 IDs

class TLayerRig {
public:
    TLayerRig()
    {
        SetClock(&clock);
        std::lock_guard<std::recursive_mutex> g(k.Data().Lock);
        TRF868ComDrvData &d = k.Data();
        for (auto [r, v] : std::map<int, int>{{6, 9}, {7, 0x40}, {19, 0x12}, {20, 0x34}, {21, 0x56}, {22, 4}})
            d.Reg(r) = v;
        d.DrvState = dstOpened;
    }
    ~TLayerRig()
    {
        {
            std::lock_guard<std::recursive_mutex> g(k.Data().Lock);
            k.Data().DrvState = dstNone;
        }
        SetClock(nullptr);
    }
    // What the layer put into the radio slot (empty when nothing); the slot is free again.
    // The log copy of what waits in the radio slot (empty: the log may show it as sent).
    QByteArray SentLogForm()
    {
        std::lock_guard<std::recursive_mutex> g(k.Data().Lock);
        return k.Data().FramesBuff[FT_RADIO].OutFrameLogData;
    }
    QByteArray TakeSent()
    {
        std::lock_guard<std::recursive_mutex> g(k.Data().Lock);
        K5Frame &f = k.Data().FramesBuff[FT_RADIO];
        if (f.OutFrameState != OUT_WAIT)
            return {};
        f.OutFrameState = OUT_FREE;
        return f.OutFrameData;
    }
    void SlotBusy(bool busy)
    {
        std::lock_guard<std::recursive_mutex> g(k.Data().Lock);
        k.Data().FramesBuff[FT_RADIO].OutFrameState = busy ? OUT_SEND : OUT_FREE;
    }
    // A received "*" frame: telegram hex, RSSI, LQI and the time byte.
    void Receive(const QByteArray &telegramHex, int8_t rssi = -60, uint8_t dt = 10)
    {
        const QByteArray payload = telegramHex + Hex({uint8_t(rssi), 0x40, dt});
        std::lock_guard<std::recursive_mutex> g(k.Data().Lock);
        TRF868ComDrvData &d = k.Data();
        K5Frame &f = d.FramesBuff[FT_RADIO];
        if (f.InFrameState == IN_FREE && f.InFrameNextData.isEmpty()) {
            d.SniffTime += dt;
            f.InFrameData = payload;
            f.InFrameRxTime = d.SniffTime;
            f.InFrameState = IN_RX;
        } else {
            f.InFrameNextData += Fr('*', payload);
        }
    }
    void AdvanceSniff(uint32_t ms)
    {
        std::lock_guard<std::recursive_mutex> g(k.Data().Lock);
        k.Data().SniffTime += ms;
    }

    TManualClock clock;
    TRF868ComKernel k;
    TRF868SnifferKernel s{&k};
};

// A command of the engine: memory family, 8 bytes.
void MakeCommand(TZRF8Message &m, uint32_t replyTimeout = 500)
{
    InitZRF8Message(m);
    m.MsgType = 0x98;
    m.DevID = kDev;
    m.MsgData[0] = 8;
    m.MsgData[7] = 0x00;
    m.MsgData[8] = 0x05;
    m.ReplyTimeout = replyTimeout;
    m.Tag = 77;
    m.DecodeState = ZRF8_MSG_RQ;
}

// A remote telegram as heard: type, CFGI, device.
QByteArray Remote(int type, int cfgi = kCfgi, int32_t dev = kDev)
{
    return Hex({8, type, cfgi, (dev >> 16) & 0xFF, (dev >> 8) & 0xFF, dev & 0xFF, 0x00, 0x00, 0x05});
}

QByteArray DeviceTelegram(int32_t dev, int typeByte, int flags = 0x00, int state = 0x01)
{
    return Hex({6, typeByte, flags, (dev >> 16) & 0xFF, (dev >> 8) & 0xFF, dev & 0xFF, state});
}

} // namespace

TEST(SnifferKernel, FivePacketsATickAndTheRestAtTheNext)
{
    TLayerRig rig;
    int seen = 0;
    rig.s.OnNewMessage = [&](TRF868SnifferKernel *, std::unique_ptr<TZRF8Message> &m) {
        EXPECT_EQ(m->DecodeState, 0);
        ++seen;
    };
    for (int i = 0; i < 6; ++i)
        rig.Receive(DeviceTelegram(kDev, 0x01, 0, i));
    rig.s.RxTimerTimer();
    EXPECT_EQ(seen, 5);
    rig.s.RxTimerTimer();
    EXPECT_EQ(seen, 6);
    rig.s.RxTimerTimer();
    EXPECT_EQ(seen, 6);
    // The packet's transceiver time stays with the record.
    uint32_t time = 0;
    rig.s.OnNewMessage = [&](TRF868SnifferKernel *, std::unique_ptr<TZRF8Message> &m) { time = m->Time; };
    rig.Receive(DeviceTelegram(kDev, 0x01), -60, 33);
    rig.s.RxTimerTimer();
    EXPECT_EQ(time, rig.s.GetSniffTime());
}

TEST(SnifferKernel, ReceivedRecordsBadPacketsKeptRecordsAndFailingHandlers)
{
    TLayerRig rig;
    QStringList bugs;
    rig.s.OnBug = [&](TRF868SnifferKernel *, int32_t type, PZRF8Message, const QString &t) {
        EXPECT_EQ(type, 1);
        bugs << t;
    };
    std::vector<int32_t> states;
    std::unique_ptr<TZRF8Message> kept;
    rig.s.OnNewMessage = [&](TRF868SnifferKernel *, std::unique_ptr<TZRF8Message> &m) {
        states.push_back(m->DecodeState);
        if (m->MsgData[6] == 0x42)
            kept = std::move(m); // the handler keeps this one
    };
    // A bad length byte is still passed on, unless only valid telegrams are wanted.
    rig.Receive(Hex({0x30, 0x01, 0x02}));
    rig.s.RxTimerTimer();
    ASSERT_EQ(states.size(), 1u);
    EXPECT_EQ(states[0], ZRF8_DEC_LENGTH_BYTE);
    rig.s.OnlyValidMessage = true;
    rig.Receive(Hex({0x30, 0x01, 0x02}));
    rig.s.RxTimerTimer();
    EXPECT_EQ(states.size(), 1u);
    EXPECT_EQ(bugs.size(), 2);
    rig.s.OnlyValidMessage = false;

    rig.Receive(DeviceTelegram(kDev, 0x01, 0, 0x42));
    rig.s.RxTimerTimer();
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->DevID, uint32_t(kDev));
    kept.reset();

    // An injected packet is taken once, when nothing real waits.
    rig.s.VirtualRx = DeviceTelegram(kDev, 0x02) + "C84000";
    rig.s.RxTimerTimer();
    EXPECT_EQ(states.size(), 3u);
    EXPECT_TRUE(rig.s.VirtualRx.isEmpty());
    rig.s.VirtualRx = "0102";
    rig.s.RxTimerTimer();
    EXPECT_EQ(states.back(), ZRF8_DEC_RAW_LENGTH);
    EXPECT_TRUE(bugs.back().startsWith("SniffData= 0102"));

    // A handler that throws is counted, reported and logged; the tick goes on.
    TLogCapture log;
    rig.s.OnNewMessage = [&](TRF868SnifferKernel *, std::unique_ptr<TZRF8Message> &) { throw std::runtime_error("x"); };
    rig.Receive(DeviceTelegram(kDev, 0x01));
    rig.Receive(DeviceTelegram(kDev, 0x01));
    rig.s.RxTimerTimer();
    EXPECT_EQ(rig.s.ExceptCount, 2);
    EXPECT_TRUE(bugs.back().startsWith("Exception v OnNewMessage ("));
    EXPECT_EQ(log.Texts("fendral.messages"), QStringList({"OnNewMessage failed: x", "OnNewMessage failed: x"}));
}

TEST(SnifferKernel, SendingHoldsTheEnginesOneRecord)
{
    TLayerRig rig;
    EXPECT_EQ(rig.s.RMSendCmd(nullptr), ZRF8_MSG_ERR);
    TZRF8Message cmd;
    MakeCommand(cmd);
    EXPECT_EQ(rig.s.RMSendCmd(&cmd), ZRF8_MSG_TRANSF);
    EXPECT_EQ(rig.TakeSent(), QByteArray("08981") + "50A1B2CFF0005");
    EXPECT_EQ(cmd.DevID2, kCfgi);

    TZRF8Message other;
    MakeCommand(other);
    EXPECT_EQ(rig.s.RMSendCmd(&other), ZRF8_MSG_BUSY);
    EXPECT_TRUE(rig.TakeSent().isEmpty());
    cmd.DecodeState = ZRF8_MSG_REPLIED; // also after the held command has completed
    EXPECT_EQ(rig.s.RMSendCmd(&other), ZRF8_MSG_BUSY);

    // A busy slot: TOSEND, sent again by the tick.
    MakeCommand(cmd);
    rig.SlotBusy(true);
    EXPECT_EQ(rig.s.RMSendCmd(&cmd), ZRF8_MSG_TOSEND);
    rig.s.RxTimerTimer();
    EXPECT_EQ(cmd.DecodeState, ZRF8_MSG_TOSEND);
    rig.SlotBusy(false);
    rig.s.RxTimerTimer();
    EXPECT_EQ(cmd.DecodeState, ZRF8_MSG_TRANSF);
    EXPECT_FALSE(rig.TakeSent().isEmpty());

    // Without a link the kernel refuses the frame.
    TRF868SnifferKernel alone(nullptr);
    TZRF8Message c2;
    MakeCommand(c2);
    EXPECT_EQ(alone.RMSendCmd(&c2), ZRF8_MSG_DRVOFF);
    EXPECT_EQ(alone.GetInterfaceID(), -1);
}

TEST(SnifferKernel, RepliesAreMatchedToTheOutstandingCommand)
{
    struct Heard {
        QByteArray hex;
        int32_t stateAfter;
        int32_t telegramState;
        bool reachesEngine;
    };
    struct Case {
        const char *name;
        std::vector<Heard> heard;
    };
    const Case cases[] = {
        {"echo then answer",
         {{Remote(0x98), ZRF8_MSG_SENDED, ZRF8_MSG_SENDED, true},
          {Remote(0x99), ZRF8_MSG_REPLIED, ZRF8_MSG_REPLIED, true}}},
        {"answer before echo",
         {{Remote(0x99), ZRF8_MSG_REPLIED, ZRF8_MSG_REPLIED, true},
          {Remote(0x98), ZRF8_MSG_REPLIED, ZRF8_MSG_SENDED, true}}},
        {"another device, our CFGI", {{Remote(0x99, kCfgi, 0x0A0000), ZRF8_MSG_TRANSF, 0, true}}},
        {"another family", {{Remote(0x95), ZRF8_MSG_TRANSF, 0, true}}},
        {"another CFGI", {{Remote(0x99, 0x33), ZRF8_MSG_TRANSF, 0, false}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TLayerRig rig;
        TZRF8Message cmd;
        MakeCommand(cmd);
        ASSERT_EQ(rig.s.RMSendCmd(&cmd), ZRF8_MSG_TRANSF);
        for (const Heard &h : c.heard) {
            std::vector<std::pair<int32_t, intptr_t>> engine;
            rig.s.OnRMMessage = [&](TRF868SnifferKernel *, PZRF8Message m) {
                engine.push_back({m->DecodeState, m->Tag});
            };
            rig.Receive(h.hex);
            rig.s.RxTimerTimer();
            EXPECT_EQ(cmd.DecodeState, h.stateAfter);
            ASSERT_EQ(engine.size(), h.reachesEngine ? 1u : 0u);
            if (h.reachesEngine) {
                EXPECT_EQ(engine[0].first, h.telegramState);
                EXPECT_EQ(engine[0].second, h.telegramState ? 77 : 0);
            }
        }
    }
    // A reply addressed to our CFGI reaches the engine also without any command.
    TLayerRig rig;
    int reached = 0;
    rig.s.OnRMMessage = [&](TRF868SnifferKernel *, PZRF8Message) { ++reached; };
    rig.Receive(Remote(0x91));
    rig.s.RxTimerTimer();
    EXPECT_EQ(reached, 1);
}

TEST(SnifferKernel, LostEchoAndLostAnswerTimeOut)
{
    TLayerRig rig;
    std::vector<std::pair<bool, int32_t>> engine;
    TZRF8Message cmd;
    rig.s.OnRMMessage = [&](TRF868SnifferKernel *, PZRF8Message m) { engine.push_back({m == &cmd, m->DecodeState}); };

    // Not heard on air: wall-clock latency (at least 55 ms) plus the reply time-out.
    MakeCommand(cmd, 500);
    ASSERT_EQ(rig.s.RMSendCmd(&cmd), ZRF8_MSG_TRANSF);
    rig.TakeSent();
    const uint32_t latency = rig.k.GetTxLatency(5);
    EXPECT_GE(latency, 55u);
    rig.clock.advance(latency + 500 - 1);
    rig.s.RxTimerTimer();
    EXPECT_EQ(cmd.DecodeState, ZRF8_MSG_TRANSF);
    rig.clock.advance(2);
    rig.s.RxTimerTimer();
    EXPECT_EQ(cmd.DecodeState, ZRF8_MSG_TXLOST);
    ASSERT_EQ(engine.size(), 1u);
    EXPECT_EQ(engine[0], std::make_pair(true, int32_t(ZRF8_MSG_TXLOST)));

    // Heard on air, never answered: transceiver time, however much wall-clock time passes.
    engine.clear();
    MakeCommand(cmd, 500);
    ASSERT_EQ(rig.s.RMSendCmd(&cmd), ZRF8_MSG_TRANSF);
    rig.Receive(Remote(0x98), -30, 10);
    rig.s.RxTimerTimer();
    ASSERT_EQ(cmd.DecodeState, ZRF8_MSG_SENDED);
    const uint32_t heardAt = cmd.Time;
    rig.clock.advance(60000);
    rig.AdvanceSniff(500);
    rig.s.RxTimerTimer();
    EXPECT_EQ(cmd.DecodeState, ZRF8_MSG_SENDED);
    rig.AdvanceSniff(1);
    rig.s.RxTimerTimer();
    EXPECT_EQ(cmd.DecodeState, ZRF8_MSG_NOREPLY);
    EXPECT_EQ(cmd.Time, heardAt + 501);
    ASSERT_EQ(engine.size(), 2u); // the echo, then the failed command itself
    EXPECT_EQ(engine[1], std::make_pair(true, int32_t(ZRF8_MSG_NOREPLY)));
    rig.AdvanceSniff(5000);
    rig.s.RxTimerTimer();
    EXPECT_EQ(engine.size(), 2u); // reported once
}

TEST(SnifferKernel, CfgiIsTheTransceiversDefaultUnlessSet)
{
    TLayerRig rig;
    struct Case {
        int32_t stored;
        int32_t effective;
    };
    for (const Case c : {Case{0, kCfgi}, Case{-9, kCfgi}, Case{9, 9}}) {
        rig.s.SetCFGI(c.stored);
        EXPECT_EQ(rig.s.CFGI(), c.effective) << c.stored;
    }
    TRF868SnifferKernel alone(nullptr);
    alone.SetCFGI(-9);
    EXPECT_EQ(alone.CFGI(), 9);
}

// A login with keys (code 7) and a password change (code 4) go out whole; the communication log
// gets them with the same bytes masked as the message log masks, other commands as they are.
TEST(SnifferKernel, SecretsOfASessionCommandReachTheCommunicationLogMasked)
{
    struct Case {
        uint8_t code;
        int lastMasked; // the last byte turned to zero in the log copy, 0: none
    };
    for (const Case c : {Case{7, 25}, Case{4, 15}, Case{5, 0}}) {
        TLayerRig rig;
        TZRF8Message cmd;
        MakeCommand(cmd);
        cmd.MsgType = 0x90;
        cmd.MsgData[0] = 25;
        cmd.MsgData[9] = c.code;
        for (int i = 10; i <= 25; ++i)
            cmd.MsgData[i] = uint8_t(0xA0 + i);
        ASSERT_EQ(rig.s.RMSendCmd(&cmd), ZRF8_MSG_TRANSF) << int(c.code);
        const QByteArray logForm = rig.SentLogForm();
        const QByteArray sent = rig.TakeSent();
        ASSERT_EQ(sent.size(), 2 * 26) << int(c.code);
        if (c.lastMasked == 0) {
            EXPECT_TRUE(logForm.isEmpty()) << int(c.code);
            continue;
        }
        ASSERT_EQ(logForm.size(), sent.size()) << int(c.code);
        EXPECT_EQ(logForm.left(20), sent.left(20)) << int(c.code);
        for (int i = 10; i < 26; ++i) {
            EXPECT_EQ(sent.mid(2 * i, 2), QByteArray::number(0xA0 + i, 16).toUpper()) << int(c.code) << " byte " << i;
            EXPECT_EQ(logForm.mid(2 * i, 2), i <= c.lastMasked ? QByteArray("00") : sent.mid(2 * i, 2))
                << int(c.code) << " byte " << i;
        }
    }
}
