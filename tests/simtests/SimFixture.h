// A started simulator with a raw client on its pseudo-terminal.
#pragma once

#include "simtests/RawClient.h"
#include "tests/sim/SimTransceiver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace simtest {

inline bool WaitUntil(const std::function<bool()> &condition, int timeoutMs = 1000)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

class SimPty : public ::testing::Test {
protected:
    void StartSim(sim::SimOptions options = {})
    {
        options.tcp = false;
        sim_ = std::make_unique<sim::SimTransceiver>(options);
        std::string error;
        ASSERT_TRUE(sim_->Start(&error)) << error;
        ASSERT_TRUE(client_.OpenPty(sim_->PtyPath()));
        ASSERT_TRUE(WaitUntil([&] { return sim_->PtyClientConnected(); }));
    }
    void SetUp() override { StartSim(); }
    void TearDown() override
    {
        client_.Close();
        if (sim_)
            sim_->Stop();
    }
    // Writes a frame and returns the next frame that is not a time tick.
    std::string Ask(const std::string &frame, int timeoutMs = 500)
    {
        EXPECT_TRUE(client_.Write(frame));
        return client_.NextNonTick(timeoutMs);
    }
    void SnifferOn(char mode)
    {
        ASSERT_EQ(Ask(Frame('S', mode == 'T' ? "0454" : "0455")), ":S.\r");
        ASSERT_EQ(client_.NextNonTick(), Frame('S', mode == 'T' ? "0454" : "0455"));
    }

    std::unique_ptr<sim::SimTransceiver> sim_;
    RawClient client_;
};

// The same with the simulator's clock in the test's hand: time passes only with AdvanceClock.
class SimPtyClocked : public SimPty {
protected:
    void SetUp() override
    {
        sim::SimOptions o;
        o.manualClock = true;
        StartSim(o);
    }
};

} // namespace simtest
