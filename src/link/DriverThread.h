// The program's only worker thread: it runs the steps of one transceiver driver in a short
// cycle while the driver has work, so that reading, checking, answering and writing never wait
// for the window side. While the driver is quiet (TRF868ComDrv::QuietWait) and while it has no
// driver, the thread sleeps until the transceiver sends (its descriptor becomes readable), the
// window side wakes it (WakeUp: a frame to send, an open or close, a driver handed over) or a
// time the driver waits for has come.
// Every sleep and wait of the thread, and the waits of SetDriver, ClearDriver and
// WaitTerminated, count on the clock it is made with (DriverClock.h).
// The window side hands drivers over through NewActiveDriver; the thread takes and lets go of a
// driver only between cycles.
#pragma once

#include "link/Driver.h"
#include "link/DriverClock.h"

#include <QString>
#include <atomic>
#include <functional>
#include <thread>

class TRF868ComDrvThread {
public:
    enum : int { stTerminated = -2, stGoTerminate = -1, stInit = 0, stIdle = 1, stSetting = 2, stRun = 3 };
    // The thread's step word (ThreadStep): the cycle count above the low byte (kStepCycle a
    // cycle), and in the low byte the phase the thread is in.
    enum : uint32_t {
        phEnded = 0x00, // the thread has left its loop (or has not started)
        phStarted = 0x01,
        phUnlock = 0x02,    // letting the old driver go
        phLock = 0x03,      // taking the new driver
        phIdleSleep = 0x10, // no driver: sleeping
        phIdleAwake = 0x1F,
        phWakeUp = 0x20, // the driver's steps, in cycle order
        phRx = 0x30,
        phData = 0x40,
        phTx = 0x50,
        phSyncRequest = 0x90,
        phSync = 0x91,
        phSleepStep = 0xF0,
        phSleepStepDone = 0xF1,
        phSleepStepFailed = 0xFE,
        phCycleEnd = 0xFF
    };

    // Starts the thread at once, on the given clock (null: the clock in force, DriverClock()),
    // which must outlive it.
    explicit TRF868ComDrvThread(TDriverClock *clock = nullptr);
    // Asks the thread to end, waits for it and joins it.
    ~TRF868ComDrvThread();
    TRF868ComDrvThread(const TRF868ComDrvThread &) = delete;
    TRF868ComDrvThread &operator=(const TRF868ComDrvThread &) = delete;

    int GetThreadState() const;
    static QString ThreadStateText(int state);
    // Hands the driver over and waits (up to 100 × 10 ms of the clock) until the thread runs it.
    bool SetDriver(TRF868ComDrv *nDriver);
    // Lets the driver go and waits (up to 100 × 10 ms of the clock) until the thread is idle; at
    // once when it is idle already.
    bool ClearDriver();
    // The non-waiting form: the change takes effect at the start of the next cycle.
    void RequestDriver(TRF868ComDrv *nDriver)
    {
        NewActiveDriver.store(nDriver, std::memory_order_release);
        WakeUp();
    }
    TRF868ComDrv *GetActiveDriver() const;
    bool IsActive() const { return GetThreadState() == stSetting; }
    void Terminate();
    bool Terminated() const { return FTerminate.load(std::memory_order_acquire); }
    // Waits for the thread's end (up to tries × 10 ms of the clock) and joins it when it has ended.
    bool WaitTerminated(int tries);
    uint32_t ThreadStep() const { return FThreadStep.load(std::memory_order_acquire); }
    // Ends the sleep between two cycles at once, so that a frame handed to the driver leaves
    // now rather than at the next cycle (the pauses a step asks for are slept in full).
    void WakeUp();
    // Cycles run so far (a quiet driver's thread counts none while it sleeps).
    uint32_t Cycles() const { return FThreadStep.load(std::memory_order_acquire) / kStepCycle; }
    std::atomic<uint16_t> SleepTime{5};

    // One cycle of a driver's steps, each in its own guard; pauses a step asks for are slept
    // with `sleeper` and added to the driver clock. Returns the length of the cycle's sleep.
    // The thread and tests (with a virtual sleeper) run the same cycle.
    using TSleeper = std::function<void(uint32_t ms)>;
    // The sleep at the end of a cycle, when it may end early: returns the milliseconds that
    // passed, which the driver clock is moved on by. With a quiet driver (quiet.quiet) it sleeps
    // until woken, until quiet.fd is readable or for quiet.dueMs (-1: no limit) instead of ms.
    using TCycleSleeper = std::function<uint32_t(uint32_t ms, const TRF868ComDrv::TQuiet &quiet)>;
    // stepsDone, when given, runs after the steps and before the sleep.
    static uint32_t RunDriverCycle(TRF868ComDrv &drv, uint32_t lastSleep, uint16_t sleepTime, const TSleeper &sleeper,
                                   std::atomic<uint32_t> *step = nullptr, const TCycleSleeper &cycleSleeper = nullptr,
                                   const std::function<void()> &stepsDone = nullptr);

private:
    void Execute();
    void SetPhase(uint32_t phase);
    void Sleep(uint32_t ms);
    uint32_t CycleSleep(uint32_t ms, const TRF868ComDrv::TQuiet &quiet);
    // Waits on the wake-up descriptor (and fd when >= 0) for up to ms (-1: no limit); true when
    // fd reported a hang-up or error rather than bytes.
    bool WaitWake(int ms, int fd);

    TDriverClock &clock_;
    std::atomic<TRF868ComDrv *> ActiveDriver{nullptr};
    std::atomic<TRF868ComDrv *> NewActiveDriver{nullptr};
    std::atomic<uint32_t> FThreadStep{0};
    std::atomic<bool> FTerminate{false};
    int64_t sleptRestUs_ = 0; // the part of a millisecond the last cycle sleeps left over
    // Written by WakeUp and Terminate, read by the thread's sleeps (an eventfd).
    int wakeFd_ = -1;
    // Written once by Terminate and never read: it ends the pauses (Sleep) of the thread.
    int stopFd_ = -1;
    // The descriptor reported a hang-up or error without bytes: until the driver or its
    // descriptor changes, quiet sleeps do not wait on it (they would return at once).
    int faultyFd_ = -1;
    std::thread worker;
};
