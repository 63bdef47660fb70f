/*
 * Drives the transceiver link from the window thread while a worker thread does the driver's input
 * and output. The two sides share the record DrvData, read and written under its lock. Tick is the
 * hub: it drains frame slots, watches for silence, hands mode flags to the worker, reads the log,
 * carries a pending open or close on and reports state changes. Open and Close wait by running
 * steps themselves; BeginOpen and BeginClose only set a stage that later steps advance. After each
 * step the timer is set again by the work that is left, and the worker's notices start a step in
 * between.
 */
#include "link/CommunicationKernel.h"

#include "base/GuardEvent.h"
#include "base/Services.h"
#include "base/LogCategories.h"
#include "link/FramesNotice.h"

#include <QRandomGenerator>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

using Guard = std::lock_guard<std::recursive_mutex>;

// Clock().now() counts in days, so differences are multiplied by this to get milliseconds.
constexpr double kMsPerDay = 86400000.0;
constexpr double kDrainAfterDays = 2000 / kMsPerDay; // a slot nobody reads is drained after 2 s
constexpr int kOpenRounds = 3001;                    // × 20 ms
constexpr int kCloseRounds = 6000;                   // × 20 ms
// 3001 × 20 = 60020 ms, so the non-waiting open gives up after about the same minute as the
// waiting one. The close limit below is 120000 ms in the same way.
constexpr uint32_t kOpenTimeoutMs = kOpenRounds * 20;
constexpr uint32_t kCloseTimeoutMs = kCloseRounds * 20;
constexpr uint32_t kSwitchTimeoutMs = 1000;
constexpr int kLogLinesPerStep = 100;
constexpr int kLogTextMax = 250;
constexpr int kCfgWaitMs = 5000;

// Reads a whole string of ASCII digits; an empty string or any other character gives -1, so "3 "
// fails where "3" gives 3. Callers rely on this to try two characters first and then one. There is
// no overflow check: callers pass two characters at most.
int ParseDigits(const QString &s)
{
    if (s.isEmpty())
        return -1;
    int v = 0;
    for (QChar c : s) {
        // isDigit also accepts the digits of other scripts; the second test drops those, since
        // subtracting '0' would give them a wrong value.
        if (!c.isDigit() || c.unicode() > '9')
            return -1;
        v = v * 10 + (c.unicode() - '0');
    }
    return v;
}

} // namespace

// Builds in dependency order: worker, notice object, hooks in the record, drivers, timer. The
// timer is only prepared here; it runs once StartTimer or the work asks for it.
TRF868ComKernel::TRF868ComKernel()
{
    LastDrvSniffTimeUpdate = Clock().now();
    GuardEvent(lcLink(), "driver thread start", [&] {
        DrvThread = std::make_unique<TRF868ComDrvThread>();
        // The thread is idle within microseconds of its start: looking every tenth of a
        // millisecond (for up to 10 s, as before) spares every start of the program a sleep.
        for (int i = 0; i < 100000 && DrvThread->GetThreadState() != TRF868ComDrvThread::stIdle; ++i)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    });
    FramesNotice = std::make_unique<TFramesNotice>();
    QObject::connect(
        FramesNotice.get(), &TFramesNotice::filed, FramesNotice.get(),
        [this] {
            // Cleared before the frames are taken: a frame filed while the handlers run then
            // queues a notice of its own. Cleared afterwards, that frame could be left without
            // one.
            FramesNoticePosted = false;
            // The claimed frames first (their caller takes them), then the step for the rest
            // and for a state that changed.
            if (OnFramesReady)
                GuardEvent(lcLink(), "OnFramesReady", [&] { OnFramesReady(this); });
            if (timerWanted_)
                Tick();
        },
        Qt::QueuedConnection);
    {
        // The hooks are in the record before the drivers are created on it. The two notice hooks
        // are called on the worker thread, so they only queue a signal and do no work there.
        Guard g(DrvData.Lock);
        DrvData.OnFramesFiled = [this] { FramesFiled(); };
        DrvData.OnStateChanged = [this] { FramesFiled(); };
        DrvData.OnWake = [this] {
            if (DrvThread)
                DrvThread->WakeUp();
        };
    }
    GuardEvent(lcLink(), "driver creation", [&] { DriverAccess(-1, 1); });
    GuardEvent(lcLink(), "driver init", [&] { Driver->Init(-1); });
    GuardEvent(lcLink(), "timer set-up", [&] {
        AutomatTimer = std::make_unique<QTimer>();
        AutomatTimer->setInterval(10);
        QObject::connect(AutomatTimer.get(), &QTimer::timeout, [this] { Tick(); });
    });
    // Last, because Tick returns at once while this is false.
    TimerEnabled = true;
}

// The order matters: steps are stopped first, then the link is closed, the worker ended and
// joined, and only then are the notice object and the drivers it used destroyed.
TRF868ComKernel::~TRF868ComKernel()
{
    TimerEnabled = false;
    // Without this, KeepTicking or ScheduleTick could start the timer again during the shutdown.
    timerWanted_ = false;
    GuardEvent(lcLink(), "timer stop", [&] {
        if (AutomatTimer)
            AutomatTimer->stop();
    });
    {
        // OnWake reaches into DrvThread, which is reset below, so the hook goes first and under
        // the lock.
        Guard g(DrvData.Lock);
        DrvData.OnWake = nullptr;
    }
    GuardEvent(lcLink(), "driver close", [&] {
        if (Driver)
            Driver->Close(false);
    });
    GuardEvent(lcLink(), "driver thread end", [&] {
        if (DrvThread) {
            DrvThread->ClearDriver();
            DrvThread->Terminate();
            DrvThread->WaitTerminated(1000);
            DrvThread.reset(); // joins
        }
    });
    AutomatTimer.reset();
    // The worker has ended: no notice can come any more, and those still queued go with this.
    FramesNotice.reset();
    GuardEvent(lcLink(), "driver reset", [&] {
        if (Driver)
            Driver->Init(-1);
    });
    GuardEvent(lcLink(), "driver release", [&] { DriverAccess(-1, 2); });
}

void TRF868ComKernel::StartTimer()
{
    timerWanted_ = true;
    KeepTicking();
}

// Brings a stopped or slowly running timer to 10 ms. At the watch's pace a change made by a window
// could otherwise wait up to MonitorPeriod, 4 s by default. A timer already at 10 ms is left
// alone, because start would begin its countdown again.
void TRF868ComKernel::KeepTicking()
{
    if (timerWanted_ && AutomatTimer && (!AutomatTimer->isActive() || AutomatTimer->interval() > 10))
        AutomatTimer->start(10);
}

bool TRF868ComKernel::TimerActive() const { return AutomatTimer && AutomatTimer->isActive(); }

// Types count from 1; a number outside 1 to kFrameTypeCount is ignored.
void TRF868ComKernel::ClaimFrameType(int FT, bool claimed)
{
    if (FT >= 1 && FT <= kFrameTypeCount)
        FrameClaimed[size_t(FT)] = claimed;
}

int32_t TRF868ComKernel::TickDueMs()
{
    constexpr int32_t kBusyMs = 10;
    if (Pending != TPending::None || ComDrvStatusVisible || OnLogDataEnabled)
        return kBusyMs;
    {
        // A flag that differs from the record's copy has not been handed over yet; Tick does that
        // and the difference is gone.
        Guard g(DrvData.Lock);
        if (DrvData.GoSnifferMode != GoSnifferMode || DrvData.OnlyIdentifyDevice != OnlyIdentifyDevice ||
            DrvData.ComLogEnabled != OnLogDataEnabled)
            return kBusyMs;
    }
    // A state between two rests, or one not told yet.
    const int r = ReducedState();
    // An error counts as untold when its code differs too, the same rule by which StatusUpdate
    // decides to report.
    if (r < 0 || r != LastDrvState || (r == LINK_ERROR && ErrCode() != LastErrCode))
        return kBusyMs;
    // Only an open link is watched. Closed or in a reported error, nothing is due until the worker
    // or a window asks for a step.
    if (r != LINK_OPENED || MonitorPeriod <= 1)
        return -1;
    // With a period of 4000 and the last look 1500 ms ago this gives 2500. Overdue looks give 10,
    // a clock set back gives the period at most, and rounding up keeps the timer from firing just
    // before the look is due.
    const double due = MonitorLastTime * kMsPerDay + MonitorPeriod - Clock().now() * kMsPerDay;
    return due <= kBusyMs ? kBusyMs : due >= MonitorPeriod ? MonitorPeriod : int32_t(std::ceil(due));
}

void TRF868ComKernel::ScheduleTick()
{
    if (!timerWanted_ || !AutomatTimer)
        return;
    const int32_t ms = TickDueMs();
    if (ms < 0)
        AutomatTimer->stop();
    else if (!AutomatTimer->isActive() || AutomatTimer->interval() != ms)
        AutomatTimer->start(ms);
}

void TRF868ComKernel::WakeWorker()
{
    if (DrvThread)
        DrvThread->WakeUp();
}

// An nDrvIndex of -1 applies the action to the three drivers in turn and returns the base one.
// Type 0 only reads the pointer, 1 replaces the driver by a new one, 2 frees it, and -1 gives up
// ownership without freeing, so the caller must have fetched the pointer with type 0 before.
TRF868ComDrv *TRF868ComKernel::DriverAccess(int nDrvIndex, int type)
{
    if (nDrvIndex == -1) {
        for (int i = 0; i < 3; ++i)
            DriverAccess(i, type);
        return Driver.get();
    }
    TRF868ComDrv *current = nDrvIndex == 0   ? Driver.get()
                            : nDrvIndex == 1 ? static_cast<TRF868ComDrv *>(DrvSerial.get())
                            : nDrvIndex == 2 ? static_cast<TRF868ComDrv *>(DrvTcpIp.get())
                                             : nullptr;
    if (type == 0 || nDrvIndex < 0 || nDrvIndex > 2)
        return current;
    if (type == -1) {
        // Forget without freeing: the caller has taken it over.
        if (nDrvIndex == 0)
            (void)Driver.release();
        if (nDrvIndex == 1)
            (void)DrvSerial.release();
        if (nDrvIndex == 2)
            (void)DrvTcpIp.release();
        return nullptr;
    }
    // The worker must let go of a driver before it is freed, or it would keep a pointer to a
    // destroyed object.
    if (current && DrvThread && DrvThread->GetActiveDriver() == current)
        DrvThread->ClearDriver();
    if (nDrvIndex == 0)
        Driver.reset();
    if (nDrvIndex == 1)
        DrvSerial.reset();
    if (nDrvIndex == 2)
        DrvTcpIp.reset();
    if (type == 1) {
        if (nDrvIndex == 0)
            Driver = std::make_unique<TRF868ComDrv>(&DrvData, 0);
        if (nDrvIndex == 1)
            DrvSerial = std::make_unique<TRF868ComDrvSerial>(&DrvData, 1);
        if (nDrvIndex == 2)
            DrvTcpIp = std::make_unique<TRF868ComDrvTcpIp>(&DrvData, 2);
        // Asked again because the pointer in current belongs to the driver just freed.
        return DriverAccess(nDrvIndex, 0);
    }
    return nullptr;
}

TRF868ComDrv *TRF868ComKernel::ActiveOrBase() const
{
    // The record is the same for all drivers; the active one also runs its own frame hook
    // when a queued frame is moved into a slot.
    if (DrvThread)
        if (TRF868ComDrv *a = DrvThread->GetActiveDriver())
            return a;
    return Driver.get();
}

// ---------------------------------------------------------------- status

int TRF868ComKernel::ReducedState() const
{
    // The record's state alone does not make the link open: the worker must also be in stSetting
    // or stRun, otherwise dstOpened is reduced to closed. States on the way between two rests give
    // -1, which StatusUpdate leaves unreported.
    const TDRVSTATE s = DrvState();
    switch (s) {
    case dstOpened: {
        const int ts = DrvThread ? DrvThread->GetThreadState() : TRF868ComDrvThread::stInit;
        return (DrvThread && (ts == TRF868ComDrvThread::stSetting || ts == TRF868ComDrvThread::stRun)) ? LINK_OPENED
                                                                                                       : LINK_CLOSED;
    }
    case dstNone:
    case dstCreated:
    case dstClosed:
        return LINK_CLOSED;
    case dstError:
        return LINK_ERROR;
    default:
        return -1;
    }
}

// Reports a resting state once, when it differs from LastDrvState or when an error has a new code.
// Code that wants the next result reported even if it equals the last one sets LastDrvState to
// dstOpening first, a value no reduced state has.
void TRF868ComKernel::StatusUpdate()
{
    const int r = ReducedState();
    if (r < 0)
        return;
    const int32_t err = ErrCode();
    if (r == LastDrvState && (r != LINK_ERROR || err == LastErrCode))
        return;
    // Stored before the callbacks run: a handler that calls Opened comes back into this method and
    // must find nothing new, or it would be told again without end.
    LastDrvState = r;
    LastErrCode = err;
    // The flag the device popups read: set while the link is open.
    PublishTransceiverState(r == LINK_OPENED, LastPublishedID);
    StatusMonitor();
    if (OnStatus)
        GuardEvent(lcLink(), "OnStatus", [&] { OnStatus(this, TDRVSTATE(r), err); });
}

void TRF868ComKernel::PublishTransceiverState(bool linkOpen, int32_t transceiverID)
{
    if (linkOpen == LastPublishedOpen && transceiverID == LastPublishedID)
        return;
    // Stored before the callback for the same reason as in StatusUpdate.
    LastPublishedOpen = linkOpen;
    LastPublishedID = transceiverID;
    if (OnTransceiverState)
        GuardEvent(lcLink(), "OnTransceiverState", [&] { OnTransceiverState(this, linkOpen, transceiverID); });
}

void TRF868ComKernel::StatusMonitor()
{
    if (OnStatusMonitor)
        GuardEvent(lcLink(), "OnStatusMonitor", [&] { OnStatusMonitor(this); });
}

void TRF868ComKernel::ErrorState(int32_t err)
{
    // The base driver can set the state whichever driver is active, because they share one record.
    if (Driver)
        Driver->SetNewDrvState(dstError, err);
}

// Not a plain query: it brings the state up to date first, so OnStatus may be called from inside
// it. During a change it answers by the last resting state.
bool TRF868ComKernel::Opened()
{
    StatusUpdate();
    return LastDrvState == LINK_OPENED;
}

TDRVSTATE TRF868ComKernel::DrvState() const
{
    Guard g(DrvData.Lock);
    return DrvData.DrvState;
}

int32_t TRF868ComKernel::OpenFailure() const
{
    Guard g(DrvData.Lock);
    return DrvData.OpenFailure;
}

int32_t TRF868ComKernel::ErrCode() const
{
    Guard g(DrvData.Lock);
    return DrvData.ErrCode;
}

// ---------------------------------------------------------------- timer step

int32_t TRF868ComKernel::ProcessTimer(int aSleepTime)
{
    const int ms = aSleepTime < 10 ? 10 : aSleepTime;
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    Tick();
    return ms;
}

void TRF868ComKernel::Tick()
{
    // A step started from inside a step (the waits of Open) does nothing.
    if (!TimerEnabled)
        return;
    TimerEnabled = false;
    GuardEvent(lcLink(), "timer step", [&] {
        const double now = Clock().now();
        TRF868ComDrv *drv = ActiveOrBase();
        bool taken = false;
        // One frame per type and step at most. The link must be open, and AutoGetPacket lets the
        // owner switch the draining off.
        if (Opened() && drv && AutoGetPacket) {
            for (int ft = 1; ft <= kFrameTypeCount; ++ft) {
                if (FrameClaimed[size_t(ft)])
                    continue; // its caller takes it on the notice
                // A time of 0 means GetPacket was never called for this type, so it is drained at
                // once. A type last polled 1.5 s ago is left to its caller; after 2.1 s it is
                // drained here.
                if (GetFrameTimes[ft] != 0 && now - GetFrameTimes[ft] <= kDrainAfterDays)
                    continue; // a caller polls this type
                QByteArray msg;
                uint32_t t = 0;
                if (drv->GetPacket(ft, msg, t) > 0) {
                    taken = true;
                    if (OnReceipt)
                        GuardEvent(lcLink(), "OnReceipt", [&] { OnReceipt(this, ft, msg, t); });
                }
            }
        }
        MonitorStep();
        bool handed = false;
        {
            Guard g(DrvData.Lock);
            // Compared before the copies below, which make both sides equal and would hide the
            // change.
            handed = DrvData.GoSnifferMode != GoSnifferMode || DrvData.OnlyIdentifyDevice != OnlyIdentifyDevice ||
                     DrvData.ComLogEnabled != OnLogDataEnabled;
            DrvData.GoSnifferMode = GoSnifferMode;
            DrvData.OnlyIdentifyDevice = OnlyIdentifyDevice;
            DrvData.ComLogEnabled = OnLogDataEnabled;
        }
        // A slot freed or a mode changed: the worker goes on with what waited for it.
        if (taken || handed)
            WakeWorker();
        if (drv && OnLogDataEnabled) {
            // The limit keeps a long log from holding the window thread; the rest waits for the
            // next step, which comes 10 ms later while logging is on.
            for (int i = 0; i < kLogLinesPerStep; ++i) {
                const QByteArray line = drv->ReadComLog();
                if (line.isEmpty() || line == "!")
                    break;
                if (OnLogData)
                    GuardEvent(lcLink(), "OnLogData", [&] { OnLogData(this, -1, line, 0); });
                // Both marks are 7 characters long, so the text starts at the position found plus
                // 7: in "12,ToRF, abc" the mark is at 2 and the text from 9 is "abc".
                const qsizetype tx = line.indexOf(",ToRF, ");
                const qsizetype rx = line.indexOf(",ToPC, ");
                if (tx >= 0 && OnTx)
                    GuardEvent(lcLink(), "OnTx",
                               [&] { OnTx(this, QString::fromLatin1(line.mid(tx + 7, kLogTextMax))); });
                else if (rx >= 0 && OnRx)
                    GuardEvent(lcLink(), "OnRx",
                               [&] { OnRx(this, QString::fromLatin1(line.mid(rx + 7, kLogTextMax))); });
            }
        }
        // Only the ID can change here; the open flag is passed on as last published and is changed
        // by StatusUpdate alone.
        PublishTransceiverState(LastPublishedOpen, GetDeviceID());
        // Before StatusUpdate, so that a stage that ends in an error is reported in this same
        // step.
        ProgressPending();
        StatusUpdate();
        StatusMonitor();
    });
    TimerEnabled = true;
    // After the flag is set and the work is done, because the next interval depends on what the
    // step left over.
    ScheduleTick();
}

// Looks at the transceiver once per MonitorPeriod while the link is open; a period of 1 or less
// switches the watch off.
void TRF868ComKernel::MonitorStep()
{
    if (MonitorPeriod <= 1 || !Opened())
        return;
    const double now = Clock().now();
    if ((now - MonitorLastTime) * kMsPerDay < MonitorPeriod)
        return;
    MonitorLastTime = now;
    uint32_t age = 0;
    uint32_t loops = 0;
    bool opened = false;
    {
        Guard g(DrvData.Lock);
        TRF868ComDrv::DrvDataInitSetBuff(&DrvData, 5);
        // Unsigned subtraction, so the age stays right when the driver's time wraps past zero.
        age = DrvData.LockTime - DrvData.FramesBuff[FT_S].InFrameLastChange;
        loops = DrvData.Loops;
        opened = DrvData.DrvState == dstOpened;
    }
    WakeWorker(); // the registers asked for go now
    const uint32_t p = uint32_t(MonitorPeriod);
    // With the default period the silence must last more than 16 s and less than 32 s; outside
    // that window nothing is reopened. Inside it, the hint shows the low 16 bits of the loop
    // count, so 0x3002A appears as " ($002A)".
    if (age > 4 * p && age < 8 * p) {
        MonitorHint = QStringLiteral(" ($%1)").arg(loops & 0xFFFF, 4, 16, QLatin1Char('0')).toUpper();
        if (opened && Pending == TPending::None)
            BeginOpen(false); // the transceiver has gone silent: open the link again
    }
}

// ---------------------------------------------------------------- open and close

int32_t TRF868ComKernel::PickDriver(TRF868ComDrv *&picked)
{
    picked = nullptr;
    for (TRF868ComDrv *d :
         {Driver.get(), static_cast<TRF868ComDrv *>(DrvSerial.get()), static_cast<TRF868ComDrv *>(DrvTcpIp.get())}) {
        if (!d)
            continue;
        const int32_t r = d->VerifyDrvSetup();
        if (r != 0) {
            picked = d;
            return r;
        }
    }
    return 0;
}

// Closes the old link, picks a driver, gives it to the worker and then waits, running steps, until
// the state is opened or an error. It can block for about a minute.
int32_t TRF868ComKernel::Open(bool ShowStatusForm)
{
    if (ShowStatusForm)
        ComDrvStatusVisible = true;
    // Drops an unfinished non-waiting open or close; the steps run below would otherwise carry it
    // on alongside this one.
    Pending = TPending::None;
    StatusMonitor();
    Close();
    if (DrvThread)
        DrvThread->ClearDriver();
    ProcessTimer(0);

    TRF868ComDrv *drv = nullptr;
    const int32_t r = PickDriver(drv);
    if (r <= 0) {
        ErrorState(ERR_SETUP);
        // Makes the next step report the error even if the same error was the last thing told; the
        // failure paths below do the same.
        LastDrvState = dstOpening;
        ProcessTimer(0);
        return r;
    }
    if (!DrvThread || !DrvThread->SetDriver(drv)) {
        ErrorState(ERR_CREATE);
        LastDrvState = dstOpening;
        ProcessTimer(0);
        return ERR_CREATE;
    }
    ProcessTimer(0);
    if (drv->Open(false) <= 0) {
        // The link was not started: say so (a positive result would claim it was).
        ErrorState(ERR_CREATE);
        LastDrvState = dstOpening;
        ProcessTimer(0);
        return ERR_CREATE;
    }
    LastDrvState = dstOpening;
    ProcessTimer(20);
    for (int round = 1; round <= kOpenRounds; ++round) {
        if (DrvState() == dstOpened)
            return r;
        ProcessTimer(20);
        // An error ends the wait only once a step has reported it and more than 10 rounds have
        // passed, so an error seen in the first rounds does not end the attempt yet.
        if (DrvState() == dstError && LastDrvState == LINK_ERROR && round > 10)
            return ErrCode();
    }
    ErrorState(ERR_CREATE);
    ProcessTimer(0);
    return ERR_CREATE;
}

// Asks the active driver to close and waits up to 6000 rounds of 20 ms, two minutes, before
// reporting ERR_LOST. Without an active driver it returns ERR_NOTHING_TO_CLOSE at once.
int32_t TRF868ComKernel::Close()
{
    TRF868ComDrv *active = DrvThread ? DrvThread->GetActiveDriver() : nullptr;
    if (!active)
        return ERR_NOTHING_TO_CLOSE;
    active->Close(false);
    int round = 0;
    while (DrvState() < dstClosed) {
        if (++round > kCloseRounds) {
            ErrorState(ERR_LOST);
            ProcessTimer(0);
            return ERR_NOTHING_TO_CLOSE;
        }
        ProcessTimer(20);
    }
    const int32_t result = ErrCode();
    // Detached only after the state has reached closed, because the worker has to run the driver
    // until then.
    DrvThread->ClearDriver();
    ProcessTimer(20);
    return result;
}

void TRF868ComKernel::SetPending(TPending p, uint32_t timeoutMs)
{
    Pending = p;
    // The sum may wrap past zero; ProgressPending compares by signed difference, which allows for
    // that.
    PendingDeadline = Clock().msec() + timeoutMs;
}

// Never waits: it picks the driver, asks the active one to close and leaves the rest to
// ProgressPending. The old link is closed even when the setup string is not valid; a result of 0
// or less is returned at once and reported as ERR_SETUP when the worker has become idle.
int32_t TRF868ComKernel::BeginOpen(bool ShowStatusForm)
{
    if (ShowStatusForm)
        ComDrvStatusVisible = true;
    TRF868ComDrv *drv = nullptr;
    PendingResult = PickDriver(drv);
    PendingDriver = drv;
    TRF868ComDrv *active = DrvThread ? DrvThread->GetActiveDriver() : nullptr;
    if (active)
        active->Close(false);
    SetPending(TPending::OpenClosing, kCloseTimeoutMs);
    ProgressPending();
    KeepTicking(); // the step carries the open on
    return PendingResult;
}

int32_t TRF868ComKernel::BeginClose()
{
    TRF868ComDrv *active = DrvThread ? DrvThread->GetActiveDriver() : nullptr;
    if (!active)
        return ERR_NOTHING_TO_CLOSE;
    active->Close(false);
    SetPending(TPending::Closing, kCloseTimeoutMs);
    KeepTicking(); // the step carries the close on
    return 1;
}

// Carries a non-waiting open or close on, one stage per timer step at most.
void TRF868ComKernel::ProgressPending()
{
    if (Pending == TPending::None || !DrvThread)
        return;
    // The signed difference survives a wrap: a deadline of 744 set just before it, seen at
    // 0xFFFFFFF0, gives -760, which is not late.
    const bool late = int32_t(Clock().msec() - PendingDeadline) > 0;
    const TDRVSTATE st = DrvState();
    const int ts = DrvThread->GetThreadState();
    switch (Pending) {
    case TPending::OpenClosing:
        // Nothing is left to close: no active driver, a state of closed or beyond, or one that
        // never got past created. RequestDriver is followed by a wait for the thread state in the
        // next stage, so this thread does not block.
        if (!DrvThread->GetActiveDriver() || st >= dstClosed || st <= dstCreated) {
            DrvThread->RequestDriver(nullptr);
            SetPending(TPending::OpenReleasing, kSwitchTimeoutMs);
        } else if (late) {
            ErrorState(ERR_LOST);
            Pending = TPending::None;
        }
        break;
    case TPending::OpenReleasing:
        if (ts == TRF868ComDrvThread::stIdle) {
            if (PendingResult <= 0 || !PendingDriver) {
                ErrorState(ERR_SETUP);
                LastDrvState = dstOpening;
                Pending = TPending::None;
                break;
            }
            DrvThread->RequestDriver(PendingDriver);
            SetPending(TPending::OpenTaking, kSwitchTimeoutMs);
        } else if (late) {
            ErrorState(ERR_CREATE);
            LastDrvState = dstOpening;
            Pending = TPending::None;
        }
        break;
    case TPending::OpenTaking:
        // The driver may be opened only when the worker runs with exactly this one; an earlier
        // stRun could still belong to another driver.
        if (ts == TRF868ComDrvThread::stRun && DrvThread->GetActiveDriver() == PendingDriver) {
            if (PendingDriver->Open(false) <= 0) {
                ErrorState(ERR_CREATE);
                LastDrvState = dstOpening;
                Pending = TPending::None;
                break;
            }
            // Makes the coming result count as new, so a link that was open before is told as
            // opened again.
            LastDrvState = dstOpening;
            SetPending(TPending::Opening, kOpenTimeoutMs);
        } else if (late) {
            // Takes the request back, so the worker does not pick the driver up after the open has
            // been given up.
            DrvThread->RequestDriver(nullptr);
            ErrorState(ERR_CREATE);
            LastDrvState = dstOpening;
            Pending = TPending::None;
        }
        break;
    case TPending::Opening:
        if (st == dstOpened || st == dstError)
            Pending = TPending::None;
        else if (late) {
            ErrorState(ERR_CREATE);
            Pending = TPending::None;
        }
        break;
    case TPending::Closing:
        if (st >= dstClosed) {
            DrvThread->RequestDriver(nullptr);
            SetPending(TPending::CloseReleasing, kSwitchTimeoutMs);
        } else if (late) {
            ErrorState(ERR_LOST);
            Pending = TPending::None;
        }
        break;
    case TPending::CloseReleasing:
        // A late release ends the stage without an error, since the link itself was already closed
        // in the stage before.
        if (ts == TRF868ComDrvThread::stIdle || late)
            Pending = TPending::None;
        break;
    case TPending::None:
        break;
    }
}

// ---------------------------------------------------------------- setup string

QString TRF868ComKernel::GetSetupString() const
{
    Guard g(DrvData.Lock);
    return QString::fromUtf8(DrvData.DrvSetupString);
}

// Only stores the string; it takes effect with the next open. The result is its length in UTF-8
// bytes, not in characters.
int32_t TRF868ComKernel::SetSetupString(const QString &newSetupStr)
{
    Guard g(DrvData.Lock);
    DrvData.DrvSetupString = newSetupStr.toUtf8();
    return int32_t(DrvData.DrvSetupString.size());
}

// "COM 12" gives 12. In "COM 3 - x" the two characters "3 " fail and the single "3" is taken.
// Device paths and TCP strings give -1.
int32_t TRF868ComKernel::GetPort() const
{
    const QString s = GetSetupString();
    if (!s.startsWith(QLatin1String("COM ")))
        return -1;
    int n = ParseDigits(s.mid(4, 2));
    if (n <= 0)
        n = ParseDigits(s.mid(4, 1));
    return n > 0 ? n : -1;
}

// Returns 1 on OK and 2 when there is no dialog or it was cancelled; then neither CFGI nor the
// stored setup changes. The sign of CFGI carries the automatic choice: -12 reaches the dialog as
// 12 with AutoCFGI set and goes back as -12.
int TRF868ComKernel::Setup(int32_t &CFGI, const TSetupDialog &dialog)
{
    TComSetupChoice c;
    c.CFGI = CFGI < 0 ? -CFGI : CFGI;
    c.AutoCFGI = CFGI < 0;
    c.History = DrvSetupHistory;
    const QString current = GetSetupString();
    // Puts the current string first and removes its older copies, so it appears once in the
    // history.
    if (c.History.isEmpty() || c.History.first() != current) {
        c.History.removeAll(current);
        c.History.prepend(current);
    }
    if (!dialog || !dialog(c))
        return 2;
    int v = c.CFGI;
    // The upper bound is exclusive, so a value outside 1 to 255 is replaced by a random one from 1
    // to 254.
    if (v < 1 || v > 255)
        v = int(QRandomGenerator::global()->bounded(1, 255));
    CFGI = c.AutoCFGI ? -v : v;
    // Stays empty for interface 0, which clears the setup string below.
    QString s;
    if (c.Interface == 1) {
        const QString rest = c.PortField.mid(4);
        if (rest.startsWith(QLatin1Char('/'))) {
            // A device path: the whole path, up to the first blank.
            s = QStringLiteral("COM ") + rest.section(QLatin1Char(' '), 0, 0);
        } else {
            int n = ParseDigits(c.PortField.mid(4, 2));
            if (n < 0)
                n = ParseDigits(c.PortField.mid(4, 1));
            if (n >= 0)
                s = QStringLiteral("COM ") + QString::number(n);
        }
    } else if (c.Interface == 2) {
        s = QStringLiteral("TCP ") + c.Address + QLatin1Char(':') + c.TcpPort;
        if (!c.Note.isEmpty())
            s += QLatin1Char(',') + c.Note;
    }
    if (s != current)
        SetSetupString(s);
    DrvSetupHistory = c.History;
    return 1;
}

// ---------------------------------------------------------------- packets

int32_t TRF868ComKernel::SendPacket(int FT, const QByteArray &ACmd, int32_t ATag, uint32_t ARxTime,
                                    const QByteArray &ALogCmd)
{
    TRF868ComDrv *d = ActiveOrBase();
    const int32_t r = d ? d->SendPacket(FT, ACmd, ATag, ARxTime, ALogCmd) : -1;
    // The worker writes it now instead of after the rest of its sleep.
    if (r > 0 && DrvThread)
        DrvThread->WakeUp();
    return r;
}

// Returns -3 for a type outside the range, -1 without a driver, otherwise the driver's result; a
// positive one means a frame, which is also told through OnReceipt. The time is set to the current
// sniff time first, so it has a value even when no frame comes.
int32_t TRF868ComKernel::GetPacket(int FT, QByteArray &AMsg, uint32_t &AMsgTime)
{
    AMsgTime = GetSniffTime();
    AMsg.clear();
    if (FT < 1 || FT > kFrameTypeCount)
        return -3;
    // Stamped even if no frame is waiting: the attempt itself keeps Tick from draining this type
    // for the next 2 s.
    GetFrameTimes[FT] = Clock().now();
    TRF868ComDrv *d = ActiveOrBase();
    if (!d)
        return -1;
    const int32_t r = d->GetPacket(FT, AMsg, AMsgTime);
    if (r > 0 && OnReceipt)
        GuardEvent(lcLink(), "OnReceipt", [&] { OnReceipt(this, FT, AMsg, AMsgTime); });
    return r;
}

int32_t TRF868ComKernel::EndSendLock(int FT)
{
    TRF868ComDrv *d = ActiveOrBase();
    return d ? d->EndSendLock(FT) : 0;
}

// On the worker thread, the record locked (frames filed, or the link's state changed): one
// notice is queued for the window thread until it has been handled.
void TRF868ComKernel::FramesFiled()
{
    // The exchange lets only the first caller queue a signal; later ones return until the window
    // thread clears the flag, so a burst of frames leaves one notice in the queue.
    if (!FramesNotice || FramesNoticePosted.exchange(true))
        return;
    emit FramesNotice->filed();
}

int32_t TRF868ComKernel::IsRadioLocked()
{
    TRF868ComDrv *d = ActiveOrBase();
    return d ? d->IsRadioLocked() : -1;
}

int32_t TRF868ComKernel::IsSnifferMode()
{
    TRF868ComDrv *d = ActiveOrBase();
    return d ? d->IsSnifferMode() : -1;
}

uint32_t TRF868ComKernel::GetTxLatency(int ResultType)
{
    TRF868ComDrv *d = ActiveOrBase();
    if (!d)
        return 0;
    const uint32_t v = d->GetTxLatency(ResultType);
    // Result type 5 never goes below kSerialLatencyHWMax; other types pass unchanged.
    return (ResultType == 5 && v < kSerialLatencyHWMax) ? kSerialLatencyHWMax : v;
}

// Without any driver the last time read is returned again.
uint32_t TRF868ComKernel::GetSniffTime()
{
    if (TRF868ComDrv *d = ActiveOrBase())
        LastDrvSniffTime = d->GetSniffTime();
    return LastDrvSniffTime;
}

uint32_t TRF868ComKernel::GetDrvTime() const
{
    Guard g(DrvData.Lock);
    return DrvData.LockTime;
}

// Command 10 disables the control frame and 11 enables it again, both returning 1. Other commands
// change nothing and return nValue.
int32_t TRF868ComKernel::DebugCmd(int nCmd, int nValue)
{
    if (nCmd == 10 || nCmd == 11) {
        {
            Guard g(DrvData.Lock);
            DrvData.DisableControlFrame = nCmd == 10;
        }
        WakeWorker();
        return 1;
    }
    return nValue;
}

// ---------------------------------------------------------------- identity

int32_t TRF868ComKernel::GetCfgByte(int AAddr) const
{
    if (AAddr < REG_ALL || AAddr >= kRegCount)
        return -1;
    Guard g(DrvData.Lock);
    return DrvData.Reg(AAddr);
}

// Leaves a request in the record for the worker: a value of 0 or more is to be written, a negative
// one asks for a read. With Wait it runs steps for up to 5 s, and it returns 1 even when that time
// runs out, so a caller that needs certainty must read the register afterwards.
int32_t TRF868ComKernel::SetCfgByte(int AAddr, int AData, bool Wait)
{
    if (AAddr < REG_ALL || AAddr >= kRegCount)
        return -1;
    {
        Guard g(DrvData.Lock);
        DrvData.RegRq(AAddr) = AData;
    }
    WakeWorker();
    if (!Wait)
        return 1;
    const uint32_t start = Clock().msec();
    while (int32_t(Clock().msec() - start) < kCfgWaitMs) {
        ProcessTimer(1);
        // Taken after the sleep and released at the end of each round; held across the sleep, it
        // would keep the worker from serving the request.
        Guard g(DrvData.Lock);
        if (AData >= 0 && DrvData.Reg(AAddr) == AData)
            break;
        // A read is done once its request is done and the value is known.
        if (AData < 0 && DrvData.RegRq(AAddr) == RQ_NONE && DrvData.Reg(AAddr) != REG_UNKNOWN)
            break;
    }
    return 1;
}

int32_t TRF868ComKernel::GetFW() const { return GetCfgByte(6); }

TPcbHWType TRF868ComKernel::GetPcbHwType() const
{
    const int32_t v = GetCfgByte(7);
    if (v < 0)
        return phtUnknown;
    // The type is in the top two bits of register 7: 0x47 gives 1, phtUSB, and 0x80 gives 2,
    // phtGJ417.
    switch ((v >> 6) & 3) {
    case 0:
        return phtPCB;
    case 1:
        return phtUSB;
    case 2:
        return phtGJ417;
    default:
        return pht3;
    }
}

QString TRF868ComKernel::GetPcbHwName() const
{
    switch (GetPcbHwType()) {
    case phtPCB:
        return GetCfgByte(7) == 3 ? QStringLiteral("K5 TR IP") : QStringLiteral("K5 TR PCB");
    case phtUSB: {
        const int32_t r23 = GetCfgByte(23);
        if (r23 >= 0 && (r23 & 0x80))
            return QStringLiteral("K** TR USB");
        const int32_t id = GetDeviceID();
        if (id < 0)
            return QStringLiteral("USB RF Device");
        // This is the top bit of the middle ID byte, register 20.
        if (id & 0x8000)
            return QStringLiteral("5714-61350");
        return QStringLiteral("K5 TR USB");
    }
    case phtGJ417:
        return QStringLiteral("GJ417");
    case pht3:
        return QStringLiteral("Special RF device");
    default:
        return QStringLiteral("?");
    }
}

// Joins three registers, high byte first: 0x01, 0x82 and 0x3C give 0x01823C. One unknown byte
// makes the whole ID -1, so a half-read ID is never returned.
int32_t TRF868ComKernel::GetDeviceID() const
{
    const int32_t h = GetCfgByte(19), m = GetCfgByte(20), l = GetCfgByte(21);
    if (h < 0 || m < 0 || l < 0)
        return -1;
    return (h << 16) | (m << 8) | l;
}

int32_t TRF868ComKernel::GetActiveTCPdevID() const
{
    {
        Guard g(DrvData.Lock);
        // Type 2 is the TCP driver, by the number DriverAccess creates it with.
        if (DrvData.DrvType != 2 || DrvData.DrvState != dstOpened)
            return -1;
    }
    return GetDeviceID();
}

int32_t TRF868ComKernel::GetIDNum() const { return GetCfgByte(22); }

// Derives an identifier from 1 to 255 from the low byte of the device ID and the ID count. While
// either is unknown, the last result is returned, -1 at first.
int32_t TRF868ComKernel::GetDefaultCFGI()
{
    const int32_t id = GetDeviceID();
    const int32_t n = GetIDNum();
    if (id < 0 || n < 0)
        return LastDrvCFGI;
    // The shift is the smallest whose power of two covers n, up to 5, so neighbouring IDs of one
    // block share a result. With n = 4 the shift is 2: low bytes 0x9C to 0x9F all give 39, and 0
    // to 3 give 0, which becomes 255.
    const int shift = n > 16 ? 5 : n >= 9 ? 4 : n >= 5 ? 3 : n >= 3 ? 2 : n == 2 ? 1 : 0;
    int32_t c = (id & 0xFF) >> shift;
    if (c == 0)
        c = 255;
    LastDrvCFGI = c;
    return c;
}

// Firmware below 5 takes 45, later firmware 47. While the version is unknown the last answer
// stands, 45 at first, the smaller of the two.
int32_t TRF868ComKernel::GetMsgMaxLen()
{
    const int32_t fw = GetFW();
    if (fw >= 0)
        LastDrvMsgMaxLen = fw < 5 ? 45 : 47;
    return LastDrvMsgMaxLen;
}
