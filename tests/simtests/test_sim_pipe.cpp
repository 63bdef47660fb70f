// The TCP side: the pipe handshake a client must run before frames flow, each pipe
// answer a device can give, and connections that are refused or dropped.
#include "simtests/SimFixture.h"

#include <cerrno>

using namespace simtest;

namespace {

class SimTcp : public ::testing::Test {
protected:
    void StartSim(sim::PipeMode mode, int pipeWaitMs = 300, bool manualClock = false)
    {
        sim::SimOptions o;
        o.manualClock = manualClock;
        o.pty = false;
        o.kind = sim::TransceiverKind::Ip;
        sim_ = std::make_unique<sim::SimTransceiver>(o);
        sim::Faults f;
        f.pipeMode = mode;
        f.pipeWaitMs = pipeWaitMs;
        sim_->SetFaults(f);
        std::string error;
        ASSERT_TRUE(sim_->Start(&error)) << error;
        ASSERT_NE(sim_->TcpPort(), 0);
        ASSERT_TRUE(client_.ConnectTcp(sim_->TcpPort()));
        ASSERT_TRUE(WaitUntil([&] { return sim_->TcpClientConnected(); }));
    }
    void TearDown() override
    {
        client_.Close();
        if (sim_)
            sim_->Stop();
    }
    std::string Ask(const std::string &frame, int timeoutMs = 500)
    {
        EXPECT_TRUE(client_.Write(frame));
        return client_.NextNonTick(timeoutMs);
    }

    std::unique_ptr<sim::SimTransceiver> sim_;
    RawClient client_;
};

} // namespace

TEST_F(SimTcp, FramesFlowOnlyAfterThePipeRuns)
{
    StartSim(sim::PipeMode::Normal);
    EXPECT_EQ(sim_->TcpSetupString(), "TCP 127.0.0.1:" + std::to_string(sim_->TcpPort()));
    EXPECT_EQ(Ask(":T0\r"), ":T000000\r"); // OFF
    EXPECT_EQ(Ask(":S06FA\r", 100), "");   // ignored before RUN
    EXPECT_EQ(Ask(":T2\r"), ":T00A55B\r"); // open request: RUN
    EXPECT_EQ(Ask(":T3\r", 60), "");       // acknowledgement: no answer
    EXPECT_EQ(Ask(":T0\r"), ":T00A55B\r");
    EXPECT_EQ(Ask(":S07F9\r"), ":S.\r");
    EXPECT_EQ(client_.NextFrame(), ":S0703F6\r"); // IP transceiver
    EXPECT_EQ(sim_->PipeState(), sim::PipeRun);
}

TEST_F(SimTcp, PipeAnswersByMode)
{
    struct Case {
        sim::PipeMode mode;
        const char *first;     // answer to the first query
        const char *afterOpen; // answer to the open request
    } cases[] = {
        {sim::PipeMode::Run, ":T00A55B\r", ":T00A55B\r"},
        {sim::PipeMode::Off, ":T000000\r", ":T000000\r"},
        {sim::PipeMode::Disabled, ":T0050B0\r", ":T0050B0\r"},
        {sim::PipeMode::Unknown, ":T007789\r", ":T007789\r"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.mode));
        StartSim(c.mode);
        EXPECT_EQ(Ask(":T0\r"), c.first);
        EXPECT_EQ(Ask(":T2\r"), c.afterOpen);
        TearDown();
    }
}

TEST_F(SimTcp, WaitThenRunAfterTheDelay)
{
    StartSim(sim::PipeMode::WaitThenRun, 400, true);
    EXPECT_EQ(Ask(":T0\r"), ":T000000\r");
    EXPECT_EQ(Ask(":T2\r"), ":T00A060\r"); // WAIT
    EXPECT_EQ(Ask(":T0\r"), ":T00A060\r");
    EXPECT_EQ(Ask(":S06FA\r", 60), "");
    sim_->AdvanceClock(399);
    EXPECT_EQ(Ask(":T0\r"), ":T00A060\r");
    sim_->AdvanceClock(1);
    ASSERT_TRUE(WaitUntil([&] { return sim_->PipeState() == sim::PipeRun; }));
    EXPECT_EQ(Ask(":T0\r"), ":T00A55B\r");
    EXPECT_EQ(Ask(":S06FA\r"), ":S.\r");
}

TEST_F(SimTcp, NoPipeAnswer)
{
    StartSim(sim::PipeMode::NoAnswer);
    EXPECT_EQ(Ask(":T0\r", 150), "");
    EXPECT_EQ(Ask(":T2\r", 150), "");
}

TEST_F(SimTcp, DisablingThePipeOfARunningClient)
{
    StartSim(sim::PipeMode::Run);
    sim_->UpdateFaults([](sim::Faults &f) { f.pipeMode = sim::PipeMode::Disabled; });
    EXPECT_EQ(Ask(":T0\r"), ":T0050B0\r");
    EXPECT_EQ(Ask(":S06FA\r", 80), "");
}

TEST_F(SimTcp, TelegramsAndTicksFlowOverTcp)
{
    StartSim(sim::PipeMode::Run);
    EXPECT_EQ(Ask(Frame('S', "0454")), ":S.\r");
    EXPECT_EQ(client_.NextFrame(), Frame('S', "0454"));
    EXPECT_EQ(Ask(Frame('*', "05010012345"
                             "6")),
              ":*.\r");
    EXPECT_EQ(client_.NextNonTick().substr(2, 12), "050100123456");
    EXPECT_TRUE(IsTick(client_.NextFrame(300)));
}

TEST_F(SimTcp, ConnectionRefusedAndAcceptedAgain)
{
    StartSim(sim::PipeMode::Normal);
    const uint16_t port = sim_->TcpPort();
    sim_->UpdateFaults([](sim::Faults &f) { f.refuseConnections = true; });
    RawClient other;
    int err = 0;
    EXPECT_FALSE(other.ConnectTcp(port, &err));
    EXPECT_EQ(err, ECONNREFUSED);
    // The connected client is not affected.
    EXPECT_EQ(Ask(":T0\r"), ":T000000\r");

    sim_->UpdateFaults([](sim::Faults &f) { f.refuseConnections = false; });
    EXPECT_EQ(sim_->TcpPort(), port);
    ASSERT_TRUE(other.ConnectTcp(port));
    // A new client takes over; the old connection is closed.
    other.Write(":T0\r");
    EXPECT_EQ(other.NextFrame(), ":T000000\r");
    client_.Pump(100);
    EXPECT_TRUE(client_.PeerGone());
}

TEST_F(SimTcp, DroppedConnection)
{
    StartSim(sim::PipeMode::Run);
    sim_->DropConnection();
    client_.Pump(200);
    EXPECT_TRUE(client_.PeerGone());
    EXPECT_FALSE(sim_->TcpClientConnected());
    // The port still listens: the client can come back.
    RawClient again;
    ASSERT_TRUE(again.ConnectTcp(sim_->TcpPort()));
    again.Write(":T0\r");
    EXPECT_EQ(again.NextFrame(), ":T00A55B\r");
}

TEST(SimTcpRefused, RefusedFromTheStartOpensItsPortLater)
{
    sim::SimOptions o;
    o.pty = false;
    sim::SimTransceiver s(o);
    sim::Faults f;
    f.refuseConnections = true;
    s.SetFaults(f);
    ASSERT_TRUE(s.Start());
    const uint16_t port = s.TcpPort();
    ASSERT_NE(port, 0);
    RawClient c;
    int err = 0;
    EXPECT_FALSE(c.ConnectTcp(port, &err));
    EXPECT_EQ(err, ECONNREFUSED);
    s.UpdateFaults([](sim::Faults &x) { x.refuseConnections = false; });
    EXPECT_TRUE(c.ConnectTcp(port));
}

TEST(SimRestart, StopAndStartKeepThePortAndTheRegisters)
{
    sim::SimOptions o;
    sim::SimTransceiver s(o);
    ASSERT_TRUE(s.Start());
    const uint16_t port = s.TcpPort();
    RawClient c;
    ASSERT_TRUE(c.ConnectTcp(port));
    ASSERT_TRUE(WaitUntil([&] { return s.TcpClientConnected(); }));
    s.SetReg(12, 0x34);
    s.Stop();
    EXPECT_FALSE(s.Running());
    EXPECT_EQ(s.PtyPath(), "");
    ASSERT_TRUE(s.Start());
    EXPECT_EQ(s.TcpPort(), port);
    EXPECT_NE(s.PtyPath(), "");
    EXPECT_EQ(s.Reg(12), 0x34);
    RawClient again;
    ASSERT_TRUE(again.ConnectTcp(port));
    again.Write(":T2\r");
    EXPECT_EQ(again.NextFrame(), ":T00A55B\r");
}
