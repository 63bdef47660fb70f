#include "link/DriverThread.h"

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

template <typename F> bool Guarded(F &&f)
{
    try {
        f();
        return true;
    } catch (...) {
        return false; // a failing step is skipped; the cycle goes on
    }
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

uint32_t TRF868ComDrvThread::RunDriverCycle(TRF868ComDrv &drv, uint32_t lastSleep, uint16_t sleepTime,
                                            const TSleeper &sleeper, std::atomic<uint32_t> *step)
{
    SetLowByte(step, 0x20);
    Guarded([&] { drv.DrvWakeUpProcess(lastSleep); });
    SleepPauses(drv, sleeper);
    SetLowByte(step, 0x30);
    Guarded([&] { drv.DrvRxProcess(); });
    SleepPauses(drv, sleeper);
    SetLowByte(step, 0x40);
    Guarded([&] { drv.DrvDataProcess(); });
    SleepPauses(drv, sleeper);
    SetLowByte(step, 0x50);
    Guarded([&] { drv.DrvTxProcess(); });
    SleepPauses(drv, sleeper);
    SetLowByte(step, 0x90);
    bool sync = false;
    Guarded([&] { sync = drv.DrvSyncRequest(); });
    if (sync) {
        SetLowByte(step, 0x91);
        Guarded([&] { drv.DrvSyncProcess(); });
        SleepPauses(drv, sleeper);
    }
    SetLowByte(step, 0xF0);
    uint32_t s = 0;
    if (Guarded([&] { s = drv.DrvSleepProcess(sleepTime); })) {
        if (s == 0)
            s = 1;
        SetLowByte(step, 0xF1);
    } else {
        SetLowByte(step, 0xFE);
        s = 100;
    }
    sleeper(s);
    SetLowByte(step, 0xFF);
    return s;
}

void TRF868ComDrvThread::Execute()
{
    FThreadStep.store(1, std::memory_order_release);
    uint32_t lastSleep = 0;
    const TSleeper sleeper = [this](uint32_t ms) { Sleep(ms); };
    for (;;) {
        FThreadStep.fetch_add(256, std::memory_order_acq_rel);
        if (FTerminate.load(std::memory_order_acquire))
            NewActiveDriver.store(nullptr, std::memory_order_release);
        TRF868ComDrv *want = NewActiveDriver.load(std::memory_order_acquire);
        TRF868ComDrv *held = ActiveDriver.load(std::memory_order_acquire);
        if (held != want) {
            if (held) {
                SetPhase(2);
                Guarded([&] { held->DrvUnlock(); });
                SleepPauses(*held, [](uint32_t) {});
                ActiveDriver.store(nullptr, std::memory_order_release);
            }
            if (want) {
                SetPhase(3);
                bool ok = false;
                Guarded([&] { ok = want->DrvLock(); });
                if (ok)
                    ActiveDriver.store(want, std::memory_order_release);
            }
            lastSleep = 0;
        }
        held = ActiveDriver.load(std::memory_order_acquire);
        if (held) {
            lastSleep = RunDriverCycle(*held, lastSleep, SleepTime.load(), sleeper, &FThreadStep);
        } else {
            SetPhase(0x10);
            uint16_t st = SleepTime.load();
            if (st == 0)
                SleepTime.store(st = 5);
            Sleep(uint32_t(st) * 10);
            SetPhase(0x1F);
        }
        if (FTerminate.load(std::memory_order_acquire) && !ActiveDriver.load(std::memory_order_acquire))
            break;
    }
    SetPhase(0);
}

int TRF868ComDrvThread::GetThreadState() const
{
    const uint32_t step = FThreadStep.load(std::memory_order_acquire);
    TRF868ComDrv *held = ActiveDriver.load(std::memory_order_acquire);
    if (FTerminate.load(std::memory_order_acquire))
        return (!held && (step & 0xFF) == 0) ? stTerminated : stGoTerminate;
    if (step == 0 || step == 1)
        return stInit;
    if (held != NewActiveDriver.load(std::memory_order_acquire))
        return stSetting;
    return held ? stRun : stIdle;
}

QString TRF868ComDrvThread::ThreadStateText(int state)
{
    switch (state) {
    case stTerminated: return QStringLiteral("state = TERMINATED");
    case stGoTerminate: return QStringLiteral("state = GOTERMINATE");
    case stInit: return QStringLiteral("state = INIT");
    case stSetting: return QStringLiteral("state = SETTING");
    case stRun: return QStringLiteral("state = RUN");
    case stIdle: return QStringLiteral("state = IDLE");
    default: return QStringLiteral("state = UNKNOWN");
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
