// Telegrams through the simulator: the transmission, its echo as heard on air, the time
// ticks, telegrams from radio devices, and the sniffer mode that lets them through.
#include "simtests/SimFixture.h"

#include <atomic>
#include <mutex>

using namespace simtest;

namespace {
// A remote command of 6 bytes after the length byte.
std::string Telegram6()
{
    return "0690011234"
           "56FF";
}

std::string TelegramOfLength(int n)
{
    char head[3];
    std::snprintf(head, sizeof head, "%02X", n);
    std::string t = head;
    for (int i = 0; i < n; ++i)
        t += "A5";
    return t;
}
} // namespace

TEST_F(SimPty, TelegramIsAcceptedEchoedWithSignalAndTimeAndOfferedToTheAir)
{
    std::mutex m;
    std::vector<sim::Bytes> heard;
    sim_->AddRadioListener([&](const sim::Bytes &t) {
        std::lock_guard<std::mutex> lock(m);
        heard.push_back(t);
    });
    SnifferOn('T');
    EXPECT_EQ(Ask(Frame('*', Telegram6())), ":*.\r");
    const std::string echo = client_.NextNonTick();
    ASSERT_TRUE(ChecksumOk(echo)) << echo;
    const std::vector<uint8_t> p = PayloadOf(echo);
    ASSERT_EQ(p.size(), 7u + 3u);
    EXPECT_EQ(echo.substr(2, 14), Telegram6());
    EXPECT_EQ(int8_t(p[7]), -30); // RSSI of the transceiver's own telegram
    EXPECT_EQ(p[8], 0x7F);        // its LQI
    EXPECT_LE(p[9], 255);         // the time byte
    ASSERT_TRUE(WaitUntil([&] {
        std::lock_guard<std::mutex> lock(m);
        return !heard.empty();
    }));
    std::lock_guard<std::mutex> lock(m);
    EXPECT_EQ(heard[0], (sim::Bytes{0x06, 0x90, 0x01, 0x12, 0x34, 0x56, 0xFF}));
    EXPECT_EQ(sim_->Transmitted().size(), 1u);
}

TEST_F(SimPty, WithoutSnifferModeNothingComesBackButTheTelegramIsStillSent)
{
    EXPECT_EQ(sim_->SnifferMode(), 0);
    EXPECT_EQ(Ask(Frame('*', Telegram6())), ":*.\r");
    sim_->InjectReceived({0x05, 0x01, 0x00, 0x12, 0x34, 0x56}, -60, 0x20);
    EXPECT_TRUE(client_.FramesFor(300).empty());
    EXPECT_EQ(sim_->Transmitted().size(), 1u);
}

// The time bytes of the ticks that arrive until they add up to sum (or a deadline passes);
// then nothing more may come, as the clock stands still.
static std::vector<int> TickBytes(RawClient &c, int sum)
{
    std::vector<int> out;
    int got = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (got < sum && std::chrono::steady_clock::now() < deadline) {
        const std::string f = c.NextFrame(100);
        if (f.empty())
            continue;
        EXPECT_TRUE(IsTick(f)) << f;
        EXPECT_TRUE(ChecksumOk(f)) << f;
        if (IsTick(f)) {
            out.push_back(PayloadOf(f)[0]);
            got += out.back();
        }
    }
    EXPECT_EQ(c.NextFrame(30), "");
    return out;
}

TEST_F(SimPtyClocked, TicksComeAtLeastEvery255msAndCountTheElapsedTime)
{
    SnifferOn('U');
    // The 100 ms period: a tick as each period is full, none before.
    for (int i = 0; i < 3; ++i) {
        sim_->AdvanceClock(100);
        EXPECT_EQ(TickBytes(client_, 100), std::vector<int>{100}) << i;
    }
    sim_->AdvanceClock(99);
    EXPECT_EQ(client_.NextFrame(100), "");
    sim_->AdvanceClock(1);
    EXPECT_EQ(TickBytes(client_, 100), std::vector<int>{100});
    // A long pause goes in full ticks of 255; what is left waits for the next period, so the
    // time bytes add up to the device's clock.
    sim_->AdvanceClock(600);
    EXPECT_EQ(TickBytes(client_, 510), (std::vector<int>{255, 255}));
    sim_->AdvanceClock(10);
    EXPECT_EQ(TickBytes(client_, 100), std::vector<int>{100});
}

TEST(SimTicks, ALongPauseIsCarriedByFullTicks)
{
    // With the slowest tick period the transceiver still stamps no gap above 255 ms.
    sim::SimOptions o;
    o.tcp = false;
    o.manualClock = true;
    o.tickPeriodMs = 1000; // clamped to 255
    sim::SimTransceiver s(o);
    ASSERT_TRUE(s.Start());
    RawClient c;
    ASSERT_TRUE(c.OpenPty(s.PtyPath()));
    ASSERT_TRUE(WaitUntil([&] { return s.PtyClientConnected(); }));
    s.SetReg(4, 'T');
    s.AdvanceClock(254);
    EXPECT_EQ(c.NextFrame(100), "");
    s.AdvanceClock(700 - 254);
    EXPECT_EQ(TickBytes(c, 510), (std::vector<int>{255, 255}));
    s.AdvanceClock(65);
    EXPECT_EQ(TickBytes(c, 255), std::vector<int>{255});
}

TEST_F(SimPty, TelegramsFromRadioDevicesCarryTheirSignalStrength)
{
    SnifferOn('T');
    sim_->InjectReceived({0x05, 0x01, 0x00, 0x12, 0x34, 0x56}, -71, 0x2A, 20);
    const std::string f = client_.NextNonTick();
    ASSERT_TRUE(ChecksumOk(f)) << f;
    const std::vector<uint8_t> p = PayloadOf(f);
    ASSERT_EQ(p.size(), 9u);
    EXPECT_EQ(f.substr(2, 12), "050100123456");
    EXPECT_EQ(int8_t(p[6]), -71);
    EXPECT_EQ(p[7], 0x2A);
}

TEST_F(SimPty, ADeviceAnswersThroughTheRadioHook)
{
    // A stand-in device: answers every command of type 0x90 with type 0x91.
    sim::SimTransceiver *s = sim_.get();
    sim_->AddRadioListener([s](const sim::Bytes &t) {
        if (t.size() > 1 && t[1] == 0x90) {
            sim::Bytes reply = t;
            reply[1] = 0x91;
            s->InjectReceived(reply, -55, 0x30, 5);
        }
    });
    SnifferOn('U');
    EXPECT_EQ(Ask(Frame('*', Telegram6())), ":*.\r");
    const std::string echo = client_.NextNonTick();
    EXPECT_EQ(echo.substr(2, 14), Telegram6());
    const std::string reply = client_.NextNonTick();
    EXPECT_EQ(reply.substr(2, 14), "0691011234"
                                   "56FF");
}

TEST_F(SimPty, LongestTelegramDependsOnFirmware)
{
    struct Case {
        int firmware;
        int length;
        const char *answer;
    } cases[] = {
        {4, 45, ":*.\r"}, {4, 46, ":*!\r"}, {5, 47, ":*.\r"}, {9, 47, ":*.\r"}, {9, 48, ":*!\r"}, {9, 1, ":*!\r"},
    };
    size_t sent = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.length);
        sim_->SetFirmware(c.firmware);
        const std::string answer = Ask(Frame('*', TelegramOfLength(c.length)));
        EXPECT_EQ(answer, c.answer);
        if (answer == ":*.\r") { // let the transmission end
            EXPECT_TRUE(WaitUntil([&] { return sim_->Transmitted().size() == sent + 1; }));
        }
        sent = sim_->Transmitted().size();
    }
    // A length byte that does not match the bytes that follow.
    EXPECT_EQ(Ask(Frame('*', "07900112345"
                             "6FF")),
              ":*!\r");
}

TEST_F(SimPty, ASecondTelegramWhileTheFirstIsOnAirIsBusy)
{
    ASSERT_TRUE(client_.Write(Frame('*', Telegram6()) + Frame('*', Telegram6())));
    EXPECT_EQ(client_.NextFrame(), ":*.\r");
    EXPECT_EQ(client_.NextFrame(), ":*@\r");
    EXPECT_TRUE(WaitUntil([&] { return sim_->Transmitted().size() == 1; }));
    EXPECT_EQ(Ask(Frame('*', Telegram6())), ":*.\r");
    EXPECT_TRUE(WaitUntil([&] { return sim_->Transmitted().size() == 2; }));
}

TEST_F(SimPtyClocked, PortClosedAndOpenedAgainStartsAfresh)
{
    SnifferOn('T');
    client_.Close();
    ASSERT_TRUE(WaitUntil([&] { return !sim_->PtyClientConnected(); }));
    sim_->AdvanceClock(400);
    RawClient again;
    ASSERT_TRUE(again.OpenPty(sim_->PtyPath()));
    ASSERT_TRUE(WaitUntil([&] { return sim_->PtyClientConnected(); }));
    // The first thing after opening is a tick that does not count the time the port was
    // closed (counted, it would come as full ticks of 255 at once).
    sim_->AdvanceClock(100);
    EXPECT_EQ(TickBytes(again, 100), std::vector<int>{100});
}
