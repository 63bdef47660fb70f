#include "link/DriverThread.h"

#include "base/GuardEvent.h"
#include "base/LogCategories.h"

#include <algorithm>
#include <chrono>

namespace {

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

TRF868ComDrvThread::TRF868ComDrvThread()
{
    worker = std::thread([this] { Execute(); });
}

TRF868ComDrvThread::~TRF868ComDrvThread()
{
    Terminate();
    if (worker.joinable())
        worker.join();
}

void TRF868ComDrvThread::SetPhase(uint32_t phase) { SetLowByte(&FThreadStep, phase); }

void TRF868ComDrvThread::Sleep(uint32_t ms)
{
    std::unique_lock<std::mutex> lk(sleepMutex);
    sleepCv.wait_for(lk, std::chrono::milliseconds(ms), [this] { return FTerminate.load(); });
}

void TRF868ComDrvThread::WakeUp()
{
    {
        std::lock_guard<std::mutex> lk(sleepMutex);
        wakeUp_ = true;
    }
    sleepCv.notify_all();
}

uint32_t TRF868ComDrvThread::CycleSleep(uint32_t ms)
{
    const auto start = std::chrono::steady_clock::now();
    {
        std::unique_lock<std::mutex> lk(sleepMutex);
        sleepCv.wait_for(lk, std::chrono::milliseconds(ms), [this] { return wakeUp_ || FTerminate.load(); });
        wakeUp_ = false;
    }
    // The driver clock counts whole milliseconds of sleep; what a short sleep leaves over is
    // carried to the next, so that waking early neither speeds the clock up nor stops it.
    sleptRestUs_ +=
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    const int64_t whole = std::min<int64_t>(sleptRestUs_ / 1000, ms);
    sleptRestUs_ = std::min<int64_t>(sleptRestUs_ - whole * 1000, 999);
    return uint32_t(whole);
}

uint32_t TRF868ComDrvThread::RunDriverCycle(TRF868ComDrv &drv, uint32_t lastSleep, uint16_t sleepTime,
                                            const TSleeper &sleeper, std::atomic<uint32_t> *step,
                                            const TCycleSleeper &cycleSleeper)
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
    if (cycleSleeper) {
        // A frame held back only by the line time of what this cycle wrote leaves as soon as
        // that has passed.
        uint32_t held = 0;
        GuardEvent(lcLink(), "DataHeldBackMs", [&] { held = drv.DataHeldBackMs(); });
        if (held > 0 && held < s)
            s = held;
        s = cycleSleeper(s);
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
    const TCycleSleeper cycleSleeper = [this](uint32_t ms) { return CycleSleep(ms); };
    for (;;) {
        FThreadStep.fetch_add(kStepCycle, std::memory_order_acq_rel);
        if (FTerminate.load(std::memory_order_acquire))
            NewActiveDriver.store(nullptr, std::memory_order_release);
        TRF868ComDrv *want = NewActiveDriver.load(std::memory_order_acquire);
        TRF868ComDrv *held = ActiveDriver.load(std::memory_order_acquire);
        if (held != want) {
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
        }
        held = ActiveDriver.load(std::memory_order_acquire);
        if (held) {
            lastSleep = RunDriverCycle(*held, lastSleep, SleepTime.load(), sleeper, &FThreadStep, cycleSleeper);
        } else {
            SetPhase(phIdleSleep);
            uint16_t st = SleepTime.load();
            if (st == 0)
                SleepTime.store(st = 5);
            Sleep(uint32_t(st) * 10);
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
    NewActiveDriver.store(nDriver, std::memory_order_release);
    for (int i = 0; i < 100; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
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
    NewActiveDriver.store(nullptr, std::memory_order_release);
    for (int i = 0; i < 100; ++i) {
        const int st = GetThreadState();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (st == stIdle)
            return true;
    }
    return false;
}

TRF868ComDrv *TRF868ComDrvThread::GetActiveDriver() const
{
    if (FTerminate.load(std::memory_order_acquire))
        return nullptr;
    return ActiveDriver.load(std::memory_order_acquire);
}

void TRF868ComDrvThread::Terminate()
{
    {
        std::lock_guard<std::mutex> lk(sleepMutex);
        FTerminate.store(true, std::memory_order_release);
    }
    sleepCv.notify_all();
}

bool TRF868ComDrvThread::WaitTerminated(int tries)
{
    for (int i = 0; i < tries; ++i) {
        if (GetThreadState() == stTerminated)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const bool ended = GetThreadState() == stTerminated;
    if (ended && worker.joinable())
        worker.join();
    return ended;
}
