// The driver worker thread: hand-over, failing drivers and steps, termination, and the sleep of a
// quiet driver (until its descriptor has bytes or the window side wakes the thread). The threads
// run on a manual clock: every time they wait for counts on it, and the tests move it only while
// the threads wait on it, so that what a cycle does and when is the same however loaded the
// machine is.
#include "link/DriverThread.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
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
    void DrvTxProcess() override
    {
        txSteps++;
        if (pauseMs)
            SetStepAndPause(stepTxReturn, pauseMs.exchange(0));
    }
    uint32_t DrvSleepProcess(uint32_t s) override
    {
        if (failSleep)
            throw std::runtime_error("sleep failed");
        return s;
    }
    std::atomic<bool> failLock{false}, failRx{false}, failSleep{false};
    std::atomic<uint32_t> pauseMs{0}; // a pause the next send step asks for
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
        q.dueMs = dueMs.load();
        return q;
    }
    void Send() { EXPECT_EQ(write(fds[1], "x", 1), 1); }
    int fds[2] = {-1, -1};
    std::atomic<int> received{0};
    std::atomic<int32_t> dueMs{-1}; // the time the driver waits for; -1 none
};

template <typename P>
bool WaitUntil(P pred, int hangMs = 20000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(hangMs);
    while (!pred() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return pred();
}

uint32_t LockTimeOf(const TRF868ComDrvData &data)
{
    std::lock_guard<std::recursive_mutex> g(data.Lock);
    return data.LockTime;
}

int64_t Ms(const TManualDriverClock &clock) { return clock.NowUs() / 1000; }

// Runs one of the window side's waits (SetDriver, ClearDriver, WaitTerminated), which count on
// the thread's clock, on a thread of its own, and moves the clock on by stepMs whenever the
// waits parked on it number `waits` (the driver thread's and this one): each step then finds
// both having done what they do at that time. The window side's wait ends by itself after its
// hundred looks, so this ends too.
template <typename F>
auto Stepping(TManualDriverClock &clock, int waits, uint32_t stepMs, F call)
{
    auto done = std::async(std::launch::async, call);
    while (done.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        if (clock.WaitParked(waits, 20))
            clock.Advance(stepMs);
    return done.get();
}

} // namespace

TEST(LinkThread, HandsDriversOverBetweenCycles)
{
    TRF868ComDrvData data;
    TCountingDriver a(&data), b(&data);
    TManualDriverClock clock;
    TRF868ComDrvThread t(&clock);
    ASSERT_TRUE(clock.WaitParked(1)); // started, and asleep without a driver
    EXPECT_EQ(t.GetThreadState(), TRF868ComDrvThread::stIdle);

    ASSERT_TRUE(Stepping(clock, 2, 10, [&] { return t.SetDriver(&a); }));
    EXPECT_EQ(t.GetThreadState(), TRF868ComDrvThread::stRun);
    EXPECT_EQ(t.GetActiveDriver(), &a);
    EXPECT_TRUE(a.ThreadHolds());
    // Switching in one call lets the old driver go and takes the new one.
    ASSERT_TRUE(Stepping(clock, 2, 10, [&] { return t.SetDriver(&b); }));
    EXPECT_EQ(a.unlocks.load(), 1);
    EXPECT_FALSE(a.ThreadHolds());
    EXPECT_TRUE(b.ThreadHolds());
    ASSERT_TRUE(Stepping(clock, 2, 10, [&] { return t.ClearDriver(); }));
    EXPECT_EQ(t.GetThreadState(), TRF868ComDrvThread::stIdle);
    EXPECT_FALSE(b.ThreadHolds());
    EXPECT_EQ(TRF868ComDrvThread::ThreadStateText(t.GetThreadState()), QStringLiteral("state = IDLE"));
}

// A thread without a driver is idle already: letting "the driver" go returns at once, without
// a sleep of the clock (every end of a program that never opened a link went through a 10 ms
// sleep here, twice).
TEST(LinkThread, ClearingAnIdleThreadDoesNotWait)
{
    TManualDriverClock clock;
    TRF868ComDrvThread t(&clock);
    ASSERT_TRUE(clock.WaitParked(1)); // started, and asleep without a driver
    const int64_t before = clock.NowUs();
    auto cleared = std::async(std::launch::async, [&] { return t.ClearDriver(); });
    auto done = [&] { return cleared.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
    // The call either returns or sleeps on the clock beside the idle thread; only the clock can
    // end such a sleep, so one that sleeps is moved on until it returns, and the clock tells.
    ASSERT_TRUE(WaitUntil([&] { return done() || clock.Parked() >= 2; }));
    while (!done()) {
        clock.Advance(10);
        ASSERT_TRUE(WaitUntil([&] { return done() || clock.Parked() >= 2; }));
    }
    EXPECT_TRUE(cleared.get());
    EXPECT_EQ(clock.NowUs(), before);
    EXPECT_EQ(t.GetThreadState(), TRF868ComDrvThread::stIdle);
}

TEST(LinkThread, DriverThatCannotBeTakenLeavesTheThreadIdle)
{
    TRF868ComDrvData data;
    TCountingDriver bad(&data);
    bad.failLock = true;
    TManualDriverClock clock;
    TRF868ComDrvThread t(&clock);
    ASSERT_TRUE(clock.WaitParked(1));
    // The window side gives up after its hundred looks 10 ms apart.
    EXPECT_FALSE(Stepping(clock, 2, 10, [&] { return t.SetDriver(&bad); }));
    EXPECT_EQ(Ms(clock), 1000);
    // Meanwhile the thread tried again after each pause of 10 ms (at 0, 10 .. 990 ms, and at
    // 1000 ms when it looked before the request was withdrawn), not over and over without one.
    EXPECT_GE(bad.lockTries.load(), 100);
    EXPECT_LE(bad.lockTries.load(), 101);
    // The request is withdrawn: the thread settles idle and tries no more.
    ASSERT_TRUE(clock.WaitParked(1));
    const int tries = bad.lockTries.load();
    clock.Advance(1000);
    ASSERT_TRUE(clock.WaitParked(1));
    EXPECT_EQ(bad.lockTries.load(), tries);
    EXPECT_EQ(t.GetThreadState(), TRF868ComDrvThread::stIdle);
    EXPECT_EQ(t.GetActiveDriver(), nullptr);
}

TEST(LinkThread, AQuietDriverSleepsUntilItsTransceiverSendsOrTheThreadIsWoken)
{
    TRF868ComDrvData data;
    TQuietDriver d(&data);
    ASSERT_GE(d.fds[0], 0);
    TManualDriverClock clock;
    auto t = std::make_unique<TRF868ComDrvThread>(&clock);
    ASSERT_TRUE(Stepping(clock, 2, 10, [&] { return t->SetDriver(&d); }));
    ASSERT_TRUE(clock.WaitParked(1));

    // The window side's wake-up (a frame handed to the driver) runs one cycle, which counts the
    // time slept so far on the driver clock.
    const int rx0 = d.rxSteps.load();
    const uint32_t slept = uint32_t(Ms(clock));
    t->WakeUp();
    ASSERT_TRUE(WaitUntil([&] { return d.rxSteps.load() > rx0; }));
    ASSERT_TRUE(clock.WaitParked(1));
    EXPECT_EQ(d.rxSteps.load(), rx0 + 1);
    EXPECT_EQ(LockTimeOf(data), slept);

    // Asleep: no cycle runs while nothing comes, however long (not one every 5 ms).
    const uint32_t c0 = Cycles(*t);
    const uint32_t clock0 = LockTimeOf(data);
    clock.Advance(300);
    ASSERT_TRUE(clock.WaitParked(1));
    EXPECT_EQ(Cycles(*t), c0);
    // A byte from the transceiver is read at once, and the driver clock counts the whole sleep.
    d.Send();
    ASSERT_TRUE(WaitUntil([&] { return d.received.load() == 1; }));
    ASSERT_TRUE(clock.WaitParked(1));
    EXPECT_EQ(Cycles(*t), c0 + 1);
    EXPECT_EQ(LockTimeOf(data) - clock0, 300u);

    // A time the driver waits for ends the sleep when it comes, and not before.
    d.dueMs = 50;
    t->WakeUp(); // the next sleep asks the driver again
    ASSERT_TRUE(WaitUntil([&] { return Cycles(*t) == c0 + 2; }));
    ASSERT_TRUE(clock.WaitParked(1));
    clock.Advance(49);
    ASSERT_TRUE(clock.WaitParked(1));
    EXPECT_EQ(Cycles(*t), c0 + 2);
    clock.Advance(1);
    ASSERT_TRUE(clock.WaitParked(1));
    EXPECT_EQ(Cycles(*t), c0 + 3);
    EXPECT_EQ(LockTimeOf(data) - clock0, 350u);
    d.dueMs = -1;

    // Letting the driver go and ending the thread do not wait for the sleep's end (this one has
    // none): the window side sees the thread idle at its first or second look.
    const int64_t before = Ms(clock);
    EXPECT_TRUE(Stepping(clock, 2, 10, [&] { return t->ClearDriver(); }));
    EXPECT_LE(Ms(clock) - before, 20);
    EXPECT_EQ(d.unlocks.load(), 1);
    ASSERT_TRUE(Stepping(clock, 2, 10, [&] { return t->SetDriver(&d); }));
    ASSERT_TRUE(clock.WaitParked(1));
    t.reset(); // no time passes on the clock: the end wakes the thread
    EXPECT_FALSE(d.ThreadHolds());
}

TEST(LinkThread, FailingStepsDoNotStopTheLoop)
{
    TLogCapture log;
    TRF868ComDrvData data;
    TCountingDriver d(&data);
    d.failRx = true;
    TManualDriverClock clock;
    TRF868ComDrvThread t(&clock);
    ASSERT_TRUE(Stepping(clock, 2, 5, [&] { return t.SetDriver(&d); }));
    ASSERT_TRUE(clock.WaitParked(1));
    // Each cycle sleeps its 5 ms, and the steps after the failing one still run in each.
    const int tx0 = d.txSteps.load();
    const uint32_t clock0 = LockTimeOf(data);
    for (int i = 0; i < 6; ++i) {
        clock.Advance(5);
        ASSERT_TRUE(clock.WaitParked(1));
    }
    EXPECT_EQ(d.txSteps.load() - tx0, 6);
    EXPECT_EQ(LockTimeOf(data) - clock0, 30u);
    // Each failure is logged with the step's name and the exception's text.
    EXPECT_TRUE(log.Texts("fendral.link").contains("DrvRxProcess failed: read failed"));

    // A failing sleep step makes the cycle sleep 100 ms.
    d.failSleep = true;
    clock.Advance(5); // the cycle that fails
    ASSERT_TRUE(clock.WaitParked(1));
    const uint32_t c0 = Cycles(t);
    const uint32_t clock1 = LockTimeOf(data);
    clock.Advance(99);
    ASSERT_TRUE(clock.WaitParked(1));
    EXPECT_EQ(Cycles(t), c0);
    clock.Advance(1);
    ASSERT_TRUE(clock.WaitParked(1));
    EXPECT_EQ(Cycles(t), c0 + 1);
    EXPECT_EQ(LockTimeOf(data) - clock1, 100u);
    EXPECT_TRUE(Stepping(clock, 2, 10, [&] { return t.ClearDriver(); }));
}

// A pause a step asks for is slept in full (a wake-up does not cut it short) and counted on the
// driver clock; only the thread's end ends it early.
TEST(LinkThread, PausesAreSleptInFullUntilTheThreadEnds)
{
    TRF868ComDrvData data;
    TCountingDriver d(&data);
    TManualDriverClock clock;
    auto t = std::make_unique<TRF868ComDrvThread>(&clock);
    ASSERT_TRUE(Stepping(clock, 2, 5, [&] { return t->SetDriver(&d); }));
    ASSERT_TRUE(clock.WaitParked(1));
    d.pauseMs = 200;
    const int tx0 = d.txSteps.load();
    clock.Advance(5); // the cycle whose send step asks for the pause
    ASSERT_TRUE(WaitUntil([&] { return d.txSteps.load() == tx0 + 1; }));
    ASSERT_TRUE(clock.WaitParked(1));
    const uint32_t c0 = Cycles(*t);
    const uint32_t clock0 = LockTimeOf(data);
    t->WakeUp(); // a frame handed over meanwhile
    clock.Advance(199);
    ASSERT_TRUE(clock.WaitParked(1));
    EXPECT_EQ(Cycles(*t), c0);
    EXPECT_EQ(d.txSteps.load(), tx0 + 1);
    // Once the pause is over the cycle ends, and the wake-up starts the next one at once.
    clock.Advance(1);
    ASSERT_TRUE(clock.WaitParked(1));
    EXPECT_EQ(Cycles(*t), c0 + 1);
    EXPECT_EQ(d.txSteps.load(), tx0 + 2);
    EXPECT_EQ(LockTimeOf(data) - clock0, 200u);

    // The thread's end cuts a pause short: it does not wait for the pause's 1000 ms.
    d.pauseMs = 1000;
    clock.Advance(5);
    ASSERT_TRUE(WaitUntil([&] { return d.txSteps.load() == tx0 + 3; }));
    ASSERT_TRUE(clock.WaitParked(1));
    const int64_t before = Ms(clock);
    t->Terminate();
    ASSERT_TRUE(WaitUntil([&] { return t->GetThreadState() == TRF868ComDrvThread::stTerminated; }));
    EXPECT_EQ(Ms(clock), before);
    EXPECT_TRUE(t->WaitTerminated(100)); // ended: no look waits
    EXPECT_EQ(d.unlocks.load(), 1);
    t.reset();
}

// The end of the program waits for the driver thread, which ends within microseconds of being
// told: the wait looks again after a millisecond of the clock, not after ten.
TEST(LinkThread, AnEndingThreadIsWaitedForByTheMillisecond)
{
    TManualDriverClock clock;
    auto t = std::make_unique<TRF868ComDrvThread>(&clock);
    ASSERT_TRUE(clock.WaitParked(1)); // started, and asleep without a driver
    const int64_t before = clock.NowUs();
    // The wait starts before the end is told: its first look finds the thread running, and it
    // sleeps on the clock beside the idle thread.
    auto ended = std::async(std::launch::async, [&] { return t->WaitTerminated(100); });
    ASSERT_TRUE(clock.WaitParked(2));
    t->Terminate();
    ASSERT_TRUE(WaitUntil([&] { return t->GetThreadState() == TRF868ComDrvThread::stTerminated; }));
    // The clock moves a millisecond at a time; after each step the wait either ends or sleeps
    // on the clock again (the ended thread no longer does), so the clock tells how long it took.
    auto done = [&] { return ended.wait_for(std::chrono::seconds(0)) == std::future_status::ready; };
    while (!done()) {
        clock.Advance(1);
        ASSERT_TRUE(WaitUntil([&] { return done() || clock.Parked() >= 1; }));
    }
    EXPECT_TRUE(ended.get());
    EXPECT_EQ(clock.NowUs() - before, 1000);
}

TEST(LinkThread, TerminateLetsTheDriverGoAndEnds)
{
    TRF868ComDrvData data;
    TCountingDriver d(&data);
    TManualDriverClock clock;
    auto t = std::make_unique<TRF868ComDrvThread>(&clock);
    ASSERT_TRUE(Stepping(clock, 2, 10, [&] { return t->SetDriver(&d); }));
    t->Terminate();
    EXPECT_EQ(t->GetActiveDriver(), nullptr); // nothing is handed out once terminating
    // The thread ends without waiting for its clock.
    ASSERT_TRUE(WaitUntil([&] { return t->GetThreadState() == TRF868ComDrvThread::stTerminated; }));
    EXPECT_EQ(Ms(clock), 10);            // as SetDriver left it
    EXPECT_TRUE(t->WaitTerminated(100)); // ended: no look waits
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
