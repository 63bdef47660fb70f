// The link actions: every change the links tab makes to transmitter records goes through
// VazbyAkce, which carries out only what the cross analysis allows for the context (new link,
// retransmission, priority, clone and group clone, copy, move, replace, add output, edit,
// delete, delete all, move up and down). Records change in memory only; the record states
// carry the changes to the devices through the command engine.
//
// The owner (the links tab) installs the hooks: the project-changed message, the engine's
// device refresh, taking a device into the project, the found-device processing and the
// refresh of the grid after an action.
#pragma once

#include "links/LinkAnalysis.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class TZRF8Element;
class TZRF8Object;
class TZRF8TxRec;

// What VazbyAkce did.
enum class TLinksResult {
    NotAllowed, // the analysis allowed none of the requested actions: nothing happened
    Done,       // carried out (the grid was refreshed)
    Failed,     // could not be carried out: "Messages/NoCoupl" was shown
    Ended       // ended without a refresh (the edit of a record whose transmitter is not in the project)
};

class TLinksActions {
public:
    // Direction of the links view: false forward (the receiver is the master), true back.
    bool VazbyZpet = false;
    // Slot of the row to select after the next forward fill (set by move up and down), -1 none.
    int32_t VazbyIndexSelected = -1;
    // The main window's caption (caption of the add-to-project question).
    QString MainCaption;

    // The project changed (element ID, 0 for none): the project-changed message.
    std::function<void(int32_t elementId)> OnProjectChanged;
    // The engine's change handling for a device whose records changed.
    std::function<void(TZRF8Element *element)> OnRFKernelChange;
    // A device that is not in the project joins it.
    std::function<void(TZRF8Element *element)> OnElementAddToProject;
    // The device of a transmitter ID, created when unknown (the engine's found-device handling).
    std::function<TZRF8Element *(int32_t id, int32_t msgType)> OnNewIDProcess;
    // The debug caption of the links group box (only while VazbyDebug is set).
    std::function<void(const QString &caption)> OnDebugCaption;
    // Caption of the back grid's current row (the back direction's group clone asks under it).
    std::function<QString()> BackRowCaption;
    // The grid is filled again after an action; the record is the (possibly new) record.
    std::function<void(TZRF8TxRec *record)> OnRefresh;

    // The record after the last action (the new one when one was made), or null.
    TZRF8TxRec *LastRecord = nullptr;
    // Records of the last group clone that found no room.
    int32_t LastCloneFailures = 0;

    TLinksResult VazbyAkce(uint32_t requested, TEIOClass *input, TZRF8TxRec *record, TEIOClass *output);

    // The transmitter channel of a record, as the links tab finds it: for an object pair the
    // object of byte 4 of the device with the record's ID; for a local function the owner's
    // LFB object; otherwise the project channel with the record's ID. Null when none.
    static TZRF8Object *TransmitterOf(TZRF8TxRec *record);
    // The project's channel with a transmitter ID.
    static TZRF8Object *HledejID(int32_t id);

    // Marks a change of a device's records: the project-changed message and the engine's
    // refresh of that device.
    void RecordsChanged(TZRF8Element *owner);

    // A link is deleted at once, without a question (a locked one after its question): the
    // installer gets it back, bytes and state, as long as the deletion is the project's alone:
    // the slot is still marked for erasing (or still free, for one that was never in the
    // device), and since then the device has answered over its slots neither a write (it holds
    // the deletion) nor a read (the project holds what the device does), nor been sent a write
    // or erasure there (it may hold the deletion though its answer never came), nor left the
    // project. "Write changes" alone does not end it: a write the link cut off before it
    // reached the device's slots leaves the link to come back, and then nothing of it is left to
    // write. The deletions are taken back last first, each into its own slot; one that can no
    // longer come back is forgotten, and never acted on.
    bool CanRestoreDeleted() const;
    // The record given back, or null when none can be.
    TZRF8TxRec *RestoreDeleted();

private:
    // One call of VazbyAkce: what was asked and what the analysis allows, the two ends and the
    // record the actions work on, and whether the last one failed.
    struct TActionRun;
    // The steps of VazbyAkce, each the action of one flag, in the order they run.
    void FindEnds(TActionRun &a);
    void Made(TActionRun &a, TZRF8TxRec *rec);
    void NewLink(TActionRun &a);
    void NewRetransmission(TActionRun &a);
    void NewPriority(TActionRun &a);
    void CloneRecord(TActionRun &a);
    void CopyOrMove(TActionRun &a);
    void ReplaceTransmitter(TActionRun &a);
    void AddOutputChannel(TActionRun &a);
    // False when the action ends here (the transmitter is not in the project).
    bool EditRecord(TActionRun &a);
    void DeleteRecord(TActionRun &a);
    void DeleteAllRecords(TActionRun &a);
    void MoveUpOrDown(TActionRun &a);
    TLinksResult Finish(TActionRun &a);

    struct TDeletedLink {
        const TZRF8Element *element = nullptr; // the device (its table's answers are followed)
        uint64_t mark = 0;                     // the answers over its table when deleted
        int32_t owner = 0;
        int32_t address = 0;
        int32_t state = 0;
        int32_t inDevice = -1;
        std::vector<uint8_t> bytes;
    };
    std::vector<TDeletedLink> deleted_;
    // The deletion can never come back: the device left the project (or is another one of the
    // ID), or answered over the slots since.
    bool Lapsed(const TDeletedLink &d) const;
    void ForgetLapsed();
    // The slot's record still marked for erasing, or null; free: no record covers the slot.
    TZRF8TxRec *DeletedSlot(const TDeletedLink &d, TZRF8Element *&owner, bool &free) const;

    bool GroupCloneForward(TLinksGroupNode *group, TZRF8TxRec *record, TZRF8Element *outDev);
    bool GroupCloneBack(TLinksGroupNode *group, TZRF8TxRec *record);
    int32_t RunEditor(TZRF8TxRec *record, uint32_t allowed, TZRF8Object *channel);
};

// Copies the first bytes of a record (its length, at most 16) into another.
void VazbyCopyRecordBytes(const TZRF8TxRec *from, TZRF8TxRec *to);
