#include "link/DriverThread.h"

#include "base/GuardEvent.h"
#include "base/LogCategories.h"

#include <algorithm>
#include <cerrno>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace {

// Pause before taking a driver again that refused to be taken.
constexpr int kLockRetryMs = 10;

void SetLowByte(std::atomic<uint32_t> *step, uint32_t phase)
{
    if (!step)
        return;
    uint32_t v = step->load(std::memory_order_relaxed);
    while (!step->compare_exchange_weak(v, (v & ~0xFFu) | (phase & 0xFF), std::memory_order_release))
        ;
}

void SleepPauses(TRF868ComDrv &drv, const TRF868ComDrvThread::TSleeper &sleeper)
{
    const uint32_t p = drv.TakePendingPause();
    if (p) {
        sleeper(p);
        drv.AdvanceDriverClock(p);
    }
}

} // namespace

TRF868ComDrvThread::TRF868ComDrvThread(TDriverClock *clock) : clock_(clock ? *clock : DriverClock())
{
    wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0)
        qCWarning(lcLink) << "no wake-up descriptor for the driver thread: it polls instead of sleeping";
    stopFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    worker = std::thread([this] { Execute(); });
}

TRF868ComDrvThread::~TRF868ComDrvThread()
{
    Terminate();
    if (worker.joinable())
        worker.join();
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
    if (stopFd_ >= 0)
        ::close(stopFd_);
}

void TRF868ComDrvThread::SetPhase(uint32_t phase) { SetLowByte(&FThreadStep, phase); }

// Sleeps ms of the clock; only the thread's end cuts it short (a wake-up does not).
void TRF868ComDrvThread::Sleep(uint32_t ms)
{
    const int64_t end = clock_.NowUs() + int64_t(ms) * 1000;
    for (;;) {
        if (FTerminate.load(std::memory_order_acquire))
            return;
        const int64_t left = end - clock_.NowUs();
        if (left <= 0)
            return;
        const int wait = int((left + 999) / 1000);
        if (stopFd_ < 0) {
            // Without the descriptor the end is looked for between short sleeps.
            clock_.Sleep(uint32_t(std::min(wait, 5)));
            continue;
        }
        pollfd p{stopFd_, POLLIN, 0};
        if (clock_.Poll(&p, 1, wait) > 0)
            return;
    }
}

// Safe from any thread, also with the driver record locked: it only writes the descriptor.
void TRF868ComDrvThread::WakeUp()
{
    if (wakeFd_ < 0)
        return;
    const uint64_t one = 1;
    while (::write(wakeFd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
}

bool TRF868ComDrvThread::WaitWake(int ms, int fd)
{
    if (wakeFd_ < 0) {
        // Without the descriptor the thread cannot be woken: it looks again after a short sleep.
        Sleep(uint32_t(ms < 0 || ms > 5 ? 5 : ms));
        return false;
    }
    pollfd p[2] = {{wakeFd_, POLLIN, 0}, {fd, POLLIN, 0}};
    const nfds_t n = fd >= 0 ? 2 : 1;
    if (clock_.Poll(p, n, ms) < 0)
        return false; // a signal: the cycle runs and the thread sleeps again
    if (p[0].revents & POLLIN) {
        uint64_t count = 0;
        while (::read(wakeFd_, &count, sizeof count) < 0 && errno == EINTR) {
        }
    }
    return n == 2 && (p[1].revents & (POLLHUP | POLLERR | POLLNVAL)) && !(p[1].revents & POLLIN);
}

uint32_t TRF868ComDrvThread::CycleSleep(uint32_t ms, const TRF868ComDrv::TQuiet &quiet)
{
    const int64_t start = clock_.NowUs();
    if (quiet.fd < 0)
        faultyFd_ = -1; // the link has changed since
    int wait = int(ms);
    int fd = -1;
    // A quiet driver sleeps until it is needed: a byte from the transceiver, a wake from the
    // window side, or the time it waits for. A descriptor that only reports a hang-up would end
    // every such sleep at once: the cycle polls instead until the link changes.
    if (quiet.quiet && quiet.fd != faultyFd_) {
        fd = quiet.fd;
        wait = quiet.dueMs;
    }
    if (FTerminate.load(std::memory_order_acquire))
        wait = 0;
    if (WaitWake(wait, fd))
        faultyFd_ = fd;
    // The driver clock counts whole milliseconds of sleep; what a short sleep leaves over is
    // carried to the next, so that waking early neither speeds the clock up nor stops it. A
    // quiet sleep counts all the time it slept.
    sleptRestUs_ += clock_.NowUs() - start;
    const int64_t whole =
        fd >= 0 || (quiet.quiet && wait < 0) ? sleptRestUs_ / 1000 : std::min<int64_t>(sleptRestUs_ / 1000, ms);
    sleptRestUs_ = std::min<int64_t>(sleptRestUs_ - whole * 1000, 999);
    return uint32_t(whole);
}

uint32_t TRF868ComDrvThread::RunDriverCycle(TRF868ComDrv &drv, uint32_t lastSleep, uint16_t sleepTime,
                                            const TSleeper &sleeper, std::atomic<uint32_t> *step,
                                            const TCycleSleeper &cycleSleeper, const std::function<void()> &stepsDone)
{
    SetLowByte(step, phWakeUp);
    GuardEvent(lcLink(), "DrvWakeUpProcess", [&] { drv.DrvWakeUpProcess(lastSleep); });
    SleepPauses(drv, sleeper);
    SetLowByte(step, phRx);
    GuardEvent(lcLink(), "DrvRxProcess", [&] { drv.DrvRxProcess(); });
    SleepPauses(drv, sleeper);
    SetLowByte(step, phData);
    GuardEvent(lcLink(), "DrvDataProcess", [&] { drv.DrvDataProcess(); });
    SleepPauses(drv, sleeper);
    SetLowByte(step, phTx);
    GuardEvent(lcLink(), "DrvTxProcess", [&] { drv.DrvTxProcess(); });
    SleepPauses(drv, sleeper);
    SetLowByte(step, phSyncRequest);
    bool sync = false;
    GuardEvent(lcLink(), "DrvSyncRequest", [&] { sync = drv.DrvSyncRequest(); });
    if (sync) {
        SetLowByte(step, phSync);
        GuardEvent(lcLink(), "DrvSyncProcess", [&] { drv.DrvSyncProcess(); });
        SleepPauses(drv, sleeper);
    }
    SetLowByte(step, phSleepStep);
    uint32_t s = 0;
    if (GuardEvent(lcLink(), "DrvSleepProcess", [&] { s = drv.DrvSleepProcess(sleepTime); })) {
        if (s == 0)
            s = 1;
        SetLowByte(step, phSleepStepDone);
    } else {
        SetLowByte(step, phSleepStepFailed);
        s = 100;
    }
    if (stepsDone)
        stepsDone();
    if (cycleSleeper) {
        // A frame held back only by the line time of what this cycle wrote leaves as soon as
        // that has passed.
        uint32_t held = 0;
        GuardEvent(lcLink(), "DataHeldBackMs", [&] { held = drv.DataHeldBackMs(); });
        if (held > 0 && held < s)
            s = held;
        TRF868ComDrv::TQuiet quiet;
        GuardEvent(lcLink(), "QuietWait", [&] { quiet = drv.QuietWait(); });
        s = cycleSleeper(s, quiet);
    } else {
        sleeper(s);
    }
    SetLowByte(step, phCycleEnd);
    return s;
}

void TRF868ComDrvThread::Execute()
{
    FThreadStep.store(phStarted, std::memory_order_release);
    uint32_t lastSleep = 0;
    const TSleeper sleeper = [this](uint32_t ms) { Sleep(ms); };
    const TCycleSleeper cycleSleeper = [this](uint32_t ms, const TRF868ComDrv::TQuiet &quiet) {
        return CycleSleep(ms, quiet);
    };
    for (;;) {
        FThreadStep.fetch_add(kStepCycle, std::memory_order_acq_rel);
        if (FTerminate.load(std::memory_order_acquire))
            NewActiveDriver.store(nullptr, std::memory_order_release);
        TRF868ComDrv *want = NewActiveDriver.load(std::memory_order_acquire);
        TRF868ComDrv *held = ActiveDriver.load(std::memory_order_acquire);
        if (held != want) {
            faultyFd_ = -1;
            if (held) {
                SetPhase(phUnlock);
                GuardEvent(lcLink(), "DrvUnlock", [&] { held->DrvUnlock(); });
                SleepPauses(*held, [](uint32_t) {});
                ActiveDriver.store(nullptr, std::memory_order_release);
            }
            if (want) {
                SetPhase(phLock);
                bool ok = false;
                GuardEvent(lcLink(), "DrvLock", [&] { ok = want->DrvLock(); });
                if (ok)
                    ActiveDriver.store(want, std::memory_order_release);
            }
            lastSleep = 0;
            // A driver that could not be taken is tried again after a short pause (or at once
            // when the window side hands over another one), not in a busy loop.
            if (want && ActiveDriver.load(std::memory_order_acquire) != want &&
                !FTerminate.load(std::memory_order_acquire)) {
                SetPhase(phIdleSleep);
                WaitWake(kLockRetryMs, -1);
                SetPhase(phIdleAwake);
                continue;
            }
        }
        held = ActiveDriver.load(std::memory_order_acquire);
        if (held) {
            // The link's state as the window side reports it: a change the cycle makes is
            // told at once rather than found by the window side's next look.
            TDRVSTATE state0 = dstNone;
            int32_t err0 = 0;
            TRF868ComDrvData *data = held->Data();
            if (data) {
                std::lock_guard<std::recursive_mutex> g(data->Lock);
                state0 = data->DrvState;
                err0 = data->ErrCode;
            }
            lastSleep = RunDriverCycle(*held, lastSleep, SleepTime.load(), sleeper, &FThreadStep, cycleSleeper, [&] {
                if (!data)
                    return;
                std::lock_guard<std::recursive_mutex> g(data->Lock);
                if ((data->DrvState != state0 || data->ErrCode != err0) && data->OnStateChanged)
                    data->OnStateChanged();
            });
        } else {
            SetPhase(phIdleSleep);
            if (SleepTime.load() == 0)
                SleepTime.store(5);
            // Nothing to run until a driver is handed over or the thread is to end.
            if (!FTerminate.load(std::memory_order_acquire) &&
                NewActiveDriver.load(std::memory_order_acquire) == ActiveDriver.load(std::memory_order_acquire))
                WaitWake(-1, -1);
            SetPhase(phIdleAwake);
        }
        if (FTerminate.load(std::memory_order_acquire) && !ActiveDriver.load(std::memory_order_acquire))
            break;
    }
    SetPhase(phEnded);
}

int TRF868ComDrvThread::GetThreadState() const
{
    const uint32_t step = FThreadStep.load(std::memory_order_acquire);
    TRF868ComDrv *held = ActiveDriver.load(std::memory_order_acquire);
    if (FTerminate.load(std::memory_order_acquire))
        return (!held && (step & 0xFF) == phEnded) ? stTerminated : stGoTerminate;
    if (step == phEnded || step == phStarted)
        return stInit;
    if (held != NewActiveDriver.load(std::memory_order_acquire))
        return stSetting;
    return held ? stRun : stIdle;
}

QString TRF868ComDrvThread::ThreadStateText(int state)
{
    switch (state) {
    case stTerminated:
        return QStringLiteral("state = TERMINATED");
    case stGoTerminate:
        return QStringLiteral("state = GOTERMINATE");
    case stInit:
        return QStringLiteral("state = INIT");
    case stSetting:
        return QStringLiteral("state = SETTING");
    case stRun:
        return QStringLiteral("state = RUN");
    case stIdle:
        return QStringLiteral("state = IDLE");
    default:
        return QStringLiteral("state = UNKNOWN");
    }
}

bool TRF868ComDrvThread::SetDriver(TRF868ComDrv *nDriver)
{
    RequestDriver(nDriver);
    for (int i = 0; i < 100; ++i) {
        clock_.Sleep(10);
        if (GetThreadState() == stRun && ActiveDriver.load(std::memory_order_acquire) == nDriver)
            return true;
    }
    // The driver could not be taken: withdraw the request so the thread does not retry it
    // every cycle and settles idle.
    TRF868ComDrv *expected = nDriver;
    NewActiveDriver.compare_exchange_strong(expected, nullptr);
    return false;
}

bool TRF868ComDrvThread::ClearDriver()
{
    RequestDriver(nullptr);
    // Idle is no driver held and none asked for: then there is nothing to wait for, and the
    // first look comes before any sleep (a program that never opened a link ends at once).
    for (int i = 0; i < 100; ++i) {
        if (GetThreadState() == stIdle)
            return true;
        clock_.Sleep(10);
    }
    return GetThreadState() == stIdle;
}

TRF868ComDrv *TRF868ComDrvThread::GetActiveDriver() const
{
    if (FTerminate.load(std::memory_order_acquire))
        return nullptr;
    return ActiveDriver.load(std::memory_order_acquire);
}

void TRF868ComDrvThread::Terminate()
{
    FTerminate.store(true, std::memory_order_release);
    // Ends a pause (Sleep) and a sleep between cycles (WaitWake) at once.
    if (stopFd_ >= 0) {
        const uint64_t one = 1;
        while (::write(stopFd_, &one, sizeof one) < 0 && errno == EINTR) {
        }
    }
    WakeUp();
}

bool TRF868ComDrvThread::WaitTerminated(int tries)
{
    // A thread told to end ends within microseconds (its sleeps are woken): it is looked at
    // every millisecond, for up to tries × 10 ms as before, not kept waiting for a 10 ms step.
    for (int i = 0; i < tries * 10; ++i) {
        if (GetThreadState() == stTerminated)
            break;
        clock_.Sleep(1);
    }
    const bool ended = GetThreadState() == stTerminated;
    if (ended && worker.joinable())
        worker.join();
    return ended;
}
