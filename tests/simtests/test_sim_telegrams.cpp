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
    return "0690011234" "56FF";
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
}  // namespace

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
    EXPECT_EQ(int8_t(p[7]), -30);   // RSSI of the transceiver's own telegram
    EXPECT_EQ(p[8], 0x7F);          // its LQI
    EXPECT_LE(p[9], 255);           // the time byte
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

TEST_F(SimPty, TicksComeAtLeastEvery255msAndCountTheElapsedTime)
{
    SnifferOn('U');
    const auto start = std::chrono::steady_clock::now();
    const std::vector<std::string> frames = client_.FramesFor(600);
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    int sum = 0;
    int ticks = 0;
    for (const std::string &f : frames) {
        ASSERT_TRUE(IsTick(f)) << f;
        ASSERT_TRUE(ChecksumOk(f)) << f;
        sum += PayloadOf(f)[0];
        ++ticks;
    }
    EXPECT_GE(ticks, 3);  // 100 ms period by default
    // Time bytes add up to the time that passed (less what is not yet stamped).
    EXPECT_LE(sum, elapsed + 30);
    EXPECT_GE(sum, elapsed - 250);
}

TEST(SimTicks, ALongPauseIsCarriedByFullTicks)
{
    // With the slowest tick period the transceiver still stamps no gap above 255 ms.
    sim::SimOptions o;
    o.tcp = false;
    o.tickPeriodMs = 1000;  // clamped to 255
    sim::SimTransceiver s(o);
    ASSERT_TRUE(s.Start());
    RawClient c;
    ASSERT_TRUE(c.OpenPty(s.PtyPath()));
    ASSERT_TRUE(WaitUntil([&] { return s.PtyClientConnected(); }));
    s.SetReg(4, 'T');
    const std::vector<std::string> frames = c.FramesFor(700);
    ASSERT_GE(frames.size(), 2u);
    for (const std::string &f : frames) {
        ASSERT_TRUE(IsTick(f)) << f;
        EXPECT_GE(PayloadOf(f)[0], 200);
    }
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
    EXPECT_EQ(reply.substr(2, 14), "0691011234" "56FF");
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
        if (answer == ":*.\r") {  // let the transmission end
            EXPECT_TRUE(WaitUntil([&] { return sim_->Transmitted().size() == sent + 1; }));
        }
        sent = sim_->Transmitted().size();
    }
    // A length byte that does not match the bytes that follow.
    EXPECT_EQ(Ask(Frame('*', "07900112345" "6FF")), ":*!\r");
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

TEST_F(SimPty, PortClosedAndOpenedAgainStartsAfresh)
{
    SnifferOn('T');
    client_.Close();
    ASSERT_TRUE(WaitUntil([&] { return !sim_->PtyClientConnected(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    RawClient again;
    ASSERT_TRUE(again.OpenPty(sim_->PtyPath()));
    // The first thing after opening is a tick that does not count the time the port was
    // closed (counted, it would come as a full tick of 255 at once).
    const std::string f = again.NextFrame(400);
    ASSERT_TRUE(IsTick(f)) << f;
    EXPECT_LT(PayloadOf(f)[0], 250);
}
