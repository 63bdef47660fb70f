// The program's radio objects and their wiring, without a window.
//
// Creates and owns the communication kernel (the transceiver link and its driver thread), the
// message layer on it and the command engine, against the open project, and binds their events
// once:
//   communication kernel  OnStatus              -> KomStatusChange
//                         OnTransceiverState    -> the model's link flags
//   message layer         OnNewMessage          -> SnifferNewMessage (into the project's log)
//                         OnSearchFound         -> the command engine's NewIDProcess
//                         OnRMMessage           -> the command engine's ProcessMsg
//   command engine        OnChange, OnData      -> RFKernelChange, RFKernelData
//                         RMSendCmd             -> the message layer's RMSendCmd
// The other events of the kernels are bound only by the signal objects below. The
// project-changed message (the project file's change handler) is taken here too: it marks the
// main project changed.
//
// Once the events are bound, one signal object per kernel and one for the open project listen
// to them (the bindings above keep working, the signal objects emit after them): windows
// connect to KomSignals(), SnifferSignals(), EngineSignals() and ProjectSignals(), any number of
// them, and are disconnected when they are destroyed. Nothing here calls a window.
//
// Start-up creates one of these so that the program's own road is wired. Everything runs on
// the window thread; the tick methods are public so that tests drive them directly instead of
// the timers.
#pragma once

#include "link/CommunicationKernel.h"
#include "link/ComKernelSignals.h"
#include "engine/CommandEngine.h"
#include "engine/EngineSignals.h"
#include "messages/MessageLayer.h"
#include "messages/SnifferSignals.h"
#include "model/DeviceRefusals.h"
#include "model/ViewChange.h"
#include "project/ProjectSignals.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class QObject;
class QTimer;
class TLinksActions;

// What became of a "Read all" (TAppKernels::ReadAll): how many devices it marked, how many were
// read, and those that were not, with the session state each ended in (a wrong password, no
// answer, a lock...). linkLost or linkClosed: the link failed or was closed before every device
// was done; the reads it cut off were undone (those devices are among the failed, state off), and
// nothing goes on by itself when it opens again.
struct TReadAllReport {
    struct TFailed {
        int32_t id = 0;
        TCMDIState state = stCMDIOff;
        // A write: the device answered that it has no link table, and its links wait for it.
        bool noLinkTable = false;
        // What the device refused of the write or read, with its reasons (the engine then read
        // back what it holds, or handed the link record to the table; nothing waits any more).
        std::vector<TDeviceRefusal> refused{};
        // The link went before the device answered in a session (nothing of the read or the
        // write had gone to it, at most a login it did not answer); a write stays marked, as one
        // cut off in the middle does.
        bool notBegun = false;
        // A read: the link went, or its session ended, in the middle of it (refused tells what
        // the device refused before that).
        bool cutOff = false;
    };
    int32_t devices = 0;
    int32_t read = 0;
    bool linkLost = false;
    bool linkClosed = false;
    std::vector<TFailed> failed;
    // Devices read that answered that they have no link table while links of the project wait
    // for them: those links can never be written.
    std::vector<int32_t> noLinkTable;
};

// What became of "Write changes" or "Write all" (TAppKernels::WriteChanges): the devices it
// marked, those written (in the order they were marked) and those not, with the session state
// each ended in (or that the device has no link table for the links that wait for it); linkLost
// or linkClosed: the link went before every device was done. What the link cut off (in the
// middle, or before it began) stays marked for writing: the engine takes it up as soon as the
// link is open again, and that write is followed and told as one of "Write changes"
// (TAppKernels::KomStatusChange); resumes says that something was left so. What such a device
// refused before its write was cut off (or before its session failed with the write left) is
// told once, by the write that goes on with it, where its end is known. A device whose
// writes had all been answered when the link went is written: the read of its link table that
// follows them is no part of its write, and is dropped with the link (nothing of the write goes
// on when it opens again).
struct TWriteReport {
    bool all = false; // "Write all" rather than "Write changes"
    // The write of one device that the device popup started (TAppKernels::WriteDevice), and
    // whatever joined it meanwhile; 0 for the whole project's.
    int32_t device = 0;
    int32_t devices = 0;
    std::vector<int32_t> written;
    bool linkLost = false;
    bool linkClosed = false;
    bool resumes = false;
    std::vector<TReadAllReport::TFailed> failed;
};

class TAppKernels {
public:
    // Creates the communication kernel (which starts its driver thread), the message layer on
    // it and the command engine (exeName: the program file's full name), then binds the events.
    explicit TAppKernels(const QString &exeName = QString());
    // Frees the command engine and the message layer, closes the link and ends the driver
    // thread; the project is left as it is.
    ~TAppKernels();
    TAppKernels(const TAppKernels &) = delete;
    TAppKernels &operator=(const TAppKernels &) = delete;

    TRF868ComKernel &Kom() { return *kom_; }
    TRF868SnifferKernel &Sniffer() { return *sniffer_; }
    TZRF8Kernel &Engine() { return *engine_; }

    // The signal surface for the windows (see the headers of the signal classes).
    TComKernelSignals &KomSignals() { return *komSignals_; }
    TSnifferSignals &SnifferSignals() { return *snifferSignals_; }
    TEngineSignals &EngineSignals() { return *engineSignals_; }
    TProjectSignals &ProjectSignals() { return *projectSignals_; }

    // The program's timers (need an event loop): the kernel's and the message layer's 10 ms
    // steps, the engine's 200 ms tick and, with elementPass, the 100 ms element pass. The main
    // window runs the element pass on its own timer (ElementsProcessTimer), so with a window
    // the kernels start theirs without it: the pass runs once per 100 ms, not twice. While
    // they run, frames the link files are also taken at once (the message layer's step runs on
    // the link's notice), so that an answer is processed, and the engine's next command sent,
    // without waiting for the next 10 ms step; and when a session ends, the element pass runs
    // at once, so that the next device with work is taken without waiting for the 100 ms pass.
    //
    // Each timer runs only while its kernel has work (see the kernels' StartTimer). The element
    // pass runs every 100 ms while devices have work or something changed, and every ten seconds
    // at rest, when the next view change (model/ViewChange.h), a change of the link, a "Read
    // all" or PassSoon (the window's, on the user's input) brings it back to 100 ms; from there
    // it walks the devices within two seconds, as before it rested. Work a window leaves for the
    // devices (model/DeviceWork.h) brings it back too, and its next step walks them.
    void StartTimers(bool elementPass = true);
    void StopTimers();
    // The kernels' own element-pass timer runs.
    bool ElementsTimerActive() const;
    // The timer that runs the element pass when the kernels do not (the main window's): its
    // interval follows the work from then on; it calls PassTimerTimer. Null lets it go.
    void SetPassTimer(QTimer *timer);
    // The pass timer's step: a step of the slow timer walks the devices.
    void PassTimerTimer();
    // The pass timer runs at its resting interval (ten seconds).
    bool PassResting() const { return passResting_; }
    // Something may have given the devices work (the user did something): a resting pass runs
    // at 100 ms again.
    void PassSoon();
    // The next view change (model/ViewChange.h) is told once, on the window thread: the element
    // pass leaves its rest and ProjectSignals().viewChanged is emitted.
    void WatchViewChanges();

    // The element pass of the 100 ms timer: while no device is logged in, every device that is
    // not transmit-only has its state recomputed by the engine, with automatic login when the
    // device belongs to the project and the link is open (so that marked work goes on device
    // after device). A pass started from inside a pass only counts the guard down. Work no
    // session could take up now is no work for the pass: without a link, on a device outside
    // the real ones, or on one whose last session failed (until the user asks again, which
    // clears that state). After a pass that found no work, the next ones walk the devices only
    // when a view change was counted (model/ViewChange.h), a window left work
    // (model/DeviceWork.h) or the link opened or closed, and at least every twenty ticks (a
    // resting tick always walks them).
    void ElementsProcessTimerTimer();

    // Read all, once the user has confirmed: every device that can be configured over the air
    // has all its memories marked for reading (automatic login), and every object whose
    // configuration or state memory state is above 1 gets 1. Returns the number of devices.
    // The run is followed from then on: the element pass sees each device read (nothing of it
    // left to read) or failed (its session ended in an error state), and when every device is
    // done, OnReadAllEnd tells the outcome. A link that fails or is closed meanwhile ends the
    // run: the session in progress ends (the link, not the device, failed), every memory and
    // object whose read had not completed gets back what it held before "Read all" (state and
    // image), so that nothing half-read is kept and nothing resumes when the link opens again.
    int32_t ReadAll();
    // A "Read all" is being followed.
    bool ReadAllRunning() const { return !readAll_.empty(); }
    // Stops following a "Read all" or a write without a word (the project it read or wrote has
    // been replaced).
    void ReadAllCancel();
    // Write changes (all = false: what was edited) or Write all (all = true: every memory read
    // or edited) on every device that can be configured over the air, followed as "Read all" is:
    // when every device marked with something to write is written or has failed, OnWriteEnd
    // tells the outcome; a link that fails or is closed meanwhile ends the run. Nothing to write
    // at all is told at once. A write followed already (one that resumed when the link opened,
    // say) takes the devices in and tells them all at its end. Returns the number of devices
    // with something to write.
    int32_t WriteChanges(bool all);
    // The same for one device (the device popup's Write and Write all, also for each device of
    // a branch; Ctrl+W on a tree): followed and told by OnWriteEnd as WriteChanges is. A write
    // followed already takes the device in and tells it at its end. 1 when the device has
    // something to write, 0 when not (told at once unless a write is followed), -1 when it
    // cannot be configured over the air.
    int32_t WriteDevice(TZRF8Element *e, bool all);
    // A device the user lets be tried again (its session had failed: the popup's Reconnect, its
    // password entered): what waits for writing in it is written as soon as the engine takes it,
    // so that write is followed and told at its end as WriteDevice's is. Nothing when it has
    // nothing to write.
    void WriteFollowWaiting(TZRF8Element *e);
    // A write a window started and was closed before it saw the end of (the DALI controller's
    // configuration written from its window, then OK): the device goes on with it, so it is
    // followed from here and told at its end as WriteDevice's is, with what the device refused of
    // it since refusalsFrom (the mark taken when the window sent it).
    void WriteFollowLeft(TZRF8Element *e, uint64_t refusalsFrom);
    // A write is being followed.
    bool WriteRunning() const { return writeRun_.running; }
    // A found device joins the project: a device with a command interface is marked for reading
    // (memories, and objects not read yet) and a running search is stopped; then its list
    // membership becomes "real device of the project" and the project is marked changed.
    void ElementAddToProject(TZRF8Element *device);
    // Stops a running search after its current round (the search then ends with its notice).
    void SearchStop();

    // --- what the program does with the kernels' events (windows hear them after it) ---
    // A link that opens: the devices of the project with writes waiting (a write the link cut
    // off, or marked before the project was saved) are written by the engine as soon as it may,
    // so that write is followed from then on and told at its end, as one of "Write changes"
    // (with "Write all" when a "Write all" was cut off); a transfer cut off in the middle
    // starts again from its beginning. A link that closes or fails ends the "Read all" and the
    // write followed.
    void KomStatusChange(int32_t state, int32_t errCode);
    void SnifferNewMessage(std::unique_ptr<TZRF8Message> &msg);
    void RFKernelChange(int32_t changeType, TZRF8Element *element);
    int32_t RFKernelData(TZRF8Element *element);
    // The project-changed message: marks the main project changed.
    void DataChange(int32_t elementId);

    // The link actions' reports, bound as the program binds them: a project change marks the
    // main project changed, a device's refresh goes to the engine's change handling, a device
    // found by a link's check joins the project, and an unknown ID is made a device by the
    // engine.
    void BindLinkActions(TLinksActions &actions);

    // Received telegrams go into the project's message log (off at start).
    bool LogEnabled = false;
    // When the link was last opened (TDateTime).
    double StartTime = 0;

    // A "Read all" has ended (every device done, or the link failed or was closed): told once,
    // before the link's status signal when the link ended it.
    std::function<void(const TReadAllReport &report)> OnReadAllEnd;
    // A write of WriteChanges has ended (every device done, nothing to write, or the link went).
    std::function<void(const TWriteReport &report)> OnWriteEnd;

private:
    std::unique_ptr<TRF868ComKernel> kom_;
    std::unique_ptr<TRF868SnifferKernel> sniffer_;
    std::unique_ptr<TZRF8Kernel> engine_;
    std::unique_ptr<TComKernelSignals> komSignals_;
    std::unique_ptr<TSnifferSignals> snifferSignals_;
    std::unique_ptr<TEngineSignals> engineSignals_;
    std::unique_ptr<TProjectSignals> projectSignals_;
    std::unique_ptr<QTimer> elementsTimer_;
    // The timer that runs the pass (elementsTimer_ or the window's), and whether it rests.
    QTimer *passTimer_ = nullptr;
    bool passResting_ = false;
    // The pass timer rests when the devices have no work, and runs at 100 ms otherwise.
    void PassTimerFollow();
    int32_t elementsGuard_ = 0;
    // The timers run: received frames are then also taken as soon as they are filed.
    bool timersRunning_ = false;
    // The link had been opened: its closing or failure cuts off what went over it.
    bool linkWasOpen_ = false;
    // An element pass queued for when the event at hand has returned (a session ended).
    std::unique_ptr<QObject> passContext_;
    bool passQueued_ = false;

    // The devices a followed run ("Read all", a write) looks at in a step. A device's outcome
    // changes only with its own state: in its session (whose start and end set its redraw flag),
    // or by the user (a state changed, a redraw flag set, the device list changed), and every
    // such change is told to the journal of view changes (model/ViewChange.h). So a step looks
    // at the devices told of since the last step and at the one in session, each found by its
    // ID in a hash, and at every device only when the journal cannot name what changed, when a
    // device joined or when the link went. A step thus costs what its changed devices cost, not
    // a look-up and a state recomputed for every device followed.
    class TFollowLook {
    public:
        // A new run: nothing followed; the first step looks at every device.
        void Reset();
        // The device with this ID is followed at that position of the run; the next step looks
        // at every device.
        void Follow(int32_t id, size_t at);
        // The position of a followed device, -1 when it is not followed.
        int32_t At(int32_t id) const;
        // The positions the step looks at now, ascending (of count devices); what was told so
        // far counts as seen. all: every device.
        std::vector<size_t> Looks(size_t count, const TZRF8Element *session, bool all);
        // The run has ended: the journal keeps nothing more for it.
        void End();

    private:
        std::unordered_map<int32_t, size_t> at_;
        ViewChange::TToldReader told_;
        std::vector<const TEIOClass *> items_;
        bool all_ = true;
    };
    TFollowLook readAllLook_, writeLook_;

    // A device of the running "Read all": what it held before it was marked.
    struct TReadAllObject {
        int32_t index = 0;
        int32_t configState = 0, stateState = 0;
        std::vector<uint32_t> scenes;
        uint32_t priority = 0xFFFF;
    };
    struct TReadAllDevice {
        int32_t id = 0;
        std::vector<TZRF8Mem> memories; // by memory ID 0-8 (empty images where it has none)
        std::vector<TReadAllObject> objects;
        TTxMemStrategy txStrategy = tmsNone;
        int32_t objMultiState = 0;
        int32_t outcome = 0; // 0 running, 1 read, 2 failed
        TCMDIState failedState = stCMDIOff;
        // The refusals of its reads are those noted after this mark.
        uint64_t refusalsFrom = DeviceRefusalMark();
        std::vector<TDeviceRefusal> refused{};
        // The device answered in a session during the run (logged in); the link went before
        // that.
        bool begun = false;
        bool notBegun = false;
        // Its read ended in the middle (the link went, or its session ended).
        bool cutOff = false;
    };
    TReadAllDevice ReadAllSnapshot(TZRF8Element *e);
    bool ReadAllPending(TZRF8Element *e);
    void ReadAllUndo(TZRF8Element *e, const TReadAllDevice &before);
    // Looks at the devices of the run; ends it when every device is done.
    void ReadAllStep();
    // The link went (closed or failed) while a run was followed.
    void ReadAllLinkEnded(bool lost);
    void ReadAllFinish(bool linkLost, bool linkClosed);
    std::vector<TReadAllDevice> readAll_;
    // The devices of the write being followed: outcome 0 running, 1 written, 2 failed.
    struct TWriteDevice {
        int32_t id = 0;
        int32_t outcome = 0;
        TCMDIState failedState = stCMDIOff;
        bool noLinkTable = false;
        // The refusals of its writes are those noted after this mark (taken when it is followed,
        // or the mark of the write it goes on with).
        uint64_t refusalsFrom = DeviceRefusalMark();
        std::vector<TDeviceRefusal> refused{};
        // The device answered in a session while it was followed (it logged in): from then on
        // its write may have gone to it in part. A login that went out unanswered is not that.
        bool begun = false;
        // The link went before that.
        bool notBegun = false;
        // The state of its link table when it joined the write.
        int32_t txState = 0;
    };
    struct TWriteRun {
        bool running = false;
        bool all = false;
        int32_t device = 0;
        std::vector<TWriteDevice> devices;
        std::vector<int32_t> writtenOrder;
        // The link cut off a device's write, which goes on when it opens again.
        bool resumes = false;
    } writeRun_;
    bool WritePending(TZRF8Element *e);
    // The link went once the device's writes were all answered, while its link table was to
    // be read again: that read is dropped (see TWriteReport).
    void WriteReadBackDrop(TZRF8Element *e, const TWriteDevice &d);
    // A new write run (nothing followed yet).
    void WriteRunReset();
    // Follows the device in the write (a new run when none is followed; a device it ended with
    // is followed again); what it refused since refusalsFrom is told at its end, when that is
    // before now.
    void WriteFollow(TZRF8Element *e, uint64_t refusalsFrom = UINT64_MAX);
    // The link opened: the writes waiting are followed (see KomStatusChange).
    void WriteResume();
    // The write the link last cut off was a "Write all".
    bool cutWriteAll_ = false;
    // Devices whose write a run left without an end (the link cut it off, or its session failed
    // with something of it left), by ID: the refusal mark of that write. What the device refused
    // of it is told by the write that goes on with it, and only there.
    std::unordered_map<int32_t, uint64_t> writeCarried_;
    // Forgets the carried write of each device whose write no longer waits: a read replaced it
    // (or the device left the project). Its refusals belong to no write that goes on, and are not
    // told by the device's next one.
    void WriteCarriedDrop();
    // The device is logged in now (its session answered).
    bool SessionAnswered(const TZRF8Element *e) const;
    void WriteStep(bool linkEnded, bool lost);
    void WriteFinish(bool linkLost, bool linkClosed);
    // What the last element pass found: no device with work, at this view change count and
    // link state and count of work the windows left (model/DeviceWork.h); and the passes
    // skipped since.
    bool passIdle_ = false;
    uint32_t passViewChanges_ = 0;
    uint32_t passWork_ = 0;
    bool passOpen_ = false;
    int32_t passesSkipped_ = 0;
    // The devices that replied since the last look, with what they held before the first reply.
    struct TReplyPrint {
        TZRF8Element *element = nullptr;
        int32_t id = 0;
        QByteArray print;
    };
    std::vector<TReplyPrint> replyPrints_;
    bool replyLookQueued_ = false;
    // Marks the project changed for each device whose content the replies changed.
    void ReplyLook();
};
