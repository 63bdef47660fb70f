// The program's radio objects and their wiring, without a window.
#include "app/AppKernels.h"

#include "links/LinkActions.h"
#include "project/ProjectFile.h"
#include "base/Services.h"
#include "model/DeviceAnswer.h"
#include "model/DeviceWork.h"
#include "model/Element.h"
#include "model/ElementContent.h"
#include "model/LinkRecord.h"
#include "model/Memory.h"
#include "model/Object.h"
#include "model/SubChannel.h"
#include "model/ViewChange.h"

#include <QTimer>

#include <algorithm>
#include <atomic>

namespace {

// The kernels whose element pass rests until the next view change (one program, one set).
std::atomic<TAppKernels *> g_passWaker{nullptr};

constexpr int kElementsPassMs = 100;
// Marks a pass that is running, so that one started from inside it does not walk the list.
constexpr int32_t kPassRunning = 100;
// The state of a memory, an object, a scene or a priority whose read has been asked for and has
// not completed.
bool ReadMark(int32_t state)
{
    return state == MemState::ReadRequested || state == MemState::Known || state == MemState::Reading;
}
// Session states that end a device's session with a failure.
bool FailedState(TCMDIState s)
{
    return s == stCMDILost || s == stCMDINoBaseID || s == stCMDIDeviceLock || s == stCMDIActiveMenu ||
           s == stCMDIBadPass;
}
// State bits of a device with memories or objects to read or write (the engine logs in for them).
constexpr int32_t kWorkStates = 0x63;
// After a pass that found no work the devices are walked again at least every this many ticks.
constexpr int32_t kPassEvery = 20;
// The resting pass timer's interval: its step walks the devices (a state written without a
// redraw flag is seen then). Walking 10,000 devices costs a few milliseconds, which every two
// seconds was a good part of what the program at rest spent.
constexpr int kPassRestMs = 10000;

} // namespace

TAppKernels::TAppKernels(const QString &exeName)
{
    kom_ = std::make_unique<TRF868ComKernel>();
    sniffer_ = std::make_unique<TRF868SnifferKernel>(kom_.get());
    engine_ = std::make_unique<TZRF8Kernel>(exeName);

    BindTransceiverStateToModel(*kom_);
    kom_->OnStatus = [this](TRF868ComKernel *, TDRVSTATE state, int32_t err) { KomStatusChange(int32_t(state), err); };

    sniffer_->OnNewMessage = [this](TRF868SnifferKernel *, std::unique_ptr<TZRF8Message> &msg) {
        SnifferNewMessage(msg);
    };
    sniffer_->OnSearchFound = [this](TRF868SnifferKernel *sender, int32_t id, uint8_t rssi, PZRF8Message msg,
                                     int32_t type) { return engine_->NewIDProcess(sender, id, rssi, msg, type); };
    sniffer_->OnRMMessage = [this](TRF868SnifferKernel *sender, PZRF8Message msg) { engine_->ProcessMsg(sender, msg); };

    engine_->OnChange = [this](TZRF8Kernel *, int32_t type, TZRF8Element *e) { RFKernelChange(type, e); };
    engine_->OnData = [this](TZRF8Kernel *, TZRF8Element *e, int32_t, uint8_t *, int32_t) { return RFKernelData(e); };
    engine_->RMSendCmd = [this](PZRF8Message msg) { return sniffer_->RMSendCmd(msg); };
    kom_->OnFramesReady = [this](TRF868ComKernel *) {
        if (timersRunning_)
            sniffer_->RxTimerTimer();
    };

    TZRF8ProjectFile::SetDataChangeHandler([this](int32_t id) { DataChange(id); });

    // The windows' signals chain onto the bindings above, so they are created after them.
    komSignals_ = std::make_unique<TComKernelSignals>(*kom_);
    snifferSignals_ = std::make_unique<TSnifferSignals>(*sniffer_);
    engineSignals_ = std::make_unique<TEngineSignals>(*engine_);
    projectSignals_ = std::make_unique<TProjectSignals>();
    passContext_ = std::make_unique<QObject>();
    // A view change wakes a resting element pass. It may be counted on a project reader's
    // thread: the waker only posts to the window thread.
    g_passWaker.store(this);
    ViewChange::Waker().store([] {
        if (TAppKernels *k = g_passWaker.load())
            if (QObject *context = k->passContext_.get())
                QMetaObject::invokeMethod(
                    context,
                    [k] {
                        k->PassSoon();
                        if (k->projectSignals_)
                            emit k->projectSignals_->viewChanged();
                    },
                    Qt::QueuedConnection);
    });
    // Work a window left for the devices brings a resting pass back, and its next step walks;
    // a device in session gets the work at once instead of at the engine's next tick.
    DeviceWork::Waker().store([] {
        if (TAppKernels *k = g_passWaker.load())
            if (QObject *context = k->passContext_.get())
                QMetaObject::invokeMethod(
                    context,
                    [k] {
                        k->PassSoon();
                        if (k->timersRunning_ && k->engine_)
                            k->engine_->WorkLeft();
                    },
                    Qt::QueuedConnection);
    });
}

void TAppKernels::WatchViewChanges() { ViewChange::WakeOnNext(); }

TAppKernels::~TAppKernels()
{
    // The link that ended is this program's: none that comes after it is down.
    NoteLinkOpened();
    TZRF8ProjectFile::SetDataChangeHandler(nullptr);
    TAppKernels *self = this;
    if (g_passWaker.compare_exchange_strong(self, nullptr)) {
        ViewChange::Waker().store(nullptr);
        DeviceWork::Waker().store(nullptr);
    }
    passTimer_ = nullptr;
    // The windows hear nothing of the teardown.
    projectSignals_.reset();
    engineSignals_.reset();
    snifferSignals_.reset();
    komSignals_.reset();
    StopTimers();
    passContext_.reset(); // a pass still queued goes with it
    elementsTimer_.reset();
    // No event of a kernel that is going may reach the others.
    kom_->OnStatus = nullptr;
    kom_->OnTransceiverState = nullptr;
    kom_->OnTx = nullptr;
    kom_->OnRx = nullptr;
    kom_->OnFramesReady = nullptr;
    engine_.reset();
    sniffer_.reset();
    if (kom_->Opened())
        kom_->Close();
    kom_.reset();
}

void TAppKernels::StartTimers(bool elementPass)
{
    kom_->StartTimer();
    sniffer_->StartTimer();
    engine_->StartTimer();
    timersRunning_ = true;
    if (!elementPass)
        return;
    if (!elementsTimer_) {
        elementsTimer_ = std::make_unique<QTimer>();
        elementsTimer_->setInterval(kElementsPassMs);
        QObject::connect(elementsTimer_.get(), &QTimer::timeout, [this] { PassTimerTimer(); });
    }
    passTimer_ = elementsTimer_.get();
    passResting_ = false;
    elementsTimer_->start(kElementsPassMs);
}

bool TAppKernels::ElementsTimerActive() const { return elementsTimer_ && elementsTimer_->isActive(); }

void TAppKernels::SetPassTimer(QTimer *timer)
{
    passTimer_ = timer;
    passResting_ = false;
    if (passTimer_)
        passTimer_->start(kElementsPassMs);
}

void TAppKernels::PassTimerTimer()
{
    // The resting timer's step comes ten seconds after the last walk: this one walks.
    if (passResting_)
        passesSkipped_ = kPassEvery;
    ElementsProcessTimerTimer();
}

void TAppKernels::PassTimerFollow()
{
    if (!passTimer_)
        return;
    const bool rest = passIdle_ && readAll_.empty() && !writeRun_.running && !engine_->GetLastPrvek();
    if (rest && !passResting_) {
        passResting_ = true;
        passTimer_->start(kPassRestMs);
        WatchViewChanges();
        // A change counted, or work left, since the pass looked would not wake it.
        if (ViewChange::Count() != passViewChanges_ || DeviceWork::Count() != passWork_)
            PassSoon();
    } else if (!rest && passResting_) {
        passResting_ = false;
        passTimer_->start(kElementsPassMs);
    }
}

void TAppKernels::PassSoon()
{
    if (passTimer_ && passResting_) {
        passResting_ = false;
        passTimer_->start(kElementsPassMs);
    }
}

// The communication kernel's own step keeps running until the kernel goes: the link needs it.
void TAppKernels::StopTimers()
{
    timersRunning_ = false;
    if (elementsTimer_)
        elementsTimer_->stop();
    if (engine_)
        engine_->StopTimer();
    if (sniffer_)
        sniffer_->StopTimer();
}

// ---------------------------------------------------------------------------------------------
// Commands

void TAppKernels::ElementsProcessTimerTimer()
{
    ReplyLook();
    if (elementsGuard_ > 0) {
        --elementsGuard_;
        return;
    }
    const bool open = TransceiverLinkOpen;
    // At rest the pass finds every state as it was and no work it could start: after a pass
    // that found none, the devices are walked again only when a view change was counted (a
    // device's state or list changed), the link opened or closed, or once every two seconds
    // whatever happened (a state written without a redraw flag is seen then).
    // A "Read all" that is followed keeps every pass.
    if (readAll_.empty() && !writeRun_.running && passIdle_ && passViewChanges_ == ViewChange::Count() &&
        passWork_ == DeviceWork::Count() && passOpen_ == open && ++passesSkipped_ < kPassEvery) {
        PassTimerFollow();
        return;
    }
    passesSkipped_ = 0;
    elementsGuard_ = kPassRunning;
    bool work = false;
    // By position: a state request may add found devices to the list meanwhile.
    TZRF8Elements *list = ProjectElements();
    for (int32_t i = 0; list && i < list->Size() && !engine_->GetLastPrvek(); ++i) {
        TZRF8Element *e = list->At(i);
        if (e->CMDIMode == CMDIModes::TxOnly)
            continue;
        const bool reachable = open && e->IsInArray(ElementList::Real);
        // Work counts only where a session could take it up now. Without a link, outside the
        // project's real devices, or after a session that failed (out of reach, a wrong
        // password, the device locked), walking the devices again changes nothing until the
        // link opens, the user asks again or something else a view shows changes, and each
        // of those wakes the pass.
        if ((engine_->GetElementState(e, reachable) & kWorkStates) && reachable &&
            !FailedState(TCMDIState(e->CMDIState)))
            work = true;
    }
    elementsGuard_ = 0;
    passIdle_ = !work && !engine_->GetLastPrvek();
    passViewChanges_ = ViewChange::Count();
    passWork_ = DeviceWork::Count();
    passOpen_ = open;
    WriteCarriedDrop();
    ReadAllStep();
    WriteStep(false, false);
    PassTimerFollow();
}

int32_t TAppKernels::ReadAll()
{
    int32_t n = 0;
    readAll_.clear();
    readAllLook_.Reset();
    TZRF8Elements *list = ProjectElements();
    for (int32_t i = 0; list && i < list->Size(); ++i) {
        TZRF8Element *e = list->At(i);
        if (!e->IsRCAvailable())
            continue;
        readAllLook_.Follow(e->ID, readAll_.size());
        readAll_.push_back(ReadAllSnapshot(e));
        engine_->SetElementState(e, ElementRq::Read, true);
        for (TZRF8Object *o = e->Objects; o; o = o->Dalsi) {
            if (o->MemConfigState > MemState::ReadRequested)
                o->MemConfigState = MemState::ReadRequested;
            if (o->MemStateState > MemState::ReadRequested)
                o->MemStateState = MemState::ReadRequested;
        }
        ++n;
    }
    PassSoon();
    return n;
}

// ---------------------------------------------------------------------------------------------
// Which followed devices a step looks at

void TAppKernels::TFollowLook::Reset()
{
    at_.clear();
    all_ = true;
}

void TAppKernels::TFollowLook::Follow(int32_t id, size_t at)
{
    at_[id] = at;
    all_ = true;
}

int32_t TAppKernels::TFollowLook::At(int32_t id) const
{
    const auto it = at_.find(id);
    return it == at_.end() ? -1 : int32_t(it->second);
}

std::vector<size_t> TAppKernels::TFollowLook::Looks(size_t count, const TZRF8Element *session, bool all)
{
    std::vector<size_t> looks;
    // Read before the mark: a change told while the step looks is seen by the next one.
    const bool named = !all && !all_ && told_.Told(items_);
    told_.Mark();
    all_ = false;
    if (!named) {
        looks.resize(count);
        for (size_t i = 0; i < count; ++i)
            looks[i] = i;
        return looks;
    }
    const auto look = [&](const TZRF8Element *e) {
        if (!e)
            return;
        if (const auto it = at_.find(e->ID); it != at_.end() && it->second < count)
            looks.push_back(it->second);
    };
    look(session);
    for (const TEIOClass *item : items_)
        look(TEIOClass::asTZRF8Element(const_cast<TEIOClass *>(item), true));
    std::sort(looks.begin(), looks.end());
    looks.erase(std::unique(looks.begin(), looks.end()), looks.end());
    return looks;
}

void TAppKernels::TFollowLook::End()
{
    Reset();
    told_.Unmark();
}

// ---------------------------------------------------------------------------------------------
// Following a "Read all"

TAppKernels::TReadAllDevice TAppKernels::ReadAllSnapshot(TZRF8Element *e)
{
    TReadAllDevice d;
    d.id = e->ID;
    for (int32_t m = 0; m < MemID::DiagLog; ++m) {
        const TZRF8Mem *mem = engine_->GetMemPtr(e, m);
        d.memories.push_back(mem ? *mem : TZRF8Mem{});
    }
    for (const TZRF8Object *o = e->Objects; o; o = o->Dalsi)
        d.objects.push_back({o->Index, o->MemConfigState, o->MemStateState, o->Scene, o->Priority});
    d.txStrategy = e->TxMemStrategy;
    d.begun = SessionAnswered(e);
    return d;
}

bool TAppKernels::ReadAllPending(TZRF8Element *e)
{
    for (int32_t m = 0; m < MemID::DiagLog; ++m)
        if (const TZRF8Mem *mem = engine_->GetMemPtr(e, m); mem && ReadMark(mem->State))
            return true;
    for (const TZRF8Object *o = e->Objects; o; o = o->Dalsi) {
        if (ReadMark(o->MemConfigState) || ReadMark(o->MemStateState))
            return true;
        for (uint32_t sc : o->Scene)
            if (ReadMark(int32_t(sc >> 24)))
                return true;
        if (o->Priority != 0xFFFF && ReadMark(int32_t(o->Priority >> 24)))
            return true;
    }
    return false;
}

void TAppKernels::ReadAllUndo(TZRF8Element *e, const TReadAllDevice &before)
{
    for (int32_t m = 0; m < MemID::DiagLog; ++m) {
        TZRF8Mem *mem = engine_->GetMemPtr(e, m);
        if (!mem || !ReadMark(mem->State) || size_t(m) >= before.memories.size())
            continue;
        // Segments already stored would leave an image half of the device's, half of before.
        const bool started = mem->State != MemState::ReadRequested;
        *mem = before.memories[size_t(m)];
        if (m == MemID::Tx) {
            e->TxMemStrategy = before.txStrategy;
            if (started)
                e->UpdateTxRecMem(-2, -1); // the link records follow the image again
        }
    }
    for (TZRF8Object *o = e->Objects; o; o = o->Dalsi) {
        const auto it = std::find_if(before.objects.begin(), before.objects.end(),
                                     [o](const TReadAllObject &b) { return b.index == o->Index; });
        if (it == before.objects.end())
            continue;
        if (ReadMark(o->MemConfigState))
            o->MemConfigState = it->configState;
        if (ReadMark(o->MemStateState))
            o->MemStateState = it->stateState;
        for (size_t i = 0; i < o->Scene.size() && i < it->scenes.size(); ++i)
            if (ReadMark(int32_t(o->Scene[i] >> 24)))
                o->Scene[i] = it->scenes[i];
        if (o->Priority != 0xFFFF && ReadMark(int32_t(o->Priority >> 24)))
            o->Priority = it->priority;
    }
    engine_->GetElementState(e, false); // the element's state flags follow
    e->ZmenaZobrazeni = true;
}

void TAppKernels::ReadAllStep()
{
    if (readAll_.empty())
        return;
    bool done = true;
    for (size_t at : readAllLook_.Looks(readAll_.size(), engine_->GetLastPrvek(), false)) {
        TReadAllDevice &d = readAll_[at];
        if (d.outcome != 0)
            continue;
        TZRF8Element *e =
            ProjectElements() ? ProjectElements()->SearchElementID(d.id, ElementList::Real, true) : nullptr;
        if (!e) {
            d.outcome = 2; // removed from the project meanwhile
            continue;
        }
        if (engine_->GetLastPrvek() == e) {
            done = false;
            continue;
        }
        if (FailedState(TCMDIState(e->CMDIState))) {
            // What it refused before its session failed is told with the failure: nothing reads
            // it later by itself.
            d.outcome = 2;
            d.failedState = TCMDIState(e->CMDIState);
            d.refused = DeviceRefusalsSince(*e, d.refusalsFrom, false);
        } else if (!ReadAllPending(e) && !DeviceRefusalsSince(*e, d.refusalsFrom, false).empty()) {
            // Nothing of it waits, but it refused to be read (a memory or channel stays unread).
            d.outcome = 2;
            d.refused = DeviceRefusalsSince(*e, d.refusalsFrom, false);
        } else if (!ReadAllPending(e)) {
            d.outcome = 1;
        } else if ((engine_->GetElementState(e, false) & 0x63) == 0) {
            // Its session ended with a read cut off, and nothing will log in again for it.
            d.outcome = 2;
            d.failedState = stCMDIOff;
            d.cutOff = true;
            d.refused = DeviceRefusalsSince(*e, d.refusalsFrom, false);
        } else {
            done = false;
        }
    }
    // The devices not looked at are as they were.
    done =
        done && std::none_of(readAll_.begin(), readAll_.end(), [](const TReadAllDevice &d) { return d.outcome == 0; });
    if (done)
        ReadAllFinish(false, false);
}

void TAppKernels::ReadAllLinkEnded(bool lost)
{
    for (TReadAllDevice &d : readAll_) {
        if (d.outcome != 0)
            continue;
        TZRF8Element *e =
            ProjectElements() ? ProjectElements()->SearchElementID(d.id, ElementList::Real, true) : nullptr;
        if (!e) {
            d.outcome = 2;
            continue;
        }
        if (FailedState(TCMDIState(e->CMDIState))) {
            d.outcome = 2;
            d.failedState = TCMDIState(e->CMDIState);
            d.refused = DeviceRefusalsSince(*e, d.refusalsFrom, false);
        } else if (!ReadAllPending(e)) {
            d.refused = DeviceRefusalsSince(*e, d.refusalsFrom, false);
            d.outcome = d.refused.empty() ? 1 : 2;
            continue;
        } else {
            // Named with the loss, with what it refused before it: nothing reads it by itself
            // later.
            d.outcome = 2;
            d.failedState = stCMDIOff;
            d.notBegun = !d.begun;
            d.cutOff = d.begun;
            d.refused = DeviceRefusalsSince(*e, d.refusalsFrom, false);
        }
        ReadAllUndo(e, d);
    }
    ReadAllFinish(lost, !lost);
}

void TAppKernels::ReadAllFinish(bool linkLost, bool linkClosed)
{
    TReadAllReport r;
    r.devices = int32_t(readAll_.size());
    r.linkLost = linkLost;
    r.linkClosed = linkClosed;
    for (const TReadAllDevice &d : readAll_) {
        if (d.outcome == 1) {
            ++r.read;
            const TZRF8Element *e =
                ProjectElements() ? ProjectElements()->SearchElementID(d.id, ElementList::Real, true) : nullptr;
            if (e && e->LinksWithoutTable() > 0)
                r.noLinkTable.push_back(d.id);
        } else if (d.outcome == 2) {
            TReadAllReport::TFailed f{d.id, d.failedState, false, d.refused};
            f.notBegun = d.notBegun;
            f.cutOff = d.cutOff;
            r.failed.push_back(f);
        }
    }
    readAll_.clear();
    readAllLook_.End();
    if (OnReadAllEnd)
        OnReadAllEnd(r);
}

void TAppKernels::ReadAllCancel()
{
    readAll_.clear();
    readAllLook_.End();
    WriteRunReset();
    writeLook_.End();
    cutWriteAll_ = false;
    writeCarried_.clear();
}

// ---------------------------------------------------------------------------------------------
// Following a write

namespace {
// An element's state flags of data to write or being written.
constexpr int32_t kWriteWork = MemState::ToWrite | MemState::Write | MemState::Writing;
} // namespace

int32_t TAppKernels::WriteChanges(bool all)
{
    // A write followed already (the one resumed when the link opened, say) goes on with these
    // devices, so that what it wrote before is told too.
    WriteCarriedDrop();
    const bool followed = writeRun_.running;
    if (!followed)
        WriteRunReset();
    writeRun_.all = all;
    writeRun_.device = 0;
    int32_t n = 0;
    for (TZRF8Element *e = engine_->PrvniPrvek(); e; e = e->Dalsi()) {
        if (!e->IsRCAvailable())
            continue;
        if (engine_->SetElementState(e, all ? ElementRq::WriteAll : ElementRq::Write, true) & kWriteWork) {
            WriteFollow(e);
            ++n;
        }
    }
    if (n == 0 && !followed) {
        WriteFinish(false, false);
        return 0;
    }
    PassSoon();
    return n;
}

int32_t TAppKernels::WriteDevice(TZRF8Element *e, bool all)
{
    if (!e || !e->IsRCAvailable())
        return -1;
    WriteCarriedDrop();
    const bool work =
        (engine_->SetElementState(e, all ? ElementRq::WriteAll : ElementRq::Write, true) & kWriteWork) != 0;
    if (writeRun_.running) {
        // The write followed now takes it in; one it already ended with is followed again.
        if (!work)
            return 0;
        WriteFollow(e);
        return 1;
    }
    WriteRunReset();
    writeRun_.all = all;
    writeRun_.device = e->ID;
    if (!work) {
        WriteFinish(false, false);
        return 0;
    }
    WriteFollow(e);
    PassSoon();
    return 1;
}

void TAppKernels::WriteRunReset()
{
    writeRun_ = {};
    writeLook_.Reset();
}

bool TAppKernels::SessionAnswered(const TZRF8Element *e) const
{
    return e && engine_->GetLastPrvek() == e && engine_->Connected();
}

void TAppKernels::WriteFollow(TZRF8Element *e, uint64_t refusalsFrom)
{
    TWriteDevice joined{e->ID, 0, stCMDIOff};
    joined.refusalsFrom = std::min(joined.refusalsFrom, refusalsFrom);
    // A device logged in has begun: its write goes out in that session.
    joined.begun = SessionAnswered(e);
    joined.txState = e->MemTx.State;
    // The write it goes on with (one a run left without an end): what the device refused of
    // that is told at this one's end.
    if (const auto carried = writeCarried_.find(e->ID); carried != writeCarried_.end())
        joined.refusalsFrom = std::min(joined.refusalsFrom, carried->second);
    const int32_t at = writeLook_.At(e->ID);
    if (at < 0) {
        writeLook_.Follow(e->ID, writeRun_.devices.size());
        writeRun_.devices.push_back(joined);
    } else if (writeRun_.devices[size_t(at)].outcome != 0) {
        // Written again in the same run: what it refused of the first write is told too, at the
        // end of the run (which has told nothing of it yet).
        joined.refusalsFrom = std::min(joined.refusalsFrom, writeRun_.devices[size_t(at)].refusalsFrom);
        writeRun_.devices[size_t(at)] = joined;
        writeLook_.Follow(e->ID, size_t(at));
        std::erase(writeRun_.writtenOrder, e->ID);
    } else {
        TWriteDevice &d = writeRun_.devices[size_t(at)];
        d.refusalsFrom = std::min(d.refusalsFrom, refusalsFrom);
        writeLook_.Follow(e->ID, size_t(at));
    }
    writeRun_.running = true;
}

void TAppKernels::WriteFollowWaiting(TZRF8Element *e)
{
    if (!e || !e->IsRCAvailable() || FailedState(TCMDIState(e->CMDIState)) || !WritePending(e))
        return;
    // What its failed session cut off in the middle is written again from its beginning (as
    // "writing" no session would take it up, and the write would never end).
    engine_->SetElementState(e, ElementRq::Reconnect, false);
    if (!writeRun_.running) {
        WriteRunReset();
        writeRun_.device = e->ID;
    }
    WriteFollow(e);
    PassSoon();
}

void TAppKernels::WriteFollowLeft(TZRF8Element *e, uint64_t refusalsFrom)
{
    if (!e || !e->IsRCAvailable())
        return;
    if (!writeRun_.running) {
        WriteRunReset();
        writeRun_.device = e->ID;
    }
    WriteFollow(e, refusalsFrom);
    PassSoon();
}

void TAppKernels::WriteResume()
{
    const bool followed = writeRun_.running;
    TZRF8Elements *list = ProjectElements();
    for (int32_t i = 0; list && i < list->Size(); ++i) {
        TZRF8Element *e = list->At(i);
        // Only what the element pass logs in for by itself: a device that failed waits until
        // the user asks again, and is no part of this write.
        if (e->CMDIMode == CMDIModes::TxOnly || !e->IsInArray(ElementList::Real) || !e->IsRCAvailable() ||
            FailedState(TCMDIState(e->CMDIState)) || e == engine_->GetLastPrvek() || !WritePending(e))
            continue;
        // A memory, record or command the link cut off in the middle waits as "writing", which
        // no session takes up: it is written again from its beginning.
        engine_->SetElementState(e, ElementRq::Reconnect, false);
        if (!followed && !writeRun_.running) {
            WriteRunReset();
            writeRun_.all = cutWriteAll_;
        }
        WriteFollow(e);
    }
    cutWriteAll_ = false;
    if (writeRun_.running)
        PassSoon();
}

void TAppKernels::WriteCarriedDrop()
{
    if (writeCarried_.empty())
        return;
    std::erase_if(writeCarried_, [this](const auto &carried) {
        // A "Read all" cut off gives a device back the write it replaced: not before its end.
        if (!readAll_.empty() && readAllLook_.At(carried.first) >= 0)
            return false;
        TZRF8Element *e =
            ProjectElements() ? ProjectElements()->SearchElementID(carried.first, ElementList::Real, true) : nullptr;
        return !e || !WritePending(e);
    });
}

bool TAppKernels::WritePending(TZRF8Element *e) { return (engine_->GetElementState(e, false) & kWriteWork) != 0; }

void TAppKernels::WriteStep(bool linkEnded, bool lost)
{
    if (!writeRun_.running)
        return;
    bool done = true;
    for (size_t at : writeLook_.Looks(writeRun_.devices.size(), engine_->GetLastPrvek(), linkEnded)) {
        TWriteDevice &d = writeRun_.devices[at];
        if (d.outcome != 0)
            continue;
        TZRF8Element *e =
            ProjectElements() ? ProjectElements()->SearchElementID(d.id, ElementList::Real, true) : nullptr;
        if (!e) {
            d.outcome = 2; // removed from the project meanwhile
            writeCarried_.erase(d.id);
            continue;
        }
        if (!linkEnded && engine_->GetLastPrvek() == e) {
            done = false;
            continue;
        }
        if (FailedState(TCMDIState(e->CMDIState))) {
            d.outcome = 2;
            d.failedState = TCMDIState(e->CMDIState);
            if (WritePending(e)) {
                // Its write waits until the user lets it be tried again; what it refused of it
                // is told at the end of that write.
                writeCarried_[d.id] = d.refusalsFrom;
            } else {
                d.refused = DeviceRefusalsSince(*e, d.refusalsFrom, true);
                writeCarried_.erase(d.id);
            }
        } else if (!WritePending(e) && e->LinksWithoutTable() > 0) {
            // Nothing more goes to it, but its links did not land: it has no link table. Not
            // written, and said why (the links stay in the project, as they were), with what it
            // refused besides (a link record answered "not found" is that missing table).
            d.outcome = 2;
            d.noLinkTable = true;
            d.refused = DeviceRefusalsSince(*e, d.refusalsFrom, true);
            std::erase_if(d.refused, [](const TDeviceRefusal &r) {
                return r.of == RefusalOf::Link && r.status == MemReply::NotFound;
            });
            writeCarried_.erase(d.id);
        } else if (!WritePending(e) && !DeviceRefusalsSince(*e, d.refusalsFrom, true).empty()) {
            // Nothing more goes to it, but it refused some of it (what it holds was read back, a
            // link record went to the table with its answer): not written, and said why.
            d.outcome = 2;
            d.refused = DeviceRefusalsSince(*e, d.refusalsFrom, true);
            writeCarried_.erase(d.id);
        } else if (!WritePending(e)) {
            d.outcome = 1;
            writeRun_.writtenOrder.push_back(d.id);
            writeCarried_.erase(d.id);
            if (linkEnded)
                WriteReadBackDrop(e, d);
        } else if (linkEnded) {
            // Cut off: it stays marked and goes on when the link opens again; what it refused
            // so far is told when that write ends.
            d.outcome = 2;
            d.notBegun = !d.begun;
            writeRun_.resumes = true;
            writeCarried_[d.id] = d.refusalsFrom;
        } else {
            done = false;
        }
    }
    // The devices not looked at are as they were.
    done = done && std::none_of(writeRun_.devices.begin(), writeRun_.devices.end(),
                                [](const TWriteDevice &d) { return d.outcome == 0; });
    if (linkEnded) {
        cutWriteAll_ = writeRun_.all;
        WriteFinish(lost, !lost);
    } else if (done)
        WriteFinish(false, false);
}

void TAppKernels::WriteFinish(bool linkLost, bool linkClosed)
{
    TWriteReport r;
    r.all = writeRun_.all;
    r.device = writeRun_.device;
    r.devices = int32_t(writeRun_.devices.size());
    r.linkLost = linkLost;
    r.linkClosed = linkClosed;
    r.written = writeRun_.writtenOrder;
    r.resumes = writeRun_.resumes;
    for (const TWriteDevice &d : writeRun_.devices) {
        if (d.outcome != 2)
            continue;
        TReadAllReport::TFailed f{d.id, d.failedState, d.noLinkTable, d.refused};
        f.notBegun = d.notBegun;
        r.failed.push_back(f);
    }
    WriteRunReset();
    writeLook_.End();
    if (OnWriteEnd)
        OnWriteEnd(r);
}

void TAppKernels::WriteReadBackDrop(TZRF8Element *e, const TWriteDevice &d)
{
    // Once every record has the device's answer the table is read again, to see it as the
    // device holds it: a read, which the memory's state marks as one. The table already holds
    // what the device answered for each record.
    TZRF8Mem &table = e->MemTx;
    if (e->TxMemStrategy != tmsS2AllRead || !ReadMark(table.State) || ReadMark(d.txState))
        return;
    table.State = (d.txState & kWriteWork) ? int32_t(MemState::Read) : d.txState;
    e->TxMemStrategy = tmsNone;
    table.AEndAddr = 0;
    table.AAddr = table.Length;
    engine_->GetElementState(e, false); // the element's state flags follow
    e->ZmenaZobrazeni = true;
}

void TAppKernels::ElementAddToProject(TZRF8Element *device)
{
    if (!device)
        return;
    if (device->CMDIMode == CMDIModes::Normal) {
        engine_->SetElementState(device, ElementRq::Read, true);
        for (TZRF8Object *o = device->Objects; o; o = o->Dalsi) {
            if (o->MemStateState == MemState::None)
                o->MemStateState = MemState::ReadRequested;
            if (o->MemConfigState == MemState::None)
                o->MemConfigState = MemState::ReadRequested;
        }
        SearchStop();
    }
    device->ArrayIdent = ElementList::Real;
    device->TreeCacheUpdate(-1);
    TZRF8ProjectFile::SendMessageDataChange(device);
}

void TAppKernels::SearchStop()
{
    TSearchParams &s = sniffer_->SearchSetup;
    if (s.State != 0 && s.SearchRound < s.SearchRoundCount)
        s.SearchRoundCount = s.SearchRound;
}

// ---------------------------------------------------------------------------------------------
// Event handlers

// The windows hear the state through the kernel's signals, after this.
void TAppKernels::KomStatusChange(int32_t state, int32_t)
{
    // The pass looks again: marked work goes on over a link that opened, and one that went
    // changes what the devices' states are.
    PassSoon();
    switch (state) {
    case LINK_OPENED:
        NoteLinkOpened();
        // Everything heard on air is wanted from now on.
        kom_->GoSnifferMode = true;
        StartTime = Clock().now();
        linkWasOpen_ = true;
        // The engine writes what waits for writing once the link is open: never unannounced.
        WriteResume();
        break;
    case LINK_CLOSED:
    case LINK_ERROR:
        if (linkWasOpen_) {
            // A session the link cut off ends now, as "off": the link, not the device, failed.
            // The windows waiting for a device learn that their work was not answered.
            NoteLinkEnded(state == LINK_ERROR);
            if (engine_->GetLastPrvek())
                engine_->ClearLastPrvek(stCMDIOff);
            if (!readAll_.empty())
                ReadAllLinkEnded(state == LINK_ERROR);
            WriteStep(true, state == LINK_ERROR);
        }
        linkWasOpen_ = false;
        // The window tells the user; the link is closed whatever the error.
        if (state == LINK_ERROR)
            kom_->BeginClose();
        break;
    default:
        break;
    }
}

void TAppKernels::SnifferNewMessage(std::unique_ptr<TZRF8Message> &msg)
{
    if (!msg)
        return;
    msg->TimeRef = false;
    TZRF8ProjectFile *project = TZRF8ProjectFile::GetMainProject();
    // Without the log the message layer disposes of it; with it the project's log owns it now.
    if (!LogEnabled || !project || !project->Log)
        return;
    project->Log->AddMessage(std::move(msg));
    TZRF8ProjectFile::SendMessageDataChange(nullptr);
}

// The windows hear the change through the engine's signals, after this.
void TAppKernels::RFKernelChange(int32_t changeType, TZRF8Element *element)
{
    if (element)
        element->ZmenaZobrazeni = true;
    // A device the write or the "Read all" follows has logged in (its session answered): its
    // commands go out from now on. A login that goes unanswered begins nothing.
    if (changeType == KernelChange::Session && SessionAnswered(element)) {
        if (const int32_t at = writeLook_.At(element->ID); at >= 0 && writeRun_.devices[size_t(at)].outcome == 0)
            writeRun_.devices[size_t(at)].begun = true;
        if (const int32_t at = readAllLook_.At(element->ID); at >= 0 && readAll_[size_t(at)].outcome == 0)
            readAll_[size_t(at)].begun = true;
    }
    // A session has ended: the next device with work is taken at once, not at the next pass.
    if (changeType == KernelChange::Session && timersRunning_ && !engine_->GetLastPrvek() && !passQueued_) {
        passQueued_ = true;
        QTimer::singleShot(0, passContext_.get(), [this] {
            passQueued_ = false;
            if (timersRunning_ && !engine_->GetLastPrvek())
                ElementsProcessTimerTimer();
        });
    }
}

int32_t TAppKernels::RFKernelData(TZRF8Element *element)
{
    if (!element) {
        TZRF8ProjectFile::SendMessageDataChange(nullptr);
        return -1;
    }
    // The windows over the device hear of the reply at once.
    if (const auto &changed = TZRF8ProjectFile::ElementChangeEvent())
        changed(element);
    // The engine stores the reply after this. The project is marked changed only when the
    // reply changed what it keeps of the device: an exchange that only asked, commanded or
    // read what the project already held (a calibration cancelled, a state polled) leaves it
    // as it was. What the device held before its first reply since the last look is kept; the
    // look comes once the event at hand has returned, at the next reply (the earlier ones are
    // stored by then) or at the next element pass, whichever is first.
    ReplyLook();
    const auto at = std::find_if(replyPrints_.begin(), replyPrints_.end(),
                                 [element](const TReplyPrint &p) { return p.element == element; });
    if (at == replyPrints_.end())
        replyPrints_.push_back({element, element->ID, ElementContentPrint(*element)});
    if (!replyLookQueued_) {
        replyLookQueued_ = true;
        QTimer::singleShot(0, passContext_.get(), [this] { ReplyLook(); });
    }
    return -1;
}

void TAppKernels::ReplyLook()
{
    replyLookQueued_ = false;
    const std::vector<TReplyPrint> prints = std::move(replyPrints_);
    replyPrints_.clear();
    for (const TReplyPrint &p : prints) {
        // Only a device still among the engine's (the project may have been replaced meanwhile).
        TZRF8Element *e = engine_->PrvniPrvek();
        while (e && e != p.element)
            e = e->Dalsi();
        if (e && e->ID == p.id && ElementContentPrint(*e) != p.print)
            if (const auto changed = TZRF8ProjectFile::DataChangeHandler())
                changed(e->ID); // the project-changed message, as every change sends it
    }
}

// The windows hear the change through the project's signals, after this.
void TAppKernels::DataChange(int32_t)
{
    if (TZRF8ProjectFile *project = TZRF8ProjectFile::GetMainProject())
        project->SetChanged();
}

void TAppKernels::BindLinkActions(TLinksActions &a)
{
    a.OnProjectChanged = [this](int32_t id) { DataChange(id); };
    a.OnRFKernelChange = [this](TZRF8Element *e) { RFKernelChange(0, e); };
    a.OnElementAddToProject = [this](TZRF8Element *e) { ElementAddToProject(e); };
    a.OnNewIDProcess = [this](int32_t id, int32_t msgType) {
        return engine_->NewIDProcess(nullptr, id, 128, nullptr, msgType);
    };
}
