// The driver worker thread: hand-over, failing drivers and steps, termination.
#include "link/DriverThread.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace {

// A driver for exercising the thread: it counts its steps and can be told to fail.
class TCountingDriver : public TRF868ComDrv {
public:
    explicit TCountingDriver(TRF868ComDrvData *d) : TRF868ComDrv(d, 0) {}
    bool DrvLock() override
    {
        if (failLock)
            throw std::runtime_error("lock refused");
        locks++;
        return TRF868ComDrv::DrvLock();
    }
    bool DrvUnlock() override
    {
        unlocks++;
        return TRF868ComDrv::DrvUnlock();
    }
    void DrvRxProcess() override
    {
        rxSteps++;
        if (failRx)
            throw std::runtime_error("read failed");
    }
    void DrvTxProcess() override { txSteps++; }
    uint32_t DrvSleepProcess(uint32_t s) override
    {
        if (failSleep)
            throw std::runtime_error("sleep failed");
        return s;
    }
    std::atomic<bool> failLock{false}, failRx{false}, failSleep{false};
    std::atomic<int> locks{0}, unlocks{0}, rxSteps{0}, txSteps{0};
};

uint32_t Cycles(const TRF868ComDrvThread &t) { return t.ThreadStep() >> 8; }

} // namespace

TEST(LinkThread, HandsDriversOverBetweenCycles)
{
    TRF868ComDrvData data;
    TCountingDriver a(&data), b(&data);
    TRF868ComDrvThread t;
    for (int i = 0; i < 100 && t.GetThreadState() != TRF868ComDrvThread::stIdle; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(t.GetThreadState(), TRF868ComDrvThread::stIdle);

    ASSERT_TRUE(t.SetDriver(&a));
    EXPECT_EQ(t.GetThreadState(), TRF868ComDrvThread::stRun);
    EXPECT_EQ(t.GetActiveDriver(), &a);
    EXPECT_TRUE(a.ThreadHolds());
    // Switching in one call lets the old driver go and takes the new one.
    ASSERT_TRUE(t.SetDriver(&b));
    EXPECT_EQ(a.unlocks.load(), 1);
    EXPECT_FALSE(a.ThreadHolds());
    EXPECT_TRUE(b.ThreadHolds());
    ASSERT_TRUE(t.ClearDriver());
    EXPECT_EQ(t.GetThreadState(), TRF868ComDrvThread::stIdle);
    EXPECT_FALSE(b.ThreadHolds());
    EXPECT_EQ(TRF868ComDrvThread::ThreadStateText(t.GetThreadState()), QStringLiteral("state = IDLE"));
}

TEST(LinkThread, DriverThatCannotBeTakenLeavesTheThreadIdle)
{
    TRF868ComDrvData data;
    TCountingDriver bad(&data);
    bad.failLock = true;
    TRF868ComDrvThread t;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(t.SetDriver(&bad));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    EXPECT_EQ(t.GetThreadState(), TRF868ComDrvThread::stIdle);
    EXPECT_EQ(t.GetActiveDriver(), nullptr);
}

TEST(LinkThread, FailingStepsDoNotStopTheLoop)
{
    TLogCapture log;
    TRF868ComDrvData data;
    TCountingDriver d(&data);
    d.failRx = true;
    TRF868ComDrvThread t;
    ASSERT_TRUE(t.SetDriver(&d));
    // Waits up to a deadline rather than a fixed time: a loaded machine may run few cycles in 100 ms.
    const auto waitFor = [](auto pred, int ms) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!pred() && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return pred();
    };
    const int tx0 = d.txSteps.load();
    EXPECT_TRUE(waitFor([&] { return d.txSteps.load() - tx0 > 5; }, 3000)); // the later steps still run
    // Each failure is logged with the step's name and the exception's text.
    EXPECT_TRUE(log.Texts("fendral.link").contains("DrvRxProcess failed: read failed"));

    // A failing sleep step makes each cycle sleep 100 ms: three cycles take at least 200 ms.
    d.failSleep = true;
    const uint32_t first = Cycles(t);
    ASSERT_TRUE(waitFor([&] { return Cycles(t) > first; }, 3000));
    const uint32_t c0 = Cycles(t);
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(waitFor([&] { return Cycles(t) >= c0 + 3; }, 5000));
    EXPECT_GE(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(200));
    EXPECT_TRUE(t.ClearDriver());
}

TEST(LinkThread, TerminateLetsTheDriverGoAndEnds)
{
    TRF868ComDrvData data;
    TCountingDriver d(&data);
    auto t = std::make_unique<TRF868ComDrvThread>();
    ASSERT_TRUE(t->SetDriver(&d));
    t->Terminate();
    EXPECT_EQ(t->GetActiveDriver(), nullptr); // nothing is handed out once terminating
    EXPECT_TRUE(t->WaitTerminated(100));
    EXPECT_EQ(t->GetThreadState(), TRF868ComDrvThread::stTerminated);
    EXPECT_EQ(d.unlocks.load(), 1);
    EXPECT_FALSE(d.ThreadHolds());
    t.reset();
}

TEST(LinkThread, DriverClockAdvancesBySleepsAndPauses)
{
    TRF868ComDrvData data;
    TRF868ComDrv drv(&data, 0);
    drv.DrvLock();
    uint32_t slept = 0;
    uint32_t last = 0;
    for (int i = 0; i < 4; ++i)
        last = TRF868ComDrvThread::RunDriverCycle(drv, last, 5, [&](uint32_t ms) { slept += ms; });
    EXPECT_EQ(slept, 20u);
    EXPECT_EQ(data.LockTime, 15u); // the last sleep is counted at the next wake-up
    EXPECT_EQ(data.Loops >> 8, 4u);
    drv.DrvUnlock();
}
