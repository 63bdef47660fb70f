// The driver worker thread: hand-over, failing drivers and steps, termination, and the sleep of a
// quiet driver (until its descriptor has bytes or the window side wakes the thread).
#include "link/DriverThread.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

// A driver for exercising the thread: it counts its steps and can be told to fail.
class TCountingDriver : public TRF868ComDrv {
public:
    explicit TCountingDriver(TRF868ComDrvData *d) : TRF868ComDrv(d, 0) {}
    bool DrvLock() override
    {
        lockTries++;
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
    std::atomic<int> locks{0}, unlocks{0}, rxSteps{0}, txSteps{0}, lockTries{0};
};

uint32_t Cycles(const TRF868ComDrvThread &t) { return t.ThreadStep() >> 8; }

// A driver whose transceiver is a pipe: quiet while nothing is to be read, as an open link at
// rest is; its receive step takes what the pipe holds.
class TQuietDriver : public TCountingDriver {
public:
    explicit TQuietDriver(TRF868ComDrvData *d) : TCountingDriver(d)
    {
        if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0)
            fds[0] = fds[1] = -1;
    }
    ~TQuietDriver() override
    {
        for (int fd : fds)
            if (fd >= 0)
                close(fd);
    }
    void DrvRxProcess() override
    {
        TCountingDriver::DrvRxProcess();
        char buf[16];
        ssize_t n = 0;
        while ((n = read(fds[0], buf, sizeof buf)) > 0)
            received += int(n);
    }
    TQuiet QuietWait() const override
    {
        TQuiet q;
        q.quiet = true;
        q.fd = fds[0];
        return q;
    }
    void Send() { EXPECT_EQ(write(fds[1], "x", 1), 1); }
    int fds[2] = {-1, -1};
    std::atomic<int> received{0};
};

template <typename P>
bool WaitUntil(P pred, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!pred() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return pred();
}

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
    // Meanwhile the thread tried again after short pauses, not over and over without one.
    EXPECT_GE(bad.lockTries.load(), 2);
    EXPECT_LT(bad.lockTries.load(), 300);
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    EXPECT_EQ(t.GetThreadState(), TRF868ComDrvThread::stIdle);
    EXPECT_EQ(t.GetActiveDriver(), nullptr);
}

TEST(LinkThread, AQuietDriverSleepsUntilItsTransceiverSendsOrTheThreadIsWoken)
{
    TRF868ComDrvData data;
    TQuietDriver d(&data);
    ASSERT_GE(d.fds[0], 0);
    auto t = std::make_unique<TRF868ComDrvThread>();
    ASSERT_TRUE(t->SetDriver(&d));
    // Asleep: no cycle runs while nothing comes (not one every 5 ms).
    ASSERT_TRUE(WaitUntil([&] { return d.rxSteps.load() > 0; }, 2000));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const uint32_t c0 = Cycles(*t);
    const uint32_t clock0 = [&] {
        std::lock_guard<std::recursive_mutex> g(data.Lock);
        return data.LockTime;
    }();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_LE(Cycles(*t), c0 + 1);

    // A byte from the transceiver is read at once, and the driver clock counts the whole sleep.
    d.Send();
    ASSERT_TRUE(WaitUntil([&] { return d.received.load() == 1; }, 2000));
    {
        std::lock_guard<std::recursive_mutex> g(data.Lock);
        EXPECT_GE(data.LockTime - clock0, 250u);
    }
    // The window side's wake-up (a frame handed to the driver) runs a cycle.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const int rx = d.rxSteps.load();
    t->WakeUp();
    EXPECT_TRUE(WaitUntil([&] { return d.rxSteps.load() > rx; }, 2000));

    // Letting the driver go and ending the thread do not wait for the sleep's end.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(t->ClearDriver());
    EXPECT_EQ(d.unlocks.load(), 1);
    ASSERT_TRUE(t->SetDriver(&d));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    t.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));
    EXPECT_FALSE(d.ThreadHolds());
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
