// The transceiver link end to end: the communication kernel, its worker thread and the real
// drivers against the simulated transceiver, over a real pseudo-terminal and a real TCP socket.
#include "link/CommunicationKernel.h"
#include "model/Element.h"
#include "tests/sim/SimTransceiver.h"
#include "tests/support/DriverClockScope.h"
#include "tests/support/WaitFor.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>

namespace {

// The kernel's driver runs on a manual clock that follows the wall clock, except while a test of
// the driver's own retries steps it (UntilOnTheDriversClock).
class LinkE2E : public ::testing::Test {
protected:
    LinkE2E() { driverClock_.StartFollowing(); }
    void StartSim(sim::SimOptions o)
    {
        sim_ = std::make_unique<sim::SimTransceiver>(o);
        std::string error;
        ASSERT_TRUE(sim_->Start(&error)) << error;
        k_.OnStatus = [this](TRF868ComKernel *, TDRVSTATE s, int32_t e) { events_.push_back({int(s), e}); };
        k_.OnTransceiverState = [this](TRF868ComKernel *, bool open, int32_t id) {
            linkOpen_ = open;
            transceiverID_ = id;
        };
    }
    void TearDown() override
    {
        k_.Close();
        if (sim_)
            sim_->Stop();
    }
    // Runs the kernel's timer step until the condition holds.
    template <typename P>
    bool Until(P pred, int ms)
    {
        for (int i = 0; i < ms / 10; ++i) {
            if (pred())
                return true;
            k_.ProcessTimer(10);
        }
        return pred();
    }
    // From here on (until StartFollowing) the driver's clock moves on 5 ms (one cycle's sleep)
    // only when the driver waits on it, and never faster than the wall clock: a worker the
    // machine starves does not stretch the driver's times against that clock (it waits for the
    // worker). Then runs the kernel's timer step until the condition holds, for up to driverMs
    // of that clock (a bound that only guards against a hang and does not depend on the load).
    template <typename P>
    bool UntilOnTheDriversClock(P pred, int driverMs)
    {
        driverClock_.StartStepping(5, 5);
        const int64_t end = driverClock_.Ms() + driverMs;
        while (!pred() && driverClock_.Ms() < end)
            k_.ProcessTimer(10);
        return pred();
    }
    int FramesSent(const std::string &frame) const
    {
        const auto all = sim_->ReceivedFrames();
        return int(std::count(all.begin(), all.end(), frame));
    }
    void OpenWithSniffer(const std::string &setup)
    {
        k_.SetSetupString(QString::fromStdString(setup));
        k_.GoSnifferMode = true;
        ASSERT_GT(k_.Open(false), 0);
        ASSERT_TRUE(k_.Opened());
        ASSERT_TRUE(Until([&] { return k_.IsSnifferMode() == 'T'; }, kWaitHangGuardMs));
        QByteArray msg;
        uint32_t t;
        k_.GetPacket(FT_RADIO, msg, t); // the message layer polls telegrams from the start
    }
    // The next received telegram frame payload that is not a pure time tick.
    QByteArray NextTelegram(int ms)
    {
        QByteArray msg;
        uint32_t t = 0;
        Until([&] { return k_.GetPacket(FT_RADIO, msg, t) > 0 && msg.size() > 2; }, ms);
        return msg;
    }

    std::unique_ptr<sim::SimTransceiver> sim_;
    TDriverClockScope driverClock_; // outlives the kernel: its end waits on the clock
    TRF868ComKernel k_;
    std::vector<std::pair<int, int>> events_;
    bool linkOpen_ = false;
    int32_t transceiverID_ = -1;
};

// No register traffic in flight on the link: nothing waits to be sent or for its answer in the
// "S" slot, no request waits and no report waits for the window side. A read asked for after
// this goes out, rather than being met by the report of an earlier read.
inline bool RegistersAtRest(TRF868ComKernel &kernel)
{
    TRF868ComDrvData &d = kernel.Data();
    std::lock_guard<std::recursive_mutex> g(d.Lock);
    const K5Frame &s = d.FramesBuff[FT_S];
    if (s.OutFrameState != OUT_FREE || s.InFrameState == IN_RX || !s.InFrameNextData.isEmpty())
        return false;
    for (int r = REG_ALL; r < kRegCount; ++r)
        if (d.RegRq(r) != RQ_NONE)
            return false;
    return true;
}

sim::SimOptions PtyOnly(int fw = 9)
{
    sim::SimOptions o;
    o.tcp = false;
    o.firmware = fw;
    return o;
}

} // namespace

TEST_F(LinkE2E, OpensIdentifiesAndClosesOverAPseudoTerminal)
{
    struct Case {
        int fw;
        bool allRegisters;
    };
    for (const Case c : {Case{9, true}, Case{6, false}}) {
        SCOPED_TRACE(c.fw);
        events_.clear();
        StartSim(PtyOnly(c.fw));
        k_.SetSetupString(QString::fromStdString(sim_->ComSetupString()));
        EXPECT_EQ(k_.Open(false), 1);
        ASSERT_TRUE(k_.Opened());
        EXPECT_TRUE(linkOpen_);
        EXPECT_EQ(k_.GetFW(), c.fw);
        EXPECT_EQ(k_.GetCfgByte(7), 0x40);
        if (c.allRegisters) {
            EXPECT_EQ(k_.GetDeviceID(), 0x123456);
            EXPECT_EQ(k_.GetPcbHwName(), QStringLiteral("K5 TR USB"));
            EXPECT_EQ(k_.GetDefaultCFGI(), 0x15);
        } else {
            // Below firmware 7 the link opens on firmware and hardware type; the ID follows.
            ASSERT_TRUE(Until([&] { return k_.GetDeviceID() == 0x123456; }, 2000));
        }
        EXPECT_EQ(FramesSent(":SFF01\r") > 0, c.allRegisters);
        k_.ProcessTimer(10);
        EXPECT_EQ(transceiverID_, 0x123456);
        EXPECT_EQ(k_.Close(), 0);
        EXPECT_FALSE(k_.Opened());
        EXPECT_FALSE(linkOpen_);
        ASSERT_GE(events_.size(), 2u);
        EXPECT_EQ(events_[events_.size() - 2], std::make_pair(int(LINK_OPENED), 0));
        EXPECT_EQ(events_.back(), std::make_pair(int(LINK_CLOSED), 0));
        EXPECT_TRUE(Until([&] { return !sim_->PtyClientConnected(); }, kWaitHangGuardMs));
        sim_->Stop();
    }
}

TEST_F(LinkE2E, IdentificationEndsWhenTheTransceiverRefusesARegisterItNeeds)
{
    // Refused five times, a register stays unknown; without it the link could never count as
    // identified, so the attempt ends with the error of a silent transceiver.
    struct Case {
        const char *name;
        int fw;
        std::vector<int> refused;
    };
    const Case cases[] = {
        {"hardware type, firmware 6 (single reads)", 6, {7}},
        {"hardware type, all-registers read refused too", 9, {0xFF, 7}},
        {"device ID byte, all-registers read refused too", 9, {0xFF, 20}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        events_.clear();
        StartSim(PtyOnly(c.fw));
        sim_->UpdateFaults([&](sim::Faults &f) { f.rejectRegisters = c.refused; });
        k_.SetSetupString(QString::fromStdString(sim_->ComSetupString()));
        EXPECT_EQ(k_.Open(false), ERR_NOIDENT);
        EXPECT_FALSE(k_.Opened());
        ASSERT_FALSE(events_.empty());
        EXPECT_EQ(events_.back(), std::make_pair(int(LINK_ERROR), int(ERR_NOIDENT)));
        sim_->Stop();
    }
    // A register the identification does not need is only given up.
    events_.clear();
    StartSim(PtyOnly(6));
    sim_->UpdateFaults([](sim::Faults &f) { f.rejectRegisters = {3}; });
    k_.SetSetupString(QString::fromStdString(sim_->ComSetupString()));
    EXPECT_EQ(k_.Open(false), 1);
    EXPECT_TRUE(k_.Opened());
}

// A write and a read of a register, waited for by their outcome (the value the transceiver
// reports back), not by a time: the link's own register reads share the send slot with them, and
// a report of an earlier all-registers read may carry the old value of a register just asked.
TEST_F(LinkE2E, RegistersAreReadAndWritten)
{
    StartSim(PtyOnly());
    k_.SetSetupString(QString::fromStdString(sim_->ComSetupString()));
    ASSERT_GT(k_.Open(false), 0);
    // Reads the transceiver was asked for that cover a register: its own or all registers.
    auto readsOf = [&](const char *reg) {
        const auto all = sim_->ReceivedFrames();
        return int(std::count_if(all.begin(), all.end(), [&](const std::string &f) {
            return f.size() == 7 && (f.compare(0, 4, std::string(":S") + reg) == 0 || f.compare(0, 4, ":SFF") == 0);
        }));
    };
    EXPECT_EQ(k_.SetCfgByte(10, 0x5A, false), 1);
    ASSERT_TRUE(Until([&] { return k_.GetCfgByte(10) == 0x5A; }, 20000));
    EXPECT_EQ(sim_->Reg(10), 0x5A);
    sim_->SetReg(11, 0x42);
    const int before = readsOf("0B");
    EXPECT_EQ(k_.SetCfgByte(11, RQ_READ, false), 1);
    ASSERT_TRUE(Until([&] { return k_.GetCfgByte(11) == 0x42 && readsOf("0B") > before; }, 20000))
        << "register 11 reads " << k_.GetCfgByte(11) << " after " << readsOf("0B") - before << " reads";
}

TEST_F(LinkE2E, TelegramsTravelBothWaysOverPtyAndTcp)
{
    sim::SimOptions o;
    o.tickPeriodMs = 200;
    StartSim(o);
    sim_->UpdateFaults([](sim::Faults &f) { f.pipeMode = sim::PipeMode::Run; });
    for (const std::string &setup : {sim_->ComSetupString(), sim_->TcpSetupString()}) {
        SCOPED_TRACE(setup);
        sim_->ClearTransmitted();
        OpenWithSniffer(setup);
        ASSERT_EQ(k_.SendPacket(FT_RADIO, "050102030405", 1, 50), 1);
        ASSERT_TRUE(Until([&] { return !sim_->Transmitted().empty(); }, kWaitHangGuardMs));
        EXPECT_EQ(sim_->Transmitted().front(), (sim::Bytes{5, 1, 2, 3, 4, 5}));
        // The transceiver reports its own telegram back: telegram, RSSI, LQI, time byte.
        const QByteArray echo = NextTelegram(kWaitHangGuardMs);
        EXPECT_TRUE(echo.startsWith("050102030405E27F")) << echo.constData();
        EXPECT_EQ(echo.size(), 2 * 9);

        sim_->InjectReceived({3, 0xAA, 0xBB, 0xCC}, -55, 0x30);
        // A machine that starved the driver past the frame's acknowledgement has it sent again,
        // and the transceiver reports each sending: the telegram heard is the first other one.
        QByteArray heard = NextTelegram(kWaitHangGuardMs);
        while (heard.startsWith("050102030405"))
            heard = NextTelegram(kWaitHangGuardMs);
        EXPECT_TRUE(heard.startsWith("03AABBCCC930")) << heard.constData();
        EXPECT_EQ(k_.Close(), 0);
    }
}

TEST_F(LinkE2E, PipeStatesOfTheTcpLink)
{
    struct Case {
        const char *name;
        sim::PipeMode mode;
        int32_t result;
        bool opened;
    };
    const Case cases[] = {
        {"RUN", sim::PipeMode::Run, 0, true},
        {"WAIT then RUN", sim::PipeMode::WaitThenRun, 0, true},
        {"OFF then RUN", sim::PipeMode::Normal, 0, true},
        {"DISABLED", sim::PipeMode::Disabled, ERR_PIPE_DISABLED, false},
        {"silent", sim::PipeMode::NoAnswer, ERR_NOIDENT, false},
    };
    sim::SimOptions o;
    o.pty = false;
    StartSim(o);
    // A short answer time-out for the pipe query keeps the silent case short.
    static_cast<TRF868ComDrvTcpIp *>(k_.DriverAccess(2, 0))->LatencyHWMax = 200;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sim_->UpdateFaults([&](sim::Faults &f) {
            f.pipeMode = c.mode;
            f.pipeWaitMs = 200;
        });
        sim_->DropConnection();
        k_.SetSetupString(QString::fromStdString(sim_->TcpSetupString()));
        const int32_t r = k_.Open(false);
        if (c.opened) {
            EXPECT_EQ(r, int32_t(sim_->TcpPort()));
            EXPECT_TRUE(k_.Opened());
            EXPECT_EQ(sim_->PipeState(), sim::PipeRun);
            EXPECT_EQ(k_.GetActiveTCPdevID(), 0x123456);
        } else {
            EXPECT_EQ(r, c.result);
            EXPECT_FALSE(k_.Opened());
            EXPECT_EQ(k_.LastReportedError(), c.result);
        }
        k_.Close();
    }
}

TEST_F(LinkE2E, RefusedAndBusyFramesAreRetriedFiveTimes)
{
    StartSim(PtyOnly());
    OpenWithSniffer(sim_->ComSetupString());
    struct Case {
        const char *name;
        QByteArray telegram;
        bool busy;
    };
    for (const Case &c : {Case{"busy", "050102030405", true}, Case{"refused: length byte too big", "0501", false}}) {
        SCOPED_TRACE(c.name);
        sim_->ClearReceivedFrames();
        sim_->ClearTransmitted();
        sim_->UpdateFaults([&](sim::Faults &f) { f.busyTypes = c.busy ? "*" : ""; });
        ASSERT_EQ(k_.SendPacket(FT_RADIO, c.telegram, 0, 50), 1);
        const std::string frame = ":*" + c.telegram.toStdString();
        TRF868ComDrv *drv = k_.DriverAccess(1, 0);
        auto sends = [&] {
            int n = 0;
            for (const std::string &f : sim_->ReceivedFrames())
                n += f.rfind(frame, 0) == 0;
            return n;
        };
        // The slot is free again once the driver gave the telegram up after its fifth try.
        EXPECT_TRUE(Until([&] { return sends() >= 5 && drv->SendingState(FT_RADIO) == 1; }, kWaitHangGuardMs));
        EXPECT_EQ(sends(), 5);
        EXPECT_TRUE(sim_->Transmitted().empty());
    }
    // Once the transceiver is free again, telegrams go out.
    sim_->UpdateFaults([](sim::Faults &f) { f.busyTypes.clear(); });
    ASSERT_EQ(k_.SendPacket(FT_RADIO, "050102030405", 0, 50), 1);
    EXPECT_TRUE(Until([&] { return !sim_->Transmitted().empty(); }, kWaitHangGuardMs));
}

TEST_F(LinkE2E, FramesWithBadChecksumsAreRefusedAndTheLinkRecovers)
{
    StartSim(PtyOnly());
    k_.SetSetupString(QString::fromStdString(sim_->ComSetupString()));
    ASSERT_GT(k_.Open(false), 0);
    k_.MonitorPeriod = 100;
    sim_->ClearReceivedFrames();
    sim_->UpdateFaults([](sim::Faults &f) { f.badChecksums = true; });
    EXPECT_TRUE(Until([&] { return FramesSent(":S!\r") > 0; }, kWaitHangGuardMs)); // register reports refused
    sim_->UpdateFaults([](sim::Faults &f) { f.badChecksums = false; });
    sim_->SetReg(12, 0x21);
    EXPECT_EQ(k_.SetCfgByte(12, RQ_READ, true), 1);
    EXPECT_EQ(k_.GetCfgByte(12), 0x21);
    EXPECT_TRUE(k_.Opened());
}

TEST_F(LinkE2E, VanishedPortIsReopenedOnceThenGivenUp)
{
    QTemporaryDir dir;
    sim::SimOptions o = PtyOnly();
    o.ptyLink = dir.filePath("ttySIM").toStdString();
    StartSim(o);
    k_.SetSetupString(QString::fromStdString(sim_->ComSetupString()));
    ASSERT_GT(k_.Open(false), 0);
    // The driver's own reopen is under test: the kernel's periodic check stays out, and a
    // register read after each loss is what meets the silence.
    k_.MonitorPeriod = 0;

    // Back in time: the reopen finds the new port behind the same path.
    ASSERT_TRUE(Until([&] { return RegistersAtRest(k_); }, kWaitHangGuardMs));
    sim_->ClearReceivedFrames();
    sim_->VanishPort();
    k_.SetCfgByte(12, RQ_READ, false);
    k_.ProcessTimer(300);
    sim_->RestorePort();
    // The driver's retries and its pause before the reopen (about 2 s of its clock).
    ASSERT_TRUE(UntilOnTheDriversClock([&] { return FramesSent(":S06FA\r") > 0; }, 5000));
    driverClock_.StartFollowing(); // the reopened link identifies itself with the simulator
    EXPECT_TRUE(Until([&] { return k_.Opened() && k_.DrvState() == dstOpened; }, kWaitHangGuardMs));
    EXPECT_EQ(events_.back(), std::make_pair(int(LINK_OPENED), 0));

    // Gone for good: one reopen, then the link fails with -5, after the driver's own retries
    // (about 2 s of its clock).
    ASSERT_TRUE(Until([&] { return RegistersAtRest(k_); }, kWaitHangGuardMs));
    sim_->VanishPort();
    k_.SetCfgByte(12, RQ_READ, false);
    EXPECT_TRUE(UntilOnTheDriversClock([&] { return k_.LastReducedState() == LINK_ERROR; }, 5000));
    EXPECT_EQ(events_.back(), std::make_pair(int(LINK_ERROR), int(ERR_LOST)));
}

TEST_F(LinkE2E, DroppedTcpConnectionIsReopened)
{
    sim::SimOptions o;
    o.pty = false;
    StartSim(o);
    sim_->UpdateFaults([](sim::Faults &f) { f.pipeMode = sim::PipeMode::Run; });
    k_.SetSetupString(QString::fromStdString(sim_->TcpSetupString()));
    ASSERT_GT(k_.Open(false), 0);
    k_.MonitorPeriod = 100;
    sim_->ClearReceivedFrames();
    sim_->DropConnection();
    EXPECT_TRUE(Until([&] { return sim_->TcpClientConnected() && FramesSent(":S06FA\r") > 0; }, kWaitHangGuardMs));
    EXPECT_TRUE(Until([&] { return k_.DrvState() == dstOpened; }, kWaitHangGuardMs));
    EXPECT_TRUE(k_.Opened());
    // Refused connections after a drop end the link with -5 (about 1 s of the driver's clock).
    sim_->UpdateFaults([](sim::Faults &f) { f.refuseConnections = true; });
    sim_->DropConnection();
    EXPECT_TRUE(UntilOnTheDriversClock([&] { return k_.LastReducedState() == LINK_ERROR; }, 5000));
    EXPECT_EQ(k_.LastReportedError(), ERR_LOST);
}

TEST_F(LinkE2E, CommunicationLogReachesTheKernelEvents)
{
    StartSim(PtyOnly());
    // The kernel outlives this body (TearDown closes it, and closing reports what is still
    // pending), so the handlers keep what they fill alive themselves.
    struct Seen {
        QStringList tx, rx, lines;
    };
    auto seen = std::make_shared<Seen>();
    QStringList &tx = seen->tx, &rx = seen->rx, &lines = seen->lines;
    k_.OnTx = [seen](TRF868ComKernel *, const QString &p) { seen->tx << p; };
    k_.OnRx = [seen](TRF868ComKernel *, const QString &p) { seen->rx << p; };
    k_.OnLogData = [seen](TRF868ComKernel *, int ft, const QByteArray &line, uint32_t) {
        EXPECT_EQ(ft, -1);
        seen->lines << QString::fromLatin1(line);
    };
    k_.OnLogDataEnabled = true;
    k_.ProcessTimer(10); // the flag reaches the driver record at the next timer step
    k_.SetSetupString(QString::fromStdString(sim_->ComSetupString()));
    ASSERT_GT(k_.Open(false), 0);
    k_.ProcessTimer(10);
    EXPECT_TRUE(tx.contains(QStringLiteral(":S06FA\r")));
    EXPECT_TRUE(rx.contains(QStringLiteral(":S.\r")));
    EXPECT_TRUE(rx.contains(QStringLiteral(":S0609F1\r")));
    EXPECT_EQ(lines.size(), tx.size() + rx.size());
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_TRUE(lines.first().contains(QStringLiteral(",ToRF, :S06FA\r")));
}
